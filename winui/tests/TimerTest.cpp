// Timers on the main window and the schedule clock over a fake clock.
#include "zkwinui/ScheduleClock.h"
#include "zkwinui/Timer.h"

#include "plat/afx.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A thread object with a hidden main window, as the program has.
class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // There is no matching delete: a CFrameWnd deletes itself when its window is destroyed,
        // which TearDown brings about.
        mFrame = new CFrameWnd;
        ASSERT_TRUE(mFrame->Create(nullptr, "Main", WS_POPUP, CRect(0, 0, 20, 20)));
        mApp.m_pMainWnd = mFrame;
    }
    void TearDown() override
    {
        // Cleared before the frame goes, so the thread object does not point at a deleted window
        // while the last messages are pumped.
        mApp.m_pMainWnd = nullptr;
        mFrame->DestroyWindow();
        PlatPumpMessages();
    }
    CWinApp mApp;
    CFrameWnd* mFrame = nullptr;
};

class CRecorder : public CListener {
public:
    bool ListenToMessage(LONG message, const void* p1, const void*) override
    {
        // Message 0 is not recorded, so it does not disturb the counts and sequences the tests
        // compare. The two vectors grow together, and one index gives a message and its sender.
        if (message != 0) {
            messages.push_back(message);
            senders.push_back(p1);
        }
        return true;
    }
    std::vector<LONG> messages;
    std::vector<const void*> senders;
};

using TimerTest = MainWindowFixture;

TEST_F(TimerTest, IdsStartAt200AndGoAboveTheHighestInUse)
{
    CTimer a, b, c;
    EXPECT_EQ(CTimer::GetFreeTimerId(), 200u);
    // 100000 ms is far longer than the test runs, so no tick interferes while the ids are
    // compared.
    ASSERT_TRUE(a.Activate(100000));
    EXPECT_EQ(a.GetTimerId(), 200u);
    ASSERT_TRUE(b.Activate(100000));
    ASSERT_TRUE(b.Activate(100000)); // a restart gives up its own id first
    // b gives up 201 before it asks again, which leaves 200 as the highest id in use and makes 201
    // free once more.
    EXPECT_EQ(b.GetTimerId(), 201u);
    ASSERT_TRUE(c.Activate(100000));
    EXPECT_EQ(c.GetTimerId(), 202u);
    b.Deactivate(); // a gap below the highest id is not reused
    // 200 and 202 are in use, so the next id is 202 + 1 = 203, although 201 is free. Once c stops
    // as well, 200 is the highest and the answer falls to 201.
    EXPECT_EQ(CTimer::GetFreeTimerId(), 203u);
    c.Deactivate();
    EXPECT_EQ(CTimer::GetFreeTimerId(), 201u);
    a.Deactivate();
    a.Deactivate(); // safe when inactive
    EXPECT_EQ(CTimer::GetFreeTimerId(), 200u);
    EXPECT_EQ(CTimer::sTimerList.GetItemCount(), 0);
}

TEST_F(TimerTest, TicksThroughTheMessageLoopUntilDeactivated)
{
    CTimer timer;
    CRecorder recorder;
    timer.AddListener(&recorder);
    ASSERT_TRUE(timer.Activate(5));
    MSG msg;
    // GetMessageA waits until a message arrives, so the loop idles between ticks and ends after
    // the second.
    while (recorder.messages.size() < 2 && GetMessageA(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_EQ(recorder.messages[0], CTimer::kTimerFired);
    EXPECT_EQ(recorder.senders[0], &timer);

    timer.Deactivate();
    recorder.messages.clear();
    // Six periods of the 5 ms timer: if it were still running, a tick would be waiting for the
    // loop below.
    Sleep(30);
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_FALSE(timer.IsActive());
}

TEST_F(TimerTest, DestroyedTimerLeavesTheListAndTellsItsListeners)
{
    CRecorder recorder;
    {
        // The inner block ends the timer while it is active and while the recorder still exists to
        // be checked.
        CTimer timer;
        timer.AddListener(&recorder);
        ASSERT_TRUE(timer.Activate(100000));
        EXPECT_EQ(CTimer::sTimerList.GetItemCount(), 1);
    }
    EXPECT_EQ(CTimer::sTimerList.GetItemCount(), 0);
    EXPECT_EQ(recorder.GetBroadcasterCount(), 0);
}

TEST(TimerNoWindowTest, ActivateFailsWithoutAMainWindow)
{
    CTimer timer;
    // No fixture is used here, so there is no main window for the timer to run on. The failed call
    // must leave neither an id nor a list entry behind.
    EXPECT_FALSE(timer.Activate(100));
    EXPECT_EQ(timer.GetTimerId(), 0u);
    EXPECT_EQ(CTimer::sTimerList.GetItemCount(), 0);
}

// The clock reads this as the current time.
time_t gFakeNow = 1700000000;
CTime FakeNow()
{
    return CTime(gFakeNow);
}

class ScheduleClockTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Tests move the fake time forward, so it is set back for each one.
        gFakeNow = 1700000000;
        CScheduleClock::SetNowFunction(&FakeNow);
        mClock = new CScheduleClock;
        mClock->AddListener(&mRecorder);
    }
    void TearDown() override
    {
        delete mClock;
        // The replacement is shared by all clocks, so it is removed again, after the clock that
        // used it has been deleted.
        CScheduleClock::SetNowFunction(nullptr);
        MainWindowFixture::TearDown();
    }
    // Hands the clock the message a real tick would bring, so tests need not wait. The sender
    // tells the clock whether the start or the stop timer fired.
    void Tick(const CTimer& timer) { mClock->ListenToMessage(CTimer::kTimerFired, &timer, nullptr); }
    CScheduleClock* mClock = nullptr;
    CRecorder mRecorder;
};

TEST_F(ScheduleClockTest, StartLessThan25SecondsAheadFiresAtOnce)
{
    struct Case {
        // Seconds from now to the start. 24 and 25 mark the two sides of the limit, and a time
        // already past fires as well.
        int ahead;
        bool fires;
    } cases[] = {{-100, true}, {0, true}, {10, true}, {24, true}, {25, false}, {60, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ahead);
        mRecorder.messages.clear();
        CTime at(gFakeNow + c.ahead);
        CTime off(0);
        mClock->SetStartTime(at, true);
        if (c.fires) {
            // The start is announced before the change of schedule, and by then the clock has
            // switched itself off.
            std::vector<LONG> want = {CScheduleClock::kScheduledStart, CScheduleClock::kScheduleChanged};
            EXPECT_EQ(mRecorder.messages, want);
            EXPECT_FALSE(mClock->StartTimerOn());
            EXPECT_FALSE(mClock->GetStartTimer().IsActive());
        } else {
            std::vector<LONG> want = {CScheduleClock::kScheduleChanged};
            EXPECT_EQ(mRecorder.messages, want);
            EXPECT_TRUE(mClock->StartTimerOn());
            EXPECT_TRUE(mClock->GetStartTimer().IsActive());
        }
        // Disarms the clock so that the next case starts from the same state. What this call
        // announces is cleared at the top of the loop.
        mClock->SetStartTime(off, false);
    }
}

TEST_F(ScheduleClockTest, TickRemeasuresAndFiresWithinTheLast25Seconds)
{
    CTime at(gFakeNow + 60);
    mClock->SetStopTime(at, true);
    ASSERT_TRUE(mClock->GetStopTimer().IsActive());
    gFakeNow += 30; // 30 s left: re-armed
    Tick(mClock->GetStopTimer());
    EXPECT_TRUE(mClock->StopTimerOn());
    EXPECT_TRUE(mClock->GetStopTimer().IsActive());
    gFakeNow += 6; // 24 s left
    Tick(mClock->GetStopTimer());
    // The first entry comes from SetStopTime and the second from the tick with 24 s left. The tick
    // with 30 s left re-armed the timer without a message.
    std::vector<LONG> want = {CScheduleClock::kScheduleChanged, CScheduleClock::kScheduledStop};
    EXPECT_EQ(mRecorder.messages, want);
    EXPECT_EQ(mRecorder.senders[1], mClock);
    EXPECT_FALSE(mClock->StopTimerOn());
    EXPECT_FALSE(mClock->GetStopTimer().IsActive());
}

TEST_F(ScheduleClockTest, LongWaitContinuesAfterTheLongestDelay)
{
    // 30 days are 2592000 s, or 2592000000 ms, which is more than a signed 32-bit number holds, so
    // the wait has to be split.
    CTime at(gFakeNow + 30 * 24 * 3600);
    mClock->SetStartTime(at, true);
    // kMaxDelay is in milliseconds and the fake time in seconds. This is the moment the first part
    // of the wait ends, with the start still days away.
    gFakeNow += CScheduleClock::kMaxDelay / 1000;
    Tick(mClock->GetStartTimer());
    EXPECT_TRUE(mClock->StartTimerOn());
    EXPECT_TRUE(mClock->GetStartTimer().IsActive());
    gFakeNow = at.GetTime();
    Tick(mClock->GetStartTimer());
    EXPECT_FALSE(mClock->StartTimerOn());
    EXPECT_EQ(mRecorder.messages.back(), CScheduleClock::kScheduledStart);
}

TEST_F(ScheduleClockTest, UnchangedScheduleIsQuietAndSwitchingOffNeverTriggers)
{
    CTime at(gFakeNow + 600);
    mClock->SetStartTime(at, true);
    mClock->SetStartTime(at, true);
    // The second call passed the same time and state, so the single message is from the first.
    EXPECT_EQ(mRecorder.messages.size(), 1u);
    mClock->SetStartTime(at, false);
    std::vector<LONG> want = {CScheduleClock::kScheduleChanged, CScheduleClock::kScheduleChanged};
    EXPECT_EQ(mRecorder.messages, want);
    EXPECT_FALSE(mClock->GetStartTimer().IsActive());
    // A tick of the other timer's or a stale one changes nothing.
    Tick(mClock->GetStartTimer());
    EXPECT_EQ(mRecorder.messages, want);
}

TEST_F(ScheduleClockTest, TextShowsTheStartBeforeTheStop)
{
    EXPECT_EQ(CString(mClock->GetText()), CString(""));
    CTime start(gFakeNow + 600), stop(gFakeNow + 1200);
    mClock->SetStopTime(stop, true);
    // With just a stop set, the text names the stop. Setting a start afterwards replaces it, so
    // the order of the calls does not matter here.
    EXPECT_EQ(mClock->GetText(), stop.Format("Stop recording at: %c"));
    mClock->SetStartTime(start, true);
    EXPECT_EQ(mClock->GetText(), start.Format("Start recording at: %c"));
}

TEST(ScheduleClockNoWindowTest, ArmedClockWithoutAMainWindowStaysArmed)
{
    gFakeNow = 1700000000;
    CScheduleClock::SetNowFunction(&FakeNow);
    {
        // The inner block ends the clock before the replaced time function is taken away.
        CScheduleClock clock;
        CTime at(gFakeNow + 600);
        clock.SetStartTime(at, true);
        EXPECT_TRUE(clock.StartTimerOn());
        // StartTimerOn reports that a start is wanted, and IsActive whether a timer is running.
        // Without a main window no timer can run, yet the schedule is kept.
        EXPECT_FALSE(clock.GetStartTimer().IsActive());
    }
    CScheduleClock::SetNowFunction(nullptr);
}

} // namespace
