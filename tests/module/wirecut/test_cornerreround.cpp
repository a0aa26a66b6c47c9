// Re-rounding the fillets of a path in the drawing: new radii, sharp corners again (with the
// corner list), the arcs that are left alone, and fillets that close the loop, for every pair of
// neighbour kinds. Expected vertices are worked out by hand from the shapes' circles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include "drawing_fixture.h"
#include "host/database.h"
#include "wirecut/cornerreround.h"

namespace {

using namespace kvtest;

constexpr double kPi = 3.141592653589793;
constexpr double kTol = 1e-7;
const double kT8 = std::tan(kPi / 8);
const double kT15 = std::tan(kPi / 12);
const double kT60 = std::tan(kPi / 3);
const double kS12 = std::sqrt(12.0);

// Counter-clockwise 10 x 6 rectangle whose corners are fillets of radius 2; the last segment
// (back to vertex 0) is one of them.
const std::vector<V> kRoundedRect = {{2, 0, 0},  {8, 0, kT8},  {10, 2, 0}, {10, 4, kT8},
                                     {8, 6, 0},  {2, 6, kT8},  {0, 4, 0},  {0, 2, kT8}};

// The disc of radius 5 about the origin cut by y = -3, both corners rounded with radius 1: fillet
// centres (+-sqrt 12, -2), tangent points (+-sqrt 12, -3) on the chord and (+-5 sqrt 3 / 2, -2.5)
// on the circle; each fillet turns 60 degrees, the big arc 240.
const V kChordL{-kS12, -3, 0};
const V kChordR{kS12, -3, kT15};
const V kArcR{2.5 * std::sqrt(3.0), -2.5, kT60};
const V kArcL{-2.5 * std::sqrt(3.0), -2.5, kT15};
// Starting on the chord: the closing segment is the arc-line fillet.
const std::vector<V> kDFromChord = {kChordL, kChordR, kArcR, kArcL};
// Starting on the big arc: the closing segment is the line-arc fillet.
const std::vector<V> kDFromArc = {kArcR, kArcL, kChordL, kChordR};

// The lens common to the discs of radius 5 about (0, 3) and (0, -3), corners (+-4, 0) rounded
// with radius 1: fillet centres (+-sqrt 7, 0), tangent points (+-1.25 sqrt 7, +-0.75). The last
// segment is the left fillet, between the two big arcs.
const double kLensX = 1.25 * std::sqrt(7.0);
const double kLensTheta = std::asin(std::sqrt(7.0) / 4.0);  // half the big arcs' sweep
const double kLensArc = std::tan(kLensTheta / 2.0);
const double kLensFillet = std::tan((kPi - 2.0 * kLensTheta) / 4.0);
const std::vector<V> kLens = {{-kLensX, -0.75, kLensArc},
                              {kLensX, -0.75, kLensFillet},
                              {kLensX, 0.75, kLensArc},
                              {-kLensX, 0.75, kLensFillet}};

CPStrParams Limits(double convexLimit, double convexRadius, double concaveLimit = 0.0, double concaveRadius = 0.0)
{
    CPStrParams p;
    p.convexLimit = convexLimit;
    p.convexRadius = convexRadius;
    p.concaveLimit = concaveLimit;
    p.concaveRadius = concaveRadius;
    return p;
}

class ReRoundCornersTest : public DrawingTest {
protected:
    // Runs the re-rounding on a new polyline; answers its vertices afterwards.
    std::vector<V> Run(const std::vector<V>& verts, const CPStrParams& params, bool closed = true)
    {
        const AcDbObjectId id = AddPolyline(verts, closed);
        EXPECT_TRUE(ReRoundCorners(id, params, corners, true));
        bool stillClosed = !closed;
        std::vector<V> out = Read(id, &stillClosed);
        EXPECT_EQ(stillClosed, closed);
        return out;
    }

    void ExpectCorners(const std::vector<AcGePoint3d>& expected)
    {
        ASSERT_EQ(corners.length(), static_cast<int>(expected.size()));
        for (int i = 0; i < corners.length(); ++i) {
            EXPECT_NEAR(corners[i].x, expected[i].x, kTol) << "corner " << i;
            EXPECT_NEAR(corners[i].y, expected[i].y, kTol) << "corner " << i;
            EXPECT_EQ(corners[i].z, 0.0);
        }
    }

    AcGePoint3dArray corners;
};

// ---- segments as hit records ------------------------------------------------------------------

TEST_F(ReRoundCornersTest, SegmentHitDescribesLinesArcsAndTheWrap)
{
    auto pl = MakePolyline({{0, 0, 0}, {10, 0, 1.0}, {10, 4, 0}}, true);
    struct Case {
        int index;
        bool ok;
        int kind;
        AcGePoint3d start, end, center;
    };
    const std::vector<Case> cases = {
        {0, true, 1, {0, 0, 0}, {10, 0, 0}, {0, 0, 0}},
        {1, true, 2, {10, 0, 0}, {10, 4, 0}, {10, 2, 0}},
        {2, true, 1, {10, 4, 0}, {0, 0, 0}, {0, 0, 0}},  // the last segment ends at vertex 0
        {3, false, 0, {}, {}, {}},
        {-1, false, 0, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SegmentHit hit;
        ASSERT_EQ(GetSegmentHitAt(pl.get(), c.index, hit), c.ok) << "segment " << c.index;
        if (!c.ok) {
            EXPECT_EQ(hit.segIndex, -1);
            continue;
        }
        EXPECT_EQ(hit.kind, c.kind) << "segment " << c.index;
        EXPECT_EQ(hit.segIndex, c.index);
        EXPECT_TRUE(hit.start.isEqualTo(c.start)) << "segment " << c.index;
        EXPECT_TRUE(hit.end.isEqualTo(c.end)) << "segment " << c.index;
        if (c.kind == 2) {
            EXPECT_TRUE(hit.center.isEqualTo(c.center)) << "segment " << c.index;
        }
    }
}

// ---- new radii and sharp corners ----------------------------------------------------------------

TEST_F(ReRoundCornersTest, FilletsOfRadiusTwoBecomeRadiusOneOnTheSameLines)
{
    const std::vector<V> out = Run(kRoundedRect, Limits(3, 1));
    ExpectVertices(out,
                   {{1, 0, 0}, {9, 0, kT8}, {10, 1, 0}, {10, 5, kT8}, {9, 6, 0}, {1, 6, kT8}, {0, 5, 0}, {0, 1, kT8}},
                   kTol);
    ExpectCorners({});
}

TEST_F(ReRoundCornersTest, RadiusZeroMakesTheRectangleSharpAndListsItsCorners)
{
    // The closing fillet takes vertex 0 with it: no collinear vertex is left behind.
    const std::vector<V> out = Run(kRoundedRect, Limits(3, 0));
    ExpectVertices(out, {{10, 0, 0}, {10, 6, 0}, {0, 6, 0}, {0, 0, 0}}, kTol);
    ExpectCorners({{10, 0, 0}, {10, 6, 0}, {0, 6, 0}, {0, 0, 0}});
}

TEST_F(ReRoundCornersTest, ClockwiseRectangleIsReRoundedAlike)
{
    const std::vector<V> out = Run(Reversed(kRoundedRect), Limits(3, 0));
    ExpectVertices(out, {{0, 6, 0}, {10, 6, 0}, {10, 0, 0}, {0, 0, 0}}, kTol);
    ExpectCorners({{0, 6, 0}, {10, 6, 0}, {10, 0, 0}, {0, 0, 0}});
}

TEST_F(ReRoundCornersTest, LineArcFilletsTakeTheNewRadiusAgainstTheBigArc)
{
    // Radius 0.5: centres (+-sqrt 14, -2.5), 4.5 from the origin; tangent points (+-sqrt 14, -3)
    // and 5 / 4.5 of the centres.
    const double fx = std::sqrt(14.0);
    const double phi = std::atan2(-2.5, fx);
    const double f = std::tan((phi + kPi / 2) / 4.0);
    const double g = std::tan((kPi - 2.0 * phi) / 4.0);
    const double k = 5.0 / 4.5;
    const std::vector<V> out = Run(kDFromChord, Limits(3, 0.5));
    ExpectVertices(out, {{-fx, -3, 0}, {fx, -3, f}, {fx * k, -2.5 * k, g}, {-fx * k, -2.5 * k, f}}, 1e-6);
    ExpectCorners({});
}

// A fillet that is the loop's last segment goes like any other: the vertex after it is vertex 0,
// which is removed, so no arc is left starting where it no longer begins.
struct ClosingCase {
    const char* name;
    std::vector<V> source;
    std::vector<V> expected;
    std::vector<AcGePoint3d> corners;
};

void PrintTo(const ClosingCase& c, std::ostream* os) { *os << c.name; }

class ReRoundCornersClosing : public ReRoundCornersTest, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(ReRoundCornersClosing, SharpCornerReplacesTheFilletAndVertexZero)
{
    const ClosingCase& c = GetParam();
    ExpectVertices(Run(c.source, Limits(3, 0)), c.expected, kTol);
    ExpectCorners(c.corners);
}

INSTANTIATE_TEST_SUITE_P(
    KindPairs, ReRoundCornersClosing,
    ::testing::Values(
        ClosingCase{"LineLine", kRoundedRect, {{10, 0, 0}, {10, 6, 0}, {0, 6, 0}, {0, 0, 0}},
                    {{10, 0, 0}, {10, 6, 0}, {0, 6, 0}, {0, 0, 0}}},
        // The chord meets the circle at (+-4, -3); the arc below the chord is 106.26 degrees, so
        // the arc over it sweeps 253.74: bulge tan(253.74 / 4) = 2.
        ClosingCase{"ArcLine", kDFromChord, {{4, -3, 2.0}, {-4, -3, 0}}, {{4, -3, 0}, {-4, -3, 0}}},
        ClosingCase{"LineArc", kDFromArc, {{-4, -3, 0}, {4, -3, 2.0}}, {{-4, -3, 0}, {4, -3, 0}}},
        // The circles meet at (+-4, 0); each big arc then sweeps 106.26 degrees: bulge 0.5.
        ClosingCase{"ArcArc", kLens, {{4, 0, 0.5}, {-4, 0, 0.5}}, {{4, 0, 0}, {-4, 0, 0}}}),
    [](const ::testing::TestParamInfo<ClosingCase>& info) { return info.param.name; });

// The line y = 0 runs into the circle of radius 10 about C = (-5 sqrt 3, -5) at the origin, 60
// degrees inside. The old fillet (radius 1) has its centre at y = 1, 9 from C.
namespace sixty {
const AcGePoint2d c(-5.0 * std::sqrt(3.0), -5.0);
const AcGePoint2d f(c.x + std::sqrt(45.0), 1.0);
const AcGeVector2d u((f.x - c.x) / 9.0, (f.y - c.y) / 9.0);
const AcGePoint2d ta(c.x + 10.0 * u.x, c.y + 10.0 * u.y);
const AcGePoint2d e(c.x, c.y + 10.0);
const double filletBulge = std::tan((std::atan2(ta.y - f.y, ta.x - f.x) + kPi / 2) / 4.0);
const double arcBulge = std::tan((kPi / 2 - std::atan2(u.y, u.x)) / 4.0);
const std::vector<V> source = {{-10, 0, 0}, {f.x, 0, filletBulge}, {ta.x, ta.y, arcBulge}, {e.x, e.y, 0}};
// The tangent at the old joint (direction (-u.y, u.x)) meets y = 0 here.
const double x2 = ta.x - ta.y * (-u.y) / u.x;
}  // namespace sixty

TEST_F(ReRoundCornersTest, WalkLooksAgainAtTheArcAfterAClosingCornerThatTookVertexZero)
{
    // A clockwise box whose top y = 0 runs into the circle of radius 2 about C = (0, -1.9995), so
    // close to tangent that the circle still counts as tangent to it. The closing segment is a
    // radius-0.5 fillet from the top onto that circle (centre (fx, -0.5), 1.5 from C); vertex 0
    // starts the circle's arc down to (2, -1.9995), where the side x = 2 leaves it tangentially.
    // At first the arc cannot be made sharp: the side's ray misses the fillet's circle. Once the
    // fillet is sharp at (s, 0), where the top crosses the circle, and vertex 0 has gone, the arc
    // sits between the top and the side, and turns into their corner (2, 0) only if the walk looks
    // at it again.
    const double cy = -1.9995;
    const double fx = std::sqrt(1.5 * 1.5 - (-cy - 0.5) * (-cy - 0.5));
    const double s = std::sqrt(4.0 - cy * cy);
    const double toFillet = std::atan2(-cy - 0.5, fx);  // direction of the fillet centre from C
    const std::vector<V> source = {{fx * 4.0 / 3.0, cy + (-cy - 0.5) * 4.0 / 3.0, -std::tan(toFillet / 4.0)},
                                   {2, cy, 0},
                                   {2, -10, 0},
                                   {-10, -10, 0},
                                   {-10, 0, 0},
                                   {fx, 0, -std::tan((kPi / 2 - toFillet) / 4.0)}};
    ExpectVertices(Run(source, Limits(3, 0)), {{2, -10, 0}, {-10, -10, 0}, {-10, 0, 0}, {2, 0, 0}}, kTol);
    ExpectCorners({{s, 0, 0}, {2, 0, 0}});
}

TEST_F(ReRoundCornersTest, LineArcFilletAtSixtyDegreesGoesSharpOnTheArcsTangent)
{
    using namespace sixty;
    // The arc stays whole.
    const std::vector<V> out = Run(source, Limits(3, 0));
    ExpectVertices(out, {{-10, 0, 0}, {x2, 0, 0}, {ta.x, ta.y, arcBulge}, {e.x, e.y, 0}}, kTol);
    ExpectCorners({{x2, 0, 0}});
}

// Under 90 degrees a sharp corner is taken on the tangents at the old joints, not where the
// neighbours' own circles meet.
struct AcuteCase {
    const char* name;
    std::vector<V> source;
    std::vector<V> expected;
    std::vector<AcGePoint3d> corners;
};

void PrintTo(const AcuteCase& c, std::ostream* os) { *os << c.name; }

class ReRoundCornersAcute : public ReRoundCornersTest, public ::testing::WithParamInterface<AcuteCase> {};

TEST_P(ReRoundCornersAcute, SharpCornerLiesOnTheTangentsAtTheOldJoints)
{
    const AcuteCase& c = GetParam();
    ExpectVertices(Run(c.source, Limits(3, 0)), c.expected, kTol);
    ExpectCorners(c.corners);
}

// The lens common to the discs of radius 5 about (0, 4) and (0, -4): corners (+-3, 0), where the
// circles' tangents are 73.74 degrees apart. Fillets of radius 0.5 have their centres at
// (+-sqrt 4.25, 0), 4.5 from both circle centres, so the tangent points are (+-10/9 sqrt 4.25,
// +-4/9) and each big arc sweeps 2 theta with sin theta = sqrt 4.25 / 4.5.
const double kThinF = std::sqrt(4.25);
const double kThinX = kThinF * 10.0 / 9.0;
const double kThinTheta = std::asin(kThinF / 4.5);
const double kThinArc = std::tan(kThinTheta / 2.0);
const double kThinFillet = std::tan((kPi - 2.0 * kThinTheta) / 4.0);
const std::vector<V> kThinLens = {{-kThinX, -4.0 / 9.0, kThinArc},
                                  {kThinX, -4.0 / 9.0, kThinFillet},
                                  {kThinX, 4.0 / 9.0, kThinArc},
                                  {-kThinX, 4.0 / 9.0, kThinFillet}};
// The tangent at (10/9 f, -4/9) runs along (4, f) and reaches y = 0 after 4/9 in y.
const double kThinV = kThinX + 16.0 / (9.0 * kThinF);

INSTANTIATE_TEST_SUITE_P(
    KindPairs, ReRoundCornersAcute,
    ::testing::Values(
        // The sixty-degree joint walked the other way: the arc comes first and keeps its length;
        // the fillet's start becomes a line end and its end moves onto y = 0.
        AcuteCase{"ArcLine",
                  Reversed(sixty::source),
                  {{sixty::e.x, sixty::e.y, -sixty::arcBulge}, {sixty::ta.x, sixty::ta.y, 0}, {sixty::x2, 0, 0}, {-10, 0, 0}},
                  {{sixty::x2, 0, 0}}},
        // Both big arcs stay whole and meet in a V of two tangent pieces; the left fillet is the
        // closing segment, so its V point comes after the last vertex.
        AcuteCase{"ArcArc",
                  kThinLens,
                  {{-kThinX, -4.0 / 9.0, kThinArc},
                   {kThinX, -4.0 / 9.0, 0},
                   {kThinV, 0, 0},
                   {kThinX, 4.0 / 9.0, kThinArc},
                   {-kThinX, 4.0 / 9.0, 0},
                   {-kThinV, 0, 0}},
                  {{kThinV, 0, 0}, {-kThinV, 0, 0}}}),
    [](const ::testing::TestParamInfo<AcuteCase>& info) { return info.param.name; });

// New radii other than 0 next to arcs: the arc neighbour is trimmed or lengthened on its own
// circle, and the vertex count stays.
struct NewRadiusCase {
    const char* name;
    std::vector<V> source;
    double radius;
    std::vector<V> expected;
};

void PrintTo(const NewRadiusCase& c, std::ostream* os) { *os << c.name; }

class ReRoundCornersNewRadius : public ReRoundCornersTest, public ::testing::WithParamInterface<NewRadiusCase> {};

TEST_P(ReRoundCornersNewRadius, FilletsTakeTheRadiusOnTheSameCircles)
{
    const NewRadiusCase& c = GetParam();
    ExpectVertices(Run(c.source, Limits(3, c.radius)), c.expected, 1e-6);
    ExpectCorners({});
}

// The D with radius-0.5 fillets: centres (+-sqrt 14, -2.5), 4.5 from the origin; tangent points
// (+-sqrt 14, -3) and 5 / 4.5 of the centres.
const double kDF = std::sqrt(14.0);
const double kDPhi = std::atan2(-2.5, kDF);
const double kDFillet = std::tan((kDPhi + kPi / 2) / 4.0);
const double kDArc = std::tan((kPi - 2.0 * kDPhi) / 4.0);
const double kDK = 5.0 / 4.5;

// The lens with radius-0.5 fillets: centres (+-sqrt 11.25, 0), 4.5 from (0, +-3); tangent points
// (+-10/9 sqrt 11.25, +-1/3); each big arc sweeps 2 theta with sin theta = sqrt 11.25 / 4.5.
const double kLensF = std::sqrt(11.25);
const double kLensTheta2 = std::asin(kLensF / 4.5);

INSTANTIATE_TEST_SUITE_P(
    KindPairs, ReRoundCornersNewRadius,
    ::testing::Values(
        // Started on the big arc, the arc-line fillet is an inner segment and the line-arc one
        // closes the loop.
        NewRadiusCase{"ArcLine",
                      kDFromArc,
                      0.5,
                      {{kDF * kDK, -2.5 * kDK, kDArc}, {-kDF * kDK, -2.5 * kDK, kDFillet}, {-kDF, -3, 0}, {kDF, -3, kDFillet}}},
        NewRadiusCase{"ArcArc",
                      kLens,
                      0.5,
                      {{-kLensF * 10.0 / 9.0, -1.0 / 3.0, std::tan(kLensTheta2 / 2.0)},
                       {kLensF * 10.0 / 9.0, -1.0 / 3.0, std::tan((kPi - 2.0 * kLensTheta2) / 4.0)},
                       {kLensF * 10.0 / 9.0, 1.0 / 3.0, std::tan(kLensTheta2 / 2.0)},
                       {-kLensF * 10.0 / 9.0, 1.0 / 3.0, std::tan((kPi - 2.0 * kLensTheta2) / 4.0)}}},
        // Growing a fillet works the same way: radius 1.5 about (+-sqrt 3.25, 0), 3.5 from
        // (0, +-3), tangent points 5 / 3.5 of the way out.
        NewRadiusCase{"ArcArcLarger",
                      kLens,
                      1.5,
                      {{-std::sqrt(3.25) * 5.0 / 3.5, 3.0 - 15.0 / 3.5, std::tan(std::asin(std::sqrt(3.25) / 3.5) / 2.0)},
                       {std::sqrt(3.25) * 5.0 / 3.5, 3.0 - 15.0 / 3.5, std::tan((kPi - 2.0 * std::asin(std::sqrt(3.25) / 3.5)) / 4.0)},
                       {std::sqrt(3.25) * 5.0 / 3.5, 15.0 / 3.5 - 3.0, std::tan(std::asin(std::sqrt(3.25) / 3.5) / 2.0)},
                       {-std::sqrt(3.25) * 5.0 / 3.5, 15.0 / 3.5 - 3.0, std::tan((kPi - 2.0 * std::asin(std::sqrt(3.25) / 3.5)) / 4.0)}}}),
    [](const ::testing::TestParamInfo<NewRadiusCase>& info) { return info.param.name; });

// ---- concave fillets --------------------------------------------------------------------------

// An L whose inner corner (4, 4) is a fillet of radius 2 about (6, 6).
const std::vector<V> kRoundedL = {{0, 0, 0}, {10, 0, 0}, {10, 4, 0}, {6, 4, -kT8}, {4, 6, 0}, {4, 10, 0}, {0, 10, 0}};

TEST_F(ReRoundCornersTest, ConcaveFilletsTakeTheConcaveRadiusAndAreNeverListed)
{
    // Convex settings that would make it sharp show that the side test chose the concave ones.
    ExpectVertices(Run(kRoundedL, Limits(3, 0, 3, 1)),
                   {{0, 0, 0}, {10, 0, 0}, {10, 4, 0}, {5, 4, -kT8}, {4, 5, 0}, {4, 10, 0}, {0, 10, 0}}, kTol);
    ExpectCorners({});
}

TEST_F(ReRoundCornersTest, ConcaveRadiusZeroMakesTheInnerCornerSharpUnlisted)
{
    ExpectVertices(Run(kRoundedL, Limits(0, 1, 3, 0)),
                   {{0, 0, 0}, {10, 0, 0}, {10, 4, 0}, {4, 4, 0}, {4, 10, 0}, {0, 10, 0}}, kTol);
    ExpectCorners({});
}

// ---- what is left alone -----------------------------------------------------------------------

struct UntouchedCase {
    const char* name;
    std::vector<V> source;
    CPStrParams params;
};

void PrintTo(const UntouchedCase& c, std::ostream* os) { *os << c.name; }

class ReRoundCornersUntouched : public ReRoundCornersTest, public ::testing::WithParamInterface<UntouchedCase> {};

TEST_P(ReRoundCornersUntouched, PathKeepsEveryVertex)
{
    const UntouchedCase& c = GetParam();
    ExpectVertices(Run(c.source, c.params), c.source, 0.0);
    ExpectCorners({});
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, ReRoundCornersUntouched,
    ::testing::Values(
        UntouchedCase{"SameRadius", kRoundedRect, Limits(3, 2.00005)},
        UntouchedCase{"AboveTheLimit", kRoundedRect, Limits(1.9998, 1)},
        UntouchedCase{"ConvexLimitDoesNotReachConcave", kRoundedL, Limits(3, 1, 1, 0)},
        // Half circles of a slot are never re-rounded, whatever the limits.
        UntouchedCase{"SlotEnds", {{0, 0, 0}, {10, 0, 1.0}, {10, 2, 0}, {0, 2, 1.0}}, Limits(3, 0.5)},
        // An arc that cuts the corner like a chord is tangent to neither side.
        UntouchedCase{"ArcNotTangent", {{0, 0, 0}, {8, 0, 0.2}, {10, 2, 0}, {10, 10, 0}, {0, 10, 0}}, Limits(30, 0)},
        UntouchedCase{"NegativeRadius", kRoundedRect, Limits(3, -1)},
        UntouchedCase{"RadiusNotANumber", kRoundedRect, Limits(3, kNaN)},
        UntouchedCase{"RadiusInfinite", kRoundedRect, Limits(3, kInf)},
        UntouchedCase{"LimitNotANumber", kRoundedRect, Limits(kNaN, 0)}),
    [](const ::testing::TestParamInfo<UntouchedCase>& info) { return info.param.name; });

TEST_F(ReRoundCornersTest, WirePathKeepsItsLastSegmentAndLeadIn)
{
    // The rounded rectangle entered at (2, 0) from (5, 3): the fillet that ends at the entry is
    // the path's last segment and keeps radius 2; the others become radius 1.
    std::vector<V> path = {{5, 3, 0}};
    path.insert(path.end(), kRoundedRect.begin(), kRoundedRect.end());
    path.push_back({2, 0, 0});
    const std::vector<V> out = Run(path, Limits(3, 1), false);
    ExpectVertices(out,
                   {{5, 3, 0},
                    {2, 0, 0},
                    {9, 0, kT8},
                    {10, 1, 0},
                    {10, 5, kT8},
                    {9, 6, 0},
                    {1, 6, kT8},
                    {0, 5, 0},
                    {0, 2, kT8},
                    {2, 0, 0}},
                   kTol);
    ExpectCorners({});
}

TEST_F(ReRoundCornersTest, PathsThatCannotBeReRoundedAnswerFalse)
{
    const AcDbObjectId twoVerts = AddPolyline({{0, 0, 0}, {10, 0, 1.0}});
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 5, 0));
    const AcDbObjectId notPolyline = Add(line);
    for (const AcDbObjectId& id : {twoVerts, notPolyline, AcDbObjectId()})
        EXPECT_FALSE(ReRoundCorners(id, Limits(3, 0), corners, true));
    ExpectCorners({});
}

TEST_F(ReRoundCornersTest, FilletBetweenOneSegmentOnBothSidesIsRefused)
{
    const AcDbObjectId id = AddPolyline(kRoundedRect);
    AcDbPolyline* pl = nullptr;
    ASSERT_EQ(acdbOpenObject(pl, id, AcDb::kForRead), Acad::eOk);
    SegmentHit hit;
    ASSERT_TRUE(GetSegmentHitAt(pl, 0, hit));
    pl->close();
    AcGePoint2d corner(7, 7);
    EXPECT_FALSE(ReFilletCorner(id, 0.0, hit, hit, corner, true));
    EXPECT_TRUE(corner.isEqualTo(AcGePoint2d(7, 7)));
    ExpectVertices(Read(id), kRoundedRect, 0.0);
}

TEST_F(ReRoundCornersTest, WithoutExtendLinesAreRaysFromTheirFarEnds)
{
    // The fillet (8, 0) - (10, 2) of the rounded rectangle, told that the side after it ends at
    // (10, 1): the lines still meet at (10, 0), but the ray from (10, 1) up through (10, 2) never
    // comes back to it.
    struct Case {
        bool extend;
        bool answer;
        std::vector<V> expected;
    };
    std::vector<V> sharp = kRoundedRect;
    sharp[1] = {10, 0, 0};
    sharp.erase(sharp.begin() + 2);
    const std::vector<Case> cases = {{true, true, sharp}, {false, false, kRoundedRect}};
    for (const Case& c : cases) {
        const AcDbObjectId id = AddPolyline(kRoundedRect);
        SegmentHit before;
        before.kind = 1;
        before.start = AcGePoint3d(2, 0, 0);
        before.end = AcGePoint3d(8, 0, 0);
        before.segIndex = 0;
        SegmentHit after;
        after.kind = 1;
        after.start = AcGePoint3d(10, 2, 0);
        after.end = AcGePoint3d(10, 1, 0);
        after.segIndex = 2;
        AcGePoint2d corner;
        EXPECT_EQ(ReFilletCorner(id, 0.0, before, after, corner, c.extend), c.answer) << "extend " << c.extend;
        if (c.answer) {
            EXPECT_TRUE(corner.isEqualTo(AcGePoint2d(10, 0)));
        }
        ExpectVertices(Read(id), c.expected, kTol);
    }
}

}  // namespace
