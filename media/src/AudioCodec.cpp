/*
 * Extends the audio format with a codec's names, bitrate and two flags, and keeps them readable
 * across two record layouts. SaveSelf writes the layout with names; LoadSelf picks the layout by
 * record version. The format fields are stored first, by the base class.
 */
#include "zkmedia/AudioCodec.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CAudioCodec)

namespace {
// Records up to this version hold the old audio type in place of the names.
constexpr ULONG kLastVersionWithoutNames = 1001;
} // namespace

CAudioCodec::CAudioCodec() : mBitrate(1048576), mAsIs(false), mKeepInfo(false), mTempAudioType(kAudioTypePcm)
{
    // These fields belong to the base, whose constructor has zeroed them, so they are assigned in
    // the body. The audio type stays kAudioTypeNotSet.
    mSampleRate = 44100;
    mChannelCount = 2;
    mBitsPerSample = 16;
}

CAudioCodec::CAudioCodec(const CAudioCodec& other)
    : CAudioInfo(other),
      mDisplayName(other.mDisplayName),
      mDeviceName(other.mDeviceName),
      mBitrate(other.mBitrate),
      mAsIs(other.mAsIs),
      mKeepInfo(other.mKeepInfo),
      mTempAudioType(other.mTempAudioType)
{
}

CAudioCodec::~CAudioCodec() = default;

CAudioCodec& CAudioCodec::operator=(const CAudioCodec& other)
{
    CAudioInfo::operator=(other);
    mDisplayName = other.mDisplayName;
    mDeviceName = other.mDeviceName;
    mBitrate = other.mBitrate;
    mAsIs = other.mAsIs;
    mKeepInfo = other.mKeepInfo;
    mTempAudioType = other.mTempAudioType;
    return *this;
}

bool CAudioCodec::IsInstanceOf(LONG type)
{
    return type == kType || type == CAudioInfo::kType || CPersistObject::IsInstanceOf(type);
}

void CAudioCodec::SaveSelf(CPersistStorage& storage)
{
    CAudioInfo::SaveSelf(storage);
    storage.Save(static_cast<LPCTSTR>(mDisplayName));
    storage.Save(static_cast<LPCTSTR>(mDeviceName));
    storage.Save(mBitrate);
    storage.Save(mAsIs);
    storage.Save(mKeepInfo);
}

void CAudioCodec::LoadSelf(CPersistStorage& storage)
{
    CAudioInfo::LoadSelf(storage);
    // Version 1002 reads two strings here, version 1001 a single audio type. Taking the wrong
    // branch would shift each later read.
    if (GetVersion() > kLastVersionWithoutNames) {
        UPersistUtils::Load(storage, mDisplayName);
        UPersistUtils::Load(storage, mDeviceName);
    } else {
        // Goes to its own field, so the type loaded by the base class is not overwritten; the
        // names keep their earlier values.
        storage.Load(mTempAudioType);
    }
    storage.Load(mBitrate);
    storage.Load(mAsIs);
    storage.Load(mKeepInfo);
}

ZKMEDIA_PROPERTY_SETTER(CAudioCodec, DisplayName, const char*, kDisplayNameChanged)
ZKMEDIA_PROPERTY_SETTER(CAudioCodec, DeviceName, const char*, kDeviceNameChanged)
ZKMEDIA_PROPERTY_SETTER(CAudioCodec, Bitrate, ULONG, kBitrateChanged)
ZKMEDIA_PROPERTY_SETTER(CAudioCodec, AsIs, bool, kAsIsChanged)
ZKMEDIA_PROPERTY_SETTER(CAudioCodec, KeepInfo, bool, kKeepInfoChanged)
