// The audio writer output chains: an input chain's audio pin into a file
// of one container. The audio is prepared (the Audio Resampler, only when
// the pin does not offer the wanted rate, then the Time Cleaner), connected
// to the encoder with the wanted format, and the encoder, multiplexer and
// writer are connected in turn. With the preview on, the input chain's
// video pin (a recording's level picture) goes to a video renderer,
// through a scaler when the renderer does not take it directly.
//
//   container  chain                      multiplexer        writer
//   WAV        CWavAudioOutputFilters     Wav Mux            system file writer
//   MP3        CMp3AudioOutputFilters     Mp3 Mux            the engine's file writer
//   OGG        COggAudioOutputFilters     Ogg Mux            system file writer
//   AVI        CAviAudioOutputFilters     system AVI mux     system file writer
//   WMA        CWmaAudioOutputFilters     none               Windows Media writer (its profile encodes)
#pragma once

#include "plat/afx.h"
#include "plat/dshow.h"

#include "zkengine/OutputFilters.h"

class CAudioResamplerWrapper;
class CColorConverterWrapper;
class CTimeCleanerWrapper;
class CSinkFilterWrapper;

class ZKENGINE_API CAudioOutputFilters : public CFileOutputFilters {
public:
    explicit CAudioOutputFilters(CDirectShowGraph* graph);
    ~CAudioOutputFilters() override;

    void Release() override;
    bool Connect(CFilterPin* videoPin, CFilterPin* audioPin) override;
    void Disconnect() override;

    virtual bool ConnectEncoder(CFilterPin* pin);
    virtual bool ConnectSink();
    virtual CFilterPin* PrepareAudio(CFilterPin* pin);
    virtual CFilterPin* AddResampler(CFilterPin* pin);
    virtual CFilterPin* AddTimeCleaner(CFilterPin* pin);

    // The first wave format on the pin with the wanted rate (or, unless
    // singleRate, a multiple of it up to 96 kHz), channels and sample size
    // (8 or 16; other sizes take any), and with matchBitrate the wanted
    // bitrate; null when none or when the input's format is kept. Free it
    // with DeleteMediaType.
    AM_MEDIA_TYPE* FindWaveType(CFilterPin* pin, bool matchBitrate, bool singleRate);

    void SetUseOriginal(bool on) { mKeepInputFormat = on; }
    void SetSampleRate(unsigned long rate) { mSampleRate = rate; }
    void SetBitsPerSample(unsigned short bits) { mBitsPerSample = bits; }
    void SetChannels(unsigned short channels) { mChannels = channels; }
    void SetBitrate(unsigned long bitrate) { mBitrate = bitrate; }
    void SetProfile(const char* profile) { mProfile = profile ? profile : ""; }
    void SetPreview(bool on) { mPreview = on; }

    bool GetUseOriginal() const { return mKeepInputFormat; }
    unsigned long GetSampleRate() const { return mSampleRate; }
    unsigned short GetBitsPerSample() const { return mBitsPerSample; }
    unsigned short GetChannels() const { return mChannels; }
    unsigned long GetBitrate() const { return mBitrate; }
    const CString& GetProfile() const { return mProfile; }
    bool GetPreview() const { return mPreview; }
    CColorConverterWrapper* GetPreviewScaler() const { return mPreviewScaler; }
    CSinkFilterWrapper* GetPreviewRenderer() const { return mPreviewRenderer; }
    CAudioResamplerWrapper* GetResampler() const { return mResampler; }
    CTimeCleanerWrapper* GetTimeCleaner() const { return mTimeCleaner; }

protected:
    // The preview: failures leave the recording as it is.
    void ConnectPreview(CFilterPin* videoPin);

    CColorConverterWrapper* mPreviewScaler; // "Video Scaler", at its defaults: the input size
    CSinkFilterWrapper* mPreviewRenderer;
    CAudioResamplerWrapper* mResampler;
    CTimeCleanerWrapper* mTimeCleaner;
    bool mKeepInputFormat;
    unsigned long mSampleRate;
    unsigned short mBitsPerSample;
    unsigned short mChannels;
    unsigned long mBitrate;
    CString mProfile;
    bool mPreview;
};

// Adds the audio encoder the user chose by its friendly name.
class ZKENGINE_API CCompressedAudioOutputFilters : public CAudioOutputFilters {
public:
    explicit CCompressedAudioOutputFilters(CDirectShowGraph* graph);

    bool BuildFilters() override;

    void SetEncoderName(const char* name) { mEncoderName = name ? name : ""; }
    const CString& GetEncoderName() const { return mEncoderName; }

protected:
    CString mEncoderName;
};

class ZKENGINE_API CWavAudioOutputFilters : public CCompressedAudioOutputFilters {
public:
    explicit CWavAudioOutputFilters(CDirectShowGraph* graph);
    bool BuildFilters() override;
    bool GetPassTime(double& seconds) override;
};

class ZKENGINE_API CMp3AudioOutputFilters : public CCompressedAudioOutputFilters {
public:
    explicit CMp3AudioOutputFilters(CDirectShowGraph* graph);
    bool BuildFilters() override;
    bool GetPassTime(double& seconds) override;
};

class ZKENGINE_API COggAudioOutputFilters : public CCompressedAudioOutputFilters {
public:
    explicit COggAudioOutputFilters(CDirectShowGraph* graph);
    bool BuildFilters() override;
    bool GetPassTime(double& seconds) override;
};

class ZKENGINE_API CAviAudioOutputFilters : public CCompressedAudioOutputFilters {
public:
    explicit CAviAudioOutputFilters(CDirectShowGraph* graph);
    bool BuildFilters() override;
    bool GetPassTime(double& seconds) override;
};

class ZKENGINE_API CWmaAudioOutputFilters : public CAudioOutputFilters {
public:
    explicit CWmaAudioOutputFilters(CDirectShowGraph* graph);
    bool BuildFilters() override;
    bool Connect(CFilterPin* videoPin, CFilterPin* audioPin) override;
    bool GetPassTime(double& seconds) override;
};
