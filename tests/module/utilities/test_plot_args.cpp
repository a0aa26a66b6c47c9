// tzk_plot's steps on plain data: the argument walk and its messages, the paper table, the
// window, the media and device choices, and the answers the PLOT command gets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "host/runtime.h"
#include "host/session.h"
#include "lisp/convert.h"
#include "lisp/reader.h"
#include "utilities/plot_internal.h"

namespace {

using namespace plotting;

// Items as the console hands them over; the list is released with the object.
struct Args {
    explicit Args(const std::string& text) : list(cadhost::lisp::toResbufList(cadhost::lisp::readAll(text))) {}
    ~Args() { acutRelRb(list); }
    // A copy would free the list a second time.
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;
    resbuf* list;
};

// The items with item k (0-based) replaced by a real that is not finite.
resbuf* WithRealAt(resbuf* list, int k, double value)
{
    // Walks k links; a list that is too short is left unchanged. The list is altered in place and
    // the same pointer returned, so it still belongs to the caller.
    resbuf* rb = list;
    for (; rb != nullptr && k > 0; --k) rb = rb->rbnext;
    if (rb != nullptr) {
        // The type is set too, because the item may have been read as an integer, like the scale
        // 2; the value would then be looked up in the wrong member of the union.
        rb->restype = RTREAL;
        rb->resval.rreal = value;
    }
    return list;
}

struct Refused {
    const char* name;
    std::string items;
    const char* message;
};

// The items are checked from left to right in the order paper, p1, p2, scale, flag, x, y, and the
// walk ends at the first bad one. The corners and the paper have messages of their own; everything
// from the scale on shares one.
TEST(PlotArguments, TheFirstRefusedItemNamesItsMessage)
{
    // The "missing" rows end the list just before the item they name. A scale of -2 is refused
    // while 0 passes. The symbol T is not a string, so it is refused as a flag even with two
    // numbers after it.
    const std::vector<Refused> cases = {
        {"no arguments", "", kPaperError},
        {"paper a number", "4 (0 0) (1 1) 0 \"Y\"", kPaperError},
        {"paper a list", "(\"A4\") (0 0) (1 1) 0 \"Y\"", kPaperError},
        {"p1 missing", "\"A4\"", kStartPointError},
        {"p1 a string", "\"A4\" \"0,0\" (1 1) 0 \"Y\"", kStartPointError},
        {"p1 one number", "\"A4\" 0 (1 1) 0 \"Y\"", kStartPointError},
        {"p1 four numbers", "\"A4\" (0 0 0 0) (1 1) 0 \"Y\"", kStartPointError},
        {"p2 missing", "\"A4\" (0 0)", kEndPointError},
        {"p2 nil", "\"A4\" (0 0) nil 0 \"Y\"", kEndPointError},
        {"scale missing", "\"A4\" (0 0) (1 1)", kParamError},
        {"scale as text", "\"A4\" (0 0) (1 1) \"2\" \"Y\"", kParamError},
        {"scale negative", "\"A4\" (0 0) (1 1) -2 \"Y\"", kParamError},
        {"flag missing", "\"A4\" (0 0) (1 1) 0", kParamError},
        {"flag T", "\"A4\" (0 0) (1 1) 0 T 1 2", kParamError},
        {"flag N, no x", "\"A4\" (0 0) (1 1) 0 \"N\"", kParamError},
        {"flag N, no y", "\"A4\" (0 0) (1 1) 0 \"N\" 10", kParamError},
        {"flag N, x as text", "\"A4\" (0 0) (1 1) 0 \"N\" \"10\" 20", kParamError},
        {"flag N, y a point", "\"A4\" (0 0) (1 1) 0 \"N\" 10 (2 2)", kParamError},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        Args args(c.items);
        PlotArgs out;
        EXPECT_STREQ(ParsePlotArgs(args.list, out), c.message);
    }
}

TEST(PlotArguments, NumbersThatAreNotFiniteAreRefused)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int position;   // 0-based item replaced
        double value;
        const char* message;
    };
    // The scale, x and y.
    for (const Case& c : std::vector<Case>{{3, inf, kParamError}, {3, nan, kParamError}, {5, -inf, kParamError},
                                           {6, nan, kParamError}}) {
        SCOPED_TRACE(c.position);
        // The flag "N" is needed here: with another flag items 5 and 6, x and y, would go unread
        // and their bad values unnoticed. Position 3 is the scale.
        Args args("\"A4\" (0 0) (1 1) 2 \"N\" 10 20");
        WithRealAt(args.list, c.position, c.value);
        PlotArgs out;
        EXPECT_STREQ(ParsePlotArgs(args.list, out), c.message);
    }
    // A coordinate of a corner.
    struct PointCase {
        int position;
        int coordinate;
        double value;
        const char* message;
    };
    for (const PointCase& c : std::vector<PointCase>{{1, 0, inf, kStartPointError}, {1, 1, nan, kStartPointError},
                                                     {2, 1, -inf, kEndPointError}}) {
        // Packs both numbers into one trace value: 21 is item 2, coordinate 1, the y of p2.
        SCOPED_TRACE(c.position * 10 + c.coordinate);
        Args args("\"A4\" (0 0) (1 1) 2 \"Y\"");
        resbuf* rb = args.list;
        for (int k = c.position; k > 0; --k) rb = rb->rbnext;
        // Only the coordinate changes and the item stays a point, so the refusal comes from the
        // value and not from the type.
        rb->resval.rpoint[c.coordinate] = c.value;
        PlotArgs out;
        EXPECT_STREQ(ParsePlotArgs(args.list, out), c.message);
    }
    // z plays no part in the window.
    Args args("\"A4\" (0 0 0) (1 1 0) 2 \"Y\"");
    args.list->rbnext->resval.rpoint[2] = nan;
    PlotArgs out;
    EXPECT_EQ(ParsePlotArgs(args.list, out), nullptr);
}

// Paper and flag are upper-cased before use, so a small n counts as "N" and makes x and y be read.
// The corners are kept as given, unsorted and with their z; ordering them is left to WindowOf.
TEST(PlotArguments, AcceptedListsAreReadInTheirOrder)
{
    {
        Args args("\"b5\" (50 100 7) (0 0) 2 \"n\" 10 20.5 \"ignored\"");
        PlotArgs out;
        ASSERT_EQ(ParsePlotArgs(args.list, out), nullptr);
        EXPECT_EQ(out.paper, "B5");
        EXPECT_EQ(out.p1, AcGePoint3d(50, 100, 7));
        EXPECT_EQ(out.p2, AcGePoint3d(0, 0, 0));
        EXPECT_EQ(out.scale, 2.0);
        EXPECT_EQ(out.flag, "N");
        EXPECT_TRUE(out.hasOffset);
        EXPECT_EQ(out.x, 10.0);
        EXPECT_EQ(out.y, 20.5);
    }
    {
        // Any flag but "N" leaves what follows unread, whatever it is.
        Args args("\"A5\" (0 0) (1 1) 0.0 \"Y\" \"x\" (1 2)");
        PlotArgs out;
        ASSERT_EQ(ParsePlotArgs(args.list, out), nullptr);
        EXPECT_EQ(out.paper, "A5");
        EXPECT_EQ(out.scale, 0.0);
        EXPECT_FALSE(out.hasOffset);
    }
    {
        // A long scale; names keep every byte that is not a-z.
        Args args("\"\xC3\xA4" "b5\" (0 0) (1 1) 100000 \"\"");
        PlotArgs out;
        ASSERT_EQ(ParsePlotArgs(args.list, out), nullptr);
        // The literal is split after \xA4 because a hex escape takes every hex digit that follows,
        // and b5 would be read as part of it. The two bytes are one UTF-8 letter; changing either
        // alone would spoil it.
        EXPECT_EQ(out.paper, "\xC3\xA4" "B5");
        EXPECT_EQ(out.scale, 100000.0);
        EXPECT_EQ(out.flag, "");
    }
}

// The lookup cannot fail: a name without a row gets 210 by 297, the A4 size. That holds for an
// empty name too, so callers need no test for a missing row.
TEST(PlotPaper, NamesFindTheirRowAndUnknownOnesTheA4Row)
{
    struct Case {
        const char* name;
        double width;
        double height;
    };
    for (const Case& c : std::vector<Case>{{"A4", 210, 297}, {"A0", 841, 1189}, {"B5", 182, 237}, {"B1", 707, 1000},
                                           {"A5", 210, 297}, {"B3", 210, 297}, {"", 210, 297}, {"a3", 210, 297}}) {
        SCOPED_TRACE(c.name);
        const PaperSize& row = FindPaper(c.name);
        EXPECT_EQ(row.width, c.width);
        EXPECT_EQ(row.height, c.height);
    }
    EXPECT_EQ(PaperTable().size(), 9u);
}

// Minimum and maximum are taken for x and y separately. The third pair is the other diagonal, (50,
// 20) and (-10, 100), where neither point holds both minima; swapping whole points would get it
// wrong. z is dropped.
TEST(PlotWindowTest, CornersInAnyOrderGiveOneWindow)
{
    const AcGePoint3d a(50, 100, 3);
    const AcGePoint3d b(-10, 20, -4);
    for (const auto& [p, q] : std::vector<std::pair<AcGePoint3d, AcGePoint3d>>{
             {a, b}, {b, a}, {AcGePoint3d(a.x, b.y, 0), AcGePoint3d(b.x, a.y, 0)}}) {
        const PlotWindow w = WindowOf(p, q);
        EXPECT_EQ(w.xmin, -10);
        EXPECT_EQ(w.ymin, 20);
        EXPECT_EQ(w.xmax, 50);
        EXPECT_EQ(w.ymax, 100);
    }
}

// The chosen media is an index into sizes, and no value means there was nothing to choose from.
// The count of reads matters by itself: it shows whether the walk stopped early.
struct MediaCase {
    const char* name;
    std::vector<std::pair<double, double>> sizes;
    double width;
    double height;
    std::optional<std::size_t> chosen;
    std::size_t reads;   // media set and measured before the walk ended
};

// Distance is the sum of both differences. For 182 by 237 the "smallest sum" row gives 68+117=185,
// 6+13=19 and 28+60=88, so index 1 wins.
TEST(PlotMedia, TheNearestMediaWinsAndOneWithin1mmEndsTheWalk)
{
    // The 1 mm test looks at each side separately: 182.5 by 236.2 is off by 0.5 and 0.8, which sum
    // to 1.3, and still stops the walk. A difference of exactly 1 does not. The best sum starts at
    // W + H = 419, which 0 by 0 only equals, so index 0 stays as the default. A replacement needs
    // a strictly smaller sum, so the earliest of three sums of 8 is kept.
    const std::vector<MediaCase> cases = {
        {"empty list", {}, 182, 237, std::nullopt, 0},
        {"within 1 mm stops at once", {{182.5, 236.2}, {182, 237}, {250, 354}}, 182, 237, 0, 1},
        {"1 mm off is not within", {{183, 237}, {182, 237}}, 182, 237, 1, 2},
        {"smallest sum", {{250, 354}, {176, 250}, {210, 297}}, 182, 237, 1, 3},
        {"earliest of equal sums", {{190, 237}, {182, 229}, {174, 237}}, 182, 237, 0, 3},
        {"none nearer than W + H keeps 0", {{0, 0}, {1000, 1000}}, 182, 237, 0, 2},
        {"a nearer media after a close one", {{182, 238.5}, {182.2, 237.1}, {182, 237}}, 182, 237, 1, 2},
        {"rotated sizes do not match", {{297, 210}, {210, 297}}, 210, 297, 1, 2},
    };
    for (const MediaCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::size_t> read;
        // Noting each index lets the check below prove that the media are visited from 0 upwards,
        // without gaps or repeats.
        const auto chosen = ChooseMedia(c.sizes.size(), c.width, c.height, [&](std::size_t i, double& w, double& h) {
            read.push_back(i);
            w = c.sizes[i].first;
            h = c.sizes[i].second;
        });
        EXPECT_EQ(chosen, c.chosen);
        ASSERT_EQ(read.size(), c.reads);
        for (std::size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i], i);
    }
}

// Comparisons with NaN are false, so the first media can neither stop the walk nor become the
// best. The second has the sum 10+3=13 and is taken.
TEST(PlotMedia, AnUnreadableSizeIsPassedOver)
{
    const auto chosen = ChooseMedia(2, 210, 297, [](std::size_t i, double& w, double& h) {
        w = i == 0 ? std::numeric_limits<double>::quiet_NaN() : 200.0;
        h = 300.0;
    });
    EXPECT_EQ(chosen, 1u);
}

// The accepting list plays the part of the system: it holds the names that would be taken if
// offered. Shown and offered are recorded apart because a name can be shown without being offered.
struct DeviceCase {
    const char* name;
    std::vector<CString> devices;
    std::vector<CString> accepting;
    std::optional<CString> chosen;
    std::vector<CString> shown;
    std::vector<CString> offered;
};

// "None" is shown in any letter case but never offered, even where the accepting list holds it. In
// the row with P1 to P3, P1 is refused and P2 taken, so P3 is not even shown although it would be
// accepted. No value comes back when the names run out.
TEST(PlotDevice, EachNameIsShownAndAllButNoneAreOfferedUntilOneIsAccepted)
{
    const std::vector<DeviceCase> cases = {
        {"no list", {}, {}, std::nullopt, {}, {}},
        {"None only", {"None"}, {"None"}, std::nullopt, {"None"}, {}},
        {"none in any case", {"NONE", "none"}, {"NONE", "none"}, std::nullopt, {"NONE", "none"}, {}},
        {"all refused", {"None", "P1", "P2"}, {}, std::nullopt, {"None", "P1", "P2"}, {"P1", "P2"}},
        {"refused then accepted", {"None", "P1", "P2", "P3"}, {"P2", "P3"}, CString("P2"), {"None", "P1", "P2"},
         {"P1", "P2"}},
        {"the first accepted", {"P1", "None"}, {"P1"}, CString("P1"), {"P1"}, {"P1"}},
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CString> shown;
        std::vector<CString> offered;
        const auto chosen = ChooseDevice(
            c.devices, [&](const CString& name) { shown.push_back(name); },
            [&](const CString& name) {
                offered.push_back(name);
                return std::find(c.accepting.begin(), c.accepting.end(), name) != c.accepting.end();
            });
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(offered, c.offered);
    }
}

// The answers are matched to prompts by position, so an absent value must become an empty string
// and not be left out; otherwise every later answer would go to the wrong prompt.
TEST(PlotAnswersTest, NineteenAnswersWithTheOffsetOnlyAfterFlagN)
{
    PlotArgs args;
    args.hasOffset = true;
    args.x = 10.0;
    args.y = -2.5;
    const std::vector<CString> withOffset = {"Y", "", "", "", "", "", "", "", "", "", "",
                                             "10.000000,-2.500000", "Y", "mono.ctb", "Y", "N", "N", "Y", "Y"};
    EXPECT_EQ(PlotAnswers(args, "mono.ctb"), withOffset);

    // x and y keep their values here, so this flag alone decides whether they are written.
    args.hasOffset = false;
    std::vector<CString> plain = withOffset;
    // Index 11 is the offset and index 13 the name passed as second argument. The other seventeen
    // answers do not depend on the input.
    plain[11] = "";
    plain[13] = "";
    EXPECT_EQ(PlotAnswers(args, ""), plain);
}

// snprintf is the reference, so rounding and sign must agree with it: -0.0000004 is written as
// -0.000000 with its minus kept.
TEST(PlotOffset, WrittenAsPercentFInEveryRange)
{
    struct Case {
        double x;
        double y;
    };
    for (const Case& c : std::vector<Case>{{0, 0}, {-0.0000004, 1e-7}, {123456.789, -98.76543219}, {1e20, -1e15},
                                           {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()}}) {
        // The largest double has 309 digits before the point. With six decimals each, the minus,
        // the comma and the final null, the last row takes 635 characters.
        char expected[800];
        std::snprintf(expected, sizeof expected, "%f,%f", c.x, c.y);
        EXPECT_EQ(FormatOffset(c.x, c.y), CString(expected));
    }
}

// A decimal-comma locale compiled into a folder of the test's own (removed with it); the
// folder is empty when the machine cannot make one.
struct CommaLocale {
    // The process id in the folder name keeps test runs at the same time from sharing, and
    // deleting, one folder.
    CommaLocale() : dir(std::filesystem::temp_directory_path() / ("kv-plot-locale-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(dir);
        const std::string cmd = "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        // localedef can return a non-zero status for mere warnings and still write the locale, so
        // the presence of its LC_NUMERIC file counts as success too.
        made = std::system(cmd.c_str()) == 0 || std::filesystem::exists(dir / "de_DE.UTF-8" / "LC_NUMERIC");
    }
    ~CommaLocale() { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    bool made = false;
};

// With a decimal comma the text would read 1,500000,-20,250000, and the comma between x and y
// could no longer be told from the others.
TEST(PlotOffset, ADecimalCommaLocaleDoesNotChangeTheText)
{
    const CommaLocale locale;
    if (!locale.made) GTEST_SKIP() << "no localedef on this machine";
    // The C library looks in this folder when the locale is set, so the variable is needed for the
    // next line only and is removed before either outcome is examined.
    setenv("LOCPATH", locale.dir.c_str(), 1);
    const char* set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    unsetenv("LOCPATH");
    if (set == nullptr) GTEST_SKIP() << "the locale did not load";
    char shown[32];
    // Printed while the locale is in force: if this text had a point, the check of FormatOffset
    // would prove nothing.
    std::snprintf(shown, sizeof shown, "%f", 1.5);
    const CString text = FormatOffset(1.5, -20.25);
    // The locale belongs to the whole process, so it is put back before the checks and the tests
    // that follow.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_STREQ(shown, "1,500000");   // the locale took
    EXPECT_EQ(text, "1.500000,-20.250000");
}

}  // namespace
