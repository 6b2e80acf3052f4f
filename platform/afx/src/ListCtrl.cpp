// CListCtrl and CHeaderCtrl.
#include "plat/afx/ListCtrl.h"

#include <cstring>

namespace {

// Also accepts pointers to const, so structures that are only read can be sent without a separate
// cast.
template <class T>
LPARAM Ptr(T* p)
{
    return reinterpret_cast<LPARAM>(p);
}

// Widening through the signed type keeps negative values: -1, which several messages use for
// "none" or "from the start", still reads as -1 in 64 bits.
WPARAM Index(int i)
{
    return static_cast<WPARAM>(static_cast<INT_PTR>(i));
}

} // namespace

IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

// CHeaderCtrl

BOOL CHeaderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(WC_HEADERA, nullptr, dwStyle, rect, pParentWnd, nID);
}
int CHeaderCtrl::GetItemCount() const { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }
// Returns the index of the new item, or -1 on failure.
int CHeaderCtrl::InsertItem(int nPos, HDITEM* phdi) { return static_cast<int>(SendMessage(HDM_INSERTITEMA, Index(nPos), Ptr(phdi))); }
BOOL CHeaderCtrl::DeleteItem(int nPos) { return static_cast<BOOL>(SendMessage(HDM_DELETEITEM, Index(nPos))); }
BOOL CHeaderCtrl::GetItem(int nPos, HDITEM* pHeaderItem) const
{
    return static_cast<BOOL>(SendMessage(HDM_GETITEMA, Index(nPos), Ptr(pHeaderItem)));
}
BOOL CHeaderCtrl::SetItem(int nPos, HDITEM* pHeaderItem)
{
    return static_cast<BOOL>(SendMessage(HDM_SETITEMA, Index(nPos), Ptr(pHeaderItem)));
}
// The control computes its place within the given rectangle and writes it to the structure; it
// does not move the window itself.
BOOL CHeaderCtrl::Layout(HDLAYOUT* pHeaderLayout) { return static_cast<BOOL>(SendMessage(HDM_LAYOUT, 0, Ptr(pHeaderLayout))); }
BOOL CHeaderCtrl::GetItemRect(int nIndex, LPRECT lpRect) const
{
    return static_cast<BOOL>(SendMessage(HDM_GETITEMRECT, Index(nIndex), Ptr(lpRect)));
}
int CHeaderCtrl::HitTest(LPHDHITTESTINFO pHeaderHitTestInfo)
{
    return static_cast<int>(SendMessage(HDM_HITTEST, 0, Ptr(pHeaderHitTestInfo)));
}
// Order is the place from left to right, which differs from the index once the user has dragged
// columns.
int CHeaderCtrl::OrderToIndex(int nOrder) const { return static_cast<int>(SendMessage(HDM_ORDERTOINDEX, Index(nOrder))); }
// A null argument removes the current list. The result wraps the list that was set before.
CImageList* CHeaderCtrl::SetImageList(CImageList* pImageList)
{
    HIMAGELIST list = pImageList ? pImageList->GetSafeHandle() : nullptr;
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(HDM_SETIMAGELIST, 0, Ptr(list))));
}
CImageList* CHeaderCtrl::GetImageList() const
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(HDM_GETIMAGELIST)));
}

// CListCtrl

CListCtrl::CListCtrl() = default;

CListCtrl::~CListCtrl()
{
    // The header window goes with the list, never on its own.
    if (m_header.m_hWnd)
        m_header.UnsubclassWindow();
}

// The destructor makes the same check, for a list object that goes away while its header is still
// attached.
void CListCtrl::PostNcDestroy()
{
    if (m_header.m_hWnd)
        m_header.UnsubclassWindow();
    CWnd::PostNcDestroy();
}

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(WC_LISTVIEWA, nullptr, dwStyle, rect, pParentWnd, nID);
}

COLORREF CListCtrl::GetBkColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETBKCOLOR)); }
BOOL CListCtrl::SetBkColor(COLORREF cr) { return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(cr))); }
COLORREF CListCtrl::GetTextColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETTEXTCOLOR)); }
BOOL CListCtrl::SetTextColor(COLORREF cr) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(cr))); }
COLORREF CListCtrl::GetTextBkColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETTEXTBKCOLOR)); }
BOOL CListCtrl::SetTextBkColor(COLORREF cr)
{
    return static_cast<BOOL>(SendMessage(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(cr)));
}

// The zero WPARAM means that no mask applies, so the new value replaces all extended styles. To
// add one style, combine it with the result of GetExtendedStyle. Returns the previous styles.
DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle)
{
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(dwNewStyle)));
}
DWORD CListCtrl::GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
// nImageListType selects which of the control's lists is replaced, such as large icons, small
// icons or state images.
CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    HIMAGELIST list = pImageList ? pImageList->GetSafeHandle() : nullptr;
    return CImageList::FromHandle(
        reinterpret_cast<HIMAGELIST>(SendMessage(LVM_SETIMAGELIST, Index(nImageListType), Ptr(list))));
}
CImageList* CListCtrl::GetImageList(int nImageListType) const
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, Index(nImageListType))));
}

// Attaches the header on first use and asks the control for its handle on each call, so a changed
// header is noticed. The result is usually the member m_header, which belongs to this object and
// must not be deleted by the caller.
CHeaderCtrl* CListCtrl::GetHeaderCtrl()
{
    HWND hWnd = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (!hWnd)
        return nullptr;
    if (m_header.m_hWnd != hWnd) {
        // The handle held here is out of date and must be released before m_header can take
        // another.
        if (m_header.m_hWnd)
            m_header.UnsubclassWindow();
        CWnd* other = CWnd::FromHandlePermanent(hWnd);
        // The header already has a C++ object of its own. It is returned if it has the right
        // class, and is not attached a second time.
        if (other)
            return other->IsKindOf(RUNTIME_CLASS(CHeaderCtrl)) ? static_cast<CHeaderCtrl*>(other) : nullptr;
        if (!m_header.SubclassWindow(hWnd))
            return nullptr;
    }
    return &m_header;
}

int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn)
{
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMNA, Index(nCol), Ptr(pColumn)));
}
// Builds the structure for the other overload. The mask tells the control which fields count, so a
// width or subitem of -1 is simply left out and the control uses its default.
int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMN column{};
    column.mask = LVCF_TEXT | LVCF_FMT;
    // The structure serves reading and writing alike, hence the cast; on insertion the text is
    // only read.
    column.pszText = const_cast<LPSTR>(lpszColumnHeading);
    column.fmt = nFormat;
    if (nWidth != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    if (nSubItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &column);
}
BOOL CListCtrl::DeleteColumn(int nCol) { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, Index(nCol))); }
BOOL CListCtrl::GetColumn(int nCol, LVCOLUMN* pColumn) const
{
    return static_cast<BOOL>(SendMessage(LVM_GETCOLUMNA, Index(nCol), Ptr(pColumn)));
}
BOOL CListCtrl::SetColumn(int nCol, const LVCOLUMN* pColumn)
{
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNA, Index(nCol), Ptr(pColumn)));
}
int CListCtrl::GetColumnWidth(int nCol) const { return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, Index(nCol))); }
// MAKELPARAM keeps the low 16 bits of cx, so the special width -1 travels as 0xFFFF.
BOOL CListCtrl::SetColumnWidth(int nCol, int cx)
{
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, Index(nCol), MAKELPARAM(cx, 0)));
}

int CListCtrl::GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
// For an ordinary list this only reserves memory ahead of many insertions; for a virtual list it
// sets the number of items.
void CListCtrl::SetItemCount(int nItems) { SendMessage(LVM_SETITEMCOUNT, Index(nItems)); }
int CListCtrl::InsertItem(const LVITEM* pItem) { return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, Ptr(pItem))); }
// The text and image overloads end in the one with the mask, which sends the structure. Use the
// returned index from then on, as a sorted list may place the item somewhere other than nItem; -1
// means failure.
int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0);
}
int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}
// Only the fields named in nMask are looked at, so callers pass zeros for the rest.
int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam)
{
    LVITEM item{};
    item.mask = nMask;
    item.iItem = nItem;
    item.pszText = const_cast<LPSTR>(lpszItem);
    item.state = nState;
    item.stateMask = nStateMask;
    item.iImage = nImage;
    item.lParam = lParam;
    return InsertItem(&item);
}
BOOL CListCtrl::DeleteItem(int nItem) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, Index(nItem))); }
BOOL CListCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
BOOL CListCtrl::GetItem(LVITEM* pItem) const { return static_cast<BOOL>(SendMessage(LVM_GETITEMA, 0, Ptr(pItem))); }
BOOL CListCtrl::SetItem(const LVITEM* pItem) { return static_cast<BOOL>(SendMessage(LVM_SETITEMA, 0, Ptr(pItem))); }
// nSubItem 0 is the item itself, and higher numbers are the further columns.
BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState,
                        UINT nStateMask, LPARAM lParam)
{
    LVITEM item{};
    item.mask = nMask;
    item.iItem = nItem;
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPSTR>(lpszItem);
    item.iImage = nImage;
    item.state = nState;
    item.stateMask = nStateMask;
    item.lParam = lParam;
    return SetItem(&item);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    // Doubles the buffer until the text fits with room to spare.
    CString text;
    // Starts with 256 bytes and stops doubling at 1048576; a longer text comes back cut to that
    // size.
    for (int size = 256; size <= (1 << 20); size *= 2) {
        LPSTR buffer = text.GetBuffer(size);
        if (!buffer)
            break;
        LVITEM item{};
        item.iSubItem = nSubItem;
        item.pszText = buffer;
        item.cchTextMax = size;
        // Gives an empty string when the control writes nothing, for example for an index that
        // does not exist.
        buffer[0] = '\0';
        int n = static_cast<int>(SendMessage(LVM_GETITEMTEXTA, Index(nItem), Ptr(&item)));
        text.ReleaseBuffer();
        // A full buffer may mean cut text, and the margin of 4 also catches a cut that ends a few
        // bytes early. With 256 bytes a count up to 251 is accepted; 252 or more leads to a retry
        // with 512.
        if (n < size - 4)
            break;
    }
    return text;
}
// nLen counts the NUL, so at most nLen - 1 characters are copied, and longer text is cut without
// notice.
int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const
{
    if (!lpszText || nLen <= 0)
        return 0;
    LVITEM item{};
    item.iSubItem = nSubItem;
    item.pszText = lpszText;
    item.cchTextMax = nLen;
    lpszText[0] = '\0';
    return static_cast<int>(SendMessage(LVM_GETITEMTEXTA, Index(nItem), Ptr(&item)));
}
// The message takes the row from its WPARAM, which is why iItem stays unset.
BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
    LVITEM item{};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPSTR>(lpszText);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTA, Index(nItem), Ptr(&item)));
}
// A failed lookup gives 0, which cannot be told apart from a stored 0.
DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    LVITEM item{};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    if (!GetItem(&item))
        return 0;
    return static_cast<DWORD_PTR>(item.lParam);
}
// The value belongs to the whole row, so the subitem is 0.
BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    return SetItem(nItem, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(dwData));
}
UINT CListCtrl::GetCallbackMask() const { return static_cast<UINT>(SendMessage(LVM_GETCALLBACKMASK)); }
BOOL CListCtrl::SetCallbackMask(UINT nMask) { return static_cast<BOOL>(SendMessage(LVM_SETCALLBACKMASK, nMask)); }

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const
{
    return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, Index(nItem), static_cast<LPARAM>(nMask)));
}
// nMask names the bits to change and nState gives their new values; other bits stay as they are.
// An item of -1 applies the change to every item.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    LVITEM item{};
    item.state = nState;
    item.stateMask = nMask;
    return SetItemState(nItem, &item);
}
BOOL CListCtrl::SetItemState(int nItem, LVITEM* pItem)
{
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, Index(nItem), Ptr(pItem)));
}
UINT CListCtrl::GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
// The search begins after nItem, so -1 includes the first row. Returns -1 when nothing matches.
int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
    return static_cast<int>(SendMessage(LVM_GETNEXTITEM, Index(nItem), MAKELPARAM(nFlags, 0)));
}
// A position is the selected index plus one.
POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    int first = GetNextItem(-1, LVNI_SELECTED);
    // Adding one keeps row 0 apart from the null that means no selection.
    return first < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<INT_PTR>(first) + 1);
}
// Returns the row in pos and looks ahead for the next. With rows 0 and 3 selected, pos goes from 1
// to 4 and then to null, while the results are 0 and 3. Since positions are row numbers, inserting
// or deleting rows during the walk makes pos point to a different row.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    if (!pos)
        return -1;
    int current = static_cast<int>(reinterpret_cast<INT_PTR>(pos)) - 1;
    int next = GetNextItem(current, LVNI_SELECTED);
    pos = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<INT_PTR>(next) + 1);
    return current;
}
int CListCtrl::GetSelectionMark() const { return static_cast<int>(SendMessage(LVM_GETSELECTIONMARK)); }
int CListCtrl::SetSelectionMark(int iIndex)
{
    return static_cast<int>(SendMessage(LVM_SETSELECTIONMARK, 0, static_cast<LPARAM>(iIndex)));
}
BOOL CListCtrl::GetCheck(int nItem) const
{
    // The state image number sits in bits 12 to 15, where 1 is an empty box and 2 a checked one:
    // 0x2000 >> 12 is 2. A list without check boxes has 0 there and gives FALSE.
    return (GetItemState(nItem, LVIS_STATEIMAGEMASK) >> 12) == 2 ? TRUE : FALSE;
}
BOOL CListCtrl::SetCheck(int nItem, BOOL fCheck)
{
    // Moves the number into those bits, 0x2000 for checked and 0x1000 for unchecked; the mask
    // leaves selection and focus alone.
    return SetItemState(nItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), LVIS_STATEIMAGEMASK);
}

int CListCtrl::HitTest(LVHITTESTINFO* pHitTestInfo) const
{
    return static_cast<int>(SendMessage(LVM_HITTEST, 0, Ptr(pHitTestInfo)));
}
// The point is in client coordinates of the list. The control writes the flags to the structure,
// and they are worth reading even when the result is -1.
int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    LVHITTESTINFO info{};
    info.pt = pt;
    int item = HitTest(&info);
    if (pFlags)
        *pFlags = info.flags;
    return item;
}
int CListCtrl::SubItemHitTest(LPLVHITTESTINFO pInfo)
{
    return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, Ptr(pInfo)));
}
BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
{
    if (!lpRect)
        return FALSE;
    // The message reads the wanted part of the item from `left` before overwriting the rectangle
    // with the answer.
    lpRect->left = static_cast<LONG>(nCode);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, Index(nItem), Ptr(lpRect)));
}
BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const
{
    // Here too the rectangle carries the request: `top` holds the column and `left` the part. Both
    // must be set again for each call.
    ref.top = iSubItem;
    ref.left = nArea;
    return static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, Index(iItem), Ptr(static_cast<RECT*>(&ref))));
}
BOOL CListCtrl::GetViewRect(LPRECT lpRect) const { return static_cast<BOOL>(SendMessage(LVM_GETVIEWRECT, 0, Ptr(lpRect))); }
int CListCtrl::GetStringWidth(LPCTSTR lpsz) const { return static_cast<int>(SendMessage(LVM_GETSTRINGWIDTHA, 0, Ptr(lpsz))); }
// The search begins after nStart; -1 begins at the top.
int CListCtrl::FindItem(LVFINDINFO* pFindInfo, int nStart) const
{
    return static_cast<int>(SendMessage(LVM_FINDITEMA, Index(nStart), Ptr(pFindInfo)));
}
BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK)
{
    return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, Index(nItem), bPartialOK));
}
// Negative amounts scroll back, and Index keeps the sign of the horizontal one.
BOOL CListCtrl::Scroll(CSize size) { return static_cast<BOOL>(SendMessage(LVM_SCROLL, Index(size.cx), size.cy)); }
int CListCtrl::GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
int CListCtrl::GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
// Only marks the rows for repainting; they are drawn with the next paint message.
BOOL CListCtrl::RedrawItems(int nFirst, int nLast)
{
    return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, Index(nFirst), nLast));
}
BOOL CListCtrl::Update(int nItem) { return static_cast<BOOL>(SendMessage(LVM_UPDATE, Index(nItem))); }
// The callback receives the item data of two rows, not their indexes, with dwData as its third
// argument. Rows therefore need useful values from SetItemData or the insertion before they can be
// sorted.
BOOL CListCtrl::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData)
{
    return static_cast<BOOL>(SendMessage(LVM_SORTITEMS, static_cast<WPARAM>(dwData), reinterpret_cast<LPARAM>(pfnCompare)));
}
