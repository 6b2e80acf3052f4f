/*
 * Gives an audio source sensible defaults without any controls. Binding a source fills in the
 * first audio device if none is set, and a device change notice makes Respond choose a matching
 * connector. A connector set earlier is therefore replaced whenever the device changes.
 */
#include "zkpanels/AudioSourceMonitor.h"

#include "zkpanels/ModelBinding.h"

#include "zkengine/CaptureDevice.h"
#include "zkengine/DirectShowSystem.h"
#include "zkmedia/AudioSource.h"

#include <cstring>

CAudioSourceMonitor::CAudioSourceMonitor() : mSource(nullptr) {}

CAudioSourceMonitor::~CAudioSourceMonitor() = default;

void CAudioSourceMonitor::SetAudioSource(CAudioSource* source)
{
    if (ZkPanels::Rebind(this, mSource, source))
        FirstDevice();
}

void CAudioSourceMonitor::FirstDevice()
{
    CDirectShowSystem* system = CDirectShowSystem::sSystem;
    // A device already stored in the source is kept; only an empty name is filled in.
    if (!mSource || !mSource->GetDevice().IsEmpty() || !system)
        return;
    CAudioCaptureDevice* device = system->GetAudioDevice(0);
    if (device)
        mSource->SetDevice(device->GetDisplayName());
}

void CAudioSourceMonitor::SideEffectDeviceChanged()
{
    if (!mSource || !CDirectShowSystem::sSystem)
        return;
    CAudioCaptureDevice* device = CDirectShowSystem::GetAudioDeviceByName(mSource->GetDevice());
    if (!device)
        return;
    // The connectors are listed only while the device is selected.
    device->Select();
    // Stays empty when no name matches, and that empty text then replaces the previous connector.
    CString connector;
    for (long i = 0; i < device->GetAudioConnectorCount(); ++i) {
        const CString& name = device->GetAudioConnector(i)->GetName();
        // The test is case-sensitive and the first match wins: "Line In", "Rear Mic", "Front Mic"
        // gives "Rear Mic", while "MIC" alone would not match.
        if (std::strstr(name, "Mic") || std::strstr(name, "mic")) {
            connector = name;
            break;
        }
    }
    device->Deselect();
    mSource->SetConnector(connector);
}

bool CAudioSourceMonitor::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    if (message == 0)
        ZkPanels::ForgetIfGone(mSource, p1);
    return CListener::ListenToMessage(message, p1, p2);
}

bool CAudioSourceMonitor::Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b)
{
    if (what == CAudioSource::kDeviceChanged) {
        SideEffectDeviceChanged();
        return true;
    }
    return CListener::Respond(what, sender, a, b);
}
