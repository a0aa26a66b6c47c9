// Layer rules: the current layer and the frozen flag, look-up by name (case of a-z only, UTF-8
// names intact) through renames and erasures, the failure hooks of the layer table, and drawings
// whose layer "0" or current layer is frozen taken as they are.
#include "db_fixture.h"

#include <clocale>

#include "host/dxf.h"
#include "host/editor.h"
#include "host/mfc.h"
#include "host/session.h"

#include "../dxf/dxf_test_support.h"

namespace {

// Opens a layer by name for write, answers nullptr when there is none.
AcDbLayerTableRecord* openLayer(AcDbDatabase* db, const char* name, AcDb::OpenMode mode = AcDb::kForWrite) {
    AcDbLayerTable* table = nullptr;
    if (db->getLayerTable(table, AcDb::kForRead) != Acad::eOk) return nullptr;
    AcDbLayerTableRecord* rec = nullptr;
    table->getAt(name, rec, mode);
    table->close();
    return rec;
}

Acad::ErrorStatus freeze(AcDbDatabase* db, const char* name, bool frozen) {
    AcDbLayerTableRecord* rec = openLayer(db, name);
    if (rec == nullptr) return Acad::eKeyNotFound;
    const Acad::ErrorStatus es = rec->setIsFrozen(frozen);
    rec->close();
    return es;
}

Acad::ErrorStatus lookUp(AcDbDatabase* db, const char* name, AcDbObjectId& id, bool erasedToo = false) {
    AcDbLayerTable* table = nullptr;
    EXPECT_EQ(db->getLayerTable(table, AcDb::kForRead), Acad::eOk);
    const Acad::ErrorStatus es = table->getAt(name, id, erasedToo);
    table->close();
    return es;
}

struct LayerState {
    bool off = false, frozen = false, locked = false;
    bool operator==(const LayerState&) const = default;
};

LayerState stateOf(AcDbDatabase& db, const char* name) {
    cadhost::HostAccess access;
    auto* table = AcDbLayerTable::cast(cadhost::peekObject(db.layerTableId()));
    AcDbObjectId id;
    EXPECT_EQ(table->getAt(name, id), Acad::eOk) << name;
    auto* rec = AcDbLayerTableRecord::cast(cadhost::peekObject(id));
    return rec ? LayerState{rec->isOff(), rec->isFrozen(), rec->isLocked()} : LayerState{};
}

std::string currentName(AcDbDatabase& db) {
    cadhost::HostAccess access;
    auto* rec = AcDbLayerTableRecord::cast(cadhost::peekObject(db.clayer()));
    return rec ? rec->name() : std::string();
}

TEST_F(DbTest, TheCurrentLayerCannotBeFrozenNorAFrozenLayerMadeCurrent) {
    const AcDbObjectId a = addLayer("A");
    const AcDbObjectId f = addLayer("F");
    ASSERT_EQ(db->setClayer(a), Acad::eOk);
    EXPECT_EQ(freeze(db.get(), "A", true), Acad::eInvalidLayer);
    EXPECT_FALSE(stateOf(*db, "A").frozen);
    EXPECT_EQ(freeze(db.get(), "0", true), Acad::eOk);  // no longer current

    ASSERT_EQ(freeze(db.get(), "F", true), Acad::eOk);
    EXPECT_EQ(db->setClayer(f), Acad::eInvalidLayer);
    EXPECT_EQ(db->clayer(), a);
    EXPECT_EQ(db->setClayer(db->layerZero()), Acad::eInvalidLayer);

    ASSERT_EQ(freeze(db.get(), "F", false), Acad::eOk);
    EXPECT_EQ(db->setClayer(f), Acad::eOk);
    // Off and locked layers may be current.
    AcDbLayerTableRecord* rec = openLayer(db.get(), "A");
    ASSERT_NE(rec, nullptr);
    rec->setIsOff(true);
    rec->setIsLocked(true);
    rec->close();
    EXPECT_EQ(db->setClayer(a), Acad::eOk);
}

TEST(LayerVariables, ClayerRefusesAFrozenLayer) {
    cadhost::resetSession();
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    ASSERT_NE(db, nullptr);
    kvtest::AddLayer(db, "F");
    kvtest::AddLayer(db, "A");
    ASSERT_EQ(freeze(db, "F", true), Acad::eOk);

    std::string error;
    EXPECT_FALSE(cadhost::setSystemVariableFromText("CLAYER", "F", error));
    resbuf value{};
    value.restype = RTSTR;
    value.resval.rstring = const_cast<char*>("f");
    EXPECT_NE(acedSetVar("CLAYER", &value), RTNORM);
    EXPECT_EQ(currentName(*db), "0");
    value.resval.rstring = const_cast<char*>("a");
    EXPECT_EQ(acedSetVar("CLAYER", &value), RTNORM);
    EXPECT_EQ(currentName(*db), "A");
    EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog();
    cadhost::resetSession();
}

TEST_F(DbTest, LookUpFollowsRenamesAndErasuresAndFoldsOnlyAsciiLetters) {
    const AcDbObjectId mark = addLayer("Mark");
    const AcDbObjectId accented = addLayer("ébauche");
    const AcDbObjectId cjk = addLayer("图层-a");
    AcDbObjectId id;
    struct Case {
        const char* name;
        Acad::ErrorStatus expected;
        AcDbObjectId want;
    };
    const std::vector<Case> cases = {
        {"MARK", Acad::eOk, mark},
        {"mArK", Acad::eOk, mark},
        {"éBAUCHE", Acad::eOk, accented},   // a-z folded, the two-byte é as it is
        {"ÉBAUCHE", Acad::eKeyNotFound, {}},  // É is another name
        {"图层-A", Acad::eOk, cjk},  // three-byte characters, the a folded
        {"图", Acad::eKeyNotFound, {}},
        {"MARK ", Acad::eKeyNotFound, {}},
        {"", Acad::eKeyNotFound, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lookUp(db.get(), c.name, id), c.expected);
        EXPECT_EQ(id, c.want);
    }
    EXPECT_NE(addLayer("ÉBAUCHE"), accented);  // a name of its own

    // Renamed: the old name is free, the new one found.
    AcDbLayerTableRecord* rec = openLayer(db.get(), "mark");
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->setName("ébauche"), Acad::eDuplicateKey);
    EXPECT_EQ(rec->setName("Cut"), Acad::eOk);
    rec->close();
    EXPECT_EQ(lookUp(db.get(), "MARK", id), Acad::eKeyNotFound);
    EXPECT_EQ(lookUp(db.get(), "cut", id), Acad::eOk);
    EXPECT_EQ(id, mark);
    EXPECT_NE(addLayer("MARK"), mark);

    // Erased: found only when erased records are asked for, and the name stays taken.
    rec = openLayer(db.get(), "CUT");
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(rec->erase(), Acad::eOk);
    rec->close();
    EXPECT_EQ(lookUp(db.get(), "CUT", id), Acad::eKeyNotFound);
    EXPECT_EQ(lookUp(db.get(), "CUT", id, true), Acad::eOk);
    EXPECT_EQ(id, mark);
    AcDbLayerTable* table = nullptr;
    ASSERT_EQ(db->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
    auto* again = new AcDbLayerTableRecord;
    ASSERT_EQ(again->setName("cut"), Acad::eOk);
    EXPECT_EQ(table->add(again), Acad::eDuplicateKey);
    delete again;
    table->close();
}

TEST(LayerNames, UpperCasingChangesAsciiLettersOnlyWhateverTheLocale) {
    // In a single-byte locale a byte-wise toupper turns the lead byte E4 of "中" into C4 ("ä" to
    // "Ä" in Latin-1); such a locale is used where the machine has one.
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    for (const char* locale : {"en_US.ISO-8859-1", "de_DE.ISO-8859-1", "en_US.iso88591", "C.UTF-8"})
        if (std::setlocale(LC_CTYPE, locale) != nullptr) break;
    CString name("ébauche-中-ß1");
    name.MakeUpper();
    EXPECT_STREQ(name, "éBAUCHE-中-ß1");
    name.MakeLower();
    EXPECT_STREQ(name, "ébauche-中-ß1");
    std::setlocale(LC_CTYPE, before.c_str());
}

TEST_F(DbTest, LayerTableHooksFailTheNextOpenAndTheNextIteratorOnly) {
    AcDbLayerTable* table = nullptr;
    cadhost::failNextLayerTableOpen();
    AcDbBlockTable* blocks = nullptr;
    ASSERT_EQ(db->getBlockTable(blocks, AcDb::kForRead), Acad::eOk);  // other tables open
    blocks->close();
    EXPECT_EQ(db->getLayerTable(table, AcDb::kForRead), Acad::eWasOpenedForWrite);
    EXPECT_EQ(table, nullptr);
    ASSERT_EQ(db->getLayerTable(table, AcDb::kForRead), Acad::eOk);
    table->close();
    cadhost::failNextLayerTableOpen();
    EXPECT_EQ(db->getSymbolTable(table, AcDb::kForWrite), Acad::eWasOpenedForWrite);
    cadhost::failNextLayerTableOpen(false);
    ASSERT_EQ(db->getSymbolTable(table, AcDb::kForWrite), Acad::eOk);

    cadhost::failNextLayerIterator();
    ASSERT_EQ(db->getBlockTable(blocks, AcDb::kForRead), Acad::eOk);
    AcDbBlockTableIterator* blockIt = nullptr;
    EXPECT_EQ(blocks->newIterator(blockIt), Acad::eOk);
    delete blockIt;
    blocks->close();
    AcDbLayerTableIterator* it = reinterpret_cast<AcDbLayerTableIterator*>(1);
    EXPECT_EQ(table->newIterator(it), Acad::eOutOfMemory);
    EXPECT_EQ(it, nullptr);
    ASSERT_EQ(table->newIterator(it), Acad::eOk);
    ASSERT_NE(it, nullptr);
    EXPECT_FALSE(it->done());
    delete it;
    cadhost::failNextLayerIterator();
    AcDbSymbolTableIterator* plain = nullptr;
    EXPECT_EQ(table->AcDbSymbolTable::newIterator(plain), Acad::eOutOfMemory);
    EXPECT_EQ(plain, nullptr);
    table->close();
}

// Drawings that ezdxf writes with layer "0" frozen and another layer current, or with a frozen
// current layer: each flag and the current layer load as the file has them, and a whole copy and
// a save keep them.
class FrozenLayerFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(FrozenLayerFiles, LoadAsTheFileHasThem) {
    kvtest::TempDir dir;
    const std::string src = dir.file("layers.dxf");
    std::string out;
    ASSERT_EQ(kvtest::run(std::string(KV_PYTHON3) + " " + KV_TEST_DATA + "/host/database/make_layer_states.py " + src +
                              " " + GetParam(),
                          out),
              0)
        << out;
    cadhost::resetStrictFaults();
    auto check = [&](AcDbDatabase& db, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(currentName(db), GetParam());
        EXPECT_EQ(stateOf(db, "0"), (LayerState{false, true, false}));
        EXPECT_EQ(stateOf(db, "F"), (LayerState{false, true, false}));
        EXPECT_EQ(stateOf(db, "OFF"), (LayerState{true, false, false}));
        EXPECT_EQ(stateOf(db, "LOCK"), (LayerState{false, false, true}));
        EXPECT_EQ(stateOf(db, "A"), LayerState{});
        EXPECT_EQ(stateOf(db, "éBAUCHE"), LayerState{});
    };
    AcDbDatabase db(false);
    cadhost::DxfError err;
    ASSERT_TRUE(cadhost::loadDxf(src, db, err)) << err.text();
    check(db, "loaded");

    AcDbDatabase* copy = nullptr;
    ASSERT_EQ(db.wblock(copy), Acad::eOk);
    std::unique_ptr<AcDbDatabase> owned(copy);
    check(*copy, "whole copy");

    AcDbDatabase again(false);
    ASSERT_TRUE(cadhost::loadDxfFromMemory(cadhost::dxfText(db, cadhost::DxfVersion::R2000), "saved", again, err))
        << err.text();
    check(again, "saved and read back");
    EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog();
}

INSTANTIATE_TEST_SUITE_P(CurrentLayer, FrozenLayerFiles, ::testing::Values("A", "F"));

// `--set CLAYER` checks the layer against the drawing: a frozen one is refused like a missing one.
TEST(LayerCommandLine, SetClayerRefusesAFrozenLayer) {
    kvtest::TempDir dir;
    const std::string src = dir.file("layers.dxf");
    std::string out;
    ASSERT_EQ(kvtest::run(std::string(KV_PYTHON3) + " " + KV_TEST_DATA + "/host/database/make_layer_states.py " + src +
                              " A",
                          out),
              0)
        << out;
    struct Case {
        const char* value;
        int status;
        const char* printed;
    };
    const std::vector<Case> cases = {
        {"F", 2, "bad value for CLAYER: \"F\""},
        {"0", 2, "bad value for CLAYER: \"0\""},
        {"NOSUCH", 2, "bad value for CLAYER: \"NOSUCH\""},
        {"lock", 0, "LOCK"},
        {"OFF", 0, "OFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(kvtest::run(kvtest::cadhostBin() + " --strict --open " + src + " --set CLAYER=" + c.value +
                                  " --eval '(princ (getvar \"CLAYER\"))'",
                              out),
                  c.status);
        EXPECT_NE(out.find(c.printed), std::string::npos) << out;
    }
}

}  // namespace
