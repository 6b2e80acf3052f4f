/*
 * Lets the user drag out a rectangle on a full-screen picture of the desktop. OnInitDialog takes
 * the picture before the dialog covers the screen, then captures the mouse. Pressing the left
 * button creates the rubber band, moving drags it, and releasing stores its rectangle and closes
 * the dialog.
 */
#include "zkwinui/DesktopDialog.h"

#include "zkwinui/Cursors.h"


#include <new>

BEGIN_MESSAGE_MAP(CDesktopDialog, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CDesktopDialog::CDesktopDialog(CWnd* parent)
    : CDialog(IDD, parent), mSelectCursor(nullptr), mTracking(false), mRubberBand(nullptr), mX(0), mY(0), mWidth(0),
      mHeight(0), mCaptured(false)
{
    // The template is the toolkit's own, wherever the class library looks.
    LPCTSTR name = MAKEINTRESOURCEA(IDD);
    HINSTANCE module = AfxFindResourceHandle(name, RT_DIALOG);
    HRSRC found = ::FindResourceA(module, name, RT_DIALOG);
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    // Starting from the template in memory spares the class library its own lookup by id.
    if (loaded)
        InitModalIndirect(static_cast<LPCDLGTEMPLATE>(::LockResource(loaded)), parent);
}

CDesktopDialog::~CDesktopDialog()
{
    Reset();
    delete mSelectCursor;
}

BOOL CDesktopDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    mScreen.SetWantCursor(false);
    mScreen.SetCapture(kScreenCaptureScreen);
    // Capture answers true without copying when it has no image to copy into.
    mCaptured = mScreen.Capture() && mScreen.GetBitmap() && mScreen.GetDc();
    // The whole primary screen is the selection until a drag replaces it.
    mX = 0;
    mY = 0;
    mWidth = static_cast<USHORT>(::GetSystemMetrics(SM_CXSCREEN));
    mHeight = static_cast<USHORT>(::GetSystemMetrics(SM_CYSCREEN));
    MoveWindow(0, 0, mWidth, mHeight, FALSE);
    StartTracking();
    // An earlier cursor scope ends first, so that its destructor restores the old cursor before
    // the new scope records the current one.
    delete mSelectCursor;
    mSelectCursor = new (std::nothrow) StSelectCursor;
    return TRUE;
}

void CDesktopDialog::StartTracking()
{
    if (mTracking)
        return;
    mTracking = true;
    // With the capture, mouse messages reach this dialog wherever the pointer is.
    SetCapture();
}

void CDesktopDialog::Reset()
{
    if (!mRubberBand)
        return;
    // The band is taken off the screen before its object goes, or its outline would stay behind.
    mRubberBand->Undraw();
    delete mRubberBand;
    mRubberBand = nullptr;
}

void CDesktopDialog::OnPaint()
{
    CPaintDC dc(this);
    if (!mCaptured) {
        dc.FillSolidRect(0, 0, mWidth, mHeight, RGB(0, 0, 0));
        return;
    }
    HDC source = mScreen.GetDc();
    HGDIOBJ previous = ::SelectObject(source, mScreen.GetBitmap());
    ::BitBlt(dc.m_hDC, 0, 0, mScreen.GetBitmapWidth(), mScreen.GetBitmapHeight(), source, 0, 0, SRCCOPY);
    ::SelectObject(source, previous);
}

BOOL CDesktopDialog::OnEraseBkgnd(CDC*)
{
    return TRUE; // the picture covers everything
}

void CDesktopDialog::DragTo(CPoint point)
{
    if (!mRubberBand)
        return;
    // Mouse messages bring client coordinates, while the band is fed screen coordinates.
    ClientToScreen(&point);
    mRubberBand->Drag(static_cast<short>(point.x), static_cast<short>(point.y));
}

void CDesktopDialog::OnLButtonDown(UINT flags, CPoint point)
{
    if (mTracking && !mRubberBand) {
        mRubberBand = new (std::nothrow) CObviousDragIndicator(m_hWnd);
        // The press point is passed on at once, without waiting for the first move.
        DragTo(point);
    }
    CDialog::OnLButtonDown(flags, point);
}

void CDesktopDialog::OnMouseMove(UINT, CPoint point)
{
    DragTo(point);
}

void CDesktopDialog::OnLButtonUp(UINT flags, CPoint point)
{
    CDialog::OnLButtonUp(flags, point);
    // A release without a band leaves the stored area as it was and still ends the dialog with
    // IDOK.
    if (mRubberBand) {
        DragTo(point);
        RECT r{0, 0, 0, 0};
        // Left 100 and right 340 give x 100 and width 240. When the band has no rectangle to
        // offer, the earlier area stays.
        if (mRubberBand->GetDrawRect(r)) {
            mX = static_cast<USHORT>(r.left);
            mY = static_cast<USHORT>(r.top);
            mWidth = static_cast<USHORT>(r.right - r.left);
            mHeight = static_cast<USHORT>(r.bottom - r.top);
        }
        Reset();
        ::ReleaseCapture();
        mTracking = false;
    }
    // Deleting the scope puts the previous cursor back before the dialog ends; the null keeps the
    // destructor from deleting it twice.
    delete mSelectCursor;
    mSelectCursor = nullptr;
    EndDialog(IDOK);
}
