// A combo of the usual point sizes. The size it shows is its window text;
// a size that is not listed is shown as text with no item selected.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "plat/afx.h"

class ZKWINUI_API CFontSizeCombo : public CComboBox {
public:
    CFontSizeCombo();
    ~CFontSizeCombo() override;

    // Creates the window, fills the list and shows the stored size (here
    // when the window's WM_CREATE passed the object by, as for a control
    // the platform subclasses once it exists).
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Draws the item's text, or the stored size for item -1.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    // Appends 8 to 14, 16 to 28 in steps of 2, 36, 48 and 72.
    void LoadSizes();
    void SetSize(int size);
    // The window text's leading decimal digits; 0 when there are none.
    int GetSize() const;
    // Selects the first item that begins with the number's text; when none
    // does, clears the selection and shows the number as text.
    void Select(int size);

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);

    DECLARE_MESSAGE_MAP()

private:
    int mSize;
    bool mCreateSeen = false;
};
