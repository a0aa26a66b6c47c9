// The corner-rounded path record and the "-sangle" marker test.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "host/database.h"
#include "host/dbentity.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "wirecut/cornerparams.h"

namespace {

using namespace kvtest;

// Fills raw memory with a nonzero pattern before constructing, so a member the constructor skipped
// shows that pattern instead of passing on memory that happened to be zero.
TEST(PStrParams, EveryNumberStartsAtZeroAndEveryStringEmptyEvenInDirtyMemory)
{
    alignas(CPStrParams) unsigned char storage[sizeof(CPStrParams)];
    std::memset(storage, 0xA5, sizeof storage);
    // Without parentheses after the type this is default initialization, so the constructor itself
    // must clear the numbers; an empty pair could make the language zero them first and hide a
    // gap.
    auto* p = new (storage) CPStrParams;
    for (double v : {p->convexLimit, p->convexRadius, p->concaveLimit, p->concaveRadius, p->acuteAngle,
                     p->acutePush, p->arcRadiusThreshold, p->reliefSize1, p->reliefSize2, p->shortSideFactor,
                     p->reliefSize3, p->maxThreadingDistance, p->minEntrySide, p->relocateCount,
                     p->relocateMode, p->minEntryArcRadius, p->tangencyTolerance})
        EXPECT_EQ(v, 0.0);
    EXPECT_EQ(p->reliefMode, 0);
    for (const CString* s : {&p->eraseSource, &p->layer, &p->lineCornerMode, &p->leadInJoints})
        EXPECT_EQ(s->GetLength(), 0);
    // An object placed in a local buffer is not destroyed with it, so the destructor is called by
    // hand to release the strings.
    p->~CPStrParams();
}

// The values 2, 3, CUT and 7 are set before SetDefaults and differ from the constructor's zeros
// and empty strings, so a reset of a required position would be noticed.
TEST(PStrParams, DefaultsFillTheOptionalPositionsAndLeaveTheRequiredOnes)
{
    CPStrParams p;
    p.convexRadius = 2.0;
    p.reliefMode = 3;
    p.layer = "CUT";
    p.reliefSize1 = 7.0;
    p.SetDefaults();
    EXPECT_EQ(p.lineCornerMode, CString("A"));
    EXPECT_EQ(p.leadInJoints, CString("Y"));
    EXPECT_EQ(p.shortSideFactor, 0.4);
    EXPECT_EQ(p.tangencyTolerance, 0.5);
    EXPECT_EQ(p.reliefSize3, 0.0);
    EXPECT_EQ(p.maxThreadingDistance, 0.0);
    EXPECT_EQ(p.minEntrySide, 0.5);
    EXPECT_EQ(p.relocateCount, 0.0);
    EXPECT_EQ(p.relocateMode, 0.0);
    EXPECT_EQ(p.minEntryArcRadius, 0.5);
    // What a reader took from the required positions stays.
    EXPECT_EQ(p.convexRadius, 2.0);
    EXPECT_EQ(p.reliefMode, 3);
    EXPECT_EQ(p.layer, CString("CUT"));
    EXPECT_EQ(p.reliefSize1, 7.0);
    // Not set above, so this zero is still the constructor's: SetDefaults gives this required
    // position no other value.
    EXPECT_EQ(p.arcRadiusThreshold, 0.0);

    // Defaults put back what an earlier reading changed.
    p.relocateCount = 9.0;
    p.lineCornerMode = "P";
    p.SetDefaults();
    EXPECT_EQ(p.relocateCount, 0.0);
    EXPECT_EQ(p.lineCornerMode, CString("A"));
}

// The copy is taken after SetDefaults, so b must carry the Y over, while a text and a number
// changed in b afterwards must leave a with L1 and 0.
TEST(PStrParams, CopiesAreIndependent)
{
    CPStrParams a;
    a.SetDefaults();
    a.layer = "L1";
    CPStrParams b = a;
    b.layer = "L2";
    b.convexRadius = 4.0;
    EXPECT_EQ(a.layer, CString("L1"));
    EXPECT_EQ(a.convexRadius, 0.0);
    EXPECT_EQ(b.leadInJoints, CString("Y"));
}

// One pick-box pixel is one drawing unit. The markers are blocks of one circle of radius 0.5
// about their base point, so a reference's nearest stroke is 0.5 closer than its insertion.
class BlockAtPointTest : public DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the setup would go on after a failure.
        if (HasFatalFailure()) return;
        std::string error;
        ASSERT_TRUE(cadhost::setSystemVariableFromText("VIEWSIZE", "1000", error)) << error;
        SetPickbox(1);
    }

    // PICKBOX is a short integer, so the buffer is typed RTSHORT. The assertion returns only from
    // this helper; the caller runs on after a failure.
    static void SetPickbox(short value)
    {
        resbuf rb{};
        rb.restype = RTSHORT;
        rb.resval.rint = value;
        ASSERT_EQ(acedSetVar("PICKBOX", &rb), RTNORM);
    }

    // Defines a block without placing it; Insert places it. Table add and entity append hand the
    // new objects to the database, so they are closed here and not deleted. The record joins the
    // table before it receives its circle.
    AcDbObjectId MakeBlock(const char* name)
    {
        AcDbBlockTable* table = nullptr;
        EXPECT_EQ(db->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
        auto* block = new AcDbBlockTableRecord();
        block->setName(name);
        AcDbObjectId blockId;
        EXPECT_EQ(table->add(blockId, block), Acad::eOk);
        table->close();
        auto* circle = new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 0.5);
        AcDbObjectId circleId;
        EXPECT_EQ(block->appendAcDbEntity(circleId, circle), Acad::eOk);
        circle->close();
        block->close();
        return blockId;
    }

    AcDbObjectId Insert(AcDbObjectId blockId, double x, double y)
    {
        return Add(new AcDbBlockReference(AcGePoint3d(x, y, 0), blockId));
    }

    // The square (0,0)-(10,10), whose corner (10,10) the tests probe.
    void AddContour() { AddPolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}); }

    const AcGePoint3d corner{10.0, 10.0, 0.0};
};

// Live selection sets are counted before and after, so a set left unreleased on the matching,
// mismatching or null-name path changes the count.
TEST_F(BlockAtPointTest, MarkerAtTheCornerIsFoundByItsExactName)
{
    Insert(MakeBlock("-sangle"), 10, 10);
    const int sets = cadhost::liveSelectionSetCount();
    EXPECT_TRUE(IsBlockAtPoint("-sangle", corner));
    EXPECT_EQ(cadhost::liveSelectionSetCount(), sets);
    // Names compare byte for byte.
    EXPECT_FALSE(IsBlockAtPoint("-SANGLE", corner));
    EXPECT_FALSE(IsBlockAtPoint("-sangl", corner));
    EXPECT_FALSE(IsBlockAtPoint("-sangle ", corner));
    EXPECT_FALSE(IsBlockAtPoint(nullptr, corner));
    EXPECT_EQ(cadhost::liveSelectionSetCount(), sets);
}

TEST_F(BlockAtPointTest, UpperCaseBlockIsNoMarker)
{
    Insert(MakeBlock("-SANGLE"), 10, 10);
    EXPECT_FALSE(IsBlockAtPoint("-sangle", corner));
    EXPECT_TRUE(IsBlockAtPoint("-SANGLE", corner));
}

TEST_F(BlockAtPointTest, MarkerAmongOtherEntitiesUnderThePickBox)
{
    AddContour();
    Add(new AcDbLine(AcGePoint3d(9, 10.2, 0), AcGePoint3d(12, 10.2, 0)));
    Insert(MakeBlock("-sangle"), 10, 10);
    const int sets = cadhost::liveSelectionSetCount();
    EXPECT_TRUE(IsBlockAtPoint("-sangle", corner));
    EXPECT_EQ(cadhost::liveSelectionSetCount(), sets);
    // The other corners of the contour are not marked, whatever lies on them.
    EXPECT_FALSE(IsBlockAtPoint("-sangle", AcGePoint3d(0, 10, 0)));
    EXPECT_FALSE(IsBlockAtPoint("-sangle", AcGePoint3d(10, 0, 0)));
}

TEST_F(BlockAtPointTest, OtherBlocksAndNothingAtAllAreNoMarker)
{
    EXPECT_FALSE(IsBlockAtPoint("-sangle", corner));
    AddContour();
    EXPECT_FALSE(IsBlockAtPoint("-sangle", corner));
    Insert(MakeBlock("other"), 10, 10);
    MakeBlock("-sangle");  // defined but not placed
    EXPECT_FALSE(IsBlockAtPoint("-sangle", corner));
}

struct PickboxCase {
    const char* name;
    short pickbox;
    double offset;  // insertion point this far right of the corner
    bool found;
};

class BlockAtPointPickbox : public BlockAtPointTest, public ::testing::WithParamInterface<PickboxCase> {};

TEST_P(BlockAtPointPickbox, TheMarkerCountsWhileItsCircleIsInThePickBox)
{
    const PickboxCase& c = GetParam();
    AddContour();
    Insert(MakeBlock("-sangle"), 10 + c.offset, 10);
    SetPickbox(c.pickbox);
    EXPECT_EQ(IsBlockAtPoint("-sangle", corner), c.found);
}

// The circle's nearest point is offset - 0.5 from the corner.
INSTANTIATE_TEST_SUITE_P(Table, BlockAtPointPickbox,
                         ::testing::Values(PickboxCase{"ZeroBoxOnTheCorner", 0, 0.0, true},
                                           PickboxCase{"ZeroBoxALittleAway", 0, 0.1, false},
                                           PickboxCase{"ZeroBoxCircleThroughTheCorner", 0, 0.5, true},
                                           PickboxCase{"BoxOneALittleAway", 1, 1.0, true},
                                           PickboxCase{"BoxOneTooFar", 1, 2.0, false},
                                           PickboxCase{"WiderBoxReachesIt", 2, 2.0, true},
                                           PickboxCase{"WiderBoxStillTooFar", 2, 3.0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
