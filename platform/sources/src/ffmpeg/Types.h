// Media types from FFmpeg's codec parameters and back.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "plat/streams.h"

namespace platsources {

// Bounds on what a file may claim.
constexpr int kMaxPictureSide = 16384;
constexpr int kMaxExtraData = 1 << 16;
constexpr int kMaxStreams = 64;

// The type of a stream; false for streams no pin can carry.
bool MediaTypeFromStream(const AVStream* st, bool fromAvi, CMediaType* mt);

struct CodecSetup {
    AVCodecID id = AV_CODEC_ID_NONE;
    bool video = false;
    int width = 0, height = 0;
    int rate = 0, channels = 0, bits = 0, blockAlign = 0, bitRate = 0;
    REFERENCE_TIME frameTime = 0;
    const uint8_t* extra = nullptr;
    int extraSize = 0;
};

// What a decoder needs from a media type; false when nothing decodes it.
bool CodecFromMediaType(const AM_MEDIA_TYPE* mt, CodecSetup* setup);

} // namespace platsources
