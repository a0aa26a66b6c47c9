// tzk_punch_no: the sort modes and the selection order, groups of equal area wherever they lie in
// the order, each group measured against its first item, kept and overwritten numbers, the ends
// of the 16-bit number, arcs in extents and areas, members that are not polylines, and every
// argument refusal.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/dbutils.h"
#include "drawing_fixture.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "lisp/convert.h"
#include "lisp/reader.h"
#include "wirecut/punchnumbering.h"
#include "wirecut/punchnumbering_internal.h"

namespace {

using Numbers = std::vector<std::string>;

const char* const kParamError = "\nParam error! ";
const char* const kStartError = "\nParam error!";

// Items as the console hands them over; the caller releases the list.
resbuf* Items(const std::string& text) { return cadhost::lisp::toResbufList(cadhost::lisp::readAll(text)); }

resbuf* WithFirst(short type, const ads_name name, resbuf* rest)
{
    resbuf* head = acutNewRb(type);
    head->resval.rlname[0] = name[0];
    head->resval.rlname[1] = name[1];
    head->rbnext = rest;
    return head;
}

class PunchNoTest : public kvtest::DrawingTest {
protected:
    AcDbObjectId AddRect(double x, double y, double w, double h)
    {
        return AddPolyline({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
    }
    AcDbObjectId AddSquare(double x, double y, double side) { return AddRect(x, y, side, side); }

    void MakeSet(const std::vector<AcDbObjectId>& ids, ads_name ss)
    {
        acedSSAdd(nullptr, nullptr, ss);
        for (const AcDbObjectId& id : ids) {
            ads_name name;
            ASSERT_EQ(acdbGetAdsName(name, id), Acad::eOk);
            acedSSAdd(name, ss, ss);
        }
    }

    // tzk_punch_no on a set of the entities (in this order) and the items after it. The set
    // stays the caller's: it must still be there to be freed.
    void Run(const std::vector<AcDbObjectId>& ids, const std::string& items) { Run(ids, Items(items)); }
    void Run(const std::vector<AcDbObjectId>& ids, resbuf* rest)
    {
        ads_name ss = {0, 0};
        MakeSet(ids, ss);
        RunWith(WithFirst(RTPICKS, ss, rest));
        EXPECT_EQ(acedSSFree(ss), RTNORM) << "the caller's set is not freed by the call";
    }
    void RunWith(resbuf* args)
    {
        LispPunchNo(args);
        acutRelRb(args);
        printed = cadhost::takePrinted();
    }

    // "prefix number" of the outline's "WIR", "" when it has none.
    std::string Number(AcDbObjectId id)
    {
        AcDbObject* obj = nullptr;
        EXPECT_EQ(acdbOpenObject(obj, id, AcDb::kForRead), Acad::eOk);
        if (obj == nullptr) return "?";
        resbuf* list = obj->xData("WIR");
        obj->close();
        std::string text, shape;
        for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
            shape += std::to_string(rb->restype) + " ";
            if (rb->restype == 1000) text += rb->resval.rstring;
            if (rb->restype == 1070) text += " " + std::to_string(rb->resval.rint);
        }
        acutRelRb(list);
        if (list != nullptr) {
            EXPECT_EQ(shape, "1001 1002 1000 1070 1002 ") << "the record's items";
        }
        return text;
    }
    Numbers NumbersOf(const std::vector<AcDbObjectId>& ids)
    {
        Numbers out;
        for (const AcDbObjectId& id : ids) out.push_back(Number(id));
        return out;
    }

    void Tag(AcDbObjectId id, const char* prefix, int number)
    {
        resbuf* list = acutBuildList(1002, "{", 1000, prefix, 1070, number, 1002, "}", 0);
        EXPECT_TRUE(SetXData(id, "WIR", list, true));
        acutRelRb(list);
    }

    std::string printed;
};

// ---- sort modes --------------------------------------------------------------------------------

struct ModeCase {
    const char* mode;
    Numbers numbers;  // of A, B, C, D
};

class PunchNoModes : public PunchNoTest, public ::testing::WithParamInterface<ModeCase> {};

// Four squares of distinct areas, selected as C, A, D, B. Centres: A (0.5, 10.5) area 1,
// B (21, 1) area 4, C (11.5, 31.5) area 9, D (32, 22) area 16.
TEST_P(PunchNoModes, NumbersFollowTheModesOrder)
{
    const AcDbObjectId a = AddSquare(0, 10, 1), b = AddSquare(20, 0, 2), c = AddSquare(10, 30, 3),
                       d = AddSquare(30, 20, 4);
    Run({c, a, d, b}, std::string("\"") + GetParam().mode + "\" \"P\" 1 \"N\"");
    EXPECT_EQ(printed, "");
    EXPECT_EQ(NumbersOf({a, b, c, d}), GetParam().numbers);
}

INSTANTIATE_TEST_SUITE_P(Modes, PunchNoModes,
                         ::testing::Values(ModeCase{"L", {"P 1", "P 3", "P 2", "P 4"}},   // A C B D
                                           ModeCase{"R", {"P 4", "P 2", "P 3", "P 1"}},   // D B C A
                                           ModeCase{"U", {"P 3", "P 4", "P 1", "P 2"}},   // C D A B
                                           ModeCase{"D", {"P 2", "P 1", "P 4", "P 3"}},   // B A D C
                                           ModeCase{"S", {"P 1", "P 2", "P 3", "P 4"}},   // A B C D
                                           ModeCase{"s", {"P 1", "P 2", "P 3", "P 4"}},   // upper-cased
                                           ModeCase{"X", {"P 2", "P 4", "P 1", "P 3"}},   // C A D B
                                           ModeCase{"", {"P 2", "P 4", "P 1", "P 3"}},
                                           ModeCase{"LR", {"P 2", "P 4", "P 1", "P 3"}}));

// The Part's own case: three squares of area 4 and one of 9.
TEST_F(PunchNoTest, EqualAreasShareOneNumber)
{
    const AcDbObjectId s1 = AddSquare(0, 0, 2), big = AddSquare(10, 0, 3), s2 = AddSquare(20, 0, 2),
                       s3 = AddSquare(30, 0, 2);
    Run({s1, big, s2, s3}, "\"S\" \"P\" 1 \"N\"");
    EXPECT_EQ(NumbersOf({s1, s2, s3, big}), (Numbers{"P 1", "P 1", "P 1", "P 2"}));
}

// Left to right the areas run 4, 9, 4, 1, 9: a group's members lie anywhere after its opener.
TEST_F(PunchNoTest, GroupMembersSpreadThroughTheOrder)
{
    const std::vector<AcDbObjectId> ids = {AddSquare(40, 0, 3), AddSquare(30, 0, 1), AddSquare(0, 0, 2),
                                           AddSquare(20, 0, 2), AddSquare(10, 0, 3)};
    Run(ids, "\"L\" \"N\" 10 \"N\"");
    EXPECT_EQ(NumbersOf(ids), (Numbers{"N 11", "N 12", "N 10", "N 10", "N 11"}));
}

// Areas 100, 100.00006 and 100.00012 as the selection order gives them: each later outline is
// measured against the group's first, so a chain of near neighbours does not make one group.
struct ChainCase {
    std::vector<double> heights;  // of 1-wide rectangles, in selection order
    Numbers numbers;
};

class PunchNoChains : public PunchNoTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(PunchNoChains, GroupIsMeasuredAgainstItsFirstItem)
{
    std::vector<AcDbObjectId> ids;
    for (double h : GetParam().heights) ids.push_back(AddRect(10.0 * static_cast<double>(ids.size()), 0, 1, h));
    Run(ids, "\"keep\" \"P\" 1 \"N\"");
    EXPECT_EQ(NumbersOf(ids), GetParam().numbers);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, PunchNoChains,
    ::testing::Values(ChainCase{{100, 100.00006, 100.00012}, {"P 1", "P 1", "P 2"}},
                      ChainCase{{100.00012, 100.00006, 100}, {"P 1", "P 1", "P 2"}},
                      ChainCase{{100.00006, 100, 100.00012}, {"P 1", "P 1", "P 1"}},
                      ChainCase{{100.00012, 100, 100.00006}, {"P 1", "P 2", "P 1"}},
                      ChainCase{{100, 100.00012, 100.00024, 100.00006, 100.00018},
                                {"P 1", "P 2", "P 3", "P 1", "P 2"}}));

// ---- kept and overwritten numbers ------------------------------------------------------------

struct OverwriteCase {
    const char* flag;
    Numbers numbers;  // of the small square (tagged before), the new one, the large one
};

class PunchNoOverwrite : public PunchNoTest, public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(PunchNoOverwrite, TaggedOutlinesKeepTheirNumberUnlessOverwritten)
{
    const AcDbObjectId tagged = AddSquare(0, 0, 1), fresh = AddSquare(10, 0, 1), big = AddSquare(20, 0, 2);
    Tag(tagged, "OLD", 7);
    Run({big, fresh, tagged}, std::string("\"S\" \"P\" 1 \"") + GetParam().flag + "\"");
    EXPECT_EQ(printed, "");
    EXPECT_EQ(NumbersOf({tagged, fresh, big}), GetParam().numbers);
}

INSTANTIATE_TEST_SUITE_P(Flags, PunchNoOverwrite,
                         ::testing::Values(OverwriteCase{"N", {"OLD 7", "P 1", "P 2"}},
                                           OverwriteCase{"YES", {"OLD 7", "P 1", "P 2"}},
                                           OverwriteCase{"", {"OLD 7", "P 1", "P 2"}},
                                           OverwriteCase{"Y", {"P 1", "P 1", "P 2"}},
                                           OverwriteCase{"y", {"P 1", "P 1", "P 2"}}));

// A kept number still takes its group's slot: the tagged outline alone in group 1.
TEST_F(PunchNoTest, KeptOutlineStillTakesItsSlot)
{
    const AcDbObjectId tagged = AddSquare(0, 0, 1), other = AddSquare(10, 0, 2);
    Tag(tagged, "OLD", 7);
    Run({tagged, other}, "\"S\" \"P\" 1 \"N\"");
    EXPECT_EQ(NumbersOf({tagged, other}), (Numbers{"OLD 7", "P 2"}));
}

// ---- the start number and the 16-bit item ---------------------------------------------------

struct StartCase {
    const char* start;  // item 4 as AutoLISP writes it
    int groups;         // squares of distinct areas
    Numbers numbers;    // empty: refused, nothing written
};

class PunchNoStart : public PunchNoTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(PunchNoStart, StartIsTruncatedAndTheLastNumberMustFit)
{
    std::vector<AcDbObjectId> ids;
    for (int k = 0; k < GetParam().groups; ++k) ids.push_back(AddSquare(10.0 * k, 0, 1 + k));
    Run(ids, std::string("\"S\" \"P\" ") + GetParam().start + " \"Y\"");
    if (GetParam().numbers.empty()) {
        EXPECT_EQ(printed, kStartError);
        EXPECT_EQ(NumbersOf(ids), Numbers(ids.size(), ""));
    } else {
        EXPECT_EQ(printed, "");
        EXPECT_EQ(NumbersOf(ids), GetParam().numbers);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Range, PunchNoStart,
    ::testing::Values(StartCase{"32767", 1, {"P 32767"}}, StartCase{"32766", 2, {"P 32766", "P 32767"}},
                      StartCase{"32767", 2, {}}, StartCase{"32768", 1, {}}, StartCase{"40000", 1, {}},
                      StartCase{"-32768", 2, {"P -32768", "P -32767"}}, StartCase{"-32769", 1, {}},
                      StartCase{"3.9", 2, {"P 3", "P 4"}}, StartCase{"-2.7", 2, {"P -2", "P -1"}},
                      StartCase{"32767.9", 1, {"P 32767"}}, StartCase{"-32768.9", 1, {"P -32768"}},
                      StartCase{"-32769.0", 1, {}}, StartCase{"1e300", 1, {}}, StartCase{"1e999", 1, {}},
                      StartCase{"-1e999", 1, {}}, StartCase{"-1", 3, {"P -1", "P 0", "P 1"}}));

TEST_F(PunchNoTest, OverflowingGroupCountLeavesEarlierNumbersAlone)
{
    const AcDbObjectId a = AddSquare(0, 0, 1), b = AddSquare(10, 0, 2);
    Tag(a, "OLD", 5);
    Run({a, b}, "\"S\" \"P\" 32767 \"Y\"");
    EXPECT_EQ(printed, kStartError);
    EXPECT_EQ(NumbersOf({a, b}), (Numbers{"OLD 5", ""}));
}

TEST_F(PunchNoTest, NotANumberStartIsRefused)
{
    const AcDbObjectId a = AddSquare(0, 0, 1);
    resbuf* rest = Items("\"S\" \"P\" 0 \"Y\"");
    rest->rbnext->rbnext->restype = RTREAL;
    rest->rbnext->rbnext->resval.rreal = std::numeric_limits<double>::quiet_NaN();
    Run({a}, rest);
    EXPECT_EQ(printed, kStartError);
    EXPECT_EQ(Number(a), "");
}

// ---- what is measured -----------------------------------------------------------------------

// A "D" of a straight side on x = 0 from (0,-5) to (0,5) and a half circle R5 to the left: its
// box runs from x = -5 to 0 (centre -2.5) and its area is 25 pi / 2; its vertices alone give a
// centre of 0 and no area.
TEST_F(PunchNoTest, ArcsCountInExtentsAndAreas)
{
    const AcDbObjectId half = AddPolyline({{0, -5, 0}, {0, 5, 1}});
    const AcDbObjectId square = AddSquare(-1.5, -0.5, 1);  // centre x -1, area 1
    const AcDbObjectId large = AddSquare(10, 0, 6);        // area 36 < 39.27 < 49
    const AcDbObjectId larger = AddSquare(20, 0, 7);

    Run({square, half, large, larger}, "\"L\" \"P\" 1 \"Y\"");
    EXPECT_EQ(NumbersOf({half, square}), (Numbers{"P 1", "P 2"}));
    Run({larger, half, large, square}, "\"S\" \"P\" 1 \"Y\"");
    EXPECT_EQ(NumbersOf({square, large, half, larger}), (Numbers{"P 1", "P 2", "P 3", "P 4"}));
}

// Lines, circles and old-style polylines are passed over and take no number.
TEST_F(PunchNoTest, MembersThatAreNotLightweightPolylinesAreSkipped)
{
    const AcDbObjectId line = Add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 0, 0)));
    const AcDbObjectId circle = Add(new AcDbCircle(AcGePoint3d(0, 20, 0), AcGeVector3d(0, 0, 1), 1));
    AcGePoint3dArray pts;
    pts.append(AcGePoint3d(0, 30, 0));
    pts.append(AcGePoint3d(3, 30, 0));
    pts.append(AcGePoint3d(3, 33, 0));
    const AcDbObjectId old = Add(new AcDb2dPolyline(AcDb::k2dSimplePoly, pts, 0.0, true));
    const AcDbObjectId small = AddSquare(10, 0, 1), big = AddSquare(20, 0, 2);
    Run({line, big, circle, old, small}, "\"S\" \"P\" 1 \"N\"");
    EXPECT_EQ(printed, "");
    EXPECT_EQ(NumbersOf({small, big, line, circle, old}), (Numbers{"P 1", "P 2", "", "", ""}));
}

TEST_F(PunchNoTest, EmptySetOrNoPolylineWritesNothingSilently)
{
    Run({}, "\"S\" \"P\" 1 \"N\"");
    EXPECT_EQ(printed, "");
    const AcDbObjectId line = Add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 0, 0)));
    Run({line}, "\"S\" \"P\" 32767 \"N\"");
    EXPECT_EQ(printed, "");
    EXPECT_EQ(Number(line), "");
}

// The prefix is written as given, not upper-cased.
TEST_F(PunchNoTest, PrefixKeepsItsCase)
{
    const AcDbObjectId a = AddSquare(0, 0, 1);
    Run({a}, "\"S\" \"pUnCh-\" 4 \"N\"");
    EXPECT_EQ(Number(a), "pUnCh- 4");
}

// ---- argument refusals ------------------------------------------------------------------------

struct ArgCase {
    const char* name;
    const char* items;  // after the set
    const char* message;
};

class PunchNoArgs : public PunchNoTest, public ::testing::WithParamInterface<ArgCase> {};

TEST_P(PunchNoArgs, RefusalPrintsItsPositionsMessageAndWritesNothing)
{
    const AcDbObjectId a = AddSquare(0, 0, 1);
    Run({a}, GetParam().items);
    EXPECT_EQ(printed, GetParam().message);
    EXPECT_EQ(Number(a), "");
}

INSTANTIATE_TEST_SUITE_P(
    Positions, PunchNoArgs,
    ::testing::Values(ArgCase{"NoMode", "", kParamError}, ArgCase{"ModeNumber", "1 \"P\" 1 \"N\"", kParamError},
                      ArgCase{"NoPrefix", "\"S\"", kParamError},
                      ArgCase{"PrefixNumber", "\"S\" 1 1 \"N\"", kParamError},
                      ArgCase{"PrefixNil", "\"S\" nil 1 \"N\"", kParamError},
                      ArgCase{"NoStart", "\"S\" \"P\"", kStartError},
                      ArgCase{"StartText", "\"S\" \"P\" \"1\" \"N\"", kStartError},
                      ArgCase{"StartPoint", "\"S\" \"P\" (1 2) \"N\"", kStartError},
                      ArgCase{"NoFlag", "\"S\" \"P\" 1", kParamError},
                      ArgCase{"FlagNumber", "\"S\" \"P\" 1 0", kParamError},
                      ArgCase{"FirstBadBeforeLater", "1 \"P\" \"1\" \"N\"", kParamError}),
    [](const ::testing::TestParamInfo<ArgCase>& info) { return std::string(info.param.name); });

TEST_F(PunchNoTest, FirstItemMustBeASelectionSet)
{
    const AcDbObjectId a = AddSquare(0, 0, 1);
    RunWith(nullptr);
    EXPECT_EQ(printed, kParamError);

    ads_name name;
    ASSERT_EQ(acdbGetAdsName(name, a), Acad::eOk);
    RunWith(WithFirst(RTENAME, name, Items("\"S\" \"P\" 1 \"N\"")));
    EXPECT_EQ(printed, kParamError);
    RunWith(Items("\"S\" \"P\" 1 \"N\""));
    EXPECT_EQ(printed, kParamError);

    // A set that was freed is no set.
    ads_name ss = {0, 0};
    MakeSet({a}, ss);
    ASSERT_EQ(acedSSFree(ss), RTNORM);
    RunWith(WithFirst(RTPICKS, ss, Items("\"S\" \"P\" 1 \"N\"")));
    EXPECT_EQ(printed, kParamError);
    EXPECT_EQ(Number(a), "");
}

// ---- the sort and the grouping on their own -------------------------------------------------

CPunchItem Item(double cx, double cy, double area)
{
    CPunchItem item;
    item.extents = AcDbExtents(AcGePoint3d(cx - 1, cy - 2, 0), AcGePoint3d(cx + 1, cy + 2, 0));
    item.area = area;
    return item;
}

// Keys in chains closer than the tolerance, shuffled: a sort driven by the tolerant predicates
// may leave two items that they can tell apart in the wrong order; the result must never do so.
TEST(PunchNoSort, NeverContradictsTheModesPredicate)
{
    using Predicate = bool (*)(const CPunchItem&, const CPunchItem&);
    const struct {
        const char* mode;
        Predicate before;
    } modes[] = {{"L", ComparePunchLeft},
                 {"R", ComparePunchRight},
                 {"U", ComparePunchUp},
                 {"D", ComparePunchDown},
                 {"S", ComparePunchSize}};
    std::mt19937 random(15);
    std::vector<CPunchItem> items;
    for (int k = 0; k < 300; ++k) {
        // Steps of 0.00004 to 0.00007: runs of near neighbours with no gap the tolerance sees.
        const double v = 0.00004 * k + 0.00003 * static_cast<double>(random() % 2);
        items.push_back(Item(v, -v, v));
    }
    for (const auto& m : modes) {
        std::shuffle(items.begin(), items.end(), random);
        std::vector<CPunchItem> sorted = items;
        SortPunchItems(sorted, m.mode);
        ASSERT_EQ(sorted.size(), items.size());
        std::vector<double> keysIn, keysOut;
        for (const CPunchItem& i : items) keysIn.push_back(i.area);
        for (const CPunchItem& i : sorted) keysOut.push_back(i.area);
        std::sort(keysIn.begin(), keysIn.end());
        std::sort(keysOut.begin(), keysOut.end());
        EXPECT_EQ(keysIn, keysOut) << m.mode << ": the same items";
        for (std::size_t i = 0; i < sorted.size(); ++i)
            for (std::size_t j = i + 1; j < sorted.size(); ++j)
                ASSERT_FALSE(m.before(sorted[j], sorted[i])) << m.mode << ": " << j << " before " << i;
    }
}

// Equal keys keep the selection order; items out of range of the exact keys (huge coordinates,
// infinite or missing areas) still sort without harm.
TEST(PunchNoSort, TiesKeepSelectionOrderAndExtremeKeysSort)
{
    // The two at x = 5 are told apart by y only, which "L" does not look at.
    std::vector<CPunchItem> items = {Item(1e308, 0, 2), Item(5, 1, 1), Item(5, 2, 1), Item(-1e308, 0, 3)};
    SortPunchItems(items, "L");
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].area, 3);
    EXPECT_EQ(items[1].extents.minPoint().y, -1);
    EXPECT_EQ(items[2].extents.minPoint().y, 0);
    EXPECT_EQ(items[3].area, 2);

    std::vector<CPunchItem> odd = {Item(0, 0, std::nan("")), Item(0, 0, HUGE_VAL), Item(0, 0, 1), Item(0, 0, HUGE_VAL)};
    SortPunchItems(odd, "S");
    EXPECT_EQ(odd[0].area, 1);
    EXPECT_EQ(odd[1].area, HUGE_VAL);
    EXPECT_TRUE(std::isnan(odd[3].area));
    std::vector<int> group;
    // Infinite and missing areas are the same size as nothing, not even each other.
    EXPECT_EQ(GroupPunchItems(odd, group), 4);
}

// The grouping in one pass over an area index gives what the plain loop of the Part gives: item
// k opens a group, every later item within 0.0001 of item k's area joins it.
TEST(PunchNoGroups, MatchesTheLoopOverLaterItems)
{
    std::mt19937 random(2121);
    for (int round = 0; round < 40; ++round) {
        std::vector<CPunchItem> items;
        const int n = 1 + static_cast<int>(random() % 60);
        for (int k = 0; k < n; ++k) items.push_back(Item(0, 0, 7.0 + 0.00003 * static_cast<double>(random() % 25)));
        std::vector<int> expected(items.size(), -1);
        int groups = 0;
        for (std::size_t k = 0; k < items.size(); ++k) {
            if (expected[k] >= 0) continue;
            expected[k] = groups;
            for (std::size_t j = k + 1; j < items.size(); ++j)
                if (expected[j] < 0 && std::fabs(items[j].area - items[k].area) < 0.0001) expected[j] = groups;
            ++groups;
        }
        std::vector<int> group;
        EXPECT_EQ(GroupPunchItems(items, group), groups);
        EXPECT_EQ(group, expected) << "round " << round;
    }
}

}  // namespace
