/*
 * Scales YUV input straight to 16-bit RGB, in either the 555 or the 565 layout. The set-up methods
 * record offsets and line sizes and build one column and one row map per component; Draw then
 * looks up each output pixel through them, converts it and writes two bytes. Colour and grey
 * drawing share that one loop.
 */
#include "YuvtoRgb16VideoScaler.h"

#include "ScalerSupport.h"

CYuvtoRgb16VideoScaler::CYuvtoRgb16VideoScaler()
    : mInputBytePerPixel{0, 0, 0}, mInputLineSize{0, 0, 0}, mInputOffset{0, 0, 0}, mOutputLineSize(0)
{
}

CYuvtoRgb16VideoScaler::~CYuvtoRgb16VideoScaler() = default;

void CYuvtoRgb16VideoScaler::InitializeInputOffset()
{
    zkscaler::YuvOffsets(mInputColor, mInputOffset[0], mInputOffset[1], mInputOffset[2]);
}

void CYuvtoRgb16VideoScaler::InitializeTempData()
{
    USHORT width[3], height[3];
    GetYuvInputPlanes(mInputBytePerPixel, mInputLineSize, width, height);
    mOutputLineSize = GetOutputLineSize();
}

void CYuvtoRgb16VideoScaler::InitializeXMaps()
{
    CVideoScaler::InitializeXMaps();
    // Chroma gets the full output width as well, so the same j indexes all three tables even when
    // the U and V planes are narrower than Y.
    const USHORT output[3] = {mOutputWidth, mOutputWidth, mOutputWidth};
    SetupYuvColumnMaps(mColumnMap, mInputBytePerPixel, output);
}

void CYuvtoRgb16VideoScaler::InitializeYMaps()
{
    CVideoScaler::InitializeYMaps();
    const USHORT output[3] = {mOutputHeight, mOutputHeight, mOutputHeight};
    SetupYuvRowMaps(mRowMap, mInputLineSize, output);
}

// Colour is a template argument, so the choice inside the pixel loop is already fixed at compile
// time.
template <bool Colour>
void CYuvtoRgb16VideoScaler::Draw()
{
    if (!zkscaler::IsReadableYuv(mInputColor))
        return;
    // Any output format other than RGB555 is written as RGB565.
    const bool to555 = mOutputColor == kColorRgb555;
    for (int c = 0; c < 3; ++c)
        mRowMap[c].SetStart(GetYuvInputStart(c) + mInputOffset[c]);
    BYTE* out = GetOutputDataStart();
    const LONG* xy = mColumnMap[0].GetTable();
    const LONG* xu = mColumnMap[1].GetTable();
    const LONG* xv = mColumnMap[2].GetTable();
    for (USHORT i = 0; i < mOutputHeight; ++i, out += mOutputLineSize) {
        const BYTE* ys = mRowMap[0].GetDataPtr(i);
        const BYTE* us = mRowMap[1].GetDataPtr(i);
        const BYTE* vs = mRowMap[2].GetDataPtr(i);
        BYTE* dst = out;
        for (USHORT j = 0; j < mOutputWidth; ++j, dst += 2) {
            // A masked pixel keeps its old value; the continue still runs the loop step, so dst
            // stays in line with j.
            if (mMask && !GetMask(j, i))
                continue;
            BYTE r, g, b;
            if (Colour) {
                zkscaler::YuvToRgb(ys[xy[j]], us[xu[j]], vs[xv[j]], &r, &g, &b);
            } else {
                r = g = b = UColorSpace::GreytoColor(ys[xy[j]]);
            }
            zkscaler::Write16(dst, to555 ? UColorSpace::MakeRgb555(r, g, b) : UColorSpace::MakeRgb565(r, g, b));
        }
    }
}

void CYuvtoRgb16VideoScaler::ColorScaleSelf()
{
    Draw<true>();
}

void CYuvtoRgb16VideoScaler::GreyScaleScaleSelf()
{
    Draw<false>();
}
