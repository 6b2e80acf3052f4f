/*
 * Holds a time range plus a flag that ties its end to the slice after it; the record is the base
 * duration followed by the flag, so saving and loading must keep that order.
 */
#include "zkmedia/SliceDuration.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CSliceDuration)

CSliceDuration::CSliceDuration() : mLinkNext(true) {}

CSliceDuration::CSliceDuration(const CSliceDuration& other) : CDuration(other), mLinkNext(other.mLinkNext) {}

CSliceDuration::~CSliceDuration() = default;

CSliceDuration& CSliceDuration::operator=(const CSliceDuration& other)
{
    CDuration::operator=(other);
    mLinkNext = other.mLinkNext;
    return *this;
}

bool CSliceDuration::IsInstanceOf(LONG type)
{
    return type == kType || type == CDuration::kType || CPersistObject::IsInstanceOf(type);
}

void CSliceDuration::SaveSelf(CPersistStorage& storage)
{
    CDuration::SaveSelf(storage);
    storage.Save(mLinkNext);
}

void CSliceDuration::LoadSelf(CPersistStorage& storage)
{
    CDuration::LoadSelf(storage);
    // Read into a local so that the member takes nothing but what ValidateLinkNext returns.
    bool linkNext = false;
    storage.Load(linkNext);
    mLinkNext = ValidateLinkNext(linkNext);
}

ZKMEDIA_PROPERTY_SETTER(CSliceDuration, LinkNext, bool, kLinkNextChanged)
