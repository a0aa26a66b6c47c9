// The ESC lock through the host's window-message filters: which messages it keeps from the host,
// locking and releasing twice, a refused registration and the release at unload.
#include <gtest/gtest.h>

#include <vector>

#include "drawing_fixture.h"
#include "host/editor.h"
#include "host/session.h"
#include "host/win.h"
#include "shell/moduleentry.h"
#include "utilities/esclock.h"

namespace {

// The lock object is gone when this returns, yet the tests expect ESC to stay locked afterwards.
// The state therefore lives outside the object, and a different object can release it.
void Enable(bool on)
{
    CEscKeyLock lock;
    lock.Enable(on);
}

class EscLock : public kvtest::DrawingTest {
protected:
    void SetUp() override
    {
        kvtest::DrawingTest::SetUp();
        // The filter state is shared by the whole process, so each test starts by putting it in
        // the released state.
        ReleaseEscKeyLock();
    }
    void TearDown() override
    {
        // Some tests end with ESC still locked. The release comes before the count, which then
        // shows that no registration is left for the next test.
        ReleaseEscKeyLock();
        EXPECT_EQ(cadhost::registeredFilterCount(), 0);
        kvtest::DrawingTest::TearDown();
    }
    // True means that a filter consumed the message, so the host did not get it.
    static bool EscDown() { return cadhost::dispatchWindowMessage(WM_KEYDOWN, VK_ESCAPE); }
};

TEST(EscLockFilter, OnlyEscsKeyboardMessagesAreConsumed)
{
    struct Case {
        UINT message;
        WPARAM wParam;
        BOOL consumed;
    };
    // The messages include WM_KEYLAST itself and the neighbours just outside the keyboard range.
    // 27 + 256 is 283, whose low byte is 27 again: it must pass, so the whole wParam counts and
    // not just its low byte.
    const std::vector<Case> cases = {
        {WM_KEYDOWN, VK_ESCAPE, TRUE},     {WM_KEYUP, VK_ESCAPE, TRUE},
        {WM_CHAR, VK_ESCAPE, TRUE},        {WM_SYSKEYDOWN, VK_ESCAPE, TRUE},
        {WM_KEYLAST, VK_ESCAPE, TRUE},     {WM_KEYDOWN, VK_RETURN, FALSE},
        {WM_CHAR, VK_SPACE, FALSE},        {WM_KEYUP, 26, FALSE},
        {WM_KEYDOWN, 27 + 256, FALSE},     {WM_COMMAND, VK_ESCAPE, FALSE},
        {WM_TIMER, VK_ESCAPE, FALSE},      {WM_HSCROLL, VK_ESCAPE, FALSE},
        {WM_VSCROLL, VK_ESCAPE, FALSE},    {WM_LBUTTONDOWN, VK_ESCAPE, FALSE},
        {WM_LBUTTONUP, VK_ESCAPE, FALSE},  {WM_MOUSEWHEEL, VK_ESCAPE, FALSE},
        {0x0001, VK_ESCAPE, FALSE},        {WM_KEYLAST + 1, VK_ESCAPE, FALSE},
        {WM_KEYFIRST - 1, VK_ESCAPE, FALSE},
    };
    for (const Case& c : cases) {
        MSG msg;
        msg.message = c.message;
        msg.wParam = c.wParam;
        EXPECT_EQ(EscKeyFilter(&msg), c.consumed) << std::hex << c.message << " " << c.wParam;
    }
    EXPECT_EQ(EscKeyFilter(nullptr), FALSE);
}

TEST_F(EscLock, LockedEscDoesNotReachTheHostOtherKeysDo)
{
    // Checked before locking, so that the later TRUE can only come from the lock.
    EXPECT_FALSE(EscDown());
    Enable(true);
    EXPECT_TRUE(gEscFilterOn);
    EXPECT_TRUE(EscDown());
    EXPECT_TRUE(cadhost::dispatchWindowMessage(WM_CHAR, VK_ESCAPE));
    EXPECT_FALSE(cadhost::dispatchWindowMessage(WM_KEYDOWN, VK_RETURN));
    EXPECT_FALSE(cadhost::dispatchWindowMessage(WM_COMMAND, VK_ESCAPE));
    Enable(false);
    EXPECT_FALSE(gEscFilterOn);
    EXPECT_FALSE(EscDown());
}

TEST_F(EscLock, ASecondLockOrReleaseDoesNothing)
{
    Enable(true);
    Enable(true);
    // One registration after two locks means that a single release is enough.
    EXPECT_EQ(cadhost::registeredFilterCount(), 1);
    Enable(false);
    EXPECT_EQ(cadhost::registeredFilterCount(), 0);
    EXPECT_FALSE(EscDown());
    Enable(false);
    EXPECT_FALSE(gEscFilterOn);
    EXPECT_FALSE(EscDown());
}

TEST_F(EscLock, AReleaseWithoutALockDoesNothing)
{
    Enable(false);
    EXPECT_FALSE(gEscFilterOn);
    EXPECT_EQ(cadhost::registeredFilterCount(), 0);
}

TEST_F(EscLock, ARefusedRegistrationLeavesTheLockOffSoTheNextTries)
{
    // Only the next registration fails. Had the flag been set all the same, the second
    // Enable(true) would count as a repeated lock and register nothing.
    cadhost::failNextFilterRegistration();
    Enable(true);
    EXPECT_FALSE(gEscFilterOn);
    EXPECT_FALSE(EscDown());
    Enable(true);
    EXPECT_TRUE(gEscFilterOn);
    EXPECT_TRUE(EscDown());
}

TEST_F(EscLock, TheUnloadAndTheDetachReleaseALockStillOn)
{
    Enable(true);
    acrxEntryPoint(AcRx::kUnloadAppMsg, nullptr);
    EXPECT_FALSE(gEscFilterOn);
    EXPECT_EQ(cadhost::registeredFilterCount(), 0);
    EXPECT_FALSE(EscDown());

    // The unload has already released the lock, so it is taken again to give the detach something
    // to release.
    Enable(true);
    DllMain(nullptr, DLL_PROCESS_DETACH, nullptr);
    EXPECT_FALSE(gEscFilterOn);
    EXPECT_EQ(cadhost::registeredFilterCount(), 0);
    EXPECT_FALSE(EscDown());
    // Locking again afterwards works as from the start.
    Enable(true);
    EXPECT_TRUE(EscDown());
}

}  // namespace
