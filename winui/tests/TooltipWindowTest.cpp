// A window with its own tooltip.
#include "zkwinui/TooltipWindow.h"

#include "WindowTestSupport.h"

namespace {

// Runs a plain child window through the life of its tooltip: no control at first, then a control,
// then one tool whose text can change. Null text and activation leave the window without a
// control. A text makes the control with its tool, but a message through PreTranslateMessage makes
// it with no tool, and later activation adds none.
class TooltipWindowTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        ASSERT_TRUE(mWindow.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 40),
                                     mTop, 3));
    }
    void TearDown() override
    {
        // Destroyed before the base TearDown takes down the parent, mTop.
        mWindow.DestroyWindow();
        WindowFixture::TearDown();
    }
    CString TipText()
    {
        CString text;
        // The tool is looked up by its window and id 1, the same pair that GetToolInfo is given
        // below.
        mWindow.GetTooltip().GetText(text, &mWindow, 1);
        return text;
    }
    CTooltipWindow mWindow;
};

TEST_F(TooltipWindowTest, TheSecondTextReplacesTheFirstOnTheSameTool)
{
    mWindow.SetTooltipText("Drag onto a window");
    ASSERT_NE(mWindow.GetTooltip().GetSafeHwnd(), nullptr);
    EXPECT_EQ(mWindow.GetTooltip().GetMaxTipWidth(), 400);
    mWindow.MakeTooltip("Pick a window");
    EXPECT_EQ(mWindow.GetTooltip().GetToolCount(), 1);
    EXPECT_STREQ(TipText(), "Pick a window");

    CToolInfo info{};
    ASSERT_TRUE(mWindow.GetTooltip().GetToolInfo(info, &mWindow, 1));
    EXPECT_EQ(CRect(info.rect), CRect(0, 0, 100, 30)); // the client area
}

TEST_F(TooltipWindowTest, NothingBeforeTheFirstText)
{
    mWindow.SetTooltipText(nullptr);
    EXPECT_EQ(mWindow.GetTooltip().GetSafeHwnd(), nullptr);
    mWindow.ActivateTooltip(true);
    EXPECT_EQ(mWindow.GetTooltip().GetSafeHwnd(), nullptr);

    // The message is built by hand and passed straight in, so no real mouse input or message loop
    // is needed.
    MSG msg{mWindow.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), 0, {0, 0}};
    EXPECT_FALSE(mWindow.PreTranslateMessage(&msg)); // makes the control, without a tool
    ASSERT_NE(mWindow.GetTooltip().GetSafeHwnd(), nullptr);
    EXPECT_EQ(mWindow.GetTooltip().GetToolCount(), 0);
    mWindow.ActivateTooltip(true);
    EXPECT_EQ(mWindow.GetTooltip().GetToolCount(), 0);
}

} // namespace
