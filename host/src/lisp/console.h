// The console's AutoLISP evaluator: the small subset a script for cadhost needs, plus the
// functions applications define (acedDefun), which are called through the session.
//
// Output goes to the command line (acutPrintf). After each top-level expression its value is
// printed in print form on a line of its own (the null symbol of (princ) prints nothing), and the
// strict host's end-of-call checks run. An error prints "; error: MESSAGE" and the console goes
// on with the next top-level expression.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lisp/builtins.h"
#include "lisp/printer.h"
#include "lisp/value.h"

namespace cadhost::lisp {

// Functions a script defines (defun, lambda) are lists, as in the AutoLISP that defun-q keeps:
// (PARAMETERS BODY...) for defun, (LAMBDA PARAMETERS BODY...) for lambda. Their parameters and
// locals are bound dynamically for the call and restored afterwards, also after an error.
// Symbols live in the current document's table (lisp/symbols.h), which applications share.
class CADHOST_API Console {
public:
    Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Reads and evaluates every expression of the text, printing each value. `origin` names the
    // text in read errors ("list.lsp"). A text that cannot be read past an error stops there.
    void run(std::string_view source, const std::string& origin = "");

    // Evaluates one expression without printing its value. Throws LispError.
    ValuePtr eval(const ValuePtr& expr);
    // Reads and evaluates every expression, answering the last value; nothing printed but what
    // the expressions print themselves. Throws LispError or ReadError.
    ValuePtr evalText(std::string_view source);
    // Calls a function value with evaluated arguments: a symbol naming a built-in, a special form,
    // a function the script defined or an application's function, or a lambda or defun list.
    ValuePtr apply(const ValuePtr& function, const Args& args);

    // The print form of a value as the console prints it (entity handles, set numbers).
    std::string printForm(const ValuePtr& v) const { return prin1Form(v, &mNames); }
    const NameFormatter& names() const { return mNames; }

    // The names of the console's own functions and special forms, sorted.
    std::vector<std::string> functionNames() const;

    // The current document's symbols. PI is pi until a script sets it.
    ValuePtr symbolValue(const std::string& upperName) const;
    void setSymbol(const std::string& upperName, ValuePtr value);

    // Writes text on the command line, keeping track of whether a line is left open.
    void write(const std::string& text);

    // At most this many more evaluations (0: no bound); past it every evaluation fails with
    // "evaluation limit reached". For fuzzing, where a script may loop for ever.
    void setEvaluationLimit(std::uint64_t evaluations);

    // Keep everything printed on the command line while the console runs (for tests).
    void keepTranscript(bool keep) { mKeepTranscript = keep; }
    std::string takeTranscript();

private:
    struct HostNames : NameFormatter {
        std::string selectionSet(const std::int64_t name[2]) const override;
    };
    using SpecialForm = ValuePtr (Console::*)(const Args& operands);

    void defineBuiltins();
    void defineSpecialForms();
    void runQueued(const std::string& text);
    ValuePtr call(const ValuePtr& form);
    ValuePtr callNamed(const std::string& name, const ValuePtr& binding, const Args& args);
    ValuePtr callDefined(const ValuePtr& function, const Args& args);
    ValuePtr callApplication(const std::string& name, const Args& args);
    ValuePtr evalBody(const ValuePtr& body);
    // Brings the command line to the start of a line.
    void endLine();
    void noteOutput();

    ValuePtr formQuote(const Args& operands);
    ValuePtr formSetq(const Args& operands);
    ValuePtr formProgn(const Args& operands);
    ValuePtr formIf(const Args& operands);
    ValuePtr formCond(const Args& operands);
    ValuePtr formAnd(const Args& operands);
    ValuePtr formOr(const Args& operands);
    ValuePtr formWhile(const Args& operands);
    ValuePtr formRepeat(const Args& operands);
    ValuePtr formForeach(const Args& operands);
    ValuePtr formDefun(const Args& operands);
    ValuePtr formLambda(const Args& operands);

    BuiltinTable mBuiltins;
    std::unordered_map<std::string, SpecialForm> mSpecialForms;
    HostNames mNames;
    bool mAtLineStart = true;
    bool mKeepTranscript = false;
    std::string mTranscript;
    int mDepth = 0;
    std::uint64_t mEvaluationsLeft = 0;
    bool mLimited = false;
};

}  // namespace cadhost::lisp
