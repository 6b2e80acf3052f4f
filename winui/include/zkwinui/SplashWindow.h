// The start-up picture: a topmost borderless window centred on the desktop
// that removes itself after a given time or at a click. The object deletes
// itself with its window. A bitmap id that names no bitmap shows an empty
// window of the initial size (40 x 23), centred, for the same time.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "plat/afx.h"

class ZKWINUI_API CSplashWindow : public CFrameWnd {
    DECLARE_DYNCREATE(CSplashWindow)
public:
    enum { kTimerId = 200, kDefaultBitmap = 10059 };

    CSplashWindow();
    ~CSplashWindow() override;

    // Shows a new splash window; false when its window could not be made
    // (the frame is then gone too).
    static BOOL SplashWindow(unsigned int bitmapId, LONG seconds);
    // The library's own 48 x 48 picture for 3 seconds.
    static BOOL DefaultSplash();

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Non-zero when the window was made; the timer runs only then.
    virtual int Splash(unsigned int bitmapId, LONG seconds);

    int OnCreate(LPCREATESTRUCT createStruct);
    void OnPaint();
    void OnLButtonUp(UINT flags, CPoint point);
    void OnTimer(UINT_PTR id);

protected:
    CBitmap mPicture;
    UINT_PTR mTimerId;

    DECLARE_MESSAGE_MAP()
};
