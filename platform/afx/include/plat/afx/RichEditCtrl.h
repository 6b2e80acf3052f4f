// The rich edit control class: the selection and text members the system
// sends. Selections are character positions of the control's text.
#pragma once

#include "plat/afx/Wnd.h"

#ifndef EM_EXGETSEL
#define EM_EXGETSEL (WM_USER + 52)
#define EM_EXLIMITTEXT (WM_USER + 53)
#define EM_EXSETSEL (WM_USER + 55)
#endif

#ifndef PLAT_CHARRANGE_DEFINED
#define PLAT_CHARRANGE_DEFINED
struct CHARRANGE {
    LONG cpMin;
    LONG cpMax;
};
#endif

class PLATAFX_API CRichEditCtrl : public CWnd {
    DECLARE_DYNAMIC(CRichEditCtrl)
public:
    void GetSel(long& nStartChar, long& nEndChar) const;
    void GetSel(CHARRANGE& cr) const;
    void SetSel(long nStartChar, long nEndChar);
    void SetSel(CHARRANGE& cr);
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE);
    void LimitText(long nChars = 0);
    void Clear();
    void Copy();
    void Cut();
    void Paste();
};
