// The MPEG audio decoder: applies the user's channel for dual-mono audio
// (settings.ini) at Create and again at Configure.
#pragma once

#include "zkengine/FilterUtils.h"

struct IMpegAudioDecoder;

class ZKENGINE_API CMpegAudioDecoder : public CAudioDecoderWrapper {
public:
    CMpegAudioDecoder(CDirectShowGraph* graph, const SFilterRow& row);
    ~CMpegAudioDecoder() override;
    bool Create() override;
    void Release() override;
    void Configure() override;

    // The dual mode of a channel setting: 1 left, 2 right, else merged.
    static unsigned long DualModeOf(long channel);

protected:
    IMpegAudioDecoder* mMpegAudio;
};
