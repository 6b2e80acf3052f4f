/*
 * Adds an audio format and a duration to the media information, and stores the duration ahead of
 * the nested format record.
 */
#include "zkmedia/AudioInput.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CAudioInput)

CAudioInput::CAudioInput() : mDuration(0) {}

CAudioInput::CAudioInput(const CAudioInput& other)
    : CMediaInfo(other), mAudioInfo(other.mAudioInfo), mDuration(other.mDuration)
{
}

CAudioInput::~CAudioInput() = default;

CAudioInput& CAudioInput::operator=(const CAudioInput& other)
{
    CMediaInfo::operator=(other);
    mAudioInfo = other.mAudioInfo;
    mDuration = other.mDuration;
    return *this;
}

bool CAudioInput::IsInstanceOf(LONG type)
{
    // Names CMediaInfo itself and then jumps to CPersistObject, so a new class between them has to
    // be added to this test.
    return type == kType || type == CMediaInfo::kType || CPersistObject::IsInstanceOf(type);
}

void CAudioInput::Clean()
{
    CMediaInfo::Clean();
    mAudioInfo.Clean();
}

void CAudioInput::SaveSelf(CPersistStorage& storage)
{
    CMediaInfo::SaveSelf(storage);
    storage.Save(mDuration);
    mAudioInfo.Save(storage);
}

void CAudioInput::LoadSelf(CPersistStorage& storage)
{
    CMediaInfo::LoadSelf(storage);
    // Read into a local first, so that mDuration only receives a value that ValidateDuration has
    // returned.
    double duration = 0;
    storage.Load(duration);
    mDuration = ValidateDuration(duration);
    mAudioInfo.Load(storage);
}

ZKMEDIA_PROPERTY_SETTER(CAudioInput, Duration, double, kDurationChanged)
