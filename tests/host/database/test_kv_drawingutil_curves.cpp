// What the drawing utilities take from the host's curves: intersection points come in the order
// of this entity's parameter (the first one is the first met along it); a probe tangent to a
// circle or an arc, also at the arc's end, touches once; every reported point lies on both
// operands as getParamAtPoint judges it; an arc with normal (0,0,-1) keeps its own-system angles
// and answers world end points; MTEXT's bounding points are the corners of its extents box.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "db_fixture.h"

namespace {

constexpr double kPi = 3.141592653589793;
using Pts = std::vector<AcGePoint3d>;

// Bulge i belongs to the segment leaving vertex i, and vertices beyond the end of `bulges` get 0,
// a straight segment. On a closed polyline the last vertex's bulge shapes the closing segment. The
// caller owns the result, which is in no database.
std::unique_ptr<AcDbPolyline> Polyline(const std::vector<AcGePoint2d>& vertices, bool closed,
                                       const std::vector<double>& bulges = {})
{
    auto pl = std::make_unique<AcDbPolyline>();
    for (unsigned i = 0; i < vertices.size(); ++i)
        pl->addVertexAt(i, vertices[i], i < bulges.size() ? bulges[i] : 0.0);
    pl->setClosed(closed);
    return pl;
}

// Returned as the base class so that one Case struct can hold lines, circles, arcs and polylines
// alike.
std::unique_ptr<AcDbEntity> Line(double x0, double y0, double x1, double y1)
{
    return std::make_unique<AcDbLine>(AcGePoint3d(x0, y0, 0), AcGePoint3d(x1, y1, 0));
}

std::unique_ptr<AcDbEntity> Circle(double x, double y, double r)
{
    return std::make_unique<AcDbCircle>(AcGePoint3d(x, y, 0), AcGeVector3d::kZAxis, r);
}

// a0 and a1 are angles in the arc's own system. With nz = -1 its x axis runs along world -X, so
// angle a lies at world (x - r cos a, y + r sin a): for radius 5 about the origin, 0 is (-5, 0)
// and pi/2 is (0, 5).
std::unique_ptr<AcDbEntity> Arc(double x, double y, double r, double a0, double a1, double nz = 1.0)
{
    return std::make_unique<AcDbArc>(AcGePoint3d(x, y, 0), AcGeVector3d(0, 0, nz), r, a0, a1);
}

// Neither operand is extended, so a point must lie within both. The status is checked with EXPECT
// because ASSERT needs a function returning void. No hits give an empty vector.
Pts Hits(const AcDbEntity& self, const AcDbEntity& probe)
{
    AcGePoint3dArray points;
    EXPECT_EQ(self.intersectWith(&probe, AcDb::kOnBothOperands, points), Acad::eOk);
    return Pts(points.asArrayPtr(), points.asArrayPtr() + points.length());
}

// Each point on both, and this entity's parameters rising in the order given.
void ExpectOnBothInOrder(const AcDbEntity& self, const AcDbEntity& probe, const Pts& points)
{
    // getParamAtPoint belongs to AcDbCurve, hence the casts. A failed ASSERT leaves only this
    // helper; the calling test goes on.
    const auto* a = AcDbCurve::cast(&self);
    const auto* b = AcDbCurve::cast(&probe);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Lower than the parameters met here, so the first point passes. Equal parameters pass too; a
    // point reported twice is caught by the count in ExpectPoints.
    double last = -1e300;
    for (const AcGePoint3d& p : points) {
        SCOPED_TRACE(testing::Message() << "at " << p.x << "," << p.y);
        double pa = 0.0, pb = 0.0;
        EXPECT_EQ(a->getParamAtPoint(p, pa), Acad::eOk);
        EXPECT_EQ(b->getParamAtPoint(p, pb), Acad::eOk);
        EXPECT_GE(pa, last);
        last = pa;
    }
}

// Compares position by position, so the right points in the wrong order fail. The sizes must match
// before the loop, which indexes `got` by the length of `want`.
void ExpectPoints(const Pts& got, const Pts& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << "point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << "point " << i;
    }
}

class DrawingUtilCurvesTest : public DbTest {};

// The order must follow `self` and not the probe, so several probes run so as to meet the wanted
// points in the opposite order.
TEST_F(DrawingUtilCurvesTest, PointsComeInThisEntitysParameterOrder)
{
    struct Case {
        const char* name;
        std::unique_ptr<AcDbEntity> self, probe;
        Pts want;
    };
    // The unique_ptr members make Case move-only, so the cases are pushed as temporaries; a
    // vector's initializer list would have to copy them.
    std::vector<Case> cases;
    cases.push_back({"a line across a circle", Line(0, 0, 10, 0), Circle(5, 0, 3), {{2, 0, 0}, {8, 0, 0}}});
    // The same two points as above, x = 5 - 3 and 5 + 3; only the line's direction differs, and
    // the order has to turn with it.
    cases.push_back({"the same line reversed", Line(10, 0, 0, 0), Circle(5, 0, 3), {{8, 0, 0}, {2, 0, 0}}});
    // From angle 0 round: (3,4) at 0.93 before (3,-4) at 5.36.
    cases.push_back({"a circle cut by a line", Circle(0, 0, 5), Line(3, -10, 3, 10), {{3, 4, 0}, {3, -4, 0}}});
    // At y = 3 the circle has x = 4 and -4, at angles 0.64 and 2.50. The probe runs left to right
    // and meets (-4,3) first, so following its order would fail.
    cases.push_back({"an arc cut by a line", Arc(0, 0, 5, 0, kPi), Line(-10, 3, 10, 3), {{4, 3, 0}, {-4, 3, 0}}});
    // Clockwise in the world from (-5,0): (-4,3) is met first.
    cases.push_back(
        {"an arc with normal -Z cut by a line", Arc(0, 0, 5, 0, kPi, -1), Line(-10, 3, 10, 3), {{-4, 3, 0}, {4, 3, 0}}});
    // A polyline's parameter is the segment index plus the fraction along it: (5,0) is at 0.5 and
    // (5,10) at 2.5, though the probe comes down from y = 15 and meets the latter first.
    cases.push_back({"an open polyline cut twice", Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false),
                     Line(5, 15, 5, -5), {{5, 0, 0}, {5, 10, 0}}});
    // (10,5) is at 1.5 and (0,5), halfway down the closing segment, at 3.5. The probe enters from
    // the left and meets them the other way round.
    cases.push_back({"a closed polyline, the closing segment last",
                     Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true), Line(-5, 5, 15, 5),
                     {{10, 5, 0}, {0, 5, 0}}});
    // A half-circle bulge from (0,0) to (10,0) bulging below, then a line back.
    cases.push_back({"a bulged polyline", Polyline({{0, 0}, {10, 0}}, true, {1.0, 0.0}), Line(5, 10, 5, -10),
                     {{5, -5, 0}, {5, 0, 0}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pts got = Hits(*c.self, *c.probe);
        ExpectPoints(got, c.want);
        ExpectOnBothInOrder(*c.self, *c.probe, got);
    }
}

TEST_F(DrawingUtilCurvesTest, ATangentProbeTouchesOnce)
{
    struct Case {
        const char* name;
        std::unique_ptr<AcDbEntity> curve, probe;
        AcGePoint3d at;
    };
    const double r2 = std::sqrt(0.5);
    std::vector<Case> cases;
    cases.push_back({"a line on top of a circle", Circle(0, 0, 5), Line(-10, 5, 10, 5), {0, 5, 0}});
    // The line cuts both axes at 10 * r2 = 7.07, so its distance from the origin is 7.07 * r2 = 5,
    // the radius. It touches at its midpoint.
    cases.push_back({"a slanted line on a circle", Circle(0, 0, 5), Line(0, 10 * r2, 10 * r2, 0), {5 * r2, 5 * r2, 0}});
    cases.push_back({"a line on top of an arc", Arc(0, 0, 5, 0, kPi), Line(-10, 5, 10, 5), {0, 5, 0}});
    cases.push_back({"at an arc's start", Arc(0, 0, 5, 0, kPi / 2), Line(5, -10, 5, 10), {5, 0, 0}});
    cases.push_back({"at an arc's end", Arc(0, 0, 5, 0, kPi / 2), Line(-10, 5, 10, 5), {0, 5, 0}});
    // This arc fills the world's upper left quadrant, from (-5,0) to (0,5), so its end is met by
    // the same line as the +Z arc's end, and its start lies on x = -5.
    cases.push_back({"at the end of an arc with normal -Z", Arc(0, 0, 5, 0, kPi / 2, -1), Line(-10, 5, 10, 5),
                     {0, 5, 0}});
    cases.push_back({"at the start of an arc with normal -Z", Arc(0, 0, 5, 0, kPi / 2, -1), Line(-5, -10, -5, 10),
                     {-5, 0, 0}});
    cases.push_back({"a line ending at the tangent point", Circle(0, 0, 5), Line(0, 5, 10, 5), {0, 5, 0}});
    cases.push_back({"two circles outside each other", Circle(0, 0, 5), Circle(8, 0, 3), {5, 0, 0}});
    // Internal tangency: the centres are 3 = 5 - 2 apart, and the touch point is at angle 0, the
    // middle of the arc.
    cases.push_back({"a circle inside an arc", Arc(0, 0, 5, -kPi / 2, kPi / 2), Circle(3, 0, 2), {5, 0, 0}});
    cases.push_back({"far from the origin", Circle(12345.678, -9876.5, 7.25), Line(12300, -9869.25, 12400, -9869.25),
                     {12345.678, -9869.25, 0}});
    // Near tangency a tiny height error becomes a large sideways one: an overlap d gives a half
    // chord of sqrt(2 r d), so 1e-13 at r = 1000 is already 1.4e-5, far beyond the 1e-9 that
    // ExpectPoints allows.
    cases.push_back({"a large circle touching near the origin", Circle(0, 1000, 1000), Line(-10, 0, 10, 0), {0, 0, 0}});
    cases.push_back(
        {"a line 1e-11 short of tangent", Circle(0, 1000, 1000), Line(-10, -1e-11, 10, -1e-11), {0, -1e-11, 0}});
    // Judged at the long line's tolerance (5e-8), reported on the small circle.
    cases.push_back(
        {"a long line 2e-9 off a small circle", Circle(0, 0, 1), Line(-5e4, 1 + 2e-9, 5e4, 1 + 2e-9), {0, 1, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Asking from either side must give the same single point. For the long line that point
        // has y = 1, on the circle, and the 1e-9 tolerance tells it from the line's own height of
        // 1 + 2e-9.
        for (const bool curveFirst : {true, false}) {
            SCOPED_TRACE(curveFirst ? "curve.intersectWith(probe)" : "probe.intersectWith(curve)");
            const AcDbEntity& self = curveFirst ? *c.curve : *c.probe;
            const AcDbEntity& other = curveFirst ? *c.probe : *c.curve;
            const Pts got = Hits(self, other);
            ExpectPoints(got, {c.at});
            ExpectOnBothInOrder(self, other, got);
        }
    }
}

// Probes through the whole neighbourhood of an arc far from the origin, and of a large circle
// seen near its bottom: whatever is reported lies on both.
TEST_F(DrawingUtilCurvesTest, EveryReportedPointAnswersGetParamAtPointOnBoth)
{
    // `centre` and `r` only steer the probes. For an arc or circle they are its own; for the
    // bulged polyline, whose two arcs have other centres, they just mark the area to sweep.
    struct Target {
        const char* name;
        std::unique_ptr<AcDbEntity> curve;
        AcGePoint3d centre;
        double r;
    };
    std::vector<Target> targets;
    targets.push_back({"an arc far out", Arc(5000.125, 7000.5, 3.5, 0.3, 2.9), {5000.125, 7000.5, 0}, 3.5});
    targets.push_back({"a -Z arc far out", Arc(-4321.5, 987.75, 12, 1.0, 4.0, -1), {-4321.5, 987.75, 0}, 12});
    targets.push_back({"a large circle", Circle(0, 1000, 1000), {0, 1000, 0}, 1000});
    targets.push_back({"a bulged polyline", Polyline({{100, 100}, {110, 100}, {110, 110}}, false, {0.4142135623730950, -1.0}),
                       {105, 100, 0}, 7.5});
    int reported = 0;
    for (const Target& t : targets) {
        for (int k = 0; k < 24; ++k) {
            // Steps of 15 degrees through a full turn; the extra 0.01 keeps the probes from
            // running parallel to an axis, where rounding would be too kind.
            const double a = k * kPi / 12.0 + 0.01;
            // Lines at every angle, some through the centre, some tangent within rounding, some
            // ending on the curve.
            for (const double offset : {0.0, 0.5, 1.0 - 1e-13, 1.0}) {
                // `across` is `along` turned a quarter left, so the probe passes the centre at
                // offset * r, with `foot` as its nearest point.
                const AcGeVector3d along(std::cos(a), std::sin(a), 0.0), across(-along.y, along.x, 0.0);
                const AcGePoint3d foot = t.centre + across * (offset * t.r);
                // The first reach runs on past the circle. The second is the half chord, so the
                // probe ends on the circle: at offset 0.5 that is 0.866 r past the foot, at offset
                // 1 it is 0 and the probe ends at the touch point itself.
                for (const double reach : {3.0 * t.r, std::sqrt(std::max(0.0, 1.0 - offset * offset)) * t.r}) {
                    SCOPED_TRACE(testing::Message() << t.name << " angle " << a << " offset " << offset << " reach " << reach);
                    const AcDbLine probe(foot - along * (3.0 * t.r), foot + along * reach);
                    for (const bool curveFirst : {true, false}) {
                        SCOPED_TRACE(curveFirst ? "curve first" : "probe first");
                        // The casts give both branches the same base type, so the reference binds
                        // to the object itself.
                        const AcDbEntity& self = curveFirst ? *t.curve : static_cast<const AcDbEntity&>(probe);
                        const AcDbEntity& other = curveFirst ? static_cast<const AcDbEntity&>(probe) : *t.curve;
                        const Pts got = Hits(self, other);
                        reported += static_cast<int>(got.size());
                        ExpectOnBothInOrder(self, other, got);
                    }
                }
            }
        }
    }
    // An empty result passes ExpectOnBothInOrder, so without this floor the 1536 queries could all
    // find nothing and the test would still succeed.
    EXPECT_GT(reported, 100);
}

TEST_F(DrawingUtilCurvesTest, AnArcWithNormalMinusZKeepsItsAnglesAndAnswersWorldEnds)
{
    // Own system of (0,0,-1): x runs along world -X, y along world +Y.
    const double s = std::sqrt(2.0);
    // A point at own angle a is (10 - 2 cos a, 5 + 2 sin a): the start is (8,5), the end (10,7)
    // and the middle (10 - s, 5 + s).
    AcDbArc arc(AcGePoint3d(10, 5, 0), AcGeVector3d(0, 0, -1), 2.0, 0.0, kPi / 2);
    EXPECT_DOUBLE_EQ(arc.startAngle(), 0.0);
    EXPECT_DOUBLE_EQ(arc.endAngle(), kPi / 2);
    // The centre is in world coordinates; in the arc's own system its x would be -10.
    EXPECT_TRUE(arc.center().isEqualTo(AcGePoint3d(10, 5, 0)));
    AcGePoint3d start, end, middle;
    ASSERT_EQ(arc.getStartPoint(start), Acad::eOk);
    ASSERT_EQ(arc.getEndPoint(end), Acad::eOk);
    ASSERT_EQ(arc.getPointAtParam(kPi / 4, middle), Acad::eOk);
    EXPECT_TRUE(start.isEqualTo(AcGePoint3d(8, 5, 0))) << start.x << "," << start.y;
    EXPECT_TRUE(end.isEqualTo(AcGePoint3d(10, 7, 0))) << end.x << "," << end.y;
    EXPECT_TRUE(middle.isEqualTo(AcGePoint3d(10 - s, 5 + s, 0))) << middle.x << "," << middle.y;
    double param = 0.0;
    ASSERT_EQ(arc.getParamAtPoint(AcGePoint3d(10 - s, 5 + s, 0), param), Acad::eOk);
    EXPECT_NEAR(param, kPi / 4, 1e-12);
    // The world point (12,5) is own-system angle pi: off this arc.
    EXPECT_EQ(arc.getParamAtPoint(AcGePoint3d(12, 5, 0), param), Acad::eInvalidInput);

    // Kept the same in the drawing and through a clone.
    const AcDbObjectId id = add(new AcDbArc(AcGePoint3d(10, 5, 0), AcGeVector3d(0, 0, -1), 2.0, 0.0, kPi / 2));
    AcDbArc* stored = nullptr;
    ASSERT_EQ(acdbOpenObject(stored, id, AcDb::kForRead), Acad::eOk);
    // The clone is made while the stored arc is open, and belongs to the unique_ptr, not to the
    // drawing.
    std::unique_ptr<AcDbArc> copy(AcDbArc::cast(stored->clone()));
    stored->close();
    ASSERT_NE(copy, nullptr);
    EXPECT_DOUBLE_EQ(copy->startAngle(), 0.0);
    EXPECT_DOUBLE_EQ(copy->endAngle(), kPi / 2);
    // The angles mean nothing without the normal: with +Z the same 0 would start the arc at
    // (12,5).
    EXPECT_TRUE(copy->normal().isEqualTo(AcGeVector3d(0, 0, -1)));
    ASSERT_EQ(copy->getStartPoint(start), Acad::eOk);
    EXPECT_TRUE(start.isEqualTo(AcGePoint3d(8, 5, 0)));
}

TEST_F(DrawingUtilCurvesTest, MTextBoundingPointsAreItsExtentsCorners)
{
    // "ABCD" at height 2: 4.8 wide; two paragraphs: 2 + 1.25 * 2 = 4.5 high.
    struct Case {
        const char* name;
        int attachment;
        double rotation;
        const char* contents;
        // With 0 the box is as wide as the text; a set width decides the box even when the text is
        // narrower, as with 6 around "AB" and "C".
        double width;
        Pts want;   // top-left, top-right, bottom-left, bottom-right
    };
    // Cosine and sine of 45 degrees. Turned so, the text runs along (c, c) and down along (c, -c);
    // "AB" is 2.4 wide and 2 high, so its bottom right corner is off by (4.4c, 0.4c).
    const double c = std::sqrt(0.5);
    const Case cases[] = {
        {"top left", 1, 0.0, "ABCD", 0.0, {{10, 20, 0}, {14.8, 20, 0}, {10, 18, 0}, {14.8, 18, 0}}},
        {"middle centre", 5, 0.0, "ABCD", 0.0, {{7.6, 21, 0}, {12.4, 21, 0}, {7.6, 19, 0}, {12.4, 19, 0}}},
        {"bottom right", 9, 0.0, "ABCD", 0.0, {{5.2, 22, 0}, {10, 22, 0}, {5.2, 20, 0}, {10, 20, 0}}},
        {"two paragraphs, a set width", 1, 0.0, "AB\\PC", 6.0, {{10, 20, 0}, {16, 20, 0}, {10, 15.5, 0}, {16, 15.5, 0}}},
        {"turned a quarter", 1, kPi / 2, "ABCD", 0.0, {{10, 20, 0}, {10, 24.8, 0}, {12, 20, 0}, {12, 24.8, 0}}},
        {"turned an eighth", 1, kPi / 4, "AB", 0.0,
         {{10, 20, 0}, {10 + 2.4 * c, 20 + 2.4 * c, 0}, {10 + 2 * c, 20 - 2 * c, 0}, {10 + 4.4 * c, 20 + 0.4 * c, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto* mtext = new AcDbMText;
        ASSERT_EQ(mtext->setLocation(AcGePoint3d(10, 20, 0)), Acad::eOk);
        ASSERT_EQ(mtext->setContents(k.contents), Acad::eOk);
        ASSERT_EQ(mtext->setTextHeight(2.0), Acad::eOk);
        ASSERT_EQ(mtext->setWidth(k.width), Acad::eOk);
        ASSERT_EQ(mtext->setRotation(k.rotation), Acad::eOk);
        ASSERT_EQ(mtext->setAttachment(k.attachment), Acad::eOk);
        const AcDbObjectId id = add(mtext);
        AcDbMText* read = nullptr;
        ASSERT_EQ(acdbOpenObject(read, id, AcDb::kForRead), Acad::eOk);
        AcGePoint3dArray points;
        points.append(AcGePoint3d(99, 99, 99));   // what the array held goes
        read->getBoundingPoints(points);
        AcDbExtents ext;
        ASSERT_EQ(read->getGeomExtents(ext), Acad::eOk);
        read->close();
        ExpectPoints(Pts(points.asArrayPtr(), points.asArrayPtr() + points.length()), k.want);
        // The extents are the upright box around the four corners, wider than the text when it is
        // turned: for the eighth turn x runs from 10 to 13.11 and y from 18.59 to 21.70.
        AcDbExtents box;
        for (const AcGePoint3d& p : k.want) box.addPoint(p);
        EXPECT_TRUE(ext.minPoint().isEqualTo(box.minPoint(), AcGeTol(1e-9, 1e-9)));
        EXPECT_TRUE(ext.maxPoint().isEqualTo(box.maxPoint(), AcGeTol(1e-9, 1e-9)));
    }
}

}  // namespace
