/*
 * Keeps the device, connector and volume controls of a panel in step with one CAudioSource. The
 * Enter methods push a control's value into the source; the Reflect methods write the source's
 * value back, either after a setter returned false or when Respond receives a change notice.
 * Refresh runs the whole display pass, so the controls must have been handed over through
 * SetControls before it can show anything. The capture catalogue is listened to separately, which
 * lets the device list be rebuilt while the same source stays bound.
 */
#include "zkpanels/AudioSourceController.h"

#include "zkpanels/ModelBinding.h"

#include "zkbase/PointerList.h"
#include "zkbase/StringBuffer.h"
#include "zkengine/CaptureDevice.h"
#include "zkengine/DirectShowSystem.h"
#include "zkmedia/AudioSource.h"
#include "zkwinui/WindowsUtils.h"

namespace {

// The handle is tested as well as the pointer, because an MFC control object can exist without a
// window.
bool Has(CWnd* window)
{
    return window && window->GetSafeHwnd();
}

// Selects the entry of exactly this text, or none.
void SelectExact(CComboBox* combo, const char* text)
{
    // Starting at -1 searches from the top of the list. A miss returns CB_ERR, also -1, and
    // SetCurSel(-1) clears the selection.
    combo->SetCurSel(combo->FindStringExact(-1, text));
}

CString SelectedText(CComboBox* combo)
{
    CString text;
    const int index = combo->GetCurSel();
    // With nothing selected the index is negative and the text stays empty; EnterDevice and
    // EnterConnector pass that empty text on to the source.
    if (index >= 0)
        combo->GetLBText(index, text);
    return text;
}

} // namespace

CAudioSourceController::CAudioSourceController()
    : mSource(nullptr), mDeviceCombo(nullptr), mConnectorLabel(nullptr), mConnectorCombo(nullptr),
      mVolumeLabel(nullptr), mAutoButton(nullptr), mManualButton(nullptr), mVolumeSlider(nullptr), mWantDv(true),
      mCatalogue(CDirectShowSystem::sSystem)
{
    // Registers with the system that exists at construction. PopulateDeviceCombo reads sSystem
    // afresh instead of using this pointer.
    if (mCatalogue)
        mCatalogue->AddListener(this);
}

CAudioSourceController::~CAudioSourceController()
{
    if (mCatalogue)
        mCatalogue->RemoveListener(this);
}

void CAudioSourceController::SetControls(CComboBox* device, CStatic* connectorLabel, CComboBox* connector,
                                         CStatic* volumeLabel, CButton* autoVolume, CButton* manualVolume,
                                         CSliderCtrl* volume)
{
    mDeviceCombo = device;
    mConnectorLabel = connectorLabel;
    mConnectorCombo = connector;
    mVolumeLabel = volumeLabel;
    mAutoButton = autoVolume;
    mManualButton = manualVolume;
    mVolumeSlider = volume;
    // The range needs a live slider window, so call this after the controls are attached. The
    // pointers are only stored here and the caller refreshes afterwards.
    if (Has(mVolumeSlider))
        mVolumeSlider->SetRange(0, 100, FALSE);
}

void CAudioSourceController::SetAudioSource(CAudioSource* source)
{
    if (ZkPanels::Rebind(this, mSource, source))
        Refresh();
}

void CAudioSourceController::PopulateDeviceCombo()
{
    if (!Has(mDeviceCombo))
        return;
    mDeviceCombo->ResetContent();
    CDirectShowSystem* system = CDirectShowSystem::sSystem;
    if (!system)
        return;
    for (long i = 0; i < system->GetAudioDeviceCount(); ++i)
        if (CAudioCaptureDevice* device = system->GetAudioDevice(i))
            mDeviceCombo->AddString(device->GetDisplayName());
    // DV devices are added to the same list. Entries are later found by text, not by index, so
    // their order in the combo does not matter.
    if (mWantDv) {
        CPointerList dv;
        system->GetDvList(dv);
        for (int i = 0; i < dv.GetItemCount(); ++i)
            if (auto* device = static_cast<CCaptureDevice*>(dv.GetAt(i)))
                mDeviceCombo->AddString(device->GetDisplayName());
    }
}

void CAudioSourceController::PopulateConnectorCombo()
{
    if (!Has(mConnectorCombo) || !mSource)
        return;
    mConnectorCombo->ResetContent();
    // A stored device name that is not found hides the connector and volume controls. The slider
    // also needs manual volume: with a found device and auto volume on, the other five controls
    // show and the slider stays hidden.
    CAudioCaptureDevice* device = CDirectShowSystem::GetAudioDeviceByName(mSource->GetDevice());
    UWindowsUtils::ShowWindow(mConnectorLabel, device != nullptr);
    UWindowsUtils::ShowWindow(mConnectorCombo, device != nullptr);
    UWindowsUtils::ShowWindow(mVolumeLabel, device != nullptr);
    UWindowsUtils::ShowWindow(mAutoButton, device != nullptr);
    UWindowsUtils::ShowWindow(mManualButton, device != nullptr);
    UWindowsUtils::ShowWindow(mVolumeSlider, device != nullptr && !mSource->GetAutoVolume());
    if (!device)
        return;
    // The connectors are read between Select and Deselect, so keep the loop inside that pair.
    device->Select();
    for (long i = 0; i < device->GetAudioConnectorCount(); ++i)
        mConnectorCombo->AddString(device->GetAudioConnector(i)->GetName());
    device->Deselect();
}

void CAudioSourceController::ReflectDevice()
{
    if (!Has(mDeviceCombo) || !mSource)
        return;
    SelectExact(mDeviceCombo, mSource->GetDevice());
    // The connector list depends on the device, so it is refilled before ReflectConnector looks
    // for the stored connector in it.
    PopulateConnectorCombo();
    ReflectConnector();
}

void CAudioSourceController::ReflectConnector()
{
    if (Has(mConnectorCombo) && mSource)
        SelectExact(mConnectorCombo, mSource->GetConnector());
}

void CAudioSourceController::ReflectAutoVolume()
{
    if (!mSource)
        return;
    const bool found = CDirectShowSystem::GetAudioDeviceByName(mSource->GetDevice()) != nullptr;
    if (Has(mAutoButton) && Has(mManualButton)) {
        mAutoButton->SetCheck(mSource->GetAutoVolume() ? BST_CHECKED : BST_UNCHECKED);
        mManualButton->SetCheck(mSource->GetAutoVolume() ? BST_UNCHECKED : BST_CHECKED);
    }
    UWindowsUtils::ShowWindow(mVolumeSlider, found && !mSource->GetAutoVolume());
}

void CAudioSourceController::ReflectVolume()
{
    if (Has(mVolumeSlider) && mSource)
        mVolumeSlider->SetPos(mSource->GetVolume());
}

void CAudioSourceController::EnterDevice()
{
    // When SetDevice returns false, the combo is put back to the device the source still reports.
    // The other Enter methods follow the same pattern.
    if (Has(mDeviceCombo) && mSource && !mSource->SetDevice(SelectedText(mDeviceCombo)))
        ReflectDevice();
}

void CAudioSourceController::EnterConnector()
{
    if (Has(mConnectorCombo) && mSource && !mSource->SetConnector(SelectedText(mConnectorCombo)))
        ReflectConnector();
}

void CAudioSourceController::EnterAutoVolume(bool on)
{
    if (mSource && !mSource->SetAutoVolume(on))
        ReflectAutoVolume();
}

void CAudioSourceController::EnterVolume()
{
    if (!Has(mVolumeSlider) || !mSource)
        return;
    const int position = mVolumeSlider->GetPos();
    // Clamping comes before the cast because UCHAR would wrap: 300 would become 44, whereas here
    // it becomes 100, and -5 becomes 0.
    const UCHAR volume = static_cast<UCHAR>(position < 0 ? 0 : position > 100 ? 100 : position);
    if (!mSource->SetVolume(volume))
        ReflectVolume();
}

void CAudioSourceController::Refresh()
{
    if (!mSource) {
        UWindowsUtils::EnableWindow(mDeviceCombo, false);
        UWindowsUtils::EnableWindow(mConnectorCombo, false);
        return;
    }
    UWindowsUtils::EnableWindow(mDeviceCombo, true);
    UWindowsUtils::EnableWindow(mConnectorCombo, true);
    // The list must be filled before ReflectDevice, which can only select an entry that is already
    // there.
    PopulateDeviceCombo();
    ReflectDevice();
    ReflectAutoVolume();
    ReflectVolume();
}

void CAudioSourceController::Enable()
{
    UWindowsUtils::EnableWindow(mDeviceCombo, true);
    UWindowsUtils::EnableWindow(mConnectorCombo, true);
    // Refresh runs last, so without a source the combos enabled just above end up disabled again.
    Refresh();
}

void CAudioSourceController::Disable()
{
    UWindowsUtils::EnableWindow(mDeviceCombo, false);
    UWindowsUtils::EnableWindow(mConnectorCombo, false);
}

char* CAudioSourceController::GetText(bool&)
{
    if (!mSource)
        return UStringBuffer::Text("");
    return UStringBuffer::Text(mSource->GetDevice() + "-" + mSource->GetConnector());
}

bool CAudioSourceController::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    if (message == CDirectShowSystem::kVideoCapturesRebuilt) {
        // Refilling empties the combo and loses its selection, so ReflectDevice has to follow.
        PopulateDeviceCombo();
        ReflectDevice();
        return true;
    }
    if (message == 0) {
        // Both held pointers are checked against p1, and the message still goes on to the base
        // class.
        ZkPanels::ForgetIfGone(mSource, p1);
        ZkPanels::ForgetIfGone(mCatalogue, p1);
    }
    return CObjectController::ListenToMessage(message, p1, p2);
}

bool CAudioSourceController::Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b)
{
    switch (what) {
    case CAudioSource::kDeviceChanged:
        ReflectDevice();
        return true;
    case CAudioSource::kConnectorChanged:
        ReflectConnector();
        return true;
    case CAudioSource::kAutoVolumeChanged:
        ReflectAutoVolume();
        return true;
    case CAudioSource::kVolumeChanged:
        ReflectVolume();
        return true;
    default:
        return CObjectController::Respond(what, sender, a, b);
    }
}
