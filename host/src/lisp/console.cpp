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

constexpr int kMaxDepth = kMaxReadNesting + 16;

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

Console::Console() { defineBuiltins(); }

ValuePtr Console::symbolValue(const std::string& upperName) const {
    auto it = mGlobals.find(upperName);
    return it == mGlobals.end() ? nullptr : it->second;
}

void Console::setSymbol(const std::string& upperName, ValuePtr value) {
    if (value == nullptr) mGlobals.erase(upperName);
    else mGlobals[upperName] = std::move(value);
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

ValuePtr Console::evalText(std::string_view source) {
    ValuePtr last;
    for (const auto& expr : readAll(source)) {
        mDepth = 0;
        last = eval(expr);
    }
    noteOutput();
    return last;
}

ValuePtr Console::eval(const ValuePtr& expr) {
    if (expr == nullptr) return nullptr;
    switch (expr->type) {
    case Type::Symbol:
        if (expr->text == "T" || expr->text.empty()) return expr;
        return symbolValue(expr->text);
    case Type::Cons: {
        if (++mDepth > kMaxDepth) throw LispError("stack overflow");
        ValuePtr v = call(expr);
        --mDepth;
        return v;
    }
    default:
        return expr;
    }
}

ValuePtr Console::call(const ValuePtr& form) {
    const ValuePtr& head = form->car;
    if (head == nullptr || head->type != Type::Symbol) throw LispError("bad function: " + printForm(head));
    ValuePtr tail;
    std::vector<ValuePtr> operands = listItems(form->cdr, &tail);
    if (tail != nullptr) throw LispError("bad list: " + printForm(form));
    const std::string& name = head->text;

    // Special forms take their operands unevaluated.
    if (name == "QUOTE") {
        argCount(operands, 1, 1);
        return operands[0];
    }
    if (name == "SETQ") {
        if (operands.empty() || operands.size() % 2 != 0) throw LispError("too few arguments");
        ValuePtr value;
        for (std::size_t i = 0; i < operands.size(); i += 2) {
            const ValuePtr& sym = operands[i];
            if (sym == nullptr || sym->type != Type::Symbol || sym->text == "T" || sym->text.empty())
                badType("symbolp", sym);
            value = eval(operands[i + 1]);
            setSymbol(sym->text, value);
        }
        return value;
    }
    if (name == "PROGN") {
        ValuePtr value;
        for (const auto& e : operands) value = eval(e);
        return value;
    }
    if (name == "IF") {
        argCount(operands, 2, 3);
        if (eval(operands[0]) != nullptr) return eval(operands[1]);
        return operands.size() == 3 ? eval(operands[2]) : nullptr;
    }

    auto builtin = mBuiltins.find(name);
    const bool application = builtin == mBuiltins.end() && isLispFunctionDefined(name);
    if (builtin == mBuiltins.end() && !application) throw LispError("no function definition: " + name);

    std::vector<ValuePtr> args;
    args.reserve(operands.size());
    for (const auto& e : operands) args.push_back(eval(e));
    if (application) return callApplication(name, args);
    return builtin->second(*this, args);
}

ValuePtr Console::callApplication(const std::string& name, const std::vector<ValuePtr>& args) {
    ListGuard list(toResbufList(args));
    LispResult result;
    const int status = invokeLispFunction(name, list.rb, result);
    ValuePtr value;
    switch (result.kind) {
    case LispResult::Void: value = nullSymbol(); break;
    case LispResult::Nil: value = nullptr; break;
    case LispResult::Value: value = resultValue(result.value); break;
    }
    releaseResult(result);
    if (status == RTERROR) throw LispError("no function definition: " + name);
    if (status == RSERR) throw LispError("ADS request error");
    return value;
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
}

}  // namespace cadhost::lisp
