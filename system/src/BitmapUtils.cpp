/*
 * Gives a bitmap a greyed, disabled look in place, and tells how many bytes a pixel takes at a
 * given depth. MakeMonochrome copies the pixels out, passes each one through GreyOf and writes the
 * block back in one call. A bitmap it cannot read or whose depth has no byte size is left as it
 * was.
 */
#include "zksystem/BitmapUtils.h"

#include <new>

#include "plat/gdi/objects.h"
#include "zkbase/ColorSpace.h"

UCHAR UBitmapUtils::GetBytesPerPixel(USHORT bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 15:
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    // 0 marks a depth without direct colour handling, such as 8 bits, and makes MakeMonochrome
    // give up.
    default: return 0;
    }
}

namespace {

// The disabled look of one colour; false when it stays as it is.
bool GreyOf(BYTE& r, BYTE& g, BYTE& b)
{
    BYTE y = UColorSpace::RGBtoY(r, g, b);
    // Near-black pixels keep their colour and the rest are lifted to at least mid grey: a
    // brightness of 30 stays, 31 becomes 128, 200 remains 200.
    if (y <= 30)
        return false;
    if (y < 128)
        y = 128;
    // 128 is the neutral chroma value, so the result carries brightness without colour.
    r = UColorSpace::YCbCrtoR(y, 128, 128);
    g = UColorSpace::YCbCrtoG(y, 128, 128);
    b = UColorSpace::YCbCrtoB(y, 128, 128);
    return true;
}

}  // namespace

void UBitmapUtils::MakeMonochrome(HBITMAP& bitmap)
{
    if (!bitmap)
        return;
    BITMAP bm{};
    if (!GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight == 0)
        return;
    USHORT depth = bm.bmBitsPixel;
    UCHAR bytes = GetBytesPerPixel(depth);
    if (!bytes)
        return;
    LONG height = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    // Rows as GetBitmapBits lays them out.
    LONG total = GetBitmapBits(bitmap, 0, nullptr);
    if (total <= 0 || total % height != 0)
        return;
    size_t stride = size_t(total / height);
    // Rows may be padded, hence the stride is derived from the total: 5 pixels of 24 bits need 15
    // bytes but take 16. A smaller stride would let the inner loop run past its row.
    if (stride < size_t(bm.bmWidth) * bytes)
        return;
    BYTE* bits = new (std::nothrow) BYTE[size_t(total)];
    if (!bits)
        return;
    if (GetBitmapBits(bitmap, total, bits) != total) {
        delete[] bits;
        return;
    }
    for (LONG row = 0; row < height; ++row) {
        BYTE* p = bits + size_t(row) * stride;
        for (LONG x = 0; x < bm.bmWidth; ++x, p += bytes) {
            if (bytes == 2) {
                WORD v = WORD(p[0] | (p[1] << 8));
                BYTE r, g, b;
                if (depth == 15) {
                    r = UColorSpace::RGB555toR(v);
                    g = UColorSpace::RGB555toG(v);
                    b = UColorSpace::RGB555toB(v);
                } else {
                    r = UColorSpace::RGB565toR(v);
                    g = UColorSpace::RGB565toG(v);
                    b = UColorSpace::RGB565toB(v);
                }
                if (!GreyOf(r, g, b))
                    continue;
                v = depth == 15 ? UColorSpace::MakeRgb555(r, g, b) : UColorSpace::MakeRgb565(r, g, b);
                p[0] = BYTE(v & 0xFF);
                p[1] = BYTE(v >> 8);
            } else {
                // Bytes lie in the order blue, green, red; the fourth byte of a 32-bit pixel is
                // not touched.
                BYTE b = p[0], g = p[1], r = p[2];
                if (!GreyOf(r, g, b))
                    continue;
                p[0] = b;
                p[1] = g;
                p[2] = r;
            }
        }
    }
    SetBitmapBits(bitmap, DWORD(total), bits);
    delete[] bits;
}
