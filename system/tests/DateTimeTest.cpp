/*
 * Checks CDateTime, a 64-bit count of 100-nanosecond ticks since 1 January 1601. Dates go in
 * through SetDate and come back through GetDate and the single getters, and the raw tick count is
 * compared with values worked out from Unix seconds. The rest covers refused dates, day borders,
 * 64-bit arithmetic and the clock.
 */
#include "zksystem/DateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// 24 * 3600 seconds of 10,000,000 ticks each. The Unix epoch below is 134774 of these days.
const LONGLONG kDay = 864000000000LL;
// 1 January 1970 as a file time.
const LONGLONG kUnixEpoch = 116444736000000000LL;

TEST(DateTimeTest, SetDateGivesMidnightAndReadsBack)
{
    struct Case {
        USHORT year, month, day;
        LONGLONG time;
    };
    const Case cases[] = {
        {1601, 1, 1, 0},
        {1970, 1, 1, kUnixEpoch},
        {2004, 2, 29, kUnixEpoch + 1078012800LL * 10000000LL},
        {2000, 12, 31, kUnixEpoch + 978220800LL * 10000000LL},
        {2100, 3, 1, kUnixEpoch + 4107542400LL * 10000000LL},
    };
    for (const Case& c : cases) {
        // The starting value has a time of day, which SetDate must discard to give midnight.
        CDateTime time(12345);
        time.SetDate(c.year, c.month, c.day);
        EXPECT_EQ(time.GetTime(), c.time) << c.year << "-" << c.month << "-" << c.day;
        USHORT year = 0, month = 0, day = 0;
        time.GetDate(year, month, day);
        EXPECT_EQ(year, c.year);
        EXPECT_EQ(month, c.month);
        EXPECT_EQ(day, c.day);
        EXPECT_EQ(time.GetYear(), c.year);
        EXPECT_EQ(time.GetMonth(), c.month);
        EXPECT_EQ(time.GetDay(), c.day);
    }
}

TEST(DateTimeTest, InvalidDateLeavesTheTime)
{
    struct Case {
        USHORT year, month, day;
    };
    // 1900 is no leap year although 2000 is, and 1600 lies before the first day that can be
    // counted.
    const Case cases[] = {{2003, 2, 29}, {1900, 2, 29}, {2004, 13, 1}, {2004, 0, 1}, {2004, 4, 31}, {2004, 1, 0},
                          {1600, 12, 31}};
    for (const Case& c : cases) {
        // The extra 5 ticks would be lost if a refused date still cut the time down to midnight.
        CDateTime time(777 * kDay + 5);
        time.SetDate(c.year, c.month, c.day);
        EXPECT_EQ(time.GetTime(), 777 * kDay + 5) << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(DateTimeTest, TheDayOfATimeWithinTheDay)
{
    CDateTime time;
    time.SetDate(2004, 2, 29);
    // The last tick before midnight still belongs to the 29th; one tick more begins 1 March.
    CDateTime lastTick(time.GetTime() + kDay - 1);
    EXPECT_EQ(lastTick.GetDay(), 29);
    CDateTime next(time.GetTime() + kDay);
    EXPECT_EQ(next.GetMonth(), 3);
    EXPECT_EQ(next.GetDay(), 1);
}

TEST(DateTimeTest, ArithmeticAndComparisonAreOnTheWhole64Bits)
{
    CDateTime day1;
    day1.SetDate(2004, 2, 28);
    CDateTime day2;
    day2.SetDate(2004, 2, 29);
    EXPECT_EQ((day2 - day1).GetTime(), kDay);
    EXPECT_TRUE(day2 > day1);
    EXPECT_TRUE(day1 < day2);
    CDateTime same(day1);
    EXPECT_FALSE(same > day1);
    EXPECT_FALSE(same < day1);

    // Carry and borrow between the 32-bit halves.
    CDateTime low(0xFFFFFFFFLL);
    CDateTime one(1);
    EXPECT_EQ((low + one).GetTime(), 0x100000000LL);
    EXPECT_EQ((CDateTime(0x100000000LL) - one).GetTime(), 0xFFFFFFFFLL);
    EXPECT_TRUE(CDateTime(0x100000000LL) > low);

    CDateTime assigned(5);
    assigned = day2;
    EXPECT_EQ(assigned.GetTime(), day2.GetTime());
}

TEST(DateTimeTest, NowIsTheSystemTime)
{
    const LONGLONG expected = kUnixEpoch + static_cast<LONGLONG>(std::time(nullptr)) * 10000000LL;
    CDateTime now;
    // The clock is read twice and time() gives whole seconds, so a gap of up to ten seconds is
    // allowed.
    EXPECT_LT(std::llabs(now.GetTime() - expected), 10 * 10000000LL);
    CDateTime old(5);
    old.Now();
    EXPECT_LT(std::llabs(old.GetTime() - expected), 10 * 10000000LL);
}

} // namespace
