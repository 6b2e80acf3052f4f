// An owner-drawn button drawn from a skin bitmap of four frames side by
// side: 0 normal, 1 pressed, 2 held (the button has the mouse capture but
// is not pressed: the pointer was dragged off), 3 disabled. The window
// takes the bitmap's region as its window region.
#pragma once

#include "zkwinui/SkinObject.h"

class ZKWINUI_API CSkinButton : public CButton, public CSkinObject {
public:
    CSkinButton();
    ~CSkinButton() override;

    // Makes the button owner-drawn.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The frame to draw; the focus does not change it.
    int GetDrawIndex(bool selected, bool focused, bool disabled);
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    // Also gives the button window a copy of the region, redrawn at once.
    void LoadImageA(CBitmap& bitmap) override;
};
