/*
 * Copies a part of the screen into a DIB: the whole screen, a region, a window or the surroundings
 * of the pointer. Capture asks for the size and then the origin; AreaSize and AreaOrigin answer by
 * mode, so window and pointer positions are read afresh each time. Sizes are rounded to multiples
 * of the block size. The bitmap may be larger than the area, and a stored bitmap size of 0 means
 * that it follows the area.
 */
#include "zksystem/ScreenCapture.h"

#include "plat/gdi/screengrab.h"
#include "plat/user/input.h"
#include "plat/user/window.h"

namespace {

// Clamps instead of wrapping: -5 becomes 0 and 70000 becomes 65535.
USHORT ToUShort(LONG v) { return v <= 0 ? 0 : v > 0xFFFF ? 0xFFFF : static_cast<USHORT>(v); }

EColorFormat ColorOfDepth(int bits)
{
    switch (bits) {
    case 16: return kColorRgb565;
    case 24: return kColorRgb24;
    case 32: return kColorRgb32;
    default: return kColorNone;
    }
}

}  // namespace

CScreenCapture::CScreenCapture()
    : mCapture(kScreenCaptureScreen), mWindow(nullptr), mScreenWidth(ToUShort(GetSystemMetrics(SM_CXSCREEN))),
      mScreenHeight(ToUShort(GetSystemMetrics(SM_CYSCREEN))), mX(0), mY(0), mWidth(0), mHeight(0),
      mWantCursor(false), mBlockSize(4)
{
    // The base class has opened the desktop DC by now, so the colour format can follow the
    // display's depth.
    SetColor(ColorOfDepth(mDesktopDc ? GetDeviceCaps(mDesktopDc, BITSPIXEL) : 0));
}

CScreenCapture::~CScreenCapture() = default;

void CScreenCapture::SetCapture(EScreenCapture mode)
{
    mCapture = mode;
    mBitmapWidth = 0;
    mBitmapHeight = 0;
    // Without a chosen window, the one in the foreground at this moment is taken and kept.
    if (mode == kScreenCaptureWindow && !mWindow)
        SetWindow(GetForegroundWindow());
}

void CScreenCapture::SetWindow(HWND window)
{
    mWindow = window;
    RECT r;
    if (window && GetWindowRect(window, &r)) {
        // The size is recorded here and serves AreaSize as the limit later on; if the window
        // cannot be read, the earlier size stays.
        mWidth = ToUShort(r.right - r.left);
        mHeight = ToUShort(r.bottom - r.top);
    }
}

void CScreenCapture::SetWidth(USHORT width)
{
    mBitmapWidth = 0;
    mWidth = width;
}

void CScreenCapture::SetHeight(USHORT height)
{
    mBitmapHeight = 0;
    mHeight = height;
}

void CScreenCapture::SetBlockSize(USHORT size)
{
    switch (size) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 32:
    // Only powers of two up to 64 are accepted; any other value leaves the old size in force.
    case 64: mBlockSize = size; break;
    default: break;
    }
}

USHORT CScreenCapture::AdjustWidth(USHORT value, bool up) const
{
    // 32 is the smallest result, even for 0, so callers that treat 0 specially must test for it
    // first.
    if (value < 32)
        return 32;
    if (mBlockSize == 0 || value % mBlockSize == 0)
        return value;
    ULONG down = value - value % mBlockSize;
    ULONG rounded = up ? down + mBlockSize : down;
    // With blocks of 16, 101 gives 112 upwards and 96 downwards. If rounding up would leave the
    // 16-bit range, the lower multiple is used.
    return static_cast<USHORT>(rounded > 0xFFFF ? down : rounded);
}

// A region's size on one axis, never past the screen.
USHORT CScreenCapture::RegionSize(USHORT stored, USHORT screen) const
{
    USHORT full = AdjustWidth(screen, false);
    // A screen narrower than 32 would otherwise get the minimum of 32.
    if (full > screen)
        full = screen;
    // 0 stands for the full screen.
    if (stored == 0 || stored >= screen)
        return full;
    USHORT size = AdjustWidth(stored, true);
    // Rounding up can pass the edge: on a 1366 screen with blocks of 16, 1365 becomes 1376, so the
    // full size of 1360 is used.
    return size > screen ? full : size;
}

bool CScreenCapture::ReadPointer(POINT* point)
{
    if (PlatGetScreenPointer(point, nullptr))
        return true;
    return GetCursorPos(point) != FALSE;
}

USHORT CScreenCapture::AreaSize(USHORT stored, USHORT screen, bool horizontal)
{
    switch (mCapture) {
    case kScreenCaptureRegion:
    case kScreenCaptureCursor: return RegionSize(stored, screen);
    case kScreenCaptureWindow: {
        RECT r;
        // A minimised or vanished window gives size 0, which makes Capture return false.
        if (!mWindow || IsIconic(mWindow) || !GetWindowRect(mWindow, &r))
            return 0;
        LONG now = horizontal ? r.right - r.left : r.bottom - r.top;
        // A window that has grown beyond its recorded size also gives 0, until SetWindow or the
        // size setters record a larger one. One that has shrunk keeps the recorded size.
        if (now > LONG(stored))
            return 0;
        return AdjustWidth(stored, true);
    }
    default: {
        USHORT full = AdjustWidth(screen, false);
        return full > screen ? screen : full;
    }
    }
}

USHORT CScreenCapture::AreaOrigin(USHORT stored, USHORT size, USHORT screen, bool horizontal)
{
    switch (mCapture) {
    case kScreenCaptureRegion: {
        // Either size being 0 puts the origin at the screen's corner on both axes.
        if (mWidth == 0 || mHeight == 0)
            return 0;
        if (LONG(stored) + size <= screen)
            return stored;
        // Moves the region back inside: stored 1800 with size 400 on a 1920 screen becomes 1520.
        return size <= screen ? static_cast<USHORT>(screen - size) : 0;
    }
    case kScreenCaptureWindow: {
        RECT r;
        if (!mWindow || !GetWindowRect(mWindow, &r))
            return 0;
        return ToUShort(horizontal ? r.left : r.top);
    }
    case kScreenCaptureCursor: {
        POINT p;
        if (!ReadPointer(&p))
            return 0;
        // Centres the area on the pointer and keeps it on the screen. With size 400 on a 1920
        // screen, a pointer at 1900 gives 1700 and then 1520; one at 50 gives -150, which ToUShort
        // turns into 0.
        LONG at = (horizontal ? p.x : p.y) - size / 2;
        if (at + LONG(size) > LONG(screen))
            at = LONG(screen) - size;
        return ToUShort(at);
    }
    default: return 0;
    }
}

USHORT CScreenCapture::GetWidth() { return AreaSize(mWidth, mScreenWidth, true); }
USHORT CScreenCapture::GetHeight() { return AreaSize(mHeight, mScreenHeight, false); }
// The origin depends on the size, so the size is worked out first.
USHORT CScreenCapture::GetX() { return AreaOrigin(mX, GetWidth(), mScreenWidth, true); }
USHORT CScreenCapture::GetY() { return AreaOrigin(mY, GetHeight(), mScreenHeight, false); }

USHORT CScreenCapture::GetBitmapWidth() { return mBitmapWidth ? mBitmapWidth : GetWidth(); }
USHORT CScreenCapture::GetBitmapHeight() { return mBitmapHeight ? mBitmapHeight : GetHeight(); }

HCURSOR CScreenCapture::GetCurrentCursor()
{
    // The display knows the cursor it shows, whichever program's it is.
    HCURSOR cursor = nullptr;
    POINT p;
    if (PlatGetScreenPointer(&p, &cursor))
        return cursor;
    // The windowing layer keeps one cursor for the whole display, so the
    // cursor that another thread's window set is the one GetCursor answers.
    return GetCursor();
}

bool CScreenCapture::Capture()
{
    const USHORT width = GetWidth(), height = GetHeight();
    if (width == 0 || height == 0)
        return false;
    if (!GetBuffer())
        return true;
    const USHORT x = GetX(), y = GetY();
    // The DIB is selected for the drawing only and released at the end, since it could not be
    // deleted while selected.
    mPreviousObject = SelectObject(mMemoryDc, mDib);
    BitBlt(mMemoryDc, 0, 0, width, height, mDesktopDc, x, y, SRCCOPY);
    if (mWantCursor) {
        POINT p;
        HCURSOR cursor = nullptr;
        if (ReadPointer(&p) && (cursor = GetCurrentCursor()) != nullptr) {
            ICONINFO info{};
            if (GetIconInfo(cursor, &info)) {
                // The hotspot, not the image's corner, sits at the pointer: pointer 500, hotspot 3
                // and area start 100 put the image at 397.
                DrawIcon(mMemoryDc, p.x - LONG(info.xHotspot) - x, p.y - LONG(info.yHotspot) - y, cursor);
                // GetIconInfo creates these bitmaps for the caller, so each capture must delete
                // them or they pile up.
                if (info.hbmMask)
                    DeleteObject(info.hbmMask);
                if (info.hbmColor)
                    DeleteObject(info.hbmColor);
            }
        }
    }
    const USHORT bitmapWidth = GetBitmapWidth(), bitmapHeight = GetBitmapHeight();
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    // White covers what the blit did not reach: with an area 100 wide and a bitmap 128 wide,
    // columns 100 to 127. The second strip does the same below the area.
    if (bitmapWidth > width) {
        RECT strip{width, 0, bitmapWidth, bitmapHeight};
        FillRect(mMemoryDc, &strip, white);
    }
    if (bitmapHeight > height) {
        RECT strip{0, height, bitmapWidth, bitmapHeight};
        FillRect(mMemoryDc, &strip, white);
    }
    SelectObject(mMemoryDc, mPreviousObject);
    mPreviousObject = nullptr;
    return true;
}
