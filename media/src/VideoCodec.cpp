/*
 * Holds the choice of a video codec: its names, quality, an as-is flag and the codec settings.
 * Saving writes one layout, while loading follows the record's version to know which fields are
 * there. The fields have no markers to search for, so each version test must match what was
 * written.
 */
#include "zkmedia/VideoCodec.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CVideoCodec)

namespace {
// Records up to this version hold the old video type in place of the names.
constexpr ULONG kLastVersionWithoutNames = 1001;
// The first version whose records carry the codec settings.
constexpr ULONG kFirstVersionWithSettings = 2200;
} // namespace

CVideoCodec::CVideoCodec() : mQuality(95), mAsIs(false), mTempVideoType(kVideoTypeMotionJpeg) {}

CVideoCodec::CVideoCodec(const CVideoCodec& other)
    : CPersistObject(other),
      mDisplayName(other.mDisplayName),
      mDeviceName(other.mDeviceName),
      mQuality(other.mQuality),
      mAsIs(other.mAsIs),
      mSettings(other.mSettings),
      mTempVideoType(other.mTempVideoType)
{
}

CVideoCodec::~CVideoCodec() = default;

CVideoCodec& CVideoCodec::operator=(const CVideoCodec& other)
{
    CPersistObject::operator=(other);
    mDisplayName = other.mDisplayName;
    mDeviceName = other.mDeviceName;
    mQuality = other.mQuality;
    mAsIs = other.mAsIs;
    mSettings = other.mSettings;
    mTempVideoType = other.mTempVideoType;
    return *this;
}

bool CVideoCodec::IsInstanceOf(LONG type)
{
    return type == kType || CPersistObject::IsInstanceOf(type);
}

// Clears only the codec settings here; names, quality and the as-is flag keep their values.
void CVideoCodec::Clean()
{
    CPersistObject::Clean();
    mSettings.Clean();
}

// The old video type is not written, since the names stand in its place.
void CVideoCodec::SaveSelf(CPersistStorage& storage)
{
    CPersistObject::SaveSelf(storage);
    storage.Save(static_cast<LPCTSTR>(mDisplayName));
    storage.Save(static_cast<LPCTSTR>(mDeviceName));
    storage.Save(mQuality);
    storage.Save(mAsIs);
    mSettings.Save(storage);
}

void CVideoCodec::LoadSelf(CPersistStorage& storage)
{
    CPersistObject::LoadSelf(storage);
    // A record of version 1001 has the type, quality and flag; one of 1002 to 2199 has two names
    // instead of the type; from 2200 the settings follow at the end. Reading a field that is not
    // there would shift those after it.
    if (GetVersion() > kLastVersionWithoutNames) {
        UPersistUtils::Load(storage, mDisplayName);
        UPersistUtils::Load(storage, mDeviceName);
    } else {
        storage.Load(mTempVideoType);
    }
    UCHAR quality = 0;
    storage.Load(quality);
    mQuality = ValidateQuality(quality);
    storage.Load(mAsIs);
    if (GetVersion() >= kFirstVersionWithSettings)
        mSettings.Load(storage);
}

UCHAR CVideoCodec::ValidateQuality(UCHAR value)
{
    // The type is unsigned, so only the upper limit needs a test.
    return value > kMaxQuality ? kMaxQuality : value;
}

ZKMEDIA_PROPERTY_SETTER(CVideoCodec, DisplayName, const char*, kDisplayNameChanged)
ZKMEDIA_PROPERTY_SETTER(CVideoCodec, DeviceName, const char*, kDeviceNameChanged)
ZKMEDIA_PROPERTY_SETTER(CVideoCodec, Quality, UCHAR, kQualityChanged)
ZKMEDIA_PROPERTY_SETTER(CVideoCodec, AsIs, bool, kAsIsChanged)
