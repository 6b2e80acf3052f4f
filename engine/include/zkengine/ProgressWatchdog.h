// CProgressWatchdog: tells a converter that its output position has not
// moved for too long: 30 s when the position is within 0.1 s of the end,
// 120 s elsewhere. The clock is timeGetTime, read through Now() so a test
// can move it.
#pragma once

#include "zkbase/Broadcaster.h"
#include "zkengine/ZkEngineExport.h"

class ZKENGINE_API CProgressWatchdog : public CListener {
public:
    enum : unsigned long { kEndLimit = 30000, kLimit = 120000 };

    CProgressWatchdog();

    void Reset();
    void SetDuration(double seconds);
    // False when the conversion has stalled.
    bool Check(double position);

protected:
    virtual unsigned long Now() const;

private:
    double mEnd;
    double mLastPosition;
    bool mFirst;
    unsigned long mLastChange;
};
