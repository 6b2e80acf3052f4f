/*
 * A bitmap button that keeps a check state: SetCheck sets it, releasing the left button flips it,
 * and DrawItem picks the face from it.
 */
#include "zkwinui/BitmapCheckBox.h"

#include "zkwinui/DrawingUtils.h"


BEGIN_MESSAGE_MAP(CBitmapCheckBox, CBitmapButton)
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CBitmapCheckBox::CBitmapCheckBox() : mCheck(0) {}

CBitmapCheckBox::~CBitmapCheckBox() = default;

void CBitmapCheckBox::SetCheck(int check)
{
    mCheck = check;
    if (GetSafeHwnd())
        UDrawingUtils::Refresh(this);
}

BOOL CBitmapCheckBox::LoadCheckedBitmap(const char* name)
{
    if (!name)
        return FALSE;
    HINSTANCE module = AfxFindResourceHandle(name, MAKEINTRESOURCEA(2));
    HBITMAP bitmap = ::LoadBitmapA(module, name);
    if (!bitmap)
        return FALSE;
    // The old bitmap goes only once the new one is loaded, so a failed load keeps it; Attach needs
    // the object empty.
    mCheckedBitmap.DeleteObject();
    return mCheckedBitmap.Attach(bitmap);
}

BOOL CBitmapCheckBox::LoadCheckedBitmap(unsigned int id)
{
    return LoadCheckedBitmap(MAKEINTRESOURCEA(id));
}

BOOL CBitmapCheckBox::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= BS_OWNERDRAW;
    return CBitmapButton::PreCreateWindow(cs);
}

void CBitmapCheckBox::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (!item)
        return;
    CBitmap* face = nullptr;
    if (mCheck && mCheckedBitmap.m_hObject)
        face = &mCheckedBitmap;
    else if (m_bitmap.m_hObject)
        face = &m_bitmap;

    const UINT state = item->itemState;
    // The pressed face replaces even the checked one. The focus and disabled faces are used only
    // when neither a checked nor a normal bitmap was found.
    if ((state & ODS_SELECTED) && m_bitmapSel.m_hObject)
        face = &m_bitmapSel;
    else if ((state & ODS_FOCUS) && m_bitmapFocus.m_hObject && !face)
        face = &m_bitmapFocus;
    else if ((state & ODS_DISABLED) && m_bitmapDisabled.m_hObject && !face)
        face = &m_bitmapDisabled;
    DrawFace(item, face);
}

void CBitmapCheckBox::OnLButtonUp(UINT flags, CPoint point)
{
    // The flip comes before the base handler, from which the click reaches the parent, so the
    // parent already finds the new state.
    mCheck = mCheck ? 0 : 1;
    CBitmapButton::OnLButtonUp(flags, point);
}
