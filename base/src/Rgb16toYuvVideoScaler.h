#pragma once

#include "zkbase/VideoScaler.h"

// RGB555/RGB565 to the YUV layouts (internal to zkbase); as the RGB to YUV
// scaler, with the 4:2:0 chroma written under the mask of a block's
// top-right pixel.
class CRgb16toYuvVideoScaler : public CVideoScaler {
public:
    CRgb16toYuvVideoScaler();
    ~CRgb16toYuvVideoScaler() override;

    void InitializeOutputOffset() override;
    void InitializeTempData() override;
    void InitializeXMaps() override;
    void InitializeYMaps() override;
    void ColorScaleSelf() override;
    void GreyScaleScaleSelf() override;

protected:
    struct SSource;
    void Draw(bool colour);

    CMemoryMap mColumnMap[3];  // for the Y, U and V plane sizes
    CMemoryMap mRowMap[3];
    SHORT mInputLineSize;
    BYTE mOutputBytePerPixel[3];
    USHORT mOutputLineSize[3];
};
