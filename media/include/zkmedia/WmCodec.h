/*
 * Keeps a version, a profile text and a bitrate for Windows Media output and stores them as one
 * object. The base validators look at one value at a time, so none of them compares the profile
 * with the version or the bitrate.
 */
#pragma once

#include "zkmedia/MediaObject.h"

// The Windows Media profile of an output.
class ZKMEDIA_API CWmCodec : public CPersistObject {
    ZKMEDIA_PERSIST_STUBS(CWmCodec)
public:
    static constexpr LONG kType = ZkFourCC("wmcd");
    // Equal in value to kType, so the number alone does not tell a version change from the class's
    // type code.
    static constexpr LONG kVersionChanged = ZkFourCC("wmcd");
    static constexpr LONG kProfileChanged = ZkFourCC("wmce");
    static constexpr LONG kBitrateChanged = ZkFourCC("wmcf");

    CWmCodec();
    CWmCodec(const CWmCodec& other);
    ~CWmCodec() override;
    CWmCodec& operator=(const CWmCodec& other);

    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    virtual USHORT ValidateVersion(USHORT value) { return value; }
    virtual void SideEffectVersionChanged() {}
    virtual CString ValidateProfile(const char* value) { return value ? value : ""; }
    virtual void SideEffectProfileChanged() {}
    virtual ULONG ValidateBitrate(ULONG value) { return value; }
    virtual void SideEffectBitrateChanged() {}

    bool SetVersion(USHORT value);
    bool SetProfile(const char* value);
    bool SetBitrate(ULONG value);
    USHORT GetVersion() const { return mVersion; }
    // Returns the member for writing too; a change made this way does not go through SetProfile or
    // ValidateProfile.
    CString& GetProfile() { return mProfile; }
    ULONG GetBitrate() const { return mBitrate; }

protected:
    USHORT mVersion;
    CString mProfile;
    ULONG mBitrate;
};
