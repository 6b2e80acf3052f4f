// A check box drawn from bitmaps: the checked face while ticked, else the
// button's normal face; the pressed face replaces either while pressed.
// The focus and disabled faces show only on a control without normal face.
// A left-button release that reaches the control flips the check, also one
// outside it while the control holds the mouse capture.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "plat/afx.h"

class ZKWINUI_API CBitmapCheckBox : public CBitmapButton {
public:
    CBitmapCheckBox();
    ~CBitmapCheckBox() override;

    int GetCheck() const { return mCheck; }
    // Stores the check and repaints without erasing.
    void SetCheck(int check);

    // The checked face, from the program's or the resource module's
    // resources, else the toolkit's own. Non-zero when attached; a later
    // call replaces the face.
    BOOL LoadCheckedBitmap(const char* name);
    BOOL LoadCheckedBitmap(unsigned int id);
    CBitmap& GetCheckedBitmap() { return mCheckedBitmap; }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void DrawItem(LPDRAWITEMSTRUCT item) override;

protected:
    void OnLButtonUp(UINT flags, CPoint point);

    int mCheck;
    CBitmap mCheckedBitmap;

    DECLARE_MESSAGE_MAP()
};
