// CRecorderMainDialog: the recording program's only window. Record, Pause,
// Stop and Schedule buttons, the recording window with the elapsed time,
// the level picture, the schedule text and three expand panels: "Record
// from:", "Format:" and "Record to:". It owns the settings document
// (Tavolen.ini in the program directory) and the administrator that
// records.
//
// Choices of this program:
// - Esc and Enter never end the dialog: closing goes through OnClose
//   (close box, File > Exit), which stops and releases the recording,
//   takes the level window from the engine and saves Tavolen.ini.
// - A settings file that is there but cannot be read (Tavolen.ini at
//   start, an ".acp" file opened) is named in a message; the program goes
//   on with the settings it had (the defaults at start).
// - Each new recording asks the overwrite question afresh ("Apply to All"
//   is forgotten), and a free file name the engine took for a recording is
//   written back into the settings, so the panel shows it and Play opens
//   it.
// - The schedule is not stored: it lasts until the program ends.
#pragma once

#include "plat/afx.h"
#include "zkbase/Broadcaster.h"
#include "zkcapture/ZkCaptureExport.h"
#include "zkengine/AudioRecordingAdministrator.h"
#include "zkengine/DirectShowWindow.h"
#include "zkengine/RecordingWindow.h"
#include "zkmedia/AudioCaptureSetting2.h"
#include "zkmedia/MediaFileNameMonitor.h"
#include "zkpanels/AudioOutputPanel.h"
#include "zkpanels/AudioSourceMonitor.h"
#include "zkpanels/AudioSourcePanel.h"
#include "zkpanels/SaveFilePanel.h"
#include "zktimedata/Scheduler.h"
#include "zkwinui/DeviceController.h"
#include "zkwinui/ExpandPanel.h"
#include "zkwinui/IconButtonFlasher.h"
#include "zkwinui/PanelManager.h"
#include "zkwinui/ScheduleClock.h"
#include "zkwinui/XpButton.h"

class ZKCAPTURE_API CRecorderMainDialog : public CDialog, public CListener {
public:
    enum { IDD = 102 };
    static constexpr const char* kSettingsFileName = "Tavolen.ini";

    explicit CRecorderMainDialog(CWnd* parent = nullptr);
    ~CRecorderMainDialog() override;

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;
    bool Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b) override;

    bool CheckOutputFile();
    void StartRecording();
    void StopRecording();
    void UpdateSchedule();

    // The settings file read at start and written at close: Tavolen.ini
    // in the program directory, unless a test names another (null goes
    // back to it).
    static void SetSettingsFile(const char* path);
    static CString GetSettingsFile();

    CAudioCaptureSetting2& GetSettings() { return mSettings; }
    CScheduler& GetScheduler() { return mScheduler; }
    CScheduleClock& GetScheduleClock() { return mScheduleClock; }
    CAudioRecordingAdministrator& GetAdministrator() { return mAdministrator; }
    CExpandPanel& GetSourceSection() { return mSourceSection; }
    CExpandPanel& GetOutputSection() { return mOutputSection; }
    CExpandPanel& GetSaveSection() { return mSaveSection; }
    CSaveFilePanel& GetSaveFilePanel() { return mSaveFilePanel; }
    CAudioSourcePanel& GetSourcePanel() { return mSourcePanel; }
    CAudioOutputPanel& GetOutputPanel() { return mOutputPanel; }
    CRecordingWindow& GetRecordingWindow() { return mRecordingWindow; }
    CDirectShowWindow& GetVideoArea() { return mVideoArea; }
    CIconButtonFlasher& GetRecordFlasher() { return mRecordFlasher; }
    CIconButtonFlasher& GetPauseFlasher() { return mPauseFlasher; }
    CIconButtonFlasher& GetScheduleFlasher() { return mScheduleFlasher; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnRecord();
    void OnPause();
    void OnStop();
    void OnClose();
    void OnDestroy();
    void OnOpenSettings();
    void OnSaveSettings();
    void OnSchedule();
    DECLARE_MESSAGE_MAP()

private:
    bool LoadSettings();
    bool SaveSettings();
    void ReflectState();
    void SettingsChanged();

    CDeviceController mDeviceController;
    CAudioCaptureSetting2 mSettings;
    CScheduler mScheduler;
    CScheduleClock mScheduleClock;
    CAudioFileNameMonitor mFileNameMonitor;
    CAudioSourceMonitor mSourceMonitor;
    CDialogPanelManager mPanelManager;
    CExpandPanel mSourceSection;
    CAudioSourcePanel mSourcePanel;
    CExpandPanel mOutputSection;
    CAudioOutputPanel mOutputPanel;
    CExpandPanel mSaveSection;
    CSaveFilePanel mSaveFilePanel;
    CIconButtonFlasher mRecordFlasher;
    CIconButtonFlasher mPauseFlasher;
    CIconButtonFlasher mScheduleFlasher;
    CAudioRecordingAdministrator mAdministrator;
    CStatic mTimerText;
    CXpButton mScheduleButton;
    CRecordingWindow mRecordingWindow;
    CDirectShowWindow mVideoArea;
    CXpButton mStopButton;
    CXpButton mPauseButton;
    CXpButton mRecordButton;
    HICON mIcon;
};
