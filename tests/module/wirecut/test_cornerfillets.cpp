// Tangent fillets where a line meets an arc or two arcs meet. The outlines are walked as the path
// builder walks them in its first phase: line-arc and arc-arc corners go to the fillets, every
// other corner (and every tangent joint) is copied, so each case shows what those corners
// become. Expected points are closed forms: a fillet of radius rho tangent to a line and to an
// arc of radius r about C has its centre F on the line offset by rho, |F C| = r -/+ rho.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/polysegment.h"
#include "drawing_fixture.h"
#include "host/database.h"
#include "wirecut/cornerfillets.h"
#include "wirecut/cornerpathbuilder.h"
#include "wirecut/cornerparams.h"

namespace {

using namespace kvtest;

constexpr double kTol = 1e-6;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// A quarter-circle arc as a bulge.
const double kQuarter = std::tan(std::atan(1.0) / 2.0);

struct Walk {
    std::vector<V> result;
    std::vector<AcGePoint3d> corners;
    int tangents = 0;
};

CPStrParams Params(double convexRadius, double concaveRadius)
{
    CPStrParams p;
    p.SetDefaults();
    p.convexRadius = convexRadius;
    p.concaveRadius = concaveRadius;
    return p;
}

Walk RunFillets(const std::vector<V>& outline, const CPStrParams& params)
{
    std::unique_ptr<AcDbPolyline> work = MakePolyline(outline, true);
    auto result = std::make_unique<AcDbPolyline>();
    CPolylineWalker walker(work.get());
    AcGePoint3dArray corners;
    CCornerFilletRun run;
    run.work = work.get();
    run.walker = &walker;
    run.result = result.get();
    run.corners = &corners;
    run.params = &params;
    Walk walk;
    for (int i = 0; i < walker.NumVerts(); ++i) {
        const int code = walker.CornerType(i);
        CornerFilletAnswer answer = CornerFilletAnswer::Tangent;
        if (code == 12 || code == 21)
            answer = FilletLineArcCorner(run, i, code);
        else if (code == 22)
            answer = FilletArcArcCorner(run, i);
        else {
            CopyCornerVertex(run, i);
            continue;
        }
        if (answer == CornerFilletAnswer::Tangent) {
            ++walk.tangents;
            CopyCornerVertex(run, i);
        }
    }
    walk.result = VerticesOf(result.get());
    for (int k = 0; k < corners.length(); ++k) walk.corners.push_back(corners[k]);
    return walk;
}

void ExpectCorners(const std::vector<AcGePoint3d>& actual, const std::vector<AcGePoint3d>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_NEAR(actual[k].x, expected[k].x, kTol) << k;
        EXPECT_NEAR(actual[k].y, expected[k].y, kTol) << k;
    }
}

// A square whose right side is a quarter arc about (5, 5), radius sqrt(50), bulging out: two
// convex corners, line into arc at (10,0) and arc into line at (10,10), turning by 45 degrees.
const std::vector<V> kDShape = {{0, 0}, {10, 0, kQuarter}, {10, 10}, {0, 10}};
// The same with the arc bulging in (centre (15, 5)): the lines lie outside its circle.
const std::vector<V> kBite = {{0, 0}, {10, 0, -kQuarter}, {10, 10}, {0, 10}};
// A rectangle with a half-circle bump of radius 1 under its bottom side: two concave corners.
const std::vector<V> kBump = {{0, 0}, {4, 0, 1.0}, {6, 0}, {10, 0}, {10, 5}, {0, 5}};
// Two quarter arcs of radius sqrt(50) about (5, 5) and (5, -5): a lens, vertex 0 a corner.
const std::vector<V> kLens = {{0, 0, kQuarter}, {10, 0, kQuarter}};
// The outline of two circles of radius 5 about (0, 0) and (6, 0): concave corners at (3, +-4).
const std::vector<V> kTwoCircles = {{3, -4, 2.0}, {3, 4, 2.0}};

// kDShape rounded with radius 1 at both corners.
const std::vector<V> kDRounded = {{0, 0, 0},
                                  {9.567041096, 0, 0.2161474031},
                                  {10.319304329, 0.341137321, 0.3760066789},
                                  {10.319304329, 9.658862679, 0.2161474031},
                                  {9.567041096, 10, 0},
                                  {0, 10, 0}};

struct FilletCase {
    const char* name;
    std::vector<V> outline;
    double convexRadius;
    double concaveRadius;
    std::vector<V> expected;
};

class CornerFilletShapes : public DrawingTest, public ::testing::WithParamInterface<FilletCase> {};

TEST_P(CornerFilletShapes, RoundsEachCornerTangentially)
{
    const FilletCase& c = GetParam();
    const Walk walk = RunFillets(c.outline, Params(c.convexRadius, c.concaveRadius));
    ExpectVertices(walk.result, c.expected, kTol);
    EXPECT_TRUE(walk.corners.empty());
    EXPECT_EQ(walk.tangents, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CornerFilletShapes,
    ::testing::Values(
        FilletCase{"ConvexLineInsideTheArcsCircle", kDShape, 1.0, 0.0, kDRounded},
        // Walked clockwise the codes swap (arc out at (10,10), arc in at (10,0)) and the arc
        // turns about -Z: the same points in reverse order, every bulge negated.
        FilletCase{"ConvexClockwise", Reversed(kDShape), 1.0, 0.0,
                   {{0, 10, 0},
                    {9.567041096, 10, -0.2161474031},
                    {10.319304329, 9.658862679, -0.3760066789},
                    {10.319304329, 0.341137321, -0.2161474031},
                    {9.567041096, 0, 0},
                    {0, 0, 0}}},
        // Vertex 0 is the arc-in corner: no result vertex before it, the working copy takes
        // the trimmed arc round to the end, where the second fillet trims it again.
        FilletCase{"ArcIntoLineAtVertexZero",
                   {{10, 10}, {0, 10}, {0, 0}, {10, 0, kQuarter}},
                   1.0,
                   0.0,
                   {{10.319304329, 9.658862679, 0.2161474031},
                    {9.567041096, 10, 0},
                    {0, 10, 0},
                    {0, 0, 0},
                    {9.567041096, 0, 0.2161474031},
                    {10.319304329, 0.341137321, 0.3760066789}}},
        // Centre 8.0711 from (15, 5) on the offset line; each fillet turns 119.7 degrees.
        FilletCase{"ConvexLineOutsideTheArcsCircle", kBite, 1.0, 0.0,
                   {{0, 0, 0},
                    {7.989854807, 0, 0.5756594074},
                    {8.858407192, 1.495597372, -0.2652306548},
                    {8.858407192, 8.504402628, 0.5756594074},
                    {7.989854807, 10, 0},
                    {0, 10, 0}}},
        // Fillet centres (5 -+ sqrt 2, -0.5), 1.5 from the bump's centre; the bump keeps its
        // centre and direction: 141.06 degrees between the tangent points.
        FilletCase{"ConcaveArcBumpOnASide", kBump, 0.0, 0.5,
                   {{0, 0, 0},
                    {3.585786438, 0, -0.3178372452},
                    {4.057190958, -0.333333333, 0.7071067812},
                    {5.942809042, -0.333333333, -0.3178372452},
                    {6.414213562, 0, 0},
                    {10, 0, 0},
                    {10, 5, 0},
                    {0, 5, 0}}},
        // Fillet centres (5 -+ 3.4435, 0), 6.0711 from both arc centres.
        FilletCase{"ConvexArcArcLens", kLens, 1.0, 0.0,
                   {{0.989272482, 0.823578348, 0.5255085638},
                    {0.989272482, -0.823578348, 0.311038199},
                    {9.010727518, -0.823578348, 0.5255085638},
                    {9.010727518, 0.823578348, 0.311038199}}},
        // Fillet centres (3, +-sqrt 27), 6 from both circle centres; each circle keeps 240
        // degrees of arc.
        FilletCase{"ConcaveCornersOfTwoCircles", kTwoCircles, 0.0, 1.0,
                   {{2.5, -4.330127019, -0.2679491924},
                    {3.5, -4.330127019, 1.7320508076},
                    {3.5, 4.330127019, -0.2679491924},
                    {2.5, 4.330127019, 1.7320508076}}}),
    [](const auto& info) { return std::string(info.param.name); });

class CornerFillet : public DrawingTest {};

// ---- sharp corners, the list and the thresholds --------------------------------------------------

struct SharpCase {
    const char* name;
    std::vector<V> outline;
    double convexRadius;
    double concaveRadius;
    double arcRadiusThreshold;
    std::vector<AcGePoint3d> listed;
};

class CornerFilletSharp : public DrawingTest, public ::testing::WithParamInterface<SharpCase> {};

TEST_P(CornerFilletSharp, CopiesTheCornerAndListsOnlyConvexRadiusZero)
{
    const SharpCase& c = GetParam();
    CPStrParams p = Params(c.convexRadius, c.concaveRadius);
    p.arcRadiusThreshold = c.arcRadiusThreshold;
    const Walk walk = RunFillets(c.outline, p);
    ExpectVertices(walk.result, c.outline, 1e-12);
    ExpectCorners(walk.corners, c.listed);
}

const double kDRadius = std::sqrt(50.0);
const std::vector<AcGePoint3d> kDCorners = {{10, 0, 0}, {10, 10, 0}};
const std::vector<AcGePoint3d> kLensCorners = {{0, 0, 0}, {10, 0, 0}};

INSTANTIATE_TEST_SUITE_P(
    Table, CornerFilletSharp,
    ::testing::Values(
        SharpCase{"LineArcRadiusZeroIsListed", kDShape, 0.0, 1.0, 0.0, kDCorners},
        SharpCase{"ArcArcRadiusZeroIsListed", kLens, 0.0, 1.0, 0.0, kLensCorners},
        SharpCase{"ConcaveRadiusZeroIsNotListed", kBump, 1.0, 0.0, 0.0, {}},
        SharpCase{"ConcaveArcArcRadiusZeroIsNotListed", kTwoCircles, 1.0, 0.0, 0.0, {}},
        // An arc not above the threshold keeps a convex line-arc corner sharp; with radius 0 it
        // is still a relief corner.
        SharpCase{"LineArcAtTheThreshold", kDShape, 1.0, 0.0, kDRadius, {}},
        SharpCase{"LineArcAtTheThresholdRadiusZero", kDShape, 0.0, 0.0, kDRadius, kDCorners},
        // Between two arcs the corner is never listed then.
        SharpCase{"ArcArcAtTheThresholdRadiusZero", kLens, 0.0, 0.0, kDRadius, {}},
        SharpCase{"ArcArcAtTheThreshold", kLens, 1.0, 0.0, kDRadius + 1.0, {}},
        // A fillet as large as the arc is no corner to round.
        SharpCase{"RadiusEqualToTheArcsWithinATenThousandth", kDShape, kDRadius + 0.00009, 0.0, 0.0, {}},
        SharpCase{"ArcArcRadiusBelowATenThousandth", kLens, 0.00009, 0.0, 0.0, {}},
        // Radii that would halve for ever or offset to the wrong side.
        SharpCase{"LineArcConvexNaN", kDShape, kNaN, 0.0, 0.0, {}},
        SharpCase{"LineArcConvexInfinite", kDShape, kInf, 0.0, 0.0, {}},
        SharpCase{"LineArcConvexNegative", kDShape, -1.0, 0.0, 0.0, {}},
        SharpCase{"LineArcConcaveNaN", kBump, 0.0, kNaN, 0.0, {}},
        SharpCase{"LineArcConcaveInfinite", kBump, 0.0, kInf, 0.0, {}},
        SharpCase{"LineArcConcaveNegative", kBump, 0.0, -0.5, 0.0, {}},
        SharpCase{"ArcArcConvexNaN", kLens, kNaN, 0.0, 0.0, {}},
        SharpCase{"ArcArcConvexInfinite", kLens, kInf, 0.0, 0.0, {}},
        SharpCase{"ArcArcConvexNegative", kLens, -1.0, 0.0, 0.0, {}},
        SharpCase{"ArcArcConcaveNaN", kTwoCircles, 0.0, kNaN, 0.0, {}},
        SharpCase{"ArcArcConcaveNegativeInfinite", kTwoCircles, 0.0, -kInf, 0.0, {}},
        SharpCase{"ArcArcConcaveNegative", kTwoCircles, 0.0, -1.0, 0.0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CornerFillet, ThresholdBelowTheRadiusRounds)
{
    CPStrParams p = Params(1.0, 0.0);
    p.arcRadiusThreshold = 7.07;
    ExpectVertices(RunFillets(kDShape, p).result, kDRounded, kTol);
    // Concave corners ignore the threshold.
    p = Params(0.0, 0.5);
    p.arcRadiusThreshold = 5.0;
    EXPECT_EQ(RunFillets(kBump, p).result.size(), 8u);
}

// ---- tangent joints ----------------------------------------------------------------------------

struct TangentCase {
    const char* name;
    std::vector<V> outline;
    int tangents;
};

class CornerFilletTangent : public DrawingTest, public ::testing::WithParamInterface<TangentCase> {};

TEST_P(CornerFilletTangent, TangentJointsAreLeftToTheCaller)
{
    const TangentCase& c = GetParam();
    const Walk walk = RunFillets(c.outline, Params(1.0, 1.0));
    EXPECT_EQ(walk.tangents, c.tangents);
    if (c.tangents == static_cast<int>(c.outline.size())) ExpectVertices(walk.result, c.outline, 1e-12);
}

// The slot's half circle of radius 1 about (10, 1) meets lines whose distance from its centre is
// off by 0.5 percent at most ("Tilted": 1 / sqrt(1.01), 0.496 percent short); "TooTilted"
// (1 / sqrt(1.0144), 0.71 percent) is a corner.
INSTANTIATE_TEST_SUITE_P(
    Table, CornerFilletTangent,
    ::testing::Values(TangentCase{"Slot", {{0, 0}, {10, 0, 1.0}, {10, 2}, {0, 2, 1.0}}, 4},
                      TangentCase{"CircleOfTwoHalves", {{0, 0, 1.0}, {10, 0, 1.0}}, 2},
                      TangentCase{"Tilted", {{0, 1}, {10, 0, 1.0}, {10, 2}, {0, 2}}, 2},
                      TangentCase{"TooTilted", {{0, 1.2}, {10, 0, 1.0}, {10, 2}, {0, 2}}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- halving -----------------------------------------------------------------------------------

// kDShape whose line into the arc is only 0.005 long: a fillet of radius rho there needs
// 0.41421 rho of it (tan 22.5 degrees), so 0.0075 fits and 0.015 does not.
const std::vector<V> kShortLead = {{0, -5}, {9.995, -5}, {9.995, 0}, {10, 0, kQuarter}, {10, 10}, {0, 10}};

TEST_F(CornerFillet, HalvesARadiusThatDoesNotFit)
{
    // 0.04 and 0.02 fail, 0.02 is not below 0.02, so 0.01 is tried and fits; the far corner
    // has room for 0.04.
    ExpectVertices(RunFillets(kShortLead, Params(0.04, 0.0)).result,
                   {{0, -5, 0},
                    {9.995, -5, 0},
                    {9.995, 0, 0},
                    {9.995856147, 0, 0.1990647837},
                    {10.002931361, 0.00293308, 0.4133526737},
                    {10.01175468, 9.98821762, 0.1995241479},
                    {9.983403914, 10, 0},
                    {0, 10, 0}},
                   kTol);
    // 0.03 fails and 0.015 fails below 0.02: the corner stays sharp (0.0075 would have fit).
    ExpectVertices(RunFillets(kShortLead, Params(0.03, 0.0)).result,
                   {{0, -5, 0},
                    {9.995, -5, 0},
                    {9.995, 0, 0},
                    {10, 0, 0.4136972},
                    {10.008808689, 9.991175765, 0.1993706726},
                    {9.987558113, 10, 0},
                    {0, 10, 0}},
                   kTol);
    EXPECT_EQ(RunFillets(kShortLead, Params(0.0075, 0.0)).result.size(), 8u);
}

TEST_F(CornerFillet, TooLargeForTheArcHalvesOnce)
{
    // Radius 6 would touch the circle beyond the arc's end; 3 fits: centre at
    // (5 + sqrt((r - 3)^2 - 4), 3).
    ExpectVertices(RunFillets(kDShape, Params(6.0, 0.0)).result,
                   {{0, 0, 0},
                    {8.545926272, 0, 0.2706438216},
                    {11.158945585, 1.526185198, 0.2625707698},
                    {11.158945585, 8.473814802, 0.2706438216},
                    {8.545926272, 10, 0},
                    {0, 10, 0}},
                   kTol);
}

// ---- what is written ---------------------------------------------------------------------------

TEST_F(CornerFillet, CarriesTheCornersWidths)
{
    std::vector<V> outline = kDShape;
    outline[1].startWidth = 0.2;
    outline[1].endWidth = 0.3;
    outline[2].startWidth = 0.4;
    outline[2].endWidth = 0.5;
    const std::vector<V> out = RunFillets(outline, Params(1.0, 0.0)).result;
    ASSERT_EQ(out.size(), 6u);
    // Line into arc: the tangent point on the line takes the start width both ways.
    EXPECT_EQ(out[1].startWidth, 0.2);
    EXPECT_EQ(out[1].endWidth, 0.2);
    EXPECT_EQ(out[2].startWidth, 0.2);
    EXPECT_EQ(out[2].endWidth, 0.3);
    // Arc into line: the same rule on the other corner.
    EXPECT_EQ(out[3].startWidth, 0.4);
    EXPECT_EQ(out[3].endWidth, 0.4);
    EXPECT_EQ(out[4].startWidth, 0.4);
    EXPECT_EQ(out[4].endWidth, 0.5);
}

TEST_F(CornerFillet, WritesTheWorkingCopyForLaterCorners)
{
    // The walk by hand: the working copy holds each fillet and the trimmed arc, and the walk goes
    // on after the vertex a fillet inserted.
    std::unique_ptr<AcDbPolyline> work = MakePolyline(kDShape, true);
    AcDbPolyline result;
    result.addVertexAt(0, AcGePoint2d(0, 0));
    CPolylineWalker walker(work.get());
    AcGePoint3dArray corners;
    const CPStrParams params = Params(1.0, 0.0);
    CCornerFilletRun run{work.get(), &walker, &result, &corners, &params};
    int i = 1;
    ASSERT_EQ(FilletLineArcCorner(run, i, 12), CornerFilletAnswer::Done);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(walker.NumVerts(), 5);
    ExpectVertices(VerticesOf(work.get()),
                   {{0, 0, 0},
                    {9.567041096, 0, 0.2161474031},
                    {10.319304329, 0.341137321, 0.3949854331},
                    {10, 10, 0},
                    {0, 10, 0}},
                   kTol);
    i = 3;
    ASSERT_EQ(walker.CornerType(i), 21);
    ASSERT_EQ(FilletLineArcCorner(run, i, 21), CornerFilletAnswer::Done);
    EXPECT_EQ(i, 4);
    // Arc into line: the fillet goes in before the corner, and the old corner stays where it
    // was (the result has the tangent point on the line; only later probes read the copy).
    ExpectVertices(VerticesOf(work.get()),
                   {{0, 0, 0},
                    {9.567041096, 0, 0.2161474031},
                    {10.319304329, 0.341137321, 0.3760066789},
                    {10.319304329, 9.658862679, 0.2161474031},
                    {10, 10, 0},
                    {0, 10, 0}},
                   kTol);
    ExpectVertices(VerticesOf(&result), {kDRounded[0], kDRounded[1], kDRounded[2], kDRounded[3], kDRounded[4]},
                   kTol);
}

// The same corners through the path builder, whose line-line corners stay sharp in mode "P".
TEST_F(CornerFillet, ThroughTheBuilder)
{
    CPStrParams params = Params(1.0, 0.5);
    params.lineCornerMode = "P";
    params.convexLimit = 10.0;
    params.concaveLimit = 10.0;
    struct Case {
        std::vector<V> outline;
        std::vector<V> expected;
    };
    const std::vector<Case> cases = {
        {kDShape, kDRounded},
        {kLens,
         {{0.989272482, 0.823578348, 0.5255085638},
          {0.989272482, -0.823578348, 0.311038199},
          {9.010727518, -0.823578348, 0.5255085638},
          {9.010727518, 0.823578348, 0.311038199}}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<AcDbPolyline> source = MakePolyline(c.outline, true);
        AcGePoint3dArray corners;
        std::unique_ptr<AcDbPolyline> path(BuildCornerRoundedPath(source.get(), params, corners));
        ASSERT_NE(path, nullptr);
        EXPECT_TRUE(path->isClosed());
        ExpectVertices(VerticesOf(path.get()), c.expected, kTol);
        EXPECT_EQ(corners.length(), 0);
    }
}

}  // namespace

namespace {

// Huge finite radii: every corner ends finite, rounded by a halved radius or left sharp.
TEST_F(CornerFillet, HugeRadiiEndFinite)
{
    for (const std::vector<V>* outline : {&kDShape, &kBite, &kBump, &kLens, &kTwoCircles}) {
        for (double rho : {1e6, 1e300, std::numeric_limits<double>::max()}) {
            const Walk walk = RunFillets(*outline, Params(rho, rho));
            EXPECT_GE(walk.result.size(), outline->size());
            for (const V& v : walk.result) {
                EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.bulge))
                    << rho << ": " << Describe(walk.result);
            }
        }
    }
    // From 1e6 the halving first fits at 1e6 / 2^18 (r - rho turns positive below 7.07).
    const double rho = 1e6 / 262144.0;
    const double r = std::sqrt(50.0);
    const std::vector<V> out = RunFillets(kDShape, Params(1e6, 0.0)).result;
    ASSERT_EQ(out.size(), 6u);
    EXPECT_NEAR(out[1].x, 5.0 + std::sqrt((r - rho) * (r - rho) - (5.0 - rho) * (5.0 - rho)), kTol);
    EXPECT_NEAR(out[1].y, 0.0, kTol);
}

}  // namespace
