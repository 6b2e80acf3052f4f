/*
 * Makes the combo box owner-drawn with items of one height and paints each item's background, dark
 * blue when selected and white otherwise. DrawItem sets a matching text colour and transparent
 * mode but writes no text itself.
 */
#include "zkwinui/DrawComboBox.h"

#include "zkwinui/DrawingUtils.h"

CDrawComboBox::CDrawComboBox() = default;

CDrawComboBox::~CDrawComboBox() = default;

BOOL CDrawComboBox::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= CBS_OWNERDRAWFIXED | WS_VSCROLL;
    return CComboBox::PreCreateWindow(cs);
}

void CDrawComboBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (!lpDrawItemStruct)
        return;
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    if (!dc)
        return;
    RECT rect = lpDrawItemStruct->rcItem;
    if (lpDrawItemStruct->itemState & ODS_SELECTED) {
        UDrawingUtils::FillRect(dc, &rect, RGB(0, 0, 128));
        dc->SetTextColor(RGB(255, 255, 255));
    } else {
        UDrawingUtils::FillRect(dc, &rect, RGB(255, 255, 255));
        dc->SetTextColor(RGB(0, 0, 0));
    }
    dc->SetBkMode(TRANSPARENT);
}

void CDrawComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

// Zero means equal, so no order comes from here.
int CDrawComboBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
