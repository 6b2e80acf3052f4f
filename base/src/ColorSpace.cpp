/*
 * Converts between RGB and YCbCr with integer tables and works out pixel, line and image sizes.
 * Initialize fills the tables by multiplying each byte value by its coefficient, so that a
 * conversion needs only lookups, sums and shifts. Before it runs the tables are zero and sCliping
 * is null, so it has to come before any conversion. The size functions do not depend on it.
 */
#include "zkbase/ColorSpace.h"

LONG UColorSpace::sRedCy[256], UColorSpace::sGreenCy[256], UColorSpace::sBlueCy[256];
LONG UColorSpace::sRedCb[256], UColorSpace::sGreenCb[256], UColorSpace::sBlueCb[256];
LONG UColorSpace::sRedCr[256], UColorSpace::sGreenCr[256], UColorSpace::sBlueCr[256];
LONG UColorSpace::sY[256];
LONG UColorSpace::sCrRed[256];
LONG UColorSpace::sCbGreen[256];
LONG UColorSpace::sCrGreen[256];
LONG UColorSpace::sCbBlue[256];
BYTE UColorSpace::sClipingTable[1024];
BYTE* UColorSpace::sCliping = nullptr;
BYTE UColorSpace::sGrey[256];
bool UColorSpace::sInitialized = false;

const WORD UColorSpace::sRGB555RMask = 0x7C00;
const WORD UColorSpace::sRGB555GMask = 0x03E0;
const WORD UColorSpace::sRGB555BMask = 0x001F;
// Red and green shift right and blue shifts left to reach the top of a byte: 0x7C00 >> 7, 0x03E0
// >> 2 and 0x001F << 3 all give 0xF8.
const BYTE UColorSpace::sRGB555RShift = 7;
const BYTE UColorSpace::sRGB555GShift = 2;
const BYTE UColorSpace::sRGB555BShift = 3;
const WORD UColorSpace::sRGB565RMask = 0xF800;
const WORD UColorSpace::sRGB565GMask = 0x07E0;
const WORD UColorSpace::sRGB565BMask = 0x001F;
const BYTE UColorSpace::sRGB565RShift = 8;
// Green has six bits here, so its highest value is 0x07E0 >> 3 = 0xFC.
const BYTE UColorSpace::sRGB565GShift = 3;
const BYTE UColorSpace::sRGB565BShift = 3;

bool UColorSpace::Initialize()
{
    for (LONG v = 0; v < 256; ++v) {
        sRedCy[v] = 66 * v;
        sGreenCy[v] = 129 * v;
        sBlueCy[v] = 25 * v;
        sRedCb[v] = -38 * v;
        sGreenCb[v] = -74 * v;
        sBlueCb[v] = 112 * v;
        sRedCr[v] = 112 * v;
        sGreenCr[v] = -94 * v;
        sBlueCr[v] = -18 * v;
        // These values are scaled by 128: 235 gives 149 * 219 = 32631, and >> 7 makes that 254.
        sY[v] = 149 * (v - 16);
        sCrRed[v] = 204 * (v - 128);
        sCbGreen[v] = -50 * (v - 128);
        sCrGreen[v] = -104 * (v - 128);
        sCbBlue[v] = 258 * (v - 128);
    }
    // The pointer sits 384 bytes into the table, so indexes from -384 to 639 are valid and clamp
    // to 0 to 255 without a branch. The extremes of sY plus sCbBlue, divided by 128, are about
    // -277 and 534 and fit.
    sCliping = sClipingTable + 384;
    for (LONG i = -384; i < 640; ++i)
        sCliping[i] = static_cast<BYTE>(i < 0 ? 0 : (i > 255 ? 255 : i));
    // Needs sY complete. Input 16 gives 0, and 0 gives -19 before Limit.
    for (LONG v = 0; v < 256; ++v)
        sGrey[v] = Limit(sY[v] >> 7);
    return true;
}

void UColorSpace::RGBtoYCbCr(const BYTE* rgb, BYTE* y, BYTE* cb, BYTE* cr)
{
    *y = RGBtoY(rgb[0], rgb[1], rgb[2]);
    *cb = RGBtoCb(rgb[0], rgb[1], rgb[2]);
    *cr = RGBtoCr(rgb[0], rgb[1], rgb[2]);
}

void UColorSpace::RGBtoYCbCr(const BYTE* rgb, USHORT* y, USHORT* cb, USHORT* cr)
{
    *y = RGBtoY(rgb[0], rgb[1], rgb[2]);
    *cb = RGBtoCb(rgb[0], rgb[1], rgb[2]);
    *cr = RGBtoCr(rgb[0], rgb[1], rgb[2]);
}

// Works in place on 4-byte pixels without row padding; the fourth byte is kept.
void UColorSpace::RGBtoYCbCr(BYTE* data, ULONG width, ULONG height)
{
    for (ULONG row = 0; row < height; ++row) {
        for (ULONG col = 0; col < width; ++col, data += 4) {
            // Locals are needed because writing y straight to data[0] would destroy red before cb
            // and cr are computed.
            BYTE y, cb, cr;
            RGBtoYCbCr(data, &y, &cb, &cr);
            data[0] = y;
            data[1] = cb;
            data[2] = cr;
        }
    }
}

void UColorSpace::YCbCrtoRGB(const BYTE* y, const BYTE* cb, const BYTE* cr, BYTE* rgb)
{
    rgb[0] = YCbCrtoR(*y, *cb, *cr);
    rgb[1] = YCbCrtoG(*y, *cb, *cr);
    rgb[2] = YCbCrtoB(*y, *cb, *cr);
}

// Two neighbouring pixels share one cb and cr pair. Bytes 3 and 7 of rgb are not written.
void UColorSpace::YCbCrtoRGB2(const BYTE* y, const BYTE* cb, const BYTE* cr, BYTE* rgb)
{
    rgb[0] = YCbCrtoR(y[0], *cb, *cr);
    rgb[1] = YCbCrtoG(y[0], *cb, *cr);
    rgb[2] = YCbCrtoB(y[0], *cb, *cr);
    rgb[4] = YCbCrtoR(y[1], *cb, *cr);
    rgb[5] = YCbCrtoG(y[1], *cb, *cr);
    rgb[6] = YCbCrtoB(y[1], *cb, *cr);
}

void UColorSpace::YCbCrtoRGB(BYTE* data, ULONG width, ULONG height)
{
    for (ULONG row = 0; row < height; ++row) {
        for (ULONG col = 0; col < width; ++col, data += 4) {
            // Copied first, since rgb[0] overwrites the y that green and blue still need.
            BYTE y = data[0], cb = data[1], cr = data[2];
            YCbCrtoRGB(&y, &cb, &cr, data);
        }
    }
}

bool UColorSpace::GetTopDown(EColorFormat format, int height)
{
    // Only formats numbered 100 to 107 can be bottom-up, and they are so unless height is
    // negative.
    return format < 100 || format > 107 || height < 0;
}

ULONG UColorSpace::GetImageSize(USHORT bitsPerPixel, USHORT width, USHORT height)
{
    ULONG line = static_cast<USHORT>((static_cast<ULONG>(bitsPerPixel) * width) / 8);
    // At 24 bits, lines are padded to a multiple of 4 bytes: 5 pixels take 15, rounded up to 16.
    if (bitsPerPixel == 24 && (line % 4) != 0)
        line += 4 - line % 4;
    return static_cast<ULONG>(height) * line;
}

SHORT UColorSpace::GetLineSize(EColorFormat format, USHORT width)
{
    LONG w = width;
    switch (format) {
    case kColorPalette8:
        return static_cast<SHORT>(w);
    case kColorRgb555:
    case kColorRgb565:
    case kColorUyvy:
    case kColorYuy2:
    case kColorYvyu:
        return static_cast<SHORT>(2 * w);
    case kColorRgb24:
        // Adding 3 and clearing the low two bits rounds up to 4: 15 + 3 = 18 becomes 16, while 12
        // stays 12.
        return static_cast<SHORT>((3 * w + 3) & ~3);
    default:
        return static_cast<SHORT>(4 * w);
    }
}

BYTE UColorSpace::GetPixelSize(EColorFormat format)
{
    switch (format) {
    case kColorPalette8:
        return 1;
    case kColorRgb555:
    case kColorRgb565:
        return 2;
    case kColorRgb24:
        return 3;
    // Formats not named above count as 4 bytes, RGB32 and RGBA32 among them.
    default:
        return 4;
    }
}
