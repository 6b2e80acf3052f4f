/*
 * Stores a length of time in the fields and record format of CPersistTime. Only the hour check
 * differs, and IsInstanceOf answers to both types.
 */
#include "zktimedata/PersistDuration.h"

#include "Property.h"

ZKTIMEDATA_PERSIST_IMPLEMENT(CPersistDuration)

CPersistDuration::CPersistDuration() = default;

CPersistDuration::CPersistDuration(const CPersistDuration& other) = default;

CPersistDuration::~CPersistDuration() = default;

CPersistDuration& CPersistDuration::operator=(const CPersistDuration& other)
{
    CPersistTime::operator=(other);
    return *this;
}

bool CPersistDuration::IsInstanceOf(LONG type)
{
    return type == kType || type == CPersistTime::kType || CPersistObject::IsInstanceOf(type);
}
