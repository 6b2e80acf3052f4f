/*
 * Adds a video type, a frame rate and an original aspect ratio to the image details. The original
 * ratio also feeds the ratio of the base class, so the two move together when it changes, but not
 * the other way round here.
 */
#include "zkmedia/VideoInfo.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CVideoInfo)

CVideoInfo::CVideoInfo() : mVideoType(kVideoTypeNotSet), mFrameRate(0), mOriginalAspectRatio(0) {}

CVideoInfo::CVideoInfo(const CVideoInfo& other)
    : CImageInfo(other),
      mVideoType(other.mVideoType),
      mFrameRate(other.mFrameRate),
      mOriginalAspectRatio(other.mOriginalAspectRatio)
{
}

CVideoInfo::~CVideoInfo() = default;

CVideoInfo& CVideoInfo::operator=(const CVideoInfo& other)
{
    CImageInfo::operator=(other);
    mVideoType = other.mVideoType;
    mFrameRate = other.mFrameRate;
    mOriginalAspectRatio = other.mOriginalAspectRatio;
    return *this;
}

bool CVideoInfo::IsInstanceOf(LONG type)
{
    return type == kType || type == CImageInfo::kType || CPersistObject::IsInstanceOf(type);
}

void CVideoInfo::SaveSelf(CPersistStorage& storage)
{
    CImageInfo::SaveSelf(storage);
    storage.Save(mVideoType);
    storage.Save(mFrameRate);
    storage.Save(mOriginalAspectRatio);
}

void CVideoInfo::LoadSelf(CPersistStorage& storage)
{
    CImageInfo::LoadSelf(storage);
    // The frame rate waits in a local until it is validated. The reads must follow the order of
    // SaveSelf: type, rate, ratio.
    double frameRate = 0;
    storage.Load(mVideoType);
    storage.Load(frameRate);
    // The original ratio is kept as stored, without the snap.
    storage.Load(mOriginalAspectRatio);
    mFrameRate = ValidateFrameRate(frameRate);
}

double CVideoInfo::ValidateFrameRate(double value)
{
    // Negative rates become 0, the value a new object starts with; so does NaN, because it fails
    // the comparison.
    return value > 0 ? value : 0;
}

double CVideoInfo::ValidateOriginalAspectRatio(double value)
{
    return zkmedia::SnapAspectRatio(value);
}

// Passes the new original ratio to the base class, replacing a ratio that was set there
// separately.
void CVideoInfo::SideEffectOriginalAspectRatioChanged()
{
    SetAspectRatio(mOriginalAspectRatio);
}

ZKMEDIA_PROPERTY_SETTER(CVideoInfo, VideoType, EVideoType, kVideoTypeChanged)
ZKMEDIA_PROPERTY_SETTER(CVideoInfo, FrameRate, double, kFrameRateChanged)
ZKMEDIA_PROPERTY_SETTER(CVideoInfo, OriginalAspectRatio, double, kOriginalAspectRatioChanged)
