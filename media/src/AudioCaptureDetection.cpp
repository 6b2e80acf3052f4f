/*
 * Extends an audio source with a test status and an audio volume. Both start at 0, return to 0 on
 * Clean, and are stored after the source's own fields.
 */
#include "zkmedia/AudioCaptureDetection.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CAudioCaptureDetection)

CAudioCaptureDetection::CAudioCaptureDetection() : mTestStatus(0), mAudioVolume(0) {}

CAudioCaptureDetection::CAudioCaptureDetection(const CAudioCaptureDetection& other)
    : CAudioSource(other), mTestStatus(other.mTestStatus), mAudioVolume(other.mAudioVolume)
{
}

CAudioCaptureDetection::~CAudioCaptureDetection() = default;

CAudioCaptureDetection& CAudioCaptureDetection::operator=(const CAudioCaptureDetection& other)
{
    CAudioSource::operator=(other);
    mTestStatus = other.mTestStatus;
    mAudioVolume = other.mAudioVolume;
    return *this;
}

bool CAudioCaptureDetection::IsInstanceOf(LONG type)
{
    // Answers for this class and CAudioSource by name and leaves other codes to CPersistObject; a
    // class put between this one and CAudioSource would have to be named here too.
    return type == kType || type == CAudioSource::kType || CPersistObject::IsInstanceOf(type);
}

void CAudioCaptureDetection::Clean()
{
    CPersistObject::Clean();
    mTestStatus = 0;
    mAudioVolume = 0;
}

void CAudioCaptureDetection::SaveSelf(CPersistStorage& storage)
{
    CAudioSource::SaveSelf(storage);
    storage.Save(mTestStatus);
    storage.Save(mAudioVolume);
}

void CAudioCaptureDetection::LoadSelf(CPersistStorage& storage)
{
    // The reads must follow the order of SaveSelf: source fields, status, volume. Changing the
    // order in one method alone would load a field from another's data.
    CAudioSource::LoadSelf(storage);
    storage.Load(mTestStatus);
    storage.Load(mAudioVolume);
}

ZKMEDIA_PROPERTY_SETTER(CAudioCaptureDetection, TestStatus, ETestStatus, kTestStatusChanged)
ZKMEDIA_PROPERTY_SETTER(CAudioCaptureDetection, AudioVolume, UCHAR, kAudioVolumeChanged)
