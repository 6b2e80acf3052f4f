#pragma once

#include "zksystem/ZkSystemExport.h"

#include "plat/gdi.h"
#include "plat/user/types.h"

class CScreenCopy;

// The rubber-band rectangle that follows the mouse while a region of the
// screen is marked. It draws a dotted focus rectangle straight onto the
// display; drawing it a second time erases it.
class ZKSYSTEM_API CDragIndicator {
public:
    explicit CDragIndicator(HWND window);
    virtual ~CDragIndicator();

    virtual void Draw();
    virtual void Undraw();

    // The rectangle spanned by anchor and corner; false before the first
    // Drag or Move.
    bool GetDrawRect(RECT& r) const;
    // The first call sets the anchor; later calls move the corner.
    void Drag(short x, short y);
    void Move(short x1, short y1, short x2, short y2);

    HWND GetWindow() const { return mWindow; }
    bool IsActive() const { return mActive; }
    bool IsDrawn() const { return mDrawn; }

protected:
    HWND mWindow;
    HDC mDisplayDC;
    short mAnchorX;
    short mAnchorY;
    short mCornerX;
    short mCornerY;
    bool mActive;
    bool mDrawn;

private:
    CDragIndicator(const CDragIndicator&) = delete;
    CDragIndicator& operator=(const CDragIndicator&) = delete;
};

// A thick green frame with corner squares. It is erased by repainting the
// whole display from a copy of the screen taken at construction, so what
// changed on the screen since then is overwritten while it is in use.
// Without that copy it behaves as the plain indicator.
class ZKSYSTEM_API CObviousDragIndicator : public CDragIndicator {
public:
    explicit CObviousDragIndicator(HWND window);
    ~CObviousDragIndicator() override;

    void Draw() override;
    void Undraw() override;

    bool IsCaptured() const { return mCaptured; }

protected:
    HBRUSH mGreenBrush;
    HDC mMemoryDC;
    CScreenCopy* mScreenCopy;
    bool mCaptured;
};
