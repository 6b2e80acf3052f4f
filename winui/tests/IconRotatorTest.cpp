// The icon rotator over a fake timer switch.
#include "zkwinui/IconRotator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CFakeClockRotator : public CIconRotator {
public:
    // Notes the interval and starts no real timer, so the tests decide when ticks come and can
    // check how often the rotator asked for one.
    void StartTimer(ULONG milliseconds) override { intervals.push_back(milliseconds); running = true; }
    void StopTimer() override { running = false; }
    // A tick of the rotator's own timer.
    void Tick() { mTimer.OnTimer(); }
    std::vector<ULONG> intervals;
    bool running = false;
};

class CChangeRecorder : public CListener {
public:
    bool ListenToMessage(LONG message, const void* p1, const void* p2) override
    {
        if (message == CIconRotator::kIconChanged) {
            senders.push_back(p1);
            EXPECT_EQ(p2, nullptr);
            // Reads the index during the broadcast, so the rotator must have moved to the new icon
            // before it tells its listeners.
            current.push_back(rotator->GetCurrent());
        }
        return CListener::ListenToMessage(message, p1, p2);
    }
    // Borrowed; has to be set before the first kIconChanged arrives, since the handler uses it
    // unchecked.
    CIconRotator* rotator = nullptr;
    std::vector<const void*> senders;
    std::vector<int> current;
};

class IconRotatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder.rotator = &rotator;
        rotator.AddListener(&recorder);
    }
    CFakeClockRotator rotator;
    CChangeRecorder recorder;
};

TEST_F(IconRotatorTest, FourIconsTurnOnceASecondAndStopOnTheFirst)
{
    for (ULONG id : {101, 102, 103, 104})
        rotator.AddIcon(id);
    EXPECT_EQ(rotator.GetId(), 0u); // none chosen yet
    EXPECT_FALSE(rotator.IsRotating());

    rotator.SetRotate(true);
    // A full turn takes 1000 ms, so four icons get 1000 / 4 = 250 ms each.
    ASSERT_EQ(rotator.intervals, std::vector<ULONG>{250});
    EXPECT_TRUE(rotator.running);
    EXPECT_EQ(rotator.GetId(), 101u);
    for (int i = 0; i < 5; ++i)
        rotator.Tick();
    // Starting broadcasts index 0, then five ticks give 1, 2, 3, the wrap to 0, and 1.
    EXPECT_EQ(recorder.current, (std::vector<int>{0, 1, 2, 3, 0, 1}));
    EXPECT_EQ(rotator.GetId(), 102u);
    // The sender arrives as an untyped pointer to the CBroadcaster base, whose address may differ
    // from that of the whole object; hence the cast before comparing.
    for (const void* sender : recorder.senders)
        EXPECT_EQ(sender, static_cast<CBroadcaster*>(&rotator));

    rotator.SetRotate(true); // unchanged: nothing
    EXPECT_EQ(rotator.intervals.size(), 1u);

    rotator.SetRotate(false); // back to the first icon, broadcast once more
    EXPECT_FALSE(rotator.running);
    // Six broadcasts so far and one for the return from index 1 to 0.
    EXPECT_EQ(recorder.current.size(), 7u);
    EXPECT_EQ(rotator.GetCurrent(), 0);
    rotator.Tick(); // a late tick while still only moves to the first
    EXPECT_EQ(recorder.current.size(), 7u);
}

TEST_F(IconRotatorTest, StoppingOnTheFirstIconBroadcastsNothing)
{
    for (ULONG id : {1, 2, 3})
        rotator.AddIcon(id);
    rotator.SetRotate(true);
    // 1000 / 3 is cut to 333, so a turn of three icons lasts 999 ms.
    ASSERT_EQ(rotator.intervals, std::vector<ULONG>{333});
    rotator.SetRotate(false);
    // The only entry is from the start; already on index 0, the stop has no change to report.
    EXPECT_EQ(recorder.current, std::vector<int>{0});
}

TEST_F(IconRotatorTest, NoIconsDoesNothing)
{
    rotator.SetRotate(true);
    EXPECT_FALSE(rotator.IsRotating());
    EXPECT_TRUE(rotator.intervals.empty());
    EXPECT_TRUE(recorder.current.empty());
    // With an empty list a tick has no next index to go to and must leave everything as it is.
    rotator.Tick();
    EXPECT_EQ(rotator.GetIcon(), nullptr);
    EXPECT_EQ(rotator.GetId(), 0u);
}

TEST_F(IconRotatorTest, SetCurrentBroadcastsOnlyValidChanges)
{
    rotator.AddIcon(7);
    rotator.AddIcon(8);
    rotator.SetCurrent(1);
    rotator.SetCurrent(1);
    // Two icons make 0 and 1 the valid indexes; with 5 stored, GetId falls back to 0.
    rotator.SetCurrent(5); // stored, not broadcast
    EXPECT_EQ(rotator.GetId(), 0u);
    // One entry for three calls: the repeated 1 is no change, and 5 is out of range.
    EXPECT_EQ(recorder.current, std::vector<int>{1});
    rotator.Reset();
    EXPECT_EQ(rotator.GetIconCount(), 0);
}

} // namespace
