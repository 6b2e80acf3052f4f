/*
 * Shows two small settings dialogs, one for the MPEG audio channel and one for sound buffering,
 * each wrapping a panel that holds the choice. Do copies the static setting into the dialog, runs
 * it modally and writes the value back only on IDOK, so cancelling changes nothing. The panels
 * keep the choice in a member and draw it on their buttons once those have windows.
 */
#include "zkpanels/EngineSettingsDialogs.h"

#include "zkengine/DirectShowSettings.h"
#include "zkwinui/WindowsUtils.h"

#include "../res/PanelIds.h"

namespace {

// Does nothing without a window, so a choice can be stored before the panel is created;
// OnInitDialog draws it later.
void Check(CButton& button, bool checked)
{
    if (button.GetSafeHwnd())
        button.SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
}

} // namespace

BEGIN_MESSAGE_MAP(CMpegAudioChannelPanel, CPanel)
ON_BN_CLICKED(IDC_CHANNEL_LEFT, OnLeft)
ON_BN_CLICKED(IDC_CHANNEL_RIGHT, OnRight)
ON_BN_CLICKED(IDC_CHANNEL_BOTH, OnBoth)
END_MESSAGE_MAP()

CMpegAudioChannelPanel::CMpegAudioChannelPanel() : CPanel(IDD_MPEG_AUDIO_CHANNEL, nullptr), mChannel(3) {}

void CMpegAudioChannelPanel::DoDataExchange(CDataExchange* pDX)
{
    CPanel::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CHANNEL_LEFT, mLeft);
    DDX_Control(pDX, IDC_CHANNEL_RIGHT, mRight);
    DDX_Control(pDX, IDC_CHANNEL_BOTH, mBoth);
}

BOOL CMpegAudioChannelPanel::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The buttons are attached by the base call above, so the stored channel can be shown only
    // from here on. The values are 1 for left, 2 for right and 3 for both, and 3 is the initial
    // one.
    Check(mLeft, mChannel == 1);
    Check(mRight, mChannel == 2);
    Check(mBoth, mChannel == 3);
    return TRUE;
}

// Each button is a group of its own: the panel clears the others.
void CMpegAudioChannelPanel::Choose(long channel)
{
    // Choosing 2 stores 2, checks the right button and clears the left and both buttons.
    mChannel = channel;
    Check(mLeft, channel == 1);
    Check(mRight, channel == 2);
    Check(mBoth, channel == 3);
}

BEGIN_MESSAGE_MAP(CSoundBufferingPanel, CPanel)
ON_BN_CLICKED(IDC_BUFFER_HARDWARE, OnHardware)
ON_BN_CLICKED(IDC_BUFFER_SOFTWARE, OnSoftware)
END_MESSAGE_MAP()

CSoundBufferingPanel::CSoundBufferingPanel() : CPanel(IDD_SOUND_BUFFERING, nullptr), mHardware(false) {}

void CSoundBufferingPanel::DoDataExchange(CDataExchange* pDX)
{
    CPanel::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BUFFER_HARDWARE, mHardwareButton);
    DDX_Control(pDX, IDC_BUFFER_SOFTWARE, mSoftwareButton);
}

BOOL CSoundBufferingPanel::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Passing the member back to Choose leaves the value as it is and only draws the two buttons.
    Choose(mHardware);
    return TRUE;
}

// One flag drives both buttons in opposite states, so exactly one is checked once they have
// windows.
void CSoundBufferingPanel::Choose(bool hardware)
{
    mHardware = hardware;
    Check(mHardwareButton, hardware);
    Check(mSoftwareButton, !hardware);
}

CSoundcardSettingsDialog::CSoundcardSettingsDialog(CWnd* parent) : CDialog(IDD_SETTINGS_FRAME, parent) {}

void CSoundcardSettingsDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SETTINGS_PLACEHOLDER, mPlaceholder);
}

BOOL CSoundcardSettingsDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The placeholder control marks the panel's place in the frame. It is attached by the base
    // call, so that has to come first, and it is left alone if the panel cannot be created.
    if (mPanel.CreateInWindow(this))
        UWindowsUtils::ReplaceWindow(&mPanel, &mPlaceholder);
    return TRUE;
}

void CSoundcardSettingsDialog::Do()
{
    CSoundcardSettingsDialog dialog(nullptr);
    dialog.SetUseHardware(UDirectShowSettings::sUseSoundCardBuffer);
    if (dialog.DoModal() == IDOK)
        UDirectShowSettings::sUseSoundCardBuffer = dialog.GetUseHardware();
}

CDirectShowSettingsDialog::CDirectShowSettingsDialog(CWnd* parent) : CDialog(IDD_SETTINGS_FRAME, parent) {}

void CDirectShowSettingsDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SETTINGS_PLACEHOLDER, mPlaceholder);
}

BOOL CDirectShowSettingsDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (mPanel.CreateInWindow(this))
        UWindowsUtils::ReplaceWindow(&mPanel, &mPlaceholder);
    return TRUE;
}

void CDirectShowSettingsDialog::Do()
{
    CDirectShowSettingsDialog dialog(nullptr);
    dialog.SetChannel(UDirectShowSettings::sMpegAudioChannel);
    // The dialog object outlives its window, so the choice can still be read after DoModal
    // returns.
    if (dialog.DoModal() == IDOK)
        UDirectShowSettings::sMpegAudioChannel = dialog.GetChannel();
}
