// The frozen-screen region dialog driven by posted mouse input while
// modal, the desktop rubber band window, and the cursor scopes.
#include "zkwinui/Cursors.h"
#include "zkwinui/DesktopDialog.h"
#include "zkwinui/DesktopDrag.h"

#include "WindowTestSupport.h"

#include <vector>

namespace {

// One mouse event in screen coordinates; RunScript plays the steps in order with the left button.
struct MouseStep {
    int action;
    int x, y;
};

// What the dialog hook does with the dialog once it shows.
struct Script {
    std::vector<MouseStep> steps;
    bool escape = false;
    // This and dialogRect are filled in while the dialog is up, for checks after DoModal has
    // returned and the window is gone.
    HCURSOR cursorShown = nullptr;
    RECT dialogRect{};
};

// The dialog hook gets a window handle and nothing else, so it finds the running test's script
// through this pointer. SetUp points it to mScript and TearDown clears it.
Script* gScript = nullptr;

void RunScript(HWND dialog)
{
    // Cursor and rectangle are recorded before any input goes out, since the input ends the
    // dialog.
    gScript->cursorShown = ::GetCursor();
    ::GetWindowRect(dialog, &gScript->dialogRect);
    for (const MouseStep& step : gScript->steps)
        PlatInputMouse(step.action, PLAT_BUTTON_LEFT, step.x, step.y, 0);
    if (gScript->escape)
        PlatPressKey(VK_ESCAPE);
}

class DesktopDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gScript = &mScript;
        mOldHook = PlatSetDialogHook(&RunScript);
        PlatGetDisplaySize(&mScreenWidth, &mScreenHeight);
    }
    void TearDown() override
    {
        PlatSetDialogHook(mOldHook);
        gScript = nullptr;
        // Handles what a test left in the queue, so that it cannot reach the next test's dialog.
        PlatPumpMessages();
        // Locking and unlocking the maps frees the temporary window objects, which otherwise
        // happens in MFC's idle loop.
        AfxLockTempMaps();
        AfxUnlockTempMaps();
    }
    // DoModal returns once the dialog has ended, so the steps must include a release or
    // mScript.escape must be set; otherwise the modal loop would go on waiting.
    INT_PTR Run(std::vector<MouseStep> steps, CDesktopDialog& dialog)
    {
        mScript.steps = std::move(steps);
        return dialog.DoModal();
    }
    static CRect Result(const CDesktopDialog& d)
    {
        return CRect(d.GetX(), d.GetY(), d.GetX() + d.GetWidth(), d.GetY() + d.GetHeight());
    }

    Script mScript;
    PLATDIALOGHOOK mOldHook = nullptr;
    LONG mScreenWidth = 0, mScreenHeight = 0;
};

TEST_F(DesktopDialogTest, PressAndReleaseAtOnePointGiveAnEmptyRectangleThere)
{
    // Sets a known cursor, so the test can tell that the dialog puts back the one it found.
    HCURSOR before = ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
    CDesktopDialog dialog(nullptr);
    EXPECT_EQ(Run({{PLAT_MOUSE_DOWN, 100, 80}, {PLAT_MOUSE_UP, 100, 80}}, dialog), IDOK);
    EXPECT_EQ(Result(dialog), CRect(100, 80, 100, 80));
    // Shown full screen with the sizing arrow, which goes with the dialog.
    EXPECT_EQ(CRect(mScript.dialogRect), CRect(0, 0, mScreenWidth, mScreenHeight));
    EXPECT_EQ(mScript.cursorShown, ::LoadCursorA(nullptr, IDC_SIZEALL));
    EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(::GetCapture(), nullptr);
    ::SetCursor(before);
}

TEST_F(DesktopDialogTest, DragsEitherWayGiveTheSameRectangle)
{
    // The drags run down-right, up-left and down-left, but all span the corners 100, 50 and 300,
    // 250. The result must take the smaller x and y as its origin, with width and height 200, and
    // the move points on the way must leave no trace in it.
    const std::vector<MouseStep> drags[] = {
        {{PLAT_MOUSE_DOWN, 100, 50}, {PLAT_MOUSE_MOVE, 180, 120}, {PLAT_MOUSE_UP, 300, 250}},
        {{PLAT_MOUSE_DOWN, 300, 250}, {PLAT_MOUSE_MOVE, 200, 200}, {PLAT_MOUSE_UP, 100, 50}},
        {{PLAT_MOUSE_DOWN, 300, 50}, {PLAT_MOUSE_UP, 100, 250}},
    };
    for (const auto& drag : drags) {
        CDesktopDialog dialog(nullptr);
        EXPECT_EQ(Run(drag, dialog), IDOK);
        EXPECT_EQ(Result(dialog), CRect(100, 50, 300, 250));
    }
}

TEST_F(DesktopDialogTest, AReleaseWithoutPressGivesTheWholeScreen)
{
    CDesktopDialog dialog(nullptr);
    // The release ends the dialog even without a press, and the rectangle keeps its starting value
    // instead of becoming an empty one at 40, 40.
    EXPECT_EQ(Run({{PLAT_MOUSE_UP, 40, 40}}, dialog), IDOK);
    EXPECT_EQ(Result(dialog), CRect(0, 0, mScreenWidth, mScreenHeight));
}

TEST_F(DesktopDialogTest, EscapeCancels)
{
    CDesktopDialog dialog(nullptr);
    mScript.escape = true;
    EXPECT_EQ(Run({}, dialog), IDCANCEL);
    // Cancelling leaves the same rectangle as a release without a press, so the return value alone
    // tells the two apart.
    EXPECT_EQ(Result(dialog), CRect(0, 0, mScreenWidth, mScreenHeight));
}

COLORREF gSeen = 0;

void PeekAndClose(HWND dialog)
{
    ::UpdateWindow(dialog);
    HDC dc = ::GetDC(dialog);
    // The dialog covers the screen from 0, 0, so this is the middle of the square the test paints
    // there, 200 to 240 by 150 to 190.
    gSeen = ::GetPixel(dc, 220, 170) & 0xFFFFFF;
    ::ReleaseDC(dialog, dc);
    ::EndDialog(dialog, IDCANCEL);
}

TEST_F(DesktopDialogTest, ShowsTheFrozenScreen)
{
    // What the screen shows as the dialog opens is its picture.
    HDC screen = ::GetDC(nullptr);
    HBRUSH magenta = ::CreateSolidBrush(RGB(255, 0, 255));
    RECT area{200, 150, 240, 190};
    ::FillRect(screen, &area, magenta);
    ::DeleteObject(magenta);
    ::ReleaseDC(nullptr, screen);

    // Replaces RunScript for this test. TearDown still restores the hook that was in place before
    // SetUp.
    PlatSetDialogHook(&PeekAndClose);
    CDesktopDialog dialog(nullptr);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_TRUE(dialog.IsCaptured());
    EXPECT_EQ(gSeen, RGB(255, 0, 255));
}

void ReleaseAtOnce(HWND)
{
    PlatInputMouse(PLAT_MOUSE_UP, PLAT_BUTTON_LEFT, 3, 3, 0);
}

TEST_F(DesktopDialogTest, AFailedCaptureIsNotShownAndStillAnswers)
{
    // A screen without pixels cannot be captured.
    BYTE none[4] = {0, 0, 0, 0};
    PlatSurface empty{none, 0, 0, 0};
    PlatSetScreenSurface(&empty);
    PlatSetDialogHook(&ReleaseAtOnce);
    CDesktopDialog dialog(nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The normal screen comes back before the checks, and before the local surface that the
    // platform was given goes out of scope.
    PlatSetScreenSurface(nullptr);
    EXPECT_FALSE(dialog.IsCaptured());
    EXPECT_EQ(dialog.GetWidth(), 0);
    EXPECT_EQ(dialog.GetHeight(), 0);
}

using DesktopDragTest = WindowFixture;

TEST_F(DesktopDragTest, DrawsOnlyWhileTrackingAndKeepsNoResult)
{
    CDesktopDrag drag;
    ASSERT_TRUE(drag.CreateEx(0, AfxRegisterWndClass(0), "Drag", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), mTop,
                              5));
    PlatClickWindow(drag, 10, 10, PLAT_BUTTON_LEFT); // not tracking: nothing
    PlatPumpMessages();
    EXPECT_FALSE(drag.HasRubberBand());

    drag.StartTracking();
    EXPECT_EQ(::GetCapture(), drag.GetSafeHwnd());
    // PlatInputMouse takes screen coordinates, so the window's client origin is converted first.
    POINT origin{0, 0};
    ::ClientToScreen(drag, &origin);
    PlatInputMouse(PLAT_MOUSE_DOWN, PLAT_BUTTON_LEFT, origin.x + 10, origin.y + 10, 0);
    PlatInputMouse(PLAT_MOUSE_MOVE, 0, origin.x + 50, origin.y + 60, 0);
    PlatPumpMessages();
    // Checked before the release, which removes the band again.
    EXPECT_TRUE(drag.HasRubberBand());
    PlatInputMouse(PLAT_MOUSE_UP, PLAT_BUTTON_LEFT, origin.x + 50, origin.y + 60, 0);
    PlatPumpMessages();
    EXPECT_FALSE(drag.HasRubberBand());
    EXPECT_FALSE(drag.IsTracking());
    EXPECT_EQ(::GetCapture(), nullptr);
    drag.DestroyWindow();
}

class CursorScopeTest : public WindowFixture {
protected:
    static HCURSOR Standard(LPCSTR id) { return ::LoadCursorA(nullptr, id); }
};

TEST_F(CursorScopeTest, NestedScopesRestoreTheCursorBeforeTheOuterOne)
{
    ::SetCursor(Standard(IDC_ARROW));
    {
        StWaitCursor outer;
        EXPECT_EQ(::GetCursor(), Standard(IDC_WAIT));
        {
            StWaitCursor inner;
            // Destroyed before inner, in reverse order of declaration, so the sizing arrow gives
            // way to the wait cursor. The end of the inner wait must not end the outer one, hence
            // the IsWaiting check below.
            StSelectCursor select;
            EXPECT_EQ(::GetCursor(), Standard(IDC_SIZEALL));
        }
        EXPECT_EQ(::GetCursor(), Standard(IDC_WAIT));
        EXPECT_TRUE(StWaitCursor::IsWaiting());
    }
    EXPECT_EQ(::GetCursor(), Standard(IDC_ARROW));
    EXPECT_FALSE(StWaitCursor::IsWaiting());
}

TEST_F(CursorScopeTest, TheWaitCursorStaysWhileMessagesArePumped)
{
    // A control whose class shows the arrow.
    HWND button = ::CreateWindowExA(0, "BUTTON", "Cancel", WS_CHILD | WS_VISIBLE, 10, 10, 80, 24, *mTop, nullptr,
                                    nullptr, nullptr);
    ASSERT_NE(button, nullptr);
    ::SetCursor(nullptr);
    PlatMoveMouseTo(button, 5, 5);
    PlatPumpMessages();
    // Shows that a mouse move over the button does change the cursor; without this the loop below
    // would prove nothing.
    ASSERT_EQ(::GetCursor(), Standard(IDC_ARROW)); // the control's own cursor

    // Noted so that the check after the block can tell that the wait left the window's procedure
    // as it was.
    WNDPROC topProc = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(*mTop, GWLP_WNDPROC));
    {
        StWaitCursor wait;
        for (int x : {20, 30, 40}) {
            PlatMoveMouseTo(button, x, 8);
            PlatPumpMessages();
            EXPECT_EQ(::GetCursor(), Standard(IDC_WAIT)) << x;
        }
        // The window still works as before.
        EXPECT_EQ(::SendMessageA(*mTop, WM_GETTEXTLENGTH, 0, 0), 3);
    }
    EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(*mTop, GWLP_WNDPROC)), topProc);
    PlatMoveMouseTo(button, 50, 8);
    PlatPumpMessages();
    EXPECT_EQ(::GetCursor(), Standard(IDC_ARROW));
    ::DestroyWindow(button);
}

constexpr UINT kAsk = WM_USER + 7;
// OwnProc passes messages on to gClassProc and LaterProc to gChained. Both hold what Hook
// returned, the procedure that was on the window before.
WNDPROC gClassProc = nullptr;
WNDPROC gChained = nullptr;
int gLaterCalls = 0;

// The window's own procedure: the only one that answers kAsk.
LRESULT OwnProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kAsk)
        return 42;
    return ::CallWindowProcA(gClassProc, hwnd, message, wParam, lParam);
}

// Counts kAsk and passes it on. The count shows that this procedure is still in the chain, the
// answer 42 that everything below it still works.
LRESULT LaterProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kAsk)
        ++gLaterCalls;
    return ::CallWindowProcA(gChained, hwnd, message, wParam, lParam);
}

WNDPROC ProcOf(HWND hwnd)
{
    return reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
}

WNDPROC Hook(HWND hwnd, WNDPROC proc)
{
    return reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
}

TEST_F(CursorScopeTest, AWindowSubclassedDuringTheWaitKeepsItsWholeChain)
{
    gClassProc = Hook(*mTop, &OwnProc);
    {
        // LaterProc is put on top during this wait and goes on calling gChained after the wait has
        // ended. So the procedure in gChained must keep working, and the wait must not simply put
        // OwnProc back, which would drop LaterProc.
        StWaitCursor wait;
        // Someone subclasses the window while the wait has it.
        gChained = Hook(*mTop, &LaterProc);
    }
    gLaterCalls = 0;
    // Their procedure stays, and still reaches the window's own.
    EXPECT_EQ(ProcOf(*mTop), &LaterProc);
    EXPECT_EQ(::SendMessageA(*mTop, kAsk, 0, 0), 42);
    EXPECT_EQ(gLaterCalls, 1);

    // A second wait and its end leave the chain working too.
    {
        StWaitCursor again;
        EXPECT_EQ(::SendMessageA(*mTop, kAsk, 0, 0), 42);
    }
    EXPECT_EQ(::SendMessageA(*mTop, kAsk, 0, 0), 42);
    // Three questions since the count was reset: before, during and after the second wait. Each
    // passed LaterProc once, not twice.
    EXPECT_EQ(gLaterCalls, 3);
    // They unhook; the window ends with its own procedure once no wait holds it.
    Hook(*mTop, gChained);
    {
        StWaitCursor last;
    }
    EXPECT_EQ(ProcOf(*mTop), &OwnProc);
    EXPECT_EQ(::SendMessageA(*mTop, kAsk, 0, 0), 42);
    // Takes OwnProc off again, so the fixture tears the window down with the procedure it started
    // with.
    Hook(*mTop, gClassProc);
}

} // namespace
