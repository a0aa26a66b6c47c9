// CFileFind: the walk order (names by bytes, dots first outside a drive root), masks, case,
// links as reparse points, drives, and the hold that stops a walker before a chosen entry.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/mfc.h"
#include "host/winreg.h"
#include "machine_root.h"

namespace {

// Checks CFileFind against a small C: drive that is built anew under the machine root before each
// test. The order and mask tests compare the whole list that walk() returns, while the attribute,
// failure and hold tests drive a finder themselves. A search has two steps: FindFile starts it
// without making an entry current, and FindNextFile makes the next entry current and tells whether
// another follows, so an entry is read after the step and before its result is tested. The hold is
// shared between threads: it is armed before the walker starts, awaited, and released before the
// join.
class FileFindTest : public MachineRootTest {
protected:
    void SetUp() override {
        // The base goes first, since the calls below build their files and links under the root it
        // provides.
        MachineRootTest::SetUp();
        // Four bytes, so that GetLength can be told from the single byte of a file made without
        // text, such as c.txt.
        file("drives/C/A/b.dxf", "bbbb");
        file("drives/C/A/a.DXF");
        file("drives/C/A/Z.dxf");
        file("drives/C/A/c.txt");
        file("drives/C/A/noext");
        file("drives/C/A/Sub/deep.dxf");
        // A walk that followed this link would come back to the same folder; the tests expect it
        // as one plain entry.
        link("drives/C/A/link", mRoot / "drives/C/A");   // a link to its own folder
        // Its target is never created, which gives a link that is neither a file nor a folder.
        link("drives/C/A/dangling", mRoot / "drives/C/A/gone");
        file("drives/C/top.dxf");
    }

    // Every path the loop of the usual form reports.
    static std::vector<std::string> walk(const std::string& mask) {
        std::vector<std::string> paths;
        CFileFind find;
        BOOL more = find.FindFile(mask.c_str());
        while (more) {
            // FALSE comes together with the last entry, not after it. With one match, FindFile
            // gives TRUE, this step gives FALSE and the path is still added; testing the result
            // before reading the path would lose the last entry of each walk.
            more = find.FindNextFile();
            paths.push_back(find.GetFilePath().str());
        }
        // A refused search gives an empty list, so a missing folder and a mask without matches
        // look alike here; FailuresTellWhy separates them.
        return paths;
    }
};

// The paths are the complete answer in order, so an extra, missing or misplaced entry fails the
// case.
struct WalkCase {
    const char* mask;
    std::vector<std::string> paths;
};

TEST_F(FileFindTest, WalkOrderAndMatching) {
    const std::vector<WalkCase> cases = {
        // names sorted by their bytes: capitals first; the pattern ignores case
        {"C:\\A\\*.dxf", {"C:\\A\\Z.dxf", "C:\\A\\a.DXF", "C:\\A\\b.dxf"}},
        {"C:\\A\\*.DXF", {"C:\\A\\Z.dxf", "C:\\A\\a.DXF", "C:\\A\\b.dxf"}},
        {"C:/A/*.dxf", {"C:\\A\\Z.dxf", "C:\\A\\a.DXF", "C:\\A\\b.dxf"}},
        {"c:\\A\\?.dxf", {"c:\\A\\Z.dxf", "c:\\A\\a.DXF", "c:\\A\\b.dxf"}},
        // dots first outside a drive root; "*" and "*.*" match every name
        {"C:\\A\\*.*",
         {"C:\\A\\.", "C:\\A\\..", "C:\\A\\Sub", "C:\\A\\Z.dxf", "C:\\A\\a.DXF", "C:\\A\\b.dxf",
          "C:\\A\\c.txt", "C:\\A\\dangling", "C:\\A\\link", "C:\\A\\noext"}},
        {"C:\\A\\*",
         {"C:\\A\\.", "C:\\A\\..", "C:\\A\\Sub", "C:\\A\\Z.dxf", "C:\\A\\a.DXF", "C:\\A\\b.dxf",
          "C:\\A\\c.txt", "C:\\A\\dangling", "C:\\A\\link", "C:\\A\\noext"}},
        {"C:\\*.*", {"C:\\A", "C:\\top.dxf"}},
        {"C:\\A\\no*.*", {"C:\\A\\noext"}},
        {"C:\\A\\SUB", {"C:\\A\\Sub"}},
        {"C:\\A\\Sub\\*.dxf", {"C:\\A\\Sub\\deep.dxf"}},
        // nothing to report
        {"C:\\A\\*.dwg", {}},
        {"C:\\Missing\\*.dxf", {}},
        {"Q:\\*.*", {}},
        {"C:\\A\\", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(walk(c.mask), c.paths) << c.mask;
}

// A mask without a drive letter gives paths joined with "/", even where the mask itself used a
// backslash before the pattern.
TEST_F(FileFindTest, NativeFoldersKeepTheirForm) {
    const std::string a = native("drives/C/A");
    const std::vector<std::string> expected = {a + "/Z.dxf", a + "/a.DXF", a + "/b.dxf"};
    EXPECT_EQ(walk(a + "/*.dxf"), expected);
    EXPECT_EQ(walk(a + "\\*.dxf"), expected);
    // The same folder reached as "C:\*.*" starts with A and has no dots; the rule for a drive root
    // depends on the form of the path, not on the folder behind it.
    EXPECT_EQ(walk(native("drives/C") + "/*.*").front(), native("drives/C") + "/.");
}

TEST_F(FileFindTest, FailuresTellWhy) {
    struct Case {
        const char* mask;
        DWORD error;
    };
    // A folder that exists but holds no match is "file not found". A folder part that cannot be
    // entered is "path not found", whether the folder or its drive is missing or the part names a
    // file, as b.dxf does here.
    const std::vector<Case> cases = {
        {"C:\\A\\*.dwg", static_cast<DWORD>(ERROR_FILE_NOT_FOUND)},
        {"C:\\Missing\\*.dxf", static_cast<DWORD>(ERROR_PATH_NOT_FOUND)},
        {"Q:\\*.*", static_cast<DWORD>(ERROR_PATH_NOT_FOUND)},
        {"C:\\A\\b.dxf\\*.*", static_cast<DWORD>(ERROR_PATH_NOT_FOUND)},
    };
    for (const auto& c : cases) {
        CFileFind find;
        EXPECT_FALSE(find.FindFile(c.mask)) << c.mask;
        // Read before the FindNextFile below, which can set an error of its own.
        EXPECT_EQ(GetLastError(), c.error) << c.mask;
        EXPECT_FALSE(find.FindNextFile()) << c.mask;
        EXPECT_TRUE(find.GetFilePath().IsEmpty()) << c.mask;
    }
}

TEST_F(FileFindTest, EntryAttributes) {
    ::chmod((mRoot / "drives/C/A/c.txt").c_str(), 0444);
    struct Expect {
        bool directory, dots, reparse, readOnly, archived;
        ULONGLONG length;
    };
    // Only files carry the archive flag, and folders and links report length 0. Names left out of
    // the table, such as noext, are passed over by the loop.
    const std::vector<std::pair<std::string, Expect>> table = {
        {".", {true, true, false, false, false, 0}},
        {"..", {true, true, false, false, false, 0}},
        {"Sub", {true, false, false, false, false, 0}},
        {"b.dxf", {false, false, false, false, true, 4}},
        {"c.txt", {false, false, false, true, true, 1}},
        {"link", {true, false, true, false, false, 0}},       // a link to a folder: both
        {"dangling", {false, false, true, false, false, 0}},  // a link to nothing: only a reparse point
    };
    CFileFind find;
    ASSERT_TRUE(find.FindFile("C:\\A\\*.*"));
    // Counts the rows that were met. Without it, an entry missing from the walk would skip its
    // checks and the test would still pass.
    std::size_t seen = 0;
    BOOL more = TRUE;
    while (more) {
        more = find.FindNextFile();
        for (const auto& [name, e] : table) {
            if (find.GetFileName() != name.c_str()) continue;
            ++seen;
            // Comparing with FALSE turns a BOOL into a bool, so any nonzero answer counts as true.
            EXPECT_EQ(find.IsDirectory() != FALSE, e.directory) << name;
            EXPECT_EQ(find.IsDots() != FALSE, e.dots) << name;
            EXPECT_EQ(find.MatchesMask(FILE_ATTRIBUTE_REPARSE_POINT) != FALSE, e.reparse) << name;
            EXPECT_EQ(find.IsReadOnly() != FALSE, e.readOnly) << name;
            EXPECT_EQ(find.IsArchived() != FALSE, e.archived) << name;
            EXPECT_EQ(find.GetLength(), e.length) << name;
            EXPECT_EQ(find.GetRoot(), "C:\\A\\") << name;
        }
    }
    EXPECT_EQ(seen, table.size());
}

TEST_F(FileFindTest, NamesAndTheEndOfTheWalk) {
    CFileFind find;
    EXPECT_TRUE(find.GetFilePath().IsEmpty());   // nothing current before the first step
    // Only b.dxf matches, so the first step is also the last one.
    ASSERT_TRUE(find.FindFile("C:\\A\\b.*"));
    EXPECT_TRUE(find.GetFileName().IsEmpty());
    EXPECT_FALSE(find.FindNextFile());           // the last entry: FALSE, yet current
    EXPECT_EQ(find.GetFileName(), "b.dxf");
    EXPECT_EQ(find.GetFileTitle(), "b");
    EXPECT_EQ(find.GetFilePath(), "C:\\A\\b.dxf");
    EXPECT_FALSE(find.FindNextFile());           // past the end: nothing current
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(find.GetFileName().IsEmpty());
    // A new search replaces the old one; Close ends it.
    ASSERT_TRUE(find.FindFile("C:\\*.dxf"));
    // top.dxf is the only match in the root, so this FALSE again comes with a current entry.
    EXPECT_FALSE(find.FindNextFile());
    EXPECT_EQ(find.GetFilePath(), "C:\\top.dxf");
    find.Close();
    EXPECT_TRUE(find.GetFilePath().IsEmpty());
    EXPECT_FALSE(find.FindNextFile());
}

TEST_F(FileFindTest, FileAttributesOfPaths) {
    // Equality rather than a bit test: a further flag on the entry would fail too.
    EXPECT_EQ(GetFileAttributesA("C:\\A\\b.dxf"), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFileAttributesA("C:/A/Sub"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA("C:\\A\\link"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(GetFileAttributesA("C:\\A\\none"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA("Q:\\A"), INVALID_FILE_ATTRIBUTES);
}

// The walker stops before the held entry and goes on once released: what it reported by then
// is exactly what comes before that entry.
TEST_F(FileFindTest, HoldStopsTheWalkerBeforeTheChosenEntry) {
    // The entry to stop at may be given as a full path or as a bare name.
    for (const std::string entry : {"C:\\A\\b.dxf", "b.dxf"}) {
        // Guards the list, which the walker fills while the test reads it.
        std::mutex m;
        std::vector<std::string> reported;
        cadhost::holdBeforeFileFindEntry(entry);
        std::thread walker([&] {
            CFileFind find;
            BOOL more = find.FindFile("C:\\A\\*.dxf");
            while (more) {
                // The walker stops inside this call, before it takes the lock. Were the lock taken
                // first, the check below would wait for a held thread and never end.
                more = find.FindNextFile();
                std::lock_guard lock(m);
                reported.push_back(find.GetFileName().str());
            }
        });
        // Without this wait the list could be read before the walker has reported both earlier
        // names.
        ASSERT_TRUE(cadhost::waitUntilHeld(10.0)) << entry;
        EXPECT_TRUE(cadhost::isHeld());
        {
            std::lock_guard lock(m);
            EXPECT_EQ(reported, (std::vector<std::string>{"Z.dxf", "a.DXF"})) << entry;
        }
        cadhost::releaseHold();
        // After the join no other thread touches the list, so it is read without the lock.
        walker.join();
        EXPECT_EQ(reported, (std::vector<std::string>{"Z.dxf", "a.DXF", "b.dxf"})) << entry;
        EXPECT_FALSE(cadhost::isHeld());
    }
}

TEST_F(FileFindTest, AHoldNoWalkerReachesCanBeDisarmed) {
    cadhost::holdBeforeFileFindEntry("C:\\A\\b.dxf");
    // A release with nobody waiting takes the hold away, so the walk below runs on this same
    // thread without stopping.
    cadhost::releaseHold();
    EXPECT_EQ(walk("C:\\A\\b.dxf"), (std::vector<std::string>{"C:\\A\\b.dxf"}));   // not held
    // No entry has this name, so the walk ends normally and the wait below has to give up with
    // FALSE.
    cadhost::holdBeforeFileFindEntry("C:\\A\\elsewhere.dxf");
    EXPECT_EQ(walk("C:\\A\\b.dxf").size(), 1u);
    EXPECT_FALSE(cadhost::waitUntilHeld(0.01));
}

}  // namespace
