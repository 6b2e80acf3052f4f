// CDialog, dialog data exchange and AfxMessageBox.
//
// Without exceptions a failed exchange is recorded in the CDataExchange:
// Fail() shows nothing itself, moves the focus to the last control and makes
// every later DDX_ call of the same exchange do nothing; UpdateData answers
// FALSE. Numbers are read and written in the C locale whatever the
// process locale is. DWORD and UINT are the same type here: DDX_Text of a
// UINT serves both.
#pragma once

#include "plat/afx/Wnd.h"
#include "plat/user/dialog.h"

#ifndef CB_GETCURSEL
#define CB_GETCURSEL 0x0147
#define CB_SETCURSEL 0x014E
#endif

class PLATAFX_API CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate; // TRUE: controls to members
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl;
    BOOL m_bEditLastControl;
    BOOL m_bFailed;

    // The control nIDC of the dialog, null (and the exchange failed) when
    // there is none.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Marks the exchange failed and puts the focus on the last control.
    void Fail();
};

PLATAFX_API void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
PLATAFX_API void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
PLATAFX_API void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
PLATAFX_API void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
PLATAFX_API void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
PLATAFX_API void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// nIDC is the first radio button of its group; value is the index of the
// checked one, -1 for none.
PLATAFX_API void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
PLATAFX_API void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
// Subclasses the control into rControl the first time.
PLATAFX_API void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// A message box owned by the main window, captioned with the application's
// name.
PLATAFX_API int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);

class PLATAFX_API CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // The template stays the caller's; it must live while the dialog does.
    BOOL InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr);
    // IDOK, IDCANCEL or the EndDialog result; -1 when the dialog cannot be made.
    virtual INT_PTR DoModal();

    using CWnd::Create;
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr);

    void EndDialog(int nResult);
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Commands nobody in the dialog handles go to the application.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);

    LPCTSTR m_lpszTemplateName;
    UINT m_nIDHelp;
    LPCDLGTEMPLATE m_lpDialogTemplate;
    CWnd* m_pParentWnd;
    BOOL m_bModal;

    DECLARE_MESSAGE_MAP()

private:
    LPCDLGTEMPLATE FindTemplate(LPCTSTR lpszName, HINSTANCE* phInst) const;
    static INT_PTR DlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
};
