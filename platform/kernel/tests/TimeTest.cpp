/*
 * Checks the conversions between SYSTEMTIME fields, FILETIME counts and local time, and compares
 * the clocks with the C library. A FILETIME counts units of 100 ns from the start of 1601, so one
 * second is 10000000. Make builds the fields of a date, and Value joins the two halves of a count
 * so that tests can compare and subtract. The last test changes the time zone of the whole
 * process.
 */
#include "plat/kernel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

ULONGLONG Value(const FILETIME& ft)
{
    // Widened before the shift, because shifting a 32-bit value by 32 is undefined.
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// Leaves wDayOfWeek at 0, so the conversion must not depend on it; the expected weekday stands
// separately in each case, with 0 for Sunday.
SYSTEMTIME Make(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0)
{
    SYSTEMTIME st = {};
    st.wYear = y;
    st.wMonth = mo;
    st.wDay = d;
    st.wHour = h;
    st.wMinute = mi;
    st.wSecond = s;
    st.wMilliseconds = ms;
    return st;
}

TEST(TimeTest, SystemTimeAndFileTimeConvertBothWays)
{
    struct Case {
        SYSTEMTIME st;
        ULONGLONG value;
        WORD dayOfWeek;
    };
    // The first row is the zero point of the count, and the second is 11644473600 seconds later.
    // The last stays just under 0x8000000000000000, where counts are refused.
    const Case cases[] = {
        {Make(1601, 1, 1), 0, 1},
        {Make(1970, 1, 1), 116444736000000000ull, 4},
        {Make(2004, 2, 29, 23, 59, 59, 999), 127225727999990000ull, 0},
        {Make(2024, 1, 1, 12, 30), 133485858000000000ull, 1},
        {Make(30827, 12, 31, 23, 59, 59, 999), 0x7FFF35F4F06C58F0ull, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.st.wYear);
        FILETIME ft;
        ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft));
        EXPECT_EQ(Value(ft), c.value);
        SYSTEMTIME back;
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        EXPECT_EQ(back.wYear, c.st.wYear);
        EXPECT_EQ(back.wMonth, c.st.wMonth);
        EXPECT_EQ(back.wDay, c.st.wDay);
        EXPECT_EQ(back.wHour, c.st.wHour);
        EXPECT_EQ(back.wMinute, c.st.wMinute);
        EXPECT_EQ(back.wSecond, c.st.wSecond);
        EXPECT_EQ(back.wMilliseconds, c.st.wMilliseconds);
        EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek);
    }
    FILETIME a, b;
    SYSTEMTIME day1 = Make(2003, 12, 31), day2 = Make(2004, 1, 1);
    SystemTimeToFileTime(&day1, &a);
    SystemTimeToFileTime(&day2, &b);
    // One day is 86400 seconds times 10000000 units.
    EXPECT_EQ(Value(b) - Value(a), 864000000000ull);
    EXPECT_EQ(CompareFileTime(&a, &b), -1);
    EXPECT_EQ(CompareFileTime(&b, &a), 1);
    EXPECT_EQ(CompareFileTime(&a, &a), 0);
}

TEST(TimeTest, OutOfRangeTimesAreRefused)
{
    // Each entry breaks one limit. 1900 divides by 100 but not by 400 and so has no 29 February,
    // and 1600 lies before the count begins.
    const SYSTEMTIME bad[] = {Make(2003, 2, 29), Make(1900, 2, 29), Make(1600, 12, 31), Make(2004, 13, 1),
                              Make(2004, 4, 31), Make(2004, 1, 0), Make(2004, 1, 1, 24), Make(2004, 1, 1, 0, 60),
                              Make(2004, 1, 1, 0, 0, 60), Make(2004, 1, 1, 0, 0, 0, 1000)};
    for (const SYSTEMTIME& st : bad) {
        FILETIME ft = {1, 2};
        // Cleared so that the error checked below must come from this call.
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    }
    // 2000 divides by 400, so it is a leap year.
    SYSTEMTIME leap = Make(2000, 2, 29);
    FILETIME ft;
    EXPECT_TRUE(SystemTimeToFileTime(&leap, &ft));
    // Sets the top bit of the 64-bit count, which would be negative as a signed number.
    ft.dwHighDateTime = 0x80000000u;
    SYSTEMTIME st;
    EXPECT_FALSE(FileTimeToSystemTime(&ft, &st));
}

TEST(TimeTest, ClocksAgreeWithTheSystem)
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // Turns units into seconds, then moves the start from 1601 to 1970, the origin of time().
    auto unix = static_cast<long long>(Value(now) / 10000000ull) - 11644473600LL;
    EXPECT_LE(std::llabs(unix - static_cast<long long>(time(nullptr))), 2);
    SYSTEMTIME st;
    GetSystemTime(&st);
    EXPECT_GE(st.wYear, 2024);

    DWORD before = GetTickCount();
    LARGE_INTEGER c0, c1, frequency;
    QueryPerformanceCounter(&c0);
    Sleep(30);
    QueryPerformanceCounter(&c1);
    QueryPerformanceFrequency(&frequency);
    // The unsigned difference stays right when the tick count wraps. Allowing 29 for a sleep of 30
    // covers rounding to whole milliseconds.
    EXPECT_GE(GetTickCount() - before, 29u);
    EXPECT_GE(timeGetTime() - before, 29u);
    // Multiplies before dividing, since a division first would drop the fraction of a second.
    EXPECT_GE((c1.QuadPart - c0.QuadPart) * 1000 / frequency.QuadPart, 29);
}

TEST(TimeTest, LocalTimeFollowsTheZone)
{
    // A zone written out as rules: five hours behind UTC, and four from the second Sunday in March
    // to the first Sunday in November. January and July therefore differ by an hour.
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    tzset();
    SYSTEMTIME winter = Make(2024, 1, 15, 12), summer = Make(2024, 7, 15, 12);
    FILETIME utc, local, back;
    SystemTimeToFileTime(&winter, &utc);
    FileTimeToLocalFileTime(&utc, &local);
    EXPECT_EQ(Value(utc) - Value(local), 5ull * 3600 * 10000000);
    LocalFileTimeToFileTime(&local, &back);
    EXPECT_EQ(Value(back), Value(utc));
    SystemTimeToFileTime(&summer, &utc);
    FileTimeToLocalFileTime(&utc, &local);
    EXPECT_EQ(Value(utc) - Value(local), 4ull * 3600 * 10000000);
    LocalFileTimeToFileTime(&local, &back);
    EXPECT_EQ(Value(back), Value(utc));
    // TZ belongs to the process, so tests that run later see UTC.
    setenv("TZ", "UTC", 1);
    tzset();
}

} // namespace
