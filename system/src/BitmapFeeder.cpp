/*
 * Supplies a pixel buffer for one frame, made on the first GetBuffer and kept until ResetBuffer.
 * The plain feeder takes it from the heap; the DC feeder makes a DIB section with a memory DC
 * beside it, so that GDI can work on the same pixels. Size and colour setters only record values,
 * so a buffer that exists must be reset before they take effect.
 */
#include "zksystem/BitmapFeeder.h"

#include <new>

#include "plat/user/window.h"

CBitmapFeeder::CBitmapFeeder()
    : mBuffer(nullptr), mColor(kColorRgb32), mBitmapWidth(0), mBitmapHeight(0), mNegativeHeight(false),
      mBufferSize(0)
{
}

CBitmapFeeder::~CBitmapFeeder()
{
    CBitmapFeeder::ResetBuffer();
}

void CBitmapFeeder::SetBitmapWidth(USHORT width) { mBitmapWidth = width; }
void CBitmapFeeder::SetBitmapHeight(USHORT height) { mBitmapHeight = height; }
void CBitmapFeeder::SetNegativeHeight(bool negative) { mNegativeHeight = negative; }
void CBitmapFeeder::SetColor(EColorFormat color) { mColor = color; }
USHORT CBitmapFeeder::GetBitmapWidth() { return mBitmapWidth; }
USHORT CBitmapFeeder::GetBitmapHeight() { return mBitmapHeight; }

int CBitmapFeeder::GetColorDepth() const
{
    // Formats without a case of their own count as 32 bits.
    switch (mColor) {
    case kColorRgb555:
    case kColorRgb565: return 16;
    case kColorRgb24: return 24;
    default: return 32;
    }
}

ULONG CBitmapFeeder::GetBufferSize()
{
    // A size already recorded wins over the computed one; otherwise it comes from the virtual
    // width and height, so a subclass can supply its own dimensions.
    if (mBufferSize)
        return mBufferSize;
    return UColorSpace::GetImageSize(static_cast<USHORT>(GetColorDepth()), GetBitmapWidth(), GetBitmapHeight());
}

BYTE* CBitmapFeeder::GetBuffer()
{
    if (!mBuffer) {
        ULONG size = GetBufferSize();
        // The trailing parentheses zero the pixels. If memory runs out the result is null, and the
        // next call tries again.
        if (size)
            mBuffer = new (std::nothrow) BYTE[size]();
    }
    return mBuffer;
}

void CBitmapFeeder::ResetBuffer()
{
    delete[] mBuffer;
    mBuffer = nullptr;
}

CDcBitmapFeeder::CDcBitmapFeeder()
    : mDesktopWindow(GetDesktopWindow()), mDesktopDc(GetDC(nullptr)), mDib(nullptr), mMemoryDc(nullptr),
      mPreviousObject(nullptr), mBits(nullptr)
{
}

CDcBitmapFeeder::~CDcBitmapFeeder()
{
    CDcBitmapFeeder::ResetBuffer();
    if (mDesktopDc)
        ReleaseDC(nullptr, mDesktopDc);
}

namespace {

struct DibHeader {
    BITMAPINFOHEADER header;
    DWORD masks[3];
};

}  // namespace

BYTE* CDcBitmapFeeder::GetBuffer()
{
    if (mDib)
        return mBits;
    DibHeader info{};
    int depth = GetColorDepth();
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = GetBitmapWidth();
    // A negative height makes the DIB top-down, with the top row first in memory; a positive one
    // puts the bottom row first.
    info.header.biHeight = mNegativeHeight ? -LONG(GetBitmapHeight()) : LONG(GetBitmapHeight());
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(depth);
    info.header.biCompression = BI_RGB;
    info.header.biSizeImage = GetBufferSize();
    // Plain BI_RGB at 16 bits means 5-5-5, so the channel masks are given explicitly. They must
    // follow the header directly, as in DibHeader; 5-6-5 differs by its six green bits, 0x07E0.
    if (depth == 16) {
        info.header.biCompression = BI_BITFIELDS;
        bool is565 = mColor == kColorRgb565;
        info.masks[0] = is565 ? 0xF800 : 0x7C00;
        info.masks[1] = is565 ? 0x07E0 : 0x03E0;
        info.masks[2] = 0x001F;
    }
    mMemoryDc = CreateCompatibleDC(mDesktopDc);
    if (!mMemoryDc)
        return nullptr;
    void* bits = nullptr;
    mDib = CreateDIBSection(mDesktopDc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!mDib || !bits) {
        if (mDib)
            DeleteObject(mDib);
        // Both handles go back to null, so a later call starts afresh and ResetBuffer finds
        // nothing to free.
        mDib = nullptr;
        DeleteDC(mMemoryDc);
        mMemoryDc = nullptr;
        return nullptr;
    }
    mBits = static_cast<BYTE*>(bits);
    return mBits;
}

void CDcBitmapFeeder::ResetBuffer()
{
    if (!mDib)
        return;
    if (mMemoryDc) {
        // GDI does not delete a bitmap that is still selected into a DC, so the earlier object is
        // put back before the DIB is deleted.
        if (mPreviousObject)
            SelectObject(mMemoryDc, mPreviousObject);
        DeleteDC(mMemoryDc);
    }
    DeleteObject(mDib);
    mMemoryDc = nullptr;
    mPreviousObject = nullptr;
    mDib = nullptr;
    // The pixels belong to the DIB and went with it; pointers handed out by GetBuffer are no
    // longer valid.
    mBits = nullptr;
    mBufferSize = 0;
}

// This and the DC are null until GetBuffer has succeeded.
HBITMAP CDcBitmapFeeder::GetBitmap() { return mDib; }
HDC CDcBitmapFeeder::GetDc() { return mMemoryDc; }
