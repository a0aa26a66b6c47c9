// tzk_xyaxis: the key points of each kind (the sharp corners of small fillets, open polylines,
// arcs about -Z), the 0.001 exchange sort with its tie order, one point per coordinate, the
// edge points merged at both ends, windows and the argument forms.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "test_extremepoints_support.h"
#include "utilities/axispoints.h"
#include "utilities/axispoints_internal.h"

namespace {

using namespace extremes_test;
using kvtest::V;

// A bulge is the tangent of a quarter of the arc's included angle, positive when
// counter-clockwise: 90 degrees gives tan(22.5 degrees) = 0.4142. A half circle has bulge 1, as in
// the slot case below.
const double kFillet = std::tan(kPi / 8.0);   // a quarter arc

std::string Describe(const std::vector<AcGePoint3d>& points)
{
    std::string s;
    for (const AcGePoint3d& p : points) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "(%.9g %.9g %.9g) ", p.x, p.y, p.z);
        s += buf;
    }
    return s;
}

// Compares position by position, so the order of the points is part of each expectation, not just
// their presence.
void ExpectPoints(const std::vector<AcGePoint3d>& actual, const std::vector<AcGePoint3d>& expected)
{
    // Must come before the loop, which indexes actual by the expected size. A failed ASSERT leaves
    // this helper only; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size()) << Describe(actual);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << "point " << i << ": " << Describe(actual);
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << "point " << i << ": " << Describe(actual);
        EXPECT_NEAR(actual[i].z, expected[i].z, 1e-9) << "point " << i << ": " << Describe(actual);
    }
}

// A 10 x 5 rectangle with corners rounded by radius 1, counter-clockwise from (1,0).
const std::vector<V> kRounded = {{1, 0, 0},       {9, 0, kFillet}, {10, 1, 0},      {10, 4, kFillet},
                                 {9, 5, 0},       {1, 5, kFillet}, {0, 4, 0},       {0, 1, kFillet}};
// The same outline starting at an arc.
const std::vector<V> kRoundedFromArc = {{9, 0, kFillet}, {10, 1, 0},      {10, 4, kFillet}, {9, 5, 0},
                                        {1, 5, kFillet}, {0, 4, 0},       {0, 1, kFillet},  {1, 0, 0}};
const std::vector<V> kRectangle = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};

// ---- CollectKeyPoints ----------------------------------------------------------------------

struct KeyCase {
    const char* name;
    // A factory instead of an entity: the table holds no entity, and each test makes one that it
    // owns and deletes.
    std::function<AcDbEntity*()> make;
    std::vector<AcGePoint3d> expected;
};

std::vector<KeyCase> KeyCases()
{
    // A fillet gives the point where its neighbouring segments would meet: the arc from (9,0) to
    // (10,1) lies between y = 0 and x = 10 and yields (10,0). The order matters too. With straight
    // segments alone vertex 0 comes first, but in the outlines with arcs the walk's start comes
    // last: (0,0) ends the slot and both open polylines, and the outline that begins with an arc
    // reports that arc's corner (10,0) last.
    return {
        {"circle", [] { return Build(Circle(5, 5, 2)); }, {{5, 5, 0}}},
        {"arc about plus Z", [] { return Build(Arc(0, 0, 2, 0, kPi / 2)); }, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}},
        // Own angles 0 and 90 degrees about -Z are the world points (-2,0) and (0,2).
        {"arc about minus Z", [] { return Build(Arc(0, 0, 2, 0, kPi / 2, -1.0)); }, {{0, 0, 0}, {-2, 0, 0}, {0, 2, 0}}},
        {"line", [] { return Build(Line(1, 2, 3, 4)); }, {{1, 2, 0}, {3, 4, 0}}},
        {"block reference", [] { return new AcDbBlockReference(AcGePoint3d(7, 8, 0), AcDbObjectId()); }, {{7, 8, 0}}},
        {"text", [] { return Build(Text(1, 1)); }, {}},
        {"straight polyline", [] { return Build(Poly(kRectangle)); }, {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}}},
        {"rounded rectangle", [] { return Build(Poly(kRounded)); }, {{10, 0, 0}, {10, 5, 0}, {0, 5, 0}, {0, 0, 0}}},
        {"rounded rectangle from an arc", [] { return Build(Poly(kRoundedFromArc)); },
         {{10, 5, 0}, {0, 5, 0}, {0, 0, 0}, {10, 0, 0}}},
        // Half circles are no fillets: their ends stay.
        {"slot", [] { return Build(Poly({{0, 0, 0}, {10, 0, 1}, {10, 4, 0}, {0, 4, 1}})); },
         {{10, 0, 0}, {10, 4, 0}, {0, 4, 0}, {0, 0, 0}}},
        {"open polyline, fillet inside", [] { return Build(Poly({{0, 0}, {9, 0, kFillet}, {10, 1}, {10, 5}}, false)); },
         {{10, 0, 0}, {10, 5, 0}, {0, 0, 0}}},
        // The fillet ends the polyline: no segment after it to form a corner with (no wrap to
        // vertex 0, which would give (10, 5.56)).
        {"open polyline, fillet at its end", [] { return Build(Poly({{0, 0}, {10, 0}, {10, 4, kFillet}, {9, 5}}, false)); },
         {{10, 0, 0}, {10, 4, 0}, {9, 5, 0}, {0, 0, 0}}},
    };
}

class KeyPointsTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyPointsTest, AppendsTheEntitysKeyPoints)
{
    // The entity never enters a drawing, so the test has to delete it itself.
    std::unique_ptr<AcDbEntity> entity(GetParam().make());
    std::vector<AcGePoint3d> points = {{-1, -1, -1}};   // kept: the points are appended
    CollectKeyPoints(entity.get(), points);
    std::vector<AcGePoint3d> expected = {{-1, -1, -1}};
    expected.insert(expected.end(), GetParam().expected.begin(), GetParam().expected.end());
    ExpectPoints(points, expected);
}

// GoogleTest accepts only unique names of letters, digits and underscores. The table's names hold
// spaces and commas, so they pass through CaseName; keep them distinct within a table.
INSTANTIATE_TEST_SUITE_P(AxisPoints, KeyPointsTest, ::testing::ValuesIn(KeyCases()),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return CaseName(info.param.name); });

// ---- the sort and the groups ---------------------------------------------------------------

struct ListCase {
    // Shared by two tables: the sort test ignores base, and the nearest-point test ignores window.
    const char* name;
    std::vector<AcGePoint3d> input;
    AxisMode mode;
    // Two opposite corners, or empty for no filtering.
    std::vector<AcGePoint3d> window;
    // Measured across the sort axis: an x value in kY mode, a y value in kX mode.
    double base;
    std::vector<AcGePoint3d> expected;
};

// The exchange sort puts (2, 1.0005) before (1, 1): points within 0.001 are not swapped, but the
// swaps around them move them past each other.
const ListCase kSortCases[] = {
    {"exchange order of near ties", {{5, 3, 0}, {1, 1, 0}, {2, 1.0005, 0}, {0, 0, 0}}, AxisMode::kY, {}, 0,
     {{0, 0, 0}, {2, 1.0005, 0}, {1, 1, 0}, {5, 3, 0}}},
    {"along x", {{5, 3, 0}, {1, 1, 0}, {-2, 9, 0}}, AxisMode::kX, {}, 0, {{-2, 9, 0}, {1, 1, 0}, {5, 3, 0}}},
    {"window with its slack", {{5, 3, 0}, {4.0005, 2, 0}, {4.002, 2, 0}, {-0.0005, 0, 0}, {1, -0.002, 0}}, AxisMode::kY,
     {{0, 0, 0}, {4, 4, 0}}, 0, {{-0.0005, 0, 0}, {4.0005, 2, 0}}},
    {"window of one corner twice", {{1, 1, 0}, {2, 2, 0}}, AxisMode::kY, {{2, 2, 0}, {2, 2, 0}}, 0, {{2, 2, 0}}},
};

class SortByAxisTest : public ::testing::TestWithParam<ListCase> {};

// The near-tie case traced, comparing each place with all later ones: (1,1) swaps to the front,
// then swaps with (0,0) and lands last. (2,1.0005) passes (5,3), is left alone against (1,1)
// because 0.0005 is within the tolerance, and (5,3) finally swaps with (1,1). A stable sort would
// leave (1,1) ahead. In the slack case x 4.0005 still counts as inside a window ending at 4, while
// 4.002 and y -0.002 do not.
TEST_P(SortByAxisTest, KeepsTheWindowAndSortsAlongTheAxis)
{
    // A copy, because the function filters and reorders the vector in place and the parameter is
    // const.
    std::vector<AcGePoint3d> points = GetParam().input;
    FilterAndSortByAxis(points, GetParam().mode, GetParam().window);
    ExpectPoints(points, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(AxisPoints, SortByAxisTest, ::testing::ValuesIn(kSortCases),
                         [](const ::testing::TestParamInfo<ListCase>& info) { return CaseName(info.param.name); });

// Inputs are listed in ascending order along the axis, as the sort leaves them. Within a group the
// point nearest to base across the axis wins: with base 100, (10,0) at distance 90 beats (0,0) at
// 100. Distances 1.0005 and 1 count as equal, so the earlier point stays. In the case with base 5,
// (5,0.0008) replaces (0,0), and y 0.0016 is then only 0.0008 from the kept point and joins the
// group, though it is 0.0016 from the first.
const ListCase kNearestCases[] = {
    {"0.0005 apart is one group", {{3, 0, 0}, {1, 0.0005, 0}}, AxisMode::kY, {}, 0, {{1, 0.0005, 0}}},
    {"0.002 apart are two", {{3, 0, 0}, {1, 0.002, 0}}, AxisMode::kY, {}, 0, {{3, 0, 0}, {1, 0.002, 0}}},
    {"a tie keeps the first", {{1.0005, 0, 0}, {1, 0.0001, 0}}, AxisMode::kY, {}, 0, {{1.0005, 0, 0}}},
    // The group grows from its kept point, not from its first one.
    {"the group follows its kept point", {{0, 0, 0}, {5, 0.0008, 0}, {0, 0.0016, 0}}, AxisMode::kY, {}, 5, {{5, 0.0008, 0}}},
    {"x mode, nearest in y", {{0, 5, 0}, {0, 0, 0}, {10, 0, 0}}, AxisMode::kX, {}, 0, {{0, 0, 0}, {10, 0, 0}}},
    {"base far away", {{0, 0, 0}, {10, 0, 0}, {0, 5, 0}, {10, 5, 0}}, AxisMode::kY, {}, 100, {{10, 0, 0}, {10, 5, 0}}},
    {"nothing", {}, AxisMode::kY, {}, 0, {}},
};

class NearestPerCoordinateTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(NearestPerCoordinateTest, KeepsOnePointPerCoordinate)
{
    std::vector<AcGePoint3d> result;
    KeepNearestPerCoordinate(GetParam().input, GetParam().mode, GetParam().base, result);
    ExpectPoints(result, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(AxisPoints, NearestPerCoordinateTest, ::testing::ValuesIn(kNearestCases),
                         [](const ::testing::TestParamInfo<ListCase>& info) { return CaseName(info.param.name); });

// ---- tzk_xyaxis ----------------------------------------------------------------------------

struct CallCase {
    const char* name;
    // Added to the drawing in this order and passed together as the selection set.
    std::vector<Shape> shapes;
    std::function<void(Args&)> rest;   // the arguments after the set
    std::vector<Item> expected;        // empty: nil
};

std::vector<CallCase> CallCases()
{
    const Shape rect = Poly(kRectangle);
    // The arguments are axis, base, offset and, optionally, "W" with two corners. Each answer
    // keeps its point's own cross coordinate, less the offset: the circle stays at x 5 with base
    // 0, and offset 2 moves the rectangle's x from 0 to -2. Short, long and real numbers are mixed
    // on purpose, as all are accepted. The window cases use base 10, which would pick x = 10
    // without a window; the answer x = 0 shows that those corners were filtered out first.
    return {
        {"rectangle Y", {rect}, [](Args& a) { a.str("Y").real(0).real(0); }, {P3(0, 0), P3(0, 5)}},
        {"rectangle Y offset 2", {rect}, [](Args& a) { a.str("Y").shortInt(0).shortInt(2); }, {P3(-2, 0), P3(-2, 5)}},
        {"rectangle X", {rect}, [](Args& a) { a.str("x").longInt(0).real(0); }, {P3(0, 0), P3(10, 0)}},
        {"rectangle X offset 2", {rect}, [](Args& a) { a.str("X").real(0).real(2); }, {P3(0, -2), P3(10, -2)}},
        {"any other axis is Y", {rect}, [](Args& a) { a.str("Q").real(10).real(0); }, {P3(10, 0), P3(10, 5)}},
        // The centre alone is the key point; the probes add where the circle meets the edges.
        {"circle Y", {Circle(5, 5, 2)}, [](Args& a) { a.str("Y").real(0).real(0); }, {P3(5, 3), P3(5, 5), P3(5, 7)}},
        {"circle X", {Circle(5, 5, 2)}, [](Args& a) { a.str("X").real(0).real(0); }, {P3(3, 5), P3(5, 5), P3(7, 5)}},
        {"rounded rectangle", {Poly(kRounded)}, [](Args& a) { a.str("Y").real(0).real(0); }, {P3(0, 0), P3(0, 5)}},
        {"window", {rect}, [](Args& a) { a.str("Y").real(10).real(0).str("W").point(-1, -1).point(5, 6); },
         {P3(0, 0), P3(0, 5)}},
        {"window of 3-D corners", {rect},
         [](Args& a) { a.str("Y").real(10).real(0).str("w").point3(-1, -1, 7).point3(5, 6, -7); }, {P3(0, 0), P3(0, 5)}},
        {"W and no corner: no window", {rect}, [](Args& a) { a.str("X").real(0).real(0).str("W"); },
         {P3(0, 0), P3(10, 0)}},
        {"W and one corner", {rect}, [](Args& a) { a.str("X").real(0).real(0).str("W").point(20, 20); }, {}},
        {"a corner that is no point is the origin", {rect},
         [](Args& a) { a.str("X").real(0).real(0).str("W").real(5).point(10, 5); }, {P3(0, 0), P3(10, 0)}},
        {"another flag: no window", {rect}, [](Args& a) { a.str("X").real(0).real(0).str("N").point(20, 20); },
         {P3(0, 0), P3(10, 0)}},
        // Texts have no key point; their edge points alone make no answer.
        {"texts only", {Text(0, 0), Text(10, 10)}, [](Args& a) { a.str("Y").real(0).real(0); }, {}},
        {"a window past every key point", {rect, Text(50, 50)},
         [](Args& a) { a.str("Y").real(0).real(0).str("W").point(40, 40).point(60, 60); }, {}},
    };
}

// Built from WithParamInterface, since TestWithParam would bring in a second ::testing::Test base
// beside the drawing fixture's.
class XyAxisTest : public kvtest::DrawingTest, public ::testing::WithParamInterface<CallCase> {};

TEST_P(XyAxisTest, AnswersOnePointPerCoordinate)
{
    const CallCase& c = GetParam();
    std::vector<AcDbObjectId> ids;
    for (const Shape& s : c.shapes) ids.push_back(Add(Build(s)));
    Set set(ids);
    Args args;
    args.set(set.ss);
    c.rest(args);
    resbuf* result = nullptr;
    LispXyAxis(args.get(), result);
    // An empty expectation stands for nil, so the refusing cases run through the same check as the
    // others.
    ExpectItems(TakeItems(result), c.expected);
    EXPECT_EQ(cadhost::takePrinted(), "");
}

INSTANTIATE_TEST_SUITE_P(AxisPoints, XyAxisTest, ::testing::ValuesIn(CallCases()),
                         [](const ::testing::TestParamInfo<CallCase>& info) { return CaseName(info.param.name); });

using XyAxisArgsTest = kvtest::DrawingTest;

// The answer has to match the "rectangle Y" case above, where the same outline arrives in a
// selection set.
TEST_F(XyAxisArgsTest, AnEntityNameIsASetOfItsOwn)
{
    const AcDbObjectId id = AddPolyline(kRectangle);
    ads_name name;
    // An ASSERT, because name is uninitialised until this call succeeds.
    ASSERT_EQ(acdbGetAdsName(name, id), Acad::eOk);
    Args args;
    args.entity(name).str("Y").real(0).real(0);
    resbuf* result = nullptr;
    LispXyAxis(args.get(), result);
    ExpectItems(TakeItems(result), {P3(0, 0), P3(0, 5)});
}

TEST_F(XyAxisArgsTest, MissingOrMistypedArgumentsAnswerNilSilently)
{
    const AcDbObjectId id = AddPolyline(kRectangle);
    ads_name name;
    ASSERT_EQ(acdbGetAdsName(name, id), Acad::eOk);
    Set empty({});
    struct Case {
        const char* name;
        std::function<void(Args&)> build;
    };
    // Each case spoils one argument and keeps those before it valid, so the refusal can be traced
    // to that argument. Nil does not pass as offset 0, and a number in the flag's place refuses
    // the whole call, whereas an unknown string such as "N" is merely ignored. The lambdas capture
    // name and empty by reference, so both must outlive the loop.
    const Case cases[] = {
        {"nothing", [](Args&) {}},
        {"a string for the set", [](Args& a) { a.str("X").str("Y").real(0).real(0); }},
        {"no axis", [&](Args& a) { a.entity(name); }},
        {"a number for the axis", [&](Args& a) { a.entity(name).real(1).real(0).real(0); }},
        {"no base", [&](Args& a) { a.entity(name).str("Y"); }},
        {"a string for the base", [&](Args& a) { a.entity(name).str("Y").str("0").real(0); }},
        {"no offset", [&](Args& a) { a.entity(name).str("Y").real(0); }},
        {"nil for the offset", [&](Args& a) { a.entity(name).str("Y").real(0).nil(); }},
        {"a number for the flag", [&](Args& a) { a.entity(name).str("Y").real(0).real(0).real(1); }},
        {"an empty set", [&](Args& a) { a.set(empty.ss).str("Y").real(0).real(0); }},
    };
    for (const Case& c : cases) {
        Args args;
        c.build(args);
        resbuf* result = nullptr;
        LispXyAxis(args.get(), result);
        // EXPECT rather than ASSERT, so one failing case does not hide the later ones.
        EXPECT_EQ(result, nullptr) << c.name;
        // Matters only when the check above has failed and a list did come back; otherwise result
        // is null here.
        acutRelRb(result);
        // Checked inside the loop so that stray output is reported under the case that printed it.
        EXPECT_EQ(cadhost::takePrinted(), "") << c.name;
    }
}

}  // namespace
