/*
 * Paints an owner-drawn button from up to four bitmaps. LoadBitmaps fills them and only the first
 * is required. DrawItem then picks one from the item state, and DrawFace copies it to the screen.
 * SizeToContent measures the first bitmap, so it has an effect only after a load and once the
 * window exists.
 */
#include "plat/afx/BitmapButton.h"

#include "plat/afx/DC.h"

IMPLEMENT_DYNAMIC(CBitmapButton, CButton)

BOOL CBitmapButton::LoadBitmaps(LPCTSTR lpszBitmapResource, LPCTSTR lpszBitmapResourceSel,
                                LPCTSTR lpszBitmapResourceFocus, LPCTSTR lpszBitmapResourceDisabled)
{
    // The old bitmaps go first, so a failed load leaves the button without them.
    m_bitmap.DeleteObject();
    m_bitmapSel.DeleteObject();
    m_bitmapFocus.DeleteObject();
    m_bitmapDisabled.DeleteObject();

    if (!lpszBitmapResource || !m_bitmap.LoadBitmap(lpszBitmapResource))
        return FALSE;
    // An optional bitmap that fails makes the result FALSE, but those already loaded stay in use.
    BOOL all = TRUE;
    if (lpszBitmapResourceSel && !m_bitmapSel.LoadBitmap(lpszBitmapResourceSel))
        all = FALSE;
    if (lpszBitmapResourceFocus && !m_bitmapFocus.LoadBitmap(lpszBitmapResourceFocus))
        all = FALSE;
    if (lpszBitmapResourceDisabled && !m_bitmapDisabled.LoadBitmap(lpszBitmapResourceDisabled))
        all = FALSE;
    return all;
}

BOOL CBitmapButton::LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel, UINT nIDBitmapResourceFocus,
                                UINT nIDBitmapResourceDisabled)
{
    // An id of 0 becomes null, which the string version takes as "not given".
    auto name = [](UINT id) { return id ? MAKEINTRESOURCEA(id) : nullptr; };
    return LoadBitmaps(name(nIDBitmapResource), name(nIDBitmapResourceSel), name(nIDBitmapResourceFocus),
                       name(nIDBitmapResourceDisabled));
}

void CBitmapButton::SizeToContent()
{
    BITMAP bm{};
    if (!m_bitmap.m_hObject || !m_bitmap.GetBitmap(&bm) || !GetSafeHwnd())
        return;
    SetWindowPos(nullptr, -1, -1, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (!lpDrawItemStruct)
        return;
    const UINT state = lpDrawItemStruct->itemState;
    CBitmap* face = &m_bitmap;
    // Order is priority: selected and focused together draws m_bitmapSel, or m_bitmapFocus if no
    // selected bitmap was loaded.
    if ((state & ODS_SELECTED) && m_bitmapSel.m_hObject)
        face = &m_bitmapSel;
    else if ((state & ODS_FOCUS) && m_bitmapFocus.m_hObject)
        face = &m_bitmapFocus;
    else if ((state & ODS_DISABLED) && m_bitmapDisabled.m_hObject)
        face = &m_bitmapDisabled;
    DrawFace(lpDrawItemStruct, face);
}

void CBitmapButton::DrawFace(LPDRAWITEMSTRUCT lpDrawItemStruct, CBitmap* pBitmap)
{
    if (!lpDrawItemStruct || !pBitmap || !pBitmap->m_hObject)
        return;
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    CDC memory;
    if (!dc || !memory.CreateCompatibleDC(dc))
        return;
    CBitmap* previous = memory.SelectObject(pBitmap);
    const CRect rect(lpDrawItemStruct->rcItem);
    dc->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memory, 0, 0, SRCCOPY);
    // Deselect pBitmap before memory is destroyed, since a bitmap can be in only one DC at a time.
    if (previous)
        memory.SelectObject(previous);
}
