// Arcs: construction, angles, containment, closest points, parameters and lengths.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "host/geometry.h"

namespace {

// Builds arcs, segments, rays and lines from known figures and compares their angles, points,
// parameters and lengths with values worked out by hand. Several tests walk a local table of cases
// and put a row through the 3-D class and then its 2-D counterpart, so that both must agree. Two
// conventions run through the expectations: an arc's angle grows in its own direction of travel,
// which makes a clockwise arc one with a -Z normal and a positive sweep, and bounded curves answer
// only for the part between their ends. The tests share no objects, so their order does not
// matter.
constexpr double kPi = AcGe::kPi;

// The 3-D default has to span the whole turn from 0 to 2 pi for isClosed() to hold. The 2-D arc is
// compared by its sweep, endAng() - startAng(), which leaves its start angle open here.
TEST(GeomArcs, DefaultIsTheUnitCircleAboutTheOrigin) {
    const AcGeCircArc3d a;
    EXPECT_EQ(a.center(), AcGePoint3d::kOrigin);
    EXPECT_EQ(a.normal(), AcGeVector3d::kZAxis);
    EXPECT_EQ(a.refVec(), AcGeVector3d::kXAxis);
    EXPECT_EQ(a.radius(), 1.0);
    EXPECT_EQ(a.startAng(), 0.0);
    EXPECT_DOUBLE_EQ(a.endAng(), 2 * kPi);
    EXPECT_FALSE(a.isClockWise());
    EXPECT_TRUE(a.isClosed());

    const AcGeCircArc2d b;
    EXPECT_EQ(b.center(), AcGePoint2d::kOrigin);
    EXPECT_EQ(b.radius(), 1.0);
    EXPECT_FALSE(b.isClockWise());
    EXPECT_DOUBLE_EQ(b.endAng() - b.startAng(), 2 * kPi);
}

// Three points fix both the circle and the direction: a left turn from p1 over p2 to p3 is
// counter-clockwise, a right turn clockwise. The sweep is positive either way, because the
// direction is carried by the normal and not by a falling angle.
TEST(GeomArcs, ThreePointArcsTurnWithThePoints) {
    struct Case {
        AcGePoint3d p1, p2, p3;
        AcGePoint3d centre;
        double radius;
        bool clockwise;
        double sweep;
    };
    // In the three-quarter row the arc leaves (0,-2) at -90 degrees, passes (2,0) at 0 and stops
    // at (-2,0) at 180, so it sweeps 270 degrees, or 1.5 pi. The short way between the same ends
    // is 90 degrees clockwise and would miss p2.
    const Case cases[] = {
        // left turn: counter-clockwise, normal +Z
        {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 0}, 1.0, false, kPi},
        // right turn: the same points backwards
        {{-1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, 1.0, true, kPi},
        // three quarters counter-clockwise, crossing angle 0
        {{0, -2, 0}, {2, 0, 0}, {-2, 0, 0}, {0, 0, 0}, 2.0, false, 1.5 * kPi},
        // small clockwise arc off the origin
        {{6, 5, 0}, {5 + std::sqrt(0.5), 5 + std::sqrt(0.5), 0}, {5, 6, 0}, {5, 5, 0}, 1.0, false, kPi / 2},
        {{5, 6, 0}, {5 + std::sqrt(0.5), 5 + std::sqrt(0.5), 0}, {6, 5, 0}, {5, 5, 0}, 1.0, true, kPi / 2},
    };
    for (const Case& c : cases) {
        // The checks below are shared by the whole table, so a failure message needs the row's end
        // points to tell which case broke.
        SCOPED_TRACE(testing::Message() << "from (" << c.p1.x << "," << c.p1.y << ") to (" << c.p3.x << ","
                                        << c.p3.y << ")");
        const AcGeCircArc3d a(c.p1, c.p2, c.p3);
        EXPECT_TRUE(a.center().isEqualTo(c.centre, AcGeTol(1e-12, 1e-12)));
        EXPECT_NEAR(a.radius(), c.radius, 1e-12);
        EXPECT_EQ(a.isClockWise(), c.clockwise);
        EXPECT_EQ(a.normal(), c.clockwise ? -AcGeVector3d::kZAxis : AcGeVector3d::kZAxis);
        // This holds for the clockwise rows too: there the normal is -Z and the angle still rises
        // from start to end.
        EXPECT_GE(a.endAng(), a.startAng());
        EXPECT_NEAR(a.endAng() - a.startAng(), c.sweep, 1e-12);
        EXPECT_TRUE(a.startPoint().isEqualTo(c.p1, AcGeTol(1e-12, 1e-12)));
        EXPECT_TRUE(a.endPoint().isEqualTo(c.p3, AcGeTol(1e-12, 1e-12)));
        // Start and end alone would also fit the complementary arc. Since isOn() respects the
        // angles, finding p2 on the arc proves that it runs the right way round.
        EXPECT_TRUE(a.isOn(c.p2, AcGeTol(1e-12, 1e-12)));

        const AcGeCircArc2d b(c.p1.convert2d(), c.p2.convert2d(), c.p3.convert2d());
        EXPECT_EQ(b.isClockWise(), c.clockwise);
        EXPECT_NEAR(b.endAng() - b.startAng(), c.sweep, 1e-12);
        EXPECT_TRUE(b.startPoint().isEqualTo(c.p1.convert2d(), AcGeTol(1e-12, 1e-12)));
        EXPECT_TRUE(b.endPoint().isEqualTo(c.p3.convert2d(), AcGeTol(1e-12, 1e-12)));
        EXPECT_TRUE(b.isOn(c.p2.convert2d(), AcGeTol(1e-12, 1e-12)));
    }
}

// Coincident or collinear points define no circle. The arc then falls back to radius 0, and the
// sweep and bulge that are read from it are 0 rather than NaN or infinity.
TEST(GeomArcs, DegenerateThreePointArcHasNoSweep) {
    const AcGePoint2d p(3, 4);
    const AcGeCircArc2d same(p, p, p);
    EXPECT_EQ(same.radius(), 0.0);
    EXPECT_EQ(same.endAng() - same.startAng(), 0.0);
    const AcGeCircArc3d line(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(2, 0, 0));
    EXPECT_EQ(line.radius(), 0.0);
    EXPECT_EQ(line.bulge(), 0.0);
}

// The bulge is the tangent of a quarter of the sweep, positive for counter-clockwise travel. Here
// the chord runs from (0,0) to (2,0), so the left of travel is +Y.
TEST(GeomArcs, BulgeArcsRunFromStartToEnd) {
    struct Case {
        double bulge;
        bool clockwise;
        AcGePoint2d centre;
    };
    // A quarter turn sweeps pi / 2, and a quarter of that is pi / 8. Over a chord of 2 it gives a
    // radius of sqrt(2), which puts the centre one unit off the chord's middle, at (1,1) or
    // (1,-1).
    const double t = std::tan(kPi / 8);  // a quarter turn
    const Case cases[] = {
        {1.0, false, {1, 0}},  // half circles: centre on the chord
        {-1.0, true, {1, 0}},
        {t, false, {1, 1}},    // centre left of travel for a counter-clockwise quarter
        {-t, true, {1, -1}},
        {std::tan(3 * kPi / 8), false, {1, -1}},  // three quarters: centre across the chord
    };
    const AcGePoint2d s(0, 0), e(2, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bulge " << c.bulge);
        const AcGeCircArc2d a(s, e, c.bulge);
        EXPECT_EQ(a.isClockWise(), c.clockwise);
        EXPECT_TRUE(a.center().isEqualTo(c.centre, AcGeTol(1e-12, 1e-12)));
        EXPECT_TRUE(a.startPoint().isEqualTo(s, AcGeTol(1e-12, 1e-12)));
        EXPECT_TRUE(a.endPoint().isEqualTo(e, AcGeTol(1e-12, 1e-12)));

        const AcGeCircArc3d b(s.convert3d(), e.convert3d(), c.bulge);
        EXPECT_EQ(b.isClockWise(), c.clockwise);
        EXPECT_TRUE(b.center().isEqualTo(c.centre.convert3d(), AcGeTol(1e-12, 1e-12)));
        EXPECT_TRUE(b.startPoint().isEqualTo(s.convert3d(), AcGeTol(1e-12, 1e-12)));
        EXPECT_TRUE(b.endPoint().isEqualTo(e.convert3d(), AcGeTol(1e-12, 1e-12)));
        // Reading the bulge back closes the round trip. The sign must return as well as the size,
        // so it has to be taken from the arc's direction and not from the sweep, which is positive
        // for both.
        EXPECT_NEAR(b.bulge(), c.bulge, 1e-12);
    }
    // The height form: a sagitta of 1 over a chord of 2 is the half circle.
    const AcGeCircArc2d h(s, e, -1.0, false);
    // The last argument, false, makes -1.0 a height instead of a bulge, and its sign still selects
    // the direction. With half chord c = 1 and height h = 1 the radius is (c * c + h * h) / (2 *
    // h) = 1.
    EXPECT_TRUE(h.isClockWise());
    EXPECT_NEAR(h.radius(), 1.0, 1e-12);
}

TEST(GeomArcs, ClockwiseIsANegativeNormal) {
    // No reference vector is given, so it is derived from the normal. For a normal this close to
    // the Z axis the rule crosses world Y with the normal: (0,1,0) x (0,0,-1) = (-1,0,0). Angle 0
    // of such a circle therefore lies at -X, which matters to code that reads its start point.
    const AcGeCircArc3d cw(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, -1), 2.0);
    EXPECT_TRUE(cw.isClockWise());
    EXPECT_EQ(cw.refVec(), -AcGeVector3d::kXAxis);  // the arbitrary-axis reference of -Z
    EXPECT_FALSE(AcGeCircArc3d(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 2.0).isClockWise());
    // Angles run counter-clockwise about the normal: seen from +Z a quarter past start is clockwise.
    const AcGeCircArc3d q(AcGePoint3d(0, 0, 0), -AcGeVector3d::kZAxis, AcGeVector3d::kXAxis, 1.0, 0.0, kPi / 2);
    // The point at angle t is centre + r * (cos t * ref + sin t * (normal x ref)). With normal -Z
    // and reference +X the cross product is -Y, so angle pi / 2 lands on (0,-1,0).
    EXPECT_EQ(q.startPoint(), AcGePoint3d(1, 0, 0));
    EXPECT_EQ(q.endPoint(), AcGePoint3d(0, -1, 0));
}

// An end angle below the start is raised by a full turn, and a sweep beyond one turn is cut to 2
// pi. From 1.5 pi to 0.5 pi the end becomes 2.5 pi, a sweep of pi. Equal angles stay an empty arc
// and do not become a full circle.
TEST(GeomArcs, StartAndEndAnglesAreNormalised) {
    struct Case {
        double start, end;
        double expectStart, expectSweep;
    };
    const Case cases[] = {
        {0.0, kPi, 0.0, kPi},
        {1.5 * kPi, 0.5 * kPi, 1.5 * kPi, kPi},  // across the reference axis
        {1.0, 1.0, 1.0, 0.0},
        {0.0, 2 * kPi, 0.0, 2 * kPi},
        {0.0, 6 * kPi, 0.0, 2 * kPi},
        {-kPi / 2, kPi / 2, -kPi / 2, kPi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " .. " << c.end);
        AcGeCircArc3d a;
        a.setAngles(c.start, c.end);
        // The start angle is kept as given, even when negative: -pi / 2 is not turned into 1.5 pi.
        // Only the end is adjusted to it.
        EXPECT_DOUBLE_EQ(a.startAng(), c.expectStart);
        EXPECT_NEAR(a.endAng() - a.startAng(), c.expectSweep, 1e-12);
        const AcGeCircArc2d b(AcGePoint2d(0, 0), 1.0, c.start, c.end);
        EXPECT_NEAR(b.endAng() - b.startAng(), c.expectSweep, 1e-12);
    }
}

// The question is asked of the full disc, so the quarter arc's angles must not matter. Points on
// the circle count as outside, and so does a point 1e-11 within it, whereas 1e-9 is already clear
// of the default tolerance.
TEST(GeomArcs, IsInsideIgnoresAnglesAndExcludesTheCircle) {
    const AcGeCircArc2d a(AcGePoint2d(0, 0), 2.0, 0.0, kPi / 2);
    const AcGeCircArc3d b(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d::kXAxis, 2.0, 0.0, kPi / 2);
    struct Case {
        AcGePoint2d p;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0}, true},
        {{-1, -1}, true},           // outside the arc's angles
        {{2, 0}, false},            // on the circle
        {{0, -2 + 1e-11}, false},   // within the tolerance of the circle
        {{0, -2 + 1e-9}, true},
        {{3, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.p.x << ", " << c.p.y << ")");
        EXPECT_EQ(a.isInside(c.p), c.inside);
        EXPECT_EQ(b.isInside(c.p.convert3d()), c.inside);
    }
    // The point projects onto the centre and is only 1 away from it, less than the radius of 2. A
    // bare distance test would accept it, so the 3-D version has to check the plane as well.
    EXPECT_FALSE(b.isInside(AcGePoint3d(0, 0, 1)));  // off the arc's plane
}

// The tangent direction is the normal crossed with the radius, hence +Y at (1,0,0) for normal +Z
// and -Y for normal -Z. The point must lie on the arc for the call to succeed.
TEST(GeomArcs, TangentFollowsTheDirectionOfTravel) {
    AcGeLine3d t;
    const AcGeCircArc3d ccw(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0);
    ASSERT_TRUE(ccw.tangent(AcGePoint3d(1, 0, 0), t));
    EXPECT_EQ(t.direction(), AcGeVector3d::kYAxis);
    EXPECT_EQ(t.pointOnLine(), AcGePoint3d(1, 0, 0));
    const AcGeCircArc3d cw(AcGePoint3d(0, 0, 0), -AcGeVector3d::kZAxis, 1.0);
    ASSERT_TRUE(cw.tangent(AcGePoint3d(1, 0, 0), t));
    EXPECT_EQ(t.direction(), -AcGeVector3d::kYAxis);
    // Kept so that the failing call, whose point is off the circle, can be shown to leave the
    // caller's line as it was.
    const AcGeLine3d before = t;
    EXPECT_FALSE(cw.tangent(AcGePoint3d(2, 0, 0), t));
    EXPECT_EQ(t.direction(), before.direction());

    AcGeLine2d t2;
    const AcGeCircArc2d cw2(AcGePoint2d(0, 0), 1.0, 0.0, kPi, AcGeVector2d::kXAxis, true);
    // Clockwise from +X the arc reaches (0,-1) after a quarter turn and goes on towards (-1,0), so
    // travel there points along -X.
    ASSERT_TRUE(cw2.tangent(AcGePoint2d(0, -1), t2));
    EXPECT_EQ(t2.direction(), AcGeVector2d(-1, 0));
}

TEST(GeomClosestPoints, BoundedCurvesTable) {
    // Quarter arc from (2,0) to (0,2), segment (0,0)-(4,0), ray from (0,1) along +X.
    const AcGeCircArc3d arc(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d::kXAxis, 2.0, 0.0, kPi / 2);
    const AcGeLineSeg3d seg(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0));
    const AcGeRay3d ray(AcGePoint3d(0, 1, 0), AcGeVector3d::kXAxis);
    const AcGeLine3d line(AcGePoint3d(0, 1, 0), AcGeVector3d::kXAxis);
    struct Case {
        // Points at the locals above, which outlive the table. The base pointer lets one loop
        // drive the virtual calls of arc, segment, ray and line.
        const AcGeCurve3d* curve;
        AcGePoint3d query;
        AcGePoint3d closest;
    };
    // Outside the arc's angles the nearer end wins. For (-1,-3) the squared distances are 18 to
    // (2,0) and 26 to (0,2), so the start is chosen; for (-3,-1) they swap. All arc points are
    // equally far from the centre, and the start is the fixed answer for that tie.
    const Case cases[] = {
        {&arc, {3, 3, 0}, {std::sqrt(2.0), std::sqrt(2.0), 0}},  // radial projection
        {&arc, {1, 1, 5}, {std::sqrt(2.0), std::sqrt(2.0), 0}},  // above the plane
        {&arc, {3, -0.5, 0}, {2, 0, 0}},                         // past the start: nearer end
        {&arc, {-1, -3, 0}, {2, 0, 0}},
        {&arc, {-3, -1, 0}, {0, 2, 0}},
        {&arc, {0, 0, 0}, {2, 0, 0}},                            // centre: the start point
        {&seg, {-2, 1, 0}, {0, 0, 0}},
        {&seg, {2, 1, 0}, {2, 0, 0}},
        {&seg, {9, -1, 0}, {4, 0, 0}},
        {&ray, {-5, 0, 0}, {0, 1, 0}},
        {&ray, {50, 0, 0}, {50, 1, 0}},
        {&line, {-5, 0, 0}, {-5, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.curve->type() << " query (" << c.query.x << ", "
                                        << c.query.y << ", " << c.query.z << ")");
        const AcGePoint3d got = c.curve->closestPointTo(c.query);
        EXPECT_TRUE(got.isEqualTo(c.closest, AcGeTol(1e-12, 1e-12)));
        EXPECT_NEAR(c.curve->distanceTo(c.query), c.query.distanceTo(c.closest), 1e-12);
        AcGePointOnCurve3d poc;
        c.curve->getClosestPointTo(c.query, poc);
        EXPECT_TRUE(poc.point().isEqualTo(c.closest, AcGeTol(1e-12, 1e-12)));
        // Evaluating the returned parameter must give the closest point again. This catches a
        // parameter that belongs to the unclamped projection while the point was clamped to an
        // end.
        EXPECT_TRUE(c.curve->evalPoint(poc.parameter()).isEqualTo(c.closest, AcGeTol(1e-12, 1e-12)));
        EXPECT_TRUE(c.curve->isOn(got));
        // The same picture in 2-D.
        if (c.query.z == 0.0 && c.curve == &arc) {
            // A 2-D arc cannot express the query above the plane, so only the arc rows with z = 0
            // are repeated.
            const AcGeCircArc2d arc2(AcGePoint2d(0, 0), 2.0, 0.0, kPi / 2);
            EXPECT_TRUE(arc2.closestPointTo(c.query.convert2d()).isEqualTo(c.closest.convert2d(),
                                                                            AcGeTol(1e-12, 1e-12)));
        }
    }
}

// The default tolerance applies past an end as well as sideways: 0.5e-10 beyond the end is still
// on the segment, 2e-10 is not.
TEST(GeomClosestPoints, IsOnUsesTheBoundedCurveAndTheTolerance) {
    const AcGeLineSeg2d seg(AcGePoint2d(0, 0), AcGePoint2d(10, 0));
    EXPECT_TRUE(seg.isOn(AcGePoint2d(5, 0)));
    EXPECT_TRUE(seg.isOn(AcGePoint2d(10 + 0.5e-10, 0)));
    EXPECT_FALSE(seg.isOn(AcGePoint2d(10 + 2e-10, 0)));
    EXPECT_FALSE(seg.isOn(AcGePoint2d(5, 1e-9)));
    EXPECT_TRUE(seg.isOn(AcGePoint2d(5, 1e-5), AcGeTol(1e-4, 1e-6)));
    // getLine() gives the unbounded line through the segment, so a point 50 units before the start
    // is on it.
    EXPECT_TRUE(seg.getLine().isOn(AcGePoint2d(-50, 0)));
    const AcGeCircArc2d arc(AcGePoint2d(0, 0), 1.0, 0.0, kPi / 2);
    EXPECT_TRUE(arc.isOn(AcGePoint2d(0, 1)));
    EXPECT_FALSE(arc.isOn(AcGePoint2d(-1, 0)));  // on the circle, outside the angles
    // Starts outside the arc's range of 0 to pi / 2, so a parameter that was not written cannot
    // pass for a result.
    double param = -1.0;
    EXPECT_TRUE(arc.isOn(AcGePoint2d(std::sqrt(0.5), std::sqrt(0.5)), param));
    EXPECT_NEAR(param, kPi / 4, 1e-12);
}

// Segments run from parameter 0 to 1, arcs over their angles, and arc length is radius times the
// angle covered. For radius 3 from pi / 4 to pi, the point at pi / 2 lies 3 * pi / 4 along a full
// length of 9 * pi / 4.
TEST(GeomParams, ParamOfAndLengthTable) {
    struct Case {
        std::shared_ptr<AcGeCurve3d> curve;
        AcGePoint3d point;
        double param;
        double lengthToParam;  // length from the start of the interval to param
        double fullLength;
    };
    const Case cases[] = {
        {std::make_shared<AcGeLineSeg3d>(AcGePoint3d(1, 1, 0), AcGePoint3d(5, 4, 0)), {3, 2.5, 0}, 0.5, 2.5, 5.0},
        {std::make_shared<AcGeLineSeg3d>(AcGePoint3d(1, 1, 0), AcGePoint3d(5, 4, 0)), {5, 4, 0}, 1.0, 5.0, 5.0},
        {std::make_shared<AcGeCircArc3d>(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d::kXAxis, 3.0,
                                         kPi / 4, kPi),
         {0, 3, 0}, kPi / 2, 3 * kPi / 4, 9 * kPi / 4},
        // a clockwise arc: the angle is measured about its own (negative) normal
        {std::make_shared<AcGeCircArc3d>(AcGePoint3d(0, 0, 0), -AcGeVector3d::kZAxis, AcGeVector3d::kXAxis, 2.0,
                                         0.0, kPi),
         {0, -2, 0}, kPi / 2, kPi, 2 * kPi},
        // an arc across its reference axis: parameters continue past 2 pi
        {std::make_shared<AcGeCircArc3d>(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d::kXAxis, 1.0,
                                         1.5 * kPi, 2.5 * kPi),
         {0, 1, 0}, 2.5 * kPi, kPi, kPi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.curve->type() << " param " << c.param);
        // The result has to lie in the curve's own interval. On the arc from 1.5 pi to 2.5 pi the
        // point (0,1) is at 2.5 pi, although its plain angle is pi / 2.
        EXPECT_NEAR(c.curve->paramOf(c.point), c.param, 1e-12);
        AcGeInterval iv;
        c.curve->getInterval(iv);
        EXPECT_NEAR(c.curve->length(iv.lowerBound(), c.param), c.lengthToParam, 1e-12);
        // Swapped bounds give the same positive length, so callers need not order the parameters.
        EXPECT_NEAR(c.curve->length(c.param, iv.lowerBound()), c.lengthToParam, 1e-12);
        EXPECT_NEAR(c.curve->length(), c.fullLength, 1e-12);
        EXPECT_TRUE(c.curve->evalPoint(c.param).isEqualTo(c.point, AcGeTol(1e-12, 1e-12)));
    }
    const AcGeCircArc2d cw2(AcGePoint2d(0, 0), 2.0, 0.0, kPi, AcGeVector2d::kXAxis, true);
    EXPECT_NEAR(cw2.paramOf(AcGePoint2d(0, -2)), kPi / 2, 1e-12);
    EXPECT_NEAR(cw2.length(), 2 * kPi, 1e-12);
    EXPECT_EQ(AcGeLine3d().length(), -1.0);  // unbounded
}

// A kind query is true for the type itself and its bases but not for siblings: a segment is a
// linear entity, yet not a kLine3d.
TEST(GeomEntities, TypeQueriesAndCopiesThroughTheBase) {
    std::unique_ptr<AcGeCurve3d> seg(new AcGeLineSeg3d(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)));
    EXPECT_TRUE(seg->isKindOf(AcGe::kLineSeg3d));
    EXPECT_TRUE(seg->isKindOf(AcGe::kLinearEnt3d));
    EXPECT_TRUE(seg->isKindOf(AcGe::kCurve3d));
    EXPECT_TRUE(seg->isKindOf(AcGe::kEntity3d));
    EXPECT_FALSE(seg->isKindOf(AcGe::kCircArc3d));
    EXPECT_FALSE(seg->isKindOf(AcGe::kLine3d));
    // The caller owns the copy. It must keep the segment's real type although it was made through
    // a base pointer, since the downcast below relies on that.
    std::unique_ptr<AcGeCurve3d> copy(seg->copy());
    EXPECT_EQ(copy->type(), AcGe::kLineSeg3d);
    EXPECT_EQ(static_cast<AcGeLineSeg3d*>(copy.get())->endPoint(), AcGePoint3d(1, 1, 0));
    std::unique_ptr<AcGeEntity2d> arc(new AcGeCircArc2d());
    EXPECT_TRUE(arc->isKindOf(AcGe::kCurve2d));
    EXPECT_FALSE(arc->isKindOf(AcGe::kLinearEnt2d));
    EXPECT_TRUE(AcGePlane::kXYPlane.isKindOf(AcGe::kPlanarEnt));
}

TEST(GeomEntities, SegmentBasics) {
    AcGeLineSeg2d s(AcGePoint2d(1, 1), AcGePoint2d(3, 5));
    EXPECT_EQ(s.midPoint(), AcGePoint2d(2, 3));
    // The direction is end minus start, (3 - 1, 5 - 1), and is not scaled to unit length.
    EXPECT_EQ(s.direction(), AcGeVector2d(2, 4));
    s.reverseParam();
    EXPECT_EQ(s.startPoint(), AcGePoint2d(3, 5));
    EXPECT_EQ(s.endPoint(), AcGePoint2d(1, 1));
    AcGeLineSeg3d t;
    t.set(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 0, 2));
    EXPECT_EQ(t.length(), 2.0);
    AcGePoint3d start;
    EXPECT_TRUE(t.hasStartPoint(start));
    // A ray has no end, so the call returns false and must leave this marker value alone.
    AcGePoint3d end(9, 9, 9);
    EXPECT_FALSE(AcGeRay3d().hasEndPoint(end));
    EXPECT_EQ(end, AcGePoint3d(9, 9, 9));
}

TEST(GeomEntities, ReversedArcKeepsItsPoints) {
    AcGeCircArc3d a(AcGePoint3d(1, 2, 0), AcGeVector3d::kZAxis, AcGeVector3d::kXAxis, 2.0, 0.5, 2.0);
    // Taken before the reversal, which changes the arc in place. The point at angle 1.0 lies
    // inside the range 0.5 to 2.0 and shows afterwards that the same stretch of the circle is
    // still covered, not its complement.
    const AcGePoint3d s = a.startPoint(), e = a.endPoint(), m = a.evalPoint(1.0);
    a.reverseParam();
    EXPECT_TRUE(a.isClockWise());
    EXPECT_EQ(a.startPoint(), e);
    EXPECT_EQ(a.endPoint(), s);
    EXPECT_TRUE(a.isOn(m));
    AcGeCircArc2d b(AcGePoint2d(1, 2), 2.0, 0.5, 2.0);
    const AcGePoint2d s2 = b.startPoint(), e2 = b.endPoint();
    b.reverseParam();
    EXPECT_TRUE(b.isClockWise());
    EXPECT_EQ(b.startPoint(), e2);
    EXPECT_EQ(b.endPoint(), s2);
}

// The arc goes from (2,0) over (3,1) to (4,0), a right turn. Mirrored in the plane x = 0 it goes
// from (-2,0) over (-3,1) to (-4,0), a left turn. Reflecting the normal -Z in that plane leaves it
// unchanged, so the arc has to turn it over explicitly to keep its start and end.
TEST(GeomEntities, MirroredArcTurnsItsNormalOver) {
    AcGeCircArc3d a(AcGePoint3d(2, 0, 0), AcGePoint3d(3, 1, 0), AcGePoint3d(4, 0, 0));
    const AcGePoint3d s = a.startPoint(), e = a.endPoint();
    ASSERT_TRUE(a.isClockWise());
    a.transformBy(AcGeMatrix3d::mirroring(AcGePlane(AcGePoint3d(0, 0, 0), AcGeVector3d::kXAxis)));
    EXPECT_FALSE(a.isClockWise());
    EXPECT_EQ(a.startPoint(), AcGePoint3d(-s.x, s.y, s.z));
    EXPECT_EQ(a.endPoint(), AcGePoint3d(-e.x, e.y, e.z));
    EXPECT_TRUE(a.isOn(AcGePoint3d(-3, 1, 0)));
}

}  // namespace
