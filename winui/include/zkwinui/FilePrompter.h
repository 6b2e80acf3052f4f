#pragma once

#include <string>

#include "plat/afx.h"
#include "zkbase/PointerList.h"
#include "zkwinui/ZkWinuiExport.h"

class CRegistry;

// The open and save prompts for files, through the class library's
// CFileDialog. Filters are shown in the order added; the index of the
// filter the user leaves chosen is remembered in the registry value given
// at construction (when one is given) and preselected next time.
class ZKWINUI_API CFilePrompter
{
public:
    // The value is not owned and may be null.
    explicit CFilePrompter(CRegistry* filterIndexValue);
    CFilePrompter(const CFilePrompter&) = delete;
    CFilePrompter& operator=(const CFilePrompter&) = delete;
    virtual ~CFilePrompter();

    // The pattern is extension itself when it begins with '*', else
    // "*." + extension ("*.mpg;*.mpeg" stays as given).
    void AddFilter(const char* extension, const char* description);
    // The name put into the save prompt's file field.
    void SetDefault(const char* file);

    // "Save File": a file whose folder exists; an existing file is replaced
    // only when the user agrees. A default name the dialog refuses is
    // dropped and the prompt shown once more.
    bool PromptSaveAs();
    // "Open File": existing files, several when multiple; the filters added
    // and then "All Files" (*.*), preselected until a choice was remembered.
    bool PromptOpen(bool multiple);

    int GetSelectedCount() const;
    // The path of the chosen file at index, its extension (without the dot)
    // into extension; empty texts for an index out of range.
    CString GetFile(int index, CString& extension) const;
    void ResetFileList();

private:
    struct SFilter;
    struct SResult;

    // Description, NUL, pattern, NUL for each filter; the whole ends in a
    // second NUL.
    std::string FilterText(bool allFiles) const;
    const char* FirstPattern() const;
    bool AddResult(const char* path);

    CRegistry* mFilterIndexValue;
    CPointerList mFilters;
    CPointerList mResults;
    CString mDefaultFile;
};
