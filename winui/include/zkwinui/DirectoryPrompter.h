#pragma once

#include "plat/afx/String.h"

#include "zkwinui/ZkWinuiExport.h"

// The folder prompt: the shell's folder browser, owned by the main window
// when there is one, starting on the default path when one is set. The
// chosen folder comes without a trailing '/' ("/" stays "/").
class ZKWINUI_API CDirectoryPrompter
{
public:
    CDirectoryPrompter();
    virtual ~CDirectoryPrompter();

    // An empty title shows "Browse...".
    void SetTitle(const char* title);
    void SetDefaultPath(const char* path);
    CString& GetDefaultPath() { return mDefaultPath; }
    // Whether the prompt offers to make a new folder.
    void EnableCreate(bool enable) { mCreateEnabled = enable; }

    // True when the user chose a folder.
    bool Prompt();
    bool PromptSaveAs();
    bool PromptOpen();

    CString& GetPath() { return mPath; }

private:
    CString mTitle;
    CString mDefaultPath;
    bool mCreateEnabled = false;
    CString mPath;
};
