#pragma once

#include "zkbase/ColorSpace.h"
#include "zkbase/ZkBaseExport.h"

// An in-memory picture of one colour format. The height keeps its sign (a
// negative height is a top-down RGB picture); the bitmap width is the row
// length in pixels when it differs from the width, 0 meaning the width.
// The buffer holds |height| rows of GetInputLineSize() bytes, zeroed; it is
// null when memory ran out.
class ZKBASE_API CBitmapImage {
public:
    CBitmapImage(EColorFormat color, SHORT width, SHORT height, SHORT bitmapWidth);
    CBitmapImage(const CBitmapImage& other);
    CBitmapImage& operator=(const CBitmapImage& other);
    virtual ~CBitmapImage();

    USHORT GetInputLineSize() const;

    EColorFormat GetColor() const { return mColor; }
    SHORT GetWidth() const { return mWidth; }
    SHORT GetHeight() const { return mHeight; }
    SHORT GetBitmapWidth() const { return mBitmapWidth; }
    UCHAR* GetBuffer() const { return mBuffer; }

private:
    ULONG GetBufferSize() const;
    void Allocate();

    EColorFormat mColor;
    SHORT mWidth;
    SHORT mHeight;
    SHORT mBitmapWidth;
    UCHAR* mBuffer;
};
