/*
 * Holds a start time and a stop time, each with its own timer, and broadcasts when one of them is
 * due. Setting a time runs its Process method, which either arms the timer or triggers at once. A
 * fired timer comes back through ListenToMessage into the same Process method, so a long wait is
 * made of several shorter ones.
 */
#include "zkwinui/ScheduleClock.h"

namespace {

// Null means the system clock.
CScheduleClock::NowFunction gNow = nullptr;

CTime Now()
{
    return gNow ? gNow() : CTime::GetCurrentTime();
}

} // namespace

void CScheduleClock::SetNowFunction(NowFunction now)
{
    gNow = now;
}

CScheduleClock::CScheduleClock() : mStartOn(false), mStopOn(false)
{
    mStartTimer.AddListener(this);
    mStopTimer.AddListener(this);
}

CScheduleClock::~CScheduleClock()
{
    mStartTimer.RemoveListener(this);
    mStopTimer.RemoveListener(this);
}

void CScheduleClock::SetStartTime(CTime& time, bool on)
{
    if (on == mStartOn && time == mStartTime)
        return;
    mStartOn = on;
    mStartTime = time;
    // If the time is already due, kScheduledStart goes out from here, before kScheduleChanged.
    ProcessStartTimer();
    Broadcast(kScheduleChanged, this, nullptr);
}

void CScheduleClock::SetStopTime(CTime& time, bool on)
{
    if (on == mStopOn && time == mStopTime)
        return;
    mStopOn = on;
    mStopTime = time;
    ProcessStopTimer();
    Broadcast(kScheduleChanged, this, nullptr);
}

bool CScheduleClock::Arm(CTimer& timer, const CTime& at)
{
    long long now = static_cast<long long>(Now().GetTime());
    long long when = static_cast<long long>(at.GetTime());
    // False tells the caller to trigger now: a time in the past or less than 25 seconds ahead gets
    // no timer. One 60 seconds ahead gives 60000 ms, unless kMaxDelay cuts it.
    if (when < now + 25)
        return false;
    long long delay = (when - now) * 1000;
    if (delay > kMaxDelay)
        delay = kMaxDelay;
    timer.Activate(static_cast<unsigned long>(delay));
    return true;
}

void CScheduleClock::ProcessStartTimer()
{
    mStartTimer.Deactivate();
    if (!mStartOn)
        return;
    if (!Arm(mStartTimer, mStartTime))
        TriggerStart();
}

void CScheduleClock::ProcessStopTimer()
{
    mStopTimer.Deactivate();
    if (!mStopOn)
        return;
    if (!Arm(mStopTimer, mStopTime))
        TriggerStop();
}

void CScheduleClock::TriggerStart()
{
    mStartTimer.Deactivate();
    // Switched off before the broadcast, so a listener that calls GetText no longer sees this
    // start time.
    mStartOn = false;
    Broadcast(kScheduledStart, this, nullptr);
}

void CScheduleClock::TriggerStop()
{
    mStopTimer.Deactivate();
    mStopOn = false;
    Broadcast(kScheduledStop, this, nullptr);
}

bool CScheduleClock::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    if (message == CTimer::kTimerFired) {
        if (p1 == &mStartTimer)
            ProcessStartTimer();
        else if (p1 == &mStopTimer)
            ProcessStopTimer();
        return true;
    }
    return CListener::ListenToMessage(message, p1, p2);
}

CString CScheduleClock::GetText() const
{
    // The start time wins when both are on.
    if (mStartOn)
        return mStartTime.Format("Start recording at: %c");
    if (mStopOn)
        return mStopTime.Format("Stop recording at: %c");
    return CString();
}
