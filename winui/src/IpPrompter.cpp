/*
 * Asks the user for an IPv4 address in a modal dialog. Prompt starts the dialog with the caller's
 * address and changes it only on OK. The text becomes a number for the address control in
 * OnInitDialog and dotted text again in OnOK.
 */
#include "zkwinui/IpPrompter.h"

#include "zkwinui/IpUtils.h"

#include "../res/DialogsIds.h"

CIpPrompter::CIpPrompter(CWnd* parent) : CDialog(IDD_IP_PROMPTER, parent) {}

CIpPrompter::~CIpPrompter() = default;

bool CIpPrompter::Prompt(const char* prompt, CString& address)
{
    CIpPrompter dialog(nullptr);
    dialog.SetPromptText(prompt);
    dialog.SetResponseAddress(address);
    if (dialog.DoModal() != IDOK)
        return false;
    address = dialog.GetResponseAddress();
    return true;
}

void CIpPrompter::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_IP_ADDRESS, mAddressControl);
    DDX_Text(pDX, IDC_PROMPT_TEXT, mPromptText);
}

BOOL CIpPrompter::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches mAddressControl; before that it has no
    // window to fill.
    CDialog::OnInitDialog();
    mAddressControl.SetAddress(UIpUtils::ParseIpAddress(mResponseAddress));
    mAddressControl.SetFocus();
    // FALSE keeps the focus set above.
    return FALSE;
}

void CIpPrompter::OnOK()
{
    DWORD address = 0;
    // Read while the control still exists, as Prompt fetches the text after the dialog has closed.
    mAddressControl.GetAddress(address);
    mResponseAddress = UIpUtils::FormatIpAddress(address);
    CDialog::OnOK();
}
