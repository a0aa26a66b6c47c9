// Lead-in builders on contours held in memory: threading point placement and pulls, shifted
// entries, partial arcs, oil holes, and the refusals that keep the path sound.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/geomhelpers.h"
#include "drawing_fixture.h"
#include "host/database.h"
#include "wirecut/leadin.h"

namespace {

using namespace kvtest;

constexpr double kPi = 3.141592653589793;
constexpr double kTol = 1e-9;

AcGePoint3d P(double x, double y) { return AcGePoint3d(x, y, 0.0); }

std::string Describe(const CLeadIn& lead)
{
    std::string s = "kind " + std::to_string(lead.kind) + " seg " + std::to_string(lead.segIndex) + ":";
    for (const PathVertex& v : lead.vertices) {
        s += " (" + std::to_string(v.pt.x) + "," + std::to_string(v.pt.y) + " b" + std::to_string(v.bulge) + ")";
    }
    return s;
}

void ExpectLead(const CLeadIn& lead, const std::vector<V>& expected)
{
    ASSERT_EQ(lead.vertices.size(), expected.size()) << Describe(lead);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(lead.vertices[i].pt.x, expected[i].x, kTol) << "vertex " << i << " " << Describe(lead);
        EXPECT_NEAR(lead.vertices[i].pt.y, expected[i].y, kTol) << "vertex " << i << " " << Describe(lead);
        EXPECT_NEAR(lead.vertices[i].bulge, expected[i].bulge, kTol) << "vertex " << i << " " << Describe(lead);
    }
}

// Clockwise: travelling +X along y = 0 the inside lies below.
const std::vector<V> kCwSquare = {{0, 0, 0}, {10, 0, 0}, {10, -10, 0}, {0, -10, 0}};
// Counter-clockwise 10 x 10 square.
const std::vector<V> kCcwSquare = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
// Counter-clockwise half disc of radius 5: the diameter, then the arc over the top.
const std::vector<V> kHalfDisc = {{-5, 0, 0}, {5, 0, 1.0}};

class LeadInTest : public DrawingTest {
protected:
    // Line builder with the usual plain settings; orientation 0 and direction 0 unless given.
    bool Line(const std::vector<V>& contour, AcGePoint3d& t, const AcGePoint3d& c, const char* side,
              const char* shift, const char* move, double lead, double f, int orientation, int direction,
              CLeadIn& out, int mode = 0, double w = 0.0, double h = 0.0)
    {
        auto pl = MakePolyline(contour);
        return BuildLineLeadIn(pl.get(), t, c, mode, orientation, direction, side, shift, move, lead, w, h, f, out);
    }
    bool Arc(const std::vector<V>& contour, AcGePoint3d& t, const AcGePoint3d& c, const char* side,
             const char* shift, const char* move, const char* arcFlag, double lead, double f, int orientation,
             int direction, CLeadIn& out, int mode = 0, double w = 0.0, double h = 0.0)
    {
        auto pl = MakePolyline(contour);
        return BuildArcLeadIn(pl.get(), t, c, mode, orientation, direction, side, shift, move, lead, w, h, f,
                              arcFlag, out);
    }
};

// ---- threading point off the contour ----------------------------------------------------------

TEST_F(LeadInTest, OffContourThreadPointStaysWithoutMove)
{
    AcGePoint3d t = P(3, -40);
    CLeadIn lead;
    ASSERT_TRUE(Line(kCwSquare, t, P(5, 0), "I", "Y", "N", 3.0, 0.25, 0, 0, lead));
    EXPECT_EQ(t, P(3, -40));
    // Straight from the threading point to the cut-in point, not along the normal; no shift.
    ExpectLead(lead, {{3, -40, 0}, {5, 0, 0}});
    EXPECT_EQ(lead.entryPoint, P(5, 0));
    EXPECT_EQ(lead.kind, 1);
    EXPECT_EQ(lead.segIndex, 0);
}

TEST_F(LeadInTest, OffContourMoveYPullsToLeadLengthOnTheSameRay)
{
    for (const char* move : {"Y", "y"}) {
        AcGePoint3d t = P(11, -8);  // 10 from the cut-in point
        CLeadIn lead;
        ASSERT_TRUE(Line(kCwSquare, t, P(5, 0), "I", "N", move, 3.0, 0.0, 0, 0, lead)) << move;
        EXPECT_NEAR(t.x, 6.8, kTol) << move;
        EXPECT_NEAR(t.y, -2.4, kTol) << move;
        ExpectLead(lead, {{6.8, -2.4, 0}, {5, 0, 0}});
    }
}

TEST_F(LeadInTest, LineBuilderMovesThePointEvenWhenTheEntryIsOnAnArc)
{
    // The pull comes before the kind test, so the arc builder receives the moved point.
    AcGePoint3d t = P(0, 15);
    CLeadIn lead;
    EXPECT_FALSE(Line(kHalfDisc, t, P(0, 5), "I", "N", "Y", 3.0, 0.0, 1, 1, lead));
    EXPECT_NEAR(t.y, 8.0, kTol);
    EXPECT_TRUE(lead.vertices.empty());
}

TEST_F(LeadInTest, ArcLeadFlagLimitsThePullToTheRadius)
{
    // Radius 2 quarter-turn arc from (2,0) to (0,2) about the origin, closed by two lines.
    const std::vector<V> quarter = {{0, 0, 0}, {2, 0, std::tan(kPi / 8)}, {0, 2, 0}};
    const AcGePoint3d c = P(std::sqrt(2.0), std::sqrt(2.0));
    AcGePoint3d t = c + AcGeVector3d(5.0 / std::sqrt(2.0), 5.0 / std::sqrt(2.0), 0.0);
    CLeadIn lead;
    ASSERT_TRUE(Arc(quarter, t, c, "O", "N", "N", "Y", 3.0, 0.0, 1, 1, lead));
    EXPECT_NEAR(t.x, 2.0 * std::sqrt(2.0), kTol);
    EXPECT_NEAR(t.y, 2.0 * std::sqrt(2.0), kTol);
    EXPECT_EQ(lead.kind, 2);
    EXPECT_EQ(lead.segIndex, 1);
    // Forward from the middle to the arc's end: an eighth of a turn, counter-clockwise.
    ExpectLead(lead, {{t.x, t.y, 0}, {c.x, c.y, std::tan(kPi / 16)}});

    // Without the flag the point stays.
    AcGePoint3d far = P(10, 10);
    CLeadIn kept;
    ASSERT_TRUE(Arc(quarter, far, c, "O", "N", "N", "N", 3.0, 0.0, 1, 1, kept));
    EXPECT_EQ(far, P(10, 10));
}

TEST_F(LeadInTest, CutInPointAtAVertexIsOnTheFirstSegmentInIndexOrder)
{
    AcGePoint3d t = P(12, 2);
    CLeadIn lead;
    ASSERT_TRUE(Line(kCwSquare, t, P(10, 0), "I", "N", "N", 3.0, 0.0, 0, 0, lead));
    EXPECT_EQ(lead.segIndex, 0);
    EXPECT_EQ(lead.start, P(0, 0));
    EXPECT_EQ(lead.end, P(10, 0));
}

TEST_F(LeadInTest, RefusesACutInPointOffTheContourOrOnTheOtherKind)
{
    AcGePoint3d t = P(5, -5);
    CLeadIn nowhere;
    EXPECT_FALSE(Line(kCwSquare, t, P(5, -3), "I", "N", "N", 3.0, 0.0, 0, 0, nowhere));
    EXPECT_EQ(nowhere.kind, 0);
    EXPECT_TRUE(nowhere.vertices.empty());

    CLeadIn onLine;
    AcGePoint3d t2 = P(0, 2);
    EXPECT_FALSE(Arc(kHalfDisc, t2, P(1, 0), "I", "N", "N", "N", 3.0, 0.0, 1, 1, onLine));
    EXPECT_EQ(onLine.kind, 1);
    EXPECT_TRUE(onLine.vertices.empty());
}

// ---- threading point on the contour -----------------------------------------------------------

struct SideCase {
    const char* side;
    int orientation;
    double expectedY;
};

class LeadInLineSides : public LeadInTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(LeadInLineSides, PlacesTheThreadPointOnTheNormal)
{
    const SideCase& c = GetParam();
    // The same segment (0,0)-(10,0) in a clockwise or a counter-clockwise contour.
    const std::vector<V>& contour = c.orientation == 0 ? kCwSquare : kCcwSquare;
    AcGePoint3d t = P(4, 0);
    CLeadIn lead;
    ASSERT_TRUE(Line(contour, t, P(4, 0), c.side, "N", "N", 3.0, 0.0, c.orientation, c.orientation, lead));
    ExpectLead(lead, {{4, c.expectedY, 0}, {4, 0, 0}});
    EXPECT_EQ(lead.entryPoint, P(4, 0));
}

INSTANTIATE_TEST_SUITE_P(Table, LeadInLineSides,
                         ::testing::Values(SideCase{"I", 0, -3.0}, SideCase{"O", 0, 3.0}, SideCase{"i", 0, -3.0},
                                           SideCase{"o", 0, 3.0}, SideCase{"I", 1, 3.0}, SideCase{"O", 1, -3.0}));

struct ShiftCase {
    double fraction;
    int direction;  // contour orientation 0; 0 forward, 1 backward
    double expectedX;
};

class LeadInLineShift : public LeadInTest, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(LeadInLineShift, MovesTheEntryAlongTheSegment)
{
    const ShiftCase& c = GetParam();
    AcGePoint3d t = P(1, 0);
    CLeadIn lead;
    ASSERT_TRUE(Line(kCwSquare, t, P(1, 0), "I", "Y", "N", 3.0, c.fraction, 0, c.direction, lead));
    EXPECT_NEAR(lead.entryPoint.x, c.expectedX, kTol);
    EXPECT_NEAR(lead.entryPoint.y, 0.0, kTol);
    ExpectLead(lead, {{c.expectedX, -3, 0}, {c.expectedX, 0, 0}});
}

INSTANTIATE_TEST_SUITE_P(Table, LeadInLineShift,
                         ::testing::Values(ShiftCase{0.25, 0, 7.5}, ShiftCase{0.25, 1, 2.5}, ShiftCase{0.0, 0, 5.0},
                                           ShiftCase{0.5, 1, 5.0}, ShiftCase{1.0, 1, 10.0}));

TEST_F(LeadInTest, ShiftedEntryWithAFractionOutsideTheSegmentIsRefused)
{
    for (double f : {1.5, -0.25, 1e300, std::nan(""), HUGE_VAL}) {
        AcGePoint3d t = P(1, 0);
        CLeadIn line;
        EXPECT_FALSE(Line(kCwSquare, t, P(1, 0), "I", "Y", "N", 3.0, f, 0, 0, line)) << f;
        EXPECT_TRUE(line.vertices.empty()) << f;

        AcGePoint3d a = P(0, 5);
        CLeadIn arc;
        EXPECT_FALSE(Arc(kHalfDisc, a, P(0, 5), "I", "Y", "N", "N", 2.0, f, 1, 1, arc)) << f;
        EXPECT_TRUE(arc.vertices.empty()) << f;
    }
}

TEST_F(LeadInTest, ConcaveArcInsidePutsTheThreadPointBeyondTheRadius)
{
    // A counter-clockwise arc (bulge 0.5) in a clockwise contour dips into the inside.
    const std::vector<V> dented = {{0, 0, 0.5}, {10, 0, 0}, {10, -10, 0}, {0, -10, 0}};
    auto pl = MakePolyline(dented);
    AcGeCircArc3d arc;
    pl->getArcSegAt(0, arc);
    const double r = arc.radius();
    const AcGePoint3d c = PolarPoint(arc.center(), -kPi / 2, r);  // the arc's lowest point
    AcGePoint3d t = c;
    CLeadIn lead;
    ASSERT_TRUE(BuildArcLeadIn(pl.get(), t, c, 0, 0, 0, "I", "N", "N", 3.0, 0.0, 0.0, 0.0, "N", lead));
    ASSERT_EQ(lead.vertices.size(), 2u);
    EXPECT_NEAR(Distance3d(lead.vertices[0].pt, arc.center()), r + 3.0, kTol);
    EXPECT_LT(lead.vertices[0].pt.y, c.y);  // inside, below the dent

    CLeadIn outside;
    AcGePoint3d t2 = c;
    ASSERT_TRUE(BuildArcLeadIn(pl.get(), t2, c, 0, 0, 0, "O", "N", "N", 3.0, 0.0, 0.0, 0.0, "N", outside));
    EXPECT_NEAR(Distance3d(outside.vertices[0].pt, arc.center()), r - 3.0, kTol);
}

struct ArcSplitCase {
    double fraction;
    int direction;  // half disc is counter-clockwise (1): 1 forward, 0 backward
    double entryAngle;
    double bulge;
};

class LeadInArcSplit : public LeadInTest, public ::testing::WithParamInterface<ArcSplitCase> {};

TEST_P(LeadInArcSplit, EntryAndPartialBulgeFollowTheWalk)
{
    const ArcSplitCase& c = GetParam();
    AcGePoint3d t = P(0, 5);  // on the contour
    CLeadIn lead;
    ASSERT_TRUE(Arc(kHalfDisc, t, P(0, 5), "I", "Y", "N", "N", 2.0, c.fraction, 1, c.direction, lead));
    const AcGePoint3d e = PolarPoint(P(0, 0), c.entryAngle, 5.0);
    EXPECT_NEAR(lead.entryPoint.x, e.x, kTol);
    EXPECT_NEAR(lead.entryPoint.y, e.y, kTol);
    // Convex arc, inside: the threading point lies on the radius at r - L.
    const AcGePoint3d tp = PolarPoint(P(0, 0), c.entryAngle, 3.0);
    ExpectLead(lead, {{tp.x, tp.y, 0}, {e.x, e.y, c.bulge}});
}

INSTANTIATE_TEST_SUITE_P(
    Table, LeadInArcSplit,
    ::testing::Values(
        // The middle: each partial arc sweeps a quarter turn, bulge tan(pi / 8) with the walk's sign.
        ArcSplitCase{0.5, 1, kPi / 2, std::tan(kPi / 8)}, ArcSplitCase{0.5, 0, kPi / 2, -std::tan(kPi / 8)},
        ArcSplitCase{0.0, 1, kPi / 2, std::tan(kPi / 8)},
        // A quarter of the arc before its end in the cut direction.
        ArcSplitCase{0.25, 1, 3 * kPi / 4, std::tan(kPi / 16)},
        ArcSplitCase{0.25, 0, kPi / 4, -std::tan(kPi / 16)}));

TEST_F(LeadInTest, ClockwiseArcMiddleIsOnTheArc)
{
    // Clockwise half disc: the arc runs over the top from (-5,0) to (5,0) with bulge -1.
    const std::vector<V> cwDisc = {{-5, 0, -1.0}, {5, 0, 0}};
    AcGePoint3d t = P(0, 5);
    CLeadIn lead;
    ASSERT_TRUE(Arc(cwDisc, t, P(0, 5), "I", "Y", "N", "N", 2.0, 0.5, 0, 0, lead));
    EXPECT_NEAR(lead.entryPoint.x, 0.0, kTol);
    EXPECT_NEAR(lead.entryPoint.y, 5.0, kTol);
    ExpectLead(lead, {{0, 3, 0}, {0, 5, -std::tan(kPi / 8)}});
}

// ---- oil holes --------------------------------------------------------------------------------

const double kOilBulge = std::tan(2.0 * std::atan2(0.6, 0.25) / 8.0);

TEST_F(LeadInTest, OilHoleBulgeOfTheStandardHole)
{
    // R = (0.36 + 0.16) / 0.8 = 0.65 > H, so less than half a circle.
    AcGePoint3d t = P(5, 5);
    CLeadIn lead;
    ASSERT_TRUE(Line(kCcwSquare, t, P(5, 0), "I", "N", "N", 3.0, 0.0, 1, 1, lead, 2, 1.2, 0.4));
    // Forward: apex outside, half arc to the chord end ahead, the other chord end last.
    ExpectLead(lead, {{5, 5, 0}, {5, -0.4, kOilBulge}, {5.6, 0, 0}, {4.4, 0, kOilBulge}});
    EXPECT_GT(kOilBulge, 0.0);
}

struct OilCase {
    const char* name;
    int direction;
    const char* side;
    std::vector<V> expected;  // lead-in vertices 1 to 3
};

class LeadInLineOil : public LeadInTest, public ::testing::WithParamInterface<OilCase> {};

TEST_P(LeadInLineOil, ApexSideAndOrderFollowSideAndWalk)
{
    const OilCase& c = GetParam();
    AcGePoint3d t = P(5, 5);
    CLeadIn lead;
    ASSERT_TRUE(Line(kCcwSquare, t, P(5, 0), c.side, "N", "N", 3.0, 0.0, 1, c.direction, lead, 2, 1.2, 0.4));
    std::vector<V> expected = {{5, 5, 0}};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    ExpectLead(lead, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LeadInLineOil,
    ::testing::Values(
        OilCase{"ForwardInside", 1, "I", {{5, -0.4, kOilBulge}, {5.6, 0, 0}, {4.4, 0, kOilBulge}}},
        OilCase{"BackwardInside", 0, "I", {{5, -0.4, -kOilBulge}, {4.4, 0, 0}, {5.6, 0, -kOilBulge}}},
        // Exactly "O" turns the hole inward, against the bulge.
        OilCase{"ForwardOutside", 1, "O", {{5, 0.4, -kOilBulge}, {5.6, 0, 0}, {4.4, 0, -kOilBulge}}},
        OilCase{"LowerCaseOIsNotOutside", 1, "o", {{5, -0.4, kOilBulge}, {5.6, 0, 0}, {4.4, 0, kOilBulge}}}),
    [](const ::testing::TestParamInfo<OilCase>& info) { return std::string(info.param.name); });

TEST_F(LeadInTest, OilHeightZeroDegeneratesToStraightPieces)
{
    AcGePoint3d t = P(5, 5);
    CLeadIn lead;
    ASSERT_TRUE(Line(kCcwSquare, t, P(5, 0), "I", "N", "N", 3.0, 0.0, 1, 1, lead, 2, 1.2, 0.0));
    ExpectLead(lead, {{5, 5, 0}, {5, 0, 0}, {5.6, 0, 0}, {4.4, 0, 0}});

    // Neither width nor height: still no NaN.
    CLeadIn dot;
    ASSERT_TRUE(Line(kCcwSquare, t, P(5, 0), "I", "N", "N", 3.0, 0.0, 1, 1, dot, 2, 0.0, 0.0));
    for (const PathVertex& v : dot.vertices) EXPECT_TRUE(std::isfinite(v.bulge) && std::isfinite(v.pt.x));
}

TEST_F(LeadInTest, OilHoleWhoseChordLeavesTheSegmentIsRefused)
{
    // Entry 0.3 before the segment's end: the chord end 0.6 ahead would lie beyond the corner.
    AcGePoint3d t = P(9.7, 5);
    CLeadIn lead;
    EXPECT_FALSE(Line(kCcwSquare, t, P(9.7, 0), "I", "N", "N", 3.0, 0.0, 1, 1, lead, 2, 1.2, 0.4));
    EXPECT_TRUE(lead.vertices.empty());
}

TEST_F(LeadInTest, ArcOilHoleChordEndsLieOnTheArc)
{
    AcGePoint3d t = P(0, 2);
    CLeadIn lead;
    ASSERT_TRUE(Arc(kHalfDisc, t, P(0, 5), "I", "N", "N", "N", 3.0, 0.0, 1, 1, lead, 2, 1.2, 0.4));
    ASSERT_EQ(lead.vertices.size(), 4u) << Describe(lead);
    EXPECT_EQ(lead.vertices[0].pt, P(0, 2));
    // Convex arc: the apex lies outside, away from the centre.
    EXPECT_NEAR(lead.vertices[1].pt.x, 0.0, kTol);
    EXPECT_NEAR(lead.vertices[1].pt.y, std::sqrt(25.0 - 0.36) + 0.4, kTol);
    // Forward (counter-clockwise) the chord end ahead lies left of the top.
    EXPECT_NEAR(lead.vertices[2].pt.x, -0.6, kTol);
    EXPECT_NEAR(lead.vertices[3].pt.x, 0.6, kTol);
    for (int i : {2, 3}) EXPECT_NEAR(Distance3d(lead.vertices[i].pt, P(0, 0)), 5.0, kTol);
    EXPECT_NEAR(lead.vertices[1].bulge, lead.vertices[3].bulge, kTol);
    // From the chord end on to the arc's end at (-5,0), counter-clockwise.
    const double sweep = kPi - std::atan2(std::sqrt(25.0 - 0.36), -0.6);
    EXPECT_NEAR(lead.vertices[2].bulge, std::tan(sweep / 4.0), kTol);
}

TEST_F(LeadInTest, OilWidthWiderThanTheEntryArcIsRefused)
{
    for (double w : {10.5, 40.0, 1e300}) {
        AcGePoint3d t = P(0, 2);
        CLeadIn lead;
        EXPECT_FALSE(Arc(kHalfDisc, t, P(0, 5), "I", "N", "N", "N", 3.0, 0.0, 1, 1, lead, 2, w, 0.4)) << w;
        EXPECT_TRUE(lead.vertices.empty()) << w;

        AcGePoint3d on = P(0, 5);
        CLeadIn placed;
        EXPECT_FALSE(Arc(kHalfDisc, on, P(0, 5), "I", "N", "N", "N", 3.0, 0.0, 1, 1, placed, 2, w, 0.4)) << w;
        EXPECT_TRUE(placed.vertices.empty()) << w;
    }
}

TEST_F(LeadInTest, EntryAtTheEndOfAnArcIsRefused)
{
    // A point at the arc's end would make the split arc a full turn.
    const std::vector<V> quarter = {{0, 0, 0}, {2, 0, std::tan(kPi / 8)}, {0, 2, 0}};
    auto pl = MakePolyline(quarter);
    CLeadIn lead;
    // (0,2) ends the arc (segment 1) before it starts the closing line.
    EXPECT_FALSE(BuildArcLeadInFromPoint(pl.get(), P(0, 2), 0, 1, 1, "I", 3.0, 0.0, 0.0, lead));
    EXPECT_EQ(lead.kind, 2);
    EXPECT_TRUE(lead.vertices.empty());
}

}  // namespace
