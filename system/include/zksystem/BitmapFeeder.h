#pragma once

#include "plat/gdi.h"
#include "zkbase/ColorSpace.h"
#include "zksystem/ZkSystemExport.h"

// An image source of a set width, height, colour format and row order, with
// a frame buffer that a producer fills and a consumer reads. The buffer is
// made on the first GetBuffer and kept until ResetBuffer: the setters do
// not discard it, so an owner that changes the geometry resets it.
class ZKSYSTEM_API CBitmapFeeder {
public:
    CBitmapFeeder();
    CBitmapFeeder(const CBitmapFeeder&) = delete;
    CBitmapFeeder& operator=(const CBitmapFeeder&) = delete;
    virtual ~CBitmapFeeder();

    virtual void SetBitmapWidth(USHORT width);
    virtual void SetBitmapHeight(USHORT height);
    virtual void SetNegativeHeight(bool negative);
    virtual void SetColor(EColorFormat color);
    virtual USHORT GetBitmapWidth();
    virtual USHORT GetBitmapHeight();
    // The frame, GetBufferSize() bytes; null when it cannot be made.
    virtual BYTE* GetBuffer();
    virtual void ResetBuffer();

    bool GetNegativeHeight() const { return mNegativeHeight; }
    EColorFormat GetColor() const { return mColor; }
    // 16 for RGB555 and RGB565, 24 for RGB24, 32 for anything else.
    int GetColorDepth() const;
    // An explicit size in bytes; 0 computes it from the depth and geometry.
    void SetBufferSize(ULONG size) { mBufferSize = size; }
    ULONG GetBufferSize();

protected:
    BYTE* mBuffer;
    EColorFormat mColor;
    USHORT mBitmapWidth;
    USHORT mBitmapHeight;
    bool mNegativeHeight;
    ULONG mBufferSize;
};

// A feeder whose frame is a DIB section beside a memory DC compatible with
// the desktop, so GDI calls can draw into it. The DIB is not left selected
// in the memory DC; a drawer selects it and keeps the previous object in
// mPreviousObject meanwhile.
class ZKSYSTEM_API CDcBitmapFeeder : public CBitmapFeeder {
public:
    CDcBitmapFeeder();
    ~CDcBitmapFeeder() override;

    BYTE* GetBuffer() override;
    void ResetBuffer() override;
    virtual HBITMAP GetBitmap();
    virtual HDC GetDc();
    HDC GetDesktopDc() const { return mDesktopDc; }

protected:
    HWND mDesktopWindow;
    HDC mDesktopDc;
    HBITMAP mDib;
    HDC mMemoryDc;
    HGDIOBJ mPreviousObject;
    BYTE* mBits;
};
