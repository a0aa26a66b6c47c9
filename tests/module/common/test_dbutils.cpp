// Database, extended-data and selection utilities against a drawing built in the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/dbutils.h"
#include "drawing_fixture.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/strict.h"

namespace {

using namespace kvtest;

// One pick-box pixel is one drawing unit.
class DbUtilsTest : public DrawingTest {
protected:
    // The base set-up runs first because the settings below need its drawing. With VIEWSIZE at
    // 1000 and PICKBOX at 3, a pick reaches three drawing units, and the distances in the pick
    // tests rest on that. Many tests also expect PICKBOX to read 3 again at their end.
    void SetUp() override
    {
        DrawingTest::SetUp();
        // A fatal assertion in the base set-up leaves only that function, so this one must stop by
        // itself.
        if (HasFatalFailure()) return;
        std::string error;
        ASSERT_TRUE(cadhost::setSystemVariableFromText("VIEWSIZE", "1000", error)) << error;
        SetPickbox(3);
        // Takes away whatever the set-up printed, so that a test comparing the printed text sees
        // its own output alone.
        cadhost::takePrinted();
    }

    // Returns void because ASSERT_EQ needs that. A failure ends this helper, not the test that
    // called it.
    static void SetPickbox(short value)
    {
        resbuf rb{};
        rb.restype = RTSHORT;
        rb.resval.rint = value;
        ASSERT_EQ(acedSetVar("PICKBOX", &rb), RTNORM);
    }

    // EXPECT_EQ rather than ASSERT_EQ, which cannot be used in a function that returns a value. If
    // the read fails, the zeroed buffer is still read.
    static short Pickbox()
    {
        resbuf rb{};
        EXPECT_EQ(acedGetVar("PICKBOX", &rb), RTNORM);
        return rb.resval.rint;
    }

    AcDbObjectId AddLine(double x1, double y1, double x2, double y2)
    {
        return Add(new AcDbLine(AcGePoint3d(x1, y1, 0), AcGePoint3d(x2, y2, 0)));
    }

    AcDbObjectId AddCircle(double x, double y, double r)
    {
        return Add(new AcDbCircle(AcGePoint3d(x, y, 0), AcGeVector3d::kZAxis, r));
    }
};

// ---- guards ------------------------------------------------------------------------------------

TEST_F(DbUtilsTest, SysVarSaverSetsAndRestoresShortAndReal)
{
    // Gives FILLETRAD a known start value that differs from the 0.75 set below, so a missing
    // restore shows.
    resbuf radius{};
    radius.restype = RTREAL;
    radius.resval.rreal = 2.5;
    ASSERT_EQ(acedSetVar("FILLETRAD", &radius), RTNORM);
    {
        // The cast hands over a short, matching the RTSHORT that PICKBOX takes; the 0.75 on the
        // next line goes in as a double.
        CSysVarSaver box("PICKBOX", static_cast<short>(7));
        CSysVarSaver fillet("FILLETRAD", 0.75);
        EXPECT_EQ(Pickbox(), 7);
        resbuf now{};
        acedGetVar("FILLETRAD", &now);
        EXPECT_EQ(now.resval.rreal, 0.75);
    }
    EXPECT_EQ(Pickbox(), 3);
    resbuf after{};
    acedGetVar("FILLETRAD", &after);
    EXPECT_EQ(after.resval.rreal, 2.5);
}

// Each saver must keep the value it found when it was built, not the one the test began with.
// PICKBOX runs 3, 0, 9, then back to 0 and 3; an inner saver that restored 3 would fail at the
// middle check.
TEST_F(DbUtilsTest, NestedSaversUnwindInOrder)
{
    {
        CSysVarSaver outer("PICKBOX", static_cast<short>(0));
        {
            CSysVarSaver inner("PICKBOX", static_cast<short>(9));
            EXPECT_EQ(Pickbox(), 9);
        }
        EXPECT_EQ(Pickbox(), 0);
    }
    EXPECT_EQ(Pickbox(), 3);
}

// PICKBOX stands in for the other variables here: a saver that found nothing to save must not
// write a stray value on its way out.
TEST_F(DbUtilsTest, SysVarSaverOfUnknownVariableRestoresNothing)
{
    { CSysVarSaver unknown("NOSUCHVARIABLE", static_cast<short>(1)); }
    EXPECT_EQ(Pickbox(), 3);
}

TEST_F(DbUtilsTest, DocLockHoldsTheCurrentDocumentWhileItLives)
{
    // Compared with the depth found at the start, so the test does not depend on locks already
    // held.
    const int before = cadhost::lockDepth();
    {
        CDocLock lock;
        EXPECT_EQ(cadhost::lockDepth(), before + 1);
    }
    EXPECT_EQ(cadhost::lockDepth(), before);
}

TEST_F(DbUtilsTest, CurTransactionManagerIsTheCurrentDocuments)
{
    // Checked first because two null pointers would pass the comparison below.
    ASSERT_NE(CurTransactionManager(), nullptr);
    EXPECT_EQ(CurTransactionManager(), acDocManagerPtr()->curDocument()->transactionManager());
}

// ---- RefreshDisplay ----------------------------------------------------------------------------

TEST_F(DbUtilsTest, RefreshDisplayOnEmptyModelSpaceStillFlushesAndRedraws)
{
    // The host counters keep running, so each is read before the call and compared by difference.
    const long flushes = cadhost::flushGraphicsCount();
    const long redraws = cadhost::redrawCount();
    const long draws = cadhost::drawCount();
    RefreshDisplay();
    EXPECT_EQ(cadhost::flushGraphicsCount(), flushes + 1);
    EXPECT_EQ(cadhost::redrawCount(), redraws + 1);
    EXPECT_EQ(cadhost::drawCount(), draws);
    // The display refresh must leave no document lock behind.
    EXPECT_EQ(cadhost::lockDepth(), 0);
}

// With two lines in model space, one more draw shows that the walk ends after the first entity it
// could open. Opening that entity again afterwards also shows it was closed: one still open for
// write would refuse the read.
TEST_F(DbUtilsTest, RefreshDisplayTouchesOnlyTheFirstEntity)
{
    const AcDbObjectId first = AddLine(0, 0, 1, 0);
    AddLine(0, 1, 1, 1);
    const long draws = cadhost::drawCount();
    RefreshDisplay();
    EXPECT_EQ(cadhost::drawCount(), draws + 1);
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenObject(entity, first, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(entity->layerName(), "0");
    entity->close();
}

TEST_F(DbUtilsTest, RefreshDisplayPassesOverAnEntityThatDoesNotOpenForWrite)
{
    const AcDbObjectId first = AddLine(0, 0, 1, 0);
    AddLine(0, 1, 1, 1);
    // An object open for read refuses a write open, which forces the refresh past the first line.
    AcDbEntity* held = nullptr;
    ASSERT_EQ(acdbOpenObject(held, first, AcDb::kForRead), Acad::eOk);
    const long draws = cadhost::drawCount();
    const long redraws = cadhost::redrawCount();
    RefreshDisplay();
    held->close();
    EXPECT_EQ(cadhost::drawCount(), draws + 1);  // the second entity
    EXPECT_EQ(cadhost::redrawCount(), redraws + 1);
    cadhost::resetStrictFaults();  // the refused write open is one, on purpose
}

// ---- AppendToModelSpace ------------------------------------------------------------------------

TEST_F(DbUtilsTest, AppendToModelSpaceAppendsDrawsAndCloses)
{
    // Success is seen from four sides: the id is in model space, the entity was drawn once,
    // nothing stays open and nothing was printed. The raw pointer is not used after the call,
    // since the entity now belongs to the database.
    const long draws = cadhost::drawCount();
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(3, 4, 0));
    const AcDbObjectId id = AppendToModelSpace(line);
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(ModelSpaceIds(), std::vector<AcDbObjectId>{id});
    EXPECT_EQ(cadhost::drawCount(), draws + 1);
    EXPECT_EQ(cadhost::openObjectCount(), 0);
    EXPECT_EQ(cadhost::takePrinted(), "");
}

// Each half blocks a different open, and the two messages differ by one blank: a refused model
// space prints "\nfailed!", a refused block table "\n failed!". The text is taken after each call
// so the second check does not see the first message. The same line serves both calls because a
// failed append neither stores nor deletes it.
TEST_F(DbUtilsTest, AppendToModelSpaceFailuresPrintAndLeaveTheEntityToTheCaller)
{
    // Model space held open for read: it cannot open for write.
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    EXPECT_TRUE(AppendToModelSpace(line).isNull());
    space->close();
    EXPECT_EQ(cadhost::takePrinted(), "\nfailed!");

    // Block table held open for write: it cannot open for read.
    AcDbBlockTable* table = nullptr;
    ASSERT_EQ(db->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
    EXPECT_TRUE(AppendToModelSpace(line).isNull());
    table->close();
    EXPECT_EQ(cadhost::takePrinted(), "\n failed!");

    // The line never reached the database, so the test still owns it and must delete it.
    EXPECT_TRUE(line->isNewObject());
    delete line;
    EXPECT_TRUE(ModelSpaceIds().empty());
    cadhost::resetStrictFaults();  // the two refused opens
}

// ---- extended data -----------------------------------------------------------------------------

TEST_F(DbUtilsTest, NoExtendedData)
{
    const AcDbObjectId id = AddLine(0, 0, 1, 0);
    EXPECT_FALSE(HasXData(id, "WIRDIR"));
    // A non-null marker that is never dereferenced. It proves that null is written when the entity
    // opens but holds no data for the application.
    resbuf* list = reinterpret_cast<resbuf*>(0x1);
    EXPECT_FALSE(GetXData(id, "WIRDIR", &list));
    EXPECT_EQ(list, nullptr);
}

// Unlike an entity without data, an id that does not open leaves the output pointer alone. A
// caller that releases the list whatever the answer must therefore set the pointer beforehand.
TEST_F(DbUtilsTest, GetXDataOfAnIdThatDoesNotOpenLeavesThePlace)
{
    resbuf* sentinel = acutBuildList(RTSTR, "keep", 0);
    resbuf* list = sentinel;
    EXPECT_FALSE(GetXData(AcDbObjectId::kNull, "WIRDIR", &list));
    EXPECT_EQ(list, sentinel);
    EXPECT_FALSE(HasXData(AcDbObjectId::kNull, "WIRDIR"));
    acutRelRb(sentinel);
}

TEST_F(DbUtilsTest, SetXDataWithPrependWritesTheHeadAndKeepsTheCallersList)
{
    const AcDbObjectId id = AddLine(0, 0, 1, 0);
    // No 1001 item here: the prepend flag adds the application name in front. What is stored then
    // reads 1001 "WIRDIR", 1000 "1", 1040 2.5, which is the order checked further down.
    resbuf* data = acutBuildList(1000, "1", 1040, 2.5, 0);
    ASSERT_TRUE(SetXData(id, "WIRDIR", data, true));
    // The caller's list is intact and still starts where it did.
    EXPECT_EQ(data->restype, 1000);
    EXPECT_STREQ(data->resval.rstring, "1");
    ASSERT_NE(data->rbnext, nullptr);
    EXPECT_EQ(data->rbnext->restype, 1040);
    acutRelRb(data);

    EXPECT_TRUE(HasXData(id, "WIRDIR"));
    // A list handed out by GetXData belongs to the caller, who releases it, separately from the
    // one that was written.
    resbuf* read = nullptr;
    ASSERT_TRUE(GetXData(id, "WIRDIR", &read));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->restype, 1001);
    EXPECT_STREQ(read->resval.rstring, "WIRDIR");
    ASSERT_NE(read->rbnext, nullptr);
    EXPECT_EQ(read->rbnext->restype, 1000);
    EXPECT_STREQ(read->rbnext->resval.rstring, "1");
    ASSERT_NE(read->rbnext->rbnext, nullptr);
    EXPECT_EQ(read->rbnext->rbnext->resval.rreal, 2.5);
    acutRelRb(read);

    // The test never registers WIRDIR itself, so finding the name here shows that SetXData
    // registers the application.
    std::vector<CString> names;
    GetRegAppNames(names);
    EXPECT_NE(std::find(names.begin(), names.end(), CString("WIRDIR")), names.end());
}

TEST_F(DbUtilsTest, SetXDataWithoutPrependWritesTheListUnchanged)
{
    const AcDbObjectId id = AddLine(0, 0, 1, 0);
    // Without prepending, the list must bring its own 1001 item with the application name.
    resbuf* data = acutBuildList(1001, "WIROIL", 1070, 3, 0);
    // Counted after the list is built, so a difference can come only from the write.
    const long live = cadhost::liveResbufCount();
    ASSERT_TRUE(SetXData(id, "WIROIL", data, false));
    EXPECT_EQ(cadhost::liveResbufCount(), live);  // nothing added, nothing released
    EXPECT_EQ(data->restype, 1001);
    acutRelRb(data);

    resbuf* read = nullptr;
    ASSERT_TRUE(GetXData(id, "WIROIL", &read));
    ASSERT_NE(read->rbnext, nullptr);
    EXPECT_EQ(read->rbnext->restype, 1070);
    EXPECT_EQ(read->rbnext->resval.rint, 3);
    acutRelRb(read);
}

// Two ways to fail: a null id, and an entity held open for read. In both the added head must be
// released without taking the caller's items with it; an unchanged count of live items shows
// neither a leak nor a release too many.
TEST_F(DbUtilsTest, SetXDataThatCannotOpenReleasesTheAddedHead)
{
    const AcDbObjectId id = AddLine(0, 0, 1, 0);
    resbuf* data = acutBuildList(1000, "x", 0);
    const long live = cadhost::liveResbufCount();
    EXPECT_FALSE(SetXData(AcDbObjectId::kNull, "WIRDIR", data, true));
    EXPECT_EQ(cadhost::liveResbufCount(), live);

    AcDbEntity* held = nullptr;
    ASSERT_EQ(acdbOpenObject(held, id, AcDb::kForRead), Acad::eOk);
    EXPECT_FALSE(SetXData(id, "WIRDIR", data, true));
    held->close();
    EXPECT_EQ(cadhost::liveResbufCount(), live);
    // The single item still ends the list, so the failed calls left no link behind.
    EXPECT_EQ(data->rbnext, nullptr);
    acutRelRb(data);
    EXPECT_FALSE(HasXData(id, "WIRDIR"));
    cadhost::resetStrictFaults();  // the refused write open
}

TEST_F(DbUtilsTest, ApplicationItemAloneRemovesThatApplicationsData)
{
    const AcDbObjectId id = AddLine(0, 0, 1, 0);
    resbuf* dir = acutBuildList(1000, "0", 0);
    resbuf* oil = acutBuildList(1000, "oil", 0);
    ASSERT_TRUE(SetXData(id, "WIRDIR", dir, true));
    ASSERT_TRUE(SetXData(id, "WIROIL", oil, true));
    acutRelRb(dir);
    acutRelRb(oil);

    // With a null list the prepended 1001 item is all that gets written, and an application name
    // with nothing after it clears that application's data. WIROIL has its own section and stays.
    ASSERT_TRUE(SetXData(id, "WIRDIR", nullptr, true));
    EXPECT_FALSE(HasXData(id, "WIRDIR"));
    EXPECT_TRUE(HasXData(id, "WIROIL"));
}

TEST_F(DbUtilsTest, RegAppNamesClearTheVectorAndListEveryApplication)
{
    acdbRegApp("KX_ANG_OFFSET");
    acdbRegApp("WIR");
    // The old entry must vanish, since the function clears the vector before filling it. ACAD is
    // listed without being registered by the test, which makes the count 3.
    std::vector<CString> names = {"stale"};
    const int count = GetRegAppNames(names);
    ASSERT_EQ(count, 3);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], CString("ACAD"));
    EXPECT_EQ(names[1], CString("KX_ANG_OFFSET"));
    EXPECT_EQ(names[2], CString("WIR"));
}

// ---- extents and block names -------------------------------------------------------------------

void ExpectBox(const AcDbExtents& e, double x0, double y0, double x1, double y1)
{
    // Only x and y are compared; z is left out.
    EXPECT_NEAR(e.minPoint().x, x0, 1e-12);
    EXPECT_NEAR(e.minPoint().y, y0, 1e-12);
    EXPECT_NEAR(e.maxPoint().x, x1, 1e-12);
    EXPECT_NEAR(e.maxPoint().y, y1, 1e-12);
}

TEST_F(DbUtilsTest, EntityExtentsAreWrittenOverTheGivenBox)
{
    const AcDbObjectId circle = AddCircle(5, 5, 2);
    // Lies far from the circle on purpose. Adding to it would give a box starting at -100, while
    // replacing it gives the centre 5 plus and minus the radius 2, so 3 to 7.
    AcDbExtents extents(AcGePoint3d(-100, -100, 0), AcGePoint3d(-90, -90, 0));
    ASSERT_TRUE(GetEntityExtents(circle, extents));
    ExpectBox(extents, 3, 3, 7, 7);
}

TEST_F(DbUtilsTest, GroupExtentsAddEveryMemberAlsoOfInnerGroups)
{
    const AcDbObjectId line = AddLine(0, 0, 1, 1);
    const AcDbObjectId circle = AddCircle(10, 0, 1);
    const AcDbObjectId far = AddLine(-5, 20, -4, 21);

    auto* inner = new AcDbGroup("inner");
    AcDbObjectId innerId;
    ASSERT_EQ(db->addAcDbObject(innerId, inner), Acad::eOk);  // left open for write
    inner->append(far);
    inner->close();

    auto* outer = new AcDbGroup("outer");
    AcDbObjectId outerId;
    ASSERT_EQ(db->addAcDbObject(outerId, outer), Acad::eOk);
    outer->append(line);
    outer->append(circle);
    outer->append(innerId);
    outer->close();

    // The left edge -5 and the top 21 come from the line in the inner group, the bottom -1 and the
    // right edge 11 from the circle (0 - 1 and 10 + 1). Skipping the inner group would give 0, -1,
    // 11, 1.
    AcDbExtents extents;
    ASSERT_TRUE(GetEntityExtents(outerId, extents));
    ExpectBox(extents, -5, -1, 11, 21);

    auto* empty = new AcDbGroup("empty");
    AcDbObjectId emptyId;
    ASSERT_EQ(db->addAcDbObject(emptyId, empty), Acad::eOk);
    empty->close();
    // A group without members still answers true but leaves the box as given, so true alone does
    // not mean the box was measured.
    AcDbExtents given(AcGePoint3d(1, 2, 0), AcGePoint3d(3, 4, 0));
    EXPECT_TRUE(GetEntityExtents(emptyId, given));
    ExpectBox(given, 1, 2, 3, 4);
}

// Membership runs in circles: a holds itself and b, and b holds a. The walk has to remember the
// groups it has entered, or it would never end. From either start it meets the line and the
// circle, so both boxes are 0, -1 to 11, 1.
TEST_F(DbUtilsTest, GroupsThatHoldEachOtherAreWalkedOnce)
{
    const AcDbObjectId line = AddLine(0, 0, 1, 1);
    const AcDbObjectId circle = AddCircle(10, 0, 1);

    auto* a = new AcDbGroup("a");
    AcDbObjectId aId;
    ASSERT_EQ(db->addAcDbObject(aId, a), Acad::eOk);
    auto* b = new AcDbGroup("b");
    AcDbObjectId bId;
    ASSERT_EQ(db->addAcDbObject(bId, b), Acad::eOk);
    ASSERT_EQ(a->append(line), Acad::eOk);
    ASSERT_EQ(a->append(aId), Acad::eOk);  // a holds itself
    ASSERT_EQ(a->append(bId), Acad::eOk);
    ASSERT_EQ(b->append(circle), Acad::eOk);
    ASSERT_EQ(b->append(aId), Acad::eOk);  // and b holds a again
    // Both groups are open for write until here and must be closed before they can be opened for
    // reading.
    a->close();
    b->close();

    AcDbExtents fromA;
    ASSERT_TRUE(GetEntityExtents(aId, fromA));
    ExpectBox(fromA, 0, -1, 11, 1);
    AcDbExtents fromB;
    ASSERT_TRUE(GetEntityExtents(bId, fromB));
    ExpectBox(fromB, 0, -1, 11, 1);
}

// A layer opens but has no extents, and a null id does not open at all. Both answer false and
// leave the box empty.
TEST_F(DbUtilsTest, ExtentsOfSomethingElseAnswerFalse)
{
    AcDbExtents extents;
    EXPECT_FALSE(GetEntityExtents(db->layerZero(), extents));
    EXPECT_FALSE(GetEntityExtents(AcDbObjectId::kNull, extents));
    EXPECT_TRUE(extents.isEmpty());
}

TEST_F(DbUtilsTest, BlockRefNameIsTheNameOfItsBlock)
{
    AcDbBlockTable* table = nullptr;
    ASSERT_EQ(db->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
    auto* block = new AcDbBlockTableRecord();
    block->setName("-sangle");
    AcDbObjectId blockId;
    ASSERT_EQ(table->add(blockId, block), Acad::eOk);  // left open for write
    // Block and table are closed before the reference is made, so that the name lookup can open
    // the block.
    block->close();
    table->close();
    const AcDbObjectId ref = Add(new AcDbBlockReference(AcGePoint3d(1, 1, 0), blockId));

    CString name = "old";
    ASSERT_TRUE(GetBlockRefName(ref, name));
    EXPECT_EQ(name, CString("-sangle"));

    // A line is no block reference: the answer is false and the name given stays.
    CString untouched = "old";
    EXPECT_FALSE(GetBlockRefName(AddLine(0, 0, 1, 0), untouched));
    EXPECT_EQ(untouched, CString("old"));
}

// ---- picks -------------------------------------------------------------------------------------

TEST_F(DbUtilsTest, PickAtPointUsesTheCurrentPickbox)
{
    AddLine(2, -5, 2, 5);  // 2 units from the origin
    ads_name ss;
    EXPECT_EQ(PickAtPoint(AcGePoint3d(0, 0, 0), ss), 1);
    // A set exists only after a positive count, so it is freed here and not after the empty pick
    // below.
    acedSSFree(ss);
    // 4 units away is beyond a pick box of 3; no set is left behind.
    EXPECT_EQ(PickAtPoint(AcGePoint3d(-2, 0, 0), ss), 0);
}

struct GrowingCase {
    // Becomes the end of the test's name, so it must be unique in the table and made of letters
    // and digits.
    const char* name;
    std::vector<double> distances;  // vertical lines this far right of the pick point
    int expected;
};

class GrowingPickbox : public DbUtilsTest, public ::testing::WithParamInterface<GrowingCase> {};

TEST_P(GrowingPickbox, StopsAtTheSmallestBoxThatFindsAnything)
{
    const GrowingCase& c = GetParam();
    // Lines of 200 units make the horizontal distance the only one that counts.
    for (double d : c.distances) AddLine(d, -100, d, 100);
    ads_name ss;
    const int count = PickAtPointGrowingPickbox(AcGePoint3d(0, 0, 0), ss);
    EXPECT_EQ(count, c.expected);
    if (count > 0) acedSSFree(ss);
    // The growing search changes PICKBOX as it goes and must put it back, also when nothing was
    // found.
    EXPECT_EQ(Pickbox(), 3);
}

INSTANTIATE_TEST_SUITE_P(Table, GrowingPickbox,
                         ::testing::Values(GrowingCase{"AtThePoint", {0}, 1},
                                           GrowingCase{"FiveAway", {5}, 1},
                                           GrowingCase{"NearerOneOnly", {3, 7}, 1},
                                           GrowingCase{"TwoAtTheSameDistance", {6, -6}, 2},
                                           GrowingCase{"LastBoxIsTwenty", {20}, 1},
                                           GrowingCase{"BeyondTwenty", {21}, 0},
                                           GrowingCase{"Nothing", {}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DbUtilsTest, ZeroPickboxFindsOnlyWhatIsAtThePoint)
{
    // Large enough to reach both lines, so a pick that used the current setting would count 2.
    SetPickbox(10);
    AddLine(0, -1, 0, 1);
    AddLine(0.5, -1, 0.5, 1);
    ads_name ss;
    const int before = cadhost::liveSelectionSetCount();
    // The last argument decides who frees the set: with true the function has freed it on return
    // and only the count is of use, with false the caller gets a live set to free.
    EXPECT_EQ(PickAtPointZeroPickbox(AcGePoint3d(0, 0, 0), ss, true), 1);
    EXPECT_EQ(cadhost::liveSelectionSetCount(), before);
    EXPECT_EQ(PickAtPointZeroPickbox(AcGePoint3d(0, 0, 0), ss, false), 1);
    EXPECT_EQ(cadhost::liveSelectionSetCount(), before + 1);
    acedSSFree(ss);
    // Midway between the two lines, at 0.25 from each, nothing lies at the point itself.
    EXPECT_EQ(PickAtPointZeroPickbox(AcGePoint3d(0.25, 0, 0), ss, false), 0);
    EXPECT_EQ(Pickbox(), 10);
}

// ---- boxes -------------------------------------------------------------------------------------

TEST_F(DbUtilsTest, CrossingBoxAppendsInsideAndCrossingEntities)
{
    const AcDbObjectId inside = AddLine(2, 2, 3, 3);
    const AcDbObjectId crossing = AddLine(5, 5, 15, 5);
    AddLine(20, 20, 30, 30);
    const AcDbObjectId marker = AddCircle(50, 50, 1);
    // The marker shows that the found ids are appended. The answer 3 is therefore the size of the
    // whole vector, one old entry and two new, not the number found.
    std::vector<AcDbObjectId> ids = {marker};
    EXPECT_EQ(SelectCrossingBox(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 10, 0), ids), 3);
    EXPECT_EQ(ids, (std::vector<AcDbObjectId>{marker, inside, crossing}));
    // The corners may come in either order.
    std::vector<AcDbObjectId> swapped;
    EXPECT_EQ(SelectCrossingBox(AcGePoint3d(10, 10, 0), AcGePoint3d(0, 0, 0), swapped), 2);
}

TEST_F(DbUtilsTest, CrossingBoxWithNothingAnswersZero)
{
    AddLine(0, 0, 1, 1);
    std::vector<AcDbObjectId> ids = {AcDbObjectId::kNull};
    EXPECT_EQ(SelectCrossingBox(AcGePoint3d(100, 100, 0), AcGePoint3d(110, 110, 0), ids), 0);
    // Nothing found answers 0 although the vector still holds its old entry, so the answer is not
    // the vector's size in this case.
    EXPECT_EQ(ids.size(), 1u);
}

// The union box runs from 0,0 to 10,10. The bottom line reaches its lower edge and the top line
// its upper one, while the circle spans 4 to 6 and reaches none. The circle already in the result
// takes no part in the box but does count in the answer of 3.
TEST_F(DbUtilsTest, BoundaryEntitiesAreThoseReachingAnEdgeOfTheUnion)
{
    const AcDbObjectId bottom = AddLine(0, 0, 10, 0);
    const AcDbObjectId middle = AddCircle(5, 5, 1);
    const AcDbObjectId top = AddLine(1, 10, 9, 10);
    const AcDbObjectId previous = AddCircle(50, 50, 1);
    std::vector<AcDbObjectId> result = {previous};
    AcDbExtents box;
    EXPECT_EQ(SelectBoundaryEntities({bottom, middle, top}, result, box), 3);
    EXPECT_EQ(result, (std::vector<AcDbObjectId>{previous, bottom, top}));
    ExpectBox(box, 0, 0, 10, 10);
}

TEST_F(DbUtilsTest, BoundaryOfOneEntityIsThatEntity)
{
    const AcDbObjectId circle = AddCircle(5, 5, 1);
    std::vector<AcDbObjectId> result;
    AcDbExtents box;
    // A lone entity reaches all four edges of its own box, yet is added once.
    EXPECT_EQ(SelectBoundaryEntities({circle}, result, box), 1);
    // No input answers 0 even though the result already holds an entry, and adds nothing.
    EXPECT_EQ(SelectBoundaryEntities({}, result, box), 0);
    EXPECT_EQ(result.size(), 1u);
}

struct BoxCase {
    const char* name;
    AcGePoint3d point;
    // Two corners, lower left first, make a box. The cases with none and with three show that
    // other counts set no limit.
    std::vector<AcGePoint3d> corners;
    bool expected;
};

// Needs no drawing, because the check works on bare points.
class PointInBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(PointInBox, AllowsAThousandthOfSlack)
{
    const BoxCase& c = GetParam();
    EXPECT_EQ(IsPointInBox(c.point, c.corners), c.expected);
}

// The width of 10 and height of 5 differ, so mixing up the axes would show in the cases near the
// edges.
const std::vector<AcGePoint3d> kBox = {AcGePoint3d(0, 0, 0), AcGePoint3d(10, 5, 0)};

// The slack cases sit 0.0001 on either side of 0.001: -0.0009 is still in, -0.0011 is out. With
// swapped corners x would have to be at least about 10 and at most about 0, which no point meets.
INSTANTIATE_TEST_SUITE_P(
    Table, PointInBox,
    ::testing::Values(BoxCase{"NoCorners", AcGePoint3d(1e9, 1e9, 0), {}, true},
                      BoxCase{"ThreeCorners", AcGePoint3d(1e9, 1e9, 0), {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}, true},
                      BoxCase{"Inside", AcGePoint3d(5, 2, 0), kBox, true},
                      BoxCase{"JustLeftWithinSlack", AcGePoint3d(-0.0009, 2, 0), kBox, true},
                      BoxCase{"LeftBeyondSlack", AcGePoint3d(-0.0011, 2, 0), kBox, false},
                      BoxCase{"RightWithinSlack", AcGePoint3d(10.0009, 2, 0), kBox, true},
                      BoxCase{"AboveBeyondSlack", AcGePoint3d(5, 5.0011, 0), kBox, false},
                      BoxCase{"BelowBeyondSlack", AcGePoint3d(5, -0.0011, 0), kBox, false},
                      BoxCase{"ZIgnored", AcGePoint3d(5, 2, 99), kBox, true},
                      // The corners are taken as given: swapped corners hold no point.
                      BoxCase{"SwappedCorners", AcGePoint3d(5, 2, 0), {kBox[1], kBox[0]}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
