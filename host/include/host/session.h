// Host-internal session interface: loading applications, calling their AutoLISP functions and
// commands, the strict end-of-call checks, the answer queue, documents, and counters for tests.
// Used by cadhost, the host's own tests and the module's unit tests; not by the plug-in.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/core.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/win.h"

namespace cadhost {
using EntryPointFn = int (*)(int msg, void* appId);      // acrxEntryPoint
using DllMainFn = int (*)(HINSTANCE, unsigned long reason, void* reserved);
using ApiVersionFn = int (*)();

struct Application;   // opaque: one loaded plug-in (or an in-process one for unit tests)

// dlopen PATH, resolve acrxEntryPoint/acrxGetApiVersion/DllMain, refuse an unknown API version
// (clear message in `error`), call DllMain(instance, 1, nullptr). nullptr on failure.
CADHOST_API Application* loadApplication(const std::string& path, std::string& error);
// For unit tests that link the module statically: the same record without dlopen. dllMain may
// be null. nullptr when DllMain refuses to attach.
CADHOST_API Application* attachApplication(EntryPointFn entry, DllMainFn dllMain, HINSTANCE instance);
CADHOST_API int sendAppMessage(Application*, int msg);   // acrxEntryPoint(msg, appId)
// DllMain(0), dlclose, forget. Commands and AutoLISP functions the application left behind are
// removed with it.
CADHOST_API void unloadApplication(Application*);
CADHOST_API bool applicationUnlocked(const Application*);
CADHOST_API bool applicationMdiAware(const Application*);
CADHOST_API HINSTANCE applicationInstance(const Application*);

// AutoLISP functions that applications defined (acedDefun) in the current document.
CADHOST_API bool isLispFunctionDefined(const std::string& name);   // case-insensitive
CADHOST_API std::vector<std::string> definedLispFunctions();       // in definition order
struct LispResult {
    enum Kind { Void, Nil, Value } kind = Void;
    resbuf* value = nullptr;
};
// Calls a defined function: sets the function code and the argument list (a host-owned COPY of
// `args`, freed by the host after the call), sends message 5, takes the value the handler handed
// back (acedRet*): Value holds a NEW list (host-internal allocation, release with releaseResult).
// Returns the dispatcher's answer (RSRSLT/RSERR) or RTERROR when no such function.
// Runs endOfCallChecks afterwards.
CADHOST_API int invokeLispFunction(const std::string& name, const resbuf* args, LispResult& result);
CADHOST_API void releaseResult(LispResult&);
// Runs a host command or an application's registered command by name (case-insensitive,
// "_" and "." prefixes), with an answer list for its prompts. RTNORM / RTERROR ("Unknown
// command"). Runs endOfCallChecks afterwards.
CADHOST_API int runCommand(const std::string& name, const resbuf* answers);

// Strict host: checks that no object is open, no result-buffer list allocated during the call is
// still alive, no selection set made during the call is still allocated unless it was handed back
// to AutoLISP, and no document lock taken during the call is still held. Each fault is printed on
// stderr ("cadhost: strict: ...") and counted in cadhost::strictFaults() (host/strict.h).
// invokeLispFunction, runCommand and sendAppMessage run it themselves when they return to the top
// level; a call checks what was allocated since the outermost of them began.
CADHOST_API void endOfCallChecks(const std::string& what);

// Prompts, message boxes and dialogs take their answers from this queue, one line each.
CADHOST_API void setAnswers(std::deque<std::string> answers);
CADHOST_API std::size_t answersLeft();

// Selection sets handed back to AutoLISP belong to the console from then on (acedRetName and
// acedRetList adopt them themselves).
CADHOST_API void adoptSelectionSet(const ads_name ss);   // console keeps it; not a leak
CADHOST_API int liveSelectionSetCount();
CADHOST_API bool isSelectionSet(const ads_name ss);       // a live set
CADHOST_API long selectionSetNumber(const ads_name ss);   // N of "<Selection set: N>"
CADHOST_API long liveResbufCount();                       // counted acutNewRb minus acutRelRb

// A fresh document (new empty database, system variables at defaults) becomes current; every
// open document, its database, AutoLISP functions and symbols are dropped.
CADHOST_API void newDocument();
// As newDocument, with a database the document takes over (e.g. one read from a file).
CADHOST_API void openDocument(AcDbDatabase* database, const std::string& fileName);
CADHOST_API AcApDocument* currentDocument();
// The open documents, oldest first.
CADHOST_API std::vector<AcApDocument*> openDocuments();
// Text the plug-in queued with sendStringToExecute, oldest first; the queue is emptied.
CADHOST_API std::vector<std::string> takeQueuedInput();
// --root DIR: the folder that plays the machine (system directory, registry, profile, plots).
// Default: the current directory.
CADHOST_API void setMachineRoot(const std::string& dir);
CADHOST_API const std::string& machineRoot();

// ---------------------------------------------------------------------------------------------
// System variables from text (--set NAME=VALUE): parsed by the variable's type; also sets the
// view variables VIEWSIZE and VIEWCTR, which acedSetVar refuses. false with a message.
CADHOST_API bool setSystemVariableFromText(const std::string& name, const std::string& value,
                                           std::string& error);
CADHOST_API std::vector<std::string> systemVariableNames();

// ---------------------------------------------------------------------------------------------
// Host commands for acedCommand/acedCmd/runCommand. A command reads its answers in order;
// when they run out it reads empty input (as if Enter was pressed).
class CADHOST_API CommandInput {
public:
    explicit CommandInput(std::vector<const resbuf*> items) : mItems(std::move(items)) {}
    bool atEnd() const { return mNext >= mItems.size(); }
    // nullptr at the end.
    const resbuf* next() { return atEnd() ? nullptr : mItems[mNext++]; }
    // The next answer as text (strings as they are, numbers and points "x,y,z"); "" at the end.
    std::string nextText();
    std::size_t remaining() const { return mItems.size() - mNext; }

private:
    std::vector<const resbuf*> mItems;
    std::size_t mNext = 0;
};
// RTNORM or RTERROR. Replaces a command of the same name.
using HostCommandFn = std::function<int(CommandInput&)>;
CADHOST_API void registerHostCommand(const std::string& name, HostCommandFn fn);
CADHOST_API bool isHostCommand(const std::string& name);

// ---------------------------------------------------------------------------------------------
// Test hooks and counters.
// The nth acedDefun from now (1 = the next) answers 0; 0 cancels.
CADHOST_API void failNthDefun(int n);
// The next AfxInitExtensionModule answers FALSE.
CADHOST_API void failNextExtensionModuleInit(bool fail = true);
CADHOST_API long redrawCount();
CADHOST_API long flushGraphicsCount();
CADHOST_API long initAcUiCount();
CADHOST_API int lockDepth();   // of the current document
CADHOST_API int lockDepth(const AcApDocument* doc);   // 0 for no open document
// Documents, save formats and wblock. Each hook applies to the next call only.
// appContextOpenDocument answers eFilerError and opens nothing.
CADHOST_API void failNextAppContextOpen(bool fail = true);
// appContextOpenDocument opens the document (eOk) but the current document stays current.
CADHOST_API void leaveNextOpenedDocumentNotCurrent(bool leave = true);
// executeInApplicationContext runs its function outside the application context.
CADHOST_API void withholdNextApplicationContext(bool withhold = true);
// AcDbDatabase::wblock (either form) answers eNotApplicable and makes nothing.
CADHOST_API void failNextWblock(bool fail = true);
// The save format of a document (the host has no other way to change it); false, nothing
// changed, for no open document or a value that is not a SaveFormat.
CADHOST_API bool setFormatForSave(AcApDocument* doc, AcApDocument::SaveFormat format);
CADHOST_API int resourceChainLength();
// Everything the host printed on the command line (acutPrintf, prompts, boxes) since the last
// call; cleared by the call. stdout gets it too.
CADHOST_API std::string takePrinted();
// Commands run through acedCommand/acedCmd/runCommand, upper-cased, with their answers as text
// ("ZOOM E").
CADHOST_API const std::vector<std::string>& commandLog();
// Back to a fresh session: applications unloaded, sets and symbols dropped, counters cleared,
// answers cleared, a new document. Lists the plug-in still holds are left alone.
CADHOST_API void resetSession();

// Window messages (host/editor.h's filters). The next acedRegisterFilterWinMsg answers false
// and registers nothing.
CADHOST_API void failNextFilterRegistration(bool fail = true);
// Hands a message (hwnd null, lParam 0) to the filters as the host would: true when one of them
// consumed it, false when the host got it.
CADHOST_API bool dispatchWindowMessage(UINT message, WPARAM wParam);
CADHOST_API int registeredFilterCount();

// The current layer (CLAYER) of the current document's database.
CADHOST_API std::string currentLayerName();
}  // namespace cadhost
