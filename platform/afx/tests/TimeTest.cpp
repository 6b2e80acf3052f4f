/*
 * Checks two families of date classes: CTime with CTimeSpan, which count seconds from 1970 and
 * show them in the process time zone, and COleDateTime with COleDateTimeSpan, which hold days from
 * 30 December 1899 as a double. Tables of dates around month ends, leap years and the epoch drive
 * many of the tests, comparing formatted text and single components. Zone and locale are
 * process-wide state, so a test that changes them holds a ScopedTimeZone or CommaLocale for as
 * long as it formats.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "plat/afx.h"

#include "CommaLocale.h"

namespace {

// Switches the process to another time zone for one test.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        const char* old = std::getenv("TZ");
        // Tells an unset TZ from an empty one, so that the destructor can remove the variable
        // again. An empty TZ is a different setting from none.
        m_hadOld = old != nullptr;
        if (m_hadOld)
            m_old = old;
        // The old value has been copied by now, because setenv may invalidate the pointer that
        // getenv returned.
        setenv("TZ", tz, 1);
        // Makes the C library take up the new value, as localtime_r is not required to read TZ
        // again by itself.
        tzset();
    }
    ~ScopedTimeZone() {
        if (m_hadOld)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_hadOld = false;
    std::string m_old;
};

// Gives the checks a std::string, which compares by content and prints readably on failure.
std::string Text(const CString& s) { return (LPCTSTR)s; }

TEST(CTime, ComponentsAroundMonthEndsAndLeapYears) {
    // UTC has no daylight saving, so a day's step is exactly 86400 seconds and keeps the time of
    // day.
    ScopedTimeZone utc("UTC");
    // The day of the week runs from 1 for Sunday to 7 for Saturday. The year 2100 divides by 100
    // but not by 400, so 28 February is followed by 1 March, while 2000 divides by 400 and has a
    // 29th. Negative steps cross the same borders backwards, the last one to before 1970.
    struct {
        CTime start;
        CTimeSpan step;
        const char* expected;
        int dayOfWeek;
    } cases[] = {
        {CTime(2023, 12, 31, 23, 59, 59), CTimeSpan(0, 0, 0, 1), "2024-01-01 00:00:00", 2},
        {CTime(2024, 2, 28, 12, 0, 0), CTimeSpan(1, 0, 0, 0), "2024-02-29 12:00:00", 5},
        {CTime(2023, 2, 28, 12, 0, 0), CTimeSpan(1, 0, 0, 0), "2023-03-01 12:00:00", 4},
        {CTime(2100, 2, 28, 0, 0, 0), CTimeSpan(1, 0, 0, 0), "2100-03-01 00:00:00", 2},
        {CTime(2000, 2, 28, 0, 0, 0), CTimeSpan(1, 0, 0, 0), "2000-02-29 00:00:00", 3},
        {CTime(2024, 3, 31, 0, 0, 0), CTimeSpan(30, 0, 0, 0), "2024-04-30 00:00:00", 3},
        {CTime(2024, 3, 1, 0, 0, 0), CTimeSpan(0, 0, 0, -1), "2024-02-29 23:59:59", 5},
        {CTime(1970, 1, 1, 0, 0, 0), CTimeSpan(-1, 0, 0, 0), "1969-12-31 00:00:00", 4},
    };
    for (auto& c : cases) {
        CTime t = c.start + c.step;
        EXPECT_EQ(Text(t.Format("%Y-%m-%d %H:%M:%S")), c.expected);
        char built[32];
        // Builds the same text from the single getters, which checks them independently of Format.
        std::snprintf(built, sizeof built, "%04d-%02d-%02d %02d:%02d:%02d", t.GetYear(), t.GetMonth(), t.GetDay(),
                      t.GetHour(), t.GetMinute(), t.GetSecond());
        EXPECT_STREQ(built, c.expected);
        EXPECT_EQ(t.GetDayOfWeek(), c.dayOfWeek) << c.expected;
        EXPECT_EQ((t - c.start).GetTotalSeconds(), c.step.GetTotalSeconds());
    }
    // That is 19782 days of 86400 seconds, plus 43200 for noon.
    EXPECT_EQ(CTime(2024, 2, 29, 12, 0, 0).GetTime(), 1709208000);
    // Fields out of range carry over.
    EXPECT_EQ(CTime(2023, 13, 1, 0, 0, 0), CTime(2024, 1, 1, 0, 0, 0));
    // COleDateTime differs here: it refuses 29 February 2023 as invalid.
    EXPECT_EQ(CTime(2023, 2, 29, 0, 0, 0), CTime(2023, 3, 1, 0, 0, 0));

    SYSTEMTIME st;
    ASSERT_TRUE(CTime(2024, 2, 29, 13, 5, 9).GetAsSystemTime(st));
    EXPECT_EQ(st.wYear, 2024);
    EXPECT_EQ(st.wMonth, 2);
    EXPECT_EQ(st.wDay, 29);
    // SYSTEMTIME counts weekdays from 0 for Sunday, so Thursday is 4 here but 5 from GetDayOfWeek.
    EXPECT_EQ(st.wDayOfWeek, 4);
    EXPECT_EQ(st.wSecond, 9);
    EXPECT_EQ(CTime(st), CTime(2024, 2, 29, 13, 5, 9));
}

TEST(CTime, FormatIsTheCLocaleForm) {
    ScopedTimeZone utc("UTC");
    CTime t(2024, 2, 29, 13, 5, 9);
    EXPECT_EQ(Text(t.Format("Start recording at: %c")), "Start recording at: Thu Feb 29 13:05:09 2024");
    // %j is the day of the year in three digits: 31 + 29 = 60, written 060.
    EXPECT_EQ(Text(t.Format("%A %B %d %j %p %I %x %X %%")), "Thursday February 29 060 PM 01 02/29/24 13:05:09 %");
    EXPECT_EQ(Text(t.Format("")), "");
    EXPECT_EQ(Text(t.Format(nullptr)), "");
    std::string wide(2000, 'x');
    // The 2000 literal characters and a four-digit year make 2004, so long output must not be cut.
    EXPECT_EQ(t.Format((wide + "%Y").c_str()).GetLength(), 2004);
}

TEST(CTime, FormatIgnoresTheProcessLocale) {
    ScopedTimeZone utc("UTC");
    CommaLocale locale;
    if (locale.Name() == nullptr)
        GTEST_SKIP() << "no German locale could be installed or built";
    CTime t(2024, 2, 29, 13, 5, 9);
    EXPECT_EQ(Text(t.Format("%A %B %c")), "Thursday February Thu Feb 29 13:05:09 2024") << locale.Name();
    // COleDateTime has a Format of its own, so it is checked under the same locale.
    COleDateTime d(2024, 2, 29, 13, 5, 9);
    EXPECT_EQ(Text(d.Format("%A %x")), "Thursday 02/29/24");
    EXPECT_EQ(Text(d.Format()), "2024-02-29 13:05:09");
}

TEST(CTime, LocalAndUniversalTime) {
    // A POSIX zone five hours behind UTC without daylight saving. It needs no zone database.
    ScopedTimeZone est("EST5");
    CTime epoch((time_t)0);
    EXPECT_EQ(Text(epoch.Format("%Y-%m-%d %H:%M")), "1969-12-31 19:00");
    EXPECT_EQ(Text(epoch.FormatGmt("%Y-%m-%d %H:%M")), "1970-01-01 00:00");
    EXPECT_EQ(epoch.GetYear(), 1969);
    EXPECT_EQ(epoch.GetHour(), 19);
    // The constructor takes local fields: midnight in this zone is 05:00 UTC, 18000 seconds after
    // the epoch.
    EXPECT_EQ(CTime(1970, 1, 1, 0, 0, 0).GetTime(), 5 * 3600);
    struct tm tm;
    ASSERT_NE(epoch.GetGmtTm(&tm), nullptr);
    EXPECT_EQ(tm.tm_hour, 0);
    // Read before and after the call, so the current time must lie between the two readings.
    time_t before = time(nullptr);
    CTime now = CTime::GetCurrentTime();
    EXPECT_GE(now.GetTime(), before);
    EXPECT_LE(now.GetTime(), time(nullptr));
}

TEST(CTimeSpan, ComponentsAndFormat) {
    // The plain getters give what is left below the next larger unit, the total ones the whole
    // span: 86400 + 7200 + 180 + 4 = 93784 seconds.
    CTimeSpan s(1, 2, 3, 4);
    EXPECT_EQ(s.GetDays(), 1);
    EXPECT_EQ(s.GetHours(), 2);
    EXPECT_EQ(s.GetTotalHours(), 26);
    EXPECT_EQ(s.GetMinutes(), 3);
    EXPECT_EQ(s.GetTotalMinutes(), 26 * 60 + 3);
    EXPECT_EQ(s.GetSeconds(), 4);
    EXPECT_EQ(s.GetTotalSeconds(), 93784);
    // %Q is not a known code and is copied unchanged.
    EXPECT_EQ(Text(s.Format("%D days %H:%M:%S %% %Q")), "1 days 02:03:04 % %Q");
    CTimeSpan n(-90);
    // Parts are cut toward zero and keep the sign: -90 seconds are -1 minute and -30 seconds.
    EXPECT_EQ(n.GetMinutes(), -1);
    EXPECT_EQ(n.GetSeconds(), -30);
    EXPECT_TRUE(n < s);
    EXPECT_EQ((s - s).GetTotalSeconds(), 0);
    EXPECT_EQ((-n).GetTotalSeconds(), 90);
}

// One moment as fields and as a day number, with 1 for Sunday to 7 for Saturday. Each row is
// converted in both directions.
struct DateCase {
    int y, mo, d, h, mi, s;
    double dt;
    int dayOfWeek;
};

TEST(COleDateTime, DaysSinceTheEpochBothWays) {
    // The whole part counts days and the fraction is the time of day, which runs forward even for
    // negative values: 29 December 1899 at 06:00 is -1.25 and at 18:00 is -1.75. The year 1900 has
    // no 29 February, so 1 March is 2 + 31 + 28 = 61. Years 100 and 9999 mark the ends of the
    // range.
    const DateCase cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0, 7},       {1899, 12, 30, 12, 0, 0, 0.5, 7},
        {1899, 12, 29, 6, 0, 0, -1.25, 6},     {1899, 12, 29, 18, 0, 0, -1.75, 6},
        {1899, 12, 31, 0, 0, 0, 1.0, 1},       {1900, 1, 1, 0, 0, 0, 2.0, 2},
        {1900, 1, 2, 6, 0, 0, 3.25, 3},        {1900, 3, 1, 0, 0, 0, 61.0, 5},
        {2000, 2, 29, 0, 0, 0, 36585.0, 3},    {2024, 12, 31, 18, 0, 0, 45657.75, 3},
        {100, 1, 1, 0, 0, 0, -657434.0, 6},    {9999, 12, 31, 0, 0, 0, 2958465.0, 6},
        {1800, 1, 1, 12, 0, 0, -36522.5, 4},
    };
    for (const DateCase& c : cases) {
        COleDateTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
        ASSERT_EQ(t.GetStatus(), COleDateTime::valid) << c.dt;
        EXPECT_DOUBLE_EQ(t.m_dt, c.dt);
        COleDateTime back(c.dt);
        EXPECT_EQ(back.GetYear(), c.y) << c.dt;
        EXPECT_EQ(back.GetMonth(), c.mo) << c.dt;
        EXPECT_EQ(back.GetDay(), c.d) << c.dt;
        EXPECT_EQ(back.GetHour(), c.h) << c.dt;
        EXPECT_EQ(back.GetMinute(), c.mi) << c.dt;
        EXPECT_EQ(back.GetSecond(), c.s) << c.dt;
        EXPECT_EQ(back.GetDayOfWeek(), c.dayOfWeek) << c.dt;
    }
    EXPECT_EQ(COleDateTime(2024, 12, 31, 0, 0, 0).GetDayOfYear(), 366);
    EXPECT_EQ(COleDateTime(2023, 3, 1, 0, 0, 0).GetDayOfYear(), 60);
    // Components round to the nearest second, carrying into the next day.
    EXPECT_EQ(COleDateTime(0.5 + 0.4 / 86400).GetSecond(), 0);
    // This is 0.2 seconds before midnight on the 30th, so rounding moves the day to the 31st and
    // the hour to 0.
    COleDateTime late(1.0 - 0.2 / 86400);
    EXPECT_EQ(late.GetDay(), 31);
    EXPECT_EQ(late.GetHour(), 0);
    // The same for a negative value: 29 December at 23:59:59.8 has to round forward to the 30th,
    // although the number itself moves toward -2.
    COleDateTime lateBefore(-1.0 - (1.0 - 0.2 / 86400));
    EXPECT_EQ(lateBefore.GetDay(), 30);
    EXPECT_EQ(lateBefore.GetHour(), 0);
    // Less than a hundredth of a second before the year 10000. The rounded moment is out of range,
    // so the getter returns the error value.
    COleDateTime last(2958465.0 + 0.9999999);
    EXPECT_EQ(last.GetYear(), AFX_OLE_DATETIME_ERROR) << "rounds past 9999";
}

TEST(COleDateTime, InvalidValues) {
    COleDateTime t;
    // The rows cover days the month lacks, month 0 and 13, day 0, hour 24 and -1, minute and
    // second 60, and years just outside 100 to 9999.
    const int bad[][6] = {
        {2023, 2, 29, 0, 0, 0}, {1900, 2, 29, 0, 0, 0}, {2024, 4, 31, 0, 0, 0}, {2024, 0, 1, 0, 0, 0},
        {2024, 13, 1, 0, 0, 0}, {2024, 1, 0, 0, 0, 0},  {2024, 1, 1, 24, 0, 0}, {2024, 1, 1, 0, 60, 0},
        {2024, 1, 1, 0, 0, 60}, {99, 12, 31, 0, 0, 0},  {10000, 1, 1, 0, 0, 0}, {2024, 1, 1, -1, 0, 0},
    };
    for (const auto& b : bad) {
        // SetDateTime returns 1 for refused and 0 for accepted, the reverse of a BOOL.
        EXPECT_EQ(t.SetDateTime(b[0], b[1], b[2], b[3], b[4], b[5]), 1) << b[0] << "-" << b[1] << "-" << b[2];
        EXPECT_EQ(t.GetStatus(), COleDateTime::invalid);
        EXPECT_EQ(t.GetYear(), AFX_OLE_DATETIME_ERROR);
        EXPECT_EQ(t.GetDayOfWeek(), AFX_OLE_DATETIME_ERROR);
        EXPECT_EQ(Text(t.Format()), "");
        EXPECT_EQ(Text(t.Format("%Y")), "");
    }
    // A valid date clears the invalid status left by the loop.
    EXPECT_EQ(t.SetDate(2000, 2, 29), 0);
    EXPECT_EQ(t.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(COleDateTime(3.0e6).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(COleDateTime(-657435.0).GetStatus(), COleDateTime::invalid);
    // The fraction runs forward, so this is noon on the first day of the range, while -657435 is
    // the day before it.
    EXPECT_EQ(COleDateTime(-657434.5).GetStatus(), COleDateTime::valid);
    SYSTEMTIME st;
    EXPECT_FALSE(COleDateTime(3.0e6).GetAsSystemTime(st));
    // An invalid operand makes the sum, and below it the difference, invalid.
    COleDateTime sum = COleDateTime(3.0e6) + COleDateTimeSpan(1.0);
    EXPECT_EQ(sum.GetStatus(), COleDateTime::invalid);
    EXPECT_EQ((COleDateTime(3.0e6) - COleDateTime(1.0)).GetStatus(), COleDateTimeSpan::invalid);
}

TEST(COleDateTime, ArithmeticAcrossTheEpochAndMonthEnds) {
    COleDateTime three(1899, 12, 30, 3, 0, 0);
    COleDateTime before = three - COleDateTimeSpan(0, 6, 0, 0);
    EXPECT_EQ(Text(before.Format()), "1899-12-29 21:00:00");
    // Crossing the epoch needs more than plain subtraction. 0.125 - 0.25 gives -0.125, which would
    // read as 03:00 on the 30th; 21:00 on the 29th is day -1 with fraction 0.875, so -1.875.
    EXPECT_DOUBLE_EQ(before.m_dt, -1.875);
    EXPECT_TRUE(before < three);
    COleDateTime again = before + COleDateTimeSpan(0, 6, 0, 0);
    // Format without arguments leaves the date out on the epoch day itself.
    EXPECT_EQ(Text(again.Format()), "03:00:00");
    // The stored values are 0.25 and -1.75, 2 apart, yet the moments are only 12 hours apart.
    EXPECT_DOUBLE_EQ((COleDateTime(1899, 12, 30, 6, 0, 0) - COleDateTime(1899, 12, 29, 18, 0, 0)).GetTotalDays(), 0.5);
    // -0.5 and 0.5 are the same moment.
    EXPECT_TRUE(COleDateTime(-0.5) == COleDateTime(0.5));

    // Results that fall on midnight are expected without a time, as the default Format drops it.
    struct {
        COleDateTime start;
        COleDateTimeSpan step;
        const char* expected;
    } cases[] = {
        {COleDateTime(2023, 1, 31, 12, 0, 0), COleDateTimeSpan(1, 0, 0, 0), "2023-02-01 12:00:00"},
        {COleDateTime(2024, 2, 28, 12, 0, 0), COleDateTimeSpan(1, 0, 0, 0), "2024-02-29 12:00:00"},
        {COleDateTime(2023, 12, 31, 23, 59, 59), COleDateTimeSpan(0, 0, 0, 1), "2024-01-01"},
        {COleDateTime(2024, 3, 1, 0, 0, 0), COleDateTimeSpan(0, 0, 0, -1), "2024-02-29 23:59:59"},
        {COleDateTime(1900, 2, 28, 0, 0, 0), COleDateTimeSpan(1, 0, 0, 0), "1900-03-01"},
    };
    for (auto& c : cases)
        EXPECT_EQ(Text((c.start + c.step).Format()), c.expected);

    COleDateTime t = COleDateTime(2024, 2, 28, 12, 0, 0);
    // Two days lead from noon on 28 February to noon on 1 March, and the half day on to midnight
    // of 2 March.
    t += COleDateTimeSpan(2.5);
    EXPECT_EQ(Text(t.Format()), "2024-03-02");
    COleDateTimeSpan diff = COleDateTime(2024, 3, 1, 0, 0, 0) - COleDateTime(2024, 2, 28, 12, 0, 0);
    EXPECT_EQ(diff.GetDays(), 1);
    EXPECT_EQ(diff.GetHours(), 12);
    EXPECT_DOUBLE_EQ(diff.GetTotalHours(), 36.0);
}

TEST(COleDateTime, FormatAndParseTheFixedForm) {
    COleDateTime t(2024, 2, 29, 13, 5, 9);
    EXPECT_EQ(Text(t.Format()), "2024-02-29 13:05:09");
    EXPECT_EQ(Text(t.Format(VAR_DATEVALUEONLY)), "2024-02-29");
    EXPECT_EQ(Text(t.Format(VAR_TIMEVALUEONLY)), "13:05:09");
    EXPECT_EQ(Text(COleDateTime(2024, 2, 29, 0, 0, 0).Format()), "2024-02-29");
    // On the epoch day the time is shown even when it is midnight, so the text is not empty.
    EXPECT_EQ(Text(COleDateTime(0.0).Format()), "00:00:00");
    EXPECT_EQ(Text(COleDateTime(0.0).Format(VAR_DATEVALUEONLY)), "1899-12-30");
    EXPECT_EQ(Text(t.Format("%A %d %B %Y, %H.%M.%S %j")), "Thursday 29 February 2024, 13.05.09 060");
    // %Y does not pad the year to four digits.
    EXPECT_EQ(Text(COleDateTime(100, 1, 1, 0, 0, 0).Format("%Y-%m-%d %a")), "100-01-01 Fri");

    // Accepted are a date with a four-digit year and dashes, a time, or both joined by a space or
    // T, with blanks around them and seconds optional. The flags keep only the date or only the
    // time. Slashes, two-digit years, trailing text and bare numbers fail, as do impossible dates
    // and hours.
    struct {
        const char* text;
        DWORD flags;
        const char* formatted;  // null: the parse fails
    } cases[] = {
        {"2024-02-29 13:05:09", 0, "2024-02-29 13:05:09"},
        {"  2024-02-29  ", 0, "2024-02-29"},
        {"2024-02-29T13:05", 0, "2024-02-29 13:05:00"},
        {"13:05:09", 0, "13:05:09"},
        {"2024-02-29 13:05:09", VAR_DATEVALUEONLY, "2024-02-29"},
        {"2024-02-29 13:05:09", VAR_TIMEVALUEONLY, "13:05:09"},
        {"1899-12-29 21:00:00", 0, "1899-12-29 21:00:00"},
        {"2023-02-29", 0, nullptr},
        {"2024-02-29 25:00", 0, nullptr},
        {"24-02-29", 0, nullptr},
        {"2024-02-29 13:05 x", 0, nullptr},
        {"2024/02/29", 0, nullptr},
        {"12345", 0, nullptr},
        {"", 0, nullptr},
        {nullptr, 0, nullptr},
    };
    for (auto& c : cases) {
        // Starts out valid, so that a failed parse is seen to turn the object invalid.
        COleDateTime p(2000, 1, 1, 0, 0, 0);
        BOOL ok = p.ParseDateTime(c.text, c.flags);
        // A null char pointer must not be streamed into the failure message.
        const char* label = c.text ? c.text : "(null)";
        if (c.formatted == nullptr) {
            EXPECT_FALSE(ok) << label;
            EXPECT_EQ(p.GetStatus(), COleDateTime::invalid) << label;
        } else {
            EXPECT_TRUE(ok) << label;
            EXPECT_EQ(Text(p.Format()), c.formatted) << label;
        }
    }
    // What Format writes, ParseDateTime reads back.
    for (double dt : {45351.5454861111, -1.875, 0.25, 36585.0, 2958465.99998}) {
        // The values include one before the epoch, one that formats as a time alone and one on the
        // last day. Text is compared, not m_dt, because formatting keeps whole seconds only.
        COleDateTime src(dt);
        COleDateTime parsed;
        ASSERT_TRUE(parsed.ParseDateTime(src.Format())) << dt;
        EXPECT_EQ(Text(parsed.Format()), Text(src.Format()));
    }
}

TEST(COleDateTime, FromCalendarTimeAndNow) {
    ScopedTimeZone utc("UTC");
    // 25569 days lie between 30 December 1899 and 1 January 1970.
    EXPECT_DOUBLE_EQ(COleDateTime((time_t)0).m_dt, 25569.0);
    EXPECT_EQ(Text(COleDateTime((time_t)1709211909).Format()), "2024-02-29 13:05:09");
    // The third field is the day of the week and the fourth the day of the month. The 500
    // milliseconds must not push the second from 9 to 10.
    SYSTEMTIME st = {2024, 2, 4, 29, 13, 5, 9, 500};
    EXPECT_EQ(Text(COleDateTime(st).Format()), "2024-02-29 13:05:09");
    SYSTEMTIME out;
    ASSERT_TRUE(COleDateTime(st).GetAsSystemTime(out));
    EXPECT_EQ(out.wDayOfWeek, 4);
    EXPECT_EQ(out.wDay, 29);
    COleDateTime now = COleDateTime::GetCurrentTime();
    EXPECT_EQ(now.GetStatus(), COleDateTime::valid);
    // The clock is read again after now was taken, so the drift may not be negative.
    COleDateTimeSpan drift = COleDateTime(time(nullptr)) - now;
    EXPECT_LT(drift.GetTotalSeconds(), 2.0);
    EXPECT_GE(drift.GetTotalSeconds(), 0.0);
}

TEST(COleDateTimeSpan, ComponentsAndFormat) {
    COleDateTimeSpan s(1, 2, 3, 4);
    EXPECT_EQ(s.GetDays(), 1);
    EXPECT_EQ(s.GetHours(), 2);
    EXPECT_EQ(s.GetMinutes(), 3);
    EXPECT_EQ(s.GetSeconds(), 4);
    // The span is held in days as a double, so the seconds are compared with a tolerance.
    EXPECT_NEAR(s.GetTotalSeconds(), 93784.0, 1e-6);
    EXPECT_EQ(Text(s.Format("%D:%H:%M:%S%%")), "1:02:03:04%");
    COleDateTimeSpan n(-0.75);
    // Three quarters of a day back is no whole day and -18 hours.
    EXPECT_EQ(n.GetDays(), 0);
    EXPECT_EQ(n.GetHours(), -18);
    EXPECT_TRUE(n < s);
    EXPECT_DOUBLE_EQ((s + n).GetTotalDays(), s.GetTotalDays() - 0.75);
    EXPECT_DOUBLE_EQ((-n).GetTotalDays(), 0.75);
    COleDateTimeSpan bad(s);
    bad.SetStatus(COleDateTimeSpan::invalid);
    EXPECT_EQ(Text(bad.Format("%D")), "");
    EXPECT_EQ((bad + s).GetStatus(), COleDateTimeSpan::invalid);
    // Just under a whole second rounds up.
    EXPECT_EQ(COleDateTimeSpan(59.9996 / 86400).GetMinutes(), 1);
}

}  // namespace
