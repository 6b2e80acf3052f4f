// The list view in report view: columns and sub-items, selection by mouse
// and keys with the notices the parent gets, sorting, deletion, hit tests,
// check boxes, scrolling and custom drawing.
#include "plat/gdi.h"
#include "plat/user.h"
#include "plat/user/listview.h"

#include "UserTestSupport.h"
#include "WindowShot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#ifndef SB_BOTTOM
// Fallback for headers that lack the code; the scrolling test sends it with WM_VSCROLL to jump to
// the last page.
#define SB_BOTTOM 7
#endif

namespace {

// A flat copy of one WM_NOTIFY, taken because the structure behind lParam belongs to the sender
// and is only good while the message is being handled. An item or sub of -1 means no item, or that
// the code carries none.
struct Notice {
    UINT code;
    int item;
    int sub;
    UINT oldState;
    UINT newState;
    UINT changed;
    LPARAM param;
};

// Each test drives a real list under a parent window that logs the notices it gets. Building the
// list also sends notices, so a test that counts them clears notices_ just before the action it
// checks.
class ListViewTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        parent_ = CreateWindowExA(0, kTestClassDbl, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(parent_, nullptr);
        // The handler captures the fixture, so it must not run after the fixture is gone; TearDown
        // destroys the parent for that reason as well. Messages other than WM_NOTIFY return false
        // and leave the result untouched.
        Recorder::Get().On(parent_, [this](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
            if (msg != WM_NOTIFY)
                return false;
            const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
            // Codes the switch does not know, such as the header's HDN_ITEMCLICKA, keep these
            // defaults and are still logged, so that Of() can count them.
            Notice n{hdr->code, -1, -1, 0, 0, 0, 0};
            switch (hdr->code) {
            case LVN_ITEMCHANGING:
            case LVN_ITEMCHANGED:
            case LVN_INSERTITEM:
            case LVN_DELETEITEM:
            case LVN_DELETEALLITEMS:
            case LVN_COLUMNCLICK: {
                const NMLISTVIEW* nm = reinterpret_cast<const NMLISTVIEW*>(lParam);
                // These codes share the NMLISTVIEW layout. The lParam is kept because a deletion
                // test tells items apart by it after their indexes have shifted.
                n = Notice{hdr->code, nm->iItem, nm->iSubItem, nm->uOldState, nm->uNewState, nm->uChanged,
                           nm->lParam};
                break;
            }
            case NM_CLICK:
            case NM_DBLCLK:
            case NM_RCLICK: {
                const NMITEMACTIVATE* nm = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
                n.item = nm->iItem;
                n.sub = nm->iSubItem;
                break;
            }
            case LVN_KEYDOWN:
                // A key notice has no item, so the virtual key code is stored in its place; the
                // key test reads it back from there.
                n.item = reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey;
                break;
            default: break;
            }
            // Logged before the answer is asked for. An answer may send messages to the list and
            // so cause nested notices, and this order keeps the outer notice ahead of the nested
            // ones.
            notices_.push_back(n);
            if (answer_) {
                *result = answer_(hdr, lParam);
                return true;
            }
            *result = 0;
            return true;
        });
    }
    void TearDown() override
    {
        // Dropped before the window goes: destroying the parent takes its lists along, and a list
        // reports its items as it dies. An answer left in place would then run with references to
        // locals of a test body that has already returned.
        answer_ = nullptr;
        // gtest runs TearDown even when SetUp failed fatally, in which case parent_ may still be
        // null.
        if (IsWindow(parent_))
            DestroyWindow(parent_);
        UserTest::TearDown();
    }

    // Report view is added to whatever style is asked for. The width and height are those of the
    // whole window, so scroll bars and a client edge leave less for the client area. A failure is
    // an EXPECT because ASSERT can only be used in functions that return void.
    HWND List(DWORD style, int w = 300, int h = 200, DWORD exStyle = 0)
    {
        HWND hwnd = CreateWindowExA(exStyle, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | style, 10, 10,
                                    w, h, parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(7)), nullptr,
                                    nullptr);
        EXPECT_NE(hwnd, nullptr);
        PlatPumpMessages();
        return hwnd;
    }

    // Returns the index the column really got, which is not the one asked for when that lies past
    // the end, or -1 on refusal. The mask has no LVCF_SUBITEM, so the list picks the sub-item
    // number itself.
    static int Column(HWND lv, int index, const char* text, int width, int fmt = LVCFMT_LEFT)
    {
        LVCOLUMNA c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        c.pszText = const_cast<char*>(text);
        c.cx = width;
        c.fmt = fmt;
        return static_cast<int>(SendMessageA(lv, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index),
                                             reinterpret_cast<LPARAM>(&c)));
    }

    // Asks for a place at the end, but a sorted list may put the item elsewhere. The index that
    // comes back is therefore the one used for the sub-item texts and returned to the caller.
    // Texts without a matching column are refused by SetText, and that result is not looked at
    // here.
    static int Add(HWND lv, const char* text, std::initializer_list<const char*> subs = {}, LPARAM param = 0)
    {
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = static_cast<int>(SendMessageA(lv, LVM_GETITEMCOUNT, 0, 0));
        item.pszText = const_cast<char*>(text);
        item.lParam = param;
        int index = static_cast<int>(SendMessageA(lv, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
        int sub = 1;
        for (const char* s : subs)
            SetText(lv, index, sub++, s);
        return index;
    }

    // The row travels in wParam and only the sub-item in the structure. FALSE means that the row
    // or the column does not exist.
    static BOOL SetText(HWND lv, int i, int sub, const char* text)
    {
        LVITEMA item{};
        item.iSubItem = sub;
        item.pszText = const_cast<char*>(text);
        return static_cast<BOOL>(SendMessageA(lv, LVM_SETITEMTEXTA, static_cast<WPARAM>(i),
                                              reinterpret_cast<LPARAM>(&item)));
    }

    // The buffer starts out empty and the message's result is ignored, so an empty string can mean
    // an empty text as well as a missing cell. Texts longer than 63 characters would come back
    // cut.
    static std::string Text(HWND lv, int i, int sub)
    {
        char buffer[64] = "";
        LVITEMA item{};
        item.iSubItem = sub;
        item.pszText = buffer;
        item.cchTextMax = sizeof buffer;
        SendMessageA(lv, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        return buffer;
    }

    // The mask 0xFFFF covers the plain flags in the low byte and the state image index in bits 12
    // to 15, so tests mask the result down to the part they mean.
    static UINT States(HWND lv, int i)
    {
        return static_cast<UINT>(SendMessageA(lv, LVM_GETITEMSTATE, static_cast<WPARAM>(i), 0xFFFF));
    }

    // Only bits under the mask change. An index of -1 addresses all items at once, and FALSE comes
    // back when the parent refuses the change.
    static BOOL SetState(HWND lv, int i, UINT state, UINT mask)
    {
        LVITEMA item{};
        item.state = state;
        item.stateMask = mask;
        return static_cast<BOOL>(SendMessageA(lv, LVM_SETITEMSTATE, static_cast<WPARAM>(static_cast<INT_PTR>(i)),
                                              reinterpret_cast<LPARAM>(&item)));
    }

    // The search begins after start, so -1 includes the first row. The result is -1 when no later
    // row fits the flags.
    static int Next(HWND lv, int start, UINT flags)
    {
        return static_cast<int>(
            SendMessageA(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(static_cast<INT_PTR>(start)), MAKELPARAM(flags, 0)));
    }

    // The middle of a cell, in the list's client coordinates.
    static POINT Cell(HWND lv, int row, int sub)
    {
        // The message reads its arguments out of the rectangle it fills: top carries the sub-item
        // and left the part wanted. Both are overwritten by the answer.
        RECT rc{};
        rc.top = sub;
        rc.left = LVIR_BOUNDS;
        SendMessageA(lv, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rc));
        if (sub == 0) {
            // For sub-item 0 the bounds are those of the whole row, so the right edge is pulled in
            // to the first column. With two columns of 150 the row spans 0 to 300 and its middle,
            // 150, would already lie in the second column; trimmed, the middle is 75.
            LONG width = static_cast<LONG>(SendMessageA(lv, LVM_GETCOLUMNWIDTH, 0, 0));
            if (width > 0)
                rc.right = rc.left + width;
        }
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }

    // The input is pumped before returning, so selection and notices are settled when the caller
    // checks them. The row has to be scrolled into view, as the click goes to a real point in the
    // window.
    void Click(HWND lv, int row, int sub = 0, int button = PLAT_BUTTON_LEFT)
    {
        POINT pt = Cell(lv, row, sub);
        PlatClickWindow(lv, pt.x, pt.y, button);
        PlatPumpMessages();
    }

    // The state changes told after they happened, as (item, old, new).
    std::vector<std::vector<int>> Changed()
    {
        // LVN_ITEMCHANGED can report other changes than states, hence the test of LVIF_STATE. The
        // casts are needed because braces do not allow narrowing from UINT to int.
        std::vector<std::vector<int>> out;
        for (const Notice& n : notices_)
            if (n.code == LVN_ITEMCHANGED && (n.changed & LVIF_STATE))
                out.push_back({n.item, static_cast<int>(n.oldState), static_cast<int>(n.newState)});
        return out;
    }

    // Returns copies in order of arrival, so a result stays as it was when notices_ is cleared or
    // grows.
    std::vector<Notice> Of(UINT code)
    {
        std::vector<Notice> out;
        for (const Notice& n : notices_)
            if (n.code == code)
                out.push_back(n);
        return out;
    }

    HWND parent_ = nullptr;
    std::vector<Notice> notices_;
    // When empty, each notice is answered with 0, which lets the change or the default handling go
    // ahead. Otherwise its return value goes back to the list as the result of WM_NOTIFY.
    std::function<LRESULT(const NMHDR*, LPARAM)> answer_;
};

// An int, so that it compares with the rows from Changed(). Selected is 2 and focused is 1, which
// makes 3.
constexpr int kSelFocus = LVIS_SELECTED | LVIS_FOCUSED;

TEST_F(ListViewTest, ColumnsKeepCaptionsWidthsAndFormatsAndItemsKeepSubItemTexts)
{
    HWND lv = List(0);
    EXPECT_EQ(Column(lv, 0, "Component", 140), 0);
    EXPECT_EQ(Column(lv, 5, "Version", 80, LVCFMT_RIGHT), 1); // past the end: appended
    EXPECT_EQ(Column(lv, 2, "Notes", 60), 2);

    char caption[32] = "";
    LVCOLUMNA c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    c.pszText = caption;
    c.cchTextMax = sizeof caption;
    ASSERT_TRUE(SendMessageA(lv, LVM_GETCOLUMNA, 1, reinterpret_cast<LPARAM>(&c)));
    EXPECT_STREQ(caption, "Version");
    EXPECT_EQ(c.cx, 80);
    EXPECT_EQ(c.fmt, LVCFMT_RIGHT);
    EXPECT_EQ(c.iSubItem, 1);
    // Three columns have indexes 0 to 2, so 3 is the first one that fails.
    EXPECT_FALSE(SendMessageA(lv, LVM_GETCOLUMNA, 3, reinterpret_cast<LPARAM>(&c)));
    HWND header = reinterpret_cast<HWND>(SendMessageA(lv, LVM_GETHEADER, 0, 0));
    EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 3);

    EXPECT_EQ(Add(lv, "zkbase", {"2.3", "core"}, 11), 0);
    EXPECT_EQ(Add(lv, "zkwinui", {"2.3"}, 12), 1);
    EXPECT_EQ(Text(lv, 0, 0), "zkbase");
    EXPECT_EQ(Text(lv, 0, 2), "core");
    // Only one sub-item text was given for this row. The missing one reads as empty and is no
    // error.
    EXPECT_EQ(Text(lv, 1, 2), "");
    EXPECT_FALSE(SetText(lv, 0, 3, "no column")) << "a sub-item needs a column";
    EXPECT_FALSE(SetText(lv, 9, 1, "no item"));

    // An insertion makes a whole row, so both a negative index and a non-zero sub-item are refused
    // with -1. Sub-items are filled in afterwards.
    LVITEMA bad{};
    bad.mask = LVIF_TEXT;
    bad.iItem = -1;
    EXPECT_EQ(SendMessageA(lv, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&bad)), -1);
    bad.iItem = 0;
    bad.iSubItem = 1;
    EXPECT_EQ(SendMessageA(lv, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&bad)), -1);

    LVCOLUMNA far{};
    far.mask = LVCF_SUBITEM;
    // The sub-item number comes from the caller, and 1 << 30 is over a billion. The list has to
    // refuse it and keep its three columns, which the deletion below relies on.
    far.iSubItem = 1 << 30;
    EXPECT_EQ(SendMessageA(lv, LVM_INSERTCOLUMNA, 3, reinterpret_cast<LPARAM>(&far)), -1) << "no sub-item that far";

    // Deleting a column takes its texts along; the later ones move down.
    EXPECT_TRUE(SendMessageA(lv, LVM_DELETECOLUMN, 1, 0));
    // Row 0 held zkbase, 2.3 and core. Without column 1 it holds zkbase and core, and the width 60
    // of Notes moves to index 1 with its text.
    EXPECT_EQ(Text(lv, 0, 1), "core");
    EXPECT_EQ(SendMessageA(lv, LVM_GETCOLUMNWIDTH, 1, 0), 60);
    // A column inserted before others opens an empty sub-item there.
    EXPECT_EQ(Column(lv, 1, "Size", 50), 1);
    // The row now reads zkbase, empty, core: inserting at 1 pushes core back to sub-item 2.
    EXPECT_EQ(Text(lv, 0, 1), "");
    EXPECT_EQ(Text(lv, 0, 2), "core");
}

TEST_F(ListViewTest, ItemDataStateAndTextsReadBackThroughGetItem)
{
    HWND lv = List(0);
    Column(lv, 0, "Name", 100);
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE | LVIF_IMAGE;
    item.iItem = 0;
    item.pszText = const_cast<char*>("first");
    item.lParam = 0x1234;
    // The cut state is given but left out of the mask below, so it must not reach the item.
    item.state = LVIS_SELECTED | LVIS_CUT;
    item.stateMask = LVIS_SELECTED;
    item.iImage = 3;
    ASSERT_EQ(SendMessageA(lv, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), 0);

    // Four bytes hold three characters and the terminator, which is why the five letters of first
    // come back as fir.
    char buffer[4] = "";
    LVITEMA got{};
    got.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE | LVIF_IMAGE;
    got.stateMask = 0xFFFF;
    got.pszText = buffer;
    got.cchTextMax = sizeof buffer;
    ASSERT_TRUE(SendMessageA(lv, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&got)));
    EXPECT_STREQ(buffer, "fir") << "cut to the buffer";
    EXPECT_EQ(got.lParam, 0x1234);
    EXPECT_EQ(got.state, static_cast<UINT>(LVIS_SELECTED)) << "only the states under the mask are taken";
    EXPECT_EQ(got.iImage, 3);
    EXPECT_EQ(SendMessageA(lv, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    got.iItem = 1;
    EXPECT_FALSE(SendMessageA(lv, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&got)));
}

TEST_F(ListViewTest, ClicksMoveSelectionAndFocusWithChangePairs)
{
    HWND lv = List(0, 300, 200, 0);
    Column(lv, 0, "Name", 100);
    Column(lv, 1, "Size", 80);
    for (const char* t : {"a", "b", "c"})
        Add(lv, t, {"1"});
    // Inserting the rows has already sent notices; they would spoil the exact counts below.
    notices_.clear();

    Click(lv, 1);
    // Selection and focus arrive together as one change from 0 to 3, not as two notices. The
    // matching LVN_ITEMCHANGING is just as single and already carries the new state.
    EXPECT_EQ(Changed(), (std::vector<std::vector<int>>{{1, 0, kSelFocus}}));
    auto changing = Of(LVN_ITEMCHANGING);
    ASSERT_EQ(changing.size(), 1u);
    EXPECT_EQ(changing[0].newState, static_cast<UINT>(kSelFocus));
    auto clicks = Of(NM_CLICK);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].item, 1);
    EXPECT_EQ(GetFocus(), lv);

    notices_.clear();
    Click(lv, 2);
    // The order matters to a parent that follows the selection: the old item lets go first, then
    // the new one takes both states.
    EXPECT_EQ(Changed(), (std::vector<std::vector<int>>{{1, kSelFocus, 0}, {2, 0, kSelFocus}}));

    // Without full-row selection the second column is not the item's.
    notices_.clear();
    Click(lv, 0, 1);
    // Only the selection goes. The item keeps the focus (3 becomes 1), so the keyboard still has a
    // place to go on from.
    EXPECT_EQ(Changed(), (std::vector<std::vector<int>>{{2, kSelFocus, LVIS_FOCUSED}}))
        << "a click on no item unselects";
    EXPECT_EQ(Of(NM_CLICK).at(0).item, -1);

    SendMessageA(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    notices_.clear();
    Click(lv, 0, 1);
    // Item 2 had only the focus left, so its change runs from 1 to 0, while item 0 gains both
    // states through its second column.
    EXPECT_EQ(Changed(), (std::vector<std::vector<int>>{{2, LVIS_FOCUSED, 0}, {0, 0, kSelFocus}}));
    EXPECT_EQ(Of(NM_CLICK).at(0).sub, 1);

    notices_.clear();
    // A right click selects like a left one, so that a context menu works on the item under the
    // pointer.
    Click(lv, 1, 0, PLAT_BUTTON_RIGHT);
    EXPECT_EQ(Changed(), (std::vector<std::vector<int>>{{0, kSelFocus, 0}, {1, 0, kSelFocus}}));
    EXPECT_EQ(Of(NM_RCLICK).size(), 1u);
}

TEST_F(ListViewTest, ControlAndShiftClicksSelectSeveralUnlessSingleSelection)
{
    struct Case {
        DWORD style;
        std::vector<UINT> selected; // after click 1, ctrl-click 3, shift-click 0
    };
    // In the first case the control click adds 3 and also moves the anchor there. The shift click
    // then selects 0 to 3; had the anchor stayed at 1, item 2 would be clear. With single
    // selection both modifiers are ignored and the last click wins.
    const Case cases[] = {
        {0, {LVIS_SELECTED, LVIS_SELECTED, LVIS_SELECTED, LVIS_SELECTED, 0}},
        {LVS_SINGLESEL, {LVIS_SELECTED, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        HWND lv = List(c.style);
        Column(lv, 0, "Name", 100);
        for (const char* t : {"a", "b", "c", "d", "e"})
            Add(lv, t);
        Click(lv, 1);
        // The key state is held until it is set back, so each modifier is released before the next
        // click.
        PlatSetKeyState(VK_CONTROL, TRUE);
        Click(lv, 3);
        PlatSetKeyState(VK_CONTROL, FALSE);
        PlatSetKeyState(VK_SHIFT, TRUE);
        Click(lv, 0);
        PlatSetKeyState(VK_SHIFT, FALSE);
        std::vector<UINT> got;
        for (int i = 0; i < 5; ++i)
            got.push_back(States(lv, i) & LVIS_SELECTED);
        EXPECT_EQ(got, c.selected) << "style " << c.style;
        EXPECT_EQ(Next(lv, -1, LVNI_FOCUSED), 0);
        // Each case's list takes the same spot in the parent, so the old one goes before the next
        // is made.
        DestroyWindow(lv);
    }
}

TEST_F(ListViewTest, KeysMoveTheFocusAndSelectionAndScrollItIntoView)
{
    HWND lv = List(0, 200, 120);
    Column(lv, 0, "Name", 150);
    for (int i = 0; i < 30; ++i)
        Add(lv, ("item " + std::to_string(i)).c_str());
    // Row height depends on the font, so the page size is asked for and the steps below are worked
    // out from it.
    int page = static_cast<int>(SendMessageA(lv, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_GT(page, 2);
    SetFocus(lv);
    struct Step {
        UINT key;
        int focus;
    };
    // The first Down finds no focus and lands on row 0. Page Down goes to the last whole row in
    // view, and pressed again it makes that row the top one. With a page of 5 the focus goes 4, 8,
    // then back up to 4 and 0. This holds as long as 2 * page - 2 does not pass the last row, 29.
    const Step steps[] = {
        {VK_DOWN, 0},  {VK_DOWN, 1},          {VK_END, 29},          {VK_UP, 28},
        {VK_HOME, 0},  {VK_NEXT, page - 1},   {VK_NEXT, 2 * page - 2}, {VK_PRIOR, page - 1},
        {VK_PRIOR, 0},
    };
    for (const Step& s : steps) {
        PlatPressKey(s.key);
        PlatPumpMessages();
        EXPECT_EQ(Next(lv, -1, LVNI_FOCUSED), s.focus) << "key " << s.key;
        EXPECT_EQ(Next(lv, -1, LVNI_SELECTED), s.focus);
        EXPECT_EQ(SendMessageA(lv, LVM_GETSELECTEDCOUNT, 0, 0), 1);
        int top = static_cast<int>(SendMessageA(lv, LVM_GETTOPINDEX, 0, 0));
        // These two bounds say that the focused row is in view: top <= focus < top + page.
        EXPECT_LE(top, s.focus);
        EXPECT_GT(top + page, s.focus);
    }
    auto keys = Of(LVN_KEYDOWN);
    ASSERT_EQ(keys.size(), std::size(steps));
    // One notice per key press, in the order of the steps, so the third is End.
    EXPECT_EQ(keys[2].item, VK_END);

    // Shift extends from the anchor, Control moves the focus alone.
    PlatSetKeyState(VK_SHIFT, TRUE);
    // The steps ended on row 0, which is the anchor. Two presses with Shift extend the selection
    // to rows 0, 1 and 2.
    PlatPressKey(VK_DOWN);
    PlatPressKey(VK_DOWN);
    PlatSetKeyState(VK_SHIFT, FALSE);
    PlatPumpMessages();
    EXPECT_EQ(SendMessageA(lv, LVM_GETSELECTEDCOUNT, 0, 0), 3);
    PlatSetKeyState(VK_CONTROL, TRUE);
    PlatPressKey(VK_DOWN);
    PlatSetKeyState(VK_CONTROL, FALSE);
    PlatPumpMessages();
    // The focus moves on from 2 to 3 without selecting it, and the three selected rows stay as
    // they were.
    EXPECT_EQ(Next(lv, -1, LVNI_FOCUSED), 3);
    EXPECT_EQ(States(lv, 3) & LVIS_SELECTED, 0u);
    EXPECT_EQ(SendMessageA(lv, LVM_GETSELECTEDCOUNT, 0, 0), 3);
}

TEST_F(ListViewTest, TheParentMayRefuseAStateChange)
{
    HWND lv = List(0);
    Column(lv, 0, "Name", 100);
    Add(lv, "a");
    Add(lv, "b");
    answer_ = [](const NMHDR* hdr, LPARAM lParam) -> LRESULT {
        const NMLISTVIEW* nm = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // A result other than 0 to LVN_ITEMCHANGING refuses the change. The code is tested first,
        // since the fields of NMLISTVIEW mean nothing for notices with another layout.
        return hdr->code == LVN_ITEMCHANGING && nm->iItem == 1 && (nm->uNewState & LVIS_SELECTED);
    };
    EXPECT_FALSE(SetState(lv, 1, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_EQ(States(lv, 1), 0u);
    // A refused change has not happened, so no LVN_ITEMCHANGED may follow.
    EXPECT_TRUE(Of(LVN_ITEMCHANGED).empty());
    // The refusal also has to hold for the mouse, not just for the message. Item 0 shows
    // afterwards that only item 1 is barred.
    Click(lv, 1);
    EXPECT_EQ(States(lv, 1) & LVIS_SELECTED, 0u);
    EXPECT_TRUE(SetState(lv, 0, LVIS_SELECTED, LVIS_SELECTED));
}

TEST_F(ListViewTest, StateOfAllItemsAndTheSearchForTheNextOne)
{
    HWND lv = List(0);
    Column(lv, 0, "Name", 100);
    for (const char* t : {"a", "b", "c", "d"})
        Add(lv, t);
    EXPECT_TRUE(SetState(lv, -1, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_EQ(SendMessageA(lv, LVM_GETSELECTEDCOUNT, 0, 0), 4);
    EXPECT_EQ(Changed().size(), 4u) << "one change notice per item";
    EXPECT_TRUE(SetState(lv, 1, 0, LVIS_SELECTED));
    EXPECT_TRUE(SetState(lv, 2, LVIS_FOCUSED, LVIS_FOCUSED));
    // Giving item 3 the focus has to take it from item 2, although the call names only item 3.
    EXPECT_TRUE(SetState(lv, 3, LVIS_FOCUSED, LVIS_FOCUSED));
    EXPECT_EQ(States(lv, 2) & LVIS_FOCUSED, 0u) << "one item has the focus";

    struct Case {
        int start;
        UINT flags;
        int want;
    };
    // By now 0, 2 and 3 are selected and 3 has the focus. From 0 the next selected one is 2, as 1
    // is skipped; above 3 it is 2 again. Flags given together must all fit, so selected and
    // focused gives 3 even though 0 comes first. LVNI_ALL sets no condition and simply returns the
    // next row.
    const Case cases[] = {
        {-1, LVNI_SELECTED, 0}, {0, LVNI_SELECTED, 2},  {2, LVNI_SELECTED, 3},
        {3, LVNI_SELECTED, -1}, {-1, LVNI_FOCUSED, 3},  {-1, LVNI_ALL, 0},
        {1, LVNI_ALL, 2},       {3, LVNI_ALL, -1},      {3, LVNI_ABOVE | LVNI_SELECTED, 2},
        {-1, LVNI_SELECTED | LVNI_FOCUSED, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Next(lv, c.start, c.flags), c.want) << c.start << " " << c.flags;

    EXPECT_TRUE(SetState(lv, -1, 0, LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(SendMessageA(lv, LVM_GETSELECTEDCOUNT, 0, 0), 0);
    EXPECT_EQ(Next(lv, -1, LVNI_FOCUSED), -1);

    HWND single = List(LVS_SINGLESEL);
    Column(single, 0, "Name", 100);
    Add(single, "a");
    Add(single, "b");
    // With single selection, selecting the second item by message must clear the first, just as a
    // click would.
    SetState(single, 0, LVIS_SELECTED, LVIS_SELECTED);
    SetState(single, 1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(SendMessageA(single, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    EXPECT_EQ(Next(single, -1, LVNI_SELECTED), 1);
}

// The list passes the lParam values of two items, not their indexes, and hands on the wParam of
// LVM_SORTITEMS as the third argument. Comparing instead of subtracting avoids a difference that
// does not fit an int.
int CALLBACK ByParamDescending(LPARAM a, LPARAM b, LPARAM sort)
{
    EXPECT_EQ(sort, 77);
    return a < b ? 1 : (a > b ? -1 : 0);
}

// Gives -1, 0, 1 in turn whatever it is asked, so no order can satisfy it. std::sort has undefined
// behaviour with such a comparison; a list that sorts with application callbacks has to survive
// it.
int CALLBACK Inconsistent(LPARAM, LPARAM, LPARAM)
{
    static int flip = 0;
    return (flip++ % 3) - 1;
}

TEST_F(ListViewTest, SortingOrdersByTheCallbackAndCarriesStatesAlong)
{
    HWND lv = List(0);
    Column(lv, 0, "Name", 100);
    Column(lv, 1, "Size", 60);
    Add(lv, "one", {"1"}, 1);
    Add(lv, "three", {"3"}, 3);
    Add(lv, "two", {"2"}, 2);
    Add(lv, "also two", {"2b"}, 2);
    SetState(lv, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ASSERT_TRUE(SendMessageA(lv, LVM_SORTITEMS, 77, reinterpret_cast<LPARAM>(&ByParamDescending)));
    std::vector<std::string> order;
    for (int i = 0; i < 4; ++i)
        order.push_back(Text(lv, i, 0) + "/" + Text(lv, i, 1));
    // The params end up as 3, 2, 2, 1. The two items with 2 compare equal and keep the order in
    // which they were added, and each row's sub-item text has moved with it.
    EXPECT_EQ(order, (std::vector<std::string>{"three/3", "two/2", "also two/2b", "one/1"})) << "stable";
    // The item called one was row 0 when it got both states, and it still has them as row 3.
    EXPECT_EQ(Next(lv, -1, LVNI_SELECTED | LVNI_FOCUSED), 3);

    // With these 40 the list holds 44 items. No particular order is expected after the bad
    // callback, only that none is lost or doubled.
    for (int i = 0; i < 40; ++i)
        Add(lv, "x", {}, i);
    EXPECT_TRUE(SendMessageA(lv, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&Inconsistent)));
    EXPECT_EQ(SendMessageA(lv, LVM_GETITEMCOUNT, 0, 0), 44);
    EXPECT_FALSE(SendMessageA(lv, LVM_SORTITEMS, 0, 0));
}

TEST_F(ListViewTest, SortedStylesPlaceNewItemsByTextIgnoringCase)
{
    HWND lv = List(LVS_SORTASCENDING);
    Column(lv, 0, "Name", 100);
    // Add asks for the end each time and the style overrides it. Apple goes before pear at 0, then
    // banana between the two at 1.
    EXPECT_EQ(Add(lv, "pear"), 0);
    EXPECT_EQ(Add(lv, "Apple"), 0);
    EXPECT_EQ(Add(lv, "banana"), 1);
    auto inserted = Of(LVN_INSERTITEM);
    ASSERT_EQ(inserted.size(), 3u);
    // The notice tells the final index 1, not the 2 that was asked for, so a parent can rely on it
    // to find the item.
    EXPECT_EQ(inserted[2].item, 1);
    HWND down = List(LVS_SORTDESCENDING);
    Column(down, 0, "Name", 100);
    Add(down, "b");
    // Descending order puts c before b at 0, and a after both at 2.
    EXPECT_EQ(Add(down, "c"), 0);
    EXPECT_EQ(Add(down, "a"), 2);
}

TEST_F(ListViewTest, DeletionTellsTheParentOfEveryItemUnlessItDeclines)
{
    HWND lv = List(0);
    Column(lv, 0, "Name", 100);
    // The params 100 to 102 name the items for good, while their indexes shift once one is
    // deleted.
    for (int i = 0; i < 3; ++i)
        Add(lv, "x", {}, 100 + i);
    notices_.clear();
    EXPECT_TRUE(SendMessageA(lv, LVM_DELETEITEM, 1, 0));
    auto deleted = Of(LVN_DELETEITEM);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].item, 1);
    EXPECT_EQ(deleted[0].param, 101);
    EXPECT_FALSE(SendMessageA(lv, LVM_DELETEITEM, 5, 0));

    notices_.clear();
    EXPECT_TRUE(SendMessageA(lv, LVM_DELETEALLITEMS, 0, 0));
    ASSERT_EQ(Of(LVN_DELETEALLITEMS).size(), 1u);
    // The notice is about the whole list, hence no item. It comes once, before the notices for the
    // single items, which arrive here from first to last.
    EXPECT_EQ(Of(LVN_DELETEALLITEMS)[0].item, -1);
    deleted = Of(LVN_DELETEITEM);
    ASSERT_EQ(deleted.size(), 2u);
    EXPECT_EQ(deleted[0].param, 100);
    EXPECT_EQ(deleted[1].param, 102);
    EXPECT_EQ(SendMessageA(lv, LVM_GETITEMCOUNT, 0, 0), 0);

    // Answering TRUE to LVN_DELETEALLITEMS asks for no more.
    Add(lv, "y", {}, 5);
    // The answer gives 1 for this code and 0 for the others, so deletions one by one would still
    // be reported.
    answer_ = [](const NMHDR* hdr, LPARAM) -> LRESULT { return hdr->code == LVN_DELETEALLITEMS; };
    notices_.clear();
    SendMessageA(lv, LVM_DELETEALLITEMS, 0, 0);
    EXPECT_TRUE(Of(LVN_DELETEITEM).empty());

    // A list that goes still tells of the items it had.
    answer_ = nullptr;
    Add(lv, "z", {}, 6);
    notices_.clear();
    DestroyWindow(lv);
    deleted = Of(LVN_DELETEITEM);
    // Only z is reported. That also shows that the deletion without item notices above did remove
    // y.
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].param, 6);
}

TEST_F(ListViewTest, HeaderClickBecomesColumnClickUnlessTheHeaderDoesNotSort)
{
    // Both values are cast to the same type because the braces need one common type for the loop.
    for (DWORD style : {0UL, static_cast<unsigned long>(LVS_NOSORTHEADER)}) {
        HWND lv = List(style);
        Column(lv, 0, "Name", 100);
        Column(lv, 1, "Size", 80);
        HWND header = reinterpret_cast<HWND>(SendMessageA(lv, LVM_GETHEADER, 0, 0));
        ASSERT_TRUE(IsWindowVisible(header));
        notices_.clear();
        // With columns of 100 and 80, x = 140 lies in the middle of the second one, well away from
        // the dividers, where a press would start a drag instead.
        PlatClickWindow(header, 140, 5, PLAT_BUTTON_LEFT);
        PlatPumpMessages();
        auto clicks = Of(LVN_COLUMNCLICK);
        if (style == 0) {
            ASSERT_EQ(clicks.size(), 1u);
            EXPECT_EQ(clicks[0].sub, 1);
            EXPECT_EQ(clicks[0].item, -1);
            EXPECT_EQ(Of(HDN_ITEMCLICKA).size(), 1u) << "the parent hears the header too";
        } else {
            EXPECT_TRUE(clicks.empty());
        }
        DestroyWindow(lv);
    }
}

TEST_F(ListViewTest, DraggingAHeaderDividerChangesTheColumnWidth)
{
    HWND lv = List(0);
    Column(lv, 0, "Name", 100);
    Column(lv, 1, "Size", 80);
    HWND header = reinterpret_cast<HWND>(SendMessageA(lv, LVM_GETHEADER, 0, 0));
    // The right edge of the first column, width 100, is where its divider can be caught. The input
    // call takes screen coordinates, hence the conversion.
    POINT from{100, 5};
    ClientToScreen(header, &from);
    PlatInputMouse(PLAT_MOUSE_DOWN, PLAT_BUTTON_LEFT, from.x, from.y, 0);
    // Pumped between the steps so that the press has started the drag before the move arrives.
    // Moving from 100 to 130 adds 30 to the width.
    PlatPumpMessages();
    PlatMoveMouseTo(header, 130, 5);
    PlatPumpMessages();
    POINT to{130, 5};
    ClientToScreen(header, &to);
    PlatInputMouse(PLAT_MOUSE_UP, PLAT_BUTTON_LEFT, to.x, to.y, 0);
    PlatPumpMessages();
    EXPECT_EQ(SendMessageA(lv, LVM_GETCOLUMNWIDTH, 0, 0), 130);
    EXPECT_FALSE(Of(HDN_ENDTRACKA).empty());
    // Letting go of a divider must not count as a click on the column, or each resize would also
    // sort the list.
    EXPECT_TRUE(Of(LVN_COLUMNCLICK).empty());
}

TEST_F(ListViewTest, HitTestsFindItemsSubItemsAndCheckBoxes)
{
    HWND lv = List(0);
    Column(lv, 0, "Name", 100);
    Column(lv, 1, "Size", 80);
    for (const char* t : {"a", "b", "c"})
        Add(lv, t, {"1"});
    struct Case {
        bool fullRow;
        bool subItems;
        int row, sub;
        int want;
        UINT flags;
    };
    // The second column belongs to the item only with full-row selection or when the message asks
    // for sub-items. Otherwise the same point gives -1 and LVHT_NOWHERE.
    const Case cases[] = {
        {false, false, 2, 0, 2, LVHT_ONITEMLABEL}, {false, false, 2, 1, -1, LVHT_NOWHERE},
        {false, true, 2, 1, 2, LVHT_ONITEMLABEL},  {true, false, 2, 1, 2, LVHT_ONITEMLABEL},
    };
    for (const Case& c : cases) {
        // The first argument is the mask of styles to change, so full-row selection is switched on
        // or off for each case whatever the last one left.
        SendMessageA(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, c.fullRow ? LVS_EX_FULLROWSELECT : 0);
        LVHITTESTINFO info{};
        info.pt = Cell(lv, c.row, c.sub);
        LRESULT got = SendMessageA(lv, c.subItems ? LVM_SUBITEMHITTEST : LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(info.iItem, c.want);
        EXPECT_EQ(info.flags, c.flags);
        if (c.subItems) {
            EXPECT_EQ(info.iSubItem, c.sub);
        }
    }
    LVHITTESTINFO below{};
    below.pt = Cell(lv, 2, 0);
    // Row 2 is the last, so 60 pixels under its middle is past all rows but still inside the
    // client area.
    below.pt.y += 60;
    EXPECT_EQ(SendMessageA(lv, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&below)), -1);
    EXPECT_EQ(below.flags, static_cast<UINT>(LVHT_NOWHERE));
    below.pt.y = -5;
    SendMessageA(lv, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&below));
    EXPECT_EQ(below.flags, static_cast<UINT>(LVHT_ABOVE));

    SendMessageA(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    LVHITTESTINFO box{};
    box.pt = Cell(lv, 1, 0);
    // The check box stands at the left edge of the row, before the label, so x = 6 falls on it.
    box.pt.x = 6;
    EXPECT_EQ(SendMessageA(lv, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&box)), 1);
    EXPECT_EQ(box.flags, static_cast<UINT>(LVHT_ONITEMSTATEICON));
}

TEST_F(ListViewTest, CheckBoxesToggleByClickAndSpaceThroughTheStateImage)
{
    HWND lv = List(0);
    Column(lv, 0, "Name", 100);
    Add(lv, "a");
    // A mask of 0 means that the value replaces all extended styles. Item a was added before this
    // and has no state image yet; the list must give it one now.
    SendMessageA(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES);
    EXPECT_EQ(States(lv, 0) & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1)) << "unchecked once boxes show";
    Add(lv, "b");
    EXPECT_EQ(States(lv, 1) & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));
    notices_.clear();
    POINT pt = Cell(lv, 1, 0);
    PlatClickWindow(lv, 6, pt.y, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    // INDEXTOSTATEIMAGEMASK shifts the index into bits 12 to 15: image 1, unchecked, is 0x1000 and
    // image 2, checked, is 0x2000.
    EXPECT_EQ(States(lv, 1) & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
    EXPECT_EQ(States(lv, 1) & LVIS_SELECTED, 0u) << "the box does not select";
    EXPECT_EQ(Changed(), (std::vector<std::vector<int>>{
                             {1, static_cast<int>(INDEXTOSTATEIMAGEMASK(1)), static_cast<int>(INDEXTOSTATEIMAGEMASK(2))}}));
    // The space key works on the focused item, so this is needed besides SetFocus, which only
    // brings the keys to the window.
    SetState(lv, 0, LVIS_FOCUSED, LVIS_FOCUSED);
    SetFocus(lv);
    PlatPressKey(VK_SPACE);
    PlatPumpMessages();
    EXPECT_EQ(States(lv, 0) & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
    PlatPressKey(VK_SPACE);
    PlatPumpMessages();
    EXPECT_EQ(States(lv, 0) & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));
}

TEST_F(ListViewTest, TextCallbacksAskTheParent)
{
    HWND lv = List(0);
    Column(lv, 0, "Name", 100);
    Column(lv, 1, "Size", 80);
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    // This marker is no text to copy. The list remembers to ask the parent with LVN_GETDISPINFO
    // each time the text is needed.
    item.pszText = LPSTR_TEXTCALLBACKA;
    item.lParam = 42;
    SendMessageA(lv, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    SetText(lv, 0, 1, LPSTR_TEXTCALLBACKA);
    answer_ = [](const NMHDR* hdr, LPARAM lParam) -> LRESULT {
        if (hdr->code == LVN_GETDISPINFOA) {
            // The answer is written into the buffer the list supplies, so the length is held to
            // cchTextMax. The list also passes the item's lParam, which lets a parent find its
            // data without the index.
            NMLVDISPINFOA* info = reinterpret_cast<NMLVDISPINFOA*>(lParam);
            std::string text = "row" + std::to_string(info->item.lParam) + "." + std::to_string(info->item.iSubItem);
            std::snprintf(info->item.pszText, static_cast<size_t>(info->item.cchTextMax), "%s", text.c_str());
        }
        return 0;
    };
    EXPECT_EQ(Text(lv, 0, 0), "row42.0");
    EXPECT_EQ(Text(lv, 0, 1), "row42.1");
    LVFINDINFOA find{};
    find.flags = LVFI_STRING | LVFI_PARTIAL;
    // A prefix of row42.0 in other case, so the search has to ask the parent for the text too and
    // compare without regard to case. Starting at -1 includes row 0.
    find.psz = "ROW4";
    EXPECT_EQ(SendMessageA(lv, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 0);
    find.flags = LVFI_PARAM;
    find.lParam = 43;
    EXPECT_EQ(SendMessageA(lv, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), -1);
}

TEST_F(ListViewTest, ScrollingByBarWheelAndEnsureVisibleKeepsTheTopInRange)
{
    // The vertical bar shows once the rows do not fit, asked for or not.
    for (DWORD style : {0UL, static_cast<unsigned long>(WS_VSCROLL)}) {
        HWND lv = List(style, 200, 120);
        Column(lv, 0, "Name", 150);
        Add(lv, "row");
        // With a single row the bar is hidden even in the round where WS_VSCROLL was asked for.
        EXPECT_EQ(GetWindowLongA(lv, GWL_STYLE) & WS_VSCROLL, 0) << "nothing to scroll";
        for (int i = 1; i < 40; ++i)
            Add(lv, "row");
        EXPECT_NE(GetWindowLongA(lv, GWL_STYLE) & WS_VSCROLL, 0);
        int page = static_cast<int>(SendMessageA(lv, LVM_GETCOUNTPERPAGE, 0, 0));
        ASSERT_GT(page, 0);
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        ASSERT_TRUE(GetScrollInfo(lv, SB_VERT, &info));
        // The range counts rows, so 40 rows end at 39. With the page set as well, the thumb can
        // reach at most 39 - page + 1, the same limit the top row has.
        EXPECT_EQ(info.nMax, 39);
        EXPECT_EQ(info.nPage, static_cast<UINT>(page));

        EXPECT_TRUE(SendMessageA(lv, LVM_ENSUREVISIBLE, 30, FALSE));
        // Scrolling down stops as soon as row 30 is the last whole row: with a page of 5 the top
        // is 26, and 26 to 30 are shown. Scrolling up to row 2 further down makes it the top row
        // instead.
        EXPECT_EQ(SendMessageA(lv, LVM_GETTOPINDEX, 0, 0), 30 - page + 1);
        EXPECT_EQ(GetScrollPos(lv, SB_VERT), 30 - page + 1) << "the bar follows";
        EXPECT_TRUE(SendMessageA(lv, LVM_ENSUREVISIBLE, 2, FALSE));
        EXPECT_EQ(SendMessageA(lv, LVM_GETTOPINDEX, 0, 0), 2);

        // A click low in the bar's trough pages down.
        RECT client;
        GetClientRect(lv, &client);
        // The bar stands just right of the client area, outside it. The height is chosen to miss
        // the arrow button at the bottom and the thumb, which is near the top.
        PlatClickWindow(lv, client.right + 8, client.bottom - 22, PLAT_BUTTON_LEFT);
        PlatPumpMessages();
        EXPECT_EQ(SendMessageA(lv, LVM_GETTOPINDEX, 0, 0), 2 + page) << "style " << style;

        SetFocus(lv); // the wheel turns the focus window
        PlatWheelWindow(lv, 20, 40, -WHEEL_DELTA);
        PlatPumpMessages();
        // One notch turns three rows, from 2 + page to 5 + page.
        EXPECT_EQ(SendMessageA(lv, LVM_GETTOPINDEX, 0, 0), 5 + page);
        SendMessageA(lv, WM_VSCROLL, SB_BOTTOM, 0);
        // The last page starts at 40 - page, so that no empty space shows under row 39.
        EXPECT_EQ(SendMessageA(lv, LVM_GETTOPINDEX, 0, 0), 40 - page);
        // LVM_SCROLL takes pixels, but the list moves by whole rows here, so one pixel up already
        // costs one row.
        SendMessageA(lv, LVM_SCROLL, 0, -1);
        EXPECT_EQ(SendMessageA(lv, LVM_GETTOPINDEX, 0, 0), 39 - page) << "part of a row scrolls a whole row";
        DestroyWindow(lv);
    }
}

TEST_F(ListViewTest, WideColumnsScrollSidewaysWithTheHeader)
{
    HWND lv = List(0, 200, 120);
    Column(lv, 0, "Name", 150);
    Column(lv, 1, "Size", 150);
    Add(lv, "a", {"1"});
    // Columns of 150 + 150 do not fit a window 200 wide.
    EXPECT_NE(GetWindowLongA(lv, GWL_STYLE) & WS_HSCROLL, 0);
    HWND header = reinterpret_cast<HWND>(SendMessageA(lv, LVM_GETHEADER, 0, 0));
    POINT before = Cell(lv, 0, 1);
    SetFocus(lv);
    PlatPressKey(VK_RIGHT);
    PlatPumpMessages();
    // The distance of one key press is measured and not assumed; the header is then held to the
    // same number.
    int step = before.x - Cell(lv, 0, 1).x;
    EXPECT_GT(step, 0);
    RECT placed;
    GetWindowRect(header, &placed);
    POINT origin{0, 0};
    ClientToScreen(lv, &origin);
    EXPECT_EQ(placed.left - origin.x, -step) << "the header moves with the rows";
    SendMessageA(lv, WM_HSCROLL, SB_RIGHT, 0);
    RECT client;
    GetClientRect(lv, &client);
    // The end of the range is the total width less what is in view, and the parent's columns add
    // up to 300.
    EXPECT_EQ(GetScrollPos(lv, SB_HORZ), 300 - client.right);
    LVHITTESTINFO info{};
    // Scrolled to the end, a point near the right edge is still in view of the second column. Hit
    // tests must therefore add the scroll offset.
    info.pt = POINT{client.right - 5, Cell(lv, 0, 1).y};
    SendMessageA(lv, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.iItem, 0);
    EXPECT_EQ(info.iSubItem, 1);
    SendMessageA(lv, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(20, 0));
    // The columns are now 150 + 20 = 170 wide and fit. The old offset has to go along with the
    // bar; otherwise the first cell would stay shifted and its middle would not be at 75.
    EXPECT_EQ(GetWindowLongA(lv, GWL_STYLE) & WS_HSCROLL, 0) << "all fits again";
    EXPECT_EQ(Cell(lv, 0, 0).x, 75);
}

TEST_F(ListViewTest, AutoSizeFitsTheWidestTextAndTheLastColumnFillsTheRest)
{
    HWND lv = List(0, 300, 150);
    Column(lv, 0, "N", 20);
    Column(lv, 1, "Size", 20);
    Add(lv, "a much longer name", {"1"});
    Add(lv, "short", {"2"});
    int text = static_cast<int>(SendMessageA(lv, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>("a much longer name")));
    // Makes sure the text does not fit the starting width, so that the checks below can only pass
    // if the column grew.
    ASSERT_GT(text, 20);
    EXPECT_TRUE(SendMessageA(lv, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(LVSCW_AUTOSIZE, 0)));
    int width = static_cast<int>(SendMessageA(lv, LVM_GETCOLUMNWIDTH, 0, 0));
    // The column must hold the text plus some padding, whose exact size is left open up to 20
    // pixels.
    EXPECT_GE(width, text);
    EXPECT_LE(width, text + 20);
    // For the last column this code means the rest of the client width, not the width of its
    // caption, so both columns together end at client.right.
    EXPECT_TRUE(SendMessageA(lv, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0)));
    RECT client;
    GetClientRect(lv, &client);
    EXPECT_EQ(width + SendMessageA(lv, LVM_GETCOLUMNWIDTH, 1, 0), client.right);
}

// A COLORREF keeps red in its lowest byte, while a surface pixel has it in bits 16 to 23. RGB(255,
// 240, 200) is 0xC8F0FF as a COLORREF and 0xFFF0C8 as a pixel.
uint32_t Rgb(COLORREF c)
{
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

TEST_F(ListViewTest, PaintsFullRowSelectionGridLinesAndCustomCellColours)
{
    const COLORREF cellBack = RGB(255, 240, 200);
    answer_ = [&](const NMHDR* hdr, LPARAM lParam) -> LRESULT {
        if (hdr->code != NM_CUSTOMDRAW)
            return 0;
        NMLVCUSTOMDRAW* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
        // Each stage must ask for the next one: the whole list asks for items, and an item asks
        // for its cells. Without either answer the cell stage below would never be reached.
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
            return CDRF_NOTIFYITEMDRAW;
        if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT)
            return CDRF_NOTIFYSUBITEMDRAW;
        // Only the cell in row 2, column 1 gets a colour. The list reads clrTextBk back after the
        // notice returns.
        if (cd->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM) && cd->iSubItem == 1 &&
            cd->nmcd.dwItemSpec == 2)
            cd->clrTextBk = cellBack;
        return CDRF_DODEFAULT;
    };
    HWND lv = List(LVS_SHOWSELALWAYS, 300, 150, WS_EX_CLIENTEDGE);
    SendMessageA(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    Column(lv, 0, "Component", 140);
    Column(lv, 1, "Version", 80, LVCFMT_RIGHT);
    Add(lv, "zkbase.so", {"2.3.0"});
    Add(lv, "a name far too long for its column to show whole", {"2.3.0"});
    Add(lv, "zkmedia.so", {"2.3.0"});
    SetState(lv, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SetFocus(lv);
    // Painting has to be finished before the surface is read, or the pixels would be old.
    UpdateWindow(parent_);
    PlatPumpMessages();
    KeepWindowShot(parent_, "listview.png", "ZK_SHOT_DIR");
    PlatWindowSurface s{};
    ASSERT_TRUE(PlatGetWindowSurface(lv, &s));
    auto pixel = [&](POINT p) {
        // The surface covers the window with its frame, and the client edge moves the client area
        // inwards, so its origin is added. The stride is in bytes, hence the byte pointer; the
        // mask drops the unused top byte.
        const BYTE* row = s.bits + (s.client.y + p.y) * s.stride;
        return reinterpret_cast<const uint32_t*>(row)[s.client.x + p.x] & 0xFFFFFF;
    };
    POINT selected = Cell(lv, 0, 1);
    // The second column runs from 140 to 220 with its middle at 180. A point at 215 shows
    // background beside the text, and the one at 145 below lies on the other side of it.
    selected.x += 35; // right of the right-aligned text
    EXPECT_EQ(pixel(selected), Rgb(GetSysColor(COLOR_HIGHLIGHT))) << "the whole row shows the selection";
    POINT custom = Cell(lv, 2, 1);
    custom.x -= 35;
    EXPECT_EQ(pixel(custom), Rgb(cellBack));
    RECT row{};
    row.left = LVIR_BOUNDS;
    SendMessageA(lv, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
    // A column 140 wide ends with pixel 139, where the vertical line is drawn. The horizontal one
    // takes the last pixel line of the row.
    EXPECT_EQ(pixel(POINT{139, (row.top + row.bottom) / 2}), Rgb(GetSysColor(COLOR_BTNFACE))) << "grid line";
    EXPECT_EQ(pixel(POINT{60, row.bottom - 1}), Rgb(GetSysColor(COLOR_BTNFACE))) << "grid line";
}

TEST_F(ListViewTest, WithoutAColumnHeaderRowsStartAtTheTopUntilTheStyleChanges)
{
    HWND lv = List(LVS_NOCOLUMNHEADER);
    Column(lv, 0, "Name", 100);
    Add(lv, "a");
    HWND header = reinterpret_cast<HWND>(SendMessageA(lv, LVM_GETHEADER, 0, 0));
    EXPECT_FALSE(IsWindowVisible(header));
    RECT row{};
    row.left = LVIR_BOUNDS;
    SendMessageA(lv, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    EXPECT_EQ(row.top, 0);
    // The style is changed on a living list, which has to show the header and move its rows down
    // without being told anything else.
    SetWindowLongA(lv, GWL_STYLE, GetWindowLongA(lv, GWL_STYLE) & ~LVS_NOCOLUMNHEADER);
    EXPECT_TRUE(IsWindowVisible(header));
    SendMessageA(lv, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    RECT placed;
    GetClientRect(header, &placed);
    EXPECT_EQ(row.top, placed.bottom);
    // Guards the comparison above, which would also hold for a header without height.
    EXPECT_GT(placed.bottom, 10);
}

TEST_F(ListViewTest, TheParentMayChangeTheListInsideItsNotices)
{
    HWND lv = List(LVS_SINGLESEL);
    Column(lv, 0, "Name", 100);
    for (const char* t : {"a", "b", "c"})
        Add(lv, t);
    SendMessageA(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES);

    // A check the model refuses is put back from inside LVN_ITEMCHANGED.
    answer_ = [lv](const NMHDR* hdr, LPARAM lParam) -> LRESULT {
        const NMLISTVIEW* nm = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // The nested change sets image 1, so its own notice does not meet this condition and the
        // exchange ends after one round.
        if (hdr->code == LVN_ITEMCHANGED && (nm->uNewState & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2)) {
            LVITEMA back{};
            back.state = INDEXTOSTATEIMAGEMASK(1);
            back.stateMask = LVIS_STATEIMAGEMASK;
            SendMessageA(lv, LVM_SETITEMSTATE, static_cast<WPARAM>(nm->iItem), reinterpret_cast<LPARAM>(&back));
        }
        return 0;
    };
    POINT box = Cell(lv, 1, 0);
    PlatClickWindow(lv, 6, box.y, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    EXPECT_EQ(States(lv, 1) & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));

    // Emptying the list while it tells of a selection.
    answer_ = [lv](const NMHDR* hdr, LPARAM) -> LRESULT {
        // The list sends this notice in the middle of its own work. When the call returns the item
        // is gone, so nothing it remembered about rows can be used without checking again.
        if (hdr->code == LVN_ITEMCHANGED)
            SendMessageA(lv, LVM_DELETEALLITEMS, 0, 0);
        return 0;
    };
    SetState(lv, 0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(SendMessageA(lv, LVM_GETITEMCOUNT, 0, 0), 0);
    for (const char* t : {"a", "b", "c"})
        Add(lv, t);
    SetState(lv, 0, LVIS_SELECTED, LVIS_SELECTED); // empties again
    for (const char* t : {"a", "b", "c"})
        Add(lv, t);
    LVITEMA cut{};
    // The state goes to all items, yet the first notice already empties the list. The loop over
    // the items has to end there and not run to the old count.
    cut.state = cut.stateMask = LVIS_CUT;
    SendMessageA(lv, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&cut));
    EXPECT_EQ(SendMessageA(lv, LVM_GETITEMCOUNT, 0, 0), 0) << "every item at once";
    for (const char* t : {"a", "b", "c"})
        Add(lv, t);
    // The same from the mouse: the rows vanish while the click is still being handled, before its
    // remaining steps are done.
    Click(lv, 2);
    EXPECT_EQ(SendMessageA(lv, LVM_GETITEMCOUNT, 0, 0), 0);

    // Destroying it on a click.
    for (const char* t : {"a", "b"})
        Add(lv, t);
    answer_ = [lv](const NMHDR* hdr, LPARAM) -> LRESULT {
        // The first of the two notices to arrive destroys the window, so the click handling has to
        // stop as soon as the notice returns. The item notices sent while it dies have other codes
        // and do not lead back here.
        if (hdr->code == NM_CLICK || hdr->code == LVN_ITEMCHANGING)
            DestroyWindow(lv);
        return 0;
    };
    Click(lv, 1);
    EXPECT_FALSE(IsWindow(lv));
}

TEST_F(ListViewTest, BackgroundAndTextColoursPaintTheRowsAndTheRest)
{
    HWND lv = List(0, 200, 120);
    Column(lv, 0, "Name", 100);
    Add(lv, "a");
    Add(lv, "b");
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(lv, LVM_GETBKCOLOR, 0, 0)), GetSysColor(COLOR_WINDOW));
    const COLORREF back = RGB(10, 20, 30);
    const COLORREF cells = RGB(200, 220, 240);
    EXPECT_TRUE(SendMessageA(lv, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(back)));
    EXPECT_TRUE(SendMessageA(lv, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(cells)));
    EXPECT_TRUE(SendMessageA(lv, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(RGB(255, 0, 0))));
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(lv, LVM_GETTEXTBKCOLOR, 0, 0)), cells);
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(lv, LVM_GETTEXTCOLOR, 0, 0)), RGB(255, 0, 0));
    UpdateWindow(lv);
    PlatPumpMessages();
    // The surface is fetched anew for each pixel, since the last check reads it after another
    // paint.
    auto pixel = [&](POINT p) {
        PlatWindowSurface s{};
        EXPECT_TRUE(PlatGetWindowSurface(lv, &s));
        const BYTE* row = s.bits + (s.client.y + p.y) * s.stride;
        return reinterpret_cast<const uint32_t*>(row)[s.client.x + p.x] & 0xFFFFFF;
    };
    POINT inRow = Cell(lv, 1, 0);
    // Near the right end of the 100 wide column, clear of the one-letter label.
    inRow.x = 95;
    EXPECT_EQ(pixel(inRow), Rgb(cells));
    EXPECT_EQ(pixel(POINT{150, inRow.y}), Rgb(back)) << "right of the columns";
    EXPECT_EQ(pixel(POINT{50, 100}), Rgb(back)) << "below the rows";
    bool red = false;
    RECT label{};
    label.left = LVIR_LABEL;
    SendMessageA(lv, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&label));
    // Searches the first 12 pixels of the label for one in pure red. A single one is enough,
    // because smoothed edges are blended with the background.
    for (int x = label.left; x < label.left + 12; ++x)
        for (int y = label.top; y < label.bottom; ++y)
            red = red || pixel(POINT{x, y}) == 0xFF0000u;
    EXPECT_TRUE(red) << "the text in the text colour";
    // CLR_NONE stands for no colour of its own, so the same point now shows the colour set by
    // LVM_SETBKCOLOR.
    SendMessageA(lv, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(CLR_NONE));
    UpdateWindow(lv);
    PlatPumpMessages();
    EXPECT_EQ(pixel(inRow), Rgb(back)) << "no text background lets the background show";
}

// A 16 x 16 image list of solid colours (0xRRGGBB).
HIMAGELIST SolidImages(std::initializer_list<uint32_t> colours)
{
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32, 4, 4);
    for (uint32_t c : colours) {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = 16;
        // A negative height makes the rows run from top to bottom. At 32 bits a pixel there is no
        // padding, so the 16 x 16 pixels are 256 values in a row.
        bmi.bmiHeader.biHeight = -16;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP b = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        for (int k = 0; k < 256; ++k)
            static_cast<uint32_t*>(bits)[k] = c;
        // The image list copies the pixels, so the bitmap can be deleted right away.
        ImageList_Add(list, b, nullptr);
        DeleteObject(b);
    }
    return list;
}

TEST_F(ListViewTest, ImagesShowBeforeLabelsInSubItemsAndInTheHeader)
{
    HIMAGELIST small = SolidImages({0xFF0000, 0x00FF00});
    HIMAGELIST state = SolidImages({0x0000FF, 0xFFFF00});
    HWND lv = List(0, 300, 150);
    // Setting a list returns the one it replaces, and at first there is none.
    EXPECT_EQ(SendMessageA(lv, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small)), 0);
    SendMessageA(lv, LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(state));
    EXPECT_EQ(SendMessageA(lv, LVM_GETIMAGELIST, LVSIL_SMALL, 0), reinterpret_cast<LRESULT>(small));
    SendMessageA(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_SUBITEMIMAGES);
    Column(lv, 0, "Name", 120);
    Column(lv, 1, "Kind", 100);
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
    item.pszText = const_cast<char*>("first");
    item.iImage = 1;
    // State images count from 1, since 0 means none. Index 2 therefore picks the second picture,
    // yellow.
    item.state = INDEXTOSTATEIMAGEMASK(2);
    item.stateMask = LVIS_STATEIMAGEMASK;
    SendMessageA(lv, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    LVITEMA cell{};
    cell.mask = LVIF_IMAGE | LVIF_TEXT;
    cell.iItem = 0;
    cell.iSubItem = 1;
    cell.iImage = 0;
    cell.pszText = const_cast<char*>("kind");
    EXPECT_TRUE(SendMessageA(lv, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&cell)));
    HWND header = reinterpret_cast<HWND>(SendMessageA(lv, LVM_GETHEADER, 0, 0));
    SendMessageA(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(small));
    HDITEMA hd{};
    // Text and width are left out of the mask, so the caption Kind and the 100 pixels stay. The
    // format needs HDF_IMAGE, or the index would not be drawn.
    hd.mask = HDI_FORMAT | HDI_IMAGE;
    hd.fmt = HDF_STRING | HDF_IMAGE;
    hd.iImage = 1;
    SendMessageA(header, HDM_SETITEMA, 1, reinterpret_cast<LPARAM>(&hd));
    UpdateWindow(parent_);
    PlatPumpMessages();
    KeepWindowShot(parent_, "listview-images.png", "ZK_SHOT_DIR");

    auto pixelOf = [](HWND hwnd, POINT p) {
        PlatWindowSurface s{};
        EXPECT_TRUE(PlatGetWindowSurface(hwnd, &s));
        const BYTE* row = s.bits + (s.client.y + p.y) * s.stride;
        return reinterpret_cast<const uint32_t*>(row)[s.client.x + p.x] & 0xFFFFFF;
    };
    RECT icon{};
    icon.left = LVIR_ICON;
    ASSERT_TRUE(SendMessageA(lv, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&icon)));
    // The state image fills 0 to 16, so the small icon starts at 16 and its middle is at 24.
    EXPECT_EQ(icon.left, 16) << "after the state image";
    EXPECT_EQ(pixelOf(lv, POINT{icon.left + 8, (icon.top + icon.bottom) / 2}), 0x00FF00u) << "image 1";
    EXPECT_EQ(pixelOf(lv, POINT{8, (icon.top + icon.bottom) / 2}), 0xFFFF00u) << "state image 2 is the second";
    // The second column starts at 120, the image is inset by 2, and 8 more reach its middle: 130.
    // The header insets its image by 6, so the middle there is at 134.
    EXPECT_EQ(pixelOf(lv, POINT{120 + 2 + 8, (icon.top + icon.bottom) / 2}), 0xFF0000u) << "sub-item image 0";
    EXPECT_EQ(pixelOf(header, POINT{120 + 6 + 8, 8}), 0x00FF00u) << "header image";

    LVHITTESTINFO hit{};
    // Four pixels into the small icon, past the state image, so the hit must name the icon and
    // neither the check area nor the label.
    hit.pt = POINT{icon.left + 4, icon.top + 4};
    SendMessageA(lv, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    EXPECT_EQ(hit.flags, static_cast<UINT>(LVHT_ONITEMICON));
    DestroyWindow(lv);
    ImageList_Destroy(small);
    ImageList_Destroy(state);
}

} // namespace
