/*
 * Ties C++ window objects to native window handles and routes the messages a window receives to
 * its object's message map. AfxWndProc looks the object up in a per-thread map, CallWndProc
 * records the message, WindowProc tries OnWndMsg, and what no handler takes goes to DefWindowProc.
 * Notices from controls are first offered back to the control's own object. That reflection and
 * Default both read the recorded message, so they depend on being called while it is handled.
 * Creation parks the object in the thread state until the new window's first message claims it.
 * The frame class adds its own defaults, routes commands on to the application and deletes itself.
 */
#include "plat/afx/Wnd.h"
#include "plat/afx/Menu.h"

#include "plat/afx/DC.h"
#include "WndState.h"

#include <vector>

AfxThreadState& AfxGetThreadState()
{
    // Each thread has its own maps, so a window object is found only on the thread that attached
    // it. On another thread FromHandle would make a temporary for the same handle.
    thread_local AfxThreadState state;
    return state;
}

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_NCDESTROY()
    ON_WM_CTLCOLOR()
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_COMPAREITEM()
    ON_WM_DELETEITEM()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

CWnd::CWnd() : m_hWnd(nullptr), m_pfnSuper(nullptr) {}

CWnd::~CWnd()
{
    // The map check skips objects that merely borrow a handle, such as the local ones in
    // UpdateDialogControls and GetDlgItemText. Their end must not destroy a window they do not
    // own.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        // The object goes first: the window is destroyed without it.
        HWND hWnd = m_hWnd;
        // A subclassed control gets its own procedure back before it is destroyed, so that
        // procedure still sees WM_NCDESTROY and can free its data. Left on AfxWndProc without an
        // object, the messages would end in DefWindowProcA.
        if (m_pfnSuper)
            ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        // The derived part of the object is already gone here, so no handler may run on it. With
        // the map entry removed, OnNcDestroy and PostNcDestroy are not reached on this path.
        Detach();
        ::DestroyWindow(hWnd);
    }
}

// Handle maps.

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    AfxThreadState& st = AfxGetThreadState();
    auto it = st.permanentWnd.find(hWnd);
    return it == st.permanentWnd.end() ? nullptr : it->second;
}

// Prefers the permanent object and otherwise hands out a temporary, which carries no derived class
// or handlers. The temporary lives until DeleteTempMap, so callers must not keep the pointer for
// later.
CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    if (CWnd* p = FromHandlePermanent(hWnd))
        return p;
    return AfxTempFor(AfxGetThreadState().tempWnd, hWnd, [hWnd](CWnd* p) { p->m_hWnd = hWnd; });
}

void CWnd::DeleteTempMap()
{
    // The handle is taken away first, so the destructor that follows sees no window and leaves the
    // real one alone.
    AfxFreeTemps(AfxGetThreadState().tempWnd, [](CWnd* p) { p->m_hWnd = nullptr; });
}

BOOL CWnd::Attach(HWND hWndNew)
{
    // Keeps the link one to one: a bound object is not moved to a second window, and a handle with
    // a permanent object is not given another.
    if (!hWndNew || m_hWnd || FromHandlePermanent(hWndNew))
        return FALSE;
    AfxThreadState& st = AfxGetThreadState();
    st.permanentWnd[hWndNew] = this;
    auto it = st.tempWnd.find(hWndNew);
    if (it != st.tempWnd.end()) {
        // A temporary for this handle is now stale: let it free as usual.
        it->second->m_hWnd = nullptr;
    }
    m_hWnd = hWndNew;
    return TRUE;
}

// Breaks the link but leaves the window and its procedure as they are. If that procedure is
// AfxWndProc, later messages find no object and get default processing.
HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    if (hWnd) {
        AfxThreadState& st = AfxGetThreadState();
        auto it = st.permanentWnd.find(hWnd);
        // Erases the entry only if it is ours, so an object with a borrowed handle cannot
        // unregister the real owner.
        if (it != st.permanentWnd.end() && it->second == this)
            st.permanentWnd.erase(it);
    }
    m_hWnd = nullptr;
    return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    // Attach comes before the procedure is swapped, so the first message through AfxWndProc
    // already finds this object.
    if (!::IsWindow(hWnd) || !Attach(hWnd))
        return FALSE;
    WNDPROC old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // A window whose class already uses AfxWndProc has no older procedure to keep. Storing
    // AfxWndProc as m_pfnSuper would make DefWindowProc call back into it without end.
    if (old != &AfxWndProc)
        m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (!pParent)
        return FALSE;
    HWND hWnd = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
    return hWnd ? SubclassWindow(hWnd) : FALSE;
}

// Undoes SubclassWindow and returns the handle. The window lives on, and destroying it is no
// longer this object's business.
HWND CWnd::UnsubclassWindow()
{
    if (m_pfnSuper)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

// The window procedure.

namespace {

// Runs one message on its object with the thread's record of the current message set. Handlers may
// send further messages, which come back through here and overwrite the record, so the outer one
// is kept in a local copy and restored at the end.
LRESULT CallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    AfxThreadState& st = AfxGetThreadState();
    MSG saved = st.lastMsg;
    st.lastMsg = MSG{};
    st.lastMsg.hwnd = hWnd;
    st.lastMsg.message = nMsg;
    st.lastMsg.wParam = wParam;
    st.lastMsg.lParam = lParam;
    LRESULT result = pWnd->WindowProc(nMsg, wParam, lParam);
    // The object may have deleted itself by now, so pWnd is only compared as a pointer until the
    // map confirms it. OnNcDestroy removes the entry before PostNcDestroy, which keeps the cleanup
    // from running twice.
    if (nMsg == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == pWnd) {
        // A handler that did not call the base: finish the cleanup.
        pWnd->Detach();
        pWnd->PostNcDestroy();
    }
    // Touches just the thread state, since pWnd may be dangling after WM_NCDESTROY.
    st.lastMsg = saved;
    return result;
}

} // namespace

LRESULT AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (!pWnd) {
        AfxThreadState& st = AfxGetThreadState();
        // The first messages of a new window arrive while CreateWindowExA is still running, before
        // anyone has been told the handle. The object waiting in pWndInit claims the first unknown
        // handle that gets here.
        if (st.pWndInit && !st.pWndInit->m_hWnd) {
            pWnd = st.pWndInit;
            // Cleared at once, so a child window created by one of the handlers is not taken for
            // this object. CreateEx also reads the cleared pointer as a sign that the hook took
            // place.
            st.pWndInit = nullptr;
            pWnd->Attach(hWnd);
        }
    }
    if (!pWnd)
        return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
    return CallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // For a subclassed control the default behaviour is that of its former procedure, such as the
    // editing in a text field. Without one, the system's default applies.
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Finds and runs the handler for a message and returns FALSE when default processing should
// follow. Commands and notices go through OnCommand and OnNotify, because they are matched by id
// and code and not by message number alone.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        if (pResult)
            *pResult = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
        // A notice that names no sender cannot be reflected or routed, so it falls through to
        // default processing. This check also lets OnNotify use the header without testing it
        // again.
        if (!pNMHDR || !pNMHDR->hwndFrom || !OnNotify(wParam, lParam, &lResult))
            return FALSE;
        if (pResult)
            *pResult = lResult;
        return TRUE;
    }
    // Declared at this level because lParam may point to it until the handler has returned.
    AFX_CTLCOLOR ctl{};
    if (message == WM_CTLCOLOR)
        return FALSE; // only made here from the WM_CTLCOLOR* messages
    // Folds the separate colour messages into one WM_CTLCOLOR, so a single map entry serves them.
    // The kind is the distance from the first: WM_CTLCOLORMSGBOX (0x0132) gives 0 and
    // WM_CTLCOLORSTATIC (0x0138) gives 6.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        ctl.hDC = reinterpret_cast<HDC>(wParam);
        ctl.hWnd = reinterpret_cast<HWND>(lParam);
        ctl.nCtlType = message - WM_CTLCOLORMSGBOX;
        message = WM_CTLCOLOR;
        lParam = reinterpret_cast<LPARAM>(&ctl);
    }
    const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(GetMessageMap(), message, 0, 0);
    if (!e)
        return FALSE;
    AFX_MSGCALL call{message, wParam, lParam, 0, 0, nullptr, 0, TRUE};
    e->pfn(this, call);
    // A handler can clear bHandled to decline after looking at the message, and default processing
    // then runs as if no entry existed.
    if (!call.bHandled)
        return FALSE;
    if (pResult)
        *pResult = call.lResult;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);
    // Without a control handle the command came from a menu or an accelerator. An accelerator puts
    // 1 in the high word, so the code is replaced to let both reach the same command handler.
    if (!hWndCtrl) {
        nCode = CN_COMMAND;
    } else {
        if (ReflectLastMsg(hWndCtrl))
            return TRUE; // the control handled its own notice
    }
    // The call is virtual: in a CFrameWnd it goes on to the application when the window has no
    // handler.
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    if (ReflectLastMsg(pNMHDR->hwndFrom, pResult))
        return TRUE;
    AFX_NOTIFY notify{pResult, pNMHDR};
    // The low word holds the notice code and the high word WM_NOTIFY, which sets it apart from a
    // plain command code. NM_CLICK is -2, so its low word is 0xFFFE and the packed value is
    // 0x004EFFFE.
    return OnCmdMsg(static_cast<UINT>(pNMHDR->idFrom), static_cast<int>(MAKELONG(pNMHDR->code, WM_NOTIFY)), &notify,
                    nullptr);
}

// Offers the message now being handled to the child's own object. It takes the recorded message
// and no arguments for it, so it must be called from within that message's handling. A child
// without a permanent object has no handlers of its own, and the parent goes on.
BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
    CWnd* pChild = FromHandlePermanent(hWndChild);
    if (!pChild)
        return FALSE;
    const MSG* m = GetCurrentMessage();
    return pChild->OnChildNotify(m->message, m->wParam, m->lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Looks in the control's own map for a message that was sent to its parent. WM_REFLECT_BASE is
// added to the number, so a control can tell its parent's WM_HSCROLL, say, from one of its own.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const AFX_MSGMAP* map = GetMessageMap();
    AFX_MSGCALL call{WM_REFLECT_BASE + message, wParam, lParam, 0, 0, nullptr, 0, TRUE};
    const AFX_MSGMAP_ENTRY* e = nullptr;
    switch (message) {
    case WM_COMMAND:
        call.nCode = HIWORD(wParam);
        call.nID = LOWORD(wParam);
        e = AfxFindMessageEntry(map, WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0);
        break;
    case WM_NOTIFY: {
        NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
        LRESULT dummy = 0;
        // A notify handler writes its answer through pExtra, so it needs a valid place even when
        // the caller wants no result. The handler is called inside this block because dummy ends
        // with it.
        call.pExtra = pResult ? pResult : &dummy;
        // Compares the low word of the code, the same cut that OnNotify makes when it packs the
        // code for the parent.
        e = AfxFindMessageEntry(map, WM_REFLECT_BASE + WM_NOTIFY, LOWORD(pNMHDR->code), 0);
        if (e) {
            e->pfn(this, call);
            return call.bHandled;
        }
        return FALSE;
    }
    case WM_CTLCOLOR:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_COMPAREITEM:
    case WM_DELETEITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
        e = AfxFindMessageEntry(map, WM_REFLECT_BASE + message, 0, 0);
        break;
    default:
        if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
            return FALSE; // parents pass these as WM_CTLCOLOR
        e = AfxFindMessageEntry(map, WM_REFLECT_BASE + message, 0, 0);
        break;
    }
    if (!e)
        return FALSE;
    e->pfn(this, call);
    if (!call.bHandled)
        return FALSE;
    if (pResult)
        *pResult = call.lResult;
    return TRUE;
}

// Points at the live record, not at a copy. While a nested message is being handled it shows that
// one, and afterwards the outer one again.
const MSG* CWnd::GetCurrentMessage() { return &AfxGetThreadState().lastMsg; }

// Replays the message as it arrived. A handler that changes its arguments before calling its base
// therefore does not change what default processing sees.
LRESULT CWnd::Default()
{
    const MSG* m = GetCurrentMessage();
    return DefWindowProc(m->message, m->wParam, m->lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Offers a queued message to the window it is meant for, then to its parents in turn, until one
// takes it.
BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
        CWnd* pWnd = FromHandlePermanent(hWnd);
        if (pWnd && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        // Tested after the offer, so hWndStop gets its turn too. With a null or unrelated hWndStop
        // the walk runs to the topmost window.
        if (hWnd == hWndStop)
            break;
    }
    return FALSE;
}

// Creation and destruction.

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // A class named by the caller is kept. CS_DBLCLKS is needed for the window to receive
    // double-click messages at all.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS);
    return cs.lpszClass != nullptr;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd)
        return FALSE;
    CREATESTRUCT cs{};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    // An override may change the fields of cs or refuse. On refusal PostNcDestroy runs as it would
    // for a destroyed window, so a self-deleting object is gone when FALSE comes back.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    AfxThreadState& st = AfxGetThreadState();
    // An outer creation may still be waiting for its first message, and its claim is put back once
    // this one is done.
    CWnd* savedInit = st.pWndInit;
    st.pWndInit = this;
    HWND hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                  cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // Still parked means the class has a procedure of its own, as system controls do, and
    // AfxWndProc saw no message. The finished window is then subclassed, so such an object does
    // not receive WM_CREATE.
    bool unhooked = st.pWndInit == this;
    st.pWndInit = savedInit;
    if (!hWnd)
        return FALSE; // the object may be gone already (PostNcDestroy)
    if (unhooked && !SubclassWindow(hWnd))
        return FALSE;
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // Turns corners into a size: left 10, top 20, right 110, bottom 50 gives 100 by 30. For a
    // child window the menu argument carries its id, hence the cast.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, SafeHwnd(pParentWnd),
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext)
{
    if (!pParentWnd || (dwStyle & WS_POPUP))
        return FALSE; // children only
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // Destruction ends in PostNcDestroy, which may delete this object, so nothing here touches a
    // member after the call.
    return ::DestroyWindow(m_hWnd);
}

// Empty so that objects held as members or locals outlive their window. CFrameWnd overrides it to
// delete itself.
void CWnd::PostNcDestroy() {}

void CWnd::OnNcDestroy()
{
    CWinThread* pThread = AfxGetThread();
    // Losing the main window ends the message loop. The pointer is cleared first so that the
    // thread does not keep one to a dead object.
    if (pThread && pThread->m_pMainWnd == this) {
        pThread->m_pMainWnd = nullptr;
        AfxPostQuitMessage(0);
    }
    if (pThread && pThread->m_pActiveWnd == this)
        pThread->m_pActiveWnd = nullptr;
    // Must run before Detach: default processing needs m_hWnd, and a control's former procedure
    // releases its data on this message.
    Default();
    HWND hWnd = m_hWnd;
    Detach();
    (void)hWnd;
    PostNcDestroy(); // may delete this
}

// Default handlers.

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
// These base handlers pass the message on to the window's former or default procedure. An override
// that leaves out the base call suppresses that behaviour.
void CWnd::OnDestroy() { Default(); }
// Default processing marks the area as painted. An override must do so itself, usually through
// BeginPaint, or WM_PAINT keeps coming.
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
// Default processing of WM_CLOSE destroys the window, so an override must not use a self-deleting
// object after calling this.
void CWnd::OnClose() { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnNcPaint() { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
BOOL CWnd::OnDeviceChange(UINT, DWORD_PTR) { return static_cast<BOOL>(Default()); }
void CWnd::OnHotKey(UINT, UINT, UINT) { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }

// With bRevert set the system restores the standard menu and hands back no handle, so the result
// is null.
CMenu* CWnd::GetSystemMenu(BOOL bRevert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert)); }

// Returns the icon the slot held before, or null if there was none. The big and small icons are
// separate slots.
HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    return reinterpret_cast<HICON>(
        ::SendMessageA(m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const
{
    return reinterpret_cast<HICON>(::SendMessageA(m_hWnd, WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
}

HBRUSH CWnd::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // Looks up the permanent object because pWnd may be a mere temporary for the control, without
    // its handlers.
    if (CWnd* pChild = pWnd ? FromHandlePermanent(pWnd->m_hWnd) : nullptr) {
        // The structure is rebuilt because ReflectLastMsg would pass the recorded
        // WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC number, which ReflectChildNotify refuses.
        AFX_CTLCOLOR ctl{pChild->m_hWnd, pDC ? pDC->m_hDC : nullptr, nCtlColor};
        LRESULT lResult = 0;
        if (pChild->OnChildNotify(WM_CTLCOLOR, reinterpret_cast<WPARAM>(ctl.hDC), reinterpret_cast<LPARAM>(&ctl),
                                  &lResult) &&
            lResult)
            return reinterpret_cast<HBRUSH>(lResult);
    }
    // Reached also when the child answered with a null brush. The record still holds the original
    // message, not the folded WM_CTLCOLOR, so the default procedure understands it.
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (lpDrawItemStruct && ReflectLastMsg(lpDrawItemStruct->hwndItem))
        return;
    Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT)
{
    // This structure carries no window handle, so the control has to be found by its id. Id 0
    // stands for a menu, which has no control to ask.
    if (nIDCtl != 0) {
        if (CWnd* pChild = GetDlgItem(nIDCtl); pChild && ReflectLastMsg(pChild->m_hWnd))
            return;
    }
    Default();
}

int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT lpCompareItemStruct)
{
    // Unlike the drawing notices, this one needs the child's answer, the sort order of two items,
    // passed back to the sender.
    LRESULT lResult = 0;
    if (lpCompareItemStruct && ReflectLastMsg(lpCompareItemStruct->hwndItem, &lResult))
        return static_cast<int>(lResult);
    return static_cast<int>(Default());
}

void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT lpDeleteItemStruct)
{
    if (lpDeleteItemStruct && ReflectLastMsg(lpDeleteItemStruct->hwndItem))
        return;
    Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    // Null means one of the window's own scroll bars, which has no object to reflect to. The cast
    // through void* does not adjust the pointer, so it relies on CWnd lying at the start of
    // CScrollBar.
    if (pScrollBar && ReflectLastMsg(static_cast<CWnd*>(static_cast<void*>(pScrollBar))->m_hWnd))
        return;
    Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    if (pScrollBar && ReflectLastMsg(static_cast<CWnd*>(static_cast<void*>(pScrollBar))->m_hWnd))
        return;
    Default();
}

// Wrappers.

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
    // The handles are collected first, since a handler may destroy or reorder children and so
    // break a walk from sibling to sibling. IsWindow then drops those that have gone meanwhile.
    std::vector<HWND> children;
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        children.push_back(h);
    for (HWND h : children) {
        if (!::IsWindow(h))
            continue;
        ::SendMessageA(h, message, wParam, lParam);
        if (bDeep) {
            // A temporary will do here: the recursion needs just a handle, so it also passes
            // through windows without an object.
            CWnd* p = FromHandle(h);
            if (p)
                p->SendMessageToDescendants(message, wParam, lParam, TRUE);
        }
    }
}

void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    std::vector<HWND> children;
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        children.push_back(h);
    CWnd item; // stands for each control without an object of its own
    for (HWND h : children) {
        if (!::IsWindow(h))
            continue;
        CCmdUI state;
        // Keeps the low 16 bits, so a label with id -1 is looked up as 65535.
        state.m_nID = static_cast<UINT>(::GetDlgCtrlID(h)) & 0xFFFF;
        item.m_hWnd = h;
        state.m_pOther = &item;
        CWnd* pControl = FromHandlePermanent(h);
        if (pControl) {
            // The control's own update handler comes first. If there is one, neither this window
            // nor pTarget is asked.
            const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(pControl->GetMessageMap(), WM_REFLECT_BASE + WM_COMMAND,
                                                            static_cast<WORD>(CN_UPDATE_COMMAND_UI), 0);
            if (e) {
                AFX_MSGCALL call{WM_REFLECT_BASE + WM_COMMAND, 0, 0, 0, CN_UPDATE_COMMAND_UI, &state, 0, TRUE};
                e->pfn(pControl, call);
                continue;
            }
        }
        // The qualified call bypasses overrides, so a frame does not pass the query on to the
        // application at this step.
        if (CWnd::OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr))
            continue;
        // Only button-like controls may be greyed for want of a handler. A text field answers
        // without this bit and stays usable.
        BOOL disable = bDisableIfNoHndler && (::SendMessageA(h, WM_GETDLGCODE, 0, 0) & 0x2000 /* DLGC_BUTTON */);
        state.DoUpdate(pTarget, disable);
    }
    item.m_hWnd = nullptr;
}

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
int CWnd::SetDlgCtrlID(int nID) { return static_cast<int>(::SetWindowLongPtrA(m_hWnd, GWLP_ID, nID)); }
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
// Falls back to the parent for windows without an owner, as child windows are.
CWnd* CWnd::GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER) ? ::GetWindow(m_hWnd, GW_OWNER) : ::GetParent(m_hWnd)); }
CWnd* CWnd::GetTopLevelParent() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOT)); }
CWnd* CWnd::SetParent(CWnd* pWndNewParent) { return FromHandle(::SetParent(m_hWnd, SafeHwnd(pWndNewParent))); }
CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
void CWnd::SetWindowText(LPCTSTR lpszString) { ::SetWindowTextA(m_hWnd, lpszString); }
int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const
{
    return ::GetWindowTextA(m_hWnd, lpszStringBuf, nMaxCount);
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }

void CWnd::GetWindowText(CString& rString) const
{
    int length = ::GetWindowTextLengthA(m_hWnd);
    // One more than the length, for the terminator: "Main" needs 5 bytes and yields 4 characters.
    char* buffer = rString.GetBuffer(length + 1);
    if (!buffer)
        return;
    int got = ::GetWindowTextA(m_hWnd, buffer, length + 1);
    // Uses the count really copied, because the length asked for beforehand may be larger than the
    // text.
    rString.ReleaseBuffer(got);
}

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString) { ::SetDlgItemTextA(m_hWnd, nID, lpszString); }

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    rString.Empty();
    HWND hItem = ::GetDlgItem(m_hWnd, nID);
    if (!hItem)
        return 0;
    // Borrows the handle for one call, which avoids leaving a temporary in the thread's map. The
    // string was emptied above, so an absent control gives "" and 0.
    CWnd tmp;
    tmp.m_hWnd = hItem;
    tmp.GetWindowText(rString);
    tmp.m_hWnd = nullptr;
    return rString.GetLength();
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}
void CWnd::MoveWindow(LPCRECT r, BOOL bRepaint)
{
    MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint);
}
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    return ::SetWindowPos(m_hWnd, SafeHwnd(pWndInsertAfter), x, y, cx, cy, nFlags);
}
BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsChild(const CWnd* pWnd) const { return ::IsChild(m_hWnd, SafeHwnd(pWnd)); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }
void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
void CWnd::InvalidateRgn(HRGN hRgn, BOOL bErase) { ::InvalidateRgn(m_hWnd, hRgn, bErase); }
void CWnd::ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, HRGN hrgnUpdate, UINT flags)
{
    return ::RedrawWindow(m_hWnd, lpRectUpdate, hrgnUpdate, flags);
}
void CWnd::SetRedraw(BOOL bRedraw) { ::SendMessageA(m_hWnd, WM_SETREDRAW, static_cast<WPARAM>(bRedraw), 0); }
void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
void CWnd::ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
// A RECT is laid out as two points, so both corners are converted in one call.
void CWnd::ClientToScreen(LPRECT lpRect) const { ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(lpRect), 2); }
void CWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
void CWnd::ScreenToClient(LPRECT lpRect) const { ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2); }
UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}
BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
// Returns the window that had the focus before, or null. It may be a temporary, so it is for
// immediate use.
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }

namespace {
BOOL ModifyLong(HWND hWnd, int index, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD old = static_cast<DWORD>(::GetWindowLongA(hWnd, index));
    // Bits are removed before others are added, so one named in both ends up set: 5 without 1 and
    // with 2 gives 6.
    DWORD now = (old & ~dwRemove) | dwAdd;
    // FALSE here means that nothing had to change, not that something failed.
    if (now == old)
        return FALSE;
    ::SetWindowLongA(hWnd, index, static_cast<LONG>(now));
    // Frame styles show only after the window recalculates its frame, which the caller asks for
    // with SWP_FRAMECHANGED. The fixed flags keep place, size and order.
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}
} // namespace

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) { return ModifyLong(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags); }
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyLong(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

// The device context must go back through ReleaseDC on the same window. The CDC is a wrapper from
// the handle map and not the caller's to delete.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* pDC) { return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }

// Frames.

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

CFrameWnd::CFrameWnd() : m_nIDHelp(0) {}
CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // A system colour can stand in for a brush if 1 is added, which keeps colour 0 apart from a
    // null brush. The redraw styles repaint the whole client area when the size changes.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, nullptr,
                                           reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
    // A style of the class library, not of the system, so it is removed before the window is made.
    cs.style &= ~static_cast<LONG>(FWS_ADDTOTITLE);
    return cs.lpszClass != nullptr;
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR, DWORD dwExStyle, CCreateContext* pContext)
{
    // For rectDefault, subtracting CW_USEDEFAULT from 0 would give no usable width, so the size is
    // left to the system too. Otherwise 10, 10, 210, 110 gives 200 by 100.
    int x = rect.left, y = rect.top, cx = CW_USEDEFAULT, cy = 0;
    if (rect.left != CW_USEDEFAULT) {
        cx = rect.right - rect.left;
        cy = rect.bottom - rect.top;
    }
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, cx, cy, SafeHwnd(pParentWnd), nullptr,
                    pContext);
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    // Starts empty, so an absent string gives an untitled frame. Strings are stored in blocks of
    // 16 numbered from 1, and the lookup names the block: id 128 is in block 128 / 16 + 1 = 9.
    char title[256] = "";
    ::LoadStringA(AfxFindResourceHandle(MAKEINTRESOURCEA((nIDResource >> 4) + 1), MAKEINTRESOURCEA(6)), nIDResource,
                  title, sizeof title);
    // A document title string holds its parts after newlines: the first is the window's.
    for (char* c = title; *c; ++c)
        if (*c == '\n') {
            *c = 0;
            break;
        }
    return Create(nullptr, title, dwDefaultStyle, rectDefault, pParentWnd, nullptr, 0, pContext);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The frame's own handlers win, and the application is asked just for what they leave.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Frames must therefore be made with new, and not be used once their window is destroyed.
void CFrameWnd::PostNcDestroy() { delete this; }
