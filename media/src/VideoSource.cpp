/*
 * Holds which video device to capture from and whether its audio is captured too, as a persistent
 * object. The device is written before the flag and must be read in that order.
 */
#include "zkmedia/VideoSource.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CVideoSource)

CVideoSource::CVideoSource() : mCaptureAudio(true) {}

CVideoSource::CVideoSource(const CVideoSource& other)
    : CPersistObject(other), mDevice(other.mDevice), mCaptureAudio(other.mCaptureAudio)
{
}

CVideoSource::~CVideoSource() = default;

CVideoSource& CVideoSource::operator=(const CVideoSource& other)
{
    CPersistObject::operator=(other);
    mDevice = other.mDevice;
    mCaptureAudio = other.mCaptureAudio;
    return *this;
}

bool CVideoSource::IsInstanceOf(LONG type)
{
    return type == kType || CPersistObject::IsInstanceOf(type);
}

void CVideoSource::SaveSelf(CPersistStorage& storage)
{
    CPersistObject::SaveSelf(storage);
    storage.Save(static_cast<const char*>(mDevice));
    storage.Save(mCaptureAudio);
}

void CVideoSource::LoadSelf(CPersistStorage& storage)
{
    CPersistObject::LoadSelf(storage);
    // The stored name is read into a temporary and passes ValidateDevice before it reaches
    // mDevice, while the audio flag below is loaded straight into its member.
    CString device;
    UPersistUtils::Load(storage, device);
    mDevice = ValidateDevice(device);
    storage.Load(mCaptureAudio);
}

ZKMEDIA_PROPERTY_SETTER(CVideoSource, Device, const char*, kDeviceChanged)
ZKMEDIA_PROPERTY_SETTER(CVideoSource, CaptureAudio, bool, kCaptureAudioChanged)
