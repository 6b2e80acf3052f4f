/*
 * Drags an indicator across the desktop for one press of the left button. StartTracking must come
 * first: it arms the window and captures the mouse, after which the press creates the indicator
 * and moves carry it along. The release erases it, gives up the capture and disarms, so the next
 * drag needs another StartTracking.
 */
#include "zkwinui/DesktopDrag.h"

#include <new>

BEGIN_MESSAGE_MAP(CDesktopDrag, CWnd)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CDesktopDrag::CDesktopDrag() : mTracking(false), mRubberBand(nullptr) {}

CDesktopDrag::~CDesktopDrag()
{
    Reset();
}

void CDesktopDrag::StartTracking()
{
    if (mTracking)
        return;
    mTracking = true;
    SetCapture();
}

void CDesktopDrag::Reset()
{
    if (!mRubberBand)
        return;
    mRubberBand->Undraw();
    delete mRubberBand;
    mRubberBand = nullptr;
}

void CDesktopDrag::DragTo(CPoint point)
{
    if (!mRubberBand)
        return;
    // CObviousDragIndicator gets desktop coordinates, while mouse messages carry client ones.
    ClientToScreen(&point);
    mRubberBand->Drag(static_cast<short>(point.x), static_cast<short>(point.y));
}

void CDesktopDrag::OnLButtonDown(UINT flags, CPoint point)
{
    if (mTracking && !mRubberBand) {
        mRubberBand = new (std::nothrow) CObviousDragIndicator(::GetDesktopWindow());
        DragTo(point);
    }
    CWnd::OnLButtonDown(flags, point);
}

void CDesktopDrag::OnMouseMove(UINT flags, CPoint point)
{
    DragTo(point);
    CWnd::OnMouseMove(flags, point);
}

void CDesktopDrag::OnLButtonUp(UINT flags, CPoint point)
{
    if (mRubberBand) {
        DragTo(point);
        Reset();
        ::ReleaseCapture();
        mTracking = false;
    }
    CWnd::OnLButtonUp(flags, point);
}
