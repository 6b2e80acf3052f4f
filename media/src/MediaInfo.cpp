/*
 * Holds a container type, AVI at first, and tells listeners when it changes; CMediaFileNameMonitor
 * uses that notice to update a file's extension.
 */
#include "zkmedia/MediaInfo.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CMediaInfo)

CMediaInfo::CMediaInfo() : mSplitterType(kSplitterAvi) {}

CMediaInfo::CMediaInfo(const CMediaInfo& other) : CPersistObject(other), mSplitterType(other.mSplitterType) {}

CMediaInfo::~CMediaInfo() = default;

CMediaInfo& CMediaInfo::operator=(const CMediaInfo& other)
{
    CPersistObject::operator=(other);
    mSplitterType = other.mSplitterType;
    return *this;
}

bool CMediaInfo::IsInstanceOf(LONG type)
{
    return type == kType || CPersistObject::IsInstanceOf(type);
}

void CMediaInfo::SaveSelf(CPersistStorage& storage)
{
    CPersistObject::SaveSelf(storage);
    storage.Save(mSplitterType);
}

void CMediaInfo::LoadSelf(CPersistStorage& storage)
{
    CPersistObject::LoadSelf(storage);
    // Read straight into the field, so kSplitterTypeChanged is not sent from here and a monitor is
    // not prompted to update.
    storage.Load(mSplitterType);
}

ZKMEDIA_PROPERTY_SETTER(CMediaInfo, SplitterType, ESplitterType, kSplitterTypeChanged)
