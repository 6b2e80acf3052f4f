/*
 * Declares a scaler whose maps and offsets are kept per component, indexed 0 to 2, and reused by
 * both drawing methods.
 */
#pragma once

#include "zkbase/VideoScaler.h"

// YUV to RGB555/RGB565 (internal to zkbase).
class CYuvtoRgb16VideoScaler : public CVideoScaler {
public:
    CYuvtoRgb16VideoScaler();
    ~CYuvtoRgb16VideoScaler() override;

    void InitializeInputOffset() override;
    void InitializeTempData() override;
    void InitializeXMaps() override;
    void InitializeYMaps() override;
    void ColorScaleSelf() override;
    void GreyScaleScaleSelf() override;

protected:
    // Defined in the source file, so it can be instantiated only there.
    template <bool Colour>
    void Draw();

    CMemoryMap mColumnMap[3];  // Y, U, V
    CMemoryMap mRowMap[3];
    BYTE mInputBytePerPixel[3];
    SHORT mInputLineSize[3];
    BYTE mInputOffset[3];
    USHORT mOutputLineSize;
};
