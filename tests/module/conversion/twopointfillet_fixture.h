// What the two-point fillet tests share: the drawing fixture with lines, arcs and polylines on a
// layer of their own, calls of tzk_2pr with built argument lists, and the model space as text so
// that a restored drawing compares equal to the one before, handles and order included.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "conversion/twopointfillet.h"
#include "drawing_fixture.h"
#include "host/database.h"
#include "host/dbentity.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"

namespace twopr {

using kvtest::V;

constexpr double kPi = 3.141592653589793;
// Bulge of a quarter turn.
inline const double kQuarter = std::tan(kPi / 8.0);

inline double Rad(double degrees) { return degrees * kPi / 180.0; }

// Six decimals, no negative zero: geometry compares as text.
inline std::string Num(double v)
{
    if (std::fabs(v) < 5e-7) v = 0.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

// An angle in [0, 2 pi), so an arc ending at 0 and one ending at 2 pi read the same.
inline std::string Angle(double a)
{
    a = std::fmod(a, 2.0 * kPi);
    if (a < 0.0) a += 2.0 * kPi;
    if (2.0 * kPi - a < 5e-7) a = 0.0;
    return Num(a);
}

inline std::string Describe(AcDbObjectId id)
{
    AcDbEntity* e = nullptr;
    if (acdbOpenAcDbEntity(e, id, AcDb::kForRead) != Acad::eOk) return "?";
    char handle[32];
    id.handle().getIntoAsciiBuffer(handle);
    std::string s = std::string(handle) + " ";
    if (auto* line = AcDbLine::cast(e)) {
        s += "LINE " + Num(line->startPoint().x) + "," + Num(line->startPoint().y) + " " + Num(line->endPoint().x) +
             "," + Num(line->endPoint().y);
    } else if (auto* arc = AcDbArc::cast(e)) {
        s += "ARC " + Num(arc->center().x) + "," + Num(arc->center().y) + " r" + Num(arc->radius()) + " " +
             Angle(arc->startAngle()) + "-" + Angle(arc->endAngle());
    } else if (auto* pl = AcDbPolyline::cast(e)) {
        s += pl->isClosed() ? "PLINE closed" : "PLINE open";
        for (const V& v : kvtest::VerticesOf(pl))
            s += " " + Num(v.x) + "," + Num(v.y) + (v.bulge != 0.0 ? " b" + Num(v.bulge) : "");
    } else {
        s += e->isA()->name();
    }
    e->close();
    return s;
}

class TwoPrTest : public kvtest::DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        AddLayer("PARTS");
    }

    AcDbObjectId Line(double x1, double y1, double x2, double y2)
    {
        auto* line = new AcDbLine(AcGePoint3d(x1, y1, 0.0), AcGePoint3d(x2, y2, 0.0));
        line->setLayer("PARTS");
        return Add(line);
    }
    // Counter-clockwise from a0 to a1 (degrees).
    AcDbObjectId Arc(double cx, double cy, double r, double a0, double a1)
    {
        auto* arc = new AcDbArc(AcGePoint3d(cx, cy, 0.0), r, Rad(a0), Rad(a1));
        arc->setLayer("PARTS");
        return Add(arc);
    }
    AcDbObjectId Circle(double cx, double cy, double r)
    {
        auto* circle = new AcDbCircle(AcGePoint3d(cx, cy, 0.0), AcGeVector3d::kZAxis, r);
        circle->setLayer("PARTS");
        return Add(circle);
    }
    AcDbObjectId Polyline(const std::vector<V>& verts, bool closed)
    {
        auto pl = kvtest::MakePolyline(verts, closed);
        pl->setLayer("PARTS");
        return Add(pl.release());
    }

    // The live entities of model space in their order.
    std::vector<std::string> Drawing()
    {
        std::vector<std::string> out;
        for (AcDbObjectId id : ModelSpaceIds()) out.push_back(Describe(id));
        return out;
    }

    // tzk_2pr with the argument list as given; the list is freed afterwards.
    void Call(resbuf* args)
    {
        LispTwoPr(args);
        acutRelRb(args);
    }
    void Call(double x1, double y1, double x2, double y2, double radius)
    {
        const ads_point p1 = {x1, y1, 0.0};
        const ads_point p2 = {x2, y2, 0.0};
        Call(acutBuildList(RTPOINT, p1, RTPOINT, p2, RTREAL, radius, 0));
    }

    static CTwoPrArgs Args(double x1, double y1, double x2, double y2, double radius)
    {
        CTwoPrArgs args;
        args.firstPoint.set(x1, y1, 0.0);
        args.secondPoint.set(x2, y2, 0.0);
        args.radius = radius;
        return args;
    }

    static int ActiveTransactions() { return CurTransactionManagerOfTest()->numActiveTransactions(); }
    static AcTransactionManager* CurTransactionManagerOfTest()
    {
        return acDocManagerPtr()->curDocument()->transactionManager();
    }

    static double GetReal(const char* name)
    {
        resbuf rb{};
        EXPECT_EQ(acedGetVar(name, &rb), RTNORM) << name;
        return rb.resval.rreal;
    }
    static int GetShort(const char* name)
    {
        resbuf rb{};
        EXPECT_EQ(acedGetVar(name, &rb), RTNORM) << name;
        return rb.resval.rint;
    }
    static void SetReal(const char* name, double value)
    {
        resbuf rb{};
        rb.restype = RTREAL;
        rb.resval.rreal = value;
        ASSERT_EQ(acedSetVar(name, &rb), RTNORM) << name;
    }
    static void SetShort(const char* name, short value)
    {
        resbuf rb{};
        rb.restype = RTSHORT;
        rb.resval.rint = value;
        ASSERT_EQ(acedSetVar(name, &rb), RTNORM) << name;
    }
};

}  // namespace twopr
