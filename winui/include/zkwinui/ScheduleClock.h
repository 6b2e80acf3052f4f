// CScheduleClock: announces a scheduled start (86653402) and stop
// (86653403) on two CTimers; 86653401 tells that the schedule changed.
// A time less than 25 seconds ahead fires at once; otherwise each tick
// measures the time left again and re-arms or fires.
//
// The current time comes from CTime::GetCurrentTime unless a program (a
// test) installs another source with SetNowFunction (null restores it).
#pragma once

#include "zkwinui/Timer.h"

#include "plat/afx.h"

class ZKWINUI_API CScheduleClock : public CBroadcaster, public CListener {
public:
    enum { kScheduleChanged = 86653401, kScheduledStart = 86653402, kScheduledStop = 86653403 };
    typedef CTime (*NowFunction)();

    CScheduleClock();
    CScheduleClock(const CScheduleClock&) = delete;
    CScheduleClock& operator=(const CScheduleClock&) = delete;
    ~CScheduleClock() override;

    void SetStartTime(CTime& time, bool on);
    void SetStopTime(CTime& time, bool on);
    bool StartTimerOn() const { return mStartOn; }
    bool StopTimerOn() const { return mStopOn; }
    CString GetText() const;

    void ProcessStartTimer();
    void ProcessStopTimer();
    void TriggerStart();
    void TriggerStop();

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;

    const CTimer& GetStartTimer() const { return mStartTimer; }
    const CTimer& GetStopTimer() const { return mStopTimer; }

    static void SetNowFunction(NowFunction now);

    // The longest delay one timer is armed with.
    static constexpr long long kMaxDelay = 2147483647;

private:
    // Arms timer for the time left until at; false when it is due now.
    static bool Arm(CTimer& timer, const CTime& at);

    bool mStartOn;
    bool mStopOn;
    CTime mStartTime;
    CTime mStopTime;
    CTimer mStartTimer;
    CTimer mStopTimer;
};
