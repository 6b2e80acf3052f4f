// The common file dialogs: GetOpenFileName and GetSaveFileName.
//
// Both show a modal dialog of our own: the folder being looked in and an
// Up button, a list of its sub-folders ("name/", first) and of the files
// that match the chosen filter (case-insensitive patterns such as
// "*.mp3;*.wav"), each sorted without regard to case, the file name field,
// the filter chooser (a drop-down list), OK and Cancel, and for opening without
// OFN_HIDEREADONLY an "Open as read-only" box (OFN_READONLY in and out).
// Paths are POSIX paths; names starting with '.' are hidden unless
// OFN_FORCESHOWHIDDEN.
//
// - lpstrFilter holds description/pattern pairs, each NUL-terminated, the
//   whole ending in a second NUL. nFilterIndex is 1-based in and out; 0 or
//   an index past the last pair starts on the first. lpstrCustomFilter is
//   not used.
// - The first folder is the folder of a path in lpstrFile, else
//   lpstrInitialDir, else the current directory (when a folder does not
//   exist, the next one of these). A name alone in lpstrFile fills the file
//   name field. An initial lpstrFile with control characters, or with a name
//   longer than 255 bytes, fails the call with FNERR_INVALIDFILENAME.
// - Typed names: a folder opens it; a name with '*' or '?' becomes the
//   filter; with OFN_ALLOWMULTISELECT several names may be typed in double
//   quotes ("a.wav" "b.wav"). A relative name is taken in the folder shown.
// - Default extension: when lpstrDefExt is not null and the typed name has
//   none, the extension of the chosen filter is added when that filter's
//   first pattern names one ("*.wav"); otherwise lpstrDefExt itself (a
//   leading "*." or "." and anything from a ';' on are dropped, so
//   "*.mpg;*.mpeg" gives "mpg"). When opening, a name that exists as typed is
//   taken as it is.
// - OFN_OVERWRITEPROMPT asks "<path> already exists.\nDo you want to replace
//   it?" (Yes/No) before an existing file is chosen for saving;
//   OFN_FILEMUSTEXIST refuses a file that does not exist, OFN_PATHMUSTEXIST a
//   name whose folder does not exist, each with a message box, and the
//   dialog stays.
// - The answer in lpstrFile: the full path of a single file. With
//   OFN_ALLOWMULTISELECT and several files: the folder, then each name,
//   each NUL-terminated, then a second NUL. nFileOffset is the offset of the
//   (first) name, nFileExtension that of the extension after its dot (the
//   terminating NUL's offset when there is none; 0 for several files).
//   lpstrFileTitle, when given, receives the name of a single file (cut to
//   nMaxFileTitle). An answer that does not fit nMaxFile fails the call
//   with FNERR_BUFFERTOOSMALL and the size needed, in bytes, in the first
//   two bytes of lpstrFile.
// - Without OFN_NOCHANGEDIR a chosen file makes its folder the current
//   directory.
// - Hooks and templates of the caller (OFN_ENABLEHOOK, OFN_ENABLETEMPLATE)
//   are not supported and ignored.
// - Cancel, the close box and Esc answer FALSE with CommDlgExtendedError 0.
//   CommDlgExtendedError is kept per thread.
#pragma once

#include <stddef.h>

#include "plat/user/export.h"
#include "plat/user/types.h"

typedef UINT_PTR (*LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};
typedef OPENFILENAMEA* LPOPENFILENAMEA;
typedef OPENFILENAMEA OPENFILENAME;
typedef LPOPENFILENAMEA LPOPENFILENAME;
static_assert(sizeof(void*) != 8 || sizeof(OPENFILENAMEA) == 152, "OPENFILENAMEA");
static_assert(sizeof(void*) != 8 || offsetof(OPENFILENAMEA, nFileOffset) == 100, "OPENFILENAMEA");

// The size of the record without its last three members; accepted too.
#define OPENFILENAME_SIZE_VERSION_400A offsetof(OPENFILENAMEA, pvReserved)
#define OPENFILENAME_SIZE_VERSION_400 OPENFILENAME_SIZE_VERSION_400A

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_ENABLETEMPLATEHANDLE 0x00000080
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_SHAREAWARE 0x00004000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_NOTESTFILECREATE 0x00010000
#define OFN_NONETWORKBUTTON 0x00020000
#define OFN_NOLONGNAMES 0x00040000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_LONGNAMES 0x00200000
#define OFN_ENABLEINCLUDENOTIFY 0x00400000
#define OFN_ENABLESIZING 0x00800000
#define OFN_DONTADDTORECENT 0x02000000
#define OFN_FORCESHOWHIDDEN 0x10000000

// CommDlgExtendedError answers.
#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_GENERALCODES 0x0000
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_NOTEMPLATE 0x0003
#define CDERR_NOHINSTANCE 0x0004
#define CDERR_LOADSTRFAILURE 0x0005
#define CDERR_FINDRESFAILURE 0x0006
#define CDERR_LOADRESFAILURE 0x0007
#define CDERR_LOCKRESFAILURE 0x0008
#define CDERR_MEMALLOCFAILURE 0x0009
#define CDERR_MEMLOCKFAILURE 0x000A
#define CDERR_NOHOOK 0x000B
#define CDERR_REGISTERMSGFAIL 0x000C
#define FNERR_FILENAMECODES 0x3000
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

// The dialog's controls.
#define chx1 0x0410   // open as read-only
#define psh1 0x0400   // up one folder
#define lst1 0x0460   // sub-folders and files
#define cmb1 0x0470   // the filter chooser
#define edt1 0x0480   // the file name
#define edt2 0x0481   // the folder looked in (read-only)

// Test hook: answers every GetOpenFileName (save FALSE) and GetSaveFileName
// (save TRUE) in place of the dialog, once the record has been checked. It
// fills lpstrFile (and nFilterIndex, Flags...) as the dialog would and
// answers TRUE for OK; nFileOffset and nFileExtension are then set from
// lpstrFile. The setter answers the previous hook; null removes it.
typedef BOOL (*PLATFILEDIALOGHOOK)(LPOPENFILENAMEA ofn, BOOL save);

extern "C" {

PLATUSER_API BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn);
PLATUSER_API BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn);
PLATUSER_API DWORD CommDlgExtendedError();

PLATUSER_API PLATFILEDIALOGHOOK PlatSetFileDialogHook(PLATFILEDIALOGHOOK hook);
}

#define GetOpenFileName GetOpenFileNameA
#define GetSaveFileName GetSaveFileNameA
