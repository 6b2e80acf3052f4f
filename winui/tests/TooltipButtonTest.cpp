// A push button with its own tooltip.
#include "zkwinui/TooltipButton.h"

#include "WindowTestSupport.h"

namespace {

// Checks when a button's tooltip control comes into being, when it gets its one tool and what that
// tool covers. Each test starts with a real child button on the fixture's top window and no
// tooltip control yet. A first text makes both control and tool, while a message given to
// PreTranslateMessage makes the control alone.
class TooltipButtonTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        ASSERT_TRUE(mButton.Create("Play", WS_CHILD | WS_VISIBLE, CRect(10, 10, 70, 34), mTop, 4));
    }
    void TearDown() override
    {
        // The button's window goes while its parent still exists, as the base TearDown destroys
        // mTop.
        mButton.DestroyWindow();
        WindowFixture::TearDown();
    }
    CTooltipButton mButton;
};

TEST_F(TooltipButtonTest, OneToolOverTheButtonWhoseTextIsReplaced)
{
    mButton.SetTooltipText(nullptr);
    mButton.ActivateTooltip(true);
    EXPECT_EQ(mButton.GetTooltip().GetSafeHwnd(), nullptr); // nothing before the first text

    mButton.SetTooltipText("Start playing");
    ASSERT_NE(mButton.GetTooltip().GetSafeHwnd(), nullptr);
    EXPECT_EQ(mButton.GetTooltip().GetMaxTipWidth(), 400);
    mButton.MakeTooltip("Play from the start");
    EXPECT_EQ(mButton.GetTooltip().GetToolCount(), 1);
    CString text;
    mButton.GetTooltip().GetText(text, &mButton, 1);
    EXPECT_STREQ(text, "Play from the start");
    CToolInfo info{};
    ASSERT_TRUE(mButton.GetTooltip().GetToolInfo(info, &mButton, 1));
    // The button was created at (10, 10) to (70, 34), so its client area is 60 by 24 and starts at
    // 0, 0.
    EXPECT_EQ(CRect(info.rect), CRect(0, 0, 60, 24));
}

TEST_F(TooltipButtonTest, PreTranslateMakesTheTooltipAndLetsTheMessageThrough)
{
    MSG msg{mButton.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), 0, {0, 0}};
    EXPECT_FALSE(mButton.PreTranslateMessage(&msg));
    ASSERT_NE(mButton.GetTooltip().GetSafeHwnd(), nullptr);
    EXPECT_EQ(mButton.GetTooltip().GetToolCount(), 0);
    mButton.ActivateTooltip(true); // still no tool: nothing
    EXPECT_EQ(mButton.GetTooltip().GetToolCount(), 0);
}

} // namespace
