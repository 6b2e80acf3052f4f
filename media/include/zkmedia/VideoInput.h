#pragma once

#include "zkmedia/AudioInput.h"
#include "zkmedia/VideoInfo.h"

// What is known of an input with pictures: the audio input's facts and the
// video format. It has no duration of its own: its SetDuration sets the
// inherited one but notifies 'vipv'. SetDuration is not virtual, so the
// code sent depends on the type the caller holds: through a CAudioInput
// reference the same change notifies 'aipv'.
//
// Stored: the audio input's fields, the duration a second time, then the
// video info record; loading keeps the second copy.
class ZKMEDIA_API CVideoInput : public CAudioInput {
    ZKMEDIA_PERSIST_STUBS(CVideoInput)
public:
    static constexpr LONG kType = ZkFourCC("vipt");
    static constexpr LONG kDurationChanged = ZkFourCC("vipv");

    CVideoInput();
    CVideoInput(const CVideoInput& other);
    ~CVideoInput() override;
    CVideoInput& operator=(const CVideoInput& other);

    void Clean() override;
    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    double ValidateDuration(double value) override { return value; }
    void SideEffectDurationChanged() override {}

    bool SetDuration(double seconds);
    CVideoInfo& GetVideoInfo() { return mVideoInfo; }

protected:
    CVideoInfo mVideoInfo;
};
