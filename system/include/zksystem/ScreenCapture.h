#pragma once

#include "zksystem/BitmapFeeder.h"

// The screen area a capture takes.
enum EScreenCapture : LONG {
    kScreenCaptureScreen = 0,    // the whole screen
    kScreenCaptureRegion = 100,  // a fixed rectangle
    kScreenCaptureWindow = 101,  // the rectangle of one window
    kScreenCaptureCursor = 102,  // a rectangle of fixed size centred on the pointer
};

// Copies part of the screen into the feeder's DIB on each Capture, with the
// pointer drawn in when asked. Sizes are kept at multiples of the block size
// (at least 32), and an area is never larger than the screen: a region whose
// rounded size would pass the screen's edge is cut to the largest multiple
// that fits. Changing the mode, window or size does not resize a DIB that
// exists: the owner calls ResetBuffer.
class ZKSYSTEM_API CScreenCapture : public CDcBitmapFeeder {
public:
    CScreenCapture();
    ~CScreenCapture() override;

    void SetCapture(EScreenCapture mode);
    void SetWindow(HWND window);
    void SetX(USHORT x) { mX = x; }
    void SetY(USHORT y) { mY = y; }
    void SetWidth(USHORT width);
    void SetHeight(USHORT height);
    void SetWantCursor(bool want) { mWantCursor = want; }
    // 1, 2, 4, 8, 16, 32 or 64; other values are ignored.
    void SetBlockSize(USHORT size);

    EScreenCapture GetCapture() const { return mCapture; }
    HWND GetWindow() const { return mWindow; }
    bool GetWantCursor() const { return mWantCursor; }
    USHORT GetBlockSize() const { return mBlockSize; }
    USHORT GetScreenWidth() const { return mScreenWidth; }
    USHORT GetScreenHeight() const { return mScreenHeight; }

    // The capture area now.
    USHORT GetX();
    USHORT GetY();
    USHORT GetWidth();
    USHORT GetHeight();

    USHORT GetBitmapWidth() override;
    USHORT GetBitmapHeight() override;

    // Below 32: 32; otherwise rounded up or down to the block size.
    USHORT AdjustWidth(USHORT value, bool up) const;

    // Copies the area into the DIB. FALSE when the area is empty (a
    // minimised or grown window); TRUE without copying when the DIB cannot
    // be made.
    bool Capture();

    // The cursor shown at the pointer, also over another program's window.
    HCURSOR GetCurrentCursor();

private:
    // One axis of the area: size and origin.
    USHORT AreaSize(USHORT stored, USHORT screen, bool horizontal);
    USHORT AreaOrigin(USHORT stored, USHORT size, USHORT screen, bool horizontal);
    USHORT RegionSize(USHORT stored, USHORT screen) const;
    static bool ReadPointer(POINT* point);

    EScreenCapture mCapture;
    HWND mWindow;
    USHORT mScreenWidth;
    USHORT mScreenHeight;
    USHORT mX;
    USHORT mY;
    USHORT mWidth;
    USHORT mHeight;
    bool mWantCursor;
    USHORT mBlockSize;
};
