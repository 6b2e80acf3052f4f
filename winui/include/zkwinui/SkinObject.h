// A skin element: a bitmap of one or more frames side by side, with a
// region that leaves out the first frame's pixels of the top-left pixel's
// colour (the transparent colour). The region is built once per bitmap;
// every frame is drawn at the origin through it.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "plat/afx.h"

class ZKWINUI_API CSkinObject {
public:
    CSkinObject();
    CSkinObject(const CSkinObject&) = delete;
    CSkinObject& operator=(const CSkinObject&) = delete;
    virtual ~CSkinObject();

    // A new id throws the region and the drawing context away and loads
    // the bitmap resource; the same id changes nothing.
    void SetBitmapId(unsigned id);
    unsigned GetBitmapId() const { return mBitmapId; }
    // Builds the region from the bitmap resource when there is none yet;
    // answers whether a region exists.
    bool Load();
    // Builds the region (when there is none yet) and selects the bitmap
    // into the object's memory DC for drawing. The object takes the bitmap
    // over: `bitmap` comes back empty, and the bitmap is freed with the DC.
    virtual void LoadImageA(CBitmap& bitmap);

    // Bytes per pixel for 8, 15, 16, 24 and 32 bits; 0 for any other depth.
    static ULONG GetPixelSize(unsigned short bitsPerPixel);
    // Copies the rectangle through the region, which is in the object's
    // own coordinates; nothing when either DC is null.
    void TransparentBitBlt(CDC* dc, int x, int y, int width, int height, CDC* source, int sourceX, int sourceY);

    ULONG GetWidth() const { return mFrameWidth; }
    ULONG GetHeight() const { return mHeight; }
    unsigned short GetFrameCount() const { return mFrameCount; }
    CRgn& GetRegion() { return mRegion; }
    CDC* GetMemoryDC() { return mMemoryDC.GetSafeHdc() ? &mMemoryDC : nullptr; }

protected:
    void DeleteDrawing();

    unsigned mBitmapId;
    CRgn mRegion;
    CDC mMemoryDC;
    unsigned short mFrameCount;
    ULONG mFrameWidth;
    ULONG mHeight;

private:
    CBitmap mBitmap;          // selected into mMemoryDC
    HGDIOBJ mFirstBitmap;     // the DC's own, put back before the DC goes
};
