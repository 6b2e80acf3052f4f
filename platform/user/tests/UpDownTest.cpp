// The up-down control: range and position, clicks that step a buddy
// edit's number (with wrapping, reversed ranges and separators), the
// cancelable UDN_DELTAPOS notice, alignment to the buddy and arrow keys.
#include "plat/gdi.h"
#include "plat/user.h"

#include "CommonControlsTestSupport.h"
#include "UserTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Given to the up-down controls and used to pick out their notices; the edits use 51.
constexpr int kUpDownId = 50;

// The fixture's parent window answers UDN_DELTAPOS itself, noting each proposed step and refusing
// it when cancel_ is set. Scroll codes are read from the Recorder's log after the input. Tests
// pair the control with an edit as its buddy, click or press keys, and compare the edit's text
// with the position, the steps and the codes.
class UpDownTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        parent_ = Top(0, 0, 320, 240);
        Recorder::Get().On(parent_, [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
            if (msg == WM_NOTIFY) {
                // NMHDR is the first member of NMUPDOWN, so the header can be read through this
                // pointer for other notices too. The position and step are read only once the code
                // shows that they are there.
                const NMUPDOWN* nm = reinterpret_cast<const NMUPDOWN*>(lParam);
                if (nm->hdr.code == UDN_DELTAPOS && nm->hdr.idFrom == kUpDownId) {
                    deltas_.push_back({nm->iPos, nm->iDelta});
                    *result = cancel_ ? 1 : 0;
                    // True makes Proc return *result to the control instead of calling
                    // DefWindowProcA. A nonzero result cancels the step.
                    return true;
                }
            }
            return false;
        });
    }

    // Tests that use UDS_AUTOBUDDY must call this before UpDown, because the control looks for its
    // buddy among the windows that already exist.
    HWND Edit(int x, int y, int w, int h, const char* text = "")
    {
        HWND e = CreateWindowExA(0, "Edit", text, WS_CHILD | WS_VISIBLE | WS_BORDER, x, y, w, h, parent_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(51)), nullptr, nullptr);
        EXPECT_NE(e, nullptr);
        return e;
    }

    HWND UpDown(DWORD style, int x = 200, int y = 20, int w = 16, int h = 22)
    {
        HWND ud = CreateWindowExA(0, UPDOWN_CLASS, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kUpDownId)), nullptr, nullptr);
        EXPECT_NE(ud, nullptr);
        PlatPumpMessages();
        return ud;
    }

    static std::string Text(HWND hwnd)
    {
        // Longer texts are cut to 63 characters, far more than the numbers used here.
        char buffer[64] = "";
        GetWindowTextA(hwnd, buffer, sizeof buffer);
        return buffer;
    }

    // Clicks the upper or lower arrow.
    static void Click(HWND ud, bool up)
    {
        // A client rectangle starts at 0, so right and bottom are the size. Both points lie two
        // pixels inside an edge: at height 22 the lower one is y 19 of rows 0 to 21. This suits
        // vertical controls only.
        RECT rc;
        GetClientRect(ud, &rc);
        PlatClickWindow(ud, rc.right / 2, up ? 2 : rc.bottom - 3, PLAT_BUTTON_LEFT);
        PlatPumpMessages();
    }

    // The (code, position) pairs of WM_VSCROLL (or WM_HSCROLL) from `ud`.
    std::vector<std::pair<int, int>> Codes(HWND ud, UINT msg = WM_VSCROLL)
    {
        // Positions are the signed 16-bit high word, so expected values have to be cut to short as
        // well.
        std::vector<std::pair<int, int>> out;
        for (const Received& r : Recorder::Get().Only({msg}, parent_))
            if (reinterpret_cast<HWND>(r.lParam) == ud)
                out.emplace_back(LOWORD(r.wParam), static_cast<short>(HIWORD(r.wParam)));
        return out;
    }

    HWND parent_ = nullptr;
    // The position and the proposed step of each UDN_DELTAPOS, in order of arrival.
    std::vector<std::pair<int, int>> deltas_;
    // Read at each notice, so a test can switch it on after setup.
    bool cancel_ = false;
};

TEST_F(UpDownTest, RangeAndPositionAreKeptClampedAndReported)
{
    HWND ud = UpDown(0);
    // The documented default runs from 100 down to 0.
    EXPECT_EQ(SendMessageA(ud, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));
    SendMessageA(ud, UDM_SETRANGE, 0, MAKELONG(10, -5)); // max in the low word
    int lo = 0;
    int hi = 0;
    // The 32-bit query writes through two pointers, the lower bound by wParam and the upper by
    // lParam.
    SendMessageA(ud, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
    EXPECT_EQ(lo, -5);
    EXPECT_EQ(hi, 10);
    // Setting returns the previous position, here 0; the requested 20 is clamped to the maximum of
    // 10.
    EXPECT_EQ(SendMessageA(ud, UDM_SETPOS, 0, MAKELONG(20, 0)), 0);
    EXPECT_EQ(LOWORD(SendMessageA(ud, UDM_GETPOS, 0, 0)), 10);
    EXPECT_EQ(HIWORD(SendMessageA(ud, UDM_GETPOS, 0, 0)), 0);

    SendMessageA(ud, UDM_SETRANGE32, 0, 100000);
    // 70000 does not fit in 16 bits, so this pair of messages is needed. The 10 returned is the
    // clamped position from above.
    EXPECT_EQ(SendMessageA(ud, UDM_SETPOS32, 0, 70000), 10);
    BOOL error = TRUE;
    EXPECT_EQ(SendMessageA(ud, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 70000);
    EXPECT_FALSE(error);

    // A refused base returns 0 and changes nothing, as the next call shows by returning 10 as the
    // old base.
    EXPECT_EQ(SendMessageA(ud, UDM_SETBASE, 7, 0), 0) << "only 10 and 16";
    EXPECT_EQ(SendMessageA(ud, UDM_SETBASE, 16, 0), 10);
    EXPECT_EQ(SendMessageA(ud, UDM_GETBASE, 0, 0), 16);
    UDACCEL accel[2];
    // The result counts the entries of the control's table, which may be more than the two the
    // array can take.
    EXPECT_EQ(SendMessageA(ud, UDM_GETACCEL, 2, reinterpret_cast<LPARAM>(accel)), 3);
    EXPECT_EQ(accel[0].nInc, 1u);
}

// One click on a fresh control. min and max are passed as they stand, so min may be the larger
// one; name only labels a failure.
struct ClickCase {
    const char* name;
    int min;
    int max;
    DWORD style;
    int start;
    bool up;
    const char* text; // the buddy's text after the click
    int delta;        // what UDN_DELTAPOS proposed
};

TEST_F(UpDownTest, ClicksStepTheBuddysNumberWithinTheRange)
{
    // The notice carries the step before any clamping or wrapping: at 10 of 10 it still proposes
    // 1, although the position stays or wraps to 0. In the reversed range the maximum is 0, so the
    // up arrow proposes -1 and 5 becomes 4.
    const ClickCase cases[] = {
        {"up", 0, 10, 0, 5, true, "6", 1},
        {"down", 0, 10, 0, 5, false, "4", -1},
        {"stops at the top", 0, 10, 0, 10, true, "10", 1},
        {"stops at the bottom", 0, 10, 0, 0, false, "0", -1},
        {"wraps at the top", 0, 10, UDS_WRAP, 10, true, "0", 1},
        {"wraps at the bottom", 0, 10, UDS_WRAP, 0, false, "10", -1},
        {"reversed range: up goes to the maximum", 10, 0, 0, 5, true, "4", -1},
        {"thousands", 0, 5000, 0, 999, true, "1,000", 1},
        {"no thousands", 0, 5000, UDS_NOTHOUSANDS, 999, true, "1000", 1},
        {"negative thousands", -5000, 0, 0, -999, false, "-1,000", -1},
    };
    for (const ClickCase& c : cases) {
        // Styles are given at creation, so each case gets its own pair of windows.
        HWND edit = Edit(20, 20, 80, 22);
        HWND ud = UpDown(UDS_SETBUDDYINT | c.style);
        // The order counts. The buddy comes first so that setting the position writes its text,
        // and the range comes before the position because a start of 999 would be clamped by the
        // default limit of 100.
        SendMessageA(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
        SendMessageA(ud, UDM_SETRANGE32, static_cast<WPARAM>(c.min), c.max);
        SendMessageA(ud, UDM_SETPOS32, 0, c.start);
        Recorder::Get().Clear();
        deltas_.clear();
        Click(ud, c.up);
        EXPECT_EQ(Text(edit), c.text) << c.name;
        // A single entry also shows that the short click did not repeat. ASSERT guards the
        // indexing below.
        ASSERT_EQ(deltas_.size(), 1u) << c.name;
        EXPECT_EQ(deltas_[0].first, c.start) << c.name;
        EXPECT_EQ(deltas_[0].second, c.delta) << c.name;
        auto codes = Codes(ud);
        int pos = static_cast<int>(SendMessageA(ud, UDM_GETPOS32, 0, 0));
        std::vector<std::pair<int, int>> want;
        // The position code is sent only if the position really changed; a click at a limit gives
        // the end code alone.
        if (pos != c.start)
            want.emplace_back(SB_THUMBPOSITION, static_cast<short>(pos));
        want.emplace_back(SB_ENDSCROLL, static_cast<short>(pos));
        EXPECT_EQ(codes, want) << c.name;
        EXPECT_EQ(GetFocus(), edit) << "a click puts the focus in the buddy";
        // Both are removed because the next case puts its windows in the same place, where the
        // click must reach the new control.
        DestroyWindow(ud);
        DestroyWindow(edit);
    }
}

TEST_F(UpDownTest, AnsweringTheDeltaNoticeCancelsTheStep)
{
    HWND edit = Edit(20, 20, 80, 22, "3");
    HWND ud = UpDown(UDS_SETBUDDYINT);
    SendMessageA(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    SendMessageA(ud, UDM_SETRANGE32, 0, 10);
    cancel_ = true;
    Recorder::Get().Clear();
    Click(ud, true);
    EXPECT_EQ(deltas_.size(), 1u);
    // The control's own position was never set, so the 3 can only come from the edit's text.
    EXPECT_EQ(deltas_[0].first, 3) << "the position is read from the buddy first";
    EXPECT_EQ(Text(edit), "3");
    auto codes = Codes(ud);
    // With the step refused, only the end of the scroll is reported.
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].first, SB_ENDSCROLL);
}

TEST_F(UpDownTest, PositionIsReadBackFromTheBuddysText)
{
    HWND edit = Edit(20, 20, 80, 22);
    HWND ud = UpDown(UDS_SETBUDDYINT);
    SendMessageA(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    SendMessageA(ud, UDM_SETRANGE32, 0, 5000);
    SendMessageA(ud, UDM_SETPOS32, 0, 1234);
    EXPECT_EQ(Text(edit), "1,234");
    struct ReadCase {
        const char* text;
        int pos;
        bool error;
    };
    // The order of the rows matters. The last good value, 2500, is what the three failing rows
    // report: text that is no number, an empty text, and 9999, which is above the maximum of 5000.
    const ReadCase reads[] = {
        {"42", 42, false}, {"2,500", 2500, false}, {"abc", 2500, true}, {"", 2500, true}, {"9999", 2500, true},
    };
    for (const ReadCase& r : reads) {
        SetWindowTextA(edit, r.text);
        // UDM_GETPOS returns the position in the low word and a nonzero high word if the buddy's
        // text could not be used.
        LRESULT got = SendMessageA(ud, UDM_GETPOS, 0, 0);
        EXPECT_EQ(LOWORD(got), r.pos) << r.text;
        EXPECT_EQ(HIWORD(got) != 0, r.error) << r.text;
    }
    SendMessageA(ud, UDM_SETBASE, 16, 0);
    SendMessageA(ud, UDM_SETPOS32, 0, 31);
    // Base 16 writes the number with a 0x prefix, 31 as 0x1F, and reads the same form back: 0x20
    // is 32.
    EXPECT_EQ(Text(edit), "0x1F");
    SetWindowTextA(edit, "0x20");
    EXPECT_EQ(SendMessageA(ud, UDM_GETPOS32, 0, 0), 32);
}

TEST_F(UpDownTest, AlignedControlSitsAgainstItsBuddyAndNarrowsIt)
{
    HWND edit = Edit(20, 20, 100, 22);
    // The edit just created becomes the buddy. The size of 16 by 10 is only partly kept: the width
    // stays, the height is taken from the buddy.
    HWND ud = UpDown(UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT, 0, 0, 16, 10);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(ud, UDM_GETBUDDY, 0, 0)), edit);
    RECT e;
    RECT u;
    GetWindowRect(edit, &e);
    GetWindowRect(ud, &u);
    // The buddy gives up the control's width, 100 - 16 = 84, so the pair still fills the edit's
    // old space.
    EXPECT_EQ(e.right - e.left, 84);
    EXPECT_EQ(u.left, e.right);
    EXPECT_EQ(u.top, e.top);
    EXPECT_EQ(u.bottom - u.top, 22);

    HWND left = Edit(20, 60, 100, 22);
    HWND ud2 = UpDown(UDS_ALIGNLEFT, 0, 0, 16, 10);
    SendMessageA(ud2, UDM_SETBUDDY, reinterpret_cast<WPARAM>(left), 0);
    GetWindowRect(left, &e);
    GetWindowRect(ud2, &u);
    EXPECT_EQ(u.right, e.left);
    // Aligned left, the control takes the left 16 pixels and the edit moves right, again 100
    // together.
    EXPECT_EQ(e.right - u.left, 100);
}

TEST_F(UpDownTest, ArrowKeysInTheBuddyStepThePosition)
{
    HWND edit = Edit(20, 20, 100, 22);
    HWND ud = UpDown(UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS);
    SendMessageA(ud, UDM_SETRANGE32, 0, 10);
    SendMessageA(ud, UDM_SETPOS32, 0, 4);
    // The keys go to the edit; UDS_ARROWKEYS lets the control act on them there.
    SetFocus(edit);
    Recorder::Get().Clear();
    PlatPressKey(VK_UP);
    PlatPressKey(VK_UP);
    PlatPressKey(VK_DOWN);
    PlatPumpMessages();
    // 4 goes to 5, 6 and back to 5, with one notice for each press.
    EXPECT_EQ(Text(edit), "5");
    EXPECT_EQ(deltas_.size(), 3u);
    auto codes = Codes(ud);
    // Each of the three presses sends a position code and an end code.
    ASSERT_EQ(codes.size(), 6u);
    EXPECT_EQ(codes[0], std::make_pair(static_cast<int>(SB_THUMBPOSITION), 5));
    EXPECT_EQ(codes[1].first, SB_ENDSCROLL);
    // Other keys still reach the edit.
    PlatTypeText("7");
    PlatPumpMessages();
    EXPECT_NE(Text(edit).find('7'), std::string::npos);

    // Without the style the buddy keeps its arrow keys.
    HWND plain = Edit(20, 60, 100, 22, "1");
    HWND ud2 = UpDown(UDS_SETBUDDYINT);
    SendMessageA(ud2, UDM_SETBUDDY, reinterpret_cast<WPARAM>(plain), 0);
    SendMessageA(ud2, UDM_SETRANGE32, 0, 10);
    SetFocus(plain);
    PlatPressKey(VK_UP);
    PlatPumpMessages();
    EXPECT_EQ(Text(plain), "1");
}

TEST_F(UpDownTest, HeldArrowRepeatsAndHorizontalControlSendsHScroll)
{
    // This control has no buddy, so only its own position is checked. x 25 of a width of 30 lies
    // on the right arrow.
    HWND ud = UpDown(UDS_HORZ, 200, 20, 30, 16);
    SendMessageA(ud, UDM_SETRANGE32, 0, 1000);
    SendMessageA(ud, UDM_SETPOS32, 0, 500);
    POINT right{25, 8};
    ClientToScreen(ud, &right);
    Recorder::Get().Clear();
    PlatInputMouse(PLAT_MOUSE_MOVE, 0, right.x, right.y, 0);
    PlatInputMouse(PLAT_MOUSE_DOWN, PLAT_BUTTON_LEFT, right.x, right.y, 0);
    PlatPumpMessages();
    EXPECT_EQ(SendMessageA(ud, UDM_GETPOS32, 0, 0), 501) << "right is up";
    // The press made 501; reaching 503 takes two more steps while the button is held.
    EXPECT_TRUE(PumpUntil([&] { return SendMessageA(ud, UDM_GETPOS32, 0, 0) >= 503; }));
    PlatInputMouse(PLAT_MOUSE_UP, PLAT_BUTTON_LEFT, right.x, right.y, 0);
    PlatPumpMessages();
    auto codes = Codes(ud, WM_HSCROLL);
    // At least three position codes, for 501, 502 and 503, and the end code.
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(codes.back().first, SB_ENDSCROLL);
    EXPECT_TRUE(Codes(ud, WM_VSCROLL).empty());
    int pos = static_cast<int>(SendMessageA(ud, UDM_GETPOS32, 0, 0));
    // A repeat still running after the release would change the position during this wait.
    PumpFor(150);
    EXPECT_EQ(SendMessageA(ud, UDM_GETPOS32, 0, 0), pos) << "no more steps after the release";
}

} // namespace
