// The segment records of a contour and the three literal insertion sorts of the threading-point
// finder: which of two equal entries comes first decides which side of a square gets the path.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "host/database.h"
#include "wirecut/threadpointfinder.h"

namespace {

using namespace kvtest;

constexpr double kPi = 3.141592653589793;

// ---- CollectPolySegments ----------------------------------------------------------------------

struct CollectCase {
    // The lists run in parallel: entry i of types and lengths describes the segment from contour
    // vertex i to the next one, and the last entry closes the loop back to vertex 0.
    const char* name;
    std::vector<V> contour;
    std::vector<int> types;
    std::vector<double> lengths;
};

TEST(ThreadPointSegments, RecordsEveryVertexWithItsNeighboursAndLength)
{
    // A bulge is the tangent of a quarter of the arc's included angle, so tan(pi/8) is a quarter
    // turn. The negative sign in the table makes the arc clockwise, which on this
    // counter-clockwise square bends it inward.
    const double quarter = std::tan(kPi / 8.0);
    // Type 0 is a straight segment, 1 an arc and 2 a segment of no length, as the repeated vertex
    // shows. Lengths follow the arc, not its chord: bulge 1 over a chord of 10 is a half turn of
    // radius 5, hence 5 pi, and the quarter arc has radius 10 / sqrt(2), which gives about 11.107.
    const std::vector<CollectCase> cases = {
        {"half disc counter-clockwise", {{-5, 0, 0}, {5, 0, 1.0}}, {0, 1}, {10.0, 5.0 * kPi}},
        {"half disc clockwise", {{5, 0, 0}, {-5, 0, -1.0}}, {0, 1}, {10.0, 5.0 * kPi}},
        {"square with a concave quarter arc",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, -quarter}, {0, 10, 0}},
         {0, 0, 1, 0},
         {10.0, 10.0, 10.0 / std::sqrt(2.0) * kPi / 2.0, 10.0}},
        {"repeated vertex", {{0, 0, 0}, {4, 0, 0}, {4, 0, 0}, {0, 3, 0}}, {0, 2, 0, 0}, {4.0, 0.0, 5.0, 3.0}},
    };
    for (const CollectCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto pl = MakePolyline(c.contour);
        // Appends: what the caller had stays in front.
        std::vector<CPolySegment> segs(1);
        CollectPolySegments(pl.get(), segs);
        const int n = static_cast<int>(c.contour.size());
        ASSERT_EQ(static_cast<int>(segs.size()), n + 1);
        // -1 is the index of a default record, so it tells that the caller's entry was not
        // overwritten.
        EXPECT_EQ(segs[0].index, -1);
        for (int i = 0; i < n; ++i) {
            const CPolySegment& s = segs[static_cast<size_t>(i) + 1];
            EXPECT_EQ(s.index, i);
            EXPECT_EQ(s.next, (i + 1) % n);
            EXPECT_EQ(s.prev, (i + n - 1) % n);
            EXPECT_EQ(s.segType, c.types[static_cast<size_t>(i)]) << "segment " << i;
            EXPECT_NEAR(s.length, c.lengths[static_cast<size_t>(i)], 1e-9) << "segment " << i;
            EXPECT_DOUBLE_EQ(s.start.x, c.contour[static_cast<size_t>(i)].x);
            EXPECT_DOUBLE_EQ(s.end.y, c.contour[static_cast<size_t>((i + 1) % n)].y);
        }
    }
    std::vector<CPolySegment> none;
    CollectPolySegments(nullptr, none);
    EXPECT_TRUE(none.empty());
}

// ---- SplitSegmentsByType ----------------------------------------------------------------------

CPolySegment Seg(int index, int type, double length)
{
    CPolySegment s;
    s.index = index;
    s.segType = type;
    s.length = length;
    return s;
}

std::vector<int> Indices(const std::vector<CPolySegment>& list)
{
    std::vector<int> out;
    for (const CPolySegment& s : list) out.push_back(s.index);
    return out;
}

struct SplitCase {
    const char* name;
    std::vector<CPolySegment> input;
    std::vector<int> lines;
    std::vector<int> arcs;
};

// Equal lengths come out in the reverse of input order, not by index: the second and third rows
// hold the same two segments and give {1, 0} and {0, 1}. A stable library sort in place of the
// insertion sort would break this.
TEST(ThreadPointSorts, SplitPutsTheLaterOfEqualLengthsFirst)
{
    const std::vector<SplitCase> cases = {
        {"longest first", {Seg(0, 0, 3), Seg(1, 0, 7), Seg(2, 0, 5)}, {1, 2, 0}, {}},
        {"equal lengths in vertex order", {Seg(0, 0, 5), Seg(1, 0, 5)}, {1, 0}, {}},
        {"equal lengths given the other way", {Seg(1, 0, 5), Seg(0, 0, 5)}, {0, 1}, {}},
        {"arcs apart, same rule", {Seg(0, 1, 2), Seg(1, 0, 4), Seg(2, 1, 2), Seg(3, 1, 9)}, {1}, {3, 2, 0}},
        {"other kinds left out", {Seg(0, 2, 8), Seg(1, 3, 8), Seg(2, 0, 1)}, {2}, {}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists start with an entry that no expected list contains, so the split has to
        // replace their contents, where CollectPolySegments appends.
        std::vector<CPolySegment> lines{Seg(99, 0, 1)}, arcs{Seg(98, 1, 1)};
        SplitSegmentsByType(c.input, lines, arcs);
        EXPECT_EQ(Indices(lines), c.lines);
        EXPECT_EQ(Indices(arcs), c.arcs);
    }
}

// ---- SortStartCandidates ----------------------------------------------------------------------

CStartCandidate Start(int tag, int type, double length, double room)
{
    CStartCandidate c;
    c.segment = Seg(tag, type, length);
    c.holeDistance = room;
    return c;
}

std::vector<int> Tags(const std::vector<CStartCandidate>& list)
{
    std::vector<int> out;
    for (const CStartCandidate& c : list) out.push_back(c.segment.index);
    return out;
}

struct StartSortCase {
    const char* name;
    std::vector<CStartCandidate> input;
    std::vector<int> expected;
};

TEST(ThreadPointSorts, StartCandidatesMostRoomThenLongerSegment)
{
    // The tie rule hangs on the entry being inserted: a line goes in front of an equal entry, an
    // arc behind it. So two equal lines swap, two equal arcs keep their order, and a line ends up
    // before an arc of its length whichever was given first.
    const std::vector<StartSortCase> cases = {
        {"room decides", {Start(0, 0, 5, 1), Start(1, 0, 5, 3), Start(2, 0, 5, 2)}, {1, 2, 0}},
        {"equal room, longer line first", {Start(0, 0, 5, 3), Start(1, 0, 7, 3)}, {1, 0}},
        {"equal room, longer line first, other order", {Start(1, 0, 7, 3), Start(0, 0, 5, 3)}, {1, 0}},
        {"equal room and length on lines: the later first", {Start(0, 0, 5, 3), Start(1, 0, 5, 3)}, {1, 0}},
        {"the same given the other way", {Start(1, 0, 5, 3), Start(0, 0, 5, 3)}, {0, 1}},
        {"equal room and length on arcs keep their order", {Start(0, 1, 5, 3), Start(1, 1, 5, 3)}, {0, 1}},
        {"equal room, longer arc first", {Start(0, 1, 4, 3), Start(1, 1, 6, 3)}, {1, 0}},
        {"an arc goes after a line of its length", {Start(0, 0, 5, 3), Start(1, 1, 5, 3)}, {0, 1}},
        {"a line goes before an arc of its length", {Start(1, 1, 5, 3), Start(0, 0, 5, 3)}, {0, 1}},
        {"room before length", {Start(0, 0, 9, 1), Start(1, 0, 1, 1.5)}, {1, 0}},
    };
    for (const StartSortCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Room 100 would put this entry first if the sort kept it, so its absence proves that the
        // output is rebuilt.
        std::vector<CStartCandidate> out{Start(99, 0, 1, 100)};
        SortStartCandidates(c.input, out);
        EXPECT_EQ(Tags(out), c.expected);
    }
}

// ---- SortCutInCandidates ----------------------------------------------------------------------

CCutInCandidate CutIn(int tag, double distance)
{
    CCutInCandidate c;
    c.segment = Seg(tag, 0, 1);
    c.distance = distance;
    return c;
}

TEST(ThreadPointSorts, CutInCandidatesAscendingAndStable)
{
    // In the first row the distances 3, 1, 3, 2 give tags 1, 3, 0, 2: the two at distance 3 keep
    // input order, the opposite of the tie rule for lines above. The empty row checks that the
    // preset entry goes even when there is nothing to sort.
    const std::vector<std::pair<std::vector<CCutInCandidate>, std::vector<int>>> cases = {
        {{CutIn(0, 3), CutIn(1, 1), CutIn(2, 3), CutIn(3, 2)}, {1, 3, 0, 2}},
        {{CutIn(2, 3), CutIn(0, 3)}, {2, 0}},
        {{CutIn(0, 3), CutIn(2, 3)}, {0, 2}},
        {{}, {}},
    };
    for (const auto& [input, expected] : cases) {
        std::vector<CCutInCandidate> out{CutIn(99, 0)};
        SortCutInCandidates(input, out);
        std::vector<int> tags;
        for (const CCutInCandidate& c : out) tags.push_back(c.segment.index);
        EXPECT_EQ(tags, expected);
    }
}

}  // namespace
