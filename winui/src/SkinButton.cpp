/*
 * Draws a button from a skin bitmap with four frames side by side. The owner-draw style makes
 * Windows call DrawItem, which picks the frame, loads the skin if needed and copies that frame.
 */
#include "zkwinui/SkinButton.h"

CSkinButton::CSkinButton()
{
    mFrameCount = 4;
}

CSkinButton::~CSkinButton() = default;

BOOL CSkinButton::PreCreateWindow(CREATESTRUCT& cs)
{
    // The button type is a number, not a set of flags, so the old type is cleared before the new
    // one is put in.
    cs.style = (cs.style & ~static_cast<LONG>(BS_TYPEMASK)) | static_cast<LONG>(BS_OWNERDRAW);
    return CButton::PreCreateWindow(cs);
}

int CSkinButton::GetDrawIndex(bool selected, bool /*focused*/, bool disabled)
{
    // The order decides: pressed beats captured, captured beats disabled.
    if (selected)
        return 1;
    if (m_hWnd && ::GetCapture() == m_hWnd)
        return 2;
    if (disabled)
        return 3;
    return 0;
}

void CSkinButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (!lpDrawItemStruct)
        return;
    const UINT state = lpDrawItemStruct->itemState;
    int index = GetDrawIndex((state & ODS_SELECTED) != 0, (state & ODS_FOCUS) != 0, (state & ODS_DISABLED) != 0);
    if (!Load())
        return;
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    // Frame 2 of a skin with frames 50 wide is copied from x = 100.
    TransparentBitBlt(dc, 0, 0, static_cast<int>(mFrameWidth), static_cast<int>(mHeight), GetMemoryDC(),
                      index * static_cast<int>(mFrameWidth), 0);
}

void CSkinButton::LoadImageA(CBitmap& bitmap)
{
    CSkinObject::LoadImageA(bitmap);
    if (!m_hWnd || !mRegion.GetSafeHandle())
        return;
    // SetWindowRgn takes over its handle, so mRegion itself must stay out of it.
    CRgn copy;
    if (!copy.CreateRectRgn(0, 0, 0, 0) || copy.CopyRgn(&mRegion) == ERROR)
        return;
    // The window owns the copy from here on.
    if (::SetWindowRgn(m_hWnd, static_cast<HRGN>(copy.GetSafeHandle()), TRUE))
        copy.Detach();
}
