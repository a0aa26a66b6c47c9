// tzk_pstr against a test drawing: what the call does with its contours and their sets, the
// relief corners it chooses and reports in "#opoint", the shape each relief mode cuts, the
// extended data it copies and the sources it erases.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/dbutils.h"
#include "host/dbentity.h"
#include "host/dbsymtb.h"
#include "test_pstr_support.h"
#include "wirecut/cornerparams.h"

namespace {

using namespace pstrtest;
using kvtest::V;

const char* const kParamsError = "\n Parameters error!";
const double kS = 0.5 / std::sqrt(2.0);  // the V notch's apex offset per axis at size2 0.5
const double kU = 1.0 / std::sqrt(2.0);
const double kT8 = std::tan(std::atan(1.0) / 2.0);  // a quarter circle's bulge

// Counter-clockwise 10 x 6 rectangle at the origin.
const std::vector<V> kRect = {{0, 0}, {10, 0}, {10, 6}, {0, 6}};

class PStrDriver : public kvtest::DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        if (HasFatalFailure()) return;
        // One pick-box pixel is one drawing unit, as in the marker tests.
        std::string error;
        ASSERT_TRUE(cadhost::setSystemVariableFromText("VIEWSIZE", "1000", error)) << error;
        resbuf rb{};
        rb.restype = RTSHORT;
        rb.resval.rint = 1;
        ASSERT_EQ(acedSetVar("PICKBOX", &rb), RTNORM);
    }

    // A call on one entity by its name; the printed text lands in `printed`.
    std::vector<AcDbObjectId> CallOn(AcDbObjectId source, const std::vector<Item>& rest)
    {
        std::vector<Item> items = {Ent(source)};
        items.insert(items.end(), rest.begin(), rest.end());
        const std::vector<AcDbObjectId> ids = Call(items);
        printed = cadhost::takePrinted();
        return ids;
    }

    bool IsErased(AcDbObjectId id)
    {
        AcDbObject* obj = nullptr;
        if (acdbOpenObject(obj, id, AcDb::kForRead, true) != Acad::eOk) return false;
        const bool erased = obj->isErased();
        obj->close();
        return erased;
    }

    // A placed "-sangle" marker: a block of one small circle about its base point.
    void Mark(double x, double y)
    {
        if (markerBlock.isNull()) {
            AcDbBlockTable* table = nullptr;
            ASSERT_EQ(db->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
            auto* block = new AcDbBlockTableRecord();
            block->setName(kSharpCornerBlock);
            ASSERT_EQ(table->add(markerBlock, block), Acad::eOk);
            table->close();
            auto* circle = new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 0.25);
            AcDbObjectId circleId;
            ASSERT_EQ(block->appendAcDbEntity(circleId, circle), Acad::eOk);
            circle->close();
            block->close();
        }
        Add(new AcDbBlockReference(AcGePoint3d(x, y, 0), markerBlock));
    }

    std::string printed;
    AcDbObjectId markerBlock;
};

// "#opoint" as points, checking the shape of every item: (x y 0), which the host hands out as a
// 3-D point when it reads the symbol (as the console would when passing it to a function).
struct Reported {
    bool nil = true;
    bool wellFormed = true;
    std::vector<std::pair<double, double>> points;
};

Reported ReadReliefSymbol()
{
    Reported r;
    resbuf* value = nullptr;
    EXPECT_EQ(acedGetSym("#opoint", &value), RTNORM);
    if (value == nullptr) return r;
    r.nil = value->restype == RTNIL;
    const resbuf* rb = value;
    if (!r.nil) {
        r.wellFormed = rb->restype == RTLB;
        for (rb = rb->rbnext; r.wellFormed && rb != nullptr && rb->restype != RTLE; rb = rb->rbnext) {
            r.wellFormed = rb->restype == RT3DPOINT && rb->resval.rpoint[2] == 0.0;
            r.points.emplace_back(rb->resval.rpoint[0], rb->resval.rpoint[1]);
        }
        r.wellFormed = r.wellFormed && rb != nullptr && rb->rbnext == nullptr;
    }
    acutRelRb(value);
    return r;
}

void PutSentinel()
{
    resbuf* v = acutBuildList(RTSTR, "untouched", 0);
    ASSERT_EQ(acedPutSym("#opoint", v), RTNORM);
    acutRelRb(v);
}

bool SymbolIsSentinel()
{
    resbuf* v = nullptr;
    acedGetSym("#opoint", &v);
    const bool same = v != nullptr && v->restype == RTSTR && std::string(v->resval.rstring) == "untouched";
    acutRelRb(v);
    return same;
}

// ---- the first item, the parameter error and the contour set -------------------------------------

TEST_F(PStrDriver, ParameterErrorPrintsOnceAndMakesNothing)
{
    const AcDbObjectId source = AddPolyline(kRect);
    const int before = ModelSpaceCount();
    std::vector<Item> fourteen = Required(Short(2));
    std::vector<Item> thirteen(fourteen.begin(), fourteen.end() - 1);
    for (const std::vector<Item>& rest : {thirteen, Join(thirteen, {Str("0.5")})}) {
        EXPECT_TRUE(CallOn(source, rest).empty());
        EXPECT_EQ(printed, kParamsError);
        EXPECT_EQ(ModelSpaceCount(), before);
        EXPECT_FALSE(IsErased(source));
    }
    // The set made from the entity name is gone again: the fixture counts the sets.
}

TEST_F(PStrDriver, ParameterErrorLeavesTheCallersSetToTheCaller)
{
    const AcDbObjectId source = AddPolyline(kRect);
    ads_name contours;
    MakeSet({source}, contours);
    EXPECT_TRUE(Call(Join({Set(contours)}, {Short(0)})).empty());
    EXPECT_EQ(cadhost::takePrinted(), kParamsError);
    ASSERT_TRUE(cadhost::isSelectionSet(contours));
    Adesk::Int32 n = 0;
    EXPECT_EQ(acedSSLength(contours, &n), RTNORM);
    EXPECT_EQ(n, 1);
    acedSSFree(contours);
}

TEST_F(PStrDriver, ACallThatRanFreesTheContourSet)
{
    const AcDbObjectId a = AddPolyline(kRect);
    const AcDbObjectId b = AddPolyline({{20, 0}, {30, 0}, {30, 6}, {20, 6}});
    ads_name contours;
    MakeSet({a, b}, contours);
    const std::vector<AcDbObjectId> made = Call(Join({Set(contours)}, Required()));
    EXPECT_EQ(made.size(), 2u);
    EXPECT_FALSE(cadhost::isSelectionSet(contours));
}

TEST_F(PStrDriver, AnyOtherFirstItemIsSilent)
{
    const int before = ModelSpaceCount();
    AddPolyline(kRect);
    const std::vector<std::vector<Item>> calls = {
        {}, {Nil()}, {Real(1)}, {Str("X")}, {Pt(5, 0)}, Join({Short(1)}, Required()), Join({Nil()}, Required())};
    for (const std::vector<Item>& items : calls) {
        EXPECT_TRUE(Call(items).empty());
        EXPECT_EQ(cadhost::takePrinted(), "");
        EXPECT_EQ(ModelSpaceCount(), before + 1);
    }
}

TEST_F(PStrDriver, AnEntityNameIsAOneEntitySet)
{
    const AcDbObjectId source = AddPolyline(kRect);
    AddPolyline({{20, 0}, {30, 0}, {30, 6}, {20, 6}});
    const std::vector<AcDbObjectId> made = CallOn(source, Required());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(printed, "");
    kvtest::ExpectVertices(Read(made[0]), kRect, 1e-12);
    EXPECT_FALSE(IsErased(source));
}

TEST_F(PStrDriver, OnlyWhatMakesAPathIsInTheResult)
{
    const AcDbObjectId square = AddPolyline(kRect);
    const AcDbObjectId line = Add(new AcDbLine(AcGePoint3d(0, 20, 0), AcGePoint3d(5, 20, 0)));
    const AcDbObjectId twoVertices = AddPolyline({{0, 30}, {5, 30}}, false);
    const AcDbObjectId other = AddPolyline({{20, 0}, {30, 0}, {30, 6}, {20, 6}});
    ads_name contours;
    MakeSet({line, square, twoVertices, other}, contours);
    const int before = ModelSpaceCount();
    const std::vector<AcDbObjectId> made = Call(Join({Set(contours)}, Required()));
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(ModelSpaceCount(), before + 2);
    // In selection order.
    kvtest::ExpectVertices(Read(made[0]), kRect, 1e-12);
    kvtest::ExpectVertices(Read(made[1]), {{20, 0}, {30, 0}, {30, 6}, {20, 6}}, 1e-12);
}

// ---- erasing the source ----------------------------------------------------------------------------

TEST_F(PStrDriver, OnlyExactlyYErasesAfterUpperCasing)
{
    struct Case {
        const char* flag;
        bool erases;
    };
    for (const Case c : {Case{"Y", true}, Case{"y", true}, Case{"YES", false}, Case{"yes", false}, Case{"N", false},
                         Case{"", false}, Case{" Y", false}}) {
        SCOPED_TRACE(c.flag);
        const AcDbObjectId source = AddPolyline(kRect);
        const std::vector<AcDbObjectId> made = CallOn(source, Required(Short(0), 1.0, 0.5, c.flag));
        EXPECT_EQ(made.size(), 1u);
        EXPECT_EQ(IsErased(source), c.erases);
    }
}

TEST_F(PStrDriver, ASourceThatCannotBeErasedStopsTheCall)
{
    const AcDbObjectId first = AddPolyline(kRect);
    const AcDbObjectId second = AddPolyline({{20, 0}, {30, 0}, {30, 6}, {20, 6}});
    ads_name contours;
    MakeSet({first, second}, contours);
    const int before = ModelSpaceCount();
    // Held open for read, the first source reads but does not open for write.
    AcDbPolyline* held = nullptr;
    ASSERT_EQ(acdbOpenObject(held, first, AcDb::kForRead), Acad::eOk);
    const std::vector<AcDbObjectId> made = Call(Join({Set(contours)}, Required(Short(0), 1.0, 0.5, "Y")));
    held->close();
    // The host counts the refused open; that refusal is what this test makes.
    EXPECT_EQ(cadhost::strictFaults(), 1) << cadhost::strictFaultLog();
    cadhost::resetStrictFaults();

    ASSERT_EQ(made.size(), 1u);
    kvtest::ExpectVertices(Read(made[0]), kRect, 1e-12);
    EXPECT_EQ(ModelSpaceCount(), before + 1);
    EXPECT_FALSE(IsErased(first));
    EXPECT_FALSE(IsErased(second));
    EXPECT_FALSE(cadhost::isSelectionSet(contours));
}

// ---- extended data --------------------------------------------------------------------------------

TEST_F(PStrDriver, EveryApplicationsDataIsCopiedItemForItem)
{
    const AcDbObjectId source = AddPolyline(kRect);
    acdbRegApp("WIRDIR");
    acdbRegApp("KVOTHER");
    acdbRegApp("KVUNUSED");
    resbuf* dir = acutBuildList(1001, "WIRDIR", 1002, "{", 1000, "1", 1042, 0.25, 1000, "0", 1002, "}", 0);
    resbuf* other = acutBuildList(1001, "KVOTHER", 1000, "a", 1040, 1.5, 1000, "b", 0);
    ASSERT_TRUE(SetXData(source, "WIRDIR", dir, false));
    ASSERT_TRUE(SetXData(source, "KVOTHER", other, false));
    acutRelRb(dir);
    acutRelRb(other);

    const std::vector<AcDbObjectId> made = CallOn(source, Required());
    ASSERT_EQ(made.size(), 1u);
    for (const char* app : {"WIRDIR", "KVOTHER"}) {
        SCOPED_TRACE(app);
        const std::vector<std::string> items = kvtest::XDataItems(made[0], app);
        EXPECT_FALSE(items.empty());
        EXPECT_EQ(items, kvtest::XDataItems(source, app));
    }
    EXPECT_TRUE(kvtest::XDataItems(made[0], "KVUNUSED").empty());
}

// ---- relief corners and "#opoint" -------------------------------------------------------------------

struct CornerCase {
    const char* name;
    std::vector<V> contour;
    std::vector<Item> rest;  // positions 2 onwards
    std::vector<std::pair<double, double>> marks;
    std::vector<std::pair<double, double>> reported;  // empty: nil
    bool rounded = false;
};

// A rectangle with a bump of 0.75 x 1 on its top side: the bump's outer corners sit at both ends
// of its short top, the second of them at the end of a side that the first corner's test read.
const std::vector<V> kBump = {{0, 0}, {10, 0}, {10, 5}, {6, 5}, {6, 6}, {5.25, 6}, {5.25, 5}, {0, 5}};
// A step whose short side of 0.7 runs from a convex corner into a concave one.
const std::vector<V> kStep = {{0, 0}, {10, 0}, {10, 5}, {9.3, 5}, {9.3, 6}, {0, 6}};

std::vector<CornerCase> CornerCases()
{
    // Relief mode 4 with size1 2.5 and the default factor 0.4: sides shorter than 1 drop a corner.
    const std::vector<Item> report = Required(Short(4), 2.5, 1.0);
    return {
        {"EverySharpConvexCornerInVertexOrder", kRect, Required(Short(4)), {}, {{0, 0}, {10, 0}, {10, 6}, {0, 6}}},
        {"ClockwiseContourInItsOwnOrder", kvtest::Reversed(kRect), Required(Short(4)), {},
         {{0, 6}, {10, 6}, {10, 0}, {0, 0}}},
        {"AMarkedCornerIsLeftOut", kRect, Required(Short(4)), {{10, 6}}, {{0, 0}, {10, 0}, {0, 6}}},
        {"AllMarked", kRect, Required(Short(4)), {{0, 0}, {10, 0}, {10, 6}, {0, 6}}, {}},
        {"BothEndsOfAShortSideDrop", kBump, report, {}, {{0, 0}, {10, 0}, {10, 5}, {0, 5}}},
        {"ShortSideIntoAConcaveCorner", kStep, Join(Required(Short(4), 2.0, 1.0), {Real(0.4)}), {},
         {{0, 0}, {10, 0}, {9.3, 6}, {0, 6}}},
        {"ASideExactlyTheMinimumKeepsItsCorners", kBump, Join(Required(Short(4), 0.75, 1.0), {Real(1.0)}), {},
         {{0, 0}, {10, 0}, {10, 5}, {6, 6}, {5.25, 6}, {0, 5}}},
        {"ZeroFactorKeepsEveryCorner", kBump, Join(Required(Short(4), 2.5, 1.0), {Real(0.0)}), {},
         {{0, 0}, {10, 0}, {10, 5}, {6, 6}, {5.25, 6}, {0, 5}}},
        {"RoundedCornersAreNoReliefCorners", kRect,
         {Short(0), Real(1), Short(0), Short(0), Real(30), Real(0.5), Str("N"), Str("WIRE"), Str("A"), Str("Y"),
          Short(0), Short(4), Real(1), Real(0.5)},
         {}, {}, true},
        // Fillets of radius 1, within the limit 1, made sharp: the four corners they stood for.
        // The last fillet wraps round vertex 0, so the path begins at the first corner.
        {"FilletsMadeSharpAreReliefCorners",
         {{1, 0}, {9, 0, kT8}, {10, 1}, {10, 5, kT8}, {9, 6}, {1, 6, kT8}, {0, 5}, {0, 1, kT8}},
         {Short(1), Short(0), Short(1), Short(0), Real(30), Real(0.5), Str("N"), Str("WIRE"), Str("A"), Str("Y"),
          Short(0), Short(4), Real(1), Real(0.5)},
         {}, {{10, 0}, {10, 6}, {0, 6}, {0, 0}}, true},
        {"FourDecimals", {{0.123456, 0.987654}, {10.00004, 0.987654}, {10.00004, 6.55556}, {0.123456, 6.55556}},
         Required(Short(4)), {}, {{0.1235, 0.9877}, {10.0, 0.9877}, {10.0, 6.5556}, {0.1235, 6.5556}}},
    };
}

class PStrReliefCorners : public PStrDriver, public ::testing::WithParamInterface<CornerCase> {};

TEST_P(PStrReliefCorners, ReportedInOPoint)
{
    const CornerCase& c = GetParam();
    const AcDbObjectId source = AddPolyline(c.contour);
    for (const auto& m : c.marks) Mark(m.first, m.second);
    PutSentinel();
    const std::vector<AcDbObjectId> made = CallOn(source, c.rest);
    ASSERT_EQ(made.size(), 1u) << printed;
    const Reported r = ReadReliefSymbol();
    EXPECT_TRUE(r.wellFormed);
    EXPECT_EQ(r.nil, c.reported.empty());
    ASSERT_EQ(r.points.size(), c.reported.size());
    for (std::size_t k = 0; k < c.reported.size(); ++k) {
        EXPECT_EQ(r.points[k].first, c.reported[k].first) << k;
        EXPECT_EQ(r.points[k].second, c.reported[k].second) << k;
    }
    // Reporting cuts nothing.
    if (!c.rounded) kvtest::ExpectVertices(Read(made[0]), c.contour, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Table, PStrReliefCorners, ::testing::ValuesIn(CornerCases()),
                         [](const ::testing::TestParamInfo<CornerCase>& info) { return std::string(info.param.name); });

TEST_F(PStrDriver, EveryContourSetsOPointAnewAndTheLastStays)
{
    const AcDbObjectId sharp = AddPolyline({{20, 0}, {30, 0}, {30, 6}, {20, 6}});
    // Too thin for its corners: every corner drops, so this contour reports nil.
    const AcDbObjectId thin = AddPolyline({{0, 20}, {10, 20}, {10, 20.5}, {0, 20.5}});
    ads_name contours;
    MakeSet({sharp, thin}, contours);
    PutSentinel();
    EXPECT_EQ(Call(Join({Set(contours)}, Required(Short(4), 2.0))).size(), 2u);
    const Reported r = ReadReliefSymbol();
    EXPECT_TRUE(r.nil);

    MakeSet({thin, sharp}, contours);
    EXPECT_EQ(Call(Join({Set(contours)}, Required(Short(4), 2.0))).size(), 2u);
    const Reported last = ReadReliefSymbol();
    EXPECT_TRUE(last.wellFormed);
    EXPECT_EQ(last.points, (std::vector<std::pair<double, double>>{{20, 0}, {30, 0}, {30, 6}, {20, 6}}));
}

TEST_F(PStrDriver, ModesOutsideZeroToFiveCutAndReportNothing)
{
    for (const Item& mode : {Short(6), Short(-1), Real(7.5), Str("100"), Long(2147483647)}) {
        const AcDbObjectId source = AddPolyline(kRect);
        PutSentinel();
        const std::vector<AcDbObjectId> made = CallOn(source, Required(mode));
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(printed, "");
        kvtest::ExpectVertices(Read(made[0]), kRect, 1e-12);
        EXPECT_TRUE(SymbolIsSentinel());
    }
}

TEST_F(PStrDriver, ModeZeroTouchesNoSymbol)
{
    const AcDbObjectId source = AddPolyline(kRect);
    PutSentinel();
    ASSERT_EQ(CallOn(source, Required(Short(0))).size(), 1u);
    EXPECT_TRUE(SymbolIsSentinel());
}

// ---- the shapes the modes cut ----------------------------------------------------------------------

struct ShapeCase {
    const char* name;
    Item mode;
    std::vector<V> expected;  // the rectangle with every corner relieved, size1 1, size2 0.5
};

class PStrReliefShapes : public PStrDriver, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(PStrReliefShapes, EveryCornerOfTheRectangle)
{
    const ShapeCase& c = GetParam();
    const AcDbObjectId source = AddPolyline(kRect);
    Mark(30, 30);  // a marker elsewhere keeps the picks honest
    PutSentinel();
    const std::vector<AcDbObjectId> made = CallOn(source, Required(c.mode, 1.0, 0.5));
    ASSERT_EQ(made.size(), 1u);
    kvtest::ExpectVertices(Read(made[0]), c.expected, 1e-9);
    EXPECT_TRUE(SymbolIsSentinel());
}

// The relief arc of the notch sweeps 3 pi / 2 about the corner's outside: bulge tan(3 pi / 8).
const double kNotch = 1.0 + std::sqrt(2.0) / 2.0;

INSTANTIATE_TEST_SUITE_P(
    Table, PStrReliefShapes,
    ::testing::Values(
        ShapeCase{"ArcNotch", Short(1),
                  {{0, 1, kNotch}, {1, 0}, {9, 0, kNotch}, {10, 1}, {10, 5, kNotch}, {9, 6}, {1, 6, kNotch}, {0, 5}}},
        ShapeCase{"VNotch", Real(2.5),
                  {{0, 1},
                   {-kS, -kS},
                   {1, 0},
                   {9, 0},
                   {10 + kS, -kS},
                   {10, 1},
                   {10, 5},
                   {10 + kS, 6 + kS},
                   {9, 6},
                   {1, 6},
                   {-kS, 6 + kS},
                   {0, 5}}},
        // Side points 1 apart, the slot's end 0.5 past the corner.
        ShapeCase{"Slot", Str("3"),
                  {{0, kU},      {-kU, 0},     {0, -kU},     {kU, 0},    {10 - kU, 0}, {10, -kU},
                   {10 + kU, 0}, {10, kU},     {10, 6 - kU}, {10 + kU, 6}, {10, 6 + kU}, {10 - kU, 6},
                   {kU, 6},      {0, 6 + kU},  {-kU, 6},     {0, 6 - kU}}},
        ShapeCase{"Overrun", Long(5),
                  {{0, -1}, {-1, 0}, {11, 0}, {10, -1}, {10, 7}, {11, 6}, {-1, 6}, {0, 7}}}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

}  // namespace
