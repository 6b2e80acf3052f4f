// The splash window: placement, picture, and its two ways to go.
#include "zkwinui/SplashWindow.h"
#include "zkwinui/PlainFrame.h"

#include "TempFolder.h"
#include "WindowShot.h"

#include <gtest/gtest.h>

namespace {

// Lives in the test and not in the splash, so the results can still be read after the splash has
// deleted itself.
struct Seen {
    bool deleted = false;
    bool timerAliveAtDestroy = false;
    int destroys = 0;
};

// Tells what the splash did on its way out.
class CWatchedSplash : public CSplashWindow {
public:
    explicit CWatchedSplash(Seen* seen) : mSeen(seen) {}
    ~CWatchedSplash() override { mSeen->deleted = true; }
    BOOL DestroyWindow() override
    {
        // Everything is noted before the base call, because that call destroys the window, taking
        // its timers and the handle with it. KillTimer succeeds only when the timer exists, so its
        // result tells whether the splash had stopped it earlier.
        ++mSeen->destroys;
        // FALSE when the splash had already killed its timer.
        mSeen->timerAliveAtDestroy = ::KillTimer(m_hWnd, kTimerId) != FALSE;
        return CSplashWindow::DestroyWindow();
    }

private:
    Seen* mSeen;
};

class SplashWindowTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Messages still in the queue are handled first. The lock and unlock pair then brings the
        // lock count back to zero, the point at which MFC drops its temporary wrapper objects.
        PlatPumpMessages();
        AfxLockTempMaps();
        AfxUnlockTempMaps();
    }
    // Finds the window by its title, for the tests that start the splash through a static function
    // and hold no pointer to it.
    static HWND FindSplash() { return ::FindWindowA(nullptr, "Splash"); }

    TempFolder mFolder;
};

TEST_F(SplashWindowTest, ShowsThePictureCentredOnTheDesktop)
{
    LONG width = 0, height = 0;
    PlatGetDisplaySize(&width, &height);
    ASSERT_TRUE(CSplashWindow::DefaultSplash());
    HWND splash = FindSplash();
    ASSERT_NE(splash, nullptr);
    RECT r;
    ::GetWindowRect(splash, &r);
    EXPECT_EQ(r.right - r.left, 48);
    EXPECT_EQ(r.bottom - r.top, 48);
    // On a display 1920 wide, left is (1920 - 48) / 2 = 936.
    EXPECT_EQ(r.left, (width - 48) / 2);
    EXPECT_EQ(r.top, (height - 48) / 2);
    EXPECT_TRUE(::IsWindowVisible(splash));
    EXPECT_EQ(::GetWindowLongA(splash, GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
    EXPECT_EQ(::GetWindowLongA(splash, GWL_STYLE) & WS_BORDER, 0);

    // Painted at once: the red record dot sits in the upper left quarter.
    HDC dc = ::GetDC(splash);
    // The mask drops the top byte, so just the three colour parts are compared.
    EXPECT_EQ(::GetPixel(dc, 16, 16) & 0xFFFFFF, RGB(220, 30, 30));
    ::ReleaseDC(splash, dc);
    EXPECT_TRUE(SaveWindowShot(splash, mFolder, "splash.png"));
    ::DestroyWindow(splash);
}

TEST_F(SplashWindowTest, AClickRemovesItAndItsTimer)
{
    Seen seen;
    // Created with new and not deleted by the test: the splash frees itself once its window is
    // gone, which seen.deleted confirms.
    CWatchedSplash* splash = new CWatchedSplash(&seen);
    ASSERT_TRUE(splash->Splash(CSplashWindow::kDefaultBitmap, 3));
    // Taken now, since the splash pointer is no longer valid after the click.
    HWND hwnd = splash->GetSafeHwnd();
    PlatClickWindow(hwnd, 5, 5, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_TRUE(seen.deleted);
    EXPECT_EQ(seen.destroys, 1);
    EXPECT_FALSE(seen.timerAliveAtDestroy);
}

TEST_F(SplashWindowTest, ItsOwnTimerRemovesItOtherTimersDoNot)
{
    Seen seen;
    CWatchedSplash* splash = new CWatchedSplash(&seen);
    ASSERT_TRUE(splash->Splash(CSplashWindow::kDefaultBitmap, 3));
    HWND hwnd = splash->GetSafeHwnd();
    ::SendMessageA(hwnd, WM_TIMER, 201, 0);
    // 201 is not the splash's timer id, so the window stays. SendMessage returns after the message
    // has been handled, so neither check has to pump messages or wait for the real timer.
    EXPECT_TRUE(::IsWindow(hwnd));
    ::SendMessageA(hwnd, WM_TIMER, CSplashWindow::kTimerId, 0);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_TRUE(seen.deleted);
    EXPECT_FALSE(seen.timerAliveAtDestroy);
}

TEST_F(SplashWindowTest, AMissingBitmapShowsTheInitialSizeCentred)
{
    LONG width = 0, height = 0;
    PlatGetDisplaySize(&width, &height);
    ASSERT_TRUE(CSplashWindow::SplashWindow(4242, 1));
    HWND splash = FindSplash();
    ASSERT_NE(splash, nullptr);
    RECT r;
    ::GetWindowRect(splash, &r);
    EXPECT_EQ(r.right - r.left, 40);
    EXPECT_EQ(r.left, (width - 40) / 2);
    // Without a picture to size it, the window stays 40 by 23, and centring uses that size.
    EXPECT_EQ(r.top, (height - 23) / 2);
    ::DestroyWindow(splash);
}

TEST(PlainFrameTest, HasNoBorderNorClientEdgeAndClipsChildren)
{
    CObject* made = RUNTIME_CLASS(CPlainFrame)->CreateObject();
    ASSERT_NE(made, nullptr);
    CPlainFrame* frame = static_cast<CPlainFrame*>(made);
    // WS_BORDER and WS_EX_CLIENTEDGE are asked for on purpose, so the checks below show that the
    // frame removes them itself.
    ASSERT_TRUE(frame->Create(nullptr, "Plain", WS_POPUP | WS_BORDER, CRect(0, 0, 50, 50), nullptr, nullptr,
                              WS_EX_CLIENTEDGE));
    // One comparison covers two bits: the border must be off and WS_CLIPCHILDREN, which was not
    // asked for, must be on.
    EXPECT_EQ(frame->GetStyle() & (WS_BORDER | WS_CLIPCHILDREN), static_cast<DWORD>(WS_CLIPCHILDREN));
    EXPECT_EQ(frame->GetExStyle() & WS_EX_CLIENTEDGE, 0u);
    EXPECT_TRUE(frame->IsKindOf(RUNTIME_CLASS(CFrameWnd)));
    frame->DestroyWindow(); // deletes the frame
    PlatPumpMessages();
}

} // namespace
