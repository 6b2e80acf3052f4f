/*
 * Holds a moment as 100-nanosecond ticks since 1 January 1601, the FILETIME scale, split into two
 * 32-bit halves. Value and SetValue join and split the halves, and the arithmetic, comparisons and
 * date conversions work on the joined number. Calendar dates are reached through a count of whole
 * days, so no time of day survives SetDate or shows in GetDate.
 */
#include "zksystem/DateTime.h"

#include "plat/kernel.h"

namespace {

// 24 * 60 * 60 seconds of 10,000,000 ticks each.
const ULONGLONG kTicksPerDay = 864000000000ULL;

bool IsLeap(unsigned year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned DaysInMonth(unsigned year, unsigned month)
{
    static const unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days from 1 January 1601 to the date (proleptic Gregorian).
ULONGLONG DaysSince1601(unsigned year, unsigned month, unsigned day)
{
    const ULONGLONG y = year - 1601;
    // Adds the leap days of the years already completed. For 1 March 2000, y is 399, which gives
    // 145635 + 99 - 3 + 0 = 145731 days; January and February add 60, so the result is 145791.
    ULONGLONG days = y * 365 + y / 4 - y / 100 + y / 400;
    for (unsigned m = 1; m < month; ++m)
        days += DaysInMonth(year, m);
    return days + day - 1;
}

void DateOfDays(ULONGLONG days, USHORT& year, USHORT& month, USHORT& day)
{
    // 146097 days in every 400 years; 1601 starts such a cycle.
    ULONGLONG y = 1601 + (days / 146097) * 400;
    days %= 146097;
    // Fewer than 400 years remain after the modulo, which bounds this walk.
    for (;;) {
        const unsigned length = IsLeap(static_cast<unsigned>(y)) ? 366 : 365;
        if (days < length)
            break;
        days -= length;
        ++y;
    }
    unsigned m = 1;
    while (days >= DaysInMonth(static_cast<unsigned>(y), m)) {
        days -= DaysInMonth(static_cast<unsigned>(y), m);
        ++m;
    }
    // Even the largest 64-bit tick count ends near the year 60056, so the cast loses nothing.
    year = static_cast<USHORT>(y);
    month = static_cast<USHORT>(m);
    day = static_cast<USHORT>(days + 1);
}

} // namespace

CDateTime::CDateTime() : mLow(0), mHigh(0)
{
    Now();
}

CDateTime::CDateTime(LONGLONG time)
{
    SetValue(static_cast<ULONGLONG>(time));
}

CDateTime::CDateTime(const CDateTime& other) : mLow(other.mLow), mHigh(other.mHigh) {}

CDateTime& CDateTime::operator=(const CDateTime& other)
{
    mLow = other.mLow;
    mHigh = other.mHigh;
    return *this;
}

CDateTime::~CDateTime() {}

ULONGLONG CDateTime::Value() const
{
    return (static_cast<ULONGLONG>(mHigh) << 32) | mLow;
}

void CDateTime::SetValue(ULONGLONG value)
{
    mLow = static_cast<DWORD>(value);
    mHigh = static_cast<DWORD>(value >> 32);
}

void CDateTime::Now()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    mLow = now.dwLowDateTime;
    mHigh = now.dwHighDateTime;
}

void CDateTime::SetDate(USHORT year, USHORT month, USHORT day)
{
    // An impossible date leaves the stored value unchanged. The month is tested before
    // DaysInMonth, which uses it as an array index.
    if (year < 1601 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return;
    SetValue(DaysSince1601(year, month, day) * kTicksPerDay);
}

void CDateTime::GetDate(USHORT& year, USHORT& month, USHORT& day) const
{
    DateOfDays(Value() / kTicksPerDay, year, month, day);
}

USHORT CDateTime::GetYear() const
{
    USHORT year, month, day;
    GetDate(year, month, day);
    return year;
}

USHORT CDateTime::GetMonth() const
{
    USHORT year, month, day;
    GetDate(year, month, day);
    return month;
}

USHORT CDateTime::GetDay() const
{
    USHORT year, month, day;
    GetDate(year, month, day);
    return day;
}

LONGLONG CDateTime::GetTime() const
{
    return static_cast<LONGLONG>(Value());
}

CDateTime CDateTime::operator+(const CDateTime& other) const
{
    return CDateTime(static_cast<LONGLONG>(Value() + other.Value()));
}

CDateTime CDateTime::operator-(const CDateTime& other) const
{
    // Unsigned subtraction wraps: 5 - 7 reads as -2 through GetTime, but the comparison operators
    // see a huge value.
    return CDateTime(static_cast<LONGLONG>(Value() - other.Value()));
}

bool CDateTime::operator>(const CDateTime& other) const
{
    return Value() > other.Value();
}

bool CDateTime::operator<(const CDateTime& other) const
{
    return Value() < other.Value();
}
