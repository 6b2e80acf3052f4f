/*
 * Holds a picture's width, height and aspect ratio, and fills in the ratio from the size while it
 * is still 0. A size setter stores and notifies first, then its side effect calls AspectFromSize.
 * Ratios derived this way or loaded go through SnapAspectRatio.
 */
#include "zkmedia/ImageInfo.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CImageInfo)

CImageInfo::CImageInfo() : mWidth(0), mHeight(0), mAspectRatio(0) {}

CImageInfo::CImageInfo(const CImageInfo& other)
    : CPersistObject(other), mWidth(other.mWidth), mHeight(other.mHeight), mAspectRatio(other.mAspectRatio)
{
}

CImageInfo::~CImageInfo() = default;

CImageInfo& CImageInfo::operator=(const CImageInfo& other)
{
    CPersistObject::operator=(other);
    mWidth = other.mWidth;
    mHeight = other.mHeight;
    mAspectRatio = other.mAspectRatio;
    return *this;
}

bool CImageInfo::IsInstanceOf(LONG type)
{
    return type == kType || CPersistObject::IsInstanceOf(type);
}

void CImageInfo::SaveSelf(CPersistStorage& storage)
{
    CPersistObject::SaveSelf(storage);
    storage.Save(mWidth);
    storage.Save(mHeight);
    storage.Save(mAspectRatio);
}

void CImageInfo::LoadSelf(CPersistStorage& storage)
{
    CPersistObject::LoadSelf(storage);
    USHORT width = 0;
    USHORT height = 0;
    storage.Load(width);
    storage.Load(height);
    storage.Load(mAspectRatio);
    mWidth = ValidateWidth(width);
    mHeight = ValidateHeight(height);
    // Setting the field to itself applies the snap to the loaded ratio: 1.3333 becomes exactly 4/3
    // and is notified, while an exact value causes no notice.
    SetAspectRatio(mAspectRatio);
}

double CImageInfo::ValidateAspectRatio(double value)
{
    return zkmedia::SnapAspectRatio(value);
}

void CImageInfo::AspectFromSize()
{
    // A ratio already set wins: 640 by 480 gives 4/3, and a later width of 1280 leaves it alone.
    // The zero tests also prevent a division by 0.
    if (mWidth != 0 && mHeight != 0 && mAspectRatio == 0)
        SetAspectRatio(static_cast<double>(mWidth) / static_cast<double>(mHeight));
}

void CImageInfo::SideEffectWidthChanged()
{
    AspectFromSize();
}

void CImageInfo::SideEffectHeightChanged()
{
    AspectFromSize();
}

ZKMEDIA_PROPERTY_SETTER(CImageInfo, Width, USHORT, kWidthChanged)
ZKMEDIA_PROPERTY_SETTER(CImageInfo, Height, USHORT, kHeightChanged)
ZKMEDIA_PROPERTY_SETTER(CImageInfo, AspectRatio, double, kAspectRatioChanged)
