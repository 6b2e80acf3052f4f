/*
 * Stores the device and connector names of an audio source together with its volume settings.
 * Records come in two layouts, and LoadSelf uses the version to decide whether volume data follows
 * the names. The volume is capped at kMaxVolume on loading.
 */
#include "zkmedia/AudioSource.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CAudioSource)

namespace {
// Records up to this version hold only the two names.
constexpr ULONG kLastVersionWithoutVolume = 1001;
} // namespace

CAudioSource::CAudioSource() : mAutoVolume(true), mVolume(kDefaultVolume) {}

CAudioSource::CAudioSource(const CAudioSource& other)
    : CPersistObject(other),
      mDevice(other.mDevice),
      mConnector(other.mConnector),
      mAutoVolume(other.mAutoVolume),
      mVolume(other.mVolume)
{
}

CAudioSource::~CAudioSource() = default;

CAudioSource& CAudioSource::operator=(const CAudioSource& other)
{
    CPersistObject::operator=(other);
    mDevice = other.mDevice;
    mConnector = other.mConnector;
    mAutoVolume = other.mAutoVolume;
    mVolume = other.mVolume;
    return *this;
}

bool CAudioSource::IsInstanceOf(LONG type)
{
    return type == kType || CPersistObject::IsInstanceOf(type);
}

void CAudioSource::Clean()
{
    CPersistObject::Clean();
    mAutoVolume = true;
    mVolume = kDefaultVolume;
}

void CAudioSource::SaveSelf(CPersistStorage& storage)
{
    CPersistObject::SaveSelf(storage);
    storage.Save(static_cast<LPCTSTR>(mDevice));
    storage.Save(static_cast<LPCTSTR>(mConnector));
    storage.Save(mAutoVolume);
    storage.Save(mVolume);
}

void CAudioSource::LoadSelf(CPersistStorage& storage)
{
    CPersistObject::LoadSelf(storage);
    UPersistUtils::Load(storage, mDevice);
    UPersistUtils::Load(storage, mConnector);
    // Version 1001 ends after the names, so reading on would consume data that belongs to whatever
    // follows. The volume fields then keep their values, which in a new object are automatic and
    // kDefaultVolume.
    if (GetVersion() > kLastVersionWithoutVolume) {
        UCHAR volume = 0;
        storage.Load(mAutoVolume);
        storage.Load(volume);
        // Checked through a local, so an oversized stored volume does not reach the field.
        mVolume = ValidateVolume(volume);
    }
}

UCHAR CAudioSource::ValidateVolume(UCHAR value)
{
    // Only the top needs a limit, since UCHAR cannot be negative. If kMaxVolume were 100, 120
    // would become 100 and 100 would stay.
    return value > kMaxVolume ? kMaxVolume : value;
}

ZKMEDIA_PROPERTY_SETTER(CAudioSource, Device, const char*, kDeviceChanged)
ZKMEDIA_PROPERTY_SETTER(CAudioSource, Connector, const char*, kConnectorChanged)
ZKMEDIA_PROPERTY_SETTER(CAudioSource, AutoVolume, bool, kAutoVolumeChanged)
ZKMEDIA_PROPERTY_SETTER(CAudioSource, Volume, UCHAR, kVolumeChanged)
