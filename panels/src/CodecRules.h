// Which output containers carry a video or an audio codec choice.
#pragma once

#include "zkmedia/MediaTypes.h"

namespace ZkPanels {

// Types not listed, such as MPEG-1, MPEG-2, Windows Media and QuickTime, fall to the default and
// have no video codec choice.
inline bool HasVideoCodec(ESplitterType type)
{
    switch (type) {
    case kSplitterAvi:
    case kSplitterDvFile:
    case kSplitterMp4:
    case kSplitterOgg:
    case kSplitterDivX:
    case kSplitterXviD:
    case kSplitterAnimatedGif:
    case kSplitterMatroska:
    case kSplitterImageFiles:
    case kSplitterSwf:
        return true;
    default:
        return false;
    }
}

// The answer can differ by mode: MPEG-1 has an audio codec choice only when audioOnly is true,
// Matroska and DV only when it is false. Animated GIF, image files and SWF have none in either
// mode, although they have a video codec choice.
inline bool HasAudioCodec(ESplitterType type, bool audioOnly)
{
    if (audioOnly)
        return type == kSplitterAvi || type == kSplitterMpeg1 || type == kSplitterWav || type == kSplitterMp4 ||
               type == kSplitterOgg;
    switch (type) {
    case kSplitterAvi:
    case kSplitterDvFile:
    case kSplitterMp4:
    case kSplitterOgg:
    case kSplitterDivX:
    case kSplitterXviD:
    case kSplitterMatroska:
        return true;
    default:
        return false;
    }
}

} // namespace ZkPanels
