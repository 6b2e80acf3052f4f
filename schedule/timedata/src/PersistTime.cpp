/*
 * Holds a time of day and checks each part by itself. A refused part falls back on the stored one,
 * so the validators depend on the members still holding their old values when called.
 * CPersistDateTime and CPersistDuration build on this saving and loading.
 */
#include "zktimedata/PersistTime.h"

#include "Property.h"

ZKTIMEDATA_PERSIST_IMPLEMENT(CPersistTime)

CPersistTime::CPersistTime() : mHour(0), mMinute(0), mSecond(0) {}

CPersistTime::CPersistTime(const CPersistTime& other)
    : CPersistObject(other), mHour(other.mHour), mMinute(other.mMinute), mSecond(other.mSecond)
{
}

CPersistTime::~CPersistTime() = default;

CPersistTime& CPersistTime::operator=(const CPersistTime& other)
{
    CPersistObject::operator=(other);
    mHour = other.mHour;
    mMinute = other.mMinute;
    mSecond = other.mSecond;
    return *this;
}

bool CPersistTime::IsInstanceOf(LONG type)
{
    return type == kType || CPersistObject::IsInstanceOf(type);
}

void CPersistTime::Clean()
{
    CPersistObject::Clean();
    mHour = 0;
    mMinute = 0;
    mSecond = 0;
}

void CPersistTime::SaveSelf(CPersistStorage& storage)
{
    CPersistObject::SaveSelf(storage);
    storage.Save(mHour);
    storage.Save(mMinute);
    storage.Save(mSecond);
}

void CPersistTime::LoadSelf(CPersistStorage& storage)
{
    CPersistObject::LoadSelf(storage);
    // Loaded into locals, because the validators need the old members to fall back on.
    USHORT hour = 0;
    UCHAR minute = 0;
    UCHAR second = 0;
    storage.Load(hour);
    storage.Load(minute);
    storage.Load(second);
    // Every stored version holds the same fields. A value out of range
    // keeps the one held before.
    mHour = ValidateHour(hour);
    mMinute = ValidateMinute(minute);
    mSecond = ValidateSecond(second);
}

USHORT CPersistTime::ValidateHour(USHORT value)
{
    // The value is unsigned, so the upper limit is enough. With 9 stored, 24 answers 9.
    // CPersistDuration overrides this to let larger hours through.
    return value < 24 ? value : mHour;
}

UCHAR CPersistTime::ValidateMinute(UCHAR value)
{
    return value < 60 ? value : mMinute;
}

UCHAR CPersistTime::ValidateSecond(UCHAR value)
{
    return value < 60 ? value : mSecond;
}

ZKTIMEDATA_PROPERTY_SETTER(CPersistTime, Hour, USHORT, kHourChanged)
ZKTIMEDATA_PROPERTY_SETTER(CPersistTime, Minute, UCHAR, kMinuteChanged)
ZKTIMEDATA_PROPERTY_SETTER(CPersistTime, Second, UCHAR, kSecondChanged)
