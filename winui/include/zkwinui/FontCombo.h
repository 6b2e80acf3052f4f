// A sorted owner-drawn list of the installed font families, one item per
// face and character set, each shown as "Face (Script)" in its own face at
// 9 points. Every item's data is a CFontEntry the combo owns: it is freed
// once, when its item is removed or by ResetFonts (also on WM_DESTROY and
// when the object goes), never twice.
#pragma once

#include "zkwinui/DrawComboBox.h"
#include "zkwinui/FontEntry.h"

class ZKWINUI_API CFontCombo : public CDrawComboBox {
public:
    CFontCombo();
    ~CFontCombo() override;

    // Creates the window and fills the list. The platform subclasses a
    // control's window once it exists, so its WM_CREATE may pass the object
    // by; the list is then filled here instead.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Adds the sorted style to the owner-drawn ones.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    // By name, byte-wise; the item being added is named by its raw text.
    int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct) override;
    void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct) override;

    // Lists every face of every character set of the display.
    void LoadFonts();
    // Lists the font at 9 points, normal weight, default width. An entry
    // whose item cannot be added is freed.
    void AddFont(ENUMLOGFONTEX* font, unsigned long type);
    void ResetFonts();

    // Null for -1, an index outside the list or an item without an entry.
    LOGFONT* GetFontInfo(int index);
    // The first item of exactly that face (case-sensitive) and character
    // set; -1 when none.
    int GetFontIndex(const char* face, unsigned char charSet);
    LOGFONT* GetFontInfo(const char* face, unsigned char charSet);
    // Selects GetFontIndex (-1 clears the selection) and answers it.
    int SelectFont(const char* face, unsigned char charSet);
    LOGFONT* GetSelectedFontInfo();

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    CFontEntry* EntryAt(int index) const;

    bool mCreateSeen = false;
};
