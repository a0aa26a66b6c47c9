// tzk_wtblr and tzk_xytblr: the arc extremes with their end rules, the extreme lists and their
// 0.0001 window, the final choice of each direction, the probes with the line end rule and the
// fallback corners, and arcs drawn about -Z.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "test_extremepoints_support.h"
#include "utilities/extremepoints.h"
#include "utilities/extremepoints_internal.h"

namespace {

using namespace extremes_test;
using kvtest::V;

// The coordinate of a point at 45 degrees on a circle of radius 2: 2 * cos 45 is sqrt 2.
const double kRoot2 = std::sqrt(2.0);

// ---- ArcExtremePoints ----------------------------------------------------------------------

struct ArcCase {
    const char* name;
    FlatArc arc;
    // The expected answers. Where the arc does not pass the outermost point of its circle in a
    // direction, one of its two ends stands there instead.
    AcGePoint3d top, bottom, left, right;
};

// Builds the arc from its ends instead of angles and checks nothing: both ends have to lie on the
// circle of radius r about the centre. With cw set the arc runs clockwise from start to end.
FlatArc Flat(double cx, double cy, double r, double sx, double sy, double ex, double ey, bool cw, bool full = false)
{
    FlatArc a;
    a.centre = AcGePoint2d(cx, cy);
    a.radius = r;
    a.start = AcGePoint2d(sx, sy);
    a.end = AcGePoint2d(ex, ey);
    a.clockwise = cw;
    a.fullTurn = full;
    return a;
}

// In the counter-clockwise quarter from (1,0) to (0,1) the circle's lowest and leftmost points are
// not on the arc, so bottom is the lower end (1,0) and left is the end (0,1). A whole turn starts
// and ends at the same point, so only the flag tells it from an arc of no length.
const ArcCase kArcCases[] = {
    // The end (-1, sin pi) lies 1.2e-16 above the start: level within 1e-8, so the end point.
    {"half circle ccw", Flat(0, 0, 1, 1, 0, -1, std::sin(kPi), false), {0, 1, 0}, {-1, 0, 0}, {-1, 0, 0}, {1, 0, 0}},
    {"quarter ccw ends at its top", Flat(0, 0, 1, 1, 0, 0, 1, false), {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}},
    {"the same quarter clockwise", Flat(0, 0, 1, 0, 1, 1, 0, true), {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}},
    // Across angle 0; both ends have x = sqrt 2, so left is the end point.
    {"across zero", Flat(0, 0, 2, kRoot2, -kRoot2, kRoot2, kRoot2, false), {kRoot2, kRoot2, 0}, {kRoot2, -kRoot2, 0},
     {kRoot2, kRoot2, 0}, {2, 0, 0}},
    {"three quarters clockwise", Flat(5, 5, 1, 6, 5, 5, 6, true), {5, 6, 0}, {5, 4, 0}, {4, 5, 0}, {6, 5, 0}},
    {"whole turn", Flat(5, 5, 1, 6, 5, 6, 5, false, true), {5, 6, 0}, {5, 4, 0}, {4, 5, 0}, {6, 5, 0}},
};

// No drawing fixture is needed, since ArcExtremePoints works on the plain struct.
class ArcExtremesTest : public ::testing::TestWithParam<ArcCase> {};

TEST_P(ArcExtremesTest, GivesTheOutermostPointOrTheRightEnd)
{
    const ArcCase& c = GetParam();
    const ArcExtremes e = ArcExtremePoints(c.arc);
    const AcGePoint3d got[] = {e.top, e.bottom, e.left, e.right};
    const AcGePoint3d want[] = {c.top, c.bottom, c.left, c.right};
    const char* names[] = {"top", "bottom", "left", "right"};
    for (int k = 0; k < 4; ++k) {
        // The tolerance swallows the 1.2e-16 in the y of the half circle's end. A wrong choice
        // between its two level ends still shows, because their x values are -1 and 1.
        EXPECT_NEAR(got[k].x, want[k].x, 1e-12) << names[k];
        EXPECT_NEAR(got[k].y, want[k].y, 1e-12) << names[k];
    }
}

INSTANTIATE_TEST_SUITE_P(ExtremePoints, ArcExtremesTest, ::testing::ValuesIn(kArcCases),
                         [](const ::testing::TestParamInfo<ArcCase>& info) { return CaseName(info.param.name); });

// ---- tzk_xytblr ----------------------------------------------------------------------------

struct SideCase {
    const char* name;
    std::vector<Shape> shapes;
    // Either case of the letter is accepted. Another letter or an empty text answers nil.
    const char* direction;
    std::vector<Item> expected;   // empty: nil
};

// Counter-clockwise from the lower left corner, 10 wide and 5 high.
const std::vector<V> kRectangle = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};

// U and D answer the left point and then the right one, L and R the top and then the bottom. These
// are extremes of the whole set and need not lie on the named side: for the upper half circle U
// gives (-1,0) and (1,0), not the top (0,1).
std::vector<SideCase> SideCases()
{
    const Shape rect = Poly(kRectangle);
    const Shape half = Arc(0, 0, 1, 0, kPi);
    // With tops at 10 and 10.00005 both lines stay in the list and L takes the one further left,
    // (0,10). At 10.0002 the lower line drops out and (5,10.0002) is left. For right sides within
    // the window U takes the higher point: (10,5) wins over (10.00005,3), although its x is
    // smaller.
    return {
        {"rectangle U", {rect}, "U", {P(0, 5), P(10, 5)}},
        {"rectangle lower case u", {rect}, "u", {P(0, 5), P(10, 5)}},
        {"rectangle D", {rect}, "D", {P(0, 0), P(10, 0)}},
        {"rectangle L", {rect}, "L", {P(0, 5), P(0, 0)}},
        {"rectangle R", {rect}, "R", {P(10, 5), P(10, 0)}},
        {"rectangle X", {rect}, "X", {}},
        {"rectangle empty direction", {rect}, "", {}},
        {"half circle U", {half}, "U", {P(-1, 0), P(1, 0)}},
        {"half circle D", {half}, "D", {P(-1, 0), P(1, 0)}},
        {"half circle L", {half}, "L", {P(0, 1), P(-1, 0)}},
        {"half circle R", {half}, "R", {P(0, 1), P(-1, 0)}},
        // The upper left quarter, once about +Z (90 to 180 degrees) and once about -Z (own
        // angles 0 to 90, measured from -X and clockwise in the world): the same answers.
        {"quarter about plus Z U", {Arc(0, 0, 1, kPi / 2, kPi)}, "U", {P(-1, 0), P(0, 1)}},
        {"quarter about minus Z U", {Arc(0, 0, 1, 0, kPi / 2, -1.0)}, "U", {P(-1, 0), P(0, 1)}},
        {"quarter about plus Z R", {Arc(0, 0, 1, kPi / 2, kPi)}, "R", {P(0, 1), P(-1, 0)}},
        {"quarter about minus Z R", {Arc(0, 0, 1, 0, kPi / 2, -1.0)}, "R", {P(0, 1), P(-1, 0)}},
        // Tops 0.00005 apart share the top list; 0.0002 apart only the higher one stays.
        {"tops within the window", {Line(0, 0, 0, 10), Line(5, 0, 5, 10.00005)}, "L", {P(0, 10), P(0, 0)}},
        {"tops beyond the window", {Line(0, 0, 0, 10), Line(5, 0, 5, 10.0002)}, "L", {P(5, 10.0002), P(0, 0)}},
        {"tops beyond, higher first", {Line(5, 0, 5, 10.0002), Line(0, 0, 0, 10)}, "L", {P(5, 10.0002), P(0, 0)}},
        {"right sides within the window", {Line(10, 0, 10, 5), Line(10.00005, 0, 10.00005, 3)}, "U",
         {P(10, 5), P(10, 5)}},
        {"right sides beyond the window", {Line(10, 0, 10, 5), Line(10.0002, 0, 10.0002, 3)}, "U",
         {P(10, 5), P(10.0002, 3)}},
        // The top stays with the higher line, the bottom goes to the lower one.
        {"bottoms beyond the window", {Line(0, 0, 4, 0), Line(6, -0.0002, 9, -0.0002)}, "R",
         {P(4, 0), P(9, -0.0002)}},
        {"circle D", {Circle(5, 5, 2)}, "D", {P(3, 5), P(7, 5)}},
        {"circle among texts", {Text(-50, -50), Circle(5, 5, 2), Text(50, 50)}, "L", {P(5, 7), P(5, 3)}},
        {"texts only", {Text(0, 0), Text(10, 10)}, "U", {}},
        // An arc segment of a polyline: the half disc under (0,0)-(10,0). Its ends are level, so
        // the top is its end point.
        {"polyline arc L", {Poly({{0, 0, 1}, {10, 0, 0}}, false)}, "L", {P(10, 0), P(5, -5)}},
        {"polyline arc D", {Poly({{0, 0, 1}, {10, 0, 0}}, false)}, "D", {P(0, 0), P(10, 0)}},
    };
}

class XyTblRTest : public kvtest::DrawingTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(XyTblRTest, AnswersTheTwoEndsOfTheSide)
{
    const SideCase& c = GetParam();
    std::vector<AcDbObjectId> ids;
    // The shapes enter the set in the order listed. The pair of cases with the tops beyond the
    // window relies on this to show that the higher line wins whether it comes first or second.
    for (const Shape& s : c.shapes) ids.push_back(Add(Build(s)));
    Set set(ids);
    Args args;
    args.set(set.ss).str(c.direction);
    resbuf* result = nullptr;
    LispXyTblR(args.get(), result);
    ExpectItems(TakeItems(result), c.expected);
    // Holds for the nil answers too: a direction that is text but no known letter is refused
    // silently, unlike a missing one.
    EXPECT_EQ(cadhost::takePrinted(), "");
}

INSTANTIATE_TEST_SUITE_P(ExtremePoints, XyTblRTest, ::testing::ValuesIn(SideCases()),
                         [](const ::testing::TestParamInfo<SideCase>& info) { return CaseName(info.param.name); });

using XyTblRArgsTest = kvtest::DrawingTest;

TEST_F(XyTblRArgsTest, AnEntityNameIsASetOfItsOwnFreedAfterTheCall)
{
    const AcDbObjectId id = AddPolyline(kRectangle);
    ads_name name;
    ASSERT_EQ(acdbGetAdsName(name, id), Acad::eOk);
    Args args;
    args.entity(name).str("R");
    resbuf* result = nullptr;
    LispXyTblR(args.get(), result);
    // The same answer as the rectangle gives for R when it is passed in a selection set.
    ExpectItems(TakeItems(result), {P(10, 5), P(10, 0)});
}

TEST_F(XyTblRArgsTest, RefusedArgumentsPrintTheirLineAndAnswerNil)
{
    const AcDbObjectId id = AddPolyline(kRectangle);
    ads_name name;
    ASSERT_EQ(acdbGetAdsName(name, id), Acad::eOk);
    // Declared outside the loop because the case builders hold it by reference and run later.
    Set empty({});
    struct Case {
        const char* name;
        // A std::function and not a plain pointer, because some builders capture the entity name
        // or the empty set.
        std::function<void(Args&)> build;
        const char* printed;
    };
    // The first argument is judged before the direction: with a string or a point in front the
    // ads_name line appears although "U" is valid. An empty set is no error in the arguments, so
    // it answers nil without a message.
    const Case cases[] = {
        {"no argument", [](Args&) {}, "\nParam(ads_name) error! "},
        {"a string first", [](Args& a) { a.str("U").str("U"); }, "\nParam(ads_name) error! "},
        {"a point first", [](Args& a) { a.point(0, 0).str("U"); }, "\nParam(ads_name) error! "},
        {"no direction", [&](Args& a) { a.entity(name); }, "\nParam error! "},
        {"a number for the direction", [&](Args& a) { a.entity(name).shortInt(1); }, "\nParam error! "},
        {"nil for the direction", [&](Args& a) { a.entity(name).nil(); }, "\nParam error! "},
        {"an empty set", [&](Args& a) { a.set(empty.ss).str("U"); }, ""},
    };
    for (const Case& c : cases) {
        Args args;
        c.build(args);
        resbuf* result = nullptr;
        LispXyTblR(args.get(), result);
        // EXPECT lets the loop go on to the remaining cases, and the release below then frees a
        // list that should not have been returned.
        EXPECT_EQ(result, nullptr) << c.name;
        acutRelRb(result);
        EXPECT_EQ(cadhost::takePrinted(), c.printed) << c.name;
    }
}

// ---- tzk_wtblr -----------------------------------------------------------------------------

struct ExtentsCase {
    const char* name;
    std::vector<Shape> shapes;
    std::vector<Item> expected;   // empty: nil
};

// Builds the ten items in the order of the answer: four touch points, width, height, the middle in
// x and in y, then the lower left and upper right corners. Extents of 0, 0, 10, 5 give 10, 5, 5
// and 2.5 for the four numbers.
std::vector<Item> Extents(Item top, Item bottom, Item left, Item right, double minx, double miny, double maxx,
                          double maxy)
{
    return {top, bottom, left, right, R(maxx - minx), R(maxy - miny), R((minx + maxx) / 2), R((miny + maxy) / 2),
            P(minx, miny), P(maxx, maxy)};
}

std::vector<ExtentsCase> ExtentsCases()
{
    // The four lines run round the rectangle, each starting where the one before it ends, so every
    // corner belongs to two lines. Reversing the set changes which line is met first: the top
    // touch point moves from (10,5) to (0,5), while the extents stay the same.
    const Shape l1 = Line(0, 0, 10, 0);
    const Shape l2 = Line(10, 0, 10, 5);
    const Shape l3 = Line(10, 5, 0, 5);
    const Shape l4 = Line(0, 5, 0, 0);
    // For the falling diagonal the fallback gives (0,0) as left and (10,5) as right. These are
    // corners of the extents and not points of the line, so a touch point need not lie on the
    // geometry. Texts add nothing: one at (100,100) leaves the circle's extents at 3 to 7, and a
    // set of texts alone answers nil.
    return {
        // The touch points come from the line end rule, so they follow the set order.
        {"four lines", {l1, l2, l3, l4}, Extents(P(10, 5), P(10, 0), P(0, 5), P(10, 0), 0, 0, 10, 5)},
        {"four lines backwards", {l4, l3, l2, l1}, Extents(P(0, 5), P(0, 0), P(0, 0), P(10, 5), 0, 0, 10, 5)},
        // Left takes the end with the smaller y and right the larger: (10,0) and (0,5) are
        // refused there, and no try reaches them again: the fallback corners.
        {"falling diagonal", {Line(0, 5, 10, 0)}, Extents(P(0, 5), P(10, 0), P(0, 0), P(10, 5), 0, 0, 10, 5)},
        {"circle", {Circle(5, 5, 2)}, Extents(P(5, 7), P(5, 3), P(3, 5), P(7, 5), 3, 3, 7, 7)},
        // The probe meets the arc's ends in the arc's own order: (1,0) before (-1,0).
        {"half circle", {Arc(0, 0, 1, 0, kPi)}, Extents(P(0, 1), P(1, 0), P(-1, 0), P(1, 0), -1, 0, 1, 1)},
        // The same half drawn about -Z runs from (-1,0): that end comes first.
        {"half circle about minus Z", {Arc(0, 0, 1, 0, kPi, -1.0)},
         Extents(P(0, 1), P(-1, 0), P(-1, 0), P(1, 0), -1, 0, 1, 1)},
        {"circle and a text", {Text(100, 100), Circle(5, 5, 2)}, Extents(P(5, 7), P(5, 3), P(3, 5), P(7, 5), 3, 3, 7, 7)},
        {"texts only", {Text(0, 0), Text(10, 10)}, {}},
    };
}

class WTblRTest : public kvtest::DrawingTest, public ::testing::WithParamInterface<ExtentsCase> {};

TEST_P(WTblRTest, AnswersTouchPointsAndExtents)
{
    const ExtentsCase& c = GetParam();
    std::vector<AcDbObjectId> ids;
    // The listed order becomes the set order, on which the touch points of the four-line cases
    // depend.
    for (const Shape& s : c.shapes) ids.push_back(Add(Build(s)));
    Set set(ids);
    Args args;
    args.set(set.ss);
    resbuf* result = nullptr;
    LispWTblR(args.get(), result);
    ExpectItems(TakeItems(result), c.expected);
    // A set with nothing measurable in it answers nil without printing anything.
    EXPECT_EQ(cadhost::takePrinted(), "");
}

INSTANTIATE_TEST_SUITE_P(ExtremePoints, WTblRTest, ::testing::ValuesIn(ExtentsCases()),
                         [](const ::testing::TestParamInfo<ExtentsCase>& info) { return CaseName(info.param.name); });

using WTblRArgsTest = kvtest::DrawingTest;

TEST_F(WTblRArgsTest, AnEntityNameOrARefusal)
{
    // The same circle as in the set cases, so an entity name has to give the same ten items as a
    // set holding only that entity.
    const AcDbObjectId id = Add(Build(Circle(5, 5, 2)));
    ads_name name;
    ASSERT_EQ(acdbGetAdsName(name, id), Acad::eOk);
    {
        Args args;
        args.entity(name);
        resbuf* result = nullptr;
        LispWTblR(args.get(), result);
        ExpectItems(TakeItems(result), Extents(P(5, 7), P(5, 3), P(3, 5), P(7, 5), 3, 3, 7, 7));
        // Taken here so that any text from the accepted call is reported at this point and not
        // under the first refusal.
        EXPECT_EQ(cadhost::takePrinted(), "");
    }
    Set empty({});
    struct Case {
        const char* name;
        std::function<void(Args&)> build;
        const char* printed;
    };
    // Any first argument that is neither a set nor an entity name gets the same line as in
    // tzk_xytblr. The empty set is again accepted and answers a silent nil.
    const Case cases[] = {
        {"no argument", [](Args&) {}, "\nParam(ads_name) error! "},
        {"a real", [](Args& a) { a.real(1.5); }, "\nParam(ads_name) error! "},
        {"nil", [](Args& a) { a.nil(); }, "\nParam(ads_name) error! "},
        {"an empty set", [&](Args& a) { a.set(empty.ss); }, ""},
    };
    for (const Case& c : cases) {
        // New for every case, so that no argument of the previous one is carried over.
        Args args;
        c.build(args);
        resbuf* result = nullptr;
        LispWTblR(args.get(), result);
        EXPECT_EQ(result, nullptr) << c.name;
        acutRelRb(result);
        EXPECT_EQ(cadhost::takePrinted(), c.printed) << c.name;
    }
}

}  // namespace
