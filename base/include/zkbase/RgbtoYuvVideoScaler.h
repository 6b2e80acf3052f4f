#pragma once

#include "zkbase/VideoScaler.h"

// RGB (103-107) to the YUV layouts AYUV, UYVY, YUY2, YVYU, IYUV, YV12 and
// luma only, through the BT.601 formulas. Chroma is point-sampled: a 4:2:2
// pair takes it from its left pixel, a 4:2:0 block from its top-left pixel.
// YVU9 output gets its borders but no picture.
class ZKBASE_API CRgbtoYuvVideoScaler : public CVideoScaler {
public:
    CRgbtoYuvVideoScaler();
    CRgbtoYuvVideoScaler(const CRgbtoYuvVideoScaler& other) = default;
    CRgbtoYuvVideoScaler& operator=(const CRgbtoYuvVideoScaler& other) = default;
    ~CRgbtoYuvVideoScaler() override;

    void InitializeInputOffset() override;
    void InitializeOutputOffset() override;
    void InitializeTempData() override;
    void InitializeXMaps() override;
    void InitializeYMaps() override;
    void ColorScaleSelf() override;
    void GreyScaleScaleSelf() override;

    void ScaleSelfY();
    void ColorScaleSelfYuv444();
    void ColorScaleSelfYuv422();
    void ColorScaleSelfYuv420Planar();
    void ColorScaleSelfYuv9Planar() {}
    void GreyScaleScaleSelfYuv444();
    void GreyScaleScaleSelfYuv422();
    void GreyScaleScaleSelfYuv420Planar();
    void GreyScaleScaleSelfYuv9Planar() {}

protected:
    struct SSource;

    // Column maps, then row maps: R, G, B, each for the Y, U and V plane
    // sizes ([channel * 3 + plane]).
    CMemoryMap mColumnMap[9];
    CMemoryMap mRowMap[9];
    BYTE mInputBytePerPixel;
    SHORT mInputLineSize;
    BYTE mInputOffset[3];
    BYTE mOutputBytePerPixel[3];
    USHORT mOutputLineSize[3];
};
