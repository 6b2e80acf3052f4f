#pragma once

#include "zkengine/ZkEngineExport.h"
#include "zkmedia/MediaTypes.h"

// Which output container types take a codec choice.
class ZKENGINE_API UCodecUtils {
public:
    UCodecUtils() = delete;

    static bool HasVideoCodec(ESplitterType type);
    static bool HasAudioCodec(ESplitterType type, bool audioOnly);
};
