// "Record from:": the capture device, its input line and the volume.
#pragma once

#include "zkpanels/AudioSourceController.h"
#include "zkpanels/ZkPanelsExport.h"

#include "zkwinui/Panel.h"

// Owns the controls for choosing a recording source and leaves the work to its controller, which
// the inline handlers call directly. A source set on the panel goes on to the controller; the
// panel keeps no pointer of its own.
class ZKPANELS_API CAudioSourcePanel : public CPanel {
public:
    CAudioSourcePanel(unsigned long applicationId, CWnd* parent);
    ~CAudioSourcePanel() override;

    void SetAudioSource(CAudioSource* source) { mController.SetAudioSource(source); }
    void SetWantDv(bool wantDv) { mController.SetWantDv(wantDv); }
    CString GetDetailedText(bool& ok) override;
    CAudioSourceController& GetController() { return mController; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnDevice() { mController.EnterDevice(); }
    void OnConnector() { mController.EnterConnector(); }
    void OnAuto() { mController.EnterAutoVolume(true); }
    void OnManual() { mController.EnterAutoVolume(false); }
    // Has the signature of a WM_NOTIFY handler, unlike the plain handlers above, so its message
    // map entry must be of the notify kind.
    void OnVolumeReleased(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    CAudioSourceController mController;
    CStatic mVolumeLabel;
    CStatic mPortLabel;
    CSliderCtrl mVolumeSlider;
    CButton mManualButton;
    CButton mAutoButton;
    CComboBox mConnectorCombo;
    CComboBox mDeviceCombo;
};
