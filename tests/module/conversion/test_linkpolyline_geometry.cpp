// The geometric decisions of the linking passes, without the host commands: which directions are
// parallel, which line replaces two touching ones, how two arcs of one circle lie on each other,
// the thinning that must keep arcs, and the command-line settings put back on every path.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "conversion/linkpolyline_internal.h"
#include "common/polyedit.h"
#include "drawing_fixture.h"
#include "host/editor.h"

namespace {

using kvtest::V;

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2.0 * kPi;

double Degrees(double d) { return d * kPi / 180.0; }

// ---- parallel directions ------------------------------------------------------------------------

struct ParallelCase {
    const char* name;
    // Both angles are directions in radians between 0 and a whole turn.
    double a1;
    double a2;
    bool parallel;
};

class LinkParallel : public ::testing::TestWithParam<ParallelCase> {};

TEST_P(LinkParallel, FoldsTheDifferenceIntoAHalfTurn)
{
    const ParallelCase& c = GetParam();
    EXPECT_EQ(linkpoly::AreParallel(c.a1, c.a2), c.parallel);
    // The result may not depend on which line comes first, so each row is also checked with its
    // angles exchanged.
    EXPECT_EQ(linkpoly::AreParallel(c.a2, c.a1), c.parallel);
}

// Two directions are parallel when their difference, folded into a half turn, is within about
// 0.001. For ReversedAcrossZero the difference is pi - 0.0004, which folds to 0.0004 and passes;
// AcrossZeroTooFar folds to 0.003 and fails. The close rows use 0.0009 and 0.0011, not the limit
// itself, where floating-point rounding would decide.
INSTANTIATE_TEST_SUITE_P(
    Table, LinkParallel,
    ::testing::Values(ParallelCase{"Same", 1.2, 1.2, true}, ParallelCase{"HalfAMilliradian", 0.3, 0.3005, true},
                      ParallelCase{"TwoMilliradians", 0.3, 0.302, false},
                      ParallelCase{"JustInside", 2.0, 2.0009, true}, ParallelCase{"JustOutside", 2.0, 2.0011, false},
                      ParallelCase{"ReversedLine", 0.4, 0.4 + kPi, true},
                      ParallelCase{"ReversedAndOff", 0.4, 0.4 + kPi + 0.0005, true},
                      // Either side of 0: 0.0003 and 2 pi - 0.0003 are 0.0006 apart.
                      ParallelCase{"AcrossZero", 0.0003, kTwoPi - 0.0003, true},
                      ParallelCase{"AcrossZeroTooFar", 0.0015, kTwoPi - 0.0015, false},
                      ParallelCase{"ReversedAcrossZero", 0.0002, kPi - 0.0002, true},
                      ParallelCase{"AcrossAHalfTurn", kPi - 0.0002, kPi + 0.0002, true},
                      ParallelCase{"RightAngle", 0.0, kPi / 2.0, false},
                      ParallelCase{"UpAndDown", kPi / 2.0, 3.0 * kPi / 2.0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the merged line ----------------------------------------------------------------------------

struct MergeCase {
    const char* name;
    linkpoly::LineEnds first;
    linkpoly::LineEnds second;
    // The direction counts: start and end are compared separately, so the right segment running
    // the wrong way round fails.
    linkpoly::LineEnds merged;
};

linkpoly::LineEnds L(double x1, double y1, double x2, double y2)
{
    // Height is fixed at 0, so the rows describe lines in the drawing plane.
    return {AcGePoint3d(x1, y1, 0.0), AcGePoint3d(x2, y2, 0.0)};
}

class LinkMergedLine : public ::testing::TestWithParam<MergeCase> {};

TEST_P(LinkMergedLine, RunsFromFreeEndToFreeEndOrKeepsTheLongerLine)
{
    const MergeCase& c = GetParam();
    const linkpoly::LineEnds got = linkpoly::MergedLineEnds(c.first, c.second);
    // isEqualTo compares within the library's default tolerance, so rounding in the last digits
    // does not matter.
    EXPECT_TRUE(got.start.isEqualTo(c.merged.start)) << got.start.x << "," << got.start.y;
    EXPECT_TRUE(got.end.isEqualTo(c.merged.end)) << got.end.x << "," << got.end.y;
}

// In StartToEnd the first line runs from 1 to 0 and touches the second with its start; its free
// end is 0, so the merged line runs from 0 to 3, against the first line. In
// OverlappingFromTheOtherSide the free end of the first line is 3 and the far end of the second is
// 0, which gives 3 to 0.
INSTANTIATE_TEST_SUITE_P(
    Table, LinkMergedLine,
    ::testing::Values(
        // End to end, every way round: from the free end of line i to the far end of line j.
        MergeCase{"EndToStart", L(0, 0, 1, 0), L(1, 0, 3, 0), L(0, 0, 3, 0)},
        MergeCase{"EndToEnd", L(0, 0, 1, 0), L(3, 0, 1, 0), L(0, 0, 3, 0)},
        MergeCase{"StartToEnd", L(1, 0, 0, 0), L(3, 0, 1, 0), L(0, 0, 3, 0)},
        MergeCase{"StartToStart", L(1, 0, 0, 0), L(1, 0, 3, 0), L(0, 0, 3, 0)},
        MergeCase{"Overlapping", L(0, 0, 2, 0), L(1, 0, 3, 0), L(0, 0, 3, 0)},
        MergeCase{"OverlappingFromTheOtherSide", L(1, 0, 3, 0), L(2, 0, 0, 0), L(3, 0, 0, 0)},
        MergeCase{"Vertical", L(5, 1, 5, 2), L(5, 2, 5, 4), L(5, 1, 5, 4)},
        // One covers the other: the longer line's ends, whichever comes first.
        MergeCase{"ShortOnLong", L(1, 0, 2, 0), L(0, 0, 4, 0), L(0, 0, 4, 0)},
        MergeCase{"LongUnderShort", L(4, 0, 0, 0), L(1, 0, 2, 0), L(4, 0, 0, 0)},
        MergeCase{"SharingAnEnd", L(0, 0, 1, 0), L(0, 0, 3, 0), L(0, 0, 3, 0)},
        // Lengths within 1e-6: line i's ends when line j is the longer, else line j's.
        MergeCase{"SameLineReversed", L(0, 0, 2, 0), L(2, 0, 0, 0), L(2, 0, 0, 0)},
        MergeCase{"SecondLongerByLessThanTheSlack", L(0, 0, 2, 0), L(2.0000005, 0, 0, 0), L(0, 0, 2, 0)},
        MergeCase{"FirstLongerByLessThanTheSlack", L(0, 0, 2.0000005, 0), L(2, 0, 0, 0), L(2, 0, 0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- arcs of one circle ---------------------------------------------------------------------------

linkpoly::ArcSpan Arc(double startDeg, double endDeg, double cx = 0.0, double cy = 0.0, double r = 5.0)
{
    linkpoly::ArcSpan span;
    span.center = AcGePoint3d(cx, cy, 0.0);
    span.radius = r;
    span.start = Degrees(startDeg);
    span.end = Degrees(endDeg);
    // A span is kept with its end not below its start, so an arc from 350 to 10 degrees becomes
    // 350 to 370 and can be compared by plain order. An end of 360 stays as it is.
    if (span.start > span.end) span.end += kTwoPi;
    return span;
}

struct ArcCase {
    const char* name;
    linkpoly::ArcSpan first;
    linkpoly::ArcSpan second;
    // The expected value is named from the side of the second arc, apart from FirstCovered and
    // None, so swapping the arcs usually changes it.
    linkpoly::ArcOverlap overlap;
};

class LinkArcPair : public ::testing::TestWithParam<ArcCase> {};

TEST_P(LinkArcPair, TheFirstCaseThatHoldsDecides)
{
    const ArcCase& c = GetParam();
    // More than one case can hold for a pair: equal arcs lie inside each other both ways, and the
    // answer is FirstCovered, not SecondInside.
    EXPECT_EQ(linkpoly::ClassifyArcs(c.first, c.second), c.overlap);
}

using O = linkpoly::ArcOverlap;

// The slack row is in degrees: its union is 0.0003 degrees, about 5.2e-6 radian, short of a whole
// turn and counts as complete. With the end at 359 the gap is a full degree, and the arcs may be
// merged.
INSTANTIATE_TEST_SUITE_P(
    Table, LinkArcPair,
    ::testing::Values(
        ArcCase{"OverlapRunsOn", Arc(0, 90), Arc(60, 180), O::SecondRunsOn},
        ArcCase{"OverlapInTheOtherOrder", Arc(60, 180), Arc(0, 90), O::SecondOverlapsStart},
        ArcCase{"InsideGoes", Arc(0, 90), Arc(10, 20), O::SecondInside},
        ArcCase{"CoveredGoes", Arc(10, 20), Arc(0, 90), O::FirstCovered},
        ArcCase{"EqualArcs", Arc(0, 90), Arc(0, 90), O::FirstCovered},
        // End to start: merged only when the lower-numbered arc comes first in angle.
        ArcCase{"TouchingInAngleOrder", Arc(0, 90), Arc(90, 180), O::SecondRunsOn},
        ArcCase{"TouchingAgainstAngleOrder", Arc(90, 180), Arc(0, 90), O::None},
        ArcCase{"Apart", Arc(0, 30), Arc(60, 90), O::None},
        // A union that reaches a whole turn would be drawn as a small arc: both stay.
        ArcCase{"UnionIsAWholeTurn", Arc(0, 200), Arc(180, 360), O::None},
        ArcCase{"UnionIsAWholeTurnTheOtherOrder", Arc(180, 360), Arc(0, 200), O::None},
        ArcCase{"UnionWithinTheSlackOfAWholeTurn", Arc(0, 200), Arc(180, 360 - 0.0003), O::None},
        ArcCase{"UnionJustShortOfAWholeTurn", Arc(0, 200), Arc(180, 359), O::SecondRunsOn}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinkArcs, CoCircularWithinATenThousandth)
{
    // Both centre coordinates and the radius are off by 0.00009 at once. The centres are then
    // about 0.000127 apart, so the pair passes because each value is compared on its own, not the
    // distance. The three lines below move one value each by 0.0002.
    EXPECT_TRUE(linkpoly::AreCoCircular(Arc(0, 90, 1, 2, 5), Arc(0, 90, 1.00009, 1.99991, 5.00009)));
    EXPECT_FALSE(linkpoly::AreCoCircular(Arc(0, 90, 1, 2, 5), Arc(0, 90, 1.0002, 2, 5)));
    EXPECT_FALSE(linkpoly::AreCoCircular(Arc(0, 90, 1, 2, 5), Arc(0, 90, 1, 2.0002, 5)));
    EXPECT_FALSE(linkpoly::AreCoCircular(Arc(0, 90, 1, 2, 5), Arc(0, 90, 1, 2, 5.0002)));
}

// ---- the thinning keeps arcs ----------------------------------------------------------------------

struct ThinCase {
    const char* name;
    // A vertex's third number is the bulge of the segment to the next vertex, so an arc ties down
    // two vertices: the one that carries the bulge and the one after it.
    std::vector<V> input;
    std::vector<V> expected;
};

class LinkThinning : public ::testing::TestWithParam<ThinCase> {};

TEST_P(LinkThinning, NeverRemovesAVertexOfAnArc)
{
    const ThinCase& c = GetParam();
    auto pline = kvtest::MakePolyline(c.input, false);
    ReducePolylineVertices(pline.get(), 0.05);
    // The tolerance can be this tight because thinning only drops vertices; the ones that stay
    // keep their coordinates and bulges without being recomputed.
    kvtest::ExpectVertices(kvtest::VerticesOf(pline.get()), c.expected, 1e-12);
}

// In the first row the arc runs from (2,0) to (4,0), so those two stay while (1,0) and (5,0),
// which join straight segments only, go. In ArcsBackToBack each vertex ends or starts an arc, so
// nothing can go. The bulge of 5e-7 counts as straight, which frees both of its vertices.
INSTANTIATE_TEST_SUITE_P(
    Table, LinkThinning,
    ::testing::Values(
        // Every vertex lies on one chord, the semicircle's ends too.
        ThinCase{"SemicircleBetweenLinesOnOneChord",
                 {{0, 0}, {1, 0}, {2, 0, 1}, {4, 0}, {5, 0}, {6, 0}},
                 {{0, 0}, {2, 0, 1}, {4, 0}, {6, 0}}},
        ThinCase{"ArcFirst", {{0, 0, -0.4}, {2, 0}, {3, 0}, {4, 0}}, {{0, 0, -0.4}, {2, 0}, {4, 0}}},
        ThinCase{"ArcLast", {{0, 0}, {1, 0}, {2, 0, 0.2}, {4, 0}}, {{0, 0}, {2, 0, 0.2}, {4, 0}}},
        ThinCase{"ArcsBackToBack",
                 {{0, 0, 0.3}, {1, 0, -0.3}, {2, 0, 0.3}, {3, 0}},
                 {{0, 0, 0.3}, {1, 0, -0.3}, {2, 0, 0.3}, {3, 0}}},
        // A bulge below 1e-6 is a straight segment.
        ThinCase{"AlmostStraightGoes", {{0, 0}, {1, 0, 5e-7}, {2, 0}, {3, 0}}, {{0, 0}, {3, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- command echo and object snaps ------------------------------------------------------------------

class LinkQuietSettings : public kvtest::DrawingTest {
protected:
    static short Var(const char* name)
    {
        resbuf rb{};
        // The value is read back from the host, not from the object under test, so the checks see
        // what a command would see.
        EXPECT_EQ(acedGetVar(name, &rb), RTNORM);
        return rb.resval.rint;
    }
    static void Set(const char* name, short value)
    {
        resbuf rb{};
        // The type must be set along with the value, since the host reads the union according to
        // restype.
        rb.restype = RTSHORT;
        rb.resval.rint = value;
        ASSERT_EQ(acedSetVar(name, &rb), RTNORM);
    }
};

TEST_F(LinkQuietSettings, BothOffWhileItLivesAndBackAfter)
{
    Set("OSMODE", 37);
    {
        // The inner block sets the lifetime: the destructor at its closing brace puts the values
        // back. The name is given in lower case here and read as "CMDECHO" below, as the host
        // ignores case in variable names.
        CQuietCommandLine quiet("cmdecho", "OSMODE");
        EXPECT_TRUE(quiet.ok());
        EXPECT_EQ(Var("CMDECHO"), 0);
        EXPECT_EQ(Var("OSMODE"), 0);
    }
    EXPECT_EQ(Var("CMDECHO"), 1);
    // 37 is neither 0 nor a value the object could assume by itself, so it must have been saved
    // before being overwritten.
    EXPECT_EQ(Var("OSMODE"), 37);
}

TEST_F(LinkQuietSettings, ObjectSnapsThatCannotBeSetPutCommandEchoBack)
{
    {
        // The unknown second name makes the constructor fail halfway, when command echo may
        // already be off. The object then reports not ok but still owes the first setting its old
        // value.
        CQuietCommandLine quiet("cmdecho", "NOSUCHVARIABLE");
        EXPECT_FALSE(quiet.ok());
    }
    // Checked after the block, so it holds whether the echo is put back on the failure itself or
    // by the destructor.
    EXPECT_EQ(Var("CMDECHO"), 1);
}

}  // namespace
