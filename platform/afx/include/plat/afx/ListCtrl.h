// CListCtrl and CHeaderCtrl: wrappers of the list view and header controls.
//
// GetHeaderCtrl answers a CHeaderCtrl kept inside the list object, attached
// to the list's header window on first use (and let go with the list).
// GetImageList answers the CImageList that holds the list, or a temporary
// one (CImageList::FromHandle); the controls never own their image lists.
#pragma once

#include "plat/afx/CommonControls.h"
#include "plat/afx/Controls.h"
#include "plat/afx/Wnd.h"

// Gives list view and header windows a typed C++ interface on top of CWnd, covering columns,
// items, selection, hit testing and sorting. The two classes meet in GetHeaderCtrl, which lends
// out the header object stored in the list. Create must have made the window, or one must be
// attached, before the other calls have a control to work on. Items and columns are named by
// index, and an index can change after an insert, a delete or a sort.
class PLATAFX_API CHeaderCtrl : public CWnd {
    DECLARE_DYNAMIC(CHeaderCtrl)
public:
    using CWnd::Create;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetItemCount() const;
    int InsertItem(int nPos, HDITEM* phdi);
    BOOL DeleteItem(int nPos);
    BOOL GetItem(int nPos, HDITEM* pHeaderItem) const;
    BOOL SetItem(int nPos, HDITEM* pHeaderItem);
    BOOL Layout(HDLAYOUT* pHeaderLayout);
    BOOL GetItemRect(int nIndex, LPRECT lpRect) const;
    int HitTest(LPHDHITTESTINFO pHeaderHitTestInfo);
    // Order is the place on screen and index is the column's own number: once column 2 has been
    // dragged to the front, order 0 stands for index 2.
    int OrderToIndex(int nOrder) const;
    CImageList* SetImageList(CImageList* pImageList); // answers the previous list
    CImageList* GetImageList() const;
};

class PLATAFX_API CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    CListCtrl();
    ~CListCtrl() override;

    using CWnd::Create;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Colours.
    COLORREF GetBkColor() const;
    BOOL SetBkColor(COLORREF cr);
    COLORREF GetTextColor() const;
    BOOL SetTextColor(COLORREF cr);
    COLORREF GetTextBkColor() const;
    BOOL SetTextBkColor(COLORREF cr);

    // Styles and image lists.
    DWORD SetExtendedStyle(DWORD dwNewStyle); // answers the previous style
    DWORD GetExtendedStyle() const;
    CImageList* SetImageList(CImageList* pImageList, int nImageListType); // answers the previous list
    CImageList* GetImageList(int nImageListType) const;
    // Not const, because the first call attaches m_header. The pointer leads into this object: do
    // not delete it or keep it longer than the list.
    CHeaderCtrl* GetHeaderCtrl();

    // Columns.
    int InsertColumn(int nCol, const LVCOLUMN* pColumn);
    // The defaults of -1 are no real width or subitem, so they can stand for values not given.
    int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                     int nSubItem = -1);
    BOOL DeleteColumn(int nCol);
    BOOL GetColumn(int nCol, LVCOLUMN* pColumn) const;
    BOOL SetColumn(int nCol, const LVCOLUMN* pColumn);
    int GetColumnWidth(int nCol) const;
    BOOL SetColumnWidth(int nCol, int cx); // LVSCW_AUTOSIZE, LVSCW_AUTOSIZE_USEHEADER

    // Items.
    int GetItemCount() const;
    void SetItemCount(int nItems);
    // Use the index answered, not the one asked for: a list with a sorting style chooses the place
    // itself.
    int InsertItem(const LVITEM* pItem);
    int InsertItem(int nItem, LPCTSTR lpszItem);
    int InsertItem(int nItem, LPCTSTR lpszItem, int nImage);
    int InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage, LPARAM lParam);
    // Later items move down by one. Deleting 2 and then 5 removes what was item 6, so delete
    // several from the highest index down.
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    BOOL GetItem(LVITEM* pItem) const;
    BOOL SetItem(const LVITEM* pItem);
    // nMask tells which of the other arguments count.
    BOOL SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                 LPARAM lParam);
    CString GetItemText(int nItem, int nSubItem) const;
    int GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const;
    BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
    DWORD_PTR GetItemData(int nItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    UINT GetCallbackMask() const;
    BOOL SetCallbackMask(UINT nMask);

    // States and selection.
    UINT GetItemState(int nItem, UINT nMask) const;
    // nMask picks the state bits to change and nState gives their new values: LVIS_SELECTED in the
    // mask with a state of 0 deselects.
    BOOL SetItemState(int nItem, UINT nState, UINT nMask); // -1: every item
    BOOL SetItemState(int nItem, LVITEM* pItem);
    UINT GetSelectedCount() const;
    int GetNextItem(int nItem, int nFlags) const;
    POSITION GetFirstSelectedItemPosition() const;
    // Start with GetFirstSelectedItemPosition and call this while pos is not null; each call moves
    // pos on.
    int GetNextSelectedItem(POSITION& pos) const;
    int GetSelectionMark() const;
    int SetSelectionMark(int iIndex);
    BOOL GetCheck(int nItem) const;
    BOOL SetCheck(int nItem, BOOL fCheck = TRUE);

    // Places, searching and scrolling.
    int HitTest(LVHITTESTINFO* pHitTestInfo) const;
    int HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    int SubItemHitTest(LPLVHITTESTINFO pInfo);
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
    BOOL GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const;
    BOOL GetViewRect(LPRECT lpRect) const;
    int GetStringWidth(LPCTSTR lpsz) const;
    int FindItem(LVFINDINFO* pFindInfo, int nStart = -1) const;
    BOOL EnsureVisible(int nItem, BOOL bPartialOK);
    BOOL Scroll(CSize size);
    int GetTopIndex() const;
    int GetCountPerPage() const;
    BOOL RedrawItems(int nFirst, int nLast);
    BOOL Update(int nItem);
    // The comparison gets the items' data values, not their indices, so set data that identifies
    // each item before sorting.
    BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData);

protected:
    void PostNcDestroy() override;

private:
    // Held by value, so its address stays the same for the list object's whole life.
    CHeaderCtrl m_header;
};
