/*
 * Turns stored times and spans into text and calendar fields. CTime keeps a time_t in m_time; the
 * field getters, GetAsSystemTime and Format convert it to local time through GetLocalTm, and
 * FormatGmt uses GetGmtTm instead. Both formatters of CTime end in AfxFormatTm, while CTimeSpan
 * has its own small format language in AfxFormatSpan. A time that cannot be converted shows up as
 * null, FALSE, -1 or an empty string, depending on the method.
 */
#include "plat/afx/Time.h"

#include <cstdio>
#include <cstring>
#include <locale.h>
#include <time.h>

namespace {

locale_t CLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return loc;
}

}  // namespace

CString AfxFormatTm(const struct tm& tm, LPCTSTR pFormat) {
    CString result;
    if (pFormat == nullptr || pFormat[0] == 0)
        return result;
    locale_t c = CLocale();
    // strftime returns 0 both for "too small" and for an empty result; stop
    // growing at a size no sensible format reaches.
    for (size_t size = 256; size <= 65536; size *= 4) {
        char* buffer = result.GetBuffer((int)size);
        if (buffer == nullptr)
            return CString();
        // GetBuffer(size) provides size + 1 bytes, so the terminator fits. Without a C locale the
        // current one is used.
        size_t n = c ? strftime_l(buffer, size + 1, pFormat, &tm, c) : strftime(buffer, size + 1, pFormat, &tm);
        if (n > 0) {
            result.ReleaseBuffer((int)n);
            return result;
        }
        // After a 0 the buffer contents are undefined, so the length goes back to 0 before the
        // next, four times larger try.
        result.ReleaseBuffer(0);
    }
    return result;
}

// Knows %D, %H, %M, %S and %%. With 2 days, 3 hours and 5 minutes, "%D d %H:%M" gives "2 d 03:05".
// Days are not padded.
CString AfxFormatSpan(LPCTSTR pFormat, long long days, int hours, int minutes, int seconds) {
    CString result;
    if (pFormat == nullptr)
        return result;
    char part[32];
    for (const char* p = pFormat; *p; ++p) {
        // A lone percent sign at the end is copied as it is.
        if (*p != '%' || p[1] == 0) {
            result += *p;
            continue;
        }
        ++p;
        part[0] = 0;
        switch (*p) {
        case 'D':
            std::snprintf(part, sizeof part, "%lld", days);
            break;
        case 'H':
            std::snprintf(part, sizeof part, "%02d", hours);
            break;
        case 'M':
            std::snprintf(part, sizeof part, "%02d", minutes);
            break;
        case 'S':
            std::snprintf(part, sizeof part, "%02d", seconds);
            break;
        case '%':
            result += '%';
            continue;
        default:
            // An unknown directive is kept word for word; the continue belongs to the for loop and
            // skips the append of part.
            result += '%';
            result += *p;
            continue;
        }
        result += part;
    }
    return result;
}

CString CTimeSpan::Format(LPCTSTR pFormat) const {
    return AfxFormatSpan(pFormat, GetDays(), GetHours(), GetMinutes(), GetSeconds());
}

CTime CTime::GetCurrentTime() { return CTime(::time(nullptr)); }

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST) {
    struct tm tm;
    std::memset(&tm, 0, sizeof tm);
    // struct tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
    tm.tm_year = nYear - 1900;
    tm.tm_mon = nMonth - 1;
    tm.tm_mday = nDay;
    tm.tm_hour = nHour;
    tm.tm_min = nMin;
    tm.tm_sec = nSec;
    // A negative nDST lets mktime decide whether daylight saving applies.
    tm.tm_isdst = nDST < 0 ? -1 : (nDST > 0 ? 1 : 0);
    // Reads the fields as local time and normalises them, so 32 January becomes 1 February. On
    // failure m_time is -1.
    m_time = mktime(&tm);
}

CTime::CTime(const SYSTEMTIME& sysTime, int nDST)
    : CTime(sysTime.wYear, sysTime.wMonth, sysTime.wDay, sysTime.wHour, sysTime.wMinute, sysTime.wSecond, nDST) {}

struct tm* CTime::GetLocalTm(struct tm* ptm) const {
    // Used when ptm is null: one per thread, overwritten by that thread's next such call.
    thread_local struct tm scratch;
    struct tm* out = ptm ? ptm : &scratch;
    time_t t = m_time;
    return localtime_r(&t, out);
}

struct tm* CTime::GetGmtTm(struct tm* ptm) const {
    thread_local struct tm scratch;
    struct tm* out = ptm ? ptm : &scratch;
    time_t t = m_time;
    return gmtime_r(&t, out);
}

BOOL CTime::GetAsSystemTime(SYSTEMTIME& timeDest) const {
    struct tm tm;
    // Years outside 1601 to 30827 are refused before timeDest is touched.
    if (!GetLocalTm(&tm) || tm.tm_year + 1900 < 1601 || tm.tm_year + 1900 > 30827)
        return FALSE;
    timeDest.wYear = (WORD)(tm.tm_year + 1900);
    timeDest.wMonth = (WORD)(tm.tm_mon + 1);
    timeDest.wDayOfWeek = (WORD)tm.tm_wday;
    timeDest.wDay = (WORD)tm.tm_mday;
    timeDest.wHour = (WORD)tm.tm_hour;
    timeDest.wMinute = (WORD)tm.tm_min;
    timeDest.wSecond = (WORD)tm.tm_sec;
    timeDest.wMilliseconds = 0;
    return TRUE;
}

// Each getter converts m_time anew and gives -1 on failure. The day of the week runs from 1 for
// Sunday to 7.
#define CTIME_FIELD(name, expr)          \
    int CTime::name() const {            \
        struct tm tm;                    \
        return GetLocalTm(&tm) ? (expr) : -1; \
    }

CTIME_FIELD(GetYear, tm.tm_year + 1900)
CTIME_FIELD(GetMonth, tm.tm_mon + 1)
CTIME_FIELD(GetDay, tm.tm_mday)
CTIME_FIELD(GetHour, tm.tm_hour)
CTIME_FIELD(GetMinute, tm.tm_min)
CTIME_FIELD(GetSecond, tm.tm_sec)
CTIME_FIELD(GetDayOfWeek, tm.tm_wday + 1)

CString CTime::Format(LPCTSTR pFormat) const {
    struct tm tm;
    if (!GetLocalTm(&tm))
        return CString();
    return AfxFormatTm(tm, pFormat);
}

CString CTime::FormatGmt(LPCTSTR pFormat) const {
    struct tm tm;
    if (!GetGmtTm(&tm))
        return CString();
    return AfxFormatTm(tm, pFormat);
}
