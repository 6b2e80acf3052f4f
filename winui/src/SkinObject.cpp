/*
 * Turns a bitmap with frames side by side into a memory DC to copy from and a region that masks
 * out the background colour. Load does the work on demand and treats an existing mRegion as the
 * sign that it is done; a failed load is therefore tried again at the next call. SetBitmapId drops
 * all of it before loading another resource.
 */
#include "zkwinui/SkinObject.h"

#include <cstring>
#include <new>

CSkinObject::CSkinObject()
    : mBitmapId(0), mFrameCount(1), mFrameWidth(0), mHeight(0), mFirstBitmap(nullptr)
{
}

CSkinObject::~CSkinObject()
{
    DeleteDrawing();
}

void CSkinObject::DeleteDrawing()
{
    // A bitmap cannot be deleted while selected into a DC, so the DC's first bitmap goes back in
    // and the DC is deleted before mBitmap.
    if (mMemoryDC.GetSafeHdc()) {
        if (mFirstBitmap)
            ::SelectObject(mMemoryDC.GetSafeHdc(), mFirstBitmap);
        mMemoryDC.DeleteDC();
    }
    mFirstBitmap = nullptr;
    mBitmap.DeleteObject();
    mRegion.DeleteObject();
}

void CSkinObject::SetBitmapId(unsigned id)
{
    if (id == mBitmapId)
        return;
    DeleteDrawing();
    mBitmapId = id;
    Load();
}

bool CSkinObject::Load()
{
    if (!mRegion.GetSafeHandle() && mBitmapId) {
        CBitmap bitmap;
        if (bitmap.LoadBitmap(mBitmapId))
            LoadImageA(bitmap);
    }
    return mRegion.GetSafeHandle() != nullptr;
}

ULONG CSkinObject::GetPixelSize(unsigned short bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 8:
        return 1;
    case 15:
    case 16:
        return 2;
    case 24:
        return 3;
    case 32:
        return 4;
    default:
        return 0;
    }
}

void CSkinObject::LoadImageA(CBitmap& bitmap)
{
    if (!bitmap.GetSafeHandle())
        return;
    // A later bitmap replaces the picture but keeps the region and frame size worked out from the
    // first one.
    if (!mRegion.GetSafeHandle()) {
        BITMAP info{};
        if (!bitmap.GetBitmap(&info) || info.bmWidth <= 0 || info.bmHeight <= 0)
            return;
        const ULONG pixelSize = GetPixelSize(info.bmBitsPixel);
        const ULONG width = static_cast<ULONG>(info.bmWidth);
        const ULONG height = static_cast<ULONG>(info.bmHeight);
        // Rows are padded: five 24-bit pixels take 15 bytes but the row has 16, so offsets must
        // use this value and not width times pixel size.
        const size_t rowBytes = static_cast<size_t>(info.bmWidthBytes);
        const size_t size = rowBytes * height;
        BYTE* bits = new (std::nothrow) BYTE[size];
        if (!bits)
            return;
        bitmap.GetBitmapBits(static_cast<DWORD>(size), bits);
        if (!mRegion.CreateRectRgn(0, 0, static_cast<int>(width), static_cast<int>(height))) {
            delete[] bits;
            return;
        }
        // A bitmap 200 wide with four frames gives 50; a frame count of zero is taken as one.
        mFrameWidth = width / (mFrameCount ? mFrameCount : 1);
        mHeight = height;
        // The first frame's pixels of the top-left pixel's colour leave the
        // region.
        CRgn pixel;
        pixel.CreateRectRgn(0, 0, 1, 1);
        for (ULONG y = 0; y < height; ++y) {
            const BYTE* row = bits + rowBytes * y;
            for (ULONG x = 0; x < mFrameWidth; ++x) {
                if (std::memcmp(row + x * pixelSize, bits, pixelSize) != 0)
                    continue;
                pixel.SetRectRgn(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x) + 1,
                                 static_cast<int>(y) + 1);
                // XOR removes the pixel because it still lies in the region, and each position is
                // visited once.
                mRegion.CombineRgn(&mRegion, &pixel, RGN_XOR);
            }
        }
        delete[] bits;
    }
    if (!mMemoryDC.GetSafeHdc()) {
        CClientDC screen(nullptr);
        if (!mMemoryDC.CreateCompatibleDC(&screen))
            return;
    }
    HGDIOBJ previous = ::SelectObject(mMemoryDC.GetSafeHdc(), bitmap.GetSafeHandle());
    // Remembers just the bitmap the DC came with, which DeleteDrawing needs.
    if (!mFirstBitmap)
        mFirstBitmap = previous;
    mBitmap.DeleteObject(); // the bitmap drawn before, no longer selected
    // Ownership moves here, so the caller's CBitmap is left empty and its destructor does not
    // delete the picture.
    mBitmap.Attach(bitmap.Detach());
}

void CSkinObject::TransparentBitBlt(CDC* dc, int x, int y, int width, int height, CDC* source, int sourceX,
                                    int sourceY)
{
    if (!dc || !source)
        return;
    // The region is not shifted by x and y; it lies at the origin of dc.
    dc->SelectClipRgn(&mRegion);
    dc->BitBlt(x, y, width, height, source, sourceX, sourceY, SRCCOPY);
    // Removes clipping altogether; a clip region the caller had set is not restored.
    dc->SelectClipRgn(nullptr);
}
