/*
 * Keeps a time range in order: 0 <= start <= end, and end <= max unless max is 0, which sets no
 * limit. Each Validate method for an end of the range reads the other fields, so the order in
 * which they are set matters.
 */
#include "zkmedia/Duration.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CDuration)

CDuration::CDuration() : mMax(0), mStart(0), mEnd(0) {}

CDuration::CDuration(const CDuration& other)
    : CPersistObject(other), mMax(other.mMax), mStart(other.mStart), mEnd(other.mEnd)
{
}

CDuration::~CDuration() = default;

CDuration& CDuration::operator=(const CDuration& other)
{
    CPersistObject::operator=(other);
    mMax = other.mMax;
    mStart = other.mStart;
    mEnd = other.mEnd;
    return *this;
}

bool CDuration::IsInstanceOf(LONG type)
{
    return type == kType || CPersistObject::IsInstanceOf(type);
}

void CDuration::SaveSelf(CPersistStorage& storage)
{
    CPersistObject::SaveSelf(storage);
    storage.Save(mMax);
    storage.Save(mStart);
    storage.Save(mEnd);
}

void CDuration::LoadSelf(CPersistStorage& storage)
{
    CPersistObject::LoadSelf(storage);
    double max = 0;
    double start = 0;
    double end = 0;
    storage.Load(max);
    storage.Load(start);
    storage.Load(end);
    mMax = max > 0 ? max : 0;
    // Both ends restart from 0 so that old values cannot affect the checks, and the end goes first
    // because the start is checked against it. Stored max 10, start 3 and end 12 give end 10, then
    // start 3.
    mStart = 0;
    mEnd = 0;
    mEnd = ValidateEnd(end);
    mStart = ValidateStart(start);
}

double CDuration::ValidateMax(double value)
{
    return value > 0 ? value : mMax;
}

void CDuration::SideEffectMaxChanged()
{
    // The start goes first: with 40 to 90 and a new max of 30, it drops to 0 and the end can then
    // become 30. The other way round, 30 would be refused for lying before 40.
    SetStart(mStart);
    SetEnd(mEnd);
}

double CDuration::ValidateStart(double value)
{
    // Written so that a value that is not a number becomes 0.
    if (!(value >= 0))
        value = 0;
    if (mMax != 0 && value > mMax)
        value = 0;
    if (value > mEnd)
        return mStart <= mEnd ? mStart : 0;
    return value;
}

double CDuration::ValidateEnd(double value)
{
    if (mMax != 0 && value > mMax)
        value = mMax;
    if (value >= mStart)
        return value;
    // Refused (a value that is not a number too).
    return mEnd > mStart ? mEnd : mStart;
}

bool CDuration::SetDuration(double length)
{
    // A negative length puts the end before the start, so SetEnd keeps the old end.
    return SetEnd(mStart + length);
}

ZKMEDIA_PROPERTY_SETTER(CDuration, Max, double, kMaxChanged)
ZKMEDIA_PROPERTY_SETTER(CDuration, Start, double, kStartChanged)
ZKMEDIA_PROPERTY_SETTER(CDuration, End, double, kEndChanged)
