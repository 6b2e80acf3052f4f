// The standard control classes: thin wrappers that send the control's own
// messages. Each is a CWnd over a window of the platform's control class;
// attach one with DDX_Control, SubclassDlgItem or Create.
#pragma once

#include "plat/afx/Wnd.h"
#include "plat/afx/GdiObject.h"

// Gives each kind of control a typed C++ face: a call on the object becomes a message to its
// window, and the control itself keeps the text, selection, items and position. None of the
// classes adds a data member, so an object has to be attached to a window before its calls mean
// anything. Drawing and measuring run the other way: the parent gets the message, reflects it to
// OnChildNotify of the button, list box or combo box, and the virtual handler there does the work.
class PLATAFX_API CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    using CWnd::Create;
    // The default id lets labels that are never looked up share one value; give a distinct id to a
    // static that code must find or exchange data with.
    BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xffff);
    HICON SetIcon(HICON hIcon);
    HICON GetIcon() const;
    // Answers the bitmap shown before, so the caller can free it if it owns it.
    HBITMAP SetBitmap(HBITMAP hBitmap);
    HBITMAP GetBitmap() const;
};

class PLATAFX_API CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    using CWnd::Create;
    BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    UINT GetState() const;
    // Changes just the pressed look; the check mark belongs to SetCheck, and no click is reported
    // to the parent.
    void SetState(BOOL bHighlight);
    int GetCheck() const;
    void SetCheck(int nCheck);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);
    HICON SetIcon(HICON hIcon);
    HICON GetIcon() const;
    HBITMAP SetBitmap(HBITMAP hBitmap);
    HBITMAP GetBitmap() const;
    // Owner-drawn buttons override this; the parent's WM_DRAWITEM is
    // reflected here.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

protected:
    // Receives the parent's reflected WM_DRAWITEM and passes it to DrawItem, so an override of
    // this must call the base to keep owner drawing alive.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class PLATAFX_API CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    using CWnd::Create;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // A selection from 3 to 10 comes back as 0x000A0003. Each end has 16 bits, so text longer than
    // 65535 characters needs the overload with two ints.
    DWORD GetSel() const; // start in the low word, end in the high word
    void GetSel(int& nStartChar, int& nEndChar) const;
    void SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE);
    // 0 and -1 select the whole text; a start of -1 removes the selection.
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    // With nothing selected the text is inserted at the caret.
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE);
    // Limits what the user can type or paste, not text set by the program; 0 asks for the
    // control's largest limit.
    void LimitText(int nChars = 0);
    UINT GetLimitText() const;
    void SetLimitText(UINT nMax);
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    BOOL GetModify() const;
    void SetModify(BOOL bModified = TRUE);
    // Deletes the selected text without touching the clipboard, unlike Cut; it does not empty the
    // whole field.
    void Clear();
    void Copy();
    void Cut();
    void Paste();
};

class PLATAFX_API CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    using CWnd::Create;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    int GetTopIndex() const;
    int SetTopIndex(int nIndex);
    // An invalid index answers LB_ERR (-1), which looks the same as a stored value of -1.
    DWORD_PTR GetItemData(int nIndex) const;
    void* GetItemDataPtr(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    int SetItemDataPtr(int nIndex, void* pData);
    // The buffer must hold GetTextLen(nIndex) + 1 characters, as no size is passed; the CString
    // overload spares the caller this.
    int GetText(int nIndex, LPTSTR lpszBuffer) const;
    void GetText(int nIndex, CString& rString) const;
    int GetTextLen(int nIndex) const;
    int AddString(LPCTSTR lpszItem);
    // Inserts at the given place even in a sorted list, where AddString would look for the sorted
    // position; -1 appends.
    int InsertString(int nIndex, LPCTSTR lpszItem);
    // Later items move down by one index, so a loop that deletes several should run from the last
    // to the first.
    int DeleteString(UINT nIndex);
    void ResetContent();
    // Matches a prefix, starting after nStartAfter and wrapping to the top; -1 searches from the
    // first item. FindStringExact needs the whole string to match.
    int FindString(int nStartAfter, LPCTSTR lpszItem) const;
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const;
    int SelectString(int nStartAfter, LPCTSTR lpszItem);
    int GetItemHeight(int nIndex) const;
    // Owner-drawn list boxes override these (reflected from the parent).
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    // Asked for while a fixed-height list is being created, so an object attached afterwards is
    // too late to answer.
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class PLATAFX_API CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    using CWnd::Create;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    // Test for CB_ERR before splitting the words, since all its bits are set and both halves would
    // read as 65535.
    DWORD GetEditSel() const; // CB_ERR without an edit field
    BOOL SetEditSel(int nStartChar, int nEndChar);
    BOOL LimitText(int nMaxChars);
    DWORD_PTR GetItemData(int nIndex) const;
    void* GetItemDataPtr(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    int SetItemDataPtr(int nIndex, void* pData);
    int GetLBText(int nIndex, LPTSTR lpszText) const;
    void GetLBText(int nIndex, CString& rString) const;
    int GetLBTextLen(int nIndex) const;
    int AddString(LPCTSTR lpszString);
    int InsertString(int nIndex, LPCTSTR lpszString);
    int DeleteString(UINT nIndex);
    void ResetContent();
    int FindString(int nStartAfter, LPCTSTR lpszString) const;
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const;
    int SelectString(int nStartAfter, LPCTSTR lpszString);
    void ShowDropDown(BOOL bShowIt = TRUE);
    BOOL GetDroppedState() const;
    int SetDroppedWidth(UINT nWidth);
    int GetDroppedWidth() const;
    // Index -1 addresses the selection field instead of a list item.
    int SetItemHeight(int nIndex, UINT cyItemHeight);
    int GetItemHeight(int nIndex) const;
    void Clear();
    void Copy();
    void Cut();
    void Paste();
    // Owner-drawn combo boxes override these (reflected from the parent).
    // CompareItem orders sorted items without strings (0 here: equal);
    // DeleteItem hears of each removed item (nothing here).
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
    virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class PLATAFX_API CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    using CWnd::Create;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Both ends are 16-bit: an upper end of 70000 would arrive as 4464. Use SetRange32 for larger
    // ranges.
    void SetRange(short nLower, short nUpper);
    void SetRange32(int nLower, int nUpper);
    void GetRange(int& nLower, int& nUpper) const;
    int GetPos() const;
    int SetPos(int nPos);
    int OffsetPos(int nPos);
    int SetStep(int nStep);
    // Advances by the SetStep amount and wraps to the start of the range when it passes the end,
    // while SetPos stops at the limit.
    int StepIt();
};
