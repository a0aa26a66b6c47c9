// The finder's plain records: the search parameters' equality, the found-path list with its
// duplicate test, the drawing folder and its drive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "host/database.h"
#include "host/session.h"
#include "utilities/filefinder_internal.h"

namespace {

// Supplies each case with a fresh record whose five text fields are set and whose stop flag keeps
// its default, so a case can change one field and know that nothing else differs.
CFindParam Base()
{
    CFindParam p;
    p.mode = "A";
    p.pattern = "*.dxf";
    p.wholeDrive = "N";
    p.allDrives = "N";
    p.folder = "C:\\A";
    return p;
}

TEST(FindParamTest, EqualOnlyWhenEveryFieldIsEqualByteForByte)
{
    EXPECT_EQ(CFindParam(), CFindParam());
    EXPECT_EQ(Base(), Base());
    // The lambdas in the table capture nothing, so they convert to plain function pointers; what
    // only labels a failure.
    struct Change {
        const char* what;
        void (*apply)(CFindParam&);
    };
    const std::vector<Change> changes = {
        {"mode", [](CFindParam& p) { p.mode = "D"; }},
        {"pattern case", [](CFindParam& p) { p.pattern = "*.DXF"; }},
        {"whole drive", [](CFindParam& p) { p.wholeDrive = "Y"; }},
        {"all drives", [](CFindParam& p) { p.allDrives = "Y"; }},
        {"folder case", [](CFindParam& p) { p.folder = "c:\\A"; }},
        {"stop", [](CFindParam& p) { p.stop = true; }},
    };
    for (const Change& c : changes) {
        CFindParam other = Base();
        c.apply(other);
        EXPECT_FALSE(other == Base()) << c.what;
        // A copy carries all six fields, the stop flag too.
        CFindParam copy;
        // This is an assignment onto a default record, not a copy construction. Comparing with the
        // changed record rather than Base() means that a field skipped by the assignment would
        // show.
        copy = other;
        EXPECT_TRUE(copy == other) << c.what;
    }
}

TEST(FoundFilesTest, KeepsOrderAndDropsExactDuplicatesOnly)
{
    CFoundFiles files;
    EXPECT_TRUE(files.Add("C:\\A\\x.dxf"));
    EXPECT_TRUE(files.Add("C:\\A\\b.dxf"));
    EXPECT_FALSE(files.Add("C:\\A\\x.dxf"));
    EXPECT_TRUE(files.Add("C:\\A\\X.DXF"));  // another case is another path
    ASSERT_EQ(files.Count(), 3);
    // At counts from 1. The refused duplicate took no place, so b.dxf stays at 2 and the
    // other-case path follows at 3.
    EXPECT_EQ(files.At(1), "C:\\A\\x.dxf");
    EXPECT_EQ(files.At(2), "C:\\A\\b.dxf");
    EXPECT_EQ(files.At(3), "C:\\A\\X.DXF");
    files.Clear();
    EXPECT_EQ(files.Count(), 0);
    // Cleared paths may come again.
    EXPECT_TRUE(files.Add("C:\\A\\x.dxf"));
}

TEST(DriveOfFolderTest, TextBeforeTheFirstBackslashUnlessItIsFirst)
{
    // "C:" has no backslash and "\A\B" has one at the very start, so both give an empty drive.
    // "net\share\x" gives "net": the text is not checked to be a drive letter.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"C:\\A\\B", "C:"}, {"D:\\A", "D:"}, {"C:", ""}, {"\\A\\B", ""},
        {"/home/a/b", ""},  {"", ""},        {"net\\share\\x", "net"},
    };
    for (const auto& [folder, drive] : cases)
        EXPECT_EQ(DriveOfFolder(folder), drive) << folder;
}

class DrawingFolderTest : public kvtest::DrawingTest {};

TEST_F(DrawingFolderTest, IsTheDrawingsPrefixWithoutTrailingSeparators)
{
    cadhost::openDocument(new AcDbDatabase, "/tmp/kv-finder/a/b/plate.dxf");
    EXPECT_EQ(GetDrawingFolder(), "/tmp/kv-finder/a/b");
    cadhost::openDocument(new AcDbDatabase, "/plate.dxf");
    EXPECT_EQ(GetDrawingFolder(), "");  // "/" loses its only character
    cadhost::openDocument(new AcDbDatabase, "C:\\A\\B\\plate.dxf");
    EXPECT_EQ(GetDrawingFolder(), "C:\\A\\B");
    EXPECT_EQ(DriveOfFolder(GetDrawingFolder()), "C:");
    cadhost::openDocument(new AcDbDatabase, "C:\\plate.dxf");
    // The prefix "C:\" loses its trailing backslash, and DriveOfFolder then finds no backslash in
    // "C:" and answers "".
    EXPECT_EQ(GetDrawingFolder(), "C:");  // a drive's root has no drive step
    EXPECT_EQ(DriveOfFolder(GetDrawingFolder()), "");
}

}  // namespace
