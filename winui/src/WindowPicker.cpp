/*
 * Lets the user pick a window by dragging from this control. A left press captures the mouse and
 * creates an outline, mouse moves put it around the window under the cursor, and the release
 * removes it and broadcasts kWindowPicked. While mOutline is null, moves and releases go straight
 * to the base class.
 */
#include "zkwinui/WindowPicker.h"

#include <new>

BEGIN_MESSAGE_MAP(CWindowPicker, CTooltipWindow)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_PAINT()
END_MESSAGE_MAP()

CWindowPicker::CWindowPicker()
    : mIcon(nullptr), mDragCursor(nullptr), mPreviousCursor(nullptr), mTracking(false), mOutline(nullptr),
      mPicked(nullptr)
{
    // Own copies, not the shared handles: the destructor destroys them.
    if (HMODULE module = ::GetModuleHandleA("zkwinui.dll")) {
        mIcon = static_cast<HICON>(
            ::LoadImageA(module, MAKEINTRESOURCEA(kIconId), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
        mDragCursor = static_cast<HCURSOR>(
            ::LoadImageA(module, MAKEINTRESOURCEA(kDragCursorId), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
    }
}

CWindowPicker::~CWindowPicker()
{
    Reset();
    if (mIcon)
        ::DestroyIcon(mIcon);
    if (mDragCursor)
        ::DestroyCursor(mDragCursor);
}

void CWindowPicker::StartTracking()
{
    if (mTracking)
        return;
    // Both branches yield the cursor in use until now, which the release puts back.
    mPreviousCursor = mDragCursor ? ::SetCursor(mDragCursor) : ::GetCursor();
    mTracking = true;
    // Keeps mouse messages coming here when the cursor is over other windows.
    SetCapture();
    if (!mOutline) {
        mOutline = new (std::nothrow) CObviousDragIndicator(::GetDesktopWindow());
        CPoint point;
        ::GetCursorPos(&point);
        // Outlines the window under the cursor without waiting for the first move.
        ProcessDrag(point);
    }
}

void CWindowPicker::ProcessDrag(CPoint& screenPoint)
{
    mPicked = ::WindowFromPoint(screenPoint);
    // A maximised window is still picked, but the outline stays where it was.
    if (!mPicked || ::IsZoomed(mPicked) || !mOutline)
        return;
    RECT r;
    if (::GetWindowRect(mPicked, &r))
        mOutline->Move(static_cast<short>(r.left), static_cast<short>(r.top), static_cast<short>(r.right),
                       static_cast<short>(r.bottom));
}

void CWindowPicker::Reset()
{
    if (!mOutline)
        return;
    mOutline->Undraw();
    delete mOutline;
    mOutline = nullptr;
}

void CWindowPicker::OnLButtonDown(UINT flags, CPoint point)
{
    StartTracking();
    CTooltipWindow::OnLButtonDown(flags, point);
}

void CWindowPicker::DragAt(CPoint point)
{
    // Mouse messages carry client coordinates, while WindowFromPoint expects screen ones.
    ClientToScreen(&point);
    ProcessDrag(point);
}

void CWindowPicker::OnMouseMove(UINT flags, CPoint point)
{
    if (mOutline)
        DragAt(point);
    CTooltipWindow::OnMouseMove(flags, point);
}

void CWindowPicker::OnLButtonUp(UINT flags, CPoint point)
{
    if (mOutline) {
        // Looks once more, so that the pick matches the point of release.
        DragAt(point);
        Reset();
        ::ReleaseCapture();
        mTracking = false;
        ::SetCursor(mPreviousCursor);
        // Sent last, when outline and capture are gone and listeners find the drag finished.
        Broadcast(kWindowPicked, this, nullptr);
    }
    CTooltipWindow::OnLButtonUp(flags, point);
}

void CWindowPicker::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.Draw3dRect(&client, RGB(255, 255, 255), RGB(32, 32, 32));
    // Centres a 32 by 32 icon: a client area of 48 by 48 puts it at 8, 8.
    if (mIcon)
        dc.DrawIcon((client.Width() - 32) / 2, (client.Height() - 32) / 2, mIcon);
}
