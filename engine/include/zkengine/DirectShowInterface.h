#pragma once

#include "zkengine/ZkEngineExport.h"

// The start-up check of the runtime versions the engine needs.
class ZKENGINE_API UDirectShowInterface {
public:
    UDirectShowInterface() = delete;

    // False, after telling the user and opening the download page, when
    // DirectX 8.0 is missing, or Windows Media Format 9 when it is required.
    static bool CheckValidVersion(bool needsWmf);
};
