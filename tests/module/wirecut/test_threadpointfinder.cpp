// The threading-point finder on small contours: the candidate makers with their hole-distance
// rule, each rule A to G of the cascade, the placer fallback, the outside cut, and the cut-in
// search for a given threading point with its arc penalty and corner rules.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "host/database.h"
#include "wirecut/threadpointfinder.h"

namespace {

using namespace kvtest;

constexpr double kPi = 3.141592653589793;
const double kR45 = 5.0 / std::sqrt(2.0);

AcGePoint3d P(double x, double y) { return AcGePoint3d(x, y, 0.0); }

std::vector<V> Rect(double w, double h) { return {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}}; }

// Bulge of an arc of the radius over the chord, the short way round.
double BulgeFor(double chord, double radius) { return std::tan(std::asin(chord / (2.0 * radius)) / 2.0); }

// The product's presets, inside cut, counter-clockwise requested; sentinels in the points.
CWirePathParamsEx Params()
{
    CWirePathParamsEx p;
    p.threadPoint = P(-99, -99);
    p.cutInPoint = P(-98, -98);
    p.leadLength = 3.0;
    p.minSegmentLength = 2.0;
    p.clearanceRadius = 2.0;
    p.cutInFraction = 0.5;
    p.cornerClearance = 1.2;
    p.arcPenalty = 2.0;
    p.minLongestLine = 0.0;
    p.direction = 1.0;
    p.side = "I";
    p.moveThreadPoint = "Y";
    return p;
}

CPolySegment SegmentOf(const AcDbPolyline* pl, int index)
{
    std::vector<CPolySegment> segs;
    CollectPolySegments(pl, segs);
    return segs.at(static_cast<size_t>(index));
}

void ExpectPoint(const AcGePoint3d& actual, const AcGePoint3d& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6) << what;
}

// Half disc of radius 5: arc over the top (segment 0), then the diameter.
const std::vector<V> kHalfDisc = {{5, 0, 1.0}, {-5, 0, 0}};
// Three quarters of a circle of radius 5 about the origin, closed by two radii.
const std::vector<V> kPacMan = {{5, 0, std::tan(3.0 * kPi / 8.0)}, {0, -5, 0}, {0, 0, 0}};
// A tooth hanging down to y = 0.25 over x 4.5 to 5.5 of the bottom side of a 20 x 20 square.
const std::vector<V> kLowToothSquare = {{0, 0, 0},     {20, 0, 0},     {20, 20, 0},  {5.5, 20, 0},
                                        {5.5, 0.25, 0}, {4.5, 0.25, 0}, {4.5, 20, 0}, {0, 20, 0}};
const std::vector<V> kMidToothSquare = {{0, 0, 0},     {20, 0, 0},     {20, 20, 0},  {10.5, 20, 0},
                                        {10.5, 0.25, 0}, {9.5, 0.25, 0}, {9.5, 20, 0}, {0, 20, 0}};

// Where the line through t at the angle meets the circle of radius 5 about the origin, going on
// from t.
AcGePoint3d CircleHit(const AcGePoint3d& t, double angle)
{
    const double dx = std::cos(angle), dy = std::sin(angle);
    const double b = t.x * dx + t.y * dy;
    const double s = -b + std::sqrt(b * b - (t.x * t.x + t.y * t.y) + 25.0);
    return P(t.x + s * dx, t.y + s * dy);
}

// ---- candidate makers -------------------------------------------------------------------------

struct LineCandidateCase {
    const char* name;
    std::vector<V> contour;
    int segment;
    double f;
    double direction;
    double cornerClearance;
    double leastDistance;
    bool nearCorner;  // MakeLineStartCandidateNearCorner
    bool made;
    AcGePoint3d cutIn{0, 0, 0};
    double room = 0.0;
    AcGePoint3d thread{0, 0, 0};
};

TEST(ThreadPointCandidates, LineCandidatesTheirRoomAndPasses)
{
    const std::vector<LineCandidateCase> cases = {
        {"nothing met: L", Rect(20, 20), 0, 0.5, 1, 1.2, 0.2, false, true, P(10, 0), 3.0, P(10, 3)},
        {"one crossing at exactly 2L: L", Rect(20, 6), 0, 0.5, 1, 1.2, 0.2, false, true, P(10, 0), 3.0, P(10, 3)},
        // A single crossing within 0.0001 of 2L still counts as none.
        {"one crossing just short of 2L: L", Rect(20, 5.99995), 0, 0.5, 1, 1.2, 0.2, false, true, P(10, 0), 3.0,
         P(10, 3)},
        {"crossing at 5: half of it", Rect(20, 5), 0, 0.5, 1, 1.2, 0.2, false, true, P(10, 0), 2.5, P(10, 2.5)},
        {"half below the least distance, not clear", Rect(20, 0.3), 0, 0.5, 1, 1.2, 0.2, false, false},
        {"half above a smaller least distance", Rect(20, 0.3), 0, 0.5, 1, 1.2, 0.1, false, true, P(10, 0), 0.15,
         P(10, 0.15)},
        // Walls 2 from the threading point at 3: half the length is the first retry.
        {"retry at half the length", Rect(4, 20), 0, 0.5, 1, 1.2, 0.2, false, true, P(2, 0), 2.0, P(2, 2)},
        // A short end of a strip 1.5 high: 1.0 is the first retry that is clear.
        {"retry at 1.0", Rect(10, 1.5), 1, 0.5, 1, 1.2, 0.2, false, true, P(10, 0.75), 1.0, P(9, 0.75)},
        // Orientation equal to the direction: pass 1 is f x length from the end.
        {"f 0.25 from the end", Rect(20, 20), 0, 0.25, 1, 1.2, 0.2, false, true, P(15, 0), 3.0, P(15, 3)},
        {"f 0.25 from the start", Rect(20, 20), 0, 0.25, 0, 1.2, 0.2, false, true, P(5, 0), 3.0, P(5, 3)},
        {"tooth at the start: second pass", kLowToothSquare, 0, 0.25, 0, 1.2, 0.2, false, true, P(15, 0), 3.0,
         P(15, 3)},
        {"tooth in the middle, f 0.5", kMidToothSquare, 0, 0.5, 0, 1.2, 0.2, false, false},
        // Lines longer than S: clear of the corners for the plain maker, near them for the other.
        {"long line near its corners", Rect(20, 20), 0, 0.5, 1, 30, 0.2, false, false},
        {"long line near its corners, near-corner maker", Rect(20, 20), 0, 0.5, 1, 30, 0.2, true, true, P(10, 0),
         3.0, P(10, 3)},
        {"long line clear of its corners, near-corner maker", Rect(20, 20), 0, 0.5, 1, 1.2, 0.2, true, false},
        {"line of S or less, near-corner maker", Rect(10, 1.5), 1, 0.5, 1, 1.2, 0.2, true, true, P(10, 0.75), 1.0,
         P(9, 0.75)},
    };
    for (const LineCandidateCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto pl = MakePolyline(c.contour);
        CWirePathParamsEx params = Params();
        params.direction = c.direction;
        params.cornerClearance = c.cornerClearance;
        CStartCandidate cand;
        cand.holeDistance = -7.0;
        const CPolySegment seg = SegmentOf(pl.get(), c.segment);
        const bool made = c.nearCorner
                              ? MakeLineStartCandidateNearCorner(pl.get(), seg, cand, params, 1, c.f, c.leastDistance)
                              : MakeLineStartCandidate(pl.get(), seg, cand, params, 1, c.f, c.leastDistance);
        ASSERT_EQ(made, c.made);
        if (!made) {
            EXPECT_EQ(cand.holeDistance, -7.0);
            continue;
        }
        EXPECT_EQ(cand.segment.index, c.segment);
        ExpectPoint(cand.cutInPoint, c.cutIn, "cut-in");
        ExpectPoint(cand.threadPoint, c.thread, "thread");
        EXPECT_NEAR(cand.holeDistance, c.room, 1e-9);
    }
}

TEST(ThreadPointCandidates, LineMakersRefuseArcsAndNoContour)
{
    auto pl = MakePolyline(kHalfDisc);
    const CPolySegment arc = SegmentOf(pl.get(), 0);
    const CPolySegment line = SegmentOf(pl.get(), 1);
    CStartCandidate cand;
    const CWirePathParamsEx params = Params();
    EXPECT_FALSE(MakeLineStartCandidate(pl.get(), arc, cand, params, 1, 0.5, 0.2));
    EXPECT_FALSE(MakeLineStartCandidateNearCorner(pl.get(), arc, cand, params, 1, 0.5, 0.2));
    EXPECT_FALSE(MakeArcStartCandidate(pl.get(), line, cand, params, 1, 0.5, 0.5));
    EXPECT_FALSE(MakeLineStartCandidate(nullptr, line, cand, params, 1, 0.5, 0.2));
    EXPECT_FALSE(MakeArcStartCandidate(nullptr, arc, cand, params, 1, 0.5, 0.5));
}

struct ArcCandidateCase {
    const char* name;
    std::vector<V> contour;
    int segment;
    double lead;
    double minSegment;
    bool made;
    AcGePoint3d cutIn{0, 0, 0};
    double room = 0.0;
    AcGePoint3d thread{0, 0, 0};
};

TEST(ThreadPointCandidates, ArcCandidates)
{
    // A shallow bump of radius 5 and chord 1.5 on a square's top, and a slot 5 wide with a
    // round end of radius 2.5.
    const double sagitta = 5.0 - std::sqrt(25.0 - 0.5625);
    const std::vector<V> shallowBump = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {10.75, 20, BulgeFor(1.5, 5.0)},
                                        {9.25, 20, 0}, {0, 20, 0}};
    const std::vector<V> slot = {{0, 0, 0}, {20, 0, 1.0}, {20, 5, 0}, {0, 5, 0}};
    const std::vector<ArcCandidateCase> cases = {
        {"half disc: half the diameter's distance", kHalfDisc, 0, 3, 2, true, P(0, 5), 2.5, P(0, 2.5)},
        {"radius below S", kHalfDisc, 0, 3, 5.0001, false},
        {"chord at most S: half the chord", shallowBump, 3, 3, 2, true, P(10, 20 + sagitta), 0.75,
         P(10, 20 + sagitta - 0.75)},
        // L = 4 puts the threading point 1.5 inside the slot, where 2.67 reaches the walls; half
        // the chord (2.5) is clear.
        {"not clear: half the chord", slot, 1, 4, 2, true, P(22.5, 2.5), 2.5, P(20, 2.5)},
        {"clear at L", slot, 1, 3, 2, true, P(22.5, 2.5), 3.0, P(19.5, 2.5)},
    };
    for (const ArcCandidateCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto pl = MakePolyline(c.contour);
        CWirePathParamsEx params = Params();
        params.leadLength = c.lead;
        params.minSegmentLength = c.minSegment;
        CStartCandidate cand;
        const bool made = MakeArcStartCandidate(pl.get(), SegmentOf(pl.get(), c.segment), cand, params, 1, 0.5, 0.5);
        ASSERT_EQ(made, c.made);
        if (!made) continue;
        ExpectPoint(cand.cutInPoint, c.cutIn, "cut-in");
        ExpectPoint(cand.threadPoint, c.thread, "thread");
        EXPECT_NEAR(cand.holeDistance, c.room, 1e-9);
    }
}

// ---- FindThreadingPoint -----------------------------------------------------------------------

struct FinderCase {
    const char* name;
    std::vector<V> contour;
    std::function<void(CWirePathParamsEx&)> set;
    bool found;
    AcGePoint3d cutIn{0, 0, 0};
    AcGePoint3d thread{0, 0, 0};
    double lead = 3.0;
};

void RunFinder(const std::vector<FinderCase>& cases)
{
    for (const FinderCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto pl = MakePolyline(c.contour);
        CWirePathParamsEx params = Params();
        if (c.set) c.set(params);
        const double leadBefore = params.leadLength;
        ASSERT_EQ(FindThreadingPoint(pl.get(), params), c.found);
        if (!c.found) {
            EXPECT_EQ(params.threadPoint, P(-99, -99));
            EXPECT_EQ(params.cutInPoint, P(-98, -98));
            EXPECT_EQ(params.leadLength, leadBefore);
            continue;
        }
        ExpectPoint(params.cutInPoint, c.cutIn, "cut-in");
        ExpectPoint(params.threadPoint, c.thread, "thread");
        EXPECT_NEAR(params.leadLength, c.lead, 1e-9);
    }
}

const auto kDirection0 = [](CWirePathParamsEx& p) { p.direction = 0.0; };
const auto kQuarter = [](CWirePathParamsEx& p) { p.cutInFraction = 0.25; };

TEST(ThreadPointFinder, RuleAOnSquaresBothWays)
{
    const std::vector<V> ccw = Rect(20, 20);
    const std::vector<V> cw = Reversed(ccw);  // (0,20) (20,20) (20,0) (0,0)
    RunFinder({
        // Every side has room 3; the side that starts at vertex 0 wins.
        {"counter-clockwise, minLongestLine 10", ccw, [](auto& p) { p.minLongestLine = 10; }, true, P(10, 0), P(10, 3)},
        {"clockwise", cw, nullptr, true, P(10, 20), P(10, 17)},
        {"counter-clockwise, f 0.25, direction 1", ccw, kQuarter, true, P(15, 0), P(15, 3)},
        {"counter-clockwise, f 0.25, direction 0", ccw, [](auto& p) { p.cutInFraction = 0.25; p.direction = 0; },
         true, P(5, 0), P(5, 3)},
        {"clockwise, f 0.25, direction 0", cw, [](auto& p) { p.cutInFraction = 0.25; p.direction = 0; }, true,
         P(15, 20), P(15, 17)},
        {"clockwise, f 0.25, direction 1", cw, kQuarter, true, P(5, 20), P(5, 17)},
        // The strip's sides are the longest lines but have room 0.5; the pocket's bottom has 3.
        {"strip opening into a pocket",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5.5, 10, 0}, {5.5, 25, 0}, {4.5, 25, 0}, {4.5, 10, 0}, {0, 10, 0}},
         nullptr, true, P(5, 0), P(5, 3)},
        {"side o in lower case cuts inside", ccw, [](auto& p) { p.side = "o"; }, true, P(10, 0), P(10, 3)},
    });
}

TEST(ThreadPointFinder, MinLongestLineSteersRulesAToC)
{
    // Diameter 10 with room 2.5 under the arc; the arc (length 15.7) has the same room.
    RunFinder({
        {"missing: rule A on the diameter", kHalfDisc, nullptr, true, P(0, 0), P(0, 2.5), 2.5},
        {"9.5: rule A", kHalfDisc, [](auto& p) { p.minLongestLine = 9.5; }, true, P(0, 0), P(0, 2.5), 2.5},
        {"10.5: rule B on the arc", kHalfDisc, [](auto& p) { p.minLongestLine = 10.5; }, true, P(0, 5), P(0, 2.5),
         2.5},
        {"16: rule C, the arc too short for B", kHalfDisc, [](auto& p) { p.minLongestLine = 16; }, true, P(0, 0),
         P(0, 2.5), 2.5},
    });
}

TEST(ThreadPointFinder, RulesDToG)
{
    // 3 x 3 with a chamfer of 0.71 at the top right.
    const std::vector<V> chamfered = {{0, 0, 0}, {3, 0, 0}, {3, 2.5, 0}, {2.5, 3, 0}, {0, 3, 0}};
    const double chamferRoom = 2.75 * std::sqrt(2.0) / 2.0;
    // Lens of two arcs over a chord of 1.5, radii 5 (top, longer) and 6.
    const std::vector<V> lens = {{0.75, 0, BulgeFor(1.5, 5.0)}, {-0.75, 0, BulgeFor(1.5, 6.0)}};
    const double topSagitta = 5.0 - std::sqrt(25.0 - 0.5625);
    RunFinder({
        // C / 2 = 2: no side of 3 or 2.5 is clear of its corners, only the chamfer is a plain
        // candidate; D's near-corner candidates take the bottom.
        {"D: S below C", chamfered, [](auto& p) { p.minSegmentLength = 1; p.cornerClearance = 4; }, true, P(1.5, 0),
         P(1.5, 1.5), 1.5},
        // S not below C: no D; E takes the chamfer, which has the most room.
        {"E: the chamfer", chamfered, [](auto& p) { p.minSegmentLength = 4.5; p.cornerClearance = 4; }, true,
         P(2.75, 2.75), P(1.375, 1.375), chamferRoom},
        // A strip 1.5 high: the long sides have room 0.75, the ends 1.0; 2 x room stays below S.
        {"E: a short end of a strip", Rect(10, 1.5), [](auto& p) { p.minSegmentLength = 2.2; }, true, P(10, 0.75),
         P(9, 0.75), 1.0},
        // With S = 10 no room can pass A or C. The tiny chamfer has the most room (3) but is
        // shorter than 0.3: E takes the next candidate, the bottom.
        {"E: passes over a line shorter than 0.3", {{0, 0, 0}, {5, 0, 0}, {5, 4.86, 0}, {4.86, 5, 0}, {0, 5, 0}},
         [](auto& p) { p.minSegmentLength = 10; }, true, P(2.5, 0), P(2.5, 2.5), 2.5},
        // A strip 0.25 high: only the ends give candidates, and they are shorter than 0.3.
        {"F: ends shorter than 0.3", Rect(10, 0.25), nullptr, true, P(10, 0.125), P(9.875, 0.125), 0.125},
        {"G: arcs only, room 2 x 0.75 not above S", lens, nullptr, true, P(0, topSagitta),
         P(0, topSagitta - 0.75), 0.75},
    });
}

TEST(ThreadPointFinder, PlacersWhenNoRuleHasACandidate)
{
    RunFinder({
        // C / 2 = 15: no side of 20 is a candidate. The first placer takes the longest line,
        // the later of the equal sides (vertex 3), and keeps the lead-in length.
        {"hole on the longest line", Rect(20, 20), [](auto& p) { p.cornerClearance = 30; }, true, P(0, 10),
         P(3, 10), 3.0},
        // The diameter's first probe (to 2L) meets the arc; the probe of 1.0 does not.
        {"probe placer", kHalfDisc, [](auto& p) { p.cornerClearance = 30; }, true, P(0, 0), P(0, 2.5), 3.0},
    });
}

TEST(ThreadPointFinder, OutsideCutPutsBothPointsOnTheContour)
{
    // Clockwise quadrilateral whose longest line runs from (0,20) to (30,20).
    const std::vector<V> quad = {{0, 0, 0}, {0, 20, 0}, {30, 20, 0}, {25, 0, 0}};
    // Two arcs: the half circle over the top (15.7) is longer than the one below (11.6).
    const std::vector<V> arcs = {{5, 0, 1.0}, {-5, 0, 0.5}};
    const auto outside = [](double direction) {
        return [direction](CWirePathParamsEx& p) {
            p.side = "O";
            p.cutInFraction = 0.25;
            p.direction = direction;
        };
    };
    RunFinder({
        {"direction differs: from the start", quad, outside(1), true, P(7.5, 20), P(7.5, 20), 3.0},
        {"direction equal: from the end", quad, outside(0), true, P(22.5, 20), P(22.5, 20), 3.0},
        {"arcs only: along the longest", arcs, outside(1), true, P(kR45, kR45), P(kR45, kR45), 3.0},
    });
}

TEST(ThreadPointFinder, WritesNothingWithoutAnAnswer)
{
    auto open = MakePolyline(Rect(20, 20), false);
    CWirePathParamsEx params = Params();
    EXPECT_FALSE(FindThreadingPoint(open.get(), params));
    EXPECT_FALSE(FindThreadingPoint(nullptr, params));
    EXPECT_EQ(params.threadPoint, P(-99, -99));
    EXPECT_EQ(params.leadLength, 3.0);
}

// ---- FindCutInPoint ---------------------------------------------------------------------------

struct CutInCase {
    const char* name;
    std::vector<V> contour;
    AcGePoint3d thread;
    std::function<void(CWirePathParamsEx&)> set;
    bool found;
    AcGePoint3d cutIn{0, 0, 0};
};

TEST(ThreadPointCutIn, NearestFootAwayFromCorners)
{
    const auto penalty = [](double v) { return [v](CWirePathParamsEx& p) { p.arcPenalty = v; }; };
    const auto minSegment = [](double v) { return [v](CWirePathParamsEx& p) { p.minSegmentLength = v; }; };
    const std::vector<V> toothTip = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {12, 20, 0}, {10, 2, 0}, {8, 20, 0},
                                     {0, 20, 0}};
    const std::vector<CutInCase> cases = {
        // The diameter is 3 away, the arc 2 plus the penalty.
        {"penalty 2: the line wins", kHalfDisc, P(0, 3), penalty(2), true, P(0, 0)},
        {"penalty 0.9: the arc wins", kHalfDisc, P(0, 3), penalty(0.9), true, P(0, 5)},
        {"no penalty", kHalfDisc, P(0, 3), penalty(0), true, P(0, 5)},
        // The line through the centre meets the three-quarter arc twice: the later point along
        // it (the one on the threading point's side) is used.
        {"second of two crossings", kPacMan, P(1.5, 3), penalty(0), true, P(std::sqrt(5.0), 2 * std::sqrt(5.0))},
        {"second of two crossings, penalised", kPacMan, P(1.5, 3), penalty(2), true, P(1.5, 0)},
        // At the centre the line runs across the chord's bisector.
        {"at the arc's centre", kPacMan, P(0, 0), nullptr, true, P(-kR45, kR45)},
        {"0.0005 from the centre", kPacMan, P(0.0005, 0), nullptr, true, CircleHit(P(0.0005, 0), 0.75 * kPi)},
        // 0.002 off the centre: the radial line's later crossing is the arc's start, no candidate.
        {"0.002 from the centre", kPacMan, P(0.002, 0), nullptr, true, P(0.002, 0)},
        // The two nearest feet lie within C / 2 of the tooth's tip: the bottom is taken.
        {"nearest feet near a corner", toothTip, P(10.5, 2.5), nullptr, true, P(10.5, 0)},
        // Every foot within C / 2 of an end; three equally near, only the left end short.
        {"all near corners: the short one", Rect(3, 1), P(0.5, 0.5), minSegment(2), true, P(0, 0.5)},
        {"all near corners, none short: the first", Rect(3, 1), P(0.5, 0.5), minSegment(0.9), true, P(0.5, 0)},
        // The nearest is long; a short one further away is not among the nearest.
        {"all near corners, the short one not nearest", Rect(1.5, 1), P(0.5, 0.4), minSegment(1.2), true, P(0.5, 0)},
        {"every foot at a vertex", Rect(20, 20), P(-1, -1), nullptr, false},
    };
    for (const CutInCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto pl = MakePolyline(c.contour);
        CWirePathParamsEx params = Params();
        if (c.set) c.set(params);
        ASSERT_EQ(FindCutInPoint(pl.get(), c.thread, params), c.found);
        if (!c.found) {
            EXPECT_EQ(params.threadPoint, P(-99, -99));
            EXPECT_EQ(params.cutInPoint, P(-98, -98));
            EXPECT_EQ(params.moveThreadPoint, "Y");
            continue;
        }
        EXPECT_EQ(params.threadPoint, c.thread);
        ExpectPoint(params.cutInPoint, c.cutIn, "cut-in");
        EXPECT_EQ(params.moveThreadPoint, "N");
        EXPECT_EQ(params.leadLength, 3.0);
    }
    CWirePathParamsEx params = Params();
    EXPECT_FALSE(FindCutInPoint(nullptr, P(0, 0), params));
}

}  // namespace
