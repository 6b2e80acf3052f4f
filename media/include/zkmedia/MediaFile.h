/*
 * Describes a media file by its path, container, codings, length and sound format, all held
 * directly in the object instead of in embedded parts. Each value has a non-virtual setter, a
 * virtual validator, a virtual side-effect hook and a change code, and the default hooks accept
 * values unchanged and do nothing. Conversion classes build on it and hook into the path change to
 * keep their target name in step.
 */
#pragma once

#include "zkmedia/MediaObject.h"

// A media file and its format in one flat object. The path is kept as
// given.
class ZKMEDIA_API CMediaFile : public CPersistObject {
    ZKMEDIA_PERSIST_STUBS(CMediaFile)
public:
    static constexpr LONG kType = ZkFourCC("mdfl");
    static constexpr LONG kFilePathChanged = ZkFourCC("mdfm");
    static constexpr LONG kSplitterTypeChanged = ZkFourCC("mdfn");
    static constexpr LONG kVideoTypeChanged = ZkFourCC("mdfo");
    static constexpr LONG kAudioTypeChanged = ZkFourCC("mdfp");
    static constexpr LONG kDurationChanged = ZkFourCC("mdfq");
    static constexpr LONG kSampleRateChanged = ZkFourCC("mdfr");
    // This code and the next are out of alphabetical order ('mdft' before 'mdfs'); listeners tell
    // changes apart by these values, so go by the name and not by the position.
    static constexpr LONG kBitsPerSampleChanged = ZkFourCC("mdft");
    static constexpr LONG kChannelCountChanged = ZkFourCC("mdfs");

    CMediaFile();
    CMediaFile(const CMediaFile& other);
    ~CMediaFile() override;
    CMediaFile& operator=(const CMediaFile& other);

    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    // Null becomes an empty path. Unlike CPersistFile, this neither turns '\' into '/' nor refuses
    // a path over 259 bytes.
    virtual CString ValidateFilePath(const char* value) { return value ? value : ""; }
    // CConversionMediaFile overrides this, so an override further down has to call it to keep the
    // target name following the source.
    virtual void SideEffectFilePathChanged() {}
    virtual ESplitterType ValidateSplitterType(ESplitterType value) { return value; }
    virtual void SideEffectSplitterTypeChanged() {}
    virtual EVideoType ValidateVideoType(EVideoType value) { return value; }
    virtual void SideEffectVideoTypeChanged() {}
    // Not set (0) and no audio (1) are different values, and both pass.
    virtual EAudioType ValidateAudioType(EAudioType value) { return value; }
    virtual void SideEffectAudioTypeChanged() {}
    virtual double ValidateDuration(double value) { return value; }
    virtual void SideEffectDurationChanged() {}
    virtual ULONG ValidateSampleRate(ULONG value) { return value; }
    virtual void SideEffectSampleRateChanged() {}
    virtual USHORT ValidateBitsPerSample(USHORT value) { return value; }
    virtual void SideEffectBitsPerSampleChanged() {}
    virtual USHORT ValidateChannelCount(USHORT value) { return value; }
    virtual void SideEffectChannelCountChanged() {}

    bool SetFilePath(const char* value);
    bool SetSplitterType(ESplitterType value);
    bool SetVideoType(EVideoType value);
    bool SetAudioType(EAudioType value);
    bool SetDuration(double value);
    bool SetSampleRate(ULONG value);
    bool SetBitsPerSample(USHORT value);
    bool SetChannelCount(USHORT value);
    // Writing through this reference runs neither ValidateFilePath nor the side-effect hook; use
    // SetFilePath to change the path.
    CString& GetFilePath() { return mFilePath; }
    ESplitterType GetSplitterType() const { return mSplitterType; }
    EVideoType GetVideoType() const { return mVideoType; }
    EAudioType GetAudioType() const { return mAudioType; }
    double GetDuration() const { return mDuration; }
    ULONG GetSampleRate() const { return mSampleRate; }
    USHORT GetBitsPerSample() const { return mBitsPerSample; }
    USHORT GetChannelCount() const { return mChannelCount; }

    CString GetFileNameOnly();

protected:
    CString mFilePath;
    ESplitterType mSplitterType;
    EVideoType mVideoType;
    EAudioType mAudioType;
    double mDuration;
    ULONG mSampleRate;
    USHORT mBitsPerSample;
    USHORT mChannelCount;
};
