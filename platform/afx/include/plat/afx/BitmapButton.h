// CBitmapButton: an owner-drawn button that shows one of up to four
// bitmaps by its state: m_bitmap normally, m_bitmapSel while pressed,
// m_bitmapFocus with the focus and m_bitmapDisabled when disabled (each
// only when it is loaded). The face is copied from its top-left corner
// into the item rectangle, clipped to the rectangle's size. The button
// needs the owner-draw style (BS_OWNERDRAW) from its template or creation.
#pragma once

#include "plat/afx/Controls.h"
#include "plat/afx/GdiObject.h"

class PLATAFX_API CBitmapButton : public CButton {
    DECLARE_DYNAMIC(CBitmapButton)
public:
    CBitmapButton() = default;

    // Loads the faces from the module that holds each (AfxFindResourceHandle);
    // a null name or a zero id leaves that face empty. Faces loaded before
    // are dropped first. False when the normal face cannot be loaded (the
    // others are then not tried) or any other named face failed.
    BOOL LoadBitmaps(LPCTSTR lpszBitmapResource, LPCTSTR lpszBitmapResourceSel = nullptr,
                     LPCTSTR lpszBitmapResourceFocus = nullptr, LPCTSTR lpszBitmapResourceDisabled = nullptr);
    BOOL LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel = 0, UINT nIDBitmapResourceFocus = 0,
                     UINT nIDBitmapResourceDisabled = 0);
    // Sizes the window to the normal face; nothing without one.
    void SizeToContent();

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    CBitmap m_bitmap;
    CBitmap m_bitmapSel;
    CBitmap m_bitmapFocus;
    CBitmap m_bitmapDisabled;

protected:
    // Copies the face from its top-left corner into the item rectangle
    // through a memory context; nothing for a null or empty face.
    static void DrawFace(LPDRAWITEMSTRUCT lpDrawItemStruct, CBitmap* pBitmap);
};
