#pragma once

#include "zkbase/AutoVideoConverter.h"
#include "zksystem/BitmapFeeder.h"
#include "zksystem/BitmapLoader.h"

// A DC feeder that shows a picture file scaled to its own size and colour.
// The file is loaded on the first GetBitmap or GetDc, and scaled once per
// size; a new path loads it again, a new size scales it again. A file that
// cannot be read leaves the frame unmade until the path or size changes.
class ZKSYSTEM_API CBitmapResizer : public CDcBitmapFeeder {
public:
    CBitmapResizer();
    ~CBitmapResizer() override;

    void SetFilePath(const char* path);
    const char* GetFilePath() const { return mFilePath; }
    void SetBitmapWidth(USHORT width) override;
    void SetBitmapHeight(USHORT height) override;
    // Takes effect at the next scaling.
    void SetNegativeHeight(bool negative) override;
    HBITMAP GetBitmap() override;
    HDC GetDc() override;

    void ResetBitmap();
    void ResetScaler();
    void LoadBitmapA();
    void ScaleBitmap();
    bool IsLoaded() const { return mLoaded; }
    bool IsScaled() const { return mScaled; }

protected:
    char mFilePath[260];
    CDcBitmapLoader mLoader;
    CAutoVideoConverter mConverter;
    bool mLoaded;
    bool mScaled;
};
