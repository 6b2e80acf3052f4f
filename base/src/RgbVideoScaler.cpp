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

}  // namespace

void CRgbVideoScaler::ColorScaleSelf()
{
    BYTE* start = GetInputDataStart();
    for (int c = 0; c < 3; ++c)
        mRowMap[c].SetStart(start + mInputOffset[c]);
    BYTE* out = GetOutputDataStart();
    const bool rowCopy = mOutputColor == mInputColor && mOutputWidth == mInputWidth && !mMask;
    const size_t rowBytes = static_cast<size_t>(mInputBytePerPixel) * mInputWidth;
    const LONG* xt = mColumnMap[0].GetTable();
    for (USHORT i = 0; i < mOutputHeight; ++i, out += mOutputLineSize) {
        const BYTE* src = mRowMap[0].GetDataPtr(i) - mInputOffset[0];
        if (rowCopy) {
            std::memcpy(out, src, rowBytes);
            continue;
        }
        if (!mMask) {
            if (mOutputBytePerPixel == 4)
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
