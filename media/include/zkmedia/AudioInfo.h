/*
 * Holds the four values that describe an audio format, for a known input inside CAudioInput and
 * for a chosen output as the base of CAudioCodec. Each value has its own setter, hooks and change
 * code. The Validate hooks here return every value as it came, zero included, and see one value at
 * a time, so a rule on a combination needs an override or a check by the caller.
 */
#pragma once

#include "zkmedia/MediaObject.h"

// The parameters of an audio stream.
class ZKMEDIA_API CAudioInfo : public CPersistObject {
    ZKMEDIA_PERSIST_STUBS(CAudioInfo)
public:
    static constexpr LONG kType = ZkFourCC("ainf");
    static constexpr LONG kAudioTypeChanged = ZkFourCC("aing");
    static constexpr LONG kSampleRateChanged = ZkFourCC("ainl");
    static constexpr LONG kChannelCountChanged = ZkFourCC("ainm");
    static constexpr LONG kBitsPerSampleChanged = ZkFourCC("ainn");

    CAudioInfo();
    CAudioInfo(const CAudioInfo& other);
    ~CAudioInfo() override;
    CAudioInfo& operator=(const CAudioInfo& other);

    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    virtual EAudioType ValidateAudioType(EAudioType value) { return value; }
    virtual void SideEffectAudioTypeChanged() {}
    virtual ULONG ValidateSampleRate(ULONG value) { return value; }
    virtual void SideEffectSampleRateChanged() {}
    // USHORT holds 0 to 65535, and a wider argument is cut before this hook sees it: 65537 arrives
    // as 1.
    virtual USHORT ValidateChannelCount(USHORT value) { return value; }
    virtual void SideEffectChannelCountChanged() {}
    virtual USHORT ValidateBitsPerSample(USHORT value) { return value; }
    virtual void SideEffectBitsPerSampleChanged() {}

    bool SetAudioType(EAudioType value);
    bool SetSampleRate(ULONG value);
    bool SetChannelCount(USHORT value);
    bool SetBitsPerSample(USHORT value);
    EAudioType GetAudioType() const { return mAudioType; }
    ULONG GetSampleRate() const { return mSampleRate; }
    USHORT GetChannelCount() const { return mChannelCount; }
    USHORT GetBitsPerSample() const { return mBitsPerSample; }

protected:
    EAudioType mAudioType;
    ULONG mSampleRate;
    USHORT mChannelCount;
    USHORT mBitsPerSample;
};
