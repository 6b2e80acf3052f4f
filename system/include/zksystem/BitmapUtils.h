#pragma once

#include "plat/gdi/types.h"
#include "zksystem/ZkSystemExport.h"

// Bitmap helpers.
class ZKSYSTEM_API UBitmapUtils {
public:
    // 15 and 16 bits give 2 bytes, 24 give 3, 32 give 4, anything else 0.
    static UCHAR GetBytesPerPixel(USHORT bitsPerPixel);
    // Turns a 15, 16, 24 or 32-bit bitmap, in place, into the grey look of a
    // disabled image: pixels of luma above 30 become grey of that luma, at
    // least 128; darker pixels stay. 15 bits read as RGB555, 16 as RGB565.
    // Anything else, or a bitmap whose bits cannot be read, is left alone.
    static void MakeMonochrome(HBITMAP& bitmap);
};
