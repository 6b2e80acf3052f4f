#pragma once

#include "zkbase/VideoScaler.h"

// YUV (any format outside 100-107) to RGB (103-107) through the BT.601
// formulas; grey drawing and luma-only input give R = G = B. Input layouts
// without a processing path (palette, Y411, Y211, IF09) draw nothing.
class ZKBASE_API CYuvtoRgbVideoScaler : public CVideoScaler {
public:
    CYuvtoRgbVideoScaler();
    CYuvtoRgbVideoScaler(const CYuvtoRgbVideoScaler& other) = default;
    CYuvtoRgbVideoScaler& operator=(const CYuvtoRgbVideoScaler& other) = default;
    ~CYuvtoRgbVideoScaler() override;

    void InitializeInputOffset() override;
    void InitializeOutputOffset() override;
    void InitializeTempData() override;
    void InitializeXMaps() override;
    void InitializeYMaps() override;
    void ColorScaleSelf() override;
    void GreyScaleScaleSelf() override;
    virtual void ScaleSelfYtoRgb();
    virtual void ColorScaleSelfYuvtoRgb();

protected:
    CMemoryMap mColumnMap[3];  // Y, U, V
    CMemoryMap mRowMap[3];
    BYTE mInputBytePerPixel[3];
    SHORT mInputLineSize[3];
    BYTE mInputOffset[3];
    BYTE mOutputBytePerPixel;
    USHORT mOutputLineSize;
    BYTE mOutputOffset[3];
};
