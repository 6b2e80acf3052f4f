#pragma once

#include "zkbase/PointerList.h"
#include "zkbase/VideoScaler.h"

// YUV (the converter feeds it AYUV) to the 8-bit palette format (internal to
// zkbase). Each frame builds a palette of at most 256 colour clusters, the
// most frequent first, and writes the index of the nearest entry. The
// palette stays inside the scaler: the output carries indexes only, and no
// operation hands the palette out. The grey drawing uses a grey ramp, so an
// index equals the luma.
class CYuvtoPaletteVideoScaler : public CVideoScaler {
public:
    CYuvtoPaletteVideoScaler();
    CYuvtoPaletteVideoScaler(const CYuvtoPaletteVideoScaler&) = delete;
    CYuvtoPaletteVideoScaler& operator=(const CYuvtoPaletteVideoScaler&) = delete;
    ~CYuvtoPaletteVideoScaler() override;

    void InitializeInputOffset() override;
    void InitializeTempData() override;
    void InitializeXMaps() override;
    void InitializeYMaps() override;
    void ColorScaleSelf() override;
    void GreyScaleScaleSelf() override;

protected:
    struct SColorRecord {
        BYTE mY, mU, mV;
        LONG mCount;
    };

    static int CompareCount(const void* existing, const void* item);
    void StartRows();
    void FreeColors();

    BYTE mPalette[256][3];
    LONG mPaletteSize;
    CPointerList mColorList;
    CMemoryMap mColumnMap[3];  // Y, U, V
    CMemoryMap mRowMap[3];
    BYTE mInputBytePerPixel[3];
    SHORT mInputLineSize[3];
    BYTE mInputOffset[3];
    USHORT mOutputLineSize;
};
