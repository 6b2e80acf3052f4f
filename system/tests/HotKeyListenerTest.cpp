/*
 * Drives a hot-key listener end to end. Simulated input raises WM_HOTKEY in a window, the window
 * procedure passes the id to the listener's Process, and the listener broadcasts ZK_HOTKEY_PRESSED
 * to a logging listener. The window procedure records ids in gHotKeys and the log records
 * broadcasts, so a test can tell a key that reached some window from one the listener announced.
 * The procedure finds the fixture's listener through gOwner, which is set only between SetUp and
 * TearDown.
 */
#include "zksystem/HotKeyListener.h"

#include "plat/user.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Hears the listener's broadcasts.
class CPressLog : public CListener {
public:
    bool ListenToMessage(LONG message, const void* p1, const void* p2) override
    {
        if (message == ZK_HOTKEY_PRESSED) {
            // The flag travels in the pointer argument itself, so it is converted back by value
            // and never dereferenced.
            flags.push_back(static_cast<ULONG>(reinterpret_cast<uintptr_t>(p1)));
            // One non-null second argument keeps this false for the rest of the test.
            secondNull = secondNull && p2 == nullptr;
            return true;
        }
        return CListener::ListenToMessage(message, p1, p2);
    }
    std::vector<ULONG> flags;
    bool secondNull = true;
};

CHotKeyListener* gOwner = nullptr;
std::vector<WPARAM> gHotKeys; // ids of WM_HOTKEY seen by any window

// The owner's part: every hot-key message goes to the listener.
LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_HOTKEY) {
        // Recorded before the window check, so a key owned by another window shows up here even
        // though the listener stays silent.
        gHotKeys.push_back(wParam);
        // Ids are unique only per window. Without this check another window's id 3 would be
        // announced as the listener's own 3.
        if (gOwner && gOwner->GetWindow() == hwnd)
            gOwner->Process(static_cast<int>(wParam));
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class HotKeyListenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &OwnerProc;
        wc.lpszClassName = "ZkHotKeyOwner";
        // The result is not checked: after the first test the class already exists, and windows
        // can still be made from it.
        RegisterClassA(&wc);
        PlatResetKeyState();
        window = Make();
        gHotKeys.clear();
        listener.SetWindow(window);
        listener.AddListener(&log);
        gOwner = &listener;
    }
    void TearDown() override
    {
        // Cleared first, so a WM_HOTKEY dispatched by the last pump finds no listener to call.
        gOwner = nullptr;
        // The keys are given back while the window they are registered to still exists.
        listener.Reset();
        for (HWND w : made)
            DestroyWindow(w);
        PlatPumpMessages();
    }
    HWND Make()
    {
        HWND w = CreateWindowExA(0, "ZkHotKeyOwner", "owner", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr, nullptr,
                                 nullptr);
        EXPECT_NE(w, nullptr);
        made.push_back(w);
        return w;
    }
    // Presses the key with the modifiers held, as the display would.
    static void Press(bool ctrl, bool alt, bool shift, UINT key)
    {
        if (ctrl)
            PlatInputKey(VK_CONTROL, TRUE);
        if (alt)
            PlatInputKey(VK_MENU, TRUE);
        if (shift)
            PlatInputKey(VK_SHIFT, TRUE);
        PlatPressKey(key);
        if (shift)
            PlatInputKey(VK_SHIFT, FALSE);
        if (alt)
            PlatInputKey(VK_MENU, FALSE);
        if (ctrl)
            PlatInputKey(VK_CONTROL, FALSE);
        // WM_HOTKEY is posted to a queue, so nothing reaches OwnerProc until this pump. Callers
        // can check the logs as soon as Press returns.
        PlatPumpMessages();
    }

    HWND window = nullptr;
    std::vector<HWND> made;
    CHotKeyListener listener;
    CPressLog log;
};

TEST_F(HotKeyListenerTest, APressedKeyReachesTheListenersWithItsFlag)
{
    ASSERT_TRUE(listener.Add(7, true, false, true, 'P'));
    EXPECT_EQ(listener.GetFlagById(7), 7u);

    Press(true, false, true, 'P');
    EXPECT_EQ(gHotKeys, std::vector<WPARAM>{7});
    EXPECT_EQ(log.flags, std::vector<ULONG>{7});
    EXPECT_TRUE(log.secondNull);

    // The wrong modifiers are an ordinary key.
    Press(true, false, false, 'P');
    EXPECT_EQ(log.flags.size(), 1u);

    // Id 8 was never added, so Process must broadcast nothing.
    listener.Process(8);
    EXPECT_EQ(log.flags.size(), 1u);

    listener.Reset();
    EXPECT_EQ(listener.GetCount(), 0);
    EXPECT_EQ(listener.GetFlagById(7), 0u);
    Press(true, false, true, 'P');
    EXPECT_EQ(log.flags.size(), 1u);
    // Given back: another window may take the combination now.
    HWND other = Make();
    EXPECT_TRUE(RegisterHotKey(other, 1, MOD_CONTROL | MOD_SHIFT, 'P'));
    UnregisterHotKey(other, 1);
}

TEST_F(HotKeyListenerTest, TheIdIsTheFlagsLowWordAndTheModifiersCombine)
{
    // The window message carries only the low word, while the broadcast carries the whole flag:
    // 0x00020005 arrives as id 5 and is announced as 0x00020005. 0xBFFF is the highest id
    // accepted.
    struct Case {
        ULONG flag;
        bool ctrl, alt, shift;
        unsigned char key;
    };
    const Case cases[] = {
        {0x00020005, false, true, false, 'A'},
        {0x0000BFFF, true, true, false, VK_F3},
        {0x00000001, false, false, true, VK_F4},
        {0x00000002, true, true, true, 'Z'},
    };
    // All four are registered before any is pressed, so each press has to find its own entry among
    // the others.
    for (const Case& c : cases)
        ASSERT_TRUE(listener.Add(c.flag, c.ctrl, c.alt, c.shift, c.key)) << std::hex << c.flag;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        log.flags.clear();
        gHotKeys.clear();
        Press(c.ctrl, c.alt, c.shift, c.key);
        EXPECT_EQ(gHotKeys, std::vector<WPARAM>{c.flag & 0xFFFF});
        EXPECT_EQ(log.flags, std::vector<ULONG>{c.flag});
    }
    EXPECT_EQ(listener.GetFlagById(5), 0x00020005u);
}

TEST_F(HotKeyListenerTest, AnIdOutsideTheIntegerAtomRangeIsRefused)
{
    // The low word must lie in 1 to 0xBFFF, and higher bits do not help: 0x10000 has low word 0
    // and 0x3C001 has 0xC001.
    for (ULONG flag : {0x0u, 0x10000u, 0xC000u, 0xFFFFu, 0x3C001u}) {
        SCOPED_TRACE(flag);
        // Cleared so that an error left by an earlier round cannot satisfy the check below.
        SetLastError(0);
        EXPECT_FALSE(listener.Add(flag, true, false, false, 'Q'));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(listener.GetCount(), 0);
    }
    // Nothing was taken.
    HWND other = Make();
    EXPECT_TRUE(RegisterHotKey(other, 1, MOD_CONTROL, 'Q'));
    UnregisterHotKey(other, 1);
}

TEST_F(HotKeyListenerTest, AKeyTakenElsewhereIsKeptButNeverFires)
{
    HWND other = Make();
    ASSERT_TRUE(RegisterHotKey(other, 3, MOD_ALT, 'K'));
    // Unlike an id out of range, a refused registration returns false but still leaves an entry,
    // so the count is 1 and the flag can be looked up.
    EXPECT_FALSE(listener.Add(3, false, true, false, 'K'));
    EXPECT_EQ(listener.GetCount(), 1);
    EXPECT_EQ(listener.GetFlagById(3), 3u);

    Press(false, true, false, 'K');
    EXPECT_EQ(gHotKeys, std::vector<WPARAM>{3}); // the other window's
    EXPECT_TRUE(log.flags.empty());
    // Deleting the dead entry leaves the other window's key registered.
    listener.Reset();
    gHotKeys.clear();
    Press(false, true, false, 'K');
    EXPECT_EQ(gHotKeys, std::vector<WPARAM>{3});
    UnregisterHotKey(other, 3);
}

} // namespace
