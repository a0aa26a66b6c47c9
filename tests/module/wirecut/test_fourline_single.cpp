// tzk_4line in single mode: the contour pieces between the tabs and the lead paths over them, on
// lines and arcs, forward and backward, and the argument refusals every mode shares.
#include <gtest/gtest.h>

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

// One call in single mode and the paths it must build. Whatever order the points are given in, the
// expected lists follow the contour, also within one segment: (15 0) (5 0) on the bottom side is
// worked as 5 and then 15, and on the half circle the point at -60 degrees comes before the one at
// 0.
struct SingleCase {
    const char* name;
    std::vector<V> contour;
    // Read by position: tab, entry, exit, direction, side, layer, erase flag, overlap, lead
    // extension, mode, then the points. An overlap that is not a number becomes 0.3, so a lead
    // path from (10,0) ends at 10 - 2 - 0.3 = 7.7, and a nil extension acts as 0.
    std::string items;  // after the contour
    // A piece comes in through the entry point, cuts from its own point to one tab short of the
    // next point and leaves through the exit. Forward from (10,0) to (20,10) with tab 2 and exit
    // 1.5, it stops at (20,8) and leaves to (18.5,8). The last piece closes the ring back to the
    // first point's tab, so a lone point is cut nearly once round. Backward, a piece starts at the
    // later of its two points, which is why (20,10) heads that list.
    Paths pieces;
    // A lead path shares the piece's entry but runs against the walk, over the tab, for tab plus
    // overlap. From (10,0) it ends at 10 - 2.5 = 7.5, which is 0.5 beyond the place where the
    // piece stopped at 8. A lead extension shifts only this path off the contour, to y = -0.5 for
    // 0.5, and leaves the piece where it was.
    Paths leads;
    // Side and direction decide the digit together: inside gives 1 going forward and 0 for
    // direction 0, and outside swaps the two.
    const char* pieceDigit;
};

class FourLineSingle : public FourLineTest, public ::testing::WithParamInterface<SingleCase> {};

// Every case here passes the erase flag "N" and only points that lie on the contour, so the
// contour must survive and nothing may be printed.
TEST_P(FourLineSingle, BuildsThePiecesThenTheLeadPaths)
{
    const SingleCase& c = GetParam();
    const AcDbObjectId contour = AddPolyline(c.contour);
    const std::vector<NewPath> paths = Run(contour, c.items);
    EXPECT_EQ(printed, "");
    fltest::ExpectPiecesThenCuts(paths, c.pieces, c.leads, c.pieceDigit);
    EXPECT_FALSE(IsErased(contour));
}

// On arcs the tab and overlap are lengths along the curve: 5.236 on radius 10 is 30 degrees and
// 2.618 is 15, so the lead path turns back 45 degrees. A bulge is the tangent of a quarter of the
// sweep, hence TanDeg(11.25), negative when run clockwise. A tab longer than the room left on its
// segment stops at the segment's start instead of running on to the segment before. The piece then
// holds that vertex twice, once as contour vertex and once as tab end, and both are expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, FourLineSingle,
    ::testing::Values(
        // Tab 2, entry 1, exit 1.5, overlap 0.5 throughout the square cases. The points are
        // given out of contour order: the records are sorted by segment.
        SingleCase{"square_forward_two_sides",
                   fltest::kSquare,
                   "2 1 1.5 1 \"I\" \"0\" \"N\" 0.5 0 \"S\" (20 10) (10 0)",
                   {{{10, 1}, {10, 0}, {20, 0}, {20, 8}, {18.5, 8}},
                    {{19, 10}, {20, 10}, {20, 20}, {0, 20}, {0, 0}, {8, 0}, {8, 1.5}}},
                   {{{10, 1}, {10, 0}, {7.5, 0}, {7.5, 1.5}}, {{19, 10}, {20, 10}, {20, 7.5}, {18.5, 7.5}}},
                   "1"},
        SingleCase{"square_backward_two_sides",
                   fltest::kSquare,
                   "2 1 1.5 0 \"I\" \"0\" \"N\" 0.5 0 \"S\" (10 0) (20 10)",
                   {{{19, 10}, {20, 10}, {20, 0}, {12, 0}, {12, 1.5}},
                    {{10, 1}, {10, 0}, {0, 0}, {0, 20}, {20, 20}, {20, 12}, {18.5, 12}}},
                   {{{10, 1}, {10, 0}, {12.5, 0}, {12.5, 1.5}}, {{19, 10}, {20, 10}, {20, 12.5}, {18.5, 12.5}}},
                   "0"},
        // Outside: the entry and exit points below the bottom side; "O" with direction 0 gives
        // the pieces "1".
        SingleCase{"square_outside_lone_point_runs_once_round",
                   fltest::kSquare,
                   "2 1 1.5 0 \"o\" \"0\" \"N\" 0.5 0 \"S\" (10 0)",
                   {{{10, -1}, {10, 0}, {0, 0}, {0, 20}, {20, 20}, {20, 0}, {12, 0}, {12, -1.5}}},
                   {{{10, -1}, {10, 0}, {12.5, 0}, {12.5, -1.5}}},
                   "1"},
        SingleCase{"square_outside_forward_gives_the_pieces_0",
                   fltest::kSquare,
                   "2 1 1.5 1 \"O\" \"0\" \"N\" 0.5 0 \"S\" (10 0)",
                   {{{10, -1}, {10, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}, {8, 0}, {8, -1.5}}},
                   {{{10, -1}, {10, 0}, {7.5, 0}, {7.5, -1.5}}},
                   "0"},
        // Both points on the bottom side: the piece between them goes straight to the tab, and
        // only the closing piece goes round.
        SingleCase{"two_points_on_one_line",
                   fltest::kSquare,
                   "2 1 1.5 1 \"I\" \"0\" \"N\" 0.5 0 \"S\" (15 0) (5 0)",
                   {{{5, 1}, {5, 0}, {13, 0}, {13, 1.5}},
                    {{15, 1}, {15, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}, {3, 0}, {3, 1.5}}},
                   {{{5, 1}, {5, 0}, {2.5, 0}, {2.5, 1.5}}, {{15, 1}, {15, 0}, {12.5, 0}, {12.5, 1.5}}},
                   "1"},
        // One unit from the corner, with tab plus overlap 2.5: Q1 and Q2 fall on the corner.
        SingleCase{"short_side_clamped_onto_the_vertex",
                   fltest::kSquare,
                   "2 1 1.5 1 \"I\" \"0\" \"N\" 0.5 0 \"S\" (1 0)",
                   {{{1, 1}, {1, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}, {0, 0}, {0, 1.5}}},
                   {{{1, 1}, {1, 0}, {0, 0}, {0, 1.5}}},
                   "1"},
        SingleCase{"lead_extension_moves_the_lead_path_into_the_cut",
                   fltest::kSquare,
                   "2 1 1.5 1 \"I\" \"0\" \"N\" 0.5 0.5 \"S\" (10 0)",
                   {{{10, 1}, {10, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}, {8, 0}, {8, 1.5}}},
                   {{{10, 1}, {10, -0.5}, {7.5, -0.5}, {7.5, 1.5}}},
                   "1"},
        SingleCase{"overlap_of_another_type_is_0_3",
                   fltest::kSquare,
                   "2 1 1.5 1 \"I\" \"0\" \"N\" \"x\" nil \"S\" (10 0)",
                   {{{10, 1}, {10, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}, {8, 0}, {8, 1.5}}},
                   {{{10, 1}, {10, 0}, {7.7, 0}, {7.7, 1.5}}},
                   "1"},
        // The half circle: tab 30 and tab + overlap 45 degrees behind (30,10), entry and exit 1
        // towards the centre.
        SingleCase{"arc_forward",
                   fltest::kDShape,
                   "5.235987755982989 1 1 1 \"I\" \"0\" \"N\" 2.6179938779914944 0 \"S\" (30 10)",
                   {{{29, 10}, {30, 10, TanDeg(22.5)}, {20, 20}, {0, 20}, {0, 0}, {20, 0, TanDeg(15)},
                     OnCircle(20, 10, 10, -30), OnCircle(20, 10, 9, -30)}},
                   {{{29, 10}, {30, 10, -TanDeg(11.25)}, OnCircle(20, 10, 10, -45), OnCircle(20, 10, 9, -45)}},
                   "1"},
        SingleCase{"arc_backward",
                   fltest::kDShape,
                   "5.235987755982989 1 1 0 \"I\" \"0\" \"N\" 2.6179938779914944 0 \"S\" (30 10)",
                   {{{29, 10}, {30, 10, -TanDeg(22.5)}, {20, 0}, {0, 0}, {0, 20}, {20, 20, -TanDeg(15)},
                     OnCircle(20, 10, 10, 30), OnCircle(20, 10, 9, 30)}},
                   {{{29, 10}, {30, 10, TanDeg(11.25)}, OnCircle(20, 10, 10, 45), OnCircle(20, 10, 9, 45)}},
                   "0"},
        // Two points of the half circle, 60 degrees apart, tab 15 and overlap 5 degrees.
        SingleCase{"two_points_on_one_arc",
                   fltest::kDShape,
                   "2.6179938779914944 1 1 1 \"I\" \"0\" \"N\" 0.8726646259971648 0 \"S\" (30 10) (25 1.339745962155614)",
                   {{OnCircle(20, 10, 9, -60), OnCircle(20, 10, 10, -60, TanDeg(11.25)), OnCircle(20, 10, 10, -15),
                     OnCircle(20, 10, 9, -15)},
                    {{29, 10}, {30, 10, TanDeg(22.5)}, {20, 20}, {0, 20}, {0, 0}, {20, 0, TanDeg(3.75)},
                     OnCircle(20, 10, 10, -75), OnCircle(20, 10, 9, -75)}},
                   {{OnCircle(20, 10, 9, -60), OnCircle(20, 10, 10, -60, -TanDeg(5)), OnCircle(20, 10, 10, -80),
                     OnCircle(20, 10, 9, -80)},
                    {{29, 10}, {30, 10, -TanDeg(5)}, OnCircle(20, 10, 10, -20), OnCircle(20, 10, 9, -20)}},
                   "1"},
        // The arc starts at -30 degrees and the point lies at +10: only 40 degrees of room for a
        // 60 degree tab, so Q1 and Q2 go to the arc's start, and the partial arc there, of no
        // sweep, is straight.
        SingleCase{"arc_past_the_zero_direction_clamped_at_its_start",
                   fltest::kPastZero,
                   "10.471975511965978 1 1 1 \"I\" \"0\" \"N\" 0.5 0 \"S\" (9.8480775301220806 1.7364817766693033)",
                   {{OnCircle(0, 0, 9, 10), OnCircle(0, 0, 10, 10, TanDeg(20)), {0, 10}, {-10, 10}, {-10, -5},
                     OnCircle(0, 0, 10, -30), OnCircle(0, 0, 10, -30), OnCircle(0, 0, 9, -30)}},
                   {{OnCircle(0, 0, 9, 10), OnCircle(0, 0, 10, 10, -TanDeg(10)), OnCircle(0, 0, 10, -30),
                     OnCircle(0, 0, 9, -30)}},
                   "1"}),
    [](const ::testing::TestParamInfo<SingleCase>& info) { return std::string(info.param.name); });

// A stray point costs one printed line and nothing else: the points on either side of it in the
// list are still paired up as neighbours, and the erase flag still takes effect.
TEST_F(FourLineTest, APointOnNoSegmentIsPassedOverWithOneLine)
{
    const AcDbObjectId contour = AddPolyline(fltest::kSquare);
    const std::vector<NewPath> paths =
        Run(contour, "2 1 1.5 1 \"I\" \"0\" \"Y\" 0.5 0 \"S\" (10 0) (5 5) (20 10)");
    EXPECT_EQ(printed, "\nThe point (5,5) is on no segment of the contour: passed over.");
    ASSERT_EQ(paths.size(), 4u) << "two pieces and two lead paths, as for the two points on it";
    // The first piece ends at the tab before (20,10), which shows that (5,5) left no empty record
    // between the two good points.
    kvtest::ExpectVertices(paths[0].verts, {{10, 1}, {10, 0}, {20, 0}, {20, 8}, {18.5, 8}}, 1e-9);
    EXPECT_TRUE(IsErased(contour));
}

// The erase flag counts only when something was built. Both calls ask for erasing, yet the contour
// must remain, since nothing would replace it.
TEST_F(FourLineTest, NoPointOnTheContourBuildsNothingAndKeepsIt)
{
    const AcDbObjectId contour = AddPolyline(fltest::kSquare);
    EXPECT_TRUE(Run(contour, "2 1 1.5 1 \"I\" \"0\" \"YES\" 0.5 0 \"S\" (5 5)").empty());
    EXPECT_EQ(printed, "\nThe point (5,5) is on no segment of the contour: passed over.");
    EXPECT_FALSE(IsErased(contour));
    // A list that stops right after the mode is accepted as having no points, so it prints
    // nothing, whereas a list that stops before the mode is refused.
    EXPECT_TRUE(Run(contour, "2 1 1.5 1 \"I\" \"0\" \"YES\" 0.5 0 \"S\"").empty());
    EXPECT_EQ(printed, "");
    EXPECT_FALSE(IsErased(contour));
}

// Calls the two record builders directly. In both calls the result equals the second argument
// passed in, and the record must come back without vertices so that no path can be made from it.
TEST_F(FourLineTest, ARecordOffTheContourStaysEmpty)
{
    const AcDbObjectId contour = AddPolyline(fltest::kSquare);
    AcDbPolyline* pl = nullptr;
    ASSERT_EQ(acdbOpenObject(pl, contour, AcDb::kForRead), Acad::eOk);
    CCutPoint record;
    EXPECT_EQ(BuildLeadAtPoint(pl, 1, AcGePoint3d(5, 5, 0), 2, 1, 1, 1, "I", 0.5, record), 1);
    EXPECT_EQ(record.kind, 0);
    EXPECT_EQ(record.segIndex, -1);
    EXPECT_TRUE(record.vertices.empty());
    // An undecided orientation leaves the record empty too.
    EXPECT_EQ(BuildPairedLeadAtPoint(pl, -3, AcGePoint3d(10, 0, 0), 2, 1, 1, 1, "I", 0.5, true, record), -3);
    // The point (10,0) does lie on the contour this time, so only the -3 can be the reason for the
    // empty record.
    EXPECT_TRUE(record.vertices.empty());
    // The EXPECT checks above do not leave the test when they fail, so this close is reached and
    // the polyline does not stay open for read.
    pl->close();
}

// Each flag needs a contour of its own, because the passes with "Y" and "yes" erase theirs. One
// point gives two paths, a piece and its lead path.
TEST_F(FourLineTest, EraseFlagYesOrYErasesTheContourOnceThePathsAreBuilt)
{
    for (const char* flag : {"Y", "yes", "N", "No"}) {
        SCOPED_TRACE(flag);
        const AcDbObjectId contour = AddPolyline(fltest::kSquare);
        const std::vector<NewPath> paths =
            Run(contour, std::string("2 1 1.5 1 \"I\" \"0\" \"") + flag + "\" 0.5 0 \"S\" (10 0)");
        EXPECT_EQ(paths.size(), 2u);
        // Held as a std::string so that the comparisons below look at the text and not at
        // pointers.
        const std::string f = flag;
        EXPECT_EQ(IsErased(contour), f == "Y" || f == "yes");
    }
}

// A layer name is matched without regard to case, and the paths carry the spelling of the layer
// table. Colour 256 is ByLayer, used when the layer is found; otherwise the contour's layer and
// its own colour 3 come together. The flag "N" keeps the contour for the second pass.
TEST_F(FourLineTest, AnUnknownLayerTakesTheContoursLayerAndColour)
{
    AddLayer("WIRE");
    AddLayer("CONT");
    auto pl = kvtest::MakePolyline(fltest::kSquare);
    ASSERT_EQ(pl->setLayer("CONT"), Acad::eOk);
    pl->setColorIndex(3);
    const AcDbObjectId contour = Add(pl.release());
    struct Case {
        const char* layer;
        const char* expectedLayer;
        int expectedColor;
    };
    for (const Case& c : {Case{"wire", "WIRE", 256}, Case{"NOPE", "CONT", 3}}) {
        SCOPED_TRACE(c.layer);
        const std::vector<NewPath> paths =
            Run(contour, std::string("2 1 1.5 1 \"I\" \"") + c.layer + "\" \"N\" 0.5 0 \"S\" (10 0)");
        ASSERT_EQ(paths.size(), 2u);
        for (const NewPath& p : paths) {
            EXPECT_EQ(p.layer, c.expectedLayer);
            EXPECT_EQ(p.color, c.expectedColor);
        }
    }
}

// Unlike a first argument of the wrong type, which prints a message, an entity or set that cannot
// serve as a contour is passed over without a word, and the "Y" flag must not erase it.
TEST_F(FourLineTest, ContoursThatAreNotClosedPolylinesBuildNothingSilently)
{
    const AcDbObjectId open = AddPolyline(fltest::kSquare, false);
    const AcDbObjectId line = Add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(20, 0, 0)));
    for (AcDbObjectId id : {open, line}) {
        EXPECT_TRUE(Run(id, "2 1 1.5 1 \"I\" \"0\" \"Y\" 0.5 0 \"S\" (10 0)").empty());
        EXPECT_EQ(printed, "");
        EXPECT_FALSE(IsErased(id));
    }
    // A selection set names no entity.
    const AcDbObjectId square = AddPolyline(fltest::kSquare);
    ads_name name, set = {0, 0};
    acdbGetAdsName(name, square);
    // With no set given as its second argument, acedSSAdd makes a new selection set holding just
    // the square. The square itself would be a valid contour, so only the way it is handed over
    // can stop the call.
    acedSSAdd(name, nullptr, set);
    EXPECT_TRUE(RunWith(awtest::WithFirst(RTPICKS, set, awtest::Items("2 1 1.5 1 \"I\" \"0\" \"Y\" 0.5 0 \"S\" (10 0)")),
                        square)
                    .empty());
    // The set has to live until the call has returned, and it must be freed here because the host
    // keeps it until told otherwise.
    acedSSFree(set);
    EXPECT_EQ(printed, "");
    EXPECT_FALSE(IsErased(square));
}

// One bad call and the exact text it must print. The comparison covers every character, including
// the space that ends some of the messages.
struct ArgCase {
    const char* name;
    std::string items;  // after the contour; empty: no contour either
    const char* message;
};

class FourLineArgs : public FourLineTest, public ::testing::WithParamInterface<ArgCase> {};

// Most cases ask for erasing, so an intact contour also shows that the refusal comes before any
// change to the drawing.
TEST_P(FourLineArgs, RefusesTheCallWithThePositionsMessage)
{
    const ArgCase& c = GetParam();
    const AcDbObjectId contour = AddPolyline(fltest::kSquare);
    std::vector<NewPath> paths;
    // Tests for a prefix: what follows these nine letters is the whole argument list, so the bare
    // word gives an empty list. Without the prefix the contour is put in front, and an empty
    // string then leaves the contour as the only argument.
    if (c.items.rfind("NOCONTOUR", 0) == 0) {
        paths = RunWith(awtest::Items(c.items.substr(9)), contour);
    } else {
        paths = Run(contour, c.items);
    }
    EXPECT_EQ(printed, c.message);
    EXPECT_TRUE(paths.empty());
    EXPECT_FALSE(IsErased(contour));
}

const char* const kName = "\nParam(ads_name) error!";
const char* const kParam = "\nParam error! ";

// The cases go through the arguments in order, and what precedes the bad one is valid, so each
// message belongs to one position. The limit of 1e12 holds for the magnitude, as -1e13 shows, and
// 1e309 overflows a double to infinity. 4294967297 is 2^32 + 1 and would become direction 1 if cut
// down to 32 bits. In the last case a good point comes first: one bad coordinate still refuses the
// whole call.
INSTANTIATE_TEST_SUITE_P(
    Cases, FourLineArgs,
    ::testing::Values(
        ArgCase{"no_arguments", "NOCONTOUR", kName},
        ArgCase{"contour_a_string", "NOCONTOUR\"C\" 2 1 1.5 1 \"I\" \"0\" \"Y\" 0.5 0 \"S\" (10 0)", kName},
        ArgCase{"tab_missing", "", kParam},
        ArgCase{"tab_a_string", "\"2\" 1 1.5 1 \"I\" \"0\" \"Y\" 0.5 0 \"S\" (10 0)", kParam},
        ArgCase{"tab_beyond_1e12", "2e12 1 1.5 1 \"I\" \"0\" \"Y\" 0.5 0 \"S\" (10 0)", kParam},
        ArgCase{"entry_a_point", "2 (1 1) 1.5 1 \"I\" \"0\" \"Y\" 0.5 0 \"S\" (10 0)", kParam},
        ArgCase{"exit_infinite", "2 1 1e309 1 \"I\" \"0\" \"Y\" 0.5 0 \"S\" (10 0)", kParam},
        ArgCase{"cut_direction_nil", "2 1 1.5 nil \"I\" \"0\" \"Y\" 0.5 0 \"S\" (10 0)", kParam},
        ArgCase{"cut_direction_beyond_32_bits", "2 1 1.5 4294967297.0 \"I\" \"0\" \"Y\" 0.5 0 \"S\" (10 0)", kParam},
        ArgCase{"cut_direction_text_beyond_32_bits", "2 1 1.5 \"99999999999\" \"I\" \"0\" \"Y\" 0.5 0 \"S\" (10 0)",
                kParam},
        ArgCase{"side_a_number", "2 1 1.5 1 1 \"0\" \"Y\" 0.5 0 \"S\" (10 0)", kName},
        ArgCase{"layer_a_number", "2 1 1.5 1 \"I\" 0 \"Y\" 0.5 0 \"S\" (10 0)", "\nParam(ads_name) error! "},
        ArgCase{"erase_a_number", "2 1 1.5 1 \"I\" \"0\" 1 0.5 0 \"S\" (10 0)", kParam},
        ArgCase{"list_ends_at_the_erase_flag", "2 1 1.5 1 \"I\" \"0\" \"Y\"", "\nParam(it) error! "},
        ArgCase{"list_ends_at_the_overlap", "2 1 1.5 1 \"I\" \"0\" \"Y\" 0.5", "\nParam(it) error! "},
        ArgCase{"list_ends_at_the_extension", "2 1 1.5 1 \"I\" \"0\" \"Y\" 0.5 0", "\nParam(it) error! "},
        ArgCase{"mode_a_number", "2 1 1.5 1 \"I\" \"0\" \"Y\" 0.5 0 1 (10 0)", "\nParam(it) error! "},
        ArgCase{"overlap_beyond_1e12", "2 1 1.5 1 \"I\" \"0\" \"Y\" -1e13 0 \"S\" (10 0)", kParam},
        ArgCase{"extension_infinite", "2 1 1.5 1 \"I\" \"0\" \"Y\" 0.5 -1e309 \"S\" (10 0)", kParam},
        ArgCase{"point_beyond_1e12", "2 1 1.5 1 \"I\" \"0\" \"Y\" 0.5 0 \"S\" (10 0) (1e13 0)", kParam}),
    [](const ::testing::TestParamInfo<ArgCase>& info) { return std::string(info.param.name); });

// The text "1" and the real 1.9 both become direction 1. Among the points, 7 and "x" are skipped,
// the point inside the nested list is still found, and a third coordinate is allowed, so two
// points remain and give four paths.
TEST_F(FourLineTest, CutDirectionTakesTextAndTruncatedRealsAndPointsSkipOtherItems)
{
    const AcDbObjectId contour = AddPolyline(fltest::kSquare);
    // "1" and 1.9 both walk forward on the counter-clockwise square; 2 walks backward.
    for (const char* dir : {"\"1\"", "1.9"}) {
        const std::vector<NewPath> paths = Run(contour, std::string("2 1 1.5 ") + dir +
                                                            " \"I\" \"0\" \"N\" 0.5 0 \"S\" 7 ((10 0)) \"x\" (20 10 0)");
        ASSERT_EQ(paths.size(), 4u) << dir;
        kvtest::ExpectVertices(paths[0].verts, {{10, 1}, {10, 0}, {20, 0}, {20, 8}, {18.5, 8}}, 1e-9);
        EXPECT_EQ(paths[0].digit, "1");
    }
    const std::vector<NewPath> paths = Run(contour, "2 1 1.5 2 \"I\" \"0\" \"N\" 0.5 0 \"S\" (10 0)");
    ASSERT_EQ(paths.size(), 2u);
    // The lead path ends at 12.5, on the far side of (10,0) from a forward one, so the walk is
    // backward as with direction 0. Only the digit tells 2 from 0.
    kvtest::ExpectVertices(paths[1].verts, {{10, 1}, {10, 0}, {12.5, 0}, {12.5, 1.5}}, 1e-9);
    EXPECT_EQ(paths[0].digit, "1") << "any direction but 0 gives inside pieces the digit 1";
}

}  // namespace
