// What rounding the corners of a path asks of lines, arcs and polylines: two lines extended both
// ways meet once or never, a circle built tangent to a line or a circle touches it in exactly one
// point (at the global tolerance and at 0.0001, else a fillet radius would be halved for
// nothing), two full circles of one circle meet nowhere, a clockwise segment's arc offsets about
// its own normal, a line through a vertex reports it once, vertex edits outside the polyline
// are refused, and an unknown layer name leaves a new entity on the current layer.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "db_fixture.h"

namespace {

// Turns the table's degrees into radians and gives the quarter turns used for perpendiculars.
constexpr double kPi = 3.141592653589793;
// Both parts of the tolerance are 0.0001, so points up to that far apart count as equal. That is
// wide enough for a near-tangent circle to look as if it cuts twice, which the count checks below
// rule out.
const AcGeTol kLoose(0.0001, 0.0001);

// The fillets' two tolerances: the global one, and 0.0001 where the line lies outside the arc.
std::vector<AcGeTol> Tolerances() { return {AcGeContext::gTol, kLoose}; }

// Steps d from p in the XY plane at an angle in radians from +X, keeping z. From (10, 0, 0), an
// angle of pi/2 and d = 2 give (10, 2, 0). A negative d steps the opposite way, which the leg of
// the tangent test relies on.
AcGePoint3d Polar(const AcGePoint3d& p, double angle, double d)
{
    return {p.x + d * std::cos(angle), p.y + d * std::sin(angle), p.z};
}

// The layer test is the one that works in the fixture's database; the others build free-standing
// curves and polylines that are never added to it.
class CornerCurvesTest : public DbTest {};

TEST_F(CornerCurvesTest, TwoLinesExtendedBothWaysMeetOnceOrNever)
{
    struct Case {
        const char* name;
        AcGePoint3d a0, a1, b0, b1;
        int count;
        // Read when count is 1; the parallel and collinear rows leave it at its default.
        AcGePoint3d at;
    };
    // The acute row checks a corner well outside both lines: y = x / 10 and y = 2 + x / 20 meet
    // where x / 20 = 2, at (40, 4). Collinear rows expect 0 although the lines share infinitely
    // many points, because no single corner exists.
    const Case cases[] = {
        {"the sides of a fillet, extended to the corner", {0, 10, 0}, {0, 2, 0}, {10, 0, 0}, {2, 0, 0}, 1, {0, 0, 0}},
        {"crossing within both", {-1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, 1, {0, 0, 0}},
        {"an acute corner far beyond both ends", {0, 0, 0}, {10, 1, 0}, {0, 2, 0}, {10, 2.5, 0}, 1, {40, 4, 0}},
        {"far from the origin", {5000, 7000, 0}, {5003, 7000, 0}, {5010, 7004, 0}, {5010, 7008, 0}, 1, {5010, 7000, 0}},
        {"parallel", {0, 0, 0}, {10, 0, 0}, {0, 1, 0}, {10, 1, 0}, 0, {}},
        {"parallel, opposite directions", {0, 0, 0}, {10, 10, 0}, {20, 21, 0}, {5, 6, 0}, 0, {}},
        {"collinear and apart", {0, 0, 0}, {1, 0, 0}, {5, 0, 0}, {9, 0, 0}, 0, {}},
        {"collinear and overlapping", {0, 0, 0}, {5, 0, 0}, {3, 0, 0}, {9, 0, 0}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AcDbLine a(c.a0, c.a1), b(c.b0, c.b1);
        // Each row runs twice with the roles swapped, so the answer may not depend on which line
        // is asked.
        for (const auto* pair : {&a, &b}) {
            const AcDbLine& self = *pair;
            const AcDbLine& other = pair == &a ? b : a;
            AcGePoint3dArray points;
            // Having no meeting point is not an error: the status stays eOk and the array stays
            // empty. With kExtendBoth the first row's lines, which stop at (0, 2) and (2, 0),
            // still reach the corner (0, 0).
            ASSERT_EQ(self.intersectWith(&other, AcDb::kExtendBoth, points), Acad::eOk);
            // Stops the test on a wrong count, so points[0] below is not read from an empty array.
            ASSERT_EQ(points.length(), c.count);
            if (c.count == 1) {
                EXPECT_NEAR(points[0].x, c.at.x, 1e-9);
                EXPECT_NEAR(points[0].y, c.at.y, 1e-9);
            }
        }
        // The same lines as unbounded geometry.
        AcGePoint3d at(99, 99, 99);
        // The bool result must agree with the entity's count. The start value (99, 99, 99) matches
        // no row, so a success that left the point unwritten would fail the next check.
        EXPECT_EQ(AcGeLine3d(c.a0, c.a1).intersectWith(AcGeLine3d(c.b0, c.b1), at), c.count == 1);
        if (c.count == 1) {
            EXPECT_TRUE(at.isEqualTo(c.at, AcGeTol(1e-9, 1e-9)));
        }
    }
}

// A fillet circle of radius rho whose centre is found as the fillets find it: on the offset of the
// line by rho, cut with the circle of radius r -/+ rho about the arc's centre.
TEST_F(CornerCurvesTest, ACircleBuiltTangentToALineAndACircleTouchesEachOnce)
{
    // Counts the fillet centres actually checked. Combinations without two crossings are skipped,
    // so without this count the test could pass having checked nothing.
    int built = 0;
    for (const AcGePoint3d centre : {AcGePoint3d(0, 0, 0), AcGePoint3d(1234.5, -987.25, 0)}) {
        // Flips just the circle under test; the track and fillet circles keep +Z. Contacts must be
        // the same whichever way the circle runs.
        for (const AcGeVector3d& normal : {AcGeVector3d::kZAxis, -AcGeVector3d::kZAxis}) {
            const double r = 10.0;
            const AcGeCircArc3d circle(centre, normal, r);
            // The point of the circle at angle 0, (10, 0) for the first centre. Every leg passes
            // through it, so line and circle really share a corner to round.
            const AcGePoint3d corner = Polar(centre, 0.0, r);
            for (double degrees : {30.0, 60.0, 135.0, 200.0, 320.0}) {
                // A fillet centre lies at most r + rho = 13 from the circle's centre, and the
                // corner lies 10 from it. The tangent point on the line is therefore at most 23
                // from the corner, within the leg's 30 each way.
                const double a = degrees * kPi / 180.0;
                // Long enough both ways that every tangent point lies on it.
                const AcGeLineSeg3d leg(Polar(corner, a, -30.0), Polar(corner, a, 30.0));
                // Each rho stays below r, so the inner track r - rho keeps a positive radius, 7 at
                // the smallest.
                for (double rho : {0.015, 0.5, 3.0}) {
                    for (int side : {-1, 1}) {
                        // A centre on r - rho gives a fillet touching the circle from inside, one
                        // on r + rho a fillet touching from outside.
                        for (double track : {r - rho, r + rho}) {
                            // Perpendicular to the leg: side 1 is to the left of direction a, side
                            // -1 to the right.
                            const double s = a + side * kPi / 2.0;
                            // Moving both ends by rho along s keeps the line parallel to the leg,
                            // so a circle of radius rho centred anywhere on it touches the leg's
                            // line.
                            const AcGeLine3d shifted(Polar(leg.startPoint(), s, rho), Polar(leg.endPoint(), s, rho));
                            int n = 0;
                            AcGePoint3d f1, f2;
                            AcGeCircArc3d(centre, AcGeVector3d::kZAxis, track).intersectWith(shifted, n, f1, f2);
                            // Some shifted lines miss the track. At 60 degrees the first leg runs
                            // 8.66 from the centre; with rho 3 and side -1 the shifted line is
                            // 11.66 away, beyond the inner track of 7.
                            if (n != 2) continue;
                            for (const AcGePoint3d& f : {f1, f2}) {
                                SCOPED_TRACE(testing::Message() << "centre " << centre.x << " normal " << normal.z
                                                                << " at " << degrees << " rho " << rho << " side "
                                                                << side << " track " << track);
                                const AcGeCircArc3d fillet(f, AcGeVector3d::kZAxis, rho);
                                // The centre comes from floating-point arithmetic, so the fillet
                                // may miss or overlap its neighbours by a rounding error. Either
                                // tolerance must still read that as one touch.
                                for (const AcGeTol& tol : Tolerances()) {
                                    int nl = 0, nc = 0;
                                    AcGePoint3d l1, l2, c1, c2;
                                    EXPECT_TRUE(fillet.intersectWith(leg, nl, l1, l2, tol));
                                    EXPECT_TRUE(fillet.intersectWith(circle, nc, c1, c2, tol));
                                    ASSERT_EQ(nl, 1);
                                    ASSERT_EQ(nc, 1);
                                    // A count of one is not enough: the point must lie on the
                                    // fillet, and the circle's contact on both circles at once.
                                    EXPECT_NEAR(l1.distanceTo(f), rho, 1e-9);
                                    EXPECT_NEAR(c1.distanceTo(centre), r, 1e-9);
                                    EXPECT_NEAR(c1.distanceTo(f), rho, 1e-9);
                                }
                                // Counted once per centre, after both tolerances have passed.
                                ++built;
                            }
                        }
                    }
                }
            }
        }
    }
    // The loops allow at most 480 centres, so this bound leaves room for the skipped combinations.
    EXPECT_GT(built, 100);
}

// Centres found where the offsets of two circles cross: the fillet between two arcs.
TEST_F(CornerCurvesTest, ACircleBuiltTangentToTwoCirclesTouchesEachOnce)
{
    struct Case {
        const char* name;
        AcGePoint3d c1;
        double r1;
        AcGePoint3d c2;
        double r2;
    };
    // Unlike the test above, this counts crossing pairs of offsets, not single centres.
    int built = 0;
    const Case cases[] = {
        {"a lens", {0, 0, 0}, 10, {12, 0, 0}, 10},
        {"two overlapping circles of different sizes", {0, 0, 0}, 10, {9, 7, 0}, 4},
        {"far from the origin", {-3000.5, 4000.25, 0}, 7, {-2995.5, 4003.25, 0}, 6},
    };
    for (const Case& c : cases) {
        for (double rho : {0.02, 0.5, 2.0}) {
            for (int s1 : {-1, 1}) {
                for (int s2 : {-1, 1}) {
                    int n = 0;
                    AcGePoint3d f1, f2;
                    // A sign of -1 puts the fillet inside that circle, +1 outside. The smallest
                    // offset radius is 4 - 2 = 2, so none vanishes or turns negative.
                    const AcGeCircArc3d o1(c.c1, AcGeVector3d::kZAxis, c.r1 + s1 * rho);
                    const AcGeCircArc3d o2(c.c2, AcGeVector3d::kZAxis, c.r2 + s2 * rho);
                    o1.intersectWith(o2, n, f1, f2);
                    // For instance, the second row's centres are about 11.4 apart; with rho 2 and
                    // both signs -1 the offset radii are 8 and 2, which together reach only 10.
                    if (n != 2) continue;   // these offsets have no fillet between them
                    ++built;
                    for (const AcGePoint3d& f : {f1, f2}) {
                        SCOPED_TRACE(testing::Message() << c.name << " rho " << rho << " signs " << s1 << s2);
                        const AcGeCircArc3d fillet(f, AcGeVector3d::kZAxis, rho);
                        // Reversing the circles' direction must not change the number of contacts
                        // or where they lie.
                        for (const AcGeVector3d& normal : {AcGeVector3d::kZAxis, -AcGeVector3d::kZAxis}) {
                            const AcGeCircArc3d a1(c.c1, normal, c.r1), a2(c.c2, normal, c.r2);
                            for (const AcGeTol& tol : Tolerances()) {
                                int n1 = 0, n2 = 0;
                                AcGePoint3d p, q, unused1, unused2;
                                fillet.intersectWith(a1, n1, p, unused1, tol);
                                fillet.intersectWith(a2, n2, q, unused2, tol);
                                ASSERT_EQ(n1, 1);
                                ASSERT_EQ(n2, 1);
                                EXPECT_NEAR(p.distanceTo(c.c1), c.r1, 1e-9);
                                EXPECT_NEAR(q.distanceTo(c.c2), c.r2, 1e-9);
                            }
                        }
                    }
                }
            }
        }
    }
    // There are 3 rows, 3 radii and 4 sign pairs, hence at most 36 pairs; more than 20 of them
    // must cross.
    EXPECT_GT(built, 20);
}

TEST_F(CornerCurvesTest, TwoFullCirclesOfOneCircleMeetNowhere)
{
    const AcGePoint3d c(4, -2, 0);
    struct Case {
        const char* name;
        AcGeCircArc3d other;
    };
    // Coincident circles have no separate meeting points, so the expected answer is false with a
    // count of 0, not some arbitrary pair of points.
    const Case cases[] = {
        {"the same circle", AcGeCircArc3d(c, AcGeVector3d::kZAxis, 5)},
        {"run the other way round", AcGeCircArc3d(c, -AcGeVector3d::kZAxis, 5)},
        {"its centre 5e-5 away", AcGeCircArc3d(AcGePoint3d(4 + 5e-5, -2, 0), AcGeVector3d::kZAxis, 5)},
    };
    const AcGeCircArc3d circle(c, AcGeVector3d::kZAxis, 5);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (const AcGeTol& tol : Tolerances()) {
            // At the global tolerance the third row's circles are distinct and truly cross twice,
            // so that combination is left out. At 0.0001 the 5e-5 shift disappears and they count
            // as one circle.
            if (tol.equalPoint() < 5e-5 && k.other.center() != c) continue;   // a lens then
            // Starting at -1 shows that the first call writes the 0 itself.
            int n = -1;
            AcGePoint3d p1(99, 99, 99), p2(99, 99, 99);
            EXPECT_FALSE(circle.intersectWith(k.other, n, p1, p2, tol));
            EXPECT_EQ(n, 0);
            EXPECT_FALSE(k.other.intersectWith(circle, n, p1, p2, tol));
            EXPECT_EQ(n, 0);
        }
    }
}

TEST_F(CornerCurvesTest, AClockwiseSegmentsArcOffsetsAboutItsOwnNormal)
{
    // A quarter turn clockwise about the origin, from (10, 0) down to (0, -10).
    AcDbPolyline pl;
    // A bulge is the tangent of a quarter of the arc's angle, negative for clockwise. A quarter
    // turn of 90 degrees gives 22.5, which is pi / 8.
    pl.addVertexAt(0, AcGePoint2d(10, 0), -std::tan(kPi / 8));
    pl.addVertexAt(1, AcGePoint2d(0, -10));
    AcGeCircArc3d arc;
    ASSERT_EQ(pl.getArcSegAt(0, arc), Acad::eOk);
    // The table's first two rows pass this normal as the plane normal, so their expected radii
    // hold only if it is -Z.
    ASSERT_EQ(arc.normal(), -AcGeVector3d::kZAxis);
    struct Case {
        const char* name;
        double distance;
        AcGeVector3d planeNormal;
        double radius;
    };
    // The sign of the distance is read against the plane normal, so reversing the normal reverses
    // the effect: 0.001 takes the radius 10 to 9.999 about -Z and to 10.001 about +Z.
    const Case cases[] = {
        {"+0.001 about its normal: counter-clockwise seen from it, it shrinks", 0.001, -AcGeVector3d::kZAxis, 9.999},
        {"-0.001 about its normal grows", -0.001, -AcGeVector3d::kZAxis, 10.001},
        {"+0.001 seen from +Z: clockwise, it grows", 0.001, AcGeVector3d::kZAxis, 10.001},
        {"-0.5 seen from +Z shrinks", -0.5, AcGeVector3d::kZAxis, 9.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AcGeVoidPointerArray list;
        arc.getTrimmedOffset(c.distance, c.planeNormal, list, AcGe::kFillet, AcGeContext::gTol);
        ASSERT_EQ(list.length(), 1);
        // The list holds untyped pointers, so the entry is first cast to the curve base class;
        // dynamic_cast cannot start from void* and then confirms that the curve is an arc.
        auto* curve = static_cast<AcGeCurve3d*>(list[0]);
        auto* offset = dynamic_cast<AcGeCircArc3d*>(curve);
        ASSERT_NE(offset, nullptr);
        EXPECT_TRUE(offset->center().isEqualTo(AcGePoint3d(0, 0, 0)));
        // The offset keeps the arc's own direction even when the plane normal passed in is the
        // opposite one.
        EXPECT_EQ(offset->normal(), -AcGeVector3d::kZAxis);
        EXPECT_NEAR(offset->radius(), c.radius, 1e-12);
        // The ends stay at their angles and move radially, so start and end are not swapped.
        EXPECT_TRUE(offset->startPoint().isEqualTo(AcGePoint3d(c.radius, 0, 0), AcGeTol(1e-9, 1e-9)));
        EXPECT_TRUE(offset->endPoint().isEqualTo(AcGePoint3d(0, -c.radius, 0), AcGeTol(1e-9, 1e-9)));
        // The offset curves belong to the caller, who must delete them.
        delete curve;
    }
}

TEST_F(CornerCurvesTest, ALineThroughAVertexReportsItOnce)
{
    struct V {
        double x, y, bulge;
    };
    // Here consecutive sides share a vertex, so a line through it meets two segments at the same
    // place, and the duplicate must be dropped.
    const std::vector<V> square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    // Open, its last vertex back on the first: the loop of a wire path without its threading point.
    const std::vector<V> loop = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    // A half circle out to x = 15 between (10, 0) and (10, 10).
    const std::vector<V> withArc = {{0, 0, 0}, {10, 0, 1}, {10, 10, 0}, {0, 10, 0}};
    struct Case {
        const char* name;
        const std::vector<V>* vertices;
        bool closed;
        AcGePoint3d from, to;
        std::vector<AcGePoint3d> expected;   // in order along the line
    };
    // In the last row the line x + y = 20 meets the circle about (10, 5) of radius 5 at (10, 10)
    // and (15, 5). The first is also the start of the top side, yet is expected once.
    const Case cases[] = {
        {"through vertex 0 of a closed square", &square, true, {-5, -5, 0}, {5, 5, 0}, {{0, 0, 0}}},
        {"touching a corner from outside", &square, true, {5, -5, 0}, {15, 5, 0}, {{10, 0, 0}}},
        {"through two corners", &square, true, {-1, -1, 0}, {11, 11, 0}, {{0, 0, 0}, {10, 10, 0}}},
        {"through the equal first and last vertex of an open loop", &loop, false, {-5, -5, 0}, {5, 5, 0}, {{0, 0, 0}}},
        {"ending on that vertex", &loop, false, {-5, 0, 0}, {0, 0, 0}, {{0, 0, 0}}},
        {"through the middle of a side", &loop, false, {5, -5, 0}, {5, 5, 0}, {{5, 0, 0}}},
        {"through the joint of an arc and a line", &withArc, true, {5, 15, 0}, {16, 4, 0}, {{10, 10, 0}, {15, 5, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AcDbPolyline pl;
        for (unsigned i = 0; i < c.vertices->size(); ++i)
            pl.addVertexAt(i, AcGePoint2d((*c.vertices)[i].x, (*c.vertices)[i].y), (*c.vertices)[i].bulge);
        pl.setClosed(c.closed);
        const AcDbLine line(c.from, c.to);
        AcGePoint3dArray alongLine, alongPolyline;
        ASSERT_EQ(line.intersectWith(&pl, AcDb::kOnBothOperands, alongLine), Acad::eOk);
        // The polyline's answer is checked by count alone; positions and order are compared on the
        // line's answer.
        ASSERT_EQ(pl.intersectWith(&line, AcDb::kOnBothOperands, alongPolyline), Acad::eOk);
        ASSERT_EQ(alongLine.length(), static_cast<int>(c.expected.size()));
        ASSERT_EQ(alongPolyline.length(), static_cast<int>(c.expected.size()));
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_TRUE(alongLine[static_cast<int>(i)].isEqualTo(c.expected[i], AcGeTol(1e-9, 1e-9))) << i;
    }
}

TEST_F(CornerCurvesTest, VertexEditsOutsideThePolylineAreRefused)
{
    AcDbPolyline pl;
    // Vertex 0 gets a distinctive bulge and widths so that the checks at the end can tell whether
    // a refused edit changed it after all.
    pl.addVertexAt(0, AcGePoint2d(0, 0), 0.5, 1, 2);
    pl.addVertexAt(1, AcGePoint2d(10, 0));
    pl.addVertexAt(2, AcGePoint2d(10, 10));
    // 3 is the first index past the end. The two near the top of the unsigned range would slip
    // through a bounds check that adds to the index and wraps, or that treats it as signed.
    for (unsigned index : {3u, 4u, static_cast<unsigned>(-1), UINT_MAX - 1}) {
        SCOPED_TRACE(index);
        AcGePoint2d p2;
        AcGePoint3d p3;
        // 7 is no stored value, so finding it unchanged shows that a refused read leaves the bulge
        // output alone.
        double bulge = 7, w1 = 7, w2 = 7;
        EXPECT_EQ(pl.setPointAt(index, AcGePoint2d(5, 5)), Acad::eInvalidIndex);
        EXPECT_EQ(pl.setBulgeAt(index, 1.0), Acad::eInvalidIndex);
        EXPECT_EQ(pl.setWidthsAt(index, 3, 3), Acad::eInvalidIndex);
        EXPECT_EQ(pl.removeVertexAt(index), Acad::eInvalidIndex);
        EXPECT_EQ(pl.getPointAt(index, p2), Acad::eInvalidIndex);
        EXPECT_EQ(pl.getPointAt(index, p3), Acad::eInvalidIndex);
        EXPECT_EQ(pl.getBulgeAt(index, bulge), Acad::eInvalidIndex);
        EXPECT_EQ(pl.getWidthsAt(index, w1, w2), Acad::eInvalidIndex);
        EXPECT_EQ(bulge, 7);
    }
    // Refusal must also mean no side effect: no vertex was removed, and the first and last
    // vertices keep their data instead of taking an edit meant for a clamped index.
    ASSERT_EQ(pl.numVerts(), 3u);
    AcGePoint2d p;
    double b = 0, w1 = 0, w2 = 0;
    ASSERT_EQ(pl.getPointAt(0, p), Acad::eOk);
    EXPECT_EQ(p, AcGePoint2d(0, 0));
    ASSERT_EQ(pl.getBulgeAt(0, b), Acad::eOk);
    EXPECT_EQ(b, 0.5);
    ASSERT_EQ(pl.getWidthsAt(0, w1, w2), Acad::eOk);
    EXPECT_EQ(w1, 1);
    EXPECT_EQ(w2, 2);
    ASSERT_EQ(pl.getPointAt(2, p), Acad::eOk);
    EXPECT_EQ(p, AcGePoint2d(10, 10));
}

TEST_F(CornerCurvesTest, AnUnknownLayerNameLeavesANewEntityOnTheCurrentLayer)
{
    const AcDbObjectId cut = addLayer("CUT");
    // Making CUT current lets the table tell falling back to the current layer apart from falling
    // back to layer 0.
    ASSERT_EQ(db->setClayer(cut), Acad::eOk);
    struct Case {
        const char* layer;
        Acad::ErrorStatus status;
        const char* expected;
    };
    // The last row shows that lookup ignores case and that the entity reports the layer's own
    // spelling, CUT, not the one asked for.
    const Case cases[] = {
        {"NO_SUCH_LAYER", Acad::eKeyNotFound, "CUT"},
        {"BYLAYER_STRAKEN", Acad::eKeyNotFound, "CUT"},
        {"", Acad::eKeyNotFound, "CUT"},
        {"0", Acad::eOk, "0"},
        {"cut", Acad::eOk, "CUT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        auto* pl = new AcDbPolyline;
        pl->addVertexAt(0, AcGePoint2d(0, 0));
        pl->addVertexAt(1, AcGePoint2d(1, 0));
        // Called before the polyline joins the database, so a refused name must not stop the
        // current layer from being applied to it.
        EXPECT_EQ(pl->setLayer(c.layer), c.status);
        const AcDbObjectId id = add(pl);
        AcDbEntity* e = nullptr;
        // The layer is read back through the id, as stored in the database; the object opened here
        // is closed again before the next row.
        ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForRead), Acad::eOk);
        EXPECT_EQ(e->layerName(), c.expected);
        e->close();
    }
}
}  // namespace
