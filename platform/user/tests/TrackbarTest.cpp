// The trackbar: range, position, page and line sizes, ticks, selection,
// and the scroll codes that keys, clicks and drags send to the parent.
#include "plat/gdi.h"
#include "plat/user.h"

#include "CommonControlsTestSupport.h"
#include "UserTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The fixture creates a recording parent window and gathers what a trackbar tells it in two ways.
// Scroll codes are read afterwards from the Recorder's log, while capture-release notices are
// collected by a handler as they arrive. A test makes the control, drives it with messages or with
// injected mouse and key input, and then compares the position, the codes and the notices.
class TrackbarTest : public UserTest {
protected:
    void SetUp() override
    {
        // This has to run first: it resets the recorder, which would drop a handler installed
        // earlier, and it registers the window class that Top uses.
        UserTest::SetUp();
        parent_ = Top(0, 0, 320, 240);
        // Notices are read while they are sent: their records live only then.
        Recorder::Get().On(parent_, [this](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT*) {
            if (msg == WM_NOTIFY) {
                const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
                // 40 is the id Make gives to its trackbars, so two of them under one parent differ
                // only in hwndFrom.
                if (hdr->code == NM_RELEASEDCAPTURE && hdr->idFrom == 40)
                    released_.push_back(hdr->hwndFrom);
            }
            // The handler only observes. Proc has already logged the message, and false passes it
            // on to DefWindowProcA.
            return false;
        });
    }

    // Pending messages are pumped before returning, so a test starts with creation and first paint
    // behind it. EXPECT is used because gtest's ASSERT macros cannot stand in a function that
    // returns a value; after a failure the test goes on with a null handle.
    HWND Make(DWORD style, int x = 10, int y = 10, int w = 200, int h = 30)
    {
        HWND tb = CreateWindowExA(0, TRACKBAR_CLASS, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(40)), nullptr, nullptr);
        EXPECT_NE(tb, nullptr);
        PlatPumpMessages();
        return tb;
    }

    // The (code, position) pairs the parent got by WM_HSCROLL or WM_VSCROLL
    // from `tb`.
    std::vector<std::pair<int, int>> Codes(HWND tb, UINT msg = WM_HSCROLL)
    {
        // The log holds everything since the last Clear, so tests clear it just before the input
        // they measure. The sender is matched by lParam. The position is the signed high word:
        // 0xFFF6 reads as -10, and a position beyond 16 bits would not survive.
        std::vector<std::pair<int, int>> out;
        for (const Received& r : Recorder::Get().Only({msg}, parent_))
            if (reinterpret_cast<HWND>(r.lParam) == tb)
                out.emplace_back(LOWORD(r.wParam), static_cast<short>(HIWORD(r.wParam)));
        return out;
    }

    // NM_RELEASEDCAPTURE notices from `tb` since the last call.
    int Released(HWND tb)
    {
        int n = static_cast<int>(std::count(released_.begin(), released_.end(), tb));
        // The whole list is emptied, so notices from other trackbars are dropped along with those
        // counted.
        released_.clear();
        return n;
    }

    // Takes client coordinates of hwnd and injects them as screen coordinates. The point may lie
    // outside the window, which the drag test uses to check the capture. Messages are pumped after
    // each action, so its effects can be checked at once.
    static void Mouse(HWND hwnd, int action, int x, int y)
    {
        POINT p{x, y};
        ClientToScreen(hwnd, &p);
        PlatInputMouse(action, action == PLAT_MOUSE_MOVE ? 0 : PLAT_BUTTON_LEFT, p.x, p.y, 0);
        PlatPumpMessages();
    }

    // The rectangle is in the trackbar's client coordinates, so its values can go straight to
    // Mouse or ClientPixel. Tests derive their points from it instead of assuming a thumb size.
    static RECT Thumb(HWND tb)
    {
        RECT r{};
        SendMessageA(tb, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&r));
        return r;
    }

    HWND parent_ = nullptr;
    // Senders of the notices, kept only to be compared and counted; a handle here may belong to a
    // window that is already gone.
    std::vector<HWND> released_;
};

TEST_F(TrackbarTest, RangePositionAndSizesAreKeptAndClamped)
{
    HWND tb = Make(0);
    EXPECT_EQ(SendMessageA(tb, TBM_GETRANGEMIN, 0, 0), 0);
    EXPECT_EQ(SendMessageA(tb, TBM_GETRANGEMAX, 0, 0), 100);
    EXPECT_EQ(SendMessageA(tb, TBM_GETPAGESIZE, 0, 0), 20) << "a fifth of the range";
    EXPECT_EQ(SendMessageA(tb, TBM_GETLINESIZE, 0, 0), 1);

    // TBM_SETRANGE packs the minimum in the low word and the maximum in the high word, both as
    // signed 16-bit values, hence the separate messages for larger ranges further down.
    SendMessageA(tb, TBM_SETRANGE, TRUE, MAKELONG(-10, 10));
    EXPECT_EQ(SendMessageA(tb, TBM_GETRANGEMIN, 0, 0), -10);
    EXPECT_EQ(SendMessageA(tb, TBM_GETRANGEMAX, 0, 0), 10);
    SendMessageA(tb, TBM_SETPOS, TRUE, 50);
    // 50 lies above the maximum of 10 and is clamped rather than refused; -50 below ends at -10 in
    // the same way.
    EXPECT_EQ(SendMessageA(tb, TBM_GETPOS, 0, 0), 10);
    SendMessageA(tb, TBM_SETPOS, TRUE, -50);
    EXPECT_EQ(SendMessageA(tb, TBM_GETPOS, 0, 0), -10);

    // 32-bit ranges go through the min and max messages; the position
    // follows a range that leaves it behind.
    SendMessageA(tb, TBM_SETRANGEMIN, FALSE, 1000);
    SendMessageA(tb, TBM_SETRANGEMAX, TRUE, 120000);
    // The position was -10, so the new minimum pulls it up to 1000. Lowering the maximum to 50000
    // later pulls it down from 90000.
    EXPECT_EQ(SendMessageA(tb, TBM_GETPOS, 0, 0), 1000);
    SendMessageA(tb, TBM_SETPOS, TRUE, 90000);
    EXPECT_EQ(SendMessageA(tb, TBM_GETPOS, 0, 0), 90000);
    SendMessageA(tb, TBM_SETRANGEMAX, TRUE, 50000);
    EXPECT_EQ(SendMessageA(tb, TBM_GETPOS, 0, 0), 50000);

    // The setter returns the previous size. No page size was set before, so it still followed the
    // range: 49000 / 5 = 9800. From here on the explicit 7 holds.
    EXPECT_EQ(SendMessageA(tb, TBM_SETPAGESIZE, 0, 7), (50000 - 1000) / 5);
    EXPECT_EQ(SendMessageA(tb, TBM_GETPAGESIZE, 0, 0), 7);
    EXPECT_EQ(SendMessageA(tb, TBM_SETLINESIZE, 0, 3), 1);
    EXPECT_EQ(SendMessageA(tb, TBM_GETLINESIZE, 0, 0), 3);
    // Setting the position tells the parent nothing.
    EXPECT_TRUE(Codes(tb).empty());
}

TEST_F(TrackbarTest, AutomaticAndAddedTicksFollowTheRange)
{
    HWND tb = Make(TBS_AUTOTICKS);
    SendMessageA(tb, TBM_SETTICFREQ, 25, 0);
    EXPECT_EQ(SendMessageA(tb, TBM_GETNUMTICS, 0, 0), 5) << "0, 25, 50, 75 and 100";
    // TBM_GETTIC counts only the ticks between the two ends. With ticks at 0, 25, 50, 75 and 100,
    // index 0 is 25, index 2 is 75 and index 3 is past the last, while TBM_GETNUMTICS counts the
    // ends too.
    EXPECT_EQ(SendMessageA(tb, TBM_GETTIC, 0, 0), 25);
    EXPECT_EQ(SendMessageA(tb, TBM_GETTIC, 2, 0), 75);
    EXPECT_EQ(SendMessageA(tb, TBM_GETTIC, 3, 0), -1);
    const DWORD* tics = reinterpret_cast<const DWORD*>(SendMessageA(tb, TBM_GETPTICS, 0, 0));
    ASSERT_NE(tics, nullptr);
    EXPECT_EQ(tics[1], 50u);
    // Tick positions are client x coordinates and use the same indexes, so x0 belongs to 25 and x1
    // to 50.
    LRESULT x0 = SendMessageA(tb, TBM_GETTICPOS, 0, 0);
    LRESULT x1 = SendMessageA(tb, TBM_GETTICPOS, 1, 0);
    EXPECT_GT(x1, x0);
    RECT thumbAt50;
    SendMessageA(tb, TBM_SETPOS, TRUE, 50);
    thumbAt50 = Thumb(tb);
    EXPECT_EQ((thumbAt50.left + thumbAt50.right) / 2, x1) << "a tick lies under the thumb at its position";

    SendMessageA(tb, TBM_SETRANGEMAX, TRUE, 200);
    // The frequency of 25 outlives the range change: 0 to 200 in steps of 25 gives nine ticks,
    // ends included.
    EXPECT_EQ(SendMessageA(tb, TBM_GETNUMTICS, 0, 0), 9);
    // 500 lies outside 0 to 200 and is refused, while 10 is accepted and sorts before 25, so it
    // becomes index 0.
    EXPECT_FALSE(SendMessageA(tb, TBM_SETTIC, 0, 500));
    EXPECT_TRUE(SendMessageA(tb, TBM_SETTIC, 0, 10));
    EXPECT_EQ(SendMessageA(tb, TBM_GETTIC, 0, 0), 10) << "kept in order";
    SendMessageA(tb, TBM_CLEARTICS, TRUE, 0);
    EXPECT_EQ(SendMessageA(tb, TBM_GETNUMTICS, 0, 0), 2) << "the ends remain";

    // The second trackbar is placed at y 60, below the first one, which ends at y 40.
    HWND bare = Make(TBS_NOTICKS, 10, 60);
    EXPECT_EQ(SendMessageA(bare, TBM_GETNUMTICS, 0, 0), 0);
}

TEST_F(TrackbarTest, SelectionIsKeptAndCleared)
{
    HWND tb = Make(TBS_ENABLESELRANGE);
    // -1 stands for no selection, both before one is set and after it is cleared.
    EXPECT_EQ(SendMessageA(tb, TBM_GETSELSTART, 0, 0), -1);
    SendMessageA(tb, TBM_SETSEL, TRUE, MAKELONG(20, 60));
    EXPECT_EQ(SendMessageA(tb, TBM_GETSELSTART, 0, 0), 20);
    EXPECT_EQ(SendMessageA(tb, TBM_GETSELEND, 0, 0), 60);
    SendMessageA(tb, TBM_SETSELEND, TRUE, 80);
    EXPECT_EQ(SendMessageA(tb, TBM_GETSELEND, 0, 0), 80);
    UpdateWindow(parent_);
    PlatPumpMessages();
    RECT ch{};
    SendMessageA(tb, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&ch));
    // The thumb is moved to the left end so that it does not cover the middle of the channel,
    // where the pixel is sampled. The middle is about position 50, inside the selection from 20 to
    // 80.
    SendMessageA(tb, TBM_SETPOS, TRUE, 0);
    UpdateWindow(tb);
    int mid = (ch.top + ch.bottom) / 2;
    EXPECT_EQ(ClientPixel(tb, ch.left + (ch.right - ch.left) / 2, mid), FbColor(GetSysColor(COLOR_HIGHLIGHT)));
    SendMessageA(tb, TBM_CLEARSEL, TRUE, 0);
    EXPECT_EQ(SendMessageA(tb, TBM_GETSELEND, 0, 0), -1);
}

// One key press: the position before it, the first scroll code expected and the position after it.
struct KeyCase {
    UINT key;
    int start;
    int code;
    int end;
};

TEST_F(TrackbarTest, KeysMoveThePositionAndSendTheirCodesThenEndTrack)
{
    HWND tb = Make(0);
    SendMessageA(tb, TBM_SETPAGESIZE, 0, 10);
    // The last two rows are the edges. Right at 100 cannot move but still sends its line code, and
    // page up from 5 stops at 0 instead of reaching -5.
    const KeyCase cases[] = {
        {VK_RIGHT, 50, TB_LINEDOWN, 51}, {VK_LEFT, 50, TB_LINEUP, 49},   {VK_DOWN, 50, TB_LINEDOWN, 51},
        {VK_UP, 50, TB_LINEUP, 49},      {VK_NEXT, 50, TB_PAGEDOWN, 60}, {VK_PRIOR, 50, TB_PAGEUP, 40},
        {VK_HOME, 50, TB_TOP, 0},        {VK_END, 50, TB_BOTTOM, 100},   {VK_RIGHT, 100, TB_LINEDOWN, 100},
        {VK_PRIOR, 5, TB_PAGEUP, 0},
    };
    // Injected keys go to the window with the focus.
    SetFocus(tb);
    for (const KeyCase& c : cases) {
        SendMessageA(tb, TBM_SETPOS, TRUE, c.start);
        // Cleared after the position is set, so the log holds only what the key causes.
        Recorder::Get().Clear();
        PlatPressKey(c.key);
        PlatPumpMessages();
        EXPECT_EQ(SendMessageA(tb, TBM_GETPOS, 0, 0), c.end) << "key " << c.key;
        // Line, page and end codes carry 0 in the high word, not the position; only the thumb
        // codes carry it. Comparing whole vectors also rules out extra messages.
        std::vector<std::pair<int, int>> want{{c.code, 0}, {TB_ENDTRACK, 0}};
        EXPECT_EQ(Codes(tb), want) << "key " << c.key;
    }
    EXPECT_EQ(SendMessageA(tb, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
}

TEST_F(TrackbarTest, VerticalTrackbarHasTheMinimumAtTheTopAndSendsVScroll)
{
    // TBS_BOTH puts ticks on both sides, and the window is taller than it is wide to suit the
    // vertical channel.
    HWND tb = Make(TBS_VERT | TBS_BOTH, 10, 10, 30, 150);
    SendMessageA(tb, TBM_SETPOS, TRUE, 0);
    RECT top = Thumb(tb);
    SendMessageA(tb, TBM_SETPOS, TRUE, 100);
    RECT bottom = Thumb(tb);
    EXPECT_LT(top.top, bottom.top);
    EXPECT_EQ(top.left, bottom.left);
    EXPECT_GT(top.right - top.left, top.bottom - top.top) << "the thumb lies across the channel";
    SetFocus(tb);
    Recorder::Get().Clear();
    PlatPressKey(VK_UP);
    PlatPumpMessages();
    // Up moves towards the minimum, which is at the top, so 100 becomes 99.
    EXPECT_EQ(SendMessageA(tb, TBM_GETPOS, 0, 0), 99);
    // The line code and the end code, sent as WM_VSCROLL because of the vertical style.
    EXPECT_EQ(Codes(tb, WM_VSCROLL).size(), 2u);
    EXPECT_TRUE(Codes(tb, WM_HSCROLL).empty());
}

TEST_F(TrackbarTest, ClicksOnTheChannelPageTowardsThePointer)
{
    HWND tb = Make(0);
    SendMessageA(tb, TBM_SETPAGESIZE, 0, 10);
    struct ClickCase {
        int start;
        bool right; // of the thumb
        int code;
        int end;
    };
    // The last row starts less than a page from the end: 95 + 10 would be 105, so the position
    // stops at 100.
    const ClickCase cases[] = {
        {50, true, TB_PAGEDOWN, 60},
        {50, false, TB_PAGEUP, 40},
        {95, true, TB_PAGEDOWN, 100},
    };
    for (const ClickCase& c : cases) {
        SendMessageA(tb, TBM_SETPOS, TRUE, c.start);
        RECT thumb = Thumb(tb);
        // Three pixels past the thumb's edge puts the press on the channel, so it pages instead of
        // starting a drag.
        int x = c.right ? thumb.right + 3 : thumb.left - 3;
        Recorder::Get().Clear();
        Mouse(tb, PLAT_MOUSE_MOVE, x, 15);
        Mouse(tb, PLAT_MOUSE_DOWN, x, 15);
        Mouse(tb, PLAT_MOUSE_UP, x, 15);
        EXPECT_EQ(SendMessageA(tb, TBM_GETPOS, 0, 0), c.end) << c.start;
        // Exactly one page code: a quick click must not start repeating.
        std::vector<std::pair<int, int>> want{{c.code, 0}, {TB_ENDTRACK, 0}};
        EXPECT_EQ(Codes(tb), want) << c.start;
        // Released also empties the list, so the next case counts from zero.
        EXPECT_EQ(Released(tb), 1);
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(GetFocus(), tb);
    }
}

TEST_F(TrackbarTest, HoldingTheButtonOnTheChannelRepeatsUntilTheThumbReachesIt)
{
    HWND tb = Make(0);
    SendMessageA(tb, TBM_SETPAGESIZE, 0, 10);
    SendMessageA(tb, TBM_SETPOS, TRUE, 0);
    int x = 190; // near the far end
    Recorder::Get().Clear();
    Mouse(tb, PLAT_MOUSE_MOVE, x, 15);
    Mouse(tb, PLAT_MOUSE_DOWN, x, 15);
    // The first page is taken on the press itself, before any repeat.
    EXPECT_EQ(SendMessageA(tb, TBM_GETPOS, 0, 0), 10);
    // The repeats arrive while messages are pumped, so the test waits for the state it wants and
    // not for a fixed time. The right edge of a RECT is exclusive.
    EXPECT_TRUE(PumpUntil([&] {
        RECT thumb = Thumb(tb);
        return x >= thumb.left && x < thumb.right;
    }));
    // Leaves time for further repeats. If paging did not stop once the thumb is under the pointer,
    // the position would change during this wait or the codes below would differ.
    PumpFor(150);
    int pos = static_cast<int>(SendMessageA(tb, TBM_GETPOS, 0, 0));
    EXPECT_GE(pos, 90);
    Mouse(tb, PLAT_MOUSE_UP, x, 15);
    EXPECT_EQ(SendMessageA(tb, TBM_GETPOS, 0, 0), pos) << "stopped under the pointer";
    auto codes = Codes(tb);
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.back().first, TB_ENDTRACK);
    // Every code before the last must be a page down; a page up would mean that the thumb overshot
    // and came back.
    for (size_t i = 0; i + 1 < codes.size(); ++i)
        EXPECT_EQ(codes[i].first, TB_PAGEDOWN);
}

TEST_F(TrackbarTest, DraggingTheThumbTracksThenPositionsAndReleasesTheCapture)
{
    HWND tb = Make(TBS_AUTOTICKS);
    SendMessageA(tb, TBM_SETPOS, TRUE, 20);
    RECT thumb = Thumb(tb);
    int grab = (thumb.left + thumb.right) / 2;
    // The thumb is moved to 70 only to measure where its centre lies there, then put back to 20.
    // The drag can then aim at an exact position without knowing the channel's margins.
    SendMessageA(tb, TBM_SETPOS, TRUE, 70);
    RECT target = Thumb(tb);
    int to = (target.left + target.right) / 2;
    SendMessageA(tb, TBM_SETPOS, TRUE, 20);

    Recorder::Get().Clear();
    Mouse(tb, PLAT_MOUSE_MOVE, grab, 12);
    Mouse(tb, PLAT_MOUSE_DOWN, grab, 12);
    EXPECT_EQ(GetCapture(), tb);
    // Halfway between the centres for 20 and 70, so the tracked position falls near 45; the test
    // only asks that it lies strictly between them.
    Mouse(tb, PLAT_MOUSE_MOVE, (grab + to) / 2, 12);
    Mouse(tb, PLAT_MOUSE_MOVE, to, 40); // off the control: the capture keeps it
    EXPECT_EQ(SendMessageA(tb, TBM_GETPOS, 0, 0), 70);
    EXPECT_EQ(Released(tb), 0) << "not before the release";
    Mouse(tb, PLAT_MOUSE_UP, to, 40);

    auto codes = Codes(tb);
    // Two moves give two track codes, and the release adds the final position and the end code.
    // The press alone sends none.
    ASSERT_EQ(codes.size(), 4u);
    EXPECT_EQ(codes[0].first, TB_THUMBTRACK);
    EXPECT_GT(codes[0].second, 20);
    EXPECT_LT(codes[0].second, 70);
    EXPECT_EQ(codes[1], std::make_pair(static_cast<int>(TB_THUMBTRACK), 70));
    EXPECT_EQ(codes[2], std::make_pair(static_cast<int>(TB_THUMBPOSITION), 70));
    EXPECT_EQ(codes[3], std::make_pair(static_cast<int>(TB_ENDTRACK), 0));
    EXPECT_EQ(Released(tb), 1);
    EXPECT_EQ(GetCapture(), nullptr);

    // The notice comes after the last scroll code.
    auto log = Recorder::Get().Only({WM_HSCROLL, WM_NOTIFY}, parent_);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().msg, static_cast<UINT>(WM_NOTIFY));
}

TEST_F(TrackbarTest, ParentMayDestroyTheTrackbarFromItsScrollHandler)
{
    HWND tb = Make(0);
    RECT thumb = Thumb(tb);
    int grab = (thumb.left + thumb.right) / 2;
    int codes = 0;
    // On replaces the fixture's handler for this window, so released_ stays empty in this test.
    // The lambda refers to locals; TearDown resets the recorder before it destroys the parent, so
    // the lambda is not called after they are gone.
    Recorder::Get().On(parent_, [&](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT*) {
        if (msg == WM_HSCROLL && reinterpret_cast<HWND>(lParam) == tb) {
            ++codes;
            if (LOWORD(wParam) == TB_THUMBPOSITION)
                DestroyWindow(tb);
        }
        return false;
    });
    Mouse(tb, PLAT_MOUSE_MOVE, grab, 12);
    Mouse(tb, PLAT_MOUSE_DOWN, grab, 12);
    Mouse(tb, PLAT_MOUSE_MOVE, grab + 30, 12);
    Mouse(tb, PLAT_MOUSE_UP, grab + 30, 12);
    EXPECT_FALSE(IsWindow(tb));
    // One track code from the move and one position code from the release. The parent destroys the
    // control while handling the second, so no end code may follow.
    EXPECT_EQ(codes, 2) << "nothing more once it is gone";
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(TrackbarTest, ThumbChannelAndTicksAreDrawn)
{
    // The height of 32 is also the lower limit of the tick search below.
    HWND tb = Make(TBS_AUTOTICKS, 10, 10, 200, 32);
    SendMessageA(tb, TBM_SETTICFREQ, 10, 0);
    // At 30 the thumb is well away from the channel's right end, where its edges are sampled.
    SendMessageA(tb, TBM_SETPOS, TRUE, 30);
    UpdateWindow(parent_);
    PlatPumpMessages();
    RECT thumb = Thumb(tb);
    RECT ch{};
    SendMessageA(tb, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&ch));
    EXPECT_EQ(ClientPixel(tb, (thumb.left + thumb.right) / 2, thumb.top + 4), FbColor(GetSysColor(COLOR_BTNFACE)));
    // Four rows high with a shadow line on top and a highlight line at the bottom, which makes the
    // channel look sunken.
    EXPECT_EQ(ch.bottom - ch.top, 4);
    EXPECT_EQ(ClientPixel(tb, ch.right - 10, ch.top), FbColor(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(ClientPixel(tb, ch.right - 10, ch.bottom - 1), FbColor(GetSysColor(COLOR_BTNHIGHLIGHT)));
    // A tick below the thumb's point at the far end.
    LRESULT tickX = SendMessageA(tb, TBM_GETTICPOS, 7, 0); // position 80
    uint32_t ink = FbColor(GetSysColor(COLOR_BTNTEXT));
    bool found = false;
    // Searches from the thumb's lower edge to the bottom of the control, so the test does not
    // depend on how long a tick is or where it starts.
    for (int y = thumb.bottom; y < 32 && !found; ++y)
        found = ClientPixel(tb, static_cast<int>(tickX), y) == ink;
    EXPECT_TRUE(found);
}

} // namespace
