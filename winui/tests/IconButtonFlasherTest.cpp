// The icon flasher: the icon swaps on ticks and settles on the normal one.
#include "zkwinui/IconButtonFlasher.h"

#include "WindowTestSupport.h"

namespace {

class FlasherTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        mApp.m_pMainWnd = mTop; // the timers' window
        ASSERT_TRUE(mButton.Create("", WS_CHILD | WS_VISIBLE | BS_ICON, CRect(10, 10, 50, 50), mTop, 9));
    }
    void TearDown() override
    {
        // Taken back before the base class tears down, so the application object does not keep
        // pointing at the test's window.
        mApp.m_pMainWnd = nullptr;
        mButton.DestroyWindow();
        WindowFixture::TearDown();
    }
    // Asks the button itself, so the tests check what the control was given and not merely what
    // the flasher remembers.
    HICON Shown() const { return reinterpret_cast<HICON>(mButton.SendMessage(BM_GETIMAGE, IMAGE_ICON)); }
    // Delivers the timer's message by hand with the flasher's own timer as sender, so no test has
    // to wait for real time to pass.
    void Tick(CIconButtonFlasher& flasher)
    {
        flasher.ListenToMessage(CTimer::kTimerFired, &flasher.GetTimer(), nullptr);
    }

    CWinApp mApp;
    CButton mButton;
    // Two distinct icon handles; the flasher never draws or frees them.
    HICON mNormal = reinterpret_cast<HICON>(0x1001);
    HICON mFlash = reinterpret_cast<HICON>(0x2002);
};

// Gives a flasher its icons without resources.
class CTestFlasher : public CIconButtonFlasher {
public:
    // Sets both icons before SetCurrent, which passes the normal one on to the button.
    void Use(HICON normal, HICON flash)
    {
        mNormalIcon = normal;
        mFlashIcon = flash;
        SetCurrent(normal);
    }
};

TEST_F(FlasherTest, TicksSwapTheIconsAndDeactivatingLeavesTheNormalOne)
{
    CTestFlasher flasher;
    flasher.SetButton(&mButton);
    EXPECT_EQ(Shown(), nullptr); // no icon loaded yet
    flasher.Use(mNormal, mFlash);
    EXPECT_EQ(Shown(), mNormal);

    flasher.Activate(true);
    EXPECT_TRUE(flasher.GetTimer().IsActive());
    // One tick leaves the flash icon showing, the case in which Activate(false) really has to
    // switch back.
    Tick(flasher);
    EXPECT_EQ(Shown(), mFlash);
    flasher.Activate(false);
    EXPECT_FALSE(flasher.GetTimer().IsActive());
    EXPECT_EQ(Shown(), mNormal);
    EXPECT_EQ(flasher.GetCurrentIcon(), mNormal);

    // After an even number of ticks too.
    flasher.Activate(true);
    // Two ticks return to the normal icon and the third shows the flash icon again, so ticks
    // alternate rather than switch once.
    Tick(flasher);
    Tick(flasher);
    EXPECT_EQ(Shown(), mNormal);
    Tick(flasher);
    EXPECT_EQ(Shown(), mFlash);
    flasher.Activate(false);
    EXPECT_EQ(Shown(), mNormal);

    // Other messages are not ticks.
    EXPECT_FALSE(flasher.ListenToMessage(12345, nullptr, nullptr));
    EXPECT_EQ(Shown(), mNormal);
}

TEST_F(FlasherTest, ACopyKeepsButtonAndIconsWithATimerOfItsOwn)
{
    CTestFlasher flasher;
    flasher.SetButton(&mButton);
    flasher.Use(mNormal, mFlash);
    flasher.Activate(true);

    // Copied while the original is flashing: the button and icons carry over, but the running
    // state does not.
    CIconButtonFlasher copy(flasher);
    EXPECT_EQ(copy.GetButton(), &mButton);
    EXPECT_EQ(copy.GetNormalIcon(), mNormal);
    EXPECT_EQ(copy.GetFlashIcon(), mFlash);
    EXPECT_FALSE(copy.GetTimer().IsActive());
    EXPECT_TRUE(copy.IsListeningTo(&copy.GetTimer()));
    // If the copy also listened to the original's timer, each of that timer's ticks would swap the
    // copy's icon as well.
    EXPECT_FALSE(copy.IsListeningTo(&flasher.GetTimer()));

    CIconButtonFlasher assigned;
    assigned = flasher;
    EXPECT_EQ(assigned.GetCurrentIcon(), mNormal);
    EXPECT_TRUE(assigned.IsListeningTo(&assigned.GetTimer()));
    // Exactly one broadcaster: assignment must neither add the source's timer nor register its own
    // a second time.
    EXPECT_EQ(assigned.GetBroadcasterCount(), 1);

    // Deactivating the copy leaves the original's timer running.
    copy.Activate(false);
    // Both flashers share one button, but stopping one must not stop the other's timer.
    EXPECT_TRUE(flasher.GetTimer().IsActive());
    EXPECT_NE(copy.GetTimer().GetTimerId(), flasher.GetTimer().GetTimerId());
}

TEST_F(FlasherTest, DestroyedFlasherStopsItsTimer)
{
    {
        CTestFlasher flasher;
        flasher.Activate(true);
        // The list is shared by all timers, so this count also relies on no earlier test leaving
        // one running.
        EXPECT_EQ(CTimer::sTimerList.GetItemCount(), 1);
    }
    // Leaving the scope ran the destructor without a prior Activate(false), so the destructor
    // itself has to take the timer off the list.
    EXPECT_EQ(CTimer::sTimerList.GetItemCount(), 0);
}

TEST_F(FlasherTest, IconsComeFromTheResourceModule)
{
    HMODULE module = LoadLibraryA("platrctestmod.dll");
    if (!module)
        GTEST_SKIP() << "the resource test module is not built";
    AfxSetResourceHandle(module);
    CIconButtonFlasher flasher;
    flasher.SetButton(&mButton);
    flasher.SetIcons(400, 54321); // the module's icon; no such flash icon
    // Put back before the first ASSERT, which would leave the test early and let later tests load
    // from this module.
    AfxSetResourceHandle(nullptr);
    ASSERT_NE(flasher.GetNormalIcon(), nullptr);
    EXPECT_EQ(flasher.GetFlashIcon(), nullptr);
    // The missing flash icon does not keep the normal one from reaching the button.
    EXPECT_EQ(Shown(), flasher.GetNormalIcon());
}

} // namespace
