// Dialogs from templates, the dialog manager's keyboard interface, and
// message boxes.
#pragma once

#include "plat/user/export.h"
#include "plat/user/message.h"
#include "plat/user/types.h"
#include "plat/user/window.h"

// Dialog styles
#define DS_ABSALIGN 0x0001L
#define DS_SYSMODAL 0x0002L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_LOCALEDIT 0x0020L
#define DS_SETFONT 0x0040L
#define DS_MODALFRAME 0x0080L
#define DS_NOIDLEMSG 0x0100L
#define DS_SETFOREGROUND 0x0200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// Dialog messages
#define WM_NEXTDLGCTL 0x0028
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
#define DC_HASDEFID 0x534B

// WM_GETDLGCODE answers
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Dialog window words (cbWndExtra of a dialog class)
#define DWLP_DLGPROC 8
#define DWLP_USER 16
#define DLGWINDOWEXTRA 30

// Command ids
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11

// MessageBox
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_CANCELTRYCONTINUE 0x00000006L
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFBUTTON4 0x00000300L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_HELP 0x00004000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L
#define MB_RIGHT 0x00080000L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L
#define MB_DEFMASK 0x00000F00L

// Button messages and states the dialog manager uses
#ifndef BM_GETCHECK
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#endif
#ifndef BST_UNCHECKED
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#endif
#ifndef BS_PUSHBUTTON
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#endif
#ifndef BN_CLICKED
#define BN_CLICKED 0
#endif
#ifndef EM_SETSEL
#define EM_SETSEL 0x00B1
#endif

typedef INT_PTR (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);

#pragma pack(push, 2)
// The header of a classic template; an extended template (DLGTEMPLATEEX,
// which starts with the version 1 and the signature 0xFFFF) is passed
// through the same pointer type.
struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
};
struct DLGITEMTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
};
#pragma pack(pop)
static_assert(sizeof(DLGTEMPLATE) == 18, "DLGTEMPLATE");
static_assert(sizeof(DLGITEMTEMPLATE) == 18, "DLGITEMTEMPLATE");
typedef DLGTEMPLATE DLGTEMPLATEA;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEA;
typedef LPCDLGTEMPLATEA LPCDLGTEMPLATE;
typedef DLGTEMPLATE* LPDLGTEMPLATEA;
typedef LPDLGTEMPLATEA LPDLGTEMPLATE;

// The dialog class is "#32770"; its procedure is DefDlgProc.

// Test hooks. The message box hook sees each MessageBox call before any
// window is made; a nonzero answer is what MessageBox answers, 0 shows the
// box. The modal dialog hook is called with each modal dialog (message
// boxes too) once WM_INITDIALOG is done and the dialog is shown: it may
// read and set its controls, post it input or call EndDialog, which then
// ends the dialog before its loop runs. Each setter answers the previous
// hook; null removes it. Hooks are for the whole program.
typedef int (*PLATMESSAGEBOXHOOK)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
typedef void (*PLATDIALOGHOOK)(HWND dialog);

extern "C" {

// Templates are DLGTEMPLATEEX or DLGTEMPLATE with UTF-16 text. A control
// that cannot be made fails the dialog unless DS_NOFAILCREATE is set.
PLATUSER_API HWND CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND owner, DLGPROC proc,
                                             LPARAM initParam);
// The template is the RT_DIALOG resource `name` of `instance`.
PLATUSER_API HWND CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM initParam);
// Modal: the owner's top-level window is disabled while the dialog runs;
// the answer is EndDialog's result, -1 when the dialog cannot be made, the
// dialog was destroyed without EndDialog, or WM_QUIT came (it is posted
// again for the enclosing loop).
PLATUSER_API INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND owner, DLGPROC proc,
                                             LPARAM initParam);
PLATUSER_API INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM initParam);
// Ends a modal dialog with `result` once control returns to its loop; a
// modeless dialog is hidden (DestroyWindow destroys it).
PLATUSER_API BOOL EndDialog(HWND dialog, INT_PTR result);
PLATUSER_API LRESULT DefDlgProcA(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// Tab and Shift+Tab move through WS_TABSTOP controls, arrows through the
// group, Enter presses the default button (IDOK without one), Esc IDCANCEL.
// Everything else of the dialog is translated and dispatched. FALSE for a
// message of another window.
PLATUSER_API BOOL IsDialogMessageA(HWND dialog, LPMSG msg);
PLATUSER_API HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
PLATUSER_API HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// Dialog units to pixels with the dialog's font: x * averageWidth / 4,
// y * height / 8.
PLATUSER_API BOOL MapDialogRect(HWND dialog, LPRECT rect);
// The base units of the system font: width in the low word, height in the high.
PLATUSER_API LONG GetDialogBaseUnits();

PLATUSER_API BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// Leading and trailing blanks are skipped; anything else that is not a
// number in range answers 0 with *translated FALSE.
PLATUSER_API UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
PLATUSER_API BOOL CheckDlgButton(HWND dialog, int id, UINT check);
PLATUSER_API UINT IsDlgButtonChecked(HWND dialog, int id);
PLATUSER_API BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
PLATUSER_API LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);

// A modal dialog of its own with the buttons of `type`; a null caption is
// "Error". Esc answers IDCANCEL when there is a Cancel button, IDOK for
// MB_OK, and does nothing otherwise.
PLATUSER_API int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

PLATUSER_API PLATMESSAGEBOXHOOK PlatSetMessageBoxHook(PLATMESSAGEBOXHOOK hook);
PLATUSER_API PLATDIALOGHOOK PlatSetDialogHook(PLATDIALOGHOOK hook);

// For dialogs that make their controls in WM_INITDIALOG. A modal dialog
// with no controls, cx by cy dialog units, centred, with a caption, a
// system menu and the dialog font at 8 points; answered as
// DialogBoxIndirectParam answers.
PLATUSER_API INT_PTR PlatEmptyDialogBox(HWND owner, short cx, short cy, DLGPROC proc, LPARAM initParam);
// A visible child control of `dialog`, placed in dialog units, with the
// dialog's font; null when it cannot be made.
PLATUSER_API HWND PlatCreateDialogControl(HWND dialog, LPCSTR className, LPCSTR text, DWORD style, int id, int x,
                                          int y, int cx, int cy);
}

#define CreateDialogIndirectParam CreateDialogIndirectParamA
#define CreateDialogParam CreateDialogParamA
#define CreateDialogA(i, n, o, p) CreateDialogParamA(i, n, o, p, 0)
#define CreateDialog CreateDialogA
#define CreateDialogIndirectA(i, t, o, p) CreateDialogIndirectParamA(i, t, o, p, 0)
#define CreateDialogIndirect CreateDialogIndirectA
#define DialogBoxIndirectParam DialogBoxIndirectParamA
#define DialogBoxParam DialogBoxParamA
#define DialogBoxA(i, n, o, p) DialogBoxParamA(i, n, o, p, 0)
#define DialogBox DialogBoxA
#define DialogBoxIndirectA(i, t, o, p) DialogBoxIndirectParamA(i, t, o, p, 0)
#define DialogBoxIndirect DialogBoxIndirectA
#define DefDlgProc DefDlgProcA
#define IsDialogMessage IsDialogMessageA
#define SendDlgItemMessage SendDlgItemMessageA
#define MessageBox MessageBoxA
