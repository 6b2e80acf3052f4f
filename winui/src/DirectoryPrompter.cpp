/*
 * Shows the system's folder browser, owned by the main window if there is one, and keeps the
 * chosen path in mPath. The save and open forms differ only in whether the browser offers to make
 * a new folder. Cancelling returns false and leaves mPath as it was.
 */
#include "zkwinui/DirectoryPrompter.h"

#include "plat/afx.h"
#include "plat/shell.h"

namespace {

// Preselects the default path (lpData) once the browser is made.
int PreselectDefault(HWND hwnd, UINT message, LPARAM, LPARAM data)
{
    if (message == BFFM_INITIALIZED && data)
        SendMessageA(hwnd, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}

} // namespace

CDirectoryPrompter::CDirectoryPrompter() = default;

CDirectoryPrompter::~CDirectoryPrompter() = default;

void CDirectoryPrompter::SetTitle(const char* title)
{
    mTitle = title ? title : "";
}

void CDirectoryPrompter::SetDefaultPath(const char* path)
{
    mDefaultPath = path ? path : "";
}

bool CDirectoryPrompter::Prompt()
{
    // The fallback title is stored, so it stays for later prompts too.
    if (mTitle.IsEmpty())
        mTitle = "Browse...";
    BROWSEINFOA info{};
    CWnd* owner = AfxGetMainWnd();
    info.hwndOwner = owner ? owner->GetSafeHwnd() : nullptr;
    info.lpszTitle = mTitle;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS | BIF_VALIDATE | BIF_NEWDIALOGSTYLE;
    if (!mCreateEnabled)
        info.ulFlags |= BIF_NONEWFOLDERBUTTON;
    if (!mDefaultPath.IsEmpty()) {
        info.lpfn = PreselectDefault;
        // Points into mDefaultPath's own buffer, which must not change until the browser returns.
        info.lParam = reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(mDefaultPath));
    }
    PIDLIST_ABSOLUTE item = SHBrowseForFolderA(&info);
    if (!item)
        return false;
    char path[MAX_PATH] = {};
    if (SHGetPathFromIDListA(item, path))
        mPath = path;
    // The item list was allocated by the shell and is the caller's to free.
    ILFree(item);
    return true;
}

bool CDirectoryPrompter::PromptSaveAs()
{
    EnableCreate(true);
    return Prompt();
}

bool CDirectoryPrompter::PromptOpen()
{
    EnableCreate(false);
    return Prompt();
}
