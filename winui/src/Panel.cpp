/*
 * Turns a dialog template into a child panel that fills a window or the page area of a tab
 * control. CreateInWindow builds the dialog, notes its original size, leaves it hidden and fits it
 * to the host; showing it is up to the caller. Whether a panel is enabled is a flag of its own,
 * and a change is broadcast so that a listener can rearrange its panels.
 */
#include "zkwinui/Panel.h"


BEGIN_MESSAGE_MAP(CPanel, CDialog)
ON_WM_KEYUP()
ON_WM_SHOWWINDOW()
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPanel::CPanel(unsigned templateId, CWnd* parent)
    : CDialog(templateId, parent), mTemplateId(templateId), mNativeRect(0, 0, 0, 0), mEnabled(true)
{
}

// The broadcaster part goes first (its listeners hear message 0), then the
// dialog.
CPanel::~CPanel() = default;

bool CPanel::CreateInWindow(CWnd* window)
{
    if (!CreateFromTemplate(window))
        return false;
    FitInWindow(window);
    return true;
}

bool CPanel::CreateInWindow(CTabCtrl* tab)
{
    if (!CreateFromTemplate(tab))
        return false;
    FitInWindow(tab);
    return true;
}

bool CPanel::CreateFromTemplate(CWnd* window)
{
    if (!window)
        return false;
    LPCTSTR name = MAKEINTRESOURCEA(mTemplateId);
    // Looks for the module that holds the template, which may be an extension DLL.
    HINSTANCE module = AfxFindResourceHandle(name, RT_DIALOG);
    HRSRC found = ::FindResourceA(module, name, RT_DIALOG);
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    // A child window needs its parent from the start here.
    if (!data || !CreateIndirect(static_cast<LPCDLGTEMPLATE>(data), window))
        return false;
    // Taken before FitInWindow resizes the panel, so it keeps the size the template gives.
    GetClientRect(&mNativeRect);
    SetParent(window);
    ShowWindow(SW_HIDE);
    return true;
}

void CPanel::FitInWindow(CWnd* window)
{
    if (!window)
        return;
    CRect client;
    window->GetClientRect(&client);
    MoveWindow(&client, TRUE);
}

void CPanel::FitInWindow(CTabCtrl* tab)
{
    if (!tab)
        return;
    CRect display;
    tab->GetClientRect(&display);
    // With FALSE, AdjustRect shrinks the rectangle to the display area, leaving the tabs
    // uncovered.
    tab->AdjustRect(FALSE, &display);
    MoveWindow(&display, TRUE);
}

void CPanel::SetEnable(bool enabled)
{
    // Setting the same value again sends no message. The window itself is not enabled or disabled
    // here; listeners act on the flag.
    if (enabled == mEnabled)
        return;
    mEnabled = enabled;
    Broadcast(kPanelEnableChanged, nullptr, nullptr);
}

BOOL CPanel::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Not CDialog's: nothing goes on to the parent or the application.
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

bool CPanel::IsEnabled()
{
    return mEnabled;
}

void CPanel::Refresh() {}

CString CPanel::GetDetailedText(bool& ok)
{
    // A panel without text of its own still counts as successful.
    ok = true;
    return CString("");
}

void CPanel::DoDataExchange(CDataExchange*) {}
// Left empty because the CDialog handler would end the dialog, and Enter would make an embedded
// panel vanish from its host.
void CPanel::OnOK() {}
// Empty for the same reason, here for Esc.
void CPanel::OnCancel() {}

void CPanel::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CDialog::OnKeyUp(nChar, nRepCnt, nFlags);
}

void CPanel::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
}

void CPanel::OnClose()
{
    CDialog::OnClose();
}

void CPanel::OnDestroy()
{
    CDialog::OnDestroy();
}
