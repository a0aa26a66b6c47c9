// The sweep: every AutoLISP function of the module called with generated arguments against a
// small drawing, each call checked by the strict host. Calls are written in table form,
//   tzk_wpath (60 10) (60 10) 0 0 "I" "N" "N" "WIRE" "N" 3.0 ANSWERS: "Y" ""
// the function, its arguments as AutoLISP reads them, and optionally the answers its prompts get
// (none: every prompt is cancelled). ENT:KIND and SS:KIND stand for the drawing's entity names and
// for selection sets made just before the call, NUM:INF, NUM:-INF and NUM:NAN for those reals.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/session.h"
#include "lisp/value.h"

namespace sweep {

struct Call {
    std::string function;   // as the module's table spells it
    std::vector<cadhost::lisp::ValuePtr> args;
    std::vector<std::string> answers;

    std::string text() const;
};

struct TableEntry {
    Call call;
    std::string skipReason;   // non-empty: a known fault, not run
    int line = 0;
};

// The entries of a table file (one call a line; blank lines and ';' comments are skipped; a
// known fault is written SKIP "reason" CALL). `functions` are the names a call may use. Throws
// std::runtime_error naming the line of anything it cannot read.
std::vector<TableEntry> ReadTable(const std::string& path, const std::vector<std::string>& functions);
// One line in table form; throws std::runtime_error.
Call ParseCall(const std::string& line, const std::vector<std::string>& functions);

// Placeholders the drawing resolves.
const std::vector<std::string>& EntityPlaceholders();   // "ENT:SQUARE", ...
const std::vector<std::string>& SetPlaceholders();      // "SS:ALL", ...
// Reals the reader cannot write: NUM:INF, NUM:-INF, NUM:NAN (AutoLISP arithmetic makes them).
const std::vector<std::string>& NumberPlaceholders();

// xoshiro-style generator: the same seed gives the same calls on every platform.
class Rng {
public:
    explicit Rng(std::uint64_t seed);
    std::uint64_t next();
    int below(int n);                 // 0 .. n-1
    bool chance(int percent);
    double between(double lo, double hi);
    template <typename T> const T& pick(const std::vector<T>& items) { return items[below(static_cast<int>(items.size()))]; }

private:
    std::uint64_t mState[4];
};

// Calls for one function: unchanged and mutated valid calls from the table, and free-form ones.
class Generator {
public:
    Generator(std::uint64_t seed, std::string function, std::vector<Call> validCalls);
    Call next();

    cadhost::lisp::ValuePtr anyValue(int depth = 0);

private:
    cadhost::lisp::ValuePtr number();
    cadhost::lisp::ValuePtr point();
    cadhost::lisp::ValuePtr string();
    cadhost::lisp::ValuePtr list(int depth);
    cadhost::lisp::ValuePtr near(const cadhost::lisp::ValuePtr& v);
    void mutate(std::vector<cadhost::lisp::ValuePtr>& args);
    std::vector<std::string> answers();

    Rng mRng;
    std::string mFunction;
    std::vector<Call> mValid;
};

// The seed of one function's run: the base seed mixed with the function's name, so adding a
// function changes no other function's calls.
std::uint64_t FunctionSeed(std::uint64_t baseSeed, const std::string& function);

// ---- running calls -------------------------------------------------------------------------

// Names the call in progress on stderr when the process dies (signal, sanitizer report, abort)
// and aborts a call that runs longer than the bound. Installed once per process.
void InstallCrashReporting(int timeoutSeconds);
void SetCallTimeout(int seconds);
void BeginCall(const std::string& context);
void EndCall();

// The sweep's drawing as the current document with the module attached, as cadhost runs it.
class Drawing {
public:
    using SetName = std::array<std::int64_t, 2>;
    using Sets = std::vector<SetName>;

    // Opens a fresh copy; false with `error` when it cannot.
    bool open(const std::string& dxfPath, std::string& error);
    // Unloads the module and drops the document; what the strict host saw during the unload is
    // put into `faults`.
    void close(std::string& faults);
    // Runs one call with every check; an empty answer means it passed, else what went wrong.
    // `context` names the call if the process dies in it; `value` receives the print form of
    // what the call handed back.
    std::string run(const Call& call, const std::string& context, std::string* value = nullptr);
    bool save(const std::string& path, std::string& error) const;
    // After an exception escaped a call the host's call is never finished, so its end-of-call
    // checks stay silent for the rest of the process: nothing further can be judged.
    bool hostBroken() const { return mHostBroken; }

    // The value with its placeholders replaced; the sets it makes are added to `sets`.
    cadhost::lisp::ValuePtr resolve(const cadhost::lisp::ValuePtr& v, Sets& sets);
    static void freeSets(Sets& sets);

private:
    struct Named {
        std::string placeholder;
        ads_name name;
    };
    std::vector<Named> mEntities;
    cadhost::Application* mApp = nullptr;
    bool mHostBroken = false;
};

}  // namespace sweep
