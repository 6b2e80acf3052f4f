#pragma once

#include "zkbase/ZkBaseExport.h"

// Colour-format codes of video frames. The values are the codes that frames,
// settings and media types carry; the names are ours: kColor followed by the
// format's common name.
//
// Layouts (byte 0 first): RGB555 and RGB565 are little-endian 16-bit words;
// RGB24 is B, G, R with rows padded to 4 bytes; kColorRgbx32 is R, G, B,
// unused; kColorXbgr32 is unused, B, G, R; RGBA32 is B, G, R, A; RGB32 is
// B, G, R, unused. AYUV is A, Y, U, V; UYVY, YUY2 and YVYU are packed 4:2:2;
// IYUV (Y, U, V planes) and YV12 (Y, V, U) are planar 4:2:0; YVU9 (Y, V, U)
// is planar 4:1:0; kColorGrey is one luma byte per pixel. Y411, Y211 and
// IF09 are codes only.
//
// RGB frames (100-107) are stored bottom row first unless their height is
// negative; YUV and grey frames are always top row first.
enum EColorFormat : LONG {
    kColorNone = 0,  // none, or any format where a request allows it
    kColorPalette8 = 100,
    kColorRgb555 = 101,
    kColorRgb565 = 102,
    kColorRgb24 = 103,
    kColorRgbx32 = 104,
    kColorXbgr32 = 105,
    kColorRgba32 = 106,
    kColorRgb32 = 107,
    kColorAyuv = 200,
    kColorUyvy = 201,
    kColorY411 = 202,
    kColorY211 = 203,
    kColorYuy2 = 204,
    kColorYvyu = 205,
    kColorIf09 = 206,
    kColorIyuv = 207,
    kColorYv12 = 208,
    kColorYvu9 = 209,
    kColorGrey = 1000,
};

// Fixed-point BT.601 (studio range) conversion between RGB and YCbCr,
// clipping, 16-bit RGB packing and frame sizes. Static only; the tables are
// built once by Initialize and read-only afterwards.
class ZKBASE_API UColorSpace {
public:
    UColorSpace() = delete;

    static LONG sRedCy[256], sGreenCy[256], sBlueCy[256];
    static LONG sRedCb[256], sGreenCb[256], sBlueCb[256];
    static LONG sRedCr[256], sGreenCr[256], sBlueCr[256];
    static LONG sY[256];
    static LONG sCrRed[256];
    static LONG sCbGreen[256];
    static LONG sCrGreen[256];
    static LONG sCbBlue[256];
    static BYTE sClipingTable[1024];
    // Entry 384 of sClipingTable: valid for indexes -384..639.
    static BYTE* sCliping;
    static BYTE sGrey[256];
    static bool sInitialized;

    static const WORD sRGB555RMask, sRGB555GMask, sRGB555BMask;
    static const BYTE sRGB555RShift, sRGB555GShift, sRGB555BShift;
    static const WORD sRGB565RMask, sRGB565GMask, sRGB565BMask;
    static const BYTE sRGB565RShift, sRGB565GShift, sRGB565BShift;

    // Builds the tables; always true. Does not look at sInitialized.
    static bool Initialize();

    static BYTE Limit(LONG v) { return sCliping[v]; }

    static BYTE RGBtoY(BYTE r, BYTE g, BYTE b)
    {
        return Limit((sRedCy[r] + sGreenCy[g] + sBlueCy[b] + 4096) >> 8);
    }
    static BYTE RGBtoCb(BYTE r, BYTE g, BYTE b)
    {
        return Limit((sRedCb[r] + sGreenCb[g] + sBlueCb[b] + 32768) >> 8);
    }
    static BYTE RGBtoCr(BYTE r, BYTE g, BYTE b)
    {
        return Limit((sRedCr[r] + sGreenCr[g] + sBlueCr[b] + 32768) >> 8);
    }
    static BYTE YCbCrtoR(BYTE y, BYTE /*cb*/, BYTE cr) { return Limit((sY[y] + sCrRed[cr]) >> 7); }
    static BYTE YCbCrtoG(BYTE y, BYTE cb, BYTE cr)
    {
        return Limit((sY[y] + sCrGreen[cr] + sCbGreen[cb]) >> 7);
    }
    static BYTE YCbCrtoB(BYTE y, BYTE cb, BYTE /*cr*/) { return Limit((sY[y] + sCbBlue[cb]) >> 7); }

    // rgb[0] red, rgb[1] green, rgb[2] blue.
    static void RGBtoYCbCr(const BYTE* rgb, BYTE* y, BYTE* cb, BYTE* cr);
    static void RGBtoYCbCr(const BYTE* rgb, USHORT* y, USHORT* cb, USHORT* cr);
    // In place over width x height four-byte pixels; byte 3 is untouched.
    static void RGBtoYCbCr(BYTE* data, ULONG width, ULONG height);
    static void YCbCrtoRGB(const BYTE* y, const BYTE* cb, const BYTE* cr, BYTE* rgb);
    // Two pixels sharing chroma: y[0] to rgb[0..2], y[1] to rgb[4..6].
    static void YCbCrtoRGB2(const BYTE* y, const BYTE* cb, const BYTE* cr, BYTE* rgb);
    static void YCbCrtoRGB(BYTE* data, ULONG width, ULONG height);

    static BYTE GreytoColor(BYTE v) { return sGrey[v]; }

    static WORD MakeRgb555(BYTE r, BYTE g, BYTE b)
    {
        return static_cast<WORD>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    }
    static WORD MakeRgb565(BYTE r, BYTE g, BYTE b)
    {
        return static_cast<WORD>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    }

    static BYTE RGB16toR(WORD p, WORD mask, BYTE shift) { return static_cast<BYTE>((p & mask) >> shift); }
    static BYTE RGB16toG(WORD p, WORD mask, BYTE shift) { return static_cast<BYTE>((p & mask) >> shift); }
    static BYTE RGB16toB(WORD p, WORD mask, BYTE shift) { return static_cast<BYTE>((p & mask) << shift); }
    static BYTE RGB16toY(WORD p, WORD rMask, BYTE rShift, WORD gMask, BYTE gShift, WORD bMask, BYTE bShift)
    {
        return RGBtoY(RGB16toR(p, rMask, rShift), RGB16toG(p, gMask, gShift), RGB16toB(p, bMask, bShift));
    }
    static BYTE RGB16toCb(WORD p, WORD rMask, BYTE rShift, WORD gMask, BYTE gShift, WORD bMask, BYTE bShift)
    {
        return RGBtoCb(RGB16toR(p, rMask, rShift), RGB16toG(p, gMask, gShift), RGB16toB(p, bMask, bShift));
    }
    static BYTE RGB16toCr(WORD p, WORD rMask, BYTE rShift, WORD gMask, BYTE gShift, WORD bMask, BYTE bShift)
    {
        return RGBtoCr(RGB16toR(p, rMask, rShift), RGB16toG(p, gMask, gShift), RGB16toB(p, bMask, bShift));
    }

    static BYTE RGB555toR(WORD p) { return RGB16toR(p, sRGB555RMask, sRGB555RShift); }
    static BYTE RGB555toG(WORD p) { return RGB16toG(p, sRGB555GMask, sRGB555GShift); }
    static BYTE RGB555toB(WORD p) { return RGB16toB(p, sRGB555BMask, sRGB555BShift); }
    static BYTE RGB565toR(WORD p) { return RGB16toR(p, sRGB565RMask, sRGB565RShift); }
    static BYTE RGB565toG(WORD p) { return RGB16toG(p, sRGB565GMask, sRGB565GShift); }
    static BYTE RGB565toB(WORD p) { return RGB16toB(p, sRGB565BMask, sRGB565BShift); }
    static BYTE RGB555toY(WORD p) { return RGBtoY(RGB555toR(p), RGB555toG(p), RGB555toB(p)); }
    static BYTE RGB555toCb(WORD p) { return RGBtoCb(RGB555toR(p), RGB555toG(p), RGB555toB(p)); }
    static BYTE RGB555toCr(WORD p) { return RGBtoCr(RGB555toR(p), RGB555toG(p), RGB555toB(p)); }
    static BYTE RGB565toY(WORD p) { return RGBtoY(RGB565toR(p), RGB565toG(p), RGB565toB(p)); }
    static BYTE RGB565toCb(WORD p) { return RGBtoCb(RGB565toR(p), RGB565toG(p), RGB565toB(p)); }
    static BYTE RGB565toCr(WORD p) { return RGBtoCr(RGB565toR(p), RGB565toG(p), RGB565toB(p)); }

    // True for formats outside the RGB family 100-107, or a negative height.
    static bool GetTopDown(EColorFormat format, int height);
    // Bytes of an image; only 24-bit lines are padded to a multiple of 4.
    static ULONG GetImageSize(USHORT bitsPerPixel, USHORT width, USHORT height);
    static SHORT GetLineSize(EColorFormat format, USHORT width);
    static BYTE GetPixelSize(EColorFormat format);
};
