// Handles (kept from files, new ones above the highest, hexadecimal form) and entity names.
#include "db_fixture.h"

namespace {

// Checks handles as text and as numbers, how a database hands them out, and how object ids turn
// into entity names and back. The DbTest cases work on the fixture's database, while the loading
// cases build one with AcDbDatabase(false), where objects wait without handles until one is asked
// for, so handles from a file must be set before the first question. The last test changes the
// shared working database and puts it back.
TEST(Handle, HexadecimalFormAndParsing) {
    struct Case {
        const char* text;
        std::uint64_t value;
    } cases[] = {{"2F", 0x2F}, {"2f", 0x2F}, {" 1A3 ", 0x1A3}, {"0", 0}, {"FFFFFFFFFFFFFFFF", ~0ull},
                 {"10000000000000000", 0}, {"12G", 0}, {"", 0}};
    // Text that is no handle gives 0 and no error, so it cannot be told from "0". The
    // seventeen-digit case is 2 to the 64th, one more than fits.
    for (const Case& c : cases) EXPECT_EQ(AcDbHandle(c.text).value(), c.value) << c.text;

    EXPECT_EQ(AcDbHandle(0x2F).toString(), "2F");
    EXPECT_EQ(AcDbHandle(std::uint64_t{0}).toString(), "0");
    // 1A3 needs four characters with its terminator, so three are too few: the buffer comes back
    // empty, not cut to 1A.
    char small[3];
    EXPECT_FALSE(AcDbHandle(0x1A3).getIntoAsciiBuffer(small, sizeof small));
    EXPECT_STREQ(small, "");
    char buffer[17];
    EXPECT_TRUE(AcDbHandle(~0ull).getIntoAsciiBuffer(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "FFFFFFFFFFFFFFFF");
}

TEST_F(DbTest, NewHandlesGoAboveTheHighestInUse) {
    const AcDbObjectId first = addLine(0, 0, 1, 0);
    auto* line = new AcDbLine;
    AcDbObjectId kept;
    ASSERT_EQ(db->addAcDbObjectWithHandle(kept, line, AcDbHandle(0x400)), Acad::eOk);
    line->close();
    EXPECT_EQ(kept.handle().value(), 0x400u);
    // The seed is the highest handle plus one, so 0x400 moves it to 0x401 and the gap below stays
    // unused.
    EXPECT_EQ(db->handseed().value(), 0x401u);
    const AcDbObjectId next = addLine(0, 0, 2, 0);
    EXPECT_EQ(next.handle().value(), 0x401u);
    EXPECT_LT(first.handle().value(), 0x400u);

    AcDbObjectId found;
    EXPECT_EQ(db->getAcDbObjectId(found, false, AcDbHandle("400")), Acad::eOk);
    EXPECT_EQ(found, kept);
    EXPECT_EQ(db->getAcDbObjectId(found, false, AcDbHandle(0x999)), Acad::eUnknownHandle);
    // found still held kept from the look-up before, so this shows that a failed one clears it.
    EXPECT_TRUE(found.isNull());

    auto* dup = new AcDbLine;
    EXPECT_EQ(db->addAcDbObjectWithHandle(found, dup, AcDbHandle(0x400)), Acad::eHandleInUse);
    EXPECT_EQ(db->addAcDbObjectWithHandle(found, dup, AcDbHandle()), Acad::eNullHandle);
    // Both refused adds leave the line outside the database, so it can be tried twice and the test
    // must delete it.
    EXPECT_TRUE(dup->isNewObject());
    delete dup;
}

TEST(DatabaseLoading, AskingForAHandleEndsTheLoading) {
    AcDbDatabase db(false);
    EXPECT_FALSE(db.layerZero().handle().isNull());
    auto* line = new AcDbLine;
    AcDbObjectId id;
    ASSERT_EQ(db.addAcDbObject(id, line), Acad::eOk);
    line->close();
    EXPECT_EQ(id.handle().value() + 1, db.handseed().value());
}

TEST(DatabaseLoading, DefaultsTakeTheFilesHandlesAndTheRestFollowAbove) {
    // As a loader does: defaults without handles, file objects with theirs, then anything new.
    AcDbDatabase loading(false);
    ASSERT_EQ(loading.setHandle(loading.layerZero(), AcDbHandle(0x10)), Acad::eOk);
    auto* line = new AcDbLine;
    AcDbObjectId id;
    ASSERT_EQ(loading.addAcDbObjectWithHandle(id, line, AcDbHandle(0x1)), Acad::eOk);  // low: no clash
    line->close();
    auto* noHandle = new AcDbLine;  // an object the file gave no handle
    AcDbObjectId later;
    ASSERT_EQ(loading.addAcDbObject(later, noHandle), Acad::eOk);
    noHandle->close();
    // The highest file handle is 0x10, so the eleven take 0x11 to 0x1B and the seed is 0x1C.
    // Asking for it ends the loading, which is why the adds come first.
    EXPECT_EQ(loading.handseed().value(), 0x11u + 11u);  // eleven pending: ten defaults and the line
    EXPECT_EQ(loading.layerZero().handle().value(), 0x10u);
    EXPECT_EQ(id.handle().value(), 0x1u);
    EXPECT_GT(later.handle().value(), 0x10u);
    EXPECT_GT(loading.modelSpaceId().handle().value(), 0x10u);
    EXPECT_EQ(loading.setHandle(later, AcDbHandle(0x10)), Acad::eHandleInUse);
}

TEST_F(DbTest, EntityNamesRoundTripAndErasedObjectsHaveNone) {
    const AcDbObjectId id = addLine(0, 0, 1, 0);
    ads_name name = {0, 0};
    ASSERT_EQ(acdbGetAdsName(name, id), Acad::eOk);
    EXPECT_EQ(name[1], 0);
    AcDbObjectId back;
    ASSERT_EQ(acdbGetObjectId(back, name), Acad::eOk);
    EXPECT_EQ(back, id);

    EXPECT_EQ(acdbGetAdsName(name, AcDbObjectId::kNull), Acad::eNullObjectId);
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForWrite), Acad::eOk);
    obj->erase();
    obj->close();
    EXPECT_NE(acdbGetAdsName(name, id), Acad::eOk);

    const ads_name garbage = {12345, 0};
    EXPECT_EQ(acdbGetObjectId(back, garbage), Acad::eInvalidAdsName);
    EXPECT_TRUE(back.isNull());
    const ads_name notAnEntity = {name[0], 7};
    EXPECT_EQ(acdbGetObjectId(back, notAnEntity), Acad::eInvalidAdsName);
}

TEST(DatabaseLifetime, IdsOfADeletedDatabaseAreInvalid) {
    AcDbObjectId id;
    ads_name name = {0, 0};
    {
        // Destroyed at the end of this block, while id and name live on to be checked afterwards.
        AcDbDatabase db;
        id = db.layerZero();
        ASSERT_EQ(acdbGetAdsName(name, id), Acad::eOk);
        EXPECT_TRUE(id.isValid());
    }
    EXPECT_FALSE(id.isValid());
    EXPECT_EQ(id.database(), nullptr);
    AcDbObjectId back;
    EXPECT_EQ(acdbGetObjectId(back, name), Acad::eInvalidAdsName);
    AcDbObject* obj = nullptr;
    EXPECT_NE(acdbOpenAcDbObject(obj, id, AcDb::kForRead), Acad::eOk);
}

TEST(HostServices, OneObjectUnderBothNames) {
    EXPECT_EQ(s_pServices, acdbHostApplicationServices());
    // Kept to be restored below, since the services object is shared with tests that run later in
    // this process.
    auto* before = s_pServices->workingDatabase();
    {
        AcDbDatabase db;
        s_pServices->setWorkingDatabase(&db);
        EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), &db);
    }
    // A database that goes away stops being the working one.
    EXPECT_EQ(s_pServices->workingDatabase(), nullptr);
    s_pServices->setWorkingDatabase(before);
}

}  // namespace
