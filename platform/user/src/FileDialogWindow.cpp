// The open and save dialog: a modal dialog of our own whose controls are
// made in WM_INITDIALOG and placed in dialog units.
#include "controls/ControlsInternal.h"
#include "FileDialogInternal.h"

#include <algorithm>
#include <cstring>

namespace platfd {
namespace {

// Runs one modal dialog over a State that lives in RunDialog's frame and reaches Proc through
// DWLP_USER. Moving to a folder goes through Open, which normalizes the path and calls List; a new
// pattern calls List directly. OK splits the name field, resolves each name to a full path and,
// once all pass, lets Finish write the record and close the dialog. The entries vector and the
// list box rows must stay in step, because a selected row is used as an index into entries.
constexpr short kWidth = 280;
constexpr short kHeight = 178;
// The 14 extra units make room for the read-only box, which OnInit puts at 176 with a height of
// 10.
constexpr short kHeightReadOnly = 192;

struct Entry {
    std::string name;
    bool folder;
};

struct State {
    Session* session = nullptr;
    HWND dialog = nullptr;
    std::vector<Filter> filters;
    int filter = 0;            // 0-based into filters
    std::string typedPattern;  // a pattern typed into the name field
    std::string folder;
    // Row i of lst1 is entries[i]. The list box is created without LBS_SORT, which would reorder
    // the rows and break this.
    std::vector<Entry> entries;
    std::string title;
    BOOL answer = FALSE;
};

// A typed pattern wins over the chosen filter until another filter is picked. Filter needs no
// range check here, since RunDialog and Proc store only valid indexes.
std::string CurrentPattern(const State& s)
{
    if (!s.typedPattern.empty())
        return s.typedPattern;
    if (s.filters.empty())
        return "*.*";
    return s.filters[static_cast<size_t>(s.filter)].pattern;
}

void List(State& s)
{
    s.entries.clear();
    const std::string pattern = CurrentPattern(s);
    const bool hidden = (s.session->ofn->Flags & OFN_FORCESHOWHIDDEN) != 0;
    WIN32_FIND_DATAA data;
    // Asks for everything and filters below: the pattern may hold several parts split by ';', and
    // folders must show whatever the pattern is. A folder that can't be read gives an empty list,
    // and the controls are still updated.
    HANDLE find = FindFirstFileA(JoinPath(s.folder, "*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = data.cFileName;
            if (name == "." || name == "..")
                continue;
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) && !hidden)
                continue;
            bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (folder || MatchesPatterns(pattern, name))
                s.entries.push_back(Entry{name, folder});
        } while (FindNextFileA(find, &data));
        FindClose(find);
    }
    // Folders come first, then names without regard to case. The stable sort leaves names that
    // compare equal in the order they were found.
    std::stable_sort(s.entries.begin(), s.entries.end(), [](const Entry& a, const Entry& b) {
        if (a.folder != b.folder)
            return a.folder;
        return platctl::CompareNoCase(a.name, b.name) < 0;
    });

    SetDlgItemTextA(s.dialog, edt2, s.folder.c_str());
    HWND list = GetDlgItem(s.dialog, lst1);
    // Drawing is off while the rows are replaced, so the list does not repaint for each one; it is
    // turned on again and invalidated below.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const Entry& e : s.entries) {
        // The slash is for display only. The entry keeps the plain name, which is what gets joined
        // to the folder later.
        std::string shown = e.folder ? e.name + "/" : e.name;
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    EnableWindow(GetDlgItem(s.dialog, psh1), s.folder != "/");
}

void Open(State& s, const std::string& folder)
{
    // The folder is stored in normalized form because the root test in List and the prefix in
    // Finish rely on it having no trailing slash.
    s.folder = NormalizePath(folder);
    List(s);
}

std::string WindowText(HWND h)
{
    int n = GetWindowTextLengthA(h);
    // One byte more than the length leaves room for the NUL. The reported length may exceed the
    // text copied, so the string is then cut at its first NUL.
    std::string text(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
    GetWindowTextA(h, text.data(), static_cast<int>(text.size()));
    text.resize(std::strlen(text.c_str()));
    return text;
}

// The typed names: several in double quotes, else the whole field.
std::vector<std::string> TypedNames(const std::string& text, bool multiple)
{
    std::vector<std::string> names;
    if (multiple && text.find('"') != std::string::npos) {
        size_t at = 0;
        // With multiple selection, "a.wav" "b c.wav" in quotes gives two names, blanks inside
        // kept. Text outside quotes is ignored, empty quotes are skipped, and a missing last quote
        // takes the rest of the field.
        while ((at = text.find('"', at)) != std::string::npos) {
            size_t end = text.find('"', at + 1);
            if (end == std::string::npos)
                end = text.size();
            std::string name = text.substr(at + 1, end - at - 1);
            if (!name.empty())
                names.push_back(name);
            at = end + 1;
            if (at >= text.size())
                break;
        }
        return names;
    }
    size_t b = text.find_first_not_of(' ');
    if (b != std::string::npos)
        names.push_back(text.substr(b, text.find_last_not_of(' ') - b + 1));
    return names;
}

int Say(State& s, const std::string& text, UINT type)
{
    return MessageBoxA(s.dialog, text.c_str(), s.title.c_str(), type);
}

// Checks one typed name and gives its full path; false keeps the dialog.
bool Resolve(State& s, const std::string& name, std::string* path)
{
    LPOPENFILENAMEA ofn = s.session->ofn;
    std::string full = NormalizePath(JoinPath(s.folder, name));
    // An extension is added only if the caller gave lpstrDefExt, even an empty one. The current
    // pattern's extension comes first: with "*.wav" chosen and "txt" as default, "take" becomes
    // "take.wav". The default serves when the pattern names none, as with "*.*".
    std::string ext = ofn->lpstrDefExt ? FilterExtension(CurrentPattern(s)) : std::string();
    if (ofn->lpstrDefExt && ext.empty())
        ext = CleanDefaultExtension(ofn->lpstrDefExt);
    // A trailing dot counts as a typed extension, so "notes." gets nothing added.
    bool typedExtension = ExtensionDot(NamePart(name)) != std::string::npos || (!name.empty() && name.back() == '.');
    // When opening, an existing file typed without an extension, such as "Makefile", is taken as
    // it is. When saving, the extension is added even if the bare name exists.
    if (!typedExtension && !ext.empty() && !(!s.session->save && Exists(full) && !IsFolder(full)))
        full += "." + ext;
    // Either flag requires the parent folder to exist, for saving as well as opening. The test
    // uses the path with its extension already added.
    if ((ofn->Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !IsFolder(ParentFolder(full))) {
        Say(s, full + "\nPath does not exist.\nPlease verify the correct path was given.", MB_OK | MB_ICONWARNING);
        return false;
    }
    if (!s.session->save && (ofn->Flags & OFN_FILEMUSTEXIST) && (!Exists(full) || IsFolder(full))) {
        Say(s, full + "\nFile not found.\nPlease verify the correct file name was given.", MB_OK | MB_ICONWARNING);
        return false;
    }
    // A save onto a folder is refused without a message; the dialog just stays open.
    if (s.session->save && IsFolder(full))
        return false;
    // The question comes last, so the user is asked only about a name that passed the other
    // checks. Any reply but Yes keeps the dialog, and path is left unset.
    if (s.session->save && (ofn->Flags & OFN_OVERWRITEPROMPT) && Exists(full) &&
        Say(s, full + " already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONWARNING) != IDYES)
        return false;
    *path = full;
    return true;
}

void Finish(State& s, const std::vector<std::string>& paths)
{
    LPOPENFILENAMEA ofn = s.session->ofn;
    std::vector<std::string> names;
    std::string folder = s.folder;
    // A single file takes its folder from its own path, which may differ from the one on show, so
    // the current directory follows the file.
    if (paths.size() == 1) {
        names.push_back(paths[0]);
        folder = ParentFolder(paths[0]);
    } else {
        // The root already ends in a slash; adding another would make "//", which no path would
        // match. With folder "/m", "/m/a.wav" becomes "a.wav", while a file outside "/m" keeps its
        // full path.
        std::string prefix = s.folder == "/" ? "/" : s.folder + "/";
        for (const std::string& p : paths)
            names.push_back(p.compare(0, prefix.size(), prefix) == 0 ? p.substr(prefix.size()) : p);
    }
    // nFilterIndex counts from 1, filter from 0. It is stored even if the answer turns out not to
    // fit.
    if (!s.filters.empty())
        ofn->nFilterIndex = static_cast<DWORD>(s.filter + 1);
    // The same condition under which OnInit makes chx1. Without the box, the caller's OFN_READONLY
    // is left alone.
    if (!s.session->save && !(ofn->Flags & OFN_HIDEREADONLY)) {
        if (IsDlgButtonChecked(s.dialog, chx1) == BST_CHECKED)
            ofn->Flags |= OFN_READONLY;
        else
            ofn->Flags &= ~static_cast<DWORD>(OFN_READONLY);
    }
    s.answer = WriteAnswer(ofn, folder, names) ? TRUE : FALSE;
    // The current directory moves only after a written answer. The dialog closes either way, with
    // the failure carried in s.answer.
    if (s.answer && !(ofn->Flags & OFN_NOCHANGEDIR))
        SetCurrentDirectoryA(folder.c_str());
    EndDialog(s.dialog, 1);
}

void OnOk(State& s)
{
    HWND edit = GetDlgItem(s.dialog, edt1);
    std::string text = WindowText(edit);
    bool multiple = (s.session->ofn->Flags & OFN_ALLOWMULTISELECT) != 0;
    std::vector<std::string> names = TypedNames(text, multiple);
    if (names.empty()) {
        // Enter on a folder of the list opens it.
        int sel = static_cast<int>(SendDlgItemMessageA(s.dialog, lst1, LB_GETCURSEL, 0, 0));
        // LB_GETCURSEL gives a negative value when nothing is selected. A selected file with an
        // empty name field does nothing.
        if (sel >= 0 && static_cast<size_t>(sel) < s.entries.size() && s.entries[static_cast<size_t>(sel)].folder)
            Open(s, JoinPath(s.folder, s.entries[static_cast<size_t>(sel)].name));
        return;
    }
    if (names.size() == 1) {
        // A single name with wildcards is a new pattern and not a file, so the list is refreshed
        // and the dialog stays.
        if (HasWildcards(names[0])) {
            s.typedPattern = names[0];
            List(s);
            return;
        }
        // A typed folder, "..", for example, is entered instead of returned. The field is cleared
        // so that the next OK does not apply the same text to the new folder.
        std::string full = NormalizePath(JoinPath(s.folder, names[0]));
        if (IsFolder(full)) {
            SetWindowTextA(edit, "");
            Open(s, full);
            return;
        }
    }
    std::vector<std::string> paths;
    // All names must resolve before Finish runs. The first refusal returns to the name field with
    // the record untouched.
    for (const std::string& n : names) {
        std::string path;
        if (!Resolve(s, n, &path)) {
            SetFocus(edit);
            return;
        }
        paths.push_back(path);
    }
    Finish(s, paths);
}

void OnInit(State& s)
{
    LPOPENFILENAMEA ofn = s.session->ofn;
    HWND d = s.dialog;
    bool readOnlyBox = !s.session->save && !(ofn->Flags & OFN_HIDEREADONLY);
    SetWindowTextA(d, s.title.c_str());
    // Creation order matters: a Win32 dialog tabs through its controls in that order, and a
    // label's mnemonic moves to the control after the label.
    PlatCreateDialogControl(d, "Static", "Look &in:", SS_LEFT, -1, 7, 9, 40, 8);
    PlatCreateDialogControl(d, "Edit", "", ES_READONLY | ES_AUTOHSCROLL | WS_BORDER, edt2, 50, 7, 186, 12);
    PlatCreateDialogControl(d, "Button", "Up", BS_PUSHBUTTON | WS_TABSTOP, psh1, 240, 6, 33, 14);
    PlatCreateDialogControl(d, "ListBox", "", LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, lst1, 7, 25, 266, 108);
    PlatCreateDialogControl(d, "Static", "File &name:", SS_LEFT, -1, 7, 142, 50, 8);
    PlatCreateDialogControl(d, "Edit", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, edt1, 60, 140, 150, 12);
    PlatCreateDialogControl(d, "Button", s.session->save ? "&Save" : "&Open", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK, 220, 139,
         53, 14);
    PlatCreateDialogControl(d, "Static", "Files of &type:", SS_LEFT, -1, 7, 158, 50, 8);
    PlatCreateDialogControl(d, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, cmb1, 60, 156, 150, 100);
    PlatCreateDialogControl(d, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, IDCANCEL, 220, 156, 53, 14);
    if (readOnlyBox) {
        PlatCreateDialogControl(d, "Button", "Open as &read-only", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, chx1, 60, 176, 110, 10);
        CheckDlgButton(d, chx1, (ofn->Flags & OFN_READONLY) ? BST_CHECKED : BST_UNCHECKED);
    }
    SendMessageA(d, DM_SETDEFID, IDOK, 0);

    HWND chooser = GetDlgItem(d, cmb1);
    for (const Filter& f : s.filters)
        SendMessageA(chooser, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.text.c_str()));
    SendMessageA(chooser, CB_SETCURSEL, static_cast<WPARAM>(s.filter), 0);

    // The first folder and name.
    std::string name = s.session->initial;
    std::string folder;
    std::string current = CurrentFolder();
    // Relative names are taken from the current directory. If lpstrFile names a folder, the dialog
    // starts there with an empty name field.
    if (!name.empty() && IsFolder(NormalizePath(JoinPath(current, name)))) {
        folder = NormalizePath(JoinPath(current, name));
        name.clear();
    } else if (name.find('/') != std::string::npos) {
        // The slash is kept so that "/a.wav" gives "/"; without it the folder part would be empty
        // and mean the current directory. If the folder does not exist, the name is still cut to
        // its last part.
        std::string dir = NormalizePath(JoinPath(current, name.substr(0, name.find_last_of('/') + 1)));
        name = NamePart(name);
        if (IsFolder(dir))
            folder = dir;
    }
    // lpstrInitialDir counts only if lpstrFile gave no usable folder; the current directory is the
    // last resort.
    if (folder.empty() && ofn->lpstrInitialDir && *ofn->lpstrInitialDir) {
        std::string dir = NormalizePath(JoinPath(current, ofn->lpstrInitialDir));
        if (IsFolder(dir))
            folder = dir;
    }
    if (folder.empty())
        folder = current;
    // An initial "*.txt" acts as a typed pattern. It must be set before Open, because List reads
    // it.
    if (HasWildcards(name)) {
        s.typedPattern = name;
        name.clear();
    }
    SetDlgItemTextA(d, edt1, name.c_str());
    Open(s, folder);
    SetFocus(GetDlgItem(d, edt1));
}

void OnListNotice(State& s, int code)
{
    int sel = static_cast<int>(SendDlgItemMessageA(s.dialog, lst1, LB_GETCURSEL, 0, 0));
    if (sel < 0 || static_cast<size_t>(sel) >= s.entries.size())
        return;
    // A copy, because Open and OnOk can rebuild s.entries while this entry is in use.
    const Entry e = s.entries[static_cast<size_t>(sel)];
    // Selecting a folder leaves the name field alone, so a name typed for saving survives
    // browsing.
    if (code == LBN_SELCHANGE && !e.folder) {
        SetDlgItemTextA(s.dialog, edt1, e.name.c_str());
    } else if (code == LBN_DBLCLK) {
        if (e.folder) {
            Open(s, JoinPath(s.folder, e.name));
        } else {
            SetDlgItemTextA(s.dialog, edt1, e.name.c_str());
            // A double click on a file acts as typing its name and pressing OK, so the same checks
            // and questions apply.
            OnOk(s);
        }
    }
}

INT_PTR Proc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    State* s = reinterpret_cast<State*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        s = reinterpret_cast<State*>(lParam);
        // Stored before OnInit, since creating and filling controls can send WM_COMMAND back here.
        // Messages that come before this find a null pointer, which WM_COMMAND tests for.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        s->dialog = dialog;
        OnInit(*s);
        // FALSE tells the dialog manager to keep the focus that OnInit set on the name field.
        return FALSE;
    case WM_COMMAND: {
        if (!s)
            return FALSE;
        int id = LOWORD(wParam);
        int code = HIWORD(wParam);
        if (id == IDOK && code == BN_CLICKED) {
            OnOk(*s);
        } else if (id == IDCANCEL && code == BN_CLICKED) {
            EndDialog(dialog, 0);
        } else if (id == psh1 && code == BN_CLICKED) {
            Open(*s, ParentFolder(s->folder));
        } else if (id == lst1) {
            OnListNotice(*s, code);
        } else if (id == cmb1 && code == CBN_SELCHANGE) {
            int sel = static_cast<int>(SendDlgItemMessageA(dialog, cmb1, CB_GETCURSEL, 0, 0));
            if (sel >= 0 && static_cast<size_t>(sel) < s->filters.size()) {
                s->filter = sel;
                // Choosing a filter drops the typed pattern, which would otherwise keep hiding the
                // choice.
                s->typedPattern.clear();
                List(*s);
            }
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace

BOOL RunDialog(Session* session)
{
    LPOPENFILENAMEA ofn = session->ofn;
    State s;
    s.session = session;
    s.filters = ParseFilters(ofn->lpstrFilter);
    // Index 2 of three filters becomes 1; 0 or an index past the end falls back to the first. The
    // test precedes the cast, so a huge value can't turn negative.
    if (ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= s.filters.size())
        s.filter = static_cast<int>(ofn->nFilterIndex) - 1;
    s.title = ofn->lpstrTitle && *ofn->lpstrTitle ? ofn->lpstrTitle : (session->save ? "Save As" : "Open");

    // Must match the condition in OnInit, or the read-only box would lie below the dialog's edge.
    bool readOnlyBox = !session->save && !(ofn->Flags & OFN_HIDEREADONLY);
    INT_PTR r = PlatEmptyDialogBox(ofn->hwndOwner, kWidth, readOnlyBox ? kHeightReadOnly : kHeight, Proc,
                                   reinterpret_cast<LPARAM>(&s));
    if (r < 0) {
        SetError(CDERR_DIALOGFAILURE);
        return FALSE;
    }
    // 1 comes from Finish, and s.answer may still be FALSE if the buffer was too small. Cancel
    // gives 0 and leaves the error at the 0 set by Run, so a caller can tell the two apart.
    return r == 1 ? s.answer : FALSE;
}

} // namespace platfd
