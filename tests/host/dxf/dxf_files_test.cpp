// Drawing files: what ezdxf writes loads, what we write ezdxf reads back unchanged, broken files
// are refused with the line at fault and load nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "host/database.h"
#include "host/dxf.h"

#include "dxf_test_support.h"

namespace fs = std::filesystem;

namespace {

using kvtest::checker;
using kvtest::slurp;
using kvtest::spit;
using kvtest::TempDir;





// Collects the model-space entities in block order, which the tests rely on when they index the
// result. peekObject gets at them without opening them, and the tests create a HostAccess before
// calling this. The pointers still belong to the database and are good only while it lives. Erased
// entities are left out.
std::vector<AcDbEntity*> modelEntities(AcDbDatabase& db) {
    std::vector<AcDbEntity*> out;
    auto* model = AcDbBlockTableRecord::cast(cadhost::peekObject(db.modelSpaceId()));
    for (AcDbObjectId id : model->entityIds())
        if (!id.isErased()) out.push_back(AcDbEntity::cast(cadhost::peekObject(id)));
    return out;
}

// Puts the loader's message into the test log and still returns the result, so the caller can stop
// with ASSERT_TRUE.
bool loadFile(const std::string& path, AcDbDatabase& db) {
    cadhost::DxfError err;
    bool ok = cadhost::loadDxf(path, db, err);
    EXPECT_TRUE(ok) << err.text();
    return ok;
}

// ---------------------------------------------------------------------------------------------

TEST(DxfRoundTrip, EzdxfDrawingKeepsEntitiesHandlesLayersAndXData) {
    TempDir dir;
    std::string out;
    for (const char* version : {"R2018", "R12"}) {
        SCOPED_TRACE(version);
        const std::string src = dir.file(std::string("src-") + version + ".dxf");
        const std::string copy = dir.file(std::string("copy-") + version + ".dxf");
        ASSERT_EQ(checker(std::string("make ") + version + " " + src, out), 0) << out;
        // Passing false leaves out the default drawing, as suits a database that is to be filled
        // from a file.
        AcDbDatabase db(false);
        ASSERT_TRUE(loadFile(src, db));
        std::string err;
        // R2000 is written for both sources, so the R12 pass also covers moving old entities into
        // the newer form.
        ASSERT_TRUE(cadhost::saveDxf(db, copy, cadhost::DxfVersion::R2000, err)) << err;
        EXPECT_EQ(checker("compare " + src + " " + copy, out), 0) << out;
    }
}

TEST(DxfRoundTrip, SavingWhatWasSavedGivesTheSameFile) {
    TempDir dir;
    std::string out;
    ASSERT_EQ(checker("make R2018 " + dir.file("src.dxf"), out), 0) << out;
    AcDbDatabase first(false);
    ASSERT_TRUE(loadFile(dir.file("src.dxf"), first));
    // Both texts compared below are of our own writing. The source is not used for this, as its
    // layout may differ without any loss.
    const std::string once = cadhost::dxfText(first, cadhost::DxfVersion::R2000);
    spit(dir.file("once.dxf"), once);
    AcDbDatabase second(false);
    ASSERT_TRUE(loadFile(dir.file("once.dxf"), second));
    const std::string twice = cadhost::dxfText(second, cadhost::DxfVersion::R2000);
    std::istringstream a(once), b(twice);
    std::string la, lb;
    // Going line by line names the first difference. The check after the loop is needed for extra
    // lines at the end of the second text, which the loop would not see.
    for (int line = 1; std::getline(a, la); ++line) {
        ASSERT_TRUE(std::getline(b, lb)) << "second file ends at line " << line;
        ASSERT_EQ(la, lb) << "line " << line;
    }
    EXPECT_FALSE(std::getline(b, lb)) << "second file is longer";
}

TEST(DxfRoundTrip, R12OutputCarriesEveryEntityInItsR12Form) {
    TempDir dir;
    std::string out;
    ASSERT_EQ(checker("make R2018 " + dir.file("src.dxf"), out), 0) << out;
    AcDbDatabase db(false);
    ASSERT_TRUE(loadFile(dir.file("src.dxf"), db));
    ASSERT_EQ(acdbDxfOutAsR12(&db, dir.file("r12.dxf").c_str(), 16), Acad::eOk);
    EXPECT_EQ(checker("r12 " + dir.file("src.dxf") + " " + dir.file("r12.dxf"), out), 0) << out;
}

TEST(DxfRoundTrip, R12PolylinesOfOldFilesBecomeLightweightAnd3dOnesStay) {
    TempDir dir;
    std::string out;
    ASSERT_EQ(checker("make R12 " + dir.file("src.dxf"), out), 0) << out;
    AcDbDatabase db(false);
    ASSERT_TRUE(loadFile(dir.file("src.dxf"), db));
    cadhost::HostAccess access;
    int lightweight = 0, threeD = 0;
    for (AcDbEntity* e : modelEntities(db)) {
        if (auto* p = AcDbPolyline::cast(e)) {
            ++lightweight;
            ASSERT_EQ(p->numVerts(), 5u);
            EXPECT_TRUE(p->isClosed());
            double bulge = 0, sw = 0, ew = 0;
            // A bulge is the tangent of a quarter of the arc's angle, negative for clockwise, so
            // -1 is a clockwise half circle from vertex 3 to vertex 4.
            p->getBulgeAt(3, bulge);
            p->getWidthsAt(3, sw, ew);
            EXPECT_EQ(bulge, -1.0);
            EXPECT_EQ(sw, 0.25);
            EXPECT_EQ(ew, 0.75);
            resbuf* xd = p->xData("WIRDIR");
            ASSERT_NE(xd, nullptr);
            // The first node is the 1001 group with the application name, so the value is in the
            // next one.
            EXPECT_STREQ(xd->rbnext->resval.rstring, "CW");
            acutRelRb(xd);
        }
        if (AcDb3dPolyline::cast(e)) ++threeD;
        // The old 2-D form must not survive beside the lightweight one.
        EXPECT_EQ(AcDb2dPolyline::cast(e), nullptr);
    }
    EXPECT_EQ(lightweight, 1);
    EXPECT_EQ(threeD, 1);
}

// The host writes a spline into R12 as a 3-D polyline on the spline's layer, in its colour.
TEST(DxfR12, SplineGoesOutAsA3dPolylineThroughTheCurve) {
    TempDir dir;
    // Degree 3 (group 71) with 4 control points (73) needs 4 + 3 + 1 = 8 knots (72). Four zeros
    // followed by four ones make the curve start and end on its outer control points, which the
    // checks of the first and last point rely on.
    spit(dir.file("spline.dxf"),
         "0\nSECTION\n2\nENTITIES\n0\nSPLINE\n5\n2A\n8\nCURVES\n62\n3\n100\nAcDbSpline\n70\n8\n71\n3\n72\n8\n73\n4\n74\n0\n"
         "40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n"
         "10\n0\n20\n0\n30\n0\n10\n1\n20\n2\n30\n0\n10\n3\n20\n2\n30\n0\n10\n4\n20\n0\n30\n0\n0\nENDSEC\n0\nEOF\n");
    AcDbDatabase db(false);
    ASSERT_TRUE(loadFile(dir.file("spline.dxf"), db));
    ASSERT_EQ(acdbDxfOutAsR12(&db, dir.file("r12.dxf").c_str(), 16), Acad::eOk);
    // A second database is used for reading back, so the original spline cannot be mistaken for
    // the result.
    AcDbDatabase back(false);
    ASSERT_TRUE(loadFile(dir.file("r12.dxf"), back));
    cadhost::HostAccess access;
    auto ents = modelEntities(back);
    ASSERT_EQ(ents.size(), 1u);
    auto* pl = AcDb3dPolyline::cast(ents[0]);
    ASSERT_NE(pl, nullptr);
    EXPECT_EQ(pl->layerName(), "CURVES");
    EXPECT_EQ(pl->colorIndex(), 3);
    std::vector<AcGePoint3d> pts;
    std::unique_ptr<AcDbObjectIterator> it(pl->vertexIterator());
    for (it->start(); !it->done(); it->step()) pts.push_back(AcDb3dPolylineVertex::cast(it->entity())->position());
    // The middle check takes element size / 2, which is the middle of the curve only if the count
    // is odd and the points lie symmetrically in the parameter. At parameter one half the curve
    // gives x = (0 + 3 + 9 + 4) / 8 = 2 and y = (0 + 6 + 6 + 0) / 8 = 1.5.
    ASSERT_GE(pts.size(), 8u);
    EXPECT_EQ(pts.front(), AcGePoint3d(0, 0, 0));
    EXPECT_EQ(pts.back(), AcGePoint3d(4, 0, 0));
    // Bezier with these control points: the middle of the curve is at (2, 1.5).
    EXPECT_TRUE(pts[pts.size() / 2].isEqualTo(AcGePoint3d(2, 1.5, 0), AcGeTol(1e-12, 1e-12)));
}

// Files before R2007 hold text in their code page (\U+XXXX for the rest); the host keeps UTF-8
// and writes CJK text in GBK, other text in code page 1252.
TEST(DxfText, CodePagesAndEscapesBecomeUtf8AndGoOutAgain) {
    // Follows one layer name through three forms: bytes in the input, UTF-8 in the host, bytes in
    // the output. Literals such as "\xD8" "10" are split because a hex escape swallows all hex
    // digits that follow it, so the 10 would become part of the escape.
    struct Case {
        const char* name;
        std::string header;  // $DWGCODEPAGE value, or none
        std::string layer;   // as written in the file
        std::string utf8;    // as the host holds it
        // Depends on the text held, not on the input's header: U+5207 read from a 1252 file goes
        // out under ANSI_936. Under 1252 a character the page lacks stays an escape, so in the
        // escapes case the omega is written as \U+03A9 but the other letter as the single byte D8.
        const char* written;  // code page the writer picks
        std::string out;     // the name as written back
    } cases[] = {
        {"GBK", "ANSI_936", "\xB2\xE2\xCA\xD4", "\xE6\xB5\x8B\xE8\xAF\x95", "ANSI_936", "\xB2\xE2\xCA\xD4"},
        {"code page 1252", "ANSI_1252", "\xD8" "10", "\xC3\x98" "10", "ANSI_1252", "\xD8" "10"},
        {"no code page given", "", "\xD8", "\xC3\x98", "ANSI_1252", "\xD8"},
        {"escapes", "ANSI_1252", "\\U+03A9-\\u+00d8", "\xCE\xA9-\xC3\x98", "ANSI_1252", "\\U+03A9-\xD8"},
        {"CJK escaped in 1252", "ANSI_1252", "\\U+5207", "\xE5\x88\x87", "ANSI_936", "\xC7\xD0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n";
        // Leaving the variable out altogether, not writing it empty, is what exercises the
        // fallback to 1252.
        if (!c.header.empty()) file += "9\n$DWGCODEPAGE\n3\n" + c.header + "\n";
        file += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\n" + c.layer + "\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
        AcDbDatabase db(false);
        cadhost::DxfError err;
        ASSERT_TRUE(cadhost::loadDxfFromMemory(file, "text.dxf", db, err)) << err.text();
        {
            cadhost::HostAccess access;
            auto ents = modelEntities(db);
            ASSERT_EQ(ents.size(), 1u);
            EXPECT_EQ(ents[0]->layerName(), c.utf8);
        }
        for (cadhost::DxfVersion v : {cadhost::DxfVersion::R2000, cadhost::DxfVersion::R12}) {
            const std::string out = cadhost::dxfText(db, v);
            // Group codes are written padded to three places, hence the two blanks in both
            // patterns.
            EXPECT_NE(out.find(std::string("$DWGCODEPAGE\n  3\n") + c.written + "\n"), std::string::npos);
            EXPECT_NE(out.find("\n  8\n" + c.out + "\n"), std::string::npos) << out.substr(out.find("ENTITIES"), 200);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Broken files: one message naming the line, nothing loaded.

std::string pairs(std::initializer_list<const char*> lines) {
    // One element makes one line, so the line number of a fault can be counted off in the list.
    std::string s;
    for (const char* l : lines) s += std::string(l) + "\n";
    return s;
}

struct BrokenCase {
    const char* name;
    // A std::string because the binary samples contain zero bytes. They are built with explicit
    // lengths, for example 18 letters and blanks, CR, LF, 1A and the zero, 22 in all; without the
    // length the text would end at the first zero.
    std::string text;
    int line;
    const char* message;  // part of the message
};

std::vector<BrokenCase> brokenCases() {
    const std::string entities = pairs({"0", "SECTION", "2", "ENTITIES"});  // lines 1-4
    const std::string end = pairs({"0", "ENDSEC", "0", "EOF"});
    const std::string line = pairs({"0", "LINE", "8", "0", "10", "0", "20", "0", "11", "1", "21", "1"});  // 12 lines
    // In the knot case, 2 control points of degree 1 need 2 + 1 + 1 = 4 knots. The declared 3
    // matches the 3 given, so only this sum can reveal the fault. The handle case expects both
    // entities' starting lines, 11 and 5, not the lines of the handles.
    return {
        {"empty", "", 1, "empty"},
        {"blank lines only", "\n\n  \n", 1, "empty"},
        {"not DXF", "Hello, this is a letter.\nRegards\n", 1, "not a DXF file"},
        {"binary DXF", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "rest", 1, "binary DXF"},
        {"DWG", std::string("AC1015\0\0\0\0\0\0", 12), 1, "DWG"},
        {"odd number of lines", entities + line + "0\n", 17, "without its value"},
        {"truncated inside an entity", entities + line.substr(0, line.size() - 5), 14, "truncated"},
        {"no EOF", entities + line + pairs({"0", "ENDSEC"}), 18, "EOF"},
        {"bad vertex count", entities + pairs({"0", "LWPOLYLINE", "90", "3", "10", "0", "20", "0", "10", "1", "20", "0"}) + end,
         7, "declares 3 vertices (group 90) but has 2"},
        {"bad real", entities + pairs({"0", "CIRCLE", "10", "1.5", "20", "x7", "40", "1"}) + end, 10, "real number"},
        {"bad group code", entities + pairs({"0", "CIRCLE", "1O", "1.5"}) + end, 7, "group code"},
        {"knot count", entities + pairs({"0", "SPLINE", "71", "1", "72", "3", "73", "2", "40", "0", "40", "1", "40", "1",
                                         "10", "0", "20", "0", "30", "0", "10", "1", "20", "0", "30", "0"}) + end,
         9, "needs 4 knots, has 3"},
        {"unbalanced extended data", entities + line + pairs({"1001", "WIRDIR", "1002", "{", "1070", "1"}) + end, 21,
         "brace"},
        {"undefined block", entities + pairs({"0", "INSERT", "2", "NOWHERE", "10", "0", "20", "0"}) + end, 5, "NOWHERE"},
        {"block containing itself",
         pairs({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "B", "0", "INSERT", "2", "B", "10", "0", "20", "0", "0", "ENDBLK",
                "0", "ENDSEC", "0", "EOF"}),
         9, "block B contains itself"},
        {"handle used twice", entities + pairs({"0", "POINT", "5", "1F", "10", "0", "0", "POINT", "5", "1F", "10", "1"}) + end,
         11, "handle 1F is used twice (first at line 5)"},
        {"VERTEX without POLYLINE", entities + pairs({"0", "VERTEX", "10", "0"}) + end, 5, "without its POLYLINE"},
        {"CRLF and a bad count", "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nLWPOLYLINE\r\n90\r\n2\r\n10\r\n0\r\n20\r\n0\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n",
         7, "declares 2 vertices"},
    };
}

TEST(DxfBrokenFiles, EachGivesOneMessageWithItsLineAndLoadsNothing) {
    TempDir dir;
    for (const BrokenCase& c : brokenCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("broken.dxf");
        spit(path, c.text);
        AcDbDatabase db(false);
        cadhost::DxfError err;
        EXPECT_FALSE(cadhost::loadDxf(path, db, err));
        EXPECT_EQ(err.line, c.line) << err.text();
        EXPECT_NE(err.message.find(c.message), std::string::npos) << err.text();
        // Pins the exact layout of the message, with the path as it was passed to loadDxf.
        EXPECT_EQ(err.text(), "cadhost: " + path + ":" + std::to_string(c.line) + ": " + err.message);
        cadhost::HostAccess access;
        EXPECT_TRUE(modelEntities(db).empty());
        // A single layer record may be there, so a refused file must leave no layers behind
        // either.
        EXPECT_EQ(AcDbLayerTable::cast(cadhost::peekObject(db.layerTableId()))->recordIds().size(), 1u);
    }
}

TEST(DxfBrokenFiles, MissingFileNamesTheFile) {
    AcDbDatabase db(false);
    cadhost::DxfError err;
    EXPECT_FALSE(cadhost::loadDxf("/nonexistent/drawing.dxf", db, err));
    EXPECT_EQ(err.line, 0);
    // With start position 0, rfind can match only at the beginning, so this is a prefix test that
    // leaves room for a reason after it.
    EXPECT_EQ(err.text().rfind("cadhost: /nonexistent/drawing.dxf: cannot open", 0), 0u) << err.text();

    TempDir dir;
    const std::string folder = dir.file("folder.dxf");
    fs::create_directory(folder);
    // The same err is passed again, so a load has to replace what the previous failure left in it.
    EXPECT_FALSE(cadhost::loadDxf(folder, db, err));
    EXPECT_EQ(err.line, 0);
    EXPECT_NE(err.text().find("it is a folder"), std::string::npos) << err.text();
}

// Blanks around codes and numbers, comments and unknown entities and sections do not matter.
TEST(DxfReader, ToleratesLayoutAndKeepsWhatItDoesNotModel) {
    TempDir dir;
    // Group 999 is a comment. Reading has to stop at EOF, or the single line after it would count
    // as a group code without its value.
    spit(dir.file("loose.dxf"),
         "999\nwritten by hand\n  0\nSECTION\n  2\nOBJECTS\n  0\nDICTIONARY\n  5\nC\n  0\nENDSEC\n"
         "  0  \nSECTION\n  2\nENTITIES\n  0\n3DFACE\n  8\n0\n 10\n0\n 20\n0\n 30\n0\n"
         "  0\nCIRCLE\n  5\n  3B  \n  8\nHOLES\n 10\n  1.5  \n 20\n-2\n 40\n+0.25\n"
         "  0\nHATCH\n 10\n0\n  0\nLINE\n 67\n1\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n"
         "  0\nENDSEC\n  0\nEOF\nanything after EOF\n");
    AcDbDatabase db(false);
    cadhost::DxfError err;
    ASSERT_TRUE(cadhost::loadDxf(dir.file("loose.dxf"), db, err)) << err.text();
    // Nothing is left out: what the host does not model is kept as read.
    EXPECT_EQ(err.dropped, "");
    cadhost::HostAccess access;
    auto ents = modelEntities(db);
    // Three of the four entities: the LINE has group 67 set to 1, which puts it in paper space.
    ASSERT_EQ(ents.size(), 3u);
    EXPECT_EQ(std::string(ents[0]->isA()->name()), "KeptEntity");
    EXPECT_EQ(std::string(ents[2]->isA()->name()), "KeptEntity");
    auto* c = AcDbCircle::cast(ents[1]);
    ASSERT_NE(c, nullptr);
    // The circle gives no group 30, so z falls back to 0.
    EXPECT_EQ(c->center(), AcGePoint3d(1.5, -2, 0));
    EXPECT_EQ(c->radius(), 0.25);
    EXPECT_EQ(c->handle().value(), 0x3Bu);
    EXPECT_EQ(c->layerName(), "HOLES");
}

// New objects of a loaded drawing get handles above every handle of the file.
TEST(DxfReader, NewHandlesComeAboveTheFilesHandles) {
    TempDir dir;
    // The point without a handle comes first, and its layer NEW is not declared. Neither can be
    // numbered until the loader knows of the FF further down; numbering them on sight could give a
    // handle below it, or one the file uses later.
    spit(dir.file("h.dxf"), pairs({"0", "SECTION", "2", "ENTITIES", "0", "POINT", "8", "NEW", "10", "0", "0", "POINT", "5",
                                   "FF", "10", "1", "0", "ENDSEC", "0", "EOF"}));
    AcDbDatabase db(false);
    ASSERT_TRUE(loadFile(dir.file("h.dxf"), db));
    cadhost::HostAccess access;
    auto ents = modelEntities(db);
    ASSERT_EQ(ents.size(), 2u);
    EXPECT_EQ(ents[1]->handle().value(), 0xFFu);
    EXPECT_GT(ents[0]->handle().value(), 0xFFu);
    AcDbObjectId layer;
    ASSERT_EQ(AcDbLayerTable::cast(cadhost::peekObject(db.layerTableId()))->getAt("NEW", layer), Acad::eOk);
    EXPECT_GT(layer.handle().value(), 0xFFu);
}

// ---------------------------------------------------------------------------------------------
// Saving

TEST(DxfSave, FailedSaveLeavesThePreviousFileAndNoTemporary) {
    TempDir dir;
    AcDbDatabase db;
    std::string err;
    EXPECT_FALSE(cadhost::saveDxf(db, dir.file("missing/dir/out.dxf"), cadhost::DxfVersion::R2000, err));
    EXPECT_NE(err.find("missing/dir/out.dxf"), std::string::npos) << err;

    // A directory in the way: the rename fails and whatever is there stays.
    fs::create_directories(dir.path() / "taken.dxf");
    // A folder with something in it cannot be replaced by renaming a file over it, so the save
    // fails at its last step, when the new contents have already been written elsewhere.
    spit(dir.file("taken.dxf/keep.txt"), "keep");
    EXPECT_FALSE(cadhost::saveDxf(db, dir.file("taken.dxf"), cadhost::DxfVersion::R2000, err));
    EXPECT_EQ(slurp(dir.file("taken.dxf/keep.txt")), "keep");
    int files = 0;
    // The iterator does not descend, so keep.txt is not counted, and is_regular_file adds 1 or 0
    // for each entry at the top.
    for (const auto& entry : fs::directory_iterator(dir.path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 0) << "a temporary file was left behind";
}

TEST(DxfSave, ReplacesAnOlderFile) {
    TempDir dir;
    // This is not a drawing, so the audit would fail if the old contents were still in place.
    spit(dir.file("out.dxf"), "old contents");
    AcDbDatabase db;
    std::string err;
    ASSERT_TRUE(cadhost::saveDxf(db, dir.file("out.dxf"), cadhost::DxfVersion::R2000, err)) << err;
    std::string out;
    EXPECT_EQ(checker("audit " + dir.file("out.dxf"), out), 0) << out;
}

// ---------------------------------------------------------------------------------------------
// The fuzzer's corpus: every file loads or is refused with a line inside the file.

TEST(DxfCorpus, EveryFileLoadsOrIsRefusedCleanly) {
    const fs::path corpus = fs::path(KV_TEST_DATA) / "fuzz" / "corpus" / "dxf";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string data = slurp(entry.path().string());
        AcDbDatabase db(false);
        cadhost::DxfError err;
        if (cadhost::loadDxfFromMemory(data, entry.path().filename().string(), db, err)) {
            // The texts are not looked at; what counts is that writing a loaded drawing gets to
            // its end in both versions.
            cadhost::dxfText(db, cadhost::DxfVersion::R2000);
            cadhost::dxfText(db, cadhost::DxfVersion::R12);
        } else {
            const long lines = std::count(data.begin(), data.end(), '\n') + 1;
            EXPECT_GE(err.line, 1);
            EXPECT_LE(err.line, lines);
            EXPECT_FALSE(err.message.empty());
            cadhost::HostAccess access;
            EXPECT_TRUE(modelEntities(db).empty());
        }
    }
    // Keeps an empty corpus folder from passing as a success.
    EXPECT_GT(files, 0);
}

}  // namespace
