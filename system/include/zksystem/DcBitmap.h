#pragma once

#include "plat/gdi.h"
#include "zksystem/ZkSystemExport.h"

// A 32-bit DIB section copy of a bitmap, with a memory DC compatible with
// the desktop.
class ZKSYSTEM_API CDcBitmap {
public:
    CDcBitmap();
    CDcBitmap(const CDcBitmap&) = delete;
    CDcBitmap& operator=(const CDcBitmap&) = delete;
    virtual ~CDcBitmap();

    // Copies width x |height| pixels of `source` into a new 32-bit plain RGB
    // DIB (top-down for a negative height). Does nothing while it already
    // holds bits; a failure leaves it empty.
    virtual void CopyBitmap(HBITMAP source, int width, int height);
    virtual void ResetBuffer();
    virtual HBITMAP GetBitmap();
    virtual HDC GetDc();
    virtual BYTE* GetBuffer();

protected:
    BYTE* mBits;
    HWND mDesktopWindow;
    HDC mDesktopDc;
    HBITMAP mDib;
    HDC mMemoryDc;
    HGDIOBJ mPreviousObject;
};
