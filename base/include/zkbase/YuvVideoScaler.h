#pragma once

#include "zkbase/VideoScaler.h"

// YUV to YUV: samples copied plane to plane, chroma repeated or dropped by
// the maps. Rows of a 4:4:4 or 4:2:2 output of the input's format and width
// are copied whole when no mask is set. Input layouts without a processing
// path draw nothing; YVU9 output gets its borders but no picture.
class ZKBASE_API CYuvVideoScaler : public CVideoScaler {
public:
    CYuvVideoScaler();
    CYuvVideoScaler(const CYuvVideoScaler& other) = default;
    CYuvVideoScaler& operator=(const CYuvVideoScaler& other) = default;
    ~CYuvVideoScaler() override;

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
    bool CopyRows();

    CMemoryMap mColumnMap[3];  // Y, U, V
    CMemoryMap mRowMap[3];
    BYTE mInputBytePerPixel[3];
    SHORT mInputLineSize[3];
    BYTE mInputOffset[3];
    BYTE mOutputBytePerPixel[3];
    USHORT mOutputLineSize[3];
};
