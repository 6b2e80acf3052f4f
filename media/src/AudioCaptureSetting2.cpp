/*
 * Sets up and stores a sound recording: the writer's output settings plus one audio source. A new
 * one writes PCM into a WAV file.
 */
#include "zkmedia/AudioCaptureSetting2.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CAudioCaptureSetting2)

CAudioCaptureSetting2::CAudioCaptureSetting2()
{
    mVideoType.SetSplitterType(kSplitterWav);
    mVideoType.GetAudioCodec().SetAudioType(kAudioTypePcm);
}

// The default constructor's WAV and PCM choice is not applied here; the writer's settings come
// from the other object through CAudioWriter's copy.
CAudioCaptureSetting2::CAudioCaptureSetting2(const CAudioCaptureSetting2& other)
    : CAudioWriter(other), mAudioSource(other.mAudioSource)
{
}

CAudioCaptureSetting2::~CAudioCaptureSetting2() = default;

CAudioCaptureSetting2& CAudioCaptureSetting2::operator=(const CAudioCaptureSetting2& other)
{
    CAudioWriter::operator=(other);
    mAudioSource = other.mAudioSource;
    return *this;
}

bool CAudioCaptureSetting2::IsInstanceOf(LONG type)
{
    return type == kType || type == CAudioWriter::kType || CPersistObject::IsInstanceOf(type);
}

void CAudioCaptureSetting2::SaveSelf(CPersistStorage& storage)
{
    CAudioWriter::SaveSelf(storage);
    mAudioSource.Save(storage);
}

void CAudioCaptureSetting2::LoadSelf(CPersistStorage& storage)
{
    // The writer's fields come before the source's record, as in SaveSelf.
    CAudioWriter::LoadSelf(storage);
    mAudioSource.Load(storage);
}
