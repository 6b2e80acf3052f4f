/*
 * Scales RGB pictures with one byte per channel down to RGB555 or RGB565. Channel positions, pixel
 * size and line sizes are cached first, then the maps are built from them, and the drawing loop
 * packs one looked-up pixel at a time.
 */
#include "RgbtoRgb16VideoScaler.h"

#include "ScalerSupport.h"

CRgbtoRgb16VideoScaler::CRgbtoRgb16VideoScaler()
    : mInputBytePerPixel(0), mInputLineSize(0), mInputOffset{0, 0, 0}, mOutputLineSize(0)
{
}

CRgbtoRgb16VideoScaler::~CRgbtoRgb16VideoScaler() = default;

void CRgbtoRgb16VideoScaler::InitializeInputOffset()
{
    zkscaler::RgbOffsets(mInputColor, mInputOffset[0], mInputOffset[1], mInputOffset[2]);
}

void CRgbtoRgb16VideoScaler::InitializeTempData()
{
    mInputBytePerPixel = GetInputBytePerPixel();
    mInputLineSize = GetInputLineSize();
    mOutputLineSize = GetOutputLineSize();
}

void CRgbtoRgb16VideoScaler::InitializeXMaps()
{
    CVideoScaler::InitializeXMaps();
    // All three maps get the same arguments, so their tables are equal and the drawing loop can
    // use the first one alone.
    for (CMemoryMap& map : mColumnMap)
        SetupMap(map, mInputBytePerPixel, mInputWidth, mOutputWidth);
}

void CRgbtoRgb16VideoScaler::InitializeYMaps()
{
    CVideoScaler::InitializeYMaps();
    for (CMemoryMap& map : mRowMap)
        SetupMap(map, mInputLineSize, mInputHeight, mOutputHeight);
}

void CRgbtoRgb16VideoScaler::ColorScaleSelf()
{
    const bool to555 = mOutputColor == kColorRgb555;
    BYTE* start = GetInputDataStart();
    for (int c = 0; c < 3; ++c)
        mRowMap[c].SetStart(start + mInputOffset[c]);
    BYTE* out = GetOutputDataStart();
    const LONG* xt = mColumnMap[0].GetTable();
    const BYTE ir = mInputOffset[0], ig = mInputOffset[1], ib = mInputOffset[2];
    for (USHORT i = 0; i < mOutputHeight; ++i, out += mOutputLineSize) {
        // The row map starts at the red byte. Taking ir off again gives the start of the pixel,
        // from which ir, ig and ib are counted.
        const BYTE* src = mRowMap[0].GetDataPtr(i) - ir;
        BYTE* dst = out;
        for (USHORT j = 0; j < mOutputWidth; ++j, dst += 2) {
            // A masked-out pixel is left unwritten.
            if (mMask && !GetMask(j, i))
                continue;
            const BYTE* s = src + xt[j];
            zkscaler::Write16(dst, to555 ? UColorSpace::MakeRgb555(s[ir], s[ig], s[ib])
                                         : UColorSpace::MakeRgb565(s[ir], s[ig], s[ib]));
        }
    }
}
