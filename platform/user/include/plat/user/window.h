// Window classes, windows, the window tree and its geometry.
#pragma once

#include "plat/user/export.h"
#include "plat/user/types.h"
// Region results (ERROR, NULLREGION...) and the region calls.
#include "plat/gdi/region.h"

// Class styles
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

// Window styles
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// Two bits, WS_BORDER | WS_DLGFRAME (0x00800000 + 0x00400000). A test has to compare the masked
// style with the whole value, as DefWindowProcA does for WM_SETTEXT; a plain nonzero test would
// also be true for a window with WS_BORDER alone.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
// This bit and the next are used twice: 0x00020000 is also WS_MINIMIZEBOX and 0x00010000 is also
// WS_MAXIMIZEBOX. The style value alone doesn't tell which is meant: on controls in a dialog it is
// the group and tab stop, on framed windows the caption buttons.
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_TILED WS_OVERLAPPED
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

// Extended window styles
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_MDICHILD 0x00000040L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTEXTHELP 0x00000400L
#define WS_EX_RIGHT 0x00001000L
#define WS_EX_LEFT 0x00000000L
#define WS_EX_RTLREADING 0x00002000L
#define WS_EX_LEFTSCROLLBAR 0x00004000L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_LAYERED 0x00080000L
#define WS_EX_NOACTIVATE 0x08000000L
#define WS_EX_OVERLAPPEDWINDOW (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE)
#define WS_EX_PALETTEWINDOW (WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST)

// The smallest int. The hex literal doesn't fit a signed int and so has an unsigned type; without
// the cast, comparing it with an int coordinate would mix signedness.
#define CW_USEDEFAULT ((int)0x80000000)

#define HWND_DESKTOP ((HWND)0)
// The same null value as HWND_DESKTOP; the call decides the meaning. As insertAfter in
// SetWindowPos it is the top of the Z order, as a window in MapWindowPoints it is the screen.
#define HWND_TOP ((HWND)0)
// This and the three values below are small numbers cast to handles, not windows. Code that takes
// an insertAfter or parent argument has to compare with them before it looks the handle up.
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
#define HWND_MESSAGE ((HWND)-3)

// ShowWindow takes the kernel's SW_ codes.

// SetWindowPos
#define SWP_NOSIZE 0x0001
// The SWP_NO flags switch a part off, so flags of 0 ask for move, size, restack and activation at
// once. The default WM_WINDOWPOSCHANGED handling reads SWP_NOMOVE and SWP_NOSIZE the same way to
// decide on WM_MOVE and WM_SIZE.
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define SWP_NOSENDCHANGING 0x0400
#define SWP_DEFERERASE 0x2000
#define SWP_ASYNCWINDOWPOS 0x4000

// Get/SetWindowLongPtr
#define GWL_WNDPROC (-4)
// Indexes of the window's own fields are negative, which leaves 0 and up as byte offsets into the
// extra bytes the class asked for. The standard controls keep their state pointer at offset 0.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWL_ID (-12)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWLP_USERDATA (-21)
// Not negative because it is an offset into a dialog's extra bytes. In a standard control the same
// offset holds the control's state pointer, so writing a message result there would destroy it.
#define DWLP_MSGRESULT 0

// Get/SetClassLongPtr
#define GCLP_MENUNAME (-8)
#define GCLP_HBRBACKGROUND (-10)
// Class and window indexes overlap: -12 is the cursor here and the identifier in GWLP_ID. Both are
// plain ints, so the compiler doesn't notice one passed to the other's call.
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_HMODULE (-16)
#define GCL_CBWNDEXTRA (-18)
#define GCL_CBCLSEXTRA (-20)
#define GCLP_WNDPROC (-24)
#define GCL_STYLE (-26)
#define GCW_ATOM (-32)
#define GCLP_HICONSM (-34)

// GetWindow
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GW_ENABLEDPOPUP 6

// GetAncestor
#define GA_PARENT 1
// Follows parents up to the top-level window, where GA_ROOTOWNER goes on through owners.
// DefWindowProcA uses it to bring Alt+F4 and Alt+Space from a child to the window that has the
// system menu.
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// ChildWindowFromPointEx
#define CWP_ALL 0x0000
#define CWP_SKIPINVISIBLE 0x0001
#define CWP_SKIPDISABLED 0x0002
#define CWP_SKIPTRANSPARENT 0x0004

// RedrawWindow
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800


extern "C" {

// Classes. Names compare ASCII case-insensitively; a class registered by
// name answers its atom, 0 when the name is taken (ERROR_CLASS_ALREADY_EXISTS).
PLATUSER_API ATOM RegisterClassA(const WNDCLASSA* wc);
PLATUSER_API ATOM RegisterClassExA(const WNDCLASSEXA* wc);
PLATUSER_API BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
PLATUSER_API BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, LPWNDCLASSA wc);
// Also serves as the test for an existing class: the control registration calls it with a null
// instance, after setting cbSize, and registers the class when the answer is FALSE.
PLATUSER_API BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR className, LPWNDCLASSEXA wc);
PLATUSER_API int GetClassNameA(HWND hwnd, LPSTR name, int maxCount);
PLATUSER_API ULONG_PTR GetClassLongPtrA(HWND hwnd, int index);
PLATUSER_API ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value);

// Windows
PLATUSER_API HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                                  int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                  LPVOID param);
// Safe inside the window's own handler: the window stays valid for the
// handler's remaining code, and every later call with the handle fails.
PLATUSER_API BOOL DestroyWindow(HWND hwnd);
PLATUSER_API BOOL IsWindow(HWND hwnd);
PLATUSER_API BOOL IsChild(HWND parent, HWND hwnd);
PLATUSER_API BOOL IsWindowVisible(HWND hwnd);
PLATUSER_API BOOL IsWindowEnabled(HWND hwnd);
PLATUSER_API BOOL IsIconic(HWND hwnd);
PLATUSER_API BOOL IsZoomed(HWND hwnd);
PLATUSER_API BOOL EnableWindow(HWND hwnd, BOOL enable);
PLATUSER_API BOOL ShowWindow(HWND hwnd, int cmdShow);
PLATUSER_API BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
PLATUSER_API BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
PLATUSER_API BOOL BringWindowToTop(HWND hwnd);
PLATUSER_API BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
PLATUSER_API BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);

PLATUSER_API HWND GetDesktopWindow();
PLATUSER_API HWND GetParent(HWND hwnd);
PLATUSER_API HWND SetParent(HWND hwnd, HWND newParent);
PLATUSER_API HWND GetAncestor(HWND hwnd, UINT flags);
PLATUSER_API HWND GetWindow(HWND hwnd, UINT cmd);
PLATUSER_API HWND GetTopWindow(HWND hwnd);
PLATUSER_API HWND GetNextWindow(HWND hwnd, UINT cmd);
PLATUSER_API HWND GetDlgItem(HWND dialog, int id);
PLATUSER_API int GetDlgCtrlID(HWND hwnd);
PLATUSER_API BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);
PLATUSER_API BOOL EnumWindows(WNDENUMPROC proc, LPARAM param);
PLATUSER_API BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM param);
PLATUSER_API HWND FindWindowA(LPCSTR className, LPCSTR windowName);
PLATUSER_API HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName);
PLATUSER_API DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);

// Geometry. Window rectangles are in screen coordinates; client rectangles
// start at (0, 0).
PLATUSER_API BOOL GetWindowRect(HWND hwnd, LPRECT rect);
PLATUSER_API BOOL GetClientRect(HWND hwnd, LPRECT rect);
PLATUSER_API BOOL ClientToScreen(HWND hwnd, LPPOINT point);
PLATUSER_API BOOL ScreenToClient(HWND hwnd, LPPOINT point);
PLATUSER_API int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
PLATUSER_API HWND WindowFromPoint(POINT point);
PLATUSER_API HWND ChildWindowFromPoint(HWND parent, POINT point);
PLATUSER_API HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags);
// Works from styles alone, without a window, so the frame can be added to a wanted client size
// before CreateWindowExA. It goes the opposite way to WM_NCCALCSIZE, which takes the frame off a
// window rectangle.
PLATUSER_API BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
PLATUSER_API BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
// Takes ownership of the region (null: no region). Answers 0 for no window.
PLATUSER_API int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw);
// Copies the window's region into `region`; ERROR when it has none.
PLATUSER_API int GetWindowRgn(HWND hwnd, HRGN region);

// Text and the window's words
PLATUSER_API BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
// maxCount includes the terminating zero: a text of length 2 needs 3. WindowText therefore
// allocates and passes the length plus one.
PLATUSER_API int GetWindowTextA(HWND hwnd, LPSTR text, int maxCount);
PLATUSER_API int GetWindowTextLengthA(HWND hwnd);
PLATUSER_API LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
PLATUSER_API LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
PLATUSER_API LONG GetWindowLongA(HWND hwnd, int index);
// Pointers and handles go through SetWindowLongPtrA; a LONG can be too narrow for them on a 64-bit
// target, and the upper half would be lost.
PLATUSER_API LONG SetWindowLongA(HWND hwnd, int index, LONG value);
PLATUSER_API BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data);
PLATUSER_API HANDLE GetPropA(HWND hwnd, LPCSTR name);
PLATUSER_API HANDLE RemovePropA(HWND hwnd, LPCSTR name);
PLATUSER_API BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
PLATUSER_API UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int maxCount);

// Painting bookkeeping: the update region of each window, in client
// coordinates. The graphics library makes the DCs.
PLATUSER_API BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
PLATUSER_API BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
PLATUSER_API BOOL ValidateRect(HWND hwnd, const RECT* rect);
PLATUSER_API BOOL ValidateRgn(HWND hwnd, HRGN region);
PLATUSER_API BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
PLATUSER_API int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase);
PLATUSER_API BOOL UpdateWindow(HWND hwnd);
PLATUSER_API BOOL RedrawWindow(HWND hwnd, const RECT* update, HRGN region, UINT flags);
// Counted: each call with a window adds one lock on that window and a call
// with null removes one; one window is locked at a time (another answers
// FALSE). The window is repainted when the last lock goes.
PLATUSER_API BOOL LockWindowUpdate(HWND hwnd);
PLATUSER_API BOOL ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                                 LPRECT updateRect, UINT flags);
}

// These are plain text replacements in every file that includes this header, so a method or
// variable called GetClassName or GetProp is renamed too. Its declaration and its callers must
// both see the macro, or they end up with different names.
#define RegisterClass RegisterClassA
#define RegisterClassEx RegisterClassExA
#define UnregisterClass UnregisterClassA
#define GetClassInfo GetClassInfoA
#define GetClassInfoEx GetClassInfoExA
#define GetClassName GetClassNameA
#define GetClassLongPtr GetClassLongPtrA
#define SetClassLongPtr SetClassLongPtrA
#define CreateWindowEx CreateWindowExA
// Fills in 0 for the extended style. Being a function-like macro, it needs exactly eleven
// arguments, and its name without parentheses is not replaced, so it can't be used to take a
// function's address.
#define CreateWindowA(c, n, s, x, y, w, h, p, m, i, a) CreateWindowExA(0, c, n, s, x, y, w, h, p, m, i, a)
#define CreateWindow CreateWindowA
#define FindWindow FindWindowA
#define FindWindowEx FindWindowExA
#define SetWindowText SetWindowTextA
#define GetWindowText GetWindowTextA
#define GetWindowTextLength GetWindowTextLengthA
#define GetWindowLongPtr GetWindowLongPtrA
#define SetWindowLongPtr SetWindowLongPtrA
#define GetWindowLong GetWindowLongA
#define SetWindowLong SetWindowLongA
#define SetProp SetPropA
#define GetProp GetPropA
#define RemoveProp RemovePropA
#define SetDlgItemText SetDlgItemTextA
#define GetDlgItemText GetDlgItemTextA
