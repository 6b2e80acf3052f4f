#pragma once

#include "zkmedia/AudioSource.h"

// An audio source with the outcome of a capture test. It shares its type
// code with the CD track and, registered first, is what the code creates.
class ZKMEDIA_API CAudioCaptureDetection : public CAudioSource {
    ZKMEDIA_PERSIST_STUBS(CAudioCaptureDetection)
public:
    static constexpr LONG kType = ZkFourCC("acdt");
    static constexpr LONG kTestStatusChanged = ZkFourCC("acdu");
    static constexpr LONG kAudioVolumeChanged = ZkFourCC("acdv");

    CAudioCaptureDetection();
    CAudioCaptureDetection(const CAudioCaptureDetection& other);
    ~CAudioCaptureDetection() override;
    CAudioCaptureDetection& operator=(const CAudioCaptureDetection& other);

    // TestStatus and AudioVolume become 0; the source's fields stay.
    void Clean() override;
    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    virtual ETestStatus ValidateTestStatus(ETestStatus value) { return value; }
    virtual void SideEffectTestStatusChanged() {}
    virtual UCHAR ValidateAudioVolume(UCHAR value) { return value; }
    virtual void SideEffectAudioVolumeChanged() {}

    bool SetTestStatus(ETestStatus value);
    bool SetAudioVolume(UCHAR value);
    ETestStatus GetTestStatus() const { return mTestStatus; }
    UCHAR GetAudioVolume() const { return mAudioVolume; }

protected:
    ETestStatus mTestStatus;
    UCHAR mAudioVolume;
};
