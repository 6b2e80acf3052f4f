// CFile: unbuffered binary file access over the kernel's file handles.
//
// Nothing here throws. Open returns FALSE and fills the optional
// CFileException; Read returns the bytes read (0 on failure or at the end);
// Write returns FALSE unless every byte was written; Seek and GetPosition
// return -1 on failure; GetLength returns 0 on failure; GetLastError holds
// the kernel's reason. Positions and lengths are 32-bit. The constructor
// that opens leaves m_hFile at hFileNull when the open fails. Open on a
// file that is already open is refused.
#pragma once

#include "plat/afx/Exception.h"
#include "plat/afx/Object.h"
#include "plat/afx/String.h"

// Filled by CFile::Open as its report of a failure; never thrown.
class PLATAFX_API CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none,
        generic,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    explicit CFileException(int cause = none, LONG lOsError = -1, LPCTSTR lpszArchiveName = nullptr)
        : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName)
    {
    }

    // The cause that matches a kernel error code.
    static int OsErrorToException(LONG lOsError);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

class PLATAFX_API CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = (int)0x8000
    };
    enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };

    static const HANDLE hFileNull;

    CFile();
    // Takes over an open handle without closing it at destruction.
    explicit CFile(HANDLE hFile);
    CFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    ~CFile() override;

    // shareCompat is taken as shareExclusive. modeCreate truncates an
    // existing file unless modeNoTruncate is given too.
    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
    virtual UINT Read(void* lpBuf, UINT nCount);
    virtual BOOL Write(const void* lpBuf, UINT nCount);
    virtual LONG Seek(LONG lOff, UINT nFrom);
    void SeekToBegin() { Seek(0, begin); }
    DWORD SeekToEnd() { return (DWORD)Seek(0, end); }
    virtual DWORD GetLength() const;
    virtual DWORD GetPosition() const;
    // Moves the position to the new length.
    virtual BOOL SetLength(DWORD dwNewLen);
    virtual BOOL Flush();
    virtual void Close();
    virtual void Abort();

    CString GetFileName() const;
    CString GetFileTitle() const;
    CString GetFilePath() const { return m_strFileName; }
    void SetFilePath(LPCTSTR lpszNewName) { m_strFileName = lpszNewName; }

    static BOOL Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName);
    static BOOL Remove(LPCTSTR lpszFileName);

    HANDLE m_hFile;
    BOOL m_bCloseOnDelete;
    CString m_strFileName;
};
