// CFileDialog: the open and save dialogs of GetOpenFileName and
// GetSaveFileName.
//
// The filter takes the class library's form, "Text (*.txt)|*.txt|All|*.*||".
// m_ofn may be changed between construction and DoModal; a program that
// wants many files gives m_ofn.lpstrFile a larger buffer of its own (and
// nMaxFile) and sets OFN_ALLOWMULTISELECT. The dialog window is not
// attached to the object: no message map of a derived class sees it.
#pragma once

#include "plat/afx/Dialog.h"
#include "plat/afx/String.h"
#include "plat/user/commdlg.h"

class PLATAFX_API CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr);
    ~CFileDialog() override;

    // IDOK or IDCANCEL (a failure too: CommDlgExtendedError tells which).
    INT_PTR DoModal() override;

    // The chosen file's full path (the folder when several were chosen).
    CString GetPathName() const;
    // Its name, extension and name without extension.
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    BOOL GetReadOnlyPref() const;

    // The chosen files one by one: null once the last has been returned.
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

    OPENFILENAME m_ofn;

protected:
    BOOL m_bOpenFileDialog;
    CString m_strFilter;
    TCHAR m_szFileTitle[MAX_PATH];
    TCHAR m_szFileName[MAX_PATH];
};
