/*
 * Runs modal and modeless dialogs on top of the Windows dialog manager and moves values between
 * their controls and C++ variables. DoModal and CreateIndirect hand the dialog object to DlgProc
 * as the creation parameter; DlgProc attaches it to the new window and calls OnInitDialog. That
 * fills the controls through UpdateData(FALSE), and OnOK reads them back through UpdateData(TRUE)
 * before closing. UpdateData builds a CDataExchange for DoDataExchange, and the DDX functions
 * share its direction, last control and failure flag. Once the flag is set, PrepareCtrl makes the
 * remaining exchanges do nothing.
 */
#include "plat/afx/Dialog.h"

#include "plat/afx/WinApp.h"
#include "plat/user/resource.h"

#include <charconv>
#include <cstring>
#include <system_error>

// Data exchange.

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd), m_hWndLastControl(nullptr),
      m_bEditLastControl(FALSE), m_bFailed(FALSE)
{
}

// Finds the control for one exchange and remembers it, so that Fail knows where to put the focus.
// After a failure it returns null, which the callers take as the sign to leave their value alone.
// A missing control counts as a failure too.
HWND CDataExchange::PrepareCtrl(int nIDC)
{
    if (m_bFailed)
        return nullptr;
    HWND hWnd = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
    if (!hWnd) {
        m_bFailed = TRUE;
        return nullptr;
    }
    m_hWndLastControl = hWnd;
    m_bEditLastControl = FALSE;
    return hWnd;
}

// PrepareCtrl clears the edit flag, so it has to be set after that call.
HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND hWnd = PrepareCtrl(nIDC);
    if (hWnd)
        m_bEditLastControl = TRUE;
    return hWnd;
}

void CDataExchange::Fail()
{
    m_bFailed = TRUE;
    // Focus moves only when reading from the controls; there the user has something to correct.
    if (!m_bSaveAndValidate || !m_hWndLastControl)
        return;
    ::SetFocus(m_hWndLastControl);
    if (m_bEditLastControl)
        ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
}

namespace {

CString ControlText(HWND hWnd)
{
    CString text;
    int len = static_cast<int>(::GetWindowTextLengthA(hWnd));
    // The extra byte holds the NUL that GetWindowTextA writes, and ReleaseBuffer takes the final
    // length from that NUL.
    char* buf = text.GetBuffer(len + 1);
    if (!buf)
        return text;
    ::GetWindowTextA(hWnd, buf, len + 1);
    text.ReleaseBuffer();
    return text;
}

// The text without surrounding blanks and a leading '+'; empty when blank.
void Trimmed(const CString& text, const char** first, const char** last)
{
    const char* b = text;
    const char* e = b + std::strlen(b);
    while (b < e && (*b == ' ' || *b == '\t'))
        ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t'))
        --e;
    // from_chars accepts no leading plus, so "+5" is passed on as "5". A lone "+" and "+-5" keep
    // their plus and are therefore rejected, where dropping it would turn "+-5" into -5.
    if (b < e && *b == '+' && e - b > 1 && b[1] != '-')
        ++b;
    *first = b;
    *last = e;
}

template <typename T> bool ParseNumber(const CString& text, T& out)
{
    const char* b;
    const char* e;
    Trimmed(text, &b, &e);
    if (b == e)
        return false;
    T v{};
    auto r = std::from_chars(b, e, v);
    // The whole text must be used up: "12abc" stops at the 'a' and is refused, as is a number too
    // large for T. In both cases `out` keeps its old value.
    if (r.ec != std::errc() || r.ptr != e)
        return false;
    out = v;
    return true;
}

template <typename T> void ExchangeNumber(CDataExchange* pDX, int nIDC, T& value, const char* prompt)
{
    HWND hWnd = pDX->PrepareEditCtrl(nIDC);
    if (!hWnd)
        return;
    if (pDX->m_bSaveAndValidate) {
        if (!ParseNumber(ControlText(hWnd), value)) {
            AfxMessageBox(prompt, MB_ICONEXCLAMATION);
            // Comes after the message box has closed, so the focus ends on the field with its text
            // selected.
            pDX->Fail();
        }
        return;
    }
    char buf[64];
    // Doubles get 15 significant digits, so 0.1 + 0.2 is shown as 0.3. One byte of buf is held
    // back because to_chars writes no NUL.
    std::to_chars_result r;
    if constexpr (std::is_floating_point_v<T>)
        r = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::general, 15);
    else
        r = std::to_chars(buf, buf + sizeof buf - 1, value);
    *r.ptr = '\0';
    ::SetWindowTextA(hWnd, buf);
}

} // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND hWnd = pDX->PrepareEditCtrl(nIDC);
    if (!hWnd)
        return;
    if (pDX->m_bSaveAndValidate)
        value = ControlText(hWnd);
    else
        ::SetWindowTextA(hWnd, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    ExchangeNumber(pDX, nIDC, value, "Please enter an integer.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    ExchangeNumber(pDX, nIDC, value, "Please enter a positive integer.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, long& value)
{
    ExchangeNumber(pDX, nIDC, value, "Please enter an integer.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    ExchangeNumber(pDX, nIDC, value, "Please enter a number.");
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (!hWnd)
        return;
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageA(hWnd, BM_GETCHECK, 0, 0));
    else
        ::SendMessageA(hWnd, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// nIDC names the first button of the group, and the value is the zero-based place of the checked
// one: with the second of three checked it is 1. With none checked it is -1, and writing -1 clears
// them all.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (!hWnd)
        return;
    if (pDX->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    for (HWND h = hWnd; h; h = ::GetWindow(h, GW_HWNDNEXT), ++index) {
        // The first button usually carries WS_GROUP itself, so only a later one with that style
        // starts the next group and ends the walk.
        if (h != hWnd && (::GetWindowLongA(h, GWL_STYLE) & WS_GROUP))
            break;
        if (!(::SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            break;
        if (pDX->m_bSaveAndValidate) {
            if (value < 0 && ::SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = index;
        } else {
            ::SendMessageA(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
}

// An index of -1 stands for no selection in both directions.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (!hWnd)
        return;
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessageA(hWnd, CB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(hWnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Attaches the control once; later exchanges find m_hWnd set and leave it. A failed attachment
// sets the flag directly, without the focus change that Fail makes.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    if (rControl.m_hWnd)
        return;
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (hWnd && !rControl.SubclassWindow(hWnd))
        pDX->m_bFailed = TRUE;
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT)
{
    CWinApp* pApp = AfxGetApp();
    CWnd* pMain = AfxGetMainWnd();
    return ::MessageBoxA(CWnd::SafeHwnd(pMain), lpszText, pApp ? pApp->m_pszAppName : nullptr, nType);
}

// CDialog.

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog()
    : m_lpszTemplateName(nullptr), m_nIDHelp(0), m_lpDialogTemplate(nullptr), m_pParentWnd(nullptr), m_bModal(FALSE)
{
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog()
{
    m_lpszTemplateName = MAKEINTRESOURCEA(nIDTemplate);
    m_nIDHelp = nIDTemplate;
    m_pParentWnd = pParentWnd;
}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd) : CDialog()
{
    m_lpszTemplateName = lpszTemplateName;
    m_pParentWnd = pParentWnd;
}

CDialog::~CDialog() = default;

// The template in memory takes precedence over a named one in FindTemplate, and OnInitDialog then
// loads no initial data.
BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd)
{
    if (!lpDialogTemplate)
        return FALSE;
    m_lpDialogTemplate = lpDialogTemplate;
    m_pParentWnd = pParentWnd;
    return TRUE;
}

// Also reports the module that holds the template, which DoModal needs for creating the dialog.
LPCDLGTEMPLATE CDialog::FindTemplate(LPCTSTR lpszName, HINSTANCE* phInst) const
{
    *phInst = AfxGetInstanceHandle();
    if (m_lpDialogTemplate)
        return m_lpDialogTemplate;
    if (!lpszName)
        return nullptr;
    HINSTANCE hInst = AfxFindResourceHandle(lpszName, RT_DIALOG);
    HRSRC hRsrc = ::FindResourceA(hInst, lpszName, RT_DIALOG);
    HGLOBAL hGlobal = hRsrc ? ::LoadResource(hInst, hRsrc) : nullptr;
    *phInst = hInst;
    return hGlobal ? static_cast<LPCDLGTEMPLATE>(::LockResource(hGlobal)) : nullptr;
}

// Acts only on WM_INITDIALOG, whose lParam is the `this` given at creation. The result of
// OnInitDialog tells the dialog manager whether to set the default focus.
INT_PTR CDialog::DlgProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    CDialog* pDlg = reinterpret_cast<CDialog*>(lParam);
    if (!pDlg || !pDlg->SubclassWindow(hWnd))
        return TRUE;
    return pDlg->OnInitDialog();
}

INT_PTR CDialog::DoModal()
{
    HINSTANCE hInst;
    LPCDLGTEMPLATE tmpl = FindTemplate(m_lpszTemplateName, &hInst);
    // An object can hold one window at a time, so a second run while it is open gives -1.
    if (!tmpl || m_hWnd)
        return -1;
    CWnd* pParent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    m_bModal = TRUE;
    INT_PTR result = ::DialogBoxIndirectParamA(hInst, tmpl, SafeHwnd(pParent), &CDialog::DlgProc,
                                               reinterpret_cast<LPARAM>(this));
    m_bModal = FALSE;
    // Letting go of the handle allows the same object to run again, since the check above refuses
    // one that still has a window.
    if (m_hWnd)
        Detach();
    return result;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    return Create(MAKEINTRESOURCEA(nIDTemplate), pParentWnd);
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
{
    // Kept because OnInitDialog uses the name to load the initial data while the window is being
    // created.
    m_lpszTemplateName = lpszTemplateName;
    HINSTANCE hInst;
    LPCDLGTEMPLATE tmpl = FindTemplate(lpszTemplateName, &hInst);
    return tmpl ? CreateIndirect(tmpl, pParentWnd) : FALSE;
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd)
{
    if (!lpDialogTemplate || m_hWnd)
        return FALSE;
    m_pParentWnd = pParentWnd;
    m_bModal = FALSE;
    HINSTANCE hInst = AfxGetInstanceHandle();
    HWND hWnd = ::CreateDialogIndirectParamA(hInst, lpDialogTemplate, SafeHwnd(pParentWnd), &CDialog::DlgProc,
                                             reinterpret_cast<LPARAM>(this));
    // DlgProc sets m_hWnd during the call above, so the comparison also catches a window that was
    // created but not attached.
    return hWnd && m_hWnd == hWnd;
}

void CDialog::EndDialog(int nResult)
{
    if (m_hWnd)
        ::EndDialog(m_hWnd, nResult);
}

// TRUE reads the controls into the variables, FALSE writes them out. Values read before a failing
// field keep their new contents.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return !dx.m_bFailed;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnInitDialog()
{
    // The template's initial data first, so the exchange finds it.
    if (!m_lpDialogTemplate && m_lpszTemplateName && !ExecuteDlgInit(m_lpszTemplateName)) {
        EndDialog(-1);
        return FALSE;
    }
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A failed check keeps the dialog open for correction.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    // Only a modeless dialog needs this, as a modal one has its own message loop. Keyboard
    // messages alone are passed on, for Tab, arrows, Enter and Escape.
    if (m_bModal || !m_hWnd || !pMsg || pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return FALSE;
    return ::IsDialogMessageA(m_hWnd, pMsg);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The dialog's own handlers come first; the application sees only what they leave.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
