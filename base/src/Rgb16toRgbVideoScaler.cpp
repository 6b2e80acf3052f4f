/*
 * Scales RGB555 or RGB565 pictures into RGB layouts with one byte per channel. The setup methods
 * cache line sizes, pixel size and channel positions, and the drawing loop then looks up, unpacks
 * and stores one pixel at a time. The temp data must be set before the row map, whose step is the
 * input line size.
 */
#include "zkbase/Rgb16toRgbVideoScaler.h"

#include "ScalerSupport.h"

CRgb16toRgbVideoScaler::CRgb16toRgbVideoScaler()
    : mInputLineSize(0), mOutputBytePerPixel(0), mOutputLineSize(0), mOutputOffset{0, 0, 0}
{
}

CRgb16toRgbVideoScaler::~CRgb16toRgbVideoScaler() = default;

void CRgb16toRgbVideoScaler::InitializeOutputOffset()
{
    zkscaler::RgbOffsets(mOutputColor, mOutputOffset[0], mOutputOffset[1], mOutputOffset[2]);
}

void CRgb16toRgbVideoScaler::InitializeTempData()
{
    mInputLineSize = GetInputLineSize();
    mOutputBytePerPixel = GetOutputBytePerPixel();
    mOutputLineSize = GetOutputLineSize();
}

void CRgb16toRgbVideoScaler::InitializeXMaps()
{
    CVideoScaler::InitializeXMaps();
    SetupMap(mColumnMap, 2, mInputWidth, mOutputWidth);
}

void CRgb16toRgbVideoScaler::InitializeYMaps()
{
    CVideoScaler::InitializeYMaps();
    SetupMap(mRowMap, mInputLineSize, mInputHeight, mOutputHeight);
}

void CRgb16toRgbVideoScaler::ColorScaleSelf()
{
    const bool is565 = mInputColor == kColorRgb565;
    mRowMap.SetStart(GetInputDataStart());
    BYTE* out = GetOutputDataStart();
    const LONG* xt = mColumnMap.GetTable();
    for (USHORT i = 0; i < mOutputHeight; ++i, out += mOutputLineSize) {
        const BYTE* src = mRowMap.GetDataPtr(i);
        BYTE* dst = out;
        for (USHORT j = 0; j < mOutputWidth; ++j, dst += mOutputBytePerPixel) {
            // Skipped pixels leave the output as it was.
            if (mMask && !GetMask(j, i))
                continue;
            BYTE r, g, b;
            zkscaler::Unpack16(zkscaler::Read16(src + xt[j]), is565, r, g, b);
            // Just the three channel bytes are written, so a fourth byte in a wider pixel keeps
            // its value.
            dst[mOutputOffset[0]] = r;
            dst[mOutputOffset[1]] = g;
            dst[mOutputOffset[2]] = b;
        }
    }
}
