// AfxBeginThread/CWinThread over std::thread: waits, exit codes, suspension, self-deletion, the
// priority record, the holds that fix the order of a race, and the strict fault for a plug-in
// thread still running after unload.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "host/mfc.h"
#include "host/session.h"
#include "host/strict.h"
#include "host/winreg.h"
#include "machine_root.h"

namespace {

std::atomic<int> gRuns{0};

UINT countAndAnswer(LPVOID param) {
    ++gRuns;
    return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(param));
}

UINT walkDrive(LPVOID) {
    CFileFind find;
    BOOL more = find.FindFile("C:\\*.dxf");
    while (more) more = find.FindNextFile();
    return 7;
}

class ThreadTest : public MachineRootTest {
protected:
    void SetUp() override {
        MachineRootTest::SetUp();
        gRuns = 0;
    }
    // A thread whose object stays after its procedure, so its handle can be waited for.
    static CWinThread* keptThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL) {
        CWinThread* t = AfxBeginThread(proc, param, priority, 0, CREATE_SUSPENDED);
        if (t != nullptr) {
            t->m_bAutoDelete = FALSE;
            t->ResumeThread();
        }
        return t;
    }
};

TEST_F(ThreadTest, WaitAndExitCode) {
    CWinThread* t = keptThread(countAndAnswer, reinterpret_cast<LPVOID>(std::uintptr_t{42}));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(WaitForSingleObject(t->m_hThread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(t->m_hThread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(gRuns.load(), 1);
    EXPECT_EQ(WaitForSingleObject(*t, 0), WAIT_OBJECT_0);   // stays signalled
    const HANDLE h = t->m_hThread;
    delete t;                                               // closes the handle
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(GetExitCodeThread(h, &code));
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_EQ(AfxBeginThread(nullptr, nullptr), nullptr);
}

TEST_F(ThreadTest, SuspendedThreadRunsOnlyOnceResumed) {
    CWinThread* t = AfxBeginThread(countAndAnswer, nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    t->m_bAutoDelete = FALSE;
    EXPECT_EQ(t->SuspendThread(), 1u);   // counts: 2 now
    EXPECT_EQ(WaitForSingleObject(t->m_hThread, 50), WAIT_TIMEOUT);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(t->m_hThread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(t->ResumeThread(), 2u);
    EXPECT_EQ(WaitForSingleObject(t->m_hThread, 50), WAIT_TIMEOUT);
    EXPECT_EQ(gRuns.load(), 0);
    EXPECT_EQ(t->ResumeThread(), 1u);
    EXPECT_EQ(WaitForSingleObject(t->m_hThread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(gRuns.load(), 1);
    EXPECT_EQ(t->SuspendThread(), 0xFFFFFFFFu);   // too late once it ran
    delete t;
}

TEST_F(ThreadTest, AutoDeletingThreadClosesItsHandle) {
    CWinThread* t = AfxBeginThread(countAndAnswer, nullptr);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(cadhost::waitForThreads(10.0));
    EXPECT_EQ(gRuns.load(), 1);
    const auto records = cadhost::threadRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_FALSE(records[0].running);
    EXPECT_EQ(cadhost::runningThreadCount(), 0);
}

TEST_F(ThreadTest, PrioritiesAreRecordedNotApplied) {
    struct Case {
        int start;
        std::vector<int> changes;   // each asked for in turn
        std::vector<int> recorded;  // what the record holds afterwards
        int current;
    };
    const std::vector<Case> cases = {
        {THREAD_PRIORITY_NORMAL, {}, {0}, 0},
        {THREAD_PRIORITY_NORMAL, {THREAD_PRIORITY_IDLE, THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_IDLE},
         {0, -15, 0, -15}, -15},
        {THREAD_PRIORITY_IDLE, {THREAD_PRIORITY_NORMAL}, {-15, 0}, 0},
        {THREAD_PRIORITY_NORMAL, {7, THREAD_PRIORITY_HIGHEST}, {0, 2}, 2},   // 7 is no priority
        {7, {}, {0}, 0},                                                     // nor at the start
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        CWinThread* t = AfxBeginThread(countAndAnswer, nullptr, c.start, 0, CREATE_SUSPENDED);
        ASSERT_NE(t, nullptr);
        t->m_bAutoDelete = FALSE;
        for (int p : c.changes) EXPECT_EQ(t->SetThreadPriority(p) != FALSE, p != 7) << i;
        EXPECT_EQ(t->GetThreadPriority(), c.current) << i;
        t->ResumeThread();
        WaitForSingleObject(t->m_hThread, INFINITE);
        const auto records = cadhost::threadRecords();
        ASSERT_EQ(records.size(), i + 1);
        EXPECT_EQ(records[i].serial, static_cast<int>(i) + 1);
        EXPECT_EQ(records[i].priorities, c.recorded) << i;
        delete t;
    }
    EXPECT_EQ(GetThreadPriority(nullptr), THREAD_PRIORITY_ERROR_RETURN);
    EXPECT_FALSE(SetThreadPriority(nullptr, THREAD_PRIORITY_NORMAL));
}

// A thread held at its start has not run when the starter looks; a Sleep of the starter lets it
// run to its end before the Sleep returns.
TEST_F(ThreadTest, StartHoldReleasedBySleep) {
    cadhost::holdNextThreadStart(cadhost::kReleaseOnSleep);
    CWinThread* t = keptThread(countAndAnswer, nullptr);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(cadhost::waitUntilHeld(10.0));
    EXPECT_EQ(gRuns.load(), 0);
    EXPECT_EQ(cadhost::runningThreadCount(), 1);
    Sleep(1);
    EXPECT_EQ(gRuns.load(), 1);
    EXPECT_EQ(WaitForSingleObject(t->m_hThread, 0), WAIT_OBJECT_0);
    delete t;
}

// Released before it even reached the hold: the Sleep right after the start still lets it go.
TEST_F(ThreadTest, StartHoldReleasedBeforeItIsReached) {
    cadhost::holdNextThreadStart(cadhost::kReleaseOnSleep);
    CWinThread* t = keptThread(countAndAnswer, nullptr);
    ASSERT_NE(t, nullptr);
    Sleep(0);
    EXPECT_EQ(WaitForSingleObject(t->m_hThread, 0), WAIT_OBJECT_0);
    delete t;
}

TEST_F(ThreadTest, EntryHoldReleasedByWaitingForTheThread) {
    file("drives/C/a.dxf");
    file("drives/C/b.dxf");
    cadhost::holdBeforeFileFindEntry("C:\\b.dxf", cadhost::kReleaseOnWait);
    CWinThread* t = keptThread(walkDrive, nullptr);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(cadhost::waitUntilHeld(10.0));
    EXPECT_EQ(WaitForSingleObject(t->m_hThread, 20), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(t->m_hThread, &code);
    EXPECT_EQ(code, 7u);
    delete t;
}

// Whether the walker reaches the hold before or after the wait begins, the wait ends with it.
TEST_F(ThreadTest, EntryHoldNeverOutlastsAWaitForTheThread) {
    file("drives/C/a.dxf");
    for (int i = 0; i < 20; ++i) {
        cadhost::holdBeforeFileFindEntry("a.dxf", cadhost::kReleaseOnWait);
        CWinThread* t = keptThread(walkDrive, nullptr);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(WaitForSingleObject(t->m_hThread, INFINITE), WAIT_OBJECT_0);
        delete t;
        cadhost::releaseHold();
    }
    EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog();
}

TEST_F(ThreadTest, HoldReleasedOnlyByTheTestIgnoresWaitsAndSleeps) {
    cadhost::holdNextThreadStart(cadhost::kReleaseByTest);
    CWinThread* t = keptThread(countAndAnswer, nullptr);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(cadhost::waitUntilHeld(10.0));
    Sleep(1);
    EXPECT_EQ(WaitForSingleObject(t->m_hThread, 20), WAIT_TIMEOUT);
    EXPECT_EQ(gRuns.load(), 0);
    cadhost::releaseHold();
    EXPECT_EQ(WaitForSingleObject(t->m_hThread, INFINITE), WAIT_OBJECT_0);
    delete t;
}

// A plug-in whose thread it starts at message 1 and, when asked, waits for at message 2.
CWinThread* gPluginThread = nullptr;
bool gJoinAtUnload = false;
CWinThread* keptThreadForPlugin() {
    CWinThread* t = AfxBeginThread(walkDrive, nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    t->m_bAutoDelete = FALSE;
    t->ResumeThread();
    return t;
}
int pluginEntry(int msg, void*) {
    if (msg == 1) gPluginThread = keptThreadForPlugin();
    if (msg == 2 && gJoinAtUnload && gPluginThread != nullptr) {
        WaitForSingleObject(gPluginThread->m_hThread, INFINITE);
        delete gPluginThread;
        gPluginThread = nullptr;
    }
    return 0;
}

TEST_F(ThreadTest, PluginThreadAliveAfterUnloadIsAStrictFault) {
    file("drives/C/a.dxf");
    for (const bool join : {true, false}) {
        cadhost::resetStrictFaults();
        gJoinAtUnload = join;
        cadhost::holdBeforeFileFindEntry("a.dxf", cadhost::kReleaseOnWait);
        cadhost::Application* app = cadhost::attachApplication(pluginEntry, nullptr, nullptr);
        ASSERT_NE(app, nullptr);
        cadhost::sendAppMessage(app, 1);
        ASSERT_TRUE(cadhost::waitUntilHeld(10.0));
        cadhost::sendAppMessage(app, 2);
        EXPECT_EQ(cadhost::strictFaults(), join ? 0 : 1) << cadhost::strictFaultLog();
        if (!join) {
            EXPECT_NE(cadhost::strictFaultLog().find("still running after unload"), std::string::npos);
            // the host waited for it, so nothing runs once the code could be gone
            EXPECT_EQ(cadhost::runningThreadCount(), 0);
            delete gPluginThread;
            gPluginThread = nullptr;
        }
        cadhost::unloadApplication(app);
    }
    cadhost::resetStrictFaults();
}

}  // namespace
