// SHBrowseForFolder: a modal dialog of our own over the folders of the
// file system, and the item lists it answers.
#include "plat/shell/browse.h"

#include "plat/kernel.h"
#include "plat/user.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Read once per dialog, at the end of OnInit, so a change reaches only browsers not yet past that
// point.
std::atomic<PLATBROWSEFOLDERHOOK> gHook{nullptr};

constexpr const char* kNewFolder = "New Folder";

// An absolute path without ".", ".." or a trailing slash; relative paths
// are taken from the current directory.
std::string FullPath(const std::string& path)
{
    // The first call answers the size needed with the terminator, the second the length without
    // it. For "/usr/" that is 6, then 5, and the loop below cuts the slash to give "/usr". If the
    // second answer does not fit the buffer, the result is empty, which callers take as failure.
    DWORD size = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::string out(size, '\0');
    DWORD length = GetFullPathNameA(path.c_str(), size, out.data(), nullptr);
    out.resize(length < size ? length : 0);
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

std::string Join(const std::string& folder, const std::string& name)
{
    // An absolute name replaces the folder, which lets OnOk pass typed text here whether it is
    // relative or not. The root is a case of its own so that "usr" in "/" gives "/usr" and not
    // "//usr".
    if (!name.empty() && name[0] == '/')
        return name;
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string Parent(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    // A slash at position 0 means the parent is the root: "/usr" gives "/", while "/usr/lib" gives
    // "/usr". The root is its own parent.
    return (slash == std::string::npos || slash == 0) ? "/" : path.substr(0, slash);
}

std::string Name(const std::string& path)
{
    if (path == "/")
        return path;
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsFolder(const std::string& path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so it must be ruled out
    // first.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

PIDLIST_ABSOLUTE MakeList(const std::string& path)
{
    // The item counts its own two-byte cb, the path and its NUL: "/tmp" gives cb 7 in a block of 9
    // bytes, the last two being the zero cb. As cb is 16 bits wide, a path over 65532 bytes
    // answers null. The caller owns the block and frees it with ILFree.
    size_t itemSize = sizeof(USHORT) + path.size() + 1;
    if (itemSize > 0xFFFF)
        return nullptr;
    BYTE* data = static_cast<BYTE*>(std::malloc(itemSize + sizeof(USHORT)));
    if (!data)
        return nullptr;
    USHORT cb = static_cast<USHORT>(itemSize);
    std::memcpy(data, &cb, sizeof cb);
    std::memcpy(data + sizeof cb, path.c_str(), path.size() + 1);
    std::memset(data + itemSize, 0, sizeof(USHORT));
    return reinterpret_cast<PIDLIST_ABSOLUTE>(data);
}

// The path an item list holds; false for a list not made here.
bool ListPath(PCIDLIST_ABSOLUTE pidl, std::string* path)
{
    if (!pidl)
        return false;
    const BYTE* data = reinterpret_cast<const BYTE*>(pidl);
    USHORT cb;
    std::memcpy(&cb, data, sizeof cb);
    // The shortest list holds "/" and its NUL, so cb is at least 4. The check that the item's last
    // byte is NUL keeps the string copy below from running past the item.
    if (cb < sizeof(USHORT) + 2)
        return false;
    const char* text = reinterpret_cast<const char*>(data + sizeof cb);
    size_t length = cb - sizeof cb;
    if (text[length - 1] != '\0' || text[0] != '/')
        return false;
    *path = text;
    return true;
}

// What one open browser knows. It lives on the stack of SHBrowseForFolderA while the modal dialog
// runs, and the dialog carries its address in DWLP_USER.
struct State {
    LPBROWSEINFOA info = nullptr;
    HWND dialog = nullptr;
    std::string folder;     // looked in
    std::string selection;  // what OK answers
    std::vector<std::string> entries;  // as listed: ".." first unless at "/"
    std::string answer;
    // Set by End alone. SHBrowseForFolderA wants it as well as IDOK before it reads answer.
    bool chosen = false;
};

int Callback(State& s, UINT msg, LPARAM lParam)
{
    // Without a callback the answer is 0, the same as a callback's zero, so callers that act on
    // zero must test lpfn themselves.
    if (!s.info->lpfn)
        return 0;
    return s.info->lpfn(s.dialog, msg, lParam, s.info->lParam);
}

void TellSelection(State& s)
{
    // The field exists only with BIF_EDITBOX. Setting it on every change keeps it equal to the
    // selection's name, which OnOk relies on to tell typed text from untouched text.
    if (HWND edit = GetDlgItem(s.dialog, PLAT_BROWSE_EDIT))
        SetWindowTextA(edit, Name(s.selection).c_str());
    if (!s.info->lpfn)
        return;
    // The list is lent for the length of the call: it is freed on return, so a callback that wants
    // to keep it must copy it. It is null when MakeList fails.
    PIDLIST_ABSOLUTE pidl = MakeList(s.selection);
    Callback(s, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(pidl));
    ILFree(pidl);
}

int CompareNoCase(const std::string& a, const std::string& b)
{
    // Only A to Z are folded, and other bytes compare as unsigned, so UTF-8 names sort after ASCII
    // ones. When one name begins the other, the shorter comes first: "doc" before "Docs".
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int x = (a[i] >= 'A' && a[i] <= 'Z') ? a[i] - 'A' + 'a' : static_cast<unsigned char>(a[i]);
        int y = (b[i] >= 'A' && b[i] <= 'Z') ? b[i] - 'A' + 'a' : static_cast<unsigned char>(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Looks in `folder` with `chosen` (a name in it, or empty) chosen.
void LookIn(State& s, const std::string& folder, const std::string& chosen)
{
    s.folder = folder;
    s.entries.clear();
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(Join(folder, "*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = data.cFileName;
            // ".." is dropped here because it is put in front by hand after the sort, which could
            // otherwise place it elsewhere.
            if (name == "." || name == ".." || !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
                (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN))
                continue;
            names.push_back(name);
        } while (FindNextFileA(find, &data));
        FindClose(find);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
    if (folder != "/")
        s.entries.push_back("..");
    s.entries.insert(s.entries.end(), names.begin(), names.end());

    SetDlgItemTextA(s.dialog, PLAT_BROWSE_FOLDER, folder.c_str());
    HWND list = GetDlgItem(s.dialog, PLAT_BROWSE_LIST);
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    int selected = -1;
    // Rows are added in the order of entries and the list box is made without a sorting style, so
    // a row number is also an index into entries. EntryPath depends on this.
    for (size_t i = 0; i < s.entries.size(); ++i) {
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.entries[i].c_str()));
        if (!chosen.empty() && s.entries[i] == chosen && s.entries[i] != "..")
            selected = static_cast<int>(i);
    }
    // With nothing matched this is -1, which clears the choice, and the selection becomes the
    // folder itself.
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    if (selected >= 0)
        SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(selected), 0);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    // OnNewFolder passes s.selection itself as folder, so it may change only here, after the last
    // other use of folder.
    s.selection = selected >= 0 ? Join(folder, chosen) : folder;
    TellSelection(s);
}

// The folder chosen as if the user had gone to it in the list.
bool Select(State& s, const std::string& path)
{
    std::string full = FullPath(path);
    if (full.empty() || !IsFolder(full))
        return false;
    // "/usr/lib" looks in "/usr" with "lib" chosen. The root has no parent to be listed in, so it
    // is looked in directly.
    if (full == "/")
        LookIn(s, full, "");
    else
        LookIn(s, Parent(full), Name(full));
    return true;
}

std::string EntryPath(const State& s, int index)
{
    // The index must be in range; OnList checks it before calling.
    const std::string& e = s.entries[static_cast<size_t>(index)];
    return e == ".." ? Parent(s.folder) : Join(s.folder, e);
}

void OnList(State& s, int code)
{
    int sel = static_cast<int>(SendDlgItemMessageA(s.dialog, PLAT_BROWSE_LIST, LB_GETCURSEL, 0, 0));
    if (sel < 0 || static_cast<size_t>(sel) >= s.entries.size())
        return;
    // This is a copy, so it stays valid when LookIn clears the entries. A single click only moves
    // the selection; a double click also refills the list.
    std::string path = EntryPath(s, sel);
    if (code == LBN_SELCHANGE) {
        s.selection = path;
        TellSelection(s);
    } else if (code == LBN_DBLCLK) {
        LookIn(s, path, "");
    }
}

void OnNewFolder(State& s)
{
    std::string name = kNewFolder;
    // A file of that name counts as taken too. Names run from "New Folder" through "New Folder
    // (2)" to "New Folder (999)"; if that is taken as well, CreateDirectoryA fails and the message
    // is shown.
    for (int n = 2; GetFileAttributesA(Join(s.selection, name).c_str()) != INVALID_FILE_ATTRIBUTES && n < 1000; ++n)
        name = std::string(kNewFolder) + " (" + std::to_string(n) + ")";
    std::string path = Join(s.selection, name);
    if (!CreateDirectoryA(path.c_str(), nullptr)) {
        MessageBoxA(s.dialog, ("Cannot create the folder " + path + ".").c_str(), "Browse", MB_OK | MB_ICONWARNING);
        return;
    }
    LookIn(s, s.selection, name);
}

void End(State& s, const std::string& answer)
{
    s.answer = answer;
    s.chosen = true;
    EndDialog(s.dialog, IDOK);
}

void OnOk(State& s)
{
    HWND edit = GetDlgItem(s.dialog, PLAT_BROWSE_EDIT);
    if (!edit) {
        End(s, s.selection);
        return;
    }
    char text[MAX_PATH * 4] = {};
    GetWindowTextA(edit, text, sizeof text);
    std::string typed = text;
    // Untouched text must not be joined to the selection: with "/home/a" selected the field shows
    // "a", which would become "/home/a/a". Typing "src" there gives "/home/a/src", and "../b"
    // gives "/home/b".
    if (typed.empty() || typed == Name(s.selection)) {
        End(s, s.selection);
        return;
    }
    std::string full = FullPath(Join(s.selection, typed));
    if (!full.empty() && IsFolder(full)) {
        End(s, full);
        return;
    }
    // lpfn is tested first because Callback answers 0 without one, which would close the dialog
    // here instead of leaving it open.
    if ((s.info->ulFlags & BIF_VALIDATE) && s.info->lpfn &&
        Callback(s, BFFM_VALIDATEFAILEDA, reinterpret_cast<LPARAM>(text)) == 0)
        EndDialog(s.dialog, IDCANCEL);
}

void OnInit(State& s)
{
    HWND d = s.dialog;
    UINT flags = s.info->ulFlags;
    SetWindowTextA(d, "Browse For Folder");
    PlatCreateDialogControl(d, "Static", s.info->lpszTitle ? s.info->lpszTitle : "", SS_LEFT | SS_NOPREFIX, PLAT_BROWSE_TITLE, 7, 7,
         206, 20);
    PlatCreateDialogControl(d, "Edit", "", ES_READONLY | ES_AUTOHSCROLL, PLAT_BROWSE_FOLDER, 7, 29, 206, 12);
    PlatCreateDialogControl(d, "ListBox", "", LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, PLAT_BROWSE_LIST, 7, 43, 206, 132);
    if (flags & BIF_EDITBOX) {
        // The label is made just before its field because its mnemonic moves the focus to the next
        // control.
        PlatCreateDialogControl(d, "Static", "F&older:", SS_LEFT, -1, 7, 183, 30, 8);
        PlatCreateDialogControl(d, "Edit", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, PLAT_BROWSE_EDIT, 40, 181, 173, 12);
    }
    if ((flags & BIF_NEWDIALOGSTYLE) && !(flags & BIF_NONEWFOLDERBUTTON))
        PlatCreateDialogControl(d, "Button", "&Make New Folder", BS_PUSHBUTTON | WS_TABSTOP, PLAT_BROWSE_NEWFOLDER, 7, 200, 76, 14);
    PlatCreateDialogControl(d, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 106, 200, 50, 14);
    PlatCreateDialogControl(d, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 163, 200, 50, 14);
    SendMessageA(d, DM_SETDEFID, IDOK, 0);
    std::string start = FullPath(".");
    // The controls must exist by now, since LookIn fills them. It also sends a BFFM_SELCHANGED, so
    // the callback gets that message before BFFM_INITIALIZED, and a selection set during the
    // latter replaces this starting folder.
    LookIn(s, start.empty() ? "/" : start, "");
    SetFocus(GetDlgItem(d, PLAT_BROWSE_LIST));
    Callback(s, BFFM_INITIALIZED, 0);

    if (PLATBROWSEFOLDERHOOK hook = gHook.load()) {
        // The zeroed buffer and the limit of MAX_PATH - 1 keep the text terminated even when the
        // selection is cut.
        char chosen[MAX_PATH] = {};
        std::strncpy(chosen, s.selection.c_str(), MAX_PATH - 1);
        if (hook(s.info, s.selection.c_str(), chosen))
            End(s, chosen);
        else
            EndDialog(d, IDCANCEL);
    }
}

INT_PTR Proc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    State* s = reinterpret_cast<State*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        s = reinterpret_cast<State*>(lParam);
        // Stored before OnInit runs, because the callback may send BFFM_SETSELECTIONA from inside
        // it and that case finds the state through DWLP_USER.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        s->dialog = dialog;
        OnInit(*s);
        // FALSE keeps the focus OnInit has put on the list.
        return FALSE;
    case BFFM_SETSELECTIONA: {
        if (!s)
            return FALSE;
        std::string path;
        bool ok = wParam ? (lParam && (path = reinterpret_cast<const char*>(lParam), true))
                         : ListPath(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), &path);
        // A dialog procedure's return value only says that the message was handled; the sender
        // gets its answer through DWLP_MSGRESULT.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, ok && Select(*s, path) ? TRUE : FALSE);
        return TRUE;
    }
    case WM_COMMAND: {
        if (!s)
            return FALSE;
        int id = LOWORD(wParam);
        int code = HIWORD(wParam);
        if (id == IDOK && code == BN_CLICKED)
            OnOk(*s);
        else if (id == IDCANCEL && code == BN_CLICKED)
            EndDialog(dialog, IDCANCEL);
        else if (id == PLAT_BROWSE_NEWFOLDER && code == BN_CLICKED)
            OnNewFolder(*s);
        else if (id == PLAT_BROWSE_LIST)
            OnList(*s, code);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace

extern "C" {

PIDLIST_ABSOLUTE SHBrowseForFolderA(LPBROWSEINFOA lpbi)
{
    if (!lpbi)
        return nullptr;
    State s;
    s.info = lpbi;
    INT_PTR r = PlatEmptyDialogBox(lpbi->hwndOwner, 220, 221, Proc, reinterpret_cast<LPARAM>(&s));
    if (r != IDOK || !s.chosen)
        return nullptr;
    // The answer may come from the test hook, so it is made absolute and loses any trailing slash
    // before it is named and packed.
    std::string answer = FullPath(s.answer);
    if (answer.empty())
        return nullptr;
    if (lpbi->pszDisplayName) {
        std::string name = Name(answer);
        size_t n = name.size() < MAX_PATH - 1 ? name.size() : MAX_PATH - 1;
        // When the byte at the cut continues a UTF-8 character, the cut moves back to that
        // character's first byte, so a two-byte character that would be halved is left out whole.
        while (n > 0 && n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
            --n;
        std::memcpy(lpbi->pszDisplayName, name.data(), n);
        lpbi->pszDisplayName[n] = '\0';
    }
    lpbi->iImage = 0;
    return MakeList(answer);
}

BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE pidl, LPSTR pszPath)
{
    if (!pszPath)
        return FALSE;
    pszPath[0] = '\0';
    std::string path;
    // A path of exactly MAX_PATH bytes is refused too, as its NUL would not fit.
    if (!ListPath(pidl, &path) || path.size() >= MAX_PATH)
        return FALSE;
    std::memcpy(pszPath, path.c_str(), path.size() + 1);
    return TRUE;
}

PIDLIST_ABSOLUTE ILCreateFromPathA(LPCSTR pszPath)
{
    if (!pszPath || pszPath[0] != '/')
        return nullptr;
    // The path is normalised but need not exist: "/usr/../tmp/" gives a list for "/tmp".
    std::string full = FullPath(pszPath);
    return full.empty() ? nullptr : MakeList(full);
}

void ILFree(PIDLIST_RELATIVE pidl)
{
    std::free(pidl);
}

PLATBROWSEFOLDERHOOK PlatSetBrowseFolderHook(PLATBROWSEFOLDERHOOK hook)
{
    return gHook.exchange(hook);
}

} // extern "C"
