// CScrollBar over the scroll bar control, and the parent's OnHScroll and
// OnVScroll getting the control's object (none for the window's own bar).
#include "plat/afx.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One scroll notification as the parent's handler received it. The bar pointer is borrowed and is
// valid only while the test's CScrollBar lives.
struct Heard {
    bool vertical;
    UINT code;
    UINT pos;
    CScrollBar* bar;
};

// Puts both directions into one list, so a test can check the order and the source of
// notifications together.
class CScrollParent : public CWnd {
public:
    std::vector<Heard> heard;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
    {
        heard.push_back({false, nSBCode, nPos, pScrollBar});
    }
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
    {
        heard.push_back({true, nSBCode, nPos, pScrollBar});
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CScrollParent, CWnd)
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

class ScrollBarClassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // WS_VSCROLL gives the parent a bar of its own, which the second test clicks.
        ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0,
                                     300, 200, nullptr, nullptr));
    }
    void TearDown() override
    {
        // The pump runs while parent_ still exists, so messages left over from a test are not
        // carried into the next one.
        parent_.DestroyWindow();
        PlatPumpMessages();
    }
    CScrollParent parent_;
};

TEST_F(ScrollBarClassTest, WrapperKeepsRangePageAndPosition)
{
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(10, 10, 210, 27), &parent_, 5));
    EXPECT_TRUE(bar.IsKindOf(RUNTIME_CLASS(CScrollBar)));
    bar.SetScrollRange(0, 50);
    int lo = -1, hi = -1;
    bar.GetScrollRange(&lo, &hi);
    EXPECT_EQ(0, lo);
    EXPECT_EQ(50, hi);
    // The return value is the previous position, 0. The requested 80 is cut to the upper end of
    // the range, 50.
    EXPECT_EQ(0, bar.SetScrollPos(80));
    EXPECT_EQ(50, bar.GetScrollPos());

    SCROLLINFO si{};
    // SIF_RANGE is left out, so the range stays 0 to 50. With a page of 11 the last reachable
    // position is 50 - 11 + 1 = 40, and the requested 45 is pulled back to it.
    si.fMask = SIF_PAGE | SIF_POS;
    si.nPage = 11;
    si.nPos = 45;
    EXPECT_TRUE(bar.SetScrollInfo(&si));
    EXPECT_EQ(40, bar.GetScrollLimit());
    SCROLLINFO got{};
    EXPECT_TRUE(bar.GetScrollInfo(&got));
    EXPECT_EQ(11u, got.nPage);
    EXPECT_EQ(40, got.nPos);

    EXPECT_TRUE(bar.EnableScrollBar(ESB_DISABLE_BOTH));
    // The arrows are already disabled, so the repeated call changes nothing and returns false.
    EXPECT_FALSE(bar.EnableScrollBar(ESB_DISABLE_BOTH));
    EXPECT_TRUE(bar.EnableScrollBar());
}

TEST_F(ScrollBarClassTest, ParentHearsTheControlAndItsOwnBar)
{
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(10, 10, 210, 27), &parent_, 5));
    bar.SetScrollRange(0, 10);
    // The control is 200 wide and 17 high, so x 195 hits the right arrow. One click gives a line
    // step and then the end of scrolling.
    PlatClickWindow(bar.m_hWnd, 195, 8, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    ASSERT_EQ(2u, parent_.heard.size());
    EXPECT_FALSE(parent_.heard[0].vertical);
    EXPECT_EQ(static_cast<UINT>(SB_LINERIGHT), parent_.heard[0].code);
    EXPECT_EQ(&bar, parent_.heard[0].bar);
    EXPECT_EQ(static_cast<UINT>(SB_ENDSCROLL), parent_.heard[1].code);

    // The window's own bar: no control.
    parent_.heard.clear();
    CRect client;
    parent_.GetClientRect(&client);
    // The point lies 8 to the right of the client area, on the vertical bar, and near enough to
    // the bottom to hit the down arrow.
    PlatClickWindow(parent_.m_hWnd, client.right + 8, client.bottom - 4, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    ASSERT_EQ(2u, parent_.heard.size());
    EXPECT_TRUE(parent_.heard[0].vertical);
    EXPECT_EQ(static_cast<UINT>(SB_LINEDOWN), parent_.heard[0].code);
    EXPECT_EQ(nullptr, parent_.heard[0].bar);
}

} // namespace
