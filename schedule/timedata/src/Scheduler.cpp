/*
 * Keeps two on/off switches and two date-times and copies, saves and loads them as one persistent
 * object. A record holds the base part, both switches, then the start and stop times, and loading
 * has to read in that same order. The switch setters come from the shared macro, which notifies
 * only when the value differs.
 */
#include "zktimedata/Scheduler.h"

#include "Property.h"

ZKTIMEDATA_PERSIST_IMPLEMENT(CScheduler)

CScheduler::CScheduler() : mStartOn(false), mStopOn(false) {}

CScheduler::CScheduler(const CScheduler& other)
    : CPersistObject(other),
      mStartOn(other.mStartOn),
      mStartTime(other.mStartTime),
      mStopOn(other.mStopOn),
      mStopTime(other.mStopTime)
{
}

CScheduler::~CScheduler() = default;

CScheduler& CScheduler::operator=(const CScheduler& other)
{
    CPersistObject::operator=(other);
    mStartOn = other.mStartOn;
    mStartTime = other.mStartTime;
    mStopOn = other.mStopOn;
    mStopTime = other.mStopTime;
    return *this;
}

bool CScheduler::IsInstanceOf(LONG type)
{
    return type == kType || CPersistObject::IsInstanceOf(type);
}

void CScheduler::SaveSelf(CPersistStorage& storage)
{
    CPersistObject::SaveSelf(storage);
    storage.Save(mStartOn);
    storage.Save(mStopOn);
    mStartTime.Save(storage);
    mStopTime.Save(storage);
}

void CScheduler::LoadSelf(CPersistStorage& storage)
{
    CPersistObject::LoadSelf(storage);
    bool startOn = false;
    bool stopOn = false;
    storage.Load(startOn);
    storage.Load(stopOn);
    // Assigned directly rather than through the setters, so a load sends neither kStartOnChanged
    // nor kStopOnChanged.
    mStartOn = ValidateStartOn(startOn);
    mStopOn = ValidateStopOn(stopOn);
    mStartTime.Load(storage);
    mStopTime.Load(storage);
}

ZKTIMEDATA_PROPERTY_SETTER(CScheduler, StartOn, bool, kStartOnChanged)
ZKTIMEDATA_PROPERTY_SETTER(CScheduler, StopOn, bool, kStopOnChanged)
