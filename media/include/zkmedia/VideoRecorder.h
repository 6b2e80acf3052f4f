/*
 * Groups the two capture devices of a recording with the output settings of CAudioWriter, then
 * adds a motion detection switch in a derived class. Both sources are members held by value, so
 * they live inside the recorder and are destroyed with it.
 */
#pragma once

#include "zkmedia/AudioSource.h"
#include "zkmedia/AudioWriter.h"
#include "zkmedia/VideoSource.h"

// The settings of a recording from a video capture device and a sound
// capture device. A new one writes Windows Media.
class ZKMEDIA_API CVideoRecorder : public CAudioWriter {
    ZKMEDIA_PERSIST_STUBS(CVideoRecorder)
public:
    static constexpr LONG kType = ZkFourCC("vcap");

    CVideoRecorder();
    CVideoRecorder(const CVideoRecorder& other);
    ~CVideoRecorder() override;
    CVideoRecorder& operator=(const CVideoRecorder& other);

    void Clean() override;
    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    // The reference points into this recorder, so changes made through it act on the recorder at
    // once, and it must not be used after the recorder is gone.
    CVideoSource& GetVideoSource() { return mVideoSource; }
    CAudioSource& GetAudioSource() { return mAudioSource; }

protected:
    CVideoSource mVideoSource;
    CAudioSource mAudioSource;
};

// A video recording with motion detection.
class ZKMEDIA_API CVideoMotionCapture : public CVideoRecorder {
    ZKMEDIA_PERSIST_STUBS(CVideoMotionCapture)
public:
    static constexpr LONG kType = ZkFourCC("vmcp");
    static constexpr LONG kMotionOnChanged = ZkFourCC("vmcr");

    CVideoMotionCapture();
    CVideoMotionCapture(const CVideoMotionCapture& other);
    ~CVideoMotionCapture() override;
    CVideoMotionCapture& operator=(const CVideoMotionCapture& other);

    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    virtual bool ValidateMotionOn(bool value) { return value; }
    virtual void SideEffectMotionOnChanged() {}

    bool SetMotionOn(bool value);
    bool GetMotionOn() const { return mMotionOn; }

protected:
    // CVideoMotionCapture declares no Clean of its own, so a clean runs CVideoRecorder's, which
    // has no knowledge of this flag.
    bool mMotionOn;
};
