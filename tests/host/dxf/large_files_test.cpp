// Drawings larger than the pieces the writer hands to the file and the window the reader keeps
// of a mapped file: what is saved in pieces is the text made whole, and a file read through a
// mapping, from memory or from a pipe is the same drawing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <thread>

#include "dxf/records.h"
#include "host/database.h"
#include "host/dxf.h"

#include "dxf_test_support.h"

namespace {

using namespace cadhost::dxf;
using kvtest::slurp;
using kvtest::TempDir;

// About 4 MB of lines with extended data, then one text: several pieces and windows.
std::string bigDrawing(const std::string& lastText) {
    Drawing d;
    for (int i = 0; i < 30000; ++i) {
        Entity e;
        e.common.layer = i % 2 ? "CUT" : "0";
        XItem row, number;
        row.code = 1000;
        row.text = "row " + std::to_string(i);
        number.code = 1070;
        number.integer = i % 1000;
        e.common.xdata = {{"KVTEST", {row, number}}};
        e.geometry = Line{{i * 0.5, 1, 0}, {i * 0.5 + 2, 3.25, 0}};
        d.modelSpace.push_back(std::move(e));
    }
    // The text must be appended last: lastText looks for it at the end of model space.
    Entity t;
    Text text;
    text.value = lastText;
    t.geometry = text;
    d.modelSpace.push_back(std::move(t));
    return writeDrawing(d, WriteOptions{});
}

std::size_t modelCount(AcDbDatabase& db) {
    auto* model = AcDbBlockTableRecord::cast(cadhost::peekObject(db.modelSpaceId()));
    return model->entityIds().size();
}

// Needs a model space that is not empty. A last entity that is not a text gives "", which matches
// none of the texts used here.
std::string lastText(AcDbDatabase& db) {
    auto* model = AcDbBlockTableRecord::cast(cadhost::peekObject(db.modelSpaceId()));
    auto* text = AcDbText::cast(cadhost::peekObject(model->entityIds().back()));
    return text ? text->textStringConst() : "";
}

struct TextCase {
    const char* name;
    const char* text;
    const char* codepage;
};

class LargeDrawing : public ::testing::TestWithParam<TextCase> {};

// The drawing goes from memory to a database, from there to a file, and through loadDxf into a
// second database, whose text must equal the first file byte for byte.
TEST_P(LargeDrawing, SavedInPiecesIsTheWholeTextAndLoadsBackTheSame) {
    const TextCase& c = GetParam();
    AcDbDatabase db(false);
    cadhost::DxfError err;
    ASSERT_TRUE(cadhost::loadDxfFromMemory(bigDrawing(c.text), "big.dxf", db, err)) << err.text();
    TempDir dir;
    const std::string path = dir.file("big.dxf");
    std::string saveErr;
    ASSERT_TRUE(cadhost::saveDxf(db, path, cadhost::DxfVersion::R2000, saveErr)) << saveErr;
    const std::string saved = slurp(path);
    ASSERT_GT(saved.size(), std::size_t(3) << 20);
    // Compared with == inside EXPECT_TRUE, because EXPECT_EQ would print megabytes of text on a
    // mismatch.
    EXPECT_TRUE(saved == cadhost::dxfText(db, cadhost::DxfVersion::R2000)) << "the file is not the text made whole";
    EXPECT_NE(saved.find(std::string("$DWGCODEPAGE\n  3\n") + c.codepage + "\n"), std::string::npos);

    AcDbDatabase back(false);
    ASSERT_TRUE(cadhost::loadDxf(path, back, err)) << err.text();
    // 30000 lines and the one text.
    EXPECT_EQ(modelCount(back), 30001u);
    EXPECT_EQ(lastText(back), c.text);
    EXPECT_TRUE(cadhost::dxfText(back, cadhost::DxfVersion::R2000) == saved);
}

// The strings are UTF-8: the Latin letter is two bytes and has a place in code page 1252, the two
// CJK characters are three bytes each and need 936.
INSTANTIATE_TEST_SUITE_P(Texts, LargeDrawing,
                         ::testing::Values(TextCase{"Ascii", "D 6.0", "ANSI_1252"},
                                           TextCase{"Latin", "\xC3\x98 6.0", "ANSI_1252"},
                                           TextCase{"Cjk", "\xE7\x9B\xB4\xE5\xBE\x84 6.0", "ANSI_936"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LargeDrawingFile, ReadFromAPipeIsTheSameDrawing) {
    const std::string text = bigDrawing("pipe");
    TempDir dir;
    const std::string fifo = dir.file("drawing.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO blocks until its other end is opened too, so writing and loading in one
    // thread would hang.
    std::thread writer([&] { kvtest::spit(fifo, text); });
    AcDbDatabase db(false);
    cadhost::DxfError err;
    const bool loaded = cadhost::loadDxf(fifo, db, err);
    // Joined before the assertion: a failed ASSERT returns at once, and destroying a thread that
    // is still joinable ends the whole test program.
    writer.join();
    ASSERT_TRUE(loaded) << err.text();
    EXPECT_EQ(modelCount(db), 30001u);
    EXPECT_EQ(lastText(db), "pipe");
}

TEST(LargeDrawingFile, AnEmptyFileIsRefusedAsEmpty) {
    TempDir dir;
    const std::string path = dir.file("empty.dxf");
    kvtest::spit(path, "");
    AcDbDatabase db(false);
    cadhost::DxfError err;
    EXPECT_FALSE(cadhost::loadDxf(path, db, err));
    EXPECT_EQ(err.message, "file is empty");
}

}  // namespace
