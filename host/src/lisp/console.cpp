#include "lisp/console.h"

#include <cctype>
#include <cstdint>

#include "host/database.h"
#include "host/dxf.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "lisp/builtins.h"
#include "lisp/convert.h"
#include "lisp/reader.h"

namespace cadhost::lisp {

namespace {

// The text of an expression for the strict host's messages: one line, not too long.
std::string describe(std::string_view text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out.push_back(' ');
        blank = false;
        out.push_back(c);
    }
    if (out.size() > 60) out = out.substr(0, 57) + "...";
    return out;
}

}  // namespace

std::string Console::HostNames::selectionSet(const std::int64_t name[2]) const {
    ads_name n = {name[0], name[1]};
    return std::to_string(selectionSetNumber(n));
}


std::string Console::takeTranscript() {
    noteOutput();
    return std::move(mTranscript);
}

void Console::noteOutput() {
    // Everything on the command line (ours and the applications') goes through acutPrintf; the
    // last character tells whether a line is still open.
    std::string printed = takePrinted();
    if (!printed.empty()) mAtLineStart = printed.back() == '\n';
    if (mKeepTranscript) mTranscript += printed;
}

void Console::write(const std::string& text) {
    if (text.empty()) return;
    acutPrintf("%s", text.c_str());
    noteOutput();
}

void Console::endLine() {
    noteOutput();
    if (!mAtLineStart) write("\n");
}

void Console::run(std::string_view source, const std::string& origin) {
    if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);  // a UTF-8 byte order mark
    Reader reader(source);
    while (true) {
        ValuePtr expr;
        try {
            if (!reader.more()) break;
            expr = reader.read();
        } catch (const ReadError& e) {
            endLine();
            std::string where = origin.empty() ? "" : " (" + origin + " line " + std::to_string(e.line) + ")";
            write(std::string("; error: ") + e.what() + where + "\n");
            if (std::string_view(e.what()) == "extra right paren on input") continue;
            break;
        }
        const std::string what = describe(reader.lastText());
        endLine();  // what an expression prints starts on a line of its own
        try {
            mDepth = 0;
            ValuePtr value = eval(expr);
            endLine();
            if (!isNullSymbol(value)) write(printForm(value) + "\n");
        } catch (const std::exception& e) {
            endLine();
            write(std::string("; error: ") + e.what() + "\n");
        }
        endOfCallChecks(what);
        for (const std::string& text : takeQueuedInput()) runQueued(text);
    }
    endLine();
}

void Console::runQueued(const std::string& text) {
    // Text an application queued for the command line: AutoLISP when it starts with "(", else a
    // command and its answers separated by blanks.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return;
    if (text[first] == '(') {
        run(text, "queued input");
        return;
    }
    std::vector<ValuePtr> words;
    std::string word;
    for (char c : text.substr(first) + " ") {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty()) words.push_back(makeString(word));
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    ListGuard list(toResbufList(words));
    acedCmd(list.rb);
    endOfCallChecks(text);
}

void Console::defineBuiltins() {
    defineListBuiltins(mBuiltins);
    defineNumberBuiltins(mBuiltins);
    defineCompareBuiltins(mBuiltins);
    defineStringBuiltins(mBuiltins);
    defineGeometryBuiltins(mBuiltins);
    defineDrawingBuiltins(mBuiltins);
    defineInputBuiltins(mBuiltins);
    definePrintBuiltins(mBuiltins);
    defineFunctionBuiltins(mBuiltins);
    defineHostBuiltins(mBuiltins);
}

}  // namespace cadhost::lisp
