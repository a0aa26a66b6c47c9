// cadhost end to end: the code page from --set (read-only to scripts, kept when a drawing opens)
// and (cadhost-winmsg) when no filter is registered.
#include <gtest/gtest.h>

#include "run_cadhost.h"

namespace {

using kvtest::Outcome;
using kvtest::runCadhost;
using kvtest::ScratchDir;

// Passes command-line arguments to runCadhost in a fresh scratch directory and checks the exit
// status, the output and the error text. Printed values are matched with a newline on both sides,
// so only a whole line counts and not the same text inside a message.
TEST(CadhostCodePage, SetChoosesThePageAndTheDrawingKeepsIt) {
    ScratchDir dir;
    const std::string drawing = kvtest::examplesDir() + "/die-plate.dxf";
    Outcome o = runCadhost(dir, {"--set", "SYSCODEPAGE=ANSI_932", "--open", drawing, "--eval",
                                 "(getvar \"syscodepage\")"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("\n\"ANSI_932\"\n"), std::string::npos) << o.out;
    // Same directory but no --set: ANSI_1252 comes back, so the page chosen above held for that
    // run only.
    o = runCadhost(dir, {"--eval", "(getvar \"SYSCODEPAGE\")"});
    EXPECT_NE(o.out.find("\n\"ANSI_1252\"\n"), std::string::npos) << o.out;
}

TEST(CadhostCodePage, OtherPagesAreRefusedAndScriptsCannotSetIt) {
    ScratchDir dir;
    Outcome o = runCadhost(dir, {"--set", "SYSCODEPAGE=ANSI_1251", "--eval", "(princ 1)"});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("bad value for SYSCODEPAGE: \"ANSI_1251\""), std::string::npos) << o.err;
    // The expression would have printed 1, so empty output shows the bad value stopped the run
    // before evaluation.
    EXPECT_EQ(o.out, "");
    // A refused setvar is only a script error here: the next --eval still runs and the status
    // stays 0.
    o = runCadhost(dir, {"--eval", "(setvar \"SYSCODEPAGE\" \"ANSI_932\")", "--eval", "(getvar \"SYSCODEPAGE\")"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("; error: system variable setting rejected: \"SYSCODEPAGE\" \"ANSI_932\""),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("\n\"ANSI_1252\"\n"), std::string::npos) << o.out;
}

TEST(CadhostWinMsg, WithoutAFilterTheHostTakesTheMessage) {
    ScratchDir dir;
    Outcome o = runCadhost(dir, {"--strict", "--eval", "(list (cadhost-winmsg 256 27) (cadhost-winmsg 258 27))"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("\n(nil nil)\n"), std::string::npos) << o.out;
}

}  // namespace
