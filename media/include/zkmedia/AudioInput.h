#pragma once

#include "zkmedia/AudioInfo.h"
#include "zkmedia/MediaInfo.h"

// What is known of a media input: its container, its audio format and its
// length in seconds.
class ZKMEDIA_API CAudioInput : public CMediaInfo {
    ZKMEDIA_PERSIST_STUBS(CAudioInput)
public:
    static constexpr LONG kType = ZkFourCC("aipt");
    static constexpr LONG kDurationChanged = ZkFourCC("aipv");

    CAudioInput();
    CAudioInput(const CAudioInput& other);
    ~CAudioInput() override;
    CAudioInput& operator=(const CAudioInput& other);

    void Clean() override;
    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    virtual double ValidateDuration(double value) { return value; }
    virtual void SideEffectDurationChanged() {}

    // Notifies 'aipv', also when the object is a video input.
    bool SetDuration(double seconds);
    double GetDuration() const { return mDuration; }
    CAudioInfo& GetAudioInfo() { return mAudioInfo; }

protected:
    CAudioInfo mAudioInfo;
    double mDuration;
};
