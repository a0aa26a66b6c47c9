// CStdioFile: lines ending in CR LF or LF, the two ReadString forms, text and binary writes,
// and the failures of Open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../app/run_cadhost.h"
#include "host/mfc.h"
#include "host/winreg.h"
#include "machine_root.h"

namespace {

using StdioFileTest = MachineRootTest;

// Reads a file line by line until ReadString gives FALSE; a last line without an end still counts.
// The marker for a failed open keeps it apart from an empty file, which gives an empty list.
std::vector<std::string> readLines(const char* path, UINT flags = CFile::modeRead) {
    std::vector<std::string> lines;
    CStdioFile f;
    if (!f.Open(path, flags)) return {"(not opened)"};
    CString line;
    while (f.ReadString(line)) lines.push_back(line.str());
    return lines;
}

TEST_F(StdioFileTest, LinesEndInCrLfOrLf) {
    struct Case {
        const char* text;
        std::vector<std::string> text_mode;
        std::vector<std::string> binary_mode;
    };
    // In both modes only LF ends a line. Text mode also drops a CR right before it, while binary
    // mode leaves that CR in the line: "a\r\n" reads as "a" or as "a\r". Empty lines and
    // surrounding blanks are kept.
    const std::vector<Case> cases = {
        {"a\r\nb\r\n", {"a", "b"}, {"a\r", "b\r"}},
        {"a\nb\n", {"a", "b"}, {"a", "b"}},
        {"a\r\nb\nc", {"a", "b", "c"}, {"a\r", "b", "c"}},   // mixed; no end on the last
        {"\r\n\n  x  \r\n", {"", "", "  x  "}, {"\r", "", "  x  \r"}},
        {"a\rb\n", {"a\rb"}, {"a\rb"}},                        // a lone CR ends no line
        {"end\r", {"end\r"}, {"end\r"}},
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        // Each case overwrites the same file, so it must be written before both reads.
        file("drives/C/list.txt", c.text);
        EXPECT_EQ(readLines("C:\\list.txt"), c.text_mode) << c.text;
        EXPECT_EQ(readLines("C:/list.txt", CFile::modeRead | CFile::typeBinary), c.binary_mode) << c.text;
    }
}

TEST_F(StdioFileTest, BufferFormKeepsTheLineEnd) {
    file("drives/C/list.txt", "abc\r\ndefghij\nk");
    CStdioFile f;
    ASSERT_TRUE(f.Open("C:\\list.txt", CFile::modeRead | CFile::typeText));
    // Room for four characters and the NUL. "abc\r\n" becomes "abc\n" and just fits, while
    // "defghij\n" is longer and comes in two pieces, "defg" and "hij\n"; a piece without "\n" is
    // therefore not always the end of the file.
    char buffer[5];
    std::vector<std::string> pieces;
    while (f.ReadString(buffer, sizeof buffer) != nullptr) pieces.push_back(buffer);
    EXPECT_EQ(pieces, (std::vector<std::string>{"abc\n", "defg", "hij\n", "k"}));
    EXPECT_EQ(f.ReadString(buffer, 0), nullptr);
}

TEST_F(StdioFileTest, WritesCrLfInTextMode) {
    // Creating a file does not create its folder; OpenFailures has that case.
    folder("drives/C/out");
    {
        CStdioFile f;
        ASSERT_TRUE(f.Open("C:\\out\\t.txt", CFile::modeCreate | CFile::modeWrite));
        f.WriteString("one\ntwo\n");
        // Eight characters were written and each of the two line ends gained a CR, which makes 10.
        // The length already counts them while the file is open.
        EXPECT_EQ(f.GetLength(), 10u);
        EXPECT_EQ(f.GetFilePath(), "C:\\out\\t.txt");
    }
    // Read only after the block has ended, when the file object is gone and has closed the file.
    EXPECT_EQ(kvtest::slurp(mRoot / "drives/C/out/t.txt"), "one\r\ntwo\r\n");
    {
        CStdioFile f;
        // modeNoTruncate keeps the old ten bytes and writing starts at the first. The four bytes
        // of "ONE\n" replace "one\r", so the old LF stays behind as an empty line; binary mode
        // adds no CR.
        ASSERT_TRUE(f.Open("C:\\out\\t.txt", CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite |
                                                 CFile::typeBinary));
        f.WriteString("ONE\n");   // over the start, the rest kept
    }
    EXPECT_EQ(kvtest::slurp(mRoot / "drives/C/out/t.txt"), "ONE\n\ntwo\r\n");
    {
        CStdioFile f;
        ASSERT_TRUE(f.Open("C:\\out\\t.txt", CFile::modeCreate | CFile::modeWrite));   // truncates
        // A null text writes nothing, so the file stays as empty as the open left it.
        f.WriteString(nullptr);
    }
    EXPECT_EQ(kvtest::slurp(mRoot / "drives/C/out/t.txt"), "");
    {
        CStdioFile f;   // a file opened for reading takes no writes
        ASSERT_TRUE(f.Open("C:\\out\\t.txt", CFile::modeRead));
        // The file is empty at this point, so even one byte getting through would show in the
        // check below.
        f.WriteString("x");
    }
    EXPECT_EQ(kvtest::slurp(mRoot / "drives/C/out/t.txt"), "");
}

TEST_F(StdioFileTest, OpenFailures) {
    file("drives/C/A/here.txt");
    struct Case {
        const char* path;
        UINT flags;
        int cause;
        LONG osError;
    };
    // modeWrite alone does not create a missing file. The cause depends on how far the path leads:
    // an existing folder without the file is fileNotFound, a missing folder or drive is badPath,
    // and so is an empty path. Opening a folder itself is accessDenied.
    const std::vector<Case> cases = {
        {"C:\\A\\missing.txt", CFile::modeRead, CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
        {"C:\\A\\missing.txt", CFile::modeWrite, CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
        {"C:\\B\\x.txt", CFile::modeRead, CFileException::badPath, ERROR_PATH_NOT_FOUND},
        {"C:\\B\\x.txt", CFile::modeCreate | CFile::modeWrite, CFileException::badPath, ERROR_PATH_NOT_FOUND},
        {"Q:\\x.txt", CFile::modeRead, CFileException::badPath, ERROR_PATH_NOT_FOUND},
        {"C:\\A", CFile::modeRead, CFileException::accessDenied, ERROR_ACCESS_DENIED},
        {"", CFile::modeRead, CFileException::badPath, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        CStdioFile f;
        CFileException error;
        EXPECT_FALSE(f.Open(c.path, c.flags, &error)) << c.path;
        EXPECT_FALSE(f.IsOpen()) << c.path;
        EXPECT_EQ(error.m_cause, c.cause) << c.path;
        EXPECT_EQ(error.m_lOsError, c.osError) << c.path;
        // The exception names the path as the caller wrote it, not a native form.
        EXPECT_EQ(error.m_strFileName, c.path) << c.path;
        // The old text shows that reading from a file that is not open empties the line as well as
        // failing.
        CString line("kept?");
        EXPECT_FALSE(f.ReadString(line)) << c.path;
        EXPECT_TRUE(line.IsEmpty()) << c.path;
    }
    CStdioFile f;
    // A null path simply fails, also without an exception object to fill, and the same file object
    // can be opened afterwards.
    EXPECT_FALSE(f.Open(nullptr, CFile::modeRead));
    EXPECT_TRUE(f.Open("C:\\A\\here.txt", CFile::modeRead));
    EXPECT_TRUE(f.IsOpen());
    f.Close();
    EXPECT_FALSE(f.IsOpen());
}

}  // namespace
