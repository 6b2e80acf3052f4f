#pragma once

#include "zksystem/ZkSystemExport.h"

class ZKSYSTEM_API USystemUtils {
public:
    // The major number of the system's version, read from the registry;
    // 0 when it is not recorded.
    static int GetKernelVersion();
};
