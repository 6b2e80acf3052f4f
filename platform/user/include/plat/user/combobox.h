// The combo box control: styles, messages, notices and answers.
//
// The class "ComboBox" is registered as the library loads. A drop-down
// combo (CBS_DROPDOWN) and a simple one (CBS_SIMPLE) carry a child "Edit"
// (id PLAT_COMBO_EDIT_ID) for the text; a drop-down list (CBS_DROPDOWNLIST)
// has none, so CB_GETEDITSEL, CB_SETEDITSEL and CB_LIMITTEXT answer CB_ERR
// there. The open list is a topmost popup of class "ComboLBox" that never
// takes the activation and holds the mouse capture while it is open; the
// focus stays with the combo (or its field).
//
// Notes on behaviour:
// - The height given at creation (or by a later size change) is the open
//   list's; the closed combo is as tall as its field (CB_GETITEMHEIGHT -1,
//   plus 6). The list shows as many whole rows as that height holds, fewer
//   when there are fewer items, with a scroll bar when there are more.
// - Notices, in order: keys in the closed field (Up, Down, Left and Right
//   without a text field, Home, End, Page Up/Down, a typed first letter):
//   CBN_SELENDOK, CBN_SELCHANGE. F4 or Alt+Up/Down opens: CBN_DROPDOWN;
//   keys in the open list: CBN_SELCHANGE for each step; Enter, F4 or
//   Alt+Up/Down: CBN_SELENDOK, CBN_CLOSEUP. A mouse choice:
//   CBN_SELENDOK, CBN_CLOSEUP, then CBN_SELCHANGE if the item changed.
//   Esc, a click outside the list, losing the focus, CB_SHOWDROPDOWN FALSE:
//   CBN_SELENDCANCEL, CBN_CLOSEUP. A simple combo sends CBN_SELENDOK before
//   each CBN_SELCHANGE. Changes made by messages send nothing.
// - CBN_SETFOCUS and CBN_KILLFOCUS come once as the focus enters or leaves
//   the combo and its field together. Typing in the field sends
//   CBN_EDITUPDATE then CBN_EDITCHANGE and clears the selection.
// - While the list is open, WM_GETDLGCODE of the combo and of its field
//   adds DLGC_WANTMESSAGE for Enter and Esc, so they close the list and
//   not the dialog.
// - Owner-drawn items (CBS_OWNERDRAWVARIABLE is drawn as fixed): the parent
//   measures the field as item -1 and then the list's items once; the
//   closed field of a drop-down list is drawn with ODS_COMBOBOXEDIT, item
//   -1 when nothing is selected; hwndItem is the combo. Without
//   CBS_HASSTRINGS the string argument is the item's data; sorting and
//   searching then ask the parent (WM_COMPAREITEM, the new item as item -1)
//   when CBS_SORT is set and compare the data otherwise. WM_DELETEITEM goes
//   to the parent for each removed owner-drawn item or item with data.
// - Colours: WM_CTLCOLOREDIT for the field (WM_CTLCOLORSTATIC when
//   disabled), WM_CTLCOLORLISTBOX for the list, asked of the parent.
#pragma once

#include "plat/user/controls.h"

#define WC_COMBOBOXA "ComboBox"

// Styles.
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_OWNERDRAWVARIABLE 0x0020L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_OEMCONVERT 0x0080L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L
#define CBS_NOINTEGRALHEIGHT 0x0400L
#define CBS_DISABLENOSCROLL 0x0800L
#define CBS_UPPERCASE 0x2000L
#define CBS_LOWERCASE 0x4000L

// Messages.
#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_DIR 0x0145
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDCONTROLRECT 0x0152
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_SETEXTENDEDUI 0x0155
#define CB_GETEXTENDEDUI 0x0156
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158
#define CB_GETTOPINDEX 0x015B
#define CB_SETTOPINDEX 0x015C
#define CB_GETDROPPEDWIDTH 0x015F
#define CB_SETDROPPEDWIDTH 0x0160

// Answers.
#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

// Notices (WM_COMMAND to the parent).
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// The closed field of an owner-drawn combo box is drawn with this state
// bit (WM_DRAWITEM with ODT_COMBOBOX).
#define ODS_COMBOBOXEDIT 0x1000

// Sorted owner-drawn items without strings are ordered by the parent
// (WM_COMPAREITEM); removed items with data or owner drawing are told to
// it (WM_DELETEITEM).
#ifndef WM_COMPAREITEM
#define WM_COMPAREITEM 0x0039

struct COMPAREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    HWND hwndItem;
    UINT itemID1;
    ULONG_PTR itemData1;
    UINT itemID2;
    ULONG_PTR itemData2;
    DWORD dwLocaleId;
};
typedef COMPAREITEMSTRUCT* LPCOMPAREITEMSTRUCT;

struct DELETEITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    HWND hwndItem;
    ULONG_PTR itemData;
};
typedef DELETEITEMSTRUCT* LPDELETEITEMSTRUCT;
#endif

// The combo box's own text field, a child of class "Edit", has this id.
#define PLAT_COMBO_EDIT_ID 1001

// Registers the class again (it is registered when the library loads).
PLATUSER_API void PlatRegisterComboBoxClass();
