/*
 * Lets the user pick one text from a list box in a modal dialog. Texts added before Prompt wait as
 * heap copies in mPendingChoices, because the list box does not exist yet; OnInitDialog moves them
 * into it and frees them. OK and a double click both store the chosen line in mResponseText.
 */
#include "zkwinui/Selector.h"

#include "../res/DialogsIds.h"

#include <new>

BEGIN_MESSAGE_MAP(CSelector, CDialog)
ON_LBN_DBLCLK(IDC_SELECTOR_LIST, OnDblclkListSelect)
END_MESSAGE_MAP()

CSelector::CSelector(CWnd* parent) : CDialog(IDD_SELECTOR, parent), mTitle("Select") {}

CSelector::~CSelector()
{
    ReleasePending();
}

void CSelector::ReleasePending()
{
    int count = mPendingChoices.GetItemCount();
    for (int i = 0; i < count; ++i)
        delete static_cast<CString*>(mPendingChoices.GetAt(i));
    mPendingChoices.RemoveAll();
}

void CSelector::AddSelection(const char* text, bool selected)
{
    CString* choice = new (std::nothrow) CString(text);
    if (!choice)
        return;
    // A negative index means the list did not take the pointer, so the copy is still ours to free.
    if (mPendingChoices.Add(choice) < 0) {
        delete choice;
        return;
    }
    // With several preselected texts the last one wins.
    if (selected)
        mResponseText = text;
}

bool CSelector::Prompt()
{
    return DoModal() == IDOK;
}

bool CSelector::RetrieveResponseText()
{
    if (!mList.m_hWnd)
        return false;
    int selected = mList.GetCurSel();
    if (selected < 0)
        return false;
    mList.GetText(selected, mResponseText);
    return true;
}

void CSelector::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SELECTOR_LIST, mList);
    DDX_Text(pDX, IDC_PROMPT_TEXT, mPromptText);
}

BOOL CSelector::OnInitDialog()
{
    CDialog::OnInitDialog();
    int count = mPendingChoices.GetItemCount();
    for (int i = 0; i < count; ++i)
        mList.AddString(*static_cast<CString*>(mPendingChoices.GetAt(i)));
    ReleasePending();
    mList.SelectString(-1, mResponseText);
    mList.SetFocus();
    SetWindowText(mTitle);
    // FALSE keeps the focus set above; TRUE would let Windows move it to the first control.
    return FALSE;
}

void CSelector::OnOK()
{
    // Without a selected line the dialog stays open.
    if (RetrieveResponseText())
        CDialog::OnOK();
}

void CSelector::OnDblclkListSelect()
{
    if (RetrieveResponseText())
        CDialog::OnOK();
}
