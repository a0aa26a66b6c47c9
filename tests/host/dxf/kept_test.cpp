// A drawing saved is the drawing loaded: what the host does not model (header variables, table
// records, objects, hatches, dimensions, paper space) comes back as it was, beside what a script
// changed. Drawings are made by ezdxf; ezdxf compares and audits what the host wrote.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "../lisp/console_fixture.h"
#include "host/database.h"
#include "host/dxf.h"

#include "dxf_test_support.h"

namespace fs = std::filesystem;

namespace {

using kvtest::cadhostBin;
using kvtest::checker;
using kvtest::run;
using kvtest::slurp;
using kvtest::TempDir;



std::string shellWord(const std::string& s) { return "'" + s + "'"; }




// ---------------------------------------------------------------------------------------------

// The drawing a new user tries first: ezdxf's new drawing with its setup, in millimetres, a text style
// with a font and a big font, a group, a hatch, a dimension and paper-space entities, opened and
// saved by cadhost with no script at all.
TEST(DxfKept, SetupDrawingComesBackWhole) {
    TempDir dir;
    std::string out;
    const std::string src = dir.file("setup.dxf"), copy = dir.file("copy.dxf");
    ASSERT_EQ(checker("setup " + src, out), 0) << out;
    ASSERT_EQ(run(cadhostBin() + " --strict --open " + src + " --save " + copy, out), 0) << out;
    // Nothing is lost, so nothing is announced.
    EXPECT_EQ(out.find("will not carry"), std::string::npos) << out;
    EXPECT_EQ(checker("kept " + src + " " + copy, out), 0) << out;
    // Saving what was saved writes the same file.
    const std::string again = dir.file("again.dxf");
    ASSERT_EQ(run(cadhostBin() + " --strict --open " + copy + " --save " + again, out), 0) << out;
    EXPECT_EQ(slurp(copy), slurp(again));
}

// One kind of thing per drawing; each must survive a load and a save through the host's API.
TEST(DxfKept, EachSmallDrawingSurvivesLoadAndSave) {
    TempDir dir;
    std::string names;
    ASSERT_EQ(checker("cases", names), 0) << names;
    std::istringstream list(names);
    int cases = 0;
    for (std::string name; std::getline(list, name);) {
        SCOPED_TRACE(name);
        ++cases;
        std::string out;
        const std::string src = dir.file("case.dxf"), copy = dir.file("copy.dxf");
        ASSERT_EQ(checker("case " + shellWord(name) + " " + src, out), 0) << out;
        AcDbDatabase db(false);
        cadhost::DxfError err;
        ASSERT_TRUE(cadhost::loadDxf(src, db, err)) << err.text();
        EXPECT_EQ(err.dropped, "");
        std::string notice;
        ASSERT_TRUE(cadhost::saveDxf(db, copy, cadhost::DxfVersion::R2000, notice)) << notice;
        EXPECT_EQ(notice, "");
        EXPECT_EQ(checker("kept " + src + " " + copy, out), 0) << out;
    }
    EXPECT_GE(cases, 10);
}

// A script's changes go into the file next to everything kept: a layer turned off by -LAYER and
// a wire path built by the plug-in on the drawing's circle.
TEST(DxfKept, ScriptChangesAreSavedBesideWhatIsKept) {
    TempDir dir;
    std::string out;
    const std::string src = dir.file("setup.dxf"), copy = dir.file("changed.dxf");
    ASSERT_EQ(checker("setup " + src, out), 0) << out;
    const std::string script = dir.file("change.lsp");
    // The path first: a circle on a layer that is off cannot be picked.
    std::ofstream(script) << "(tzk_wpath '(25 0) '(25 0) 0 1 \"I\" \"N\" \"N\" \"WIRE\" \"N\" 3.0)\n"
                             "(command \"-LAYER\" \"OFF\" \"CUT\" \"\")\n";
    ASSERT_EQ(run(cadhostBin() + " --strict --open " + src + " " + script + " --save " + copy, out), 0) << out;
    EXPECT_EQ(checker("kept " + src + " " + copy + " --changed", out), 0) << out;
}

// R12 holds no hatch, group or object: they are named, the rest is written.
TEST(DxfKept, R12NamesWhatItCannotHold) {
    TempDir dir;
    std::string out;
    const std::string src = dir.file("setup.dxf"), r12 = dir.file("r12.dxf");
    ASSERT_EQ(checker("setup " + src, out), 0) << out;
    AcDbDatabase db(false);
    cadhost::DxfError err;
    ASSERT_TRUE(cadhost::loadDxf(src, db, err)) << err.text();
    std::string notice;
    ASSERT_TRUE(cadhost::saveDxf(db, r12, cadhost::DxfVersion::R12, notice)) << notice;
    EXPECT_EQ(notice.rfind("not written to R12: 1 GROUP, 1 HATCH, ", 0), 0u) << notice;
    EXPECT_NE(notice.find(" objects"), std::string::npos) << notice;
    EXPECT_EQ(checker("audit " + r12, out), 0) << out;
    const std::string text = slurp(r12);
    EXPECT_NE(text.find("\n  0\nDIMENSION\n"), std::string::npos);
    EXPECT_NE(text.find("\n  3\nisocp.shx\n  4\ngbcbig.shx\n"), std::string::npos);
    EXPECT_NE(text.find("$INSUNITS\n 70\n4\n"), std::string::npos);
    EXPECT_EQ(text.find("\n  0\nHATCH\n"), std::string::npos);
    // A drawing with nothing R12 lacks has nothing to name.
    AcDbDatabase plain;
    ASSERT_TRUE(cadhost::saveDxf(plain, r12, cadhost::DxfVersion::R12, notice));
    EXPECT_EQ(notice, "");
}

// New objects take handles above the file's $HANDSEED and above every handle it keeps, also
// those of objects the database does not hold.
TEST(DxfKept, NewHandlesComeAboveTheSeedAndEveryKeptHandle) {
    struct Case {
        const char* name;
        const char* seed;      // $HANDSEED, or none
        const char* objectHandle;  // of a kept object
        std::uint64_t lowest;  // the first handle a new object may take
    } cases[] = {
        {"seed above everything", "400", "30", 0x400},
        {"kept object above the seed", "40", "9A0", 0x9A1},
        {"no seed", nullptr, "77", 0x78},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dxf = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n";
        if (c.seed) dxf += std::string("9\n$HANDSEED\n5\n") + c.seed + "\n";
        dxf += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nPOINT\n5\n20\n8\n0\n10\n0\n20\n0\n0\nENDSEC\n"
               "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n3\nKV\n350\n" +
               std::string(c.objectHandle) + "\n0\nXRECORD\n5\n" + c.objectHandle +
               "\n330\nC\n100\nAcDbXrecord\n1\nnote\n0\nENDSEC\n0\nEOF\n";
        AcDbDatabase db(false);
        cadhost::DxfError err;
        ASSERT_TRUE(cadhost::loadDxfFromMemory(dxf, "seed.dxf", db, err)) << err.text();
        AcDbBlockTableRecord* model = nullptr;
        ASSERT_EQ(acdbOpenObject(model, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        AcDbObjectId id;
        auto* point = new AcDbPoint(AcGePoint3d(1, 1, 0));
        ASSERT_EQ(model->appendAcDbEntity(id, point), Acad::eOk);
        point->close();
        model->close();
        EXPECT_GE(id.handle().value(), c.lowest);
        // The seed written is above every handle of the file, the kept object's included.
        const std::string text = cadhost::dxfText(db, cadhost::DxfVersion::R2000);
        const std::size_t at = text.find("$HANDSEED\n  5\n");
        ASSERT_NE(at, std::string::npos);
        const std::uint64_t seed = std::stoull(text.substr(at + 14, text.find('\n', at + 14) - at - 14), nullptr, 16);
        EXPECT_GT(seed, id.handle().value());
        EXPECT_NE(text.find("XRECORD\n  5\n" + std::string(c.objectHandle) + "\n"), std::string::npos);
    }
}

// $CLAYER, $EXTMIN and $EXTMAX come from the drawing as it is when saved, wherever the file had
// them; the extents are those getGeomExtents gives (arcs, bulges, ellipses, splines, texts).
TEST(DxfKept, OwnedHeaderVariablesComeFromTheDrawing) {
    TempDir dir;
    std::string out;
    ASSERT_EQ(checker("make R2018 " + dir.file("ref.dxf"), out), 0) << out;
    AcDbDatabase db(false);
    cadhost::DxfError err;
    ASSERT_TRUE(cadhost::loadDxf(dir.file("ref.dxf"), db, err)) << err.text();
    AcDbExtents expected;
    {
        cadhost::HostAccess access;
        auto* model = AcDbBlockTableRecord::cast(cadhost::peekObject(db.modelSpaceId()));
        for (AcDbObjectId id : model->entityIds()) {
            AcDbExtents ext;
            if (AcDbEntity::cast(cadhost::peekObject(id))->getGeomExtents(ext) == Acad::eOk) expected.addExt(ext);
        }
        AcDbObjectId mark;
        ASSERT_EQ(AcDbLayerTable::cast(cadhost::peekObject(db.layerTableId()))->getAt("MARK", mark), Acad::eOk);
        ASSERT_EQ(db.setClayer(mark), Acad::eOk);
    }
    const std::string text = cadhost::dxfText(db, cadhost::DxfVersion::R2000);
    auto point = [&](const std::string& var) {
        std::istringstream in(text.substr(text.find("\n" + var + "\n")));
        std::string line, code;
        std::getline(in, line), std::getline(in, line);
        AcGePoint3d p;
        for (double* v : {&p.x, &p.y, &p.z}) std::getline(in, code), std::getline(in, line), *v = std::stod(line);
        return p;
    };
    EXPECT_TRUE(point("$EXTMIN").isEqualTo(expected.minPoint(), AcGeTol(1e-9, 1e-9))) << text.substr(text.find("$EXTMIN"), 120);
    EXPECT_TRUE(point("$EXTMAX").isEqualTo(expected.maxPoint(), AcGeTol(1e-9, 1e-9))) << text.substr(text.find("$EXTMAX"), 120);
    EXPECT_NE(text.find("\n$CLAYER\n  8\nMARK\n"), std::string::npos);
    // Each is written once.
    for (const char* var : {"\n$CLAYER\n", "\n$EXTMIN\n", "\n$HANDSEED\n", "\n$ACADVER\n"})
        EXPECT_EQ(text.find(var), text.rfind(var)) << var;
}

// ---------------------------------------------------------------------------------------------
// What the plug-in and a script see of a kept entity.

class KeptEntities : public kvtest::ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        std::string out;
        ASSERT_EQ(checker("case groups " + dir.file("groups.dxf"), out), 0) << out;
        const std::string text = slurp(dir.file("groups.dxf"));
        openDrawing(text);
    }
    // The first HATCH of model space.
    AcDbObjectId hatch() {
        cadhost::HostAccess access;
        auto* model = AcDbBlockTableRecord::cast(cadhost::peekObject(cadhost::currentDocument()->database()->modelSpaceId()));
        for (AcDbObjectId id : model->entityIds())
            if (id.objectClass() != nullptr && std::string(id.objectClass()->name()) == "KeptEntity") return id;
        return {};
    }
    TempDir dir;
};

// A typed open answers as for a class the plug-in does not know; AcDbEntity opens it.
TEST_F(KeptEntities, OpenOnlyAsAnEntity) {
    const AcDbObjectId id = hatch();
    ASSERT_FALSE(id.isNull());
    AcDbCurve* curve = nullptr;
    EXPECT_EQ(acdbOpenObject(curve, id, AcDb::kForRead), Acad::eNotThatKindOfClass);
    AcDbPolyline* pline = nullptr;
    EXPECT_EQ(acdbOpenObject(pline, id, AcDb::kForWrite), Acad::eNotThatKindOfClass);
    AcDbEntity* ent = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(ent, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(ent->layerName(), "0");
    AcDbExtents ext;
    EXPECT_NE(ent->getGeomExtents(ext), Acad::eOk);
    EXPECT_EQ(ent->clone(), nullptr);
    ent->close();
    EXPECT_EQ(cadhost::openObjectCount(), 0);
}

// ssget lists a kept entity only when the filter names its type.
TEST_F(KeptEntities, SsgetListsThemOnlyByName) {
    const struct {
        const char* call;
        const char* count;
    } cases[] = {
        {"(ssget \"X\")", "2"},
        {"(ssget \"X\" '((0 . \"HATCH\")))", "1"},
        {"(ssget \"X\" '((0 . \"line,hatch\")))", "2"},
        {"(ssget \"X\" '((0 . \"*\")))", "2"},
        {"(ssget \"X\" '((0 . \"H*\")))", "nil"},
        {"(ssget \"X\" '((0 . \"HATCH\") (8 . \"0\")))", "1"},
        {"(ssget \"X\" '((0 . \"HATCH\") (8 . \"CUT\")))", "nil"},
        {"(ssget \"L\" '((0 . \"HATCH\")))", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(value(std::string("(setq s ") + c.call + ") (if s (sslength s))"), c.count);
    }
}

// entget shows the groups as the file has them; entnext walks through it; entmod is refused;
// entdel erases it and the save leaves it out.
TEST_F(KeptEntities, EntgetEntnextEntmodAndEntdel) {
    EXPECT_EQ(value("(setq h (ssname (ssget \"X\" '((0 . \"HATCH\"))) 0)) (cdr (assoc 0 (entget h)))"), "\"HATCH\"");
    EXPECT_EQ(value("(cdr (assoc 2 (entget h)))"), "\"SOLID\"");
    EXPECT_EQ(value("(cdr (assoc 100 (reverse (entget h))))"), "\"AcDbHatch\"");
    EXPECT_EQ(value("(= (cdr (assoc 330 (entget h))) (cdr (assoc 330 (entget (entnext)))))"), "T");
    EXPECT_EQ(value("(setq e (entnext) n 0) (while e (setq n (1+ n) e (entnext e))) n"), "3");
    EXPECT_EQ(value("(entmod (subst '(8 . \"X\") (assoc 8 (entget h)) (entget h)))"), "nil");
    EXPECT_EQ(value("(entdel h) (ssget \"X\" '((0 . \"HATCH\")))"), "nil");
    const std::string text = cadhost::dxfText(*cadhost::currentDocument()->database(), cadhost::DxfVersion::R2000);
    EXPECT_EQ(text.find("\nHATCH\n"), std::string::npos);
    // The group that held it is written without it.
    EXPECT_NE(text.find("\nWITH_HATCH\n"), std::string::npos);
}

// An entity erased with an extension dictionary takes the dictionary and what it holds along;
// the saved file audits clean.
TEST(DxfKept, ObjectsOfAnErasedEntityAreNotWritten) {
    TempDir dir;
    std::string out;
    ASSERT_EQ(checker("case " + shellWord("extension dictionary") + " " + dir.file("x.dxf"), out), 0) << out;
    AcDbDatabase db(false);
    cadhost::DxfError err;
    ASSERT_TRUE(cadhost::loadDxf(dir.file("x.dxf"), db, err)) << err.text();
    const std::string before = cadhost::dxfText(db, cadhost::DxfVersion::R2000);
    ASSERT_NE(before.find("\nKV_NOTE\n"), std::string::npos);
    AcDbObjectId line;
    {
        cadhost::HostAccess access;
        line = AcDbBlockTableRecord::cast(cadhost::peekObject(db.modelSpaceId()))->entityIds().front();
    }
    AcDbEntity* ent = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(ent, line, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(ent->erase(), Acad::eOk);
    ent->close();
    std::string notice;
    ASSERT_TRUE(cadhost::saveDxf(db, dir.file("out.dxf"), cadhost::DxfVersion::R2000, notice)) << notice;
    const std::string after = slurp(dir.file("out.dxf"));
    EXPECT_EQ(after.find("\nKV_NOTE\n"), std::string::npos);
    // The drawing's own dictionary stays.
    EXPECT_NE(after.find("\nKV_SETTINGS\n"), std::string::npos);
    EXPECT_EQ(checker("audit " + dir.file("out.dxf"), out), 0) << out;
}

}  // namespace
