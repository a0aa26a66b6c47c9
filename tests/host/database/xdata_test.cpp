// Extended data: every group code kept exactly, replacement and removal per application,
// registered applications, and no result buffer left behind.
#include <cstring>

#include "db_fixture.h"
#include "host/session.h"

namespace {

// Gives each test one line entity in the fixture's database, with WIRDIR and PUNCH already
// registered, since an object in a database refuses data for an unregistered application. write
// and read open that entity by id and close it again, so calls can follow one another freely. A
// test has to release each list it builds or reads, or the count in TearDown fails.
class XDataTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ASSERT_EQ(acdbRegApp("WIRDIR"), RTNORM);
        ASSERT_EQ(acdbRegApp("PUNCH"), RTNORM);
        id = addLine(0, 0, 10, 0);
        buffersBefore = cadhost::liveResbufCount();
    }
    void TearDown() override {
        // The line may still carry data at this point, so the check also requires that stored
        // extended data is not held in counted buffers.
        EXPECT_EQ(cadhost::liveResbufCount(), buffersBefore);
        DbTest::TearDown();
    }

    // Returns the status instead of asserting it, so a test can expect a refusal. The list stays
    // the caller's to release, whether it was accepted or not.
    Acad::ErrorStatus write(const resbuf* list) {
        AcDbObject* obj = nullptr;
        EXPECT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForWrite), Acad::eOk);
        const Acad::ErrorStatus es = obj->setXData(list);
        obj->close();
        return es;
    }
    // A null name asks for the data of all applications in one chain. The caller owns the result
    // and releases it; null means there is no data under that name.
    resbuf* read(const char* app) {
        AcDbObject* obj = nullptr;
        EXPECT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForRead), Acad::eOk);
        resbuf* rb = obj->xData(app);
        obj->close();
        return rb;
    }
    static int length(const resbuf* rb) {
        int n = 0;
        for (; rb != nullptr; rb = rb->rbnext) ++n;
        return n;
    }

    AcDbObjectId id;
    long buffersBefore = 0;
};

TEST_F(XDataTest, EveryGroupCodeComesBackExactly) {
    const ads_point p1 = {1.5, -2.25, 1e-9}, p2 = {1e12, 3.0, -0.0}, p3 = {0.1, 0.2, 0.3}, p4 = {0, 0, 1};
    // The first byte is zero, so treating the chunk as a C string would lose all four bytes; clen
    // carries the length instead.
    char bytes[] = {'\0', '\x7f', '\xff', 'A'};
    ads_binary bin{static_cast<short>(sizeof bytes), bytes};
    resbuf* list = acutBuildList(1001, "WIRDIR", 1000, "plain text", 1002, "{", 1003, "MARK", 1004, &bin, 1005, "2F",
                                 1010, p1, 1011, p2, 1012, p3, 1013, p4, 1002, "}", 1040, 0.1, 1041, -1e-300, 1042,
                                 12.5, 1070, -32768, 1071, 2147483647, 0);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(write(list), Acad::eOk);
    resbuf* back = read("wirdir");  // application names ignore case
    ASSERT_NE(back, nullptr);
    // The loop below advances both lists but tests only the first for its end, so unequal lengths
    // have to stop the test here.
    ASSERT_EQ(length(back), length(list));
    for (const resbuf *a = list, *b = back; a != nullptr; a = a->rbnext, b = b->rbnext) {
        SCOPED_TRACE(a->restype);
        ASSERT_EQ(a->restype, b->restype);
        // resval is a union, so the group code decides which member may be read. The codes left to
        // the default hold strings, among them 1001, whose name must come back as written, not as
        // asked for.
        switch (a->restype) {
            case 1004:
                ASSERT_EQ(b->resval.rbinary.clen, a->resval.rbinary.clen);
                EXPECT_EQ(std::memcmp(a->resval.rbinary.buf, b->resval.rbinary.buf, sizeof bytes), 0);
                break;
            case 1010: case 1011: case 1012: case 1013:
                for (int i = 0; i < 3; ++i) EXPECT_EQ(a->resval.rpoint[i], b->resval.rpoint[i]);
                break;
            case 1040: case 1041: case 1042: EXPECT_EQ(a->resval.rreal, b->resval.rreal); break;
            case 1070: EXPECT_EQ(a->resval.rint, b->resval.rint); break;
            case 1071: EXPECT_EQ(a->resval.rlong, b->resval.rlong); break;
            default: EXPECT_STREQ(a->resval.rstring, b->resval.rstring);
        }
    }
    acutRelRb(back);
    acutRelRb(list);
}

TEST_F(XDataTest, WritingReplacesOneApplicationAndAnEmptyGroupRemovesIt) {
    resbuf* wir = acutBuildList(1001, "WIRDIR", 1000, "0", 0);
    resbuf* punch = acutBuildList(1001, "PUNCH", 1070, 7, 0);
    ASSERT_EQ(write(wir), Acad::eOk);
    ASSERT_EQ(write(punch), Acad::eOk);
    resbuf* all = read(nullptr);
    EXPECT_EQ(length(all), 4);  // both applications, in the order written
    EXPECT_STREQ(all->resval.rstring, "WIRDIR");
    acutRelRb(all);

    // The new group has three nodes, the name and two values. Merging it with the old one would
    // give 4, and replacing the object's whole data would lose PUNCH.
    resbuf* replaced = acutBuildList(1001, "WIRDIR", 1000, "1", 1040, 2.0, 0);
    ASSERT_EQ(write(replaced), Acad::eOk);
    resbuf* back = read("WIRDIR");
    ASSERT_EQ(length(back), 3);
    EXPECT_STREQ(back->rbnext->resval.rstring, "1");
    acutRelRb(back);
    resbuf* still = read("PUNCH");
    EXPECT_EQ(length(still), 2);
    acutRelRb(still);

    // A group with a name and no values is the request to remove; only PUNCH's two nodes are left
    // afterwards.
    resbuf* removal = acutBuildList(1001, "WIRDIR", 0);
    ASSERT_EQ(write(removal), Acad::eOk);
    EXPECT_EQ(read("WIRDIR"), nullptr);
    resbuf* left = read(nullptr);
    EXPECT_EQ(length(left), 2);
    acutRelRb(left);
    for (resbuf* rb : {wir, punch, replaced, removal}) acutRelRb(rb);
}

TEST_F(XDataTest, BadListsAreRefusedAndChangeNothing) {
    resbuf* good = acutBuildList(1001, "WIRDIR", 1000, "keep", 0);
    ASSERT_EQ(write(good), Acad::eOk);
    struct Case {
        const char* name;
        resbuf* list;
        Acad::ErrorStatus expected;
    } cases[] = {
        {"unregistered application", acutBuildList(1001, "NOSUCHAPP", 1000, "x", 0), Acad::eRegappIdNotFound},
        {"second group unregistered", acutBuildList(1001, "WIRDIR", 1000, "x", 1001, "NOSUCHAPP", 0),
         Acad::eRegappIdNotFound},
        {"no application first", acutBuildList(1000, "x", 0), Acad::eInvalidInput},
        {"not an extended-data code", acutBuildList(1001, "WIRDIR", 1006, "x", 0), Acad::eInvalidResBuf},
        {"unbalanced braces", acutBuildList(1001, "WIRDIR", 1002, "{", 0), Acad::eInvalidResBuf},
        {"brace closed first", acutBuildList(1001, "WIRDIR", 1002, "}", 1002, "{", 0), Acad::eInvalidResBuf},
        {"control string not a brace", acutBuildList(1001, "WIRDIR", 1002, "x", 0), Acad::eInvalidResBuf},
    };
    // Each list is tried against the same stored "keep". Where only the second group is
    // unregistered, the first is valid by itself, so the whole list has to be checked before
    // anything is stored. The closed-first case has equal numbers of braces, so it takes a running
    // depth, not a total, to catch it.
    for (const Case& c : cases) {
        ASSERT_NE(c.list, nullptr) << c.name;
        EXPECT_EQ(write(c.list), c.expected) << c.name;
        resbuf* back = read("WIRDIR");
        ASSERT_NE(back, nullptr) << c.name;
        EXPECT_STREQ(back->rbnext->resval.rstring, "keep") << c.name;
        EXPECT_EQ(back->rbnext->rbnext, nullptr) << c.name;
        acutRelRb(back);
        acutRelRb(c.list);
    }
    acutRelRb(good);
}

TEST_F(XDataTest, ObjectsOutsideTheDatabaseRegisterTheirApplicationsWhenAppended) {
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
    resbuf* list = acutBuildList(1001, "LATEAPP", 1000, "x", 0);
    // On an object in the database an unregistered name gives eRegappIdNotFound. Here there is no
    // table to look in yet, so the name is accepted and registered at the append.
    ASSERT_EQ(line->setXData(list), Acad::eOk);
    acutRelRb(list);
    AcDbRegAppTable* table = nullptr;
    ASSERT_EQ(db->getRegAppTable(table, AcDb::kForRead), Acad::eOk);
    EXPECT_FALSE(table->has("LATEAPP"));
    table->close();
    add(line);
    ASSERT_EQ(db->getRegAppTable(table, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(table->has("lateapp"));
    table->close();
}

TEST_F(XDataTest, ACloneCarriesTheDataAndNoDatabase) {
    resbuf* list = acutBuildList(1001, "PUNCH", 1070, 3, 0);
    ASSERT_EQ(write(list), Acad::eOk);
    // Releasing the list before the data is read shows that the object keeps its own copy of the
    // values.
    acutRelRb(list);
    AcDbLine* line = nullptr;
    ASSERT_EQ(acdbOpenObject(line, id, AcDb::kForRead), Acad::eOk);
    // A clone belongs to no database, so the test owns it and reads it without opening it.
    std::unique_ptr<AcDbLine> copy(AcDbLine::cast(line->clone()));
    line->close();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isNewObject());
    resbuf* back = copy->xData("PUNCH");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->rbnext->resval.rint, 3);
    acutRelRb(back);
}

TEST_F(XDataTest, RegisteringApplications) {
    EXPECT_EQ(acdbRegApp("WIRDIR"), RTNORM);  // again: harmless
    EXPECT_EQ(acdbRegApp(""), RTERROR);
    EXPECT_EQ(acdbRegApp("BAD*NAME"), RTERROR);
    EXPECT_EQ(acdbRegApp(nullptr), RTERROR);
    AcDbRegAppTable* table = nullptr;
    ASSERT_EQ(db->getRegAppTable(table, AcDb::kForRead), Acad::eOk);
    AcDbRegAppTableIterator* it = nullptr;
    ASSERT_EQ(table->newIterator(it), Acad::eOk);
    std::vector<std::string> names;
    for (it->start(); !it->done(); it->step()) {
        AcDbRegAppTableRecord* rec = nullptr;
        ASSERT_EQ(it->getRecord(rec, AcDb::kForRead), Acad::eOk);
        // getName hands back an allocated string that the caller frees; push_back copies it first.
        char* name = nullptr;
        rec->getName(name);
        names.push_back(name);
        acutDelString(name);
        rec->close();
    }
    delete it;
    table->close();
    // The repeated WIRDIR call must add no second record, the refused names must leave none, and
    // the iterator follows the order of registration after ACAD.
    EXPECT_EQ(names, (std::vector<std::string>{"ACAD", "WIRDIR", "PUNCH"}));
    AcDbDatabase* working = acdbHostApplicationServices()->workingDatabase();
    // Without a working database there is nowhere to register. The old one is put back before
    // TearDown runs.
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    EXPECT_EQ(acdbRegApp("NODB"), RTERROR);
    acdbHostApplicationServices()->setWorkingDatabase(working);
}

}  // namespace
