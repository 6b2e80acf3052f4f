/*
 * Checks how long a position may stand still before Check answers false: up to 30000 ms near the
 * end of the duration, up to 120000 ms in the middle. A subclass replaces the clock with a number
 * the tests set, so nothing has to sleep. Each test sets a duration, lets a first Check take the
 * position, moves the clock and checks again.
 */
#include <gtest/gtest.h>

#include "zkengine/ProgressWatchdog.h"

namespace {

class CClockedWatchdog : public CProgressWatchdog {
public:
    unsigned long now = 5000;

protected:
    unsigned long Now() const override { return now; }
};

} // namespace

TEST(ProgressWatchdog, LimitIsShorterNearTheEnd)
{
    struct Case {
        double position;
        unsigned long stuck;
        bool alive;
    } cases[] = {
        {59.95, 30000, true}, {59.95, 30001, false}, {59.9, 30001, false},
        {30.0, 30001, true},  {30.0, 120000, true},  {30.0, 120001, false},
    };
    for (const Case& c : cases) {
        CClockedWatchdog dog;
        dog.SetDuration(60);
        EXPECT_TRUE(dog.Check(c.position));
        dog.now += c.stuck;
        EXPECT_EQ(dog.Check(c.position), c.alive) << c.position << " " << c.stuck;
    }
}

TEST(ProgressWatchdog, AnyMoveRestartsTheTiming)
{
    CClockedWatchdog dog;
    dog.SetDuration(60);
    EXPECT_TRUE(dog.Check(10));
    dog.now += 100000;
    EXPECT_TRUE(dog.Check(9)); // backwards counts as a change
    dog.now += 100000;
    EXPECT_TRUE(dog.Check(9));
    // 100000 + 20001 = 120001 ms since the last move, one past the limit.
    dog.now += 20001;
    EXPECT_FALSE(dog.Check(9));
}

TEST(ProgressWatchdog, FirstCheckAfterSetDurationOrResetIsTrue)
{
    CClockedWatchdog dog;
    dog.SetDuration(10);
    EXPECT_TRUE(dog.Check(9.95));
    dog.now += 40000;
    EXPECT_FALSE(dog.Check(9.95));
    dog.SetDuration(10);
    EXPECT_TRUE(dog.Check(9.95));
    dog.now += 40000;
    dog.Reset();
    EXPECT_TRUE(dog.Check(9.95));
}

TEST(ProgressWatchdog, ClockWrapIsReadAsASignedDifference)
{
    CClockedWatchdog dog;
    dog.now = 0xFFFFF000ul;
    dog.SetDuration(100);
    EXPECT_TRUE(dog.Check(5));
    dog.now = 0x1000; // 8192 ms later across the wrap
    EXPECT_TRUE(dog.Check(5));
    // The unchanged Check before did not restart the timing, so 8192 + 120000 = 128192 ms have
    // passed.
    dog.now = 0x1000 + 120000;
    EXPECT_FALSE(dog.Check(5));
}
