/*
 * Stores a moment as a number of days from 30 December 1899 plus a fraction for the time of day,
 * with a status beside it. SetDateTime turns checked calendar fields into that number, and Split
 * turns it back for the getters, GetAsSystemTime and both Format methods. Arithmetic passes
 * through a linear scale, because before the epoch the stored fraction grows away from zero while
 * time runs forward. An invalid operand makes the result invalid.
 */
#include "plat/afx/OleDateTime.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <time.h>

#include "plat/afx/Time.h"

namespace {

// 1 January 100 and 31 December 9999 as DATE values.
const double kMinDate = -657434.0;
const double kMaxDate = 2958465.0;
const long long kEpochDays = -25569;  // 30 December 1899, counted from 1970
const int kSecondsPerDay = 86400;

// Counts days from 1 January 1970, treating March as the first month so that a leap day falls at
// the end of the year. For 1 January 1970, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080;
// 584388 + 135080 - 719468 is 0.
long long DaysFromCivil(long long y, int m, int d) {
    y -= m <= 2;
    // Subtracting 399 makes the truncating division round down for negative years.
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    // Five months from March span 153 days, which this formula spreads as 31, 30, 31, 30, 31.
    // April has index 1, and (153 + 2) / 5 gives the 31 days of March before it.
    long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil, using the same 400-year eras of 146097 days and years that start in
// March.
void CivilFromDays(long long z, int& year, int& month, int& day) {
    z += 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    // Takes out the leap days before dividing by 365. The last day of an era, 146096, becomes
    // 145999 and gives year 399, where plain division would give 400.
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = yoe + era * 400;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    day = (int)(doy - (153 * mp + 2) / 5 + 1);
    month = (int)(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted with the previous year, so they get one added back.
    year = (int)(y + (month <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Before the epoch the day is the integer part, so -657434.5 is still 1 January 100.
bool InRange(double dt) { return std::isfinite(dt) && dt > kMinDate - 1.0 && dt < kMaxDate + 1.0; }

// Maps a stored value to a scale on which later is always larger. -1.25 is 29 December 1899 at
// 06:00 and becomes -0.75. Values between -1 and 0 lie on day zero, so -0.5 and 0.5 both mean noon
// on 30 December.
double LinearFromDate(double dt) {
    if (dt >= 0)
        return dt;
    double whole = std::trunc(dt);
    return whole + (whole - dt);
}

// Inverse of LinearFromDate: -0.75 has floor -1 and fraction 0.25, giving -1.25.
double DateFromLinear(double linear) {
    if (linear >= 0)
        return linear;
    double whole = std::floor(linear);
    double fraction = linear - whole;
    return fraction == 0 ? whole : whole - fraction;
}

void SkipBlanks(const char*& p) {
    while (*p == ' ' || *p == '\t')
        ++p;
}

// Reads 1 to maxDigits digits.
bool ReadNumber(const char*& p, int maxDigits, int& value) {
    int n = 0;
    value = 0;
    while (*p >= '0' && *p <= '9' && n < maxDigits) {
        value = value * 10 + (*p - '0');
        ++p;
        ++n;
    }
    // A digit left over means the number is too long, so "123" with a limit of 2 fails instead of
    // being read as 12.
    return n > 0 && !(*p >= '0' && *p <= '9');
}

// Hours and minutes are required, and seconds default to 0. Only the shape is checked here:
// "25:00" passes and is left to SetDateTime to reject.
bool ReadTime(const char*& p, int& h, int& m, int& s) {
    s = 0;
    if (!ReadNumber(p, 2, h) || *p != ':')
        return false;
    ++p;
    if (!ReadNumber(p, 2, m))
        return false;
    if (*p == ':') {
        ++p;
        if (!ReadNumber(p, 2, s))
            return false;
    }
    return true;
}

}  // namespace

// ---- COleDateTimeSpan

COleDateTimeSpan::COleDateTimeSpan(double dblSpanSrc)
    : m_span(dblSpanSrc), m_status(std::isfinite(dblSpanSrc) ? valid : invalid) {}

COleDateTimeSpan::COleDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) : m_span(0), m_status(valid) {
    SetDateTimeSpan(lDays, nHours, nMins, nSecs);
}

void COleDateTimeSpan::SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) {
    // The parts may be negative or exceed their usual range: 1 day and 36 hours make 2.5.
    // Multiplying as double keeps large hour counts from overflowing int.
    m_span = lDays + ((double)nHours * 3600 + (double)nMins * 60 + nSecs) / kSecondsPerDay;
    m_status = valid;
}

// Rounds the whole span once for all the getters, since most times of day have no exact binary
// fraction and truncation could lose a second. An invalid span counts as 0.
long long COleDateTimeSpan::RoundedSeconds() const {
    if (m_status != valid || !std::isfinite(m_span))
        return 0;
    return std::llround(m_span * kSecondsPerDay);
}

// Division and remainder truncate toward zero, so the parts share the span's sign: -1.5 days gives
// -1 day and -12 hours.
LONG COleDateTimeSpan::GetDays() const { return (LONG)(RoundedSeconds() / kSecondsPerDay); }
int COleDateTimeSpan::GetHours() const { return (int)(RoundedSeconds() / 3600 % 24); }
int COleDateTimeSpan::GetMinutes() const { return (int)(RoundedSeconds() / 60 % 60); }
int COleDateTimeSpan::GetSeconds() const { return (int)(RoundedSeconds() % 60); }

CString COleDateTimeSpan::Format(LPCTSTR pFormat) const {
    if (m_status != valid)
        return CString();
    return AfxFormatSpan(pFormat, GetDays(), GetHours(), GetMinutes(), GetSeconds());
}

COleDateTimeSpan COleDateTimeSpan::operator+(const COleDateTimeSpan& s) const {
    COleDateTimeSpan r(m_span + s.m_span);
    // The constructor judges only the resulting number, so an invalid operand has to be carried
    // over separately.
    if (m_status != valid || s.m_status != valid)
        r.m_status = invalid;
    return r;
}

COleDateTimeSpan COleDateTimeSpan::operator-(const COleDateTimeSpan& s) const {
    COleDateTimeSpan r(m_span - s.m_span);
    if (m_status != valid || s.m_status != valid)
        r.m_status = invalid;
    return r;
}

COleDateTimeSpan COleDateTimeSpan::operator-() const {
    COleDateTimeSpan r(-m_span);
    r.m_status = m_status;
    return r;
}

// ---- COleDateTime

COleDateTime COleDateTime::GetCurrentTime() { return COleDateTime(::time(nullptr)); }

COleDateTime::COleDateTime(DATE dtSrc) : m_dt(dtSrc), m_status(InRange(dtSrc) ? valid : invalid) {}

COleDateTime::COleDateTime(time_t timeSrc) : COleDateTime() { *this = timeSrc; }

COleDateTime::COleDateTime(const SYSTEMTIME& systimeSrc) : COleDateTime() { *this = systimeSrc; }

COleDateTime::COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) : COleDateTime() {
    SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
}

COleDateTime& COleDateTime::operator=(DATE dtSrc) {
    m_dt = dtSrc;
    m_status = InRange(dtSrc) ? valid : invalid;
    return *this;
}

COleDateTime& COleDateTime::operator=(time_t timeSrc) {
    struct tm tm;
    if (localtime_r(&timeSrc, &tm) == nullptr) {
        m_dt = 0;
        m_status = invalid;
        return *this;
    }
    // The fields are local time; tm counts years from 1900 and months from 0.
    SetDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return *this;
}

COleDateTime& COleDateTime::operator=(const SYSTEMTIME& st) {
    // The weekday and milliseconds of the source are ignored.
    SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
    return *this;
}

// Returns 0 on success and 1 on failure, the reverse of a BOOL. Failure also resets the value to 0
// and marks it invalid.
int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) {
    // The month test must come before DaysInMonth, which uses the month as an array index.
    if (nYear < 100 || nYear > 9999 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > DaysInMonth(nYear, nMonth) ||
        nHour < 0 || nHour > 23 || nMin < 0 || nMin > 59 || nSec < 0 || nSec > 59) {
        m_dt = 0;
        m_status = invalid;
        return 1;
    }
    double days = (double)(DaysFromCivil(nYear, nMonth, nDay) - kEpochDays);
    double time = ((double)nHour * 3600 + nMin * 60 + nSec) / kSecondsPerDay;
    // The time is added away from zero: 1 January 1970 at 06:00 is 25569.25, while 28 December
    // 1899 at 18:00 is -2 - 0.75, or -2.75.
    m_dt = days >= 0 ? days + time : days - time;
    m_status = valid;
    return 0;
}

bool COleDateTime::Split(Parts& parts) const {
    if (m_status != valid || !InRange(m_dt))
        return false;
    double whole = std::trunc(m_dt);
    // The fraction's size is the time of day on both sides of the epoch, hence the absolute value.
    long long seconds = std::llround(std::fabs(m_dt - whole) * kSecondsPerDay);
    long long day = (long long)whole + kEpochDays;
    // Rounding can reach a full day: 0.999999 comes to 86400 seconds and must become 00:00:00 of
    // the next day.
    if (seconds >= kSecondsPerDay) {
        seconds -= kSecondsPerDay;
        ++day;
    }
    CivilFromDays(day, parts.year, parts.month, parts.day);
    // That carry can push the last second of 9999 into the year 10000.
    if (parts.year > 9999)
        return false;
    parts.hour = (int)(seconds / 3600);
    parts.minute = (int)(seconds / 60 % 60);
    parts.second = (int)(seconds % 60);
    long long dow = (day + 4) % 7;  // 1 January 1970 was a Thursday
    // The remainder is negative for earlier days: day -5 gives -1, which becomes 6, a Saturday.
    parts.dayOfWeek = (int)(dow < 0 ? dow + 7 : dow);
    parts.dayOfYear = (int)(day - DaysFromCivil(parts.year, 1, 1));
    return true;
}

// Each getter splits the value anew and returns the error constant when that fails.
#define OLEDT_FIELD(name, expr)                                   \
    int COleDateTime::name() const {                              \
        Parts p;                                                  \
        return Split(p) ? (expr) : AFX_OLE_DATETIME_ERROR;        \
    }

// Parts counts weekdays and days of the year from 0. The last two getters add one, so Sunday and 1
// January both give 1.
OLEDT_FIELD(GetYear, p.year)
OLEDT_FIELD(GetMonth, p.month)
OLEDT_FIELD(GetDay, p.day)
OLEDT_FIELD(GetHour, p.hour)
OLEDT_FIELD(GetMinute, p.minute)
OLEDT_FIELD(GetSecond, p.second)
OLEDT_FIELD(GetDayOfWeek, p.dayOfWeek + 1)
OLEDT_FIELD(GetDayOfYear, p.dayOfYear + 1)

BOOL COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const {
    Parts p;
    // On failure st is left untouched.
    if (!Split(p))
        return FALSE;
    st.wYear = (WORD)p.year;
    st.wMonth = (WORD)p.month;
    st.wDayOfWeek = (WORD)p.dayOfWeek;
    st.wDay = (WORD)p.day;
    st.wHour = (WORD)p.hour;
    st.wMinute = (WORD)p.minute;
    st.wSecond = (WORD)p.second;
    // Split has already rounded to whole seconds.
    st.wMilliseconds = 0;
    return TRUE;
}

double COleDateTime::Linear() const { return LinearFromDate(m_dt); }

COleDateTime COleDateTime::FromLinear(double linear) { return COleDateTime(DateFromLinear(linear)); }

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& s) const {
    if (m_status != valid || s.m_status != COleDateTimeSpan::valid) {
        COleDateTime r(m_dt);
        r.m_status = invalid;
        return r;
    }
    // Adding 12 hours to -1.25 works on -0.75 and gives -0.25, stored as -1.75: 18:00 on the same
    // day. Adding to the stored number would give -0.75, a day too late. A result out of range
    // comes back invalid.
    return FromLinear(Linear() + s.m_span);
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& s) const {
    if (m_status != valid || s.m_status != COleDateTimeSpan::valid) {
        COleDateTime r(m_dt);
        r.m_status = invalid;
        return r;
    }
    return FromLinear(Linear() - s.m_span);
}

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& d) const {
    COleDateTimeSpan r(Linear() - d.Linear());
    if (m_status != valid || d.m_status != valid)
        r.m_status = COleDateTimeSpan::invalid;
    return r;
}

// Accepts a year-month-day date, a time, or both separated by a blank or T. The locale argument is
// unused.
BOOL COleDateTime::ParseDateTime(LPCTSTR lpszDate, DWORD dwFlags, LCID) {
    // Set first, so that each early return leaves the object invalid.
    m_dt = 0;
    m_status = invalid;
    if (lpszDate == nullptr)
        return FALSE;
    const char* p = lpszDate;
    SkipBlanks(p);
    // These defaults are day zero, so a time alone becomes a pure fraction: "06:00" gives 0.25.
    int y = 1899, mo = 12, d = 30, h = 0, mi = 0, s = 0;
    const char* start = p;
    int first;
    if (!ReadNumber(p, 4, first))
        return FALSE;
    if (*p == '-') {
        y = first;
        // The year needs exactly four digits; "99-01-01" is refused.
        if (p - start != 4)
            return FALSE;
        ++p;
        if (!ReadNumber(p, 2, mo) || *p != '-')
            return FALSE;
        ++p;
        if (!ReadNumber(p, 2, d))
            return FALSE;
        if (*p == ' ' || *p == 'T') {
            const char* q = p + 1;
            SkipBlanks(q);
            // A separator with nothing after it is accepted and means midnight.
            if (*q != 0) {
                if (!ReadTime(q, h, mi, s))
                    return FALSE;
            }
            p = q;
        }
    } else {
        // The first number was an hour, not a year, so reading starts over.
        p = start;
        if (!ReadTime(p, h, mi, s))
            return FALSE;
    }
    SkipBlanks(p);
    if (*p != 0)
        return FALSE;
    // The flags act after parsing, so malformed text fails even in the part that would be dropped.
    if (dwFlags & VAR_DATEVALUEONLY)
        h = mi = s = 0;
    if (dwFlags & VAR_TIMEVALUEONLY) {
        y = 1899;
        mo = 12;
        d = 30;
    }
    return SetDateTime(y, mo, d, h, mi, s) == 0;
}

CString COleDateTime::Format(DWORD dwFlags, LCID) const {
    Parts p;
    if (!Split(p))
        return CString();
    bool epochDay = p.year == 1899 && p.month == 12 && p.day == 30;
    bool midnight = p.hour == 0 && p.minute == 0 && p.second == 0;
    // Day zero hides the date unless only the date is wanted, and midnight hides the time if the
    // date is shown. So 0.25 prints "06:00:00", 25569 prints "1970-01-01" and 0 prints "00:00:00".
    // With both flags set neither is true, and the last branch prints the time.
    bool showDate = !(dwFlags & VAR_TIMEVALUEONLY) && (!epochDay || (dwFlags & VAR_DATEVALUEONLY));
    bool showTime = !(dwFlags & VAR_DATEVALUEONLY) && (!midnight || !showDate);
    CString result;
    if (showDate && showTime)
        result.Format("%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
    else if (showDate)
        result.Format("%04d-%02d-%02d", p.year, p.month, p.day);
    else
        result.Format("%02d:%02d:%02d", p.hour, p.minute, p.second);
    return result;
}

CString COleDateTime::Format(LPCTSTR lpszFormat) const {
    Parts p;
    if (!Split(p))
        return CString();
    struct tm tm;
    std::memset(&tm, 0, sizeof tm);
    // Years and months go back to tm's own bases; weekday and day of the year already count from
    // 0.
    tm.tm_year = p.year - 1900;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    tm.tm_wday = p.dayOfWeek;
    tm.tm_yday = p.dayOfYear;
    tm.tm_isdst = 0;
    tm.tm_zone = "";
    return AfxFormatTm(tm, lpszFormat);
}
