// What the tzk_awpath tests share: argument lists written as AutoLISP reads them, a drawing with
// circles, points and polylines, and the call with what it printed.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "lisp/convert.h"
#include "lisp/reader.h"
#include "wirecut/autowirepath.h"

namespace awtest {

// Items as the console would hand them over: "\"M\" \"PC\" 45 ...". Lists of 2 or 3 numbers are
// points, as in AutoLISP. The caller releases the list.
inline resbuf* Items(const std::string& text)
{
    return cadhost::lisp::toResbufList(cadhost::lisp::readAll(text));
}

// The k-th item (0-based) of a flat list.
inline resbuf* ItemAt(resbuf* list, int k)
{
    for (; list != nullptr && k > 0; --k) list = list->rbnext;
    return list;
}

// A selection set or entity name in front of the items.
inline resbuf* WithFirst(short type, const ads_name name, resbuf* rest)
{
    resbuf* head = acutNewRb(type);
    head->resval.rlname[0] = name[0];
    head->resval.rlname[1] = name[1];
    head->rbnext = rest;
    return head;
}

// Items 2 to 17 of a call that makes paths inside, markers erased, with the lead length given.
inline std::string Required(const char* kinds = "PC", const char* markerFlag = "Y", double lead = 3.0,
                            int arcCount = 0, int mode = 0)
{
    return std::string("\"M\" \"") + kinds + "\" 0 16 2 " + std::to_string(arcCount) + " 2 2 \"" + markerFlag +
           "\" " + std::to_string(mode) + " 0 \"I\" \"Y\" \"WIRE\" \"N\" " + std::to_string(lead);
}

class AwPathTest : public kvtest::DrawingTest {
protected:
    AcDbObjectId AddCircle(double x, double y, double r)
    {
        return Add(new AcDbCircle(AcGePoint3d(x, y, 0), AcGeVector3d(0, 0, 1), r));
    }
    AcDbObjectId AddPoint(double x, double y) { return Add(new AcDbPoint(AcGePoint3d(x, y, 0))); }
    AcDbObjectId AddSquare(double x, double y, double side)
    {
        return AddPolyline({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}});
    }

    // A new set of these entities (in this order); LispAwPath frees it.
    void MakeSet(const std::vector<AcDbObjectId>& ids, ads_name ss)
    {
        acedSSAdd(nullptr, nullptr, ss);
        for (const AcDbObjectId& id : ids) {
            ads_name name;
            ASSERT_EQ(acdbGetAdsName(name, id), Acad::eOk);
            acedSSAdd(name, ss, ss);
        }
    }

    // tzk_awpath over a set of the entities; `printed` gets what it printed.
    std::vector<AcDbObjectId> Run(const std::vector<AcDbObjectId>& selected, const std::string& items)
    {
        ads_name ss = {0, 0};
        MakeSet(selected, ss);
        resbuf* args = WithFirst(RTPICKS, ss, Items(items));
        std::vector<AcDbObjectId> ids;
        bool asSet = false;
        LispAwPath(args, ids, asSet);
        acutRelRb(args);
        printed = cadhost::takePrinted();
        return ids;
    }

    bool IsErased(AcDbObjectId id)
    {
        AcDbObject* object = nullptr;
        if (acdbOpenObject(object, id, AcDb::kForRead, true) != Acad::eOk) return false;
        const bool erased = object->isErased();
        object->close();
        return erased;
    }

    std::vector<kvtest::V> Vertices(AcDbObjectId id)
    {
        AcDbPolyline* pl = nullptr;
        if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) return {};
        std::vector<kvtest::V> v = kvtest::VerticesOf(pl);
        pl->close();
        return v;
    }

    AcGePoint2d ThreadPoint(AcDbObjectId path)
    {
        const std::vector<kvtest::V> v = Vertices(path);
        return v.empty() ? AcGePoint2d(NAN, NAN) : AcGePoint2d(v[0].x, v[0].y);
    }

    std::string printed;
};

}  // namespace awtest
