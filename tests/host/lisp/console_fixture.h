// A console on a fresh session, for the console's tests: the print form of what a text
// evaluates to, what running it prints, and a drawing to run it on. Every test ends with the
// strict host clean.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/database.h"
#include "host/dxf.h"
#include "host/session.h"
#include "host/strict.h"
#include "lisp/console.h"

namespace kvtest {

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        cadhost::resetSession();
        cadhost::resetStrictFaults();
        cadhost::takePrinted();
        console.keepTranscript(true);
    }
    void TearDown() override { EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog(); }

    // The print form of the last value of the text, or "; error: ..." for an error; the strict
    // host's end-of-call checks run afterwards, as after a top-level expression.
    std::string value(const std::string& text) {
        std::string out;
        try {
            out = console.printForm(console.evalText(text));
        } catch (const std::exception& e) {
            out = std::string("; error: ") + e.what();
        }
        cadhost::endOfCallChecks(text);
        return out;
    }
    // What running the text prints on the command line.
    std::string transcript(const std::string& text) {
        console.run(text, "test.lsp");
        return console.takeTranscript();
    }
    // Opens a drawing made from DXF text as the current document.
    void openDrawing(const std::string& dxf) {
        auto* db = new AcDbDatabase(false);
        cadhost::DxfError err;
        ASSERT_TRUE(cadhost::loadDxfFromMemory(dxf, "test.dxf", *db, err)) << err.text();
        cadhost::openDocument(db, "test.dxf");
        cadhost::takePrinted();
    }

    cadhost::lisp::Console console;
};

struct LispCase {
    const char* source;
    const char* printed;  // the last value's print form, or "; error: MESSAGE"
};

// A table of cases, instantiated by each family's tests (the test itself is in console_test.cpp).
class Evaluates : public ConsoleTest, public ::testing::WithParamInterface<LispCase> {};

}  // namespace kvtest
