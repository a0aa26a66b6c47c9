// The console's AutoLISP evaluator: the small subset a script for cadhost needs, plus the
// functions applications define (acedDefun), which are called through the session.
//
// Output goes to the command line (acutPrintf). After each top-level expression its value is
// printed in print form on a line of its own (the null symbol of (princ) prints nothing), and the
// strict host's end-of-call checks run. An error prints "; error: MESSAGE" and the console goes
// on with the next top-level expression.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lisp/builtins.h"
#include "lisp/printer.h"
#include "lisp/value.h"

namespace cadhost::lisp {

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

    // The print form of a value as the console prints it (entity handles, set numbers).
    std::string printForm(const ValuePtr& v) const { return prin1Form(v, &mNames); }
    const NameFormatter& names() const { return mNames; }

    ValuePtr symbolValue(const std::string& upperName) const;
    void setSymbol(const std::string& upperName, ValuePtr value);

    // Writes text on the command line, keeping track of whether a line is left open.
    void write(const std::string& text);

    // Keep everything printed on the command line while the console runs (for tests).
    void keepTranscript(bool keep) { mKeepTranscript = keep; }
    std::string takeTranscript();

private:
    struct HostNames : NameFormatter {
        std::string selectionSet(const std::int64_t name[2]) const override;
    };

    void defineBuiltins();
    void runQueued(const std::string& text);
    ValuePtr call(const ValuePtr& form);
    ValuePtr callApplication(const std::string& name, const std::vector<ValuePtr>& args);
    // Brings the command line to the start of a line.
    void endLine();
    void noteOutput();

    BuiltinTable mBuiltins;
    std::unordered_map<std::string, ValuePtr> mGlobals;
    HostNames mNames;
    bool mAtLineStart = true;
    bool mKeepTranscript = false;
    std::string mTranscript;
    int mDepth = 0;
};

}  // namespace cadhost::lisp
