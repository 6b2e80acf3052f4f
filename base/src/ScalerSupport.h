#pragma once

// Shared helpers of the scaler family (internal to zkbase).

#include "zkbase/ColorSpace.h"

#include <cstdint>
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

namespace zkscaler {

// The shape of a column map's table, found once per frame so that the
// gathers of regular maps (equal sizes, halvings) go without the table:
// entry j = (j >> shift) * step when `regular`.
struct SMapPattern {
    bool regular;
    int shift;
    LONG step;
};

inline SMapPattern FindPattern(const LONG* table, int n)
{
    for (int shift = 0; shift < 2; ++shift) {
        const int probe = 1 << shift;
        const LONG step = n > probe ? table[probe] : 0;
        bool ok = true;
        for (int j = 0; j < n && ok; ++j)
            ok = table[j] == static_cast<LONG>(j >> shift) * step;
        if (ok)
            return {true, shift, step};
    }
    return {false, 0, 0};
}

template <int Step, int Shift>
inline void GatherRegular(const BYTE* __restrict src, int j0, int n, BYTE* __restrict dst)
{
    if (Shift == 1 && (j0 & 1) == 0) {
        // Each sample serves two outputs.
        const BYTE* s = src + static_cast<ptrdiff_t>(j0 >> 1) * Step;
        const int pairs = n >> 1;
        for (int p = 0; p < pairs; ++p) {
            const BYTE v = s[static_cast<ptrdiff_t>(p) * Step];
            dst[2 * p] = v;
            dst[2 * p + 1] = v;
        }
        if (n & 1)
            dst[n - 1] = s[static_cast<ptrdiff_t>(pairs) * Step];
        return;
    }
    for (int k = 0; k < n; ++k)
        dst[k] = src[static_cast<ptrdiff_t>((j0 + k) >> Shift) * Step];
}

// The samples src[table[j0 + k]] for k < n: gathered into dst, or, when
// they already lie side by side, read where they are.
inline const BYTE* Gather(const SMapPattern& p, const BYTE* __restrict src, const LONG* __restrict table, int j0,
                          int n, BYTE* __restrict dst)
{
    if (p.regular) {
        switch (p.shift * 16 + p.step) {
        case 0: std::memset(dst, src[0], static_cast<size_t>(n)); return dst;
        case 1: return src + j0;
        case 2: GatherRegular<2, 0>(src, j0, n, dst); return dst;
        case 3: GatherRegular<3, 0>(src, j0, n, dst); return dst;
        case 4: GatherRegular<4, 0>(src, j0, n, dst); return dst;
        case 16 + 1: GatherRegular<1, 1>(src, j0, n, dst); return dst;
        case 16 + 2: GatherRegular<2, 1>(src, j0, n, dst); return dst;
        case 16 + 4: GatherRegular<4, 1>(src, j0, n, dst); return dst;
        default: break;
        }
    }
    table += j0;
    for (int k = 0; k < n; ++k)
        dst[k] = src[table[k]];
    return dst;
}

}  // namespace zkscaler

namespace zkscaler {

typedef uint32_t __attribute__((may_alias, aligned(1))) UnalignedWord;

// Writes B, G, R to bytes 0, 1, 2 of n four-byte pixels. Byte 3 is read and
// written back unchanged, so that whole words are stored and the loop
// vectorises.
inline void StoreBgrx(BYTE* dst, const BYTE* __restrict r, const BYTE* __restrict g, const BYTE* __restrict b, int n)
{
    UnalignedWord* out = reinterpret_cast<UnalignedWord*>(dst);
    for (int k = 0; k < n; ++k)
        out[k] = (out[k] & 0xFF000000u) | (static_cast<uint32_t>(r[k]) << 16) | (static_cast<uint32_t>(g[k]) << 8) | b[k];
}

}  // namespace zkscaler

namespace zkscaler {

// Writes B, G, R of n three-byte pixels, four pixels to three words.
inline void StoreBgr(BYTE* dst, const BYTE* __restrict r, const BYTE* __restrict g, const BYTE* __restrict b, int n)
{
    UnalignedWord* out = reinterpret_cast<UnalignedWord*>(dst);
    int k = 0;
    for (; k + 4 <= n; k += 4, out += 3) {
        out[0] = b[k] | (g[k] << 8) | (r[k] << 16) | (static_cast<uint32_t>(b[k + 1]) << 24);
        out[1] = g[k + 1] | (r[k + 1] << 8) | (b[k + 2] << 16) | (static_cast<uint32_t>(g[k + 2]) << 24);
        out[2] = r[k + 2] | (b[k + 3] << 8) | (g[k + 3] << 16) | (static_cast<uint32_t>(r[k + 3]) << 24);
    }
    BYTE* d = reinterpret_cast<BYTE*>(out);
    for (; k < n; ++k, d += 3) {
        d[0] = b[k];
        d[1] = g[k];
        d[2] = r[k];
    }
}

}  // namespace zkscaler

namespace zkscaler {

// YCbCrtoR, YCbCrtoG and YCbCrtoB of n contiguous samples, in 16-bit lanes
// with the same results: with d = Y - 16 and h = floor(149 d / 2),
//   R = (149 d + 204 V') >> 7 = (h + 102 V') >> 6
//   G = (149 d - 104 V' - 50 U') >> 7 = (h - 52 V' - 25 U') >> 6
//   B = (149 d + 258 U') >> 7 = ((h + U') >> 6) + 2 U'
// (U' = U - 128, V' = V - 128), every term within 16 bits.
inline void ConvertYuvChunk(const BYTE* __restrict ys, const BYTE* __restrict us, const BYTE* __restrict vs,
                            BYTE* __restrict rs, BYTE* __restrict gs, BYTE* __restrict bs, int n)
{
    for (int k = 0; k < n; ++k) {
        const int16_t d = static_cast<int16_t>(ys[k] - 16);
        const int16_t u = static_cast<int16_t>(us[k] - 128);
        const int16_t v = static_cast<int16_t>(vs[k] - 128);
        const int16_t h = static_cast<int16_t>(74 * d + (d >> 1));
        int16_t r = static_cast<int16_t>(static_cast<int16_t>(h + 102 * v) >> 6);
        int16_t g = static_cast<int16_t>(static_cast<int16_t>(h - 52 * v - 25 * u) >> 6);
        int16_t b = static_cast<int16_t>((static_cast<int16_t>(h + u) >> 6) + 2 * u);
        r = r < 0 ? 0 : (r > 255 ? 255 : r);
        g = g < 0 ? 0 : (g > 255 ? 255 : g);
        b = b < 0 ? 0 : (b > 255 ? 255 : b);
        rs[k] = static_cast<BYTE>(r);
        gs[k] = static_cast<BYTE>(g);
        bs[k] = static_cast<BYTE>(b);
    }
}

}  // namespace zkscaler
