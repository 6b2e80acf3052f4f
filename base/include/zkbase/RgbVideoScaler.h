#pragma once

#include "zkbase/VideoScaler.h"

// RGB (103-107) to RGB: bytes reordered between the layouts; the spare byte
// of a 32-bit output keeps what the buffer held. Rows of the same format and
// width are copied whole when no mask is set (only the rectangle's pixel
// bytes, never the RGB24 row padding); rows of the same format resampled
// without a mask move each pixel as one word.
class ZKBASE_API CRgbVideoScaler : public CVideoScaler {
public:
    CRgbVideoScaler();
    CRgbVideoScaler(const CRgbVideoScaler& other) = default;
    CRgbVideoScaler& operator=(const CRgbVideoScaler& other) = default;
    ~CRgbVideoScaler() override;

    void InitializeInputOffset() override;
    void InitializeOutputOffset() override;
    void InitializeTempData() override;
    void InitializeXMaps() override;
    void InitializeYMaps() override;
    void ColorScaleSelf() override;

protected:
    CMemoryMap mColumnMap[3];  // R, G, B
    CMemoryMap mRowMap[3];
    BYTE mInputBytePerPixel;
    SHORT mInputLineSize;
    BYTE mInputOffset[3];
    BYTE mOutputBytePerPixel;
    USHORT mOutputLineSize;
    BYTE mOutputOffset[3];
};
