#include "zkbase/RgbtoYuvVideoScaler.h"

#include "ScalerSupport.h"
#include "YuvOutput.h"

// Reads RGB pixels through the R maps of each plane (the G and B maps hold
// the same tables) and converts them.
struct CRgbtoYuvVideoScaler::SSource {
    const BYTE* start;
    const LONG* row[3];
    const LONG* column[3];
    BYTE r, g, b;

    const BYTE* RowY(USHORT i) const { return start + row[0][i]; }
    const BYTE* RowU(USHORT i) const { return start + row[1][i]; }
    const BYTE* RowV(USHORT i) const { return start + row[2][i]; }
    BYTE Y(const BYTE* p, USHORT j) const
    {
        p += column[0][j];
        return zkscaler::RgbToY(p[r], p[g], p[b]);
    }
    BYTE U(const BYTE* p, USHORT j) const
    {
        p += column[1][j];
        return zkscaler::RgbToU(p[r], p[g], p[b]);
    }
    BYTE V(const BYTE* p, USHORT j) const
    {
        p += column[2][j];
        return zkscaler::RgbToV(p[r], p[g], p[b]);
    }
};

CRgbtoYuvVideoScaler::CRgbtoYuvVideoScaler()
    : mInputBytePerPixel(0), mInputLineSize(0), mInputOffset{0, 0, 0}, mOutputBytePerPixel{0, 0, 0},
      mOutputLineSize{0, 0, 0}
{
}

CRgbtoYuvVideoScaler::~CRgbtoYuvVideoScaler() = default;

void CRgbtoYuvVideoScaler::InitializeInputOffset()
{
    zkscaler::RgbOffsets(mInputColor, mInputOffset[0], mInputOffset[1], mInputOffset[2]);
}

void CRgbtoYuvVideoScaler::InitializeOutputOffset()
{
    zkscaler::YuvOffsets(mOutputColor, mYOffset, mUOffset, mVOffset);
}

void CRgbtoYuvVideoScaler::InitializeTempData()
{
    mInputBytePerPixel = GetInputBytePerPixel();
    mInputLineSize = GetInputLineSize();
    mOutputBytePerPixel[0] = GetOutputYBytePerPixel();
    mOutputBytePerPixel[1] = GetOutputUBytePerPixel();
    mOutputBytePerPixel[2] = GetOutputVBytePerPixel();
    mOutputLineSize[0] = GetOutputYLineSize();
    mOutputLineSize[1] = GetOutputULineSize();
    mOutputLineSize[2] = GetOutputVLineSize();
}

void CRgbtoYuvVideoScaler::InitializeXMaps()
{
    CVideoScaler::InitializeXMaps();
    const USHORT width[3] = {GetOutputYWidth(), GetOutputUWidth(), GetOutputVWidth()};
    for (int c = 0; c < 3; ++c)
        for (int p = 0; p < 3; ++p)
            SetupMap(mColumnMap[c * 3 + p], mInputBytePerPixel, mInputWidth, width[p]);
}

void CRgbtoYuvVideoScaler::InitializeYMaps()
{
    CVideoScaler::InitializeYMaps();
    const USHORT height[3] = {GetOutputYHeight(), GetOutputUHeight(), GetOutputVHeight()};
    for (int c = 0; c < 3; ++c)
        for (int p = 0; p < 3; ++p)
            SetupMap(mRowMap[c * 3 + p], mInputLineSize, mInputHeight, height[p]);
}

#define ZK_RGB_SOURCE(name)                                                                              \
    BYTE* start_ = GetInputDataStart();                                                                  \
    for (int c = 0; c < 3; ++c)                                                                          \
        for (int p = 0; p < 3; ++p)                                                                      \
            mRowMap[c * 3 + p].SetStart(start_ + mInputOffset[c]);                                       \
    SSource name{start_,                                                                                 \
                 {mRowMap[0].GetTable(), mRowMap[1].GetTable(), mRowMap[2].GetTable()},                  \
                 {mColumnMap[0].GetTable(), mColumnMap[1].GetTable(), mColumnMap[2].GetTable()},         \
                 mInputOffset[0],                                                                        \
                 mInputOffset[1],                                                                        \
                 mInputOffset[2]}

void CRgbtoYuvVideoScaler::ColorScaleSelf()
{
    zkscaler::DrawColour(*this, mOutputColor);
}

void CRgbtoYuvVideoScaler::GreyScaleScaleSelf()
{
    zkscaler::DrawGrey(*this, mOutputColor);
}

void CRgbtoYuvVideoScaler::ScaleSelfY()
{
    ZK_RGB_SOURCE(src);
    zkscaler::DrawY(*this, zkscaler::MakeYuvOutput(*this), src);
}

void CRgbtoYuvVideoScaler::ColorScaleSelfYuv444()
{
    ZK_RGB_SOURCE(src);
    zkscaler::DrawYuv444(*this, zkscaler::MakeYuvOutput(*this), src, true);
}

void CRgbtoYuvVideoScaler::ColorScaleSelfYuv422()
{
    ZK_RGB_SOURCE(src);
    zkscaler::DrawYuv422(*this, zkscaler::MakeYuvOutput(*this), src, true);
}

void CRgbtoYuvVideoScaler::ColorScaleSelfYuv420Planar()
{
    ZK_RGB_SOURCE(src);
    zkscaler::DrawYuv420(*this, zkscaler::MakeYuvOutput(*this), src, true, false);
}

void CRgbtoYuvVideoScaler::GreyScaleScaleSelfYuv444()
{
    ZK_RGB_SOURCE(src);
    zkscaler::DrawYuv444(*this, zkscaler::MakeYuvOutput(*this), src, false);
}

void CRgbtoYuvVideoScaler::GreyScaleScaleSelfYuv422()
{
    ZK_RGB_SOURCE(src);
    zkscaler::DrawYuv422(*this, zkscaler::MakeYuvOutput(*this), src, false);
}

void CRgbtoYuvVideoScaler::GreyScaleScaleSelfYuv420Planar()
{
    ZK_RGB_SOURCE(src);
    zkscaler::DrawYuv420(*this, zkscaler::MakeYuvOutput(*this), src, false, false);
}

#undef ZK_RGB_SOURCE
