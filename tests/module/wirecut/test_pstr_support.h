// Argument lists for tzk_pstr in the tests: items written as values, the fourteen required
// items after the contours, and a call that hands back the new paths and frees its result set.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "wirecut/cornerpath.h"

namespace pstrtest {

// One AutoLISP item; RTLB and RTLE open and close a list.
struct Item {
    int type = RTNIL;
    double number = 0.0;
    double y = 0.0;  // a point's second coordinate
    std::string text;
    ads_name name = {0, 0};
};

inline Item Real(double v) { return {RTREAL, v, 0.0, "", {0, 0}}; }
inline Item Short(int v) { return {RTSHORT, static_cast<double>(v), 0.0, "", {0, 0}}; }
inline Item Long(int v) { return {RTLONG, static_cast<double>(v), 0.0, "", {0, 0}}; }
inline Item Str(const char* s) { return {RTSTR, 0.0, 0.0, s, {0, 0}}; }
inline Item Pt(double x, double y) { return {RTPOINT, x, y, "", {0, 0}}; }
inline Item Nil() { return {RTNIL, 0.0, 0.0, "", {0, 0}}; }
inline Item Lb() { return {RTLB, 0.0, 0.0, "", {0, 0}}; }
inline Item Le() { return {RTLE, 0.0, 0.0, "", {0, 0}}; }
inline Item Set(const ads_name ss)
{
    Item it{RTPICKS, 0.0, 0.0, "", {ss[0], ss[1]}};
    return it;
}
inline Item Ent(AcDbObjectId id)
{
    Item it{RTENAME, 0.0, 0.0, "", {0, 0}};
    acdbGetAdsName(it.name, id);
    return it;
}

inline resbuf* Build(const std::vector<Item>& items)
{
    resbuf* head = nullptr;
    resbuf** tail = &head;
    for (const Item& it : items) {
        resbuf* rb = acutNewRb(it.type);
        switch (it.type) {
        case RTREAL: rb->resval.rreal = it.number; break;
        case RTSHORT: rb->resval.rint = static_cast<short>(it.number); break;
        case RTLONG: rb->resval.rlong = static_cast<int>(it.number); break;
        case RTSTR:
            acutRelRb(rb);
            rb = acutBuildList(RTSTR, it.text.c_str(), 0);
            break;
        case RTPOINT:
            rb->resval.rpoint[0] = it.number;
            rb->resval.rpoint[1] = it.y;
            rb->resval.rpoint[2] = 0.0;
            break;
        case RTPICKS:
        case RTENAME:
            rb->resval.rlname[0] = it.name[0];
            rb->resval.rlname[1] = it.name[1];
            break;
        default: break;
        }
        *tail = rb;
        tail = &rb->rbnext;
    }
    return head;
}

// Positions 2 to 15 of a call that keeps corners sharp (all radii 0) with the relief mode given:
// 0 0 0 0 30 0.5 "N" "WIRE" "A" "Y" 0 mode size1 size2.
inline std::vector<Item> Required(Item mode = Short(0), double size1 = 1.0, double size2 = 0.5, const char* erase = "N")
{
    return {Short(0),  Short(0),    Short(0), Short(0),   Real(30), Real(0.5),   Str(erase),
            Str("WIRE"), Str("A"), Str("Y"), Short(0), mode, Real(size1), Real(size2)};
}

inline std::vector<Item> Join(std::vector<Item> a, const std::vector<Item>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Runs LispPStr on the items; answers the ids of the result set, in its order, and frees it.
inline std::vector<AcDbObjectId> Call(const std::vector<Item>& items)
{
    resbuf* args = Build(items);
    ads_name result = {0, 0};
    LispPStr(args, result);
    acutRelRb(args);
    std::vector<AcDbObjectId> ids;
    EXPECT_TRUE(cadhost::isSelectionSet(result)) << "the result must be a live set";
    Adesk::Int32 n = 0;
    if (acedSSLength(result, &n) == RTNORM) {
        for (Adesk::Int32 k = 0; k < n; ++k) {
            ads_name ent;
            AcDbObjectId id;
            if (acedSSName(result, k, ent) == RTNORM && acdbGetObjectId(id, ent) == Acad::eOk) ids.push_back(id);
        }
    }
    acedSSFree(result);
    return ids;
}

// A new set holding the entities.
inline void MakeSet(const std::vector<AcDbObjectId>& ids, ads_name ss)
{
    acedSSAdd(nullptr, nullptr, ss);
    for (AcDbObjectId id : ids) {
        ads_name ent;
        acdbGetAdsName(ent, id);
        acedSSAdd(ent, ss, ss);
    }
}

}  // namespace pstrtest
