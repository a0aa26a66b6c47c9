// Object slots and the handle table of a database that holds many objects: ids and entity names
// are told from any other value, database order and handle look-ups hold across the slot blocks.
#include <cstdint>
#include <vector>

#include "db_fixture.h"

namespace {

std::int64_t nameValue(const AcDbObjectId& id) {
    return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(id.stub()));
}

// Ids made from a name value, as acdbGetObjectId would have to take them.
bool nameIsTaken(std::int64_t value) {
    const ads_name name = {value, 0};
    AcDbObjectId id;
    return acdbGetObjectId(id, name) == Acad::eOk;
}

class ManyObjects : public DbTest {
protected:
    // Enough lines to fill several slot blocks.
    static constexpr int kCount = 20000;
    void SetUp() override {
        DbTest::SetUp();
        for (int i = 0; i < kCount; ++i) ids.push_back(addLine(i, 0, i, 1));
    }
    std::vector<AcDbObjectId> ids;
};

TEST_F(ManyObjects, DatabaseOrderIsTheOrderAddedAndEveryHandleFindsItsObject) {
    const std::vector<AcDbObjectId> all = db->objectIds();
    ASSERT_GE(all.size(), ids.size());
    const std::vector<AcDbObjectId> tail(all.end() - static_cast<std::ptrdiff_t>(ids.size()), all.end());
    EXPECT_EQ(tail, ids);
    for (const AcDbObjectId& id : ids) {
        AcDbObjectId found;
        ASSERT_EQ(db->getAcDbObjectId(found, false, id.handle()), Acad::eOk);
        ASSERT_EQ(found, id);
    }
    EXPECT_EQ(db->handseed().value(), ids.back().handle().value() + 1);
}

TEST_F(ManyObjects, OnlyTheStartOfATakenSlotIsAnEntityName) {
    for (const AcDbObjectId& id : {ids.front(), ids[kCount / 2], ids.back()}) {
        EXPECT_TRUE(nameIsTaken(nameValue(id)));
        // Inside a slot, or between two: no slot.
        EXPECT_FALSE(nameIsTaken(nameValue(id) + 8));
        EXPECT_FALSE(nameIsTaken(nameValue(id) - 1));
    }
    // Just past the last slot taken: room for the next one, not a slot yet.
    const std::int64_t step = nameValue(ids.back()) - nameValue(ids[kCount - 2]);
    EXPECT_FALSE(nameIsTaken(nameValue(ids.back()) + step));
    EXPECT_FALSE(nameIsTaken(1));
    EXPECT_FALSE(nameIsTaken(-1));
    EXPECT_FALSE(nameIsTaken(INT64_MAX));
}

TEST_F(ManyObjects, SlotsOfADeletedDatabaseAreNoSlotsWhileOthersLive) {
    std::vector<AcDbObjectId> gone;
    {
        AcDbDatabase other;
        for (int i = 0; i < 5000; ++i) {
            auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
            gone.push_back(kvtest::AddToModelSpace(&other, line));
        }
        EXPECT_TRUE(gone.back().isValid());
    }
    for (const AcDbObjectId& id : {gone.front(), gone.back()}) {
        EXPECT_FALSE(id.isValid());
        EXPECT_EQ(id.database(), nullptr);
        EXPECT_FALSE(nameIsTaken(nameValue(id)));
    }
    // The databases that stay are untouched.
    EXPECT_TRUE(ids.front().isValid());
    EXPECT_TRUE(ids.back().isValid());
    EXPECT_EQ(ids.back().database(), db.get());
}

TEST_F(ManyObjects, HandlesFarAboveTheOthersAreKeptAndMoved) {
    // A handle far above every other, then one just above: both found, the seed above both.
    struct Case {
        std::uint64_t handle;
    } cases[] = {{0x7FFFFFFF00ull}, {ids.back().handle().value() + 5}, {0xFFFFFFFFFFFFFFF0ull}};
    for (const Case& c : cases) {
        auto* line = new AcDbLine;
        AcDbObjectId id;
        ASSERT_EQ(db->addAcDbObjectWithHandle(id, line, AcDbHandle(c.handle)), Acad::eOk);
        line->close();
        AcDbObjectId found;
        EXPECT_EQ(db->getAcDbObjectId(found, false, AcDbHandle(c.handle)), Acad::eOk);
        EXPECT_EQ(found, id);
        auto* again = new AcDbLine;
        EXPECT_EQ(db->addAcDbObjectWithHandle(found, again, AcDbHandle(c.handle)), Acad::eHandleInUse);
        delete again;
    }
    EXPECT_EQ(db->handseed().value(), 0xFFFFFFFFFFFFFFF1ull);

    // setHandle moves an object between near and far handles; the old handle is free again.
    const AcDbObjectId moved = ids[7];
    const AcDbHandle before = moved.handle();
    ASSERT_EQ(db->setHandle(moved, AcDbHandle(0x123456789Aull)), Acad::eOk);
    AcDbObjectId found;
    EXPECT_EQ(db->getAcDbObjectId(found, false, before), Acad::eUnknownHandle);
    EXPECT_EQ(db->getAcDbObjectId(found, false, AcDbHandle(0x123456789Aull)), Acad::eOk);
    EXPECT_EQ(found, moved);
    EXPECT_EQ(db->setHandle(ids[8], AcDbHandle(0x123456789Aull)), Acad::eHandleInUse);
    ASSERT_EQ(db->setHandle(moved, before), Acad::eOk);
    EXPECT_EQ(db->getAcDbObjectId(found, false, AcDbHandle(0x123456789Aull)), Acad::eUnknownHandle);
    EXPECT_EQ(db->getAcDbObjectId(found, false, before), Acad::eOk);
    EXPECT_EQ(found, moved);
}

TEST(DatabaseLoading, ObjectsWithoutAHandleGetThemInDatabaseOrderAboveTheFilesHighest) {
    AcDbDatabase loading(false);
    AcDbObjectId model = loading.modelSpaceId();
    std::vector<AcDbObjectId> waiting, kept;
    for (int i = 0; i < 10000; ++i) {
        auto* line = new AcDbLine;
        AcDbObjectId id;
        if (i % 2 == 0) {
            ASSERT_EQ(loading.addAcDbObjectWithHandle(id, line, AcDbHandle(0x100 + i)), Acad::eOk);
            kept.push_back(id);
        } else {
            ASSERT_EQ(loading.addAcDbObject(id, line), Acad::eOk);
            waiting.push_back(id);
        }
        line->close();
    }
    const std::uint64_t highest = 0x100 + 9998;
    // The defaults were added first, so they come first; the lines follow in the order added.
    EXPECT_GT(model.handle().value(), highest);
    std::uint64_t previous = model.handle().value();
    for (const AcDbObjectId& id : waiting) {
        EXPECT_GT(id.handle().value(), previous);
        previous = id.handle().value();
    }
    EXPECT_EQ(loading.handseed().value(), previous + 1);
    for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i].handle().value(), 0x100 + 2 * i);
}

}  // namespace
