/*
 * Checks how injected mouse and keyboard input becomes window messages: which window gets them, in
 * what order, and with what coordinates, key state, focus, capture and cursor. The tests build
 * small window trees, inject input through the Plat functions and compare the messages the shared
 * Recorder logged. Mouse and key messages wait in a queue until Input pumps them, while
 * WM_SETCURSOR, WM_MOUSEACTIVATE and WM_ACTIVATE are already sent during the injection. Input
 * clears the log before it pumps, so those sent messages have to be read before it is called.
 */
#include "UserTestSupport.h"

#include <string>

namespace {

class InputTest : public UserTest {
protected:
    // Pumps and answers the mouse and key messages that came, in order.
    std::vector<Received> Input(HWND only = nullptr)
    {
        // Clearing first limits the answer to what this pump delivers. The log stays filled
        // afterwards, so a test can still ask Recorder for counts from the same pump.
        Recorder::Get().Clear();
        PlatPumpMessages();
        std::vector<Received> out;
        for (const Received& r : Recorder::Get().Log()) {
            bool mouse = r.msg >= WM_MOUSEFIRST && r.msg <= WM_MOUSELAST;
            // WM_NCHITTEST lies below this range, so the hit-test queries that come with mouse
            // input don't show up as input.
            bool ncMouse = r.msg >= WM_NCMOUSEMOVE && r.msg <= WM_NCMBUTTONDBLCLK;
            bool key = r.msg >= WM_KEYFIRST && r.msg <= WM_KEYLAST;
            // With a null window messages to every window count; otherwise those sent elsewhere
            // are dropped.
            if ((mouse || ncMouse || key || r.msg == WM_HOTKEY) && (!only || r.hwnd == only))
                out.push_back(r);
        }
        return out;
    }

    static std::vector<UINT> Codes(const std::vector<Received>& rs)
    {
        std::vector<UINT> out;
        for (const Received& r : rs)
            out.push_back(r.msg);
        return out;
    }

    static std::string Chars(const std::vector<Received>& rs)
    {
        std::string out;
        // WM_SYSCHAR is left out, so a letter typed with Alt held adds nothing to the string.
        for (const Received& r : rs)
            if (r.msg == WM_CHAR)
                out.push_back(static_cast<char>(r.wParam));
        return out;
    }
};

TEST_F(InputTest, AClickGoesToTheDeepestChildInItsCoordinates)
{
    HWND top = Top(100, 100, 200, 200);
    HWND child = Child(top, 1, 50, 40, 100, 100);
    // With no window active, the click itself has to activate top. The log is then cleared so that
    // messages from creating the windows are not counted.
    SetActiveWindow(nullptr);
    Recorder::Get().Clear();
    PlatClickWindow(child, 7, 9, PLAT_BUTTON_LEFT);
    // Before the click: the cursor is asked for, then activation.
    auto setup = Recorder::Get().Only({WM_SETCURSOR, WM_MOUSEACTIVATE}, child);
    ASSERT_GE(setup.size(), 2u);
    // Both messages carry the hit-test code in the low word of lParam, so this holds whichever of
    // them came last.
    EXPECT_EQ(LOWORD(setup.back().lParam), HTCLIENT);
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(GetFocus(), top); // by DefWindowProc's WM_ACTIVATE
    auto acts = Recorder::Get().Only({WM_ACTIVATE}, top);
    ASSERT_EQ(acts.size(), 1u);
    EXPECT_EQ(LOWORD(acts[0].wParam), WA_CLICKACTIVE);

    auto in = Input();
    EXPECT_EQ(Codes(in), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    for (const Received& r : in) {
        EXPECT_EQ(r.hwnd, child);
        EXPECT_EQ(GET_X_LPARAM(r.lParam), 7);
        EXPECT_EQ(GET_Y_LPARAM(r.lParam), 9);
    }
    // The button flags give the state after the event: set on the press, already gone on the
    // release.
    EXPECT_EQ(in[1].wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_EQ(in[2].wParam & MK_LBUTTON, 0u);
    POINT p;
    GetCursorPos(&p);
    // The cursor is in screen coordinates: the origin of top plus that of child plus the click
    // point, 157 and 149, with no frame width added.
    EXPECT_EQ(p.x, 100 + 50 + 7);
    EXPECT_EQ(p.y, 100 + 40 + 9);
}

TEST_F(InputTest, DisabledWindowsDoNotTakeClicks)
{
    HWND top = Top(0, 0, 200, 200);
    HWND child = Child(top, 1, 10, 10, 50, 50);
    EnableWindow(child, FALSE);
    PlatClickWindow(child, 5, 5, PLAT_BUTTON_LEFT);
    auto in = Input();
    ASSERT_EQ(in.size(), 3u);
    EXPECT_EQ(in[1].hwnd, top); // the parent under it takes the click
    // The point is translated for its new receiver: the child starts at 10 and the click was at 5
    // inside it, so the parent sees 15.
    EXPECT_EQ(GET_X_LPARAM(in[1].lParam), 15);

    // A disabled top-level window (below a modal dialog) takes nothing.
    EnableWindow(top, FALSE);
    PlatClickWindow(top, 100, 100, PLAT_BUTTON_LEFT);
    EXPECT_TRUE(Input().empty());
}

TEST_F(InputTest, TransparentHitsAndTheNonClientArea)
{
    HWND top = Top(0, 0, 200, 200, WS_POPUP | WS_VISIBLE | WS_CAPTION);
    HWND below = Child(top, 1, 0, 0, 100, 100);
    HWND glass = Child(top, 2, 0, 0, 100, 100);
    // Glass is put in front explicitly, so below can get the click only through the HTTRANSPARENT
    // answer.
    SetWindowPos(glass, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Recorder::Get().On(glass, [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_NCHITTEST)
            return false;
        *r = HTTRANSPARENT;
        return true;
    });
    PlatClickWindow(glass, 10, 10, PLAT_BUTTON_LEFT);
    auto in = Input();
    ASSERT_EQ(in.size(), 3u);
    EXPECT_EQ(in[1].hwnd, below);

    // On the caption: non-client messages in screen coordinates.
    PlatInputMouse(PLAT_MOUSE_DOWN, PLAT_BUTTON_LEFT, 50, 10, 0);
    PlatInputMouse(PLAT_MOUSE_UP, PLAT_BUTTON_LEFT, 50, 10, 0);
    in = Input(top);
    // Only a press and a release were injected here, so no move message comes before them.
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in[0].msg, static_cast<UINT>(WM_NCLBUTTONDOWN));
    EXPECT_EQ(in[0].wParam, static_cast<WPARAM>(HTCAPTION));
    EXPECT_EQ(GET_X_LPARAM(in[0].lParam), 50);
}

TEST_F(InputTest, CaptureTakesTheMouseWherever)
{
    HWND top = Top(100, 100, 100, 100);
    HWND other = Top(300, 300, 100, 100);
    EXPECT_EQ(SetCapture(top), nullptr);
    EXPECT_EQ(GetCapture(), top);
    // The cursor is over other, but the message goes to the capture holder in the holder's own
    // client coordinates.
    PlatMoveMouseTo(other, 10, 10);
    auto in = Input();
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(in[0].hwnd, top);
    EXPECT_EQ(GET_X_LPARAM(in[0].lParam), 210); // 310 - 100
    PlatInputMouse(PLAT_MOUSE_MOVE, 0, 50, 60, 0);
    in = Input();
    ASSERT_EQ(in.size(), 1u);
    // Points left of or above the holder give negative values: 50 - 100 = -50 and 60 - 100 = -40.
    // They need the sign-extending GET_X_LPARAM, since LOWORD would read 65486.
    EXPECT_EQ(GET_X_LPARAM(in[0].lParam), -50);
    EXPECT_EQ(GET_Y_LPARAM(in[0].lParam), -40);

    Recorder::Get().Clear();
    // SetCapture returns the previous holder and sends it WM_CAPTURECHANGED with the new holder in
    // lParam. The message is in the log without a pump.
    EXPECT_EQ(SetCapture(other), top);
    auto changed = Recorder::Get().Only({WM_CAPTURECHANGED});
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].hwnd, top);
    EXPECT_EQ(reinterpret_cast<HWND>(changed[0].lParam), other);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Recorder::Get().Count(WM_CAPTURECHANGED, other), 1);

    SetCapture(other);
    // Destroying the holder must also give up the capture, or later mouse input would be routed to
    // a dead window.
    DestroyWindow(other);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(InputTest, DoubleClicksNeedTheClassStyle)
{
    HWND plain = Top(0, 0, 100, 100);
    PlatDoubleClickWindow(plain, 5, 5, PLAT_BUTTON_LEFT);
    // Without the class style the second press stays an ordinary WM_LBUTTONDOWN. The whole double
    // click has a single move in front of it.
    EXPECT_EQ(Codes(Input()),
              (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    HWND dbl = Top(200, 0, 100, 100, WS_POPUP | WS_VISIBLE, kTestClassDbl);
    PlatDoubleClickWindow(dbl, 5, 5, PLAT_BUTTON_RIGHT);
    EXPECT_EQ(Codes(Input()),
              (std::vector<UINT>{WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_RBUTTONUP}));
    // Two separate clicks stay two clicks.
    PlatClickWindow(dbl, 5, 5, PLAT_BUTTON_LEFT);
    PlatClickWindow(dbl, 5, 5, PLAT_BUTTON_LEFT);
    // Each PlatClickWindow call injects its own move, so a second WM_MOUSEMOVE stands between the
    // clicks, and no double-click message appears even though dbl has the style.
    EXPECT_EQ(Codes(Input()), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE,
                                                 WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(InputTest, TypedTextArrivesAsKeysAndCharacters)
{
    HWND top = Top(0, 0, 100, 100);
    HWND edit = Child(top, 1, 0, 0, 50, 20);
    SetFocus(edit);
    SHORT shiftDuringB = 0;
    // Shift has to be sampled while the 'B' key-down is being handled, because it is up again once
    // the text is finished. Returning false leaves the message to its normal handling.
    Recorder::Get().On(edit, [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
        if (m == WM_KEYDOWN && wp == 'B')
            shiftDuringB = GetKeyState(VK_SHIFT);
        return false;
    });
    PlatTypeText("aB1!\xC3\xA9\n");
    auto in = Input(edit);
    // The two non-ASCII bytes arrive as one WM_CHAR each, and the newline becomes a carriage
    // return, as from the Enter key.
    EXPECT_EQ(Chars(in), "aB1!\xC3\xA9\r");
    EXPECT_LT(shiftDuringB, 0);
    std::vector<WPARAM> downs;
    for (const Received& r : in)
        if (r.msg == WM_KEYDOWN)
            downs.push_back(r.wParam);
    // 'B' and '!' each need Shift pressed first, and '!' is then the '1' key. The non-ASCII bytes
    // have no key-down at all.
    EXPECT_EQ(downs, (std::vector<WPARAM>{'A', VK_SHIFT, 'B', '1', VK_SHIFT, '1', VK_RETURN}));
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);

    // Key-up messages carry the transition bits.
    PlatPressKey(VK_DELETE);
    in = Input(edit);
    // Delete makes no character, so there is just the down and the up.
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in[1].msg, static_cast<UINT>(WM_KEYUP));
    EXPECT_NE(static_cast<DWORD>(in[1].lParam) & 0x80000000u, 0u);
    EXPECT_EQ(static_cast<DWORD>(in[0].lParam) & 0x80000000u, 0u);

    // Control letters and Alt keys.
    PlatInputKey(VK_CONTROL, TRUE);
    PlatPressKey('C');
    PlatInputKey(VK_CONTROL, FALSE);
    // Control turns a letter into its place in the alphabet: 'C' is the third, so 3.
    EXPECT_EQ(Chars(Input(edit)), "\x03");
    PlatInputKey(VK_MENU, TRUE);
    PlatPressKey('X');
    PlatInputKey(VK_MENU, FALSE);
    in = Input(edit);
    // The two are Alt itself and 'X'; only 'X' also yields a character, and it comes as
    // WM_SYSCHAR. The counts use the log that the Input call just filled.
    EXPECT_EQ(Recorder::Get().Count(WM_SYSKEYDOWN, edit), 2);
    EXPECT_EQ(Recorder::Get().Count(WM_SYSCHAR, edit), 1);
    EXPECT_EQ(Recorder::Get().Count(WM_CHAR, edit), 0);
}

TEST_F(InputTest, KeysWithoutFocusGoToTheActiveWindowAsSystemKeys)
{
    HWND top = Top(0, 0, 100, 100);
    SetActiveWindow(top);
    // This drops the focus but leaves top active, which is the state under test.
    SetFocus(nullptr);
    PlatPressKey('Q');
    auto in = Input(top);
    ASSERT_FALSE(in.empty());
    EXPECT_EQ(in[0].msg, static_cast<UINT>(WM_SYSKEYDOWN));
}

TEST_F(InputTest, FocusMovesWithMessagesAndActivation)
{
    HWND a = Top(0, 0, 100, 100);
    HWND a1 = Child(a, 1, 0, 0, 10, 10);
    HWND a2 = Child(a, 2, 20, 0, 10, 10);
    HWND b = Top(200, 0, 100, 100);
    HWND b1 = Child(b, 1, 0, 0, 10, 10);
    SetFocus(a1);
    EXPECT_EQ(GetActiveWindow(), a);
    Recorder::Get().Clear();
    EXPECT_EQ(SetFocus(a2), a1);
    // Each side is told about the other: WM_KILLFOCUS names the window gaining the focus,
    // WM_SETFOCUS the one losing it.
    auto kill = Recorder::Get().Only({WM_KILLFOCUS}, a1);
    auto set = Recorder::Get().Only({WM_SETFOCUS}, a2);
    ASSERT_EQ(kill.size(), 1u);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HWND>(kill[0].wParam), a2);
    EXPECT_EQ(reinterpret_cast<HWND>(set[0].wParam), a1);

    // Focus in another top-level window activates it.
    Recorder::Get().Clear();
    SetFocus(b1);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetFocus(), b1);
    auto deact = Recorder::Get().Only({WM_ACTIVATE}, a);
    ASSERT_EQ(deact.size(), 1u);
    EXPECT_EQ(LOWORD(deact[0].wParam), WA_INACTIVE);
    // Activation also raises the window to the top of the z-order.
    EXPECT_EQ(GetTopWindow(nullptr), b);

    // Hiding the focus hands it to the parent; destroying it leaves none.
    ShowWindow(b1, SW_HIDE);
    EXPECT_EQ(GetFocus(), b);
    // This also makes a active again, so that destroying it below really closes the active window.
    SetFocus(a2);
    DestroyWindow(a2);
    EXPECT_EQ(GetFocus(), nullptr);
    // Closing the active window activates the next one.
    DestroyWindow(a);
    EXPECT_EQ(GetActiveWindow(), b);
}

TEST_F(InputTest, SetCursorAsksParentsFirstThenTheClassCursor)
{
    // The cursor handles are plain marker values that are only compared.
    RegisterRecordingClass("ZkCursorClass", reinterpret_cast<HCURSOR>(0xC0C0), nullptr);
    HWND top = Top(0, 0, 100, 100);
    HWND child = Child(top, 1, 0, 0, 50, 50, WS_CHILD | WS_VISIBLE, "ZkCursorClass");
    // Without a cursor set, the class cursor seen below must come from the move.
    SetCursor(nullptr);
    PlatMoveMouseTo(child, 5, 5);
    EXPECT_EQ(GetCursor(), reinterpret_cast<HCURSOR>(0xC0C0));

    bool parentTakes = true;
    // The child under the mouse gets WM_SETCURSOR first, and its default handling asks the parent
    // before using the class cursor. TRUE from the parent ends the search.
    Recorder::Get().On(top, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_SETCURSOR || !parentTakes)
            return false;
        SetCursor(reinterpret_cast<HCURSOR>(0xAAAA));
        *r = TRUE;
        return true;
    });
    PlatMoveMouseTo(child, 6, 6);
    EXPECT_EQ(GetCursor(), reinterpret_cast<HCURSOR>(0xAAAA));
}

TEST_F(InputTest, TheWheelGoesToTheFocusAndUpToItsParents)
{
    HWND top = Top(0, 0, 100, 100);
    HWND child = Child(top, 1, 0, 0, 50, 50);
    SetFocus(child);
    // The point 80, 80 lies outside the 50 by 50 child, so it is the focus and not the position
    // that picks the receiver.
    PlatWheelWindow(top, 80, 80, -WHEEL_DELTA);
    Recorder::Get().Clear();
    PlatPumpMessages();
    auto wheels = Recorder::Get().Only({WM_MOUSEWHEEL});
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_EQ(wheels[0].hwnd, child);
    EXPECT_EQ(wheels[1].hwnd, top); // passed on by DefWindowProc
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), -WHEEL_DELTA);
    EXPECT_EQ(GET_X_LPARAM(wheels[0].lParam), 80); // screen coordinates
}

TEST_F(InputTest, FindingControlsByTheirText)
{
    HWND top = Top(0, 0, 100, 100);
    HWND a = Child(top, 1, 0, 0, 10, 10);
    // b is a grandchild of top, so the search has to go below the direct children.
    HWND b = Child(a, 2, 0, 0, 5, 5);
    SetWindowTextA(b, "OK");
    EXPECT_EQ(PlatFindChildByText(top, "OK"), b);
    EXPECT_EQ(PlatFindChildByText(top, "Cancel"), nullptr);
    SetDlgItemTextA(top, 1, "Panel");
    char text[16];
    // The length returned leaves out the terminating null.
    EXPECT_EQ(GetDlgItemTextA(top, 1, text, sizeof text), 5u);
    EXPECT_STREQ(text, "Panel");
}

} // namespace

namespace {

using ModalTest = InputTest;

TEST_F(ModalTest, DisablingTheOwnerForAModalWindowKeepsTheFlowOfActivation)
{
    HWND owner = Top(0, 0, 200, 200);
    HWND field = Child(owner, 1, 0, 0, 50, 20);
    SetFocus(field);
    SetCapture(field);
    EnableWindow(owner, FALSE);
    // A disabled window can't keep the focus or the capture, and this reaches the child that held
    // them, but the owner stays the active window.
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetActiveWindow(), owner);

    HWND dialog = CreateWindowExA(0, kTestClass, "dialog", WS_POPUP | WS_VISIBLE | WS_CAPTION, 50, 50, 100, 80,
                                  owner, nullptr, nullptr, nullptr);
    EXPECT_EQ(GetActiveWindow(), dialog);
    // Raising the owner keeps the dialog above it.
    BringWindowToTop(owner);
    EXPECT_EQ(GetTopWindow(nullptr), dialog);
    EXPECT_EQ(GetWindow(dialog, GW_HWNDNEXT), owner);
    SetActiveWindow(dialog);
    // Clicks on the disabled owner go nowhere while the dialog is up.
    PlatClickWindow(owner, 10, 150, PLAT_BUTTON_LEFT);
    // The point 10, 150 is left of and below the dialog, so it hits the owner itself.
    EXPECT_TRUE(Input(owner).empty());
    // The owner must be enabled before the dialog goes, since a disabled window can't take the
    // activation back.
    EnableWindow(owner, TRUE);
    DestroyWindow(dialog);
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(GetFocus(), owner);
}

} // namespace
