#include "zkbase/RgbVideoScaler.h"

#include "ScalerSupport.h"

CRgbVideoScaler::CRgbVideoScaler()
    : mInputBytePerPixel(0), mInputLineSize(0), mInputOffset{0, 0, 0}, mOutputBytePerPixel(0), mOutputLineSize(0),
      mOutputOffset{0, 0, 0}
{
}

CRgbVideoScaler::~CRgbVideoScaler() = default;

void CRgbVideoScaler::InitializeInputOffset()
{
    zkscaler::RgbOffsets(mInputColor, mInputOffset[0], mInputOffset[1], mInputOffset[2]);
}

void CRgbVideoScaler::InitializeOutputOffset()
{
    zkscaler::RgbOffsets(mOutputColor, mOutputOffset[0], mOutputOffset[1], mOutputOffset[2]);
}

void CRgbVideoScaler::InitializeTempData()
{
    mInputBytePerPixel = GetInputBytePerPixel();
    mInputLineSize = GetInputLineSize();
    mOutputBytePerPixel = GetOutputBytePerPixel();
    mOutputLineSize = GetOutputLineSize();
}

void CRgbVideoScaler::InitializeXMaps()
{
    CVideoScaler::InitializeXMaps();
    for (CMemoryMap& map : mColumnMap)
        SetupMap(map, mInputBytePerPixel, mInputWidth, mOutputWidth);
}

void CRgbVideoScaler::InitializeYMaps()
{
    CVideoScaler::InitializeYMaps();
    for (CMemoryMap& map : mRowMap)
        SetupMap(map, mInputLineSize, mInputHeight, mOutputHeight);
}

namespace {

// One output row of an RGB to RGB resample; the three channel maps share
// one table. A fixed output pixel size lets the compiler unroll.
template <int OutBpp>
void ResampleRow(const BYTE* src, BYTE* dst, const LONG* xt, USHORT width, const BYTE* in, const BYTE* out,
                 int outBpp)
{
    const int ob = OutBpp ? OutBpp : outBpp;
    const BYTE ir = in[0], ig = in[1], ib = in[2];
    const BYTE orr = out[0], og = out[1], obl = out[2];
    for (USHORT j = 0; j < width; ++j, dst += ob) {
        const BYTE* s = src + xt[j];
        dst[orr] = s[ir];
        dst[og] = s[ig];
        dst[obl] = s[ib];
    }
}

// One output row where both sides have the same 32-bit layout: each input
// word's colour bytes (`colour`) over the spare byte the output holds.
void CopyRow32(const BYTE* src, BYTE* dst, const LONG* xt, USHORT width, uint32_t colour)
{
    using Word = zkscaler::UnalignedWord;
    Word* out = reinterpret_cast<Word*>(dst);
    const uint32_t keep = ~colour;
    for (USHORT j = 0; j < width; ++j)
        out[j] = (out[j] & keep) | (*reinterpret_cast<const Word*>(src + xt[j]) & colour);
}

// The same for a column map that takes every `Stride`th input pixel from
// the row's first (a halving): without the table the loop vectorises.
template <int Stride>
void CopyRowStrided32(const BYTE* __restrict src, BYTE* __restrict dst, USHORT width, uint32_t colour)
{
    using Word = zkscaler::UnalignedWord;
    const Word* in = reinterpret_cast<const Word*>(src);
    Word* out = reinterpret_cast<Word*>(dst);
    const uint32_t keep = ~colour;
    for (int j = 0; j < width; ++j)
        out[j] = (out[j] & keep) | (in[j * Stride] & colour);
}

// One output row of RGB24 from RGB24: each pixel moves as one word whose
// fourth byte the next pixel overwrites. A word is read only where the
// pixel is not the row's last input pixel, so no read passes the row; the
// last output pixel goes byte by byte, so no write does.
void CopyRow24(const BYTE* src, BYTE* dst, const LONG* xt, USHORT width)
{
    using Word = zkscaler::UnalignedWord;
    if (!width)
        return;
    const LONG last = xt[width - 1];
    USHORT j = 0;
    for (; j + 1 < width && xt[j] < last; ++j)
        *reinterpret_cast<Word*>(dst + 3 * j) = *reinterpret_cast<const Word*>(src + xt[j]);
    for (; j < width; ++j) {
        const BYTE* s = src + xt[j];
        BYTE* d = dst + 3 * j;
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
    }
}

}  // namespace

void CRgbVideoScaler::ColorScaleSelf()
{
    BYTE* start = GetInputDataStart();
    for (int c = 0; c < 3; ++c)
        mRowMap[c].SetStart(start + mInputOffset[c]);
    BYTE* out = GetOutputDataStart();
    const bool sameFormat = mOutputColor == mInputColor;
    const bool rowCopy = sameFormat && mOutputWidth == mInputWidth && !mMask;
    const uint32_t colour = (0xFFu << (8 * mOutputOffset[0])) | (0xFFu << (8 * mOutputOffset[1])) |
                            (0xFFu << (8 * mOutputOffset[2]));
    const size_t rowBytes = static_cast<size_t>(mInputBytePerPixel) * mInputWidth;
    const LONG* xt = mColumnMap[0].GetTable();
    const zkscaler::SMapPattern pattern = zkscaler::FindPattern(xt, mOutputWidth);
    for (USHORT i = 0; i < mOutputHeight; ++i, out += mOutputLineSize) {
        const BYTE* src = mRowMap[0].GetDataPtr(i) - mInputOffset[0];
        if (rowCopy) {
            std::memcpy(out, src, rowBytes);
            continue;
        }
        if (!mMask) {
            if (sameFormat && mOutputBytePerPixel == 4 && pattern.regular && pattern.shift == 0 &&
                pattern.step == 8)
                CopyRowStrided32<2>(src, out, mOutputWidth, colour);
            else if (sameFormat && mOutputBytePerPixel == 4)
                CopyRow32(src, out, xt, mOutputWidth, colour);
            else if (sameFormat && mOutputBytePerPixel == 3)
                CopyRow24(src, out, xt, mOutputWidth);
            else if (mOutputBytePerPixel == 4)
                ResampleRow<4>(src, out, xt, mOutputWidth, mInputOffset, mOutputOffset, 4);
            else
                ResampleRow<0>(src, out, xt, mOutputWidth, mInputOffset, mOutputOffset, mOutputBytePerPixel);
            continue;
        }
        BYTE* dst = out;
        for (USHORT j = 0; j < mOutputWidth; ++j, dst += mOutputBytePerPixel) {
            if (!GetMask(j, i))
                continue;
            const BYTE* s = src + xt[j];
            dst[mOutputOffset[0]] = s[mInputOffset[0]];
            dst[mOutputOffset[1]] = s[mInputOffset[1]];
            dst[mOutputOffset[2]] = s[mInputOffset[2]];
        }
    }
}
