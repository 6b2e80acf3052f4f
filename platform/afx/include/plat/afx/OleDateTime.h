// COleDateTime: a date and time as days since 30 December 1899 (a DATE);
// COleDateTimeSpan: a signed number of days.
//
// The integer part of a DATE counts days, the fraction is the time of day;
// before the epoch the fraction still runs forward (-1.25 is 29 December
// 1899, 06:00). Dates run from 1 January 100 to 31 December 9999; anything
// else, and every failed set or parse, gives the status invalid, whose
// components are -1 and whose texts are empty. Components round to the
// nearest second.
//
// Format() writes one fixed form on every machine: "2026-12-21 19:25:32";
// only the time when the date is 30 December 1899, only the date when the
// time is midnight, or as VAR_DATEVALUEONLY / VAR_TIMEVALUEONLY ask.
// ParseDateTime reads the same forms ("YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS]"
// with a space or 'T', "HH:MM[:SS]"), with surrounding blanks. The locale
// argument is accepted and ignored. Format(LPCTSTR) takes strftime's codes
// in the C locale.
#pragma once

#include <ctime>

#include "plat/afx/String.h"

#ifndef VAR_TIMEVALUEONLY
#define VAR_TIMEVALUEONLY ((DWORD)0x00000001)
#endif
#ifndef VAR_DATEVALUEONLY
#define VAR_DATEVALUEONLY ((DWORD)0x00000002)
#endif
#ifndef LANG_USER_DEFAULT
#define LANG_USER_DEFAULT ((LCID)0x0400)
#endif
#define AFX_OLE_DATETIME_ERROR (-1)

typedef double DATE;

class PLATAFX_API COleDateTimeSpan {
public:
    enum DateTimeSpanStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTimeSpan() : m_span(0), m_status(valid) {}
    COleDateTimeSpan(double dblSpanSrc);
    COleDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs);

    void SetStatus(DateTimeSpanStatus status) { m_status = status; }
    DateTimeSpanStatus GetStatus() const { return m_status; }
    void SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs);

    double GetTotalDays() const { return m_span; }
    double GetTotalHours() const { return m_span * 24; }
    double GetTotalMinutes() const { return m_span * 24 * 60; }
    double GetTotalSeconds() const { return m_span * 24 * 60 * 60; }
    // Whole parts after rounding to the nearest second; negative for a
    // negative span.
    LONG GetDays() const;
    int GetHours() const;
    int GetMinutes() const;
    int GetSeconds() const;

    operator double() const { return m_span; }

    // %D days, %H, %M, %S two-digit parts, %% a percent sign; "" when invalid.
    CString Format(LPCTSTR pFormat) const;

    COleDateTimeSpan operator+(const COleDateTimeSpan& s) const;
    COleDateTimeSpan operator-(const COleDateTimeSpan& s) const;
    COleDateTimeSpan& operator+=(const COleDateTimeSpan& s) { return *this = *this + s; }
    COleDateTimeSpan& operator-=(const COleDateTimeSpan& s) { return *this = *this - s; }
    COleDateTimeSpan operator-() const;
    bool operator==(const COleDateTimeSpan& s) const { return m_status == s.m_status && m_span == s.m_span; }
    bool operator!=(const COleDateTimeSpan& s) const { return !(*this == s); }
    bool operator<(const COleDateTimeSpan& s) const { return m_span < s.m_span; }
    bool operator>(const COleDateTimeSpan& s) const { return m_span > s.m_span; }
    bool operator<=(const COleDateTimeSpan& s) const { return m_span <= s.m_span; }
    bool operator>=(const COleDateTimeSpan& s) const { return m_span >= s.m_span; }

    double m_span;
    DateTimeSpanStatus m_status;

private:
    long long RoundedSeconds() const;
};

class PLATAFX_API COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    // The current local date and time.
    static COleDateTime PASCAL GetCurrentTime();

    COleDateTime() : m_dt(0), m_status(valid) {}
    COleDateTime(DATE dtSrc);
    // Local time of a calendar time.
    COleDateTime(time_t timeSrc);
    COleDateTime(const SYSTEMTIME& systimeSrc);
    COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);

    COleDateTime& operator=(DATE dtSrc);
    COleDateTime& operator=(time_t timeSrc);
    COleDateTime& operator=(const SYSTEMTIME& systimeSrc);

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }
    operator DATE() const { return m_dt; }
    BOOL GetAsSystemTime(SYSTEMTIME& sysTime) const;

    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    // 1 = Sunday ... 7 = Saturday.
    int GetDayOfWeek() const;
    // 1 = 1 January.
    int GetDayOfYear() const;

    // Each returns 0 on success and 1 (status invalid) for a field out of
    // range; SetTime keeps the date 30 December 1899.
    int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
    int SetDate(int nYear, int nMonth, int nDay) { return SetDateTime(nYear, nMonth, nDay, 0, 0, 0); }
    int SetTime(int nHour, int nMin, int nSec) { return SetDateTime(1899, 12, 30, nHour, nMin, nSec); }

    BOOL ParseDateTime(LPCTSTR lpszDate, DWORD dwFlags = 0, LCID lcid = LANG_USER_DEFAULT);
    CString Format(DWORD dwFlags = 0, LCID lcid = LANG_USER_DEFAULT) const;
    CString Format(LPCTSTR lpszFormat) const;

    bool operator==(const COleDateTime& d) const { return m_status == d.m_status && Linear() == d.Linear(); }
    bool operator!=(const COleDateTime& d) const { return !(*this == d); }
    bool operator<(const COleDateTime& d) const { return Linear() < d.Linear(); }
    bool operator>(const COleDateTime& d) const { return Linear() > d.Linear(); }
    bool operator<=(const COleDateTime& d) const { return Linear() <= d.Linear(); }
    bool operator>=(const COleDateTime& d) const { return Linear() >= d.Linear(); }

    COleDateTime operator+(const COleDateTimeSpan& s) const;
    COleDateTime operator-(const COleDateTimeSpan& s) const;
    COleDateTime& operator+=(const COleDateTimeSpan& s) { return *this = *this + s; }
    COleDateTime& operator-=(const COleDateTimeSpan& s) { return *this = *this - s; }
    COleDateTimeSpan operator-(const COleDateTime& d) const;

    DATE m_dt;
    DateTimeStatus m_status;

private:
    struct Parts {
        int year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
    };
    bool Split(Parts& parts) const;
    // Days on a line that runs forward through the epoch.
    double Linear() const;
    static COleDateTime FromLinear(double linear);
};
