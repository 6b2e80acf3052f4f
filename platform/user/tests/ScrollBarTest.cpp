// Scroll bars headless: a window's own bars and the "ScrollBar" control,
// positions kept in range, bars that go when nothing scrolls, and presses
// that report the right codes.
#include "plat/gdi.h"
#include "plat/user.h"
#include "plat/user/scrollbar.h"

#include "TempFolder.h"
#include "UserTestSupport.h"
#include "WindowShot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using Codes = std::vector<std::pair<int, int>>;

class ScrollBarTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        PlatRegisterScrollBarClass();
    }

    static SCROLLINFO Info(HWND hwnd, int bar)
    {
        SCROLLINFO si{sizeof si, SIF_ALL, -1, -1, 0, -1, -1};
        EXPECT_TRUE(GetScrollInfo(hwnd, bar, &si));
        return si;
    }
    static void Set(HWND hwnd, int bar, int min, int max, UINT page, int pos, UINT extra = 0)
    {
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | extra, min, max, page, pos, 0};
        SetScrollInfo(hwnd, bar, &si, TRUE);
    }
    // The codes (and positions) of the scroll messages a window got.
    static Codes Got(UINT msg, HWND hwnd)
    {
        Codes out;
        for (const Received& r : Recorder::Get().Only({msg}, hwnd))
            out.emplace_back(LOWORD(r.wParam), static_cast<short>(HIWORD(r.wParam)));
        return out;
    }
    static void Mouse(HWND hwnd, int action, int x, int y)
    {
        POINT pt{x, y};
        ClientToScreen(hwnd, &pt);
        PlatInputMouse(action, PLAT_BUTTON_LEFT, pt.x, pt.y, 0);
    }
};

TEST_F(ScrollBarTest, PositionAndPageAreKeptInRange)
{
    HWND w = Top(100, 100, 200, 200, WS_POPUP | WS_VISIBLE | WS_VSCROLL);
    SCROLLINFO fresh = Info(w, SB_VERT);
    EXPECT_EQ(fresh.nMin, 0);
    EXPECT_EQ(fresh.nMax, 100);
    EXPECT_EQ(fresh.nPos, 0);

    struct Case {
        int min, max;
        UINT page;
        int pos;
        UINT wantPage;
        int wantPos;
    } cases[] = {
        {0, 100, 10, 50, 10, 50},   // inside
        {0, 100, 10, 95, 10, 91},   // the page's end stops at the range's end
        {0, 100, 0, 150, 0, 100},   // no page: up to the maximum
        {10, 20, 0, -5, 0, 10},     // below the minimum
        {0, 9, 4, 9, 4, 6},         // last full page
        {-50, 50, 20, -60, 20, -50}, // negative range
        {0, 100, 500, 30, 101, 0},   // page bigger than the range
    };
    for (const Case& c : cases) {
        Set(w, SB_VERT, c.min, c.max, c.page, c.pos, SIF_DISABLENOSCROLL);
        SCROLLINFO si = Info(w, SB_VERT);
        EXPECT_EQ(si.nPage, c.wantPage) << c.min << ".." << c.max << " page " << c.page << " pos " << c.pos;
        EXPECT_EQ(si.nPos, c.wantPos) << c.min << ".." << c.max << " page " << c.page << " pos " << c.pos;
        EXPECT_EQ(GetScrollPos(w, SB_VERT), c.wantPos);
    }

    Set(w, SB_VERT, 0, 100, 10, 20);
    EXPECT_EQ(SetScrollPos(w, SB_VERT, 500, TRUE), 20); // answers the old position
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 91);
    EXPECT_TRUE(SetScrollRange(w, SB_VERT, 0, 40, TRUE));
    int lo = -1, hi = -1;
    EXPECT_TRUE(GetScrollRange(w, SB_VERT, &lo, &hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 40);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 31);
}

TEST_F(ScrollBarTest, BarWithNothingToScrollGoesUnlessAskedToStayDisabled)
{
    HWND w = Top(100, 100, 200, 200, WS_POPUP | WS_VISIBLE | WS_VSCROLL);
    RECT rc;
    GetClientRect(w, &rc);
    EXPECT_EQ(rc.right, 200 - 17);

    Recorder::Get().Clear();
    Set(w, SB_VERT, 0, 9, 10, 0); // the page shows everything
    EXPECT_FALSE(GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(w, &rc);
    EXPECT_EQ(rc.right, 200);
    std::vector<Received> sized = Recorder::Get().Only({WM_SIZE}, w);
    ASSERT_EQ(sized.size(), 1u); // the client area grew
    EXPECT_EQ(sized[0].lParam, MAKELPARAM(200, 200));

    Set(w, SB_VERT, 0, 99, 10, 0); // something to scroll again
    EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(w, &rc);
    EXPECT_EQ(rc.right, 200 - 17);

    Set(w, SB_VERT, 0, 9, 10, 0, SIF_DISABLENOSCROLL);
    EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL);
    Recorder::Get().Clear();
    PlatClickWindow(w, 190, 190, PLAT_BUTTON_LEFT); // a disabled bar reports nothing
    PlatPumpMessages();
    EXPECT_TRUE(Got(WM_VSCROLL, w).empty());

    EXPECT_TRUE(ShowScrollBar(w, SB_VERT, FALSE));
    GetClientRect(w, &rc);
    EXPECT_EQ(rc.right, 200);
    EXPECT_TRUE(ShowScrollBar(w, SB_BOTH, TRUE));
    GetClientRect(w, &rc);
    EXPECT_EQ(rc.right, 200 - 17);
    EXPECT_EQ(rc.bottom, 200 - 17);
}

// A pixel of the window (window coordinates) as a COLORREF.
COLORREF WindowPixel(HWND hwnd, int x, int y)
{
    PlatWindowSurface s{};
    if (!PlatGetWindowSurface(hwnd, &s))
        return 0xDEAD;
    const BYTE* row = s.bits + (s.window.y + y) * s.stride;
    uint32_t p = reinterpret_cast<const uint32_t*>(row)[s.window.x + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

TEST_F(ScrollBarTest, WindowBarsAreDrawnWithTheirThumbs)
{
    HWND w = Top(100, 100, 200, 150, WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL);
    Set(w, SB_VERT, 0, 100, 50, 0); // half the range: a thumb half the track
    Set(w, SB_HORZ, 0, 9, 10, 0, SIF_DISABLENOSCROLL); // nothing to scroll: no thumb
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The client area is 183 x 133. The vertical thumb sits under the top
    // arrow (17..66); the track below it is lighter than the face.
    EXPECT_EQ(WindowPixel(w, 191, 40), face);
    COLORREF track = WindowPixel(w, 191, 90);
    EXPECT_NE(track, face);
    EXPECT_EQ(WindowPixel(w, 100, 133 + 8), track); // the disabled bar: all track
    EXPECT_EQ(WindowPixel(w, 191, 141), face);      // the corner between the bars

    SetScrollPos(w, SB_VERT, 100, TRUE); // drawn at once, at the end of the track
    EXPECT_EQ(WindowPixel(w, 191, 40), track);
    EXPECT_EQ(WindowPixel(w, 191, 90), face);

    TempFolder dir("zkscroll");
    EXPECT_TRUE(SaveWindowShot(w, dir, "bars.png"));
}

TEST_F(ScrollBarTest, WindowWithoutBarsHasNoScrollInfo)
{
    HWND w = Top(100, 100, 200, 200);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    SetLastError(0);
    EXPECT_FALSE(GetScrollInfo(w, SB_VERT, &si));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SCROLLBARS));
    EXPECT_EQ(GetScrollPos(w, SB_HORZ), 0);
    si.cbSize = 3; // a record of no known size
    EXPECT_FALSE(GetScrollInfo(w, SB_VERT, &si));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(GetScrollInfo(w, 7, &si));

    // Giving it a range that scrolls brings the bar.
    EXPECT_TRUE(SetScrollRange(w, SB_HORZ, 0, 50, TRUE));
    EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_HSCROLL);
    RECT rc;
    GetClientRect(w, &rc);
    EXPECT_EQ(rc.bottom, 200 - 17);
}

// A 200 x 200 window with a vertical bar: the arrows are 17 high at the
// top and the bottom of the bar, which lies right of the client area.
TEST_F(ScrollBarTest, PressesOnWindowBarSendTheirCodes)
{
    HWND w = Top(100, 100, 200, 200, WS_POPUP | WS_VISIBLE | WS_VSCROLL);
    struct Case {
        int y;
        int pos;
        int code;
    } cases[] = {
        {8, 50, SB_LINEUP},
        {192, 50, SB_LINEDOWN},
        {40, 50, SB_PAGEUP},    // above the thumb
        {170, 50, SB_PAGEDOWN}, // below the thumb
        {100, 0, SB_PAGEDOWN},
    };
    for (const Case& c : cases) {
        Set(w, SB_VERT, 0, 100, 10, c.pos);
        Recorder::Get().Clear();
        PlatClickWindow(w, 183 + 8, c.y, PLAT_BUTTON_LEFT);
        PlatPumpMessages();
        EXPECT_EQ(Got(WM_VSCROLL, w), (Codes{{c.code, 0}, {SB_ENDSCROLL, 0}})) << "at y " << c.y;
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(GetScrollPos(w, SB_VERT), c.pos); // the owner moves the thumb, not the bar
    }
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksThenSetsThePosition)
{
    HWND w = Top(100, 100, 200, 200, WS_POPUP | WS_VISIBLE | WS_VSCROLL);
    Set(w, SB_VERT, 0, 100, 10, 0);
    Recorder::Get().Clear();
    // The thumb starts right under the top arrow.
    Mouse(w, PLAT_MOUSE_DOWN, 191, 22);
    Mouse(w, PLAT_MOUSE_MOVE, 191, 60);
    Mouse(w, PLAT_MOUSE_MOVE, 191, 120);
    Mouse(w, PLAT_MOUSE_MOVE, 191, 199); // past the end of the track
    Mouse(w, PLAT_MOUSE_UP, 191, 199);
    PlatPumpMessages();
    Codes got = Got(WM_VSCROLL, w);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].first, SB_THUMBTRACK);
    EXPECT_EQ(got[1].first, SB_THUMBTRACK);
    EXPECT_EQ(got[2], std::make_pair(int{SB_THUMBTRACK}, 91));
    EXPECT_LT(0, got[0].second);
    EXPECT_LT(got[0].second, got[1].second);
    EXPECT_LT(got[1].second, 91);
    EXPECT_EQ(got[3], std::make_pair(int{SB_THUMBPOSITION}, 91));
    EXPECT_EQ(got[4].first, SB_ENDSCROLL);
    EXPECT_EQ(GetCapture(), nullptr);
    SCROLLINFO si = Info(w, SB_VERT);
    EXPECT_EQ(si.nTrackPos, si.nPos); // tracking is over

    // Back above the track's start: the first position.
    SetScrollPos(w, SB_VERT, 91, TRUE);
    Recorder::Get().Clear();
    Mouse(w, PLAT_MOUSE_DOWN, 191, 175);
    Mouse(w, PLAT_MOUSE_MOVE, 191, 1);
    Mouse(w, PLAT_MOUSE_UP, 191, 1);
    PlatPumpMessages();
    EXPECT_EQ(Got(WM_VSCROLL, w), (Codes{{SB_THUMBTRACK, 0}, {SB_THUMBPOSITION, 0}, {SB_ENDSCROLL, 0}}));

    // A release that no window sees still ends the drag.
    SetScrollPos(w, SB_VERT, 0, TRUE);
    Recorder::Get().Clear();
    Mouse(w, PLAT_MOUSE_DOWN, 191, 22);
    Mouse(w, PLAT_MOUSE_UP, 191, 900);
    PlatPumpMessages();
    EXPECT_EQ(Got(WM_VSCROLL, w), (Codes{{SB_THUMBPOSITION, 0}, {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ScrollBarTest, HorizontalWindowBarSendsHScroll)
{
    HWND w = Top(100, 100, 200, 100, WS_POPUP | WS_VISIBLE | WS_HSCROLL);
    Set(w, SB_HORZ, 0, 10, 0, 5);
    Recorder::Get().Clear();
    PlatClickWindow(w, 195, 100 - 17 + 8, PLAT_BUTTON_LEFT);
    PlatClickWindow(w, 4, 100 - 17 + 8, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    EXPECT_EQ(Got(WM_HSCROLL, w),
              (Codes{{SB_LINERIGHT, 0}, {SB_ENDSCROLL, 0}, {SB_LINELEFT, 0}, {SB_ENDSCROLL, 0}}));
    EXPECT_TRUE(Got(WM_VSCROLL, w).empty());
}

TEST_F(ScrollBarTest, ControlReportsToItsParentWithItsHandle)
{
    HWND parent = Top(100, 100, 300, 200);
    HWND bar = CreateWindowExA(0, WC_SCROLLBARA, "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 10, 10, 200, 17, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(7)), nullptr, nullptr);
    ASSERT_NE(bar, nullptr);
    PlatPumpMessages();
    int lo = -1, hi = -1;
    GetScrollRange(bar, SB_CTL, &lo, &hi);
    EXPECT_EQ(lo, 0); // a control starts with an empty range
    EXPECT_EQ(hi, 0);

    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 20, 5, 30, 0};
    EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &si, TRUE), 16);
    EXPECT_EQ(SendMessageA(bar, SBM_GETPOS, 0, 0), 16);
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 3, TRUE), 16);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 3);

    Recorder::Get().Clear();
    PlatClickWindow(bar, 195, 8, PLAT_BUTTON_LEFT); // the right arrow
    PlatPumpMessages();
    std::vector<Received> got = Recorder::Get().Only({WM_HSCROLL}, parent);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(LOWORD(got[0].wParam), SB_LINERIGHT);
    EXPECT_EQ(got[0].lParam, reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(LOWORD(got[1].wParam), SB_ENDSCROLL);

    // Turned-off arrows report nothing; turning them off twice fails.
    EXPECT_TRUE(EnableScrollBar(bar, SB_CTL, ESB_DISABLE_BOTH));
    EXPECT_FALSE(EnableScrollBar(bar, SB_CTL, ESB_DISABLE_BOTH));
    Recorder::Get().Clear();
    PlatClickWindow(bar, 195, 8, PLAT_BUTTON_LEFT);
    PlatClickWindow(bar, 100, 8, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    EXPECT_EQ(Recorder::Get().Count(WM_HSCROLL, parent), 0);

    // Only the right arrow off: the left one still works.
    EXPECT_TRUE(EnableScrollBar(bar, SB_CTL, ESB_DISABLE_RIGHT));
    Recorder::Get().Clear();
    PlatClickWindow(bar, 195, 8, PLAT_BUTTON_LEFT);
    PlatClickWindow(bar, 5, 8, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    got = Recorder::Get().Only({WM_HSCROLL}, parent);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(LOWORD(got[0].wParam), SB_LINELEFT);
}

TEST_F(ScrollBarTest, VerticalControlSendsVScrollAndKeys)
{
    HWND parent = Top(100, 100, 300, 200);
    HWND bar = CreateWindowExA(0, WC_SCROLLBARA, "", WS_CHILD | WS_VISIBLE | SBS_VERT, 10, 10, 17, 150, parent,
                               nullptr, nullptr, nullptr);
    ASSERT_NE(bar, nullptr);
    SetScrollRange(bar, SB_CTL, 0, 10, TRUE);
    PlatPumpMessages();
    Recorder::Get().Clear();
    PlatClickWindow(bar, 8, 140, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    SendMessageA(bar, WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_EQ(Got(WM_VSCROLL, parent),
              (Codes{{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}, {SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}));
}

} // namespace
