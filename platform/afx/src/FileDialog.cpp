/*
 * Shows the system's open or save dialog and hands out the chosen paths. The constructor prepares
 * one OPENFILENAME structure that points into the object's own buffers, DoModal passes it to the
 * system, and the getters read the results from the same buffers. CDialog supplies the parent
 * window, but its template and data exchange play no part in DoModal. Because of those inner
 * pointers, a plain copy of the object would still refer to the buffers of the first.
 */
#include "plat/afx/FileDialog.h"

#include "plat/afx/WinApp.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : m_ofn{}, m_bOpenFileDialog(bOpenFileDialog)
{
    m_pParentWnd = pParentWnd;
    std::memset(m_szFileTitle, 0, sizeof m_szFileTitle);
    std::memset(m_szFileName, 0, sizeof m_szFileName);
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = MAX_PATH;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = MAX_PATH;
    // Only the pointer is stored, so the caller's extension text must live until DoModal returns.
    m_ofn.lpstrDefExt = lpszDefExt;
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
    if (lpszFileName) {
        // Cut on a character boundary.
        size_t n = std::strlen(lpszFileName);
        // MAX_PATH is 260, so at most 259 bytes are copied and the zeroed buffer supplies the NUL.
        // In UTF-8 the bytes 10xxxxxx continue a character: if one starts at 258 and continues at
        // 259, n drops to 258 and the character is left out whole.
        if (n > MAX_PATH - 1) {
            n = MAX_PATH - 1;
            while (n > 0 && (static_cast<unsigned char>(lpszFileName[n]) & 0xC0) == 0x80)
                --n;
        }
        std::memcpy(m_szFileName, lpszFileName, n);
    }
    if (lpszFilter && *lpszFilter) {
        // "A|*.a|B|*.b||": every '|' becomes a NUL, and the text ends in two.
        size_t n = std::strlen(lpszFilter);
        char* buf = m_strFilter.GetBuffer(static_cast<int>(n) + 2);
        if (buf) {
            std::memcpy(buf, lpszFilter, n);
            buf[n] = '\0';
            buf[n + 1] = '\0';
            for (size_t i = 0; i < n; ++i)
                if (buf[i] == '|')
                    buf[i] = '\0';
            // The length is given outright, since measuring up to the first NUL would keep only
            // the first filter label.
            m_strFilter.ReleaseBuffer(static_cast<int>(n) + 1);
            m_ofn.lpstrFilter = m_strFilter;
        }
    }
}

CFileDialog::~CFileDialog() = default;

// Cancelling and a failure of the system dialog both come back as IDCANCEL.
INT_PTR CFileDialog::DoModal()
{
    CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    m_ofn.hwndOwner = parent ? parent->GetSafeHwnd() : nullptr;
    BOOL ok = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
    return ok ? IDOK : IDCANCEL;
}

// After a choice of several files this is the folder alone, because the text stops at the first
// NUL.
CString CFileDialog::GetPathName() const
{
    return CString(m_ofn.lpstrFile);
}

CString CFileDialog::GetFileName() const
{
    CString path = GetPathName();
    int slash = path.ReverseFind('/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot <= 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot <= 0 ? name : name.Left(dot);
}

BOOL CFileDialog::GetReadOnlyPref() const
{
    return (m_ofn.Flags & OFN_READONLY) ? TRUE : FALSE;
}

// A position is a pointer into the file buffer, so it is valid only until the buffer changes.
POSITION CFileDialog::GetStartPosition() const
{
    if (!m_ofn.lpstrFile || !*m_ofn.lpstrFile)
        return nullptr;
    return reinterpret_cast<POSITION>(m_ofn.lpstrFile);
}

CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    const char* file = m_ofn.lpstrFile;
    const char* at = reinterpret_cast<const char*>(pos);
    if (!file || !at) {
        pos = nullptr;
        return CString();
    }
    // With several files the buffer holds "/dir", "a", "b", each ended by a NUL, and one more NUL
    // at the end. The calls then give "/dir/a" and "/dir/b", and pos becomes null with the second.
    const char* second = file + std::strlen(file) + 1;
    if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT) || *second == '\0') {
        // A single file: its full path.
        pos = nullptr;
        return CString(file);
    }
    // The folder, then the names.
    if (at == file)
        at = second;
    CString path(file);
    // A root folder already ends in a slash and must not get another.
    if (path.IsEmpty() || path[path.GetLength() - 1] != '/')
        path += '/';
    path += at;
    const char* next = at + std::strlen(at) + 1;
    pos = *next ? reinterpret_cast<POSITION>(const_cast<char*>(next)) : nullptr;
    return path;
}
