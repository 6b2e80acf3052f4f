/*
 * Owns a zero-filled pixel buffer sized from colour format, line width and height, and gives each
 * copy a buffer of its own; mBuffer is null when the allocation failed.
 */
#include "zkbase/BitmapImage.h"

#include <cstdlib>
#include <cstring>
#include <new>

CBitmapImage::CBitmapImage(EColorFormat color, SHORT width, SHORT height, SHORT bitmapWidth)
    : mColor(color), mWidth(width), mHeight(height), mBitmapWidth(bitmapWidth), mBuffer(nullptr)
{
    Allocate();
}

CBitmapImage::CBitmapImage(const CBitmapImage& other)
    : mColor(other.mColor), mWidth(other.mWidth), mHeight(other.mHeight),
      mBitmapWidth(other.mBitmapWidth), mBuffer(nullptr)
{
    Allocate();
    if (mBuffer && other.mBuffer)
        std::memcpy(mBuffer, other.mBuffer, GetBufferSize());
}

CBitmapImage& CBitmapImage::operator=(const CBitmapImage& other)
{
    if (this == &other)
        return *this;
    // The old pixels go before the new buffer exists, so after a failed allocation the image has
    // the new dimensions but no pixels.
    delete[] mBuffer;
    mBuffer = nullptr;
    mColor = other.mColor;
    mWidth = other.mWidth;
    mHeight = other.mHeight;
    mBitmapWidth = other.mBitmapWidth;
    Allocate();
    if (mBuffer && other.mBuffer)
        std::memcpy(mBuffer, other.mBuffer, GetBufferSize());
    return *this;
}

CBitmapImage::~CBitmapImage()
{
    delete[] mBuffer;
}

USHORT CBitmapImage::GetInputLineSize() const
{
    const SHORT pixels = mBitmapWidth != 0 ? mBitmapWidth : mWidth;
    // GetLineSize returns a SHORT; the cast restores lines above 32767 bytes, so 40000 comes back
    // from -25536 as 40000.
    return static_cast<USHORT>(UColorSpace::GetLineSize(mColor, static_cast<USHORT>(pixels)));
}

ULONG CBitmapImage::GetBufferSize() const
{
    // A negative height counts by its magnitude: RGB24, 5 pixels wide and -10 high, takes 10 * 16
    // = 160 bytes.
    return static_cast<ULONG>(std::abs(static_cast<int>(mHeight))) * GetInputLineSize();
}

void CBitmapImage::Allocate()
{
    const ULONG size = GetBufferSize();
    mBuffer = new (std::nothrow) UCHAR[size]();
}
