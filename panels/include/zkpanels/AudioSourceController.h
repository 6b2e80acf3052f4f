// "Record from": the capture device, its input line and the recording
// volume, bound to a CAudioSource. Devices and lines come from the system
// catalogue, named by their display names.
#pragma once

#include "zkpanels/ZkPanelsExport.h"

#include "zkbase/ObjectController.h"

#include "plat/afx.h"

// Ties a CAudioSource to the controls for device, input line and volume. The Enter methods take
// what the user chose into the source, the Reflect methods show the source's values in the
// controls, and the Populate methods fill the two lists. It also keeps a pointer to the catalogue
// that the lists come from.
class CAudioSource;

class ZKPANELS_API CAudioSourceController : public CObjectController {
public:
    CAudioSourceController();
    ~CAudioSourceController() override;

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;
    bool Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b) override;
    void Refresh() override;
    void Enable() override;
    void Disable() override;
    // Declaring GetText here would hide the base class's overloads of that name, so the using line
    // below brings them back into scope.
    virtual char* GetText(bool& complete);
    using CObjectController::GetText;

    void SetControls(CComboBox* device, CStatic* connectorLabel, CComboBox* connector, CStatic* volumeLabel,
                     CButton* autoVolume, CButton* manualVolume, CSliderCtrl* volume);
    void SetWantDv(bool wantDv) { mWantDv = wantDv; }
    void SetAudioSource(CAudioSource* source);
    CAudioSource* GetAudioSource() const { return mSource; }

    void PopulateDeviceCombo();
    void PopulateConnectorCombo();
    void ReflectDevice();
    void ReflectConnector();
    void ReflectAutoVolume();
    void ReflectVolume();
    void EnterDevice();
    void EnterConnector();
    // Serves both volume buttons: the panel passes true for auto and false for manual.
    void EnterAutoVolume(bool on);
    void EnterVolume();

private:
    CAudioSource* mSource;
    CComboBox* mDeviceCombo;
    CStatic* mConnectorLabel;
    CComboBox* mConnectorCombo;
    CStatic* mVolumeLabel;
    CButton* mAutoButton;
    CButton* mManualButton;
    CSliderCtrl* mVolumeSlider;
    bool mWantDv;
    CBroadcaster* mCatalogue;
};
