// The tooltip control: tools, relayed pointer moves, the delays, callback
// texts, wrapping, subclassed tools and the drawn tip.
#include "plat/gdi.h"
#include "plat/user.h"

#include "CommonControlsTestSupport.h"
#include "DialogTemplate.h"
#include "TempFolder.h"
#include "UserTestSupport.h"
#include "WindowShot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Each test gets an owner window and a tooltip with short delays. A simulated pointer move reaches
// the owner, whose hook wraps it in a MSG and passes it on with TTM_RELAYEVENT; the tooltip then
// looks for a tool under the point and shows the tip once its delay has run out. That takes time
// and message handling, so tests wait with WaitShown or PumpFor instead of checking at once.
class TooltipTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        owner_ = Top(100, 100, 300, 200);
        tip_ = CreateWindowExA(0, TOOLTIPS_CLASS, nullptr, WS_POPUP, 0, 0, 0, 0, owner_, nullptr, nullptr, nullptr);
        ASSERT_NE(tip_, nullptr);
        made_.push_back(tip_);
        // The owner relays its mouse messages, as a window that carries a
        // tooltip does in its message loop.
        Recorder::Get().On(owner_, [this](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT*) {
            // The range takes in moves and the left, middle and right button messages, but not the
            // wheel. relay_ is read for each message, so a test can switch relaying off after
            // SetUp.
            if ((msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK) && relay_) {
                // Time and screen point stay zero; the position travels in lParam, in client
                // coordinates of the owner.
                MSG m{hwnd, msg, wParam, lParam, 0, {}};
                SendMessageA(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
            }
            // The message is only passed along, so the owner still handles it as usual.
            return false;
        });
        // Short delays so the tests run fast; the pop delay stays long.
        SendMessageA(tip_, TTM_SETDELAYTIME, TTDT_INITIAL, 20);
        SendMessageA(tip_, TTM_SETDELAYTIME, TTDT_RESHOW, 10);
        // Thirty seconds is far longer than the two seconds WaitShown allows, so a tip does not
        // pop by itself while a test looks at it. The auto-pop test sets its own short value.
        SendMessageA(tip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
    }

    // A tool is known by its window and id together; without a window the owner is taken. The
    // rectangle is in client coordinates of that window.
    BOOL AddTool(UINT_PTR id, RECT rect, const char* text, UINT flags = 0, HWND hwnd = nullptr)
    {
        TOOLINFOA ti{};
        ti.cbSize = sizeof ti;
        ti.uFlags = flags;
        ti.hwnd = hwnd ? hwnd : owner_;
        ti.uId = id;
        ti.rect = rect;
        ti.lpszText = const_cast<LPSTR>(text);
        return static_cast<BOOL>(SendMessageA(tip_, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
    }

    std::string ToolText(UINT_PTR id)
    {
        char buffer[256] = "unset";
        TOOLINFOA ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = owner_;
        ti.uId = id;
        ti.lpszText = buffer;
        if (!SendMessageA(tip_, TTM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(&ti)))
            return "<none>";
        return buffer;
    }

    bool Shown() { return IsWindowVisible(tip_) != FALSE; }
    // Pumps messages while it waits, since the delay can't end without them, and gives false if
    // the tip is still hidden after ms milliseconds.
    bool WaitShown(int ms = 2000) { return PumpUntil([this] { return Shown(); }, ms); }

    HWND owner_ = nullptr;
    HWND tip_ = nullptr;
    // Cleared by the test of the subclassed tool, so that the tip can't owe its showing to the
    // hook.
    bool relay_ = true;
};

TEST_F(TooltipTest, ToolsAreAddedFoundUpdatedMovedAndDeleted)
{
    EXPECT_EQ(SendMessageA(tip_, TTM_GETTOOLCOUNT, 0, 0), 0);
    ASSERT_TRUE(AddTool(1, RECT{0, 0, 100, 100}, "First"));
    ASSERT_TRUE(AddTool(2, RECT{100, 0, 200, 100}, "Second"));
    EXPECT_EQ(SendMessageA(tip_, TTM_GETTOOLCOUNT, 0, 0), 2);
    EXPECT_EQ(ToolText(1), "First");
    EXPECT_EQ(ToolText(2), "Second");
    EXPECT_EQ(ToolText(3), "<none>");

    // A record too small to be a tool is refused.
    TOOLINFOA bad{};
    bad.cbSize = 8;
    bad.hwnd = owner_;
    EXPECT_FALSE(SendMessageA(tip_, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&bad)));
    // A null record must be turned down just like one of the wrong size, without being read.
    EXPECT_FALSE(SendMessageA(tip_, TTM_ADDTOOL, 0, 0));

    // The window and id in this record pick out the first tool. It serves three messages in turn:
    // the new text, the new rectangle and, at the end, the deletion.
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = owner_;
    ti.uId = 1;
    ti.lpszText = const_cast<LPSTR>("Renamed");
    EXPECT_TRUE(SendMessageA(tip_, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti)));
    EXPECT_EQ(ToolText(1), "Renamed");

    ti.rect = RECT{5, 6, 7, 8};
    SendMessageA(tip_, TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&ti));
    // For TTM_GETTOOLINFO the caller supplies the buffer, and the tooltip writes the text where
    // lpszText points.
    char buffer[80] = "";
    TOOLINFOA got{};
    got.cbSize = sizeof got;
    got.hwnd = owner_;
    got.uId = 1;
    got.lpszText = buffer;
    ASSERT_TRUE(SendMessageA(tip_, TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&got)));
    EXPECT_EQ(got.rect.left, 5);
    EXPECT_EQ(got.rect.bottom, 8);
    EXPECT_STREQ(buffer, "Renamed");

    // Enumeration goes in the order of addition.
    got.lpszText = buffer;
    // The index counts from zero, so 1 is the second tool and 2 lies past the end of the two.
    ASSERT_TRUE(SendMessageA(tip_, TTM_ENUMTOOLS, 1, reinterpret_cast<LPARAM>(&got)));
    EXPECT_EQ(got.uId, 2u);
    EXPECT_FALSE(SendMessageA(tip_, TTM_ENUMTOOLS, 2, reinterpret_cast<LPARAM>(&got)));

    SendMessageA(tip_, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    EXPECT_EQ(SendMessageA(tip_, TTM_GETTOOLCOUNT, 0, 0), 1);
    EXPECT_EQ(ToolText(1), "<none>");
    EXPECT_EQ(ToolText(2), "Second");

    // Hit testing finds the tool under a point of its window.
    TTHITTESTINFOA hit{};
    hit.hwnd = owner_;
    // The point (150, 50) lies in the second tool, which spans 100 to 200. The point (50, 50)
    // below lay in the first tool as it was added, but that one has been moved and then deleted,
    // so nothing is found.
    hit.pt = POINT{150, 50};
    hit.ti.cbSize = sizeof hit.ti;
    EXPECT_TRUE(SendMessageA(tip_, TTM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    EXPECT_EQ(hit.ti.uId, 2u);
    hit.pt = POINT{50, 50};
    EXPECT_FALSE(SendMessageA(tip_, TTM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

TEST_F(TooltipTest, DelaysAreKeptAndAutomaticSetsAllThree)
{
    EXPECT_EQ(SendMessageA(tip_, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 20);
    SendMessageA(tip_, TTM_SETDELAYTIME, TTDT_AUTOMATIC, 400);
    // One value sets all three: with 400 the initial delay is 400, auto-pop ten times that, 4000,
    // and reshow a fifth, 80.
    EXPECT_EQ(SendMessageA(tip_, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 400);
    EXPECT_EQ(SendMessageA(tip_, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 4000);
    EXPECT_EQ(SendMessageA(tip_, TTM_GETDELAYTIME, TTDT_RESHOW, 0), 80);
    // -1 goes back to the defaults, which follow the double-click time.
    SendMessageA(tip_, TTM_SETDELAYTIME, TTDT_AUTOMATIC, -1);
    // Read at run time, so the expected values hold whatever double-click time is set.
    int dbl = static_cast<int>(GetDoubleClickTime());
    EXPECT_EQ(SendMessageA(tip_, TTM_GETDELAYTIME, TTDT_INITIAL, 0), dbl);
    EXPECT_EQ(SendMessageA(tip_, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), dbl * 10);
    EXPECT_EQ(SendMessageA(tip_, TTM_GETDELAYTIME, TTDT_RESHOW, 0), dbl / 5);

    // The message returns the width that was set before; -1 means there was no limit.
    EXPECT_EQ(SendMessageA(tip_, TTM_SETMAXTIPWIDTH, 0, 400), -1);
    EXPECT_EQ(SendMessageA(tip_, TTM_GETMAXTIPWIDTH, 0, 0), 400);
}

TEST_F(TooltipTest, TipShowsAfterTheDelayBelowThePointerAndHidesWhenThePointerLeaves)
{
    ASSERT_TRUE(AddTool(1, RECT{0, 0, 150, 200}, "Play"));
    Recorder::Get().Clear();
    // The pump right after the move handles what is queued but does not wait out the 20 ms, so the
    // tip must still be hidden.
    PlatMoveMouseTo(owner_, 40, 30);
    PlatPumpMessages();
    EXPECT_FALSE(Shown()) << "not before the initial delay";
    ASSERT_TRUE(WaitShown());

    RECT tipRect;
    GetWindowRect(tip_, &tipRect);
    POINT pointer{40, 30};
    // GetWindowRect gives screen coordinates, so the client point has to be converted before the
    // two are compared.
    ClientToScreen(owner_, &pointer);
    EXPECT_GE(tipRect.top, pointer.y) << "below the pointer";
    EXPECT_LE(tipRect.left, pointer.x + 2);
    EXPECT_GT(tipRect.right - tipRect.left, 10);
    EXPECT_NE(GetWindowLongA(tip_, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_NE(GetActiveWindow(), tip_) << "showing never activates";
    // With a null record the message just tells whether there is a current tool.
    EXPECT_TRUE(SendMessageA(tip_, TTM_GETCURRENTTOOL, 0, 0));

    // Moving within the tool keeps the tip; leaving it hides the tip.
    PlatMoveMouseTo(owner_, 60, 40);
    PlatPumpMessages();
    EXPECT_TRUE(Shown());
    // 250 is past the tool's right edge at 150 but still inside the 300 wide owner, so the move is
    // delivered and relayed; that is how the tooltip learns that the pointer has left.
    PlatMoveMouseTo(owner_, 250, 40);
    PlatPumpMessages();
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(SendMessageA(tip_, TTM_GETCURRENTTOOL, 0, 0));
}

TEST_F(TooltipTest, NoticesTellTheOwnerWhenTheTipShowsAndPops)
{
    // The tool has a fixed text, so no request for a text mixes with the two notices expected
    // below.
    ASSERT_TRUE(AddTool(7, RECT{0, 0, 150, 200}, "Stop"));
    std::vector<std::pair<UINT, UINT_PTR>> notices;
    // This hook relays the mouse messages itself, as the one from SetUp does, because the tip
    // needs them in order to show at all.
    Recorder::Get().On(owner_, [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT*) {
        if (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK) {
            MSG m{hwnd, msg, wParam, lParam, 0, {}};
            SendMessageA(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
        }
        if (msg == WM_NOTIFY) {
            const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
            EXPECT_EQ(hdr->hwndFrom, tip_);
            notices.emplace_back(hdr->code, hdr->idFrom);
        }
        return false;
    });
    PlatMoveMouseTo(owner_, 40, 30);
    ASSERT_TRUE(WaitShown());
    // Leaving the tool is what triggers TTN_POP. Both notices must carry the tool's id 7 in
    // idFrom, not an id of the tooltip window.
    PlatMoveMouseTo(owner_, 250, 30);
    PlatPumpMessages();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0], std::make_pair(static_cast<UINT>(TTN_SHOW), UINT_PTR{7}));
    EXPECT_EQ(notices[1], std::make_pair(static_cast<UINT>(TTN_POP), UINT_PTR{7}));
}

TEST_F(TooltipTest, AClickHidesTheTipUntilThePointerGoesToAnotherTool)
{
    ASSERT_TRUE(AddTool(1, RECT{0, 0, 100, 200}, "Left"));
    ASSERT_TRUE(AddTool(2, RECT{100, 0, 200, 200}, "Right"));
    PlatMoveMouseTo(owner_, 40, 30);
    ASSERT_TRUE(WaitShown());
    // The button messages fall in the range the hook relays, and that is how the tooltip hears of
    // the click.
    PlatClickWindow(owner_, 40, 30, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    EXPECT_FALSE(Shown());
    // Resting and moving within the same tool brings nothing back.
    PlatMoveMouseTo(owner_, 45, 35);
    // 80 ms is four times the initial delay and eight times the reshow delay, so a tip that was
    // going to return would be visible by now.
    PumpFor(80);
    EXPECT_FALSE(Shown());
    // Another tool shows again, with its own text.
    PlatMoveMouseTo(owner_, 150, 35);
    ASSERT_TRUE(WaitShown());
    char buffer[80] = "";
    // No window or id is filled in here: the tooltip itself says which tool is current and writes
    // its text to the buffer.
    TOOLINFOA cur{};
    cur.cbSize = sizeof cur;
    cur.lpszText = buffer;
    ASSERT_TRUE(SendMessageA(tip_, TTM_GETCURRENTTOOL, 0, reinterpret_cast<LPARAM>(&cur)));
    EXPECT_EQ(cur.uId, 2u);
    EXPECT_STREQ(buffer, "Right");
}

TEST_F(TooltipTest, DeactivatedTooltipShowsNothingUntilActivatedAgain)
{
    ASSERT_TRUE(AddTool(1, RECT{0, 0, 150, 200}, "Pause"));
    PlatMoveMouseTo(owner_, 40, 30);
    ASSERT_TRUE(WaitShown());
    // The tip has to vanish within the message itself; nothing is pumped before the check.
    SendMessageA(tip_, TTM_ACTIVATE, FALSE, 0);
    EXPECT_FALSE(Shown());
    PlatMoveMouseTo(owner_, 50, 30);
    // The move on the tool is relayed as before, and the wait outlasts both delays, so only the
    // inactive state can keep the tip away.
    PumpFor(80);
    EXPECT_FALSE(Shown());
    SendMessageA(tip_, TTM_ACTIVATE, TRUE, 0);
    // The pointer is moved again after the activation, so the tooltip gets a fresh event to start
    // its delay from.
    PlatMoveMouseTo(owner_, 55, 30);
    EXPECT_TRUE(WaitShown());
}

TEST_F(TooltipTest, TipPopsAfterTheAutoPopDelay)
{
    // Must come before the tip shows, so that this showing runs with 150 ms instead of the 30
    // seconds from SetUp.
    SendMessageA(tip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, 150);
    ASSERT_TRUE(AddTool(1, RECT{0, 0, 150, 200}, "Record"));
    PlatMoveMouseTo(owner_, 40, 30);
    ASSERT_TRUE(WaitShown());
    EXPECT_TRUE(PumpUntil([this] { return !Shown(); }));
    // And it stays away while the pointer rests on the same tool.
    PlatMoveMouseTo(owner_, 41, 30);
    // 60 ms is longer than both the initial and the reshow delay, so a restart caused by the small
    // move would be noticed.
    PumpFor(60);
    EXPECT_FALSE(Shown());
}

TEST_F(TooltipTest, UpdatingTheTextOfTheShownToolResizesTheTip)
{
    ASSERT_TRUE(AddTool(1, RECT{0, 0, 150, 200}, "Go"));
    PlatMoveMouseTo(owner_, 40, 30);
    ASSERT_TRUE(WaitShown());
    RECT before;
    GetWindowRect(tip_, &before);
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = owner_;
    ti.uId = 1;
    ti.lpszText = const_cast<LPSTR>("A much longer text than before");
    // The new size is read right after this call without pumping, so the tooltip must measure and
    // resize while it handles the message.
    SendMessageA(tip_, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
    RECT after;
    GetWindowRect(tip_, &after);
    EXPECT_TRUE(Shown());
    EXPECT_GT(after.right - after.left, before.right - before.left + 40);
}

TEST_F(TooltipTest, CallbackTextIsAskedEachTimeAndKeptWithSetItem)
{
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = owner_;
    ti.uId = 5;
    ti.rect = RECT{0, 0, 150, 200};
    // This is a marker value, not a pointer to a string. It tells the tooltip to ask the owner
    // with TTN_GETDISPINFO when it needs the text.
    ti.lpszText = LPSTR_TEXTCALLBACK;
    ti.lParam = 1234;
    ASSERT_TRUE(SendMessageA(tip_, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));

    int asked = 0;
    bool keep = false;
    Recorder::Get().On(owner_, [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT*) {
        if (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK) {
            MSG m{hwnd, msg, wParam, lParam, 0, {}};
            SendMessageA(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
        }
        if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TTN_GETDISPINFO) {
            // The answer is written into the notice record itself: szText is its built-in buffer
            // and lpszText points there. The counter goes into the text, so a stored text shows
            // which request it came from.
            auto* di = reinterpret_cast<NMTTDISPINFOA*>(lParam);
            EXPECT_EQ(di->hdr.idFrom, 5u);
            EXPECT_EQ(di->lParam, 1234);
            ++asked;
            std::snprintf(di->szText, sizeof di->szText, "asked %d", asked);
            di->lpszText = di->szText;
            // Without this flag the text serves a single showing and the tool stays a callback
            // tool.
            if (keep)
                di->uFlags |= TTF_DI_SETITEM;
        }
        return false;
    });
    PlatMoveMouseTo(owner_, 40, 30);
    ASSERT_TRUE(WaitShown());
    EXPECT_EQ(asked, 1);
    PlatMoveMouseTo(owner_, 250, 30);
    PlatPumpMessages();
    // The first showing asked once and stored nothing. From here on the hook sets the flag, so the
    // second showing asks again and keeps "asked 2", and the third finds that text and leaves the
    // counter at 2.
    keep = true;
    PlatMoveMouseTo(owner_, 40, 30);
    ASSERT_TRUE(WaitShown());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(ToolText(5), "asked 2") << "TTF_DI_SETITEM stores the text";
    PlatMoveMouseTo(owner_, 250, 30);
    PlatPumpMessages();
    PlatMoveMouseTo(owner_, 40, 30);
    ASSERT_TRUE(WaitShown());
    EXPECT_EQ(asked, 2) << "a stored text is not asked for again";
}

TEST_F(TooltipTest, MaxTipWidthWrapsLongTextIntoSeveralLines)
{
    const char* text = "Records from the selected input line into the output file";
    ASSERT_TRUE(AddTool(1, RECT{0, 0, 150, 200}, text));
    PlatMoveMouseTo(owner_, 40, 30);
    ASSERT_TRUE(WaitShown());
    RECT single;
    GetWindowRect(tip_, &single);
    // The tip is hidden before the limit is set, so the next showing lays the text out anew. The
    // rectangle taken above serves as the height of a single line.
    PlatMoveMouseTo(owner_, 250, 30);
    PlatPumpMessages();

    SendMessageA(tip_, TTM_SETMAXTIPWIDTH, 0, 120);
    PlatMoveMouseTo(owner_, 40, 30);
    ASSERT_TRUE(WaitShown());
    RECT wrapped;
    GetWindowRect(tip_, &wrapped);
    // The limit applies to the text; the extra 10 pixels leave room for the margins and frame
    // around it.
    EXPECT_LE(wrapped.right - wrapped.left, 120 + 10);
    // The margins are there once however many lines there are, so twice the single height is too
    // much to ask. If one line gave 18 pixels, the wrapped tip would need at least 28.
    EXPECT_GE(wrapped.bottom - wrapped.top, 2 * (single.bottom - single.top) - 8) << "several lines";
}

TEST_F(TooltipTest, SubclassedToolShowsWithoutRelayingAndLetsGoOfTheWindow)
{
    // With relaying off, the tooltip can hear of the pointer solely through the button's own
    // window procedure.
    relay_ = false;
    HWND button = Child(owner_, 10, 20, 20, 80, 30);
    // Saved before the tool is added, to prove first that the procedure is replaced and later that
    // exactly this one is put back.
    WNDPROC before = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(button, GWLP_WNDPROC));
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    // TTF_IDISHWND makes uId a window handle and the whole window the tool, so no rectangle is
    // set. TTF_SUBCLASS has the tooltip hook that window's procedure.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = owner_;
    ti.uId = reinterpret_cast<UINT_PTR>(button);
    ti.lpszText = const_cast<LPSTR>("Subclassed");
    ASSERT_TRUE(SendMessageA(tip_, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
    EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(button, GWLP_WNDPROC)), before);

    PlatMoveMouseTo(button, 10, 10);
    ASSERT_TRUE(WaitShown());
    // The window still gets its own messages.
    EXPECT_GT(Recorder::Get().Count(WM_MOUSEMOVE, button), 0);

    // Deleting the tool while its tip is visible must hide the tip and restore the procedure at
    // once; nothing is pumped in between.
    SendMessageA(tip_, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    EXPECT_FALSE(Shown());
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(button, GWLP_WNDPROC)), before);
}

TEST_F(TooltipTest, SubclassedWindowDestroyedBeforeTheTooltipIsForgotten)
{
    HWND button = Child(owner_, 10, 20, 20, 80, 30);
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = owner_;
    ti.uId = reinterpret_cast<UINT_PTR>(button);
    ti.lpszText = const_cast<LPSTR>("Gone");
    ASSERT_TRUE(SendMessageA(tip_, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
    // The window goes while the tooltip still has it as a subclassed tool, so the tooltip must
    // drop what it noted about it, the saved procedure included.
    DestroyWindow(button);
    // A new window may take the old handle's place in the table; the
    // tooltip's end must not touch it.
    HWND other = Child(owner_, 11, 20, 20, 80, 30);
    WNDPROC proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(other, GWLP_WNDPROC));
    // If the tooltip still held the old handle, restoring a procedure here could hit the new
    // window; the comparison after it would then fail.
    DestroyWindow(tip_);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(other, GWLP_WNDPROC)), proc);
}

TEST_F(TooltipTest, TipIsDrawnOnTheInfoColourInABlackFrame)
{
    ASSERT_TRUE(AddTool(1, RECT{0, 0, 150, 200}, "Step Forward"));
    PlatMoveMouseTo(owner_, 40, 30);
    ASSERT_TRUE(WaitShown());
    UpdateWindow(tip_);
    PlatPumpMessages();
    RECT rc;
    GetClientRect(tip_, &rc);
    EXPECT_EQ(ClientPixel(tip_, 0, 0), 0u);
    // The right and bottom of a client rectangle lie just outside it, so the last pixel is one
    // less in each direction. With (0, 0) this checks two opposite corners, and (1, 1) is the
    // first pixel inside the frame.
    EXPECT_EQ(ClientPixel(tip_, rc.right - 1, rc.bottom - 1), 0u);
    EXPECT_EQ(ClientPixel(tip_, 1, 1), FbColor(GetSysColor(COLOR_INFOBK)));
    // Some text in the info text colour.
    uint32_t ink = FbColor(GetSysColor(COLOR_INFOTEXT));
    int inked = 0;
    for (int y = 0; y < rc.bottom; ++y)
        for (int x = 0; x < rc.right; ++x)
            if (ClientPixel(tip_, x, y) == ink)
                ++inked;
    // A loose lower limit, so that the test doesn't depend on the exact shape of the letters.
    EXPECT_GT(inked, 20);

    TempFolder temp("zktooltip");
    std::string path = SaveWindowShotFile(tip_, temp, "tooltip.png", "ZK_TOOLTIP_PNG");
    ASSERT_FALSE(path.empty());
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}

// A dialog template (DLGTEMPLATEEX) with items, written in memory.

// The common controls made by the dialog manager from a template, as the
// program's resources make them, with a tip over the trackbar.
TEST_F(TooltipTest, DialogOfTheCommonControlsWithAShownTip)
{
    DialogTemplate t(220, 130, "Recording");
    // The order of the items matters: UDS_AUTOBUDDY takes the window just before the up-down
    // control as its buddy, so the edit has to come directly ahead of it. An item put between them
    // would become the buddy instead.
    t.Item(WC_TABCONTROL, "", 100, WS_CLIPSIBLINGS, 7, 7, 206, 58)
        .Item(TRACKBAR_CLASS, "", 101, TBS_AUTOTICKS | WS_TABSTOP, 7, 72, 150, 18)
        .Item("Edit", "", 102, WS_BORDER | WS_TABSTOP, 7, 96, 40, 12)
        .Item(UPDOWN_CLASS, "", 103, UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS, 0, 0, 10, 12)
        .Item("Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 163, 110, 50, 14);
    HWND dlg = CreateDialogIndirectParamA(nullptr, t.get(), owner_, nullptr, 0);
    ASSERT_NE(dlg, nullptr);
    made_.push_back(dlg);
    HWND tab = GetDlgItem(dlg, 100);
    HWND track = GetDlgItem(dlg, 101);
    HWND edit = GetDlgItem(dlg, 102);
    HWND spin = GetDlgItem(dlg, 103);
    char cls[64] = "";
    GetClassNameA(track, cls, sizeof cls);
    EXPECT_STREQ(cls, TRACKBAR_CLASS);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(spin, UDM_GETBUDDY, 0, 0)), edit);

    // Index 9 is past the end each time, so the tabs are appended and keep the order of the list.
    for (const char* name : {"Input", "Output", "Files"}) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPSTR>(name);
        SendMessageA(tab, TCM_INSERTITEM, 9, reinterpret_cast<LPARAM>(&item));
    }
    SendMessageA(tab, TCM_SETCURSEL, 1, 0);
    SendMessageA(track, TBM_SETTICFREQ, 10, 0);
    // No range is set on the trackbar, so the position has to fit the default of 0 to 100.
    SendMessageA(track, TBM_SETPOS, TRUE, 65);
    // The range must come before the position: 1500 is outside the default range of an up-down
    // control and would be cut to its limit.
    SendMessageA(spin, UDM_SETRANGE32, 0, 2000);
    SendMessageA(spin, UDM_SETPOS32, 0, 1500);
    char text[16] = "";
    GetWindowTextA(edit, text, sizeof text);
    // UDS_SETBUDDYINT makes the up-down control write its position into the edit. The comma is
    // there because the template leaves out UDS_NOTHOUSANDS.
    EXPECT_STREQ(text, "1,500");

    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = dlg;
    ti.uId = reinterpret_cast<UINT_PTR>(track);
    ti.lpszText = const_cast<LPSTR>("Recording volume");
    HWND tip = CreateWindowExA(0, TOOLTIPS_CLASS, nullptr, 0, 0, 0, 0, 0, dlg, nullptr, nullptr, nullptr);
    ASSERT_NE(tip, nullptr);
    // This tooltip is not the one from SetUp and has none of its short delays, so the initial one
    // is set here.
    SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 10);
    ASSERT_TRUE(SendMessageA(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
    RECT tr;
    GetClientRect(track, &tr);
    PlatMoveMouseTo(track, tr.right / 2, tr.bottom / 2);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }));
    // Both windows are painted before the pixel check and before the pictures are saved.
    UpdateWindow(dlg);
    UpdateWindow(tip);
    PlatPumpMessages();

    // The tip lies over the dialog, below the pointer.
    RECT tipRect;
    RECT dlgRect;
    GetWindowRect(tip, &tipRect);
    GetWindowRect(dlg, &dlgRect);
    RECT overlap;
    EXPECT_TRUE(IntersectRect(&overlap, &tipRect, &dlgRect));
    // Created without WS_POPUP, it is a bare popup all the same: no caption
    // takes its client area, and the tip is painted there.
    RECT client;
    GetClientRect(tip, &client);
    // Equal sizes mean that no part of the window is taken by a caption or border; the tip's black
    // frame is drawn inside the client area.
    EXPECT_EQ(client.right, tipRect.right - tipRect.left);
    EXPECT_EQ(client.bottom, tipRect.bottom - tipRect.top);
    EXPECT_EQ(ClientPixel(tip, 1, 1), FbColor(GetSysColor(COLOR_INFOBK)));

    TempFolder temp("zkcommonctl");
    // If the variable is set, the two pictures are written under its prefix and stay there after
    // the test; otherwise they go to the temporary folder.
    const char* keep = std::getenv("ZK_COMMONCTL_PNG"); // a path prefix to keep the pictures
    std::string dlgPath = keep ? std::string(keep) + "-dialog.png" : temp.File("dialog.png");
    std::string tipPath = keep ? std::string(keep) + "-tip.png" : temp.File("tip.png");
    ASSERT_TRUE(PlatSaveWindowPng(dlg, dlgPath.c_str()));
    ASSERT_TRUE(PlatSaveWindowPng(tip, tipPath.c_str()));
    EXPECT_GT(std::filesystem::file_size(dlgPath), 0u);
    // The dialog owns the tooltip, so destroying it takes the tip down as well.
    DestroyWindow(dlg);
}

} // namespace
