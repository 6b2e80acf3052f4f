/*
 * Relays between one settings object, the recording engine and the schedule clock. Panels and
 * monitors are bound to pointers into mSettings and work on it in place; a new recording passes it
 * to the administrator through UDirectShowBridge::Apply just before Create. Buttons, menu items
 * and clock messages lead to the same StartRecording and StopRecording, and changes come back
 * through ListenToMessage and Respond, which refresh flashers, captions and schedule text.
 * OnInitDialog loads the settings before it binds them, and OnClose releases the recording before
 * it saves them.
 */
#include "zkcapture/RecorderMainDialog.h"

#include "zkbase/ApplicationId.h"
#include "zkengine/DirectShowSystem.h"
#include "zkpanels/DirectShowBridge.h"
#include "zkscheddlg/ScheduleDialog.h"
#include "zkwinui/AboutDialog.h"
#include "zkwinui/ApplicationUtils.h"
#include "zkwinui/CrashGuard.h"
#include "zkwinui/Cursors.h"
#include "zkwinui/DirectoryUtils.h"
#include "zkwinui/FilePrompter.h"
#include "zkwinui/PersistUtils.h"
#include "zkwinui/RegistryPersistStorage.h"
#include "zkwinui/SkinFolder.h"

#include "../res/CaptureIds.h"

namespace {

constexpr const char* kSettingsSection = "Settings";
constexpr const char* kSettingsExtension = "acp";
constexpr const char* kSettingsDescription = "Zelkora Tavolen Settings";

// Empty means that no other file was named, and GetSettingsFile falls back to the program
// directory.
CString gSettingsFile;

HICON LoadOwnIcon(UINT id)
{
    // The module that holds the icon group is looked up first, so the icon is found in a library
    // as well as in the program file.
    LPCSTR name = MAKEINTRESOURCEA(id);
    return ::LoadIconA(AfxFindResourceHandle(name, RT_GROUP_ICON), name);
}

// For example, string id 100 lies in block 100 / 16 + 1 = 7, and the module holding block 7 is
// asked for it.
CString LoadOwnString(UINT id)
{
    // Strings are kept in blocks of 16: block id / 16 + 1.
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEA(id / 16 + 1), RT_STRING);
    // Zeroed, so a string that is not found comes back empty; a longer one is cut at 255
    // characters.
    char text[256] = {};
    ::LoadStringA(module, id, text, sizeof(text));
    return CString(text);
}

void ShowUnreadable(const CString& path, bool atStart)
{
    CString text;
    text.Format("The settings file %s is damaged and cannot be read.\n%s", static_cast<LPCTSTR>(path),
                atStart ? "The program starts with the default settings." : "The current settings are kept.");
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// The closing -1 leaves it to the run-time library to work out whether daylight saving time
// applies at that local time.
CTime ToTime(CPersistDateTime& when)
{
    return CTime(when.GetYear(), when.GetMonth(), when.GetDay(), when.GetHour(), when.GetMinute(), when.GetSecond(),
                 -1);
}

} // namespace

BEGIN_MESSAGE_MAP(CRecorderMainDialog, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_RECORD, OnRecord)
ON_COMMAND(ID_RECORD_START, OnRecord)
ON_BN_CLICKED(IDC_PAUSE, OnPause)
ON_COMMAND(ID_RECORD_PAUSE, OnPause)
ON_BN_CLICKED(IDC_STOP, OnStop)
ON_COMMAND(ID_RECORD_STOP, OnStop)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_COMMAND(ID_SETTINGS_OPEN, OnOpenSettings)
ON_COMMAND(ID_SETTINGS_SAVE, OnSaveSettings)
ON_BN_CLICKED(IDC_SCHEDULE, OnSchedule)
ON_COMMAND(ID_RECORD_SCHEDULE, OnSchedule)
END_MESSAGE_MAP()

void CRecorderMainDialog::SetSettingsFile(const char* path)
{
    gSettingsFile = path ? path : "";
}

CString CRecorderMainDialog::GetSettingsFile()
{
    if (!gSettingsFile.IsEmpty())
        return gSettingsFile;
    // The name is appended without a separator, so the directory has to end in one.
    return UDirectoryUtils::GetAppDirectory() + kSettingsFileName;
}

// Each panel takes the address of its section, so the class declares the section before its panel.
CRecorderMainDialog::CRecorderMainDialog(CWnd* parent)
    : CDialog(IDD, parent),
      mSourceSection(this),
      mSourcePanel(StApplicationId::Id(), &mSourceSection),
      mOutputSection(this),
      mOutputPanel(StApplicationId::Id(), &mOutputSection),
      mSaveSection(this),
      mSaveFilePanel(StApplicationId::Id(), &mSaveSection),
      mIcon(LoadOwnIcon(IDI_RECORDER))
{
    mSaveFilePanel.SetMediaType(2);
    mAdministrator.AddListener(this);
    mSettings.GetAudioSource().AddListener(this);
    mSettings.GetOutputFile().AddListener(this);
    mScheduleClock.AddListener(this);
    // The destructor makes the same test, so the pointer must not change in between if the removal
    // is to match this call.
    if (CDirectShowSystem::sSystem)
        mDeviceController.AddListener(CDirectShowSystem::sSystem);
}

CRecorderMainDialog::~CRecorderMainDialog()
{
    if (CDirectShowSystem::sSystem)
        mDeviceController.RemoveListener(CDirectShowSystem::sSystem);
    // The graph goes before the windows it draws in and reports to.
    mRecordingWindow.SetAdministrator(nullptr);
    // Done by hand because members are destroyed in reverse order: mVideoArea and mRecordingWindow
    // would be gone before mAdministrator. It also covers a dialog that is destroyed without
    // passing through OnClose.
    mAdministrator.Release();
    mAdministrator.SetVideoWindow(nullptr);
}

void CRecorderMainDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TIMER, mTimerText);
    DDX_Control(pDX, IDC_SCHEDULE, mScheduleButton);
    DDX_Control(pDX, IDC_RECORDING, mRecordingWindow);
    DDX_Control(pDX, IDC_VIDEO_AREA, mVideoArea);
    DDX_Control(pDX, IDC_STOP, mStopButton);
    DDX_Control(pDX, IDC_PAUSE, mPauseButton);
    DDX_Control(pDX, IDC_RECORD, mRecordButton);
}

BOOL CRecorderMainDialog::OnInitDialog()
{
    // Comes first because it runs DoDataExchange, which attaches the button and window members to
    // their controls; the lines below use them.
    CDialog::OnInitDialog();

    CMenu* systemMenu = GetSystemMenu(FALSE);
    const CString about = LoadOwnString(IDS_ABOUTBOX);
    if (systemMenu && !about.IsEmpty()) {
        systemMenu->AppendMenu(MF_SEPARATOR);
        systemMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
    }
    SetIcon(mIcon, TRUE);

    mRecordFlasher.SetButton(&mRecordButton);
    mRecordFlasher.SetIcons(IDI_RECORD, IDI_RECORD_FLASH);
    mPauseFlasher.SetButton(&mPauseButton);
    mPauseFlasher.SetIcons(IDI_PAUSE, IDI_PAUSE_FLASH);
    mScheduleFlasher.SetButton(&mScheduleButton);
    mScheduleFlasher.SetIcons(IDI_SCHEDULE, IDI_SCHEDULE_FLASH);
    mStopButton.SetIcon(LoadOwnIcon(IDI_STOP));

    mSourceSection.SetText("Record from:");
    mSaveSection.SetText("Record to:");
    mOutputSection.SetText("Format:");

    // The result needs no handling: a missing file is normal, and an unreadable one has already
    // been reported.
    LoadSettings();

    // The monitors are bound before the panels, so they have seen the loaded values by the time
    // the controls first show them.
    mFileNameMonitor.SetMediaInfo(&mSettings.GetVideoType());
    mFileNameMonitor.SetFile(&mSettings.GetOutputFile());
    mSourceMonitor.SetAudioSource(&mSettings.GetAudioSource());

    mPanelManager.SetParent(this);
    mPanelManager.AddPanel(&mSourceSection, &mSourcePanel);
    mPanelManager.AddPanel(&mOutputSection, &mOutputPanel);
    mPanelManager.AddPanel(&mSaveSection, &mSaveFilePanel);
    mPanelManager.Arrange();

    mSourcePanel.SetAudioSource(&mSettings.GetAudioSource());
    mSaveFilePanel.SetMediaInfo(&mSettings.GetVideoType());
    mSaveFilePanel.SetFile(&mSettings.GetOutputFile());
    mOutputPanel.SetVideoType(&mSettings.GetVideoType());
    // Captions are made after the binding because they show bound values, such as the output
    // file's name.
    mPanelManager.UpdateText();

    mAdministrator.SetVideoWindow(&mVideoArea);
    mRecordingWindow.SetAdministrator(&mAdministrator);
    mRecordingWindow.Refresh();

    mRecordButton.MakeTooltip("Start recording");
    mPauseButton.MakeTooltip("Pause recording");
    mStopButton.MakeTooltip("Stop recording");
    mScheduleButton.MakeTooltip("Schedule recording");

    // Called directly because no clock message has come yet: it sets the timer text, the flasher
    // and the overwrite prompt for the first time.
    UpdateSchedule();
    SetWindowText(UApplicationUtils::GetApplicationNameWithVersion(StApplicationId::Id()));
    return TRUE;
}

// Enter and Esc reach the dialog as IDOK and IDCANCEL: neither ends it, so
// a recording never stops unseen and the settings are always saved.
void CRecorderMainDialog::OnOK() {}

// OnClose calls EndDialog itself, so it still ends the dialog with this override empty.
void CRecorderMainDialog::OnCancel() {}

bool CRecorderMainDialog::LoadSettings()
{
    const CString path = GetSettingsFile();
    StCrashGuard guard;
    // No file: the first run, with the defaults and nothing to say.
    if (::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return false;
    CRegistryPersistStorage storage(kSettingsSection, path);
    // The tests stop at the first that fails: for a file without data, or after a reported crash,
    // Load is not called and mSettings is not touched. All three cases give the same message.
    if (!storage.HasData() || StCrashGuard::CrashedLastTime() || !UPersistStorage::Load(mSettings, storage)) {
        ShowUnreadable(path, true);
        return false;
    }
    return true;
}

bool CRecorderMainDialog::SaveSettings()
{
    CRegistryPersistStorage storage(kSettingsSection, GetSettingsFile());
    mSettings.Save(storage);
    // This result decides whether OnClose warns the user.
    return storage.Finish();
}

void CRecorderMainDialog::SettingsChanged()
{
    // Bind everything again, so the controls show the loaded values and
    // the monitors check them (a device that is gone, an extension).
    mFileNameMonitor.SetMediaInfo(nullptr);
    // The settings were loaded in place, so this address is the one bound before. Passing null
    // first makes it a real change of binding.
    mFileNameMonitor.SetMediaInfo(&mSettings.GetVideoType());
    mFileNameMonitor.SetFile(&mSettings.GetOutputFile());
    mSourceMonitor.SetAudioSource(nullptr);
    mSourceMonitor.SetAudioSource(&mSettings.GetAudioSource());
    mSourcePanel.SetAudioSource(nullptr);
    mSourcePanel.SetAudioSource(&mSettings.GetAudioSource());
    mSaveFilePanel.SetMediaInfo(nullptr);
    mSaveFilePanel.SetMediaInfo(&mSettings.GetVideoType());
    mSaveFilePanel.SetFile(nullptr);
    mSaveFilePanel.SetFile(&mSettings.GetOutputFile());
    mOutputPanel.SetVideoType(nullptr);
    mOutputPanel.SetVideoType(&mSettings.GetVideoType());
    UpdateSchedule();
    mPanelManager.UpdateText();
}

void CRecorderMainDialog::OnSysCommand(UINT id, LPARAM lParam)
{
    // Windows uses the low four bits of a system command itself, so they are masked off: 0xF063 &
    // 0xFFF0 gives 0xF060. IDM_ABOUTBOX must therefore have these bits clear to match.
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDialog::About("Zelkora Tavolen");
        return;
    }
    CDialog::OnSysCommand(id, lParam);
}

void CRecorderMainDialog::OnPaint()
{
    if (IsIconic()) {
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
        const int cxIcon = GetSystemMetrics(SM_CXICON);
        const int cyIcon = GetSystemMetrics(SM_CYICON);
        CRect rect;
        GetClientRect(&rect);
        // The added 1 rounds an odd remainder up: a 37 pixel area with a 32 pixel icon leaves 5,
        // and (5 + 1) / 2 = 3.
        const int x = (rect.Width() - cxIcon + 1) / 2;
        const int y = (rect.Height() - cyIcon + 1) / 2;
        dc.DrawIcon(x, y, mIcon);
        return;
    }
    // Both branches create a CPaintDC, since that is what validates the window; without it
    // WM_PAINT would keep coming.
    CPaintDC dc(this);
    mPanelManager.Paint(&dc);
}

HCURSOR CRecorderMainDialog::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(mIcon);
}

void CRecorderMainDialog::OnRecord()
{
    // Record also resumes a paused recording, but the file name is checked first even then.
    if (CheckOutputFile())
        StartRecording();
}

bool CRecorderMainDialog::CheckOutputFile()
{
    if (!mSettings.GetOutputFile().GetFilePath().IsEmpty())
        return true;
    // The section is opened before the modal message, so the place for the name is already in
    // view.
    mSaveSection.Expand();
    AfxMessageBox("Please enter a file name.", MB_OK);
    return false;
}

void CRecorderMainDialog::StartRecording()
{
    // Any start uses up the pending start time. The time passed is only a filler, as false
    // switches the timer off; a scheduled stop stays set and can still end this recording.
    CTime any;
    mScheduleClock.SetStartTime(any, false);
    // Resuming plays the existing graph, so settings changed during the pause are not applied
    // here; only volume changes reach it, through Respond.
    if (mAdministrator.IsPaused()) {
        mAdministrator.Play();
        return;
    }
    StWaitCursor wait;
    UDirectShowBridge::Apply(mSettings, mAdministrator);
    // One "Apply to All" answer covers one recording, never the next.
    mAdministrator.Reset();
    const bool created = mAdministrator.Create();
    // The engine may have taken a free name: show it and let Play open it.
    const CString recorded = mAdministrator.GetFilePath();
    // A failed Create leaves the chosen name alone. When the name does change, kFilePathChanged
    // brings Respond to update the captions.
    if (created && recorded != mSettings.GetOutputFile().GetFilePath())
        mSettings.GetOutputFile().SetFilePath(recorded);
    if (!created || !mAdministrator.Play())
        mAdministrator.InformError();
}

void CRecorderMainDialog::OnPause()
{
    // A second click resumes, as Record does.
    if (mAdministrator.IsPaused())
        mAdministrator.Play();
    else
        mAdministrator.Pause();
}

void CRecorderMainDialog::OnStop()
{
    StopRecording();
}

void CRecorderMainDialog::StopRecording()
{
    CTime any;
    // Only the stop time is switched off: a start still pending in the clock survives a stop by
    // hand.
    mScheduleClock.SetStopTime(any, false);
    mAdministrator.Stop();
    mAdministrator.Release();
}

void CRecorderMainDialog::OnSchedule()
{
    if (!CScheduleDialog::PromptSchedule(mScheduler, !mAdministrator.IsStopped()))
        return;
    CTime start = ToTime(mScheduler.GetStartTime());
    CTime stop = ToTime(mScheduler.GetStopTime());
    // The name is demanded now because kScheduledStart calls StartRecording without
    // CheckOutputFile. Without a name the clock keeps what it had; a schedule with only a stop
    // time needs none.
    if (mScheduler.GetStartOn() && !CheckOutputFile())
        return;
    mScheduleClock.SetStartTime(start, mScheduler.GetStartOn());
    mScheduleClock.SetStopTime(stop, mScheduler.GetStopOn());
}

void CRecorderMainDialog::UpdateSchedule()
{
    // While a start is pending the overwrite question is not allowed, since a box would hold up an
    // unattended recording until someone answered it.
    mSaveFilePanel.AllowPromptOverwrite(!mScheduleClock.StartTimerOn());
    // The handle test lets this run while the dialog has no controls yet.
    if (mTimerText.GetSafeHwnd())
        mTimerText.SetWindowText(mScheduleClock.GetText());
    mScheduleFlasher.Activate(mScheduleClock.StartTimerOn() || mScheduleClock.StopTimerOn());
}

void CRecorderMainDialog::ReflectState()
{
    mRecordFlasher.Activate(mAdministrator.IsPlaying());
    mPauseFlasher.Activate(mAdministrator.IsPaused());
    // A paused recording keeps the level picture in view; only a stopped one hides it.
    if (mVideoArea.GetSafeHwnd())
        mVideoArea.ShowWindow(mAdministrator.IsStopped() ? SW_HIDE : SW_SHOW);
}

bool CRecorderMainDialog::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    switch (message) {
    // Nothing carried by the message is used: ReflectState asks the administrator for its current
    // state.
    case 1003:
        ReflectState();
        return true;
    case CScheduleClock::kScheduleChanged:
        UpdateSchedule();
        return true;
    case CScheduleClock::kScheduledStart:
        // StartRecording has switched the start timer off, so the update after it shows what
        // remains, such as a pending stop.
        StartRecording();
        UpdateSchedule();
        return true;
    case CScheduleClock::kScheduledStop:
        StopRecording();
        UpdateSchedule();
        return true;
    default:
        return CListener::ListenToMessage(message, p1, p2);
    }
}

bool CRecorderMainDialog::Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b)
{
    switch (what) {
    case CAudioSource::kAutoVolumeChanged:
    case CAudioSource::kVolumeChanged: {
        // Either change sends both values at once, so a new volume reaches the administrator
        // without waiting for the next Apply.
        CAudioSource& source = mSettings.GetAudioSource();
        mAdministrator.SetVolume(source.GetAutoVolume(), source.GetVolume());
        return true;
    }
    case CPersistFile::kFilePathChanged:
        mPanelManager.UpdateText();
        return true;
    default:
        return CListener::Respond(what, sender, a, b);
    }
}

void CRecorderMainDialog::OnClose()
{
    mAdministrator.Stop();
    mAdministrator.Release();
    // Detached while mVideoArea still has its window, which goes once the dialog has ended.
    mAdministrator.SetVideoWindow(nullptr);
    // A failed save is reported but does not keep the dialog open.
    if (!SaveSettings()) {
        CString text;
        text.Format("The settings could not be saved to %s.", static_cast<LPCTSTR>(GetSettingsFile()));
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
    CSkinFolder::SaveAll();
    EndDialog(IDCANCEL);
}

void CRecorderMainDialog::OnDestroy()
{
    CWnd::OnDestroy();
}

void CRecorderMainDialog::OnOpenSettings()
{
    // As the settings prompt loads, but a file that proves damaged is
    // named, and the panels and monitors follow the loaded settings.
    CFilePrompter prompter(nullptr);
    // Gives the pattern "*.acp" and the filter text "Zelkora Tavolen Settings(*.acp)".
    const CString pattern = CString("*.") + kSettingsExtension;
    prompter.AddFilter(pattern, CString(kSettingsDescription) + "(" + pattern + ")");
    if (!prompter.PromptOpen(false))
        return;
    CString extension;
    const CString path = prompter.GetFile(0, extension);
    CRegistryPersistStorage storage(kSettingsSection, path);
    if (!storage.HasData() || !UPersistStorage::Load(mSettings, storage)) {
        ShowUnreadable(path, false);
        return;
    }
    // A cancelled prompt or a failed load returns earlier, so the controls are bound again only
    // after a full load.
    SettingsChanged();
}

void CRecorderMainDialog::OnSaveSettings()
{
    UPersistStorage::PromptSave(mSettings, kSettingsExtension, kSettingsDescription);
}
