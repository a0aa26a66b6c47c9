// tzk_wcpw: the argument walk with its presets and refusals, the hole choice, the groups and their
// "#bdia" form, and whole calls against small drawings with "#bdia" read back as the console
// prints it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "lisp/convert.h"
#include "test_startholes_support.h"
#include "wirecut/startholes.h"
#include "wirecut/startholes_internal.h"

namespace {

using namespace startholes_test;
using kvtest::V;

// NaN compares false with everything, so a refusal written as "above the limit" would let it
// through. That is why it has rows of its own beside the infinite ones.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// gtest takes only letters, digits and underscores in a parameter name, and each name must be
// unique within its suite. "side X" becomes "side_X", so two case names that differ only in
// punctuation would collide.
std::string CaseName(const char* name)
{
    std::string s = name;
    for (char& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return s;
}

// ---- the argument walk ---------------------------------------------------------------------

// One argument, added to a list when the case is run.
using Item = std::function<void(Args&)>;
// The makers capture by value, so an item can be stored in a static table and replayed into a new
// Args for each run. S keeps only the pointer, so its text must outlive the item, as a string
// literal does.
Item R(double v) { return [=](Args& a) { a.real(v); }; }
Item I(int v) { return [=](Args& a) { a.shortInt(v); }; }
Item L(int v) { return [=](Args& a) { a.longInt(v); }; }
Item S(const char* s) { return [=](Args& a) { a.str(s); }; }
// A nested list of two reals takes four nodes but counts as one argument. It stands in wherever a
// wrong type is needed.
Item List() { return [](Args& a) { a.lb().real(1.0).real(2.0).le(); }; }

// Items 2 to 20: offCentreDia arcPenalty minSegment drawFlag direction side unused layer
// leadLength oilWidth oilHeight clearanceRadius cutInFraction minLongestLine cornerClearance
// clearance d1 d2 d3.
std::vector<Item> Baseline()
{
    // The diameters 3, 6, 1 are deliberately out of order, so the walk has to sort them. Arguments
    // 11 to 16 all differ from their presets (1.5 against 1.2 for the oil width, for example), so
    // a preset can't pass for a value that was read.
    return {R(16), I(2), R(2), S("Y"), I(0), S("I"), S("Y"), S("Hole"), R(3),  R(1.5),
            R(0.5), R(2.5), R(0.4), R(10), R(1.3), R(0.2), R(3), R(6), R(1)};
}

// Position of an argument in Baseline() by its number in the call.
constexpr std::size_t At(int argument) { return static_cast<std::size_t>(argument - 2); }

using Edit = std::function<void(std::vector<Item>&)>;
Edit Set(int argument, Item item)
{
    // The index isn't checked, so the argument must still be in the list. In a combined edit, a
    // Set must not follow a Drop that removed its argument.
    return [=](std::vector<Item>& items) { items[At(argument)] = item; };
}
// Removes the given argument and everything behind it: Drop(18) keeps 16 items, arguments 2 to 17,
// and so leaves a call with no diameter at all.
Edit Drop(int fromArgument)
{
    return [=](std::vector<Item>& items) { items.resize(At(fromArgument)); };
}
// Applies the edits in the order given, so a later one sees what the earlier ones left.
Edit Edits(std::vector<Edit> edits)
{
    return [=](std::vector<Item>& items) {
        for (const Edit& e : edits) e(items);
    };
}

struct ParseCase {
    const char* name;
    Edit edit;
    bool accepted;
    // Called only when the arguments are accepted. After a refusal the contents of both structures
    // are left unchecked.
    std::function<void(const CWirePathParamsEx&, const CWcpwContext&)> check;
};

// Fills the check of refused rows, and of the zero diameter row, where being accepted is the whole
// point.
void Nothing(const CWirePathParamsEx&, const CWcpwContext&) {}

const ParseCase kParseCases[] = {
    {"baseline",
     [](std::vector<Item>&) {},
     true,
     [](const CWirePathParamsEx& p, const CWcpwContext& c) {
         EXPECT_EQ(p.offCentreDiameter, 16.0);
         EXPECT_EQ(p.arcPenalty, 2.0);
         EXPECT_EQ(p.minSegmentLength, 2.0);
         EXPECT_EQ(p.markerFlag, "Y");
         EXPECT_EQ(p.direction, 0.0);
         EXPECT_EQ(p.side, "I");
         EXPECT_EQ(p.layer, "Hole") << "the layer keeps its case";
         EXPECT_EQ(p.leadLength, 3.0);
         EXPECT_EQ(p.oilWidth, 1.5);
         EXPECT_EQ(p.oilHeight, 0.5);
         EXPECT_EQ(p.clearanceRadius, 2.5);
         EXPECT_EQ(p.cutInFraction, 0.4);
         // Argument 14 fills two fields, so the fraction is checked in both here and again for the
         // text and preset forms.
         EXPECT_EQ(p.entryFraction, 0.4);
         EXPECT_EQ(p.minLongestLine, 10.0);
         EXPECT_EQ(p.cornerClearance, 1.3);
         EXPECT_EQ(c.clearance, 0.2);
         EXPECT_EQ(c.diameters, (std::vector<double>{6, 3, 1})) << "largest first";
         // What the call fixes whatever its arguments.
         EXPECT_EQ(p.mode, 0);
         EXPECT_EQ(p.moveThreadPoint, "Y");
         EXPECT_EQ(p.eraseFlag, "N");
         EXPECT_EQ(p.shiftEntry, "N");
         EXPECT_EQ(p.arcLeadFlag, "N");
         EXPECT_EQ(p.contourKinds, "P");
         EXPECT_EQ(p.circleStartAngle, 45.0);
         EXPECT_EQ(p.minContourDiameter, 2.0);
         EXPECT_EQ(p.circleArcCount, 0);
     }},
    {"numbers given as text",
     Edits({Set(2, S("17.5")), Set(3, S("2.7")), Set(4, S("2.5")), Set(6, S("1")), Set(14, S("0.3")),
            Set(15, S("12")), Set(16, S("1.1"))}),
     true,
     [](const CWirePathParamsEx& p, const CWcpwContext&) {
         EXPECT_EQ(p.offCentreDiameter, 17.5);
         EXPECT_EQ(p.arcPenalty, 2.0) << "read with atoi";
         EXPECT_EQ(p.minSegmentLength, 2.5);
         EXPECT_EQ(p.direction, 1.0);
         EXPECT_EQ(p.cutInFraction, 0.3);
         EXPECT_EQ(p.entryFraction, 0.3);
         EXPECT_EQ(p.minLongestLine, 12.0);
         EXPECT_EQ(p.cornerClearance, 1.1);
     }},
    {"integers of both sizes and reals as they are",
     Edits({Set(3, R(2.7)), Set(6, L(1)), Set(10, L(4)), Set(17, I(0)), Set(19, L(5))}),
     true,
     [](const CWirePathParamsEx& p, const CWcpwContext& c) {
         // A real 2.7 arrives whole, while the text "2.7" in the row above is cut to 2. The type
         // of the argument decides the result, not just its value.
         EXPECT_EQ(p.arcPenalty, 2.7);
         EXPECT_EQ(p.direction, 1.0);
         EXPECT_EQ(p.leadLength, 4.0);
         EXPECT_EQ(c.clearance, 0.0);
         EXPECT_EQ(c.diameters, (std::vector<double>{5, 3, 1}));
     }},
    {"items 11 to 16 of another type keep their presets",
     Edits({Set(11, S("9")), Set(12, S("9")), Set(13, List()), Set(14, List()), Set(15, List()), Set(16, List())}),
     true,
     [](const CWirePathParamsEx& p, const CWcpwContext& c) {
         // The text "9" is a readable number, yet the oil sizes ignore it, whereas arguments 14 to
         // 16 do accept text. Those three therefore need a list here to fall back to their
         // presets.
         EXPECT_EQ(p.oilWidth, 1.2);
         EXPECT_EQ(p.oilHeight, 0.4);
         EXPECT_EQ(p.clearanceRadius, 2.0);
         EXPECT_EQ(p.cutInFraction, 0.5);
         EXPECT_EQ(p.entryFraction, 0.5);
         EXPECT_EQ(p.minLongestLine, 0.0) << "no threshold without the argument";
         EXPECT_EQ(p.cornerClearance, 1.2);
         // A walk that counted the nodes inside the four lists would lose its place and no longer
         // find argument 17 here.
         EXPECT_EQ(c.clearance, 0.2) << "a list is one item";
     }},
    {"diameters of other types are skipped",
     Edits({Set(18, S("9")), Set(19, List()), Set(20, R(2))}),
     true,
     [](const CWirePathParamsEx&, const CWcpwContext& c) { EXPECT_EQ(c.diameters, std::vector<double>{2}); }},
    {"lower-case side and flag",
     Edits({Set(5, S("y")), Set(7, S("o"))}),
     true,
     [](const CWirePathParamsEx& p, const CWcpwContext&) {
         EXPECT_EQ(p.markerFlag, "Y");
         EXPECT_EQ(p.side, "O");
     }},
    {"a zero diameter", Set(18, R(0)), true, Nothing},
    {"only diameters as text", Edits({Set(18, S("6")), Set(19, S("3")), Set(20, S("1"))}), false, Nothing},
    {"no diameter", Drop(18), false, Nothing},
    {"no clearance", Drop(17), false, Nothing},
    {"clearance as text", Set(17, S("0.2")), false, Nothing},
    {"clearance a list", Set(17, List()), false, Nothing},
    {"item 11 missing", Drop(11), false, Nothing},
    {"lead length as text", Set(10, S("3")), false, Nothing},
    {"negative lead length", Set(10, R(-1)), false, Nothing},
    {"side X", Set(7, S("X")), false, Nothing},
    {"side empty", Set(7, S("")), false, Nothing},
    {"side a number", Set(7, I(0)), false, Nothing},
    {"flag a number", Set(5, I(1)), false, Nothing},
    {"layer a number", Set(9, I(1)), false, Nothing},
    {"off-centre diameter a list", Set(2, List()), false, Nothing},
    {"arc penalty text beyond 32 bits", Set(3, S("4294967296")), false, Nothing},
    {"direction text beyond 32 bits", Set(6, S("-9999999999")), false, Nothing},
    {"off-centre diameter beyond 1e12", Set(2, R(2e12)), false, Nothing},
    {"minimum segment text beyond 1e12", Set(4, S("1e13")), false, Nothing},
    {"oil width infinite", Set(11, R(kInf)), false, Nothing},
    {"cut-in fraction NaN", Set(14, R(kNaN)), false, Nothing},
    {"corner clearance text 1e999", Set(16, S("1e999")), false, Nothing},
    {"clearance beyond 1e12", Set(17, R(-2e12)), false, Nothing},
    {"negative diameter", Set(19, R(-3)), false, Nothing},
    {"infinite diameter", Set(19, R(kInf)), false, Nothing},
    {"NaN diameter", Set(18, R(kNaN)), false, Nothing},
    {"diameter beyond 1e12", Set(20, R(1.5e12)), false, Nothing},
};

class WcpwArgumentsTest : public kvtest::DrawingTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(WcpwArgumentsTest, ReadsOrRefuses)
{
    const ParseCase& c = GetParam();
    // Each case edits a fresh baseline, so nothing carries over from the row before. The list
    // starts at argument 2 because ReadWcpwArguments gets the items without the set.
    std::vector<Item> items = Baseline();
    c.edit(items);
    Args args;
    for (const Item& item : items) item(args);
    CWirePathParamsEx params;
    CWcpwContext context;
    // The fatal form stops the test when an expected acceptance fails, so the check never runs on
    // half-filled structures.
    ASSERT_EQ(ReadWcpwArguments(args.get(), params, context), c.accepted);
    if (c.accepted) c.check(params, context);
}

INSTANTIATE_TEST_SUITE_P(Items, WcpwArgumentsTest, ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& info) { return CaseName(info.param.name); });

// ---- the hole choice -----------------------------------------------------------------------

struct ChoiceCase {
    const char* name;
    AcGePoint3d thread;
    // Passed in separately from the geometry, so a row can make it disagree with the contour. With
    // 10 given but the bottom side only 3 away, diameter 8 passes the entry limit and is still
    // rejected, because its radius of 4 crosses that side.
    double entryDistance;
    // Added to the radius, not the diameter. At 3 from the contour with clearance 1.5, diameter 4
    // needs 2 + 1.5 = 3.5 and fails, while diameter 2 needs 2.5 and fits. A negative clearance can
    // bring the sum below zero, yet a centre lying on the contour still fails.
    double clearance;
    std::vector<double> diameters;  // largest first, as the walk leaves them
    // When nothing fits this is the last, smallest diameter, not an error: 50 and 40 need radii of
    // 25 and 20 where only 15 is free, and 40 is returned.
    double chosen;
};

// Against the 40 x 30 rectangle at the origin.
const ChoiceCase kChoiceCases[] = {
    {"the entry too near for the largest", {20, 3, 0}, 3.0, 0.2, {6, 3, 1}, 3},
    {"the largest with room to spare", {20, 15, 0}, 15.0, 0.0, {30, 6}, 6},
    {"the entry far but the contour near", {20, 3, 0}, 10.0, 0.0, {8, 4}, 4},
    {"the clearance widens the circle test too", {20, 3, 0}, 10.0, 1.5, {4, 2}, 2},
    {"within the slack of the entry", {20, 15, 0}, 5.99995, 0.0, {12, 2}, 12},
    {"just outside the slack", {20, 15, 0}, 5.9998, 0.0, {12, 2}, 2},
    {"none fits: the smallest", {20, 15, 0}, 15.0, 0.0, {50, 40}, 40},
    {"a clearance that swallows the hole", {20, 15, 0}, 1.0, -5.0, {4, 1}, 4},
    {"a hole of no size on the contour still meets it", {20, 0, 0}, 3.0, -5.0, {4, 1}, 1},
};

class HoleChoiceTest : public kvtest::DrawingTest, public ::testing::WithParamInterface<ChoiceCase> {};

// The entry limit has a small slack: radius 6 passes against 5.99995 but not against 5.9998.
// Touching the contour counts as meeting it, so diameter 30 at the centre of the rectangle is
// rejected although its radius equals the entry distance of 15.
TEST_P(HoleChoiceTest, TakesTheLargestThatFits)
{
    const ChoiceCase& c = GetParam();
    auto contour = kvtest::MakePolyline(Rectangle(0, 0, 40, 30));
    CWcpwContext context;
    context.clearance = c.clearance;
    context.diameters = c.diameters;
    EXPECT_EQ(ChooseHoleDiameter(contour.get(), c.thread, c.entryDistance, context), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(Holes, HoleChoiceTest, ::testing::ValuesIn(kChoiceCases),
                         [](const ::testing::TestParamInfo<ChoiceCase>& info) { return CaseName(info.param.name); });

// ---- groups and their list -----------------------------------------------------------------

struct GroupCase {
    const char* name;
    // The order matters twice. The first hole of a group sets the group's diameter, and points are
    // listed in the order they were added. So 6.00005 followed by 6 and 5.99996 gives one group
    // headed 6.00005, while 6.0002 is 0.00015 away and opens its own.
    std::vector<std::pair<double, AcGePoint3d>> holes;  // in contour order
    // Coordinates are rounded to three decimals, halfway from truncation: -0.0006 becomes -0.001
    // and 0.0004 becomes 0.0. The diameter is printed unrounded.
    const char* bdia;
};

const GroupCase kGroupCases[] = {
    {"one group per diameter, largest first",
     {{3, {55.125, 7, 0}}, {6, {12.5, 40, 0}}, {6, {80, 40, 0}}},
     "((6.0 (12.5 40.0) (80.0 40.0)) (3.0 (55.125 7.0)))"},
    {"within 0.0001 under the first diameter",
     {{6.00005, {1, 1, 0}}, {6, {2, 2, 0}}, {6.0002, {3, 3, 0}}, {5.99996, {4, 4, 0}}},
     "((6.0002 (3.0 3.0)) (6.00005 (1.0 1.0) (2.0 2.0) (4.0 4.0)))"},
    {"three decimals, the diameter with all its digits, z dropped",
     {{6.123456789, {12.34567, -12.34567, 8.5}}, {6.123456789, {0.0004, -0.0006, 0}}},
     "((6.123456789 (12.346 -12.346) (0.0 -0.001)))"},
    {"far from the origin",
     {{3, {5000020.123456, -2999997.5, 0}}, {3, {2147483.6474, 2147484.1236, 0}}, {3, {-7.5e8 - 0.2506, 1e11 + 0.25, 0}}},
     "((3.0 (5000020.123 -2999997.5) (2147483.647 2147484.124) (-750000000.251 100000000000.25)))"},
};

class HoleGroupTest : public kvtest::DrawingTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(HoleGroupTest, ListsTheGroupsAsBdia)
{
    const GroupCase& c = GetParam();
    std::vector<CHoleGroup> groups;
    for (const auto& hole : c.holes) AddHolePoint(groups, hole.first, hole.second);
    resbuf* list = BuildHoleDiameterList(groups);
    EXPECT_EQ(cadhost::lisp::prin1Form(cadhost::lisp::resultValue(list)), c.bdia);
    // The built list belongs to the caller, so it is released here, after the printed form has
    // been compared.
    acutRelRb(list);
}

INSTANTIATE_TEST_SUITE_P(Groups, HoleGroupTest, ::testing::ValuesIn(kGroupCases),
                         [](const ::testing::TestParamInfo<GroupCase>& info) { return CaseName(info.param.name); });

// ---- whole calls ---------------------------------------------------------------------------

// Baseline() with the finder's usual settings: clearance radius 2, cut-in fraction 0.5, corner
// clearance 1.2.
std::vector<Item> CallItems()
{
    std::vector<Item> items = Baseline();
    // The fraction 0.5 puts the entry at the middle of a side, which is where the x of 20 on a 40
    // long side comes from in the tests below. The lead length of 3 gives the y of 3.
    Edits({Set(13, R(2)), Set(14, R(0.5)), Set(16, R(1.2))})(items);
    return items;
}

struct Hole {
    // A radius, while the arguments and "#bdia" speak of diameters: a group headed 3.0 is drawn
    // with 1.5.
    double x, y, radius;
    std::string layer;
};

// Each Run leaves its results in the members, so a test checks them before it runs again.
class WcpwTest : public kvtest::DrawingTest {
protected:
    void SetUp() override
    {
        kvtest::DrawingTest::SetUp();
        // Capitals on purpose: the call says "Hole", and the circles must land on this layer and
        // report its spelling.
        AddLayer("HOLE");
        // A marker value that tells an untouched symbol from one that was rewritten. It reads back
        // with its quotes.
        SetSymbolText("#bdia", "before");
    }

    // tzk_wcpw on a set of the contours: the items after the set are CallItems() with the edits (clearance 0.2, diameters 6 3 1, lead length 3, holes
    // drawn on "Hole"). The set is the function's: it must be gone afterwards.
    void Run(const std::vector<AcDbObjectId>& contours, const Edit& edit = [](std::vector<Item>&) {})
    {
        ads_name ss;
        MakeSet(contours, ss);
        std::vector<Item> items = CallItems();
        edit(items);
        Args args;
        args.set(ss);
        for (const Item& item : items) item(args);
        ids.clear();
        // Starts as true so that the false expected below proves the call wrote it, on refusals as
        // well.
        asSet = true;
        LispWcpw(args.get(), ids, asSet);
        printed = cadhost::takePrinted();
        EXPECT_FALSE(asSet);
        EXPECT_FALSE(cadhost::isSelectionSet(ss)) << "the caller's set is freed";
    }

    // The circles of model space, in drawing order.
    std::vector<Hole> Holes()
    {
        std::vector<Hole> holes;
        for (AcDbObjectId id : ModelSpaceIds()) {
            AcDbCircle* circle = nullptr;
            // Opening as a circle fails for the polylines, which is how the contours are left out
            // of the result.
            if (acdbOpenObject(circle, id, AcDb::kForRead) != Acad::eOk) continue;
            holes.push_back({circle->center().x, circle->center().y, circle->radius(), circle->layerName()});
            circle->close();
        }
        return holes;
    }

    void ExpectHoles(const std::vector<Hole>& expected)
    {
        const std::vector<Hole> actual = Holes();
        // Stops before the loop can index past the end of the shorter list. It leaves only this
        // helper, and the calling test goes on.
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << i;
            EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << i;
            EXPECT_NEAR(actual[i].radius, expected[i].radius, 1e-12) << i;
            EXPECT_EQ(actual[i].layer, expected[i].layer) << i;
        }
        EXPECT_EQ(ids.size(), expected.size()) << "the ids are the holes drawn";
    }

    std::vector<AcDbObjectId> ids;
    bool asSet = false;
    std::string printed;
};

TEST_F(WcpwTest, ContoursOfOneDiameterShareAGroup)
{
    // The finder enters the counter-clockwise rectangle from below and the clockwise one from above.
    const AcDbObjectId ccw = AddPolyline(Rectangle(0, 0, 40, 30));
    const AcDbObjectId cw = AddPolyline(kvtest::Reversed(Rectangle(0, 0, 40, 30)));
    Run({ccw, cw});
    EXPECT_EQ(printed, "");
    // The entries are (20, 0) and (20, 30), each with a lead of 3 inward. Diameter 6 needs 3 + 0.2
    // and fails, while 3 needs 1.7 and fits, so both contours share the group.
    EXPECT_EQ(Symbol("#bdia"), "((3.0 (20.0 3.0) (20.0 27.0)))");
    ExpectHoles({{20, 3, 1.5, "HOLE"}, {20, 27, 1.5, "HOLE"}});
}

TEST_F(WcpwTest, GroupsComeLargestFirstWhateverTheContourOrder)
{
    const AcDbObjectId small = AddPolyline(Rectangle(60, 0, 5, 5));
    const AcDbObjectId large = AddPolyline(Rectangle(0, 0, 40, 30));
    // In the 5 x 5 square the point lies only 2.5 from the sides, so 5 fails (2.5 + 0.2) and 3 is
    // taken. The large rectangle has 3 to spare and takes 5.
    Run({small, large}, Edits({Set(18, R(3)), Set(19, R(5)), Set(20, S("skipped"))}));
    EXPECT_EQ(Symbol("#bdia"), "((5.0 (20.0 3.0)) (3.0 (62.5 2.5)))");
    // The circles follow the contour order, small first, although the list above is sorted by
    // diameter.
    ExpectHoles({{62.5, 2.5, 1.5, "HOLE"}, {20, 3, 2.5, "HOLE"}});
}

TEST_F(WcpwTest, NoDiameterFitsSoTheSmallestIsReportedAndDrawn)
{
    const AcDbObjectId contour = AddPolyline(Rectangle(0, 0, 40, 30));
    Run({contour}, Edits({Set(17, R(0)), Set(18, R(20)), Set(19, R(10)), Drop(20)}));
    EXPECT_EQ(Symbol("#bdia"), "((10.0 (20.0 3.0)))");
    // Radii 10 and 5 both exceed the free 3. The smaller hole is drawn all the same, even though
    // it crosses the contour.
    ExpectHoles({{20, 3, 5, "HOLE"}});
}

// Drawing and reporting are separate: flag N or a diameter of 0 leaves the point in "#bdia" but
// adds no circle. An unknown or empty layer name doesn't stop the drawing, and the circle goes on
// "0".
TEST_F(WcpwTest, HolesAreDrawnOnlyWhenAskedAndOnlyWithASize)
{
    struct Case {
        const char* name;
        Edit edit;
        const char* bdia;
        std::vector<Hole> holes;
    };
    const Case cases[] = {
        {"flag N", Set(5, S("N")), "((3.0 (20.0 3.0)))", {}},
        {"flag y", Set(5, S("y")), "((3.0 (20.0 3.0)))", {{20, 3, 1.5, "HOLE"}}},
        {"diameter 0", Edits({Set(18, R(0)), Drop(19)}), "((0.0 (20.0 3.0)))", {}},
        {"a layer the drawing lacks", Set(9, S("NOSUCH")), "((3.0 (20.0 3.0)))", {{20, 3, 1.5, "0"}}},
        {"no layer", Set(9, S("")), "((3.0 (20.0 3.0)))", {{20, 3, 1.5, "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AcDbObjectId contour = AddPolyline(Rectangle(0, 0, 40, 30));
        Run({contour}, c.edit);
        EXPECT_EQ(Symbol("#bdia"), c.bdia);
        ExpectHoles(c.holes);
        // Empties the drawing between cases, since Holes() looks at all of model space and would
        // count the circles of the earlier ones.
        for (AcDbObjectId id : ModelSpaceIds()) {
            AcDbEntity* entity = nullptr;
            ASSERT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForWrite), Acad::eOk);
            entity->erase();
            entity->close();
        }
    }
}

TEST_F(WcpwTest, FarFromTheOriginThePointsStillRoundToThreeDecimals)
{
    // A 32-bit cut of x * 1000 would wrap beyond 2,147,483.647.
    const AcDbObjectId contour = AddPolyline(Rectangle(5000000.123456, -3000000.5, 40, 30));
    Run({contour});
    EXPECT_EQ(Symbol("#bdia"), "((3.0 (5000020.123 -2999997.5)))");
    // Only the list is rounded. The circle keeps the full 5000020.123456, which the tolerance of
    // 1e-9 tells apart from 5000020.123.
    ExpectHoles({{5000020.123456, -2999997.5, 1.5, "HOLE"}});
}

TEST_F(WcpwTest, MinLongestLineGivenOrMissingChoosesTheRule)
{
    // A half disc of radius 10: with no threshold the finder starts on the flat side; with 30,
    // longer than that side, it starts on the arc.
    const std::vector<V> halfDisc = {{-10, 0, 0}, {10, 0, 1}};
    struct Case {
        Item item;
        const char* bdia;
    };
    // Text without a number and a list both act like a threshold of 0. From the flat side the lead
    // runs up from (0, 0) to (0, 3), and from the arc down from (0, 10) to (0, 7).
    const Case cases[] = {{S("missing"), "((3.0 (0.0 3.0)))"}, {List(), "((3.0 (0.0 3.0)))"},
                          {R(30), "((3.0 (0.0 7.0)))"},         {R(0), "((3.0 (0.0 3.0)))"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bdia);
        const AcDbObjectId contour = AddPolyline(halfDisc);
        Run({contour}, Edits({Set(15, c.item), Set(5, S("N"))}));
        EXPECT_EQ(Symbol("#bdia"), c.bdia);
    }
}

TEST_F(WcpwTest, OutsideCutMeasuresAtTheLeadOutside)
{
    const AcDbObjectId contour = AddPolyline(Rectangle(0, 0, 40, 30));
    Run({contour}, Set(7, S("o")));
    // The same rectangle that is entered at the bottom for an inside cut is entered at the top
    // here: from (20, 30) the lead goes 3 outward to y = 33.
    EXPECT_EQ(Symbol("#bdia"), "((3.0 (20.0 33.0)))");
}

TEST_F(WcpwTest, ContoursGetMergedBeforeTheyAreMeasured)
{
    const AcDbObjectId contour = AddPolyline({{0, 0}, {20, 0}, {40, 0}, {40, 30}, {0, 30}});
    Run({contour}, Set(5, S("N")));
    // The contour in the drawing is itself changed: the vertex at (20, 0) on the straight bottom
    // side is gone. Unmerged, the bottom would be two sides of 20, neither with its middle at x =
    // 20.
    EXPECT_EQ(Read(contour).size(), 4u);
    EXPECT_EQ(Symbol("#bdia"), "((3.0 (20.0 3.0)))");
}

TEST_F(WcpwTest, NoGroupLeavesBdiaAsItWas)
{
    // Neither an open outline, a wire path, a circle nor a point gets a threading point.
    const std::vector<AcDbObjectId> contours = {
        AddPolyline(Rectangle(0, 0, 40, 30), false),
        AddPolyline({{20, 3}, {20, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}, {20, 0}}, false),
        Add(new AcDbCircle(AcGePoint3d(100, 0, 0), AcGeVector3d(0, 0, 1), 10)),
        Add(new AcDbPoint(AcGePoint3d(20, 20, 0))),
    };
    Run(contours);
    EXPECT_EQ(printed, "");
    // With no group the symbol isn't even set to nil, so a caller may still find the value of an
    // earlier call there.
    EXPECT_EQ(Symbol("#bdia"), "\"before\"");
    EXPECT_EQ(ModelSpaceCount(), 4);
}

TEST_F(WcpwTest, RefusedArgumentsChangeNothing)
{
    const AcDbObjectId contour = AddPolyline({{0, 0}, {20, 0}, {40, 0}, {40, 30}, {0, 30}});
    // One refusal of each kind: wrong type, unknown letter, negative diameter, too few arguments
    // and negative lead length. The spare vertex of the contour would reveal a merge done before
    // the arguments were read.
    const Edit refusals[] = {Set(17, S("0.2")), Set(7, S("X")), Set(19, R(-3)), Drop(18), Set(10, R(-3))};
    for (const Edit& edit : refusals) {
        Run({contour}, edit);
        EXPECT_EQ(printed, "\n Parameters error!");
        EXPECT_EQ(Symbol("#bdia"), "\"before\"");
        EXPECT_EQ(Read(contour).size(), 5u) << "not even merged";
        EXPECT_EQ(ModelSpaceCount(), 1);
    }
}

TEST_F(WcpwTest, WithoutASetNothingHappensSilently)
{
    const AcDbObjectId contour = AddPolyline(Rectangle(0, 0, 40, 30));
    ads_name name;
    NameOf(contour, name);
    for (const std::function<void(Args&)>& first :
         std::vector<std::function<void(Args&)>>{[](Args&) {}, [](Args& a) { a.real(1); }, [](Args& a) { a.str("X"); },
                                                 [](Args& a) { a.nil(); }}) {
        Args args;
        first(args);
        // The first variant adds nothing, and its list must stay null to stand for a call without
        // arguments. The others get a valid baseline, so the first argument alone is what stops
        // them.
        if (args.get() != nullptr)
            for (const Item& item : Baseline()) item(args);
        LispWcpw(args.get(), ids, asSet);
        EXPECT_EQ(cadhost::takePrinted(), "");
        EXPECT_TRUE(ids.empty());
        EXPECT_EQ(Symbol("#bdia"), "\"before\"");
    }
    EXPECT_EQ(ModelSpaceCount(), 1);
}

TEST_F(WcpwTest, AnEntityNameGetsASetOfItsOwnThatIsFreedOnEveryWayOut)
{
    // The fixture's count of live sets shows the made set gone each time.
    const AcDbObjectId contour = AddPolyline(Rectangle(0, 0, 40, 30));
    ads_name name;
    NameOf(contour, name);
    // The refused call runs first, so the symbol and the ids checked after the loop come from the
    // accepted one.
    for (bool refused : {true, false}) {
        std::vector<Item> items = CallItems();
        if (refused) items[At(17)] = S("0.2");
        Args args;
        args.entity(name);
        for (const Item& item : items) item(args);
        LispWcpw(args.get(), ids, asSet);
        EXPECT_EQ(cadhost::takePrinted(), refused ? "\n Parameters error!" : "");
    }
    EXPECT_EQ(Symbol("#bdia"), "((3.0 (20.0 3.0)))");
    EXPECT_EQ(ids.size(), 1u);
}

}  // namespace
