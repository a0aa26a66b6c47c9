// tzk_4line in paired mode (odd points cut towards the even points either side), the pairing that
// runs on from call to call, and the backward walks of both modes checked against the forward
// walk of the same outline drawn the other way round.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "test_fourline_support.h"

namespace {

using fltest::FourLineTest;
using fltest::NewPath;
using fltest::OnCircle;
using fltest::TanDeg;
using kvtest::V;
using Paths = std::vector<std::vector<V>>;

struct PairedCase {
    const char* name;
    std::vector<V> contour;
    std::string items;
    Paths firsts;   // odd to the even point after it
    Paths seconds;  // odd to the even point before it, past it by the overlap
    const char* firstDigit;
};

class FourLinePaired : public FourLineTest, public ::testing::WithParamInterface<PairedCase> {};

TEST_P(FourLinePaired, BuildsTheFirstPiecesThenTheSecond)
{
    const PairedCase& c = GetParam();
    const AcDbObjectId contour = AddPolyline(c.contour);
    const std::vector<NewPath> paths = Run(contour, c.items);
    EXPECT_EQ(printed, "");
    fltest::ExpectPiecesThenCuts(paths, c.firsts, c.seconds, c.firstDigit);
    EXPECT_TRUE(IsErased(contour));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FourLinePaired,
    ::testing::Values(
        // Entry 1 at the odd points, exit 1.5 at the even ones, overlap 0.5.
        PairedCase{"square_forward_two_pairs",
                   fltest::kSquare,
                   "2 1 1.5 1 \"I\" \"0\" \"Y\" 0.5 0 \"P\" (10 0) (20 10) (10 20) (0 10)",
                   {{{10, 1}, {10, 0}, {20, 0}, {20, 10}, {18.5, 10}}, {{10, 19}, {10, 20}, {0, 20}, {0, 10}, {1.5, 10}}},
                   {{{10, 1}, {10, 0}, {0, 0}, {0, 10.5}, {1.5, 10.5}},
                    {{10, 19}, {10, 20}, {20, 20}, {20, 9.5}, {18.5, 9.5}}},
                   "1"},
        // One pair on the bottom side: straight on to the even point, and round the contour
        // the other way to it.
        PairedCase{"square_one_pair_on_one_side",
                   fltest::kSquare,
                   "2 1 1.5 1 \"I\" \"0\" \"Y\" 0.5 0 \"X\" (5 0) (15 0)",
                   {{{5, 1}, {5, 0}, {15, 0}, {15, 1.5}}},
                   {{{5, 1}, {5, 0}, {0, 0}, {0, 20}, {20, 20}, {20, 0}, {14.5, 0}, {14.5, 1.5}}},
                   "1"},
        PairedCase{"square_backward_outside",
                   fltest::kSquare,
                   "2 1 1.5 0 \"O\" \"0\" \"Y\" 0.5 0 \"P\" (10 0) (20 10)",
                   {{{10, -1}, {10, 0}, {0, 0}, {0, 20}, {20, 20}, {20, 10}, {21.5, 10}}},
                   {{{10, -1}, {10, 0}, {20, 0}, {20, 10.5}, {21.5, 10.5}}},
                   "1"},
        // The half circle: odd at 0 degrees, even at 60, overlap 10 degrees.
        PairedCase{"arc_forward_pair",
                   fltest::kDShape,
                   "2 1 1 1 \"I\" \"0\" \"Y\" 1.7453292519943295 0 \"P\" (30 10) (25 18.660254037844386)",
                   {{{29, 10}, {30, 10, TanDeg(15)}, OnCircle(20, 10, 10, 60), OnCircle(20, 10, 9, 60)}},
                   {{{29, 10}, {30, 10, -TanDeg(22.5)}, {20, 0}, {0, 0}, {0, 20}, {20, 20, -TanDeg(10)},
                     OnCircle(20, 10, 10, 50), OnCircle(20, 10, 9, 50)}},
                   "1"},
        // Even at -80 degrees with an overlap of 20: its overlap point lies 10 degrees before the
        // arc's start, and stays there (paired arcs are not clamped).
        PairedCase{"arc_overlap_runs_past_the_arc_start",
                   fltest::kDShape,
                   "2 1 1 1 \"I\" \"0\" \"Y\" 3.490658503988659 0 \"P\" (30 10) (21.736481776669304 0.15192246987792046)",
                   {{{29, 10}, {30, 10, TanDeg(22.5)}, {20, 20}, {0, 20}, {0, 0}, {20, 0, TanDeg(2.5)},
                     OnCircle(20, 10, 10, -80), OnCircle(20, 10, 9, -80)}},
                   {{{29, 10}, {30, 10, -TanDeg(25)}, OnCircle(20, 10, 10, -100), OnCircle(20, 10, 9, -100)}},
                   "1"}),
    [](const ::testing::TestParamInfo<PairedCase>& info) { return std::string(info.param.name); });

TEST_F(FourLineTest, UnequalOddAndEvenListsShowTheBoxAndTheNextCallGoesOnWithTheEvenList)
{
    const AcDbObjectId contour = AddPolyline(fltest::kSquare);
    EXPECT_TRUE(Run(contour, "2 1 1.5 1 \"I\" \"0\" \"Y\" 0.5 0 \"P\" (10 0) (20 10) (10 20)").empty());
    EXPECT_EQ(printed, "[the Odd point unequal to the Even point,\nso can't continue]\n<OK> OK\n");
    EXPECT_FALSE(IsErased(contour));
    EXPECT_FALSE(gPairedPointToggle);

    // (20 10) is even now and (10 0) odd: the pair of the first test case, built from there.
    const std::vector<NewPath> paths = Run(contour, "2 1 1.5 1 \"I\" \"0\" \"N\" 0.5 0 \"P\" (20 10) (10 0)");
    EXPECT_EQ(printed, "");
    fltest::ExpectPaths(paths,
                        {{{10, 1}, {10, 0}, {20, 0}, {20, 10}, {18.5, 10}},
                         {{10, 1}, {10, 0}, {0, 0}, {0, 20}, {20, 20}, {20, 9.5}, {18.5, 9.5}}},
                        {"1", "0"}, {"NOCUTOPEN", "CUTOPEN"});
    EXPECT_FALSE(gPairedPointToggle);
}

TEST_F(FourLineTest, APairedPointOffTheContourTakesNoPlaceInThePairing)
{
    const AcDbObjectId contour = AddPolyline(fltest::kSquare);
    const std::vector<NewPath> paths = Run(contour, "2 1 1.5 1 \"I\" \"0\" \"N\" 0.5 0 \"P\" (10 0) (5 5) (20 10)");
    EXPECT_EQ(printed, "\nThe point (5,5) is on no segment of the contour: passed over.");
    ASSERT_EQ(paths.size(), 2u);
    kvtest::ExpectVertices(paths[0].verts, {{10, 1}, {10, 0}, {20, 0}, {20, 10}, {18.5, 10}}, 1e-9);
    EXPECT_TRUE(gPairedPointToggle);
}

// Paths compared whatever their order: by their vertices as text.
std::vector<std::string> Canonical(const std::vector<NewPath>& paths)
{
    std::vector<std::string> out;
    for (const NewPath& p : paths) {
        std::string s = p.digit + " " + p.marker + ":";
        char buf[96];
        for (const V& v : p.verts) {
            const auto r = [](double x) { return std::round(x * 1e6) / 1e6 + 0.0; };
            std::snprintf(buf, sizeof buf, " (%.6f %.6f %.6f)", r(v.x), r(v.y), r(v.bulge));
            s += buf;
        }
        out.push_back(s);
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct MirrorCase {
    const char* name;
    std::vector<V> contour;  // counter-clockwise
    std::string before;      // the items up to the direction
    std::string after;       // the items after it
};

class FourLineMirror : public FourLineTest, public ::testing::WithParamInterface<MirrorCase> {};

// Walking the contour against its vertices with direction 1 on the same outline drawn clockwise
// cuts exactly what the forward walk cuts on the counter-clockwise one.
TEST_P(FourLineMirror, BackwardOnTheReversedOutlineCutsTheSamePaths)
{
    const MirrorCase& c = GetParam();
    const AcDbObjectId ccw = AddPolyline(c.contour);
    const AcDbObjectId cw = AddPolyline(kvtest::Reversed(c.contour));
    gPairedPointToggle = true;
    const std::vector<NewPath> forward = Run(ccw, c.before + " 1 " + c.after);
    gPairedPointToggle = true;
    const std::vector<NewPath> backward = Run(cw, c.before + " 1 " + c.after);
    ASSERT_FALSE(forward.empty());
    const std::vector<std::string> f = Canonical(forward);
    const std::vector<std::string> b = Canonical(backward);
    EXPECT_EQ(f, b);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FourLineMirror,
    ::testing::Values(
        MirrorCase{"single_square", fltest::kSquare, "2 1 1.5", "\"I\" \"0\" \"N\" 0.5 0 \"S\" (10 0) (20 10) (15 20) (5 20)"},
        MirrorCase{"single_arcs", fltest::kDShape, "2 1 1",
                   "\"I\" \"0\" \"N\" 0.5 0 \"S\" (30 10) (25 18.660254037844386) (10 0) (0 10)"},
        MirrorCase{"paired_square", fltest::kSquare, "2 1 1.5",
                   "\"O\" \"0\" \"N\" 0.5 0 \"P\" (10 0) (20 10) (15 20) (5 20)"},
        MirrorCase{"paired_arcs_and_lines", fltest::kDShape, "2 1 1",
                   "\"I\" \"0\" \"N\" 0.5 0 \"P\" (30 10) (25 18.660254037844386) (10 20) (0 10)"},
        MirrorCase{"paired_on_one_arc", fltest::kDShape, "2 1 1",
                   "\"I\" \"0\" \"N\" 0.5 0 \"P\" (25 1.339745962155614) (30 10)"}),
    [](const ::testing::TestParamInfo<MirrorCase>& info) { return std::string(info.param.name); });

}  // namespace
