/*
 * Keeps a 32-bit copy of a bitmap in a DIB section whose pixels can be addressed directly, with a
 * memory DC beside it. CopyBitmap creates the pair and blits the source in; ResetBuffer frees it.
 * A non-null mBits stands for the whole set, so a second copy needs a reset first.
 */
#include "zksystem/DcBitmap.h"

#include <cstdlib>

#include "plat/user/window.h"

CDcBitmap::CDcBitmap()
    : mBits(nullptr), mDesktopWindow(GetDesktopWindow()), mDesktopDc(GetDC(nullptr)), mDib(nullptr),
      mMemoryDc(nullptr), mPreviousObject(nullptr)
{
}

CDcBitmap::~CDcBitmap()
{
    // The qualified name cannot reach a derived class's override, whose object part is already
    // destroyed here.
    CDcBitmap::ResetBuffer();
    if (mDesktopDc)
        ReleaseDC(nullptr, mDesktopDc);
}

void CDcBitmap::CopyBitmap(HBITMAP source, int width, int height)
{
    if (mBits || !source || width <= 0 || height == 0)
        return;
    LONG rows = std::abs(height);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // The sign of the height only sets the row order, so the size uses its absolute value: 10 by
    // -20 takes 800 bytes.
    info.bmiHeader.biSizeImage = DWORD(width) * DWORD(rows) * 4;
    mMemoryDc = CreateCompatibleDC(mDesktopDc);
    if (!mMemoryDc)
        return;
    void* bits = nullptr;
    mDib = CreateDIBSection(mDesktopDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!mDib || !bits) {
        if (mDib)
            DeleteObject(mDib);
        mDib = nullptr;
        DeleteDC(mMemoryDc);
        mMemoryDc = nullptr;
        return;
    }
    mBits = static_cast<BYTE*>(bits);
    HDC sourceDc = CreateCompatibleDC(mDesktopDc);
    if (sourceDc) {
        HGDIOBJ oldSource = SelectObject(sourceDc, source);
        mPreviousObject = SelectObject(mMemoryDc, mDib);
        BitBlt(mMemoryDc, 0, 0, width, rows, sourceDc, 0, 0, SRCCOPY);
        // Takes the DIB out of the DC again, because a bitmap still selected into a DC cannot be
        // deleted.
        SelectObject(mMemoryDc, mPreviousObject);
        mPreviousObject = nullptr;
        if (oldSource)
            SelectObject(sourceDc, oldSource);
        DeleteDC(sourceDc);
    }
}

void CDcBitmap::ResetBuffer()
{
    if (!mBits)
        return;
    // The pixel memory belongs to the DIB section and goes with it; mBits is not freed by itself.
    DeleteDC(mMemoryDc);
    DeleteObject(mDib);
    mMemoryDc = nullptr;
    mDib = nullptr;
    mBits = nullptr;
}

HBITMAP CDcBitmap::GetBitmap() { return mDib; }
HDC CDcBitmap::GetDc() { return mMemoryDc; }
BYTE* CDcBitmap::GetBuffer() { return mBits; }
