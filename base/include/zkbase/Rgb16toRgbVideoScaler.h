/*
 * Expands 16-bit pixels into separate red, green and blue bytes. One map per axis finds the source
 * word, while the output keeps an offset per channel because RGB layouts order their bytes
 * differently.
 */
#pragma once

#include "zkbase/VideoScaler.h"

// RGB555/RGB565 to RGB (103-107): fields widened to the top bits of a byte.
class ZKBASE_API CRgb16toRgbVideoScaler : public CVideoScaler {
public:
    CRgb16toRgbVideoScaler();
    // Copies member by member, so both maps go through CMemoryMap's own copy constructor.
    CRgb16toRgbVideoScaler(const CRgb16toRgbVideoScaler& other) = default;
    CRgb16toRgbVideoScaler& operator=(const CRgb16toRgbVideoScaler& other) = default;
    ~CRgb16toRgbVideoScaler() override;

    void InitializeOutputOffset() override;
    void InitializeTempData() override;
    void InitializeXMaps() override;
    void InitializeYMaps() override;
    void ColorScaleSelf() override;

protected:
    CMemoryMap mColumnMap;
    CMemoryMap mRowMap;
    SHORT mInputLineSize;
    BYTE mOutputBytePerPixel;
    USHORT mOutputLineSize;
    BYTE mOutputOffset[3];
};
