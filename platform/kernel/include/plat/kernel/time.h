// Clocks, system and local time, and the conversions between SYSTEMTIME
// and FILETIME. Local time follows the TZ rules of the C library.
#pragma once

#include "plat/kernel/error.h"
#include "plat/kernel/export.h"
#include "plat/kernel/types.h"

extern "C" {

// Milliseconds of the monotonic clock; wraps after 49.7 days.
PLATKERNEL_API DWORD GetTickCount();
PLATKERNEL_API ULONGLONG GetTickCount64();
// The multimedia system time in milliseconds; the same clock as GetTickCount.
PLATKERNEL_API DWORD timeGetTime();
// The monotonic clock in nanoseconds: the frequency is 1 000 000 000.
PLATKERNEL_API BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
PLATKERNEL_API BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);

PLATKERNEL_API void GetSystemTime(LPSYSTEMTIME lpSystemTime);
PLATKERNEL_API void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
PLATKERNEL_API void GetLocalTime(LPSYSTEMTIME lpSystemTime);
// Fails (ERROR_INVALID_PARAMETER) for a date or time out of range: years
// 1601 to 30827, real days of the month, 24 hours, 60 minutes and seconds,
// 1000 milliseconds. The day of the week is not read.
PLATKERNEL_API BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
// Fills the day of the week too; fails for a time of 2^63 or more.
PLATKERNEL_API BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
PLATKERNEL_API BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
PLATKERNEL_API BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);
PLATKERNEL_API LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2);
}
