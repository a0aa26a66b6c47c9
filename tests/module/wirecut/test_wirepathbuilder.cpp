// The wire-path builder against a test drawing: vertex entries, lead-in entries with their
// pulls, split arcs, oil holes, extended data, erasing the source, and bad numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/containment.h"
#include "drawing_fixture.h"
#include "host/database.h"
#include "host/runtime.h"
#include "host/session.h"
#include "wirecut/wirepathbuilder.h"

namespace {

using namespace kvtest;

constexpr double kPi = 3.141592653589793;
constexpr double kTol = 1e-9;
const double kT8 = std::tan(kPi / 8);
// Half of the default oil hole's arc. With height 0.4 and half width 0.6 the circle has radius
// (0.36 + 0.16) / 0.8 = 0.65, so its centre lies 0.25 inside the edge and each half sweeps
// atan2(0.6, 0.25). A bulge is the tangent of a quarter of the sweep, here about 0.303.
const double kOilBulge = std::tan(2.0 * std::atan2(0.6, 0.25) / 8.0);

// Both squares start at the origin and differ only in the order of the vertices, so the same
// cut-in point picks vertex 0 in each.
const std::vector<V> kCcwSquare = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
const std::vector<V> kCwSquare = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
// Counter-clockwise half disc of radius 5: the diameter, then the arc over the top.
const std::vector<V> kHalfDisc = {{-5, 0, 0}, {5, 0, 1.0}};
// Counter-clockwise 10 x 1 strip: a lead-in placed 3 inside crosses the far edge.
const std::vector<V> kThinRect = {{0, 0, 0}, {10, 0, 0}, {10, 1, 0}, {0, 1, 0}};

AcGePoint3d P(double x, double y) { return AcGePoint3d(x, y, 0.0); }

// Plain settings: mode 0, lead length 3, nothing moved or shifted, inside, counter-clockwise.
CWirePathParams Params(const AcGePoint3d& thread, const AcGePoint3d& cutIn, double direction = 1.0)
{
    CWirePathParams p;
    // How the two points lie to each other matters: when they coincide on an edge, the builder
    // places the thread point itself, starting from the lead length; otherwise the given point is
    // kept unless the move flag is set.
    p.threadPoint = thread;
    p.cutInPoint = cutIn;
    p.leadLength = 3.0;
    p.mode = 0;
    // The oil sizes are the ones behind kOilBulge and the 4.4, 5.6 and -0.4 in the expected paths,
    // so they must change together. Mode 0 ignores them.
    p.oilHeight = 0.4;
    p.oilWidth = 1.2;
    p.entryFraction = 0.25;
    p.moveThreadPoint = "N";
    p.layer = "";
    p.eraseFlag = "N";
    p.side = "I";
    p.shiftEntry = "N";
    p.direction = direction;
    p.arcLeadFlag = "N";
    return p;
}

class PathBuilderTest : public DrawingTest {
protected:
    int Orientation(AcDbObjectId id)
    {
        AcDbPolyline* pl = nullptr;
        EXPECT_EQ(acdbOpenObject(pl, id, AcDb::kForRead), Acad::eOk);
        // -9 matches neither digit, so an entity that can't be opened fails the comparison as
        // well.
        if (pl == nullptr) return -9;
        const int o = GetPolylineDirection(pl);
        pl->close();
        return o;
    }

    // Builds a path; the null id when none was made.
    AcDbObjectId Build(AcDbObjectId contour, const CWirePathParams& params)
    {
        // Starts null, and the builder leaves it alone when it makes no path, so null is the
        // failure answer.
        AcDbObjectId path;
        BuildLeadInWirePath(contour, params, path);
        return path;
    }
};

// ---- vertex entries ---------------------------------------------------------------------------

struct VertexEntryCase {
    const char* name;
    std::vector<V> contour;
    double direction;
    std::vector<V> expected;
    // The text expected in WIRDIR; its first character less '0' is also the orientation expected
    // of the finished path.
    const char* digit;
};

class PathBuilderVertexEntry : public PathBuilderTest, public ::testing::WithParamInterface<VertexEntryCase> {};

TEST_P(PathBuilderVertexEntry, WalksFromTheCornerInTheRequestedDirection)
{
    const VertexEntryCase& c = GetParam();
    const AcDbObjectId contour = AddPolyline(c.contour);
    // The cut-in point is about 0.036 from the corner, close enough in mode 0 to enter at the
    // vertex, so the path runs through exactly (0, 0) and not through the point given.
    const AcDbObjectId path = Build(contour, Params(P(5, 5), P(0.03, 0.02), c.direction));
    ASSERT_FALSE(path.isNull());
    // Preset to the wrong answer so that Read has to write it. The path stays an open polyline
    // that comes back to the corner: the lead-in is its first segment and the corner appears
    // twice.
    bool closed = true;
    ExpectVertices(Read(path, &closed), c.expected, kTol);
    EXPECT_FALSE(closed);
    EXPECT_EQ(XDataItems(path, "WIRDIR"),
              (std::vector<std::string>{"1001:WIRDIR", "1002:{", std::string("1000:") + c.digit, "1042:0", "1000:0",
                                        "1002:}"}));
    EXPECT_TRUE(XDataItems(path, "WIROIL").empty());
    // The digit is the path loop's own orientation.
    EXPECT_EQ(Orientation(path), c.digit[0] - '0');
    // A straight segment walked backwards keeps a plain zero bulge, which DXF writes as 0.0.
    for (const V& v : Read(path)) {
        if (v.bulge == 0.0) {
            EXPECT_FALSE(std::signbit(v.bulge));
        }
    }
}

// The clockwise square walked forward visits the corners in the order of the counter-clockwise one
// walked backward, so two lists serve both contours.
const std::vector<V> kCcwForward = {{5, 5, 0}, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
const std::vector<V> kCcwBackward = {{5, 5, 0}, {0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}};

// The rows fit a plain comparison of the direction with 0: NaN is unequal to 0 and goes
// counter-clockwise, while -0.0 equals 0 and goes clockwise. The row names become part of the test
// names, where gtest allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, PathBuilderVertexEntry,
    ::testing::Values(VertexEntryCase{"CcwDirection1Forward", kCcwSquare, 1.0, kCcwForward, "1"},
                      VertexEntryCase{"CcwDirection0Backward", kCcwSquare, 0.0, kCcwBackward, "0"},
                      VertexEntryCase{"CwDirection0Forward", kCwSquare, 0.0, kCcwBackward, "0"},
                      VertexEntryCase{"CwDirection1Backward", kCwSquare, 1.0, kCcwForward, "1"},
                      // Any direction but 0 is counter-clockwise, for the walk and the digit alike.
                      VertexEntryCase{"CwDirection2", kCwSquare, 2.0, kCcwForward, "1"},
                      VertexEntryCase{"CwDirectionMinus1", kCwSquare, -1.0, kCcwForward, "1"},
                      VertexEntryCase{"CcwDirection2", kCcwSquare, 2.0, kCcwForward, "1"},
                      VertexEntryCase{"CcwDirectionNaN", kCcwSquare, std::nan(""), kCcwForward, "1"},
                      VertexEntryCase{"CcwDirectionMinusZero", kCcwSquare, -0.0, kCcwBackward, "0"}),
    [](const ::testing::TestParamInfo<VertexEntryCase>& info) { return std::string(info.param.name); });

TEST_F(PathBuilderTest, BackwardWalkNegatesTheArcOnTheVertexWhereItEnds)
{
    // A bulge belongs to the vertex where its segment starts. The arc is stored on (5, 0); walked
    // backward it starts at (-5, 0), so the value moves there and changes sign, and (5, 0) gets
    // the diameter's 0.
    const AcDbObjectId disc = AddPolyline(kHalfDisc);
    ExpectVertices(Read(Build(disc, Params(P(0, 2), P(-4.98, 0.01), 0.0))),
                   {{0, 2, 0}, {-5, 0, -1.0}, {5, 0, 0}, {-5, 0, 0}}, kTol);
    ExpectVertices(Read(Build(disc, Params(P(0, 2), P(-4.98, 0.01), 1.0))),
                   {{0, 2, 0}, {-5, 0, 0}, {5, 0, 1.0}, {-5, 0, 0}}, kTol);
}

TEST_F(PathBuilderTest, OilModeEntersAtAVertexWithinHalfTheOilWidth)
{
    const AcDbObjectId contour = AddPolyline(kCcwSquare);
    // Half the width is 0.6 and the cut-in point lies about 0.51 from the corner, so mode 1 enters
    // at the vertex, and WIROIL records height 0 since there is no hole.
    CWirePathParams p = Params(P(5, 5), P(0.5, 0.1));
    p.mode = 1;
    const AcDbObjectId path = Build(contour, p);
    ExpectVertices(Read(path), kCcwForward, kTol);
    EXPECT_EQ(XDataItems(path, "WIROIL"),
              (std::vector<std::string>{"1001:WIROIL", "1002:{", "1003:1", "1040:0", "1042:0", "1002:}"}));

    // Farther than half the width: an oil-hole lead-in with the real height.
    p.cutInPoint = P(0.7, 0.0);
    const AcDbObjectId oil = Build(contour, p);
    // An oil path has five vertices beyond the contour's own: the thread point, the apex, the foot
    // of the hole ahead, the foot behind and the apex again.
    EXPECT_EQ(Read(oil).size(), 4u + 5u);
    EXPECT_EQ(XDataItems(oil, "WIROIL"),
              (std::vector<std::string>{"1001:WIROIL", "1002:{", "1003:1", "1040:0.4", "1042:0", "1002:}"}));
}

TEST_F(PathBuilderTest, VertexEntryWithTheThreadPointOnTheCutInPointShowsTheMessage)
{
    const AcDbObjectId contour = AddPolyline(kCcwSquare);
    cadhost::takePrinted();
    AcDbObjectId path;
    // Two equal points define no direction, and at a vertex the builder does not place the thread
    // point itself as it does on an edge.
    BuildLeadInWirePath(contour, Params(P(0.03, 0.02), P(0.03, 0.02)), path);
    EXPECT_TRUE(path.isNull());
    EXPECT_NE(cadhost::takePrinted().find("Can't calculate start cut angle"), std::string::npos);
    EXPECT_EQ(ModelSpaceCount(), 1);
}

struct PullCase {
    const char* name;
    AcGePoint3d thread;
    double lead;
    AcGePoint3d expected;
};

class PathBuilderVertexPull : public PathBuilderTest, public ::testing::WithParamInterface<PullCase> {};

TEST_P(PathBuilderVertexPull, MovesTheThreadPointTowardTheCorner)
{
    const PullCase& c = GetParam();
    const AcDbObjectId contour = AddPolyline(kCcwSquare);
    CWirePathParams p = Params(c.thread, P(0.01, 0.01));
    p.leadLength = c.lead;
    p.moveThreadPoint = "Y";
    const std::vector<V> path = Read(Build(contour, p));
    ASSERT_EQ(path.size(), 6u);
    EXPECT_NEAR(path[0].x, c.expected.x, kTol);
    EXPECT_NEAR(path[0].y, c.expected.y, kTol);
}

// The corner is the origin, so each expected point is a multiple of the thread point: 3 / 10 of
// (-6, -8) is (-1.8, -2.4), and half of the crossing (10, 5) is (5, 2.5), although (8, 4) is only
// about 8.94 away against a lead length of 20.
INSTANTIATE_TEST_SUITE_P(
    Table, PathBuilderVertexPull,
    ::testing::Values(
        // 10 away outside, nothing crossed within 6: ends at the lead length on the same ray.
        PullCase{"ToLeadLength", P(-6, -8), 3.0, P(-1.8, -2.4)},
        // Within the lead length, but the probe meets the far edge at (10,5): half way to it.
        PullCase{"ToHalfTheCrossing", P(8, 4), 20.0, P(5, 2.5)}),
    [](const ::testing::TestParamInfo<PullCase>& info) { return std::string(info.param.name); });

TEST_F(PathBuilderTest, MoveFlagIsExactlyUpperCaseYForTheVertexPull)
{
    const AcDbObjectId contour = AddPolyline(kCcwSquare);
    CWirePathParams p = Params(P(-6, -8), P(0.01, 0.01));
    // Lower case leaves the thread point 10 away, although the erase flag takes either case.
    p.moveThreadPoint = "y";
    const std::vector<V> path = Read(Build(contour, p));
    ASSERT_FALSE(path.empty());
    EXPECT_NEAR(path[0].x, -6.0, kTol);
    EXPECT_NEAR(path[0].y, -8.0, kTol);
}

// ---- lead-in entries --------------------------------------------------------------------------

TEST_F(PathBuilderTest, ThinRectanglePullsTheProbeToHalfTheCrossing)
{
    const AcDbObjectId strip = AddPolyline(kThinRect);
    // Placed 3 inside, the lead-in would cross the far edge 1.0 from the entry.
    const AcDbObjectId path = Build(strip, Params(P(5, 0), P(5, 0)));
    ExpectVertices(Read(path), {{5, 0.5, 0}, {5, 0, 0}, {10, 0, 0}, {10, 1, 0}, {0, 1, 0}, {0, 0, 0}, {5, 0, 0}}, kTol);
}

TEST_F(PathBuilderTest, ClearanceTriesPullTheThreadPointOffANearEdge)
{
    const AcDbObjectId contour = AddPolyline(kCcwSquare);
    // (1,3) has the left edge within two thirds of 3; the tries 5 and then 1 bring it to (1,1).
    const std::vector<V> path = Read(Build(contour, Params(P(1, 0), P(1, 0))));
    // An entry inside an edge gives three vertices beyond the contour's: the thread point, and the
    // entry at both ends of the loop.
    ASSERT_EQ(path.size(), 7u);
    EXPECT_NEAR(path[0].x, 1.0, kTol);
    EXPECT_NEAR(path[0].y, 1.0, kTol);
}

TEST_F(PathBuilderTest, MoveFlagPullsAnOffContourThreadPoint)
{
    const AcDbObjectId contour = AddPolyline(kCcwSquare);
    // From 10 outside, the point comes in along its own ray to 3 below the edge; the contour is
    // not crossed on the way.
    CWirePathParams p = Params(P(5, -10), P(5, 0));
    p.moveThreadPoint = "Y";
    // First to the lead length by the lead-in builder.
    std::vector<V> path = Read(Build(contour, p));
    ASSERT_EQ(path.size(), 7u);
    EXPECT_NEAR(path[0].x, 5.0, kTol);
    EXPECT_NEAR(path[0].y, -3.0, kTol);

    // Across the far edge (10 from the entry): half way to it.
    p.threadPoint = P(5, 20);
    // Longer than the 20 between the points, so the lead length alone would not shorten anything
    // and the crossing at (5, 10) decides.
    p.leadLength = 30.0;
    path = Read(Build(contour, p));
    ASSERT_EQ(path.size(), 7u);
    EXPECT_NEAR(path[0].x, 5.0, kTol);
    EXPECT_NEAR(path[0].y, 5.0, kTol);
}

TEST_F(PathBuilderTest, Mode2NeverEntersAtAVertex)
{
    // 0.04 from the corner is a vertex entry in mode 0; mode 2 builds its (narrow) oil hole there.
    const AcDbObjectId contour = AddPolyline(kCcwSquare);
    CWirePathParams p = Params(P(5, 5), P(0.04, 0.0));
    p.mode = 2;
    // The narrow hole spans x = 0.03 to 0.05 and so does not reach the corner; the default width
    // would run past it.
    p.oilWidth = 0.02;
    const AcDbObjectId path = Build(contour, p);
    const std::vector<V> verts = Read(path);
    ASSERT_EQ(verts.size(), 4u + 5u);
    EXPECT_NEAR(verts[2].x, 0.05, kTol);
    EXPECT_NEAR(verts[7].x, 0.03, kTol);
    EXPECT_EQ(XDataItems(path, "WIROIL")[3], "1040:0.4");

    // The same point and sizes in mode 0 give the six vertices of a vertex entry, so the
    // difference above comes from the mode alone.
    p.mode = 0;
    EXPECT_EQ(Read(Build(contour, p)).size(), 6u);
}

TEST_F(PathBuilderTest, ThreadPointOffTheContourIsNotPulledWithoutTheFlag)
{
    const AcDbObjectId contour = AddPolyline(kCcwSquare);
    // This point is 9.5 from the entry and 0.5 from the far edge, beyond the lead length and with
    // that edge well within the clearance radius, yet it comes out unchanged.
    const std::vector<V> path = Read(Build(contour, Params(P(5, 9.5), P(5, 0))));
    ExpectVertices(path, {{5, 9.5, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {5, 0, 0}}, kTol);
}

struct SplitCase {
    const char* name;
    double direction;
    std::vector<V> expected;
};

class PathBuilderSplitArc : public PathBuilderTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(PathBuilderSplitArc, HalvesTheArcAtTheMiddle)
{
    const SplitCase& c = GetParam();
    const AcDbObjectId disc = AddPolyline(kHalfDisc);
    // The points coincide, so the thread point is placed 2 inside the arc, from (0, 5) to (0, 3).
    CWirePathParams p = Params(P(0, 5), P(0, 5), c.direction);
    p.shiftEntry = "Y";
    // With the shift on, 0.5 puts the entry in the middle of the arc, which splits there into two
    // quarter turns of bulge kT8, negated when walked backward.
    p.entryFraction = 0.5;
    p.leadLength = 2.0;
    const AcDbObjectId path = Build(disc, p);
    ExpectVertices(Read(path), c.expected, kTol);
    // The cast works because this table holds only directions 0 and 1; a 2 would have to compare
    // with 1.
    EXPECT_EQ(Orientation(path), static_cast<int>(c.direction));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PathBuilderSplitArc,
    ::testing::Values(SplitCase{"Forward", 1.0, {{0, 3, 0}, {0, 5, kT8}, {-5, 0, 0}, {5, 0, kT8}, {0, 5, 0}}},
                      SplitCase{"Backward", 0.0, {{0, 3, 0}, {0, 5, -kT8}, {5, 0, 0}, {-5, 0, -kT8}, {0, 5, 0}}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

struct OilPathCase {
    const char* name;
    double direction;
    std::vector<V> expected;
    const char* digit;
};

class PathBuilderOilPath : public PathBuilderTest, public ::testing::WithParamInterface<OilPathCase> {};

TEST_P(PathBuilderOilPath, WritesTheHoleIntoThePathAndTheHeightIntoWiroil)
{
    const OilPathCase& c = GetParam();
    const AcDbObjectId contour = AddPolyline(kCcwSquare);
    CWirePathParams p = Params(P(5, 5), P(5, 0), c.direction);
    p.mode = 2;
    const AcDbObjectId path = Build(contour, p);
    ExpectVertices(Read(path), c.expected, kTol);
    EXPECT_EQ(XDataItems(path, "WIROIL"),
              (std::vector<std::string>{"1001:WIROIL", "1002:{", std::string("1003:") + c.digit, "1040:0.4", "1042:0",
                                        "1002:}"}));
    EXPECT_EQ(XDataItems(path, "WIRDIR")[2], std::string("1000:") + c.digit);
    EXPECT_EQ(Orientation(path), c.digit[0] - '0');
}

// The hole's chord of 1.2 is centred on x = 5, so its feet are at 4.4 and 5.6, and the apex lies
// 0.4 outside the edge. The chord itself is not cut: the path goes from the apex to one foot,
// round the square to the other, and back to the apex.
const std::vector<V> kOilForward = {{5, 5, 0},  {5, -0.4, kOilBulge}, {5.6, 0, 0},          {10, 0, 0}, {10, 10, 0},
                                    {0, 10, 0}, {0, 0, 0},            {4.4, 0, kOilBulge}, {5, -0.4, 0}};

INSTANTIATE_TEST_SUITE_P(
    Table, PathBuilderOilPath,
    ::testing::Values(OilPathCase{"Forward", 1.0, kOilForward, "1"},
                      OilPathCase{"Backward",
                                  0.0,
                                  {{5, 5, 0},
                                   {5, -0.4, -kOilBulge},
                                   {4.4, 0, 0},
                                   {0, 0, 0},
                                   {0, 10, 0},
                                   {10, 10, 0},
                                   {10, 0, 0},
                                   {5.6, 0, -kOilBulge},
                                   {5, -0.4, 0}},
                                  "0"},
                      // Lead-ins, walk and digit all take 2 as 1.
                      OilPathCase{"Direction2", 2.0, kOilForward, "1"},
                      OilPathCase{"DirectionMinus1", -1.0, kOilForward, "1"}),
    [](const ::testing::TestParamInfo<OilPathCase>& info) { return std::string(info.param.name); });

TEST_F(PathBuilderTest, ArcOilHolePathClosesOnTheApex)
{
    const AcDbObjectId disc = AddPolyline(kHalfDisc);
    for (double direction : {0.0, 1.0}) {
        CWirePathParams p = Params(P(0, 2), P(0, 5), direction);
        p.mode = 2;
        const std::vector<V> path = Read(Build(disc, p));
        ASSERT_EQ(path.size(), 2u + 5u) << direction;
        EXPECT_NEAR(path[1].x, path.back().x, kTol);
        EXPECT_NEAR(path[1].y, path.back().y, kTol);
        for (const V& v : path) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.bulge));
        // The split arc's two pieces and the chord together sweep the half turn.
        const V& q = path[path.size() - 3];
        // Of the seven vertices, index 2 is the foot ahead and index 4 the last disc corner, and
        // their bulges carry the two arc pieces. With half width 0.6 on radius 5 the chord takes
        // about 0.241 of the half turn, leaving about 2.901 for the pieces.
        const V& chordAhead = path[2];
        // The backward walk has negative bulges, so the sweep is summed from absolute values.
        const double swept = 4.0 * (std::atan(std::fabs(chordAhead.bulge)) + std::atan(std::fabs(q.bulge)));
        const double chord = 2.0 * std::asin(0.6 / 5.0);
        EXPECT_NEAR(swept + chord, kPi, 1e-9) << direction;
    }
}

TEST_F(PathBuilderTest, OilWidthWiderThanTheEntryArcMakesNoPath)
{
    const AcDbObjectId disc = AddPolyline(kHalfDisc);
    CWirePathParams p = Params(P(0, 2), P(0, 5));
    p.mode = 2;
    // Wider than the disc's diameter of 10, so no chord of that length fits the arc.
    p.oilWidth = 11.0;
    AcDbObjectId path;
    BuildLeadInWirePath(disc, p, path);
    EXPECT_TRUE(path.isNull());
    EXPECT_EQ(ModelSpaceCount(), 1);
    AcGePoint3d t(7, 7, 7), e(7, 7, 7);
    EXPECT_FALSE(ComputeWirePathEntry(disc, p, t, e));
    EXPECT_EQ(t, AcGePoint3d(7, 7, 7));
}

TEST_F(PathBuilderTest, OilHoleNearACornerInMode2MakesNoPath)
{
    // Mode 2 never enters at the corner, and its chord would run past it.
    const AcDbObjectId contour = AddPolyline(kCcwSquare);
    CWirePathParams p = Params(P(5, 5), P(0.5, 0.0));
    // The default width of 1.2 about x = 0.5 would put a foot at x = -0.1, beyond the corner; in
    // mode 1 this point is within half the width and would be a vertex entry.
    p.mode = 2;
    EXPECT_TRUE(Build(contour, p).isNull());
    EXPECT_EQ(ModelSpaceCount(), 1);
}

// ---- the new entity and its source ------------------------------------------------------------

TEST_F(PathBuilderTest, PathTakesTheLayerAndDefaultWidths)
{
    AddLayer("WIR");
    const AcDbObjectId contour = AddPolyline(kCcwSquare);
    CWirePathParams p = Params(P(5, 5), P(5, 0));
    p.layer = "WIR";
    const AcDbObjectId path = Build(contour, p);
    AcDbPolyline* pl = nullptr;
    ASSERT_EQ(acdbOpenObject(pl, path, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(pl->layerName(), "WIR");
    EXPECT_EQ(pl->elevation(), 0.0);
    double width = -1.0;
    EXPECT_EQ(pl->getConstantWidth(width), Acad::eOk);
    EXPECT_EQ(width, 0.0);
    pl->close();
}

struct EraseCase {
    const char* flag;
    bool erased;
};

class PathBuilderErase : public PathBuilderTest, public ::testing::WithParamInterface<EraseCase> {};

TEST_P(PathBuilderErase, ErasesOnYesInAnyCase)
{
    const AcDbObjectId contour = AddPolyline(kCcwSquare);
    CWirePathParams p = Params(P(5, 5), P(5, 0));
    p.eraseFlag = GetParam().flag;
    ASSERT_FALSE(Build(contour, p).isNull());
    EXPECT_EQ(contour.isErased(), GetParam().erased);
}

// The match is on the whole word, so YESS does not erase. The rows have no names, so gtest numbers
// them.
INSTANTIATE_TEST_SUITE_P(Table, PathBuilderErase,
                         ::testing::Values(EraseCase{"yes", true}, EraseCase{"YES", true}, EraseCase{"y", true},
                                           EraseCase{"Y", true}, EraseCase{"N", false}, EraseCase{"", false},
                                           EraseCase{"YESS", false}));

TEST_F(PathBuilderTest, NoPathLeavesTheSourceAndThePathIdAlone)
{
    const AcDbObjectId contour = AddPolyline(kCcwSquare);
    CWirePathParams p = Params(P(5, 5), P(5, 3));  // on no segment
    // Set to show that asking for the erase is not enough: without a path the contour stays.
    p.eraseFlag = "Y";
    AcDbObjectId path = contour;  // a preset that must survive
    BuildLeadInWirePath(contour, p, path);
    EXPECT_EQ(path, contour);
    EXPECT_FALSE(contour.isErased());
    EXPECT_EQ(ModelSpaceCount(), 1);
}

TEST_F(PathBuilderTest, ContoursThatAreNoUsableLoopMakeNoPath)
{
    const AcDbObjectId line = Add(new AcDbLine(P(0, 0), P(10, 0)));
    const AcDbObjectId open = AddPolyline({{0, 0, 0}, {10, 0, 0}}, false);
    for (AcDbObjectId id : {line, open}) {
        AcDbObjectId path;
        BuildLeadInWirePath(id, Params(P(5, 5), P(5, 0)), path);
        EXPECT_TRUE(path.isNull());
        AcGePoint3d t, e;
        EXPECT_FALSE(ComputeWirePathEntry(id, Params(P(5, 5), P(5, 0)), t, e));
    }
    EXPECT_EQ(ModelSpaceCount(), 2);
}

// ---- numbers from outside ---------------------------------------------------------------------

struct BadNumberCase {
    const char* name;
    std::function<void(CWirePathParams&)> change;
    bool pathExpected;
};

class PathBuilderBadNumbers : public PathBuilderTest, public ::testing::WithParamInterface<BadNumberCase> {};

TEST_P(PathBuilderBadNumbers, GiveNoPathOrAFiniteOne)
{
    const BadNumberCase& c = GetParam();
    const AcDbObjectId contour = AddPolyline(kCcwSquare);
    // These points lie apart, so the thread point is not placed by the lead length; the rows with
    // a bad lead length are still expected to give no path.
    CWirePathParams p = Params(P(5, 5), P(5, 0));
    c.change(p);
    const AcDbObjectId path = Build(contour, p);
    EXPECT_EQ(!path.isNull(), c.pathExpected);
    if (!path.isNull()) {
        for (const V& v : Read(path)) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.bulge));
    } else {
        EXPECT_EQ(ModelSpaceCount(), 1);
    }
}

const double kNaN = std::nan("");

// Numbers that the settings leave out of play do no harm: the oil sizes in mode 0 and the fraction
// without the shift flag. The direction may even be infinite, as only its being 0 matters, and the
// largest int still gives a path as mode.
INSTANTIATE_TEST_SUITE_P(
    Table, PathBuilderBadNumbers,
    ::testing::Values(
        BadNumberCase{"LeadLengthNaN", [](CWirePathParams& p) { p.leadLength = kNaN; }, false},
        BadNumberCase{"LeadLengthInfinite", [](CWirePathParams& p) { p.leadLength = HUGE_VAL; }, false},
        BadNumberCase{"LeadLengthNegative", [](CWirePathParams& p) { p.leadLength = -3.0; }, false},
        BadNumberCase{"LeadLengthHuge", [](CWirePathParams& p) { p.leadLength = 1e300; }, false},
        BadNumberCase{"LeadLengthLargeButUsable",
                      [](CWirePathParams& p) {
                          p.leadLength = 1e9;
                          // With the points together the lead length really places the thread
                          // point, so 1e9 goes through the geometry before the path comes out
                          // finite.
                          p.threadPoint = p.cutInPoint;
                      },
                      true},
        BadNumberCase{"ThreadPointNaN", [](CWirePathParams& p) { p.threadPoint.x = kNaN; }, false},
        BadNumberCase{"CutInPointInfinite", [](CWirePathParams& p) { p.cutInPoint.y = -HUGE_VAL; }, false},
        BadNumberCase{"ThreadPointHuge", [](CWirePathParams& p) { p.threadPoint.x = 1e200; }, false},
        BadNumberCase{"OilWidthNaN",
                      [](CWirePathParams& p) {
                          p.mode = 2;
                          p.oilWidth = kNaN;
                      },
                      false},
        BadNumberCase{"OilWidthNegative",
                      [](CWirePathParams& p) {
                          p.mode = 1;
                          p.oilWidth = -1.2;
                      },
                      false},
        BadNumberCase{"OilHeightNegative",
                      [](CWirePathParams& p) {
                          p.mode = 2;
                          p.oilHeight = -0.4;
                      },
                      false},
        BadNumberCase{"OilHeightHuge",
                      [](CWirePathParams& p) {
                          p.mode = 2;
                          p.oilHeight = 1e300;
                      },
                      false},
        // Mode 0 takes the oil sizes as 0, whatever they hold.
        BadNumberCase{"OilSizesIgnoredInMode0",
                      [](CWirePathParams& p) {
                          p.oilWidth = kNaN;
                          p.oilHeight = -HUGE_VAL;
                      },
                      true},
        BadNumberCase{"FractionHuge",
                      [](CWirePathParams& p) {
                          p.threadPoint = p.cutInPoint;
                          // The fraction counts only with this flag; a NaN without it still gives
                          // a path, as a later row shows.
                          p.shiftEntry = "Y";
                          p.entryFraction = 1e300;
                      },
                      false},
        BadNumberCase{"FractionNaN",
                      [](CWirePathParams& p) {
                          p.threadPoint = p.cutInPoint;
                          p.shiftEntry = "Y";
                          p.entryFraction = kNaN;
                      },
                      false},
        BadNumberCase{"FractionNaNWithoutShift", [](CWirePathParams& p) { p.entryFraction = kNaN; }, true},
        BadNumberCase{"ModeHuge", [](CWirePathParams& p) { p.mode = 2147483647; }, true},
        BadNumberCase{"DirectionInfinite", [](CWirePathParams& p) { p.direction = -HUGE_VAL; }, true}),
    [](const ::testing::TestParamInfo<BadNumberCase>& info) { return std::string(info.param.name); });

TEST_F(PathBuilderTest, HugeFractionOnAnArcMakesNoPathAndDoesNotHang)
{
    const AcDbObjectId disc = AddPolyline(kHalfDisc);
    CWirePathParams p = Params(P(0, 5), P(0, 5));
    p.shiftEntry = "Y";
    // The table above tries the fraction on a straight edge; here it falls on an arc, with the
    // sign reversed. A hang would show as a test that never ends, not as a failed check.
    p.entryFraction = -1e300;
    EXPECT_TRUE(Build(disc, p).isNull());
}

// ---- measuring without building ---------------------------------------------------------------

TEST_F(PathBuilderTest, ComputeWirePathEntryAnswersTheFirstTwoVerticesAndBuildsNothing)
{
    const AcDbObjectId strip = AddPolyline(kThinRect);
    AcGePoint3d t, e;
    ASSERT_TRUE(ComputeWirePathEntry(strip, Params(P(5, 0), P(5, 0)), t, e));
    EXPECT_NEAR(t.x, 5.0, kTol);
    EXPECT_NEAR(t.y, 0.5, kTol);
    EXPECT_EQ(e, P(5, 0));

    // With an oil hole the second vertex is the apex.
    const AcDbObjectId square = AddPolyline(kCcwSquare);
    CWirePathParams oil = Params(P(5, 5), P(5, 0));
    oil.mode = 2;
    ASSERT_TRUE(ComputeWirePathEntry(square, oil, t, e));
    EXPECT_EQ(t, P(5, 5));
    EXPECT_NEAR(e.y, -0.4, kTol);
    EXPECT_EQ(ModelSpaceCount(), 2);
    EXPECT_TRUE(XDataItems(square, "WIRDIR").empty());
}

TEST_F(PathBuilderTest, ComputeWirePathEntryShowsTheMessageAndWritesNothing)
{
    const AcDbObjectId square = AddPolyline(kCcwSquare);
    cadhost::takePrinted();
    AcGePoint3d t(1, 2, 3), e(4, 5, 6);
    // 0.01 from the corner makes this a vertex entry, where equal points give no direction; the
    // preset outputs then have to survive.
    EXPECT_FALSE(ComputeWirePathEntry(square, Params(P(0, 0.01), P(0, 0.01)), t, e));
    EXPECT_NE(cadhost::takePrinted().find("Can't calculate start cut angle"), std::string::npos);
    EXPECT_EQ(t, AcGePoint3d(1, 2, 3));
    EXPECT_EQ(e, AcGePoint3d(4, 5, 6));
}

// ---- clearance --------------------------------------------------------------------------------

struct ClearCase {
    AcGePoint3d thread;
    AcGePoint3d point;
    bool clear;
};

class PathBuilderClearance : public PathBuilderTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(PathBuilderClearance, CircleOfTwoThirdsTheDistance)
{
    // Kept outside the drawing and owned here, as the clearance check takes a plain pointer.
    auto pl = std::make_unique<AcDbPolyline>();
    for (const V& v : kCcwSquare) pl->addVertexAt(pl->numVerts(), AcGePoint2d(v.x, v.y), v.bulge);
    pl->setClosed(true);
    // The circle is centred on the thread point, with two thirds of the distance to the second
    // point as radius. The first row shows it: round (5, 0), on the edge itself, it could not be
    // clear.
    EXPECT_EQ(IsClearOfContour(pl.get(), GetParam().thread, GetParam().point), GetParam().clear);
}

INSTANTIATE_TEST_SUITE_P(Table, PathBuilderClearance,
                         ::testing::Values(ClearCase{P(5, 5), P(5, 0), true},   // radius 3.33, edges 5 away
                                           ClearCase{P(5, 2), P(5, 0), true},   // radius 1.33, edge 2 away
                                           ClearCase{P(5, 1), P(5, -2), false},  // radius 2 reaches y = 0
                                           ClearCase{P(1, 3), P(1, 0), false},  // radius 2 reaches x = 0
                                           ClearCase{P(5, 5), P(5, 5), true}));  // radius 0, a point inside

}  // namespace
