/*
 * Checks the passed and estimated times of CWindowsProgressAction, and the detail times it takes
 * from a child action. The test subclass supplies the progress and the child through its overrides
 * and moves the start tick back, so no test has to sleep.
 */
#include "zksystem/WindowsProgressAction.h"

#include "plat/kernel.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class CTestAction : public CWindowsProgressAction {
public:
    double GetProgress() override { return mProgress; }
    CProgressAction* GetChildAction() override { return mChild; }

    // Moves the start `ms` milliseconds into the past.
    void StartedAgo(DWORD ms) { mStart = ::GetTickCount() - ms; }
    DWORD Start() const { return mStart; }
    DWORD Last() const { return mLast; }
    char* Text() { return mText; }

    double mProgress = 0;
    CProgressAction* mChild = nullptr;
};

TEST(WindowsProgressActionTest, PassedTimeIsInWholeSeconds)
{
    CTestAction action;
    EXPECT_EQ(action.Start(), 0u);
    // Filled beforehand so that the empty text afterwards is the work of StartProgress.
    std::strcpy(action.Text(), "step");
    action.StartProgress();
    EXPECT_EQ(action.Text()[0], '\0');
    EXPECT_EQ(action.Start(), action.Last());
    EXPECT_LT(action.GetPassedTime(), 2.0);
    // 10900 ms counts as 10 seconds, as the fraction is dropped. The 100 ms left before the next
    // second absorbs a slow run.
    action.StartedAgo(10900);
    EXPECT_EQ(action.GetPassedTime(), 10.0);
}

TEST(WindowsProgressActionTest, BeforeStartTheTimeCountsFromTickZero)
{
    CTestAction action;
    // The tick count is read before and after the call, since a second may turn over in between.
    const DWORD before = ::GetTickCount();
    const double passed = action.GetPassedTime();
    EXPECT_GE(passed, static_cast<double>(before / 1000));
    EXPECT_LE(passed, static_cast<double>(::GetTickCount() / 1000));
}

TEST(WindowsProgressActionTest, EstimateFromTheFractionDone)
{
    struct Case {
        double progress;
        double expected;
    };
    // A fraction above 1 or below 0 gives no estimate rather than a
    // wrapped number.
    const Case cases[] = {{0.25, 30.0}, {0.5, 10.0}, {0.0, 0.0}, {1.0, 0.0}, {1.5, 0.0}, {-0.5, 0.0}, {0.75, 3.0}};
    for (const Case& c : cases) {
        CTestAction action;
        // 10400 ms count as 10 seconds. At 0.25 done the whole takes 10 / 0.25 = 40, leaving 30;
        // at 0.75 it takes 13.3, and the 3.3 left becomes 3.
        action.StartedAgo(10400);
        action.mProgress = c.progress;
        EXPECT_EQ(action.GetEstimateTime(), c.expected) << c.progress;
        EXPECT_GE(action.Last() - action.Start(), 10400u);
    }
}

TEST(WindowsProgressActionTest, DetailTimesComeFromTheChild)
{
    CTestAction parent;
    EXPECT_EQ(parent.GetDetailPassedTime(), 0.0);
    EXPECT_EQ(parent.GetDetailEstimateTime(), 0.0);

    CTestAction child;
    child.StartedAgo(20000);
    child.mProgress = 0.5;
    parent.mChild = &child;
    EXPECT_EQ(parent.GetDetailPassedTime(), 20.0);
    EXPECT_EQ(parent.GetDetailEstimateTime(), 20.0);

    // A child that is a bare CProgressAction gives the same zeros as no child at all.
    CProgressAction plain;
    parent.mChild = &plain;
    EXPECT_EQ(parent.GetDetailPassedTime(), 0.0);
    EXPECT_EQ(parent.GetDetailEstimateTime(), 0.0);
}

} // namespace
