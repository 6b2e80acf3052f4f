// The base of the owner-drawn combo boxes: paints each item's background
// (navy with white text selected, white with black text otherwise) and
// leaves the text to the derived class. Text is drawn on a transparent
// background, so it keeps the item's colour.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "plat/afx.h"

class ZKWINUI_API CDrawComboBox : public CComboBox {
public:
    CDrawComboBox();
    ~CDrawComboBox() override;

    // Adds fixed owner drawing and the vertical scroll bar.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    // Item heights are the control's own.
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    // Every pair of items is equal.
    int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct) override;
};
