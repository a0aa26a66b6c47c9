// Window-message filters: registration order and consumption, refused registrations, filters
// that change the list while a message goes through it, what the filter sees, the strict host
// at unload, and the console's (cadhost-winmsg).
#include <stdexcept>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "lisp/console.h"

namespace {

// Three filters that log their calls; each consumes when its flag says so.
std::string gLog;
// Index 0 steers FilterA, 1 FilterB and 2 FilterC. Tests set the flags between dispatches without
// registering the filters again.
bool gConsume[3] = {false, false, false};
// A copy of the last message FilterA received, so a test can inspect it after the dispatch has
// returned.
MSG gSeen;

BOOL FilterA(MSG* msg) {
    gLog += "A";
    gSeen = *msg;
    return gConsume[0] ? TRUE : FALSE;
}
BOOL FilterB(MSG*) {
    gLog += "B";
    return gConsume[1] ? TRUE : FALSE;
}
BOOL FilterC(MSG*) {
    gLog += "C";
    return gConsume[2] ? 7 : FALSE;   // any non-zero answer consumes
}

class WinMsgFilterTest : public EditorTest {
protected:
    // The log, flags and seen message are globals that outlive a test, so each test clears them
    // before it starts.
    void SetUp() override {
        EditorTest::SetUp();
        gLog.clear();
        for (bool& c : gConsume) c = false;
        gSeen = MSG{};
    }
    // Removing a filter that is not registered just answers FALSE, so all three can be removed
    // whichever ones the test used. Other filters are not covered: a test that registers one has
    // to remove it itself.
    void TearDown() override {
        for (AcedFilterWinMsgFn fn : {FilterA, FilterB, FilterC}) acedRemoveFilterWinMsg(fn);
        EditorTest::TearDown();
    }
    // A failed ASSERT returns from this helper but does not stop the calling test, which is why
    // the helper must be void.
    static void registerAll() {
        for (AcedFilterWinMsgFn fn : {FilterA, FilterB, FilterC}) ASSERT_TRUE(acedRegisterFilterWinMsg(fn));
    }
};

TEST_F(WinMsgFilterTest, RegistrationOrderAndTheFirstTrueConsumes) {
    struct Case {
        bool consume[3];
        const char* called;
        bool consumed;
    };
    // In the third row A passes the message on and B consumes it, so C is not called although its
    // flag is set too: the log is "AB". In the last row all three run and C's answer of 7 still
    // counts as consumed.
    const Case cases[] = {
        {{false, false, false}, "ABC", false},
        {{true, false, false}, "A", true},
        {{false, true, true}, "AB", true},
        {{false, false, true}, "ABC", true},
    };
    registerAll();
    EXPECT_EQ(cadhost::registeredFilterCount(), 3);
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) gConsume[i] = c.consume[i];
        gLog.clear();
        EXPECT_EQ(cadhost::dispatchWindowMessage(WM_KEYDOWN, VK_ESCAPE), c.consumed) << c.called;
        EXPECT_EQ(gLog, c.called);
    }
}

TEST_F(WinMsgFilterTest, NoFilterTheHostTakesIt) {
    EXPECT_EQ(cadhost::registeredFilterCount(), 0);
    // False means that no filter consumed the message and it is left to the host.
    EXPECT_FALSE(cadhost::dispatchWindowMessage(WM_KEYDOWN, VK_ESCAPE));
}

TEST_F(WinMsgFilterTest, TheFilterSeesTheMessage) {
    ASSERT_TRUE(acedRegisterFilterWinMsg(FilterA));
    cadhost::dispatchWindowMessage(WM_CHAR, VK_ESCAPE);
    EXPECT_EQ(gSeen.message, WM_CHAR);
    EXPECT_EQ(gSeen.wParam, VK_ESCAPE);
    // The dispatch is given just a message and a wParam, so the window is null and lParam is zero.
    EXPECT_EQ(gSeen.hwnd, nullptr);
    EXPECT_EQ(gSeen.lParam, 0);
}

TEST_F(WinMsgFilterTest, RefusedRegistrations) {
    EXPECT_FALSE(acedRegisterFilterWinMsg(nullptr));
    ASSERT_TRUE(acedRegisterFilterWinMsg(FilterA));
    EXPECT_FALSE(acedRegisterFilterWinMsg(FilterA)) << "a filter runs once a message";
    // Arms one failure. The next registration, FilterB's, uses it up and leaves the list at one
    // filter; the same call then succeeds further down.
    cadhost::failNextFilterRegistration();
    EXPECT_FALSE(acedRegisterFilterWinMsg(FilterB));
    EXPECT_EQ(cadhost::registeredFilterCount(), 1);
    cadhost::dispatchWindowMessage(WM_KEYDOWN, VK_ESCAPE);
    EXPECT_EQ(gLog, "A");
    EXPECT_TRUE(acedRegisterFilterWinMsg(FilterB)) << "the hook fails the next registration only";
    EXPECT_EQ(cadhost::registeredFilterCount(), 2);
}

TEST_F(WinMsgFilterTest, RemoveAnswersWhetherItWasRegistered) {
    EXPECT_FALSE(acedRemoveFilterWinMsg(FilterA));
    EXPECT_FALSE(acedRemoveFilterWinMsg(nullptr));
    registerAll();
    EXPECT_TRUE(acedRemoveFilterWinMsg(FilterA));
    EXPECT_FALSE(acedRemoveFilterWinMsg(FilterA));
    EXPECT_EQ(cadhost::registeredFilterCount(), 2);
    // Registered again, it takes its turn after the others.
    ASSERT_TRUE(acedRegisterFilterWinMsg(FilterA));
    cadhost::dispatchWindowMessage(WM_KEYUP, VK_ESCAPE);
    EXPECT_EQ(gLog, "BCA");
}

// Filters that change the list while a message goes through it.
BOOL RemovesItself(MSG*) {
    gLog += "S";
    acedRemoveFilterWinMsg(RemovesItself);
    return FALSE;
}
// Returns FALSE, so the message goes on and B's absence from the log comes from the removal, not
// from consumption.
BOOL RemovesB(MSG*) {
    gLog += "R";
    acedRemoveFilterWinMsg(FilterB);
    return FALSE;
}
// This runs at each message, so at the second one C is already registered and the call is refused;
// the list still holds C once.
BOOL RegistersC(MSG*) {
    gLog += "G";
    acedRegisterFilterWinMsg(FilterC);
    return FALSE;
}

TEST_F(WinMsgFilterTest, ChangesDuringAMessageApplyFromTheNextFilterOn) {
    for (AcedFilterWinMsgFn fn : {RemovesItself, RemovesB, RegistersC, FilterA, FilterB})
        ASSERT_TRUE(acedRegisterFilterWinMsg(fn));
    cadhost::dispatchWindowMessage(WM_KEYDOWN, 'A');
    // The list starts as S, R, G, A, B. S removes itself without costing R its turn, R takes B out
    // before B is reached, and the C that G adds has to wait for the next message.
    EXPECT_EQ(gLog, "SRGA") << "B was removed before its turn; C came after the message";
    gLog.clear();
    cadhost::dispatchWindowMessage(WM_KEYDOWN, 'A');
    // The second message finds R, G, A and C, with the new filter at the end.
    EXPECT_EQ(gLog, "RGAC");
    // TearDown knows only FilterA, FilterB and FilterC, so these two are removed here;
    // RemovesItself has already gone.
    acedRemoveFilterWinMsg(RemovesB);
    acedRemoveFilterWinMsg(RegistersC);
}

BOOL Throws(MSG*) {
    gLog += "T";
    throw std::runtime_error("boom");
}

TEST_F(WinMsgFilterTest, AnExceptionFromAFilterIsAStrictFaultAndDoesNotConsume) {
    ASSERT_TRUE(acedRegisterFilterWinMsg(Throws));
    ASSERT_TRUE(acedRegisterFilterWinMsg(FilterA));
    EXPECT_FALSE(cadhost::dispatchWindowMessage(WM_KEYDOWN, VK_ESCAPE));
    // The exception is caught by the dispatch, which goes on to the next filter, so A is still
    // called.
    EXPECT_EQ(gLog, "TA");
    EXPECT_EQ(cadhost::strictFaults(), 1);
    // 256 is WM_KEYDOWN in decimal; the log names the message during which the filter threw.
    EXPECT_NE(cadhost::strictFaultLog().find("window message 256: exception escaped the plug-in"),
              std::string::npos)
        << cadhost::strictFaultLog();
    cadhost::resetStrictFaults();
    acedRemoveFilterWinMsg(Throws);
}

// Keeps hold of the list that LeavesAList does not release, so the test can free it once the fault
// has been counted.
resbuf* gLeft = nullptr;
BOOL LeavesAList(MSG*) {
    gLeft = acutNewRb(RTSHORT);
    return FALSE;
}

TEST_F(WinMsgFilterTest, AFilterIsACallOfTheStrictHost) {
    ASSERT_TRUE(acedRegisterFilterWinMsg(LeavesAList));
    // The strict check runs around the dispatch itself: a result buffer allocated in the filter
    // and still alive on return is one fault, without any further call to trigger it.
    cadhost::dispatchWindowMessage(WM_KEYDOWN, 'A');
    EXPECT_EQ(cadhost::strictFaults(), 1) << "the list the filter left is a fault";
    cadhost::resetStrictFaults();
    acedRemoveFilterWinMsg(LeavesAList);
    acutRelRb(gLeft);
}

TEST_F(WinMsgFilterTest, ResetSessionDropsFiltersAndTheArmedFailure) {
    registerAll();
    cadhost::failNextFilterRegistration();
    cadhost::resetSession();
    EXPECT_EQ(cadhost::registeredFilterCount(), 0);
    EXPECT_FALSE(cadhost::dispatchWindowMessage(WM_KEYDOWN, VK_ESCAPE));
    EXPECT_EQ(gLog, "");
    // Success here shows that the armed failure went with the session; otherwise this registration
    // would have used it up and been refused.
    EXPECT_TRUE(acedRegisterFilterWinMsg(FilterA));
    // Points the fixture's db at whichever database is the working one after the reset.
    db = acdbHostApplicationServices()->workingDatabase();
}

// An application that registers FilterA on load and, when asked, removes it on message 2.
bool gRemoveOnUnload = false;
int FilterApp(int msg, void*) {
    if (msg == AcRx::kInitAppMsg) acedRegisterFilterWinMsg(FilterA);
    if (msg == AcRx::kUnloadAppMsg && gRemoveOnUnload) acedRemoveFilterWinMsg(FilterA);
    return AcRx::kRetOK;
}
// Registers nothing, so a filter charged to an application built on it must have been matched by
// module.
int IdleApp(int, void*) { return AcRx::kRetOK; }

TEST_F(WinMsgFilterTest, AFilterLeftAtUnloadIsAStrictFaultAndTheHostRemovesIt) {
    gRemoveOnUnload = false;
    cadhost::Application* app = cadhost::attachApplication(FilterApp, nullptr, nullptr);
    ASSERT_NE(app, nullptr);
    // FilterA is registered while the application handles this message, which ties the filter to
    // the application.
    cadhost::sendAppMessage(app, AcRx::kInitAppMsg);
    ASSERT_TRUE(acedRegisterFilterWinMsg(FilterB));   // the test's own: stays
    // The application gets its unload message first, as its chance to remove the filter; what it
    // leaves is found by unloadApplication.
    cadhost::sendAppMessage(app, AcRx::kUnloadAppMsg);
    cadhost::unloadApplication(app);
    EXPECT_EQ(cadhost::strictFaults(), 1);
    EXPECT_NE(cadhost::strictFaultLog().find("window-message filter still registered"), std::string::npos)
        << cadhost::strictFaultLog();
    cadhost::resetStrictFaults();
    // The one left is FilterB, registered outside any application message and therefore not taken
    // away with the application.
    EXPECT_EQ(cadhost::registeredFilterCount(), 1);
    cadhost::dispatchWindowMessage(WM_KEYDOWN, VK_ESCAPE);
    EXPECT_EQ(gLog, "B") << "nothing calls into the unloaded application";
}

TEST_F(WinMsgFilterTest, AFilterRemovedAtMessageTwoLeavesNoFault) {
    gRemoveOnUnload = true;
    cadhost::Application* app = cadhost::attachApplication(FilterApp, nullptr, nullptr);
    ASSERT_NE(app, nullptr);
    cadhost::sendAppMessage(app, AcRx::kInitAppMsg);
    EXPECT_EQ(cadhost::registeredFilterCount(), 1);
    cadhost::sendAppMessage(app, AcRx::kUnloadAppMsg);
    cadhost::unloadApplication(app);
    EXPECT_EQ(cadhost::registeredFilterCount(), 0);
}

// With no application message running, ownership follows the module that contains the filter's
// code. Unloading an application attached without a module leaves the filter alone; unloading one
// attached with FilterA's module reports a fault and removes it.
TEST_F(WinMsgFilterTest, AFilterRegisteredOutsideAMessageBelongsToTheModuleOfItsCode) {
    const HINSTANCE here = cadhostModuleHandleFromAddress(reinterpret_cast<const void*>(&FilterA));
    ASSERT_NE(here, nullptr);
    ASSERT_TRUE(acedRegisterFilterWinMsg(FilterA));
    cadhost::Application* elsewhere = cadhost::attachApplication(IdleApp, nullptr, nullptr);
    cadhost::unloadApplication(elsewhere);
    EXPECT_EQ(cadhost::strictFaults(), 0);
    EXPECT_EQ(cadhost::registeredFilterCount(), 1);
    cadhost::Application* owner = cadhost::attachApplication(IdleApp, nullptr, here);
    cadhost::unloadApplication(owner);
    EXPECT_EQ(cadhost::strictFaults(), 1);
    cadhost::resetStrictFaults();
    EXPECT_EQ(cadhost::registeredFilterCount(), 0);
}

// (cadhost-winmsg MESSAGE WPARAM) from the console.
class WinMsgConsoleTest : public WinMsgFilterTest {
protected:
    // Evaluates one form and returns its printed result, or the exception's text behind "; error:
    // ", so tests can compare successes and failures as strings. The end-of-call checks come after
    // the catch and so run in both cases.
    std::string value(const std::string& text) {
        std::string out;
        try {
            out = console.printForm(console.evalText(text));
        } catch (const std::exception& e) {
            out = std::string("; error: ") + e.what();
        }
        cadhost::endOfCallChecks(text);
        return out;
    }
    cadhost::lisp::Console console;
};

TEST_F(WinMsgConsoleTest, AnswersTWhenAFilterConsumedIt) {
    EXPECT_EQ(value("(cadhost-winmsg 256 27)"), "nil");
    gConsume[0] = true;
    ASSERT_TRUE(acedRegisterFilterWinMsg(FilterA));
    // 258 is WM_CHAR and 27 is VK_ESCAPE, as the two checks on gSeen confirm.
    EXPECT_EQ(value("(cadhost-winmsg 258 27)"), "T");
    EXPECT_EQ(gSeen.message, WM_CHAR);
    EXPECT_EQ(gSeen.wParam, VK_ESCAPE);
    gConsume[0] = false;
    // The function name is found in upper case too, and a registered filter that declines still
    // gives nil.
    EXPECT_EQ(value("(CADHOST-WINMSG 256 27)"), "nil");
}

TEST_F(WinMsgConsoleTest, ArgumentErrors) {
    struct Case {
        const char* source;
        const char* printed;
    };
    // The rows test the argument count, then the type, then the sign. 256.0 is refused although it
    // is a whole number, because a real is not converted.
    const Case cases[] = {
        {"(cadhost-winmsg 256)", "; error: too few arguments"},
        {"(cadhost-winmsg)", "; error: too few arguments"},
        {"(cadhost-winmsg 256 27 0)", "; error: too many arguments"},
        {"(cadhost-winmsg 256.0 27)", "; error: bad argument type: fixnump: 256.0"},
        {"(cadhost-winmsg 256 \"27\")", "; error: bad argument type: fixnump: \"27\""},
        {"(cadhost-winmsg nil 27)", "; error: bad argument type: fixnump: nil"},
        {"(cadhost-winmsg -1 27)", "; error: bad argument value: non-negative: -1"},
        {"(cadhost-winmsg 256 -27)", "; error: bad argument value: non-negative: -27"},
    };
    // Registered so that a message dispatched in spite of an error would leave an "A" in the log.
    ASSERT_TRUE(acedRegisterFilterWinMsg(FilterA));
    for (const Case& c : cases) EXPECT_EQ(value(c.source), c.printed) << c.source;
    EXPECT_EQ(gLog, "") << "a refused call dispatches nothing";
}

}  // namespace
