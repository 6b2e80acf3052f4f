#pragma once

#include "plat/gdi.h"
#include "zkbase/ColorSpace.h"
#include "zksystem/DcBitmap.h"
#include "zksystem/ZkSystemExport.h"

// Loads a picture file (BMP, JPEG, GIF) or a bitmap resource into a bitmap
// that the loader owns until Detach. A damaged or unknown file is refused:
// Load answers false and the loader stays empty.
class ZKSYSTEM_API CBitmapLoader {
public:
    CBitmapLoader();
    CBitmapLoader(const CBitmapLoader&) = delete;
    CBitmapLoader& operator=(const CBitmapLoader&) = delete;
    virtual ~CBitmapLoader();

    // The bitmap resource `resourceId` of the loaded module `moduleName`
    // (null: the program itself).
    virtual bool Load(const char* moduleName, USHORT resourceId);
    virtual bool Load(const char* filePath);
    virtual void Detach();
    // 0 without a bitmap.
    virtual int GetWidth();
    // The height negated (the rows of GetData are top row first); 0 without
    // a bitmap.
    virtual int GetHeight();
    virtual HBITMAP GetBitmap();
    // The bitmap's format by its depth: 8 bits kColorPalette8, 16 bits
    // kColorRgb565 or kColorRgb555 by the red mask, 24 kColorRgb24, 32
    // kColorRgb32; kColorNone otherwise.
    virtual EColorFormat GetColor();
    // A new buffer (delete[] by the caller) with the bitmap's pixels at its
    // own depth, top row first, rows padded to 4 bytes; null without a bitmap
    // or when the bits cannot be read.
    virtual BYTE* GetData();

protected:
    bool TakeBitmap(HBITMAP bitmap);

    HBITMAP mBitmap;
};

// A loader that keeps a 32-bit bottom-up DIB copy of what it loaded; its
// data is that copy's bits, owned by the loader.
class ZKSYSTEM_API CDcBitmapLoader : public CBitmapLoader {
public:
    CDcBitmapLoader();
    ~CDcBitmapLoader() override;

    bool Load(const char* moduleName, USHORT resourceId) override;
    bool Load(const char* filePath) override;
    void Detach() override;
    // Positive: the copy is bottom-up.
    int GetHeight() override;
    HBITMAP GetBitmap() override;
    // Always kColorRgb32.
    EColorFormat GetColor() override;
    BYTE* GetData() override;

protected:
    void CopyLoaded();

    CDcBitmap mDcBitmap;
};
