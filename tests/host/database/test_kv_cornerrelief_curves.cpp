// What cutting reliefs into a corner and blending them asks of arcs and polylines: a three-point
// arc through almost collinear points is still the arc through them (its bulge the sagitta over
// the half chord), only truly collinear ones give the degenerate arc; a full circle exactly
// tangent to an unbounded line or to another circle meets it once, on the circle; and a vertex
// inserted at 0 of a closed polyline becomes the end of the closing segment, which keeps its bulge.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "db_fixture.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The bulge the module reads off a 2-D arc: tan of a quarter of its sweep, negative when clockwise.
double BulgeOf(const AcGeCircArc2d& arc)
{
    const double b = std::tan(0.25 * (arc.endAng() - arc.startAng()));
    return arc.isClockWise() ? -b : b;
}

// A placement of a local frame: rotated by `angle` about the origin, then moved to `at`.
struct Frame {
    const char* name;
    AcGePoint2d at;
    double angle;
    AcGePoint2d map(double x, double y) const
    {
        const double c = std::cos(angle), s = std::sin(angle);
        return {at.x + c * x - s * y, at.y + s * x + c * y};
    }
};

const Frame kFrames[] = {
    {"at the origin", {0, 0}, 0.0},
    {"where a die plate lies, turned", {150.25, -73.5}, 0.6},
    {"turned past a half turn", {-12.5, 40}, 3.9},
};

class CornerReliefCurvesTest : public DbTest {};

// From (-c, 0) through (0, m) to (c, 0) in the frame: the circle through them has its sagitta |m|
// over the chord 2c, so |bulge| = |m| / c; a middle point below the chord turns left
// (counter-clockwise, bulge > 0), above it right.
TEST_F(CornerReliefCurvesTest, AThreePointArcThroughAlmostCollinearPointsKeepsItsBulge)
{
    struct Case {
        const char* name;
        double c, m;
    };
    const Case cases[] = {
        {"a shallow notch", 1.0, -1e-3},
        {"a corner of 179.9999 degrees", 2.0, 1e-6 * 2.0},
        {"sine of the turn 2e-9", 0.5, -0.5e-9},
        {"a blend of radius 1e-6", 1e-6, 0.4e-6},
        {"a blend of radius 1e-6 on a corner of 179.9 degrees", 1e-6, -1e-6 * 8.7e-4},
    };
    for (const Frame& f : kFrames) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << k.name << ", " << f.name);
            const AcGePoint2d s = f.map(-k.c, 0), mid = f.map(0, k.m), e = f.map(k.c, 0);
            const AcGeCircArc2d arc(s, mid, e);
            const double expected = -k.m / k.c;
            // Relative: 1e-6, plus what rounding the placed points to doubles moves the sagitta.
            const double rel = 1e-6 + 16 * DBL_EPSILON * (1 + f.at.asVector().length()) / std::fabs(k.m);
            ASSERT_GT(arc.radius(), 0.0);
            EXPECT_EQ(arc.isClockWise(), k.m > 0);
            EXPECT_NEAR(BulgeOf(arc), expected, rel * std::fabs(expected));
            // The same circle: radius (c^2 + m^2) / 2|m|, its centre on the chord's bisector.
            const double radius = (k.c * k.c + k.m * k.m) / (2 * std::fabs(k.m));
            EXPECT_NEAR(arc.radius(), radius, rel * radius);
            const AcGePoint2d centre = f.map(0, k.m > 0 ? k.m - radius : k.m + radius);
            EXPECT_LT(arc.center().distanceTo(centre), rel * radius);
            // The arc from the bulge comes back through the middle point (as far as a point as
            // far from its centre as the radius can be told from its neighbours).
            const AcGeCircArc2d back(s, e, BulgeOf(arc));
            EXPECT_NEAR(back.center().distanceTo(mid), back.radius(),
                        rel * std::fabs(k.m) + 4 * DBL_EPSILON * back.radius());

            const AcGeCircArc3d arc3(s.convert3d(), mid.convert3d(), e.convert3d());
            EXPECT_NEAR(arc3.bulge(), expected, rel * std::fabs(expected));
            EXPECT_EQ(arc3.normal(), k.m > 0 ? -AcGeVector3d::kZAxis : AcGeVector3d::kZAxis);
        }
    }
}

// Only points on one line (a sine of the turn at most 1e-12) or coincident ones make no circle:
// centre at the first point, radius 0, no sweep, bulge 0.
TEST_F(CornerReliefCurvesTest, OnlyCollinearOrCoincidentPointsGiveTheDegenerateArc)
{
    struct Case {
        const char* name;
        AcGePoint2d s, mid, e;
    };
    const Case cases[] = {
        {"on one line", {-1, 0}, {0, 0}, {1, 0}},
        {"a sine of the turn 2e-13", {-1, 0}, {0, 1e-13}, {1, 0}},
        {"on one slanted line", {1, 2}, {4, 6}, {7, 10}},
        {"the middle point on the start", {3, 4}, {3, 4}, {5, 4}},
        {"the middle point on the end", {3, 4}, {5, 4}, {5, 4}},
        {"all three on the corner (a blend of radius 0)", {3, 4}, {3, 4}, {3, 4}},
        {"back along the line", {0, 0}, {2, 0}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AcGeCircArc2d arc(c.s, c.mid, c.e);
        EXPECT_EQ(arc.radius(), 0.0);
        EXPECT_EQ(arc.center(), c.s);
        EXPECT_EQ(arc.endAng() - arc.startAng(), 0.0);
        EXPECT_EQ(BulgeOf(arc), 0.0);
        const AcGeCircArc3d arc3(c.s.convert3d(), c.mid.convert3d(), c.e.convert3d());
        EXPECT_EQ(arc3.radius(), 0.0);
        EXPECT_EQ(arc3.bulge(), 0.0);
    }
}

// The offset line or circle of a blend that fits exactly: one point, on the circle, whichever
// entity asks; tangency within 1e-10 counts, a gap of 1e-9 is a miss and an overlap two points.
TEST_F(CornerReliefCurvesTest, AFullCircleExactlyTangentToALineMeetsItOnceOnTheCircle)
{
    struct Case {
        const char* name;
        double r;
        double gap;   // distance of the line from the centre, less r
        int count;
    };
    const Case cases[] = {
        {"exactly tangent", 2.0, 0.0, 1},
        {"a tiny blend exactly tangent", 1e-5, 0.0, 1},
        {"0.5e-10 outside", 2.0, 0.5e-10, 1},
        {"0.5e-10 inside", 2.0, -0.5e-10, 1},
        {"1e-9 outside", 2.0, 1e-9, 0},
        {"1e-9 inside", 2.0, -1e-9, 2},
    };
    for (const Frame& f : kFrames) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << f.name);
            const AcGePoint2d centre = f.map(0, 0);
            const AcGeCircArc2d circle(centre, c.r);
            // Along the frame's x axis at height r + gap; the touch point is straight above the centre.
            const AcGeLine2d line(f.map(-3, c.r + c.gap), f.map(5, c.r + c.gap));
            const AcGePoint2d unset(99, 99);
            int n = -1;
            AcGePoint2d p1 = unset, p2 = unset;
            EXPECT_EQ(circle.intersectWith(line, n, p1, p2), c.count > 0);
            ASSERT_EQ(n, c.count);
            int m = -1;
            AcGePoint2d q1 = unset, q2 = unset;
            EXPECT_EQ(line.intersectWith(circle, m, q1, q2), c.count > 0);
            ASSERT_EQ(m, c.count);
            if (c.count != 1) continue;
            EXPECT_EQ(p2, unset);
            EXPECT_EQ(q2, unset);
            for (const AcGePoint2d& p : {p1, q1}) {
                EXPECT_NEAR(p.distanceTo(centre), c.r, 1e-12 * (1 + centre.asVector().length()));
                EXPECT_LT(p.distanceTo(f.map(0, c.r)), 1e-9);
            }
        }
    }
}

TEST_F(CornerReliefCurvesTest, TwoFullCirclesExactlyTangentMeetOnceOnTheAskingCircle)
{
    struct Case {
        const char* name;
        double r1, r2;
        double distance;   // between the centres
        int count;
        double touch;      // where they touch, along the line from the first centre to the second
    };
    const Case cases[] = {
        {"outside each other", 3.0, 1.5, 4.5, 1, 3.0},
        {"the small one inside", 3.0, 1.5, 1.5, 1, 3.0},
        {"the big one around", 1.5, 3.0, 1.5, 1, -1.5},
        {"a blend of 1e-5 outside", 3.0, 1e-5, 3.0 + 1e-5, 1, 3.0},
        {"a blend of 1e-5 inside", 3.0, 1e-5, 3.0 - 1e-5, 1, 3.0},
        {"0.5e-10 apart", 3.0, 1.5, 4.5 + 0.5e-10, 1, 3.0},
        {"1e-9 apart", 3.0, 1.5, 4.5 + 1e-9, 0, 0},
        {"1e-9 overlapping", 3.0, 1.5, 4.5 - 1e-9, 2, 0},
    };
    for (const Frame& f : kFrames) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << f.name);
            const AcGePoint2d c1 = f.map(0, 0), c2 = f.map(c.distance, 0);
            const AcGeCircArc2d one(c1, c.r1), two(c2, c.r2);
            const AcGePoint2d touch = f.map(c.touch, 0);
            const double scale = 1 + c1.asVector().length();
            const AcGePoint2d unset(99, 99);
            for (const bool firstAsks : {true, false}) {
                const AcGeCircArc2d& self = firstAsks ? one : two;
                const AcGeCircArc2d& other = firstAsks ? two : one;
                int n = -1;
                AcGePoint2d p1 = unset, p2 = unset;
                EXPECT_EQ(self.intersectWith(other, n, p1, p2), c.count > 0);
                ASSERT_EQ(n, c.count);
                if (c.count != 1) continue;
                EXPECT_EQ(p2, unset);
                EXPECT_NEAR(p1.distanceTo(self.center()), self.radius(), 1e-12 * scale);
                EXPECT_LT(p1.distanceTo(touch), 1e-9);
            }
        }
    }
}

// The reliefs insert at the corner index, 0 included: on a closed polyline the new vertex 0 is
// where the closing segment now ends, and that segment keeps the last vertex's bulge.
TEST_F(CornerReliefCurvesTest, AVertexInsertedAtZeroOfAClosedPolylineEndsTheClosingSegment)
{
    struct V {
        double x, y, bulge;
    };
    // A square whose closing side, from (0, 10) down to (0, 0), is a half circle out to x = -5.
    const std::vector<V> square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, -1}};
    struct Case {
        const char* name;
        bool closed;
        std::vector<V> inserted;   // each added at index 0 with widths -1, in this order
        std::vector<V> expected;
    };
    const Case cases[] = {
        {"one point", true, {{0, -1, 0}}, {{0, -1, 0}, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, -1}}},
        {"three points as a notch writes them, the last first",
         true,
         {{1, 0, 0}, {-0.5, -0.5, 0.25}, {0, 1, 0}},
         {{0, 1, 0}, {-0.5, -0.5, 0.25}, {1, 0, 0}, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, -1}}},
        {"an open polyline", false, {{0, -1, 0}}, {{0, -1, 0}, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* pl = new AcDbPolyline;
        for (unsigned i = 0; i < square.size(); ++i) pl->addVertexAt(i, AcGePoint2d(square[i].x, square[i].y), square[i].bulge);
        pl->setClosed(c.closed);
        ASSERT_EQ(pl->setConstantWidth(0.25), Acad::eOk);
        const AcDbObjectId id = add(pl);
        AcDbPolyline* path = nullptr;
        ASSERT_EQ(acdbOpenObject(path, id, AcDb::kForWrite), Acad::eOk);
        for (const V& v : c.inserted) ASSERT_EQ(path->addVertexAt(0, AcGePoint2d(v.x, v.y), v.bulge, -1, -1), Acad::eOk);
        path->close();

        ASSERT_EQ(acdbOpenObject(path, id, AcDb::kForRead), Acad::eOk);
        EXPECT_EQ(path->isClosed(), c.closed);
        ASSERT_EQ(path->numVerts(), c.expected.size());
        for (unsigned i = 0; i < c.expected.size(); ++i) {
            AcGePoint2d p;
            double bulge = 7, w1 = 7, w2 = 7;
            ASSERT_EQ(path->getPointAt(i, p), Acad::eOk);
            ASSERT_EQ(path->getBulgeAt(i, bulge), Acad::eOk);
            ASSERT_EQ(path->getWidthsAt(i, w1, w2), Acad::eOk);
            EXPECT_EQ(p, AcGePoint2d(c.expected[i].x, c.expected[i].y)) << i;
            EXPECT_EQ(bulge, c.expected[i].bulge) << i;
            EXPECT_EQ(w1, 0.25) << i;
            EXPECT_EQ(w2, 0.25) << i;
        }
        const unsigned last = path->numVerts() - 1;
        const V& first = c.expected.front();
        if (c.closed) {
            // The half circle now runs from (0, 10) to the new vertex 0, clockwise.
            ASSERT_EQ(path->segType(last), AcDbPolyline::kArc);
            AcGeCircArc2d closing;
            ASSERT_EQ(path->getArcSegAt(last, closing), Acad::eOk);
            EXPECT_TRUE(closing.startPoint().isEqualTo(AcGePoint2d(0, 10)));
            EXPECT_TRUE(closing.endPoint().isEqualTo(AcGePoint2d(first.x, first.y)));
            EXPECT_TRUE(closing.isClockWise());
            EXPECT_NEAR(closing.endAng() - closing.startAng(), kPi, 1e-12);
        } else {
            EXPECT_EQ(path->segType(last), AcDbPolyline::kPoint);
        }
        path->close();
    }
}
}  // namespace
