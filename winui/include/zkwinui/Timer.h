// CTimer: a window timer on the calling thread's main window whose ticks
// are broadcast (40002000, the timer as sender) on that thread. Ids start
// at 200; an activation takes one above the highest id in use, and the id
// SetTimer answered is the one killed. A timer is never copied.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "zkbase/Broadcaster.h"
#include "zkbase/PointerList.h"

class ZKWINUI_API CTimer : public CBroadcaster {
public:
    enum { kTimerFired = 40002000 };

    CTimer();
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;
    ~CTimer() override;

    // False when the calling thread has no main window. Activating an
    // active timer restarts it with the new interval.
    bool Activate(unsigned long milliseconds);
    void Deactivate();
    bool IsActive() const { return mTimerHandle != 0; }

    unsigned long GetTimerId() const { return mTimerId; }
    static unsigned long GetFreeTimerId();
    void OnTimer();

    static CPointerList sTimerList;

private:
    unsigned int mTimerHandle;
    unsigned long mTimerId;
};
