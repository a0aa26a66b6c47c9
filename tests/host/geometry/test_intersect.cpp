// Intersections and offsets.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

#include "host/geometry.h"

namespace {

// Checks where arcs, circles and linear curves meet, and what curve results from offsetting one by
// a signed distance. The intersection tests preset the count and the output points with marker
// values, call intersectWith() and compare the returned flag, the count and the points, so an
// output that should stay untouched is checked as well. Two-point answers are ordered along the
// curve the call is made on, and swapping the operands can therefore swap the points. Offsets come
// back as untyped pointers that the caller has to take over and delete.
constexpr double kPi = AcGe::kPi;
// The point tolerance of 1e-9 is wider than the 0.5e-10 shifts used in the tables. A touching
// point may therefore be reported on either curve and still match the rounded expectation.
const AcGeTol kTight(1e-9, 1e-12);
// Lies far from the figures below, so an output that still equals it was not written.
const AcGePoint2d kUnset2(99, 99);
const AcGePoint3d kUnset3(99, 99, 99);

// Only the first count points are compared. The {} entries in the tables fill unused places, and
// the marker is expected there instead.
struct Expect2 {
    int count;
    AcGePoint2d p1;
    AcGePoint2d p2;
};

// Checks a two-point answer, including that outputs beyond the count keep their value.
void checkPoints(bool ok, int intn, const AcGePoint2d& p1, const AcGePoint2d& p2, const Expect2& e) {
    // The flag and the count must agree: true for one or two points, false for none.
    EXPECT_EQ(ok, e.count > 0);
    EXPECT_EQ(intn, e.count);
    EXPECT_TRUE(p1.isEqualTo(e.count >= 1 ? e.p1 : kUnset2, kTight)) << p1.x << ", " << p1.y;
    // With a single point the second output has to keep its marker; repeating the first point
    // there would fail.
    EXPECT_TRUE(p2.isEqualTo(e.count == 2 ? e.p2 : kUnset2, kTight)) << p2.x << ", " << p2.y;
}

TEST(GeomIntersect, ArcWithSegmentTable) {
    const AcGeCircArc2d circle(AcGePoint2d(0, 0), 1.0);
    const AcGeCircArc2d upper(AcGePoint2d(0, 0), 1.0, 0.0, kPi);
    const AcGeCircArc2d quarter(AcGePoint2d(0, 0), 1.0, 0.0, kPi / 2);
    // Angles are measured clockwise from +X here, so pi is (-1,0), 1.5 pi is (0,1) and 2 pi is
    // (1,0). The arc covers the same upper half as the one above but starts at the other end.
    const AcGeCircArc2d upperCw(AcGePoint2d(0, 0), 1.0, kPi, 2 * kPi, AcGeVector2d::kXAxis, true);
    // The x of the unit circle at height 0.5: sqrt(1 - 0.25).
    const double h = std::sqrt(0.75);
    struct Case {
        const char* name;
        const AcGeCircArc2d* arc;
        AcGePoint2d s, e;
        Expect2 byArc;   // ordered along the arc
        Expect2 bySeg;   // ordered along the segment
    };
    // At height 1 - 0.5e-10 the line strictly cuts the circle at x of about plus and minus 1e-5,
    // but it lies within tolerance of the tangent and counts as one touch. At 1 - 1e-6 there are
    // two points, with x * x = 1 - (1 - 1e-6)^2 = 2e-6 - 1e-12. A segment end 0.5e-10 short of the
    // circle still meets it, while 1e-8 short does not.
    const Case cases[] = {
        {"secant", &circle, {-2, 0}, {2, 0}, {2, {1, 0}, {-1, 0}}, {2, {-1, 0}, {1, 0}}},
        {"tangent", &circle, {-2, 1}, {2, 1}, {1, {0, 1}, {}}, {1, {0, 1}, {}}},
        {"tangent within tolerance", &circle, {-2, 1 - 0.5e-10}, {2, 1 - 0.5e-10}, {1, {0, 1}, {}}, {1, {0, 1}, {}}},
        {"near tangent beyond tolerance", &circle, {-2, 1 - 1e-6}, {2, 1 - 1e-6},
         {2, {std::sqrt(2e-6 - 1e-12), 1 - 1e-6}, {-std::sqrt(2e-6 - 1e-12), 1 - 1e-6}},
         {2, {-std::sqrt(2e-6 - 1e-12), 1 - 1e-6}, {std::sqrt(2e-6 - 1e-12), 1 - 1e-6}}},
        {"miss", &circle, {-2, 1.5}, {2, 1.5}, {0, {}, {}}, {0, {}, {}}},
        {"segment from the centre", &circle, {0, 0}, {2, 0}, {1, {1, 0}, {}}, {1, {1, 0}, {}}},
        {"segment inside", &circle, {0, 0}, {0.5, 0}, {0, {}, {}}, {0, {}, {}}},
        {"segment ending on the circle", &circle, {-2, 0}, {1, 0}, {2, {1, 0}, {-1, 0}}, {2, {-1, 0}, {1, 0}}},
        {"segment ending within tolerance", &circle, {0, 0}, {1 - 0.5e-10, 0}, {1, {1, 0}, {}}, {1, {1, 0}, {}}},
        {"segment ending short", &circle, {0, 0}, {1 - 1e-8, 0}, {0, {}, {}}, {0, {}, {}}},
        {"arc ends on the segment", &upper, {-2, 0}, {2, 0}, {2, {1, 0}, {-1, 0}}, {2, {-1, 0}, {1, 0}}},
        {"clockwise arc orders from its start", &upperCw, {-2, 0}, {2, 0}, {2, {-1, 0}, {1, 0}},
         {2, {-1, 0}, {1, 0}}},
        {"outside the arc's angles", &upper, {-2, -0.5}, {2, -0.5}, {0, {}, {}}, {0, {}, {}}},
        {"one point within the angles", &quarter, {-2, 0.5}, {2, 0.5}, {1, {h, 0.5}, {}}, {1, {h, 0.5}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AcGeLineSeg2d seg(c.s, c.e);
        // A valid count is 0, 1 or 2, so -7 reveals a call that returns without setting it.
        int intn = -7;
        AcGePoint2d p1 = kUnset2, p2 = kUnset2;
        {
            const bool ok = c.arc->intersectWith(seg, intn, p1, p2);
            checkPoints(ok, intn, p1, p2, c.byArc);
        }
        // The first call may have written all three outputs, so the markers are restored before
        // the operands are swapped.
        intn = -7;
        p1 = p2 = kUnset2;
        {
            // The same points are expected in the segment's order. For the secant that is (-1,0)
            // first, whereas the circle meets (1,0) first at angle 0.
            const bool ok = seg.intersectWith(*c.arc, intn, p1, p2);
            checkPoints(ok, intn, p1, p2, c.bySeg);
        }

        // The same in 3-D, the 2-D clockwise arc becoming one with normal -Z.
        const AcGeCircArc3d arc3(c.arc->center().convert3d(),
                                 c.arc->isClockWise() ? -AcGeVector3d::kZAxis : AcGeVector3d::kZAxis,
                                 c.arc->isClockWise() ? -AcGeVector3d::kXAxis : AcGeVector3d::kXAxis,
                                 c.arc->radius(), c.arc->isClockWise() ? 0.0 : c.arc->startAng(),
                                 c.arc->isClockWise() ? kPi : c.arc->endAng());
        // The clockwise 3-D arc above uses reference -X and angles 0 to pi, which takes it from
        // (-1,0) over (0,1) to (1,0). That matches upperCw, the one clockwise arc in the table; a
        // row with other clockwise angles would need a different conversion.
        const AcGeLineSeg3d seg3(c.s.convert3d(), c.e.convert3d());
        AcGePoint3d q1 = kUnset3, q2 = kUnset3;
        intn = -7;
        const bool ok3 = arc3.intersectWith(seg3, intn, q1, q2);
        EXPECT_EQ(ok3, c.byArc.count > 0);
        EXPECT_EQ(intn, c.byArc.count);
        EXPECT_TRUE(q1.isEqualTo(c.byArc.count >= 1 ? c.byArc.p1.convert3d() : kUnset3, kTight));
        EXPECT_TRUE(q2.isEqualTo(c.byArc.count == 2 ? c.byArc.p2.convert3d() : kUnset3, kTight));
    }
}

// Two unit circles one apart cross at x = 0.5, y = plus or minus h, and along the first circle the
// upper point at 60 degrees precedes the lower one at 300. Circles touch when the centre distance
// equals the sum of the radii, or their difference when one lies inside the other.
TEST(GeomIntersect, ArcWithArcTable) {
    const double h = std::sqrt(0.75);
    struct Case {
        const char* name;
        AcGeCircArc2d a, b;
        Expect2 expect;  // ordered along a
    };
    // Arcs on one and the same circle are a case of their own. If they share just end points,
    // those are the answer, as for the two halves; if they share a stretch, there is no finite set
    // of points and the count is 0. The clockwise quarter runs from (-1,0) to (0,1), so it meets
    // the first quarter at its end.
    const Case cases[] = {
        {"two points", AcGeCircArc2d(AcGePoint2d(0, 0), 1.0), AcGeCircArc2d(AcGePoint2d(1, 0), 1.0),
         {2, {0.5, h}, {0.5, -h}}},
        {"outer tangent", AcGeCircArc2d(AcGePoint2d(0, 0), 1.0), AcGeCircArc2d(AcGePoint2d(2, 0), 1.0),
         {1, {1, 0}, {}}},
        {"outer tangent within tolerance", AcGeCircArc2d(AcGePoint2d(0, 0), 1.0),
         AcGeCircArc2d(AcGePoint2d(2 + 0.5e-10, 0), 1.0), {1, {1, 0}, {}}},
        {"inner tangent", AcGeCircArc2d(AcGePoint2d(0, 0), 2.0), AcGeCircArc2d(AcGePoint2d(1, 0), 1.0),
         {1, {2, 0}, {}}},
        {"inner tangent, small first", AcGeCircArc2d(AcGePoint2d(1, 0), 1.0), AcGeCircArc2d(AcGePoint2d(0, 0), 2.0),
         {1, {2, 0}, {}}},
        {"apart", AcGeCircArc2d(AcGePoint2d(0, 0), 1.0), AcGeCircArc2d(AcGePoint2d(3, 0), 1.0), {0, {}, {}}},
        {"nested", AcGeCircArc2d(AcGePoint2d(0, 0), 3.0), AcGeCircArc2d(AcGePoint2d(0.5, 0), 1.0), {0, {}, {}}},
        {"concentric", AcGeCircArc2d(AcGePoint2d(0, 0), 3.0), AcGeCircArc2d(AcGePoint2d(0, 0), 1.0), {0, {}, {}}},
        {"same circle", AcGeCircArc2d(AcGePoint2d(0, 0), 1.0), AcGeCircArc2d(AcGePoint2d(0, 0), 1.0), {0, {}, {}}},
        {"halves meet at both ends", AcGeCircArc2d(AcGePoint2d(0, 0), 1.0, 0.0, kPi),
         AcGeCircArc2d(AcGePoint2d(0, 0), 1.0, kPi, 2 * kPi), {2, {1, 0}, {-1, 0}}},
        {"quarters meet at one end", AcGeCircArc2d(AcGePoint2d(0, 0), 1.0, 0.0, kPi / 2),
         AcGeCircArc2d(AcGePoint2d(0, 0), 1.0, kPi / 2, kPi), {1, {0, 1}, {}}},
        {"clockwise quarter meets at one end", AcGeCircArc2d(AcGePoint2d(0, 0), 1.0, 0.0, kPi / 2),
         AcGeCircArc2d(AcGePoint2d(0, 0), 1.0, 0.0, kPi / 2, AcGeVector2d(-1, 0), true), {1, {0, 1}, {}}},
        {"overlapping arcs", AcGeCircArc2d(AcGePoint2d(0, 0), 1.0, 0.0, kPi),
         AcGeCircArc2d(AcGePoint2d(0, 0), 1.0, kPi / 2, 1.5 * kPi), {0, {}, {}}},
        {"bounded by the angles", AcGeCircArc2d(AcGePoint2d(0, 0), 1.0, 0.0, kPi / 2),
         AcGeCircArc2d(AcGePoint2d(1, 0), 1.0), {1, {0.5, h}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int intn = -7;
        AcGePoint2d p1 = kUnset2, p2 = kUnset2;
        {
            const bool ok = c.a.intersectWith(c.b, intn, p1, p2);
            checkPoints(ok, intn, p1, p2, c.expect);
        }

        // The same pair in 3-D (both counter-clockwise arcs in XY or the clockwise one with -Z).
        auto to3 = [](const AcGeCircArc2d& a) {
            // A counter-clockwise arc carries over directly, because angles about +Z from +X mean
            // the same in the XY plane.
            if (!a.isClockWise())
                return AcGeCircArc3d(a.center().convert3d(), AcGeVector3d::kZAxis, AcGeVector3d::kXAxis, a.radius(),
                                     a.startAng(), a.endAng());
            // Start, middle and end rebuild a clockwise arc without converting angles, as the
            // right turn yields the -Z normal by itself. This needs an arc that is not a full
            // circle, whose start and end would coincide; the table's clockwise arc is a quarter.
            return AcGeCircArc3d(a.startPoint().convert3d(), a.evalPoint(0.5 * (a.startAng() + a.endAng())).convert3d(),
                                 a.endPoint().convert3d());
        };
        AcGePoint3d q1 = kUnset3, q2 = kUnset3;
        intn = -7;
        EXPECT_EQ(to3(c.a).intersectWith(to3(c.b), intn, q1, q2), c.expect.count > 0);
        EXPECT_EQ(intn, c.expect.count);
        EXPECT_TRUE(q1.isEqualTo(c.expect.count >= 1 ? c.expect.p1.convert3d() : kUnset3, kTight));
        EXPECT_TRUE(q2.isEqualTo(c.expect.count == 2 ? c.expect.p2.convert3d() : kUnset3, kTight));
    }
}

// Common points of circles in crossing planes must lie on the line where the planes meet. For the
// circle about (2,0,0) that line is the X axis, which it cuts at x = 1 and x = 3, and only x = 1
// is on the flat unit circle. Parallel planes have no such line.
TEST(GeomIntersect, ArcsInDifferentPlanes) {
    const AcGeCircArc3d flat(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0);
    struct Case {
        const char* name;
        AcGeCircArc3d other;
        int count;
        // Unused places hold kUnset3 itself, so the loop can compare both points without looking
        // at the count.
        AcGePoint3d p1, p2;
    };
    const Case cases[] = {
        {"upright through both", AcGeCircArc3d(AcGePoint3d(0, 0, 0), AcGeVector3d::kYAxis, 1.0), 2, {1, 0, 0},
         {-1, 0, 0}},
        {"upright touching", AcGeCircArc3d(AcGePoint3d(2, 0, 0), AcGeVector3d::kYAxis, 1.0), 1, {1, 0, 0}, kUnset3},
        {"upright beside", AcGeCircArc3d(AcGePoint3d(0, 3, 0), AcGeVector3d::kYAxis, 1.0), 0, kUnset3, kUnset3},
        {"parallel plane", AcGeCircArc3d(AcGePoint3d(0, 0, 1), AcGeVector3d::kZAxis, 1.0), 0, kUnset3, kUnset3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int intn = -7;
        AcGePoint3d p1 = kUnset3, p2 = kUnset3;
        EXPECT_EQ(flat.intersectWith(c.other, intn, p1, p2), c.count > 0);
        EXPECT_EQ(intn, c.count);
        EXPECT_TRUE(p1.isEqualTo(c.p1, kTight));
        EXPECT_TRUE(p2.isEqualTo(c.p2, kTight));
    }
}

TEST(GeomIntersect, UnboundedAndSteepLinesWithACircle) {
    const AcGeCircArc3d circle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0);
    struct Case {
        const char* name;
        std::shared_ptr<AcGeLinearEnt3d> line;
        int count;
        AcGePoint3d p1, p2;  // along the circle
    };
    // The tilted line separates the two situations. It leaves (1,0,0) with a slope of 0.001 for
    // every 2 units, so on the far side, at x = -1, it is 0.001 above the plane, well beyond
    // tolerance. Treating it as lying in the plane would report a second point.
    const Case cases[] = {
        {"line far outside both points", std::make_shared<AcGeLine3d>(AcGePoint3d(-50, 0, 0), AcGeVector3d::kXAxis), 2,
         {1, 0, 0}, {-1, 0, 0}},
        {"ray from the centre", std::make_shared<AcGeRay3d>(AcGePoint3d(0, 0, 0), AcGeVector3d(-1, 0, 0)), 1,
         {-1, 0, 0}, kUnset3},
        {"line above the plane", std::make_shared<AcGeLine3d>(AcGePoint3d(-5, 0, 1), AcGeVector3d::kXAxis), 0, kUnset3,
         kUnset3},
        {"upright line through the circle", std::make_shared<AcGeLine3d>(AcGePoint3d(1, 0, -3), AcGeVector3d::kZAxis),
         1, {1, 0, 0}, kUnset3},
        {"upright line inside", std::make_shared<AcGeLine3d>(AcGePoint3d(0.5, 0, -3), AcGeVector3d::kZAxis), 0,
         kUnset3, kUnset3},
        {"upright segment stopping short", std::make_shared<AcGeLineSeg3d>(AcGePoint3d(1, 0, -3), AcGePoint3d(1, 0, -1)),
         0, kUnset3, kUnset3},
        {"tilted line piercing at the circle",
         std::make_shared<AcGeLine3d>(AcGePoint3d(1, 0, 0), AcGeVector3d(-2, 0, 0.001)), 1, {1, 0, 0}, kUnset3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int intn = -7;
        AcGePoint3d p1 = kUnset3, p2 = kUnset3;
        EXPECT_EQ(circle.intersectWith(*c.line, intn, p1, p2), c.count > 0);
        EXPECT_EQ(intn, c.count);
        EXPECT_TRUE(p1.isEqualTo(c.p1, kTight));
        EXPECT_TRUE(p2.isEqualTo(c.p2, kTight));
    }
    // From the line's side the two points come in the line's direction.
    int intn = 0;
    AcGePoint3d p1, p2;
    // Asserted, because the point checks below mean nothing if the call found no intersection.
    ASSERT_TRUE(AcGeLine3d(AcGePoint3d(-50, 0, 0), AcGeVector3d::kXAxis).intersectWith(circle, intn, p1, p2));
    EXPECT_EQ(p1, AcGePoint3d(-1, 0, 0));
    EXPECT_EQ(p2, AcGePoint3d(1, 0, 0));
}

// Two linear curves give at most one point, so the result is the same from either side. An empty
// expectation stands for no answer, with the output left at its marker.
TEST(GeomIntersect, LinearPairsTable) {
    struct Case {
        const char* name;
        AcGePoint2d a0, a1, b0, b1;
        bool bIsLine;  // b unbounded
        std::optional<AcGePoint2d> expect;
    };
    // The carriers of (0,0)-(1,1) and (0,3)-(3,0) cross at (1.5,1.5), beyond the first segment's
    // end. Making the second one unbounded does not help; the first has to be lengthened to (4,4).
    // Collinear segments answer when they share just an end point, but not when they overlap along
    // a length.
    const Case cases[] = {
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, false, AcGePoint2d(1, 1)},
        {"lines cross beyond an end", {0, 0}, {1, 1}, {0, 3}, {3, 0}, false, std::nullopt},
        {"line reaches across", {0, 0}, {1, 1}, {0, 3}, {3, 0}, true, std::nullopt},
        {"line through the segment", {0, 0}, {4, 4}, {0, 3}, {3, 0}, true, AcGePoint2d(1.5, 1.5)},
        {"touching at ends", {0, 0}, {1, 1}, {1, 1}, {2, 0}, false, AcGePoint2d(1, 1)},
        {"end within tolerance", {0, 0}, {1, 1 - 0.5e-10}, {1, 1}, {2, 0}, false, AcGePoint2d(1, 1)},
        {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false, std::nullopt},
        {"collinear end to end", {0, 0}, {1, 0}, {1, 0}, {2, 0}, false, AcGePoint2d(1, 0)},
        {"collinear reversed end to end", {0, 0}, {1, 0}, {2, 0}, {1, 0}, false, AcGePoint2d(1, 0)},
        {"collinear apart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, false, std::nullopt},
        {"collinear overlap", {0, 0}, {2, 0}, {1, 0}, {3, 0}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AcGeLineSeg2d a(c.a0, c.a1);
        // Held through the base so that the same calls below serve a bounded and an unbounded
        // partner.
        std::unique_ptr<AcGeLinearEnt2d> b;
        if (c.bIsLine)
            b = std::make_unique<AcGeLine2d>(c.b0, c.b1);
        else
            b = std::make_unique<AcGeLineSeg2d>(c.b0, c.b1);
        AcGePoint2d p = kUnset2;
        EXPECT_EQ(a.intersectWith(*b, p), c.expect.has_value());
        EXPECT_TRUE(p.isEqualTo(c.expect.value_or(kUnset2), kTight));
        // Restored because the first call may already have stored the right point, which would
        // hide a second call that writes nothing.
        p = kUnset2;
        EXPECT_EQ(b->intersectWith(a, p), c.expect.has_value());
        EXPECT_TRUE(p.isEqualTo(c.expect.value_or(kUnset2), kTight));

        const AcGeLineSeg3d a3(c.a0.convert3d(), c.a1.convert3d());
        std::unique_ptr<AcGeLinearEnt3d> b3;
        if (c.bIsLine)
            b3 = std::make_unique<AcGeLine3d>(c.b0.convert3d(), c.b1.convert3d());
        else
            b3 = std::make_unique<AcGeLineSeg3d>(c.b0.convert3d(), c.b1.convert3d());
        AcGePoint3d q = kUnset3;
        EXPECT_EQ(a3.intersectWith(*b3, q), c.expect.has_value());
        EXPECT_TRUE(q.isEqualTo(c.expect ? c.expect->convert3d() : kUnset3, kTight));
    }
    // Skew lines in space never meet.
    AcGePoint3d q = kUnset3;
    // The two lines run along X at z = 0 and along Y at z = 1, so they stay at least 1 apart
    // although they cross when seen from above.
    EXPECT_FALSE(AcGeLine3d(AcGePoint3d(0, 0, 0), AcGeVector3d::kXAxis)
                     .intersectWith(AcGeLine3d(AcGePoint3d(0, 0, 1), AcGeVector3d::kYAxis), q));
    EXPECT_EQ(q, kUnset3);
    // The plane is x + y = 3, which the X axis meets at x = 3.
    EXPECT_TRUE(AcGeLine3d(AcGePoint3d(0, 0, 0), AcGeVector3d::kXAxis)
                    .intersectWith(AcGePlane(AcGePoint3d(3, 0, 0), AcGeVector3d(1, 1, 0)), q));
    EXPECT_EQ(q, AcGePoint3d(3, 0, 0));
}

// Offsets: a positive distance goes to the left of travel seen from the plane normal.
TEST(GeomOffset, SegmentsAndArcsTable) {
    // Left is the plane normal crossed with the direction of travel: Z x X = +Y moves the segment
    // to y = 2, and with -Z it goes to y = -2. For an arc whose normal agrees with the plane
    // normal, left points to the centre and the radius becomes r - d; for opposite normals it
    // becomes r + d.
    struct Case {
        const char* name;
        std::shared_ptr<AcGeCurve3d> curve;
        double distance;
        AcGeVector3d planeNormal;
        double expectedRadius;  // arcs; 0 for segments
        AcGePoint3d expectedStart;
    };
    // Several rows share these curves, so an offset must leave its source unchanged for the later
    // rows to hold.
    const auto seg = std::make_shared<AcGeLineSeg3d>(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    const auto ccw = std::make_shared<AcGeCircArc3d>(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d::kXAxis,
                                                     5.0, 0.0, kPi / 2);
    const auto cw = std::make_shared<AcGeCircArc3d>(AcGePoint3d(0, 0, 0), -AcGeVector3d::kZAxis,
                                                    AcGeVector3d::kXAxis, 5.0, 0.0, kPi / 2);
    const AcGeVector3d Z = AcGeVector3d::kZAxis;
    const Case cases[] = {
        {"segment left", seg, 2.0, Z, 0.0, {0, 2, 0}},
        {"segment right", seg, -2.0, Z, 0.0, {0, -2, 0}},
        {"segment seen from below", seg, 2.0, -Z, 0.0, {0, -2, 0}},
        {"counter-clockwise arc shrinks", ccw, 1.0, Z, 4.0, {4, 0, 0}},
        {"counter-clockwise arc grows", ccw, -1.0, Z, 6.0, {6, 0, 0}},
        {"clockwise arc grows", cw, 1.0, Z, 6.0, {6, 0, 0}},
        {"clockwise arc in its own plane", cw, 1.0, -Z, 4.0, {4, 0, 0}},
        {"nearly collapsed", ccw, 4.9, Z, 0.1, {0.1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int sentinel = 0;
        AcGeVoidPointerArray out;
        out.append(&sentinel);  // the caller's old content is dropped, not deleted
        c.curve->getTrimmedOffset(c.distance, c.planeNormal, out, AcGe::kFillet);
        // Asserted before out[0] is read, which needs an element to be there. A count of 1 also
        // shows that the sentinel is gone.
        ASSERT_EQ(out.length(), 1);
        // The array holds bare void pointers and the new curve belongs to the caller, so ownership
        // is taken at once. The cast is unchecked and relies on the entry being a curve.
        std::unique_ptr<AcGeCurve3d> off(static_cast<AcGeCurve3d*>(out[0]));
        EXPECT_EQ(off->type(), c.curve->type());
        AcGePoint3d start;
        ASSERT_TRUE(off->hasStartPoint(start));
        EXPECT_TRUE(start.isEqualTo(c.expectedStart, kTight));
        // Segments have 0 here and skip the arc checks, which would cast them to the wrong type.
        if (c.expectedRadius > 0.0) {
            auto* arc = static_cast<AcGeCircArc3d*>(off.get());
            EXPECT_NEAR(arc->radius(), c.expectedRadius, 1e-12);
            EXPECT_EQ(arc->center(), AcGePoint3d::kOrigin);
            // An offset changes the radius alone. Centre, normal and angles stay those of the
            // source, so the clockwise arc remains clockwise.
            EXPECT_EQ(arc->normal(), static_cast<AcGeCircArc3d*>(c.curve.get())->normal());
            EXPECT_DOUBLE_EQ(arc->endAng(), kPi / 2);
        }
    }
}

// Moving inwards by 5 would leave radius 0 and by 7 a radius of -2. Neither is an arc, so the
// result is an empty array, and callers must check the length before reading it.
TEST(GeomOffset, ArcCollapseGivesNoCurve) {
    const AcGeCircArc3d ccw(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 5.0);
    for (double d : {5.0, 7.0}) {
        SCOPED_TRACE(d);
        int sentinel = 0;
        AcGeVoidPointerArray out;
        out.append(&sentinel);
        ccw.getTrimmedOffset(d, AcGeVector3d::kZAxis, out);
        EXPECT_EQ(out.length(), 0);
        const AcGeCircArc2d cw2(AcGePoint2d(0, 0), 5.0, 0.0, kPi, AcGeVector2d::kXAxis, true);
        // For a clockwise arc left points outwards, so the negated distance is the one that moves
        // it towards the centre.
        cw2.getTrimmedOffset(-d, out);
        EXPECT_EQ(out.length(), 0);
    }
    // An arc seen edge-on has no left side.
    AcGeVoidPointerArray out;
    // With normals Z and X at right angles, neither the shrinking nor the growing case applies, so
    // the array is emptied.
    ccw.getTrimmedOffset(1.0, AcGeVector3d::kXAxis, out);
    EXPECT_EQ(out.length(), 0);
}

TEST(GeomOffset, TwoDimensionalCurves) {
    AcGeVoidPointerArray out;
    // Travel is along +Y, whose left is -X, so both ends move to x = -3. The 2-D call takes no
    // plane normal because the view is fixed.
    AcGeLineSeg2d(AcGePoint2d(0, 0), AcGePoint2d(0, 10)).getTrimmedOffset(3.0, out);
    ASSERT_EQ(out.length(), 1);
    // Ownership has to be taken before the array is reused below: the next call drops the old
    // entry without deleting it.
    std::unique_ptr<AcGeLineSeg2d> seg(static_cast<AcGeLineSeg2d*>(out[0]));
    EXPECT_EQ(seg->startPoint(), AcGePoint2d(-3, 0));
    EXPECT_EQ(seg->endPoint(), AcGePoint2d(-3, 10));

    AcGeCircArc2d(AcGePoint2d(0, 0), 5.0, 0.0, kPi, AcGeVector2d::kXAxis, true).getTrimmedOffset(1.0, out);
    ASSERT_EQ(out.length(), 1);
    std::unique_ptr<AcGeCircArc2d> arc(static_cast<AcGeCircArc2d*>(out[0]));
    // Left of clockwise travel is away from the centre, so the radius grows from 5 to 6.
    EXPECT_NEAR(arc->radius(), 6.0, 1e-12);
    EXPECT_TRUE(arc->isClockWise());
}

}  // namespace
