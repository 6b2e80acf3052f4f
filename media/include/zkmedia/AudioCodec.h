/*
 * Adds the choice of a compressor to the format values inherited from CAudioInfo, so one object
 * carries both the output's audio format and its coding. Each value has a Set method, a Validate
 * hook that can return a different value and a SideEffect hook where a derived class can react.
 * The hooks here turn null text into empty text and otherwise accept what they get.
 */
#pragma once

#include "zkmedia/AudioInfo.h"

// The audio coding chosen for an output. DisplayName names the compressor
// (kPassThroughCodecName copies the stream); KeepInfo keeps the input's
// audio format.
class ZKMEDIA_API CAudioCodec : public CAudioInfo {
    ZKMEDIA_PERSIST_STUBS(CAudioCodec)
public:
    static constexpr LONG kType = ZkFourCC("acoc");
    // The inherited change codes begin with 'ain' and these with 'aco', so a listener on a codec
    // can tell a format change from a codec change.
    static constexpr LONG kDisplayNameChanged = ZkFourCC("acod");
    static constexpr LONG kDeviceNameChanged = ZkFourCC("acoe");
    static constexpr LONG kBitrateChanged = ZkFourCC("acof");
    static constexpr LONG kAsIsChanged = ZkFourCC("acog");
    static constexpr LONG kKeepInfoChanged = ZkFourCC("acoh");

    CAudioCodec();
    CAudioCodec(const CAudioCodec& other);
    ~CAudioCodec() override;
    CAudioCodec& operator=(const CAudioCodec& other);

    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    virtual CString ValidateDisplayName(const char* value) { return value ? value : ""; }
    virtual void SideEffectDisplayNameChanged() {}
    virtual CString ValidateDeviceName(const char* value) { return value ? value : ""; }
    virtual void SideEffectDeviceNameChanged() {}
    virtual ULONG ValidateBitrate(ULONG value) { return value; }
    virtual void SideEffectBitrateChanged() {}
    virtual bool ValidateAsIs(bool value) { return value; }
    virtual void SideEffectAsIsChanged() {}
    virtual bool ValidateKeepInfo(bool value) { return value; }
    virtual void SideEffectKeepInfoChanged() {}

    bool SetDisplayName(const char* value);
    bool SetDeviceName(const char* value);
    bool SetBitrate(ULONG value);
    bool SetAsIs(bool value);
    bool SetKeepInfo(bool value);
    // Returns a copy, so editing the result leaves the codec as it was.
    CString GetDisplayName() const { return mDisplayName; }
    CString GetDeviceName() const { return mDeviceName; }
    ULONG GetBitrate() const { return mBitrate; }
    bool GetAsIs() const { return mAsIs; }
    bool GetKeepInfo() const { return mKeepInfo; }
    // The audio type that records of version 1001 or lower carry.
    LONG GetTempAudioType() const { return mTempAudioType; }

protected:
    CString mDisplayName;
    CString mDeviceName;
    ULONG mBitrate;
    bool mAsIs;
    bool mKeepInfo;
    // Unlike the inherited mAudioType, this is a plain LONG with no setter, hook or change code of
    // its own.
    LONG mTempAudioType;
};
