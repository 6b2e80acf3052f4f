/*
 * Scales RGB555 or RGB565 pictures into YUV layouts. Each of the three planes has its own column
 * and row map, because chroma planes can be smaller than the luma plane. Draw bundles the maps
 * into an SSource and hands it to the drawing template that fits the output format. Both public
 * drawing methods end there and differ only in the colour flag. Temp data must be ready before the
 * row maps are built.
 */
#include "Rgb16toYuvVideoScaler.h"

#include "ScalerSupport.h"
#include "YuvOutput.h"

// Gives the drawing templates a common way to ask for a Y, U or V sample, so they need not know
// the 16-bit input format.
struct CRgb16toYuvVideoScaler::SSource {
    const CMemoryMap* row;
    const LONG* column[3];
    bool is565;

    const BYTE* RowY(USHORT i) const { return row[0].GetDataPtr(i); }
    const BYTE* RowU(USHORT i) const { return row[1].GetDataPtr(i); }
    const BYTE* RowV(USHORT i) const { return row[2].GetDataPtr(i); }
    void Rgb(const BYTE* p, BYTE& r, BYTE& g, BYTE& b) const { zkscaler::Unpack16(zkscaler::Read16(p), is565, r, g, b); }
    BYTE Y(const BYTE* p, USHORT j) const
    {
        BYTE r, g, b;
        // Every sample unpacks its own pixel, since the same j can mean a different input column
        // in each plane.
        Rgb(p + column[0][j], r, g, b);
        return zkscaler::RgbToY(r, g, b);
    }
    BYTE U(const BYTE* p, USHORT j) const
    {
        BYTE r, g, b;
        Rgb(p + column[1][j], r, g, b);
        return zkscaler::RgbToU(r, g, b);
    }
    BYTE V(const BYTE* p, USHORT j) const
    {
        BYTE r, g, b;
        Rgb(p + column[2][j], r, g, b);
        return zkscaler::RgbToV(r, g, b);
    }
};

CRgb16toYuvVideoScaler::CRgb16toYuvVideoScaler()
    : mInputLineSize(0), mOutputBytePerPixel{0, 0, 0}, mOutputLineSize{0, 0, 0}
{
}

CRgb16toYuvVideoScaler::~CRgb16toYuvVideoScaler() = default;

void CRgb16toYuvVideoScaler::InitializeOutputOffset()
{
    zkscaler::YuvOffsets(mOutputColor, mYOffset, mUOffset, mVOffset);
}

void CRgb16toYuvVideoScaler::InitializeTempData()
{
    mInputLineSize = GetInputLineSize();
    mOutputBytePerPixel[0] = GetOutputYBytePerPixel();
    mOutputBytePerPixel[1] = GetOutputUBytePerPixel();
    mOutputBytePerPixel[2] = GetOutputVBytePerPixel();
    mOutputLineSize[0] = GetOutputYLineSize();
    mOutputLineSize[1] = GetOutputULineSize();
    mOutputLineSize[2] = GetOutputVLineSize();
}

void CRgb16toYuvVideoScaler::InitializeXMaps()
{
    CVideoScaler::InitializeXMaps();
    const USHORT width[3] = {GetOutputYWidth(), GetOutputUWidth(), GetOutputVWidth()};
    // With input width 4 and a chroma width of 2, the chroma map holds byte offsets 0 and 4, which
    // are pixels 0 and 2.
    for (int p = 0; p < 3; ++p)
        SetupMap(mColumnMap[p], 2, mInputWidth, width[p]);
}

void CRgb16toYuvVideoScaler::InitializeYMaps()
{
    CVideoScaler::InitializeYMaps();
    const USHORT height[3] = {GetOutputYHeight(), GetOutputUHeight(), GetOutputVHeight()};
    for (int p = 0; p < 3; ++p)
        SetupMap(mRowMap[p], mInputLineSize, mInputHeight, height[p]);
}

void CRgb16toYuvVideoScaler::Draw(bool colour)
{
    BYTE* start = GetInputDataStart();
    // The input is one packed picture, so all three row maps begin at the same address and differ
    // only in their steps.
    for (CMemoryMap& map : mRowMap)
        map.SetStart(start);
    // The source borrows the maps' tables, so it must not outlive a reset of them.
    SSource src{mRowMap, {mColumnMap[0].GetTable(), mColumnMap[1].GetTable(), mColumnMap[2].GetTable()},
                mInputColor == kColorRgb565};
    const zkscaler::SYuvOutput out = zkscaler::MakeYuvOutput(*this);
    switch (mOutputColor) {
    case kColorAyuv: zkscaler::DrawYuv444(*this, out, src, colour); break;
    case kColorUyvy:
    case kColorYuy2:
    case kColorYvyu: zkscaler::DrawYuv422(*this, out, src, colour); break;
    case kColorIyuv:
    // The last argument is true here, where CRgbtoYuvVideoScaler passes false.
    case kColorYv12: zkscaler::DrawYuv420(*this, out, src, colour, true); break;
    // Grey output has no chroma, so the colour flag plays no part.
    case kColorGrey: zkscaler::DrawY(*this, out, src); break;
    default: break;  // YVU9 and the code-only formats: no picture
    }
}

void CRgb16toYuvVideoScaler::ColorScaleSelf()
{
    Draw(true);
}

void CRgb16toYuvVideoScaler::GreyScaleScaleSelf()
{
    Draw(false);
}
