// The worker's walk, run on the test's thread: the drawing folder, the listed folders, the
// drive steps, in that order, each tree depth first, each path once.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/win.h"
#include "test_filefinder_support.h"

namespace {

using Paths = std::vector<std::string>;

// One row holds the tree to build, the environment, the search record and the paths expected.
// Order matters in expected, because it is compared as a list and not as a set.
struct WalkCase {
    const char* name;
    Paths files;                                      // below the machine root
    std::vector<std::pair<std::string, std::string>> links;  // link, target (below the root)
    const char* quorvex;                              // below the root, nullptr: unset
    // Used only when quorvex is set; a row that has a list but no quorvex would never get its file
    // written.
    const char* directoryList;                        // OPENDIR.TQ there, nullptr: no file
    const char* pattern;
    const char* folder;
    const char* wholeDrive;
    const char* allDrives;
    Paths expected;
};

// In the first row the search starts in B, so top.dxf one level up is not found. B's own matches
// come by name, c.DXF among them because the pattern ignores case, then S1 with its sub-folder T,
// and only then S2.
const std::vector<WalkCase> kWalks = {
    {"matches of the folder first, then its sub-folders by name, depth first",
     {"drives/C/A/B/b.dxf", "drives/C/A/B/a.dxf", "drives/C/A/B/c.DXF", "drives/C/A/B/note.txt",
      "drives/C/A/B/S2/y.dxf", "drives/C/A/B/S1/z.dxf", "drives/C/A/B/S1/T/w.dxf", "drives/C/A/top.dxf"},
     {}, nullptr, nullptr, "*.dxf", "C:\\A\\B", "N", "N",
     {"C:\\A\\B\\a.dxf", "C:\\A\\B\\b.dxf", "C:\\A\\B\\c.DXF", "C:\\A\\B\\S1\\z.dxf", "C:\\A\\B\\S1\\T\\w.dxf",
      "C:\\A\\B\\S2\\y.dxf"}},
    {"listed folders trimmed, blank lines skipped, CR LF, in line order",
     {"drives/C/A/a.dxf", "drives/D/L1/one.dxf", "drives/D/L2/two.dxf", "drives/D/L3/three.dxf"},
     {}, "prod/ ", "  D:\\L2  \r\n\r\n\t \r\nD:\\L1\r\n", "*.dxf", "C:\\A", "N", "N",
     {"C:\\A\\a.dxf", "D:\\L2\\two.dxf", "D:\\L1\\one.dxf"}},
    {"a listed folder inside the drawing folder adds nothing twice",
     {"drives/C/A/a.dxf", "drives/C/A/S/s.dxf"}, {}, "prod", "C:\\A\\S\nC:\\A\n", "*.dxf", "C:\\A", "N", "N",
     {"C:\\A\\a.dxf", "C:\\A\\S\\s.dxf"}},
    {"the whole drive after the listed folders, found paths not repeated",
     {"drives/C/A/B/x.dxf", "drives/C/top.dxf", "drives/C/A/a.dxf", "drives/D/L/l.dxf"},
     {}, "prod", "D:\\L\n", "*.dxf", "C:\\A\\B", "Y", "N",
     {"C:\\A\\B\\x.dxf", "D:\\L\\l.dxf", "C:\\top.dxf", "C:\\A\\a.dxf"}},
    {"a drawing folder without a backslash has no drive step",
     {"drives/C/top.dxf", "here/h.dxf"}, {}, nullptr, nullptr, "*.dxf", "@here", "Y", "N", {"@here/h.dxf"}},
    {"all drives C to Z, missing ones skipped, after the whole drive",
     {"drives/C/c.dxf", "drives/E/e.dxf", "drives/Z/z.dxf", "drives/C/A/a.dxf"},
     {}, nullptr, nullptr, "*.dxf", "C:\\A", "Y", "Y",
     {"C:\\A\\a.dxf", "C:\\c.dxf", "E:\\e.dxf", "Z:\\z.dxf"}},
    {"a link to an ancestor is not followed",
     {"drives/C/A/a.dxf", "drives/C/A/B/b.dxf"}, {{"drives/C/A/B/up", "drives/C/A"}}, nullptr, nullptr,
     "*.dxf", "C:\\A", "N", "N", {"C:\\A\\a.dxf", "C:\\A\\B\\b.dxf"}},
    {"dots are no paths under *, matching folders are",
     {"drives/C/A/a.dxf", "drives/C/A/S/s.txt"}, {}, nullptr, nullptr, "*", "C:\\A", "N", "N",
     {"C:\\A\\S", "C:\\A\\a.dxf", "C:\\A\\S\\s.txt"}},
    {"dots are no paths under *.* either",
     {"drives/C/A/a.dxf", "drives/C/A/S/s.txt"}, {}, nullptr, nullptr, "*.*", "C:\\A", "N", "N",
     {"C:\\A\\S", "C:\\A\\a.dxf", "C:\\A\\S\\s.txt"}},
    {"a missing drive and an unreadable list contribute nothing",
     {"drives/C/c.dxf"}, {}, "nowhere", nullptr, "*.dxf", "Q:\\X", "Y", "N", {}},
};

// gtest picks this overload up by argument lookup, so a failure shows the row's description, which
// the test name "caseN" does not carry.
void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.name; }

class WalkOrderTest : public fftest::FinderTest, public ::testing::WithParamInterface<WalkCase> {
protected:
    // "@" stands for the native root, so native folders can sit in the table.
    std::string Expand(const std::string& text) const
    {
        // "@here" becomes the root, a slash and "here"; text without a leading "@" passes
        // unchanged. Both the search folder and the expected paths go through this, so they agree
        // on the root.
        std::string out = text;
        if (!out.empty() && out[0] == '@')
            out = root.string() + "/" + out.substr(1);
        return out;
    }
};

TEST_P(WalkOrderTest, FindsThePathsInWalkOrder)
{
    const WalkCase& c = GetParam();
    Files(c.files);
    // Links come after the files, because Files makes the folder that holds the link as well as
    // the target.
    for (const auto& [link, target] : c.links)
        fftest::fs::create_directory_symlink(root / target, root / link);
    if (c.quorvex != nullptr) {
        // The value keeps the row's trailing characters: "prod/ " ends in a slash and a blank
        // while the list is written to plain "prod", so that row passes only if the finder trims
        // both.
        ASSERT_TRUE(SetEnvironmentVariableA("QUORVEX", Native(c.quorvex).c_str()));
        if (c.directoryList != nullptr) {
            Folder("prod");
            // Binary mode keeps the CR LF pairs of the row as they are on platforms that translate
            // line ends.
            std::ofstream(root / "prod" / "OPENDIR.TQ", std::ios::binary) << c.directoryList;
        }
    }
    CFindParam record;
    record.mode = "A";
    record.pattern = c.pattern;
    record.wholeDrive = c.wholeDrive;
    record.allDrives = c.allDrives;
    record.folder = Expand(c.folder).c_str();
    {
        // The shared state is set as for a running search. The block ends before the walk because
        // gFinderLock is a plain std::mutex, and Found() takes it again on this same thread.
        std::lock_guard<std::mutex> hold(gFinderLock);
        gFindParams = record;
        gSearchRunning = true;
    }
    // The worker gets a heap copy that the test does not delete afterwards.
    EXPECT_EQ(FindFilesThread(new CFindParam(record)), 1u);

    Paths expected;
    for (const std::string& p : c.expected)
        expected.push_back(Expand(p));
    EXPECT_EQ(fftest::Found(), expected);
    // The flag was raised by hand above, so the worker itself must have lowered it.
    EXPECT_FALSE(SearchRunning());
}

INSTANTIATE_TEST_SUITE_P(Walks, WalkOrderTest, ::testing::ValuesIn(kWalks),
                         [](const ::testing::TestParamInfo<WalkCase>& info) {
                             // The descriptions hold blanks and commas, which gtest does not
                             // accept in test names, so the row index is used; a row inserted in
                             // the middle renumbers those after it.
                             return "case" + std::to_string(info.index);
                         });

class WalkStopTest : public fftest::FinderTest {};

TEST_F(WalkStopTest, AStopFlagEndsTheWalkOnEnteringAFolder)
{
    Files({"drives/C/A/a.dxf"});
    CFindParam record;
    record.pattern = "*.dxf";
    record.folder = "C:\\A";
    {
        std::lock_guard<std::mutex> hold(gFinderLock);
        gFindParams = record;
        // Only the shared record is stopped, while the one passed in keeps stop unset. The -1
        // therefore shows that the walk looks at gFindParams and not at its own copy.
        gFindParams.stop = true;
    }
    EXPECT_EQ(SearchFolder(new CFindParam(record)), -1);
    EXPECT_TRUE(fftest::Found().empty());
    {
        std::lock_guard<std::mutex> hold(gFinderLock);
        gFindParams.stop = false;
    }
    EXPECT_EQ(SearchFolder(new CFindParam(record)), 1);
    EXPECT_EQ(fftest::Found(), Paths{"C:\\A\\a.dxf"});
}

TEST_F(WalkStopTest, QuorvexLongerThan254CharactersCountsAsUnset)
{
    // With the leading "/" the value has 254 characters and is accepted; one more "q" makes 255
    // and the answer is empty.
    const std::string fits(254 - 1, 'q');
    ASSERT_TRUE(SetEnvironmentVariableA("QUORVEX", ("/" + fits).c_str()));
    EXPECT_EQ(DirectoryListFile(), ("/" + fits + "\\OPENDIR.TQ").c_str());
    ASSERT_TRUE(SetEnvironmentVariableA("QUORVEX", ("/" + fits + "q").c_str()));
    EXPECT_EQ(DirectoryListFile(), "");
    // Each trim runs once, in a fixed order. The last blank goes, then the backslash before it;
    // the blank now at the end stops the "/" trim, so "/ " stays in the path.
    ASSERT_TRUE(SetEnvironmentVariableA("QUORVEX", "C:\\Q\\/ \\ "));
    EXPECT_EQ(DirectoryListFile(), "C:\\Q\\/ \\OPENDIR.TQ");  // blanks, then "\", then "/" only
    // One trim removes a whole run: both blanks go, then both backslashes, which leaves "C:\Q".
    ASSERT_TRUE(SetEnvironmentVariableA("QUORVEX", "C:\\Q\\\\  "));
    EXPECT_EQ(DirectoryListFile(), "C:\\Q\\OPENDIR.TQ");
    ASSERT_TRUE(SetEnvironmentVariableA("QUORVEX", nullptr));
    EXPECT_EQ(DirectoryListFile(), "");
}

}  // namespace
