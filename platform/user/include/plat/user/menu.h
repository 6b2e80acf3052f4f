// Menus: building and querying menus and their items, menus from resource
// templates, and popup menus tracked by TrackPopupMenu.
//
// A menu handle is a number looked up in a table, never a pointer: a
// destroyed or made-up handle is refused (ERROR_INVALID_MENU_HANDLE).
// Handles are above 0xFFFF, so a popup item's id (its submenu's handle, as
// AppendMenu gives it) never equals a 16-bit command id. MF_BYCOMMAND finds
// the first item with the id, depth first: a submenu's items come before
// the items after it.
//
// Item text is UTF-8: "&x" underlines x and makes it the item's mnemonic
// ("&&" is a plain '&'); text after a '\t' is the accelerator, shown
// right-aligned.
//
// TrackPopupMenu shows the menu as a topmost window of class "#32768"
// (each open submenu as another), and runs its own message loop until an
// item is chosen or the menu is cancelled. The mouse is captured while it
// runs; keys are taken from the queue whatever window they are for. The
// owner gets, unless TPM_NONOTIFY: WM_ENTERMENULOOP, WM_INITMENUPOPUP for
// the menu and each submenu before it opens, WM_MENUSELECT as the
// highlight moves (and wParam 0xFFFF0000 with a null menu as the menu
// closes), WM_ENTERIDLE (MSGF_MENU, the menu window) each time the loop
// finds the queue empty, WM_EXITMENULOOP, and the chosen command as a
// posted WM_COMMAND unless TPM_RETURNCMD.
#pragma once

#include "plat/user/export.h"
#include "plat/user/types.h"

#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_USECHECKBITMAPS 0x00000200L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_UNHILITE 0x00000000L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L
#define MF_SYSMENU 0x00002000L
#define MF_HELP 0x00004000L
#define MF_RIGHTJUSTIFY 0x00004000L
#define MF_MOUSESELECT 0x00008000L
#define MF_END 0x00000080L

#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x00000200L
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RIGHTORDER 0x00002000L
#define MFT_RIGHTJUSTIFY MF_RIGHTJUSTIFY

#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_UNHILITE MF_UNHILITE
#define MFS_DEFAULT MF_DEFAULT

#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_CHECKMARKS 0x00000008
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020
#define MIIM_STRING 0x00000040
#define MIIM_BITMAP 0x00000080
#define MIIM_FTYPE 0x00000100

#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_HORIZONTAL 0x0000L
#define TPM_VERTICAL 0x0040L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L
#define TPM_RECURSE 0x0001L
#define TPM_HORPOSANIMATION 0x0400L
#define TPM_HORNEGANIMATION 0x0800L
#define TPM_VERPOSANIMATION 0x1000L
#define TPM_VERNEGANIMATION 0x2000L
#define TPM_NOANIMATION 0x4000L

#ifndef MSGF_MENU
#define MSGF_DIALOGBOX 0
#define MSGF_MENU 2
#endif
#ifndef WM_ENTERIDLE
#define WM_ENTERIDLE 0x0121
#endif
#ifndef WM_UNINITMENUPOPUP
#define WM_UNINITMENUPOPUP 0x0125
#endif
#ifndef WM_MENUCHAR
#define WM_MENUCHAR 0x0120
#endif
#ifndef ERROR_INVALID_MENU_HANDLE
#define ERROR_INVALID_MENU_HANDLE 1401L
#endif
#ifndef ERROR_MENU_ITEM_NOT_FOUND
#define ERROR_MENU_ITEM_NOT_FOUND 1456L
#endif
#ifndef ERROR_POPUP_ALREADY_ACTIVE
#define ERROR_POPUP_ALREADY_ACTIVE 1446L
#endif

struct MENUITEMINFOA {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPSTR dwTypeData;
    UINT cch;
    HBITMAP hbmpItem;
};
typedef MENUITEMINFOA MENUITEMINFO;
typedef MENUITEMINFOA* LPMENUITEMINFOA;
typedef LPMENUITEMINFOA LPMENUITEMINFO;
typedef const MENUITEMINFOA* LPCMENUITEMINFOA;
typedef LPCMENUITEMINFOA LPCMENUITEMINFO;

struct TPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
};
typedef TPMPARAMS* LPTPMPARAMS;

// A menu template (RT_MENU): a header of version 0 and offset 0, then
// items of WORD flags, WORD id (not for popups) and UTF-16 text; MF_END
// marks each level's last item.
typedef void MENUTEMPLATEA;
typedef const MENUTEMPLATEA* LPCMENUTEMPLATEA;
typedef LPCMENUTEMPLATEA LPCMENUTEMPLATE;

// Test hook: called with each menu TrackPopupMenu is about to show, after
// WM_INITMENUPOPUP, with the position asked for (screen coordinates). An
// answer of 0 or more ends the menu at once as if that command (0: none)
// were chosen; PLAT_POPUPMENU_SHOW shows and tracks it as usual.
#define PLAT_POPUPMENU_SHOW (-1)
typedef int (*PLATPOPUPMENUHOOK)(HMENU menu, UINT flags, int x, int y, HWND owner);

extern "C" {

PLATUSER_API HMENU CreateMenu();
PLATUSER_API HMENU CreatePopupMenu();
// Destroys the menu and every submenu it holds.
PLATUSER_API BOOL DestroyMenu(HMENU menu);
PLATUSER_API BOOL IsMenu(HMENU menu);

// With MF_POPUP, newItem is the submenu's handle; MF_SEPARATOR makes a
// separator. InsertMenu inserts before `position` (by position, or the item
// with that id); a position past the end (such as -1) appends.
PLATUSER_API BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR newItem, LPCSTR text);
PLATUSER_API BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text);
// Replaces the item; a submenu it held and no longer holds is destroyed.
PLATUSER_API BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text);
// RemoveMenu keeps a submenu of the item alive; DeleteMenu destroys it.
PLATUSER_API BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
PLATUSER_API BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);

PLATUSER_API BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info);
PLATUSER_API BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOA info);
PLATUSER_API BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info);

// The previous state (MF_CHECKED or MF_UNCHECKED; MF_ENABLED, MF_GRAYED or
// MF_DISABLED), or (DWORD)-1 when there is no such item.
PLATUSER_API DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
// Answers the previous state as CheckMenuItem does.
PLATUSER_API BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
// Checks `check` as a radio item and unchecks the others from `first` to
// `last` (positions, or ids found in one menu).
PLATUSER_API BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
// The MF_ flags of the item; for a popup item the number of its items in
// the high byte. (UINT)-1 when there is no such item.
PLATUSER_API UINT GetMenuState(HMENU menu, UINT item, UINT flags);
PLATUSER_API int GetMenuItemCount(HMENU menu);
// The id of the item at the position; (UINT)-1 for a popup item or none.
PLATUSER_API UINT GetMenuItemID(HMENU menu, int position);
// With a null buffer, the text's length in bytes; else at most max - 1
// bytes of it (never half a character) and a terminator, answering the
// bytes copied. 0 when there is no such item.
PLATUSER_API int GetMenuStringA(HMENU menu, UINT item, LPSTR text, int max, UINT flags);
PLATUSER_API HMENU GetSubMenu(HMENU menu, int position);
// One default item per menu (shown bold); item (UINT)-1 clears it.
PLATUSER_API BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
PLATUSER_API UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags);

// The RT_MENU resource `name` of `instance` (null: the program).
// The window's system menu: its own copy of the standard one (Restore,
// Move, Size, Minimize, Maximize, Close; a window without a sizing frame
// and without minimize and maximize boxes has only Move and Close), made on
// the first call; the window may change it, and it is destroyed with the
// window. With `revert` the copy is destroyed and the answer is null, so
// the next call makes a fresh one. It opens from the caption icon
// (SC_MOUSEMENU) and from Alt+Space (SC_KEYMENU), with the items greyed
// that the window's state rules out; the chosen item is posted to the
// window as WM_SYSCOMMAND. Move and Size are always grey: there is no
// keyboard move or size.
PLATUSER_API HMENU GetSystemMenu(HWND hwnd, BOOL revert);

PLATUSER_API HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);
PLATUSER_API HMENU LoadMenuIndirectA(LPCMENUTEMPLATEA tmpl);

// Shows the popup menu at (x, y) in screen coordinates, aligned as the
// TPM_ flags say and kept on the screen, and tracks it. Without
// TPM_RETURNCMD: TRUE once the menu closed (chosen or not), FALSE when it
// could not be shown. With TPM_RETURNCMD: the command chosen, 0 for none.
// The left button chooses (with TPM_RIGHTBUTTON the right one too); a
// press outside the menu cancels it; Up, Down, Left, Right, Enter, Esc and
// mnemonics work as on Windows. One menu at a time per thread.
PLATUSER_API BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                                 const RECT* rect);
// As TrackPopupMenu; the exclusion rectangle of `params` is not used.
PLATUSER_API BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params);
// Closes the menu this thread is tracking, as Esc on the top level does.
PLATUSER_API BOOL EndMenu();
// The screen rectangle of an item (by position) of a menu this thread is
// showing; FALSE when the menu is not open. `hwnd` is not needed for popup
// menus and may be null.
PLATUSER_API BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, LPRECT rect);

PLATUSER_API PLATPOPUPMENUHOOK PlatSetPopupMenuHook(PLATPOPUPMENUHOOK hook);
}

#define AppendMenu AppendMenuA
#define InsertMenu InsertMenuA
#define ModifyMenu ModifyMenuA
#define InsertMenuItem InsertMenuItemA
#define GetMenuItemInfo GetMenuItemInfoA
#define SetMenuItemInfo SetMenuItemInfoA
#define GetMenuString GetMenuStringA
#define LoadMenu LoadMenuA
#define LoadMenuIndirect LoadMenuIndirectA
