/*
 * Answers the Windows time calls from two POSIX clocks: the monotonic one feeds the tick counts
 * and the performance counter, the realtime one feeds dates. Wall-clock moments travel as one
 * 64-bit count of 100 ns ticks since 1 January 1601, and FILETIME and SYSTEMTIME are converted at
 * the edges. Calendar work goes through day numbers, so a date becomes days, then seconds, then
 * ticks, and back the same way. Nothing is kept between calls.
 */
#include "plat/kernel/time.h"

#include "KernelInternal.h"

#include <ctime>

using namespace platk;

namespace {

constexpr ULONGLONG kTicksPerSecond = 10000000ull;
constexpr int64_t kDaysFrom1601To1970 = 134774;

ULONGLONG MonotonicNanoseconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<ULONGLONG>(ts.tv_sec) * 1000000000ull + static_cast<ULONGLONG>(ts.tv_nsec);
}

ULONGLONG Now()
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return UnixToFileTime(ts.tv_sec, ts.tv_nsec);
}

ULONGLONG Value(const FILETIME& ft)
{
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // January and February count as the end of the previous year, which puts the leap day last.
    // 1970-01-01 becomes year 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 -
    // 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    // Division truncates toward zero, so negative days are shifted first to round down; doe then
    // stays within 0 to 146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

bool IsLeap(unsigned y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned DaysInMonth(unsigned y, unsigned m)
{
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12, since it indexes the table directly.
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

void ToSystemTime(ULONGLONG value, SYSTEMTIME& st)
{
    ULONGLONG seconds = value / kTicksPerSecond;
    auto days = static_cast<int64_t>(seconds / 86400);
    unsigned secondOfDay = static_cast<unsigned>(seconds % 86400);
    int64_t y;
    unsigned m, d;
    CivilFromDays(days - kDaysFrom1601To1970, y, m, d);
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    st.wDayOfWeek = static_cast<WORD>((days + 1) % 7); // 1 January 1601 was a Monday
    st.wHour = static_cast<WORD>(secondOfDay / 3600);
    st.wMinute = static_cast<WORD>(secondOfDay / 60 % 60);
    st.wSecond = static_cast<WORD>(secondOfDay % 60);
    // Ticks below a millisecond are cut off, not rounded.
    st.wMilliseconds = static_cast<WORD>(value / 10000 % 1000);
}

// The local offset from UTC, in seconds, at a UTC moment (seconds since 1970).
int64_t LocalOffset(int64_t utcSeconds)
{
    time_t t = static_cast<time_t>(utcSeconds);
    struct tm local;
    // When the conversion fails the offset is 0, so local time then equals UTC.
    if (!localtime_r(&t, &local))
        return 0;
    return local.tm_gmtoff;
}

int64_t UnixSeconds(ULONGLONG value)
{
    // The division happens on the 1601-based count, so moments before 1970 come out negative and
    // still round down to the whole second.
    return static_cast<int64_t>(value / kTicksPerSecond) - kDaysFrom1601To1970 * 86400;
}

} // namespace

extern "C" {

DWORD GetTickCount()
{
    // The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days;
    // GetTickCount64 does not.
    return static_cast<DWORD>(MonotonicNanoseconds() / 1000000ull);
}

ULONGLONG GetTickCount64()
{
    return MonotonicNanoseconds() / 1000000ull;
}

DWORD timeGetTime()
{
    return GetTickCount();
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount)
{
    if (!lpPerformanceCount)
        return FALSE;
    lpPerformanceCount->QuadPart = static_cast<LONGLONG>(MonotonicNanoseconds());
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency)
{
    if (!lpFrequency)
        return FALSE;
    // Must match the unit of QueryPerformanceCounter, which stores nanoseconds.
    lpFrequency->QuadPart = 1000000000LL;
    return TRUE;
}

void GetSystemTime(LPSYSTEMTIME lpSystemTime)
{
    if (lpSystemTime)
        ToSystemTime(Now(), *lpSystemTime);
}

void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime)
{
    if (lpSystemTimeAsFileTime)
        *lpSystemTimeAsFileTime = ToFileTime(Now());
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime)
{
    if (!lpSystemTime)
        return;
    FILETIME utc = ToFileTime(Now());
    FILETIME local;
    FileTimeToLocalFileTime(&utc, &local);
    ToSystemTime(Value(local), *lpSystemTime);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME lpFileTime)
{
    // The month is tested before DaysInMonth uses it as an index, so this order matters. The year
    // limit keeps the tick count below the top bit that FileTimeToSystemTime refuses. wDayOfWeek
    // is not looked at.
    if (!st || !lpFileTime || st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 ||
        st->wDay < 1 || st->wDay > DaysInMonth(st->wYear, st->wMonth) || st->wHour > 23 || st->wMinute > 59 ||
        st->wSecond > 59 || st->wMilliseconds > 999) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay) + kDaysFrom1601To1970;
    ULONGLONG seconds = static_cast<ULONGLONG>(days) * 86400ull + st->wHour * 3600ull + st->wMinute * 60ull + st->wSecond;
    *lpFileTime = ToFileTime(seconds * kTicksPerSecond + st->wMilliseconds * 10000ull);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime)
{
    if (!lpFileTime || !lpSystemTime || (lpFileTime->dwHighDateTime & 0x80000000u)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ToSystemTime(Value(*lpFileTime), *lpSystemTime);
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime)
{
    if (!lpFileTime || !lpLocalFileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ULONGLONG value = Value(*lpFileTime);
    // The offset is the one in force at the converted moment, not today's. A negative offset wraps
    // when cast to unsigned, and the wrapped addition then subtracts: at -18000 seconds the result
    // is 180000000000 ticks earlier.
    int64_t offset = LocalOffset(UnixSeconds(value));
    *lpLocalFileTime = ToFileTime(value + static_cast<ULONGLONG>(offset * static_cast<int64_t>(kTicksPerSecond)));
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime)
{
    if (!lpLocalFileTime || !lpFileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ULONGLONG value = Value(*lpLocalFileTime);
    // The offset in force at the moment the local time names.
    int64_t guess = UnixSeconds(value);
    // LocalOffset wants a UTC moment but only local time is known. The inner call reads the local
    // time as if it were UTC, and the outer one looks again at the corrected moment: 10:00 at +2
    // hours is looked up at 08:00 UTC.
    int64_t offset = LocalOffset(guess - LocalOffset(guess));
    *lpFileTime = ToFileTime(value - static_cast<ULONGLONG>(offset * static_cast<int64_t>(kTicksPerSecond)));
    return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b)
{
    ULONGLONG x = Value(*a);
    ULONGLONG y = Value(*b);
    // Compared rather than subtracted, because a 64-bit difference would not fit in a LONG. Both
    // pointers must be valid.
    return x < y ? -1 : x > y ? 1 : 0;
}

} // extern "C"
