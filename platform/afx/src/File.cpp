/*
 * Wraps a Win32 file handle and translates system error codes into a small set of causes. Open
 * turns the flag word into access, sharing and creation arguments, then stores the handle, the
 * full path and the duty to close. Reading, writing and seeking work on that handle and report
 * failure through their results, with details in the thread's last error; Open can also fill a
 * CFileException. Close returns the object to its empty state, after which Open may be called
 * again.
 */
#include "plat/afx/File.h"

#include <climits>

#include "plat/kernel/error.h"
#include "plat/kernel/file.h"

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CFileException, CException)

void CException::Delete()
{
    // With the flag set the object must come from new, and the caller must not touch it
    // afterwards.
    if (m_bAutoDelete)
        delete this;
}

// The base class has no text to offer, so it empties the outputs and returns FALSE.
BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (lpszError && nMaxError > 0)
        lpszError[0] = '\0';
    if (pnHelpContext)
        *pnHelpContext = 0;
    return FALSE;
}
IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

// Several system codes share one cause, so callers that need the exact reason should read
// m_lOsError.
int CFileException::OsErrorToException(LONG lOsError) {
    switch (lOsError) {
    case ERROR_SUCCESS:
        return none;
    case ERROR_FILE_NOT_FOUND:
        return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
        return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
        return tooManyOpenFiles;
    // A file that already exists is grouped with refused access.
    case ERROR_ACCESS_DENIED:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_WRITE_PROTECT:
    case ERROR_DIRECTORY:
        return accessDenied;
    case ERROR_INVALID_HANDLE:
        return invalidFile;
    case ERROR_CURRENT_DIRECTORY:
        return removeCurrentDir;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK:
        return badSeek;
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
        return hardIO;
    case ERROR_SHARING_VIOLATION:
        return sharingViolation;
    case ERROR_LOCK_VIOLATION:
        return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return diskFull;
    case ERROR_HANDLE_EOF:
        return endOfFile;
    default:
        return generic;
    }
}

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

// A handle passed in stays the caller's: the destructor leaves it open, though an explicit Close
// does close it.
CFile::CFile(HANDLE hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE) {}

// A constructor returns no result, so a failed open shows only in m_hFile still being hFileNull.
CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) : CFile() { Open(lpszFileName, nOpenFlags); }

CFile::~CFile() {
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        Close();
}

// Fills pError, when given, on success as well as failure, so nothing from an earlier use remains
// in it.
BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
    if (pError != nullptr) {
        pError->m_cause = CFileException::none;
        pError->m_lOsError = 0;
        pError->m_strFileName = lpszFileName;
    }
    // An open object must be closed first; opening over it would lose the old handle.
    if (m_hFile != hFileNull || lpszFileName == nullptr || lpszFileName[0] == 0) {
        DWORD error = m_hFile != hFileNull ? ERROR_INVALID_HANDLE : ERROR_INVALID_NAME;
        SetLastError(error);
        if (pError != nullptr) {
            pError->m_lOsError = (LONG)error;
            pError->m_cause = m_hFile != hFileNull ? CFileException::generic : CFileException::badPath;
        }
        return FALSE;
    }

    DWORD access;
    // The low two bits choose the access, and a combination that matches none of the three modes
    // is refused.
    switch (nOpenFlags & 3) {
    case modeRead:
        access = GENERIC_READ;
        break;
    case modeWrite:
        access = GENERIC_WRITE;
        break;
    case modeReadWrite:
        access = GENERIC_READ | GENERIC_WRITE;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        if (pError != nullptr) {
            pError->m_lOsError = ERROR_INVALID_PARAMETER;
            pError->m_cause = CFileException::generic;
        }
        return FALSE;
    }

    DWORD share;
    switch (nOpenFlags & 0x70) {
    case shareDenyWrite:
        share = FILE_SHARE_READ;
        break;
    case shareDenyRead:
        share = FILE_SHARE_WRITE;
        break;
    case shareDenyNone:
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        break;
    // With no sharing flag, or an unknown one, the file is opened exclusively.
    default:
        share = 0;
        break;
    }

    // Without modeCreate the file must exist. modeNoTruncate counts only together with modeCreate,
    // where it keeps existing contents.
    DWORD disposition = OPEN_EXISTING;
    if (nOpenFlags & modeCreate)
        disposition = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;

    char full[4096];
    DWORD n = GetFullPathNameA(lpszFileName, sizeof full, full, nullptr);
    // GetFullPathNameA returns 0 on failure and the needed size when the buffer is too small; both
    // fall back to the name as given.
    CString path = (n > 0 && n < sizeof full) ? CString(full) : CString(lpszFileName);

    HANDLE h = CreateFileA(lpszFileName, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // Fetched before anything else, as later calls may change the last error.
        LONG error = (LONG)GetLastError();
        if (pError != nullptr) {
            pError->m_lOsError = error;
            pError->m_cause = CFileException::OsErrorToException(error);
            pError->m_strFileName = path;
        }
        return FALSE;
    }
    m_hFile = h;
    m_bCloseOnDelete = TRUE;
    m_strFileName = path;
    if (pError != nullptr)
        pError->m_strFileName = path;
    return TRUE;
}

// A result of 0 means end of file, a failure or a zero count; fewer bytes than asked for is normal
// near the end.
UINT CFile::Read(void* lpBuf, UINT nCount) {
    if (nCount == 0)
        return 0;
    if (lpBuf == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DWORD read = 0;
    if (!ReadFile(m_hFile, lpBuf, nCount, &read, nullptr))
        return 0;
    return read;
}

BOOL CFile::Write(const void* lpBuf, UINT nCount) {
    // Writing nothing succeeds only on an open file.
    if (nCount == 0)
        return m_hFile != hFileNull;
    if (lpBuf == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD written = 0;
    if (!WriteFile(m_hFile, lpBuf, nCount, &written, nullptr))
        return FALSE;
    // A partial write counts as a failure, although the bytes already written stay in the file.
    if (written != nCount) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return TRUE;
}

LONG CFile::Seek(LONG lOff, UINT nFrom) {
    // nFrom goes straight to SetFilePointerEx, so the class's origins must have the same numbers
    // as FILE_BEGIN, FILE_CURRENT and FILE_END.
    if (nFrom > end) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    LARGE_INTEGER distance;
    distance.QuadPart = lOff;
    LARGE_INTEGER now;
    now.QuadPart = 0;
    if (!SetFilePointerEx(m_hFile, distance, &now, nFrom))
        return -1;
    if (now.QuadPart > LONG_MAX) {
        SetLastError(ERROR_SEEK);
        return -1;
    }
    return (LONG)now.QuadPart;
}

// Sizes above 0xFFFFFFFF are reported as that value, and a failure gives 0, just like an empty
// file.
DWORD CFile::GetLength() const {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_hFile, &size))
        return 0;
    return size.QuadPart > 0xFFFFFFFFLL ? 0xFFFFFFFFu : (DWORD)size.QuadPart;
}

// Moving by zero from the current place reads the position without changing it.
DWORD CFile::GetPosition() const {
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    LARGE_INTEGER now;
    if (!SetFilePointerEx(m_hFile, zero, &now, FILE_CURRENT))
        return (DWORD)-1;
    return (DWORD)now.QuadPart;
}

// Cuts or extends the file and leaves the file position at the new end.
BOOL CFile::SetLength(DWORD dwNewLen) {
    LARGE_INTEGER distance;
    distance.QuadPart = dwNewLen;
    if (!SetFilePointerEx(m_hFile, distance, nullptr, FILE_BEGIN))
        return FALSE;
    return SetEndOfFile(m_hFile);
}

BOOL CFile::Flush() {
    if (m_hFile == hFileNull) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return FlushFileBuffers(m_hFile);
}

// Clearing the handle makes a second call do nothing.
void CFile::Close() {
    if (m_hFile != hFileNull)
        CloseHandle(m_hFile);
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}

void CFile::Abort() { Close(); }

CString CFile::GetFileName() const {
    int slash = m_strFileName.ReverseFind('/');
    return slash < 0 ? m_strFileName : m_strFileName.Mid(slash + 1);
}

// Drops the last extension only: "a.tar.gz" gives "a.tar". A dot in first place is part of the
// name, so ".profile" stays whole.
CString CFile::GetFileTitle() const {
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot > 0 ? name.Left(dot) : name;
}

BOOL CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName) { return MoveFileA(lpszOldName, lpszNewName); }

BOOL CFile::Remove(LPCTSTR lpszFileName) { return DeleteFileA(lpszFileName); }
