// Moving the entry of a wire path: the candidate corners and segment points, the two ways of
// choosing among them, and the rewrite of the path. Expected paths are worked out by hand from
// the rules: candidates in contour order then the old entry (counting), or the widest angle at
// the threading point from the old entry (best angle).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include "drawing_fixture.h"
#include "host/database.h"
#include "host/dbentity.h"
#include "wirecut/entryrelocation.h"

namespace {

using namespace kvtest;

constexpr double kTol = 1e-9;
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

CPStrParams Relocation(double count, double mode, double maxDistance, double minSide = 0.5, double minArcRadius = 0.5)
{
    CPStrParams p;
    p.SetDefaults();
    p.relocateCount = count;
    p.relocateMode = mode;
    p.maxThreadingDistance = maxDistance;
    p.minEntrySide = minSide;
    p.minEntryArcRadius = minArcRadius;
    return p;
}

// A wire path: the threading point, then the contour from the entry round to the entry again.
std::vector<V> Path(V thread, const std::vector<V>& contour)
{
    std::vector<V> out{thread};
    out.insert(out.end(), contour.begin(), contour.end());
    out.push_back({contour.front().x, contour.front().y, 0.0});
    return out;
}

// Counter-clockwise 10 x 10 square entered at its corner (0, 0).
const std::vector<V> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// The same square whose top side is an arc bulging out by 1 (radius 13).
const std::vector<V> kArcTop = {{0, 0}, {10, 0}, {10, 10, 0.2}, {0, 10}};
// Half the top arc: tan(atan(0.2) / 2).
const double kHalfArcBulge = (std::sqrt(1.04) - 1.0) / 0.2;

struct RelocationCase {
    const char* name;
    std::vector<V> path;
    CPStrParams params;
    std::vector<V> expected;
};

void PrintTo(const RelocationCase& c, std::ostream* os) { *os << c.name; }

class RelocatePathEntryDrawing : public DrawingTest {};

class RelocatePathEntryTest : public DrawingTest, public ::testing::WithParamInterface<RelocationCase> {};

TEST_P(RelocatePathEntryTest, MovesTheEntryAsChosen)
{
    const RelocationCase& c = GetParam();
    const AcDbObjectId id = AddPolyline(c.path, false);
    RelocatePathEntry(id, c.params);
    bool closed = true;
    ExpectVertices(Read(id, &closed), c.expected, kTol);
    EXPECT_FALSE(closed);
}

// Seen from (5, 5) every other corner lies sqrt(50) away.
const V kCentre{5, 5};
const double kDiagonal = std::sqrt(50.0);
const std::vector<V> kAtCorner1 = {kCentre, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}};
const std::vector<V> kAtCorner2 = {kCentre, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}};
const std::vector<V> kAtCorner3 = {kCentre, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}};
const std::vector<V> kSquarePath = Path(kCentre, kSquare);

INSTANTIATE_TEST_SUITE_P(
    SquareCorners, RelocatePathEntryTest,
    ::testing::Values(
        RelocationCase{"count1", kSquarePath, Relocation(1, 0, 8), kAtCorner1},
        RelocationCase{"count2", kSquarePath, Relocation(2, 0, 8), kAtCorner2},
        RelocationCase{"count3", kSquarePath, Relocation(3, 0, 8), kAtCorner3},
        RelocationCase{"count4BackAtTheOldEntry", kSquarePath, Relocation(4, 0, 8), kSquarePath},
        RelocationCase{"count5RoundAgain", kSquarePath, Relocation(5, 0, 8), kAtCorner1},
        RelocationCase{"fractionCountsWhole", kSquarePath, Relocation(2.9, 0, 8), kAtCorner2},
        // The 0.0001 slack of the distance test, on either side.
        RelocationCase{"distanceJustTooShort", kSquarePath, Relocation(1, 0, kDiagonal - 0.0002), kSquarePath},
        RelocationCase{"distanceWithinSlack", kSquarePath, Relocation(1, 0, kDiagonal - 0.00005), kAtCorner1},
        RelocationCase{"distanceZero", kSquarePath, Relocation(1, 0, 0), kSquarePath},
        // From (3, 3) the far corner (10, 10) is 9.9 away: the cycle is corner 1, corner 3, old entry.
        RelocationCase{"farCornerSkipped1", Path({3, 3}, kSquare), Relocation(1, 0, 8),
                       {{3, 3}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}}},
        RelocationCase{"farCornerSkipped2", Path({3, 3}, kSquare), Relocation(2, 0, 8),
                       {{3, 3}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        RelocationCase{"farCornerSkipped3", Path({3, 3}, kSquare), Relocation(3, 0, 8), Path({3, 3}, kSquare)},
        // Best angle at (5, 5) from (0, 0): 90, 180 and 90 degrees; odd counts take the far corner.
        RelocationCase{"bestAngle1", kSquarePath, Relocation(1, 1, 8), kAtCorner2},
        RelocationCase{"bestAngle2Even", kSquarePath, Relocation(2, 1, 8), kSquarePath},
        RelocationCase{"bestAngle3", kSquarePath, Relocation(3, 1, 8), kAtCorner2}));

// Counts far beyond one pass come round the same cycle of four places; counts that name no
// place leave the path as it is.
INSTANTIATE_TEST_SUITE_P(
    Counts, RelocatePathEntryTest,
    ::testing::Values(
        RelocationCase{"billionIsAWholeNumberOfCycles", kSquarePath, Relocation(1e9, 0, 8), kSquarePath},
        RelocationCase{"billionAndOne", kSquarePath, Relocation(1e9 + 1, 0, 8), kAtCorner1},
        RelocationCase{"beyondAnInt", kSquarePath, Relocation(4e9 + 3, 0, 8), kAtCorner3},
        RelocationCase{"hugeMultipleOfFour", kSquarePath, Relocation(1e300, 0, 8), kSquarePath},
        RelocationCase{"infinite", kSquarePath, Relocation(kInf, 0, 8), kSquarePath},
        RelocationCase{"notANumber", kSquarePath, Relocation(kNaN, 0, 8), kSquarePath},
        RelocationCase{"belowOne", kSquarePath, Relocation(0.5, 0, 8), kSquarePath},
        RelocationCase{"negative", kSquarePath, Relocation(-3, 0, 8), kSquarePath},
        RelocationCase{"bestAngleOddBeyondAnInt", kSquarePath, Relocation(3000000001.0, 1, 8), kAtCorner2},
        RelocationCase{"bestAngleEvenBeyondAnInt", kSquarePath, Relocation(3000000000.0, 1, 8), kSquarePath},
        RelocationCase{"bestAngleHugeEven", kSquarePath, Relocation(1e300, 1, 8), kSquarePath},
        RelocationCase{"bestAngleInfinite", kSquarePath, Relocation(kInf, 1, 8), kSquarePath},
        // A distance that is not a number would pass every test of reach.
        RelocationCase{"distanceNotANumber", kSquarePath, Relocation(1, 0, kNaN), kSquarePath},
        RelocationCase{"distanceInfinite", kSquarePath, Relocation(1, 0, kInf), kSquarePath},
        RelocationCase{"sideNotANumber", kSquarePath, Relocation(1, 0, 8, kNaN), kSquarePath},
        RelocationCase{"arcRadiusNotANumber", kSquarePath, Relocation(1, 0, 8, 0.5, kNaN), kSquarePath}));

// Entered in the middle of the bottom side from (4, 2): the right side takes (10, 2) and the
// left side (0, 2); the top is out of reach. The final merge removes the old entry (5, 0).
const std::vector<V> kRunPath = Path({4, 2}, {{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
const std::vector<V> kRunRight = {{4, 2}, {10, 2}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 2}};
const std::vector<V> kRunLeft = {{4, 2}, {0, 2}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 2}};

INSTANTIATE_TEST_SUITE_P(
    StraightRun, RelocatePathEntryTest,
    ::testing::Values(
        RelocationCase{"count1", kRunPath, Relocation(1, 0, 7), kRunRight},
        RelocationCase{"count2", kRunPath, Relocation(2, 0, 7), kRunLeft},
        RelocationCase{"count3BackAtTheOldEntry", kRunPath, Relocation(3, 0, 7), kRunPath},
        // At (4, 2) from (5, 0): 63.4 degrees to (10, 2), 116.6 to (0, 2).
        RelocationCase{"bestAngle1", kRunPath, Relocation(1, 1, 7), kRunLeft},
        RelocationCase{"bestAngle2Even", kRunPath, Relocation(2, 1, 7), kRunPath}));

INSTANTIATE_TEST_SUITE_P(
    Arcs, RelocatePathEntryTest,
    ::testing::Values(
        // The corner (10, 10) starts the arc: the path's last vertex is that corner again and ends
        // with bulge 0, the arc's bulge stays on vertex 1.
        RelocationCase{"cornerBeforeAnArc", Path(kCentre, kArcTop), Relocation(2, 0, 8),
                       {kCentre, {10, 10, 0.2}, {0, 10}, {0, 0}, {10, 0}, {10, 10}}},
        // From (5, 6) the right side, the arc's middle (5, 11) and the left side are 5 away; the
        // arc is split in two halves at its middle.
        RelocationCase{"middleOfAnArc", Path({5, 6}, {{5, 0}, {10, 0}, {10, 10, 0.2}, {0, 10}, {0, 0}}),
                       Relocation(2, 0, 6),
                       {{5, 6}, {5, 11, kHalfArcBulge}, {0, 10}, {0, 0}, {10, 0}, {10, 10, kHalfArcBulge}, {5, 11}}}));

// The side that ends at the entry rises by atan(0.09) = 0.0898 or atan(0.12) = 0.1194 to the
// first side: below 0.1 the entry lies inside a run and moves into a side, above it at a corner
// and moves to a corner.
INSTANTIATE_TEST_SUITE_P(
    EntryKind, RelocatePathEntryTest,
    ::testing::Values(
        RelocationCase{"slightBendIsARun", Path(kCentre, {{0, 0}, {10, 0}, {10, 10}, {-10, 10}, {-10, -0.9}}),
                       Relocation(1, 0, 7.5),
                       {kCentre, {10, 5}, {10, 10}, {-10, 10}, {-10, -0.9}, {0, 0}, {10, 0}, {10, 5}}},
        RelocationCase{"widerBendIsACorner", Path(kCentre, {{0, 0}, {10, 0}, {10, 10}, {-10, 10}, {-10, -1.2}}),
                       Relocation(1, 0, 7.5), {kCentre, {10, 0}, {10, 10}, {-10, 10}, {-10, -1.2}, {0, 0}, {10, 0}}}));

// A lead-in that continues the first side of the contour stays: the path is still a wire path
// and its entry moves. Only (0, 10) can be reached from (-5, 0): (10, 0) lies along the side and
// (10, 10) is too far.
const std::vector<V> kInLinePath = Path({-5, 0}, kSquare);

INSTANTIATE_TEST_SUITE_P(
    LeadIn, RelocatePathEntryTest,
    ::testing::Values(RelocationCase{"collinearMoves", kInLinePath, Relocation(1, 0, 12),
                                     {{-5, 0}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}}},
                      RelocationCase{"collinearStays", kInLinePath, Relocation(2, 0, 12), kInLinePath}));

TEST_F(RelocatePathEntryDrawing, CountZeroTouchesNothing)
{
    // A collinear vertex that any merge would remove.
    const std::vector<V> path = Path(kCentre, {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}});
    const AcDbObjectId id = AddPolyline(path, false);
    RelocatePathEntry(id, Relocation(0, 0, 8));
    ExpectVertices(Read(id), path, kTol);
}

TEST_F(RelocatePathEntryDrawing, LeavesOtherPolylinesAlone)
{
    // A closed contour, and an open polyline whose vertex 1 is not its last vertex.
    const AcDbObjectId closedId = AddPolyline(kSquare, true);
    const std::vector<V> open = {{5, 5}, {0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const AcDbObjectId openId = AddPolyline(open, false);
    RelocatePathEntry(closedId, Relocation(1, 0, 100));
    RelocatePathEntry(openId, Relocation(1, 0, 100));
    ExpectVertices(Read(closedId), kSquare, kTol);
    ExpectVertices(Read(openId), open, kTol);
    RelocatePathEntry(AcDbObjectId(), Relocation(1, 0, 100));
}

// ---- the candidate tests on a loop ------------------------------------------------------------

enum class Probe { Vertex, Segment };

struct CandidateCase {
    const char* name;
    std::vector<V> loop;  // open, first vertex equal to the last
    V thread;
    Probe probe;
    int index;
    double maxDistance;
    double minSide;
    double minArcRadius;
    bool accepted;
    V point;  // the new entry when accepted
};

void PrintTo(const CandidateCase& c, std::ostream* os) { *os << c.name; }

std::vector<V> Loop(const std::vector<V>& contour)
{
    std::vector<V> out = contour;
    out.push_back({contour.front().x, contour.front().y, 0.0});
    return out;
}

class RelocatePathEntryCandidateTest : public DrawingTest, public ::testing::WithParamInterface<CandidateCase> {};

TEST_P(RelocatePathEntryCandidateTest, AcceptsOrRefuses)
{
    const CandidateCase& c = GetParam();
    const auto loop = MakePolyline(c.loop, false);
    CPStrParams params = Relocation(1, 0, c.maxDistance);
    params.minEntrySide = c.minSide;
    params.minEntryArcRadius = c.minArcRadius;
    const AcGePoint2d untouched(-99.0, -99.0);
    AcGePoint2d point = untouched;
    const AcGePoint2d t(c.thread.x, c.thread.y);
    const bool accepted = c.probe == Probe::Vertex ? CanStartAtVertex(t, params, loop.get(), c.index, point)
                                                   : CanStartOnSegment(t, params, loop.get(), c.index, point);
    EXPECT_EQ(accepted, c.accepted);
    if (c.accepted) {
        EXPECT_NEAR(point.x, c.point.x, kTol);
        EXPECT_NEAR(point.y, c.point.y, kTol);
    } else {
        EXPECT_EQ(point, untouched);
    }
}

// An L: the notch x > 4, y > 4 is outside.
const std::vector<V> kEll = Loop({{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}});
// The square with a vertex 0.4 short of its top right corner.
const std::vector<V> kShortSide = Loop({{0, 0}, {10, 0}, {10, 10}, {9.6, 10}, {0, 10}});
const std::vector<V> kSquareLoop = Loop(kSquare);
const std::vector<V> kArcTopLoop = Loop(kArcTop);

INSTANTIATE_TEST_SUITE_P(
    Candidates, RelocatePathEntryCandidateTest,
    ::testing::Values(
        CandidateCase{"vertexClear", kEll, {2, 5}, Probe::Vertex, 5, 20, 0.5, 0.5, true, {0, 10}},
        // From (8, 2) the lead-in to (0, 10) crosses the notch's side at (4, 6).
        CandidateCase{"vertexLeadInCrosses", kEll, {8, 2}, Probe::Vertex, 5, 20, 0.5, 0.5, false, {}},
        CandidateCase{"vertexCorridorClear", kSquareLoop, {5, 3}, Probe::Vertex, 1, 20, 0.5, 0.5, true, {10, 0}},
        // From (2, 1) the line itself meets only (10, 0), but its corridor dips below the bottom.
        CandidateCase{"vertexCorridorTouches", kSquareLoop, {2, 1}, Probe::Vertex, 1, 20, 0.5, 0.5, false, {}},
        CandidateCase{"vertexShortSide", kShortSide, {5, 5}, Probe::Vertex, 3, 20, 0.5, 0.5, false, {}},
        CandidateCase{"vertexShortSideWithinSlack", kShortSide, {5, 5}, Probe::Vertex, 3, 20, 0.40005, 0.5, true,
                      {9.6, 10}},
        CandidateCase{"vertexDistanceZero", kSquareLoop, {5, 5}, Probe::Vertex, 2, 0, 0.5, 0.5, false, {}},
        CandidateCase{"vertexOutsideTheLoop", kSquareLoop, {5, 5}, Probe::Vertex, 4, 20, 0.5, 0.5, false, {}},
        // The foot (10, 2) of the perpendicular from the threading point.
        CandidateCase{"segmentFoot", kSquareLoop, {4, 2}, Probe::Segment, 1, 7, 0.5, 0.5, true, {10, 2}},
        // The foot (10, 1) is closer than 1.2 to the end (10, 0): the middle (10, 5) is taken.
        CandidateCase{"segmentMiddle", kSquareLoop, {4, 1}, Probe::Segment, 1, 8, 1.2, 0.5, true, {10, 5}},
        // Foot refused as above, middle 5.66 away; the steps of 0.38 from the middle towards
        // (10, 1.2) reach (10, 3.86) first within 5.
        CandidateCase{"segmentStep", kSquareLoop, {6, 1}, Probe::Segment, 1, 5, 1.2, 0.5, true, {10, 3.86}},
        CandidateCase{"segmentOutOfReach", kSquareLoop, {4, 2}, Probe::Segment, 2, 7, 0.5, 0.5, false, {}},
        // A side shorter than twice the shortest side allowed.
        CandidateCase{"segmentTooShort", kSquareLoop, {4, 2}, Probe::Segment, 1, 7, 5.01, 0.5, false, {}},
        // The top arc has radius 13 and its middle at (5, 11).
        CandidateCase{"arcMiddle", kArcTopLoop, {5, 6}, Probe::Segment, 2, 6, 0.5, 13.00005, true, {5, 11}},
        CandidateCase{"arcRadiusTooSmall", kArcTopLoop, {5, 6}, Probe::Segment, 2, 6, 0.5, 13.0002, false, {}},
        CandidateCase{"arcOutOfReach", kArcTopLoop, {5, 6}, Probe::Segment, 2, 4.99, 0.5, 0.5, false, {}},
        CandidateCase{"segmentOutsideTheLoop", kSquareLoop, {5, 5}, Probe::Segment, 9, 20, 0.5, 0.5, false, {}}));

TEST(RelocatePathEntryClearance, CorridorStopsShortOfTheEntry)
{
    // Towards (10, 5) from (2, 5) with width 1.5: the side lines at y = 4.25 and 5.75 stop at
    // x = 10 - 1.5 k. A post at x = 9 is missed for k 1.5 (stop at 7.75), met for k 0.5 (9.25).
    const auto loop = MakePolyline({{0, 0}, {10, 0}, {10, 10}, {9, 10}, {9, 5.5}, {8.9, 5.5}, {8.9, 10}, {0, 10}, {0, 0}},
                                   false);
    EXPECT_TRUE(CheckLeadInClearance(loop.get(), AcGePoint2d(2, 5), AcGePoint2d(10, 5), 1.5, 1.5));
    EXPECT_FALSE(CheckLeadInClearance(loop.get(), AcGePoint2d(2, 5), AcGePoint2d(10, 5), 1.5, 0.5));
    EXPECT_FALSE(CheckLeadInClearance(nullptr, AcGePoint2d(2, 5), AcGePoint2d(10, 5), 1.5, 0.5));
}

TEST(RelocatePathEntryCandidates, WiderAngleSortsFirst)
{
    gEntrySortThreadingPoint = AcGePoint2d(0, 0);
    gEntrySortOldEntry = AcGePoint2d(1, 0);
    const CEntryCandidate wide{3, AcGePoint2d(-1, 0.1)};
    const CEntryCandidate narrow{1, AcGePoint2d(0, 1)};
    EXPECT_TRUE(wide < narrow);
    EXPECT_FALSE(narrow < wide);
    EXPECT_FALSE(narrow < narrow);

    AcGePoint3dArray points;
    points.append(AcGePoint3d(1, 2, 0));
    AcGePoint3d out(7, 7, 7);
    EXPECT_FALSE(GetPointFromArray(points, 1, out));
    EXPECT_FALSE(GetPointFromArray(points, -1, out));
    EXPECT_EQ(out, AcGePoint3d(7, 7, 7));
    EXPECT_TRUE(GetPointFromArray(points, 0, out));
    EXPECT_EQ(out, AcGePoint3d(1, 2, 0));
}

}  // namespace
