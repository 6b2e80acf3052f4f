// Freezes the screen: shows a capture of the whole screen in a borderless
// full-screen modal dialog and lets the user drag a rectangle over it. The
// dialog ends with IDOK at the mouse release (IDCANCEL on Escape); the
// rectangle, in screen pixels, is the result. Until a press inside the
// dialog is released the result is the whole screen. When the screen
// cannot be captured the dialog shows black and still returns a rectangle.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "zksystem/DragIndicator.h"
#include "zksystem/ScreenCapture.h"

#include "plat/afx.h"

class StSelectCursor;

class ZKWINUI_API CDesktopDialog : public CDialog {
public:
    enum { IDD = 10002 };

    explicit CDesktopDialog(CWnd* parent = nullptr);
    ~CDesktopDialog() override;

    USHORT GetX() const { return mX; }
    USHORT GetY() const { return mY; }
    USHORT GetWidth() const { return mWidth; }
    USHORT GetHeight() const { return mHeight; }
    // Whether the screen image was captured.
    bool IsCaptured() const { return mCaptured; }

    // Once only: tracking, with the mouse capture.
    void StartTracking();
    // Undraws and deletes the rubber band.
    void Reset();

    BOOL OnInitDialog() override;
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);

protected:
    // The rubber band to a point of the client area.
    void DragTo(CPoint point);

    CScreenCapture mScreen;
    StSelectCursor* mSelectCursor;
    bool mTracking;
    CObviousDragIndicator* mRubberBand;
    USHORT mX;
    USHORT mY;
    USHORT mWidth;
    USHORT mHeight;
    bool mCaptured;

    DECLARE_MESSAGE_MAP()
};
