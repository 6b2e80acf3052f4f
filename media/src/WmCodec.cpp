/*
 * Holds a Windows Media codec choice of version, profile and bitrate, starting at version 8 with
 * bitrate 0, and stores it as a persistent object.
 */
#include "zkmedia/WmCodec.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CWmCodec)

CWmCodec::CWmCodec() : mVersion(8), mBitrate(0) {}

CWmCodec::CWmCodec(const CWmCodec& other)
    : CPersistObject(other), mVersion(other.mVersion), mProfile(other.mProfile), mBitrate(other.mBitrate)
{
}

CWmCodec::~CWmCodec() = default;

CWmCodec& CWmCodec::operator=(const CWmCodec& other)
{
    CPersistObject::operator=(other);
    mVersion = other.mVersion;
    mProfile = other.mProfile;
    mBitrate = other.mBitrate;
    return *this;
}

bool CWmCodec::IsInstanceOf(LONG type)
{
    return type == kType || CPersistObject::IsInstanceOf(type);
}

void CWmCodec::SaveSelf(CPersistStorage& storage)
{
    CPersistObject::SaveSelf(storage);
    storage.Save(mVersion);
    storage.Save(static_cast<LPCTSTR>(mProfile));
    storage.Save(mBitrate);
}

// Reads the bitrate only from persistence version 2300 on: at 2299 loading stops after the profile
// and mBitrate keeps its earlier value. SaveSelf writes the bitrate last, so the fields before it
// sit in the same place either way.
void CWmCodec::LoadSelf(CPersistStorage& storage)
{
    CPersistObject::LoadSelf(storage);
    storage.Load(mVersion);
    UPersistUtils::Load(storage, mProfile);
    // GetVersion() of this class is the Windows Media version.
    if (CPersistObject::GetVersion() >= 2300)
        storage.Load(mBitrate);
}

ZKMEDIA_PROPERTY_SETTER(CWmCodec, Version, USHORT, kVersionChanged)
ZKMEDIA_PROPERTY_SETTER(CWmCodec, Profile, const char*, kProfileChanged)
ZKMEDIA_PROPERTY_SETTER(CWmCodec, Bitrate, ULONG, kBitrateChanged)
