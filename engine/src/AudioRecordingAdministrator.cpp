/*
 * Records sound from a sound card or a DV camcorder into an audio file, on top of the general
 * audio writer. The name of the audio source decides which input chain CreateInputFilters builds,
 * and Play starts the tape when the source is a camcorder. Volume settings are kept here, so they
 * can be set before or during a recording.
 */
#include "zkengine/AudioRecordingAdministrator.h"

#include <new>

#include "zkengine/AudioOutputFilters.h"
#include "zkengine/DirectShowGraph.h"
#include "zkengine/DirectShowSystem.h"
#include "zkengine/DvCamcorderInputFilters.h"
#include "zkengine/SoundCardInputFilters.h"

const char* const CAudioRecordingAdministrator::kCannotStartText =
    "Cannot start recording.\n"
    "\n"
    "Please make sure\n"
    "1. The output file path is a valid complete path with drive letter; and\n"
    "2. Your codec settings are valid.\n";

CAudioRecordingAdministrator::CAudioRecordingAdministrator() : mAutomaticVolume(true), mVolume(50), mOverrunCount(0)
{
}

CAudioRecordingAdministrator::~CAudioRecordingAdministrator()
{
    Release();
}

bool CAudioRecordingAdministrator::IsSoundCard() const
{
    // Any name not found among the audio devices counts as a camcorder.
    return CDirectShowSystem::GetAudioDeviceByName(mAudioSource) != nullptr;
}

bool CAudioRecordingAdministrator::Create()
{
    mOverrunCount = 0;
    return CAudioWriterAdministrator::Create();
}

bool CAudioRecordingAdministrator::ListenToMessage(LONG message, const void* first, const void* second)
{
    if (message == CDirectShowGraph::kCaptureOverrun) {
        // The message carries a count that replaces the stored one; it is not added up here. The
        // message counts as handled even without a value.
        if (first != nullptr)
            mOverrunCount = *static_cast<const LONG*>(first);
        return true;
    }
    return CAudioWriterAdministrator::ListenToMessage(message, first, second);
}

bool CAudioRecordingAdministrator::CreateInputFilters()
{
    if (IsSoundCard()) {
        auto* input = new (std::nothrow) CSoundCardInputFilters(mGraph);
        if (input == nullptr)
            return false;
        input->SetDeviceName(mAudioSource);
        input->SetConnectorName(mAudioConnector);
        input->SetVolume(mAutomaticVolume, mVolume);
        // The member is set before Create, so a chain that fails to create is still held by the
        // administrator.
        mInputFilters = input;
        return input->Create();
    }
    auto* input = new (std::nothrow) CDvCamcorderRecordingFilters(mGraph);
    if (input == nullptr)
        return false;
    input->SetDeviceName(mAudioSource);
    mInputFilters = input;
    return input->Create();
}

void CAudioRecordingAdministrator::SetupOutputFilters()
{
    CAudioWriterAdministrator::SetupOutputFilters();
    // Preview shows something only if the input has a video pin, since ConnectPreview ignores a
    // null one.
    if (auto* chain = dynamic_cast<CAudioOutputFilters*>(mOutputFilters))
        chain->SetPreview(true);
}

void CAudioRecordingAdministrator::SetVolume(bool automatic, unsigned char percent)
{
    mAutomaticVolume = automatic;
    mVolume = percent;
    // A running sound card chain is changed at once; otherwise the stored values wait for
    // CreateInputFilters. The cast gives null for a camcorder or a missing chain.
    if (auto* input = dynamic_cast<CSoundCardInputFilters*>(mInputFilters))
        input->SetVolume(automatic, percent);
}

bool CAudioRecordingAdministrator::Play()
{
    // The tape is started after the base class has been told to play, and the base result is
    // returned unchanged.
    bool played = CAudioWriterAdministrator::Play();
    if (mInputFilters != nullptr && !IsSoundCard()) {
        if (auto* camcorder = dynamic_cast<CDvCamcorderInputFilters*>(mInputFilters))
            camcorder->TapePlay();
    }
    return played;
}

void CAudioRecordingAdministrator::InformError()
{
    AfxMessageBox(kCannotStartText, MB_OK);
}
