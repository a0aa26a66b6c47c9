// The console's drawing and input functions: entmake, entmod, entdel and entupd over a small
// drawing, ssdel and ssmemb, the prompts answered from the queue, initget, and load.
#include <gtest/gtest.h>

#include "console_fixture.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/database.h"
#include "host/dxf.h"
#include "host/session.h"
#include "host/strict.h"
#include "lisp/console.h"

using namespace cadhost::lisp;
using kvtest::LispCase;

namespace {

const char* const kDrawing =
    "  0\nSECTION\n  2\nTABLES\n"
    "  0\nTABLE\n  2\nLAYER\n  0\nLAYER\n  2\n0\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n"
    "  0\nLAYER\n  2\nHOLES\n 70\n0\n 62\n3\n  6\nCONTINUOUS\n  0\nENDTAB\n"
    "  0\nTABLE\n  2\nAPPID\n  0\nAPPID\n  2\nKV\n 70\n0\n  0\nENDTAB\n"
    "  0\nENDSEC\n"
    "  0\nSECTION\n  2\nENTITIES\n"
    "  0\nLINE\n  5\n2A\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n10.0\n 21\n0.0\n 31\n0.0\n"
    "  0\nCIRCLE\n  5\n2B\n  8\nHOLES\n 10\n5.0\n 20\n5.0\n 30\n0.0\n 40\n1.5\n"
    "  0\nLWPOLYLINE\n  5\n2C\n  8\n0\n 90\n2\n 70\n1\n 10\n0.0\n 20\n8.0\n 42\n1.0\n 10\n4.0\n 20\n8.0\n"
    "  0\nENDSEC\n  0\nEOF\n";

// Leak checks live here rather than in the tests, so a test in a derived fixture is covered as
// long as its own SetUp and TearDown call these.
class DrawingBuiltins : public kvtest::ConsoleTest {
protected:
    // The count comes after openDrawing, so buffers the open drawing itself holds belong to the
    // baseline and are not mistaken for a leak.
    void SetUp() override {
        ConsoleTest::SetUp();
        openDrawing(kDrawing);
        buffers = cadhost::liveResbufCount();
    }
    // The base fixture is torn down before the checks, so anything it releases is no longer
    // counted. Open objects must drop to zero, while buffers need only return to the baseline.
    void TearDown() override {
        ConsoleTest::TearDown();
        EXPECT_EQ(cadhost::openObjectCount(), 0);
        EXPECT_EQ(cadhost::liveResbufCount(), buffers);
    }

    // Number of live result buffers once the drawing is open; TearDown expects exactly this number
    // again.
    long buffers = 0;
};

// GoogleTest builds a new fixture for each case, so the drawing is opened afresh and a case that
// deletes 2C does not disturb the next one.
class Drawing : public DrawingBuiltins, public ::testing::WithParamInterface<LispCase> {};

// A source may hold several expressions; the expected text is what the last one prints. The source
// is added to a failure because the generated test names carry only an index.
TEST_P(Drawing, Evaluates) { EXPECT_EQ(value(GetParam().source), GetParam().printed) << GetParam().source; }

// Well-formed lists that cannot become a valid entity answer nil, as with a line lacking its end
// point or a circle of radius 0.0, while a malformed list such as (10 . 5) is an error. Extended
// data for KV is accepted because the drawing registers it; NOAPP is not registered, so entmod
// answers nil. In the ssdel case the set starts with three entities, drops to two, and a second
// removal of the same entity answers nil. Names are built from the index, so a case inserted
// midway renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Entities, Drawing,
    ::testing::Values(
        // entmake answers its list, and entget reads the entity back.
        LispCase{"(entmake '((0 . \"LINE\") (8 . \"WIRE\") (10 0 0) (11 10 5)))",
             "((0 . \"LINE\") (8 . \"WIRE\") (10 0 0) (11 10 5))"},
        LispCase{"(entmake '((0 . \"LINE\") (8 . \"WIRE\") (10 0 0) (11 10 5)))"
             "(setq e (entget (entlast))) (list (cdr (assoc 8 e)) (cdr (assoc 11 e)))",
             "(\"WIRE\" (10.0 5.0 0.0))"},
        LispCase{"(entmake (list '(0 . \"LWPOLYLINE\") '(100 . \"AcDbEntity\") '(100 . \"AcDbPolyline\") '(90 . 2)"
             " '(70 . 1) '(10 0 0) '(42 . -1.0) '(10 4 0) '(42 . 0.5)))"
             "(foreach g (entget (entlast)) (if (= (car g) 42) (setq b (cons (cdr g) b)))) (reverse b)",
             "(-1.0 0.5)"},
        LispCase{"(entmake '((0 . \"TEXT\") (10 1 2) (40 . 2.5) (1 . \"Plate\"))) (cdr (assoc 1 (entget (entlast))))",
             "\"Plate\""},
        LispCase{"(entmake '((0 . \"LAYER\") (2 . \"SLOTS\") (70 . 0) (62 . 4))) (setvar \"CLAYER\" \"SLOTS\")", "\"SLOTS\""},
        LispCase{"(entmake (entget (handent \"2B\"))) (list (= (entlast) (handent \"2B\")) (cdr (assoc 40 (entget (entlast)))))",
             "(nil 1.5)"},
        LispCase{"(entmake '((0 . \"LINE\") (10 0 0)))", "nil"},
        LispCase{"(entmake '((0 . \"LINE\") (8 . \"A<B\") (10 0 0) (11 1 1)))", "nil"},
        LispCase{"(entmake '((0 . \"LINE\") (10 0 0))) (entlast)", "<Entity name: 2C>"},
        LispCase{"(entmake)", "nil"},
        LispCase{"(entmake '((0 . \"LINE\") (10 . 5) (11 1 1)))", "; error: bad DXF group: (10 . 5)"},
        LispCase{"(entmake '((0 . \"LINE\") 7))", "; error: bad DXF group: 7"},
        LispCase{"(entmake 5)", "; error: bad argument type: listp: 5"},
        LispCase{"(entmake '((0 . \"LINE\") . 5))", "; error: bad argument type: listp: ((0 . \"LINE\") . 5)"},
        // entmod: the changed entget list, or only the groups that change.
        LispCase{"(setq e (entget (handent \"2B\"))) (entmod (subst '(40 . 4.0) (assoc 40 e) e))"
             "(cdr (assoc 40 (entget (handent \"2B\"))))",
             "4.0"},
        LispCase{"(entmod (list (cons -1 (handent \"2A\")) '(8 . \"WIRE\") '(62 . 1)))"
             "(setq e (entget (handent \"2A\"))) (list (cdr (assoc 8 e)) (cdr (assoc 62 e)))",
             "(\"WIRE\" 1)"},
        LispCase{"(entmod (list (cons -1 (handent \"2A\")) '(-3 (\"KV\" (1000 . \"tag\") (1070 . 3)))))"
             "(assoc -3 (entget (handent \"2A\") '(\"KV\")))",
             "(-3 (\"KV\" (1000 . \"tag\") (1070 . 3)))"},
        LispCase{"(entmod (list (cons -1 (handent \"2B\")) '(40 . 0.0)))", "nil"},
        LispCase{"(entmod (list (cons -1 (handent \"2A\")) '(-3 (\"NOAPP\" (1000 . \"x\")))))", "nil"},
        LispCase{"(entmod '((8 . \"X\")))", "nil"},
        LispCase{"(entmod '((-3 5)))", "; error: bad DXF group: 5"},
        LispCase{"(entmod 5)", "; error: bad argument type: listp: 5"},
        LispCase{"(entmod)", "; error: too few arguments"},
        // entdel deletes, a second call brings the entity back.
        LispCase{"(entdel (handent \"2A\"))", "<Entity name: 2A>"},
        LispCase{"(setq e (handent \"2C\")) (entdel e) (list (entget e) (entlast))", "(nil <Entity name: 2B>)"},
        LispCase{"(setq e (handent \"2C\")) (entdel e) (entdel e) (list (cdr (assoc 0 (entget e))) (entlast))",
             "(\"LWPOLYLINE\" <Entity name: 2C>)"},
        LispCase{"(entdel \"2A\")", "; error: bad argument type: lentityp: \"2A\""},
        LispCase{"(entdel)", "; error: too few arguments"},
        LispCase{"(entupd (entlast))", "<Entity name: 2C>"},
        LispCase{"(setq e (entlast)) (entdel e) (entupd e)", "nil"},
        LispCase{"(entupd nil)", "; error: bad argument type: lentityp: nil"},
        // Selection sets.
        LispCase{"(setq s (ssget \"X\")) (list (= s (ssdel (entlast) s)) (sslength s) (ssdel (entlast) s))", "(T 2 nil)"},
        LispCase{"(setq s (ssget \"X\")) (list (ssmemb (entlast) s) (ssmemb (entlast) (ssadd)))", "(<Entity name: 2C> nil)"},
        LispCase{"(ssmemb (entlast) (entlast))", "; error: bad argument type: lselsetp: <Entity name: 2C>"},
        LispCase{"(ssdel \"2C\" (ssadd))", "; error: bad argument type: lentityp: \"2C\""},
        LispCase{"(ssdel (entlast))", "; error: too few arguments"},
        // The host's -LAYER through command.
        LispCase{"(command \"-LAYER\" \"M\" \"WIRE\" \"\") (getvar \"CLAYER\")", "\"WIRE\""},
        LispCase{"(command \"-LAYER\" \"M\" \"A<B\" \"\") (getvar \"CLAYER\")", "\"0\""}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// ---------------------------------------------------------------------------------------------

struct InputCase {
    // What the user would type, in order. A refused answer is used up as well, so a case that
    // tests a refusal must supply a further answer for the repeated prompt.
    std::vector<const char*> answers;
    const char* source;
    // Expected text of the last expression's value, or of the error, exactly as the console prints
    // it.
    const char* printed;
};

// Uses the same drawing as the other cases because entsel needs entities to pick from.
class Input : public DrawingBuiltins, public ::testing::WithParamInterface<InputCase> {};

TEST_P(Input, AnsweredFromTheQueue) {
    const InputCase& c = GetParam();
    // The queue must be filled before the source is evaluated, since the prompts take their
    // answers during evaluation. The iterator pair turns each C string into a std::string.
    cadhost::setAnswers(std::deque<std::string>(c.answers.begin(), c.answers.end()));
    EXPECT_EQ(value(c.source), c.printed) << c.source;
}

// With (initget 6) the answers 0 and -1 are refused and 3 gives 3.0. With two y answers and one
// initget, the first getkword takes Yes; the second no longer knows the keywords, refuses its y
// and finds the queue used up, which cancels it. A relative answer is added to the base point, so
// @1,1 from (1 1 2) gives (2.0 2.0 2.0). The pick at 5,0 finds 2A because that line runs from 0,0
// to 10,0.
INSTANTIATE_TEST_SUITE_P(
    Prompts, Input,
    ::testing::Values(
        InputCase{{"1,2"}, "(getpoint)", "(1.0 2.0 0.0)"},
        InputCase{{"@1,1"}, "(getpoint '(1 1) \"\\nPoint: \")", "(2.0 2.0 0.0)"},
        InputCase{{"@1,1"}, "(getpoint \"\\nPoint: \" '(1 1 2))", "(2.0 2.0 2.0)"},
        InputCase{{""}, "(getpoint)", "nil"},
        InputCase{{}, "(getpoint)", "; error: Function cancelled"},
        InputCase{{"1,1"}, "(getpoint 5)", "; error: bad argument type: point: 5"},
        InputCase{{"1,1"}, "(getpoint '(0 0) '(1 1))", "; error: bad argument type: stringp: (1 1)"},
        InputCase{{"3,4"}, "(getcorner '(0 0) \"Other corner: \")", "(3.0 4.0 0.0)"},
        InputCase{{"3,4"}, "(getcorner)", "; error: too few arguments"},
        InputCase{{"3,4"}, "(getcorner \"Other corner: \")", "; error: bad argument type: point: nil"},
        InputCase{{"2.5"}, "(getreal \"Precision: \")", "2.5"},
        InputCase{{"x", "7"}, "(getint)", "7"},
        InputCase{{"7"}, "(getint 7)", "; error: bad argument type: stringp: 7"},
        InputCase{{"7"}, "(getint \"a\" \"b\")", "; error: too many arguments"},
        InputCase{{"12"}, "(getdist)", "12.0"},
        InputCase{{"3,4"}, "(getdist '(0 0))", "5.0"},
        InputCase{{"90"}, "(getangle)", "1.5707963267948966"},
        InputCase{{"0,1"}, "(getangle '(0 0) \"Angle: \")", "1.5707963267948966"},
        InputCase{{"hello world"}, "(getstring)", "\"hello\""},
        InputCase{{"hello world"}, "(getstring T \"Name: \")", "\"hello world\""},
        InputCase{{"hello world"}, "(getstring 1)", "\"hello world\""},
        InputCase{{"hello world"}, "(getstring nil \"Name: \")", "\"hello\""},
        InputCase{{""}, "(getstring)", "\"\""},
        InputCase{{}, "(getstring)", "; error: Function cancelled"},
        InputCase{{"y"}, "(initget \"Yes No\") (getkword \"Sure? \")", "\"Yes\""},
        InputCase{{""}, "(initget \"Yes No\") (getkword)", "nil"},
        InputCase{{"", "n"}, "(initget 1 \"Yes No\") (getkword)", "\"No\""},
        InputCase{{"", "2"}, "(initget 1) (getint)", "2"},
        InputCase{{"0", "-1", "3"}, "(initget 6) (getreal)", "3.0"},
        InputCase{{"ex"}, "(initget \"Exit\") (getpoint)", "\"Exit\""},
        InputCase{{"anything"}, "(initget 128) (getint)", "\"anything\""},
        // initget applies to the next prompt only.
        InputCase{{"y", "y"}, "(initget \"Yes No\") (getkword) (getkword)", "; error: Function cancelled"},
        InputCase{{}, "(initget 1 \"A B\")", "nil"},
        InputCase{{}, "(initget 1.5)", "; error: bad argument type: fixnump: 1.5"},
        InputCase{{}, "(initget 1 2)", "; error: bad argument type: stringp: 2"},
        // entsel answers the entity and the point picked.
        InputCase{{"5,0"}, "(entsel)", "(<Entity name: 2A> (5.0 0.0 0.0))"},
        InputCase{{"2B"}, "(car (entsel \"\\nPick a hole: \"))", "<Entity name: 2B>"},
        InputCase{{"50,50"}, "(entsel)", "nil"},
        InputCase{{""}, "(entsel)", "nil"},
        InputCase{{"u"}, "(initget \"Undo\") (entsel)", "\"Undo\""},
        InputCase{{}, "(entsel)", "; error: Function cancelled"},
        InputCase{{}, "(entsel 1)", "; error: bad argument type: stringp: 1"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Checks the full console output, where the table above looks only at the resulting value.
TEST_F(DrawingBuiltins, PromptsPrintTheirTextAndTheAnswer) {
    // One answer for two prompts: getpoint uses it, so getreal finds the queue empty and shows the
    // cancel text.
    cadhost::setAnswers({"1,2"});
    EXPECT_EQ(transcript("(getpoint \"\\nPick: \")"), "\nPick: 1,2\n(1.0 2.0 0.0)\n");
    EXPECT_EQ(transcript("(getreal \"\\nSize: \")"), "\nSize: *Cancel*\n; error: Function cancelled\n");
}

// ---------------------------------------------------------------------------------------------

class Load : public DrawingBuiltins {
protected:
    void SetUp() override {
        DrawingBuiltins::SetUp();
        // The process id keeps test processes running at the same time out of each other's files;
        // tests within one process reuse the name, which works because TearDown removes the
        // folder.
        dir = std::filesystem::path(testing::TempDir()) / ("kv_load_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // Removes the scripts before the base tear-down; the leak checks do not depend on the
        // files.
        std::filesystem::remove_all(dir);
        DrawingBuiltins::TearDown();
    }
    // Binary mode keeps the bytes exactly as given, line ends and byte order mark included. The
    // unnamed stream closes at the end of its statement, so the text is on disk before the path is
    // returned. An existing file of that name is overwritten.
    std::string write(const std::string& name, const std::string& text) {
        const std::filesystem::path path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // Makes a Lisp string literal without escaping anything, so the path must hold no double quote
    // or backslash.
    std::string quoted(const std::string& path) { return "\"" + path + "\""; }

    std::filesystem::path dir;
};

TEST_F(Load, AnswersTheLastValueOfTheFile) {
    // The text begins with a UTF-8 byte order mark and mixes both kinds of line end; the loader
    // has to read past them to reach the defun.
    const std::string path = write("parts.lsp", "\xEF\xBB\xBF(defun kv-part () 42)\r\n(setq n 1)\n(list n 2)\n");
    EXPECT_EQ(value("(load " + quoted(path) + ")"), "(1 2)");
    EXPECT_EQ(value("(kv-part)"), "42") << "what the file defines stays";
    // A file holding only a comment has no last value, so load answers nil.
    EXPECT_EQ(value("(load " + quoted(write("empty.lsp", "; nothing\n")) + ")"), "nil");
}

TEST_F(Load, ANameWithoutTheExtensionTriesItAppended) {
    write("plate.lsp", "(setq plate 3)");
    // Only plate.lsp exists at this point, so a result of 3 proves the extension was tried.
    EXPECT_EQ(value("(load " + quoted((dir / "plate").string()) + ")"), "3");
    // A file of exactly that name comes first.
    write("plate", "(setq plate 4)");
    EXPECT_EQ(value("(load " + quoted((dir / "plate").string()) + ")"), "4");
}

TEST_F(Load, RelativeNamesResolveAgainstTheCurrentDirectory) {
    write("rel.lsp", "\"relative\"");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    const std::string loaded = value("(load \"rel\")");
    // The working directory belongs to the whole process, so it is put back before the result is
    // checked and before TearDown deletes the folder.
    std::filesystem::current_path(before);
    EXPECT_EQ(loaded, "\"relative\"");
}

TEST_F(Load, MissingFiles) {
    const std::string missing = (dir / "nope").string();
    EXPECT_EQ(value("(load " + quoted(missing) + ")"), "; error: LOAD failed: " + quoted(missing));
    // The optional second argument is answered in place of the error.
    EXPECT_EQ(value("(load " + quoted(missing) + " \"not there\")"), "\"not there\"");
    // An explicit nil counts as given, so the result is nil and not the error that a missing
    // argument brings.
    EXPECT_EQ(value("(load " + quoted(missing) + " nil)"), "nil");
    EXPECT_EQ(value("(load " + quoted(dir.string()) + ")"), "; error: LOAD failed: " + quoted(dir.string()))
        << "a folder is no file";
    EXPECT_EQ(value("(load 5)"), "; error: bad argument type: stringp: 5");
    EXPECT_EQ(value("(load)"), "; error: too few arguments");
}

TEST_F(Load, ErrorsInTheFileAreTheLoadsErrors) {
    EXPECT_EQ(value("(load " + quoted(write("bad.lsp", "(setq before 1) (car 1) (setq after 1)")) + ")"),
              "; error: bad argument type: consp: 1");
    // The expressions before the failing one keep their effect and those after it never run, hence
    // 1 and nil.
    EXPECT_EQ(value("(list before after)"), "(1 nil)");
    // A file that loads itself stops with an error instead of exhausting the stack.
    const std::string self = (dir / "self.lsp").string();
    // The path is worked out before writing because the file's text must contain its own name.
    write("self.lsp", "(load " + quoted(self) + ")");
    EXPECT_EQ(value("(load " + quoted(self) + ")"), "; error: stack overflow");
    // The limit is on nesting: loads one after another are not counted together.
    const std::string ok = write("ok.lsp", "1");
    std::string many;
    // A nesting counter that was not lowered after each load would climb to 150 here.
    for (int i = 0; i < 150; ++i) many += "(load " + quoted(ok) + ")";
    EXPECT_EQ(value(many), "1");
}

}  // namespace
