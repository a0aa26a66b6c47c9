// The AutoLISP bridge: functions defined per document and application, their calls with the
// host-owned argument list and the value handed back, symbols, and the strict end-of-call checks.
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "editor/document_impl.h"
#include "editor/editor_internal.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/mfc.h"
#include "host/session.h"
#include "host/strict.h"
#include "lisp/convert.h"
#include "lisp/symbols.h"
#include "runtime/runtime_internal.h"
#include "win/win_internal.h"
#include "mfc/dialog_internal.h"
#include "plot/registry_internal.h"

namespace cadhost {
namespace {
// One running call of a defined function. invokeLispFunction pushes it, the acedGet functions read
// it and the acedRet functions fill in kind and value. It has no destructor, so whoever removes a
// frame must release both lists or pass them on.
struct Frame {
    int code = 0;
    resbuf* args = nullptr;   // host-owned
    LispResult::Kind kind = LispResult::Void;
    resbuf* value = nullptr;  // host-owned
};

// The frames form a stack, because a function may invoke another one while it runs; the last frame
// belongs to the innermost call.
struct BridgeState {
    std::vector<Frame> frames;
    // 0 means off. With 2, the first acedDefun goes through, the second returns 0, and the count
    // is then back at 0.
    int failDefunCountdown = 0;
    int lockAtStart = 0;
};
// Created on first use and never deleted, so it stays usable while other static objects are being
// destroyed.
BridgeState& bs() {
    static auto* s = new BridgeState;
    return *s;
}

// The pointer goes into the vector, so a nested invocation may invalidate it; fetch it again after
// any call into the plug-in.
Frame* top() { return bs().frames.empty() ? nullptr : &bs().frames.back(); }

// Follows the current document: after a switch the same name may find another function or symbol,
// or none.
internal::LispState& lispState() { return internal::currentImpl().lisp; }

// Matches without regard to case, since the stored keys are upper case too. The pointer holds only
// until the function table changes.
internal::LispFunction* findFunction(const std::string& name) {
    const std::string key = internal::upper(name);
    for (auto& f : lispState().functions)
        if (f.key == key) return &f;
    return nullptr;
}

// Sets the value of the running call to a host copy of the list.
int setResult(LispResult::Kind kind, resbuf* hostList) {
    // Takes over the list in every case: without a running call it is released here, so callers
    // need no cleanup. When a function sets its value several times, the last one wins and the
    // earlier ones are released.
    Frame* f = top();
    if (f == nullptr) {
        internal::releaseHostList(hostList);
        return RTERROR;
    }
    internal::releaseHostList(f->value);
    f->kind = kind;
    f->value = hostList;
    return RTNORM;
}

// The zeroed item has no successor, so exactly one item is copied; the caller then fills in the
// value on the host's copy.
resbuf* hostItem(int type) {
    resbuf tmp{};
    tmp.restype = static_cast<short>(type);
    return internal::copyHostList(&tmp);
}

std::string plural(long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}
}  // namespace

namespace internal {
void enterCall() {
    // Only the outermost call notes the lock depth. It must do so before beginCall, while the call
    // depth still shows that nothing is running.
    if (callDepth() == 0) bs().lockAtStart = lockDepthNow();
    beginCall();
}

void leaveCall(const std::string& what) {
    if (endCall()) endOfCallChecks(what);
}

void removeLispFunctionsOf(Application* app) {
    std::erase_if(lispState().functions, [app](const LispFunction& f) { return f.app == app; });
}

void dropDocumentLispState() {
    LispState& l = lispState();
    l.symbols.clear();
    l.functions.clear();
}

void resetLisp() {
    // Frames still on the stack own their lists, and clearing the vector alone would leak them.
    for (Frame& f : bs().frames) {
        releaseHostList(f.args);
        releaseHostList(f.value);
    }
    bs().frames.clear();
    bs().failDefunCountdown = 0;
    bs().lockAtStart = 0;
}
}  // namespace internal

// The count covers every acedDefun call, also those that would be refused for their arguments,
// because the countdown comes before those checks. Zero or less switches it off.
void failNthDefun(int n) { bs().failDefunCountdown = n > 0 ? n : 0; }

bool isLispFunctionDefined(const std::string& name) { return findFunction(name) != nullptr; }

// Names keep the spelling of their latest definition; redefining a function leaves it at its old
// place in the order.
std::vector<std::string> definedLispFunctions() {
    std::vector<std::string> out;
    for (const auto& f : lispState().functions) out.push_back(f.name);
    return out;
}

// Gives RTERROR when the name is not defined, otherwise RSRSLT or RSERR. The caller owns the value
// in the result and frees it with releaseResult, also after RSERR, since a value set before the
// failure is still handed over.
int invokeLispFunction(const std::string& name, const resbuf* args, LispResult& result) {
    result = LispResult{};
    const internal::LispFunction* found = findFunction(name);
    if (found == nullptr) return RTERROR;
    const internal::LispFunction fn = *found;   // the table may change during the call
    internal::enterCall();
    Frame frame;
    frame.code = fn.code;
    frame.args = internal::copyHostList(args);
    bs().frames.push_back(frame);
    int answer;
    // A handler set by acedRegFunc is called directly. Otherwise the application's entry point
    // gets the message and learns from acedGetFunCode which function is meant.
    if (fn.handler != nullptr) {
        const int r = internal::callIntoPlugin(fn.name, RSERR, [&] { return fn.handler(); });
        answer = (r == RTNORM || r == RSRSLT) ? RSRSLT : RSERR;
    } else {
        const int r = internal::callIntoPlugin(fn.name, RSERR,
                                               [&] { return internal::callEntryPoint(fn.app, AcRx::kInvkSubrMsg); });
        answer = (r == AcRx::kRetOK || r == RSRSLT) ? RSRSLT : RSERR;
    }
    // Read back from the stack, because the acedRet functions wrote to the stacked frame and not
    // to the local one pushed above.
    Frame done = bs().frames.back();
    bs().frames.pop_back();
    internal::releaseHostList(done.args);
    result.kind = done.kind;
    result.value = done.value;
    // Comes last: for the outermost call this runs the end-of-call checks, which should see the
    // call's own frame already gone.
    internal::leaveCall(fn.name);
    return answer;
}

// Leaves the result empty, so a second release cannot free the same list again.
void releaseResult(LispResult& result) {
    internal::releaseHostList(result.value);
    result.value = nullptr;
    result.kind = LispResult::Void;
}

void endOfCallChecks(const std::string& what) {
    // Checked once per call: a caller that checks again after the host did adds nothing.
    static std::uint64_t checked = 0;
    const std::uint64_t call = internal::lastCallSerial();
    if (call == checked) return;
    checked = call;
    reportOpenObjects(what.c_str());
    // Each kind of leftover adds its own fault, so one call can report several.
    if (const long n = internal::takeLeakedResbufs())
        addStrictFault(what + ": " + plural(n, "result-buffer list", "result-buffer lists") + " left allocated");
    if (const int n = internal::takeLeakedGdiObjects())
        addStrictFault(what + ": " + plural(n, "GDI object", "GDI objects") + " left alive");
    if (const int n = internal::takeLeakedRegistryKeys())
        addStrictFault(what + ": " + plural(n, "registry key", "registry keys") + " left open");
    if (const int n = internal::takeLeakedSelectionSets())
        addStrictFault(what + ": " + plural(n, "selection set", "selection sets") + " left allocated");
    const int depth = internal::lockDepthNow();
    // Locks already held when the outermost call began are not charged to it. With 1 lock at the
    // start and 3 now, the fault names 2 locks and the depth is put back to 1.
    if (depth > bs().lockAtStart) {
        addStrictFault(what + ": the document is still locked (" + plural(depth - bs().lockAtStart, "lock", "locks") +
                       " not released)");
        internal::forceLockDepth(bs().lockAtStart);
    }
}

}  // namespace cadhost

namespace cadhost::lisp {

ValuePtr documentSymbol(const std::string& upperName) {
    auto& symbols = cadhost::lispState().symbols;
    auto it = symbols.find(upperName);
    if (it != symbols.end()) return it->second;
    // PI until a script sets it, for the console and the plug-in alike.
    return upperName == "PI" ? makeReal(std::numbers::pi) : nullptr;
}

void setDocumentSymbol(const std::string& upperName, ValuePtr value) {
    auto& symbols = cadhost::lispState().symbols;
    // Nil is stored as no entry at all, so the table never holds a null value. Setting PI to nil
    // therefore brings its default back.
    if (value == nullptr) symbols.erase(upperName);
    else symbols[upperName] = std::move(value);
}

}  // namespace cadhost::lisp

namespace cadhost {

void resetSession() {
    internal::resetWinServices();
    internal::unloadAllApplications();
    internal::resetWindowMessages();
    internal::resetCodePage();
    internal::resetLisp();
    internal::resetPrompts();
    internal::resetSelection();
    internal::resetCommands();
    internal::resetMfc();
    internal::resetDocuments();
    internal::resetDocumentCounters();
    failNextExtensionModuleInit(false);
    // Faults and printed text are cleared after all the other resets, so whatever those steps
    // report or print does not reach the next session.
    resetStrictFaults();
    takePrinted();
}
}  // namespace cadhost

// ---------------------------------------------------------------------------------------------
using cadhost::bs;

int acedDefun(const char* name, int funcNumber) {
    if (bs().failDefunCountdown > 0 && --bs().failDefunCountdown == 0) return 0;
    if (name == nullptr || *name == '\0' || funcNumber < 0) return 0;
    // A function belongs to the application whose message is being handled, which is later called
    // to run it, so there must be one.
    cadhost::Application* app = cadhost::internal::currentApplication();
    if (app == nullptr) {
        std::fprintf(stderr, "cadhost: acedDefun(\"%s\") outside an application's message\n", name);
        return 0;
    }
    cadhost::internal::LispFunction fn;
    fn.name = name;
    fn.key = cadhost::internal::upper(name);
    fn.code = funcNumber;
    fn.app = app;
    // A redefinition replaces the whole entry, even one of another application. A handler
    // registered for the old entry is lost, and acedRegFunc has to be called again.
    if (cadhost::internal::LispFunction* old = cadhost::findFunction(name)) *old = fn;
    else cadhost::lispState().functions.push_back(fn);
    return RTNORM;
}

// Name and code must both match. While an application is being called it can remove only its own
// functions; outside such a call the owner does not matter.
int acedUndef(const char* name, int funcNumber) {
    if (name == nullptr) return RTERROR;
    cadhost::Application* app = cadhost::internal::currentApplication();
    auto& fns = cadhost::lispState().functions;
    const std::string key = cadhost::internal::upper(name);
    for (auto it = fns.begin(); it != fns.end(); ++it) {
        if (it->key == key && it->code == funcNumber && (app == nullptr || it->app == app)) {
            fns.erase(it);
            return RTNORM;
        }
    }
    return RTERROR;
}

// Matches by code and not by name, so two names defined with code 3 both get the handler.
// acedDefun must come first, or nothing matches and the answer is RTERROR. A null handler returns
// the functions to the entry point.
int acedRegFunc(int (*handler)(), int funcNumber) {
    cadhost::Application* app = cadhost::internal::currentApplication();
    bool any = false;
    for (auto& f : cadhost::lispState().functions) {
        if (f.code == funcNumber && (app == nullptr || f.app == app)) {
            f.handler = handler;
            any = true;
        }
    }
    return any ? RTNORM : RTERROR;
}

int acedGetFunCode() {
    const cadhost::Frame* f = cadhost::top();
    return f ? f->code : RTERROR;
}

// The list stays the host's and is released when the function returns, so the plug-in must neither
// free it nor keep the pointer.
resbuf* acedGetArgs() {
    const cadhost::Frame* f = cadhost::top();
    return f ? f->args : nullptr;
}

int acedRetVoid() { return cadhost::setResult(cadhost::LispResult::Void, nullptr); }
int acedRetNil() { return cadhost::setResult(cadhost::LispResult::Nil, nullptr); }
int acedRetT() { return cadhost::setResult(cadhost::LispResult::Value, cadhost::hostItem(RTT)); }

int acedRetInt(int value) {
    if (cadhost::top() == nullptr) return RTERROR;
    // The type follows the value: 32767 goes back as RTSHORT, 32768 as RTLONG.
    resbuf* rb = cadhost::hostItem(value >= -32768 && value <= 32767 ? RTSHORT : RTLONG);
    if (rb->restype == RTSHORT) rb->resval.rint = static_cast<short>(value);
    else rb->resval.rlong = value;
    return cadhost::setResult(cadhost::LispResult::Value, rb);
}

int acedRetReal(ads_real value) {
    if (cadhost::top() == nullptr) return RTERROR;
    resbuf* rb = cadhost::hostItem(RTREAL);
    rb->resval.rreal = value;
    return cadhost::setResult(cadhost::LispResult::Value, rb);
}

int acedRetPoint(const ads_point point) {
    if (cadhost::top() == nullptr || point == nullptr) return RTERROR;
    resbuf* rb = cadhost::hostItem(RT3DPOINT);
    for (int i = 0; i < 3; ++i) rb->resval.rpoint[i] = point[i];
    return cadhost::setResult(cadhost::LispResult::Value, rb);
}

int acedRetStr(const char* text) {
    if (cadhost::top() == nullptr) return RTERROR;
    resbuf tmp{};
    tmp.restype = RTSTR;
    // Null text is handed back as an empty string.
    tmp.resval.rstring = const_cast<char*>(text ? text : "");
    return cadhost::setResult(cadhost::LispResult::Value, cadhost::internal::copyHostList(&tmp));
}

int acedRetName(const ads_name name, int type) {
    if (cadhost::top() == nullptr || name == nullptr || (type != RTENAME && type != RTPICKS)) return RTERROR;
    resbuf* rb = cadhost::hostItem(type);
    rb->resval.rlname[0] = name[0];
    rb->resval.rlname[1] = name[1];
    // A set handed back is no longer the plug-in's to free, so the end-of-call check must not
    // count it as left allocated.
    if (type == RTPICKS) cadhost::adoptSelectionSet(name);
    return cadhost::setResult(cadhost::LispResult::Value, rb);
}

// The result is a copy, so the list itself remains the caller's to release. A null list means nil.
int acedRetList(const resbuf* list) {
    if (cadhost::top() == nullptr) return RTERROR;
    if (list == nullptr) return acedRetNil();
    cadhost::internal::adoptSelectionSetsIn(list);
    return cadhost::setResult(cadhost::LispResult::Value, cadhost::internal::copyHostList(list));
}

int acedRetVal(const resbuf* value) {
    if (cadhost::top() == nullptr || value == nullptr) return RTERROR;
    // Works on a copy of the first item cut off from its successors; the caller's chain is not
    // altered and the rest of it is ignored.
    resbuf one = *value;
    one.rbnext = nullptr;
    if (one.restype == RTNIL) return acedRetNil();
    if (one.restype == RTPICKS) cadhost::adoptSelectionSet(one.resval.rlname);
    return cadhost::setResult(cadhost::LispResult::Value, cadhost::internal::copyHostList(&one));
}

int acedPutSym(const char* name, const resbuf* value) {
    if (name == nullptr || *name == '\0') return RTERROR;
    // The value is what AutoLISP would see: one item as itself, several as a list. A selection
    // set in it belongs to the symbol from now on.
    cadhost::internal::adoptSelectionSetsIn(value);
    cadhost::lisp::setDocumentSymbol(cadhost::internal::upper(name), cadhost::lisp::resultValue(value));
    return RTNORM;
}

// An unset symbol is a success with a null list, so callers must test the list as well as the
// return code.
int acedGetSym(const char* name, resbuf** value) {
    if (value == nullptr) return RTERROR;
    *value = nullptr;   // never garbage for the caller to release
    if (name == nullptr || *name == '\0') return RTERROR;
    const cadhost::lisp::ValuePtr v = cadhost::lisp::documentSymbol(cadhost::internal::upper(name));
    if (v == nullptr) return RTNORM;
    // The exception must not travel on into the plug-in. When it is thrown, the list is still null
    // from above.
    try {
        *value = cadhost::lisp::toResbufList({v});
    } catch (const cadhost::lisp::LispError&) {
        return RTERROR;   // a value with no result-buffer form, such as a function
    }
    return RTNORM;
}
