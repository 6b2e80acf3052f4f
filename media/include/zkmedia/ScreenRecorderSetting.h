#pragma once

#include "zkmedia/AudioSource.h"
#include "zkmedia/AudioWriter.h"
#include "zkmedia/HotKey.h"
#include "zkmedia/ScreenInput.h"

// The settings of a screen recording: the screen area, the sound source,
// three hot keys (Ctrl+Enter, Ctrl+End and Ctrl+Space when new) and
// whether the program's window is minimised while it records. A new one
// writes PCM sound into an AVI file at 5 frames a second, keeping the
// screen's size, with Windows Media version 9.
class ZKMEDIA_API CScreenRecorderSetting : public CAudioWriter {
    ZKMEDIA_PERSIST_STUBS(CScreenRecorderSetting)
public:
    static constexpr LONG kType = ZkFourCC("srcp");
    static constexpr LONG kMinimizeWhenCaptureChanged = ZkFourCC("srcr");
    static constexpr int kHotKeyCount = 3;

    CScreenRecorderSetting();
    CScreenRecorderSetting(const CScreenRecorderSetting& other);
    ~CScreenRecorderSetting() override;
    CScreenRecorderSetting& operator=(const CScreenRecorderSetting& other);

    // The writer's clean alone: the sources, keys and flag stay.
    void Clean() override;
    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    virtual bool ValidateMinimizeWhenCapture(bool value) { return value; }
    virtual void SideEffectMinimizeWhenCaptureChanged() {}

    bool SetMinimizeWhenCapture(bool value);
    bool GetMinimizeWhenCapture() const { return mMinimizeWhenCapture; }

    CScreenInput& GetScreenInput() { return mScreenInput; }
    CAudioSource& GetAudioSource() { return mAudioSource; }
    // Hot key 0, 1 or 2; any other index answers hot key 0.
    CHotKey& GetHotKey(int index);

protected:
    CScreenInput mScreenInput;
    CAudioSource mAudioSource;
    CHotKey mHotKeys[kHotKeyCount];
    bool mMinimizeWhenCapture;
};
