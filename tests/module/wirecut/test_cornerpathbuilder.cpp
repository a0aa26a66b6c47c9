// The corner-rounded path builder on sources held in memory: line-line corners both ways, short
// sides, existing fillets, acute tips, slot ends, open polylines, wire paths, layers, widths and
// unusable numbers. Expected vertices are worked out by hand from the corner rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "host/database.h"
#include "host/runtime.h"
#include "wirecut/cornerpathbuilder.h"

namespace {

using namespace kvtest;

constexpr double kPi = 3.141592653589793;
constexpr double kTol = 1e-9;
// A bulge is the tangent of a quarter of the arc's included angle, so 90 degrees gives tan(22.5),
// about 0.414. Positive arcs run counter-clockwise; -kB is the same quarter circle clockwise.
const double kB = std::tan(kPi / 8);  // a quarter circle
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

const std::vector<V> kRect10x5 = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};

// Round convex corners to 1, leave concave ones and existing fillets alone, push nothing.
CPStrParams Params()
{
    CPStrParams p;
    // Supplies line corner mode A and lead-in joints Y. A test that needs P or N sets it on the
    // returned copy, since another SetDefaults would put these back.
    p.SetDefaults();
    p.convexRadius = 1.0;
    p.eraseSource = "N";
    p.layer = "0";
    return p;
}

// A plain copy of one result. When made is false the builder returned null, and closed, verts and
// layer keep their defaults, while corners still holds what was listed.
struct Built {
    bool made = false;
    bool closed = false;
    std::vector<V> verts;
    std::vector<AcGePoint3d> corners;
    std::string layer;
};

class CornerRoundedPathTest : public DrawingTest {
protected:
    // The returned polyline is not put in a database, so the unique_ptr owns and deletes it; what
    // the tests read is copied out first.
    Built Build(const AcDbPolyline* source, const CPStrParams& params)
    {
        Built b;
        AcGePoint3dArray corners;
        std::unique_ptr<AcDbPolyline> out(BuildCornerRoundedPath(source, params, corners));
        for (int k = 0; k < corners.length(); ++k) b.corners.push_back(corners[k]);
        if (!out) return b;
        b.made = true;
        b.closed = out->isClosed();
        b.verts = VerticesOf(out.get());
        b.layer = out->layerName();
        return b;
    }
    Built Build(const std::vector<V>& verts, bool closed, const CPStrParams& params)
    {
        auto source = MakePolyline(verts, closed);
        return Build(source.get(), params);
    }
};

void ExpectCorners(const std::vector<AcGePoint3d>& actual, const std::vector<AcGePoint3d>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_NEAR(actual[k].x, expected[k].x, kTol) << "corner " << k;
        EXPECT_NEAR(actual[k].y, expected[k].y, kTol) << "corner " << k;
    }
}

AcGePoint3d P(double x, double y) { return AcGePoint3d(x, y, 0.0); }

// ---- line-line corners -----------------------------------------------------------------------

struct LineCase {
    const char* name;
    std::vector<V> source;
    double convexRadius;
    double concaveRadius;
    std::vector<V> expected;
    // Corners the builder should report as left sharp. Convex radius 0 lists all four of the
    // rectangle, whereas the sharp concave corner of the step is not listed.
    std::vector<AcGePoint3d> corners;
};

class CornerRoundedPathLineCorners : public CornerRoundedPathTest,
                                     public ::testing::WithParamInterface<LineCase> {};

// At a right angle the tangent distance equals the radius, so corner (10,0) with radius 1 becomes
// (9,0), which carries the bulge, and (10,1), which ends the arc. A rounded corner gives two
// vertices, a sharp one gives one.
TEST_P(CornerRoundedPathLineCorners, RoundsToTheRadiusWithinTheSides)
{
    const LineCase& c = GetParam();
    CPStrParams p = Params();
    p.convexRadius = c.convexRadius;
    p.concaveRadius = c.concaveRadius;
    const Built b = Build(c.source, true, p);
    ASSERT_TRUE(b.made);
    EXPECT_TRUE(b.closed);
    ExpectVertices(b.verts, c.expected, kTol);
    ExpectCorners(b.corners, c.corners);
}

// A counter-clockwise step: (8,3) is its one concave corner, and the sides next to it are 2 and 3.
const std::vector<V> kStep = {{0, 0}, {10, 0}, {10, 3}, {8, 3}, {8, 6}, {0, 6}};

// Convex is judged against the direction of the contour: the clockwise rectangle turns right at
// each corner and still takes the convex radius, with negative bulges. Where two shortened corners
// meet in mid-side, as at (10,0.5), both tangent points stay in the list although they coincide.
// Shortening shrinks the radius too, so the bulge remains that of a quarter circle.
INSTANTIATE_TEST_SUITE_P(
    Cases, CornerRoundedPathLineCorners,
    ::testing::Values(
        LineCase{"CcwRectangleRadius1",
                 kRect10x5,
                 1.0,
                 0.0,
                 {{0, 1, kB}, {1, 0}, {9, 0, kB}, {10, 1}, {10, 4, kB}, {9, 5}, {1, 5, kB}, {0, 4}},
                 {}},
        LineCase{"CwRectangleRadius1",
                 {{0, 5}, {10, 5}, {10, 0}, {0, 0}},
                 1.0,
                 0.0,
                 {{0, 4, -kB}, {1, 5}, {9, 5, -kB}, {10, 4}, {10, 1, -kB}, {9, 0}, {1, 0, -kB}, {0, 1}},
                 {}},
        LineCase{"RectangleRadius0ListsEveryCorner",
                 kRect10x5,
                 0.0,
                 0.0,
                 kRect10x5,
                 {P(0, 0), P(10, 0), P(10, 5), P(0, 5)}},
        // Tangent distance 5 does not fit next to the short side: half of it, 0.5, at each corner.
        LineCase{"TenByOneRadius5",
                 {{0, 0}, {10, 0}, {10, 1}, {0, 1}},
                 5.0,
                 0.0,
                 {{0, 0.5, kB}, {0.5, 0}, {9.5, 0, kB}, {10, 0.5}, {10, 0.5, kB}, {9.5, 1}, {0.5, 1, kB}, {0, 0.5}},
                 {}},
        // Each corner alone fits (2 < 3), both together need 4 of the short side 3: 1.5 each.
        LineCase{"TenByThreeRadius2SharesTheShortSide",
                 {{0, 0}, {10, 0}, {10, 3}, {0, 3}},
                 2.0,
                 0.0,
                 {{0, 1.5, kB}, {1.5, 0}, {8.5, 0, kB}, {10, 1.5}, {10, 1.5, kB}, {8.5, 3}, {1.5, 3, kB}, {0, 1.5}},
                 {}},
        LineCase{"TenByFiveRadius2FitsUnchanged",
                 kRect10x5,
                 2.0,
                 0.0,
                 {{0, 2, kB}, {2, 0}, {8, 0, kB}, {10, 2}, {10, 3, kB}, {8, 5}, {2, 5, kB}, {0, 3}},
                 {}},
        // The concave corner stays sharp: its neighbours take their whole tangent distance.
        LineCase{"StepSharpConcaveLeavesNeighboursWhole",
                 kStep,
                 1.5,
                 0.0,
                 {{0, 1.5, kB},
                  {1.5, 0},
                  {8.5, 0, kB},
                  {10, 1.5},
                  {10, 1.5, kB},
                  {8.5, 3},
                  {8, 3},
                  {8, 4.5, kB},
                  {6.5, 6},
                  {1.5, 6, kB},
                  {0, 4.5}},
                 {}},
        // Rounded both, (10,3) and (8,3) need 3 of their side 2: 1 each; 1.5 + 1.5 fits the side 3.
        LineCase{"StepRoundedConcaveSharesTheShortSide",
                 kStep,
                 1.5,
                 1.5,
                 {{0, 1.5, kB},
                  {1.5, 0},
                  {8.5, 0, kB},
                  {10, 1.5},
                  {10, 2, kB},
                  {9, 3},
                  {9, 3, -kB},
                  {8, 4},
                  {8, 4.5, kB},
                  {6.5, 6},
                  {1.5, 6, kB},
                  {0, 4.5}},
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The convex radius is still 1, so the mode alone keeps the corners sharp. Unlike radius 0 in mode
// A, it lists none of them.
TEST_F(CornerRoundedPathTest, ModePKeepsLineCornersSharpAndListsNothing)
{
    CPStrParams p = Params();
    p.lineCornerMode = "P";
    const Built b = Build(kRect10x5, true, p);
    ASSERT_TRUE(b.made);
    ExpectVertices(b.verts, kRect10x5, kTol);
    EXPECT_TRUE(b.corners.empty());
}

// ---- existing fillets --------------------------------------------------------------------------

// 10 x 6, counter-clockwise, every corner a fillet of radius 2; vertex 0 is the end of the last one.
const std::vector<V> kFilleted = {{2, 0},  {8, 0, kB}, {10, 2}, {10, 4, kB},
                                  {8, 6}, {2, 6, kB}, {0, 4},  {0, 2, kB}};

struct FilletCase {
    const char* name;
    double convexLimit;
    double convexRadius;
    std::vector<V> expected;
    std::vector<AcGePoint3d> corners;
};

class CornerRoundedPathFillets : public CornerRoundedPathTest,
                                 public ::testing::WithParamInterface<FilletCase> {};

// The fillets have radius 2, so limit 3 lets them be redone and limit 1 leaves them. Redone, the
// arc from (8,0) to (10,2) goes back to its corner (10,0), which radius 1 turns into (9,0) and
// (10,1).
TEST_P(CornerRoundedPathFillets, ReRoundsWithinTheLimit)
{
    const FilletCase& c = GetParam();
    CPStrParams p = Params();
    p.convexLimit = c.convexLimit;
    p.convexRadius = c.convexRadius;
    const Built b = Build(kFilleted, true, p);
    ASSERT_TRUE(b.made);
    EXPECT_TRUE(b.closed);
    ExpectVertices(b.verts, c.expected, kTol);
    ExpectCorners(b.corners, c.corners);
}

// The redone contours start at the first fillet and not at the old vertex 0: (2,0) was the end of
// the last arc, so with radius 1 its replacement (1,0) comes last. Radius 0 puts one listed corner
// in place of two vertices.
INSTANTIATE_TEST_SUITE_P(
    Cases, CornerRoundedPathFillets,
    ::testing::Values(
        // The last fillet closes the contour: its sharp corner replaces the copied vertex 0.
        FilletCase{"SharpAcrossTheWrap",
                   3.0,
                   0.0,
                   {{10, 0}, {10, 6}, {0, 6}, {0, 0}},
                   {P(10, 0), P(10, 6), P(0, 6), P(0, 0)}},
        FilletCase{"Radius2To1",
                   3.0,
                   1.0,
                   {{9, 0, kB}, {10, 1}, {10, 5, kB}, {9, 6}, {1, 6, kB}, {0, 5}, {0, 1, kB}, {1, 0}},
                   {}},
        FilletCase{"LeftByTheirLimit", 1.0, 0.0, kFilleted, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- acute corners ---------------------------------------------------------------------------

// A 20 degree tip at the origin pointing left; the other two corners are 80 degrees.
const double kTan10 = std::tan(10.0 * kPi / 180.0);
// The sides rise and fall by about 1.763 over 10 units, which makes the x axis the bisector of the
// tip. The 80 degree corners are far above the angle limits tried below.
const std::vector<V> kTip = {{0, 0}, {10, -10 * kTan10}, {10, 10 * kTan10}};

struct AcuteCase {
    const char* name;
    const char* mode;
    double convexRadius;
    double acuteAngle;
    std::vector<V> expected;
    std::size_t listed;
};

class CornerRoundedPathAcute : public CornerRoundedPathTest, public ::testing::WithParamInterface<AcuteCase> {};

// The tip is 20 degrees wide: a limit of 30 takes it in and moves it 0.5 outward to (-0.5,0), a
// limit of 10 leaves it alone. The push is the same in each case, so the angle decides.
TEST_P(CornerRoundedPathAcute, PushesTheTipAlongItsBisector)
{
    const AcuteCase& c = GetParam();
    CPStrParams p = Params();
    p.lineCornerMode = c.mode;
    p.convexRadius = c.convexRadius;
    p.acuteAngle = c.acuteAngle;
    p.acutePush = 0.5;
    const Built b = Build(kTip, true, p);
    ASSERT_TRUE(b.made);
    ExpectVertices(b.verts, c.expected, kTol);
    EXPECT_EQ(b.corners.size(), c.listed);
}

// Pushing and listing are separate: mode P pushes the tip and lists nothing, while mode A with
// radius 0 pushes it and lists all three sharp corners.
INSTANTIATE_TEST_SUITE_P(
    Cases, CornerRoundedPathAcute,
    ::testing::Values(
        AcuteCase{"ModeP30", "P", 1.0, 30.0, {{-0.5, 0}, {10, -10 * kTan10}, {10, 10 * kTan10}}, 0},
        AcuteCase{"ModeP10", "P", 1.0, 10.0, kTip, 0},
        AcuteCase{"Radius0Lists30", "A", 0.0, 30.0, {{-0.5, 0}, {10, -10 * kTan10}, {10, 10 * kTan10}}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CornerRoundedPathTest, SlotEndsKeepTheirHalfCirclesAndMoveOut)
{
    CPStrParams p = Params();
    p.acuteAngle = 30.0;
    p.acutePush = 0.5;
    const Built b = Build({{0, 0}, {10, 0, 1.0}, {10, 2}, {0, 2, 1.0}}, true, p);
    ASSERT_TRUE(b.made);
    ExpectVertices(b.verts, {{-0.5, 0}, {10.5, 0, 1.0}, {10.5, 2}, {-0.5, 2, 1.0}}, kTol);
    EXPECT_TRUE(b.corners.empty());
}

// The arc of this D (radius 6.25) is not tangent to its sides; with its corners kept sharp by the
// threshold the arc still stands between two parallel lines and is lifted like a slot end.
TEST_F(CornerRoundedPathTest, DShapeWithSharpArcCornersIsLifted)
{
    CPStrParams p = Params();
    p.lineCornerMode = "P";
    // Chord 10 and bulge 0.5 give the radius as 10 * (1 + 0.25) / (4 * 0.5) = 6.25, below this
    // threshold of 7.
    p.arcRadiusThreshold = 7.0;
    p.acuteAngle = 30.0;
    p.acutePush = 0.5;
    const Built b = Build({{0, 0}, {6, 0, 0.5}, {6, 10}, {0, 10}}, true, p);
    ASSERT_TRUE(b.made);
    ExpectVertices(b.verts, {{0, 0}, {6.5, 0, 0.5}, {6.5, 10}, {0, 10}}, kTol);
    EXPECT_TRUE(b.corners.empty());
}

// ---- open polylines and wire paths -----------------------------------------------------------

TEST_F(CornerRoundedPathTest, OpenPolylineKeepsItsEndsAndEndJoints)
{
    // The joints (10,0) and (20,10) belong to the first and last segments and stay sharp; only
    // (10,10) lies between two inner segments. The path turns right there, so its arc has a
    // negative bulge.
    CPStrParams p = Params();
    const Built b = Build({{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}}, false, p);
    ASSERT_TRUE(b.made);
    EXPECT_FALSE(b.closed);
    ExpectVertices(b.verts, {{0, 0}, {10, 0}, {10, 9, -kB}, {11, 10}, {20, 10}, {20, 20}}, kTol);
}

// Closed only for the walk, the ends of an open polyline would meet through a segment it does
// not have, and (0,0) would look like a 26.6 degree tip.
TEST_F(CornerRoundedPathTest, OpenPolylineEndsAreNeverPushed)
{
    CPStrParams p = Params();
    p.acuteAngle = 30.0;
    p.acutePush = 0.5;
    // Both inner corners adjoin an end segment, so they stay sharp as well and the whole source
    // must come back unchanged although the convex radius is 1.
    const std::vector<V> source = {{0, 0}, {10, 0}, {10, 1}, {1, 0.5}};
    const Built b = Build(source, false, p);
    ASSERT_TRUE(b.made);
    EXPECT_FALSE(b.closed);
    ExpectVertices(b.verts, source, kTol);
}

// An open polyline needs three vertices after repeats are removed: three with one repeat give
// nothing, four with one repeat give a path.
TEST_F(CornerRoundedPathTest, TooFewVerticesGiveNothing)
{
    EXPECT_FALSE(Build({{0, 0}, {10, 0}}, false, Params()).made);
    // The repeated vertex goes first, leaving two.
    EXPECT_FALSE(Build({{0, 0}, {10, 0}, {10, 0}}, false, Params()).made);
    EXPECT_TRUE(Build({{0, 0}, {10, 0}, {10, 0}, {10, 10}}, false, Params()).made);
}

// Threading point (5,2), entry (5,0) in the middle of the bottom side of a 10 x 10 square.
const std::vector<V> kWirePath = {{5, 2}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}};

struct PathCase {
    const char* name;
    bool oil;
    const char* joints;
    std::vector<V> expected;
};

class CornerRoundedPathWirePaths : public CornerRoundedPathTest,
                                   public ::testing::WithParamInterface<PathCase> {};

TEST_P(CornerRoundedPathWirePaths, KeepThreadingPointAndEntry)
{
    const PathCase& c = GetParam();
    auto source = MakePolyline(kWirePath, false);
    if (c.oil) {
        // Group 1001 names the application and comes first, 1040 carries a real, and the final 0
        // ends the arguments. The list remains the caller's after setXData, so it is released
        // below.
        resbuf* data = acutBuildList(1001, "WIROIL", 1040, 0.4, 0);
        ASSERT_EQ(source->setXData(data), Acad::eOk);
        acutRelRb(data);
    }
    CPStrParams p = Params();
    p.leadInJoints = c.joints;
    const Built b = Build(source.get(), p);
    ASSERT_TRUE(b.made);
    EXPECT_FALSE(b.closed);
    ExpectVertices(b.verts, c.expected, kTol);
}

// The lead-in is copied, then four rounded corners give eight vertices from (9,0) to (1,0). The
// entry (5,0) stands twice at the end and both count in the comparison, so seven source vertices
// become twelve.
const std::vector<V> kPathRounded = {{5, 2}, {5, 0},  {9, 0, kB}, {10, 1}, {10, 9, kB}, {9, 10},
                                     {1, 10, kB}, {0, 9}, {0, 1, kB}, {1, 0},  {5, 0},      {5, 0}};
// Only (10,0) and (0,0), the far ends of the two sides that meet at the entry, stay sharp; the
// upper corners are rounded as before.
const std::vector<V> kPathSharpJoints = {{5, 2},       {5, 0}, {10, 0}, {10, 9, kB}, {9, 10},
                                         {1, 10, kB}, {0, 9}, {0, 0},  {5, 0},      {5, 0}};

// Joints N takes effect only together with the WIROIL data; either one alone gives the fully
// rounded path.
INSTANTIATE_TEST_SUITE_P(Cases, CornerRoundedPathWirePaths,
                         ::testing::Values(PathCase{"PlainPath", false, "Y", kPathRounded},
                                           PathCase{"NoOilJointsN", false, "N", kPathRounded},
                                           PathCase{"OilJointsY", true, "Y", kPathRounded},
                                           PathCase{"OilJointsN", true, "N", kPathSharpJoints}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- layers, widths, numbers -----------------------------------------------------------------

TEST_F(CornerRoundedPathTest, LayerRules)
{
    AddLayer("SRC");
    AddLayer("CUT");
    auto source = MakePolyline(kRect10x5);
    ASSERT_EQ(source->setLayer("SRC"), Acad::eOk);
    const std::string fresh = AcDbPolyline().layerName();
    struct Case {
        const char* layer;
        std::string expected;
    } cases[] = {{"BYLAYER_STRAKEN", "SRC"}, {"CUT", "CUT"}, {"NO_SUCH_LAYER", fresh}};
    for (const Case& c : cases) {
        CPStrParams p = Params();
        // BYLAYER_STRAKEN acts as a keyword that takes the source's layer. A layer found in the
        // drawing is used by name, and an unknown one leaves the new polyline on its starting
        // layer without failing the build.
        p.layer = c.layer;
        const Built b = Build(source.get(), p);
        ASSERT_TRUE(b.made) << c.layer;
        EXPECT_EQ(b.layer, c.expected) << c.layer;
    }
}

// Each rectangle corner gives two vertices, so source vertex k becomes output 2k and 2k+1. Corner
// 1 lands on 2 and 3, both with its start and end width; the other six stay at zero.
TEST_F(CornerRoundedPathTest, WidthsOfTheCornerGoToItsTangentPoints)
{
    std::vector<V> source = kRect10x5;
    source[1].startWidth = 0.2;
    source[1].endWidth = 0.3;
    const Built b = Build(source, true, Params());
    ASSERT_TRUE(b.made);
    ASSERT_EQ(b.verts.size(), 8u);
    for (std::size_t k = 0; k < b.verts.size(); ++k) {
        const bool ofCorner1 = k == 2 || k == 3;
        EXPECT_DOUBLE_EQ(b.verts[k].startWidth, ofCorner1 ? 0.2 : 0.0) << k;
        EXPECT_DOUBLE_EQ(b.verts[k].endWidth, ofCorner1 ? 0.3 : 0.0) << k;
    }
}

TEST_F(CornerRoundedPathTest, WirePathKeepsTheThreadingPointWidths)
{
    std::vector<V> source = kWirePath;
    source[0].startWidth = 0.25;
    source[0].endWidth = 0.5;
    const Built b = Build(source, false, Params());
    ASSERT_TRUE(b.made);
    ASSERT_FALSE(b.verts.empty());
    EXPECT_DOUBLE_EQ(b.verts[0].startWidth, 0.25);
    EXPECT_DOUBLE_EQ(b.verts[0].endWidth, 0.5);
}

TEST_F(CornerRoundedPathTest, NonFiniteResultsGiveNothing)
{
    CPStrParams p = Params();
    p.convexRadius = kNaN;
    EXPECT_FALSE(Build(kRect10x5, true, p).made);

    // New parameters drop the NaN. Mode P takes the radius out of play, so the infinite push at
    // the 20 degree tip is what makes a coordinate unusable.
    p = Params();
    p.lineCornerMode = "P";
    p.acuteAngle = 30.0;
    p.acutePush = kInf;
    EXPECT_FALSE(Build(kTip, true, p).made);
}

// An infinite radius is a tangent distance too long for every side: half the shorter one.
TEST_F(CornerRoundedPathTest, InfiniteRadiusTakesHalfTheShorterSide)
{
    CPStrParams p = Params();
    p.convexRadius = kInf;
    const Built b = Build({{0, 0}, {10, 0}, {10, 1}, {0, 1}}, true, p);
    ASSERT_TRUE(b.made);
    ExpectVertices(b.verts,
                   {{0, 0.5, kB}, {0.5, 0}, {9.5, 0, kB}, {10, 0.5}, {10, 0.5, kB}, {9.5, 1}, {0.5, 1, kB}, {0, 0.5}},
                   kTol);
}

}  // namespace

namespace {

// Degenerate outlines are copied as they are, closed as they came.
TEST_F(CornerRoundedPathTest, DegenerateClosedOutlinesAreCopied)
{
    // None of these has a corner to round: a single vertex, no straight side, or no area. Closed
    // outlines of one or two vertices are still built, unlike the open two-vertex polyline that
    // gives nothing.
    const std::vector<std::vector<V>> cases = {
        {{3, 4}},
        {{0, 0, 1.0}, {10, 0, 1.0}},                 // a circle of two half circles
        {{0, 0}, {5, 0}, {10, 0}},                   // folded back on one line
        {{0, 0}, {10, 0}, {10, 0}, {10, 0}, {0, 0}},  // repeats, down to a back-and-forth
    };
    for (const auto& source : cases) {
        const Built b = Build(source, true, Params());
        ASSERT_TRUE(b.made) << Describe(source);
        EXPECT_TRUE(b.closed);
        std::vector<V> expected;
        // Drops a vertex that equals its successor, so the last of a run survives. The bound on k
        // + 1 spares the final vertex: in the last case indexes 1 and 2 go and index 4 stays
        // although it equals vertex 0, leaving (0,0), (10,0), (0,0).
        for (std::size_t k = 0; k < source.size(); ++k)
            if (source.size() == 1 || !(source[k].x == source[(k + 1) % source.size()].x &&
                                        source[k].y == source[(k + 1) % source.size()].y && k + 1 < source.size()))
                expected.push_back(source[k]);
        ExpectVertices(b.verts, expected, kTol);
        EXPECT_TRUE(b.corners.empty()) << Describe(source);
    }
}

}  // namespace
