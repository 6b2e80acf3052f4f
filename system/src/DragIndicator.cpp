/*
 * Draws a rectangle straight onto the screen between an anchor and a moving corner, and takes it
 * away again. Drag and Move follow one order: undraw, change the points, draw. The base class uses
 * a focus rectangle that erases itself when drawn twice; the derived class paints a green frame
 * and restores the screen from a copy taken at construction. mDrawn tells whether a rectangle is
 * showing, and mCaptured whether the green style can be used.
 */
#include "zksystem/DragIndicator.h"

#include <new>

// A copy of the whole screen, taken once, kept in a bitmap of the
// screen's size.
class CScreenCopy {
public:
    CScreenCopy() : mBitmap(nullptr), mWidth(0), mHeight(0) {}
    ~CScreenCopy()
    {
        if (mBitmap)
            DeleteObject(mBitmap);
    }

    bool Capture(HDC display)
    {
        int width = GetDeviceCaps(display, HORZRES);
        int height = GetDeviceCaps(display, VERTRES);
        if (width <= 0 || height <= 0)
            return false;
        HDC memory = CreateCompatibleDC(display);
        if (!memory)
            return false;
        HBITMAP bitmap = CreateCompatibleBitmap(display, width, height);
        bool ok = false;
        if (bitmap) {
            HGDIOBJ old = SelectObject(memory, bitmap);
            ok = old && BitBlt(memory, 0, 0, width, height, display, 0, 0, SRCCOPY);
            // A bitmap can be selected into one DC at a time, so it must leave this one before
            // Undraw selects it elsewhere.
            if (old)
                SelectObject(memory, old);
        }
        DeleteDC(memory);
        // On failure an earlier copy stays in place; it is replaced only after the new one is
        // complete.
        if (!ok) {
            if (bitmap)
                DeleteObject(bitmap);
            return false;
        }
        if (mBitmap)
            DeleteObject(mBitmap);
        mBitmap = bitmap;
        mWidth = width;
        mHeight = height;
        return true;
    }

    HBITMAP GetBitmap() const { return mBitmap; }
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }

private:
    HBITMAP mBitmap;
    int mWidth;
    int mHeight;
};

// GetDC(nullptr) gives the DC of the whole screen, so the points are screen coordinates and not
// relative to the window.
CDragIndicator::CDragIndicator(HWND window)
    : mWindow(window), mDisplayDC(GetDC(nullptr)), mAnchorX(0), mAnchorY(0), mCornerX(0), mCornerY(0),
      mActive(false), mDrawn(false)
{
}

CDragIndicator::~CDragIndicator()
{
    if (mDisplayDC)
        ReleaseDC(nullptr, mDisplayDC);
}

void CDragIndicator::Draw()
{
    RECT r;
    // Drawing twice would erase the rectangle, since DrawFocusRect inverts pixels; mDrawn prevents
    // that.
    if (!mActive || mDrawn || !GetDrawRect(r))
        return;
    if (DrawFocusRect(mDisplayDC, &r))
        mDrawn = true;
}

void CDragIndicator::Undraw()
{
    if (!mDrawn)
        return;
    RECT r;
    GetDrawRect(r);
    // Inverting the same rectangle again restores the pixels, so the points must not change
    // between Draw and Undraw.
    if (DrawFocusRect(mDisplayDC, &r))
        mDrawn = false;
}

bool CDragIndicator::GetDrawRect(RECT& r) const
{
    if (!mActive)
        return false;
    // Sorts the points, as the user may drag in either direction: anchor (50, 20) and corner (10,
    // 80) give 10, 20, 50, 80.
    r.left = mAnchorX < mCornerX ? mAnchorX : mCornerX;
    r.right = mAnchorX < mCornerX ? mCornerX : mAnchorX;
    r.top = mAnchorY < mCornerY ? mAnchorY : mCornerY;
    r.bottom = mAnchorY < mCornerY ? mCornerY : mAnchorY;
    return true;
}

void CDragIndicator::Drag(short x, short y)
{
    // The first call just sets the anchor; a rectangle appears from the second call on.
    if (!mActive) {
        mAnchorX = x;
        mAnchorY = y;
        mActive = true;
        return;
    }
    Undraw();
    mCornerX = x;
    mCornerY = y;
    Draw();
}

void CDragIndicator::Move(short x1, short y1, short x2, short y2)
{
    Undraw();
    mAnchorX = x1;
    mAnchorY = y1;
    mCornerX = x2;
    mCornerY = y2;
    mActive = true;
    Draw();
}

CObviousDragIndicator::CObviousDragIndicator(HWND window)
    : CDragIndicator(window), mGreenBrush(CreateSolidBrush(RGB(0, 196, 0))), mMemoryDC(nullptr),
      mScreenCopy(new (std::nothrow) CScreenCopy), mCaptured(false)
{
    mCaptured = mScreenCopy && mDisplayDC && mScreenCopy->Capture(mDisplayDC);
    mMemoryDC = CreateCompatibleDC(mDisplayDC);
    // With any piece missing, Draw and Undraw fall back to the base class's focus rectangle.
    if (!mMemoryDC || !mGreenBrush)
        mCaptured = false;
}

CObviousDragIndicator::~CObviousDragIndicator()
{
    if (mMemoryDC)
        DeleteDC(mMemoryDC);
    if (mGreenBrush)
        DeleteObject(mGreenBrush);
    delete mScreenCopy;
}

void CObviousDragIndicator::Draw()
{
    if (!mCaptured) {
        CDragIndicator::Draw();
        return;
    }
    RECT r;
    if (!mActive || mDrawn || !GetDrawRect(r))
        return;
    // At 6 pixels or less the corner blocks would fill or overrun the rectangle, so it is painted
    // solid.
    if (r.right - r.left <= 6 || r.bottom - r.top <= 6) {
        FillRect(mDisplayDC, &r, mGreenBrush);
    } else {
        FrameRect(mDisplayDC, &r, mGreenBrush);
        // A second frame one pixel further in makes the border two pixels thick.
        RECT inner = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        FrameRect(mDisplayDC, &inner, mGreenBrush);
        const RECT corners[4] = {
            {r.left, r.top, r.left + 6, r.top + 6},
            {r.right - 6, r.top, r.right, r.top + 6},
            {r.left, r.bottom - 6, r.left + 6, r.bottom},
            {r.right - 6, r.bottom - 6, r.right, r.bottom},
        };
        for (const RECT& c : corners)
            FillRect(mDisplayDC, &c, mGreenBrush);
    }
    mDrawn = true;
}

void CObviousDragIndicator::Undraw()
{
    if (!mCaptured) {
        CDragIndicator::Undraw();
        return;
    }
    // Solid paint cannot be undone by painting again, so the screen is put back from the copy.
    HGDIOBJ old = SelectObject(mMemoryDC, mScreenCopy->GetBitmap());
    if (old) {
        BitBlt(mDisplayDC, 0, 0, mScreenCopy->GetWidth(), mScreenCopy->GetHeight(), mMemoryDC, 0, 0, SRCCOPY);
        // Leaves the copy free to be deleted or selected again later.
        SelectObject(mMemoryDC, old);
    }
    mDrawn = false;
}
