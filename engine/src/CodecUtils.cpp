/*
 * Classifies numeric splitter types by whether their container can carry video or audio; unlisted
 * values yield false.
 */
#include "zkengine/CodecUtils.h"

bool UCodecUtils::HasVideoCodec(ESplitterType type)
{
    switch (type) {
    case 1:    // AVI
    case 15:   // DV
    case 17:   // MP4
    case 1000: // OGM
    case 2000: // DivX
    case 2001: // XviD
    case 2003: // animated GIF
    case 2010: // MKV
    case 2100: // image files
    case 2101: // SWF
        return true;
    default:
        return false;
    }
}

bool UCodecUtils::HasAudioCodec(ESplitterType type, bool audioOnly)
{
    // Audio-only mode uses its own list: type 2 passes only here, while type 15 passes only in the
    // full check.
    if (audioOnly)
        return type == 1 || type == 2 || type == 5 || type == 17 || type == 1000;
    switch (type) {
    case 1:
    case 15:
    case 17:
    case 1000:
    case 2000:
    case 2001:
    case 2010:
        return true;
    default:
        return false;
    }
}
