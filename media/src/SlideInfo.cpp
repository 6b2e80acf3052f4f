/*
 * Describes one slide as image details plus the image file and the time it is shown; the record
 * keeps that same order, and a loaded duration is validated before it is stored.
 */
#include "zkmedia/SlideInfo.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CSlideInfo)

CSlideInfo::CSlideInfo() : mDuration(kDefaultDuration) {}

CSlideInfo::CSlideInfo(const CSlideInfo& other)
    : CImageInfo(other), mImageFile(other.mImageFile), mDuration(other.mDuration)
{
}

CSlideInfo::~CSlideInfo() = default;

CSlideInfo& CSlideInfo::operator=(const CSlideInfo& other)
{
    CImageInfo::operator=(other);
    mImageFile = other.mImageFile;
    mDuration = other.mDuration;
    return *this;
}

bool CSlideInfo::IsInstanceOf(LONG type)
{
    // Names its direct base by hand and then skips to CPersistObject, so a class put in between
    // would need its own test here.
    return type == kType || type == CImageInfo::kType || CPersistObject::IsInstanceOf(type);
}

// Clears the image details and the file but leaves the duration as it was.
void CSlideInfo::Clean()
{
    CImageInfo::Clean();
    mImageFile.Clean();
}

void CSlideInfo::SaveSelf(CPersistStorage& storage)
{
    CImageInfo::SaveSelf(storage);
    mImageFile.Save(storage);
    storage.Save(mDuration);
}

void CSlideInfo::LoadSelf(CPersistStorage& storage)
{
    CImageInfo::LoadSelf(storage);
    mImageFile.Load(storage);
    double duration = 0;
    storage.Load(duration);
    mDuration = ValidateDuration(duration);
}

ZKMEDIA_PROPERTY_SETTER(CSlideInfo, Duration, double, kDurationChanged)
