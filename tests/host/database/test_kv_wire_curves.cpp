// What the wire-path builders ask of database circles, arcs, lines and open polylines: closest
// points (a circle of radius 0 is its centre), arc end points and angles about either normal,
// the point half way along a curve, and erasing an entity held open.
#include <gtest/gtest.h>

#include <cmath>

#include "db_fixture.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTol = 1e-12;

void ExpectPoint(const AcGePoint3d& got, double x, double y, double z = 0.0)
{
    EXPECT_NEAR(got.x, x, kTol);
    EXPECT_NEAR(got.y, y, kTol);
    EXPECT_NEAR(got.z, z, kTol);
}

class WireCurvesTest : public DbTest {};

TEST_F(WireCurvesTest, CircleClosestPointIsTheRadialProjection)
{
    const AcDbCircle circle(AcGePoint3d(1, 2, 0), AcGeVector3d::kZAxis, 5.0);
    EXPECT_EQ(circle.center(), AcGePoint3d(1, 2, 0));
    EXPECT_DOUBLE_EQ(circle.radius(), 5.0);
    EXPECT_EQ(circle.normal(), AcGeVector3d::kZAxis);
    struct Case {
        const char* name;
        AcGePoint3d given;
        AcGePoint3d expected;
    };
    const Case cases[] = {
        {"outside", {11, 2, 0}, {6, 2, 0}},
        {"inside", {1, 0, 0}, {1, -3, 0}},
        {"on the circle", {1, 7, 0}, {1, 7, 0}},
        {"above the plane", {1 + 3, 2 + 4, 9}, {4, 6, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AcGePoint3d got;
        ASSERT_EQ(circle.getClosestPointTo(c.given, got, false), Acad::eOk);
        ExpectPoint(got, c.expected.x, c.expected.y, c.expected.z);
    }
    // From the centre every point is as near: the answer is some point of the circle.
    AcGePoint3d fromCentre;
    ASSERT_EQ(circle.getClosestPointTo(AcGePoint3d(1, 2, 0), fromCentre, false), Acad::eOk);
    EXPECT_NEAR(fromCentre.distanceTo(AcGePoint3d(1, 2, 0)), 5.0, kTol);
}

TEST_F(WireCurvesTest, CircleOfRadiusZeroIsItsCentre)
{
    const AcDbCircle dot(AcGePoint3d(3, 4, 0), AcGeVector3d::kZAxis, 0.0);
    AcGePoint3d got;
    ASSERT_EQ(dot.getClosestPointTo(AcGePoint3d(10, -7, 0), got, false), Acad::eOk);
    ExpectPoint(got, 3, 4);
    AcGePoint3d s, e;
    ASSERT_EQ(dot.getStartPoint(s), Acad::eOk);
    ASSERT_EQ(dot.getEndPoint(e), Acad::eOk);
    EXPECT_EQ(s, AcGePoint3d(3, 4, 0));
    EXPECT_EQ(e, s);
}

TEST_F(WireCurvesTest, ArcEndsAndAnglesAboutEitherNormal)
{
    struct Case {
        const char* name;
        AcGeVector3d normal;
        double start, end;
        AcGePoint3d s, e;
    };
    // About -Z the angles run from -X (the arbitrary-axis rule), clockwise as seen from +Z.
    const Case cases[] = {
        {"up, quarter", AcGeVector3d::kZAxis, 0, kPi / 2, {12, 0, 0}, {10, 2, 0}},
        {"up, across zero", AcGeVector3d::kZAxis, 3 * kPi / 2, kPi / 2, {10, -2, 0}, {10, 2, 0}},
        {"down, quarter", -AcGeVector3d::kZAxis, 0, kPi / 2, {8, 0, 0}, {10, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AcDbArc arc(AcGePoint3d(10, 0, 0), c.normal, 2.0, c.start, c.end);
        EXPECT_EQ(arc.center(), AcGePoint3d(10, 0, 0));
        EXPECT_DOUBLE_EQ(arc.radius(), 2.0);
        EXPECT_EQ(arc.normal(), c.normal);
        EXPECT_DOUBLE_EQ(arc.startAngle(), c.start);
        EXPECT_DOUBLE_EQ(arc.endAngle(), c.end);
        AcGePoint3d s, e;
        ASSERT_EQ(arc.getStartPoint(s), Acad::eOk);
        ASSERT_EQ(arc.getEndPoint(e), Acad::eOk);
        ExpectPoint(s, c.s.x, c.s.y);
        ExpectPoint(e, c.e.x, c.e.y);
    }
}

TEST_F(WireCurvesTest, ArcClosestPointStopsAtItsEnds)
{
    // Upper half circle about the origin, radius 2.
    const AcDbArc arc(AcGePoint3d(0, 0, 0), 2.0, 0.0, kPi);
    AcGePoint3d got;
    ASSERT_EQ(arc.getClosestPointTo(AcGePoint3d(0, 5, 0), got, false), Acad::eOk);
    ExpectPoint(got, 0, 2);
    ASSERT_EQ(arc.getClosestPointTo(AcGePoint3d(3, -1, 0), got, false), Acad::eOk);
    ExpectPoint(got, 2, 0);
    // Extended, the arc is its circle.
    ASSERT_EQ(arc.getClosestPointTo(AcGePoint3d(0, -5, 0), got, true), Acad::eOk);
    ExpectPoint(got, 0, -2);
}

TEST_F(WireCurvesTest, PointHalfWayAlongLinesArcsAndOpenPolylines)
{
    AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(6, 8, 0));
    AcDbArc arc(AcGePoint3d(0, 0, 0), 2.0, 0.0, kPi);
    AcDbPolyline pl;
    pl.addVertexAt(0, AcGePoint2d(0, 0));
    pl.addVertexAt(1, AcGePoint2d(4, 0), 1.0);  // half circle about (4,2) up to (4,4)
    pl.addVertexAt(2, AcGePoint2d(4, 4));
    struct Case {
        const char* name;
        const AcDbCurve* curve;
        double length;
        AcGePoint3d middle;
    };
    const Case cases[] = {
        {"line", &line, 10.0, {3, 4, 0}},
        {"arc", &arc, 2.0 * kPi, {0, 2, 0}},
        // 4 along the line, then 2 pi round the half circle: the middle lies pi - 2 along the
        // arc, an angle of (pi - 2) / 2 on from its start.
        {"open polyline", &pl, 4.0 + 2.0 * kPi, {4 + 2 * std::sin(kPi / 2 - 1), 2 - 2 * std::cos(kPi / 2 - 1), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double endParam = 0.0, length = 0.0;
        ASSERT_EQ(c.curve->getEndParam(endParam), Acad::eOk);
        ASSERT_EQ(c.curve->getDistAtParam(endParam, length), Acad::eOk);
        EXPECT_NEAR(length, c.length, 1e-9);
        AcGePoint3d mid;
        ASSERT_EQ(c.curve->getPointAtDist(length / 2.0, mid), Acad::eOk);
        EXPECT_NEAR(mid.distanceTo(c.middle), 0.0, 1e-9) << mid.x << "," << mid.y;
    }
}

TEST_F(WireCurvesTest, EraseNeedsTheEntityOpenForWrite)
{
    const AcDbObjectId id = addLine(0, 0, 1, 0);
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(entity->erase(), Acad::eNotOpenForWrite);
    entity->close();
    expectFaults(1);
    ASSERT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(entity->erase(), Acad::eOk);
    EXPECT_TRUE(entity->isErased());
    entity->close();
    EXPECT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForRead), Acad::eWasErased);
}

}  // namespace
