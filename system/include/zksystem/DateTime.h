#pragma once

#include "zksystem/ZkSystemExport.h"

// A date and time held as a file time: 100-nanosecond intervals since
// 1 January 1601, UTC, as an unsigned 64-bit value of two 32-bit halves.
// Dates are in the proleptic Gregorian calendar, UTC.
class ZKSYSTEM_API CDateTime {
public:
    // The current time.
    CDateTime();
    CDateTime(LONGLONG time);
    CDateTime(const CDateTime& other);
    CDateTime& operator=(const CDateTime& other);
    virtual ~CDateTime();

    // Sets the time to the current system time.
    void Now();
    // Midnight (00:00:00.000 UTC) of the date; an invalid date (or one
    // before 1601) leaves the time unchanged.
    void SetDate(USHORT year, USHORT month, USHORT day);
    void GetDate(USHORT& year, USHORT& month, USHORT& day) const;
    USHORT GetYear() const;
    USHORT GetMonth() const;
    USHORT GetDay() const;
    LONGLONG GetTime() const;

    CDateTime operator+(const CDateTime& other) const;
    CDateTime operator-(const CDateTime& other) const;
    bool operator>(const CDateTime& other) const;
    bool operator<(const CDateTime& other) const;

private:
    ULONGLONG Value() const;
    void SetValue(ULONGLONG value);

    DWORD mLow;
    DWORD mHigh;
};
