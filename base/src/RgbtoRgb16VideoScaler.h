/*
 * Holds the cached layout of the input and the maps that the .cpp file fills and draws from.
 */
#pragma once

#include "zkbase/VideoScaler.h"

// RGB (103-107) to RGB555/RGB565 (internal to zkbase).
class CRgbtoRgb16VideoScaler : public CVideoScaler {
public:
    CRgbtoRgb16VideoScaler();
    ~CRgbtoRgb16VideoScaler() override;

    void InitializeInputOffset() override;
    void InitializeTempData() override;
    void InitializeXMaps() override;
    void InitializeYMaps() override;
    void ColorScaleSelf() override;

protected:
    // One map per channel, in the same red, green, blue order as mInputOffset.
    CMemoryMap mColumnMap[3];
    CMemoryMap mRowMap[3];
    BYTE mInputBytePerPixel;
    SHORT mInputLineSize;
    BYTE mInputOffset[3];
    USHORT mOutputLineSize;
};
