#pragma once

#include "zkmedia/ConvertAudio.h"

// An audio conversion preset to MP3 (44100 Hz, stereo, 16 bits). Not
// exported: it is made by its type code.
class CConvertAudioToMp3 : public CConvertAudio {
    ZKMEDIA_PERSIST_STUBS(CConvertAudioToMp3)
public:
    static constexpr LONG kType = ZkFourCC("mtow");

    CConvertAudioToMp3();
    CConvertAudioToMp3(const CConvertAudioToMp3& other) = default;
    ~CConvertAudioToMp3() override;
    CConvertAudioToMp3& operator=(const CConvertAudioToMp3& other) = default;
};
