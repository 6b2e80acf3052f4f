// CScheduleDialog: arms a recording start and stop at a date and time
// (template 3000). It edits a copy of a CScheduler and hands it back only
// when the entries pass validation.
//
// Times are local times of the machine's zone, built from the pickers'
// fields with daylight saving left to the system, and compared in whole
// seconds. The current time comes from CTime::GetCurrentTime unless a
// program (a test) installs another source with SetNowFunction (null
// restores it).
#pragma once

#include "zkscheddlg/ZkSchedDlgExport.h"
#include "zktimedata/Scheduler.h"

#include "plat/afx.h"

class ZKSCHEDDLG_API CScheduleDialog : public CDialog {
public:
    typedef CTime (*NowFunction)();

    // Shows the dialog for `schedule` (no scheduled start while
    // `recording`); on OK the edited copy is assigned back and the answer
    // is true, otherwise `schedule` is untouched.
    static bool PromptSchedule(CScheduler& schedule, bool recording);

    explicit CScheduleDialog(CWnd* parent = nullptr);
    ~CScheduleDialog() override;

    void SetSchedule(CScheduler& schedule) { mSchedule = schedule; }
    CScheduler& GetSchedule() { return mSchedule; }
    void SetRecording(bool recording) { mRecording = recording; }

    void SetInitialStart();
    void SetInitialStop();
    CTime GetStartTimeFromControl();
    CTime GetStopTimeFromControl();
    void SetDuration(UCHAR hours, UCHAR minutes);
    bool ValidateSchedule();

    static void SetNowFunction(NowFunction now);
    static CTime Now();

    // The duration choice selected as the dialog opens ("1 Hour").
    static constexpr int kInitialDuration = 6;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    void OnCheckSetstart();
    void OnCheckSetstop();
    void OnButtonSetduration();
    void OnDatetimechangeStartDate(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDatetimechangeStartTime(NMHDR* pNMHDR, LRESULT* pResult);
    void OnClose();
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    // Puts a time into a row's date and time pickers.
    static void PutTime(CDateTimeCtrl& date, CDateTimeCtrl& time, const CTime& value);
    static CTime TimeFromControls(CDateTimeCtrl& date, CDateTimeCtrl& time);
    static void StoreTime(CPersistDateTime& into, const CTime& value);

    CScheduler mSchedule;
    bool mRecording;
    CButton mSetDurationButton;
    CComboBox mDurationCombo;
    CDateTimeCtrl mStopTimePicker;
    CDateTimeCtrl mStopDatePicker;
    CButton mStopCheck;
    CDateTimeCtrl mStartTimePicker;
    CDateTimeCtrl mStartDatePicker;
    CButton mStartCheck;
};
