// Threads over std::thread, their handles, waits and sleeps; the holds that make races
// deterministic in tests; the status-bar meter and the drawing view.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/mfc.h"
#include "host/strict.h"
#include "host/winreg.h"
#include "runtime/runtime_internal.h"
#include "win/win_internal.h"

namespace cadhost {
namespace {
using Clock = std::chrono::steady_clock;
// After this long waitAtHold lets its thread go on by itself and records a fault.
constexpr auto kHoldLimit = std::chrono::seconds(60);
// The longest that Sleep waits for the thread it released to end.
constexpr auto kSleepReleaseLimit = std::chrono::seconds(10);
// Applies to one thread at a time, so several stuck threads add up.
constexpr auto kUnloadWaitLimit = std::chrono::seconds(30);

// Shared by the running thread, the handle map, the list of all threads and the CWinThread. It
// therefore outlives both a closed handle and a deleted object. Its fields are guarded by the
// mutex in Threads.
struct ThreadState {
    int serial = 0;
    Application* app = nullptr;
    AFX_THREADPROC proc = nullptr;
    void* param = nullptr;
    int suspendCount = 0;
    bool started = false;   // past the start gate
    bool ended = false;     // the procedure returned and the object is gone if it deletes itself
    DWORD exitCode = STILL_ACTIVE;
    int priority = THREAD_PRIORITY_NORMAL;
    // The starting priority, followed by each accepted change in order.
    std::vector<int> priorities;
    int waiters = 0;        // threads in WaitForSingleObject on it now
    // Set to null by the CWinThread destructor, which tells runThread that there is nothing left
    // to delete.
    CWinThread* object = nullptr;
};

// Entry stops a thread in FindNextFile just before a given entry; Start stops a new thread just
// before its procedure.
enum class HoldKind { None, Entry, Start };
// The one test hold. It is armed by setting kind, becomes held when a thread reaches it, is then
// marked released, and is finally reset to None by the thread that was held.
struct Hold {
    HoldKind kind = HoldKind::None;
    std::string entry;
    unsigned release = kReleaseByTest;
    bool held = false;
    bool released = false;
    std::shared_ptr<ThreadState> thread;   // the held thread, when it is one of ours
    // Lets Sleep tell the held thread from others. Until the hold is reached it is the default id,
    // which equals no running thread.
    std::thread::id holder;
};

struct StatusBar {
    bool meter = false;
    std::vector<std::string> log;
};

// One lock for threads, handles and holds: nothing here is held while a procedure runs.
struct Threads {
    std::mutex mutex;
    // Shared by all waits here: ends, resumes, holds and releases. Each waiter tests its own
    // condition, so changes are announced with notify_all.
    std::condition_variable changed;
    // Ended threads stay listed until resetWinServices, so their records can still be read.
    std::vector<std::shared_ptr<ThreadState>> all;
    // Closing a handle removes the entry here and does not stop the thread.
    std::map<HANDLE, std::shared_ptr<ThreadState>> handles;
    std::uintptr_t nextHandle = 0x1000;
    Hold hold;
    StatusBar statusBar;
};
Threads& threads() {
    // Not destroyed at exit, because detached threads may still be using it.
    static auto* t = new Threads;
    return *t;
}

// Null on threads that AfxBeginThread did not start, such as the main thread.
thread_local std::shared_ptr<ThreadState> tCurrent;

// Call with the lock held. Returns null for an unknown or closed handle.
std::shared_ptr<ThreadState> byHandle(Threads& t, HANDLE handle) {
    auto it = t.handles.find(handle);
    return it == t.handles.end() ? nullptr : it->second;
}

bool validPriority(int p) {
    return p == THREAD_PRIORITY_IDLE || p == THREAD_PRIORITY_TIME_CRITICAL ||
           (p >= THREAD_PRIORITY_LOWEST && p <= THREAD_PRIORITY_HIGHEST);
}

// Waits (lock held) until the armed hold this thread reached is released.
void waitAtHold(Threads& t, std::unique_lock<std::mutex>& lock) {
    if ((t.hold.release & kReleaseOnWait) != 0 && tCurrent && tCurrent->waiters > 0) {
        // someone already waits for this thread: the wait would have released it
        t.hold = Hold{};
        t.changed.notify_all();
        return;
    }
    // Publishes who is held before waking waitUntilHeld, so that Sleep and WaitForSingleObject
    // find the right thread.
    t.hold.held = true;
    t.hold.holder = std::this_thread::get_id();
    t.hold.thread = tCurrent;
    t.changed.notify_all();
    // The wait gives up the mutex while blocked; otherwise no other thread could get in to release
    // it.
    const bool released = t.changed.wait_for(lock, kHoldLimit, [&] { return t.hold.released; });
    // A hold works once: it is disarmed after a release and after a timeout alike.
    t.hold = Hold{};
    t.changed.notify_all();
    // The mutex is held here, so addStrictFault must not call back into functions that lock it.
    if (!released) addStrictFault("a test hold was never released (let go after 60 s)");
}

// A start hold is bound to its thread from AfxBeginThread on, so it can be released before
// the thread reaches it.
void releaseLocked(Threads& t) {
    // A held thread is only marked as released and resets the hold itself when it wakes. A hold
    // that no thread has reached or been bound to is dropped at once.
    if (t.hold.held || (t.hold.kind == HoldKind::Start && t.hold.thread)) t.hold.released = true;
    else t.hold = Hold{};
    t.changed.notify_all();
}

void runThread(std::shared_ptr<ThreadState> state) {
    Threads& t = threads();
    tCurrent = state;
    {
        std::unique_lock lock(t.mutex);
        // The start gate: a thread created suspended waits here until its count drops to 0.
        t.changed.wait(lock, [&] { return state->suspendCount == 0; });
        // From here on SuspendThread refuses, since a running procedure cannot be stopped.
        state->started = true;
        if (t.hold.kind == HoldKind::Start && t.hold.thread == state) waitAtHold(t, lock);
    }
    // Runs without the lock, so the procedure may itself start threads, wait or sleep.
    const DWORD code = state->proc(state->param);
    // The object is picked under the lock but deleted after it, because the CWinThread destructor
    // takes the same mutex.
    CWinThread* doomed = nullptr;
    {
        std::lock_guard lock(t.mutex);
        state->exitCode = code;
        if (state->object != nullptr && state->object->m_bAutoDelete) doomed = state->object;
    }
    delete doomed;   // closes its handle
    {
        std::lock_guard lock(t.mutex);
        // Set last, so whoever sees the thread as ended can rely on the exit code being stored and
        // a self-deleting object being gone.
        state->ended = true;
        t.changed.notify_all();
    }
    tCurrent.reset();
}

// Call with the lock held. It is let go during the wait, so holds and lists may have changed on
// return. False means the limit passed first.
bool waitEnded(Threads& t, std::unique_lock<std::mutex>& lock, const std::shared_ptr<ThreadState>& s,
               Clock::duration limit) {
    return t.changed.wait_for(lock, limit, [&] { return s->ended; });
}
}  // namespace

// ---------------------------------------------------------------------------------------------
std::vector<ThreadRecord> threadRecords() {
    Threads& t = threads();
    std::lock_guard lock(t.mutex);
    std::vector<ThreadRecord> out;
    for (const auto& s : t.all) out.push_back({s->serial, !s->ended, s->priorities});
    return out;
}

int runningThreadCount() {
    Threads& t = threads();
    std::lock_guard lock(t.mutex);
    int n = 0;
    for (const auto& s : t.all) n += s->ended ? 0 : 1;
    return n;
}

// True at once when no thread is listed. A suspended thread counts as running, so it makes this
// time out.
bool waitForThreads(double seconds) {
    Threads& t = threads();
    std::unique_lock lock(t.mutex);
    return t.changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
        for (const auto& s : t.all)
            if (!s->ended) return false;
        return true;
    });
}

void holdBeforeFileFindEntry(const std::string& entry, unsigned release) {
    Threads& t = threads();
    std::lock_guard lock(t.mutex);
    // An armed hold that has not been reached yet is replaced instead.
    if (t.hold.held) return;   // one hold at a time
    t.hold = Hold{};
    t.hold.kind = HoldKind::Entry;
    t.hold.entry = entry;
    t.hold.release = release;
}

void holdNextThreadStart(unsigned release) {
    Threads& t = threads();
    std::lock_guard lock(t.mutex);
    if (t.hold.held) return;
    t.hold = Hold{};
    t.hold.kind = HoldKind::Start;
    // Not tied to a thread yet; the next AfxBeginThread binds it.
    t.hold.release = release;
}

bool waitUntilHeld(double seconds) {
    Threads& t = threads();
    std::unique_lock lock(t.mutex);
    return t.changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return t.hold.held; });
}

bool isHeld() {
    Threads& t = threads();
    std::lock_guard lock(t.mutex);
    return t.hold.held;
}

void releaseHold() {
    Threads& t = threads();
    std::lock_guard lock(t.mutex);
    releaseLocked(t);
}

std::vector<std::string> statusBarLog() {
    Threads& t = threads();
    std::lock_guard lock(t.mutex);
    return t.statusBar.log;
}

namespace internal {
void beforeFileFindEntry(const std::string& path, const std::string& name) {
    Threads& t = threads();
    std::unique_lock lock(t.mutex);
    // While one thread is held, others pass through here freely.
    if (t.hold.kind != HoldKind::Entry || t.hold.held) return;
    // A hold on "a.dwg" matches that name in any folder; one with a separator must equal the full
    // path. Case counts in both.
    const bool bare = t.hold.entry.find_first_of("\\/") == std::string::npos;
    if (t.hold.entry != path && !(bare && t.hold.entry == name)) return;
    waitAtHold(t, lock);
}

void checkThreadsAfterUnload(Application* app) {
    if (app == nullptr) return;
    Threads& t = threads();
    std::unique_lock lock(t.mutex);
    // Copied first, because the waits below let go of the lock and the list may change meanwhile.
    std::vector<std::shared_ptr<ThreadState>> alive;
    for (const auto& s : t.all)
        if (s->app == app && !s->ended) alive.push_back(s);
    for (const auto& s : alive) {
        addStrictFault("message 2: thread " + std::to_string(s->serial) +
                       " of the plug-in is still running after unload");
        // A thread stopped at the hold could not end, so it is let go before the wait.
        if (t.hold.thread == s) releaseLocked(t);
        if (s->suspendCount > 0) {
            // never started: it must not start in unloaded code, so it ends without running
            s->proc = [](LPVOID) -> UINT { return 0; };
            s->suspendCount = 0;
            t.changed.notify_all();
        }
        waitEnded(t, lock, s, kUnloadWaitLimit);
    }
}

// Brings the module back to its starting state between runs. Suspended threads are resumed here
// and do run their procedure, unlike in checkThreadsAfterUnload, which swaps it for an empty one.
void resetWinServices() {
    Threads& t = threads();
    {
        std::unique_lock lock(t.mutex);
        // Done before the waits, since a held thread would otherwise use up its whole limit.
        releaseLocked(t);
        for (const auto& s : t.all) {
            if (s->ended) continue;
            if (s->suspendCount > 0) {
                s->suspendCount = 0;
                t.changed.notify_all();
            }
            waitEnded(t, lock, s, kUnloadWaitLimit);
        }
        // Serials come from the size of this list, so numbering starts at 1 again.
        t.all.clear();
        t.hold = Hold{};
        t.statusBar = StatusBar{};
    }
    // Called once the lock is let go.
    resetShellAndEnvironment();
}
}  // namespace internal
}  // namespace cadhost

using cadhost::threads;

struct CWinThread::Impl {
    std::shared_ptr<cadhost::ThreadState> state;
};
// Gives AfxBeginThread a way to build a CWinThread around an existing state.
struct CWinThreadAccess {
    static CWinThread* make(std::shared_ptr<cadhost::ThreadState> state) {
        auto* thread = new CWinThread;
        thread->mImpl->state = std::move(state);
        return thread;
    }
};

// ---------------------------------------------------------------------------------------------
CWinThread::CWinThread() : mImpl(new Impl) {}

CWinThread::~CWinThread() {
    auto& t = threads();
    {
        std::lock_guard lock(t.mutex);
        // Stops runThread from deleting the object a second time when the caller has deleted it.
        // The thread itself runs on.
        if (mImpl->state) mImpl->state->object = nullptr;
        if (m_hThread != nullptr) t.handles.erase(m_hThread);
    }
    delete mImpl;
}

// Goes through the handle, so it fails with ERROR_INVALID_HANDLE once the handle is closed.
BOOL CWinThread::SetThreadPriority(int priority) { return ::SetThreadPriority(m_hThread, priority); }
int CWinThread::GetThreadPriority() { return ::GetThreadPriority(m_hThread); }

DWORD CWinThread::ResumeThread() {
    auto& t = threads();
    std::lock_guard lock(t.mutex);
    auto& s = mImpl->state;
    if (!s) return 0xFFFFFFFF;
    const DWORD before = static_cast<DWORD>(s->suspendCount);
    // Waiters are woken only when the count reaches 0: from 2, the first call returns 2 and leaves
    // the thread suspended, the second returns 1 and lets it go.
    if (s->suspendCount > 0 && --s->suspendCount == 0) t.changed.notify_all();
    return before;
}

DWORD CWinThread::SuspendThread() {
    auto& t = threads();
    std::lock_guard lock(t.mutex);
    auto& s = mImpl->state;
    // Works only until the thread has passed its start gate; after that the call fails and changes
    // nothing.
    if (!s || s->started) return 0xFFFFFFFF;
    return static_cast<DWORD>(s->suspendCount++);
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT, DWORD createFlags, void*) {
    if (proc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // An unknown priority quietly becomes normal here, whereas SetThreadPriority rejects it.
    if (!cadhost::validPriority(priority)) priority = THREAD_PRIORITY_NORMAL;
    auto& t = threads();
    auto state = std::make_shared<cadhost::ThreadState>();
    CWinThread* thread = CWinThreadAccess::make(state);
    {
        // Everything is registered under the lock before the system thread exists, so runThread
        // finds its state complete.
        std::lock_guard lock(t.mutex);
        state->serial = static_cast<int>(t.all.size()) + 1;
        // Remembers which application started the thread, so checkThreadsAfterUnload can find it.
        state->app = cadhost::internal::currentApplication();
        state->proc = proc;
        state->param = param;
        state->suspendCount = (createFlags & CREATE_SUSPENDED) != 0 ? 1 : 0;
        state->priority = priority;
        state->priorities.push_back(priority);
        state->object = thread;
        // Handles are plain numbers, 0x1000, 0x1004 and so on, and not addresses.
        thread->m_hThread = reinterpret_cast<HANDLE>(t.nextHandle);
        t.nextHandle += 4;
        thread->m_nThreadID = static_cast<DWORD>(state->serial);
        t.handles[thread->m_hThread] = state;
        t.all.push_back(state);
        if (t.hold.kind == cadhost::HoldKind::Start && !t.hold.held && !t.hold.thread) {
            // bound now, so a Sleep or a wait right after the start finds it
            t.hold.thread = state;
        }
    }
    try {
        std::thread(cadhost::runThread, state).detach();
    } catch (const std::system_error&) {
        std::lock_guard lock(t.mutex);
        t.handles.erase(thread->m_hThread);
        std::erase(t.all, state);
        state->object = nullptr;
        thread->m_hThread = nullptr;
        delete thread;
        return nullptr;
    }
    // With m_bAutoDelete set, the thread may already have ended and deleted this object. A caller
    // that wants to keep it starts the thread suspended, clears the flag and then resumes.
    return thread;
}

// ---------------------------------------------------------------------------------------------
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    auto& t = threads();
    std::unique_lock lock(t.mutex);
    // The shared pointer keeps the state alive even if the handle is closed during the wait.
    auto s = cadhost::byHandle(t, handle);
    if (!s) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    // With a finite limit a thread may wait for itself; it simply times out.
    if (s == cadhost::tCurrent && !s->ended) {
        // a thread waiting for itself would never wake
        if (milliseconds == INFINITE) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return WAIT_FAILED;
        }
    }
    // Waiting for the held thread lets it go if the hold allows that; a start hold bound to it but
    // not yet reached counts too.
    if (t.hold.thread == s && (t.hold.release & cadhost::kReleaseOnWait) != 0) cadhost::releaseLocked(t);
    // Covers the opposite order: waitAtHold sees this count and skips a hold that is reached after
    // the wait began.
    ++s->waiters;
    bool ended;
    if (milliseconds == INFINITE) {
        t.changed.wait(lock, [&] { return s->ended; });
        ended = true;
    } else {
        // A limit of 0 just asks whether the thread has ended.
        ended = cadhost::waitEnded(t, lock, s, std::chrono::milliseconds(milliseconds));
    }
    --s->waiters;
    return ended ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL CloseHandle(HANDLE handle) {
    auto& t = threads();
    std::lock_guard lock(t.mutex);
    // Only the handle goes away; the thread keeps running, and closing the same handle again
    // fails.
    if (t.handles.erase(handle) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
    auto& t = threads();
    std::lock_guard lock(t.mutex);
    auto s = cadhost::byHandle(t, thread);
    // A bad handle is reported ahead of a null output pointer.
    if (!s || exitCode == nullptr) {
        SetLastError(!s ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *exitCode = s->ended ? s->exitCode : STILL_ACTIVE;
    return TRUE;
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
    auto& t = threads();
    std::lock_guard lock(t.mutex);
    auto s = cadhost::byHandle(t, thread);
    if (!s) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!cadhost::validPriority(priority)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Recorded for GetThreadPriority and threadRecords; the system's scheduling is not changed.
    s->priority = priority;
    s->priorities.push_back(priority);
    return TRUE;
}

int GetThreadPriority(HANDLE thread) {
    auto& t = threads();
    std::lock_guard lock(t.mutex);
    auto s = cadhost::byHandle(t, thread);
    if (!s) {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    return s->priority;
}

void Sleep(DWORD milliseconds) {
    auto& t = threads();
    {
        std::unique_lock lock(t.mutex);
        // A start hold counts from the moment it is bound, even if its thread has not reached it
        // yet.
        const bool holding = t.hold.held || (t.hold.kind == cadhost::HoldKind::Start && t.hold.thread);
        if (holding && (t.hold.release & cadhost::kReleaseOnSleep) != 0 &&
            t.hold.holder != std::this_thread::get_id()) {
            // Copied because the held thread resets the hold when it wakes, while its end is still
            // being waited for.
            auto held = t.hold.thread;
            cadhost::releaseLocked(t);
            // Lets the released thread finish before the sleeper goes on, so the order of their
            // work is repeatable. A held thread that AfxBeginThread did not start has no state to
            // wait for.
            if (held) cadhost::waitEnded(t, lock, held, cadhost::kSleepReleaseLimit);
        }
    }
    // The full sleep follows without the lock, on top of any wait above.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// ---------------------------------------------------------------------------------------------
CView* acedGetAcadDwgView() {
    // Its address serves as a window handle that is not null and differs from other objects'
    // addresses.
    static char window;
    static CView view = [] {
        CView v;
        v.m_hWnd = reinterpret_cast<HWND>(&window);
        return v;
    }();
    return &view;
}

int acedSetStatusBarProgressMeter(const char* label, int minPos, int maxPos) {
    auto& t = threads();
    std::lock_guard lock(t.mutex);
    // Equal ends are accepted; a reversed range returns -1 and leaves the meter and log alone.
    if (maxPos < minPos) return -1;
    t.statusBar.meter = true;
    t.statusBar.log.push_back("meter " + std::string(label ? label : "") + " " + std::to_string(minPos) +
                              " " + std::to_string(maxPos));
    return 0;
}

int acedSetStatusBarProgressMeterPos(int pos) {
    auto& t = threads();
    std::lock_guard lock(t.mutex);
    // Needs a meter set up first. The position is logged as given, without a check against the
    // range.
    if (!t.statusBar.meter) return -1;
    t.statusBar.log.push_back("pos " + std::to_string(pos));
    return 0;
}

void acedRestoreStatusBar() {
    auto& t = threads();
    std::lock_guard lock(t.mutex);
    // Positions are refused from here until a new meter is set. The restore is logged even when no
    // meter was shown.
    t.statusBar.meter = false;
    t.statusBar.log.push_back("restore");
}
