// The common control classes.
#include "plat/afx/CommonControls.h"

#include "plat/afx/WinApp.h"

#include <cstring>
#include <map>
#include <mutex>

namespace {

// Messages carry pointers as LPARAM. SendMessage returns only after the control has answered, so
// the address of a local structure may be passed.
LPARAM Ptr(const void* p) { return reinterpret_cast<LPARAM>(p); }

} // namespace

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

// CToolTipCtrl

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    // The window starts with no size because the control sizes itself when it shows a tip.
    return CWnd::CreateEx(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | dwStyle, 0, 0, 0, 0, SafeHwnd(pParentWnd),
                          nullptr);
}

void CToolTipCtrl::Activate(BOOL bActivate) { SendMessage(TTM_ACTIVATE, static_cast<WPARAM>(bActivate)); }

// Builds the key by which the control finds a tool. With nIDTool 0 the window itself is the tool:
// uId holds its handle and hwnd its parent. Otherwise the tool is an area inside pWnd, known by
// its number. Later calls must pass the same pWnd and nIDTool that AddTool got, or they name a
// different tool.
void CToolTipCtrl::FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const
{
    std::memset(&ti, 0, sizeof ti);
    ti.cbSize = sizeof ti;
    HWND hwnd = SafeHwnd(pWnd);
    if (nIDTool == 0) {
        ti.hwnd = ::GetParent(hwnd);
        ti.uFlags = TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(hwnd);
    } else {
        ti.hwnd = hwnd;
        ti.uId = nIDTool;
    }
}

namespace {

// The tool of pWnd and nIDTool over lpRectTool, or its client area when a
// tool with an id is given no rectangle.
TOOLINFO ToolOver(const CToolTipCtrl& tip, CWnd* pWnd, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    TOOLINFO ti;
    tip.FillInToolInfo(ti, pWnd, nIDTool);
    // A whole-window tool given no rectangle keeps a zeroed one, which the control does not use
    // with TTF_IDISHWND. pWnd must not be null, which both AddTool versions check first.
    if (lpRectTool)
        ti.rect = *lpRectTool;
    else if (nIDTool != 0)
        ::GetClientRect(pWnd->m_hWnd, &ti.rect);
    return ti;
}

} // namespace

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    if (!pWnd || !lpszText)
        return FALSE;
    // The flags do not include TTF_SUBCLASS, so the owner has to pass mouse messages to RelayEvent
    // for the tip to appear.
    TOOLINFO ti = ToolOver(*this, pWnd, lpRectTool, nIDTool);
    // The cast only satisfies the structure's type; adding a tool reads the text and does not
    // write to it.
    ti.lpszText = const_cast<LPSTR>(lpszText);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLA, 0, Ptr(&ti)));
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    if (!pWnd || nIDText == 0)
        return FALSE;
    TOOLINFO ti = ToolOver(*this, pWnd, lpRectTool, nIDTool);
    // When lpszText carries a resource id, the control loads the string from the module in hinst,
    // so the two must be set together.
    ti.hinst = AfxGetResourceHandle();
    ti.lpszText = MAKEINTRESOURCEA(nIDText);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLA, 0, Ptr(&ti)));
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    SendMessage(TTM_DELTOOLA, 0, Ptr(&ti));
}

int CToolTipCtrl::GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }

BOOL CToolTipCtrl::GetToolInfo(CToolInfo& ToolInfo, CWnd* pWnd, UINT_PTR nIDTool) const
{
    FillInToolInfo(ToolInfo, pWnd, nIDTool);
    // FillInToolInfo clears only the TOOLINFO part, so the text buffer is emptied here. lpszText
    // must point to it before the message is sent, because the control writes the text through
    // that pointer.
    ToolInfo.szText[0] = '\0';
    ToolInfo.lpszText = ToolInfo.szText;
    return static_cast<BOOL>(SendMessage(TTM_GETTOOLINFOA, 0, Ptr(static_cast<TOOLINFO*>(&ToolInfo))));
}

void CToolTipCtrl::SetToolInfo(LPTOOLINFO lpToolInfo) { SendMessage(TTM_SETTOOLINFOA, 0, Ptr(lpToolInfo)); }

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect)
{
    if (!lpRect)
        return;
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    ti.rect = *lpRect;
    SendMessage(TTM_NEWTOOLRECTA, 0, Ptr(&ti));
}

void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const
{
    // Starting empty means str becomes empty, rather than garbage, when the control knows no such
    // tool.
    char buffer[1024] = "";
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    ti.lpszText = buffer;
    SendMessage(TTM_GETTEXTA, sizeof buffer, Ptr(&ti));
    str = buffer;
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    ti.lpszText = const_cast<LPSTR>(lpszText);
    SendMessage(TTM_UPDATETIPTEXTA, 0, Ptr(&ti));
}

void CToolTipCtrl::UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    ti.hinst = AfxGetResourceHandle();
    ti.lpszText = MAKEINTRESOURCEA(nIDText);
    SendMessage(TTM_UPDATETIPTEXTA, 0, Ptr(&ti));
}

BOOL CToolTipCtrl::HitTest(CWnd* pWnd, CPoint pt, LPTOOLINFO lpToolInfo) const
{
    TTHITTESTINFOA hit{};
    hit.hwnd = SafeHwnd(pWnd);
    hit.pt = pt;
    hit.ti.cbSize = sizeof hit.ti;
    // The control may write the tool's text through this pointer, so a caller that passes
    // lpToolInfo must first set its lpszText to a buffer or to null.
    if (lpToolInfo)
        hit.ti.lpszText = lpToolInfo->lpszText;
    if (!SendMessage(TTM_HITTESTA, 0, Ptr(&hit)))
        return FALSE;
    // Copied only on a hit, and then the whole structure is replaced; after a miss the caller's
    // copy is unchanged.
    if (lpToolInfo)
        *lpToolInfo = hit.ti;
    return TRUE;
}

void CToolTipCtrl::RelayEvent(LPMSG lpMsg) { SendMessage(TTM_RELAYEVENT, 0, Ptr(lpMsg)); }
// TTDT_AUTOMATIC makes the control derive its initial, reshow and display times from this one
// value.
void CToolTipCtrl::SetDelayTime(UINT nDelay) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, static_cast<LPARAM>(nDelay)); }
// Despite its name, dwDuration selects which delay to set, as a TTDT_ value; iTime is the time in
// milliseconds. GetDelayTime uses dwDuration the same way.
void CToolTipCtrl::SetDelayTime(DWORD dwDuration, int iTime) { SendMessage(TTM_SETDELAYTIME, dwDuration, iTime); }
int CToolTipCtrl::GetDelayTime(DWORD dwDuration) const { return static_cast<int>(SendMessage(TTM_GETDELAYTIME, dwDuration)); }
int CToolTipCtrl::SetMaxTipWidth(int iWidth) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, iWidth)); }
int CToolTipCtrl::GetMaxTipWidth() const { return static_cast<int>(SendMessage(TTM_GETMAXTIPWIDTH)); }
void CToolTipCtrl::SetTipBkColor(COLORREF clr) { SendMessage(TTM_SETTIPBKCOLOR, clr); }
COLORREF CToolTipCtrl::GetTipBkColor() const { return static_cast<COLORREF>(SendMessage(TTM_GETTIPBKCOLOR)); }
void CToolTipCtrl::SetTipTextColor(COLORREF clr) { SendMessage(TTM_SETTIPTEXTCOLOR, clr); }
COLORREF CToolTipCtrl::GetTipTextColor() const { return static_cast<COLORREF>(SendMessage(TTM_GETTIPTEXTCOLOR)); }
void CToolTipCtrl::SetMargin(LPRECT lprc) { SendMessage(TTM_SETMARGIN, 0, Ptr(lprc)); }
void CToolTipCtrl::GetMargin(LPRECT lprc) const { SendMessage(TTM_GETMARGIN, 0, Ptr(lprc)); }
void CToolTipCtrl::Pop() { SendMessage(TTM_POP); }
void CToolTipCtrl::Update() { SendMessage(TTM_UPDATE); }

// CImageList

IMPLEMENT_DYNCREATE(CImageList, CObject)

namespace {

// The objects that hold a list, and the stand-ins FromHandle made for
// lists nobody holds. Never freed, so objects that outlive the others at
// exit still find them.
struct ImageListMaps {
    // Guards both maps. It is held only for the lookup or change, not while a caller uses the
    // object it got.
    std::mutex lock;
    // Filled by Attach and emptied by Detach, so a handle is here while an object holds it.
    std::map<HIMAGELIST, CImageList*> permanent;
    std::map<HIMAGELIST, CImageList*> temporary;
};

ImageListMaps& Maps()
{
    // A function static is initialised once even if two threads arrive together, so they share one
    // set of maps and one lock.
    static ImageListMaps* maps = new ImageListMaps;
    return *maps;
}

// A null bitmap gives a null handle, which is how Add and Replace say that there is no mask.
HBITMAP Bitmap(CBitmap* bitmap) { return bitmap ? static_cast<HBITMAP>(bitmap->m_hObject) : nullptr; }

} // namespace

CImageList::CImageList() : m_hImageList(nullptr) {}

// Destroys the list if one is still held. Call Detach first when the list must outlive this
// object.
CImageList::~CImageList() { DeleteImageList(); }

CImageList* CImageList::FromHandlePermanent(HIMAGELIST hImageList)
{
    ImageListMaps& maps = Maps();
    std::lock_guard<std::mutex> guard(maps.lock);
    auto it = maps.permanent.find(hImageList);
    return it == maps.permanent.end() ? nullptr : it->second;
}

CImageList* CImageList::FromHandle(HIMAGELIST hImageList)
{
    if (!hImageList)
        return nullptr;
    ImageListMaps& maps = Maps();
    std::lock_guard<std::mutex> guard(maps.lock);
    auto held = maps.permanent.find(hImageList);
    // The holder comes first, so callers get the real object rather than a second wrapper for the
    // same list.
    if (held != maps.permanent.end())
        return held->second;
    // The reference is to the map's own slot, which is null for a new handle. If the allocation
    // fails the slot stays null, and the next call tries again.
    CImageList*& temp = maps.temporary[hImageList];
    if (!temp) {
        // A stand-in is never deleted, so it never destroys the list.
        temp = new (std::nothrow) CImageList();
        if (temp)
            temp->m_hImageList = hImageList;
    }
    return temp;
}

BOOL CImageList::Attach(HIMAGELIST hImageList)
{
    // An object that already holds a list refuses another, since overwriting the handle would lose
    // the first list.
    if (!hImageList || m_hImageList)
        return FALSE;
    m_hImageList = hImageList;
    ImageListMaps& maps = Maps();
    std::lock_guard<std::mutex> guard(maps.lock);
    // If two objects attach the same handle, the later one takes the entry.
    maps.permanent[hImageList] = this;
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    HIMAGELIST handle = m_hImageList;
    if (handle) {
        ImageListMaps& maps = Maps();
        std::lock_guard<std::mutex> guard(maps.lock);
        auto it = maps.permanent.find(handle);
        // The entry may belong to another object that attached the same handle later, so it is
        // removed only if it is still ours.
        if (it != maps.permanent.end() && it->second == this)
            maps.permanent.erase(it);
    }
    // From here the caller owns the list, and the destructor will leave it alone.
    m_hImageList = nullptr;
    return handle;
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
{
    // Checked before the list is made: Attach would refuse it as well, but the new list would then
    // have no owner. If creation fails, Attach gets null and returns FALSE.
    if (m_hImageList)
        return FALSE;
    return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    return Create(MAKEINTRESOURCEA(nBitmapID), cx, nGrow, crMask);
}

BOOL CImageList::Create(LPCTSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask)
{
    if (m_hImageList)
        return FALSE;
    HINSTANCE module = AfxFindResourceHandle(lpszBitmapID, RT_BITMAP);
    // The number of images follows from the bitmap's width: one 64 pixels wide with cx 16 gives
    // four images.
    HIMAGELIST list = ImageList_LoadImageA(module, lpszBitmapID, cx, nGrow, crMask, IMAGE_BITMAP, 0);
    if (!list)
        return FALSE;
    return Attach(list);
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    // Detach runs first, so the map entry is gone before the handle dies and FromHandle cannot
    // return this object for a handle value that is used again. A second call finds no handle and
    // returns FALSE.
    return ImageList_Destroy(Detach());
}

int CImageList::GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
BOOL CImageList::SetImageCount(UINT uNewCount) { return ImageList_SetImageCount(m_hImageList, uNewCount); }
COLORREF CImageList::SetBkColor(COLORREF cr) { return ImageList_SetBkColor(m_hImageList, cr); }
COLORREF CImageList::GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
BOOL CImageList::GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const
{
    return ImageList_GetImageInfo(m_hImageList, nImage, pImageInfo);
}
int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask)
{
    return ImageList_Add(m_hImageList, Bitmap(pbmImage), Bitmap(pbmMask));
}
int CImageList::Add(CBitmap* pbmImage, COLORREF crMask)
{
    // Pixels of colour crMask become the transparent part, so no separate mask bitmap is needed.
    return ImageList_AddMasked(m_hImageList, Bitmap(pbmImage), crMask);
}
// Index -1 makes ImageList_ReplaceIcon append; Replace makes the same call with a real index. The
// list keeps its own copy of the image, so the caller still owns hIcon.
int CImageList::Add(HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, -1, hIcon); }
BOOL CImageList::Remove(int nImage) { return ImageList_Remove(m_hImageList, nImage); }
BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask)
{
    return ImageList_Replace(m_hImageList, nImage, Bitmap(pbmImage), Bitmap(pbmMask));
}
int CImageList::Replace(int nImage, HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, nImage, hIcon); }
// This makes a new icon, which the caller must free with DestroyIcon.
HICON CImageList::ExtractIcon(int nImage) { return ImageList_GetIcon(m_hImageList, nImage, ILD_NORMAL); }
BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
{
    if (!pDC)
        return FALSE;
    return ImageList_Draw(m_hImageList, nImage, pDC->m_hDC, pt.x, pt.y, nStyle);
}

// CSliderCtrl

IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(TRACKBAR_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
}
int CSliderCtrl::GetLineSize() const { return static_cast<int>(SendMessage(TBM_GETLINESIZE)); }
int CSliderCtrl::SetLineSize(int nSize) { return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, nSize)); }
int CSliderCtrl::GetPageSize() const { return static_cast<int>(SendMessage(TBM_GETPAGESIZE)); }
int CSliderCtrl::SetPageSize(int nSize) { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, nSize)); }
int CSliderCtrl::GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }
int CSliderCtrl::GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }
void CSliderCtrl::GetRange(int& nMin, int& nMax) const
{
    nMin = GetRangeMin();
    nMax = GetRangeMax();
}
void CSliderCtrl::SetRangeMin(int nMin, BOOL bRedraw) { SendMessage(TBM_SETRANGEMIN, static_cast<WPARAM>(bRedraw), nMin); }
void CSliderCtrl::SetRangeMax(int nMax, BOOL bRedraw) { SendMessage(TBM_SETRANGEMAX, static_cast<WPARAM>(bRedraw), nMax); }
void CSliderCtrl::SetRange(int nMin, int nMax, BOOL bRedraw)
{
    // The first step does not redraw, so the control paints at most once and with both new ends in
    // place.
    SetRangeMin(nMin, FALSE);
    SetRangeMax(nMax, bRedraw);
}
void CSliderCtrl::GetSelection(int& nMin, int& nMax) const
{
    nMin = static_cast<int>(SendMessage(TBM_GETSELSTART));
    nMax = static_cast<int>(SendMessage(TBM_GETSELEND));
}
void CSliderCtrl::SetSelection(int nMin, int nMax)
{
    // Only the second message asks for a redraw, for the same reason as in SetRange.
    SendMessage(TBM_SETSELSTART, FALSE, nMin);
    SendMessage(TBM_SETSELEND, TRUE, nMax);
}
void CSliderCtrl::GetChannelRect(LPRECT lprc) const { SendMessage(TBM_GETCHANNELRECT, 0, Ptr(lprc)); }
void CSliderCtrl::GetThumbRect(LPRECT lprc) const { SendMessage(TBM_GETTHUMBRECT, 0, Ptr(lprc)); }
int CSliderCtrl::GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
void CSliderCtrl::SetPos(int nPos) { SendMessage(TBM_SETPOS, TRUE, nPos); }
UINT CSliderCtrl::GetNumTics() const { return static_cast<UINT>(SendMessage(TBM_GETNUMTICS)); }
// The array belongs to the control, so do not free it or keep it after the tics change. It leaves
// out the first and last tics, which GetNumTics counts: 5 tics mean 3 elements.
DWORD* CSliderCtrl::GetTicArray() const { return reinterpret_cast<DWORD*>(SendMessage(TBM_GETPTICS)); }
int CSliderCtrl::GetTic(int nTic) const { return static_cast<int>(SendMessage(TBM_GETTIC, static_cast<WPARAM>(nTic))); }
// Gives the tic's place in client coordinates, whereas GetTic gives its value in the slider's
// range.
int CSliderCtrl::GetTicPos(int nTic) const
{
    return static_cast<int>(SendMessage(TBM_GETTICPOS, static_cast<WPARAM>(nTic)));
}
BOOL CSliderCtrl::SetTic(int nTic) { return static_cast<BOOL>(SendMessage(TBM_SETTIC, 0, nTic)); }
void CSliderCtrl::SetTicFreq(int nFreq) { SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(nFreq)); }
void CSliderCtrl::ClearSel(BOOL bRedraw) { SendMessage(TBM_CLEARSEL, static_cast<WPARAM>(bRedraw)); }
void CSliderCtrl::ClearTics(BOOL bRedraw) { SendMessage(TBM_CLEARTICS, static_cast<WPARAM>(bRedraw)); }
CWnd* CSliderCtrl::SetBuddy(CWnd* pWndBuddy, BOOL fLocation)
{
    // fLocation TRUE means the left or top side and FALSE the right or bottom. The result is the
    // window that was the buddy on that side before.
    return CWnd::FromHandle(reinterpret_cast<HWND>(
        SendMessage(TBM_SETBUDDY, static_cast<WPARAM>(fLocation), Ptr(SafeHwnd(pWndBuddy)))));
}
CWnd* CSliderCtrl::GetBuddy(BOOL fLocation) const
{
    return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(TBM_GETBUDDY, static_cast<WPARAM>(fLocation))));
}

// CSpinButtonCtrl

IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(UPDOWN_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CSpinButtonCtrl::SetAccel(int nAccel, UDACCEL* pAccel)
{
    return static_cast<BOOL>(SendMessage(UDM_SETACCEL, static_cast<WPARAM>(nAccel), Ptr(pAccel)));
}
UINT CSpinButtonCtrl::GetAccel(int nAccel, UDACCEL* pAccel) const
{
    return static_cast<UINT>(SendMessage(UDM_GETACCEL, static_cast<WPARAM>(nAccel), Ptr(pAccel)));
}
// The base is 10 or 16, and the result is the one used before.
int CSpinButtonCtrl::SetBase(int nBase) { return static_cast<int>(SendMessage(UDM_SETBASE, static_cast<WPARAM>(nBase))); }
UINT CSpinButtonCtrl::GetBase() const { return static_cast<UINT>(SendMessage(UDM_GETBASE)); }
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy)
{
    return CWnd::FromHandle(
        reinterpret_cast<HWND>(SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(SafeHwnd(pWndBuddy)))));
}
CWnd* CSpinButtonCtrl::GetBuddy() const { return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY))); }
int CSpinButtonCtrl::SetPos(int nPos)
{
    // Only 16 bits travel in the message, so 70000 would arrive as 4464. Use SetPos32 for larger
    // values.
    return static_cast<int>(SendMessage(UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(nPos), 0)));
}
// The message's whole result is returned: the position in the low word, and a nonzero high word on
// error. GetPos32 reports the error separately through lpbError.
int CSpinButtonCtrl::GetPos() const { return static_cast<int>(SendMessage(UDM_GETPOS)); }
int CSpinButtonCtrl::SetPos32(int nPos) { return static_cast<int>(SendMessage(UDM_SETPOS32, 0, nPos)); }
int CSpinButtonCtrl::GetPos32(LPBOOL lpbError) const { return static_cast<int>(SendMessage(UDM_GETPOS32, 0, Ptr(lpbError))); }
void CSpinButtonCtrl::SetRange(short nLower, short nUpper)
{
    // The upper limit goes in the low word and the lower one in the high word. A range of -5 to
    // 100 is packed as 0xFFFB0064.
    SendMessage(UDM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(nUpper), static_cast<WORD>(nLower)));
}
void CSpinButtonCtrl::SetRange32(int nLower, int nUpper)
{
    // Here the lower limit comes first, in WPARAM, unlike the packed order of SetRange.
    SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper);
}
DWORD CSpinButtonCtrl::GetRange() const { return static_cast<DWORD>(SendMessage(UDM_GETRANGE)); }
void CSpinButtonCtrl::GetRange(int& lower, int& upper) const
{
    DWORD range = GetRange();
    // The cast to short brings back the sign: from 0xFFFB0064 the high word 0xFFFB becomes -5, and
    // the low word gives 100. Without it the lower limit would read 65531.
    lower = static_cast<short>(HIWORD(range));
    upper = static_cast<short>(LOWORD(range));
}
void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const
{
    // The control writes both limits through these addresses, so nothing is cut to 16 bits.
    SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), Ptr(&upper));
}

// CTabCtrl

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(WC_TABCONTROLA, nullptr, dwStyle, rect, pParentWnd, nID);
}
CImageList* CTabCtrl::GetImageList() const
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TCM_GETIMAGELIST)));
}
CImageList* CTabCtrl::SetImageList(CImageList* pImageList)
{
    // Passing null takes the list away from the control. The control does not own its list, so the
    // CImageList must live as long as the control uses it, and the previous list returned here
    // still has to be destroyed by its owner.
    HIMAGELIST list = pImageList ? pImageList->m_hImageList : nullptr;
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TCM_SETIMAGELIST, 0, Ptr(list))));
}
int CTabCtrl::GetItemCount() const { return static_cast<int>(SendMessage(TCM_GETITEMCOUNT)); }
BOOL CTabCtrl::GetItem(int nItem, TCITEM* pTabCtrlItem) const
{
    // The caller sets the mask first to say which fields it wants; for text it must also supply a
    // buffer and its size.
    return static_cast<BOOL>(SendMessage(TCM_GETITEMA, static_cast<WPARAM>(nItem), Ptr(pTabCtrlItem)));
}
BOOL CTabCtrl::SetItem(int nItem, TCITEM* pTabCtrlItem)
{
    return static_cast<BOOL>(SendMessage(TCM_SETITEMA, static_cast<WPARAM>(nItem), Ptr(pTabCtrlItem)));
}
BOOL CTabCtrl::GetItemRect(int nItem, LPRECT lpRect) const
{
    return static_cast<BOOL>(SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(nItem), Ptr(lpRect)));
}
int CTabCtrl::GetCurSel() const { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }
// Returns the previously selected tab, or -1 if there was none. Selecting this way sends the
// parent no TCN_SELCHANGING or TCN_SELCHANGE, so the caller must switch pages itself.
int CTabCtrl::SetCurSel(int nItem) { return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(nItem))); }
int CTabCtrl::GetCurFocus() const { return static_cast<int>(SendMessage(TCM_GETCURFOCUS)); }
// Unless the control has the button style, moving the focus also selects the tab and, unlike
// SetCurSel, notifies the parent.
void CTabCtrl::SetCurFocus(int nItem) { SendMessage(TCM_SETCURFOCUS, static_cast<WPARAM>(nItem)); }
CSize CTabCtrl::SetItemSize(CSize size)
{
    // Both sizes share one LPARAM, 16 bits each: 96 by 24 is sent as 0x00180060. The old size
    // comes back packed the same way.
    LRESULT old = SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(static_cast<WORD>(size.cx), static_cast<WORD>(size.cy)));
    return CSize(LOWORD(old), HIWORD(old));
}
int CTabCtrl::GetRowCount() const { return static_cast<int>(SendMessage(TCM_GETROWCOUNT)); }
LONG CTabCtrl::InsertItem(int nItem, TCITEM* pTabCtrlItem)
{
    return static_cast<LONG>(SendMessage(TCM_INSERTITEMA, static_cast<WPARAM>(nItem), Ptr(pTabCtrlItem)));
}
// The zeros for image and lParam are ignored, because the mask names only the text.
LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem) { return InsertItem(TCIF_TEXT, nItem, lpszItem, 0, 0); }
LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
    return InsertItem(TCIF_TEXT | TCIF_IMAGE, nItem, lpszItem, nImage, 0);
}
LONG CTabCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, int nImage, LPARAM lParam)
{
    TCITEMA item{};
    // The control reads only the fields named here, so a value passed without its TCIF_ flag has
    // no effect.
    item.mask = nMask;
    item.pszText = const_cast<LPSTR>(lpszItem);
    item.iImage = nImage;
    item.lParam = lParam;
    // The shorter overloads end here too, and the result is the new tab's index or -1 on failure.
    return InsertItem(nItem, &item);
}
BOOL CTabCtrl::DeleteItem(int nItem) { return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(nItem))); }
BOOL CTabCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS)); }
void CTabCtrl::AdjustRect(BOOL bLarger, LPRECT lpRect)
{
    // The rectangle is changed in place. With bLarger TRUE a display area becomes the window
    // rectangle that surrounds it; with FALSE a window rectangle shrinks to its display area.
    SendMessage(TCM_ADJUSTRECT, static_cast<WPARAM>(bLarger), Ptr(lpRect));
}
int CTabCtrl::HitTest(TCHITTESTINFO* pHitTestInfo) const
{
    // Returns the tab under the point or -1, and the control also writes into the structure which
    // part was hit.
    return static_cast<int>(SendMessage(TCM_HITTEST, 0, Ptr(pHitTestInfo)));
}
