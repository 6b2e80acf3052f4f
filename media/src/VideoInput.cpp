/*
 * Joins the audio side of an input with its video details, and adds the duration to the record
 * between the two.
 */
#include "zkmedia/VideoInput.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CVideoInput)

CVideoInput::CVideoInput() = default;

CVideoInput::CVideoInput(const CVideoInput& other) : CAudioInput(other), mVideoInfo(other.mVideoInfo) {}

CVideoInput::~CVideoInput() = default;

CVideoInput& CVideoInput::operator=(const CVideoInput& other)
{
    CAudioInput::operator=(other);
    mVideoInfo = other.mVideoInfo;
    return *this;
}

bool CVideoInput::IsInstanceOf(LONG type)
{
    return type == kType || type == CAudioInput::kType || type == CMediaInfo::kType ||
           CPersistObject::IsInstanceOf(type);
}

void CVideoInput::Clean()
{
    CAudioInput::Clean();
    mVideoInfo.Clean();
}

void CVideoInput::SaveSelf(CPersistStorage& storage)
{
    CAudioInput::SaveSelf(storage);
    // The duration is an inherited member, yet it is written here, after the base part; LoadSelf
    // has to read it at the same point.
    storage.Save(mDuration);
    mVideoInfo.Save(storage);
}

void CVideoInput::LoadSelf(CPersistStorage& storage)
{
    CAudioInput::LoadSelf(storage);
    double duration = 0;
    storage.Load(duration);
    // The stored number is validated before it replaces the member.
    mDuration = ValidateDuration(duration);
    mVideoInfo.Load(storage);
}

ZKMEDIA_PROPERTY_SETTER(CVideoInput, Duration, double, kDurationChanged)
