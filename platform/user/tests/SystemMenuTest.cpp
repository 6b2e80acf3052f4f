// The system menu (caption icon, Alt+Space, WM_SYSCOMMAND, bRevert) and the
// icon of a minimised window (WM_SETICON, WM_QUERYDRAGICON,
// WM_ICONERASEBKGND).
#include "UserTestSupport.h"

#include "plat/gdi.h"

#include <string>
#include <vector>

namespace {

// System commands are compared without their low four bits, so an added item's id needs to be a
// multiple of 16; 16 comes through the 0xFFF0 mask whole, while 5 would turn into 0.
constexpr UINT kAbout = 16;
constexpr DWORD kFull = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// What the hook saw. The call count adds up over a test, while the other fields describe the
// latest menu only.
struct Shown {
    int calls = 0;
    HMENU menu = nullptr;
    HWND owner = nullptr;
    std::vector<std::pair<UINT, bool>> items; // id, enabled
};
// Global because the hook is a plain function with no parameter for a test's own data.
Shown gShown;
// The item the hook pretends the user chose; 0 stands for a cancelled menu.
int gAnswer = 0;

// Stands in for the popup: it records the menu as it is at the moment of showing, then returns the
// prepared answer at once, so no test waits for input.
int Hook(HMENU menu, UINT, int, int, HWND owner)
{
    ++gShown.calls;
    gShown.menu = menu;
    gShown.owner = owner;
    gShown.items.clear();
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        // Separators are left out, so positions in items count commands only.
        if (!(state & MF_SEPARATOR))
            gShown.items.emplace_back(GetMenuItemID(menu, i), !(state & (MF_GRAYED | MF_DISABLED)));
    }
    return gAnswer;
}

class SystemMenuTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        // The globals outlive a test, so each one starts from a clean record and a cancelling
        // answer.
        gShown = Shown{};
        gAnswer = 0;
        PlatSetPopupMenuHook(&Hook);
    }
    void TearDown() override
    {
        PlatSetPopupMenuHook(nullptr);
        UserTest::TearDown();
    }

    // The keys carry no window, so the caller sets the active window and the focus first.
    static void AltSpace()
    {
        PlatInputKey(VK_MENU, TRUE);
        PlatInputKey(VK_SPACE, TRUE);
        PlatInputKey(VK_SPACE, FALSE);
        PlatInputKey(VK_MENU, FALSE);
        PlatPumpMessages();
        PlatPumpMessages(); // the posted WM_SYSCOMMAND
    }

    // Masks off the low four bits, which the system uses for itself: 0xF103 would be listed as
    // 0xF100, SC_KEYMENU.
    static std::vector<WPARAM> SysCommands(HWND hwnd)
    {
        std::vector<WPARAM> out;
        for (const Received& r : Recorder::Get().Only({WM_SYSCOMMAND}, hwnd))
            out.push_back(r.wParam & 0xFFF0);
        return out;
    }

    // Looks in the latest menu shown. An absent item fails the test, so expecting false can't pass
    // merely because the item is missing.
    static bool Enabled(UINT id)
    {
        for (auto& [item, on] : gShown.items)
            if (item == id)
                return on;
        ADD_FAILURE() << "no item " << std::hex << id;
        return false;
    }
};

TEST_F(SystemMenuTest, AltSpaceFromAChildShowsTheTopLevelMenuAndPostsTheChosenItem)
{
    HWND top = Top(100, 100, 300, 200, kFull | WS_VISIBLE);
    HWND child = Child(top, 5, 10, 10, 50, 20);
    HMENU menu = GetSystemMenu(top, FALSE);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(AppendMenuA(menu, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenuA(menu, MF_STRING, kAbout, "&About Zelkora Tavolen..."));
    SetActiveWindow(top);
    // The keys go to the child, yet the menu and its command must belong to the top-level window.
    SetFocus(child);
    Recorder::Get().Clear();

    gAnswer = static_cast<int>(kAbout);
    AltSpace();
    EXPECT_EQ(gShown.calls, 1);
    EXPECT_EQ(gShown.menu, menu);
    EXPECT_EQ(gShown.owner, top);
    // SC_KEYMENU, then the chosen item.
    EXPECT_EQ(SysCommands(top), (std::vector<WPARAM>{SC_KEYMENU, kAbout}));
    EXPECT_EQ(Recorder::Get().Count(WM_SYSCOMMAND, child), 0);

    // Cancelled: nothing more comes.
    Recorder::Get().Clear();
    gAnswer = 0;
    AltSpace();
    EXPECT_EQ(gShown.calls, 2);
    EXPECT_EQ(SysCommands(top), (std::vector<WPARAM>{SC_KEYMENU}));
}

TEST_F(SystemMenuTest, ACaptionIconClickOpensItAndCloseClosesTheWindow)
{
    HWND top = Top(100, 100, 300, 200, kFull | WS_VISIBLE);
    RECT wr{};
    GetWindowRect(top, &wr);
    POINT icon{-1, -1};
    // Searches the corner row by row for the first pixel of the icon box, then steps 2 pixels
    // inside it. A negative x means not found yet; the window stands at x 100, so a hit is always
    // positive.
    for (int y = 0; y < 30 && icon.x < 0; ++y)
        for (int x = 0; x < 30 && icon.x < 0; ++x)
            if (SendMessageA(top, WM_NCHITTEST, 0, MAKELPARAM(wr.left + x, wr.top + y)) == HTSYSMENU)
                icon = POINT{wr.left + x + 2, wr.top + y + 2};
    ASSERT_GE(icon.x, 0) << "no icon box";
    // Must follow the check above: the caption lies above the client area, so the converted y is
    // negative and the sign no longer tells whether the icon was found.
    ScreenToClient(top, &icon);

    gAnswer = SC_CLOSE;
    PlatClickWindow(top, icon.x, icon.y, 0);
    PlatPumpMessages();
    PlatPumpMessages();
    EXPECT_EQ(gShown.calls, 1);
    EXPECT_FALSE(IsWindow(top)); // WM_CLOSE's default destroys it
}

TEST_F(SystemMenuTest, ItemsFollowTheWindowsStyleAndState)
{
    HWND top = Top(100, 100, 300, 200, kFull | WS_VISIBLE);
    // Sent directly, so the menu has been shown and recorded by the time the call returns. The
    // answer is 0, so no item is carried out.
    SendMessageA(top, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    ASSERT_EQ(gShown.calls, 1);
    EXPECT_FALSE(Enabled(SC_RESTORE));
    EXPECT_FALSE(Enabled(SC_MOVE)); // no keyboard move here
    EXPECT_FALSE(Enabled(SC_SIZE));
    EXPECT_TRUE(Enabled(SC_MINIMIZE));
    EXPECT_TRUE(Enabled(SC_MAXIMIZE));
    EXPECT_TRUE(Enabled(SC_CLOSE));

    ShowWindow(top, SW_MINIMIZE);
    SendMessageA(top, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    EXPECT_TRUE(Enabled(SC_RESTORE));
    EXPECT_FALSE(Enabled(SC_MINIMIZE));
    EXPECT_TRUE(Enabled(SC_MAXIMIZE));

    // The program greys Close itself; it stays grey.
    ShowWindow(top, SW_RESTORE);
    // Showing the menu brings the items in line with the window's state, but that must not undo
    // the program's own change.
    EnableMenuItem(GetSystemMenu(top, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    SendMessageA(top, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    EXPECT_FALSE(Enabled(SC_CLOSE));

    // A dialog-like frame without boxes: Move and Close only.
    HWND dlg = Top(100, 100, 200, 100, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, kTestClass, WS_EX_DLGMODALFRAME);
    SendMessageA(dlg, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    // Asserted before the two entries are read by index.
    ASSERT_EQ(gShown.items.size(), 2u);
    EXPECT_EQ(gShown.items[0].first, static_cast<UINT>(SC_MOVE));
    EXPECT_EQ(gShown.items[1].first, static_cast<UINT>(SC_CLOSE));

    // Without WS_SYSMENU there is no menu to show; other keys open nothing.
    gShown.calls = 0;
    HWND bare = Top(100, 100, 200, 100, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE);
    SendMessageA(bare, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    // This window does have a system menu; only the space key in lParam opens it.
    SendMessageA(top, WM_SYSCOMMAND, SC_KEYMENU, 'f');
    EXPECT_EQ(gShown.calls, 0);
}

TEST_F(SystemMenuTest, RevertGivesAFreshMenuAndTheMenuDiesWithItsWindow)
{
    HWND top = Top(100, 100, 300, 200, kFull | WS_VISIBLE);
    HMENU first = GetSystemMenu(top, FALSE);
    ASSERT_NE(first, nullptr);
    AppendMenuA(first, MF_STRING, kAbout, "About");
    // Asking again without revert gives the same handle, changes included.
    EXPECT_EQ(GetSystemMenu(top, FALSE), first);

    // Reverting returns null and destroys the old menu, so a handle kept from before is dead and
    // must be fetched again.
    EXPECT_EQ(GetSystemMenu(top, TRUE), nullptr);
    EXPECT_FALSE(IsMenu(first));
    HMENU second = GetSystemMenu(top, FALSE);
    ASSERT_NE(second, nullptr);
    // GetMenuState answers -1 for an item that isn't there: the added one is gone, the standard
    // Close is back.
    EXPECT_EQ(GetMenuState(second, kAbout, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_NE(GetMenuState(second, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));

    DestroyWindow(top);
    PlatPumpMessages();
    EXPECT_FALSE(IsMenu(second));
    EXPECT_EQ(GetSystemMenu(top, FALSE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

// Minimised windows.

constexpr const char* kIconClass = "ZkSysMenuIconClass";

// Sets up two window classes that differ only in having a class icon. Both paint a pure green
// background, so any other colour in the client area comes from a drawn icon.
class IconicTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        icon_ = PlatGetStandardIcon(IDI_APPLICATION);
        brush_ = CreateSolidBrush(RGB(0, 255, 0));
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &Recorder::Proc;
        wc.hbrBackground = brush_;
        wc.hIcon = icon_;
        wc.lpszClassName = kIconClass;
        RegisterClassExA(&wc);
        wc.hIcon = nullptr;
        wc.lpszClassName = kPlainClass;
        RegisterClassExA(&wc);
    }
    void TearDown() override
    {
        // A class can't be unregistered while windows of it exist, so the base teardown comes
        // first.
        UserTest::TearDown();
        UnregisterClassA(kIconClass, nullptr);
        UnregisterClassA(kPlainClass, nullptr);
        DeleteObject(brush_);
    }

    HWND Minimised(const char* cls)
    {
        HWND hwnd = Top(100, 100, 300, 200, kFull | WS_VISIBLE, cls);
        ShowWindow(hwnd, SW_MINIMIZE);
        PlatPumpMessages();
        // Cleared after minimising and before the forced repaint, so the tests see the messages of
        // that one paint.
        Recorder::Get().Clear();
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateWindow(hwnd);
        return hwnd;
    }

    // How many client pixels differ from the green background.
    static int NotGreen(HWND hwnd)
    {
        PlatWindowSurface s{};
        // -1 fails both kinds of check, the ones for 0 and the ones for more than 0.
        if (!PlatGetWindowSurface(hwnd, &s))
            return -1;
        RECT r{};
        GetClientRect(hwnd, &r);
        int count = 0;
        for (int y = 0; y < r.bottom; ++y) {
            // The stride is in bytes, so the row is found on the byte pointer before the cast to
            // pixels.
            const auto* row = reinterpret_cast<const uint32_t*>(s.bits + (s.client.y + y) * s.stride);
            for (int x = 0; x < r.right; ++x)
                count += (row[s.client.x + x] & 0xFFFFFF) != 0x00FF00;
        }
        return count;
    }

    static constexpr const char* kPlainClass = "ZkSysMenuPlainClass";
    HICON icon_ = nullptr;
    HBRUSH brush_ = nullptr;
};

TEST_F(IconicTest, AClassIconIsDrawnOnItsOwnBackground)
{
    ASSERT_NE(icon_, nullptr);
    HWND hwnd = Minimised(kIconClass);
    auto seen = Recorder::Get().Only({WM_ICONERASEBKGND, WM_ERASEBKGND, WM_QUERYDRAGICON}, hwnd);
    // Two messages, not three: with a class icon at hand the window isn't asked for one.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_ICONERASEBKGND));
    EXPECT_EQ(seen[1].msg, static_cast<UINT>(WM_ERASEBKGND)); // DefWindowProc's way of erasing it
    EXPECT_EQ(seen[1].wParam, seen[0].wParam);                // on the paint DC
    EXPECT_GT(NotGreen(hwnd), 0);                              // the icon
    EXPECT_EQ(SendMessageA(hwnd, WM_QUERYDRAGICON, 0, 0), reinterpret_cast<LRESULT>(icon_));
}

TEST_F(IconicTest, WithoutAClassIconTheWindowIsAskedForOne)
{
    HWND silent = Minimised(kPlainClass);
    // Without an icon the paint asks once through WM_QUERYDRAGICON, gets none and leaves plain
    // background.
    EXPECT_EQ(Recorder::Get().Count(WM_ICONERASEBKGND, silent), 0);
    EXPECT_EQ(Recorder::Get().Count(WM_QUERYDRAGICON, silent), 1);
    EXPECT_EQ(NotGreen(silent), 0); // nothing to draw

    HWND answering = Top(100, 100, 300, 200, kFull | WS_VISIBLE, kPlainClass);
    HICON icon = icon_;
    // Returning true makes the icon the window's answer; other messages return false and take
    // their usual way.
    Recorder::Get().On(answering, [icon](HWND, UINT msg, WPARAM, LPARAM, LRESULT* result) {
        if (msg != WM_QUERYDRAGICON)
            return false;
        *result = reinterpret_cast<LRESULT>(icon);
        return true;
    });
    // Minimised() isn't used here because the handler has to be in place before the window is
    // minimised.
    ShowWindow(answering, SW_MINIMIZE);
    InvalidateRect(answering, nullptr, TRUE);
    UpdateWindow(answering);
    EXPECT_GT(NotGreen(answering), 0);

    // An icon set on the window comes first; restored, the window paints as before.
    DestroyWindow(answering); // minimised windows share one place
    Recorder::Get().Clear();
    // The window's own icon makes the question needless, so the query count stays 0 while the icon
    // is drawn.
    SendMessageA(silent, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    InvalidateRect(silent, nullptr, TRUE);
    UpdateWindow(silent);
    EXPECT_EQ(Recorder::Get().Count(WM_QUERYDRAGICON, silent), 0);
    EXPECT_GT(NotGreen(silent), 0);
    ShowWindow(silent, SW_RESTORE);
    UpdateWindow(silent);
    EXPECT_EQ(NotGreen(silent), 0);
}

TEST_F(IconicTest, SetIconAnswersTheOldOneAndSmall2FallsBackToBig)
{
    HWND hwnd = Top(100, 100, 300, 200, kFull | WS_VISIBLE, kPlainClass);
    HICON other = PlatGetStandardIcon(IDI_WARNING);
    // WM_SETICON answers the icon it replaces, 0 when there was none.
    EXPECT_EQ(SendMessageA(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_)), 0);
    EXPECT_EQ(SendMessageA(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(other)),
              reinterpret_cast<LRESULT>(icon_));
    EXPECT_EQ(SendMessageA(hwnd, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(other));
    // ICON_SMALL reports only what was set for it. ICON_SMALL2 takes the big icon while no small
    // one is set, and the small one afterwards.
    EXPECT_EQ(SendMessageA(hwnd, WM_GETICON, ICON_SMALL, 0), 0);
    EXPECT_EQ(SendMessageA(hwnd, WM_GETICON, ICON_SMALL2, 0), reinterpret_cast<LRESULT>(other));
    SendMessageA(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
    EXPECT_EQ(SendMessageA(hwnd, WM_GETICON, ICON_SMALL2, 0), reinterpret_cast<LRESULT>(icon_));
}

} // namespace
