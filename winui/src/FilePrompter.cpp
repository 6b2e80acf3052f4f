/*
 * Runs the system's save and open dialogs and keeps the chosen files with their extensions.
 * Callers add filters and perhaps a default name, prompt, then read the results by index. Each
 * prompt first drops the earlier results. If a registry value was given, the filter last used is
 * read from it before the dialog and written back only after files were accepted. Filters and
 * results are heap records owned by this object and freed in its destructor.
 */
#include "zkwinui/FilePrompter.h"

#include <cstring>
#include <memory>
#include <new>

#include "zksystem/FileUtils.h"
#include "zkwinui/Registry.h"

namespace {

constexpr DWORD kSaveBuffer = 260;
constexpr DWORD kOpenBuffer = 66560;

} // namespace

struct CFilePrompter::SFilter
{
    std::string pattern;
    std::string description;
};

struct CFilePrompter::SResult
{
    std::string path;
    std::string extension;
};

CFilePrompter::CFilePrompter(CRegistry* filterIndexValue) : mFilterIndexValue(filterIndexValue) {}

CFilePrompter::~CFilePrompter()
{
    ResetFileList();
    for (int i = 0; i < mFilters.GetItemCount(); ++i)
        delete static_cast<SFilter*>(mFilters.GetAt(i));
    mFilters.RemoveAll();
}

void CFilePrompter::AddFilter(const char* extension, const char* description)
{
    const std::string ext = extension ? extension : "";
    SFilter* filter = new (std::nothrow) SFilter;
    if (!filter)
        return;
    // Both forms are taken: "txt" becomes "*.txt", while "*.txt" stays as it is.
    filter->pattern = (!ext.empty() && ext[0] == '*') ? ext : "*." + ext;
    filter->description = description ? description : "";
    // A negative index means the list did not take the record, so it is still ours to delete.
    if (mFilters.Add(filter) < 0)
        delete filter;
}

void CFilePrompter::SetDefault(const char* file)
{
    mDefaultFile = file ? file : "";
}

std::string CFilePrompter::FilterText(bool allFiles) const
{
    // Builds the dialog's format of zero-ended pairs with one more zero at the end, such as
    // "Text\0*.txt\0\0". The zeros are pushed singly because appending a literal would stop at its
    // first zero.
    std::string text;
    for (int i = 0; i < mFilters.GetItemCount(); ++i) {
        const SFilter* filter = static_cast<const SFilter*>(mFilters.GetAt(i));
        text += filter->description;
        text.push_back('\0');
        text += filter->pattern;
        text.push_back('\0');
    }
    if (allFiles) {
        text += "All Files";
        text.push_back('\0');
        text += "*.*";
        text.push_back('\0');
    }
    text.push_back('\0');
    return text;
}

const char* CFilePrompter::FirstPattern() const
{
    if (mFilters.GetItemCount() == 0)
        return nullptr;
    // Points into the first filter's string, so it holds only while that filter exists unchanged.
    return static_cast<const SFilter*>(mFilters.GetAt(0))->pattern.c_str();
}

bool CFilePrompter::AddResult(const char* path)
{
    SResult* result = new (std::nothrow) SResult;
    if (!result)
        return false;
    result->path = path;
    result->extension = UFileUtils::GetFileExtension(path);
    if (mResults.Add(result) < 0) {
        delete result;
        return false;
    }
    return true;
}

bool CFilePrompter::PromptSaveAs()
{
    ResetFileList();
    CFileDialog dialog(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
    dialog.m_ofn.lpstrTitle = "Save File";
    dialog.m_ofn.Flags |= OFN_PATHMUSTEXIST;
    // The dialog keeps only the pointer, so this string must live until DoModal has returned.
    const std::string filters = FilterText(false);
    dialog.m_ofn.lpstrFilter = filters.c_str();
    dialog.m_ofn.lpstrDefExt = FirstPattern();
    // Filter indexes count from 1, so the default is the first filter.
    dialog.m_ofn.nFilterIndex = mFilterIndexValue ? mFilterIndexValue->GetValue(1) : 1;

    char file[kSaveBuffer] = {};
    const size_t length = static_cast<size_t>(mDefaultFile.GetLength());
    size_t n = length < kSaveBuffer - 1 ? length : kSaveBuffer - 1;
    // Cuts an overlong name between UTF-8 characters. If a two-byte character fills bytes 258 and
    // 259, n goes from 259 back to 258 and the character is dropped whole.
    while (n > 0 && n < length && (static_cast<unsigned char>(mDefaultFile[static_cast<int>(n)]) & 0xC0) == 0x80)
        --n;
    std::memcpy(file, static_cast<const char*>(mDefaultFile), n);
    dialog.m_ofn.lpstrFile = file;
    dialog.m_ofn.nMaxFile = kSaveBuffer;

    INT_PTR answer = dialog.DoModal();
    // A non-zero extended error means the dialog failed rather than was cancelled, as it does on a
    // name it cannot accept; it is tried once more with an empty name.
    if (answer != IDOK && CommDlgExtendedError() != 0) {
        std::memset(file, 0, sizeof file);
        answer = dialog.DoModal();
    }
    if (answer != IDOK)
        return false;
    if (!AddResult(file))
        return false;
    if (mFilterIndexValue)
        mFilterIndexValue->SetValue(dialog.m_ofn.nFilterIndex);
    return true;
}

bool CFilePrompter::PromptOpen(bool multiple)
{
    ResetFileList();
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
    dialog.m_ofn.lpstrTitle = "Open File";
    dialog.m_ofn.Flags |= OFN_FILEMUSTEXIST;
    if (multiple)
        dialog.m_ofn.Flags |= OFN_ALLOWMULTISELECT;
    const std::string filters = FilterText(true);
    dialog.m_ofn.lpstrFilter = filters.c_str();
    dialog.m_ofn.lpstrDefExt = FirstPattern();
    // "All Files" comes after the added filters: with two of them its index is 3.
    const ULONG allFiles = static_cast<ULONG>(mFilters.GetItemCount()) + 1;
    dialog.m_ofn.nFilterIndex = mFilterIndexValue ? mFilterIndexValue->GetValue(allFiles) : allFiles;

    // Large enough for a multiple selection, hence on the heap, and zeroed so that the dialog
    // opens without a name.
    std::unique_ptr<char[]> file(new (std::nothrow) char[kOpenBuffer]());
    if (!file)
        return false;
    dialog.m_ofn.lpstrFile = file.get();
    dialog.m_ofn.nMaxFile = kOpenBuffer;

    if (dialog.DoModal() != IDOK)
        return false;
    // The positions walk through the names in the file buffer, which must therefore still be
    // alive.
    for (POSITION pos = dialog.GetStartPosition(); pos;) {
        CString path = dialog.GetNextPathName(pos);
        if (!AddResult(path))
            return false;
    }
    if (mFilterIndexValue)
        mFilterIndexValue->SetValue(dialog.m_ofn.nFilterIndex);
    return GetSelectedCount() > 0;
}

int CFilePrompter::GetSelectedCount() const
{
    return mResults.GetItemCount();
}

CString CFilePrompter::GetFile(int index, CString& extension) const
{
    const SResult* result = static_cast<const SResult*>(mResults.GetAt(index));
    // Without a record both the path and the extension come back empty.
    if (!result) {
        extension.Empty();
        return CString();
    }
    extension = result->extension.c_str();
    return CString(result->path.c_str());
}

void CFilePrompter::ResetFileList()
{
    for (int i = 0; i < mResults.GetItemCount(); ++i)
        delete static_cast<SResult*>(mResults.GetAt(i));
    mResults.RemoveAll();
}
