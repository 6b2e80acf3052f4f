/*
 * Runs a modal dialog in which a recording's start and stop times are chosen. PromptSchedule gives
 * the dialog a copy of the schedule; opening fills the start row first, because the stop row falls
 * back to a time reckoned from the start shown. From then on the controls hold the truth, and the
 * copy is written only when OK runs ValidateSchedule. A failed check shows a message and keeps the
 * dialog open. All comparisons with the present go through Now, whose source is one pointer shared
 * by the whole process.
 */
#include "zkscheddlg/ScheduleDialog.h"

#include "../res/ScheduleDialogIds.h"

namespace {

CScheduleDialog::NowFunction gNow = nullptr;

// The pickers hold the years 1601 to 9999.
bool Showable(const CTime& time)
{
    int year = time.GetYear();
    return year >= 1601 && year <= 9999;
}

CTime FromPersist(CPersistDateTime& t)
{
    return CTime(t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(), t.GetSecond());
}

void ShowError(HWND owner, const char* text)
{
    // There may be no application object, in which case the message box gets a null title.
    CWinApp* app = AfxGetApp();
    ::MessageBoxA(owner, text, app ? app->m_pszAppName : nullptr, MB_OK);
}

} // namespace

BEGIN_MESSAGE_MAP(CScheduleDialog, CDialog)
ON_BN_CLICKED(IDC_CHECK_SETSTART, OnCheckSetstart)
ON_BN_CLICKED(IDC_CHECK_SETSTOP, OnCheckSetstop)
ON_BN_CLICKED(IDC_BUTTON_SETDURATION, OnButtonSetduration)
ON_NOTIFY(DTN_DATETIMECHANGE, IDC_DATETIMEPICKER_STARTDATE, OnDatetimechangeStartDate)
ON_NOTIFY(DTN_DATETIMECHANGE, IDC_DATETIMEPICKER_STARTTIME, OnDatetimechangeStartTime)
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

void CScheduleDialog::SetNowFunction(NowFunction now)
{
    gNow = now;
}

CTime CScheduleDialog::Now()
{
    return gNow ? gNow() : CTime::GetCurrentTime();
}

bool CScheduleDialog::PromptSchedule(CScheduler& schedule, bool recording)
{
    CScheduleDialog dialog(nullptr);
    dialog.SetSchedule(schedule);
    dialog.SetRecording(recording);
    // Any answer but IDOK drops the edited copy together with the dialog.
    if (dialog.DoModal() != IDOK)
        return false;
    schedule = dialog.GetSchedule();
    return true;
}

CScheduleDialog::CScheduleDialog(CWnd* parent) : CDialog(IDD_SCHEDULE, parent), mRecording(false) {}

CScheduleDialog::~CScheduleDialog() = default;

void CScheduleDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BUTTON_SETDURATION, mSetDurationButton);
    DDX_Control(pDX, IDC_COMBO_DURATION, mDurationCombo);
    DDX_Control(pDX, IDC_DATETIMEPICKER_STOPTIME, mStopTimePicker);
    DDX_Control(pDX, IDC_DATETIMEPICKER_STOPDATE, mStopDatePicker);
    DDX_Control(pDX, IDC_CHECK_SETSTOP, mStopCheck);
    DDX_Control(pDX, IDC_DATETIMEPICKER_STARTTIME, mStartTimePicker);
    DDX_Control(pDX, IDC_DATETIMEPICKER_STARTDATE, mStartDatePicker);
    DDX_Control(pDX, IDC_CHECK_SETSTART, mStartCheck);
}

BOOL CScheduleDialog::OnInitDialog()
{
    // The base call runs DoDataExchange, which ties the control members to the dialog's controls.
    // The lines below use those members, so they must come after it, and the start before the
    // stop.
    CDialog::OnInitDialog();
    SetInitialStart();
    SetInitialStop();
    mDurationCombo.SetCurSel(kInitialDuration);
    return TRUE;
}

void CScheduleDialog::PutTime(CDateTimeCtrl& date, CDateTimeCtrl& time, const CTime& value)
{
    date.SetTime(&value);
    time.SetTime(&value);
}

CTime CScheduleDialog::TimeFromControls(CDateTimeCtrl& date, CDateTimeCtrl& time)
{
    // Each picker delivers a full date and time. Only the date of the first and the clock of the
    // second are used.
    SYSTEMTIME day{};
    SYSTEMTIME clock{};
    date.GetTime(&day);
    time.GetTime(&clock);
    return CTime(day.wYear, day.wMonth, day.wDay, clock.wHour, clock.wMinute, clock.wSecond);
}

void CScheduleDialog::StoreTime(CPersistDateTime& into, const CTime& value)
{
    into.SetYear(static_cast<USHORT>(value.GetYear()));
    into.SetMonth(static_cast<UCHAR>(value.GetMonth()));
    into.SetDay(static_cast<UCHAR>(value.GetDay()));
    into.SetHour(static_cast<USHORT>(value.GetHour()));
    into.SetMinute(static_cast<UCHAR>(value.GetMinute()));
    into.SetSecond(static_cast<UCHAR>(value.GetSecond()));
}

void CScheduleDialog::SetInitialStart()
{
    CTime start = FromPersist(mSchedule.GetStartTime());
    CTime now = Now();
    // A start that passed (or that the pickers cannot show) becomes the
    // next full hour.
    if (start < now || !Showable(start)) {
        // The hour is added before the minutes are dropped: 14:20 becomes 15:20 and then 15:00. At
        // 23:30 the sum is already on the next day, so the date is right too.
        CTime later = now + CTimeSpan(0, 1, 0, 0);
        start = CTime(later.GetYear(), later.GetMonth(), later.GetDay(), later.GetHour(), 0, 0);
    }
    PutTime(mStartDatePicker, mStartTimePicker, start);
    // While recording, the start row is off and greyed. The duration controls are left to
    // SetInitialStop.
    if (mRecording) {
        mStartCheck.SetCheck(BST_UNCHECKED);
        mStartCheck.EnableWindow(FALSE);
        mStartDatePicker.EnableWindow(FALSE);
        mStartTimePicker.EnableWindow(FALSE);
        return;
    }
    bool on = mSchedule.GetStartOn();
    mStartCheck.SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
    mStartDatePicker.EnableWindow(on);
    mStartTimePicker.EnableWindow(on);
    mDurationCombo.EnableWindow(on);
    mSetDurationButton.EnableWindow(on);
}

void CScheduleDialog::SetInitialStop()
{
    // Read back from the pickers rather than from mSchedule, so a start that SetInitialStart
    // replaced is taken into account. With a start of 15:00 and a stored stop of 14:00, the stop
    // becomes 16:00.
    CTime start = GetStartTimeFromControl();
    CTime stop = FromPersist(mSchedule.GetStopTime());
    if (stop <= start || !Showable(stop))
        stop = start + CTimeSpan(0, 1, 0, 0);
    PutTime(mStopDatePicker, mStopTimePicker, stop);
    bool on = mSchedule.GetStopOn();
    mStopCheck.SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
    mStopDatePicker.EnableWindow(on);
    mStopTimePicker.EnableWindow(on);
    // This has the last word on the duration controls as the dialog opens, overriding what
    // SetInitialStart set: they follow the stop check box.
    mDurationCombo.EnableWindow(on);
    mSetDurationButton.EnableWindow(on);
}

CTime CScheduleDialog::GetStartTimeFromControl()
{
    return TimeFromControls(mStartDatePicker, mStartTimePicker);
}

CTime CScheduleDialog::GetStopTimeFromControl()
{
    return TimeFromControls(mStopDatePicker, mStopTimePicker);
}

void CScheduleDialog::SetDuration(UCHAR hours, UCHAR minutes)
{
    // Reckoned from the start pickers even when the start box is unchecked. A 23:30 start plus one
    // hour moves the stop date to the next day as well.
    CTime stop = GetStartTimeFromControl() + CTimeSpan(0, hours, minutes, 0);
    PutTime(mStopDatePicker, mStopTimePicker, stop);
}

void CScheduleDialog::OnCheckSetstart()
{
    bool on = mStartCheck.GetCheck() == BST_CHECKED;
    mStartDatePicker.EnableWindow(on);
    mStartTimePicker.EnableWindow(on);
}

void CScheduleDialog::OnCheckSetstop()
{
    bool on = mStopCheck.GetCheck() == BST_CHECKED;
    mStopDatePicker.EnableWindow(on);
    mStopTimePicker.EnableWindow(on);
    mDurationCombo.EnableWindow(on);
    mSetDurationButton.EnableWindow(on);
}

void CScheduleDialog::OnButtonSetduration()
{
    static const UCHAR kMinutes[] = {1, 2, 5, 10, 15, 30};
    static const UCHAR kHours[] = {1, 2, 3, 4};
    // Choices 0 to 5 are minutes and 6 to 9 are hours, so 4 gives 15 minutes and 6 gives one hour.
    // With nothing selected the index is negative and the stop stays as it is. Both tables must
    // keep the order of the combo box entries.
    int choice = mDurationCombo.GetCurSel();
    if (choice >= 0 && choice < 6)
        SetDuration(0, kMinutes[choice]);
    else if (choice >= 6 && choice < 10)
        SetDuration(kHours[choice - 6], 0);
}

void CScheduleDialog::OnDatetimechangeStartDate(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
}

void CScheduleDialog::OnDatetimechangeStartTime(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
}

void CScheduleDialog::OnClose()
{
    CDialog::OnClose();
}

void CScheduleDialog::OnDestroy()
{
    CDialog::OnDestroy();
}

void CScheduleDialog::OnOK()
{
    // The base OnOK is what closes the dialog, so skipping it lets the user correct the entries.
    if (ValidateSchedule())
        CDialog::OnOK();
}

bool CScheduleDialog::ValidateSchedule()
{
    bool startOn = mStartCheck.GetCheck() == BST_CHECKED;
    bool stopOn = mStopCheck.GetCheck() == BST_CHECKED;
    // The copy is filled before the checks, so it holds the entries even after a refusal. The
    // caller's schedule is not affected, as it is assigned only after IDOK.
    mSchedule.SetStartOn(startOn);
    mSchedule.SetStopOn(stopOn);
    // Read once, so that every check below uses the same moment.
    CTime now = Now();
    CTime start = GetStartTimeFromControl();
    CTime stop = GetStopTimeFromControl();
    StoreTime(mSchedule.GetStartTime(), start);
    StoreTime(mSchedule.GetStopTime(), stop);
    if (startOn) {
        // A start equal to the present second is refused too.
        if (start <= now) {
            ShowError(m_hWnd, "Error, the start time already passed");
            return false;
        }
        // A stop later than a start that is itself still ahead needs no separate check against the
        // present.
        if (stopOn && stop <= start) {
            ShowError(m_hWnd, "Error, the stop time is set to be before or same as the start time.");
            return false;
        }
    } else if (stopOn && stop <= now) {
        // Reached only with the start off, as during a recording, where the stop is measured
        // against the present instead.
        ShowError(m_hWnd, "Error, the stop time already passed");
        return false;
    }
    return true;
}
