// The combo box: sorted items and item data, search, the drop-down list
// chosen from by mouse and keys with the notices in order, the text field
// of a drop-down combo, owner-drawn items, colours and the classic look.
#include "plat/gdi.h"
#include "plat/user.h"
#include "plat/user/clipboard.h"
#include "plat/user/combobox.h"
#include "plat/user/controls.h"
#include "plat/user/edit.h"

#include "UserTestSupport.h"
#include "ListTexts.h"
#include "TempFolder.h"
#include "WindowShot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Control id of the combos made by Combo(). Notices() filters on it, so other children of the
// parent use different ids: 8, 9 and 99.
constexpr int kId = 7;

// Fixture with a popup parent whose messages are recorded and a small sibling child that can take
// clicks or the focus away. Tests create a combo under the parent, drive it by messages or
// simulated input, pump, and then compare its state with the notices the parent received.
class ComboBoxTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        parent_ = CreateWindowExA(0, kTestClass, "parent", WS_POPUP | WS_VISIBLE, 40, 40, 320, 240, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(parent_, nullptr);
        // Placed at 200,200, clear of a combo at 10,10 that is 150 wide and drops to 130, so that
        // a click on it really falls outside the open list.
        other_ = CreateWindowExA(0, kTestClass, "other", WS_CHILD | WS_VISIBLE, 200, 200, 20, 20, parent_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(99)), nullptr, nullptr);
        PlatPumpMessages();
    }
    void TearDown() override
    {
        // Destroying the parent takes the combos and other_ with it. The check covers a SetUp that
        // failed before the parent existed.
        if (IsWindow(parent_))
            DestroyWindow(parent_);
        UserTest::TearDown();
    }

    // Creates a combo at 10,10 in the parent. Except for a simple combo, `h` is the height with
    // the list dropped, not that of the closed control. Messages are pumped so that work left over
    // from creation does not mix with what a test does next. The handle is checked with EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    HWND Combo(DWORD style, int h = 120, int w = 150)
    {
        HWND hwnd = CreateWindowExA(0, WC_COMBOBOXA, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, 10, w, h,
                                    parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kId)), nullptr, nullptr);
        EXPECT_NE(hwnd, nullptr);
        PlatPumpMessages();
        return hwnd;
    }

    // Returns the index at which the item landed, which for a sorted combo depends on the items
    // already there.
    static LRESULT Add(HWND cb, const char* text)
    {
        return SendMessageA(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }

    static void AddAll(HWND cb, std::initializer_list<const char*> texts)
    {
        for (const char* t : texts)
            Add(cb, t);
    }

    static std::string Text(HWND hwnd)
    {
        char buf[256] = {};
        GetWindowTextA(hwnd, buf, sizeof buf);
        return buf;
    }

    // Unpacks the start from the low word and the end from the high word. A combo without a text
    // field answers CB_ERR, which would unpack to 65535 and 65535, so this is for combos with a
    // field.
    static std::pair<int, int> EditSel(HWND cb)
    {
        LRESULT r = SendMessageA(cb, CB_GETEDITSEL, 0, 0);
        return {LOWORD(r), HIWORD(r)};
    }

    // The notices the combo sent its parent, focus notices left out
    // unless asked for.
    std::vector<WORD> Notices(HWND from, bool focus = false)
    {
        std::vector<WORD> codes;
        // WM_COMMAND carries the notice in the high word of wParam, the control id in the low word
        // and the control's window in lParam. Both id and window must match, so a notice that
        // named the inner edit or the list as its sender would be left out and fail the
        // comparison.
        for (const Received& r : Recorder::Get().Only({WM_COMMAND}, parent_)) {
            WORD code = HIWORD(r.wParam);
            if (reinterpret_cast<HWND>(r.lParam) != from || LOWORD(r.wParam) != kId)
                continue;
            if (!focus && (code == CBN_SETFOCUS || code == CBN_KILLFOCUS))
                continue;
            codes.push_back(code);
        }
        return codes;
    }

    // The open list: the visible popup of the list class.
    static HWND OpenList()
    {
        HWND found = nullptr;
        // Only top-level windows of this thread are visited, so the child list of a simple combo
        // is not found here. Returning FALSE ends the walk at the first match; with no open list
        // the result stays null. The lambda captures nothing because it must convert to a plain
        // callback, hence the result passed through the parameter.
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND h, LPARAM out) -> BOOL {
                char cls[32] = {};
                GetClassNameA(h, cls, sizeof cls);
                if (std::string(cls) == "ComboLBox" && IsWindowVisible(h)) {
                    *reinterpret_cast<HWND*>(out) = h;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }

    // The centre of item `i` of the open list.
    static POINT ItemPoint(HWND cb, int i)
    {
        // The 1 skips the list's top frame line. With items 16 high, item 2 gives y = 1 + 32 + 8 =
        // 41. The scroll position is not counted, so the point is right only while item 0 is the
        // top row.
        int h = static_cast<int>(SendMessageA(cb, CB_GETITEMHEIGHT, 0, 0));
        return POINT{20, 1 + i * h + h / 2};
    }

    // Sends the key to whatever has the focus, so a test sets the focus first, and pumps so that
    // the results can be checked on return.
    static void Key(UINT vk)
    {
        PlatPressKey(vk);
        PlatPumpMessages();
    }

    // Alt is down just for the press and is up again before the messages are pumped, so later keys
    // are not taken as Alt combinations.
    static void AltKey(UINT vk)
    {
        PlatSetKeyState(VK_MENU, TRUE);
        PlatPressKey(vk);
        PlatSetKeyState(VK_MENU, FALSE);
        PlatPumpMessages();
    }

    // Reads one pixel of what the window has drawn, in client coordinates. The surface covers the
    // whole window, so the client origin is added first; a pixel is 4 bytes, stored blue, green,
    // red. CLR_INVALID means that there is no surface. The coordinates are not range-checked and
    // must lie inside the window.
    static COLORREF Pixel(HWND hwnd, int x, int y)
    {
        PlatWindowSurface s{};
        if (!PlatGetWindowSurface(hwnd, &s))
            return CLR_INVALID;
        const BYTE* p = s.bits + (s.client.y + y) * s.stride + (s.client.x + x) * 4;
        return RGB(p[2], p[1], p[0]);
    }

    HWND parent_ = nullptr;
    HWND other_ = nullptr;
};

TEST_F(ComboBoxTest, SortedInsertionIgnoresCaseAndItemDataIsPointerWide)
{
    HWND cb = Combo(CBS_DROPDOWNLIST | CBS_SORT);
    // The results are the indices at the time of adding. "Apple" goes before "pear", "banana"
    // between them, and the second "apple" follows "Apple" at 1, which leaves four items ahead of
    // "Zucchini".
    EXPECT_EQ(Add(cb, "pear"), 0);
    EXPECT_EQ(Add(cb, "Apple"), 0);
    EXPECT_EQ(Add(cb, "banana"), 1);
    EXPECT_EQ(Add(cb, "apple"), 1); // after its equal
    EXPECT_EQ(Add(cb, "Zucchini"), 4);
    // Insertion keeps the place asked for, even when sorted.
    EXPECT_EQ(SendMessageA(cb, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("zz")), 1);
    EXPECT_EQ(SendMessageA(cb, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("end")), 6);
    // There are 7 items by now, so position 9 lies beyond the end and nothing is inserted.
    EXPECT_EQ(SendMessageA(cb, CB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("far")), CB_ERR);
    std::vector<std::string> got;
    for (int i = 0; i < SendMessageA(cb, CB_GETCOUNT, 0, 0); ++i)
        got.push_back(ComboBoxText(cb, i));
    EXPECT_EQ(got, (std::vector<std::string>{"Apple", "zz", "apple", "banana", "pear", "Zucchini", "end"}));

    static int anchor;
    // Bit 40 is set so that the value cannot fit in 32 bits; storing the data in anything narrower
    // than a pointer would lose it. The result is only compared and not used as an address.
    ULONG_PTR big = reinterpret_cast<ULONG_PTR>(&anchor) | (ULONG_PTR{1} << 40);
    EXPECT_EQ(SendMessageA(cb, CB_SETITEMDATA, 3, static_cast<LPARAM>(big)), CB_OKAY);
    EXPECT_EQ(static_cast<ULONG_PTR>(SendMessageA(cb, CB_GETITEMDATA, 3, 0)), big);
    // Seven items have indices 0 to 6, so 7 is the first one past the end.
    EXPECT_EQ(SendMessageA(cb, CB_SETITEMDATA, 7, 1), CB_ERR);

    // The selection follows its item through insertions and removals.
    EXPECT_EQ(SendMessageA(cb, CB_SETCURSEL, 4, 0), 4);
    Add(cb, "aardvark");
    // "aardvark" lands at the front and pushes "pear" from 4 to 5. Deleting it moves the selection
    // back to 4, and the wide item data is at 3 again, so data and selection both travel with
    // their items.
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 5);
    EXPECT_EQ(Text(cb), "pear");
    EXPECT_EQ(SendMessageA(cb, CB_DELETESTRING, 0, 0), 7);
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 4);
    EXPECT_EQ(static_cast<ULONG_PTR>(SendMessageA(cb, CB_GETITEMDATA, 3, 0)), big);
    // Deleting the selected item itself leaves no selection, rather than passing it to a
    // neighbour. The result is the number of items left.
    EXPECT_EQ(SendMessageA(cb, CB_DELETESTRING, 4, 0), 6);
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(Text(cb), "");

    // Six items remain, so 6 is just past the end. As a WPARAM, -1 becomes a huge unsigned value,
    // and these messages must refuse it instead of reading it as the field or the last item.
    for (int bad : {-1, 6, 100}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(SendMessageA(cb, CB_GETLBTEXTLEN, static_cast<WPARAM>(bad), 0), CB_ERR);
        EXPECT_EQ(SendMessageA(cb, CB_GETITEMDATA, static_cast<WPARAM>(bad), 0), CB_ERR);
        EXPECT_EQ(SendMessageA(cb, CB_DELETESTRING, static_cast<WPARAM>(bad), 0), CB_ERR);
    }
    // Something is selected first so that the reset has a selection to clear.
    SendMessageA(cb, CB_SETCURSEL, 1, 0);
    SendMessageA(cb, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(cb, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), CB_ERR);
    // Programmatic changes tell the parent nothing.
    EXPECT_TRUE(Notices(cb).empty());
}

// WS_VSCROLL asks for a scroll bar in the open list, never on the closed
// combo: its field and button fill the whole window.
TEST_F(ComboBoxTest, ScrollBarStylesLeaveTheClosedComboWhole)
{
    HWND combo = Combo(CBS_DROPDOWNLIST | WS_VSCROLL | WS_HSCROLL);
    // The scroll bar styles are taken off the combo's own window. Had they stayed, the bars would
    // take space from the client area and the sizes compared below would differ.
    EXPECT_EQ(GetWindowLongA(combo, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
    RECT window, client;
    GetWindowRect(combo, &window);
    GetClientRect(combo, &client);
    EXPECT_EQ(client.right, window.right - window.left);
    EXPECT_EQ(client.bottom, window.bottom - window.top);
}

TEST_F(ComboBoxTest, FindAndSelectStringSearchFromAfterTheStartAndWrap)
{
    HWND cb = Combo(CBS_DROPDOWN);
    AddAll(cb, {"alpha", "Beta", "alphabet", "gamma", "ALPHA"});
    // `start` is the item before the first one searched, so -1 begins at the top, and 99 is
    // treated the same way. The search runs to the end, wraps, and reaches `start` last. With the
    // items above, "ALP" from 2 passes "gamma" and finds "ALPHA" at 4, while "alp" from 4 wraps to
    // 0. CB_FINDSTRING takes a prefix and CB_FINDSTRINGEXACT a whole item, both without regard to
    // case.
    struct Case {
        UINT msg;
        int start;
        const char* text;
        LRESULT want;
    } cases[] = {
        {CB_FINDSTRING, -1, "alp", 0},       {CB_FINDSTRING, 0, "alp", 2},
        {CB_FINDSTRING, 2, "ALP", 4},        {CB_FINDSTRING, 4, "alp", 0}, // wraps round
        {CB_FINDSTRING, -1, "beta", 1},      {CB_FINDSTRING, -1, "delta", CB_ERR},
        {CB_FINDSTRING, 99, "gam", 3},       {CB_FINDSTRINGEXACT, -1, "Alpha", 0},
        {CB_FINDSTRINGEXACT, 0, "alpha", 4}, {CB_FINDSTRINGEXACT, -1, "alphab", CB_ERR},
        {CB_FINDSTRINGEXACT, 3, "gamma", 3}, // the start item is searched last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.start));
        EXPECT_EQ(SendMessageA(cb, c.msg, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)), c.want);
    }

    // The prefix "gam" is enough to select. A failed search returns CB_ERR and leaves the
    // selection alone, unlike a bad index given to CB_SETCURSEL, which clears it.
    EXPECT_EQ(SendMessageA(cb, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("gam")), 3);
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(Text(cb), "gamma"); // the field shows the whole item
    EXPECT_EQ(SendMessageA(cb, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("zeta")), CB_ERR);
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 3); // kept

    // An index outside the list clears the selection and the field.
    EXPECT_EQ(SendMessageA(cb, CB_SETCURSEL, 10, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(Text(cb), "");
    EXPECT_TRUE(Notices(cb).empty());
}

TEST_F(ComboBoxTest, MouseChoiceInTheOpenListSendsNoticesInOrder)
{
    HWND cb = Combo(CBS_DROPDOWNLIST);
    AddAll(cb, {"one", "two", "three", "four"});
    SendMessageA(cb, CB_SETCURSEL, 0, 0);
    Recorder::Get().Clear();

    // The point 40,8 is on the field, well left of the button: a drop-down list opens from a click
    // anywhere on it.
    PlatClickWindow(cb, 40, 8, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    EXPECT_EQ(GetFocus(), cb);
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    EXPECT_EQ(Notices(cb), (std::vector<WORD>{CBN_DROPDOWN}));
    HWND list = OpenList();
    ASSERT_NE(list, nullptr);
    // The list opens right under the combo, as wide as it, with all four
    // items, and does not take the activation.
    RECT combo, popup;
    GetWindowRect(cb, &combo);
    GetWindowRect(list, &popup);
    EXPECT_EQ(popup.left, combo.left);
    EXPECT_EQ(popup.top, combo.bottom);
    EXPECT_EQ(popup.right - popup.left, combo.right - combo.left);
    // Four rows and a one-pixel frame line above and below. The 120 given at creation is a limit
    // here, not the size, because the list shrinks to its items.
    EXPECT_EQ(popup.bottom - popup.top, 4 * SendMessageA(cb, CB_GETITEMHEIGHT, 0, 0) + 2);
    EXPECT_EQ(GetActiveWindow(), parent_);

    POINT third = ItemPoint(cb, 2);
    PlatMoveMouseTo(list, third.x, third.y);
    PlatPumpMessages();
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 0); // hovering chooses nothing
    PlatClickWindow(list, third.x, third.y, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Text(cb), "three");
    // The notices add up since the Clear, so the CBN_DROPDOWN checked before is still first. After
    // a mouse choice CBN_SELCHANGE comes last, when the list has already closed; a parent that
    // reads the selection in CBN_CLOSEUP runs before the change is announced.
    EXPECT_EQ(Notices(cb), (std::vector<WORD>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
    EXPECT_EQ(GetCapture(), nullptr);

    // Choosing the item already chosen changes nothing.
    Recorder::Get().Clear();
    PlatClickWindow(cb, 40, 8, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    // CBN_SELENDOK says that a choice was accepted, CBN_SELCHANGE that it differs from the old
    // one, so only the first is sent here.
    PlatClickWindow(OpenList(), third.x, third.y, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    EXPECT_EQ(Notices(cb), (std::vector<WORD>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}));
}

TEST_F(ComboBoxTest, ClickOutsideEscapeAndFocusLossCancelTheOpenList)
{
    HWND cb = Combo(CBS_DROPDOWNLIST);
    AddAll(cb, {"one", "two", "three"});
    SendMessageA(cb, CB_SETCURSEL, 1, 0);
    // One row for each way of dismissing the list. The actions are captureless lambdas stored as
    // function pointers, so the windows they need come in as arguments.
    struct Case {
        const char* name;
        void (*close)(HWND cb, HWND other);
        bool focusKept;
    } cases[] = {
        {"click outside", [](HWND, HWND other) { PlatClickWindow(other, 5, 5, PLAT_BUTTON_LEFT); }, true},
        {"escape", [](HWND, HWND) { PlatPressKey(VK_ESCAPE); }, true},
        {"focus elsewhere", [](HWND, HWND other) { SetFocus(other); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The focus is set before the recorder is cleared, so that CBN_SETFOCUS stays out of the
        // comparison. It has to be set in every round because a case may move it away.
        SetFocus(cb);
        Recorder::Get().Clear();
        Key(VK_F4);
        ASSERT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), TRUE);
        // Hovering over item 2 first gives the list a highlighted row other than the selection.
        // Cancelling must drop that row and keep item 1.
        PlatMoveMouseTo(OpenList(), ItemPoint(cb, 2).x, ItemPoint(cb, 2).y);
        c.close(cb, other_);
        PlatPumpMessages();
        EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), FALSE);
        EXPECT_EQ(OpenList(), nullptr);
        EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 1);
        std::vector<WORD> want{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP};
        // The list is cancelled and closed before the combo reports that it lost the focus, so
        // CBN_KILLFOCUS comes last.
        if (!c.focusKept)
            want = {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_KILLFOCUS};
        EXPECT_EQ(Notices(cb, true), want);
        // A capture left behind would keep sending mouse input to a list that is no longer shown.
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

TEST_F(ComboBoxTest, KeysChangeTheSelectionWithoutOpeningAndF4OrAltArrowsOpen)
{
    HWND cb = Combo(CBS_DROPDOWNLIST);
    AddAll(cb, {"one", "two", "three", "four"});
    SetFocus(cb);
    Recorder::Get().Clear();

    // Nothing is selected yet, so Down goes to item 0. The change is reported as accepted and
    // changed at once, with no CBN_DROPDOWN or CBN_CLOSEUP, because the list stays shut.
    Key(VK_DOWN);
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    EXPECT_EQ(Notices(cb), (std::vector<WORD>{CBN_SELENDOK, CBN_SELCHANGE}));
    Key(VK_END);
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(Text(cb), "four");
    Key(VK_UP);
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 2);
    Key(VK_HOME);
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 0);
    Key(VK_RIGHT);
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 1);
    Key(VK_LEFT);
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 0);
    Recorder::Get().Clear();
    Key(VK_UP); // already at the top: nothing changes
    Key(VK_HOME);
    EXPECT_TRUE(Notices(cb).empty());
    // A typed letter selects the next item starting with it.
    PlatTypeText("t");
    PlatPumpMessages();
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 1);
    // The search starts after the current item: the first "t" went from "one" to "two", and this
    // one goes on to "three". Restarting at the top would stay on "two".
    PlatTypeText("t");
    PlatPumpMessages();
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 2);

    // F4 opens; arrows in the open list change the selection at once;
    // Enter accepts and closes.
    Recorder::Get().Clear();
    Key(VK_F4);
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    Key(VK_DOWN);
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    Key(VK_RETURN);
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    // With the list open, Down moved the selection from 2 to 3 and reported it straight away, so
    // CBN_SELCHANGE stands before the CBN_SELENDOK that Enter causes. A mouse choice gives the
    // opposite order.
    EXPECT_EQ(Notices(cb), (std::vector<WORD>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));

    // Alt+Down opens, Alt+Up closes accepting.
    Recorder::Get().Clear();
    AltKey(VK_DOWN);
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    AltKey(VK_UP);
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    // No arrow moved the selection while the list was open, so accepting it sends no
    // CBN_SELCHANGE.
    EXPECT_EQ(Notices(cb), (std::vector<WORD>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}));
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 3);
}

TEST_F(ComboBoxTest, TypingInTheDropDownFieldTellsTheParentAndDropsTheSelection)
{
    HWND cb = Combo(CBS_DROPDOWN | CBS_AUTOHSCROLL);
    AddAll(cb, {"red", "green", "blue"});
    // The field of a drop-down combo is a real edit control, a child found by a fixed id. Several
    // checks below compare the combo's text with the edit's, since the two must agree.
    HWND edit = GetDlgItem(cb, PLAT_COMBO_EDIT_ID);
    ASSERT_NE(edit, nullptr);
    char cls[16] = {};
    GetClassNameA(edit, cls, sizeof cls);
    EXPECT_STREQ(cls, WC_EDITA);

    SendMessageA(cb, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(Text(edit), "green");
    Recorder::Get().Clear();
    // Focus given to the combo is passed on to its edit. The parent still sees a single
    // CBN_SETFOCUS, sent in the combo's name.
    SetFocus(cb);
    PlatPumpMessages();
    EXPECT_EQ(GetFocus(), edit); // the field takes the focus, its text all selected
    EXPECT_EQ(EditSel(cb), std::make_pair(0, 5));
    EXPECT_EQ(Notices(cb, true), (std::vector<WORD>{CBN_SETFOCUS}));

    Recorder::Get().Clear();
    // The whole text is selected, so the first letter replaces "green". Each letter sends its own
    // update and change pair, hence four notices for two letters. "gr" is the start of an item,
    // but typing does not select it: the combo has no selection until one is made.
    PlatTypeText("gr");
    PlatPumpMessages();
    EXPECT_EQ(Text(cb), "gr");
    EXPECT_EQ(EditSel(cb), std::make_pair(2, 2));
    EXPECT_EQ(Notices(cb), (std::vector<WORD>{CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE}));
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), CB_ERR);

    // Selection of the field's text through the combo; -1 is the end.
    EXPECT_EQ(SendMessageA(cb, CB_SETEDITSEL, 0, MAKELPARAM(0, -1)), TRUE);
    // The field holds "gr", so an end of -1 resolves to position 2.
    EXPECT_EQ(EditSel(cb), std::make_pair(0, 2));
    // The 9s are values that the text cannot give, so they show that both outputs are really
    // written.
    DWORD start = 9, end = 9;
    SendMessageA(cb, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 2u);

    // A limit stops the typing; text set by the program tells nothing.
    EXPECT_EQ(SendMessageA(cb, CB_LIMITTEXT, 4, 0), TRUE);
    // With the caret at the end of "gr" and a limit of 4, the two e's fit, and "n" and "!" are
    // refused.
    SendMessageA(cb, CB_SETEDITSEL, 0, MAKELPARAM(2, 2));
    PlatTypeText("een!");
    PlatPumpMessages();
    EXPECT_EQ(Text(cb), "gree");
    Recorder::Get().Clear();
    // Setting the text does not select the matching item "blue" at index 2, as the Down key below
    // shows: it starts from no selection and lands on item 0.
    EXPECT_TRUE(SetWindowTextA(cb, "blue"));
    EXPECT_EQ(Text(edit), "blue");
    EXPECT_EQ(GetWindowTextLengthA(cb), 4);
    EXPECT_TRUE(Notices(cb).empty());

    // Up and Down in the field walk the items.
    Key(VK_DOWN);
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Text(cb), "red");
    EXPECT_EQ(Notices(cb), (std::vector<WORD>{CBN_SELENDOK, CBN_SELCHANGE}));

    // Moving the focus away is one notice, from the combo.
    Recorder::Get().Clear();
    SetFocus(other_);
    // No pump comes between SetFocus and this check, so the notice has to be sent during the focus
    // change itself and not posted for later.
    EXPECT_EQ(Notices(cb, true), (std::vector<WORD>{CBN_KILLFOCUS}));
}

// A parent may destroy the combo in answer to any notice.
TEST_F(ComboBoxTest, ParentDestroyingTheComboInANoticeIsSafe)
{
    // Pairs a notice with an action that makes the combo send it. The parent destroys the combo
    // while that notice is being handled, so the code that sent it returns into a window that is
    // gone and must not touch its state again.
    struct Case {
        WORD when;
        void (*act)(HWND cb, HWND other);
    } cases[] = {
        {CBN_DROPDOWN, [](HWND cb, HWND) { PlatClickWindow(cb, 140, 8, PLAT_BUTTON_LEFT); }}, // the button
        {CBN_SELENDOK,
         [](HWND cb, HWND) {
             SendMessageA(cb, CB_SHOWDROPDOWN, TRUE, 0);
             PlatClickWindow(OpenList(), 20, ItemPoint(cb, 1).y, PLAT_BUTTON_LEFT);
         }},
        {CBN_SELENDOK, [](HWND, HWND) { PlatPressKey(VK_DOWN); }},
        {CBN_SELENDCANCEL,
         [](HWND cb, HWND other) {
             SendMessageA(cb, CB_SHOWDROPDOWN, TRUE, 0);
             SetFocus(other);
         }},
        {CBN_SETFOCUS, [](HWND cb, HWND) { SetFocus(cb); }},
        {CBN_EDITCHANGE, [](HWND, HWND) { PlatTypeText("x"); }},
    };
    for (DWORD style : {DWORD(CBS_DROPDOWNLIST), DWORD(CBS_DROPDOWN)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(style) + " at " + std::to_string(c.when));
            HWND cb = Combo(style);
            AddAll(cb, {"one", "two"});
            // The CBN_SETFOCUS case sets the focus itself. If the combo had it already, that call
            // would change nothing and the notice would not come.
            if (c.when != CBN_SETFOCUS)
                SetFocus(cb);
            WORD when = c.when;
            // The handler outlives this statement, so it holds copies of the handle and the code.
            // It acts only on the chosen notice, and only while the combo exists.
            Recorder::Get().On(parent_, [cb, when](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
                if (msg == WM_COMMAND && HIWORD(wParam) == when && IsWindow(cb))
                    DestroyWindow(cb);
                return false;
            });
            c.act(cb, other_);
            PlatPumpMessages();
            // A drop-down list has no edit, so typing "x" sends no CBN_EDITCHANGE and the combo
            // survives. In the other pairs it must be gone.
            EXPECT_EQ(IsWindow(cb), style == CBS_DROPDOWNLIST && when == CBN_EDITCHANGE);
            EXPECT_EQ(OpenList(), nullptr);
            // The handler still refers to this round's combo, so it is removed before the survivor
            // is destroyed and before the next round begins.
            Recorder::Get().On(parent_, nullptr);
            if (IsWindow(cb))
                DestroyWindow(cb);
            // Leaves the next combo without the focus, which its CBN_SETFOCUS case depends on.
            SetFocus(nullptr);
        }
    }
}

TEST_F(ComboBoxTest, DropDownListHasNoTextFieldToEdit)
{
    HWND cb = Combo(CBS_DROPDOWNLIST);
    AddAll(cb, {"red", "green"});
    EXPECT_EQ(GetDlgItem(cb, PLAT_COMBO_EDIT_ID), nullptr);
    EXPECT_EQ(SendMessageA(cb, CB_GETEDITSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(cb, CB_SETEDITSEL, 0, MAKELPARAM(0, -1)), CB_ERR);
    EXPECT_EQ(SendMessageA(cb, CB_LIMITTEXT, 3, 0), CB_ERR);
    // Its text is its selected item's; setting a text selects the item.
    EXPECT_EQ(SendMessageA(cb, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("GREEN")), TRUE);
    // "GREEN" matches item 1 without regard to case, and the text then reads as the item is
    // spelled. A text that matches no item is refused and the selection stays where it was.
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Text(cb), "green");
    EXPECT_EQ(SendMessageA(cb, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("blue")), CB_ERR);
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 1);
    // Room for two characters and the terminator. The text is cut to fit, and the result counts
    // the characters copied without the terminator.
    char shortBuf[3];
    EXPECT_EQ(GetWindowTextA(cb, shortBuf, sizeof shortBuf), 2);
    EXPECT_STREQ(shortBuf, "gr");
}

TEST_F(ComboBoxTest, ClipboardMessagesGoToTheField)
{
    HWND cb = Combo(CBS_DROPDOWN);
    SetWindowTextA(cb, "hello world");
    // Selects "hello". Cutting it leaves " world", 6 characters long, so 6,6 below puts the caret
    // at the end and the paste gives " worldhello".
    SendMessageA(cb, CB_SETEDITSEL, 0, MAKELPARAM(0, 5));
    SendMessageA(cb, WM_CUT, 0, 0);
    EXPECT_EQ(Text(cb), " world");
    SendMessageA(cb, CB_SETEDITSEL, 0, MAKELPARAM(6, 6));
    SendMessageA(cb, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(cb), " worldhello");
    SendMessageA(cb, CB_SETEDITSEL, 0, MAKELPARAM(0, 1));
    SendMessageA(cb, WM_COPY, 0, 0);
    // WM_CLEAR removes the selected space without putting anything on the clipboard. The copy made
    // just before is therefore still what the last paste inserts.
    SendMessageA(cb, WM_CLEAR, 0, 0);
    EXPECT_EQ(Text(cb), "worldhello");
    SendMessageA(cb, CB_SETEDITSEL, 0, MAKELPARAM(0, 0));
    SendMessageA(cb, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(cb), " worldhello");
}

TEST_F(ComboBoxTest, OpenListKeepsEnterAndEscapeFromTheDialogManager)
{
    for (DWORD style : {DWORD(CBS_DROPDOWNLIST), DWORD(CBS_DROPDOWN)}) {
        SCOPED_TRACE(style);
        HWND cb = Combo(style);
        Add(cb, "one");
        SetFocus(cb);
        // The keys go to the combo itself in a drop-down list and to the inner edit in a drop-down
        // combo, so the question is put to whichever has the focus.
        HWND focus = GetFocus();
        for (UINT vk : {VK_RETURN, VK_ESCAPE, VK_TAB}) {
            // A dialog manager passes the key message along with WM_GETDLGCODE, so that a control
            // can answer for that one key.
            MSG msg{focus, WM_KEYDOWN, vk, 0, 0, {0, 0}};
            LRESULT closed = SendMessageA(focus, WM_GETDLGCODE, vk, reinterpret_cast<LPARAM>(&msg));
            // While closed, the combo leaves Enter, Escape and Tab to the dialog, where they press
            // the default or cancel button or move on. It wants the arrows even then, because they
            // change its selection.
            EXPECT_EQ(closed & DLGC_WANTMESSAGE, 0);
            EXPECT_NE(closed & DLGC_WANTARROWS, 0);
            SendMessageA(cb, CB_SHOWDROPDOWN, TRUE, 0);
            LRESULT open = SendMessageA(focus, WM_GETDLGCODE, vk, reinterpret_cast<LPARAM>(&msg));
            // Open, it claims Enter and Escape to accept or cancel the list. Tab still belongs to
            // the dialog.
            EXPECT_EQ((open & DLGC_WANTMESSAGE) != 0, vk != VK_TAB);
            // Closed again so that the next key's first question meets a closed combo.
            SendMessageA(cb, CB_SHOWDROPDOWN, FALSE, 0);
        }
        DestroyWindow(cb);
    }
}

TEST_F(ComboBoxTest, SizesOfTheFieldAndTheOpenList)
{
    HWND cb = Combo(CBS_DROPDOWNLIST, 200, 150);
    // Index -1 stands for the field in the item height messages; 0 stands for the list's rows.
    LRESULT field = SendMessageA(cb, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    RECT rc;
    GetWindowRect(cb, &rc);
    // The closed combo is as tall as its field; the height asked for at
    // creation is the open list's.
    EXPECT_EQ(rc.bottom - rc.top, field + 6);
    RECT dropped{};
    EXPECT_TRUE(SendMessageA(cb, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped)));
    EXPECT_EQ(dropped.left, rc.left);
    EXPECT_EQ(dropped.top, rc.top);
    // The dropped rectangle covers the combo and its list together: it starts at the combo's top
    // edge and has the full 200 asked for.
    EXPECT_EQ(dropped.bottom - dropped.top, 200);
    EXPECT_EQ(dropped.right - dropped.left, 150);

    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDWIDTH, 0, 0), 150);
    EXPECT_EQ(SendMessageA(cb, CB_SETDROPPEDWIDTH, 100, 0), 150); // never narrower than the combo
    // The result is the width in effect, not the one requested, so the refused 100 above gave 150,
    // while 220 is taken as it is.
    EXPECT_EQ(SendMessageA(cb, CB_SETDROPPEDWIDTH, 220, 0), 220);
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDWIDTH, 0, 0), 220);

    for (int i = 0; i < 30; ++i)
        Add(cb, ("item " + std::to_string(i)).c_str());
    EXPECT_EQ(SendMessageA(cb, CB_SETITEMHEIGHT, 0, 20), CB_OKAY);
    EXPECT_EQ(SendMessageA(cb, CB_GETITEMHEIGHT, 0, 0), 20);
    // Neither 0 nor 300 is accepted as a row height. The rows stay 20 high, which the popup's size
    // below relies on.
    EXPECT_EQ(SendMessageA(cb, CB_SETITEMHEIGHT, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(cb, CB_SETITEMHEIGHT, 0, 300), CB_ERR);
    // Item 25 lies far beyond the first page, so the list has to scroll when it opens.
    SendMessageA(cb, CB_SETCURSEL, 25, 0);
    SendMessageA(cb, CB_SHOWDROPDOWN, TRUE, 0);
    HWND list = OpenList();
    ASSERT_NE(list, nullptr);
    RECT popup;
    GetWindowRect(list, &popup);
    EXPECT_EQ(popup.right - popup.left, 220);
    // As many whole rows as the asked height holds, scrolled to the selection.
    int rows = (200 - static_cast<int>(field) - 6 - 2) / 20;
    // From the full height go the field, its 6 pixels of edge and the list's 2 frame lines; the
    // division drops any part row. With a field of 16, (200 - 16 - 6 - 2) / 20 gives 8 rows and a
    // popup 162 high.
    EXPECT_EQ(popup.bottom - popup.top, rows * 20 + 2);
    LRESULT top = SendMessageA(cb, CB_GETTOPINDEX, 0, 0);
    // The two bounds ask only that row 25 be in view, not at which place in the list.
    EXPECT_LE(top, 25);
    EXPECT_GT(top + rows, 25);

    // The field's height sets the combo's.
    SendMessageA(cb, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_EQ(SendMessageA(cb, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 30), CB_OKAY);
    GetWindowRect(cb, &rc);
    // The field's 30 plus the same 6 pixels of edge as at creation.
    EXPECT_EQ(rc.bottom - rc.top, 36);
    // A later taller size is the list's height again, not the field's.
    SetWindowPos(cb, nullptr, 0, 0, 150, 300, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(cb, &rc);
    EXPECT_EQ(rc.bottom - rc.top, 36);
    SendMessageA(cb, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    // The 300 again counts the closed combo and the list together, just as the height given at
    // creation did.
    EXPECT_EQ(dropped.bottom - dropped.top, 300);
}

// A parent that draws and orders owner-drawn items.
class OwnerDrawnComboTest : public ComboBoxTest {
protected:
    // The base goes first because the handler needs parent_. The handler must be in place before a
    // test calls Combo(), since an owner-drawn combo asks for its measurements while it is being
    // created.
    void SetUp() override
    {
        ComboBoxTest::SetUp();
        Recorder::Get().On(parent_, [this](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
            if (msg == WM_MEASUREITEM) {
                auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
                // Copied before the height is filled in, so the log shows what the combo asked.
                // The field gets 18 and the rows 22, two different values, so that a mix-up of the
                // two would show.
                measured_.push_back(*mis);
                mis->itemHeight = mis->itemID == static_cast<UINT>(-1) ? 18 : 22;
                *result = TRUE;
                return true;
            }
            if (msg == WM_DRAWITEM) {
                // The structure lasts only as long as the message, so a copy is kept. Its device
                // context is of no use afterwards, and the tests look only at the other members.
                drawn_.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
                *result = TRUE;
                return true;
            }
            if (msg == WM_COMPAREITEM) {
                // Orders by the item data as unsigned numbers, with -1, 0 or 1 for before, equal
                // or after.
                auto* cis = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
                compared_.push_back(*cis);
                *result = cis->itemData1 < cis->itemData2 ? -1 : (cis->itemData1 > cis->itemData2 ? 1 : 0);
                return true;
            }
            if (msg == WM_DELETEITEM) {
                deleted_.push_back(reinterpret_cast<DELETEITEMSTRUCT*>(lParam)->itemData);
                *result = TRUE;
                return true;
            }
            return false;
        });
    }

    // Splits the log by ODS_COMBOBOXEDIT: true gives the drawings of the closed field, false those
    // of the list's rows.
    std::vector<DRAWITEMSTRUCT> Drawn(bool field)
    {
        std::vector<DRAWITEMSTRUCT> out;
        for (const DRAWITEMSTRUCT& d : drawn_)
            if (((d.itemState & ODS_COMBOBOXEDIT) != 0) == field)
                out.push_back(d);
        return out;
    }

    // These logs only grow; a test clears drawn_ before the step it wants to look at. Destroying
    // the parent in TearDown can still add to them, which works because the fixture's members live
    // until after that.
    std::vector<MEASUREITEMSTRUCT> measured_;
    std::vector<DRAWITEMSTRUCT> drawn_;
    std::vector<COMPAREITEMSTRUCT> compared_;
    std::vector<ULONG_PTR> deleted_;
};

TEST_F(OwnerDrawnComboTest, ParentMeasuresOrdersDrawsAndIsToldOfRemovals)
{
    HWND cb = Combo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT);
    // The field is measured as item -1, then the list's items.
    ASSERT_EQ(measured_.size(), 2u);
    EXPECT_EQ(measured_[0].CtlType, static_cast<UINT>(ODT_COMBOBOX));
    EXPECT_EQ(measured_[0].CtlID, static_cast<UINT>(kId));
    EXPECT_EQ(measured_[0].itemID, static_cast<UINT>(-1));
    EXPECT_EQ(measured_[1].itemID, 0u);
    EXPECT_EQ(SendMessageA(cb, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 18);
    EXPECT_EQ(SendMessageA(cb, CB_GETITEMHEIGHT, 0, 0), 22);
    RECT rc;
    GetWindowRect(cb, &rc);
    // The parent's 18 for the field plus 6 pixels of edge.
    EXPECT_EQ(rc.bottom - rc.top, 24);

    // Without CBS_HASSTRINGS the argument is the item's data, and the
    // parent orders the items.
    for (LPARAM v : {30, 10, 20, 40})
        SendMessageA(cb, CB_ADDSTRING, 0, v);
    std::vector<LRESULT> order;
    for (int i = 0; i < 4; ++i)
        order.push_back(SendMessageA(cb, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    EXPECT_EQ(order, (std::vector<LRESULT>{10, 20, 30, 40}));
    ASSERT_FALSE(compared_.empty());
    EXPECT_EQ(compared_[0].CtlType, static_cast<UINT>(ODT_COMBOBOX));
    EXPECT_EQ(compared_[0].hwndItem, cb);
    EXPECT_EQ(compared_[0].itemID1, static_cast<UINT>(-1)); // the new item
    // 30 went into an empty list with nothing to compare, so the first comparison comes from
    // adding 10. The new item has no index yet and is passed first, as -1.
    EXPECT_EQ(compared_[0].itemData1, 10u);
    // A search asks the parent too.
    EXPECT_EQ(SendMessageA(cb, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), 30), 2);
    // Without strings there are no prefixes, so this search also needs a comparison that comes out
    // equal, and no item equals 35.
    EXPECT_EQ(SendMessageA(cb, CB_FINDSTRING, static_cast<WPARAM>(-1), 35), CB_ERR);
    // For items without strings CB_GETLBTEXT copies the item data instead of text, so the buffer
    // must be able to hold a ULONG_PTR. The result is the number of bytes copied.
    ULONG_PTR data = 0;
    EXPECT_EQ(SendMessageA(cb, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(&data)), LRESULT(sizeof data));
    EXPECT_EQ(data, 20u);

    // The closed field draws the current item (or -1) as the field.
    drawn_.clear();
    InvalidateRect(cb, nullptr, TRUE);
    PlatPumpMessages();
    ASSERT_EQ(Drawn(true).size(), 1u);
    EXPECT_EQ(Drawn(true)[0].itemID, static_cast<UINT>(-1));
    SendMessageA(cb, CB_SETCURSEL, 1, 0);
    SetFocus(cb);
    // Cleared after the selection and focus changes but before the pump, so what is read below is
    // the painting that those changes caused. The last drawing shows the final state.
    drawn_.clear();
    PlatPumpMessages();
    ASSERT_FALSE(Drawn(true).empty());
    DRAWITEMSTRUCT f = Drawn(true).back();
    EXPECT_EQ(f.CtlType, static_cast<UINT>(ODT_COMBOBOX));
    EXPECT_EQ(f.CtlID, static_cast<UINT>(kId));
    EXPECT_EQ(f.hwndItem, cb);
    EXPECT_EQ(f.itemID, 1u);
    EXPECT_EQ(f.itemData, 20u);
    // Only these two bits are compared, as the field's drawing also carries ODS_COMBOBOXEDIT.
    EXPECT_EQ(f.itemState & (ODS_SELECTED | ODS_FOCUS), static_cast<UINT>(ODS_SELECTED | ODS_FOCUS));
    EXPECT_EQ(f.rcItem.bottom - f.rcItem.top, 18);

    // The open list draws each item, the current one selected.
    drawn_.clear();
    Key(VK_F4);
    std::vector<DRAWITEMSTRUCT> items = Drawn(false);
    // Exactly four drawings: each row is drawn once on opening, without a repeat for the selected
    // one.
    ASSERT_EQ(items.size(), 4u);
    for (const DRAWITEMSTRUCT& d : items) {
        EXPECT_EQ(d.hwndItem, cb);
        EXPECT_EQ(d.rcItem.bottom - d.rcItem.top, 22);
        EXPECT_EQ((d.itemState & ODS_SELECTED) != 0, d.itemID == 1u) << d.itemID;
    }
    Key(VK_ESCAPE);

    SendMessageA(cb, CB_DELETESTRING, 0, 0);
    EXPECT_EQ(deleted_, (std::vector<ULONG_PTR>{10}));
    DestroyWindow(cb);
    // Destroying the combo reports the remaining items from last to first, so 40, 30 and 20 follow
    // the 10 deleted before.
    EXPECT_EQ(deleted_, (std::vector<ULONG_PTR>{10, 40, 30, 20}));
}

TEST_F(OwnerDrawnComboTest, WithStringsTheItemsKeepTheirTextAndData)
{
    HWND cb = Combo(CBS_DROPDOWN | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | CBS_SORT);
    AddAll(cb, {"b", "a"});
    EXPECT_TRUE(compared_.empty()); // strings sort themselves
    EXPECT_EQ(ComboBoxText(cb, 0), "a");
    // With strings the data is stored beside the text. Item 0 is "a" after sorting, and 77 must
    // reach the parent in its drawing.
    SendMessageA(cb, CB_SETITEMDATA, 0, 77);
    drawn_.clear();
    SendMessageA(cb, CB_SHOWDROPDOWN, TRUE, 0);
    PlatPumpMessages();
    ASSERT_EQ(Drawn(false).size(), 2u);
    EXPECT_EQ(Drawn(false)[0].itemData, 77u);
    EXPECT_TRUE(Drawn(true).empty()); // a drop-down combo's field is its edit
    SendMessageA(cb, CB_SHOWDROPDOWN, FALSE, 0);
    SendMessageA(cb, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(deleted_.size(), 2u); // owner-drawn: every item is told
}

TEST_F(ComboBoxTest, ColoursComeFromTheParentAndDisabledLooksGrey)
{
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    // The handler captures the brushes by reference and they still belong to the test. It is
    // therefore removed further down, before they are deleted, so that no painting can use a
    // deleted brush.
    Recorder::Get().On(parent_, [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT* result) {
        if (msg == WM_CTLCOLOREDIT) {
            *result = reinterpret_cast<LRESULT>(red);
            return true;
        }
        if (msg == WM_CTLCOLORLISTBOX) {
            *result = reinterpret_cast<LRESULT>(green);
            return true;
        }
        return false;
    });
    HWND cb = Combo(CBS_DROPDOWNLIST);
    AddAll(cb, {"one", "two"});
    InvalidateRect(cb, nullptr, TRUE);
    PlatPumpMessages();
    // Nothing is selected, so the field has no text and this pixel shows the background brush.
    EXPECT_EQ(Pixel(cb, 6, 6), RGB(255, 0, 0));
    // A drop-down combo's field asks through the combo.
    HWND drop = CreateWindowExA(0, WC_COMBOBOXA, "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 10, 60, 150, 120,
                                parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(8)), nullptr, nullptr);
    PlatPumpMessages();
    HWND edit = GetDlgItem(drop, PLAT_COMBO_EDIT_ID);
    // An edit asks its own parent for colours, and that is the combo. Red appears only if the
    // combo passes the question on to its parent.
    EXPECT_EQ(Pixel(edit, 4, 4), RGB(255, 0, 0));
    DestroyWindow(drop);
    SendMessageA(cb, CB_SHOWDROPDOWN, TRUE, 0);
    PlatPumpMessages();
    HWND list = OpenList();
    ASSERT_NE(list, nullptr);
    RECT rc;
    GetClientRect(list, &rc);
    // Three pixels in from the corner lies inside the frame and away from the short item texts, so
    // the background shows.
    EXPECT_EQ(Pixel(list, rc.right - 3, rc.bottom - 3), RGB(0, 255, 0));
    EXPECT_GT(Recorder::Get().Count(WM_CTLCOLORLISTBOX, parent_), 0);
    SendMessageA(cb, CB_SHOWDROPDOWN, FALSE, 0);

    // Disabled: asked as a static, the face colour by default, no opening.
    Recorder::Get().On(parent_, nullptr);
    Recorder::Get().Clear();
    EnableWindow(cb, FALSE);
    PlatPumpMessages();
    // With the handler gone the parent gives no brush of its own, which leaves the default face
    // colour for the pixel below.
    EXPECT_GT(Recorder::Get().Count(WM_CTLCOLORSTATIC, parent_), 0);
    EXPECT_EQ(Pixel(cb, 6, 6), GetSysColor(COLOR_BTNFACE));
    SendMessageA(cb, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    DeleteObject(red);
    DeleteObject(green);
}

TEST_F(ComboBoxTest, SimpleComboShowsItsListBelowTheField)
{
    HWND cb = Combo(CBS_SIMPLE, 120);
    AddAll(cb, {"one", "two", "three"});
    RECT rc;
    GetWindowRect(cb, &rc);
    // A simple combo keeps its list in view, so the whole 120 is the window's height and does not
    // shrink to the field.
    EXPECT_EQ(rc.bottom - rc.top, 120);
    HWND edit = GetDlgItem(cb, PLAT_COMBO_EDIT_ID);
    ASSERT_NE(edit, nullptr);
    // The request is answered with TRUE, but there is nothing to drop, so the dropped state stays
    // FALSE.
    EXPECT_EQ(SendMessageA(cb, CB_SHOWDROPDOWN, TRUE, 0), TRUE);
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    // The list is the combo's child under the field.
    HWND list = nullptr;
    // The list is a child here and not a popup, so OpenList() cannot find it. It is picked out as
    // the child that is not the edit.
    for (HWND c = GetWindow(cb, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (c != edit)
            list = c;
    ASSERT_NE(list, nullptr);
    Recorder::Get().Clear();
    int h = static_cast<int>(SendMessageA(cb, CB_GETITEMHEIGHT, 0, 0));
    // The middle of item 1, reckoned as in ItemPoint(): one frame line, one full row and half of
    // the next.
    PlatClickWindow(list, 20, 1 + h + h / 2, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Text(cb), "two");
    EXPECT_EQ(GetFocus(), edit);
    // A click in the fixed list reports the choice without CBN_DROPDOWN or CBN_CLOSEUP, since
    // nothing opened or closed.
    EXPECT_EQ(Notices(cb), (std::vector<WORD>{CBN_SELENDOK, CBN_SELCHANGE}));
}

// The classic look: a sunken field, a raised button with a down arrow, the
// focused item of a drop-down list highlighted; the open list framed.
TEST_F(ComboBoxTest, ClassicLookClosedAndOpen)
{
    TempFolder dir("zkcombo");
    HWND list = Combo(CBS_DROPDOWNLIST);
    AddAll(list, {"Microphone", "Line In", "Stereo Mix"});
    SendMessageA(list, CB_SETCURSEL, 0, 0);
    HWND drop = CreateWindowExA(0, WC_COMBOBOXA, "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 10, 60, 150, 120,
                                parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(8)), nullptr, nullptr);
    AddAll(drop, {"8", "10", "12"});
    SetWindowTextA(drop, "12");
    HWND off = CreateWindowExA(0, WC_COMBOBOXA, "", WS_CHILD | WS_VISIBLE | WS_DISABLED | CBS_DROPDOWNLIST, 10, 110,
                               150, 120, parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(9)), nullptr, nullptr);
    Add(off, "Disabled");
    SendMessageA(off, CB_SETCURSEL, 0, 0);
    SetFocus(list);
    PlatPumpMessages();
    EXPECT_TRUE(SaveWindowShot(parent_, dir, "combo-closed.png"));

    RECT rc;
    GetClientRect(list, &rc);
    // Sunken edge: shadow on top, highlight at the bottom.
    EXPECT_EQ(Pixel(list, 5, 0), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(Pixel(list, 5, rc.bottom - 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    // The focused drop-down list shows its item highlighted.
    EXPECT_EQ(Pixel(list, 5, rc.bottom / 2), GetSysColor(COLOR_HIGHLIGHT));
    // The button: face colour with a dark arrow in its middle.
    int bx = rc.right - 2 - GetSystemMetrics(SM_CXVSCROLL) / 2;
    // bx is the middle of the button, found from the right edge less a 2-pixel border and half a
    // scroll bar's width. Six pixels to its left is still on the button but beside the arrow.
    EXPECT_EQ(Pixel(list, bx - 6, rc.bottom / 2), GetSysColor(COLOR_BTNFACE));
    bool arrow = false;
    // Looks down the middle column for any pixel in the arrow's colour, so the test does not
    // depend on its exact height. The 4 rows at each end leave out the edges.
    for (int y = 4; y < rc.bottom - 4; ++y)
        arrow = arrow || Pixel(list, bx, y) == GetSysColor(COLOR_BTNTEXT);
    EXPECT_TRUE(arrow);

    // More items than rows: the open list gets a scroll bar.
    AddAll(list, {"Aux", "CD", "Video", "Phone", "Mono Mix", "Wave"});
    // The combo now has nine items, more than its 120 pixels can show. The key reaches it because
    // it was given the focus above.
    Key(VK_F4);
    HWND popup = OpenList();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(SaveWindowShot(popup, dir, "combo-open-list.png"));
    RECT pr;
    GetClientRect(popup, &pr);
    EXPECT_EQ(Pixel(popup, 0, 0), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(Pixel(popup, 5, 3), GetSysColor(COLOR_HIGHLIGHT)); // the current item
    // The middle of the scroll bar, which sits inside the one-pixel frame at the right.
    int sx = pr.right - 1 - GetSystemMetrics(SM_CXVSCROLL) / 2;
    EXPECT_NE(Pixel(popup, sx, pr.bottom / 2), GetSysColor(COLOR_WINDOW));
    Recorder::Get().Clear();
    PlatClickWindow(popup, sx, pr.bottom - 4, PLAT_BUTTON_LEFT); // the down arrow
    PlatPumpMessages();
    // One click on the arrow scrolls one row, from top index 0 to 1. Scrolling is no choice, so
    // the list stays open and the parent hears nothing.
    EXPECT_EQ(SendMessageA(list, CB_GETTOPINDEX, 0, 0), 1);
    EXPECT_EQ(SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    EXPECT_TRUE(Notices(list).empty());
    // The first list is closed before the second opens, because OpenList() returns the first
    // visible list it meets.
    Key(VK_ESCAPE);
    SetFocus(drop);
    SendMessageA(drop, CB_SHOWDROPDOWN, TRUE, 0);
    PlatPumpMessages();
    EXPECT_TRUE(SaveWindowShot(parent_, dir, "combo-dropdown-field.png"));
    ASSERT_NE(OpenList(), nullptr);
    EXPECT_TRUE(SaveWindowShot(OpenList(), dir, "combo-dropdown-list.png"));
    SendMessageA(drop, CB_SHOWDROPDOWN, FALSE, 0);
}

} // namespace
