// tzk_atool on real files: the rewrite replaces the program whole or not at all. Every failing
// step leaves the original's bytes and no stray file; links stay links, permissions stay.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "host/runtime.h"
#include "host/session.h"
#include "lisp/convert.h"
#include "lisp/reader.h"
#include "utilities/nctoolline.h"
#include "utilities/nctoolline_internal.h"

namespace {

namespace fs = std::filesystem;
using nctool::WriteStep;

// The pair belongs to the default arguments of Edit, mode 3 with FIRST. T2 goes in after the T1
// line, and the added T1, counted on the M30 line, after the T2 line. Five blocks become seven,
// renumbered N01 to N07 with CRLF kept.
const std::string kProgram = "N10 G90\r\nN20 T1 M6\r\nN30 X5\r\nN40 T2 M6\r\nN50 M30\r\n";
const std::string kEdited = "N01 G90\r\nN02 T1 M6\r\nN03 T2\r\nN04 X5\r\nN05 T2 M6\r\nN06 T1\r\nN07 M30\r\n";

// Binary mode keeps the CRs visible to the comparison. A file that cannot be opened reads as an
// empty string.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // edit sees all the bytes.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> Entries(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // A directory walk has no fixed order; sorting makes the lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

class NcToolLineFile : public kvtest::DrawingTest {
protected:
    void SetUp() override
    {
        kvtest::DrawingTest::SetUp();
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/kv-atool-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        program = dir / "prog.nc";
    }
    void TearDown() override
    {
        // Disarms a failure that a test set but no rewrite reached; otherwise it would hit the
        // next test.
        nctool::FailNextWriteAt(WriteStep::None);
        std::error_code ec;
        fs::remove_all(dir, ec);
        kvtest::DrawingTest::TearDown();
    }

    void Edit(const fs::path& path, int mode = 3, const char* tool = "FIRST")
    {
        CAToolArgs args;
        args.path = path.string();
        args.mode = mode;
        args.marker = "T";
        args.tool = tool;
        EditNcToolLines(args);
    }

    // Taking the printed text also empties it, so ask once after each edit: a second call would
    // answer false.
    bool BoxShown() { return cadhost::takePrinted().find("[File could not be opened]") != std::string::npos; }

    fs::path dir;
    fs::path program;
};

TEST_F(NcToolLineFile, TheProgramIsReplacedWhole)
{
    WriteFile(program, kProgram);
    ::chmod(program.c_str(), 0640);
    Edit(program);
    EXPECT_EQ(ReadFile(program), kEdited);
    EXPECT_FALSE(BoxShown());
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"prog.nc"});
    struct stat st {};
    ASSERT_EQ(::stat(program.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The text shrinks from 15 bytes to 5. Writing over the old file without cutting it would leave 10
// old bytes at the end.
TEST_F(NcToolLineFile, AShorterResultLeavesNothingOfTheOldText)
{
    WriteFile(program, "  T1   \n  A   \n");
    Edit(program, 9, "");
    EXPECT_EQ(ReadFile(program), "T1\nA\n");
}

// One round per step, from reading to the final rename. Checking the folder's entries as well as
// the bytes catches a temporary file left behind by a late failure.
TEST_F(NcToolLineFile, EveryFailingStepLeavesTheOriginalAndNoTemporaryFile)
{
    for (WriteStep step : {WriteStep::Read, WriteStep::CreateTemp, WriteStep::Write, WriteStep::Sync,
                           WriteStep::Permissions, WriteStep::Close, WriteStep::Rename}) {
        SCOPED_TRACE(static_cast<int>(step));
        // Bytes and permissions are set again in each round, so a round does not depend on the one
        // before. 0604 is an unlikely default, so a file created anew with default permissions
        // would show.
        WriteFile(program, kProgram);
        ::chmod(program.c_str(), 0604);
        nctool::FailNextWriteAt(step);
        Edit(program);
        EXPECT_EQ(ReadFile(program), kProgram);
        EXPECT_TRUE(BoxShown());
        EXPECT_EQ(Entries(dir), std::vector<std::string>{"prog.nc"});
        struct stat st {};
        ASSERT_EQ(::stat(program.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0604u);
    }
    // The hook fails one rewrite only.
    Edit(program);
    EXPECT_EQ(ReadFile(program), kEdited);
}

// The three paths are a missing file in an existing folder, a missing folder and an empty path.
// The folder must stay empty, so neither a program nor a temporary file may be created on the way
// to the message.
TEST_F(NcToolLineFile, AMissingPathStaysAbsent)
{
    for (const fs::path& path : {dir / "none.nc", dir / "no-folder" / "p.nc", fs::path()}) {
        SCOPED_TRACE(path.string());
        Edit(path);
        EXPECT_TRUE(BoxShown());
        EXPECT_FALSE(fs::exists(path));
        EXPECT_TRUE(Entries(dir).empty());
    }
}

TEST_F(NcToolLineFile, AFolderOrAPipeIsNoProgram)
{
    fs::create_directory(dir / "sub");
    Edit(dir / "sub");
    EXPECT_TRUE(BoxShown());
    EXPECT_TRUE(fs::is_directory(dir / "sub"));
    // Nobody writes to the pipe: opening it to read must not wait for a writer.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    Edit(dir / "pipe");
    EXPECT_TRUE(BoxShown());
    // A rename onto the path would have turned the pipe into a regular file.
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"pipe", "sub"}));
}

// Renaming a new file onto the link's own path would replace the link and leave the target
// unedited, so the rewrite has to work on the file the link leads to.
TEST_F(NcToolLineFile, ALinkStaysALinkAndItsTargetIsEdited)
{
    fs::create_directory(dir / "real");
    const fs::path target = dir / "real" / "prog.nc";
    WriteFile(target, kProgram);
    const fs::path link = dir / "link.nc";
    fs::create_symlink(target, link);
    Edit(link);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), target);
    EXPECT_EQ(ReadFile(target), kEdited);
    EXPECT_EQ(Entries(dir / "real"), std::vector<std::string>{"prog.nc"});

    // A link to nothing: nothing is made where it points.
    const fs::path dangling = dir / "dangling.nc";
    fs::create_symlink(dir / "gone.nc", dangling);
    Edit(dangling);
    EXPECT_TRUE(BoxShown());
    EXPECT_FALSE(fs::exists(dir / "gone.nc"));
}

// On POSIX a backslash is an ordinary character in a file name. Unless it is converted, the path
// would mean a file named sub\p.nc directly in the folder, which does not exist.
TEST_F(NcToolLineFile, BackslashesSeparateFoldersToo)
{
    fs::create_directory(dir / "sub");
    WriteFile(dir / "sub" / "p.nc", "T1\nA\nT2\n");
    std::string path = (dir / "sub").string() + "\\p.nc";
    Edit(path, 0, "");
    EXPECT_EQ(ReadFile(dir / "sub" / "p.nc"), "T1\nAT2\nT2\n");
}

// Items as the console hands them over; the list is released with the object.
struct Args {
    explicit Args(const std::string& text) : list(cadhost::lisp::toResbufList(cadhost::lisp::readAll(text))) {}
    ~Args() { acutRelRb(list); }
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;
    resbuf* list;
};

TEST_F(NcToolLineFile, TheFunctionPrintsARefusedListAndLeavesTheFile)
{
    WriteFile(program, kProgram);
    const std::string quoted = "\"" + program.string() + "\"";
    struct Case {
        std::string items;
        std::string printed;
    };
    // The comparison is exact, including the blank that ends the first message and is absent from
    // the second. 1e300 is a valid real but no int, so it gets the mode's message.
    const std::vector<Case> cases = {
        {"", "\nParam error! "},
        {"1e300 " + quoted + " \"T\" \"\"", "\nParam error! "},
        {"3 " + quoted + " \"T\"", "\nParam(ads_name) error!"},
        {"3 " + quoted + " nil \"\"", "\nParam(ads_name) error!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        Args args(c.items);
        LispATool(args.list);
        EXPECT_EQ(cadhost::takePrinted(), c.printed);
        EXPECT_EQ(ReadFile(program), kProgram);
    }
    // 3.5 is cut to 3 and first becomes FIRST, so this call equals the default Edit and must give
    // the same text, with nothing printed.
    Args args("3.5 " + quoted + " \"T\" \"first\"");
    LispATool(args.list);
    EXPECT_EQ(cadhost::takePrinted(), "");
    EXPECT_EQ(ReadFile(program), kEdited);
}

}  // namespace
