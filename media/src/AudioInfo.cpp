/*
 * Holds the basic format of an audio stream: type, sample rate, channel count and sample size. A
 * new object has no type and zeros for the rest, which marks the format as not yet known.
 * CAudioCodec builds on it, so its record is also the front part of each codec record.
 */
#include "zkmedia/AudioInfo.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CAudioInfo)

CAudioInfo::CAudioInfo() : mAudioType(kAudioTypeNotSet), mSampleRate(0), mChannelCount(0), mBitsPerSample(0) {}

CAudioInfo::CAudioInfo(const CAudioInfo& other)
    : CPersistObject(other),
      mAudioType(other.mAudioType),
      mSampleRate(other.mSampleRate),
      mChannelCount(other.mChannelCount),
      mBitsPerSample(other.mBitsPerSample)
{
}

CAudioInfo::~CAudioInfo() = default;

CAudioInfo& CAudioInfo::operator=(const CAudioInfo& other)
{
    CPersistObject::operator=(other);
    mAudioType = other.mAudioType;
    mSampleRate = other.mSampleRate;
    mChannelCount = other.mChannelCount;
    mBitsPerSample = other.mBitsPerSample;
    return *this;
}

bool CAudioInfo::IsInstanceOf(LONG type)
{
    return type == kType || CPersistObject::IsInstanceOf(type);
}

void CAudioInfo::SaveSelf(CPersistStorage& storage)
{
    CPersistObject::SaveSelf(storage);
    // The order is part of the stored format, and LoadSelf repeats it; a field added here also
    // moves what CAudioCodec stores after it.
    storage.Save(mAudioType);
    storage.Save(mSampleRate);
    storage.Save(mChannelCount);
    storage.Save(mBitsPerSample);
}

void CAudioInfo::LoadSelf(CPersistStorage& storage)
{
    CPersistObject::LoadSelf(storage);
    // Values go straight into the fields, with no Validate step.
    storage.Load(mAudioType);
    storage.Load(mSampleRate);
    storage.Load(mChannelCount);
    storage.Load(mBitsPerSample);
}

ZKMEDIA_PROPERTY_SETTER(CAudioInfo, AudioType, EAudioType, kAudioTypeChanged)
ZKMEDIA_PROPERTY_SETTER(CAudioInfo, SampleRate, ULONG, kSampleRateChanged)
ZKMEDIA_PROPERTY_SETTER(CAudioInfo, ChannelCount, USHORT, kChannelCountChanged)
ZKMEDIA_PROPERTY_SETTER(CAudioInfo, BitsPerSample, USHORT, kBitsPerSampleChanged)
