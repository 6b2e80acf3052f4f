#include "zkbase/YuvtoRgbVideoScaler.h"

#include "ScalerSupport.h"

CYuvtoRgbVideoScaler::CYuvtoRgbVideoScaler()
    : mInputBytePerPixel{0, 0, 0}, mInputLineSize{0, 0, 0}, mInputOffset{0, 0, 0}, mOutputBytePerPixel(0),
      mOutputLineSize(0), mOutputOffset{0, 0, 0}
{
}

CYuvtoRgbVideoScaler::~CYuvtoRgbVideoScaler() = default;

void CYuvtoRgbVideoScaler::InitializeInputOffset()
{
    zkscaler::YuvOffsets(mInputColor, mInputOffset[0], mInputOffset[1], mInputOffset[2]);
}

void CYuvtoRgbVideoScaler::InitializeOutputOffset()
{
    zkscaler::RgbOffsets(mOutputColor, mOutputOffset[0], mOutputOffset[1], mOutputOffset[2]);
}

void CYuvtoRgbVideoScaler::InitializeTempData()
{
    USHORT width[3], height[3];
    GetYuvInputPlanes(mInputBytePerPixel, mInputLineSize, width, height);
    mOutputBytePerPixel = GetOutputBytePerPixel();
    mOutputLineSize = GetOutputLineSize();
}

void CYuvtoRgbVideoScaler::InitializeXMaps()
{
    CVideoScaler::InitializeXMaps();
    const USHORT width[3] = {GetInputYWidth(), GetInputUWidth(), GetInputVWidth()};
    for (int c = 0; c < 3; ++c)
        SetupMap(mColumnMap[c], mInputBytePerPixel[c], width[c], mOutputWidth);
}

void CYuvtoRgbVideoScaler::InitializeYMaps()
{
    CVideoScaler::InitializeYMaps();
    const USHORT height[3] = {GetInputYHeight(), GetInputUHeight(), GetInputVHeight()};
    for (int c = 0; c < 3; ++c)
        SetupMap(mRowMap[c], mInputLineSize[c], height[c], mOutputHeight);
}

void CYuvtoRgbVideoScaler::ColorScaleSelf()
{
    if (mInputColor == kColorGrey)
        ScaleSelfYtoRgb();
    else
        ColorScaleSelfYuvtoRgb();
}

void CYuvtoRgbVideoScaler::GreyScaleScaleSelf()
{
    ScaleSelfYtoRgb();
}

void CYuvtoRgbVideoScaler::ScaleSelfYtoRgb()
{
    if (!zkscaler::IsReadableYuv(mInputColor))
        return;
    mRowMap[0].SetStart(GetYuvInputStart(0) + mInputOffset[0]);
    BYTE* out = GetOutputDataStart();
    const LONG* xt = mColumnMap[0].GetTable();
    const BYTE orr = mOutputOffset[0], og = mOutputOffset[1], ob = mOutputOffset[2];
    for (USHORT i = 0; i < mOutputHeight; ++i, out += mOutputLineSize) {
        const BYTE* ys = mRowMap[0].GetDataPtr(i);
        BYTE* dst = out;
        for (USHORT j = 0; j < mOutputWidth; ++j, dst += mOutputBytePerPixel) {
            if (mMask && !GetMask(j, i))
                continue;
            const BYTE g = UColorSpace::GreytoColor(ys[xt[j]]);
            dst[orr] = g;
            dst[og] = g;
            dst[ob] = g;
        }
    }
}

void CYuvtoRgbVideoScaler::ColorScaleSelfYuvtoRgb()
{
    if (!zkscaler::IsReadableYuv(mInputColor))
        return;
    for (int c = 0; c < 3; ++c)
        mRowMap[c].SetStart(GetYuvInputStart(c) + mInputOffset[c]);
    BYTE* out = GetOutputDataStart();
    const LONG* xy = mColumnMap[0].GetTable();
    const LONG* xu = mColumnMap[1].GetTable();
    const LONG* xv = mColumnMap[2].GetTable();
    const BYTE orr = mOutputOffset[0], og = mOutputOffset[1], ob = mOutputOffset[2];
    const BYTE bpp = mOutputBytePerPixel;
    for (USHORT i = 0; i < mOutputHeight; ++i, out += mOutputLineSize) {
        const BYTE* ys = mRowMap[0].GetDataPtr(i);
        const BYTE* us = mRowMap[1].GetDataPtr(i);
        const BYTE* vs = mRowMap[2].GetDataPtr(i);
        BYTE* dst = out;
        if (!mMask) {
            for (USHORT j = 0; j < mOutputWidth; ++j, dst += bpp)
                zkscaler::YuvToRgb(ys[xy[j]], us[xu[j]], vs[xv[j]], dst + orr, dst + og, dst + ob);
            continue;
        }
        for (USHORT j = 0; j < mOutputWidth; ++j, dst += bpp) {
            if (GetMask(j, i))
                zkscaler::YuvToRgb(ys[xy[j]], us[xu[j]], vs[xv[j]], dst + orr, dst + og, dst + ob);
        }
    }
}
