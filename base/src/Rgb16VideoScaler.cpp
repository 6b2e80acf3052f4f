/*
 * Scales 16-bit RGB pictures, either keeping the format or converting between RGB555 and RGB565.
 * Column and row maps choose the source pixel for each output pixel, and a small conversion
 * function passed to Resample does the rest. InitializeTempData must run before InitializeYMaps,
 * which uses the cached input line size.
 */
#include "zkbase/Rgb16VideoScaler.h"

#include "ScalerSupport.h"

CRgb16VideoScaler::CRgb16VideoScaler() : mInputLineSize(0), mOutputLineSize(0) {}

CRgb16VideoScaler::~CRgb16VideoScaler() = default;

void CRgb16VideoScaler::InitializeTempData()
{
    mInputLineSize = GetInputLineSize();
    mOutputLineSize = GetOutputLineSize();
}

void CRgb16VideoScaler::InitializeXMaps()
{
    CVideoScaler::InitializeXMaps();
    SetupMap(mColumnMap, 2, mInputWidth, mOutputWidth);
}

void CRgb16VideoScaler::InitializeYMaps()
{
    CVideoScaler::InitializeYMaps();
    SetupMap(mRowMap, mInputLineSize, mInputHeight, mOutputHeight);
}

void CRgb16VideoScaler::ColorScaleSelf()
{
    if (mInputColor == mOutputColor)
        ColorScaleSelfRgb16Copy();
    else if (mInputColor == kColorRgb555)
        ColorScaleSelfRgb555toRgb565();
    else
        ColorScaleSelfRgb565toRgb555();
}

template <class Convert>
void CRgb16VideoScaler::Resample(Convert convert)
{
    mRowMap.SetStart(GetInputDataStart());
    BYTE* out = GetOutputDataStart();
    const LONG* xt = mColumnMap.GetTable();
    for (USHORT i = 0; i < mOutputHeight; ++i, out += mOutputLineSize) {
        const BYTE* src = mRowMap.GetDataPtr(i);
        BYTE* dst = out;
        for (USHORT j = 0; j < mOutputWidth; ++j, dst += 2) {
            // A masked-out pixel keeps what the output already holds; dst still moves on in the
            // loop header.
            if (mMask && !GetMask(j, i))
                continue;
            zkscaler::Write16(dst, convert(zkscaler::Read16(src + xt[j])));
        }
    }
}

void CRgb16VideoScaler::ColorScaleSelfRgb16Copy()
{
    // Whole rows can be copied only when columns map one to one and no pixel is masked. The
    // heights may still differ, since rows go through the map.
    if (mOutputWidth == mInputWidth && !mMask) {
        mRowMap.SetStart(GetInputDataStart());
        BYTE* out = GetOutputDataStart();
        const size_t bytes = 2 * static_cast<size_t>(mInputWidth);
        for (USHORT i = 0; i < mOutputHeight; ++i, out += mOutputLineSize)
            std::memcpy(out, mRowMap.GetDataPtr(i), bytes);
        return;
    }
    Resample([](WORD p) { return p; });
}

void CRgb16VideoScaler::ColorScaleSelfRgb555toRgb565()
{
    // Red and green move up one bit and the mask clears green's new lowest bit, so 0x7FFF becomes
    // 0xFFDF.
    Resample([](WORD p) { return static_cast<WORD>(((p << 1) & 0xFFC0) | (p & 0x1F)); });
}

void CRgb16VideoScaler::ColorScaleSelfRgb565toRgb555()
{
    // Green loses its lowest bit, which the mask keeps out of blue: 0xFFFF becomes 0x7FFF.
    Resample([](WORD p) { return static_cast<WORD>(((p >> 1) & 0x7FE0) | (p & 0x1F)); });
}
