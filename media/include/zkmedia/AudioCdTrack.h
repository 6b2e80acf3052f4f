#pragma once

#include "zkmedia/AudioInput.h"

// One track of an audio CD. Marking a track as audio checks it (and
// unmarking unchecks it); a track that is not audio cannot be checked. The
// block count sets the duration: 75 blocks a second.
//
// Stored: only the five track fields, none of the audio input's. Loading
// sets the duration from the loaded block count (without a notification),
// so a loaded track never keeps the duration of the track it replaced.
//
// It shares its type code 'acdt' with CAudioCaptureDetection, which is
// registered first: the code makes a CAudioCaptureDetection. A track is
// only stored in place, inside a CAudioCdReader.
class ZKMEDIA_API CAudioCdTrack : public CAudioInput {
    ZKMEDIA_PERSIST_STUBS(CAudioCdTrack)
public:
    static constexpr LONG kType = ZkFourCC("acdt");
    static constexpr LONG kTrackNumberChanged = ZkFourCC("acdu");
    static constexpr LONG kIsAudioTrackChanged = ZkFourCC("acdv");
    static constexpr LONG kStartAddressChanged = ZkFourCC("acdw");
    static constexpr LONG kBlockCountChanged = ZkFourCC("acdx");
    static constexpr LONG kCheckedChanged = ZkFourCC("acdy");
    // The duration of one block, multiplied (never divided) by the count.
    static constexpr double kSecondsPerBlock = 1.0 / 75.0;

    CAudioCdTrack();
    CAudioCdTrack(const CAudioCdTrack& other);
    ~CAudioCdTrack() override;
    CAudioCdTrack& operator=(const CAudioCdTrack& other);

    // The five track fields become 0 and false; the audio input's stay.
    void Clean() override;
    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    virtual UCHAR ValidateTrackNumber(UCHAR value) { return value; }
    virtual void SideEffectTrackNumberChanged() {}
    virtual bool ValidateIsAudioTrack(bool value) { return value; }
    virtual void SideEffectIsAudioTrackChanged();
    virtual ULONG ValidateStartAddress(ULONG value) { return value; }
    virtual void SideEffectStartAddressChanged() {}
    virtual ULONG ValidateBlockCount(ULONG value) { return value; }
    virtual void SideEffectBlockCountChanged();
    virtual bool ValidateChecked(bool value);
    virtual void SideEffectCheckedChanged() {}

    // Zero-based.
    bool SetTrackNumber(UCHAR value);
    bool SetIsAudioTrack(bool value);
    bool SetStartAddress(ULONG value);
    bool SetBlockCount(ULONG value);
    bool SetChecked(bool value);
    UCHAR GetTrackNumber() const { return mTrackNumber; }
    bool GetIsAudioTrack() const { return mIsAudioTrack; }
    ULONG GetStartAddress() const { return mStartAddress; }
    ULONG GetBlockCount() const { return mBlockCount; }
    bool GetChecked() const { return mChecked; }

protected:
    UCHAR mTrackNumber;
    bool mIsAudioTrack;
    ULONG mStartAddress;
    ULONG mBlockCount;
    bool mChecked;
};
