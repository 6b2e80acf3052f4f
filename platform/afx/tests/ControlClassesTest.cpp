/*
 * Creates each control as a child of a popup window and checks through its wrapper class that what
 * goes in comes out again. The fixture makes parent_ before each test and destroys it afterwards,
 * so a test only has to create its own control with WS_CHILD. The calls run in order on one live
 * window, and later checks rely on the text, selection or position left by earlier ones.
 */
#include "plat/afx.h"

#include <gtest/gtest.h>

namespace {

class ControlClassesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so the tests can take parent_ as an
        // existing window.
        ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                                     nullptr, nullptr));
    }
    void TearDown() override { parent_.DestroyWindow(); }
    CWnd parent_;
};

TEST_F(ControlClassesTest, ListBoxWrapperKeepsTextsDataAndSelection)
{
    CListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_SORT, CRect(0, 0, 100, 100), &parent_, 10));
    EXPECT_EQ(0, list.AddString("pear"));
    // LBS_SORT makes the returned index the sorted place: "pear" got 0 in the empty list, then
    // "apple" takes 0 and moves "pear" to 1.
    EXPECT_EQ(0, list.AddString("apple"));
    int marker = 7;
    EXPECT_NE(LB_ERR, list.SetItemDataPtr(1, &marker));
    EXPECT_EQ(&marker, list.GetItemDataPtr(1));
    CString text;
    list.GetText(1, text);
    EXPECT_STREQ("pear", text);
    // The list has two items, so 5 is out of range. text still holds "pear" here, so the next
    // check shows that the failed call empties it.
    list.GetText(5, text);
    EXPECT_TRUE(text.IsEmpty());
    // The search starts at the top for -1 and matches a prefix without regard to case, so "PE"
    // finds "pear".
    EXPECT_EQ(1, list.SelectString(-1, "PE"));
    EXPECT_EQ(1, list.GetCurSel());
    EXPECT_TRUE(list.IsKindOf(RUNTIME_CLASS(CListBox)));
    EXPECT_FALSE(list.IsKindOf(RUNTIME_CLASS(CEdit)));
}

TEST_F(ControlClassesTest, EditWrapperSelectsAndReplaces)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &parent_, 11));
    edit.SetWindowText("hello world");
    // An end of -1 selects to the end of the text: "hello world" has 11 characters, giving 6 to
    // 11.
    edit.SetSel(6, -1);
    int start = 0, end = 0;
    edit.GetSel(start, end);
    EXPECT_EQ(6, start);
    EXPECT_EQ(11, end);
    EXPECT_EQ(MAKELONG(6, 11), static_cast<LONG>(edit.GetSel()));
    edit.ReplaceSel("there");
    CString text;
    edit.GetWindowText(text);
    EXPECT_STREQ("hello there", text);
}

// Records the draw requests that come back to the button object itself, with the action of the
// latest one.
class CountingButton : public CButton {
public:
    int drawn = 0;
    UINT lastAction = 0;
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        ++drawn;
        lastAction = dis->itemAction;
    }
};

TEST_F(ControlClassesTest, OwnerDrawnButtonPaintsThroughItsOwnDrawItem)
{
    CountingButton button;
    ASSERT_TRUE(button.Create("face", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 60, 20), &parent_, 12));
    button.Invalidate();
    // Paints the invalid area at once, so the counter can be read without running a message loop.
    button.UpdateWindow();
    EXPECT_GE(button.drawn, 1);
    EXPECT_EQ(static_cast<UINT>(ODA_DRAWENTIRE), button.lastAction);
}

TEST_F(ControlClassesTest, ProgressWrapperKeepsRangeAndPosition)
{
    CProgressCtrl bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 10), &parent_, 13));
    bar.SetRange(0, 100);
    int lo = -1, hi = -1;
    bar.GetRange(lo, hi);
    EXPECT_EQ(0, lo);
    EXPECT_EQ(100, hi);
    bar.SetPos(40);
    // OffsetPos returns the position before the move, 40, and leaves the bar at 50.
    EXPECT_EQ(40, bar.OffsetPos(10));
    EXPECT_EQ(50, bar.GetPos());
}

} // namespace
