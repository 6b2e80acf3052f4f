// The list box: sorted insertion, item data, search, selection by clicks
// and keys with the notices the parent gets, owner-drawn items.
#include "plat/gdi.h"
#include "plat/user.h"
#include "plat/user/controls.h"
#include "plat/user/listbox.h"

#include "UserTestSupport.h"
#include "ListTexts.h"
#include "WindowShot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Provides a parent window that receives the notices, and helpers to make a list, add items and
// read the notice codes back.
class ListBoxTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        parent_ = CreateWindowExA(0, kTestClassDbl, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(parent_, nullptr);
    }
    void TearDown() override
    {
        if (IsWindow(parent_))
            DestroyWindow(parent_);
        UserTest::TearDown();
    }

    // The height decides how many rows fit, which the scrolling tests depend on. The lists share
    // one position, so a test that makes several has to destroy each before the next.
    HWND List(DWORD style, int h = 100)
    {
        HWND hwnd = CreateWindowExA(0, WC_LISTBOXA, "", WS_CHILD | WS_VISIBLE | WS_BORDER | style, 10, 10, 150, h,
                                    parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(7)), nullptr, nullptr);
        EXPECT_NE(hwnd, nullptr);
        PlatPumpMessages();
        return hwnd;
    }

    static LRESULT Add(HWND lb, const char* text)
    {
        return SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }

    // Collects the WM_COMMAND codes that came from one list, in order, over the whole log since it
    // was last cleared. Focus notices are left out, because clicks cause them regardless of the
    // selection.
    std::vector<WORD> Commands(HWND from)
    {
        std::vector<WORD> codes;
        for (const Received& r : Recorder::Get().Only({WM_COMMAND}, parent_))
            if (reinterpret_cast<HWND>(r.lParam) == from && HIWORD(r.wParam) != LBN_SETFOCUS &&
                HIWORD(r.wParam) != LBN_KILLFOCUS)
                codes.push_back(HIWORD(r.wParam));
        return codes;
    }

    HWND parent_ = nullptr;
};

TEST_F(ListBoxTest, SortedInsertionIgnoresAsciiCaseAndInsertKeepsPlace)
{
    HWND lb = List(LBS_SORT);
    EXPECT_EQ(Add(lb, "pear"), 0);
    EXPECT_EQ(Add(lb, "Apple"), 0);
    EXPECT_EQ(Add(lb, "banana"), 1);
    // A byte-wise comparison would put the capital Z before "banana" and answer 1; ignoring case,
    // it goes last, at 3.
    EXPECT_EQ(Add(lb, "Zucchini"), 3);
    // LB_INSERTSTRING takes the index as given even in a sorted list, so "zz" stays between
    // "Apple" and "banana".
    EXPECT_EQ(SendMessageA(lb, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("zz")), 1);
    // Index -1 appends, and the answer is the new item's index.
    EXPECT_EQ(SendMessageA(lb, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("end")), 5);
    EXPECT_EQ(SendMessageA(lb, LB_INSERTSTRING, 99, reinterpret_cast<LPARAM>("x")), LB_ERR);
    std::vector<std::string> want = {"Apple", "zz", "banana", "pear", "Zucchini", "end"};
    ASSERT_EQ(SendMessageA(lb, LB_GETCOUNT, 0, 0), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ListBoxText(lb, i), want[static_cast<size_t>(i)]) << i;
    // Valid indexes end at count - 1, so 6 is refused with six items.
    EXPECT_EQ(SendMessageA(lb, LB_GETTEXTLEN, 6, 0), LB_ERR);

    // The answer is the number of items left, not an index.
    EXPECT_EQ(SendMessageA(lb, LB_DELETESTRING, 1, 0), 5);
    EXPECT_EQ(ListBoxText(lb, 1), "banana");
    EXPECT_EQ(SendMessageA(lb, LB_DELETESTRING, 5, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(lb, LB_RESETCONTENT, 0, 0), 0);
    EXPECT_EQ(SendMessageA(lb, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(ListBoxTest, ItemDataIsPointerWideAndFollowsItsItem)
{
    HWND lb = List(LBS_SORT);
    Add(lb, "b");
    // The address of a real object fills all the bits of a pointer, so a list that kept only 32
    // bits would lose part of it on a 64-bit build.
    static int target;
    ULONG_PTR ptr = reinterpret_cast<ULONG_PTR>(&target);
    ASSERT_EQ(SendMessageA(lb, LB_SETITEMDATA, 0, static_cast<LPARAM>(ptr)), LB_OKAY);
    Add(lb, "a"); // moves "b" down
    // "a" sorts in front and pushes "b" to index 1; the data has to move along, and the new item
    // starts with 0.
    EXPECT_EQ(static_cast<ULONG_PTR>(SendMessageA(lb, LB_GETITEMDATA, 1, 0)), ptr);
    EXPECT_EQ(SendMessageA(lb, LB_GETITEMDATA, 0, 0), 0);
    EXPECT_EQ(SendMessageA(lb, LB_GETITEMDATA, 2, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(lb, LB_SETITEMDATA, 5, 1), LB_ERR);
}

TEST_F(ListBoxTest, FindSearchesAfterStartAndWraps)
{
    HWND lb = List(0);
    // The list is unsorted, so these are items 0 to 3 in the order given.
    for (const char* t : {"Alpha", "beta", "Alphabet", "gamma"})
        Add(lb, t);
    // start is the item before the first one searched, and -1 means from the top. From 0, "ALP"
    // passes "beta" and finds "Alphabet" at 2; from 2 it passes "gamma", wraps and finds "Alpha"
    // at 0. The exact search needs the whole text, so "alp" fails.
    struct Case {
        UINT msg;
        int start;
        const char* text;
        LRESULT want;
    } cases[] = {
        {LB_FINDSTRING, -1, "alp", 0},       {LB_FINDSTRING, 0, "ALP", 2},
        {LB_FINDSTRING, 2, "alp", 0},        {LB_FINDSTRING, -1, "delta", LB_ERR},
        {LB_FINDSTRINGEXACT, -1, "alphabet", 2}, {LB_FINDSTRINGEXACT, -1, "alp", LB_ERR},
        {LB_FINDSTRINGEXACT, 3, "BETA", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessageA(lb, c.msg, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)), c.want)
            << c.text << " from " << c.start;
}

TEST_F(ListBoxTest, SetCurSelAnswersAndKeepsSelectionAcrossEdits)
{
    HWND lb = List(0);
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), LB_ERR);
    for (const char* t : {"a", "b", "c"})
        Add(lb, t);
    EXPECT_EQ(SendMessageA(lb, LB_SETCURSEL, 2, 0), 2);
    // An index past the end is refused, and the earlier selection stays.
    EXPECT_EQ(SendMessageA(lb, LB_SETCURSEL, 3, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 2);
    SendMessageA(lb, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("first"));
    // The selection belongs to the item, not to the position: inserting at 0 moves it from 2 to 3.
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 3);
    // Deleting the selected item leaves nothing selected; a neighbour does not take over.
    SendMessageA(lb, LB_DELETESTRING, 3, 0);
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), LB_ERR);
    // Selecting from the program tells the parent nothing.
    EXPECT_TRUE(Commands(lb).empty());
}

TEST_F(ListBoxTest, ClicksAndKeysSelectAndNotifyOnlyWithNotifyStyle)
{
    // The same input runs with and without LBS_NOTIFY. The selection must move the same way both
    // times, and only the notices may differ.
    for (DWORD style : {static_cast<DWORD>(LBS_NOTIFY), static_cast<DWORD>(0)}) {
        Recorder::Get().Clear();
        HWND lb = List(style);
        for (const char* t : {"one", "two", "three", "four"})
            Add(lb, t);
        int h = static_cast<int>(SendMessageA(lb, LB_GETITEMHEIGHT, 0, 0));
        ASSERT_GT(h, 0);
        // One full row plus half a row is the middle of item 1.
        PlatClickWindow(lb, 20, h + h / 2, PLAT_BUTTON_LEFT);
        PlatPumpMessages();
        EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(GetFocus(), lb);
        PlatPressKey(VK_DOWN);
        PlatPumpMessages();
        EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 2);
        PlatPressKey(VK_END);
        PlatPressKey(VK_END); // already there: no notice
        PlatPumpMessages();
        EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 3);
        PlatPressKey(VK_HOME);
        PlatPumpMessages();
        EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 0);
        PlatDoubleClickWindow(lb, 20, h / 2, PLAT_BUTTON_LEFT);
        PlatPumpMessages();
        // The four changes come from the click, Down, the first End and Home. The double click
        // lands on item 0, which is already selected, so it adds only LBN_DBLCLK.
        std::vector<WORD> want;
        if (style & LBS_NOTIFY)
            want = {LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE, LBN_DBLCLK};
        EXPECT_EQ(Commands(lb), want) << "style " << style;
        DestroyWindow(lb);
    }
}

TEST_F(ListBoxTest, KeysScrollTheTopIndexToKeepSelectionInView)
{
    // A height of 60 is too little for the twenty items, so the list has to scroll.
    HWND lb = List(LBS_NOTIFY, 60);
    for (int i = 0; i < 20; ++i)
        Add(lb, std::to_string(i).c_str());
    int h = static_cast<int>(SendMessageA(lb, LB_GETITEMHEIGHT, 0, 0));
    RECT rc;
    GetClientRect(lb, &rc);
    // The division counts whole rows only; a row cut off at the bottom is not in view.
    int visible = rc.bottom / h;
    ASSERT_GT(visible, 0);
    SetFocus(lb);
    PlatPressKey(VK_END);
    PlatPumpMessages();
    // The last item sits in the last whole row: if four rows fit, the top index is 16.
    EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 20 - visible);
    EXPECT_EQ(SendMessageA(lb, LB_SETTOPINDEX, 2, 0), LB_OKAY);
    EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 2);
    EXPECT_EQ(SendMessageA(lb, LB_SETTOPINDEX, 20, 0), LB_ERR);
    // A click lands on the item under it, counted from the top index.
    PlatClickWindow(lb, 5, h / 2, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    // The click was in the first row shown, which is item 2 after the top index was set to 2.
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 2);
}

TEST_F(ListBoxTest, OwnerDrawnItemsAskTheParentToMeasureAndDraw)
{
    std::vector<UINT> drawn;
    std::vector<ULONG_PTR> data;
    // The handler has to be in place before the list is created, because a list with fixed
    // owner-drawn items asks for their height while it is being made.
    Recorder::Get().On(parent_, [&](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
        if (msg == WM_MEASUREITEM) {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            EXPECT_EQ(mis->CtlType, static_cast<UINT>(ODT_LISTBOX));
            mis->itemHeight = 30;
            *result = TRUE;
            return true;
        }
        if (msg == WM_DRAWITEM) {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            EXPECT_EQ(dis->CtlType, static_cast<UINT>(ODT_LISTBOX));
            EXPECT_EQ(dis->rcItem.bottom - dis->rcItem.top, 30);
            drawn.push_back(dis->itemID);
            data.push_back(dis->itemData);
            *result = TRUE;
            return true;
        }
        return false;
    });
    HWND lb = List(LBS_OWNERDRAWFIXED);
    EXPECT_EQ(SendMessageA(lb, LB_GETITEMHEIGHT, 0, 0), 30);
    // Without LBS_HASSTRINGS the lParam is not read as text but kept as the item's data, which
    // comes back in DRAWITEMSTRUCT.
    SendMessageA(lb, LB_ADDSTRING, 0, 111);
    SendMessageA(lb, LB_ADDSTRING, 0, 222);
    UpdateWindow(lb);
    PlatPumpMessages();
    // Painting may happen more than once, so only the first two draws are checked.
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], 0u);
    EXPECT_EQ(drawn[1], 1u);
    EXPECT_EQ(data[0], 111u);
    EXPECT_EQ(data[1], 222u);
    // The handler refers to local vectors, so it must go before they do; the parent still gets
    // messages in TearDown.
    Recorder::Get().On(parent_, nullptr);
}

TEST_F(ListBoxTest, PaintsSelectedItemHighlighted)
{
    HWND lb = List(0);
    for (const char* t : {"Recording 1", "Recording 2", "Recording 3"})
        Add(lb, t);
    SendMessageA(lb, LB_SETCURSEL, 1, 0);
    UpdateWindow(parent_);
    PlatPumpMessages();
    KeepWindowShot(parent_, "listbox.png", "ZK_SHOT_DIR");
    PlatWindowSurface s{};
    ASSERT_TRUE(PlatGetWindowSurface(lb, &s));
    int h = static_cast<int>(SendMessageA(lb, LB_GETITEMHEIGHT, 0, 0));
    // Takes client coordinates of the list, shifts them to where its client area lies in the
    // surface, and masks off the top byte, which is not part of the colour.
    auto pixel = [&](int x, int y) {
        const BYTE* row = s.bits + (s.client.y + y) * s.stride;
        return reinterpret_cast<const uint32_t*>(row)[s.client.x + x] & 0xFFFFFF;
    };
    COLORREF hi = GetSysColor(COLOR_HIGHLIGHT);
    // A COLORREF has red in the low byte while a surface pixel has blue there, so the colour is
    // rebuilt in the surface's order.
    uint32_t want = (static_cast<uint32_t>(GetRValue(hi)) << 16) | (GetGValue(hi) << 8) | GetBValue(hi);
    // x = 140 is close to the right edge of the 150 wide list, so the highlight must fill the row
    // and not just the text.
    EXPECT_EQ(pixel(140, h + h / 2), want);
    EXPECT_NE(pixel(140, h / 2), want);
}

} // namespace

namespace {

// A list box with WS_VSCROLL keeps its bar on the items and the rows shown.
TEST_F(ListBoxTest, VerticalBarFollowsTheItemsAndScrollsThem)
{
    // The style allows a bar, but it takes up room only while there are more items than fit.
    HWND list = List(WS_VSCROLL);
    // rows holds the height of one item in pixels, not a number of rows.
    const int rows = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(rows, 0);
    RECT client;
    GetClientRect(list, &client);
    const int widthWithout = client.right;

    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("only"));
    GetClientRect(list, &client);
    EXPECT_EQ(client.right, widthWithout) << "one item needs no bar";

    // Starts at 1 because "only" is already item 0, which makes 30 items in all.
    for (int i = 1; i < 30; ++i)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("item " + std::to_string(i)).c_str()));
    GetClientRect(list, &client);
    EXPECT_LT(client.right, widthWithout) << "the bar takes its room";
    const int visible = client.bottom / rows;

    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &si));
    EXPECT_EQ(si.nMin, 0);
    // nMax is the last index, not the count. With the page size set, the furthest position is 29 -
    // visible + 1, the same 30 - visible that SB_BOTTOM reaches below.
    EXPECT_EQ(si.nMax, 29);
    EXPECT_EQ(static_cast<int>(si.nPage), visible);
    EXPECT_EQ(si.nPos, 0);

    SendMessageA(list, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 1);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 1);
    SendMessageA(list, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 30 - visible);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 30 - visible);

    // Moving the selection by keys scrolls the bar with it.
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    // The list stood at its end, so selecting item 0 has to bring both the top index and the bar
    // back to 0.
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    GetClientRect(list, &client);
    // An empty list gives the bar's room back to the client area.
    EXPECT_EQ(client.right, widthWithout);
}

} // namespace
