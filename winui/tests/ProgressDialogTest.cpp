/*
 * Drives CProgressDialog with a fake action and reads the result back from its controls. Start
 * opens the window and a refresh timer, each refresh pulls text, times and progress from the
 * action, and End removes both window and timer. The tests call the timer's OnTimer or
 * UpdateProgress directly, so no real time has to pass. Cancelling only tells the listeners and
 * stops the refresh: closing the window is left to the caller of End.
 */
#include "zkwinui/ProgressDialog.h"

#include "DialogTestSupport.h"

#include "zksystem/WindowsProgressAction.h"

#include "../res/DialogsIds.h"

#include <cstring>
#include <vector>

namespace {

// An action whose every answer the test sets.
class CFakeAction : public CWindowsProgressAction {
public:
    char* GetText() override { return text; }
    double GetProgress() override { return progress; }
    CProgressAction* GetChildAction() override { return hasChild ? &child : nullptr; }
    double GetPassedTime() override { return passed; }
    // Counts its calls, so a test can tell whether the dialog asked for an estimate it does not
    // show.
    double GetEstimateTime() override
    {
        ++estimates;
        return estimate;
    }
    double GetDetailPassedTime() override { return detailPassed; }
    double GetDetailEstimateTime() override { return detailEstimate; }

    class CChild : public CProgressAction {
    public:
        char* GetText() override { return text; }
        double GetProgress() override { return progress; }
        char text[64] = "Track 2";
        double progress = 0;
    };

    char text[64] = "Converting song.wav";
    double progress = 0;
    double passed = 0;
    double estimate = 0;
    double detailPassed = 0;
    double detailEstimate = 0;
    bool hasChild = false;
    int estimates = 0;
    CChild child;
};

// Keeps the three parts of a broadcast at the same index in three lists. Message 0 is passed over.
class CRecorder : public CListener {
public:
    bool ListenToMessage(LONG message, const void* p1, const void* p2) override
    {
        if (message != 0) {
            messages.push_back(message);
            senders.push_back(p1);
            seconds.push_back(p2);
        }
        return true;
    }
    std::vector<LONG> messages;
    std::vector<const void*> senders;
    std::vector<const void*> seconds;
};

// A main window for the refresh timer, as the program has.
class ProgressDialogTest : public DialogHookFixture {
protected:
    void SetUp() override
    {
        DialogHookFixture::SetUp();
        mFrame = new CFrameWnd;
        ASSERT_TRUE(mFrame->Create(nullptr, "Main", WS_POPUP, CRect(0, 0, 20, 20)));
        mApp.m_pMainWnd = mFrame;
    }
    void TearDown() override
    {
        // The dialog ends first, while the main window still exists. This does no harm when a test
        // has ended it already or never started it. The application's pointer is cleared next,
        // since the frame deletes itself in DestroyWindow.
        mProgress.End();
        mApp.m_pMainWnd = nullptr;
        mFrame->DestroyWindow();
        DialogHookFixture::TearDown();
    }
    // The refresh timer, found among the active timers.
    static CTimer* ActiveTimer()
    {
        // Null both when no timer runs and when more than one does, so a test that gets a timer
        // also knows it is the only one.
        return CTimer::sTimerList.GetItemCount() == 1 ? static_cast<CTimer*>(CTimer::sTimerList.GetAt(0)) : nullptr;
    }
    static int Pos(HWND dialog, int id)
    {
        return static_cast<int>(::SendDlgItemMessageA(dialog, id, PBM_GETPOS, 0, 0));
    }

    // Starts mProgress on mAction and answers its window.
    HWND StartOnAction(const char* title = "Progress")
    {
        mProgress.SetAction(&mAction);
        mProgress.Start(title);
        return mProgress.m_hWnd;
    }

    CWinApp mApp;
    CFrameWnd* mFrame = nullptr;
    CFakeAction mAction;
    CProgressDialog mProgress;
};

TEST_F(ProgressDialogTest, StartShowsAnEmptyWindowAndEndDestroysIt)
{
    CProgressDialog progress;
    CFakeAction action;
    progress.SetAction(&action);
    progress.End(); // never started: nothing to do
    EXPECT_EQ(progress.m_hWnd, nullptr);

    // The second round shows that a dialog can be started again after End, with empty fields as
    // before.
    for (int round = 0; round < 2; ++round) {
        progress.Start("Batch Conversion");
        HWND dialog = progress.m_hWnd;
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(::IsWindowVisible(dialog));
        EXPECT_EQ(Text(dialog), "Batch Conversion");
        // The action already has a text, yet the fields are empty: Start does not refresh, and the
        // first values come with the first tick.
        for (int id : {IDC_PROGRESS_TEXT, IDC_PROGRESS_PASSED, IDC_PROGRESS_LEFT, IDC_PROGRESS_DETAIL_TEXT,
                       IDC_PROGRESS_DETAIL_PASSED, IDC_PROGRESS_DETAIL_LEFT})
            EXPECT_EQ(ItemText(dialog, id), "") << id;
        EXPECT_FALSE(ItemVisible(dialog, IDC_PROGRESS_DETAIL_TEXT));
        EXPECT_FALSE(ItemVisible(dialog, IDC_PROGRESS_DETAIL_BAR));
        EXPECT_TRUE(ItemVisible(dialog, IDC_PROGRESS_BAR));
        // With FALSE the message answers the upper limit of the range, so the bars count in
        // percent.
        EXPECT_EQ(::SendDlgItemMessageA(dialog, IDC_PROGRESS_BAR, PBM_GETRANGE, FALSE, 0), 100);
        EXPECT_EQ(::SendDlgItemMessageA(dialog, IDC_PROGRESS_DETAIL_BAR, PBM_GETRANGE, FALSE, 0), 100);
        ASSERT_NE(ActiveTimer(), nullptr);

        progress.End();
        EXPECT_EQ(progress.m_hWnd, nullptr);
        EXPECT_FALSE(::IsWindow(dialog));
        EXPECT_EQ(ActiveTimer(), nullptr);
    }
}

TEST_F(ProgressDialogTest, EachTickShowsTheActionsTextTimesAndProgress)
{
    struct Case {
        double progress;
        double passed;
        double estimate;
        const char* elapsed;
        const char* left;
        int bar;
    };
    // Times lose their fraction, so 65.7 seconds become 00:01:05, while the bar rounds: 0.9
    // percent gives 1 and 99.6 gives 100. The estimate appears from a progress of 0.01 on, so the
    // 7000 seconds at 0.009 stay hidden. 990 seconds are 16 * 60 + 30, and 3725 are 3600 + 2 * 60
    // + 5. Parts that are zero are left out, except when nothing else remains.
    const Case cases[] = {
        {0.0, 0.0, 0.0, "00:00:00", "", 0},
        {0.009, 65.7, 7000.0, "00:01:05", "", 1},
        {0.01, 10.0, 990.0, "00:00:10", "Estimated time left: 16 minutes 30 seconds", 1},
        {0.5, 3725.0, 3725.0, "01:02:05", "Estimated time left: 1 hour 2 minutes 5 seconds", 50},
        {0.996, 100.0, 0.4, "00:01:40", "Estimated time left: 0 second", 100},
        {1.0, 100.0, 0.0, "00:01:40", "Estimated time left: 0 second", 100},
    };
    HWND dialog = StartOnAction();
    ASSERT_NE(dialog, nullptr);
    CTimer* timer = ActiveTimer();
    ASSERT_NE(timer, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        mAction.progress = c.progress;
        mAction.passed = c.passed;
        mAction.estimate = c.estimate;
        // Cleared for each case, so the count below belongs to a single tick.
        mAction.estimates = 0;
        timer->OnTimer();
        EXPECT_EQ(ItemText(dialog, IDC_PROGRESS_TEXT), "Converting song.wav");
        EXPECT_EQ(ItemText(dialog, IDC_PROGRESS_PASSED), c.elapsed);
        EXPECT_EQ(ItemText(dialog, IDC_PROGRESS_LEFT), c.left);
        EXPECT_EQ(Pos(dialog, IDC_PROGRESS_BAR), c.bar);
        // The estimate is asked for only when it is shown.
        EXPECT_EQ(mAction.estimates, c.left[0] ? 1 : 0);
    }
    // Changed in place behind the same pointer: the dialog has to read the text anew on each tick.
    std::strcpy(mAction.text, "Writing song.mp3");
    timer->OnTimer();
    EXPECT_EQ(ItemText(dialog, IDC_PROGRESS_TEXT), "Writing song.mp3");
    mProgress.End();
}

TEST_F(ProgressDialogTest, DetailShowsWhileTheActionHasAChild)
{
    HWND dialog = StartOnAction();
    ASSERT_NE(dialog, nullptr);

    mAction.hasChild = true;
    mAction.child.progress = 0.25;
    mAction.detailPassed = 12.9;
    mAction.detailEstimate = 36;
    mProgress.UpdateProgress();
    EXPECT_TRUE(ItemVisible(dialog, IDC_PROGRESS_DETAIL_TEXT));
    EXPECT_TRUE(ItemVisible(dialog, IDC_PROGRESS_DETAIL_BAR));
    EXPECT_EQ(ItemText(dialog, IDC_PROGRESS_DETAIL_TEXT), "Track 2");
    // The detail line follows the same rules as the main one: 12.9 seconds are cut to 12, and a
    // progress of 0.25 is 25 on the bar.
    EXPECT_EQ(ItemText(dialog, IDC_PROGRESS_DETAIL_PASSED), "00:00:12");
    EXPECT_EQ(ItemText(dialog, IDC_PROGRESS_DETAIL_LEFT), "Estimated time left: 36 seconds");
    EXPECT_EQ(Pos(dialog, IDC_PROGRESS_DETAIL_BAR), 25);
    mAction.progress = 0.4;
    mAction.passed = 30;
    mAction.estimate = 45;
    mProgress.UpdateProgress();
    SavePng(dialog, "ProgressDialog.png");

    // Half a percent rounds up to 1 on the bar but is below the 0.01 from which an estimate is
    // shown, so the text that was there is emptied.
    mAction.child.progress = 0.005;
    mProgress.UpdateProgress();
    EXPECT_EQ(ItemText(dialog, IDC_PROGRESS_DETAIL_LEFT), "");
    EXPECT_EQ(Pos(dialog, IDC_PROGRESS_DETAIL_BAR), 1);

    mAction.hasChild = false;
    mProgress.UpdateProgress();
    // Besides being hidden, the detail controls are emptied and the bar goes back to 0, so nothing
    // of this child is left when another one appears.
    EXPECT_FALSE(ItemVisible(dialog, IDC_PROGRESS_DETAIL_TEXT));
    EXPECT_FALSE(ItemVisible(dialog, IDC_PROGRESS_DETAIL_BAR));
    for (int id : {IDC_PROGRESS_DETAIL_TEXT, IDC_PROGRESS_DETAIL_PASSED, IDC_PROGRESS_DETAIL_LEFT})
        EXPECT_EQ(ItemText(dialog, id), "") << id;
    EXPECT_EQ(Pos(dialog, IDC_PROGRESS_DETAIL_BAR), 0);
    mProgress.End();
}

TEST_F(ProgressDialogTest, RefreshWithoutActionOrWindowDoesNothing)
{
    CProgressDialog progress;
    progress.UpdateProgress(); // no window, no action
    progress.Start("Progress");
    HWND dialog = progress.m_hWnd;
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(ActiveTimer(), nullptr);
    // A tick without an action leaves the fields as Start made them.
    ActiveTimer()->OnTimer();
    EXPECT_EQ(ItemText(dialog, IDC_PROGRESS_TEXT), "");
    EXPECT_EQ(ItemText(dialog, IDC_PROGRESS_PASSED), "");
    progress.End();
}

// Odd values from an action neither overflow nor reach the window as
// nonsense.
TEST_F(ProgressDialogTest, OutOfRangeValuesAreBounded)
{
    HWND dialog = StartOnAction();
    ASSERT_NE(dialog, nullptr);
    // Progress is held between 0 and 1, so 2.5 fills the bar and -1 below empties it. A negative
    // time counts as 0. The estimate of 1e30 seconds fits no integer type, so it has to be bounded
    // before it is split into hours and minutes.
    mAction.progress = 2.5;
    mAction.passed = -3;
    mAction.estimate = 1e30;
    mProgress.UpdateProgress();
    EXPECT_EQ(Pos(dialog, IDC_PROGRESS_BAR), 100);
    EXPECT_EQ(ItemText(dialog, IDC_PROGRESS_PASSED), "00:00:00");
    mAction.progress = -1;
    mProgress.UpdateProgress();
    EXPECT_EQ(Pos(dialog, IDC_PROGRESS_BAR), 0);
    // A progress of -1 is under the 0.01 limit, so the estimate is no longer shown.
    EXPECT_EQ(ItemText(dialog, IDC_PROGRESS_LEFT), "");
    mProgress.End();
}

TEST_F(ProgressDialogTest, CancelBroadcastsOncePerPressAndKeepsTheWindow)
{
    CRecorder owner;
    mProgress.AddListener(&owner);
    HWND dialog = StartOnAction();
    ASSERT_NE(dialog, nullptr);

    Click(dialog, IDCANCEL);
    PlatPumpMessages();
    ASSERT_EQ(owner.messages.size(), 1u);
    EXPECT_EQ(owner.messages[0], 665034);
    // The dialog names itself as the sender, so a listener can tell which one was cancelled.
    EXPECT_EQ(owner.senders[0], static_cast<const void*>(&mProgress));
    EXPECT_EQ(owner.seconds[0], nullptr);
    EXPECT_TRUE(::IsWindowVisible(dialog));
    EXPECT_EQ(ActiveTimer(), nullptr); // the display is frozen

    // The close box counts as another press and is broadcast again, even though the refresh has
    // already stopped.
    CloseBox(dialog);
    PlatPumpMessages();
    EXPECT_EQ(owner.messages.size(), 2u);
    EXPECT_TRUE(::IsWindow(dialog));

    // Escape through the program's message loop.
    MSG escape{dialog, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    // True means the key was used up here. The broadcast happens within this call, so no pump is
    // needed before the count.
    EXPECT_TRUE(mProgress.PreTranslateMessage(&escape));
    EXPECT_EQ(owner.messages.size(), 3u);

    mProgress.End();
    EXPECT_FALSE(::IsWindow(dialog));
    // End adds no broadcast of its own: listeners hear of a cancel, not of the closing.
    EXPECT_EQ(owner.messages.size(), 3u);
}

TEST_F(ProgressDialogTest, DestroyingAnOpenDialogRemovesItsWindowAndTimer)
{
    HWND dialog = nullptr;
    {
        CProgressDialog progress;
        // Started without an action and never ended, so the destructor alone has to remove the
        // window and the timer. A timer left running would call into a destroyed dialog.
        progress.Start("Progress");
        dialog = progress.m_hWnd;
        ASSERT_NE(dialog, nullptr);
    }
    EXPECT_FALSE(::IsWindow(dialog));
    EXPECT_EQ(ActiveTimer(), nullptr);
}

} // namespace
