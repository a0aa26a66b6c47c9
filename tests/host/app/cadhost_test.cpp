// cadhost as a user runs it: options, run order, output and exit statuses.
#include <gtest/gtest.h>

#include "run_cadhost.h"

using kvtest::Outcome;
using kvtest::runCadhost;
using kvtest::ScratchDir;
using kvtest::slurp;
using kvtest::spit;

namespace {

// Runs the cadhost binary as a separate process and checks its exit status, its two output streams
// and the files it leaves. A test makes a ScratchDir, puts input files there with spit, calls
// runCadhost and compares the Outcome; relative names in the arguments resolve inside that folder.
// The statuses expected here are 0 for a finished run, 2 for a refused command line or drawing, 3
// for a failed save, 4 for strict faults and 5 for a timeout. Unless the arguments name a module,
// runCadhost loads the test plug-in, whose bracketed messages then frame the expected output.
const char* const kBrokenDxf =
    "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\nnot-a-number\n 20\n0\n  0\nENDSEC\n  0\nEOF\n";

// One row of the table below. GoogleTest builds the test's name from the name field, so it must be
// unique and hold letters, digits and underscores alone.
struct BadCall {
    const char* name;
    std::vector<std::string> args;
    const char* message;  // part of what stderr must say
};

class RefusedCommandLine : public ::testing::TestWithParam<BadCall> {};

TEST_P(RefusedCommandLine, ExitsTwoAndWritesNothing) {
    const BadCall& c = GetParam();
    ScratchDir dir;
    // GetParam gives a const row, so the arguments are copied before the placeholder is replaced
    // and the outputs are added.
    std::vector<std::string> args = c.args;
    for (auto& a : args)
        if (a == "@BAD_PLUGIN") a = kvtest::badPlugin();
    // Valid outputs follow the faulty arguments, so a run that went on by mistake would leave
    // files behind. They also matter to the row that ends in --eval: the next word is then --save,
    // which must count as an option and not as the missing value.
    args.insert(args.end(), {"--save", "out.dxf", "--svg", "out.svg"});
    Outcome o = runCadhost(dir, args);
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    // The test plug-in prints [init] as soon as it gets its first message, so an empty stdout also
    // shows that no plug-in was started.
    EXPECT_EQ(o.out, "") << "nothing runs before the command line is accepted";
    EXPECT_TRUE(kvtest::listing(dir.path()).empty());
}

// The rows that pass --module keep runCadhost from adding the test plug-in, so the module under
// test is the one cadhost loads. The folder rows use / because it exists and can be opened as a
// path, yet holds no text to read.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedCommandLine,
    ::testing::Values(
        BadCall{"UnknownOption", {"--frobnicate"}, "unknown option --frobnicate"},
        BadCall{"MissingValue", {"--eval"}, "--eval needs a value"},
        BadCall{"SetWithoutValue", {"--set", "PICKBOX"}, "--set needs NAME=VALUE"},
        BadCall{"UnknownVariable", {"--set", "NOSUCHVARIABLE=1"}, "NOSUCHVARIABLE"},
        BadCall{"OpenTwice", {"--open", "a.dxf", "--open", "b.dxf"}, "--open given twice"},
        BadCall{"MissingScript", {"nosuch.lsp"}, "cannot read script nosuch.lsp"},
        BadCall{"MissingAnswers", {"--answers", "nosuch.txt"}, "cannot read answers nosuch.txt"},
        BadCall{"MissingDrawing", {"--open", "nosuch.dxf"}, "nosuch.dxf"},
        BadCall{"ScriptIsAFolder", {"/"}, "cannot read script /"},
        BadCall{"AnswersAreAFolder", {"--answers", "/"}, "cannot read answers /"},
        BadCall{"DrawingIsAFolder", {"--open", "/"}, "it is a folder"},
        BadCall{"MissingPlugin", {"--module", "/nonexistent/plugin.so"}, "cannot load the plug-in"},
        BadCall{"UnknownApiVersion", {"--module", "@BAD_PLUGIN"}, "99"},
        BadCall{"TimeoutNotANumber", {"--timeout", "soon"}, "--timeout needs a number of seconds"},
        BadCall{"TimeoutZero", {"--timeout", "0"}, "--timeout needs a number of seconds"},
        BadCall{"TimeoutTwice", {"--timeout", "5", "--timeout", "6"}, "--timeout given twice"}),
    [](const auto& info) { return info.param.name; });

TEST(Cadhost, AScriptThatNeverEndsTimesOutAndSavesNothing) {
    ScratchDir dir;
    // Known old content tells a file that was left alone from one that was rewritten; out.svg has
    // no old file, so there its absence is the proof.
    spit(dir / "out.dxf", "previous");
    Outcome o = runCadhost(dir, {"--timeout", "2", "--eval", "(princ \"started\")", "--eval", "(while t)",
                                 "--save", "out.dxf", "--svg", "out.svg"});
    EXPECT_EQ(o.status, 5) << o.err;
    // Output printed before the endless loop must still reach stdout although the run is cut
    // short.
    EXPECT_NE(o.out.find("started"), std::string::npos) << o.out;
    EXPECT_NE(o.err.find("timed out after 2 s; nothing saved"), std::string::npos) << o.err;
    EXPECT_EQ(slurp(dir / "out.dxf"), "previous");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.svg"));
}

TEST(Cadhost, ARunWithinItsTimeoutEndsNormally) {
    ScratchDir dir;
    // Here the value is joined to the option with an equals sign, while the test above passes it
    // as a separate word; both spellings must work.
    Outcome o = runCadhost(dir, {"--timeout=60", "--eval", "(car '(1))", "--save", "out.dxf"});
    EXPECT_EQ(o.status, 0) << o.err;
    // The value of the expression is echoed on a line of its own: the newline in front ends the
    // plug-in's opening line, and 1 is the car of the list.
    EXPECT_NE(o.out.find("\n1\n"), std::string::npos) << o.out;
    EXPECT_TRUE(std::filesystem::exists(dir / "out.dxf"));
}

TEST(Cadhost, UnreadableDrawingNamesTheLineAndLeavesFilesAlone) {
    ScratchDir dir;
    spit(dir / "broken.dxf", kBrokenDxf);
    spit(dir / "out.dxf", "previous");
    Outcome o = runCadhost(dir, {"--open", "broken.dxf", "--eval", "(princ \"ran\")", "--save", "out.dxf",
                                 "--svg", "out.svg"});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("broken.dxf:10:"), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "") << "neither the plug-in nor the script ran";
    EXPECT_EQ(slurp(dir / "out.dxf"), "previous");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.svg"));
}

TEST(Cadhost, HelpPrintsUsage) {
    ScratchDir dir;
    Outcome o = runCadhost(dir, {"--help"});
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("usage: cadhost"), std::string::npos);
    EXPECT_NE(o.out.find("--answers FILE"), std::string::npos);
}

// Scripts and --eval expressions share one queue and one AutoLISP session: x is set to 5 in
// one.lsp and read in two.lsp, although another expression runs between them.
TEST(Cadhost, MessagesAndExpressionsRunInCommandLineOrder) {
    ScratchDir dir;
    spit(dir / "one.lsp", "(princ \"b1\") ; first script\n(setq x 5)\n");
    spit(dir / "two.lsp", "(list x \"b2\")");
    Outcome o = runCadhost(dir, {"--eval", "(princ \"a\")", "one.lsp", "--eval=(princ \"c\")", "two.lsp"});
    EXPECT_EQ(o.status, 0) << o.err;
    // princ accounts for two lines, first the bare text it prints and then its return value echoed
    // in quotes. The setq in one.lsp prints nothing itself, so it adds just its value, 5.
    EXPECT_EQ(o.out,
              "[init][drawing]\n"
              "a\n\"a\"\n"
              "b1\n\"b1\"\n"
              "5\n"
              "c\n\"c\"\n"
              "(5 \"b2\")\n"
              "[close][unload]\n");
    EXPECT_EQ(o.err, "");
}

TEST(Cadhost, UndefinedFunctionIsReportedAndTheScriptGoesOn) {
    ScratchDir dir;
    spit(dir / "s.lsp", "(tzk_nosuch 1 2)\n(Foo_Bar)\n(princ \"still here\")\n");
    Outcome o = runCadhost(dir, {"s.lsp"});
    // An error inside a script goes to stdout as a message and leaves the exit status at 0. The
    // names appear in capitals because AutoLISP symbols ignore case, so Foo_Bar is reported as
    // FOO_BAR.
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out,
              "[init][drawing]\n"
              "; error: no function definition: TZK_NOSUCH\n"
              "; error: no function definition: FOO_BAR\n"
              "still here\n\"still here\"\n"
              "[close][unload]\n");
}

TEST(Cadhost, ReadErrorStopsOnlyThatScript) {
    ScratchDir dir;
    spit(dir / "bad.lsp", "(princ 1)\n(princ (list 2\n");
    Outcome o = runCadhost(dir, {"bad.lsp", "--eval", "(princ 3)"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out,
              "[init][drawing]\n"
              "1\n1\n"
              "; error: malformed list on input (bad.lsp line 2)\n"
              "3\n3\n"
              "[close][unload]\n");
}

// Sends values through kv_echo, which hands its argument list back unchanged, so a difference
// between input and output comes from the conversion at the interface.
TEST(Cadhost, ApplicationValuesCrossTheInterfaceBothWays) {
    ScratchDir dir;
    Outcome o = runCadhost(
        dir, {"--eval",
              "(kv_echo 1 70000 -2.5 \"q\\\"s\" (list 1 2) (list 1.0 2 3) (list 1 2 3 4) (cons 1 2) "
              "(list \"a\" (list 1 2)) nil T)",
              "--eval", "(kv_echo \"only\")", "--eval", "(kv_void)", "--eval", "(kv_print \"hello\")"});
    EXPECT_EQ(o.status, 0) << o.err;
    // Lists of two or three numbers cross as points and return as reals, so (1 2) becomes (1.0
    // 2.0), also when nested, while four integers stay integers. 70000 does not fit in 16 bits and
    // must survive whole. A result list of one value comes back as the bare value, and kv_void and
    // kv_print add no echo of a value.
    EXPECT_EQ(o.out,
              "[init][drawing]\n"
              "(1 70000 -2.5 \"q\\\"s\" (1.0 2.0) (1.0 2.0 3.0) (1 2 3 4) (1 . 2) (\"a\" (1.0 2.0)) nil T)\n"
              "\"only\"\n"
              "\nhello\n"
              "[close][unload]\n");
}

TEST(Cadhost, AnswersComeFromAFileOrStandardInput) {
    ScratchDir dir;
    // One line ends in CR LF and the other in LF; neither ending may become part of the answer.
    spit(dir / "answers.txt", "Ada\r\nBabbage\n");
    Outcome fromFile = runCadhost(dir, {"--answers", "answers.txt", "--eval", "(list (kv_ask) (kv_ask) (kv_ask))"});
    EXPECT_EQ(fromFile.status, 0) << fromFile.err;
    // Three questions meet two answers: when the file runs out, acedGetString no longer returns
    // RTNORM and the plug-in answers nil.
    EXPECT_NE(fromFile.out.find("(\"Ada\" \"Babbage\" nil)\n"), std::string::npos) << fromFile.out;
    EXPECT_NE(fromFile.out.find("Name: "), std::string::npos) << "the prompt is shown";

    Outcome fromStdin = runCadhost(dir, {"--answers", "-", "--eval", "(kv_ask)"}, "Lovelace\n");
    EXPECT_EQ(fromStdin.status, 0);
    EXPECT_NE(fromStdin.out.find("\"Lovelace\"\n"), std::string::npos) << fromStdin.out;
}

TEST(Cadhost, SetVariablesBeforeTheScript) {
    ScratchDir dir;
    // One variable holds an integer and the other a real, so the echo must be 7 and 2.5. The
    // lower-case name in the second getvar shows that lookup ignores case.
    Outcome o = runCadhost(dir, {"--set", "PICKBOX=7", "--set", "FILLETRAD=2.5", "--eval",
                                 "(list (getvar \"PICKBOX\") (getvar \"filletrad\"))"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("(7 2.5)\n"), std::string::npos) << o.out;
}

TEST(Cadhost, CurrentLayerIsCheckedAgainstTheOpenedDrawing) {
    ScratchDir dir;
    // The drawing stays in the examples folder, so the scratch folder holds nothing but what
    // cadhost writes.
    const std::string plate = kvtest::examplesDir() + "/die-plate.dxf";
    Outcome o = runCadhost(dir, {"--open", plate, "--set", "CLAYER=CONTOUR", "--eval", "(getvar \"CLAYER\")"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("\"CONTOUR\"\n"), std::string::npos) << o.out;

    // Runs the refusal twice. The text itself is not used beyond being empty or not: empty starts
    // from a new drawing, the other adds --open.
    for (const char* open : {"", "drawing"}) {
        SCOPED_TRACE(*open ? "with a drawing" : "new drawing");
        std::vector<std::string> args = {"--set", "CLAYER=NOSUCH", "--eval", "(princ 1)", "--save", "out.dxf"};
        if (*open) args.insert(args.begin(), {"--open", plate});
        Outcome refused = runCadhost(dir, args);
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find("CLAYER"), std::string::npos) << refused.err;
        EXPECT_EQ(refused.out, "");
        EXPECT_TRUE(kvtest::listing(dir.path()).empty());
    }
}

TEST(Cadhost, SaveIntoAMissingFolderExitsThreeAfterTheScriptRan) {
    ScratchDir dir;
    Outcome o = runCadhost(dir, {"--eval", "(princ \"ran\")", "--save", "no/such/folder/out.dxf"});
    EXPECT_EQ(o.status, 3);
    // A save can fail only once the script has run, so its output is there and the status is 3,
    // not the 2 of a refused command line.
    EXPECT_NE(o.out.find("ran"), std::string::npos);
    EXPECT_NE(o.err.find("cannot save no/such/folder/out.dxf"), std::string::npos) << o.err;
}

TEST(Cadhost, FailedSaveLeavesWhatWasThereUntouched) {
    ScratchDir dir;
    // A folder stands where the drawing should go: it cannot be replaced by a file.
    std::filesystem::create_directory(dir / "out.dxf");
    spit(dir / "out.dxf" / "keep.txt", "kept");
    Outcome o = runCadhost(dir, {"--save", "out.dxf", "--svg", "out.svg"});
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(slurp(dir / "out.dxf" / "keep.txt"), "kept");
    // The SVG is still written after the drawing could not be saved, so one failed output does not
    // cancel the other.
    EXPECT_EQ(kvtest::listing(dir.path()), (std::vector<std::string>{"out.dxf", "out.svg"}))
        << "no temporary file is left behind";
}

TEST(Cadhost, SavedDrawingReplacesThePreviousFile) {
    ScratchDir dir;
    spit(dir / "out.dxf", "previous");
    Outcome o = runCadhost(dir, {"--open", kvtest::examplesDir() + "/die-plate.dxf", "--save", "out.dxf"});
    // Stops here on failure, since the checks below would otherwise read the old file or none.
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string saved = slurp(dir / "out.dxf");
    EXPECT_NE(saved.find("AC1015"), std::string::npos);
    EXPECT_NE(saved.find("LWPOLYLINE"), std::string::npos);
    // The exact listing also rules out a temporary or backup file beside the result.
    EXPECT_EQ(kvtest::listing(dir.path()), std::vector<std::string>{"out.dxf"});
}

TEST(Cadhost, StrictFaultsAreSummarisedAndFailTheRunOnlyWithStrict) {
    ScratchDir dir;
    // Without --strict the fault is still reported on stderr, but the exit status stays 0.
    Outcome lenient = runCadhost(dir, {"--eval", "(kv_leak)"});
    EXPECT_EQ(lenient.status, 0);
    EXPECT_NE(lenient.err.find("cadhost: strict: 1 fault"), std::string::npos) << lenient.err;

    Outcome strict = runCadhost(dir, {"--strict", "--eval", "(kv_leak)"});
    EXPECT_EQ(strict.status, 4);

    // Handing arguments back as a result, or getting a selection set from ssget, is not a leak, so
    // a strict run of both must end with an empty stderr.
    Outcome clean = runCadhost(dir, {"--strict", "--eval", "(kv_echo 1)", "--eval", "(ssget \"X\")"});
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(clean.err, "");
}

TEST(Cadhost, EachKindOfLeakIsNamedOnStderrAndTheNextExpressionStillRuns) {
    // For each leaking function: the line that names it, and the closing total for the run. The
    // total can exceed one for a single leak, as the last row shows.
    const struct {
        const char* call;
        const char* says;
        const char* total;
    } cases[] = {
        {"(kv_leak)", "cadhost: strict: kv_leak: 1 result-buffer list left allocated", "1 fault in this run"},
        {"(kv_leakset)", "cadhost: strict: kv_leakset: 1 selection set left allocated", "1 fault in this run"},
        // Still open when the drawing and the application are unloaded, so seen three times.
        {"(kv_leaveopen)", "cadhost: strict: kv_leaveopen: AcDbBlockTable 1 left open for read", "3 faults in this run"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        ScratchDir dir;
        Outcome o = runCadhost(dir, {"--strict", "--eval", c.call, "--eval", "(princ \"after\")", "--save", "out.dxf"});
        // The faults decide the exit status, but they stop neither the next expression nor the
        // save.
        EXPECT_EQ(o.status, 4);
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_NE(o.err.find(std::string("cadhost: strict: ") + c.total), std::string::npos) << o.err;
        EXPECT_NE(o.out.find("after\n"), std::string::npos) << o.out;
        EXPECT_TRUE(std::filesystem::exists(dir / "out.dxf")) << "the drawing is saved all the same";
    }
}

TEST(Cadhost, DrawingIsListedAndDrawnAsSvg) {
    ScratchDir dir;
    // The filter asks for entities that are circles and lie on layer HOLES; the example plate has
    // 6 of them.
    Outcome o = runCadhost(dir, {"--open", kvtest::examplesDir() + "/die-plate.dxf", "--eval",
                                 "(sslength (ssget \"X\" '((0 . \"CIRCLE\") (8 . \"HOLES\"))))", "--svg",
                                 "plate.svg"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("\n6\n"), std::string::npos) << o.out;
    const std::string svg = slurp(dir / "plate.svg");
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the file begins with the XML declaration.
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("<circle"), std::string::npos);
    // The plate's rounded corners are bulges: arc commands in a path, not flattened.
    EXPECT_NE(svg.find(" A6 6 0 0 0 "), std::string::npos) << svg.substr(0, 2000);
}

}  // namespace
