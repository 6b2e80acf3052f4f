#pragma once

#include "zkbase/ColorSpace.h"

// The input side of every class that walks the pixels of one input frame:
// geometry, format, orientation, data and an optional pixel mask, and where
// each plane of the processing rectangle starts.
//
// Plane layout of the input frame (w, h: processing rectangle; W: image
// width, or the original width when that is 0; F: the luma plane, W x the
// image height, or the original height when that is 0, so the chroma planes
// follow the rows the buffer really has):
//   AYUV            Y, U, V in every 4-byte pixel
//   UYVY/YUY2/YVYU  Y every 2 bytes, U and V every 4 bytes (w/2 samples)
//   IYUV/YV12       Y plane, then two chroma planes of W/2 x h/2 at F and
//                   F*5/4 (IYUV: U first, YV12: V first)
//   YVU9            Y plane, V plane at F, U plane at F*17/16, W/4 x h/4
//   grey            Y plane; U and V read as the grey chroma (128)
// The frame is never freed here; the processor owns only its mask copy.
//
// Every input setter that changes a value calls the virtual ResetFlags, so
// a derived class never walks a frame with geometry prepared for another.
class ZKBASE_API CVideoProcessor {
public:
    CVideoProcessor();
    CVideoProcessor(const CVideoProcessor& other);
    CVideoProcessor& operator=(const CVideoProcessor& other);
    virtual ~CVideoProcessor();

    virtual void SetInputData(BYTE* data) { mInputData = data; }
    // Hook for the classes derived from the processor; does nothing here.
    virtual void ResetFlags() {}

    void SetOriginalWidth(USHORT width);
    void SetOriginalHeight(USHORT height);
    void SetInputX(USHORT x);
    void SetInputY(USHORT y);
    void SetInputWidth(USHORT width);
    void SetInputHeight(USHORT height);
    void SetInputImageWidth(SHORT width);
    void SetInputImageHeight(SHORT height);
    void SetInputColor(EColorFormat format);
    void SetFlip(bool flip);
    void SetColor(bool color) { mColor = color; }
    // Copies original width x original height bytes; null drops the copy.
    void SetMask(const BYTE* mask);
    void ResetMask();

    BYTE GetSign() const { return mFlip ? static_cast<BYTE>(-1) : 1; }
    SHORT AddSign(USHORT v) const { return mFlip ? static_cast<SHORT>(-v) : static_cast<SHORT>(v); }

    USHORT GetOriginalWidth() const { return mOriginalWidth; }
    USHORT GetOriginalHeight() const { return mOriginalHeight; }
    USHORT GetInputX() const { return mInputX; }
    USHORT GetInputY() const { return mInputY; }
    USHORT GetInputWidth() const { return mInputWidth; }
    USHORT GetInputHeight() const { return mInputHeight; }
    SHORT GetInputImageWidth() const { return mInputImageWidth; }
    SHORT GetInputImageHeight() const { return mInputImageHeight; }
    EColorFormat GetInputColor() const { return mInputColor; }
    BYTE* GetInputData() const { return mInputData; }
    bool GetFlip() const { return mFlip; }
    bool GetColor() const { return mColor; }
    const BYTE* GetMaskData() const { return mMask; }
    BYTE GetGreyU() const { return mGreyU; }
    BYTE GetGreyV() const { return mGreyV; }

    BYTE GetInputBytePerPixel() const;
    SHORT GetInputLineSize() const;
    SHORT GetInputProcessingAreaLineSize() const;
    BYTE* GetInputDataStart() const;
    BYTE* GetMaskDataStart() const;

    USHORT GetInputYWidth() const { return mInputWidth; }
    USHORT GetInputUWidth() const;
    USHORT GetInputVWidth() const { return GetInputUWidth(); }
    USHORT GetInputYHeight() const { return mInputHeight; }
    USHORT GetInputUHeight() const;
    USHORT GetInputVHeight() const { return GetInputUHeight(); }
    BYTE GetInputYBytePerPixel() const;
    BYTE GetInputUBytePerPixel() const;
    BYTE GetInputVBytePerPixel() const { return GetInputUBytePerPixel(); }
    SHORT GetInputYLineSize() const;
    SHORT GetInputULineSize() const;
    SHORT GetInputVLineSize() const { return GetInputULineSize(); }
    BYTE* GetInputYDataStart() const;
    BYTE* GetInputUDataStart() const;
    BYTE* GetInputVDataStart() const;

protected:
    // Row width in pixels of the input buffer.
    USHORT GetInputRowPixels() const;
    // Bytes of the luma plane of a planar input.
    size_t GetInputLumaPlaneSize() const;
    // Start of the processing rectangle in a chroma plane that begins at
    // `plane`, for planes subsampled by `factor` in both directions.
    BYTE* GetPlanarChromaStart(BYTE* plane, USHORT factor) const;

    BYTE mGreyU;
    BYTE mGreyV;
    USHORT mOriginalWidth;
    USHORT mOriginalHeight;
    USHORT mInputX;
    USHORT mInputY;
    USHORT mInputWidth;
    USHORT mInputHeight;
    SHORT mInputImageWidth;
    SHORT mInputImageHeight;
    EColorFormat mInputColor;
    BYTE* mInputData;
    bool mFlip;
    bool mColor;
    BYTE* mMask;
};
