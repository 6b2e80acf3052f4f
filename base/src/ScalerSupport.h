#pragma once

// Shared helpers of the scaler family (internal to zkbase).

#include "zkbase/ColorSpace.h"

#include <cstring>

namespace zkscaler {

// Byte offsets of R, G, B inside a pixel of an RGB format.
inline void RgbOffsets(EColorFormat format, BYTE& r, BYTE& g, BYTE& b)
{
    switch (format) {
    case kColorRgbx32: r = 0; g = 1; b = 2; break;
    case kColorXbgr32: r = 3; g = 2; b = 1; break;
    default: r = 2; g = 1; b = 0; break;
    }
}

// Byte offsets of Y, U, V inside a pixel of a YUV format; other formats
// keep the values they had.
inline void YuvOffsets(EColorFormat format, BYTE& y, BYTE& u, BYTE& v)
{
    switch (format) {
    case kColorAyuv: y = 1; u = 2; v = 3; break;
    case kColorUyvy: y = 1; u = 0; v = 2; break;
    case kColorYuy2: y = 0; u = 1; v = 3; break;
    case kColorYvyu: y = 0; u = 3; v = 1; break;
    case kColorIyuv:
    case kColorYv12:
    case kColorYvu9:
    case kColorGrey: y = 0; u = 0; v = 0; break;
    default: break;
    }
}

// The YUV input layouts that have a processing path.
inline bool IsReadableYuv(EColorFormat format)
{
    switch (format) {
    case kColorAyuv:
    case kColorUyvy:
    case kColorYuy2:
    case kColorYvyu:
    case kColorIyuv:
    case kColorYv12:
    case kColorYvu9:
    case kColorGrey: return true;
    default: return false;
    }
}

inline WORD Read16(const BYTE* p)
{
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

inline void Write16(BYTE* p, WORD v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}

// Unpacks a 16-bit pixel of RGB555 (or RGB565 when `is565`).
inline void Unpack16(WORD p, bool is565, BYTE& r, BYTE& g, BYTE& b)
{
    if (is565) {
        r = UColorSpace::RGB565toR(p);
        g = UColorSpace::RGB565toG(p);
        b = UColorSpace::RGB565toB(p);
    } else {
        r = UColorSpace::RGB555toR(p);
        g = UColorSpace::RGB555toG(p);
        b = UColorSpace::RGB555toB(p);
    }
}

inline void InitializeColorSpace()
{
    if (!UColorSpace::sInitialized)
        UColorSpace::sInitialized = UColorSpace::Initialize();
}

}  // namespace zkscaler

namespace zkscaler {

// The UColorSpace formulas with the table products written out, so that
// loops over contiguous samples can vectorise; results are identical.
inline LONG Clip(LONG v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

inline void YuvToRgb(BYTE y, BYTE u, BYTE v, BYTE* r, BYTE* g, BYTE* b)
{
    const LONG yy = 149 * (static_cast<LONG>(y) - 16);
    const LONG uu = static_cast<LONG>(u) - 128;
    const LONG vv = static_cast<LONG>(v) - 128;
    *r = static_cast<BYTE>(Clip((yy + 204 * vv) >> 7));
    *g = static_cast<BYTE>(Clip((yy - 104 * vv - 50 * uu) >> 7));
    *b = static_cast<BYTE>(Clip((yy + 258 * uu) >> 7));
}

inline BYTE RgbToY(BYTE r, BYTE g, BYTE b)
{
    return static_cast<BYTE>(Clip((66 * r + 129 * g + 25 * b + 4096) >> 8));
}

inline BYTE RgbToU(BYTE r, BYTE g, BYTE b)
{
    return static_cast<BYTE>(Clip((-38 * r - 74 * g + 112 * b + 32768) >> 8));
}

inline BYTE RgbToV(BYTE r, BYTE g, BYTE b)
{
    return static_cast<BYTE>(Clip((112 * r - 94 * g - 18 * b + 32768) >> 8));
}

}  // namespace zkscaler
