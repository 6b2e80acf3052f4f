#pragma once

#include "zksystem/ZkSystemExport.h"

// Bitmap helpers.
class ZKSYSTEM_API UBitmapUtils {
public:
    // 15 and 16 bits give 2 bytes, 24 give 3, 32 give 4, anything else 0.
    static UCHAR GetBytesPerPixel(USHORT bitsPerPixel);
};
