#pragma once

#include "zkmedia/AudioType.h"
#include "zkmedia/VideoCodec.h"
#include "zkmedia/VideoOutput.h"

class CVideoInput;

// The complete output format: container, audio codec, Windows Media
// profile, video output and video codec. A change of container drops the
// video codec's settings.
class ZKMEDIA_API CVideoType : public CAudioType {
    ZKMEDIA_PERSIST_STUBS(CVideoType)
public:
    static constexpr LONG kType = ZkFourCC("vtyp");

    CVideoType();
    CVideoType(const CVideoType& other);
    ~CVideoType() override;
    CVideoType& operator=(const CVideoType& other);

    void Clean() override;
    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    ESplitterType ValidateSplitterType(ESplitterType value) override { return value; }
    void SideEffectSplitterTypeChanged() override;

    // True only with an input, when this output and the input are both
    // AVI: the streams can be copied into the new file as they are.
    bool CanRemuxOnly(CVideoInput* input);

    CVideoOutput& GetVideoOutput() { return mVideoOutput; }
    CVideoCodec& GetVideoCodec() { return mVideoCodec; }
    void SetVideoCodecSettings(CHandle& settings) { mVideoCodec.SetSettings(settings); }
    CHandle& GetVideoCodecSettings() { return mVideoCodec.GetSettings(); }

protected:
    CVideoOutput mVideoOutput;
    CVideoCodec mVideoCodec;
};
