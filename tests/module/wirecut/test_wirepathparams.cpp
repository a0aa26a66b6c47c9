// Wire-path parameter records, the lead-in record, the direction digit and the "WIRDIR" and
// "WIROIL" lists with their writers and readers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "drawing_fixture.h"
#include "host/database.h"
#include "host/runtime.h"
#include "wirecut/wirepathparams.h"

namespace {

using namespace kvtest;

using Strings = std::vector<std::string>;

// ---- records ----------------------------------------------------------------------------------

TEST(WirePathParams, EveryNumberStartsAtZeroEvenInDirtyMemory)
{
    // Raw aligned storage lets the test choose what the memory holds before the constructor runs.
    // An ordinary local could hold zeros by chance and hide a member that has no initialiser.
    alignas(CWirePathParamsEx) unsigned char storage[sizeof(CWirePathParamsEx)];
    std::memset(storage, 0xA5, sizeof storage);
    // Without parentheses after the type, new adds no zeroing of its own where the constructor is
    // left to set the members. A number it skipped would keep the 0xA5 pattern and fail the
    // comparisons below.
    auto* p = new (storage) CWirePathParamsEx;
    EXPECT_EQ(p->threadPoint, AcGePoint3d(0, 0, 0));
    EXPECT_EQ(p->cutInPoint, AcGePoint3d(0, 0, 0));
    for (double v : {p->leadLength, p->oilHeight, p->oilWidth, p->entryFraction, p->direction, p->arcPenalty,
                     p->minSegmentLength, p->circleStartAngle, p->offCentreDiameter, p->minContourDiameter,
                     p->clearanceRadius, p->cutInFraction, p->cornerClearance}) {
        EXPECT_EQ(v, 0.0);
    }
    // The threading-point finder compares with it whether or not a caller gave one.
    EXPECT_EQ(p->minLongestLine, 0.0);
    EXPECT_EQ(p->mode, 0);
    EXPECT_EQ(p->circleArcCount, 0);
    for (const CString* s : {&p->moveThreadPoint, &p->layer, &p->eraseFlag, &p->side, &p->shiftEntry,
                             &p->arcLeadFlag, &p->markerFlag, &p->contourKinds}) {
        EXPECT_TRUE(s->IsEmpty());
    }
    // Placement new has no matching delete, so the destructor is called by hand. It ends the
    // lifetime of the CString members before the storage array goes out of scope.
    p->~CWirePathParamsEx();
}

TEST(WirePathParams, CopyAndAssignmentCarryEveryField)
{
    // Each field gets a value that differs from its zero or empty start, so a field left out of
    // the copy shows up as a default. A new field needs a line here and one in the lambda below.
    CWirePathParamsEx a;
    a.threadPoint.set(1, 2, 0);
    a.cutInPoint.set(3, 4, 0);
    a.leadLength = 5;
    a.mode = 2;
    a.oilHeight = 0.4;
    a.oilWidth = 1.2;
    a.entryFraction = 0.25;
    a.moveThreadPoint = "Y";
    a.layer = "Wir";
    a.eraseFlag = "YES";
    a.side = "O";
    a.shiftEntry = "Y";
    a.direction = 1;
    a.arcLeadFlag = "Y";
    a.arcPenalty = 2;
    a.minSegmentLength = 3;
    a.circleStartAngle = 45;
    a.offCentreDiameter = 16;
    a.minContourDiameter = 2.5;
    a.circleArcCount = 4;
    a.markerFlag = "Y";
    a.contourKinds = "PC";
    a.clearanceRadius = 2.25;
    a.cutInFraction = 0.5;
    a.minLongestLine = 7;
    a.cornerClearance = 1.2;

    // The points are compared with the source record, the other fields with literals, so those
    // checks would also notice a copy that changed its source.
    auto same = [&](const CWirePathParamsEx& b) {
        EXPECT_EQ(b.threadPoint, a.threadPoint);
        EXPECT_EQ(b.cutInPoint, a.cutInPoint);
        EXPECT_EQ(b.leadLength, 5);
        EXPECT_EQ(b.mode, 2);
        EXPECT_EQ(b.oilHeight, 0.4);
        EXPECT_EQ(b.oilWidth, 1.2);
        EXPECT_EQ(b.entryFraction, 0.25);
        EXPECT_EQ(b.moveThreadPoint, CString("Y"));
        EXPECT_EQ(b.layer, CString("Wir"));
        EXPECT_EQ(b.eraseFlag, CString("YES"));
        EXPECT_EQ(b.side, CString("O"));
        EXPECT_EQ(b.shiftEntry, CString("Y"));
        EXPECT_EQ(b.direction, 1);
        EXPECT_EQ(b.arcLeadFlag, CString("Y"));
        EXPECT_EQ(b.arcPenalty, 2);
        EXPECT_EQ(b.minSegmentLength, 3);
        EXPECT_EQ(b.circleStartAngle, 45);
        EXPECT_EQ(b.offCentreDiameter, 16);
        EXPECT_EQ(b.minContourDiameter, 2.5);
        EXPECT_EQ(b.circleArcCount, 4);
        EXPECT_EQ(b.markerFlag, CString("Y"));
        EXPECT_EQ(b.contourKinds, CString("PC"));
        EXPECT_EQ(b.clearanceRadius, 2.25);
        EXPECT_EQ(b.cutInFraction, 0.5);
        EXPECT_EQ(b.minLongestLine, 7);
        EXPECT_EQ(b.cornerClearance, 1.2);
    };
    CWirePathParamsEx copied(a);
    same(copied);
    // Declared first and assigned on the next line on purpose: written as one initialisation, this
    // would run the copy constructor again and leave the assignment operator untested.
    CWirePathParamsEx assigned;
    assigned = a;
    same(assigned);
    // A builder takes the extended record as its base.
    const CWirePathParams& base = a;
    EXPECT_EQ(base.layer, CString("Wir"));
}

TEST(LeadInRecord, StartsWithNoSegment)
{
    CLeadIn lead;
    EXPECT_EQ(lead.kind, 0);
    EXPECT_EQ(lead.segIndex, 0);
    EXPECT_EQ(lead.start, AcGePoint3d(0, 0, 0));
    EXPECT_EQ(lead.end, AcGePoint3d(0, 0, 0));
    EXPECT_EQ(lead.center, AcGePoint3d(0, 0, 0));
    EXPECT_EQ(lead.entryPoint, AcGePoint3d(0, 0, 0));
    EXPECT_TRUE(lead.vertices.empty());
}

struct DirectionCase {
    // Raw direction as a caller may give it; the other member is the digit expected from it, 0 or
    // 1.
    double value;
    int normal;
};

class WirePathDirection : public ::testing::TestWithParam<DirectionCase> {};

// There is no tolerance: 1e-300 already counts as 1. Minus zero compares equal to zero and gives
// 0, while NaN compares unequal to zero and gives 1, as do negative and infinite values.
TEST_P(WirePathDirection, OnlyExactZeroIsClockwise)
{
    EXPECT_EQ(NormalizeDirection(GetParam().value), GetParam().normal);
    EXPECT_STREQ(DirectionDigit(GetParam().value), GetParam().normal == 0 ? "0" : "1");
}

INSTANTIATE_TEST_SUITE_P(Table, WirePathDirection,
                         ::testing::Values(DirectionCase{0.0, 0}, DirectionCase{-0.0, 0}, DirectionCase{1.0, 1},
                                           DirectionCase{2.0, 1}, DirectionCase{-1.0, 1}, DirectionCase{1e-300, 1},
                                           DirectionCase{0.5, 1}, DirectionCase{std::nan(""), 1},
                                           DirectionCase{HUGE_VAL, 1}));

// ---- extended data ----------------------------------------------------------------------------

class WirePathXData : public DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so its outcome is asked
        // for here before the drawing is used.
        if (HasFatalFailure()) return;
        // The last vertex repeats the second, which is the shape that the lead-in table further
        // down accepts as a path.
        id = AddPolyline({{0, 0}, {1, 0}, {1, 1}, {1, 0}}, false);
    }

    AcDbObjectId id;
};

TEST_F(WirePathXData, ListsHoldTheirItemsInOrder)
{
    // The item order is the format: opening brace, digit, size under 1042, a constant "0", an
    // optional marker, closing brace. The caller owns the returned list and releases it with
    // acutRelRb.
    resbuf* dir = BuildWirDirList("1", 12.5);
    EXPECT_EQ(XDataItems(dir), (Strings{"1002:{", "1000:1", "1042:12.5", "1000:0", "1002:}"}));
    acutRelRb(dir);
    resbuf* marked = BuildWirDirList("0", 0.0, "NOCUTOPEN");
    EXPECT_EQ(XDataItems(marked), (Strings{"1002:{", "1000:0", "1042:0", "1000:0", "1000:NOCUTOPEN", "1002:}"}));
    acutRelRb(marked);
    // Here the digit is stored under group 1003, not 1000 as in "WIRDIR", and the height comes
    // under 1040 before a constant 0 under 1042.
    resbuf* oil = BuildWirOilList("1", 0.4);
    EXPECT_EQ(XDataItems(oil), (Strings{"1002:{", "1003:1", "1040:0.4", "1042:0", "1002:}"}));
    acutRelRb(oil);
}

TEST_F(WirePathXData, WritersReplaceTheEarlierListAndReadersFindTheDigitAndHeight)
{
    // The first write uses another digit and size and no marker, so anything of it that survived
    // the second write would show in the item list.
    ASSERT_TRUE(WriteWirDir(id, "1", 0.0));
    ASSERT_TRUE(WriteWirDir(id, "0", 8.0, "CUTOPEN"));
    EXPECT_EQ(XDataItems(id, "WIRDIR"),
              (Strings{"1001:WIRDIR", "1002:{", "1000:0", "1042:8", "1000:0", "1000:CUTOPEN", "1002:}"}));
    // Starting at -1 proves that the 0 found below was really read.
    int digit = -1;
    ASSERT_TRUE(ReadWirDirDigit(id, digit));
    EXPECT_EQ(digit, 0);

    ASSERT_TRUE(WriteWirOil(id, "0", 0.4));
    EXPECT_EQ(XDataItems(id, "WIROIL"), (Strings{"1001:WIROIL", "1002:{", "1003:0", "1040:0.4", "1042:0", "1002:}"}));
    double height = 0.0;
    ASSERT_TRUE(ReadWirOilHeight(id, height));
    EXPECT_EQ(height, 0.4);

    // Removal is limited to one application's data. The seven items counted below are the
    // application name, two braces, the digit, the size, the constant "0" and the marker.
    ASSERT_TRUE(RemoveWirOil(id));
    EXPECT_TRUE(XDataItems(id, "WIROIL").empty());
    EXPECT_FALSE(ReadWirOilHeight(id, height));
    // The direction data stays.
    EXPECT_EQ(XDataItems(id, "WIRDIR").size(), 7u);
}

TEST_F(WirePathXData, ReadersAnswerFalseWithoutData)
{
    // The 7s are sentinels: a reader that answers false must leave its output argument as it was,
    // so callers can preset a default.
    int digit = 7;
    double height = 7.0;
    EXPECT_FALSE(ReadWirDirDigit(id, digit));
    EXPECT_FALSE(ReadWirOilHeight(id, height));
    EXPECT_EQ(digit, 7);
    EXPECT_EQ(height, 7.0);
    EXPECT_FALSE(WriteWirDir(AcDbObjectId::kNull, "1", 0.0));
}

TEST_F(WirePathXData, DigitTextFromAFileIsReadAsANumberOrRefused)
{
    // A drawing read from a file may carry any text at the digit's place.
    const std::pair<const char*, int> readable[] = {{"1", 1}, {"0", 0}, {"1.9", 1}, {"-1", -1}, {"x", 0}};
    // The fraction is cut toward zero, so "1.9" gives 1. Text without a number reads as 0 and
    // still answers true, and -1 is passed on without being reduced to 0 or 1.
    for (const auto& [text, expected] : readable) {
        ASSERT_TRUE(WriteWirDir(id, text, 0.0));
        int digit = 7;
        EXPECT_TRUE(ReadWirDirDigit(id, digit)) << text;
        EXPECT_EQ(digit, expected) << text;
    }
    // None of these fits an int; 3000000000, for instance, lies above 2147483647. Converting such
    // a double to int is undefined in C++, so the reader has to refuse before the conversion and
    // leave the digit alone.
    for (const char* text : {"1e99", "-1e99", "inf", "nan", "3000000000"}) {
        ASSERT_TRUE(WriteWirDir(id, text, 0.0));
        int digit = 7;
        EXPECT_FALSE(ReadWirDirDigit(id, digit)) << text;
        EXPECT_EQ(digit, 7) << text;
    }
}

struct LeadInShapeCase {
    const char* name;
    std::vector<AcGePoint2d> points;
    bool isPath;
};

// The fixture already derives from the gtest Test class, so only the parameter interface is added.
// TestWithParam would bring in a second Test base and make the class ambiguous.
class WirePathLeadInShape : public WirePathXData, public ::testing::WithParamInterface<LeadInShapeCase> {};

TEST_P(WirePathLeadInShape, SecondVertexEqualToTheLast)
{
    // The polyline lives on the stack and is not added to a drawing, so it needs no open or close;
    // the check works on the geometry alone.
    AcDbPolyline pl;
    for (const AcGePoint2d& p : GetParam().points) pl.addVertexAt(pl.numVerts(), p);
    EXPECT_EQ(IsWirePathWithLeadIn(&pl), GetParam().isPath);
}

// "Square" passes because its second vertex (0,0) equals its last. "NoLeadIn" fails as (1,0)
// differs from (0,0). With two vertices the second is the last, so equality would prove nothing
// and the answer is false. The names become test name suffixes and must stay unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Table, WirePathLeadInShape,
    ::testing::Values(LeadInShapeCase{"Square", {{5, 5}, {0, 0}, {1, 0}, {1, 1}, {0, 0}}, true},
                      // Three vertices whose last two coincide still count; the loop is degenerate.
                      LeadInShapeCase{"ThreeVertices", {{5, 5}, {0, 0}, {0, 0}}, true},
                      LeadInShapeCase{"TwoVertices", {{5, 5}, {5, 5}}, false},
                      LeadInShapeCase{"NoLeadIn", {{0, 0}, {1, 0}, {1, 1}, {0, 0}}, false}),
    [](const ::testing::TestParamInfo<LeadInShapeCase>& info) { return std::string(info.param.name); });

TEST(WirePathLeadInShapeNull, NoPolylineIsNoPath) { EXPECT_FALSE(IsWirePathWithLeadIn(nullptr)); }

}  // namespace
