/*
 * Turns a raw video frame into a 32-bit bitmap of the same size. MakeBitmap records the frame's
 * size and format before Convert; Initialize sets input, target and output alike to that size, so
 * the picture is neither cropped nor scaled.
 */
#include "zkwinui/BitmapCapture.h"

#include <new>

CBitmapCapture::CBitmapCapture() = default;

CBitmapCapture::~CBitmapCapture() = default;

void CBitmapCapture::Initialize()
{
    const USHORT width = GetOriginalWidth();
    const USHORT height = GetOriginalHeight();
    SetInputX(0);
    SetInputY(0);
    SetInputWidth(width);
    SetInputHeight(height);
    SetTargetWidth(width);
    SetTargetHeight(height);
    SetOutputX(0);
    SetOutputY(0);
    SetOutputWidth(width);
    SetOutputHeight(height);
    SetOutputColor(kColorRgba32);
    CVideoConverter::Initialize();
}

CBitmap* CBitmapCapture::MakeBitmap(unsigned char* frame, EColorFormat format, unsigned short width,
                                    unsigned short height)
{
    if (!frame || width == 0 || height == 0)
        return nullptr;
    SetOriginalWidth(width);
    SetOriginalHeight(height);
    SetInputColor(format);
    // Four bytes per pixel, so 1920 x 1080 needs 8294400 bytes; the cast keeps the product
    // unsigned.
    const DWORD size = static_cast<DWORD>(width) * height * 4;
    BYTE* buffer = new (std::nothrow) BYTE[size]();
    if (!buffer)
        return nullptr;
    Convert(frame, buffer, 0.0);
    CBitmap* bitmap = new (std::nothrow) CBitmap;
    // SetBitmapBits copies the pixels, so the buffer can go afterwards. The caller owns the
    // returned bitmap.
    if (bitmap && bitmap->CreateBitmap(width, height, 1, 32, nullptr))
        bitmap->SetBitmapBits(size, buffer);
    else {
        delete bitmap;
        bitmap = nullptr;
    }
    delete[] buffer;
    return bitmap;
}
