// The non-client area: frames, client edges and captions drawn by
// DefWindowProc, WM_NCPAINT's timing, the caption buttons and moving a
// window by its caption.
#include "ClassicDialogTemplate.h"
#include "UserTestSupport.h"
#include "WindowShot.h"

#include "plat/gdi.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#ifdef PLATUSER_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "XvfbServer.h"
#endif

namespace {

// 0x00RRGGBB as the framebuffer holds it.
uint32_t Fb(COLORREF c)
{
    // A COLORREF keeps red in its lowest byte, the framebuffer keeps blue there. RGB(1, 2, 3) is
    // 0x030201 as a COLORREF and becomes 0x010203 here.
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// A pixel of the window in window coordinates.
uint32_t WindowPixel(HWND hwnd, int x, int y)
{
    // The window may lie at an offset inside its surface, so s.window is added to the coordinates.
    // The caller must keep x and y inside the window; they are not checked.
    PlatWindowSurface s{};
    if (!PlatGetWindowSurface(hwnd, &s))
        return 0xDEAD;
    // The stride counts bytes, so the row is found on the byte pointer before the cast to 32-bit
    // pixels.
    const BYTE* row = s.bits + (s.window.y + y) * s.stride;
    // The top byte is no part of the colour and is masked off, so results compare directly with
    // those of Fb.
    return reinterpret_cast<const uint32_t*>(row)[s.window.x + x] & 0xFFFFFF;
}

// The hit code of a point in window coordinates.
LRESULT NonClientHitAt(HWND hwnd, int x, int y)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    // WM_NCHITTEST takes screen coordinates, hence the window's corner is added. The message goes
    // through the window procedure, so a handler set on the window could change the answer.
    return SendMessageA(hwnd, WM_NCHITTEST, 0, MAKELPARAM(r.left + x, r.top + y));
}

// Adds a window class with a pure green background to the base fixture. Green marks the client
// area, so a test can tell by one pixel where the frame ends.
class NonClientTest : public UserTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and taken down first, with this class's own resources
        // around its windows' lifetime.
        UserTest::SetUp();
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &Recorder::Proc;
        wc.hbrBackground = CreateSolidBrush(RGB(0, 255, 0));
        wc.lpszClassName = kGreen;
        brush_ = wc.hbrBackground;
        RegisterClassExA(&wc);
    }
    void TearDown() override
    {
        // A class cannot be unregistered while windows of it exist, so the base teardown comes
        // before it, and the brush goes last, when the class no longer uses it.
        UserTest::TearDown();
        UnregisterClassA(kGreen, nullptr);
        DeleteObject(brush_);
    }

    static constexpr const char* kGreen = "ZkNcGreen";
    HBRUSH brush_ = nullptr;
};

TEST_F(NonClientTest, FramesAndEdgesHaveTheirColoursAtTheirOffsets)
{
    const uint32_t frame = Fb(GetSysColor(COLOR_WINDOWFRAME));
    const uint32_t face = Fb(GetSysColor(COLOR_3DFACE));
    const uint32_t light = Fb(GetSysColor(COLOR_3DLIGHT));
    const uint32_t hilight = Fb(GetSysColor(COLOR_3DHILIGHT));
    const uint32_t shadow = Fb(GetSysColor(COLOR_3DSHADOW));
    const uint32_t dark = Fb(GetSysColor(COLOR_3DDKSHADOW));
    const uint32_t client = 0x00FF00;
    // Each list ends with the client colour, so it fixes the width of the frame as well as its
    // colours: one pixel for a border, two for a client edge, three for a dialog frame, four for a
    // sizing frame.
    struct Case {
        const char* what;
        DWORD style;
        DWORD ex;
        std::vector<uint32_t> left;  // from the left edge inwards, at mid height
        std::vector<uint32_t> right; // from the right edge inwards
    } cases[] = {
        {"border", WS_BORDER, 0, {frame, client}, {frame, client}},
        {"client edge", 0, WS_EX_CLIENTEDGE, {shadow, dark, client}, {hilight, light, client}},
        {"static edge", 0, WS_EX_STATICEDGE, {shadow, client}, {hilight, client}},
        {"dialog frame", WS_DLGFRAME, 0, {light, hilight, face, client}, {dark, shadow, face, client}},
        {"modal frame", 0, WS_EX_DLGMODALFRAME, {light, hilight, face, client}, {dark, shadow, face, client}},
        {"sizing frame", WS_THICKFRAME, 0, {light, hilight, face, face, client}, {dark, shadow, face, face, client}},
        {"border and client edge", WS_BORDER, WS_EX_CLIENTEDGE, {frame, shadow, dark, client},
         {frame, hilight, light, client}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The window is 60 by 40, so its columns run from 0 to 59 and row 20 is clear of the
        // corners. For the client edge the right side reads hilight at 59, light at 58 and green
        // at 57.
        HWND w = Top(10, 10, 60, 40, WS_POPUP | WS_VISIBLE | c.style, kGreen, c.ex);
        for (size_t i = 0; i < c.left.size(); ++i)
            EXPECT_EQ(WindowPixel(w, static_cast<int>(i), 20), c.left[i]) << "left " << i;
        for (size_t i = 0; i < c.right.size(); ++i)
            EXPECT_EQ(WindowPixel(w, 59 - static_cast<int>(i), 20), c.right[i]) << "right " << i;
        // The top edge is drawn like the left one, the bottom like the right.
        EXPECT_EQ(WindowPixel(w, 30, 0), c.left[0]);
        // Row 39 is the last one; column 30 is far from both sides, so only the bottom edge is
        // read.
        EXPECT_EQ(WindowPixel(w, 30, 39), c.right[0]);
        DestroyWindow(w);
    }
}

TEST_F(NonClientTest, TheCaptionShowsTheStateItsTextAndItsButtons)
{
    HWND w = Top(20, 20, 200, 80, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, kGreen);
    SetWindowTextA(w, "Recorder");
    // The caption's colours depend on activation, so the checks below mean nothing unless the
    // window is the active one.
    ASSERT_EQ(GetActiveWindow(), w);
    const int barY = 3 + 9; // the middle of the bar, below the 3-pixel frame
    // Counts the pixels of one colour in the bar's 18 rows, 3 to 20, over columns from up to but
    // not including to. Glyphs are checked by amount, so the tests do not depend on their exact
    // shapes.
    auto count = [&](uint32_t colour, int from, int to) {
        int n = 0;
        for (int y = 3; y < 3 + 18; ++y)
            for (int x = from; x < to; ++x)
                n += WindowPixel(w, x, y) == colour;
        return n;
    };
    // Column 3 is the first inside the frame and lies left of the text, so it shows the bare bar.
    EXPECT_EQ(WindowPixel(w, 3, barY), Fb(GetSysColor(COLOR_ACTIVECAPTION)));
    EXPECT_GT(count(Fb(GetSysColor(COLOR_CAPTIONTEXT)), 3, 100), 20) << "the text";
    // The line under the bar, then the client.
    EXPECT_EQ(WindowPixel(w, 50, 3 + 18), Fb(GetSysColor(COLOR_3DFACE)));
    // Rows 0 to 2 are frame, 3 to 20 the bar and 21 the line, which makes row 22 the first of the
    // client.
    EXPECT_EQ(WindowPixel(w, 50, 3 + 19), 0x00FF00u);
    // The close box at the right: a raised button with its black cross.
    EXPECT_EQ(NonClientHitAt(w, 200 - 3 - 2 - 8, barY), HTCLOSE);
    // From the right come 3 pixels of frame, a gap of 2, the 16-pixel close box, a gap of 2, then
    // two boxes side by side. Their middles are at 187, 169 and 153. The window has only
    // WS_MINIMIZEBOX, yet the maximize box has its place too.
    EXPECT_EQ(NonClientHitAt(w, 200 - 3 - 2 - 16 - 2 - 8, barY), HTMAXBUTTON);
    EXPECT_EQ(NonClientHitAt(w, 200 - 3 - 2 - 16 - 2 - 16 - 8, barY), HTMINBUTTON);
    EXPECT_EQ(NonClientHitAt(w, 100, barY), HTCAPTION);
    // Without a sizing frame the edge answers HTBORDER and not one of the sizing codes.
    EXPECT_EQ(NonClientHitAt(w, 1, 40), HTBORDER);
    EXPECT_EQ(NonClientHitAt(w, 50, 50), HTCLIENT);
    // Columns 179 to 194 are exactly the close box, so text elsewhere in the bar cannot add to the
    // count.
    EXPECT_GT(count(Fb(GetSysColor(COLOR_BTNTEXT)), 200 - 3 - 2 - 16, 200 - 5), 6) << "the cross";
    KeepWindowShot(w, "caption-active.png", "ZK_PNG_DIR");

    // Deactivated: the inactive colours, repainted by WM_NCACTIVATE.
    HWND other = Top(300, 300, 50, 50);
    // Showing a second window takes the activation away from the first, which is what triggers the
    // repaint checked next.
    ASSERT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(WindowPixel(w, 3, barY), Fb(GetSysColor(COLOR_INACTIVECAPTION)));
    // No pixel of the active text colour may be left: the whole bar has to be redrawn, not only
    // its background.
    EXPECT_EQ(count(Fb(GetSysColor(COLOR_CAPTIONTEXT)), 3, 100), 0);
    EXPECT_GT(count(Fb(GetSysColor(COLOR_INACTIVECAPTIONTEXT)), 3, 100), 20);
    KeepWindowShot(w, "caption-inactive.png", "ZK_PNG_DIR");

    // A new text is shown at once; a long one is cut to leave the buttons be.
    SetActiveWindow(w);
    // Two hundred wide letters cannot fit in a bar under 200 pixels, so the text has to be cut.
    SetWindowTextA(w, std::string(200, 'W').c_str());
    EXPECT_GT(count(Fb(GetSysColor(COLOR_CAPTIONTEXT)), 3, 100), 20);
    EXPECT_GT(count(Fb(GetSysColor(COLOR_BTNTEXT)), 200 - 3 - 2 - 16, 200 - 5), 6);
    // Columns 143 and 144 lie just left of the minimize and maximize pair, which starts at 145. No
    // text there shows that the cut leaves a gap before the buttons.
    EXPECT_EQ(count(Fb(GetSysColor(COLOR_CAPTIONTEXT)), 200 - 3 - 2 - 16 - 2 - 32 - 2, 200 - 3 - 2 - 16 - 2 - 32),
              0);
}

TEST_F(NonClientTest, AToolWindowHasTheSmallCaptionAndOnlyTheCloseBox)
{
    // WS_MAXIMIZEBOX is given although a tool window shows no such box; the hit test below depends
    // on it being asked for.
    HWND w = Top(20, 20, 120, 60, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MAXIMIZEBOX, kGreen,
                 WS_EX_TOOLWINDOW);
    SetWindowTextA(w, "Tools");
    RECT window, client;
    GetWindowRect(w, &window);
    GetClientRect(w, &client);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    // The frame takes 3 rows, the small bar 15 and the line under it 1, so the client starts at
    // 19.
    EXPECT_EQ(origin.y - window.top, 3 + 16);
    // Row 17 is the last of the bar and row 18 the line, so this pair of pixels fixes the bar's
    // height.
    EXPECT_EQ(WindowPixel(w, 3, 3 + 14), Fb(GetSysColor(COLOR_ACTIVECAPTION)));
    EXPECT_EQ(WindowPixel(w, 50, 3 + 15), Fb(GetSysColor(COLOR_3DFACE)));
    EXPECT_EQ(NonClientHitAt(w, 120 - 3 - 2 - 6, 3 + 7), HTCLOSE);
    // Column 94 is where a second 13-pixel box would have its middle; it answers as plain caption.
    EXPECT_EQ(NonClientHitAt(w, 120 - 3 - 2 - 13 - 2 - 6, 3 + 7), HTCAPTION) << "no maximize box";
    KeepWindowShot(w, "toolwindow.png", "ZK_PNG_DIR");
}

TEST_F(NonClientTest, ChildControlsGetTheirBorderAndClientEdge)
{
    HWND top = Top(0, 0, 220, 120, WS_POPUP | WS_VISIBLE, kGreen);
    HWND list = CreateWindowExA(0, WC_LISTBOXA, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 90, 60, top, nullptr,
                                nullptr, nullptr);
    HWND edit = CreateWindowExA(WS_EX_CLIENTEDGE, WC_EDITA, "text", WS_CHILD | WS_VISIBLE, 110, 10, 90, 22, top,
                                nullptr, nullptr, nullptr);
    ASSERT_TRUE(list && edit);
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("first"));
    PlatPumpMessages();
    // The list is 90 wide, so columns 0 and 89 are its two border lines, read at half its height.
    EXPECT_EQ(WindowPixel(list, 0, 30), Fb(GetSysColor(COLOR_WINDOWFRAME)));
    EXPECT_EQ(WindowPixel(list, 89, 30), Fb(GetSysColor(COLOR_WINDOWFRAME)));
    EXPECT_EQ(WindowPixel(edit, 0, 11), Fb(GetSysColor(COLOR_3DSHADOW)));
    EXPECT_EQ(WindowPixel(edit, 1, 11), Fb(GetSysColor(COLOR_3DDKSHADOW)));
    EXPECT_EQ(WindowPixel(edit, 89, 11), Fb(GetSysColor(COLOR_3DHILIGHT)));
    KeepWindowShot(top, "child-controls.png", "ZK_PNG_DIR");

    // The parent's background covers the children's frames: they are
    // painted again after it.
    InvalidateRect(top, nullptr, TRUE);
    PlatPumpMessages();
    EXPECT_EQ(WindowPixel(list, 0, 30), Fb(GetSysColor(COLOR_WINDOWFRAME)));
    EXPECT_EQ(WindowPixel(edit, 0, 11), Fb(GetSysColor(COLOR_3DSHADOW)));
}

TEST_F(NonClientTest, TheFramePaintComesFirstAndWhenTheFrameChanges)
{
    // Created without WS_VISIBLE, so that pumping can first show a hidden window gets no frame
    // paint.
    HWND w = CreateWindowExA(0, kTestClass, "t", WS_POPUP | WS_BORDER, 10, 10, 80, 60, nullptr, nullptr, nullptr,
                             nullptr);
    made_.push_back(w);
    PlatPumpMessages();
    EXPECT_EQ(Recorder::Get().Count(WM_NCPAINT, w), 0) << "hidden";
    // Drops what creation recorded, so the counts below belong to the showing alone.
    Recorder::Get().Clear();
    ShowWindow(w, SW_SHOW);
    PlatPumpMessages();
    auto order = Recorder::Get().Only({WM_NCPAINT, WM_ERASEBKGND, WM_PAINT}, w);
    // Asserted because the next lines index the first entry, which would not exist in an empty
    // record.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0].msg, static_cast<UINT>(WM_NCPAINT));
    // A wParam of 1 stands for the whole frame, where a partial paint would carry a region handle.
    EXPECT_EQ(order[0].wParam, 1u);
    EXPECT_EQ(Recorder::Get().Count(WM_NCPAINT, w), 1);
    EXPECT_EQ(Recorder::Get().Count(WM_PAINT, w), 1);

    // An action and the number of WM_NCPAINT messages it must cause. The cases share one window
    // and run in order, so each starts from the size and state the earlier ones left.
    struct Case {
        const char* what;
        std::function<void()> act;
        int expected;
    } cases[] = {
        {"nothing", [] {}, 0},
        {"resized", [&] { SetWindowPos(w, nullptr, 0, 0, 90, 70, SWP_NOMOVE | SWP_NOZORDER); }, 1},
        {"frame changed",
         [&] { SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED); }, 1},
        {"redrawn with the frame", [&] { RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME); }, 1},
        {"redrawn without", [&] { RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE); }, 0},
        {"frame validated",
         [&] {
             RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
             // The frame paint asked for in the line above is still pending, because nothing has
             // been pumped yet; RDW_NOFRAME with RDW_VALIDATE cancels it.
             RedrawWindow(w, nullptr, nullptr, RDW_VALIDATE | RDW_NOFRAME);
         },
         0},
        {"client invalidated", [&] { InvalidateRect(w, nullptr, TRUE); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder::Get().Clear();
        c.act();
        // The pump is inside the counted stretch, so a paint counts whether it comes during the
        // action or later from the queue.
        PlatPumpMessages();
        EXPECT_EQ(Recorder::Get().Count(WM_NCPAINT, w), c.expected);
    }

    // A window that paints nothing of its own still gets its frame once.
    Recorder::Get().On(w, [](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_PAINT)
            return false;
        // The handler never calls BeginPaint, so it has to validate the window itself; otherwise
        // WM_PAINT would be generated again and again.
        ValidateRect(h, nullptr);
        *r = 0;
        return true;
    });
    Recorder::Get().Clear();
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
    PlatPumpMessages();
    // The frame must not depend on what the handler does for WM_PAINT, nor be painted a second
    // time because of it.
    EXPECT_EQ(Recorder::Get().Count(WM_NCPAINT, w), 1);
    EXPECT_EQ(Recorder::Get().Count(WM_PAINT, w), 1);
}

TEST_F(NonClientTest, TheCloseBoxClosesADialogWithCancel)
{
    // A lambda can become a dialog procedure only if it captures nothing, so its results go to a
    // static. That outlives one run of the test, hence the clear.
    static std::vector<WPARAM> commands;
    commands.clear();
    auto proc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
        if (msg == WM_COMMAND) {
            commands.push_back(LOWORD(wParam));
            // The dialog is modeless, so it is ended with DestroyWindow and not with EndDialog.
            DestroyWindow(hwnd);
            return TRUE;
        }
        // True for WM_INITDIALOG lets the system choose the focus; false for the rest leaves them
        // to the default handling, which turns a close into the cancel command.
        return msg == WM_INITDIALOG;
    };
    ClassicDialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE, 10, 10, 160, 80,
                            "Close me");
    HWND dlg = CreateDialogIndirectParamA(nullptr, t.get(), nullptr, proc, 0);
    ASSERT_TRUE(dlg);
    PlatPumpMessages();
    RECT r;
    // The template's size is in dialog units, so the position of the close box has to come from
    // the real window rectangle.
    GetWindowRect(dlg, &r);
    POINT close{r.right - 3 - 2 - 8, r.top + 3 + 9};
    // Makes sure the point is on the close box; if it were not, the first half of the test would
    // pass for the wrong reason.
    ASSERT_EQ(SendMessageA(dlg, WM_NCHITTEST, 0, MAKELPARAM(close.x, close.y)), HTCLOSE);
    KeepWindowShot(dlg, "dialog.png", "ZK_PNG_DIR");

    // Pressed and released elsewhere: nothing.
    PlatInputMouse(PLAT_MOUSE_DOWN, PLAT_BUTTON_LEFT, close.x, close.y, 0);
    // Sixty pixels to the left is off the box but still on the caption's row.
    PlatInputMouse(PLAT_MOUSE_MOVE, 0, close.x - 60, close.y, 0);
    PlatInputMouse(PLAT_MOUSE_UP, PLAT_BUTTON_LEFT, close.x - 60, close.y, 0);
    PlatPumpMessages();
    EXPECT_TRUE(IsWindow(dlg));
    EXPECT_TRUE(commands.empty());
    // The press takes the capture to follow the pointer, and an abandoned click has to give it
    // back as well.
    EXPECT_EQ(GetCapture(), nullptr);

    PlatInputMouse(PLAT_MOUSE_MOVE, 0, close.x, close.y, 0);
    PlatInputMouse(PLAT_MOUSE_DOWN, PLAT_BUTTON_LEFT, close.x, close.y, 0);
    PlatInputMouse(PLAT_MOUSE_UP, PLAT_BUTTON_LEFT, close.x, close.y, 0);
    PlatPumpMessages();
    EXPECT_FALSE(IsWindow(dlg));
    // Asserted before commands[0] is read; it also shows that one click sends the command once.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], static_cast<WPARAM>(IDCANCEL));
}

TEST_F(NonClientTest, TheCaptionButtonsSendTheirCommands)
{
    HWND w = Top(20, 20, 200, 80, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MAXIMIZEBOX, kGreen);
    // Swallowing WM_SYSCOMMAND keeps the window open and at its size, so the next click finds the
    // buttons in the same place.
    Recorder::Get().On(w, [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
        *r = 0;
        return m == WM_SYSCOMMAND; // recorded, not carried out
    });
    auto commandsAfterClick = [&](int x) {
        Recorder::Get().Clear();
        // The click is given in client coordinates. The client starts at column 3 and row 22 of
        // the window, so x - 3 undoes the frame and -10 lands on row 12, the middle of the bar.
        PlatClickWindow(w, x - 3, -10, PLAT_BUTTON_LEFT);
        PlatPumpMessages();
        std::vector<WPARAM> out;
        // The low four bits of a WM_SYSCOMMAND wParam are used by the system, so they are masked
        // off before comparing with the SC_ codes.
        for (const Received& m : Recorder::Get().Only({WM_SYSCOMMAND}, w))
            out.push_back(m.wParam & 0xFFF0);
        return out;
    };
    EXPECT_EQ(commandsAfterClick(200 - 3 - 2 - 8), std::vector<WPARAM>{SC_CLOSE});
    EXPECT_EQ(commandsAfterClick(200 - 3 - 2 - 16 - 2 - 8), std::vector<WPARAM>{SC_MAXIMIZE});
    // The minimize box is drawn because of its neighbour, but without WS_MINIMIZEBOX a click on it
    // sends nothing.
    EXPECT_TRUE(commandsAfterClick(200 - 3 - 2 - 16 - 2 - 16 - 8).empty()) << "the minimize box is off";

    // Pressed, the box is drawn pushed while the pointer is over it.
    std::vector<uint32_t> seen;
    Recorder::Get().On(w, [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
        // WM_USER is a probe that samples column 179, row 5, the top left corner of the close box.
        // That corner has the shadow colour when pushed and the light colour when raised.
        if (m == WM_USER)
            seen.push_back(WindowPixel(h, 200 - 3 - 2 - 16, 3 + 2));
        *r = 0;
        return m == WM_USER || m == WM_SYSCOMMAND;
    });
    RECT r;
    GetWindowRect(w, &r);
    POINT box{r.right - 3 - 2 - 8, r.top + 12};
    PlatInputMouse(PLAT_MOUSE_MOVE, 0, box.x, box.y, 0);
    PlatInputMouse(PLAT_MOUSE_DOWN, PLAT_BUTTON_LEFT, box.x, box.y, 0);
    // The probes are posted between the mouse inputs, so each is handled while the button is still
    // held: the first over the box, the second after the pointer has left it.
    PostMessageA(w, WM_USER, 0, 0);
    PlatInputMouse(PLAT_MOUSE_MOVE, 0, box.x - 60, box.y, 0);
    PostMessageA(w, WM_USER, 0, 0);
    PlatInputMouse(PLAT_MOUSE_UP, PLAT_BUTTON_LEFT, box.x - 60, box.y, 0);
    PlatPumpMessages();
    EXPECT_EQ(seen, (std::vector<uint32_t>{Fb(GetSysColor(COLOR_3DSHADOW)), Fb(GetSysColor(COLOR_3DLIGHT))}));
    EXPECT_EQ(Recorder::Get().Count(WM_SYSCOMMAND, w), 0) << "released off the box";

    // A double click on the caption maximises, and restores the maximised.
    Recorder::Get().On(w, nullptr);
    PlatDoubleClickWindow(w, 50, -10, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    EXPECT_TRUE(IsZoomed(w));
    KeepWindowShot(w, "caption-maximized.png", "ZK_PNG_DIR");
    // The same client point is still on the caption after maximizing, because it is relative to
    // the client's corner and not to the screen.
    PlatDoubleClickWindow(w, 50, -10, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    EXPECT_FALSE(IsZoomed(w));
}

TEST_F(NonClientTest, DraggingTheCaptionMovesTheWindow)
{
    HWND w = Top(100, 100, 200, 80, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, kGreen);
    Recorder::Get().Clear();
    // The whole drag is put in before anything is pumped, so the move runs to its end within the
    // one pump call.
    PlatInputMouse(PLAT_MOUSE_MOVE, 0, 150, 110, 0);
    PlatInputMouse(PLAT_MOUSE_DOWN, PLAT_BUTTON_LEFT, 150, 110, 0);
    PlatInputMouse(PLAT_MOUSE_MOVE, 0, 170, 120, 0);
    PlatInputMouse(PLAT_MOUSE_MOVE, 0, 200, 150, 0);
    PlatInputMouse(PLAT_MOUSE_UP, PLAT_BUTTON_LEFT, 200, 150, 0);
    PlatPumpMessages();
    RECT r;
    GetWindowRect(w, &r);
    // The press is 50 right of and 10 below the window's corner at (100, 100). That offset is
    // kept, so a release at (200, 150) leaves the corner at (150, 140).
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.top, 140);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(GetCapture(), nullptr);
    // One pair for the whole drag, however many moves lie between.
    EXPECT_EQ(Recorder::Get().Count(WM_ENTERSIZEMOVE, w), 1);
    EXPECT_EQ(Recorder::Get().Count(WM_EXITSIZEMOVE, w), 1);

    // A release where no window is still ends the move, at that point.
    PlatInputMouse(PLAT_MOUSE_MOVE, 0, 200, 150, 0);
    // No move comes between press and release, so the release itself has to carry the position:
    // (900, 700) less the offset (50, 10) gives (850, 690).
    PlatInputMouse(PLAT_MOUSE_DOWN, PLAT_BUTTON_LEFT, 200, 150, 0);
    PlatInputMouse(PLAT_MOUSE_UP, PLAT_BUTTON_LEFT, 900, 700, 0);
    PlatPumpMessages();
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 850);
    EXPECT_EQ(r.top, 690);

    // Escape puts it back where it was.
    SetFocus(w);
    PlatInputMouse(PLAT_MOUSE_MOVE, 0, 900, 700, 0);
    PlatInputMouse(PLAT_MOUSE_DOWN, PLAT_BUTTON_LEFT, 900, 700, 0);
    PlatInputMouse(PLAT_MOUSE_MOVE, 0, 880, 700, 0);
    PlatPressKey(VK_ESCAPE);
    PlatInputMouse(PLAT_MOUSE_UP, PLAT_BUTTON_LEFT, 880, 700, 0);
    PlatPumpMessages();
    GetWindowRect(w, &r);
    // The move of 20 to the left would have given 830; Escape undoes it, and the release that
    // follows does not move the window again.
    EXPECT_EQ(r.left, 850);
    EXPECT_EQ(r.top, 690);
    EXPECT_EQ(GetCapture(), nullptr);

    // A click without moving is a click: the window keeps its place and
    // gets the release.
    Recorder::Get().Clear();
    PlatClickWindow(w, 40, -10, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 850);
    // Tracking a possible drag must not swallow the release when the pointer has not moved.
    EXPECT_EQ(Recorder::Get().Count(WM_NCLBUTTONUP, w), 1);
}

#ifdef PLATUSER_HAVE_X11
TEST_F(NonClientTest, UnderX11WithoutAWindowManagerACaptionedWindowShowsItsOwnFrame)
{
    XvfbServer server;
    std::string display = server.Start();
    // Without a virtual display there is nothing to test, so the test is skipped with the server's
    // reason.
    if (display.empty())
        GTEST_SKIP() << server.Why();
    // Comes before the window is created, so that the window is made on this display.
    ASSERT_TRUE(PlatUseX11Display(display.c_str()));
    HWND w = CreateWindowExA(0, kGreen, "Framed", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 20, 30, 120, 80,
                             nullptr, nullptr, nullptr, nullptr);
    // A second connection of its own, so the checks read what the X server holds and not what the
    // library believes.
    Display* probe = XOpenDisplay(display.c_str());
    // Cleans up on each way out, including a failed ASSERT, which returns from the test. The
    // window is destroyed and the queue pumped while the library's display is still open. The
    // server is declared earlier, so it is destroyed after this has run.
    struct Closer {
        HWND w;
        Display* probe;
        ~Closer()
        {
            if (probe)
                XCloseDisplay(probe);
            DestroyWindow(w);
            PlatPumpMessages();
            PlatCloseX11Display();
        }
    } closer{w, probe};
    // Checked only once closer exists, so a failure of either still releases the other.
    ASSERT_TRUE(w);
    ASSERT_NE(probe, nullptr);
    PlatPumpMessages();
    // The window keeps its frame and caption in the window tree.
    RECT client;
    GetClientRect(w, &client);
    // The frame takes 3 pixels on each side, the caption and its line another 19 at the top, which
    // leaves a client of 114 by 55.
    EXPECT_EQ(client.right, 120 - 6);
    EXPECT_EQ(client.bottom, 80 - 6 - 19);

    // No window manager runs here: its X window is the whole window, a child
    // of the root at its own place, and shows our frame and caption.
    ::Window root = DefaultRootWindow(probe);
    ::Window parent, rootBack, *children = nullptr;
    unsigned count = 0;
    XQueryTree(probe, root, &rootBack, &parent, &children, &count);
    bool found = false;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        // The root can have children that are not shown; only a mapped, viewable one is compared.
        // A window may also vanish after the query, in which case the attributes call fails and it
        // is passed over.
        if (XGetWindowAttributes(probe, children[i], &a) && a.map_state == IsViewable) {
            EXPECT_EQ(a.x, 20);
            EXPECT_EQ(a.y, 30);
            EXPECT_EQ(a.width, 120);
            EXPECT_EQ(a.height, 80);
            found = true;
        }
    }
    // Xlib allocates the list, the caller frees it, and it is null when there are no children.
    if (children)
        XFree(children);
    EXPECT_TRUE(found);
    auto pixelAt = [&](int x, int y) {
        // Reads one pixel of the root, which includes the windows shown on it, so x and y are
        // screen coordinates. A failed read counts as black.
        XImage* image = XGetImage(probe, root, x, y, 1, 1, AllPlanes, ZPixmap);
        unsigned long pixel = image ? XGetPixel(image, 0, 0) : 0;
        if (image)
            XDestroyImage(image);
        return pixel & 0xFFFFFF;
    };
    bool green = false;
    // Drawing reaches the server some time after the pump, so the test looks up to 100 times, 20
    // ms apart, about two seconds in all.
    for (int i = 0; i < 100 && !green; ++i) {
        // The two points are the client's first and last pixels: (20 + 3, 30 + 22) and, 113 and 54
        // further on, the corner of its 114 by 55 area.
        green = pixelAt(23, 52) == 0x00FF00 && pixelAt(23 + 113, 52 + 54) == 0x00FF00;
        if (!green)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(green) << "the client area inside the frame";
    // Screen row 51 is window row 21, the last one above the client, so together with the green at
    // 52 it fixes the boundary.
    EXPECT_NE(pixelAt(23, 51), 0x00FF00u) << "the caption above it";
    EXPECT_NE(pixelAt(23, 51), 0u) << "drawn, not the X window's black";
}
#endif

} // namespace
