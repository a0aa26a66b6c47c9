// The open and close rules, the typed open, ownership and the strict host's counting.
#include "db_fixture.h"

namespace {

// Checks which opens of an object are allowed while others are held, what a refused call leaves
// behind, and who owns an object before and after it is added. The table test tries one second
// open per OpenCase, and the DbTest cases cover erasing, typed opens, changes of mode, objects
// left open and ownership. They share the fixture's way of counting strict faults: expectFaults
// compares the count and starts it afresh, so its calls must follow directly on the steps they
// count.
struct OpenCase {
    const char* name;
    // No row sets this together with writerFirst, because the write open would then be refused and
    // the setup would fail.
    int readersFirst;   // read opens held before the attempt
    bool writerFirst;   // a write open held before the attempt
    AcDb::OpenMode mode;
    Acad::ErrorStatus expected;
    int faults;         // strict faults the refusal counts
};

// WithParamInterface adds only the parameter, as DbTest already brings the test base;
// TestWithParam would bring a second one.
class OpenRules : public DbTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenRules, SecondOpenFollowsTheTable) {
    const OpenCase& c = GetParam();
    const AcDbObjectId id = addLine(0, 0, 1, 0);
    std::vector<AcDbObject*> held;
    for (int i = 0; i < c.readersFirst; ++i) {
        AcDbObject* obj = nullptr;
        ASSERT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForRead), Acad::eOk);
        held.push_back(obj);
    }
    if (c.writerFirst) {
        AcDbObject* obj = nullptr;
        ASSERT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForWrite), Acad::eOk);
        held.push_back(obj);
    }
    AcDbObject* second = nullptr;
    EXPECT_EQ(acdbOpenAcDbObject(second, id, c.mode), c.expected);
    if (c.expected == Acad::eOk) {
        // With nothing held there is no pointer to compare, so the value is compared with itself
        // and passes.
        EXPECT_EQ(second, held.empty() ? second : held.front());  // one object, one pointer
        EXPECT_EQ(second->close(), Acad::eOk);
    } else {
        EXPECT_EQ(second, nullptr);
    }
    // A refused open costs the faults of its row and leaves the earlier opens intact, so each must
    // still close with eOk.
    expectFaults(c.faults);
    for (AcDbObject* obj : held) EXPECT_EQ(obj->close(), Acad::eOk);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenRules,
    ::testing::Values(OpenCase{"ReadWhileRead", 1, false, AcDb::kForRead, Acad::eOk, 0},
                      OpenCase{"ReadWhileTwoReads", 2, false, AcDb::kForRead, Acad::eOk, 0},
                      OpenCase{"WriteWhileRead", 1, false, AcDb::kForWrite, Acad::eWasOpenedForRead, 1},
                      OpenCase{"ReadWhileWrite", 0, true, AcDb::kForRead, Acad::eWasOpenedForWrite, 1},
                      OpenCase{"WriteWhileWrite", 0, true, AcDb::kForWrite, Acad::eWasOpenedForWrite, 1},
                      OpenCase{"WriteWhenClosed", 0, false, AcDb::kForWrite, Acad::eOk, 0}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

TEST_F(DbTest, NullIdAndErasedObjectsAreRefused) {
    AcDbObject* obj = nullptr;
    EXPECT_EQ(acdbOpenAcDbObject(obj, AcDbObjectId::kNull, AcDb::kForRead), Acad::eNullObjectId);

    const AcDbObjectId id = addLine(0, 0, 1, 0);
    ASSERT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(obj->erase(), Acad::eOk);
    EXPECT_EQ(obj->erase(), Acad::eWasErased);
    obj->close();
    EXPECT_TRUE(id.isErased());
    // obj still has its old pointer here; the refusal sets it to null.
    EXPECT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForRead), Acad::eWasErased);
    EXPECT_EQ(obj, nullptr);
    // With openErased the object opens and can be brought back.
    ASSERT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForWrite, true), Acad::eOk);
    EXPECT_EQ(obj->erase(false), Acad::eOk);
    EXPECT_EQ(obj->erase(false), Acad::eWasNotErased);
    obj->close();
    EXPECT_FALSE(id.isErased());
}

TEST_F(DbTest, WrongClassAnswers46AndClosesTheObjectAgain) {
    const AcDbObjectId id = addLine(0, 0, 1, 0);
    AcDbCircle* circle = nullptr;
    EXPECT_EQ(acdbOpenObject(circle, id, AcDb::kForWrite), Acad::eNotThatKindOfClass);
    EXPECT_EQ(static_cast<int>(Acad::eNotThatKindOfClass), 46);
    EXPECT_EQ(circle, nullptr);
    // The caller gets no pointer to close, so the typed open must close the object itself when the
    // class does not match.
    EXPECT_EQ(cadhost::openObjectCount(), 0);
    // Closed again: a write open now succeeds.
    AcDbLine* line = nullptr;
    ASSERT_EQ(acdbOpenObject(line, id, AcDb::kForWrite), Acad::eOk);
    // A line is a curve, so the class would pass and the refusal comes from the write open still
    // held. It counts the one fault below; the wrong class counted none.
    AcDbCurve* curve = nullptr;
    EXPECT_EQ(acdbOpenObject(curve, id, AcDb::kForRead), Acad::eWasOpenedForWrite);  // base class, still open
    expectFaults(1);
    line->close();
    AcDbEntity* ent = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(ent, id, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(ent->isKindOf(AcDbCurve::desc()));
    EXPECT_STREQ(ent->isA()->dxfName(), "LINE");
    ent->close();
    // A symbol table record is no entity.
    EXPECT_EQ(acdbOpenAcDbEntity(ent, db->layerZero(), AcDb::kForRead), Acad::eNotThatKindOfClass);
}

TEST_F(DbTest, UpgradeAndDowngradeFollowTheReaders) {
    const AcDbObjectId id = addLine(0, 0, 1, 0);
    AcDbObject *a = nullptr, *b = nullptr;
    ASSERT_EQ(acdbOpenAcDbObject(a, id, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(acdbOpenAcDbObject(b, id, AcDb::kForRead), Acad::eOk);
    // a and b are two read opens of one object, and an upgrade needs a sole reader, so it succeeds
    // once b is closed.
    EXPECT_EQ(a->upgradeOpen(), Acad::eHadMultipleReaders);
    b->close();
    EXPECT_FALSE(a->isWriteEnabled());
    EXPECT_EQ(a->upgradeOpen(), Acad::eOk);
    EXPECT_TRUE(a->isWriteEnabled());
    // Downgrading keeps the object open for read, so the single close at the end is enough.
    EXPECT_EQ(a->downgradeOpen(), Acad::eOk);
    EXPECT_TRUE(a->isReadEnabled());
    EXPECT_FALSE(a->isWriteEnabled());
    EXPECT_EQ(a->downgradeOpen(), Acad::eWasNotOpenedForWrite);
    a->close();
}

TEST_F(DbTest, ObjectsLeftOpenAreCountedAndReported) {
    const AcDbObjectId line = addLine(0, 0, 1, 0);
    AcDbObject *r1 = nullptr, *r2 = nullptr, *w = nullptr;
    ASSERT_EQ(acdbOpenAcDbObject(r1, line, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(acdbOpenAcDbObject(r2, line, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(acdbOpenAcDbObject(w, db->layerZero(), AcDb::kForWrite), Acad::eOk);
    // Counts objects, not opens: the line with two readers and the layer make 2.
    EXPECT_EQ(cadhost::openObjectCount(), 2);
    const auto open = cadhost::openObjects();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].className, "AcDbLayerTableRecord");  // database order: the defaults come first
    EXPECT_EQ(open[0].mode, AcDb::kForWrite);
    EXPECT_EQ(open[1].className, "AcDbLine");
    EXPECT_EQ(open[1].handle, line.handle());
    EXPECT_EQ(open[1].readers, 2);

    // One fault for each open object, not for each open: the line's two readers appear as "(2
    // times)" in its single entry.
    EXPECT_EQ(cadhost::reportOpenObjects("after the call"), 2);
    const std::string log = cadhost::strictFaultLog();
    EXPECT_NE(log.find("after the call: AcDbLine " + line.handle().toString() + " left open for read (2 times)"),
              std::string::npos)
        << log;
    expectFaults(2);
    r1->close();
    r2->close();
    w->close();
    EXPECT_EQ(cadhost::openObjectCount(), 0);
}

TEST_F(DbTest, ClosingTooOftenAndChangingAClosedObjectAreFaults) {
    const AcDbObjectId id = addLine(0, 0, 1, 0);
    AcDbLine* line = nullptr;
    ASSERT_EQ(acdbOpenObject(line, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(line->close(), Acad::eOk);
    // The database keeps the object after close, so the pointer can still be used here, but each
    // misuse counts a fault.
    EXPECT_EQ(line->close(), Acad::eInvalidOpenState);
    expectFaults(1);
    line->startPoint();                       // read after close
    line->setEndPoint(AcGePoint3d(2, 0, 0));  // change after close
    // Two and not three: the count started again after the surplus close.
    expectFaults(2);
    ASSERT_EQ(acdbOpenObject(line, id, AcDb::kForRead), Acad::eOk);
    line->setEndPoint(AcGePoint3d(3, 0, 0));  // change while open for read
    expectFaults(1);
    line->close();
}

TEST_F(DbTest, ObjectsOutsideTheDatabaseAreTheCallersAndNeverOpen) {
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    EXPECT_TRUE(line->isNewObject());
    // An object outside a database can be written without being opened, and close does not give it
    // away, so the test deletes it.
    EXPECT_TRUE(line->isWriteEnabled());
    EXPECT_EQ(line->close(), Acad::eOk);  // no-op: still the caller's
    EXPECT_EQ(line->setStartPoint(AcGePoint3d(5, 0, 0)), Acad::eOk);
    EXPECT_EQ(line->erase(), Acad::eNotInDatabase);
    EXPECT_TRUE(line->objectId().isNull());
    EXPECT_EQ(line->database(), nullptr);
    delete line;
}

TEST_F(DbTest, AppendedEntitiesBelongToTheDatabase) {
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    const AcDbObjectId id = add(line);
    EXPECT_EQ(line->database(), db.get());
    EXPECT_EQ(line->ownerId(), db->modelSpaceId());
    EXPECT_EQ(id.database(), db.get());
    EXPECT_EQ(id.objectClass(), AcDbLine::desc());
    // Appending it again, to any record, is refused.
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, db->paperSpaceId(), AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(space->appendAcDbEntity(line), Acad::eAlreadyInDb);
    space->close();
    // Deleting a database object is a fault; the slot survives without it.
    delete line;
    expectFaults(1);
    // The id outlives the object, turns invalid and can no longer be opened.
    EXPECT_FALSE(id.isValid());
    AcDbObject* obj = nullptr;
    EXPECT_NE(acdbOpenAcDbObject(obj, id, AcDb::kForRead), Acad::eOk);
}

TEST_F(DbTest, AppendNeedsTheRecordOpenForWrite) {
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    auto* line = new AcDbLine;
    // The record refuses before taking the line, which stays the caller's and is deleted below.
    EXPECT_EQ(space->appendAcDbEntity(line), Acad::eNotOpenForWrite);
    expectFaults(1);
    EXPECT_TRUE(line->isNewObject());
    space->close();
    delete line;
}

TEST_F(DbTest, DefaultObjectsCannotBeErased) {
    // One of each kind: a layer, a block record, a linetype and a table. Opening them for write is
    // allowed; erasing is refused.
    for (AcDbObjectId id : {db->layerZero(), db->modelSpaceId(), db->continuousLinetype(), db->blockTableId()}) {
        AcDbObject* obj = nullptr;
        ASSERT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForWrite), Acad::eOk);
        EXPECT_EQ(obj->erase(), Acad::eNotApplicable) << obj->isA()->name();
        obj->close();
    }
}

TEST_F(DbTest, DatabaseOrderListsEveryObjectOnce) {
    const AcDbObjectId a = addLine(0, 0, 1, 0);
    const AcDbObjectId b = addLine(1, 0, 2, 0);
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenAcDbObject(obj, a, AcDb::kForWrite), Acad::eOk);
    obj->erase();
    obj->close();
    const auto live = db->objectIds();
    const auto all = db->objectIds(true);
    // a is the only erased object, so the two lists differ by one. It keeps its place, so the full
    // list ends with a, then b.
    EXPECT_EQ(all.size(), live.size() + 1);
    EXPECT_EQ(all.back(), b);
    EXPECT_EQ(all[all.size() - 2], a);
    EXPECT_EQ(std::find(live.begin(), live.end(), a), live.end());
}

}  // namespace
