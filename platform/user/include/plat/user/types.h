// Types of the windowing area. Window, module and icon handles and the
// geometry are the kernel's; the graphics handles and PAINTSTRUCT are the
// graphics library's.
#pragma once

#include "plat/gdi/types.h"
#include "plat/kernel/types.h"

DECLARE_HANDLE(HMENU);
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef WORD ATOM;
typedef DWORD_PTR* PDWORD_PTR;

// Only the low 16 bits of i survive, so 0x12345 becomes the pointer value 0x2345. The result
// carries a number in a string parameter and must not be read as text.
#define MAKEINTATOM(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))

// The DWORD cast stops a set top bit from being sign-extended into the upper half of the 64-bit
// result: l = 5, h = -1 gives 0x00000000FFFF0005.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// The SHORT cast restores the sign, since coordinates can be negative: a low word of 0xFFF6 reads
// as -10, where LOWORD alone would give 65526.
#define GET_X_LPARAM(lp) ((int)(SHORT)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(SHORT)HIWORD(lp))

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
typedef BOOL (*WNDENUMPROC)(HWND, LPARAM);

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;
typedef MSG* PMSG;

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
typedef WNDCLASSA WNDCLASS;
typedef WNDCLASSA* LPWNDCLASSA;
typedef LPWNDCLASSA LPWNDCLASS;

// Not WNDCLASSA with fields appended: cbSize comes first and moves style from offset 0 to 4, so a
// pointer to one must not be cast to the other.
struct WNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};
typedef WNDCLASSEXA WNDCLASSEX;
typedef WNDCLASSEXA* LPWNDCLASSEXA;
typedef LPWNDCLASSEXA LPWNDCLASSEX;

struct CREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    // From here height precedes width and y precedes x, which matters to positional initialisers.
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
typedef CREATESTRUCTA CREATESTRUCT;
typedef CREATESTRUCTA* LPCREATESTRUCTA;
typedef LPCREATESTRUCTA LPCREATESTRUCT;

struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};
typedef WINDOWPOS* LPWINDOWPOS;
typedef WINDOWPOS* PWINDOWPOS;

struct NCCALCSIZE_PARAMS {
    RECT rgrc[3];
    PWINDOWPOS lppos;
};
typedef NCCALCSIZE_PARAMS* LPNCCALCSIZE_PARAMS;

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};
typedef MINMAXINFO* LPMINMAXINFO;

struct WINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};
typedef WINDOWPLACEMENT* LPWINDOWPLACEMENT;

// Member order and widths are fixed by these sizes, tail padding included: MSG's fields end at
// byte 44 and its 8-byte alignment rounds that up to 48.
static_assert(sizeof(MSG) == 48, "MSG on 64-bit");
static_assert(sizeof(WNDCLASSA) == 72, "WNDCLASSA on 64-bit");
static_assert(sizeof(WNDCLASSEXA) == 80, "WNDCLASSEXA on 64-bit");
static_assert(sizeof(CREATESTRUCTA) == 80, "CREATESTRUCTA on 64-bit");
static_assert(sizeof(WINDOWPOS) == 40, "WINDOWPOS on 64-bit");
static_assert(sizeof(NCCALCSIZE_PARAMS) == 56, "NCCALCSIZE_PARAMS on 64-bit");
static_assert(sizeof(WINDOWPLACEMENT) == 44, "WINDOWPLACEMENT");
