// The sweep's drawing with the module attached, one checked call at a time, and the reporting
// of a call that kills the process or never returns.
#include "sweep.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "host/database.h"
#include "host/dxf.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/strict.h"
#include "lisp/convert.h"
#include "lisp/printer.h"
#include "resources/resource.h"
#include "shell/moduleentry.h"

// Present when the sanitizers are linked in: their reports end through this callback.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

using namespace cadhost::lisp;

namespace sweep {

// ---- crash and hang reporting --------------------------------------------------------------

namespace {

// Written by the sweep's thread before each call, read by a signal handler or the watchdog:
// plain memory, so nothing that is not async-signal-safe runs once the process is dying.
char gContext[65536];
// True from BeginCall to EndCall. gContext keeps its text afterwards, so a death between calls is
// reported as coming after the last one.
std::atomic<bool> gInCall{false};
// Tells a new call from one still running: short calls that follow each other between two looks of
// the watchdog would otherwise seem to be a single long one.
std::atomic<std::uint64_t> gCallSerial{0};
// Lets only the first report through. The watchdog reports and then aborts, and the abort handler
// would otherwise print a second, misleading reason.
std::atomic<bool> gReported{false};
std::atomic<int> gTimeoutSeconds{20};

void WriteAll(const char* text, std::size_t length)
{
    // write() may accept only part of the text, so the rest is offered again; an error ends the
    // attempt, since nothing more can be done while dying.
    while (length > 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, length);
        if (n <= 0) return;
        text += n;
        length -= static_cast<std::size_t>(n);
    }
}

void WriteText(const char* text) { WriteAll(text, std::strlen(text)); }

void ReportContext(const char* what)
{
    if (gReported.exchange(true)) return;
    WriteText("\nsweep: ");
    WriteText(what);
    WriteText(gInCall.load() ? " during " : " after ");
    WriteText(gContext);
    WriteText("\n");
}

extern "C" void OnFatalSignal(int sig)
{
    ReportContext(sig == SIGABRT ? "abort" : "fatal signal");
    // The default action is restored before the signal is raised again, so the process still ends
    // by that signal and its parent sees the true cause.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void OnSanitizerDeath() { ReportContext("sanitizer report"); }

class Watchdog {
public:
    Watchdog() : mThread([this] { loop(); }) {}
    ~Watchdog()
    {
        {
            // The flag is set under the lock, so the loop cannot test it and then go to sleep
            // without having seen the change. The join comes before the members the thread uses
            // are destroyed.
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mWake.notify_all();
        mThread.join();
    }

private:
    void loop()
    {
        using Clock = std::chrono::steady_clock;
        std::uint64_t seen = 0;
        Clock::time_point since = Clock::now();
        std::unique_lock<std::mutex> lock(mMutex);
        while (!mStop) {
            // Waiting releases the lock. The loop wakes about every 200 ms, and an early wake-up
            // does no harm because the time is measured and the wakes are not counted.
            mWake.wait_for(lock, std::chrono::milliseconds(200));
            const std::uint64_t serial = gCallSerial.load();
            // The clock restarts while no call runs and whenever the serial has moved on. Time
            // therefore counts from the moment the watchdog first sees a call: with a bound of 20
            // seconds, a hang ends a little after 20 seconds.
            if (!gInCall.load() || serial != seen) {
                seen = serial;
                since = Clock::now();
                continue;
            }
            if (Clock::now() - since > std::chrono::seconds(gTimeoutSeconds.load())) {
                ReportContext("no answer within the call's time bound");
                std::abort();
            }
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    bool mStop = false;
    // Declared last because members are built in order: the thread starts using the mutex, the
    // condition and the flag at once.
    std::thread mThread;
};

}  // namespace

void InstallCrashReporting(int timeoutSeconds)
{
    // Outside the once-only part, so a later call still changes the bound.
    SetCallTimeout(timeoutSeconds);
    static std::once_flag once;
    std::call_once(once, [] {
        // Filled in before any handler is set, so that a death before the first call has something
        // to print.
        std::strcpy(gContext, "(no call yet)");
        std::signal(SIGABRT, OnFatalSignal);
        std::signal(SIGILL, OnFatalSignal);
        // The weak symbol is null when no sanitizer is linked in. With one, the memory and
        // arithmetic signals are left to it, so its own report is not lost.
        if (__sanitizer_set_death_callback != nullptr) {
            __sanitizer_set_death_callback(OnSanitizerDeath);
        } else {
            // Without the sanitizers nobody else reports these.
            std::signal(SIGSEGV, OnFatalSignal);
            std::signal(SIGBUS, OnFatalSignal);
            std::signal(SIGFPE, OnFatalSignal);
        }
        static Watchdog watchdog;
    });
}

// Zero or less becomes 1 second, since with a bound of 0 the watchdog would abort nearly any call
// it saw twice.
void SetCallTimeout(int seconds) { gTimeoutSeconds = seconds > 0 ? seconds : 1; }

void BeginCall(const std::string& context)
{
    // Longer text is cut to leave room for the closing zero, which the signal handler relies on to
    // find the end.
    const std::size_t n = std::min(context.size(), sizeof gContext - 1);
    std::memcpy(gContext, context.data(), n);
    gContext[n] = '\0';
    // The order matters to the watchdog: text first, then the serial, then the flag. Once it sees
    // the flag set, the name and the serial already belong to this call.
    ++gCallSerial;
    gInCall = true;
}

void EndCall() { gInCall = false; }

// ---- the drawing ---------------------------------------------------------------------------

namespace {

// The entities the placeholders name, by their handles in drawing.dxf.
const struct {
    const char* placeholder;
    const char* handle;
} kFixtureEntities[] = {
    {"ENT:SQUARE", "100"},   {"ENT:SLOT", "101"},    {"ENT:CWPOLY", "102"},    {"ENT:DISC", "103"},
    {"ENT:CIRCLE", "104"},   {"ENT:TINYCIRCLE", "105"}, {"ENT:LINE", "106"},   {"ENT:LINE2", "107"},
    {"ENT:ARC", "108"},      {"ENT:OPENPOLY", "10A"}, {"ENT:TEXT", "10B"},     {"ENT:STRAYLINE", "10C"},
    {"ENT:ERASED", "10D"},   {"ENT:PARKED", "10E"},  {"ENT:COLD", "10F"},      {"ENT:PATH", "110"},
    {"ENT:BOWTIE", "111"},   {"ENT:DUPVERTEX", "112"}, {"ENT:FLIPPED", "113"},
};

HINSTANCE ModuleInstance()
{
    return cadhostModuleHandleFromAddress(reinterpret_cast<const void*>(&acrxEntryPoint));
}

std::string Tail(const std::string& s, std::size_t n)
{
    return s.size() <= n ? s : "..." + s.substr(s.size() - n);
}

}  // namespace

bool Drawing::open(const std::string& dxfPath, std::string& error)
{
    // Session and fault count start from nothing, so the check at the end of open() sees only what
    // this opening caused.
    cadhost::resetSession();
    cadhost::resetStrictFaults();
    std::ifstream in(dxfPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        error = dxfPath + ": cannot be read";
        return false;
    }
    // Made without default contents, since the DXF supplies them. It must be deleted here if
    // loading fails; once openDocument has it, this function no longer frees it.
    auto* db = new AcDbDatabase(false);
    cadhost::DxfError err;
    if (!cadhost::loadDxfFromMemory(text.str(), dxfPath, *db, err)) {
        delete db;
        error = err.text();
        return false;
    }
    cadhost::openDocument(db, dxfPath);

    // The statically linked module carries its string table only when something refers to it.
    if (kModuleStringCount < 1) {
        error = "the module's string table is not linked";
        return false;
    }
    mApp = cadhost::attachApplication(acrxEntryPoint, DllMain, ModuleInstance());
    if (mApp == nullptr) {
        error = "the module does not attach";
        return false;
    }
    // The application is initialised before it is told of the drawing, which is already the
    // current document at this point.
    cadhost::sendAppMessage(mApp, AcRx::kInitAppMsg);
    cadhost::sendAppMessage(mApp, AcRx::kLoadDwgMsg);

    // Names from an earlier drawing do not hold for this one, so the list is rebuilt on each
    // opening.
    mEntities.clear();
    for (const auto& e : kFixtureEntities) {
        AcDbObjectId id;
        Named named{e.placeholder, {0, 0}};
        if (db->getAcDbObjectId(id, false, AcDbHandle(e.handle)) != Acad::eOk ||
            acdbGetAdsName(named.name, id) != Acad::eOk) {
            error = std::string("the drawing has no entity ") + e.handle + " for " + e.placeholder;
            return false;
        }
        mEntities.push_back(named);
        // Erased only after its name was taken, so the placeholder carries a genuine name whose
        // entity is gone.
        if (std::strcmp(e.placeholder, "ENT:ERASED") == 0) {
            AcDbEntity* entity = nullptr;
            if (acdbOpenAcDbEntity(entity, id, AcDb::kForWrite) != Acad::eOk) {
                error = "the entity to erase does not open";
                return false;
            }
            entity->erase();
            // Erasing does not close the entity, and one left open would make every later run()
            // report an open object.
            entity->close();
        }
    }
    // Drops what the module printed while loading, which would otherwise turn up in the report on
    // the first call.
    cadhost::takePrinted();
    if (cadhost::strictFaults() != 0) {
        error = "opening the drawing: " + cadhost::strictFaultLog();
        return false;
    }
    return true;
}

void Drawing::close(std::string& faults)
{
    const int before = cadhost::strictFaults();
    if (mApp != nullptr) {
        cadhost::sendAppMessage(mApp, AcRx::kUnloadDwgMsg);
        cadhost::unloadApplication(mApp);
        // Cleared so that a second close() does not unload the module again.
        mApp = nullptr;
    }
    // The log is read before the reset below, which starts the count afresh for the next drawing.
    faults = cadhost::strictFaults() != before ? cadhost::strictFaultLog() : "";
    cadhost::takePrinted();
    cadhost::resetSession();
    cadhost::resetStrictFaults();
}

ValuePtr Drawing::resolve(const ValuePtr& v, Sets& sets)
{
    if (v == nullptr) return v;
    if (v->type == Type::Cons) {
        ValuePtr car = resolve(v->car, sets);
        ValuePtr cdr = resolve(v->cdr, sets);
        // If neither half changed, the original pair is handed back, so lists without placeholders
        // are not copied.
        return car == v->car && cdr == v->cdr ? v : cons(car, cdr);
    }
    if (v->type != Type::Symbol) return v;
    const std::string& t = v->text;
    if (t == "NUM:INF") return makeReal(HUGE_VAL);
    if (t == "NUM:-INF") return makeReal(-HUGE_VAL);
    if (t == "NUM:NAN") return makeReal(std::nan(""));
    if (t == "ENT:LAST") {
        // Looked up afresh each time, because earlier calls may have added or erased entities. An
        // empty drawing gives nil.
        ads_name last = {0, 0};
        return acdbEntLast(last) == RTNORM ? makeEname(last) : nullptr;
    }
    for (const Named& named : mEntities) {
        if (named.placeholder == t) return makeEname(named.name);
    }
    // T, numbers and strings have no placeholder to replace and pass through as they are.
    if (t.rfind("SS:", 0) != 0) return v;

    SetName ss = {0, 0};
    // With both inputs null this makes a new, empty set, which is all SS:EMPTY needs. Each SS:
    // placeholder gets a set of its own, even if the same one occurs twice in a call.
    acedSSAdd(nullptr, nullptr, ss.data());
    if (t == "SS:FREED") {
        // The value keeps the name of a set that no longer exists. It is not added to `sets`, as
        // there is nothing left to free.
        acedSSFree(ss.data());
        return makePicks(ss.data());
    }
    if (t == "SS:ONE") {
        // The first entry is ENT:SQUARE, so the order of kFixtureEntities decides what SS:ONE
        // holds.
        acedSSAdd(mEntities.front().name, ss.data(), ss.data());
    } else if (t == "SS:ALL") {
        ads_name at = {0, 0};
        for (int r = acdbEntNext(nullptr, at); r == RTNORM;) {
            acedSSAdd(at, ss.data(), ss.data());
            // The next name goes into a variable of its own, so that acdbEntNext does not write
            // over the name it is reading from.
            ads_name following = {0, 0};
            r = acdbEntNext(at, following);
            at[0] = following[0];
            at[1] = following[1];
        }
    }
    sets.push_back(ss);
    return makePicks(ss.data());
}

void Drawing::freeSets(Sets& sets)
{
    for (SetName& ss : sets) {
        // The called function, or run() for a set handed back, may have freed the set already; the
        // check avoids freeing it twice.
        if (cadhost::isSelectionSet(ss.data())) acedSSFree(ss.data());
    }
    sets.clear();
}

std::string Drawing::run(const Call& call, const std::string& context, std::string* value)
{
    // Counted before the arguments are built, because resolve and toResbufList themselves make
    // sets and buffers. All of it must be gone again when the counts are compared at the end.
    const int faultsBefore = cadhost::strictFaults();
    const long buffersBefore = cadhost::liveResbufCount();
    const int setsBefore = cadhost::liveSelectionSetCount();

    Sets sets;
    std::vector<ValuePtr> values;
    for (const ValuePtr& a : call.args) values.push_back(resolve(a, sets));
    resbuf* args = nullptr;
    try {
        args = toResbufList(values);
    } catch (const std::exception& e) {
        // Sets may already have been made for the arguments, and this early return skips the
        // clean-up further down.
        freeSets(sets);
        return std::string("the arguments do not convert: ") + e.what();
    }
    cadhost::setAnswers(std::deque<std::string>(call.answers.begin(), call.answers.end()));

    std::string problem;
    cadhost::LispResult result;
    int answer = RTERROR;
    // The call is marked only around the invocation, so the time bound does not cover the
    // preparation or the checks.
    BeginCall(context);
    try {
        answer = cadhost::invokeLispFunction(call.function, args, result);
    } catch (const std::exception& e) {
        problem = std::string("an exception escaped: ") + e.what() + "\n";
        mHostBroken = true;
    } catch (...) {
        problem = "an exception escaped\n";
        mHostBroken = true;
    }
    EndCall();
    // `answer` is still RTERROR after an exception, so the test for an empty problem keeps this
    // message from being added to that one.
    if (problem.empty() && answer == RTERROR) problem = "the function is not defined\n";

    // The print form is taken while the result and its sets are still alive; both are released
    // below.
    if (value != nullptr) {
        *value = result.kind == cadhost::LispResult::Void ? "" :
                 result.kind == cadhost::LispResult::Nil  ? "nil" :
                                                            prin1Form(resultValue(result.value));
    }
    // Sets handed back belong to AutoLISP, which lets them go here.
    std::vector<SetName> handedBack;
    for (const resbuf* rb = result.value; rb != nullptr; rb = rb->rbnext) {
        if (rb->restype != RTPICKS) continue;
        const SetName ss = {rb->resval.rlname[0], rb->resval.rlname[1]};
        // A set named twice in the result must be freed only once; the second time it would look
        // like one that is not live.
        if (std::find(handedBack.begin(), handedBack.end(), ss) != handedBack.end()) continue;
        handedBack.push_back(ss);
        if (!cadhost::isSelectionSet(ss.data()))
            problem += "handed back a selection set that is not live\n";
        else
            acedSSFree(ss.data());
    }
    cadhost::releaseResult(result);
    acutRelRb(args);
    freeSets(sets);
    // Unused answers are removed so that they do not reach the prompts of the next call.
    cadhost::setAnswers({});
    const std::string printed = cadhost::takePrinted();
    // Input queued by the call is thrown away, so it cannot carry over into the next one.
    cadhost::takeQueuedInput();

    if (cadhost::strictFaults() != faultsBefore) problem += "strict host: " + cadhost::strictFaultLog();
    if (cadhost::openObjectCount() != 0)
        problem += std::to_string(cadhost::openObjectCount()) + " objects still open\n";
    if (cadhost::lockDepth() != 0) problem += "the document is still locked\n";
    // Any difference counts, in either direction: 3 before and 5 after is reported as 2, while a
    // negative number means that more was released than this call made.
    if (cadhost::liveResbufCount() != buffersBefore)
        problem += std::to_string(cadhost::liveResbufCount() - buffersBefore) + " result buffers still allocated\n";
    if (cadhost::liveSelectionSetCount() != setsBefore)
        problem += std::to_string(cadhost::liveSelectionSetCount() - setsBefore) + " selection sets still allocated\n";
    // The printed text is added only to a failure, and only its last 600 bytes, the part nearest
    // to the end of the call.
    if (!problem.empty() && !printed.empty()) problem += "printed: " + Tail(printed, 600) + "\n";
    return problem;
}

bool Drawing::save(const std::string& path, std::string& error) const
{
    // Saves whatever drawing is current, including what earlier calls changed in it.
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    if (db == nullptr) {
        error = "no drawing";
        return false;
    }
    return cadhost::saveDxf(*db, path, cadhost::DxfVersion::R2000, error);
}

}  // namespace sweep
