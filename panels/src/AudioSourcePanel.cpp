/*
 * Hosts the audio source controls in a dialog panel and leaves their behaviour to mController.
 * Data exchange attaches the control members to their windows, after which OnInitDialog hands them
 * to the controller and refreshes it.
 */
#include "zkpanels/AudioSourcePanel.h"

#include "zkpanels/PanelTemplates.h"

#include "../res/PanelIds.h"

BEGIN_MESSAGE_MAP(CAudioSourcePanel, CPanel)
ON_CBN_SELCHANGE(IDC_SOURCE_DEVICE, OnDevice)
ON_CBN_SELCHANGE(IDC_SOURCE_CONNECTOR, OnConnector)
ON_BN_CLICKED(IDC_SOURCE_AUTO, OnAuto)
ON_BN_CLICKED(IDC_SOURCE_MANUAL, OnManual)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_SOURCE_VOLUME, OnVolumeReleased)
END_MESSAGE_MAP()

CAudioSourcePanel::CAudioSourcePanel(unsigned long applicationId, CWnd* parent)
    : CPanel(UPanelTemplates::AudioSource(applicationId), parent)
{
}

CAudioSourcePanel::~CAudioSourcePanel()
{
    // The source is unbound while the control members still exist, because unbinding can trigger a
    // Refresh that touches them. The control pointers are cleared after that.
    mController.SetAudioSource(nullptr);
    mController.SetControls(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void CAudioSourcePanel::DoDataExchange(CDataExchange* pDX)
{
    CPanel::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SOURCE_VOLUME_LABEL, mVolumeLabel);
    DDX_Control(pDX, IDC_SOURCE_PORT_LABEL, mPortLabel);
    DDX_Control(pDX, IDC_SOURCE_VOLUME, mVolumeSlider);
    DDX_Control(pDX, IDC_SOURCE_MANUAL, mManualButton);
    DDX_Control(pDX, IDC_SOURCE_AUTO, mAutoButton);
    DDX_Control(pDX, IDC_SOURCE_CONNECTOR, mConnectorCombo);
    DDX_Control(pDX, IDC_SOURCE_DEVICE, mDeviceCombo);
}

BOOL CAudioSourcePanel::OnInitDialog()
{
    // The base call runs DoDataExchange, so the controls have windows before SetControls sets the
    // slider range.
    CDialog::OnInitDialog();
    mController.SetControls(&mDeviceCombo, &mPortLabel, &mConnectorCombo, &mVolumeLabel, &mAutoButton,
                            &mManualButton, &mVolumeSlider);
    // A source bound before the window existed shows now.
    mController.Refresh();
    return TRUE;
}

void CAudioSourcePanel::OnVolumeReleased(NMHDR*, LRESULT* result)
{
    // The volume is stored when the slider releases the mouse, not at each step of a drag.
    mController.EnterVolume();
    *result = 0;
}

CString CAudioSourcePanel::GetDetailedText(bool& ok)
{
    return mController.GetText(ok);
}
