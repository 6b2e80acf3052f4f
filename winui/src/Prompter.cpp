/*
 * Asks for a text in a modal dialog. Prompt shows response as the starting text and replaces it
 * only on OK, so cancelling leaves it unchanged.
 */
#include "zkwinui/Prompter.h"

#include "../res/DialogsIds.h"

CPrompter::CPrompter(CWnd* parent) : CDialog(IDD_PROMPTER, parent) {}

CPrompter::~CPrompter() = default;

bool CPrompter::Prompt(const char* prompt, CString& response)
{
    CPrompter dialog(nullptr);
    dialog.SetPromptText(prompt);
    dialog.SetResponseText(response);
    if (dialog.DoModal() != IDOK)
        return false;
    response = dialog.GetResponseText();
    return true;
}

void CPrompter::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROMPT_RESPONSE, mResponseEdit);
    DDX_Text(pDX, IDC_PROMPT_TEXT, mPromptText);
    DDX_Text(pDX, IDC_PROMPT_RESPONSE, mResponseText);
}

BOOL CPrompter::OnInitDialog()
{
    CDialog::OnInitDialog();
    mResponseEdit.SetFocus();
    // FALSE keeps the focus set above; TRUE would move it to the default control.
    return FALSE;
}
