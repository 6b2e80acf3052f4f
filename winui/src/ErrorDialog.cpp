/*
 * A modal dialog with an error text and, if the caller gives it a caption, an action button.
 * Prompt returns true only when the dialog ends with IDOK.
 */
#include "zkwinui/ErrorDialog.h"

#include "zkwinui/DrawingUtils.h"
#include "zkwinui/WindowsUtils.h"

#include "../res/DialogsIds.h"

BEGIN_MESSAGE_MAP(CErrorDialog, CDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CErrorDialog::CErrorDialog(CWnd* parent) : CDialog(IDD_ERROR, parent) {}

CErrorDialog::~CErrorDialog() = default;

bool CErrorDialog::Prompt(const char* errorText, const char* buttonText)
{
    CErrorDialog dialog(nullptr);
    // Texts are set before DoModal, since OnInitDialog copies them into the controls.
    dialog.SetErrorText(errorText);
    if (buttonText)
        dialog.SetButtonText(buttonText);
    return dialog.DoModal() == IDOK;
}

void CErrorDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ERROR_FRAME, mFrame);
    DDX_Control(pDX, IDOK, mActionButton);
    DDX_Control(pDX, IDC_ERROR_MESSAGE, mMessage);
}

BOOL CErrorDialog::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the members to their controls; they cannot
    // be used before it.
    CDialog::OnInitDialog();
    mMessage.SetWindowText(mErrorText);
    if (!mButtonText.IsEmpty()) {
        mActionButton.SetWindowText(mButtonText);
        mActionButton.ShowWindow(SW_SHOW);
    } else {
        mActionButton.ShowWindow(SW_HIDE);
    }
    mFrame.ShowWindow(SW_HIDE);
    // The default button keeps the focus, so Enter never takes the action
    // (nor presses a hidden button).
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->SetFocus();
    // FALSE tells the dialog manager that the focus is already set; TRUE would move it to the
    // first control.
    return FALSE;
}

// A thin red frame where the hidden etched frame lies.
void CErrorDialog::OnPaint()
{
    CPaintDC dc(this);
    CRect frame;
    // The frame control only marks the place; even hidden it keeps its rectangle.
    if (UWindowsUtils::GetInParentRect(&mFrame, &frame))
        UDrawingUtils::FrameRect(&dc, &frame, &UDrawingUtils::GetRedBrush());
}
