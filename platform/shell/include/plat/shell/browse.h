// The folder browser: SHBrowseForFolder and the item lists it answers.
//
// The browser is a modal dialog of our own: the caller's title, the folder
// looked in (the current directory to begin with), a list of its
// sub-folders with ".." first (but at "/"), OK and Cancel; with
// BIF_EDITBOX a "Folder:" field, and with BIF_NEWDIALOGSTYLE unless
// BIF_NONEWFOLDERBUTTON a "Make New Folder" button.
//
// - The selection is the folder looked in, or the entry chosen in the list
//   (".." its parent). A double click opens an entry. BFFM_SELCHANGED tells
//   the callback of every change, with the new selection's item list.
// - The callback gets BFFM_INITIALIZED once the dialog is made and may then
//   send BFFM_SETSELECTIONA (wParam TRUE: lParam is a path, relative ones
//   taken from the current directory; FALSE: an item list): the browser
//   looks in the folder's parent with the folder chosen ("/" itself is
//   looked in). A path that is no folder is refused (answer FALSE).
// - "Make New Folder" makes "New Folder" (or "New Folder (2)"...) in the
//   selection, looks in the selection and chooses the new folder.
// - With BIF_EDITBOX the field shows the selection's name; a name typed in
//   its place, taken from the selection when it is relative, is the answer
//   when it names a folder. Otherwise the dialog stays, and with
//   BIF_VALIDATE the callback gets BFFM_VALIDATEFAILEDA with the text: a
//   zero answer ends the browser with no folder.
// - Every folder is a file-system folder: BIF_RETURNONLYFSDIRS and
//   BIF_RETURNFSANCESTORS change nothing; pidlRoot is not used.
// - The answer is an item list allocated with malloc: free it with ILFree
//   (or any free of malloc's). pszDisplayName, when given, receives the
//   folder's name (MAX_PATH bytes).
//
// An item list here is our own record in the documented shape: one item
// holding the folder's UTF-8 path with its NUL, then the ending zero cb.
#pragma once

#include "plat/kernel/types.h"
#include "plat/shell/export.h"

#pragma pack(push, 1)
struct SHITEMID {
    USHORT cb;
    BYTE abID[1];
};
struct ITEMIDLIST {
    SHITEMID mkid;
};
#pragma pack(pop)
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef ITEMIDLIST* PIDLIST_ABSOLUTE;
typedef const ITEMIDLIST* PCIDLIST_ABSOLUTE;
typedef ITEMIDLIST* PIDLIST_RELATIVE;

typedef int (*BFFCALLBACK)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

struct BROWSEINFOA {
    HWND hwndOwner;
    PCIDLIST_ABSOLUTE pidlRoot;
    LPSTR pszDisplayName;
    LPCSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};
typedef BROWSEINFOA* LPBROWSEINFOA;
typedef BROWSEINFOA BROWSEINFO;
typedef LPBROWSEINFOA LPBROWSEINFO;
static_assert(sizeof(void*) != 8 || sizeof(BROWSEINFOA) == 64, "BROWSEINFOA");

#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_DONTGOBELOWDOMAIN 0x00000002
#define BIF_STATUSTEXT 0x00000004
#define BIF_RETURNFSANCESTORS 0x00000008
#define BIF_EDITBOX 0x00000010
#define BIF_VALIDATE 0x00000020
#define BIF_NEWDIALOGSTYLE 0x00000040
#define BIF_USENEWUI (BIF_NEWDIALOGSTYLE | BIF_EDITBOX)
#define BIF_BROWSEINCLUDEURLS 0x00000080
#define BIF_UAHINT 0x00000100
#define BIF_NONEWFOLDERBUTTON 0x00000200
#define BIF_NOTRANSLATETARGETS 0x00000400
#define BIF_BROWSEFORCOMPUTER 0x00001000
#define BIF_BROWSEFORPRINTER 0x00002000
#define BIF_BROWSEINCLUDEFILES 0x00004000
#define BIF_SHAREABLE 0x00008000

// To the callback.
#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
#define BFFM_VALIDATEFAILEDA 3
// To the dialog (WM_USER + n).
#define BFFM_SETSTATUSTEXTA (0x0400 + 100)
#define BFFM_ENABLEOK (0x0400 + 101)
#define BFFM_SETSELECTIONA (0x0400 + 102)
#define BFFM_SETSELECTION BFFM_SETSELECTIONA
#define BFFM_VALIDATEFAILED BFFM_VALIDATEFAILEDA

// The browser's controls.
#define PLAT_BROWSE_FOLDER 0x3740     // the folder looked in (read-only)
#define PLAT_BROWSE_LIST 0x3741       // ".." and the sub-folders
#define PLAT_BROWSE_TITLE 0x3742      // lpszTitle
#define PLAT_BROWSE_EDIT 0x3744       // BIF_EDITBOX
#define PLAT_BROWSE_NEWFOLDER 0x3746  // "Make New Folder"

// Test hook: called once the browser is made and the callback has had
// BFFM_INITIALIZED, in place of showing it. selection is what the browser
// would answer for OK; chosen (MAX_PATH bytes) holds it too. TRUE answers
// the folder in chosen, FALSE cancels. The setter answers the previous hook;
// null removes it.
typedef BOOL (*PLATBROWSEFOLDERHOOK)(LPBROWSEINFOA info, LPCSTR selection, LPSTR chosen);

extern "C" {

// Null when cancelled.
PLATSHELL_API PIDLIST_ABSOLUTE SHBrowseForFolderA(LPBROWSEINFOA lpbi);
// The path into pszPath (MAX_PATH bytes); FALSE, with an empty text, for a
// null or bad list or a path too long for the buffer.
PLATSHELL_API BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE pidl, LPSTR pszPath);
// An item list for an absolute path; null for an empty or relative one.
PLATSHELL_API PIDLIST_ABSOLUTE ILCreateFromPathA(LPCSTR pszPath);
PLATSHELL_API void ILFree(PIDLIST_RELATIVE pidl);

PLATSHELL_API PLATBROWSEFOLDERHOOK PlatSetBrowseFolderHook(PLATBROWSEFOLDERHOOK hook);
}

#define SHBrowseForFolder SHBrowseForFolderA
#define SHGetPathFromIDList SHGetPathFromIDListA
#define ILCreateFromPath ILCreateFromPathA
