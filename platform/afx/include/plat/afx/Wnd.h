// CWnd, the window object over a window handle, and CFrameWnd.
//
// Handle maps are per thread: FromHandlePermanent finds the object attached
// to a handle on the calling thread. FromHandle of a handle with no object
// makes a temporary CWnd, freed by the thread's idle processing
// (AfxUnlockTempMaps); do not keep its pointer.
//
// A window of a class whose procedure is AfxWndProc (every class this
// library registers) is attached before its first message, so the object
// sees WM_NCCREATE and WM_CREATE. A window of another class is subclassed
// when CreateWindowEx returns: its object misses the creation messages.
#pragma once

#include "plat/afx/CmdTarget.h"
#include "plat/afx/Rect.h"
#include "plat/afx/String.h"

// Ties C++ objects to window handles and turns raw window messages into typed member calls.
// AfxWndProc is the way in; from there a message goes through the virtual WindowProc and OnWndMsg,
// and the map entries built by the ON_WM_ macros unpack wParam and lParam into handler arguments.
// What no handler takes ends in DefWindowProc, which a handler can also reach through Default().
// Notices a control sends to its parent can be reflected, numbered from WM_REFLECT_BASE, so that
// the control's own class can answer them.
class CDC;
// A forward declaration has to do: the scroll bar header includes this one, so including it back
// would be circular.
class CScrollBar;
class CMenu;
struct CCreateContext;
// The tag alone gives HDROP a pointer type of its own, without the need for a shell header.
struct HDROP__;
typedef HDROP__* HDROP;

#ifndef WM_CTLCOLOR
// One message for all kinds of control; the kind travels in AFX_CTLCOLOR::nCtlType instead of in
// the message number.
#define WM_CTLCOLOR 0x0019
#endif
#ifndef CTLCOLOR_MSGBOX
// The codes follow the order of WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC, so a code is the message
// less the first one: WM_CTLCOLORBTN, 0x0135 less 0x0132, is 3.
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6
#endif
#ifndef WM_IDLEUPDATECMDUI
// Belongs to the idle pass with lCount 0 of CWinThread::OnIdle, which brings the main window's
// commands up to date.
#define WM_IDLEUPDATECMDUI 0x0363
#endif


// lParam of a reflected WM_CTLCOLOR (WM_REFLECT_BASE + WM_CTLCOLOR).
struct AFX_CTLCOLOR {
    // The control about to be painted, not the window that receives the message; ON_WM_CTLCOLOR
    // hands it on as pWnd.
    HWND hWnd;
    HDC hDC;
    // One of the CTLCOLOR_ codes.
    UINT nCtlType;
};

PLATAFX_API LRESULT AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

class PLATAFX_API CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd();
    ~CWnd() override; // destroys a window still attached

    // Public for reading. Assigning it directly would leave the thread's handle map out of step;
    // Attach and Detach change both.
    HWND m_hWnd;
    // Lets an object, though not a pointer to one, stand where a system call wants an HWND.
    operator HWND() const { return m_hWnd; }
    // Reads the member directly, so the object must exist; for a pointer that may be null use
    // SafeHwnd.
    HWND GetSafeHwnd() const { return m_hWnd; }
    // m_hWnd of pWnd, null for a null pWnd.
    static HWND SafeHwnd(const CWnd* pWnd) { return pWnd ? pWnd->m_hWnd : nullptr; }

    static CWnd* FromHandle(HWND hWnd);
    // Makes no temporary object: null means this thread has no object for the handle, even when
    // another thread has one.
    static CWnd* FromHandlePermanent(HWND hWnd);
    static void DeleteTempMap();
    BOOL Attach(HWND hWndNew);
    // Call this before destroying an object that only borrowed its handle, since the destructor
    // would otherwise destroy the window with it.
    HWND Detach();
    // Goes further than Attach: the window's messages are routed through this object, and the
    // procedure it had before is kept in m_pfnSuper so that unhandled messages still reach it.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    // The reverse of SubclassWindow: the window lives on under its earlier procedure, and the
    // handle is returned.
    HWND UnsubclassWindow();

    // Sends a dialog's initial data (the RT_DLGINIT resource of that name,
    // or such data in memory) to its controls: list and combo box strings,
    // in order. FALSE when a control refused one; a missing resource is
    // nothing to do (TRUE).
    BOOL ExecuteDlgInit(LPCTSTR lpszResourceName);
    // No length is passed, so the data must mark its own end as the resource format does. A char
    // pointer would pick the overload taking a resource name; cast it to LPVOID to pass memory.
    BOOL ExecuteDlgInit(LPVOID lpResource);

    // nID is the control identifier of a child window, by which GetDlgItem finds it and its
    // notices name it.
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
    // nIDorHMenu is a menu for an overlapped or popup window, but for a child it is the control
    // identifier cast to HMENU.
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                  int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
    // Here the rectangle holds edges where the other overload takes extents: (10, 20, 110, 70) is
    // x 10, y 20, width 100, height 50.
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();

    // Runs before the window exists; changes made to cs go into its creation, and FALSE stops it.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // TRUE means the message is used up and must not be translated or dispatched.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // TRUE means handled, with the answer in *pResult; FALSE leaves the message to DefWindowProc.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // The end of the line for unhandled messages. A subclassed window needs its old procedure
    // called here, or the control would lose its built-in behaviour.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The last call for a window, after WM_NCDESTROY. An object that deletes itself can do so only
    // here, since earlier messages still need it.
    virtual void PostNcDestroy();
    // The low word of wParam is the command identifier and the high word the notification code;
    // lParam is the control's handle, or 0 for a menu item.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // A notice from this control to its parent; TRUE when the control's own
    // (reflected) handler took it.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Offers the notice to this control's own map under WM_REFLECT_BASE + message, the number the
    // _REFLECT entries are filed under.
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Works on the message now being handled, so it makes sense only inside the parent's handler
    // for that notice.
    static BOOL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = nullptr);
    // Calls PreTranslateMessage of pMsg's window and its parents up to hWndStop.
    static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);

    // Updates each child control through the ON_UPDATE_COMMAND_UI handlers
    // of the control itself (reflected), of this window, then of pTarget.
    // Without a handler a button (DLGC_BUTTON) is disabled when asked to.
    void UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    // The message being handled, passed on unchanged to DefWindowProc.
    LRESULT Default();
    static const MSG* GetCurrentMessage();

    // Wrappers.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // Returns before the message is handled, so neither parameter may point at a local variable of
    // the caller.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // With bDeep the children of children get it too; otherwise only direct children do.
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE);
    // A control without an object of its own comes back as a temporary CWnd, so do not keep the
    // pointer or cast it to a class with data of its own.
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int nID);
    CWnd* GetParent() const;
    CWnd* GetOwner() const;
    CWnd* GetTopLevelParent() const;
    CWnd* SetParent(CWnd* pWndNewParent);
    CWnd* GetWindow(UINT nCmd) const;
    void SetWindowText(LPCTSTR lpszString);
    // nMaxCount includes the terminating zero: a buffer of 5 holds at most 4 bytes of text.
    int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const;
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, CString& rString) const;
    // The position is relative to the parent's client area for a child and to the screen for a
    // top-level window.
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    // SWP_NOMOVE, SWP_NOSIZE and SWP_NOZORDER in nFlags make the matching arguments ignored.
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    // Answers whether the window was visible before, not whether the call succeeded.
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL IsWindowEnabled() const;
    // Non-zero when the window was disabled before the call, which helps a caller restore the
    // earlier state.
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsChild(const CWnd* pWnd) const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    // Only marks the area; painting waits for WM_PAINT, so several calls in a row cost one
    // repaint. UpdateWindow forces it at once.
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void InvalidateRgn(HRGN hRgn, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT lpRect);
    void UpdateWindow();
    // With both areas null the whole client area is taken, and the default flags erase and paint
    // it before the call returns.
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, HRGN hrgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    // While drawing is off, changes do not show; after turning it on again, invalidate the window
    // so they appear.
    void SetRedraw(BOOL bRedraw = TRUE);
    // Left and top are 0, so right and bottom are the width and height. GetWindowRect gives screen
    // coordinates instead.
    void GetClientRect(LPRECT lpRect) const;
    void GetWindowRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    // Without lpfnTimer the ticks arrive as WM_TIMER in OnTimer. Reusing an nIDEvent of this
    // window replaces that timer.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();
    CWnd* SetActiveWindow();
    static CWnd* GetActiveWindow();
    BOOL SetForegroundWindow();
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // Bits are removed first and then added: style 3 with dwRemove 1 and dwAdd 4 becomes 6. A
    // non-zero nFlags also calls for a SetWindowPos with those flags, which a change of border
    // needs to show.
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    // Pair each call with ReleaseDC on the same window.
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* pDC);
    // Asks the system, so it also detects a handle whose window is gone, which a test of m_hWnd
    // against null cannot.
    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    // The window's system menu (a temporary object); null with bRevert,
    // which puts the standard menu back.
    CMenu* GetSystemMenu(BOOL bRevert) const;
    // WM_SETICON and WM_GETICON; the answer is the icon set before.
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    HICON GetIcon(BOOL bBigIcon) const;

    // Default handlers: each passes the message it came with to Default().
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    // These handlers are not virtual: a member of the same name in a derived class is called only
    // through an ON_WM_ entry in that class's map. As Default() resends the original message,
    // changed arguments have no effect on it; pass those to DefWindowProc.
    void OnDestroy();
    void OnNcDestroy();
    void OnPaint();
    // Non-zero says the background is done; zero leaves it marked for erasing.
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSize(UINT nType, int cx, int cy);
    void OnMove(int x, int y);
    void OnTimer(UINT_PTR nIDEvent);
    void OnClose();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    // TRUE ends the search for a cursor; otherwise the child or the class may still set one.
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    // The system does not delete the returned brush, so it must be kept by its owner while the
    // control uses it.
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor); // lets the control answer first
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);          // reflected to the control
    void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct); // reflected to the control
    // Negative, zero or positive as the first item sorts before, equal to or after the second.
    int OnCompareItem(int nIDCtl, LPCOMPAREITEMSTRUCT lpCompareItemStruct);   // reflected to the control
    void OnDeleteItem(int nIDCtl, LPDELETEITEMSTRUCT lpDeleteItemStruct);      // reflected to the control
    // nPos means something only with SB_THUMBPOSITION and SB_THUMBTRACK.
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);         // reflected to a scroll bar
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnShowWindow(BOOL bShow, UINT nStatus);
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    LRESULT OnNcHitTest(CPoint point);
    void OnNcPaint();
    void OnNcLButtonDown(UINT nHitTest, CPoint point);
    void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
    void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    BOOL OnDeviceChange(UINT nEventType, DWORD_PTR dwData);
    void OnHotKey(UINT nHotKeyId, UINT nKey1, UINT nKey2);
    void OnDropFiles(HDROP hDropInfo);
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    void OnCaptureChanged(CWnd* pWnd);
    // The system uses the low four bits of nID itself, so mask them before comparing: 0xF012 &
    // 0xFFF0 is 0xF010, SC_MOVE.
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    HCURSOR OnQueryDragIcon();

protected:
    WNDPROC m_pfnSuper; // the procedure a subclassed window had

    DECLARE_MESSAGE_MAP()

    friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
};

#ifndef FWS_ADDTOTITLE
// Sits in the low word of the style, which the system leaves to each window class.
#define FWS_ADDTOTITLE 0x00008000L
#endif

// Frame windows delete themselves when their window is destroyed.
class PLATAFX_API CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    // Stands for a place and size left to the system. Being a reference default of Create, it must
    // be initialized before a frame is made.
    static const CRect rectDefault;
    CFrameWnd();
    ~CFrameWnd() override;

    using CWnd::Create;

    // Takes a menu name and no control identifier, so it does not override the CWnd version; it
    // would hide that one but for the using declaration.
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
    // The title is the string resource nIDResource ("" when there is none).
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);

    // Commands go to this frame's map, then to the application.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Because the object is gone after this, frames must come from new, and a caller of
    // DestroyWindow must not touch the frame afterwards.
    void PostNcDestroy() override;
    // Changes nothing; the title stays as it was last set.
    void OnUpdateFrameTitle(BOOL) {}

    UINT m_nIDHelp;

protected:
    DECLARE_MESSAGE_MAP()
};

// Window message entries.
#define ON_WM_CREATE() \
    {WM_CREATE, 0, 0, 0, AFX_MSG_THUNK(c.lResult = p->OnCreate(reinterpret_cast<LPCREATESTRUCT>(c.lParam)))},
// Each entry ends in its own comma, so a map lists these macros without separators. In an entry p
// is the object and c the message, with its parameters and result.
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, AFX_MSG_THUNK(p->OnDestroy())},
#define ON_WM_NCDESTROY() {WM_NCDESTROY, 0, 0, 0, AFX_MSG_THUNK(p->OnNcDestroy())},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, AFX_MSG_THUNK(p->OnPaint())},
// The handler's answer becomes the message's result, which tells the system whether erasing is
// still due.
#define ON_WM_ERASEBKGND() \
    {WM_ERASEBKGND, 0, 0, 0, AFX_MSG_THUNK(c.lResult = p->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(c.wParam))))},
// Sizes are taken unsigned, 0 to 65535, while ON_WM_MOVE casts to short because positions can be
// negative: 0xFFFF is 65535 here and -1 there.
#define ON_WM_SIZE() \
    {WM_SIZE, 0, 0, 0, AFX_MSG_THUNK(p->OnSize((UINT)c.wParam, (int)LOWORD(c.lParam), (int)HIWORD(c.lParam)))},
#define ON_WM_MOVE() \
    {WM_MOVE, 0, 0, 0, AFX_MSG_THUNK(p->OnMove((short)LOWORD(c.lParam), (short)HIWORD(c.lParam)))},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, 0, AFX_MSG_THUNK(p->OnTimer(c.wParam))},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, AFX_MSG_THUNK(p->OnClose())},
// The explicit CPoint constructor for an LPARAM splits the coordinates with their signs.
#define AFX_MOUSE_ENTRY(msg, fn) {msg, 0, 0, 0, AFX_MSG_THUNK(p->fn((UINT)c.wParam, CPoint(c.lParam)))},
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
// Same unpacking, other meaning: wParam is the hit-test code and the point is in screen
// coordinates.
#define ON_WM_NCLBUTTONDOWN() AFX_MOUSE_ENTRY(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCLBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
// The low word of lParam is the hit-test code, the high word the mouse message that caused this
// one.
#define ON_WM_SETCURSOR()                                                                                   \
    {WM_SETCURSOR, 0, 0, 0,                                                                                 \
     AFX_MSG_THUNK(c.lResult = p->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)),          \
                                              LOWORD(c.lParam), HIWORD(c.lParam)))},
// The low word of lParam is the repeat count; the high word holds the scan code and the key state
// flags.
#define AFX_KEY_ENTRY(msg, fn) \
    {msg, 0, 0, 0, AFX_MSG_THUNK(p->fn((UINT)c.wParam, LOWORD(c.lParam), HIWORD(c.lParam)))},
#define ON_WM_KEYDOWN() AFX_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() AFX_KEY_ENTRY(WM_CHAR, OnChar)
// lParam is the control's AFX_CTLCOLOR.
#define ON_WM_CTLCOLOR()                                                                                    \
    {WM_CTLCOLOR, 0, 0, 0,                                                                                  \
     AFX_MSG_THUNK(AFX_CTLCOLOR* cc_ = reinterpret_cast<AFX_CTLCOLOR*>(c.lParam);                           \
                   c.lResult = reinterpret_cast<LRESULT>(p->OnCtlColor(                                     \
                       CDC::FromHandle(cc_->hDC), CWnd::FromHandle(cc_->hWnd), cc_->nCtlType)))},
// The handler returns nothing, so the entry itself answers TRUE, the sign that the message was
// processed.
#define ON_WM_DRAWITEM()                                                                                    \
    {WM_DRAWITEM, 0, 0, 0,                                                                                  \
     AFX_MSG_THUNK(c.lResult = TRUE;                                                                        \
                   p->OnDrawItem((int)c.wParam, reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam)))},
#define ON_WM_MEASUREITEM()                                                                                 \
    {WM_MEASUREITEM, 0, 0, 0,                                                                               \
     AFX_MSG_THUNK(c.lResult = TRUE;                                                                        \
                   p->OnMeasureItem((int)c.wParam, reinterpret_cast<LPMEASUREITEMSTRUCT>(c.lParam)))},
#define ON_WM_COMPAREITEM()                                                                                 \
    {WM_COMPAREITEM, 0, 0, 0,                                                                               \
     AFX_MSG_THUNK(c.lResult = p->OnCompareItem((int)c.wParam, reinterpret_cast<LPCOMPAREITEMSTRUCT>(c.lParam)))},
#define ON_WM_DELETEITEM()                                                                                  \
    {WM_DELETEITEM, 0, 0, 0,                                                                                \
     AFX_MSG_THUNK(c.lResult = TRUE;                                                                        \
                   p->OnDeleteItem((int)c.wParam, reinterpret_cast<LPDELETEITEMSTRUCT>(c.lParam)))},
// The position is widened through short, so a high word of 0xFFFF arrives as a UINT that casts
// back to int -1. Going through void* lets the cast compile where CScrollBar is only declared.
#define AFX_SCROLL_ENTRY(msg, fn)                                                                          \
    {msg, 0, 0, 0,                                                                                          \
     AFX_MSG_THUNK(p->fn(LOWORD(c.wParam), (UINT)(short)HIWORD(c.wParam),                                   \
                         static_cast<CScrollBar*>(static_cast<void*>(CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam))))))},
#define ON_WM_HSCROLL() AFX_SCROLL_ENTRY(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() AFX_SCROLL_ENTRY(WM_VSCROLL, OnVScroll)
#define ON_WM_SHOWWINDOW() {WM_SHOWWINDOW, 0, 0, 0, AFX_MSG_THUNK(p->OnShowWindow((BOOL)c.wParam, (UINT)c.lParam))},
// The low word tells how the window is activated or deactivated, the high word whether it is
// minimized.
#define ON_WM_ACTIVATE()                                                                                    \
    {WM_ACTIVATE, 0, 0, 0,                                                                                  \
     AFX_MSG_THUNK(p->OnActivate(LOWORD(c.wParam), CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)),      \
                                 (BOOL)HIWORD(c.wParam)))},
#define ON_WM_NCHITTEST() {WM_NCHITTEST, 0, 0, 0, AFX_MSG_THUNK(c.lResult = p->OnNcHitTest(CPoint(c.lParam)))},
#define ON_WM_NCPAINT() {WM_NCPAINT, 0, 0, 0, AFX_MSG_THUNK(p->OnNcPaint())},
// With wParam FALSE, lParam points at a single RECT, so the handler must test bCalcValidRects
// before using the rest of the structure.
#define ON_WM_NCCALCSIZE()                                                                                  \
    {WM_NCCALCSIZE, 0, 0, 0,                                                                                \
     AFX_MSG_THUNK(p->OnNcCalcSize((BOOL)c.wParam, reinterpret_cast<NCCALCSIZE_PARAMS*>(c.lParam)))},
#define ON_WM_DEVICECHANGE() \
    {WM_DEVICECHANGE, 0, 0, 0, AFX_MSG_THUNK(c.lResult = p->OnDeviceChange((UINT)c.wParam, (DWORD_PTR)c.lParam))},
// The low word of lParam carries the modifier keys, the high word the virtual key.
#define ON_WM_HOTKEY() \
    {WM_HOTKEY, 0, 0, 0, AFX_MSG_THUNK(p->OnHotKey((UINT)c.wParam, LOWORD(c.lParam), HIWORD(c.lParam)))},
#define ON_WM_DROPFILES() {WM_DROPFILES, 0, 0, 0, AFX_MSG_THUNK(p->OnDropFiles(reinterpret_cast<HDROP>(c.wParam)))},
#define ON_WM_SETFOCUS() \
    {WM_SETFOCUS, 0, 0, 0, AFX_MSG_THUNK(p->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))))},
// wParam is the window gaining the focus, where ON_WM_SETFOCUS has the one losing it.
#define ON_WM_KILLFOCUS() \
    {WM_KILLFOCUS, 0, 0, 0, AFX_MSG_THUNK(p->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))))},
#define ON_WM_WINDOWPOSCHANGED() \
    {WM_WINDOWPOSCHANGED, 0, 0, 0, AFX_MSG_THUNK(p->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(c.lParam)))},
// lParam is the window gaining the capture.
#define ON_WM_CAPTURECHANGED() \
    {WM_CAPTURECHANGED, 0, 0, 0, AFX_MSG_THUNK(p->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam))))},
#define ON_WM_SYSCOMMAND() {WM_SYSCOMMAND, 0, 0, 0, AFX_MSG_THUNK(p->OnSysCommand((UINT)c.wParam, c.lParam))},
#define ON_WM_QUERYDRAGICON() \
    {WM_QUERYDRAGICON, 0, 0, 0, AFX_MSG_THUNK(c.lResult = reinterpret_cast<LRESULT>(p->OnQueryDragIcon()))},
// The handler answers by changing the structure in place; there is no result to set.
#define ON_WM_GETMINMAXINFO() \
    {WM_GETMINMAXINFO, 0, 0, 0, AFX_MSG_THUNK(p->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(c.lParam)))},

// Reflected to the control: HBRUSH CtlColor(CDC*, UINT); a null brush leaves
// the message to the parent.
#define ON_WM_CTLCOLOR_REFLECT()                                                                            \
    {WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0,                                                                \
     AFX_MSG_THUNK(AFX_CTLCOLOR* cc_ = reinterpret_cast<AFX_CTLCOLOR*>(c.lParam);                           \
                   c.lResult = reinterpret_cast<LRESULT>(p->CtlColor(CDC::FromHandle(cc_->hDC), cc_->nCtlType)); \
                   c.bHandled = c.lResult != 0)},
// The control handles its own item here, so no identifier is passed, unlike in ON_WM_DRAWITEM.
#define ON_WM_DRAWITEM_REFLECT()                                                                            \
    {WM_REFLECT_BASE + WM_DRAWITEM, 0, 0, 0,                                                                \
     AFX_MSG_THUNK(c.lResult = TRUE; p->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam)))},
#define ON_WM_MEASUREITEM_REFLECT()                                                                         \
    {WM_REFLECT_BASE + WM_MEASUREITEM, 0, 0, 0,                                                             \
     AFX_MSG_THUNK(c.lResult = TRUE; p->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(c.lParam)))},
// No scroll bar pointer is passed, since the object called is the scroll bar; the position keeps
// its sign as in AFX_SCROLL_ENTRY.
#define ON_WM_HSCROLL_REFLECT() \
    {WM_REFLECT_BASE + WM_HSCROLL, 0, 0, 0, AFX_MSG_THUNK(p->HScroll(LOWORD(c.wParam), (UINT)(short)HIWORD(c.wParam)))},
#define ON_WM_VSCROLL_REFLECT() \
    {WM_REFLECT_BASE + WM_VSCROLL, 0, 0, 0, AFX_MSG_THUNK(p->VScroll(LOWORD(c.wParam), (UINT)(short)HIWORD(c.wParam)))},
