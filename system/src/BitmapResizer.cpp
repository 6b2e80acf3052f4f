/*
 * Loads a bitmap file and scales it to a requested size, but not before the result is asked for.
 * Changing the path or the size merely drops what was computed; GetBitmap and GetDc then run
 * ScaleBitmap, which runs LoadBitmapA first. Two flags record how far this chain has come, so a
 * new size reuses the loaded file while a new path repeats both steps.
 */
#include "zksystem/BitmapResizer.h"

#include <cstring>

CBitmapResizer::CBitmapResizer() : mFilePath{}, mLoaded(false), mScaled(false) {}

CBitmapResizer::~CBitmapResizer() = default;

void CBitmapResizer::SetFilePath(const char* path)
{
    if (!path)
        path = "";
    // A path that does not fit is cut at the buffer's end.
    char stored[sizeof mFilePath];
    std::strncpy(stored, path, sizeof stored - 1);
    stored[sizeof stored - 1] = '\0';
    // Compares the cut form, so the same overlong path given twice counts as unchanged and keeps
    // the loaded bitmap.
    if (std::strcmp(stored, mFilePath) == 0)
        return;
    std::memcpy(mFilePath, stored, sizeof mFilePath);
    ResetBitmap();
}

void CBitmapResizer::SetBitmapWidth(USHORT width)
{
    if (width == mBitmapWidth)
        return;
    mBitmapWidth = width;
    ResetScaler();
}

void CBitmapResizer::SetBitmapHeight(USHORT height)
{
    if (height == mBitmapHeight)
        return;
    mBitmapHeight = height;
    ResetScaler();
}

void CBitmapResizer::SetNegativeHeight(bool negative)
{
    mNegativeHeight = negative;
}

void CBitmapResizer::ResetBitmap()
{
    mLoaded = false;
    ResetScaler();
}

void CBitmapResizer::ResetScaler()
{
    ResetBuffer();
    mScaled = false;
}

void CBitmapResizer::LoadBitmapA()
{
    if (mLoaded)
        return;
    mLoader.Load(mFilePath);
    mLoaded = true;
}

void CBitmapResizer::ScaleBitmap()
{
    LoadBitmapA();
    if (mScaled)
        return;
    mConverter.SetOriginalWidth(static_cast<USHORT>(mLoader.GetWidth()));
    int height = mLoader.GetHeight();
    // The loader's sign tells the row order: a height of -480 means 480 rows stored top down.
    mConverter.SetInputTopDown(height <= 0);
    mConverter.SetOriginalHeight(static_cast<USHORT>(height <= 0 ? -height : height));
    mConverter.SetInputColor(mLoader.GetColor());
    mConverter.SetTargetWidth(GetBitmapWidth());
    mConverter.SetTargetHeight(GetBitmapHeight());
    mConverter.SetOutputColor(mColor);
    mConverter.SetOutputTopDown(mNegativeHeight);
    if (BYTE* data = mLoader.GetData()) {
        if (BYTE* frame = GetBuffer())
            mConverter.Convert(data, frame, 0.0);
    }
    // Set even when there was no data or no buffer, so the attempt is not repeated until something
    // resets it.
    mScaled = true;
}

HBITMAP CBitmapResizer::GetBitmap()
{
    ScaleBitmap();
    return CDcBitmapFeeder::GetBitmap();
}

HDC CBitmapResizer::GetDc()
{
    ScaleBitmap();
    return CDcBitmapFeeder::GetDc();
}
