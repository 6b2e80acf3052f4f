/*
 * Joins a container type and an output file into one object that is copied, saved and loaded as a
 * unit, container first.
 */
#include "MediaSaveSetting.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CMediaSaveSetting)

CMediaSaveSetting::CMediaSaveSetting() = default;

CMediaSaveSetting::CMediaSaveSetting(const CMediaSaveSetting& other)
    : CPersistObject(other), mMediaInfo(other.mMediaInfo), mOutputFile(other.mOutputFile)
{
}

CMediaSaveSetting::~CMediaSaveSetting() = default;

CMediaSaveSetting& CMediaSaveSetting::operator=(const CMediaSaveSetting& other)
{
    CPersistObject::operator=(other);
    mMediaInfo = other.mMediaInfo;
    // Both sides are CSaveFile, so this picks the assignment that keeps the same-directory and
    // replace choices, not the one from CPersistFile that resets them.
    mOutputFile = other.mOutputFile;
    return *this;
}

bool CMediaSaveSetting::IsInstanceOf(LONG type)
{
    return type == kType || CPersistObject::IsInstanceOf(type);
}

void CMediaSaveSetting::SaveSelf(CPersistStorage& storage)
{
    CPersistObject::SaveSelf(storage);
    mMediaInfo.Save(storage);
    mOutputFile.Save(storage);
}

void CMediaSaveSetting::LoadSelf(CPersistStorage& storage)
{
    CPersistObject::LoadSelf(storage);
    mMediaInfo.Load(storage);
    mOutputFile.Load(storage);
}
