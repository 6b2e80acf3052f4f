// The common control classes over the platform's controls.
#include "plat/afx.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// Handles messages, timers included, until `done` holds or a few seconds pass.
bool PumpUntil(const std::function<bool()>& done)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class CommonControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE, 50, 50, 300, 200,
                                     nullptr, nullptr));
    }
    void TearDown() override { parent_.DestroyWindow(); }

    // The pointer moved to a client point of `wnd`, and the mouse move there
    // as a message loop relays it.
    static MSG Move(CWnd& wnd, int x, int y)
    {
        PlatMoveMouseTo(wnd.m_hWnd, x, y);
        MSG msg{};
        msg.hwnd = wnd.m_hWnd;
        msg.message = WM_MOUSEMOVE;
        msg.lParam = MAKELPARAM(x, y);
        POINT pt{x, y};
        ::ClientToScreen(wnd.m_hWnd, &pt);
        msg.pt = pt;
        return msg;
    }

    CWnd parent_;
};

TEST_F(CommonControlsTest, ToolTipOverTheClientAreaShowsItsUpdatedTextWhenActivated)
{
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&parent_));
    EXPECT_EQ(tip.GetOwner(), &parent_);
    EXPECT_TRUE(tip.IsKindOf(RUNTIME_CLASS(CToolTipCtrl)));
    tip.Activate(FALSE);
    EXPECT_EQ(tip.SetMaxTipWidth(400), -1);
    EXPECT_EQ(tip.GetMaxTipWidth(), 400);
    tip.SetDelayTime(TTDT_INITIAL, 10);
    EXPECT_EQ(tip.GetDelayTime(TTDT_INITIAL), 10);

    EXPECT_EQ(tip.GetToolCount(), 0);
    CRect client;
    parent_.GetClientRect(&client);
    ASSERT_TRUE(tip.AddTool(&parent_, "first", &client, 1));
    EXPECT_EQ(tip.GetToolCount(), 1);
    tip.UpdateTipText("second", &parent_, 1);
    CString text;
    tip.GetText(text, &parent_, 1);
    EXPECT_STREQ(text, "second");
    CToolInfo info;
    ASSERT_TRUE(tip.GetToolInfo(info, &parent_, 1));
    EXPECT_EQ(info.rect.right, client.right);
    EXPECT_STREQ(info.szText, "second");

    // Inactive: relayed moves show nothing.
    MSG move = Move(parent_, 20, 20);
    tip.RelayEvent(&move);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    PumpUntil([&] { return std::chrono::steady_clock::now() >= until; });
    EXPECT_FALSE(tip.IsWindowVisible());

    tip.Activate(TRUE);
    move = Move(parent_, 22, 20);
    tip.RelayEvent(&move);
    EXPECT_TRUE(PumpUntil([&] { return tip.IsWindowVisible() != FALSE; }));

    tip.Pop();
    EXPECT_FALSE(tip.IsWindowVisible());
    tip.DelTool(&parent_, 1);
    EXPECT_EQ(tip.GetToolCount(), 0);
    tip.DestroyWindow();
}

TEST_F(CommonControlsTest, ToolTipToolWithoutIdIsTheWholeWindowAndHitTestFindsIt)
{
    CWnd child;
    ASSERT_TRUE(child.Create(AfxRegisterWndClass(0), "child", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 40), &parent_,
                             5));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&parent_, TTS_ALWAYSTIP));
    ASSERT_TRUE(tip.AddTool(&child, "child tip"));
    CToolInfo info;
    ASSERT_TRUE(tip.GetToolInfo(info, &child));
    EXPECT_EQ(info.uFlags & TTF_IDISHWND, static_cast<UINT>(TTF_IDISHWND));
    EXPECT_EQ(info.hwnd, parent_.m_hWnd) << "notices go to the window's parent";
    EXPECT_EQ(info.uId, reinterpret_cast<UINT_PTR>(child.m_hWnd));

    TOOLINFO hit{};
    EXPECT_TRUE(tip.HitTest(&child, CPoint(3, 3), &hit));
    EXPECT_EQ(hit.uId, reinterpret_cast<UINT_PTR>(child.m_hWnd));
    EXPECT_FALSE(tip.HitTest(&parent_, CPoint(200, 150), &hit));

    // No text and no window: refused.
    EXPECT_FALSE(tip.AddTool(nullptr, "x"));
    EXPECT_FALSE(tip.AddTool(&child, static_cast<LPCTSTR>(nullptr)));
    tip.DelTool(&child);
    EXPECT_EQ(tip.GetToolCount(), 0);
    tip.DestroyWindow();
    child.DestroyWindow();
}

} // namespace
