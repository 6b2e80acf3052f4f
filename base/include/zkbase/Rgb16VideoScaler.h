/*
 * Scales 16-bit RGB pictures with a single column map and row map, since a pixel's three fields
 * share one word and need no maps per channel.
 */
#pragma once

#include "zkbase/VideoScaler.h"

// RGB555/RGB565 to RGB555/RGB565: copies, or moves red and green one bit.
class ZKBASE_API CRgb16VideoScaler : public CVideoScaler {
public:
    CRgb16VideoScaler();
    CRgb16VideoScaler(const CRgb16VideoScaler& other) = default;
    CRgb16VideoScaler& operator=(const CRgb16VideoScaler& other) = default;
    ~CRgb16VideoScaler() override;

    void InitializeTempData() override;
    void InitializeXMaps() override;
    void InitializeYMaps() override;
    void ColorScaleSelf() override;

    void ColorScaleSelfRgb16Copy();
    // Red and green move up one bit while blue stays: pure red 0x7C00 becomes 0xF800.
    void ColorScaleSelfRgb555toRgb565();
    void ColorScaleSelfRgb565toRgb555();

protected:
    template <class Convert>
    void Resample(Convert convert);

    CMemoryMap mColumnMap;
    CMemoryMap mRowMap;
    SHORT mInputLineSize;
    USHORT mOutputLineSize;
};
