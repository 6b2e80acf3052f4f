/*
 * Asks a yes/no question in a modal dialog and can repeat the answer: once the apply-to-all box is
 * ticked, later calls to Prompt return the stored answer without opening the dialog, until Reset
 * clears both.
 */
#include "zkwinui/RepeatPrompter.h"

#include "../res/DialogsIds.h"

BEGIN_MESSAGE_MAP(CRepeatPrompter, CDialog)
ON_COMMAND(IDYES, OnYes)
ON_COMMAND(IDNO, OnNo)
END_MESSAGE_MAP()

CRepeatPrompter::CRepeatPrompter(CWnd* parent)
    : CDialog(IDD_REPEAT_PROMPTER, parent), mAnswer(false), mApplyToAll(0) {}

CRepeatPrompter::~CRepeatPrompter() = default;

void CRepeatPrompter::Reset()
{
    mApplyToAll = 0;
    mAnswer = false;
}

bool CRepeatPrompter::Prompt(const char* text)
{
    if (mApplyToAll != 0)
        return mAnswer;
    mText = text;
    // A result other than IDYES, such as a cancelled or failed dialog, counts as no.
    mAnswer = DoModal() == IDYES;
    return mAnswer;
}

void CRepeatPrompter::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_APPLY_TO_ALL, mApplyToAll);
    DDX_Text(pDX, IDC_PROMPT_TEXT, mText);
}

void CRepeatPrompter::OnYes()
{
    // EndDialog does not read the controls, so the box is fetched before closing.
    UpdateData(TRUE);
    EndDialog(IDYES);
}

void CRepeatPrompter::OnNo()
{
    UpdateData(TRUE);
    EndDialog(IDNO);
}
