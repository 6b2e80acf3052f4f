/*
 * Tells whether a position still advances: Check returns false once the same value has been seen
 * for longer than a limit, and any change restarts the wait. Reset and SetDuration make the next
 * Check a fresh start.
 */
#include "zkengine/ProgressWatchdog.h"

#include <cstdint>
#include <cstdlib>

#include "plat/kernel.h"

CProgressWatchdog::CProgressWatchdog()
{
    Reset();
}

void CProgressWatchdog::Reset()
{
    mFirst = true;
    mEnd = 0;
    mLastPosition = 0;
    mLastChange = 0;
}

void CProgressWatchdog::SetDuration(double seconds)
{
    mEnd = seconds;
    mFirst = true;
}

unsigned long CProgressWatchdog::Now() const
{
    return ::timeGetTime();
}

bool CProgressWatchdog::Check(double position)
{
    unsigned long now = Now();
    if (mFirst) {
        mLastPosition = position;
        mFirst = false;
        mLastChange = now;
        return true;
    }
    if (position == mLastPosition) {
        // The 32-bit clock wraps: its difference read as a signed number.
        int32_t difference = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(mLastChange));
        unsigned long elapsed = static_cast<unsigned long>(std::abs(static_cast<long long>(difference)));
        // With mEnd at 60, a position of 59.95 reaches 59.9 and gets kEndLimit, while 59.5 gets
        // kLimit.
        unsigned long limit = position >= mEnd - 0.1 ? kEndLimit : kLimit;
        return elapsed <= limit;
    }
    mLastPosition = position;
    mLastChange = now;
    return true;
}
