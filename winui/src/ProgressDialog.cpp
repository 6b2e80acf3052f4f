/*
 * Shows the progress of an action in a modeless dialog that polls it. Start creates the window and
 * starts a timer; each tick reaches ListenToMessage, which has UpdateProgress copy the action's
 * state into the controls. Cancelling stops the timer and tells the listeners but leaves the
 * window open until End destroys it.
 */
#include "zkwinui/ProgressDialog.h"

#include "zkwinui/WindowsUtils.h"

#include "zksystem/WindowsProgressAction.h"

#include "zkbase/TimecodeUtils.h"

#include "../res/DialogsIds.h"

#include <cmath>
#include <string>

namespace {

// Whole seconds of a time the action reports; what cannot be a count of
// seconds (negative, not a number, too large) counts as 0 or the largest.
ULONG WholeSeconds(double seconds)
{
    // The test is negated because comparisons with NaN are false, so NaN ends up here as well.
    // Further down, 59.9 is cut to 59.
    if (!(seconds > 0))
        return 0;
    if (seconds >= 4294967295.0)
        return 4294967295u;
    return static_cast<ULONG>(seconds);
}

// A bar position from 0 to 100 of a fraction done.
int BarPosition(double progress)
{
    if (!(progress > 0))
        return 0;
    if (progress >= 1)
        return 100;
    // Adding 0.5 rounds to the nearest step: 0.126 gives 13.1 and so 13.
    return static_cast<int>(progress * 100 + 0.5);
}

// Below 1 percent, or for NaN, the text is empty, as so early an estimate would mean little.
std::string TimeLeft(double progress, double estimate)
{
    if (!(progress >= 0.01))
        return std::string();
    return std::string("Estimated time left: ") + UTimecodeUtils::FullFormat(WholeSeconds(estimate));
}

} // namespace

BEGIN_MESSAGE_MAP(CProgressDialog, CDialog)
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CProgressDialog::CProgressDialog(CWnd* parent) : CDialog(IDD_PROGRESS, parent), mAction(nullptr)
{
    mRefreshTimer.AddListener(this);
}

CProgressDialog::~CProgressDialog()
{
    // The window goes while the whole object still handles its messages.
    End();
}

void CProgressDialog::Start(const char* title)
{
    // A second Start reuses the open window. If creation fails, the timer is not started.
    if (!m_hWnd && !Create(IDD_PROGRESS, nullptr))
        return;
    SetWindowText(title);
    ShowWindow(SW_SHOW);
    mRefreshTimer.Activate(1000);
}

void CProgressDialog::End()
{
    // The timer stops first, so no tick finds a window that is going away. With no window left the
    // rest is skipped, so End can be called again.
    mRefreshTimer.Deactivate();
    if (m_hWnd) {
        EndDialog(IDCANCEL);
        DestroyWindow();
    }
}

void CProgressDialog::UpdateProgress()
{
    // The constructor leaves mAction null, so ticks before an action is set do nothing.
    if (!mAction || !m_hWnd)
        return;
    double progress = mAction->GetProgress();
    UWindowsUtils::SetWindowTextA(&mMainText, mAction->GetText());
    UWindowsUtils::SetWindowTextA(&mMainElapsedTime,
                                  UTimecodeUtils::FormatTime(WholeSeconds(mAction->GetPassedTime())));
    // The estimate is asked for only from 1 percent on, the same limit as in TimeLeft.
    UWindowsUtils::SetWindowTextA(&mMainTimeLeft,
                                  TimeLeft(progress, progress >= 0.01 ? mAction->GetEstimateTime() : 0).c_str());
    mMainBar.SetPos(BarPosition(progress));

    double detailProgress = 0;
    const char* detail = mAction->GetDetail(detailProgress);
    // A null text means the action has no detail step now; the second group of controls is then
    // cleared and hidden, so old values do not reappear later.
    if (detail) {
        UWindowsUtils::SetWindowTextA(&mDetailText, detail);
        mDetailText.ShowWindow(SW_SHOW);
        UWindowsUtils::SetWindowTextA(&mDetailElapsedTime,
                                      UTimecodeUtils::FormatTime(WholeSeconds(mAction->GetDetailPassedTime())));
        UWindowsUtils::SetWindowTextA(
            &mDetailTimeLeft,
            TimeLeft(detailProgress, detailProgress >= 0.01 ? mAction->GetDetailEstimateTime() : 0).c_str());
        mDetailBar.SetPos(BarPosition(detailProgress));
        mDetailBar.ShowWindow(SW_SHOW);
    } else {
        mDetailText.ShowWindow(SW_HIDE);
        mDetailText.SetWindowText("");
        mDetailElapsedTime.SetWindowText("");
        mDetailTimeLeft.SetWindowText("");
        mDetailBar.SetPos(0);
        mDetailBar.ShowWindow(SW_HIDE);
    }
}

bool CProgressDialog::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    if (message == CTimer::kTimerFired && p1 == &mRefreshTimer)
        UpdateProgress();
    return CListener::ListenToMessage(message, p1, p2);
}

void CProgressDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROGRESS_DETAIL_LEFT, mDetailTimeLeft);
    DDX_Control(pDX, IDC_PROGRESS_LEFT, mMainTimeLeft);
    DDX_Control(pDX, IDC_PROGRESS_DETAIL_PASSED, mDetailElapsedTime);
    DDX_Control(pDX, IDC_PROGRESS_PASSED, mMainElapsedTime);
    DDX_Control(pDX, IDC_PROGRESS_DETAIL_BAR, mDetailBar);
    DDX_Control(pDX, IDC_PROGRESS_DETAIL_TEXT, mDetailText);
    DDX_Control(pDX, IDC_PROGRESS_BAR, mMainBar);
    DDX_Control(pDX, IDC_PROGRESS_TEXT, mMainText);
}

BOOL CProgressDialog::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the control members to their windows; they
    // cannot be used before it.
    CDialog::OnInitDialog();
    mMainText.SetWindowText("");
    mMainElapsedTime.SetWindowText("");
    mMainTimeLeft.SetWindowText("");
    mMainBar.SetRange(0, 100);
    mDetailBar.SetRange(0, 100);
    mDetailText.SetWindowText("");
    mDetailElapsedTime.SetWindowText("");
    mDetailTimeLeft.SetWindowText("");
    mDetailText.ShowWindow(SW_HIDE);
    mDetailBar.ShowWindow(SW_HIDE);
    return TRUE;
}

// The base class is not called, so the dialog stays open; whoever listens for kCancelled has to
// stop the action and call End.
void CProgressDialog::OnCancel()
{
    mRefreshTimer.Deactivate();
    Broadcast(kCancelled, this, nullptr);
}

void CProgressDialog::OnClose()
{
    mRefreshTimer.Deactivate();
    CDialog::OnClose();
}

void CProgressDialog::OnDestroy()
{
    mRefreshTimer.Deactivate();
    CDialog::OnDestroy();
}
