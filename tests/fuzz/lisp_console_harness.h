// One input of the console's fuzz target: the bytes run as a script on a small drawing, in a
// fresh session. Shared by the libFuzzer target and the corpus replay test, so that both hold the
// console to the same rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/database.h"
#include "host/dbobject.h"
#include "host/dxf.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/strict.h"
#include "lisp/console.h"

namespace kvfuzz {

// Longer inputs are passed over: the evaluation budget bounds the work of a script, not the
// size of what it may build, and short inputs are what libFuzzer shrinks findings to anyway.
constexpr std::size_t kMaxScriptBytes = 4096;
// Evaluations one input may take; a loop that runs past it ends in "evaluation limit reached".
constexpr std::uint64_t kEvaluationBudget = 20000;

// A square contour, a circle, a line, an arc, a point and a text on three layers, so that ssget,
// entget and entnext find something of each kind.
constexpr std::string_view kDrawing =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLWPOLYLINE\n5\n30\n8\nCONTOUR\n90\n4\n70\n1\n"
    "10\n0\n20\n0\n10\n10\n20\n0\n42\n0.414213562373095\n10\n10\n20\n10\n10\n0\n20\n10\n"
    "0\nCIRCLE\n5\n31\n8\nHOLES\n10\n25\n20\n5\n30\n0\n40\n3\n"
    "0\nLINE\n5\n32\n8\nHOLES\n10\n20\n20\n5\n30\n0\n11\n30\n21\n5\n31\n0\n"
    "0\nARC\n5\n33\n8\n0\n10\n40\n20\n5\n30\n0\n40\n2\n50\n0\n51\n180\n"
    "0\nPOINT\n5\n34\n8\n0\n10\n50\n20\n5\n30\n0\n"
    "0\nTEXT\n5\n35\n8\n0\n10\n0\n20\n20\n30\n0\n40\n2.5\n1\nDIE 7\n"
    "0\nENDSEC\n0\nEOF\n";

// What a run left behind; empty `broken` when the console kept every rule.
struct Outcome {
    bool ran = false;      // false: the input was passed over
    std::string printed;   // the command line
    std::string broken;
};

// The rules: the console never crashes nor throws out of run(), ends on a fresh line, and leaves
// no object open, no result-buffer list allocated and no strict-host fault behind.
inline Outcome runScript(std::string_view script) {
    Outcome out;
    if (script.size() > kMaxScriptBytes) return out;
    out.ran = true;

    cadhost::resetSession();
    cadhost::resetStrictFaults();
    auto* db = new AcDbDatabase(false);
    cadhost::DxfError err;
    if (!cadhost::loadDxfFromMemory(kDrawing, "fuzz.dxf", *db, err)) {
        delete db;
        out.broken = "the fuzz drawing does not load: " + err.text();
        return out;
    }
    cadhost::openDocument(db, "fuzz.dxf");
    cadhost::takePrinted();
    const long lists = cadhost::liveResbufCount();
    {
        cadhost::lisp::Console console;
        console.keepTranscript(true);
        console.setEvaluationLimit(kEvaluationBudget);
        console.run(script, "fuzz.lsp");
        out.printed = console.takeTranscript();
    }

    if (!out.printed.empty() && out.printed.back() != '\n') out.broken += "the command line is left inside a line; ";
    if (const int open = cadhost::openObjectCount(); open != 0)
        out.broken += std::to_string(open) + " objects left open; ";
    if (const long left = cadhost::liveResbufCount() - lists; left != 0)
        out.broken += std::to_string(left) + " result buffers left allocated; ";
    if (cadhost::strictFaults() != 0) out.broken += "strict faults: " + cadhost::strictFaultLog();
    return out;
}

}  // namespace kvfuzz
