#pragma once

#include "zkbase/ResizeMap.h"
#include "zkbase/VideoProcessor.h"

// Base of every size, rectangle and pixel-format conversion of a frame.
// Resampling is nearest-neighbour through precomputed resize maps. Each
// frame: Initialize once per geometry, Black once per output buffer, then
// ScaleSelf.
//
// Output planes (W: output image width, or the target width when 0; H:
// target height):
//   palette, RGB   one plane, UColorSpace::GetLineSize(format, W) per row
//   AYUV           4 bytes per pixel, line 4W
//   UYVY/YUY2/YVYU 2 bytes per pixel, line 2W, chroma every 4 bytes
//   IYUV, YV12     Y plane (line W), chroma planes of line W/2 at W*H and
//                  W*H*5/4 (IYUV: U first, YV12: V first)
//   YVU9           Y plane, V plane at W*H, U plane at W*H*17/16, line W/4
//   grey           Y plane only, line W
//
// Borders are black: RGB 0, Y 16 (22 in the planar formats), chroma 128.
// With flip set an RGB picture lies at rows T - y - height of the buffer,
// and its borders follow the same mirrored placement, so the border and the
// picture always cover the whole frame between them. Band fills of the
// packed 4:2:2 formats write exactly the pixels of the band (an odd band
// ends with a pixel's own two bytes). No drawing happens while the input
// rectangle is empty or a buffer is missing. A YUV input rectangle too small
// to hold its subsampled chroma (a 4:2:2 or 4:2:0 rectangle one pixel wide,
// a 4:2:0 one a row high, a YVU9 one under 4 pixels) reads the grey chroma
// instead of samples outside the frame.
class ZKBASE_API CVideoScaler : public CVideoProcessor {
public:
    CVideoScaler();
    CVideoScaler(const CVideoScaler& other);
    CVideoScaler& operator=(const CVideoScaler& other);
    ~CVideoScaler() override;

    void SetInputData(BYTE* data) override;
    void ResetFlags() override;
    virtual void Scale();
    virtual void Initialize();
    virtual void InitializeInputOffset() {}
    virtual void InitializeOutputOffset() {}
    virtual void InitializeTempData() {}
    virtual void InitializeXMaps();
    virtual void InitializeYMaps();
    virtual void Black();
    virtual void BlackRect(USHORT x, USHORT y, USHORT width, USHORT height);
    virtual void ScaleSelf();
    virtual void ColorScaleSelf() = 0;
    virtual void GreyScaleScaleSelf() { ColorScaleSelf(); }

    void SetTargetWidth(USHORT width);
    void SetTargetHeight(USHORT height);
    void SetOutputX(USHORT x);
    void SetOutputY(USHORT y);
    void SetOutputWidth(USHORT width);
    void SetOutputHeight(USHORT height);
    void SetOutputImageWidth(SHORT width);
    void SetOutputImageHeight(SHORT height);
    void SetOutputColor(EColorFormat format);
    void SetOutputData(BYTE* data);
    void SetGreyU(BYTE u) { mGreyU = u; }
    void SetGreyV(BYTE v) { mGreyV = v; }

    USHORT GetTargetWidth() const { return mTargetWidth; }
    USHORT GetTargetHeight() const { return mTargetHeight; }
    USHORT GetOutputX() const { return mOutputX; }
    USHORT GetOutputY() const { return mOutputY; }
    USHORT GetOutputWidth() const { return mOutputWidth; }
    USHORT GetOutputHeight() const { return mOutputHeight; }
    SHORT GetOutputImageWidth() const { return mOutputImageWidth; }
    SHORT GetOutputImageHeight() const { return mOutputImageHeight; }
    EColorFormat GetOutputColor() const { return mOutputColor; }
    BYTE* GetOutputData() const { return mOutputData; }
    BYTE GetOutputYOffset() const { return mYOffset; }
    BYTE GetOutputUOffset() const { return mUOffset; }
    BYTE GetOutputVOffset() const { return mVOffset; }
    bool IsInitialized() const { return mInitialized; }
    bool IsBlacked() const { return mBlacked; }

    static USHORT AdjustOutputX(USHORT x) { return (x & 1) ? x - 1 : x; }

    BYTE GetOutputBytePerPixel() const;
    USHORT GetOutputLineSize() const;
    BYTE* GetOutputDataStart() const;
    BYTE* GetOutputLine(USHORT row) const { return mOutputData + static_cast<size_t>(row) * GetOutputLineSize(); }

    USHORT GetOutputYWidth() const { return mOutputWidth; }
    USHORT GetOutputUWidth() const;
    USHORT GetOutputVWidth() const { return GetOutputUWidth(); }
    USHORT GetOutputYHeight() const { return mOutputHeight; }
    USHORT GetOutputUHeight() const;
    USHORT GetOutputVHeight() const { return GetOutputUHeight(); }
    BYTE GetOutputYBytePerPixel() const;
    BYTE GetOutputUBytePerPixel() const;
    BYTE GetOutputVBytePerPixel() const { return GetOutputUBytePerPixel(); }
    USHORT GetOutputYLineSize() const;
    USHORT GetOutputULineSize() const;
    USHORT GetOutputVLineSize() const { return GetOutputULineSize(); }
    BYTE* GetOutputYDataStart() const;
    BYTE* GetOutputUDataStart() const;
    BYTE* GetOutputVDataStart() const;
    BYTE* GetOutputYLine(USHORT row) const { return mOutputData + static_cast<size_t>(row) * GetOutputYLineSize(); }
    BYTE* GetOutputULine(USHORT row) const;
    BYTE* GetOutputVLine(USHORT row) const;

    void BlackRectRgb16(USHORT x, USHORT y, USHORT width, USHORT height);
    void BlackRectRgb24(USHORT x, USHORT y, USHORT width, USHORT height);
    void BlackRectRgb32(USHORT x, USHORT y, USHORT width, USHORT height);
    void BlackRectY(USHORT x, USHORT y, USHORT width, USHORT height);
    void BlackRectYuv444(USHORT x, USHORT y, USHORT width, USHORT height);
    void BlackRectYuv422(USHORT x, USHORT y, USHORT width, USHORT height);
    void BlackRectYuv420Planar(USHORT x, USHORT y, USHORT width, USHORT height);
    void BlackRectYuv9Planar(USHORT x, USHORT y, USHORT width, USHORT height);

    // Whether output pixel (x, y) of the output rectangle may be written.
    bool GetMask(USHORT x, USHORT y)
    {
        return !mMask || MaskAt(x, y);
    }

protected:
    bool MaskAt(USHORT x, USHORT y);
    // Row width in pixels of the output buffer.
    USHORT GetOutputRowPixels() const
    {
        return mOutputImageWidth ? static_cast<USHORT>(mOutputImageWidth) : mTargetWidth;
    }
    BYTE* GetOutputUPlane() const;
    BYTE* GetOutputVPlane() const;
    // Whether the input has the chroma samples its plane layout names (a
    // subsampled plane of a very small rectangle may have none).
    bool HasInputChroma() const;
    // Planes of a YUV input (0 Y, 1 U, 2 V): bytes per pixel, signed line
    // size, width and height. Chroma that the rectangle lacks is read as
    // the grey chroma through planes of no extent.
    void GetYuvInputPlanes(BYTE bpp[3], SHORT line[3], USHORT width[3], USHORT height[3]) const;
    // First sample of the processing rectangle in a plane of a YUV input.
    BYTE* GetYuvInputStart(int plane) const;
    // Column (row) maps of the three planes of a YUV input: gap = the
    // plane's bytes per pixel (line size), input length = the plane's width
    // (height), output lengths given.
    void SetupYuvColumnMaps(CMemoryMap maps[3], const BYTE bpp[3], const USHORT output[3]);
    void SetupYuvRowMaps(CMemoryMap maps[3], const SHORT line[3], const USHORT output[3]);
    // Sets and builds one map; a failed allocation stops the drawing.
    void SetupMap(CResizeMap& map, LONG gap, USHORT inputLength, USHORT outputLength);
    bool IsRgbOutput() const { return mOutputColor >= kColorPalette8 && mOutputColor <= kColorRgb32; }

    USHORT mTargetWidth;
    USHORT mTargetHeight;
    USHORT mOutputX;
    USHORT mOutputY;
    USHORT mOutputWidth;
    USHORT mOutputHeight;
    SHORT mOutputImageWidth;
    SHORT mOutputImageHeight;
    BYTE mYOffset;
    BYTE mUOffset;
    BYTE mVOffset;
    EColorFormat mOutputColor;
    BYTE* mOutputData;
    bool mInitialized;
    bool mBlacked;
    bool mMapFailed;
    CMemoryMap mXMap;
    CMemoryMap mYMap;
};
