// tzk_atool's edit of a program's text and its argument walk: every mode, numbered programs and
// their renumbering, markers, line ends and the messages of refused lists.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host/runtime.h"
#include "lisp/convert.h"
#include "lisp/reader.h"
#include "utilities/nctoolline_internal.h"

namespace {

using nctool::EditNcText;

// One row of a table: a whole program text, the three settings of the edit and the exact text
// expected back. Since both strings are complete files, a row also pins the line end after the
// last line.
struct EditCase {
    const char* name;
    int mode;
    const char* marker;
    const char* tool;
    std::string before;
    std::string after;
};

// Runs the rows one by one with EXPECT, so one wrong row does not hide the rows after it; the
// trace puts the row's name into the failure message.
void ExpectEdits(const std::vector<EditCase>& cases)
{
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EditNcText(c.before, c.mode, c.marker, c.tool), c.after);
    }
}

// The copy is the call of the following tool line, and that line itself stays where it is. In mode
// 0, T1, A, T2, B becomes T1, AT2, T2, B: T2 is glued to the line after T1. With an empty tool the
// last call has no successor, so B stays as it was.
TEST(NcToolLineModes, EachModeCopiesTheNextToolCallToItsPlace)
{
    // The "needs" rows come in pairs that differ by one line, which fixes the smallest distance
    // between two calls: mode 2 works with one line between and does nothing with none, modes 4, 5
    // and 6 want two, three and four. Mode 3 has no such minimum: T1, T2 becomes T1, T2, T2.
    ExpectEdits({
        {"0 appends to the line after, no separator", 0, "T", "", "T1\nA\nT2\nB\n", "T1\nAT2\nT2\nB\n"},
        {"0 on the last line has no line after", 0, "T", "T9", "A\nT1\n", "A\nT1\n"},
        {"1 puts it into the tool line", 1, "T", "", "M6 T1\nA\nG0 T2\n", "M6 T1T2\nA\nG0 T2\n"},
        {"1 at every occurrence in that line", 1, "T", "", "T1 (T1)\nT2\n", "T1T2 (T1T2)\nT2\n"},
        {"2 inserts after the line after", 2, "T", "", "T1\nA\nT2\n", "T1\nA\nT2\nT2\n"},
        {"2 needs a line between", 2, "T", "", "T1\nT2\n", "T1\nT2\n"},
        {"3 inserts right after", 3, "T", "", "T1\nA\nB\nT2\nC\n", "T1\nT2\nA\nB\nT2\nC\n"},
        {"3 on neighbouring lines", 3, "T", "", "T1\nT2\n", "T1\nT2\nT2\n"},
        {"3 on one line inserts nothing", 3, "T", "T9", "A\nT1\n", "A\nT1\n"},
        {"4 appends two lines after", 4, "T", "", "T1\nA\nB\nT2\n", "T1\nA\nBT2\nT2\n"},
        {"4 needs two lines between", 4, "T", "", "T1\nA\nT2\n", "T1\nA\nT2\n"},
        {"5 inserts three lines after", 5, "T", "", "T1\nA\nB\nC\nT2\n", "T1\nA\nB\nC\nT2\nT2\n"},
        {"5 needs three lines between", 5, "T", "", "T1\nA\nB\nT2\n", "T1\nA\nB\nT2\n"},
        {"6 appends four lines after", 6, "T", "", "T1\nA\nB\nC\nD\nT2\n", "T1\nA\nB\nC\nDT2\nT2\n"},
        {"6 needs four lines between", 6, "T", "", "T1\nA\nB\nC\nT2\n", "T1\nA\nB\nC\nT2\n"},
        {"another mode only rewrites", 7, "T", "T9", "  T1\nA  \nT2\n", "T1\nA\nT2\n"},
        {"a negative mode only rewrites", -1, "T", "", "T1\nT2\n", "T1\nT2\n"},
    });
}

// Mode 2 traced: in T1, A, T2, B, C, T3 the first copy goes after A and moves the T2 line from
// index 2 to 3. The second is then counted from index 3 and lands after B. Without that shift it
// would land before B. In the mode 5 row the first pair is skipped, so nothing moves and T3 is
// placed from T2's old index.
TEST(NcToolLineModes, InsertionsFollowTheLinesTheyWereCountedFrom)
{
    // Each insertion moves the later tool lines down by one; the next one is placed after the
    // moved line, so with three calls the copies land right after their predecessors.
    ExpectEdits({
        {"3 with three calls", 3, "T", "", "T1\nA\nT2\nB\nT3\n", "T1\nT2\nA\nT2\nT3\nB\nT3\n"},
        {"2 with three calls", 2, "T", "", "T1\nA\nT2\nB\nC\nT3\n", "T1\nA\nT2\nT2\nB\nT3\nC\nT3\n"},
        {"5 with the first too close", 5, "T", "", "T1\nA\nT2\nB\nC\nD\nT3\n",
         "T1\nA\nT2\nB\nC\nD\nT3\nT3\n"},
    });
}

// The added call counts as one standing on the last line. FIRST traced in mode 3: the calls are T1
// at index 0, T2 at 2 and the added T1 at 3, so T2 goes in after the first line and T1 after the
// T2 line, ahead of B. If the only real call is already on the last line, both share a line and
// nothing is inserted.
TEST(NcToolLineCalls, MarkersCommentsAndTheAddedCall)
{
    ExpectEdits({
        {"comment lines hold no call", 3, "T", "", "(T1 ROUGH)\nT2\nA\nT3\n", "(T1 ROUGH)\nT2\nT3\nA\nT3\n"},
        {"a marker in the middle of a line", 3, "T", "", "G0 T5\nA\nT6\n", "G0 T5\nT6\nA\nT6\n"},
        {"digits right after the marker only", 3, "T", "", "T12X3\nA\nT4 5\n", "T12X3\nT4\nA\nT4 5\n"},
        {"a marker of two letters keeps its number", 3, "TL", "", "TL12 X\nA\nTL13\n",
         "TL12 X\nTL13\nA\nTL13\n"},
        {"the marker's case counts", 3, "t", "", "T1\nA\nT2\n", "T1\nA\nT2\n"},
        {"an empty marker finds none", 3, "", "T9", "T1\nA\nT2\n", "T1\nA\nT2\n"},
        {"FIRST adds the first call on the last line", 3, "T", "FIRST", "T1\nA\nT2\nB\n",
         "T1\nT2\nA\nT2\nT1\nB\n"},
        {"FIRST with no call found adds FIRST", 0, "T", "FIRST", "A\nB\n", "A\nB\n"},
        {"a named tool is added", 0, "T", "T9", "T1\nA\nT2\nB\n", "T1\nAT2\nT2\nBT9\n"},
        {"the added call is the only one", 3, "T", "T9", "A\nB\n", "A\nB\n"},
        {"an empty file", 3, "T", "FIRST", "", ""},
    });
}

// Numbers restart at 1 and rise by 1, whatever the old ones were. The first block's word sets the
// width: N10 gives N01, N0010 gives N0001. Numbering begins at the first N line that another N
// line follows, which is why the first N10 A stays before the plain B.
TEST(NcToolLineNumbering, NumberedBlocksAreRenumberedToTheFirstBlocksWidth)
{
    // An inserted T2 carries no number of its own, yet it takes N02 and pushes the later blocks
    // up. In the last row the number has to be set aside before the comment test, or N10 (T1)
    // would count as a call.
    ExpectEdits({
        {"three-character words", 9, "T", "", "N10 G90\nN20 T1\nN30 X5\n", "N01 G90\nN02 T1\nN03 X5\n"},
        {"five-character words", 9, "T", "", "N0010 A\nN0020 B\n", "N0001 A\nN0002 B\n"},
        {"a word glued to its block keeps the block", 9, "T", "", "N10G00 X5\nN20G01 Y5\n",
         "N01 G00 X5\nN02 G01 Y5\n"},
        {"blanks after the word are trimmed", 9, "T", "", "N10  A\nN20 B\n", "N01 A\nN02 B\n"},
        {"an N line before a plain line is not numbered yet", 9, "T", "", "N10 A\nB\nN20 C\nN30 D\nE\n",
         "N10 A\nB\nN01 C\nN02 D\nE\n"},
        {"a lone N line is not numbered", 9, "T", "", "N10 A\nB\n", "N10 A\nB\n"},
        {"a block starting with N but no number keeps its text", 9, "T", "", "N10 A\nNOTE\n",
         "N01 A\nN02 NOTE\n"},
        {"inserted lines are numbered too", 3, "T", "", "N10 T1\nN20 A\nN30 T2\nN40 B\n",
         "N01 T1\nN02 T2\nN03 A\nN04 T2\nN05 B\n"},
        {"lines after the last block are not", 3, "T", "", "N10 T1\nN20 T2\nM30\n%\n",
         "N01 T1\nN02 T2\nN03 T2\nM30\n%\n"},
        {"renumbering runs with an empty marker", 3, "", "", "N10 T1\nN20 A\n", "N01 T1\nN02 A\n"},
        {"the numbered comment is no call", 3, "T", "", "N10 (T1)\nN20 T2\nN30 A\nN40 T3\n",
         "N01 (T1)\nN02 T2\nN03 T3\nN04 A\nN05 T3\n"},
    });
}

// The width is a minimum, not a limit: cutting the tenth number to one digit would turn N10 into a
// wrong block number.
TEST(NcToolLineNumbering, NumbersWiderThanTheWordAreWrittenInFull)
{
    std::string before;
    std::string after;
    for (int i = 1; i <= 10; ++i) {
        // The tenth input line reads N0, so it is the one line whose number must change, from N0
        // to N10; the other nine come back as they went in.
        before += "N" + std::to_string(i % 10) + " B" + std::to_string(i) + "\n";
        after += "N" + std::to_string(i) + " B" + std::to_string(i) + "\n";
    }
    EXPECT_EQ(EditNcText(before, 9, "T", ""), after);
    std::string wide;
    for (int i = 1; i <= 10; ++i)
        wide += "N1000 A\n";
    // Ten equal N1000 words show that the numbers come from counting blocks and not from the text.
    // Every output line is 8 characters long with its line end, hence the two cuts of 8.
    const std::string renumbered = EditNcText(wide, 9, "T", "");
    EXPECT_EQ(renumbered.substr(0, 8), "N0001 A\n");
    EXPECT_EQ(renumbered.substr(renumbered.size() - 8), "N0010 A\n");
}

// A line loses one CR at its end before blanks are trimmed, and gets the file's line end back when
// the text is joined. A CR left in place would end up inside an appended line, as A, CR, T2. In
// the last row the second CR is ordinary text and survives.
TEST(NcToolLineEnds, TheFilesOwnLineEndIsKeptAndItsCarriageReturnsLeaveTheLines)
{
    ExpectEdits({
        {"CRLF stays CRLF", 9, "T", "", "N10 G90\r\nN20 T1 \r\nN30 X5\r\n", "N01 G90\r\nN02 T1\r\nN03 X5\r\n"},
        {"a CR enters no appended call", 0, "T", "", "T1\r\nA\r\nT2\r\n", "T1\r\nAT2\r\nT2\r\n"},
        {"LF stays LF", 0, "T", "", "T1\nA\nT2\n", "T1\nAT2\nT2\n"},
        {"the first line decides", 9, "T", "", "A\nB\r\nC\r\n", "A\nB\nC\n"},
        {"the last line gets its end", 9, "T", "", "A\r\nB", "A\r\nB\r\n"},
        {"blank lines stay, blanks go", 9, "T", "", "  A  \n\n   \nB\n", "A\n\n\nB\n"},
        {"only one CR a line", 9, "T", "", "A\r\r\nB\r\n", "A\r\r\nB\r\n"},
    });
}

// Items as the console hands them over; the list is released with the object.
struct Args {
    explicit Args(const std::string& text) : list(cadhost::lisp::toResbufList(cadhost::lisp::readAll(text))) {}
    ~Args() { acutRelRb(list); }
    // Two copies would release the same list twice.
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;
    resbuf* list;
};

TEST(NcToolLineArgs, TheModeThenThreeStrings)
{
    struct Case {
        const char* name;
        const char* items;
        const char* message;
    };
    // The mode is checked before the strings. 3e9 lies above 2147483647 and -2147483649.0 is one
    // below the smallest int, so both are refused and not wrapped.
    const std::vector<Case> refused = {
        {"no arguments", "", nctool::kModeError},
        {"mode as text", "\"3\" \"p.nc\" \"T\" \"\"", nctool::kModeError},
        {"mode a list", "(3) \"p.nc\" \"T\" \"\"", nctool::kModeError},
        {"mode beyond an int", "3e9 \"p.nc\" \"T\" \"\"", nctool::kModeError},
        {"mode below an int", "-2147483649.0 \"p.nc\" \"T\" \"\"", nctool::kModeError},
        {"no path", "3", nctool::kArgError},
        {"path nil", "3 nil \"T\" \"\"", nctool::kArgError},
        {"marker a number", "3 \"p.nc\" 5 \"\"", nctool::kArgError},
        {"no tool", "3 \"p.nc\" \"T\"", nctool::kArgError},
        {"tool a symbol", "3 \"p.nc\" \"T\" T", nctool::kArgError},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        Args args(c.items);
        CAToolArgs out;
        EXPECT_STREQ(nctool::ReadAToolArgs(args.list, out), c.message);
    }

    struct Read {
        const char* items;
        int mode;
        const char* marker;
        const char* tool;
    };
    // A real mode is cut toward zero, so 3.9 gives 3 and -2.9 gives -2, and 2147483647.5 still
    // fits. 100000 is too big for a 16-bit short item. The tool is upper-cased, the marker keeps
    // its case, and a fifth item is ignored.
    const std::vector<Read> accepted = {
        {"3 \"p.nc\" \"t\" \"first\"", 3, "t", "FIRST"},
        {"3.9 \"p.nc\" \"T\" \"\"", 3, "T", ""},
        {"-2.9 \"p.nc\" \"T\" \"t1\"", -2, "T", "T1"},
        {"2147483647.5 \"p.nc\" \"T\" \"\"", 2147483647, "T", ""},
        {"100000 \"p.nc\" \"T\" \"\"", 100000, "T", ""},
        {"0 \"p.nc\" \"T\" \"\" \"more\"", 0, "T", ""},
    };
    for (const Read& c : accepted) {
        SCOPED_TRACE(c.items);
        Args args(c.items);
        CAToolArgs out;
        // Null means accepted. ASSERT stops here because the fields below mean nothing after a
        // refusal.
        ASSERT_EQ(nctool::ReadAToolArgs(args.list, out), nullptr);
        EXPECT_EQ(out.mode, c.mode);
        EXPECT_STREQ(out.path, "p.nc");
        EXPECT_STREQ(out.marker, c.marker);
        EXPECT_STREQ(out.tool, c.tool);
    }
}

TEST(NcToolLineArgs, AModeThatIsNoFiniteNumberIsRefused)
{
    for (double mode : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::quiet_NaN()}) {
        // The text 0.0 makes the first item a real, so the next line can overwrite its value in
        // place. Converting infinity or NaN to int is undefined in C++, so the refusal has to come
        // before the conversion.
        Args args("0.0 \"p.nc\" \"T\" \"\"");
        args.list->resval.rreal = mode;
        CAToolArgs out;
        EXPECT_STREQ(nctool::ReadAToolArgs(args.list, out), nctool::kModeError) << mode;
    }
}

}  // namespace
