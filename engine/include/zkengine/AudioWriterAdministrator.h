// CAudioWriterAdministrator: the base of every task that writes an output
// file. It holds the output settings (container, compressor, format,
// Windows Media profile, path and what to do when the file exists, a trim),
// checks the output file before the graph is built, makes the audio writer
// chain of the container and words the failures of connecting and running.
// It makes no input chain: only its subclasses are usable.
//
// The replace rule: 0 ask ("Apply to All" holds until Reset), 1 overwrite,
// 2 take the first free numbered name, which is written back into the
// administrator. When no free name is left, Create fails with a message.
//
// A filter that aborts the run (the disk is full, the device is gone) stops
// the graph: the file keeps what was written, its header completed, the
// administrator broadcasts 1002 as at a completion and says why it stopped.
// After a vanished device the run first drains (what the device delivered
// is still on its way to the file) until it completes, for at most 2 s.
#pragma once

#include "plat/afx.h"

#include "zkengine/DirectShowAdministrator.h"
#include "zkmedia/MediaTypes.h"
#include "zkwinui/RepeatPrompter.h"

class ZKENGINE_API CAudioWriterAdministrator : public CDirectShowAdministrator {
public:
    CAudioWriterAdministrator();
    ~CAudioWriterAdministrator() override;

    bool Create() override;
    bool CreateOutputFilters() override;
    bool Play() override;
    bool Stop() override;
    void PromptConnectFailure() override;
    void PromptPlayFailure() override;
    void Reset() override;
    virtual bool ValidateOutputFile();
    virtual void SetupOutputFilters();

    bool ListenToMessage(LONG message, const void* first, const void* second) override;
    // The error of the last aborted run; S_OK when none since Create.
    HRESULT GetAbortError() const { return mAbortError; }

    void SetSplitterType(ESplitterType type) { mSplitterType = type; }
    void SetAudioCodecDisplayName(const char* name) { mCompressorDisplayName = name ? name : ""; }
    void SetFilePath(const char* path) { mFilePath = path ? path : ""; }
    void SetUseOriginal(bool on) { mUseOriginal = on; }
    void SetSampleRate(unsigned long rate) { mSampleRate = rate; }
    void SetBitsPerSample(unsigned short bits) { mBitsPerSample = bits; }
    void SetChannelCount(unsigned short channels) { mChannelCount = channels; }
    void SetAudioBitrate(unsigned long bitrate) { mAudioBitrate = bitrate; }
    void SetProfile(const char* profile) { mProfile = profile ? profile : ""; }
    void SetSameDirectory(bool on) { mSameDirectory = on; }
    void SetFileReplace(EFileReplace rule) { mFileReplace = rule; }
    // Only a stop after the start switches the trim on; one run uses it.
    void Trim(double start, double stop);

    ESplitterType GetSplitterType() const { return mSplitterType; }
    const CString& GetAudioCodecDisplayName() const { return mCompressorDisplayName; }
    const CString& GetFilePath() const { return mFilePath; }
    bool GetUseOriginal() const { return mUseOriginal; }
    unsigned long GetSampleRate() const { return mSampleRate; }
    unsigned short GetBitsPerSample() const { return mBitsPerSample; }
    unsigned short GetChannelCount() const { return mChannelCount; }
    unsigned long GetAudioBitrate() const { return mAudioBitrate; }
    const CString& GetProfile() const { return mProfile; }
    bool GetSameDirectory() const { return mSameDirectory; }
    EFileReplace GetFileReplace() const { return mFileReplace; }
    bool IsTrimOn() const { return mTrimOn; }
    double GetTrimStart() const { return mTrimStart; }
    double GetTrimStop() const { return mTrimStop; }

protected:
    ESplitterType mSplitterType;
    CString mCompressorDisplayName;
    CString mFilePath;
    bool mUseOriginal;
    unsigned long mSampleRate;
    unsigned short mBitsPerSample;
    unsigned short mChannelCount;
    unsigned long mAudioBitrate;
    CString mProfile;
    bool mTrimOn;
    double mTrimStart;
    double mTrimStop;
    bool mSameDirectory;
    EFileReplace mFileReplace;
    CRepeatPrompter mRepeatPrompter;
    HRESULT mAbortError;

private:
    // Stops an aborted run once, says why, and broadcasts 1002 when it was
    // still running.
    void FinishAbort();
    void CancelDrain();
    void PromptAbort();

    // A vanished device has sent its last samples on: the run is let
    // drain to its completion, for at most this long.
    CTimer mDrainTimer;
    bool mAbortShown;
};
