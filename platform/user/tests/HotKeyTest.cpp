/*
 * Exercises global atoms and hot keys, the latter by feeding in key events and then reading the
 * WM_HOTKEY messages that come out of the queue. Atoms are tested on their own. One hot key test
 * installs a display backend whose Grab and Ungrab log their calls in two global lists, which
 * shows when a key is claimed from the display and given back. That backend is a local variable,
 * so it has to be taken out again before the test returns.
 */
#include "UserTestSupport.h"

#include <thread>

namespace {

using HotKeyTest = UserTest;

TEST_F(HotKeyTest, AtomsAreCountedAndNamedWithoutCase)
{
    // Two additions that differ only in case share one atom with a count of two, so it takes two
    // deletions before the name is gone.
    ATOM a = GlobalAddAtomA("Zk.HotKey.Atom");
    ASSERT_GE(a, MAXINTATOM);
    EXPECT_EQ(GlobalAddAtomA("zk.hotkey.ATOM"), a);
    EXPECT_EQ(GlobalFindAtomA("ZK.HOTKEY.ATOM"), a);
    char name[32];
    EXPECT_EQ(GlobalGetAtomNameA(a, name, sizeof name), 14u);
    EXPECT_STREQ(name, "Zk.HotKey.Atom"); // the first spelling
    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    EXPECT_EQ(GlobalFindAtomA("Zk.HotKey.Atom"), a); // one addition left
    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    EXPECT_EQ(GlobalFindAtomA("Zk.HotKey.Atom"), 0);
    // GlobalDeleteAtom returns 0 on success and the atom itself on failure, here because the name
    // no longer exists.
    EXPECT_EQ(GlobalDeleteAtom(a), a);

    // Integer atoms stand for themselves.
    EXPECT_EQ(GlobalAddAtomA("#123"), 123);
    EXPECT_EQ(GlobalAddAtomA(MAKEINTATOM(77)), 77);
    EXPECT_EQ(GlobalGetAtomNameA(123, name, sizeof name), 4u);
    EXPECT_STREQ(name, "#123");
    // 49152 equals MAXINTATOM, the first value outside the integer atoms.
    ATOM big = GlobalAddAtomA("#49152"); // too big: a name
    EXPECT_GE(big, MAXINTATOM);
    EXPECT_EQ(GlobalFindAtomA("#49152"), big);
    EXPECT_EQ(GlobalAddAtomA(""), 0);
}

std::vector<std::pair<UINT, UINT>> gGrabs;
std::vector<std::pair<UINT, UINT>> gUngrabs;
BOOL Grab(UINT m, UINT vk)
{
    // The attempt is logged even when it is refused, so gGrabs counts requests, not successes.
    gGrabs.push_back({m, vk});
    return vk != VK_F12; // the display has F12 taken
}
void Ungrab(UINT m, UINT vk)
{
    gUngrabs.push_back({m, vk});
}

TEST_F(HotKeyTest, APressedHotKeyIsPostedAndNotTyped)
{
    PlatDisplayBackend backend{"hotkeys", nullptr, nullptr, nullptr, nullptr, &Grab, &Ungrab};
    PlatSetDisplayBackend(&backend);
    gGrabs.clear();
    gUngrabs.clear();
    HWND w = Top(0, 0, 50, 50);
    HWND edit = Child(w, 1, 0, 0, 10, 10);
    SetFocus(edit);
    ASSERT_TRUE(RegisterHotKey(w, 5, MOD_CONTROL | MOD_SHIFT, VK_F5));
    EXPECT_EQ(gGrabs, (std::vector<std::pair<UINT, UINT>>{{MOD_CONTROL | MOD_SHIFT, VK_F5}}));
    // A duplicate is judged by key and modifiers, not by id: 6 is new, yet the combination is
    // already taken.
    EXPECT_FALSE(RegisterHotKey(w, 6, MOD_SHIFT | MOD_CONTROL, VK_F5));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
    EXPECT_FALSE(RegisterHotKey(w, 7, 0, VK_F12));

    PlatInputKey(VK_CONTROL, TRUE);
    PlatInputKey(VK_SHIFT, TRUE);
    PlatPressKey(VK_F5);
    PlatInputKey(VK_SHIFT, FALSE);
    PlatPressKey(VK_F5); // Ctrl alone: an ordinary key
    PlatInputKey(VK_CONTROL, FALSE);
    // The input is still waiting in the queue, so clearing here drops only earlier records; the
    // pump then delivers the key messages to be checked.
    Recorder::Get().Clear();
    PlatPumpMessages();
    auto hot = Recorder::Get().Only({WM_HOTKEY});
    ASSERT_EQ(hot.size(), 1u);
    EXPECT_EQ(hot[0].hwnd, w);
    EXPECT_EQ(hot[0].wParam, 5u);
    EXPECT_EQ(LOWORD(hot[0].lParam), MOD_CONTROL | MOD_SHIFT);
    EXPECT_EQ(HIWORD(hot[0].lParam), VK_F5);
    // F5 is pressed twice but only the press without Shift may reach the edit window as
    // WM_KEYDOWN.
    int f5Downs = 0;
    for (const Received& r : Recorder::Get().Only({WM_KEYDOWN}, edit))
        f5Downs += r.wParam == VK_F5;
    EXPECT_EQ(f5Downs, 1);

    EXPECT_TRUE(UnregisterHotKey(w, 5));
    EXPECT_EQ(gUngrabs, (std::vector<std::pair<UINT, UINT>>{{MOD_CONTROL | MOD_SHIFT, VK_F5}}));
    EXPECT_FALSE(UnregisterHotKey(w, 5));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_NOT_REGISTERED));

    // A destroyed window gives its hot keys back.
    ASSERT_TRUE(RegisterHotKey(w, 8, MOD_ALT, 'K'));
    DestroyWindow(w);
    // One entry comes from UnregisterHotKey and one from the destruction; the failed second
    // unregistration added none.
    EXPECT_EQ(gUngrabs.size(), 2u);
    HWND again = Top(0, 0, 10, 10);
    EXPECT_TRUE(RegisterHotKey(again, 1, MOD_ALT, 'K'));
    PlatSetDisplayBackend(nullptr);
}

TEST_F(HotKeyTest, RepeatsAreDroppedWhenAskedAndThreadHotKeysGoToTheQueue)
{
    HWND w = Top(0, 0, 10, 10);
    ASSERT_TRUE(RegisterHotKey(w, 1, MOD_NOREPEAT, VK_F9));
    ASSERT_TRUE(RegisterHotKey(nullptr, 2, 0, VK_F8));
    PlatInputKey(VK_F9, TRUE);
    PlatInputKey(VK_F9, TRUE); // held: auto-repeat
    PlatInputKey(VK_F9, FALSE);
    PlatPressKey(VK_F8);
    Recorder::Get().Clear();
    std::vector<std::pair<HWND, WPARAM>> hot;
    MSG msg;
    // The loop reads the queue by hand because a thread hot key arrives with a null window, so
    // dispatching it would reach no window procedure.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_HOTKEY)
            hot.push_back({msg.hwnd, msg.wParam});
        DispatchMessageA(&msg);
    }
    EXPECT_EQ(hot, (std::vector<std::pair<HWND, WPARAM>>{{w, 1}, {nullptr, 2}}));
    EXPECT_TRUE(UnregisterHotKey(nullptr, 2));
    // Hot keys belong to the thread of their window.
    BOOL other = TRUE;
    // Starting from TRUE, only a refusal on the other thread can make the check pass. The join
    // makes the result ready to read.
    std::thread([&] { other = RegisterHotKey(w, 3, 0, VK_F7); }).join();
    EXPECT_FALSE(other);
}

} // namespace
