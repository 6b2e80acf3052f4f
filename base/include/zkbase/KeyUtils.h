#pragma once

#include "zkbase/ZkBaseExport.h"

// Whether a modifier key is held now.
class ZKBASE_API UKeyUtils {
public:
    static bool IsControlDown();
    static bool IsShiftDown();
    static bool IsAltDown();
};
