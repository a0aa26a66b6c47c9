// The console's evaluator: the AutoLISP subset, its error messages, the printing of top-level
// values, and the functions that reach the drawing.
#include <gtest/gtest.h>

#include "console_fixture.h"

#include "host/database.h"
#include "host/dxf.h"
#include "host/session.h"
#include "host/strict.h"
#include "lisp/console.h"
#include "lisp/reader.h"

using namespace cadhost::lisp;

namespace {

using kvtest::ConsoleTest;
using kvtest::Evaluates;
using kvtest::LispCase;

// Feeds AutoLISP source text to a console and compares what comes back as text. Tests that call
// value() see the print form of the last expression, or its error message, while those that call
// transcript() see everything a running script prints, including how it goes on or stops after an
// error. Symbols and selection sets live in the fixture's console, so later calls within one test
// can use what earlier ones set, but nothing passes between tests. The drawing tests first load a
// small DXF text and then query it by handle, order and filter.
TEST_P(Evaluates, ToItsPrintForm) { EXPECT_EQ(value(GetParam().source), GetParam().printed) << GetParam().source; }

// Sources are C++ literals, so \" is a plain quote to the reader. Symbols print in capitals, only
// nil counts as false (0 is true), and = compares lists by identity: two separate '(1) differ
// while (= l l) holds. The empty result of (princ) is the null symbol, which prints as nothing.
// Texts starting "; error: " are put together by value() from the exception's message.
INSTANTIATE_TEST_SUITE_P(
    Subset, Evaluates,
    ::testing::Values(
        LispCase{"42", "42"}, LispCase{"\"s\"", "\"s\""}, LispCase{"nil", "nil"}, LispCase{"t", "T"},
        LispCase{"unbound", "nil"}, LispCase{"'(a . b)", "(A . B)"}, LispCase{"(quote x)", "X"},
        LispCase{"(setq a 1 b (list a 2))", "(1 2)"}, LispCase{"(setq a 1) (setq a (cons a a)) a", "(1 . 1)"},
        LispCase{"(list)", "nil"}, LispCase{"(list 1 \"x\" 2.5 nil)", "(1 \"x\" 2.5 nil)"},
        LispCase{"(cons 1 '(2 3))", "(1 2 3)"}, LispCase{"(cons 1 2)", "(1 . 2)"}, LispCase{"(cons 1 nil)", "(1)"},
        LispCase{"(car '(1 2))", "1"}, LispCase{"(car nil)", "nil"}, LispCase{"(cdr '(1 2))", "(2)"},
        LispCase{"(cdr '(1 . 2))", "2"}, LispCase{"(cadr '(1 2 3))", "2"}, LispCase{"(cadr '(1))", "nil"},
        LispCase{"(nth 0 '(a b))", "A"}, LispCase{"(nth 1 '(a b))", "B"}, LispCase{"(nth 2 '(a b))", "nil"},
        LispCase{"(nth -1 '(a b))", "nil"}, LispCase{"(length '(1 2 3))", "3"}, LispCase{"(length nil)", "0"},
        LispCase{"(progn 1 2 3)", "3"}, LispCase{"(progn)", "nil"},
        LispCase{"(if t 1 2)", "1"}, LispCase{"(if nil 1 2)", "2"}, LispCase{"(if nil 1)", "nil"},
        LispCase{"(if (setq z 0) \"zero is true\")", "\"zero is true\""},
        LispCase{"(not nil)", "T"}, LispCase{"(not 0)", "nil"},
        LispCase{"(= 1 1.0)", "T"}, LispCase{"(= 1 2)", "nil"}, LispCase{"(= 2 2 2)", "T"}, LispCase{"(= 2 2 3)", "nil"},
        LispCase{"(= \"a\" \"a\")", "T"}, LispCase{"(= \"a\" \"A\")", "nil"}, LispCase{"(= 1 \"1\")", "nil"},
        LispCase{"(= 'a 'A)", "T"}, LispCase{"(= '(1) '(1))", "nil"}, LispCase{"(setq l '(1)) (= l l)", "T"},
        LispCase{"(= nil nil)", "T"}, LispCase{"(princ)", ""},
        // Errors
        LispCase{"(car 1)", "; error: bad argument type: consp: 1"},
        LispCase{"(length '(1 . 2))", "; error: bad argument type: listp: (1 . 2)"},
        LispCase{"(nth 1.5 '(1))", "; error: bad argument type: fixnump: 1.5"},
        LispCase{"(setq)", "; error: too few arguments"}, LispCase{"(setq a)", "; error: too few arguments"},
        LispCase{"(setq 1 2)", "; error: bad argument type: symbolp: 1"},
        LispCase{"(setq t 2)", "; error: bad argument type: symbolp: T"},
        LispCase{"(if)", "; error: too few arguments"}, LispCase{"(if 1 2 3 4)", "; error: too many arguments"},
        LispCase{"(not)", "; error: too few arguments"}, LispCase{"(cons 1)", "; error: too few arguments"},
        LispCase{"(nosuch 1)", "; error: no function definition: NOSUCH"},
        LispCase{"(1 2)", "; error: bad function: 1"},
        LispCase{"(handent 5)", "; error: bad argument type: stringp: 5"},
        LispCase{"(sslength \"x\")", "; error: bad argument type: lselsetp: \"x\""},
        LispCase{"(entget \"x\")", "; error: bad argument type: lentityp: \"x\""}));

// Output a function leaves on an unfinished line is ended before the value is printed, so (princ
// "a") gives a, then "a" on the next line. (print 1) writes a newline, 1 and a space first, and
// then its value follows. (princ) adds nothing at all, not even an empty line. The last string
// holds a real newline, which the print form turns back into \n.
TEST_F(ConsoleTest, TopLevelValuesPrintOnTheirOwnLines) {
    EXPECT_EQ(transcript("(princ \"a\") (prin1 \"b\") (print 1) (princ) 2.0 (setq s \"x\\ny\")"),
              "a\n\"a\"\n"
              "\"b\"\n\"b\"\n"
              "\n1 \n1\n"
              "2.0\n"
              "\"x\\ny\"\n");
}

// An evaluation error ends only its own top-level expression. A stray closing parenthesis is a
// reading error, but one the reader can step over, so the final princ still runs. Only the reading
// error carries the file name and line.
TEST_F(ConsoleTest, ErrorsAreReportedAndTheNextExpressionRuns) {
    EXPECT_EQ(transcript("(princ \"one\") (tzk_undefined (car nil)) (car 5) ) (princ \"two\")"),
              "one\n\"one\"\n"
              "; error: no function definition: TZK_UNDEFINED\n"
              "; error: bad argument type: consp: 5\n"
              "; error: extra right paren on input (test.lsp line 1)\n"
              "two\n\"two\"\n");
}

TEST_F(ConsoleTest, ScriptsSavedWithByteOrderMarkAndCrLfRead) {
    // The three bytes of the UTF-8 mark must be skipped, or they would become part of the first
    // token. Keep a character that is not a hex digit after \xBF: a C++ hex escape takes in every
    // hex digit that follows it.
    EXPECT_EQ(transcript("\xEF\xBB\xBF(setq a 1)\r\n(list a \"b\")\r\n"), "1\n(1 \"b\")\n");
}

// The function is looked up before its arguments, so the setq must never run and HIT must have no
// value.
TEST_F(ConsoleTest, ArgumentsOfAnUndefinedFunctionAreNotEvaluated) {
    transcript("(nosuch (setq hit 1))");
    // The name is given in capitals because the reader folds symbols to upper case.
    EXPECT_EQ(console.symbolValue("HIT"), nullptr);
}

// The open string swallows the rest of the text, so (princ 2) is never seen as an expression. The
// line reported is 2, where the string begins, not 3, where the text runs out. The expression
// before it has already run.
TEST_F(ConsoleTest, AMalformedScriptStopsWhereItCannotBeRead) {
    EXPECT_EQ(transcript("(princ 1)\n\"open string\n(princ 2)"),
              "1\n1\n; error: malformed string on input (test.lsp line 2)\n");
}

// Tests both sides of the limit: exactly kMaxReadNesting levels must be read and also evaluated,
// while one more is refused before any of it runs. Unlike a stray parenthesis, this stops the
// script, so the princ after it prints nothing.
TEST_F(ConsoleTest, DeepNestingIsRefusedNotACrash) {
    // Depth 2 gives "(progn (progn 1))"; each progn hands the 1 outwards, so the value is 1 at any
    // depth.
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "(progn ";
        return text + "1" + std::string(depth, ')');
    };
    EXPECT_EQ(value(nested(kMaxReadNesting)), "1");
    EXPECT_EQ(transcript(nested(kMaxReadNesting + 1) + " (princ 2)"),
              "; error: nesting too deep on input (test.lsp line 1)\n");
}

TEST_F(ConsoleTest, SystemVariables) {
    EXPECT_EQ(value("(setvar \"PICKBOX\" 5)"), "5");
    EXPECT_EQ(value("(getvar \"pickbox\")"), "5");
    // An integer sets a real variable.
    EXPECT_EQ(value("(setvar \"FILLETRAD\" 2) (getvar \"FILLETRAD\")"), "2.0");
    // Reading an unknown variable gives nil, but setting one is an error.
    EXPECT_EQ(value("(getvar \"NOSUCHVARIABLE\")"), "nil");
    EXPECT_EQ(value("(setvar \"NOSUCHVARIABLE\" 1)"),
              "; error: system variable setting rejected: \"NOSUCHVARIABLE\" 1");
    EXPECT_EQ(value("(setvar \"PICKBOX\" \"big\")"), "; error: system variable setting rejected: \"PICKBOX\" \"big\"");
    // The refused string must leave the 5 set at the start of this test in place.
    EXPECT_EQ(value("(getvar \"PICKBOX\")"), "5");
}

TEST_F(ConsoleTest, CommandsRunThroughTheCommandLine) {
    EXPECT_EQ(value("(command \"_.ZOOM\" \"E\")"), "nil");
    // Fatal on purpose, so that back() is not called on an empty log.
    ASSERT_FALSE(cadhost::commandLog().empty());
    // The log holds the bare command name without its "_." prefix, joined to its input by a space.
    EXPECT_EQ(cadhost::commandLog().back(), "ZOOM E");
}

const char* const kTwoLayerDrawing =
    "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n2\n"
    "  0\nLAYER\n  2\n0\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n"
    "  0\nLAYER\n  2\nHOLES\n 70\n0\n 62\n3\n  6\nCONTINUOUS\n"
    "  0\nENDTAB\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nENTITIES\n"
    "  0\nLINE\n  5\n2A\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n10.0\n 21\n0.0\n 31\n0.0\n"
    "  0\nCIRCLE\n  5\n2B\n  8\nHOLES\n 10\n5.0\n 20\n5.0\n 30\n0.0\n 40\n1.5\n"
    "  0\nLWPOLYLINE\n  5\n2C\n  8\n0\n 90\n2\n 70\n1\n 10\n0.0\n 20\n0.0\n 42\n1.0\n 10\n4.0\n 20\n0.0\n"
    "  0\nENDSEC\n  0\nEOF\n";

TEST_F(ConsoleTest, EntityNamesWalkAndPrintByHandle) {
    openDrawing(kTwoLayerDrawing);
    EXPECT_EQ(value("(entnext)"), "<Entity name: 2A>");
    EXPECT_EQ(value("(entnext (entnext))"), "<Entity name: 2B>");
    EXPECT_EQ(value("(entlast)"), "<Entity name: 2C>");
    EXPECT_EQ(value("(entnext (entlast))"), "nil");
    EXPECT_EQ(value("(handent \"2b\")"), "<Entity name: 2B>");
    EXPECT_EQ(value("(handent \"FFFF\")"), "nil");
    // The two names come from different calls, so = must compare the entity they name, unlike its
    // test on lists.
    EXPECT_EQ(value("(= (handent \"2C\") (entlast))"), "T");
    // Error messages name an entity by its handle too, never by the host's internal address.
    EXPECT_EQ(transcript("(car (entlast))"), "; error: bad argument type: consp: <Entity name: 2C>\n");
}

TEST_F(ConsoleTest, EntgetShowsGroupsAsAutoLispDoes) {
    openDrawing(kTwoLayerDrawing);
    const std::string circle = value("(entget (handent \"2B\"))");
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // entity name and type come first.
    EXPECT_EQ(circle.rfind("((-1 . <Entity name: 2B>) (0 . \"CIRCLE\")", 0), 0u) << circle;
    EXPECT_NE(circle.find("(8 . \"HOLES\")"), std::string::npos) << circle;
    EXPECT_NE(circle.find("(10 5.0 5.0 0.0)"), std::string::npos) << circle;
    EXPECT_NE(circle.find("(40 . 1.5)"), std::string::npos) << circle;
    // Vertices of a lightweight polyline are 2-D, bulges reals.
    const std::string pline = value("(entget (entlast))");
    // The drawing text gives no widths, yet 40 and 41 appear as 0.0 between the point and its
    // bulge.
    EXPECT_NE(pline.find("(10 0.0 0.0) (40 . 0.0) (41 . 0.0) (42 . 1.0)"), std::string::npos) << pline;
    EXPECT_NE(pline.find("(10 4.0 0.0)"), std::string::npos) << pline;
    // Elevation and thickness are reals, not points.
    EXPECT_NE(pline.find("(38 . 0.0)"), std::string::npos) << pline;
}

TEST_F(ConsoleTest, SelectionSetsByFilter) {
    openDrawing(kTwoLayerDrawing);
    EXPECT_EQ(value("(sslength (ssget \"X\"))"), "3");
    EXPECT_EQ(value("(sslength (ssget \"X\" '((8 . \"0\"))))"), "2");
    // Both conditions must hold, and the layer name matches without regard to case: "holes" finds
    // HOLES.
    EXPECT_EQ(value("(sslength (ssget \"X\" (list (cons 0 \"CIRCLE\") (cons 8 \"holes\"))))"), "1");
    // A filter that matches nothing gives nil, not an empty set whose length would be 0.
    EXPECT_EQ(value("(ssget \"X\" '((0 . \"ARC\")))"), "nil");
    EXPECT_EQ(value("(ssname (ssget \"X\" '((0 . \"LWPOLYLINE\"))) 0)"), "<Entity name: 2C>");
    EXPECT_EQ(value("(ssname (ssget \"X\" '((0 . \"LWPOLYLINE\"))) 1)"), "nil");
    EXPECT_EQ(value("(ssget \"X\" '((0 . 5)))"), "; error: bad argument type: stringp: 5");
    const std::string printed = value("(ssget \"X\")");
    EXPECT_EQ(printed.rfind("<Selection set: ", 0), 0u) << printed;
}

TEST_F(ConsoleTest, SsaddBuildsSets) {
    openDrawing(kTwoLayerDrawing);
    EXPECT_EQ(value("(sslength (ssadd))"), "0");
    EXPECT_EQ(value("(setq s (ssadd (entnext))) (sslength s)"), "1");
    // ssadd changes the set it is given, so s grows without a new setq. Adding the polyline twice
    // counts once: the line and the polyline make 2.
    EXPECT_EQ(value("(ssadd (entlast) s) (ssadd (entlast) s) (sslength s)"), "2");
    EXPECT_EQ(value("(ssname s 1)"), "<Entity name: 2C>");
    // Sets the console made belong to it: no strict fault at the end of the expression.
    EXPECT_EQ(transcript("(ssadd)").find("strict"), std::string::npos);
}

}  // namespace
