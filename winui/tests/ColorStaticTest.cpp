// The colour static: colours by phase, blink ticks, notices and the shared timer.
#include "zkwinui/ColorStatic.h"

#include "DrawTestSupport.h"
#include "WindowTestSupport.h"

#include <vector>

namespace {

constexpr COLORREF kRed = RGB(220, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 220);
constexpr COLORREF kYellow = RGB(250, 230, 0);
constexpr COLORREF kGreen = RGB(0, 180, 0);
constexpr UINT kNotice = WM_USER + 40;

// Records the notices it is posted.
class CNoticeWindow : public CWnd {
public:
    std::vector<WPARAM> notices;
    // Takes kNotice before the normal dispatch and keeps its wParam, in which the control sends
    // its own id, 42 in these tests.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kNotice) {
            notices.push_back(wParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class ColorStaticTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        ASSERT_TRUE(mStatic.Create("Recording", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 30), mTop, 42));
    }
    void TearDown() override
    {
        mStatic.DestroyWindow();
        mNotices.DestroyWindow();
        WindowFixture::TearDown();
    }
    struct Colours {
        COLORREF text;
        COLORREF back;
        COLORREF brush;
    };
    // Asks the control for its colours as a parent does while painting: CtlColor sets the text and
    // background colours on the canvas and returns the brush, whose colour is read back through
    // GetObject. Without a brush that field stays 0, which is black.
    Colours Current()
    {
        Canvas canvas(4, 4);
        HBRUSH brush = mStatic.CtlColor(canvas.Dc(), CTLCOLOR_STATIC);
        LOGBRUSH lb{};
        if (brush)
            ::GetObjectA(brush, sizeof lb, &lb);
        return {canvas.Dc()->GetTextColor() & 0xFFFFFF, canvas.Dc()->GetBkColor() & 0xFFFFFF, lb.lbColor};
    }
    // Sends the timer message directly, so a test moves the phase exactly when it wants and need
    // not wait for the real period.
    void Tick() { mStatic.SendMessage(WM_TIMER, CColorStatic::kBlinkTimerId); }
    void Listen()
    {
        ASSERT_TRUE(mNotices.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        mStatic.EnableNotify(&mNotices, kNotice);
    }
    CColorStatic mStatic;
    CNoticeWindow mNotices;
};

TEST_F(ColorStaticTest, StartsInTheSystemColours)
{
    const COLORREF text = ::GetSysColor(COLOR_BTNTEXT);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(mStatic.GetTextColor(), text);
    EXPECT_EQ(mStatic.GetBkColor(), face);
    Colours c = Current();
    EXPECT_EQ(c.text, text);
    EXPECT_EQ(c.back, face);
    EXPECT_EQ(c.brush, face);
    // Blinking with no blink colours set shows the same colours.
    mStatic.StartBkBlink(1, 1);
    Tick();
    EXPECT_EQ(Current().brush, face);

    mStatic.SetTextColor(kRed);
    mStatic.SetBkColor(kYellow);
    EXPECT_EQ(mStatic.GetTextColor(), kRed);
    // The value -1 clears a colour set before, and the getters give the system colours again.
    mStatic.SetTextColor(static_cast<COLORREF>(-1));
    mStatic.SetBkColor(static_cast<COLORREF>(-1));
    EXPECT_EQ(mStatic.GetTextColor(), text);
    EXPECT_EQ(mStatic.GetBkColor(), face);
    EXPECT_STREQ(CColorStatic::GetVersionC(), "1.0");
    EXPECT_EQ(CColorStatic::GetVersionI(), 10);
}

TEST_F(ColorStaticTest, ColoursFollowThePhaseWhileBlinking)
{
    mStatic.SetTextColor(kRed);
    mStatic.SetBkColor(kYellow);
    mStatic.SetBlinkTextColors(kBlue, kGreen);
    mStatic.SetBlinkBkColors(kGreen, kBlue);
    Colours c = Current();
    EXPECT_EQ(c.text, kRed);
    EXPECT_EQ(c.brush, kYellow);

    // The first argument switches the blink on, the second is the speed. From here the blink pair
    // replaces the red text, while the background keeps its fixed yellow because it does not blink
    // yet.
    mStatic.StartTextBlink(1, 2);
    c = Current();
    EXPECT_EQ(c.text, kBlue); // phase 0
    EXPECT_EQ(c.back, kYellow);
    Tick();
    EXPECT_EQ(Current().text, kGreen);

    mStatic.StartBkBlink(1, 2); // restarts the timer; text stays in phase 1
    c = Current();
    EXPECT_EQ(c.text, kGreen);
    EXPECT_EQ(c.back, kGreen);
    EXPECT_EQ(c.brush, kGreen);
    // One tick moves both phases: text from 1 back to 0, background from 0 to 1. Both are blue
    // now, each out of its own pair.
    Tick();
    c = Current();
    EXPECT_EQ(c.text, kBlue);
    EXPECT_EQ(c.back, kBlue);
    EXPECT_EQ(c.brush, kBlue);

    // The painted background is the blinking brush.
    mStatic.Invalidate();
    mStatic.UpdateWindow();
    CClientDC dc(&mStatic);
    // The control is 100 x 20, so this point near the right edge is meant to lie clear of the
    // text.
    EXPECT_EQ(dc.GetPixel(98, 2) & 0xFFFFFF, kBlue);
}

TEST_F(ColorStaticTest, SpeedsGiveTheirPeriods)
{
    const struct {
        unsigned int speed;
        // Speeds 0, 1 and 2 stand for periods in milliseconds, while 3 and 750 are taken as the
        // period itself. So speed 3 blinks far faster than speed 2.
        unsigned int period;
    } cases[] = {{0, 2000}, {1, 1000}, {2, 500}, {3, 3}, {750, 750}};
    for (const auto& c : cases)
        EXPECT_EQ(CColorStatic::GetBlinkPeriod(c.speed), c.period) << c.speed;
}

TEST_F(ColorStaticTest, TheTimerTicksThroughTheMessageLoop)
{
    mStatic.StartTextBlink(1, 5);
    EXPECT_EQ(mStatic.GetTimerId(), 1u);
    MSG msg;
    // This test needs a real timer message, so it does not use Tick. The phase is tested before
    // GetMessage, which ends the loop as soon as the first tick has moved it to 1.
    while (mStatic.GetTextBlinkPhase() == 0 && GetMessageA(&msg, nullptr, 0, 0))
        DispatchMessageA(&msg);
    EXPECT_EQ(mStatic.GetTextBlinkPhase(), 1);
}

TEST_F(ColorStaticTest, NoticeOnEverySecondTickStartingWithTheFirst)
{
    Listen();
    mStatic.StartTextBlink(1, 1);
    for (int i = 0; i < 5; ++i)
        Tick();
    // Notices are posted, not sent, so they arrive when the queue is pumped. Ticks 1, 3 and 5 are
    // the ones that take the text phase from 0 to 1.
    PlatPumpMessages();
    EXPECT_EQ(mNotices.notices, (std::vector<WPARAM>{42, 42, 42})); // ticks 1, 3 and 5

    // Another timer's tick changes nothing.
    mStatic.SendMessage(WM_TIMER, 7);
    EXPECT_EQ(mStatic.GetTextBlinkPhase(), 1);
    // Without a notify window nothing is posted.
    mStatic.EnableNotify(nullptr, kNotice);
    Tick();
    Tick();
    PlatPumpMessages();
    EXPECT_EQ(mNotices.notices.size(), 3u);
}

TEST_F(ColorStaticTest, StoppingOneBlinkStopsTheSharedTimerForBoth)
{
    Listen();
    mStatic.SetBlinkBkColors(kGreen, kBlue);
    mStatic.StartBkBlink(1, 1);
    Tick();
    EXPECT_EQ(mStatic.GetBkBlinkPhase(), 1);
    // A first argument of 0 switches the text blink off. The timer goes with it, although the
    // background blink was the one that started it.
    mStatic.StartTextBlink(0, 0);
    EXPECT_EQ(mStatic.GetTimerId(), 0u);
    EXPECT_FALSE(::KillTimer(mStatic.m_hWnd, 1)); // no timer left
    // The background still blinks, frozen in its phase.
    EXPECT_TRUE(mStatic.IsBkBlinking());
    EXPECT_EQ(Current().brush, kBlue);
    Tick(); // no longer the blink timer's tick
    // Neither the phase nor the notice count moves on: the one notice below comes from the first
    // Tick, before the timer was stopped.
    EXPECT_EQ(mStatic.GetBkBlinkPhase(), 1);
    PlatPumpMessages();
    EXPECT_EQ(mNotices.notices.size(), 1u);
}

TEST_F(ColorStaticTest, DestroyStopsTheTimer)
{
    mStatic.StartTextBlink(1, 1);
    // DestroyWindow clears m_hWnd, so the handle is kept for the IsWindow check.
    HWND hwnd = mStatic.m_hWnd;
    ASSERT_TRUE(mStatic.DestroyWindow());
    EXPECT_EQ(mStatic.GetTimerId(), 0u);
    EXPECT_FALSE(::IsWindow(hwnd));
}

} // namespace
