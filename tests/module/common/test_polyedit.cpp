// Polyline clean-up and reshaping: duplicate removal, merging, thinning, reversal and joining.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/polyedit.h"
#include "drawing_fixture.h"
#include "host/database.h"

namespace {

using namespace kvtest;

// Exercises the polyline editing functions by building a small polyline, calling one function and
// comparing the vertices read back with a list worked out in advance. Duplicate removal, merging
// and thinning run from tables in which each row becomes a named test, and single tests hold the
// cases that need their own set-up. Functions that take an id work on polylines stored in the
// fixture's drawing, while the thinning takes a pointer to a polyline that never enters it.
// Thinning is judged mainly by shape rules, using the small distance helpers here, because the
// exact vertices left depend on the algorithm.
constexpr double kPi = 3.141592653589793;
// Leaves room only for rounding in values computed by trigonometry. It has to stay below the 5e-11
// offset used in the duplicate table, or that row could no longer tell which vertex of the pair
// was kept.
constexpr double kTol = 1e-12;

class PolyEditTest : public DrawingTest {};

// ---- RemoveDuplicateVertices --------------------------------------------------------------------

struct DuplicateCase {
    // Becomes the test name's suffix through the lambda at the end of the table, so it must be
    // unique there and hold only letters, digits and underscores.
    const char* name;
    std::vector<V> input;
    bool closed;
    std::vector<V> expected;
};

class RemoveDuplicates : public PolyEditTest, public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(RemoveDuplicates, LeavesOneOfEachRun)
{
    const DuplicateCase& c = GetParam();
    const AcDbObjectId id = AddPolyline(c.input, c.closed);
    RemoveDuplicateVertices(id);
    // Starts as the opposite of the expected flag, so the check below fails if Read does not set
    // it.
    bool closed = !c.closed;
    ExpectVertices(Read(id, &closed), c.expected, kTol);
    EXPECT_EQ(closed, c.closed);
}

// Two rows pin down which vertex goes. In the tolerance row the vertices differ by 5e-11, and the
// expected list names the later one. Across the seam of a closed polyline the rule turns round:
// the last vertex repeats vertex 0 and is the one removed, so the square still starts at (0, 0).
INSTANTIATE_TEST_SUITE_P(
    Table, RemoveDuplicates,
    ::testing::Values(
        DuplicateCase{"ThreeEqualLeaveOne", {{1, 1}, {1, 1}, {1, 1}}, false, {{1, 1}}},
        // The later vertex of a pair stays, so its bulge survives.
        DuplicateCase{"LaterVertexKeepsItsBulge", {{0, 0}, {2, 0, 0.3}, {2, 0, 0.5}, {4, 0}}, false,
                      {{0, 0}, {2, 0, 0.5}, {4, 0}}},
        DuplicateCase{"ClosedSquareRepeatingFirstVertex", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, true,
                      {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        // An open polyline that returns to its start is a loop drawn on purpose.
        DuplicateCase{"OpenLoopKeepsItsEnd", {{0, 0}, {1, 0}, {1, 1}, {0, 0}}, false,
                      {{0, 0}, {1, 0}, {1, 1}, {0, 0}}},
        DuplicateCase{"WithinGlobalToleranceIsEqual", {{0, 0}, {1, 0}, {1 + 5e-11, 0}, {2, 0}}, false,
                      {{0, 0}, {1 + 5e-11, 0}, {2, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers an id of another entity type and a null id. The test passes when both calls return
// normally.
TEST_F(PolyEditTest, RemoveDuplicatesOnNonPolylineChangesNothing)
{
    const AcDbObjectId id = Add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    RemoveDuplicateVertices(id);
    RemoveDuplicateVertices(AcDbObjectId::kNull);
    SUCCEED();
}

// ---- MergePolylineSegments ----------------------------------------------------------------------

// Bulge of an arc sweeping the given angle (degrees), counter-clockwise when positive.
double BulgeFor(double degrees) { return std::tan(degrees * kPi / 180.0 / 4.0); }

// Vertices on the unit circle at the given angles (degrees), each starting an arc to the next.
std::vector<V> ArcsOnUnitCircle(const std::vector<double>& angles, double sense)
{
    std::vector<V> out;
    for (std::size_t i = 0; i < angles.size(); ++i) {
        const double a = angles[i] * kPi / 180.0;
        // The last vertex has no next angle, so it keeps bulge 0.
        double bulge = 0.0;
        // The size of the sweep comes from the angle difference and its sign from sense alone, so
        // the caller must list the angles in the matching direction. {150, 90, 0} with -1 gives
        // clockwise arcs of 60 and 90 degrees.
        if (i + 1 < angles.size()) bulge = sense * BulgeFor(std::fabs(angles[i + 1] - angles[i]));
        out.push_back({std::cos(a), std::sin(a), bulge});
    }
    return out;
}

// A vertex written with two numbers starts a straight segment; a third number is the bulge of the
// arc that leaves it.
struct MergeCase {
    const char* name;
    std::vector<V> input;
    bool closed;
    std::vector<V> expected;
};

class MergeSegments : public PolyEditTest, public ::testing::WithParamInterface<MergeCase> {};

// Arcs merge when they follow one circle in one sense and their sum stays below a full turn.
// Sweeps of 60 and 90 degrees give 150, so the bulge becomes tan(37.5 degrees), about 0.767.
// Sweeps of 180 + 180 or 90 + 270 reach 360, where start and end coincide and no finite bulge can
// describe the arc, so both segments must stay.
TEST_P(MergeSegments, MergesWhatTheRulesAllow)
{
    const MergeCase& c = GetParam();
    const AcDbObjectId id = AddPolyline(c.input, c.closed);
    MergePolylineSegments(id);
    bool closed = !c.closed;
    ExpectVertices(Read(id, &closed), c.expected, kTol);
    EXPECT_EQ(closed, c.closed);
}

// The line rows bracket the direction window. In DirectionsAcrossZeroMerge the segments point at
// about -0.0005 and +0.0003 radians, 0.0008 apart, and merge; SlightBendBeyondWindowKept turns by
// 0.002 and does not. In ClosedSeamOnAnEdge the last segment (0, 0)-(1, 0) and the first (1,
// 0)-(2, 0) run on, so vertex 0 is dropped and the list then starts at (2, 0).
// TwoVerticesLeftAlone shows that with two vertices even a repeated one is not removed.
INSTANTIATE_TEST_SUITE_P(
    Table, MergeSegments,
    ::testing::Values(
        MergeCase{"CollinearLines", {{0, 0}, {1, 0}, {2, 0}}, false, {{0, 0}, {2, 0}}},
        MergeCase{"UTurnIsNotMerged", {{0, 0}, {1, 0}, {0, 0}}, false, {{0, 0}, {1, 0}, {0, 0}}},
        MergeCase{"CornerIsKept", {{0, 0}, {1, 0}, {1, 1}}, false, {{0, 0}, {1, 0}, {1, 1}}},
        // Directions just below 2 pi and just above 0 are one direction.
        MergeCase{"DirectionsAcrossZeroMerge", {{0, 0}, {1, -0.0005}, {2, -0.0002}}, false,
                  {{0, 0}, {2, -0.0002}}},
        MergeCase{"SlightBendBeyondWindowKept", {{0, 0}, {1, 0}, {2, 0.002}}, false,
                  {{0, 0}, {1, 0}, {2, 0.002}}},
        MergeCase{"RepeatedVertexRemoved", {{0, 0}, {0, 0}, {1, 1}, {2, 3}}, false, {{0, 0}, {1, 1}, {2, 3}}},
        MergeCase{"ArcOf60Then90Gives150", ArcsOnUnitCircle({0, 60, 150}, 1), false,
                  {{1, 0, BulgeFor(150)}, {std::cos(150 * kPi / 180), std::sin(150 * kPi / 180)}}},
        MergeCase{"ClockwiseArcsKeepTheirSign", ArcsOnUnitCircle({150, 90, 0}, -1), false,
                  {{std::cos(150 * kPi / 180), std::sin(150 * kPi / 180), -BulgeFor(150)}, {1, 0}}},
        MergeCase{"TwoHalfArcsAreNotMerged", ArcsOnUnitCircle({0, 180, 360}, 1), false,
                  ArcsOnUnitCircle({0, 180, 360}, 1)},
        MergeCase{"QuarterAndThreeQuarterMakeAFullTurn", ArcsOnUnitCircle({0, 90, 360}, 1), false,
                  ArcsOnUnitCircle({0, 90, 360}, 1)},
        MergeCase{"OppositeSensesAreNotMerged",
                  {{-1, 0, BulgeFor(90)}, {0, -1, -BulgeFor(90)}, {1, 0}}, false,
                  {{-1, 0, BulgeFor(90)}, {0, -1, -BulgeFor(90)}, {1, 0}}},
        MergeCase{"ArcThenLineIsNotMerged", {{1, 0, BulgeFor(90)}, {0, 1}, {-1, 1}}, false,
                  {{1, 0, BulgeFor(90)}, {0, 1}, {-1, 1}}},
        // Closed: the walk wraps, so the seam vertex in the middle of an edge goes.
        MergeCase{"ClosedSeamOnAnEdge", {{1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, true,
                  {{2, 0}, {2, 2}, {0, 2}, {0, 0}}},
        MergeCase{"OpenDoesNotWrap", {{1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, false,
                  {{1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}},
        MergeCase{"TwoVerticesLeftAlone", {{0, 0}, {0, 0}}, true, {{0, 0}, {0, 0}}},
        // Collapsing a closed polyline to two vertices ends the walk cleanly.
        MergeCase{"ClosedCollinearCollapses", {{0, 0}, {1, 0}, {2, 0}}, true, {{0, 0}, {2, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PolyEditTest, MergeOpenKeepsTheLeadIn)
{
    // The lead-in (segment 0) runs on with the contour but is never merged.
    const AcDbObjectId id = AddPolyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}}, false);
    // All of the first three segments lie on one line. The vertex (1, 0), where the lead-in meets
    // the contour, has to stay, while (2, 0) between segments 1 and 2 goes.
    MergeOpenPolylineSegments(id);
    ExpectVertices(Read(id), {{0, 0}, {1, 0}, {3, 0}, {3, 1}}, kTol);
}

TEST_F(PolyEditTest, MergeOpenMergesArcsAfterTheLeadIn)
{
    std::vector<V> verts = ArcsOnUnitCircle({0, 60, 150}, 1);
    // Puts a straight lead-in from (2, 0) to (1, 0) in front, which moves the arcs to segments 1
    // and 2. They are then free to merge into one of 150 degrees.
    verts.insert(verts.begin(), V{2, 0});
    const AcDbObjectId id = AddPolyline(verts, false);
    MergeOpenPolylineSegments(id);
    ExpectVertices(Read(id), {{2, 0}, {1, 0, BulgeFor(150)}, {std::cos(150 * kPi / 180), std::sin(150 * kPi / 180)}},
                   kTol);
}

TEST_F(PolyEditTest, MergeOpenLeavesClosedAndShortPolylines)
{
    // The vertex (1, 0) lies in the middle of an edge after the first segment, so it would
    // disappear if the closed polyline were processed like an open one.
    const std::vector<V> square = {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}};
    const AcDbObjectId closed = AddPolyline(square, true);
    // Two equal vertices would be a candidate for duplicate removal, so finding both afterwards
    // shows that the short polyline was not touched.
    const AcDbObjectId shortOne = AddPolyline({{0, 0}, {0, 0}}, false);
    MergeOpenPolylineSegments(closed);
    MergeOpenPolylineSegments(shortOne);
    ExpectVertices(Read(closed), square, kTol);
    ExpectVertices(Read(shortOne), {{0, 0}, {0, 0}}, kTol);
}

// ---- ReducePolylineVertices ---------------------------------------------------------------------

double DistanceToSegment(const AcGePoint2d& p, const AcGePoint2d& a, const AcGePoint2d& b)
{
    const AcGeVector2d ab = b - a;
    const double len2 = ab.lengthSqrd();
    // With equal ends the length is zero; t = 0 avoids the division and measures the distance to
    // a.
    double t = len2 > 0.0 ? (p - a).dotProduct(ab) / len2 : 0.0;
    // Without the clamp the distance would be taken to the endless line. For p (3, 0) and the
    // segment (0, 0)-(2, 0), t is 1.5 and becomes 1, which gives the distance 1 instead of 0.
    t = std::clamp(t, 0.0, 1.0);
    return p.distanceTo(a + ab * t);
}

double DistanceToPolyline(const AcGePoint2d& p, const std::vector<AcGePoint2d>& pts)
{
    // An empty list leaves this infinite, so a comparison with a tolerance fails instead of
    // passing by accident.
    double best = HUGE_VAL;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) best = std::min(best, DistanceToSegment(p, pts[i], pts[i + 1]));
    // A single point has no segment and the loop above does not run, so the distance is taken to
    // the point itself.
    if (pts.size() == 1) best = p.distanceTo(pts[0]);
    return best;
}

// Largest distance from any point of one polyline to the other, sampled densely both ways.
double HausdorffDistance(const std::vector<AcGePoint2d>& a, const std::vector<AcGePoint2d>& b)
{
    double worst = 0.0;
    // One direction alone is not enough: a result that covers just part of the input would lie
    // close to it everywhere, and only the sweep from the input to the result would show the lost
    // part.
    auto sweep = [&worst](const std::vector<AcGePoint2d>& from, const std::vector<AcGePoint2d>& to) {
        for (std::size_t i = 0; i + 1 < from.size(); ++i) {
            // Takes 51 samples per segment, with k = 0 and k = 50 on its ends, so the vertices
            // themselves are measured. Between samples a peak can be missed, which makes the
            // result a lower bound of the true distance.
            for (int k = 0; k <= 50; ++k) {
                const AcGePoint2d p = from[i] + (from[i + 1] - from[i]) * (k / 50.0);
                worst = std::max(worst, DistanceToPolyline(p, to));
            }
        }
    };
    sweep(a, b);
    sweep(b, a);
    return worst;
}

// Drops bulges and widths, so the distances hold for polylines of straight segments, which is what
// the thinning table contains.
std::vector<AcGePoint2d> Points(const std::vector<V>& verts)
{
    std::vector<AcGePoint2d> out;
    for (const V& v : verts) out.emplace_back(v.x, v.y);
    return out;
}

struct ReduceCase {
    const char* name;
    std::vector<V> input;
    double tol;
    int expectedCount;  // -1: only the shape rules are checked
};

std::vector<V> Sampled(int count, double (*f)(double), double step)
{
    std::vector<V> out;
    // Computes x as i * step instead of adding up, so rounding does not build up along the run.
    // Since f is a plain function pointer, the lambdas passed in must not capture anything.
    for (int i = 0; i < count; ++i) out.push_back({i * step, f(i * step)});
    return out;
}

class ReduceVertices : public PolyEditTest, public ::testing::WithParamInterface<ReduceCase> {};

// The thinning keeps the first and the last vertex and stays within the tolerance of the shape.
TEST_P(ReduceVertices, KeepsEndsAndStaysWithinTolerance)
{
    const ReduceCase& c = GetParam();
    auto pline = MakePolyline(c.input, false);
    ReducePolylineVertices(pline.get(), c.tol);
    const std::vector<V> result = VerticesOf(pline.get());

    // Has to stop the test here, because front() and back() on an empty vector are undefined.
    ASSERT_FALSE(result.empty());
    // Compares exactly and not within kTol: the end vertices must be kept as they were, not
    // recomputed.
    EXPECT_EQ(result.front().x, c.input.front().x);
    EXPECT_EQ(result.front().y, c.input.front().y);
    EXPECT_EQ(result.back().x, c.input.back().x);
    EXPECT_EQ(result.back().y, c.input.back().y);
    // Every vertex left is one of the input's, in the same order.
    std::size_t next = 0;
    for (const V& v : result) {
        while (next < c.input.size() && (c.input[next].x != v.x || c.input[next].y != v.y)) ++next;
        ASSERT_LT(next, c.input.size()) << "vertex not from the input: " << Describe(result);
        // Steps past the match, so one input vertex cannot account for two vertices of the result.
        ++next;
    }
    EXPECT_LE(HausdorffDistance(Points(c.input), Points(result)), c.tol) << Describe(result);
    if (c.expectedCount >= 0) {
        EXPECT_EQ(static_cast<int>(result.size()), c.expectedCount) << Describe(result);
    }
}

// Rows with -1 leave the count to the algorithm. In the low noise row the height stays within
// 0.0004 of zero, so no point is more than 0.0008 from the chord and two vertices are enough. In
// ThreeWithApexAboveTolerance the apex is 0.01 off, ten times the tolerance, so all three stay.
// DoublingBackBehindTheAnchorStays lies wholly on the x axis, yet the chord (0, 0)-(4, 0) would
// miss (-3, 0) by 3. Distance to the endless line would not show that.
INSTANTIATE_TEST_SUITE_P(
    Table, ReduceVertices,
    ::testing::Values(
        ReduceCase{"StraightRunBecomesOneSegment", Sampled(20, [](double) { return 0.0; }, 0.5), 0.001, 2},
        ReduceCase{"NoiseBelowToleranceGoes",
                   Sampled(15, [](double x) { return 0.0004 * std::sin(7 * x); }, 0.3), 0.001, 2},
        ReduceCase{"NoiseAboveToleranceStays",
                   Sampled(15, [](double x) { return 0.05 * std::sin(7 * x); }, 0.3), 0.001, -1},
        ReduceCase{"SampledCurve", Sampled(200, [](double x) { return std::sin(x); }, 0.05), 0.01, -1},
        ReduceCase{"TightToleranceOnCurve", Sampled(100, [](double x) { return x * x; }, 0.02), 1e-6, -1},
        // The final run: a bend at the last vertex keeps the vertex before it.
        ReduceCase{"BendAtTheLastVertex",
                   {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {5.5, 1}}, 0.001, 3},
        ReduceCase{"CornerInTheMiddle",
                   {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}}, 0.001, 3},
        ReduceCase{"ThreeCollinear", {{0, 0}, {1, 0}, {2, 0}}, 0.001, 2},
        ReduceCase{"ThreeWithApexAboveTolerance", {{0, 0}, {1, 0.01}, {2, 0}}, 0.001, 3},
        ReduceCase{"TwoVerticesUntouched", {{0, 0}, {1, 1}}, 0.001, 2},
        // A run that doubles back behind its anchor is not a straight run, however thin.
        ReduceCase{"DoublingBackBehindTheAnchorStays", {{0, 0}, {2, 0}, {-3, 0}, {4, 0}}, 0.001, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// At x = 4 the chord from (0, 0) to (5, 0.003) has the height 0.003 * 4 / 5, more than twice the
// tolerance of 0.001.
TEST_F(PolyEditTest, ReduceJudgesTheFinalRunAgainstEveryVertex)
{
    // The last vertex lies barely off the line, but the chord to it passes (4, 0) at 0.0024:
    // dropping the whole final run would leave the tolerance.
    auto pline = MakePolyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0.003}}, false);
    ReducePolylineVertices(pline.get(), 0.001);
    // Once (4, 0) is kept, the vertices at x = 1, 2 and 3 lie exactly on the segment before it and
    // can go.
    ExpectVertices(VerticesOf(pline.get()), {{0, 0}, {4, 0}, {5, 0.003}}, kTol);
}

// ---- ReversePolyline ----------------------------------------------------------------------------

TEST_F(PolyEditTest, ReverseOpenPolylineTurnsEveryArc)
{
    // The numbers of a vertex are x, y, bulge, start width and end width; the last three describe
    // the segment that leaves it.
    const AcDbObjectId id = AddPolyline({{0, 0, 0.5, 1, 2}, {2, 0, 0, 3, 4}, {2, 2, -0.25, 5, 6}, {0, 2, 0, 7, 8}},
                                        false);
    ASSERT_TRUE(ReversePolyline(id));
    bool closed = true;
    const std::vector<V> result = Read(id, &closed);
    EXPECT_FALSE(closed);
    // A bulge belongs to the start of its segment, so reversal moves it to the other end and
    // negates it. The arc (2, 2)-(0, 2) with -0.25 becomes (0, 2)-(2, 2) with 0.25. The former
    // vertex 0 now ends the polyline and starts nothing, so its bulge is 0.
    ExpectVertices(result, {{0, 2, 0.25}, {2, 2, 0}, {2, 0, -0.5}, {0, 0, 0}}, kTol);
    // Each moved vertex takes the widths of the vertex before it; the former vertex 0 the default.
    ASSERT_EQ(result.size(), 4u);
    // The pair 5, 6 comes over from (2, 2) in the same order; start and end width are not
    // exchanged.
    EXPECT_EQ(result[0].startWidth, 5);
    EXPECT_EQ(result[0].endWidth, 6);
    EXPECT_EQ(result[1].startWidth, 3);
    EXPECT_EQ(result[2].startWidth, 1);
    EXPECT_EQ(result[2].endWidth, 2);
}

TEST_F(PolyEditTest, ReverseClosedStaysClosedWithItsClosingArc)
{
    // The closing segment (from the last vertex back to vertex 0) is an arc.
    const AcDbObjectId id = AddPolyline({{0, 0, 0.1}, {4, 0, 0.2}, {4, 4, 0.3}, {0, 4, 0.4}}, true);
    ASSERT_TRUE(ReversePolyline(id));
    bool closed = false;
    // Unlike in the open case, the former vertex 0 still starts a segment here. It runs back along
    // the closing arc, (0, 0)-(0, 4), and takes that arc's 0.4 with its sign changed.
    ExpectVertices(Read(id, &closed), {{0, 4, -0.3}, {4, 4, -0.2}, {4, 0, -0.1}, {0, 0, -0.4}}, kTol);
    EXPECT_TRUE(closed);
}

// The smallest case: the only bulge has to move to the other vertex.
TEST_F(PolyEditTest, ReverseSingleArc)
{
    const AcDbObjectId id = AddPolyline({{0, 0, 0.7}, {2, 0}}, false);
    ASSERT_TRUE(ReversePolyline(id));
    ExpectVertices(Read(id), {{2, 0, -0.7}, {0, 0, 0}}, kTol);
}

TEST_F(PolyEditTest, ReverseFailsWhenItCannotOpen)
{
    EXPECT_FALSE(ReversePolyline(AcDbObjectId::kNull));
    const AcDbObjectId line = Add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    EXPECT_FALSE(ReversePolyline(line));
}

// ---- JoinPolylines ------------------------------------------------------------------------------

TEST_F(PolyEditTest, JoinTakesBothVertexListsAndTheFirstsProperties)
{
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(db->getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
    auto* record = new AcDbLayerTableRecord();
    record->setName("WIR");
    AcDbObjectId wirLayer;
    ASSERT_EQ(layers->add(wirLayer, record), Acad::eOk);  // left open for write
    // After add the database owns the record, so it is closed and not deleted.
    record->close();
    layers->close();

    // Layer, colour and linetype are set explicitly on this polyline alone, so finding them on the
    // joined one shows that they came from the first argument.
    auto first = MakePolyline({{0, 0, 0.5, 1, 1}, {1, 0}}, false);
    first->setLayer(wirLayer);
    first->setColorIndex(3);
    first->setLinetype(db->continuousLinetype());
    const AcDbObjectId id1 = Add(first.release());
    const AcDbObjectId id2 = AddPolyline({{1, 0, -0.25}, {2, 1}}, false);
    // Counted after both sources were added, so the difference below is the joined polyline alone.
    const int before = ModelSpaceCount();

    const AcDbObjectId joined = JoinPolylines(id1, id2);
    ASSERT_FALSE(joined.isNull());
    EXPECT_EQ(ModelSpaceCount(), before + 1);
    // Touching ends both stay: a zero-length segment that RemoveDuplicateVertices can clean.
    ExpectVertices(Read(joined), {{0, 0, 0.5}, {1, 0, 0}, {1, 0, -0.25}, {2, 1, 0}}, kTol);
    EXPECT_EQ(Read(joined)[0].startWidth, 1);

    AcDbPolyline* pline = nullptr;
    ASSERT_EQ(acdbOpenObject(pline, joined, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(pline->layerId(), wirLayer);
    EXPECT_EQ(pline->colorIndex(), 3);
    EXPECT_EQ(pline->linetypeId(), db->continuousLinetype());
    pline->close();

    // The sources are unchanged.
    EXPECT_EQ(Read(id1).size(), 2u);
    EXPECT_EQ(Read(id2).size(), 2u);
}

// Tries the wrong entity in either position as well as a null id. The unchanged count shows that a
// failed join leaves nothing behind in model space.
TEST_F(PolyEditTest, JoinWithSomethingElseCreatesNothing)
{
    const AcDbObjectId pline = AddPolyline({{0, 0}, {1, 0}}, false);
    const AcDbObjectId line = Add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    const int before = ModelSpaceCount();
    EXPECT_TRUE(JoinPolylines(pline, line).isNull());
    EXPECT_TRUE(JoinPolylines(line, pline).isNull());
    EXPECT_TRUE(JoinPolylines(AcDbObjectId::kNull, pline).isNull());
    EXPECT_EQ(ModelSpaceCount(), before);
}

// Both arguments name one object, so the function must cope with using the same source twice. The
// list is simply repeated, with a segment leading back from (1, 0) to (0, 0).
TEST_F(PolyEditTest, JoinAPolylineWithItself)
{
    const AcDbObjectId id = AddPolyline({{0, 0}, {1, 0}}, false);
    const AcDbObjectId joined = JoinPolylines(id, id);
    ASSERT_FALSE(joined.isNull());
    ExpectVertices(Read(joined), {{0, 0}, {1, 0}, {0, 0}, {1, 0}}, kTol);
}

}  // namespace
