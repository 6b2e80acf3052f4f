#include "zksystem/BitmapUtils.h"

UCHAR UBitmapUtils::GetBytesPerPixel(USHORT bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 15:
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
    }
}
