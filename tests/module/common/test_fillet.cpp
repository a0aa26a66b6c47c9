// Vertex fillet: the four corner kinds, shrinking, wire paths with a lead-in, the refusals.
//
// Most cases are checked by applying the answer to the corner the way callers do and testing
// the shape that comes out: the fillet arc has the asked radius and meets both neighbours
// without a kink, and a rewritten arc stays on its old circle. A wrong bulge sign, a wrong
// tangent point or a wrong side all break one of those.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "common/fillet.h"
#include "common/geomhelpers.h"
#include "drawing_fixture.h"
#include "host/database.h"

namespace {

using namespace kvtest;

constexpr double kPi = 3.141592653589793;

struct Fillet {
    bool ok = false;
    PathVertex r[3];
};

const AcGePoint3d kSentinelPt(-77, -77, -77);

Fillet DoFillet(const AcDbObject* pl, int vertex, double radius, bool shrink)
{
    Fillet f;
    for (PathVertex& v : f.r)
        v = {kSentinelPt, -77.0};
    f.ok = FilletPolylineVertex(pl, vertex, radius, f.r, shrink);
    return f;
}

bool Unchanged(const Fillet& f)
{
    for (const PathVertex& v : f.r)
        if (v.pt != kSentinelPt || v.bulge != -77.0)
            return false;
    return true;
}

double Wrap(double a)
{
    a = std::fmod(a, 2 * kPi);
    if (a > kPi) a -= 2 * kPi;
    if (a < -kPi) a += 2 * kPi;
    return a;
}

// Directions of travel at the start and end of a bulged segment.
void Directions(const V& a, const V& b, double& start, double& end)
{
    const double chord = std::atan2(b.y - a.y, b.x - a.x);
    const double half = 2.0 * std::atan(a.bulge);  // half the included angle
    start = chord - half;
    end = chord + half;
}

double SegmentRadius(const V& a, const V& b)
{
    const double c = std::hypot(b.x - a.x, b.y - a.y);
    return c * (1 + a.bulge * a.bulge) / (4 * std::fabs(a.bulge));
}

AcGePoint2d SegmentCentre(const V& a, const V& b)
{
    const AcGeCircArc2d arc(AcGePoint2d(a.x, a.y), AcGePoint2d(b.x, b.y), a.bulge);
    return arc.center();
}

// Applies the answer as callers do on the loop (closed; lead-in already taken off) and checks
// the shape. corner is the loop's index.
void ExpectSmoothFillet(const std::vector<V>& loop, int corner, const Fillet& f, double radius)
{
    ASSERT_TRUE(f.ok);
    const int n = static_cast<int>(loop.size());
    const int prev = (corner + n - 1) % n;
    const int next = (corner + 1) % n;
    EXPECT_NEAR(f.r[0].pt.x, loop[prev].x, 1e-12);
    EXPECT_NEAR(f.r[0].pt.y, loop[prev].y, 1e-12);

    const V before = {loop[prev].x, loop[prev].y, f.r[0].bulge};
    const V t1 = {f.r[1].pt.x, f.r[1].pt.y, f.r[1].bulge};
    const V t2 = {f.r[2].pt.x, f.r[2].pt.y, f.r[2].bulge};
    const V after = loop[next];

    double s0, e0, s1, e1, s2, e2;
    Directions(before, t1, s0, e0);
    Directions(t1, t2, s1, e1);
    Directions(t2, after, s2, e2);
    EXPECT_NEAR(Wrap(e0 - s1), 0.0, 1e-6) << "kink at the first tangent point";
    EXPECT_NEAR(Wrap(e1 - s2), 0.0, 1e-6) << "kink at the second tangent point";
    EXPECT_LT(std::fabs(t1.bulge), 1.0) << "the fillet takes the long way round";
    EXPECT_NEAR(SegmentRadius(t1, t2), radius, 1e-6);

    // The neighbours keep their lines and circles.
    const V oldIn = loop[prev];
    const V oldOut = loop[corner];
    for (const auto& [oldSeg, oldEnd, newSeg, newEnd] :
         {std::tuple{oldIn, loop[corner], before, t1}, std::tuple{oldOut, after, t2, after}}) {
        if (std::fabs(oldSeg.bulge) < 1e-9) {
            EXPECT_NEAR(newSeg.bulge, 0.0, 1e-12);
            double so, eo, sn, en;
            Directions(oldSeg, oldEnd, so, eo);
            Directions(newSeg, newEnd, sn, en);
            EXPECT_NEAR(Wrap(so - sn), 0.0, 1e-9) << "a straight leg changed direction";
        } else {
            EXPECT_GT(newSeg.bulge * oldSeg.bulge, 0.0) << "an arc changed its sense";
            const AcGePoint2d co = SegmentCentre(oldSeg, oldEnd);
            const AcGePoint2d cn = SegmentCentre(newSeg, newEnd);
            EXPECT_NEAR(co.x, cn.x, 1e-6);
            EXPECT_NEAR(co.y, cn.y, 1e-6);
            EXPECT_NEAR(SegmentRadius(oldSeg, oldEnd), SegmentRadius(newSeg, newEnd), 1e-6);
        }
    }
}

const std::vector<V> kSquareCcw = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};

// ---- straight fillet -------------------------------------------------------------------------------

TEST(FilletStraight, RightAngleOfTwoLines)
{
    auto pl = MakePolyline(kSquareCcw, true);
    const Fillet f = DoFillet(pl.get(), 1, 1.0, false);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.r[0].pt, AcGePoint3d(0, 0, 0));
    EXPECT_EQ(f.r[0].bulge, 0.0);
    EXPECT_NEAR(f.r[1].pt.x, 9.0, 1e-12);
    EXPECT_NEAR(f.r[1].pt.y, 0.0, 1e-12);
    EXPECT_NEAR(f.r[1].bulge, std::tan(kPi / 8), 1e-12);
    EXPECT_NEAR(f.r[2].pt.x, 10.0, 1e-12);
    EXPECT_NEAR(f.r[2].pt.y, 1.0, 1e-12);
    EXPECT_EQ(f.r[2].bulge, 0.0);
    ExpectSmoothFillet(kSquareCcw, 1, f, 1.0);
    EXPECT_EQ(VerticesOf(pl.get()).size(), 4u);  // the given polyline is not touched

    // Clockwise the fillet turns the other way.
    const std::vector<V> cw = Reversed(kSquareCcw);
    auto rev = MakePolyline(cw, true);
    const Fillet g = DoFillet(rev.get(), 1, 1.0, false);
    EXPECT_NEAR(g.r[1].bulge, -std::tan(kPi / 8), 1e-12);
    ExpectSmoothFillet(cw, 1, g, 1.0);
}

TEST(FilletStraight, ShrinkOnlyWhenAllowed)
{
    auto pl = MakePolyline(kSquareCcw, true);
    const Fillet refused = DoFillet(pl.get(), 1, 20.0, false);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(Unchanged(refused));

    const Fillet shrunk = DoFillet(pl.get(), 1, 20.0, true);
    ASSERT_TRUE(shrunk.ok);
    EXPECT_NEAR(shrunk.r[1].pt.x, 5.0, 1e-12);  // half the shorter leg
    EXPECT_NEAR(shrunk.r[2].pt.y, 5.0, 1e-12);
    ExpectSmoothFillet(kSquareCcw, 1, shrunk, 5.0);

    // Within 1e-6 of the leg still fits as asked.
    auto shortLeg = MakePolyline({{0, 0, 0}, {10, 0, 0}, {10, 3, 0}, {0, 3, 0}}, true);
    const Fillet tight = DoFillet(shortLeg.get(), 1, 3.0 + 5e-7, false);
    ASSERT_TRUE(tight.ok);
    EXPECT_NEAR(tight.r[2].pt.y, 3.0 + 5e-7, 1e-12);
}

TEST(FilletStraight, Refusals)
{
    struct Case {
        const char* name;
        std::vector<V> verts;
        int vertex;
        double radius;
        bool shrink;
    };
    const Case cases[] = {
        {"radius 0", kSquareCcw, 1, 0.0, true},
        {"radius NaN", kSquareCcw, 1, std::nan(""), true},
        {"radius infinite", kSquareCcw, 1, HUGE_VAL, true},
        {"radius minus infinite", kSquareCcw, 1, -HUGE_VAL, true},
        {"collinear", {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 1, 1.0, true},
        {"nearly collinear", {{0, 0, 0}, {5, 0, 0}, {10, 0.004, 0}, {10, 10, 0}}, 1, 1.0, true},
        {"spike, next above", {{0, 0, 0}, {10, 0, 0}, {0, 0.005, 0}, {-5, 5, 0}}, 1, 1.0, true},
        // The mirror image must be refused the same way.
        {"spike, next below", {{0, 0, 0}, {10, 0, 0}, {0, -0.005, 0}, {-5, -5, 0}}, 1, 1.0, true},
        {"zero-length leg", {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 1, 1.0, true},
        {"vertex past the end", kSquareCcw, 4, 1.0, true},
        {"negative vertex", kSquareCcw, -1, 1.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pl = MakePolyline(c.verts, true);
        const Fillet f = DoFillet(pl.get(), c.vertex, c.radius, c.shrink);
        EXPECT_FALSE(f.ok);
        EXPECT_TRUE(Unchanged(f));
    }
}

TEST(FilletStraight, VertexZeroOfAClosedOrOpenSquareUsesTheLastVertex)
{
    for (bool closed : {true, false}) {
        SCOPED_TRACE(closed);
        auto pl = MakePolyline(kSquareCcw, closed);
        const Fillet f = DoFillet(pl.get(), 0, 1.0, false);
        ASSERT_TRUE(f.ok);
        EXPECT_EQ(f.r[0].pt, AcGePoint3d(0, 10, 0));
        EXPECT_NEAR(f.r[1].pt.y, 1.0, 1e-12);
        EXPECT_NEAR(f.r[2].pt.x, 1.0, 1e-12);
        ExpectSmoothFillet(kSquareCcw, 0, f, 1.0);
        EXPECT_EQ(pl->isClosed(), closed);
    }
}

TEST(FilletStraight, NotAPolylineOrNone)
{
    AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    EXPECT_FALSE(DoFillet(&line, 0, 1.0, true).ok);
    EXPECT_FALSE(DoFillet(nullptr, 0, 1.0, true).ok);
}

// ---- wire paths ------------------------------------------------------------------------------------------

// Threading point (5,3), entry (5,0) on the square's bottom edge, round the square
// counter-clockwise and back to the entry.
const std::vector<V> kWirePath = {{5, 3, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {5, 0, 0}};

TEST(FilletWirePath, WorksOnTheLoopOneIndexLower)
{
    auto path = MakePolyline(kWirePath, false);
    const std::vector<V> loop(kWirePath.begin() + 1, kWirePath.end());
    for (int k = 2; k <= 5; ++k) {
        SCOPED_TRACE(k);
        const Fillet f = DoFillet(path.get(), k, 1.0, false);
        ExpectSmoothFillet(loop, k - 1, f, 1.0);
    }
    const Fillet first = DoFillet(path.get(), 2, 1.0, false);
    EXPECT_EQ(first.r[0].pt, AcGePoint3d(5, 0, 0));  // prev is the entry, not the threading point
    EXPECT_EQ(VerticesOf(path.get()).size(), kWirePath.size());
    EXPECT_FALSE(path->isClosed());
}

TEST(FilletWirePath, LeadInAndEntryAreNoCorners)
{
    auto path = MakePolyline(kWirePath, false);
    EXPECT_FALSE(DoFillet(path.get(), 0, 1.0, true).ok);   // the threading point
    // The entry meets its copy at the end of the loop: a leg of zero length.
    EXPECT_FALSE(DoFillet(path.get(), 1, 1.0, true).ok);
    EXPECT_FALSE(DoFillet(path.get(), 6, 1.0, true).ok);

    // The same entry on the left edge, where the zero leg would otherwise give a corner.
    const std::vector<V> leftEntry = {{3, 5, 0}, {0, 5, 0}, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 5, 0}};
    auto left = MakePolyline(leftEntry, false);
    const Fillet f = DoFillet(left.get(), 1, 1.0, true);
    EXPECT_FALSE(f.ok);
    EXPECT_TRUE(Unchanged(f));
}

TEST(FilletWirePath, TwoVertexOpenPolylineIsNoWirePath)
{
    auto pl = MakePolyline({{0, 0, 0}, {10, 0, 0}}, false);
    EXPECT_FALSE(DoFillet(pl.get(), 1, 1.0, true).ok);
}

// ---- arc-arc ------------------------------------------------------------------------------------------------

TEST(FilletArcArc, CirclesThatOnlyTouchUseTheStraightRule)
{
    // Semicircle about (-1,0) clockwise over the top into (0,0), then a quarter about (1,0)
    // counter-clockwise down to (1,-1): the circles touch at the corner.
    const std::vector<V> s = {{-2, 0, -1}, {0, 0, std::tan(kPi / 8)}, {1, -1, 0}};
    auto pl = MakePolyline(s, true);
    const Fillet f = DoFillet(pl.get(), 1, 0.2, false);
    ASSERT_TRUE(f.ok);
    const double t = 0.2 / std::tan(3 * kPi / 8);
    EXPECT_EQ(f.r[0].pt, AcGePoint3d(-2, 0, 0));
    EXPECT_EQ(f.r[0].bulge, 0.0);
    EXPECT_NEAR(f.r[1].pt.x, -t, 1e-12);
    EXPECT_NEAR(f.r[1].pt.y, 0.0, 1e-12);
    EXPECT_NEAR(f.r[1].bulge, -std::tan(kPi / 16), 1e-12);
    EXPECT_NEAR(f.r[2].pt.x, t * std::cos(7 * kPi / 4), 1e-12);
    EXPECT_NEAR(f.r[2].pt.y, t * std::sin(7 * kPi / 4), 1e-12);
    EXPECT_EQ(f.r[2].bulge, 0.0);
}

TEST(FilletArcArc, CrossingCirclesBothWays)
{
    // Quarter about (-1,0) from (-1,-1) up to (0,0), quarter about (0,1) from (0,0) to (1,1):
    // a right turn of 90 degrees between two counter-clockwise arcs.
    const std::vector<V> ccw = {{-1, -1, std::tan(kPi / 8)}, {0, 0, std::tan(kPi / 8)}, {1, 1, 0}};
    // The same mirrored in the x axis: clockwise arcs and a left turn.
    const std::vector<V> mirrored = {{-1, 1, -std::tan(kPi / 8)}, {0, 0, -std::tan(kPi / 8)}, {1, -1, 0}};
    const double longBulge = std::tan((std::atan2(0.8, 0.6) + kPi / 2) / 4);
    const std::vector<V> longArcs = {{-0.6, -1, longBulge}, {0, 0.8, longBulge}, {0.6, -1, 0}};
    struct Case { const char* name; std::vector<V> verts; int corner; double radius; };
    const Case cases[] = {
        {"ccw arcs", ccw, 1, 0.1},
        {"ccw arcs, bigger", ccw, 1, 0.3},
        {"cw arcs", Reversed(ccw), 1, 0.1},
        {"mirrored", mirrored, 1, 0.1},
        {"mirrored reversed", Reversed(mirrored), 1, 0.2},
        // Arcs of 143 degrees whose circles cross at the corner and again below it: every side
        // pair meets, and the inward offsets meet twice, the nearer point being the second.
        {"long arcs", longArcs, 1, 0.1},
        {"long arcs, bigger", longArcs, 1, 0.3},
        {"long arcs reversed", Reversed(longArcs), 1, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pl = MakePolyline(c.verts, true);
        ASSERT_EQ(CPolylineWalker(pl.get()).CornerType(c.corner), 22);
        const Fillet f = DoFillet(pl.get(), c.corner, c.radius, false);
        ExpectSmoothFillet(c.verts, c.corner, f, c.radius);
    }
}

TEST(FilletArcArc, RadiusBeyondAnyMeasureGivesNoNaN)
{
    // Offsets of a unit arc by 1e300 leave nothing but rounding: refused, never a NaN bulge.
    const std::vector<V> ccw = {{-1, -1, std::tan(kPi / 8)}, {0, 0, std::tan(kPi / 8)}, {1, 1, 0}};
    auto pl = MakePolyline(ccw, true);
    for (double radius : {1e300, std::nan("")}) {
        SCOPED_TRACE(radius);
        const Fillet f = DoFillet(pl.get(), 1, radius, true);
        EXPECT_FALSE(f.ok);
        EXPECT_TRUE(Unchanged(f));
    }
}

TEST(FilletArcArc, RadiusBelowATenThousandthIsRefused)
{
    const std::vector<V> ccw = {{-1, -1, std::tan(kPi / 8)}, {0, 0, std::tan(kPi / 8)}, {1, 1, 0}};
    auto pl = MakePolyline(ccw, true);
    EXPECT_FALSE(DoFillet(pl.get(), 1, 0.00009, true).ok);
    EXPECT_TRUE(DoFillet(pl.get(), 1, 0.0002, true).ok);
}

// ---- line-arc ------------------------------------------------------------------------------------------------

// An arc from (10,0) to (10,10) with bulge 0.5 (centre (6.25,5), radius 6.25) and lines into it.
const std::vector<V> kLineArcInside = {{0, 0, 0}, {10, 0, 0.5}, {10, 10, 0}, {0, 10, 0}};
const std::vector<V> kLineArcOutside = {{10, -10, 0}, {10, 0, 0.5}, {10, 10, 0}, {0, 10, 0}};
// Mirrored in y: the arc runs clockwise.
const std::vector<V> kLineCwArcInside = {{0, 0, 0}, {10, 0, -0.5}, {10, -10, 0}, {0, -10, 0}};
const std::vector<V> kLineCwArcOutside = {{10, 10, 0}, {10, 0, -0.5}, {10, -10, 0}, {0, -10, 0}};

TEST(FilletLineArc, AllFourSidesInBothDirections)
{
    struct Case { const char* name; std::vector<V> verts; int corner; int code; double radius; };
    const Case cases[] = {
        {"12 inside, ccw arc", kLineArcInside, 1, 12, 1.0},
        {"12 outside, ccw arc", kLineArcOutside, 1, 12, 1.0},
        {"12 inside, cw arc", kLineCwArcInside, 1, 12, 1.0},
        {"12 outside, cw arc", kLineCwArcOutside, 1, 12, 1.0},
        {"21 inside, cw arc", Reversed(kLineArcInside), 2, 21, 1.0},
        {"21 outside, cw arc", Reversed(kLineArcOutside), 2, 21, 1.0},
        {"21 inside, ccw arc", Reversed(kLineCwArcInside), 2, 21, 1.0},
        {"21 outside, ccw arc", Reversed(kLineCwArcOutside), 2, 21, 1.0},
        {"12 inside, small", kLineArcInside, 1, 12, 0.05},
        {"21 outside, large", Reversed(kLineArcOutside), 2, 21, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pl = MakePolyline(c.verts, true);
        ASSERT_EQ(CPolylineWalker(pl.get()).CornerType(c.corner), c.code);
        const Fillet f = DoFillet(pl.get(), c.corner, c.radius, false);
        ExpectSmoothFillet(c.verts, c.corner, f, c.radius);
        if (f.ok) {
            // 12 gives the line's tangent point first, 21 the arc's.
            const bool lineFirst = c.code == 12;
            EXPECT_EQ(lineFirst ? f.r[0].bulge : f.r[2].bulge, 0.0);
        }
    }
}

TEST(FilletLineArc, LineTangentToTheArcIsRefused)
{
    // The arc about (10,5) leaves (10,0) heading +x; the line comes in from (0, -10 s). Within
    // 0.001 of the radius (s up to about 0.02) the line counts as tangent.
    struct Case { double s; bool ok; };
    const Case cases[] = {{0.0, false}, {0.01, false}, {-0.01, false}, {0.05, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        const std::vector<V> verts = {{0, -10 * c.s, 0}, {10, 0, std::tan(kPi / 8)}, {15, 5, 0}};
        for (const std::vector<V>& v : {verts, Reversed(verts)}) {
            auto pl = MakePolyline(v, true);
            const Fillet f = DoFillet(pl.get(), 1, 1.0, true);  // (10,0) is vertex 1 both ways
            EXPECT_EQ(f.ok, c.ok);
            if (c.ok) {
                ExpectSmoothFillet(v, 1, f, 1.0);
            } else {
                EXPECT_TRUE(Unchanged(f));
            }
        }
    }
}

// The inside corner with a short incoming leg of length `leg`: the fillet's tangent point on the
// line must fall on that leg, which decides the radii that fit.
std::vector<V> ShortLeg(double leg) { return {{10 - leg, 0, 0}, {10, 0, 0.5}, {10, 10, 0}, {0, 10, 0}}; }

TEST(FilletLineArc, ShrinkHalvesWhileTheFailedRadiusWasAtLeastTwoHundredths)
{
    // Legs chosen between the tangent distances of successive halvings (about R / 3 here).
    struct Case { double leg; bool shrink; double asked; double radius; };  // radius 0: refused
    const Case cases[] = {
        {1.0, false, 1.0, 1.0},
        {0.3, false, 1.0, 0.0},
        {0.3, true, 1.0, 0.5},
        {0.06, true, 1.0, 0.125},
        {0.008, true, 1.0, 0.015625},   // below 0.02, still tried
        {0.004, true, 1.0, 0.0},        // 0.015625 failed and is below 0.02: no 0.0078125
        {0.005, true, 0.04, 0.01},      // exactly 0.02 failed: it is still halved
        // Inside an arc of radius 6.25 a radius of 7 or 20 leaves the centre no circle to run
        // on: refused, or halved until it fits.
        {1.0, false, 7.0, 0.0},
        {10.0, true, 7.0, 3.5},
        {10.0, true, 20.0, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leg);
        const std::vector<V> verts = ShortLeg(c.leg);
        auto pl = MakePolyline(verts, true);
        const Fillet f = DoFillet(pl.get(), 1, c.asked, c.shrink);
        if (c.radius == 0.0) {
            EXPECT_FALSE(f.ok);
            EXPECT_TRUE(Unchanged(f));
        } else {
            ExpectSmoothFillet(verts, 1, f, c.radius);
        }
    }
}

// ---- a polyline of the drawing ----------------------------------------------------------------------------

class FilletDbTest : public DrawingTest {};

TEST_F(FilletDbTest, OpenForReadPolylineIsLeftAsItWas)
{
    const AcDbObjectId id = AddPolyline(kWirePath, false);

    AcDbPolyline* pl = nullptr;
    ASSERT_EQ(acdbOpenObject(pl, id, AcDb::kForRead), Acad::eOk);
    const Fillet f = DoFillet(pl, 3, 1.0, false);
    EXPECT_TRUE(f.ok);
    EXPECT_EQ(pl->numVerts(), kWirePath.size());
    EXPECT_FALSE(pl->isClosed());
    EXPECT_EQ(cadhost::openObjectCount(), 1);
    pl->close();
}

}  // namespace
