/*
 * Builds the live chain of a DV camcorder and passes tape commands to the device. The capture
 * filter stands as the chain's source and feeds a live DV splitter; connecting and decoding come
 * from CFileInputFilters. The recording variant adds a tee on the splitter's audio pin: its
 * capture pin becomes the chain's audio output, and its preview pin feeds an audio indicator.
 * Filters are created first, then connected, and taken apart from the far end back to the source.
 */
#include "zkengine/DvCamcorderInputFilters.h"

#include <new>

#include "zkengine/CaptureFilter.h"
#include "zkengine/FilterPin.h"
#include "zkengine/FilterUtils.h"
#include "zkengine/OwnFilterWrappers.h"
#include "zkengine/TeeWrappers.h"

CDvCamcorderInputFilters::CDvCamcorderInputFilters(CDirectShowGraph* graph)
    : CFileInputFilters(graph), mAddDvDecoder(true), mCamcorder(nullptr)
{
}

bool CDvCamcorderInputFilters::BuildFilters()
{
    // An existing source ends the build, so a device name changed later does not reach it.
    if (mSource != nullptr)
        return true;
    mCamcorder = new (std::nothrow) CVideoCaptureFilter(mGraph, "DV Camcorder");
    if (mCamcorder != nullptr) {
        mCamcorder->SetDeviceName(mDeviceName);
        mCamcorder->SetFriendlyName(mDisplayName);
        if (mCamcorder->GetOutputPin() != nullptr)
            mCamcorder->GetOutputPin()->SearchTag("A/V", true);
    }
    // Both pointers name one object. The base destructor deletes it through mSource, so mCamcorder
    // must not be deleted as well.
    mSource = mCamcorder;
    if (mSplitter == nullptr) {
        // A missing row or a failed allocation leaves the splitter null and is not reported here;
        // ConnectFilters then fails because it has nothing to link.
        const SFilterRow* row = UFilterUtils::FindSplitterRow("Live DV Splitter");
        mSplitter = row != nullptr ? new (std::nothrow) CSplitterWrapper(mGraph, *row) : nullptr;
    }
    return true;
}

bool CDvCamcorderInputFilters::GetPosition(double& seconds)
{
    (void)seconds;
    // A live source has no position: seconds is left untouched and the caller must look at the
    // result.
    return false;
}

void CDvCamcorderInputFilters::AddVideoCandidates(CPointerList& list, const GUID&, const GUID&, const GUID&)
{
    // Type 5 is the sole candidate. With the flag off the list stays empty, and an automatic
    // decoder choice finds nothing.
    if (mAddDvDecoder)
        AddCandidate(list, 5);
}

void CDvCamcorderInputFilters::AddAudioCandidates(CPointerList&, const GUID&, const GUID&, const GUID&) {}

CDvTapeTransport* CDvCamcorderInputFilters::GetTransport()
{
    return mCamcorder != nullptr ? mCamcorder->GetTapeTransport() : nullptr;
}

CDvTapeTransport* CDvCamcorderInputFilters::ControlledTransport()
{
    // Without a bound device there is nothing to ask.
    if (mCamcorder == nullptr || mCamcorder->GetFilter() == nullptr)
        return nullptr;
    // GetTransport gives the transport as it is, while this one also asks for a bound device and
    // an available transport.
    CDvTapeTransport* transport = mCamcorder->GetTapeTransport();
    return transport != nullptr && transport->IsAvailable() ? transport : nullptr;
}

bool CDvCamcorderInputFilters::HasTapeControl()
{
    return ControlledTransport() != nullptr;
}

// Each command reports whether a transport was there to receive it, not whether the tape obeyed:
// the result of the call is not looked at.
#define ZK_TAPE_COMMAND(Name, Call)                                                                                   \
    bool CDvCamcorderInputFilters::Name()                                                                             \
    {                                                                                                                 \
        CDvTapeTransport* transport = ControlledTransport();                                                          \
        if (transport == nullptr)                                                                                     \
            return false;                                                                                             \
        transport->Call();                                                                                            \
        return true;                                                                                                  \
    }

ZK_TAPE_COMMAND(TapePlay, Play)
ZK_TAPE_COMMAND(TapePause, Pause)
ZK_TAPE_COMMAND(TapeStop, Stop)
ZK_TAPE_COMMAND(TapeRewind, Rewind)
ZK_TAPE_COMMAND(TapeFastForward, FastForward)
ZK_TAPE_COMMAND(TapeStepBackward, StepBackward)
ZK_TAPE_COMMAND(TapeStepForward, StepForward)

#undef ZK_TAPE_COMMAND

CDvCamcorderRecordingFilters::CDvCamcorderRecordingFilters(CDirectShowGraph* graph)
    : CDvCamcorderInputFilters(graph), mTee(new (std::nothrow) CInfTeeWrapper(graph, "Tee")),
      mIndicator(new (std::nothrow) CAudioIndicatorWrapper(graph, "Audio Indicator"))
{
}

CDvCamcorderRecordingFilters::~CDvCamcorderRecordingFilters()
{
    // Both filters are released before they are deleted. The base destructor runs its own Release
    // afterwards, so releasing twice has to be harmless.
    CDvCamcorderRecordingFilters::Release();
    delete mTee;
    delete mIndicator;
}

bool CDvCamcorderRecordingFilters::CreateFilters()
{
    if (!CFileInputFilters::CreateFilters())
        return false;
    if (mTee != nullptr && mIndicator != nullptr && mTee->Create() && mIndicator->Create())
        return true;
    // Undoes the source and splitter too, which the base has already created by now.
    Release();
    return false;
}

bool CDvCamcorderRecordingFilters::ConnectFilters()
{
    // The base links source and splitter and is content with video alone; this chain also needs
    // the splitter's audio pin.
    if (!CFileInputFilters::ConnectFilters() || mSplitter == nullptr || mTee == nullptr || mIndicator == nullptr)
        return false;
    CFilterPin* audio = mSplitter->GetAudioOutputPin();
    if (audio == nullptr || !audio->Connect(mTee->GetInputPin(), nullptr))
        return false;
    // The indicator hangs on the preview branch, which leaves the capture pin free for
    // GetAudioPin.
    return mTee->GetPreviewPin()->Connect(mIndicator->GetInputPin(), nullptr);
}

CFilterPin* CDvCamcorderRecordingFilters::GetVideoPin()
{
    // Hands out the indicator's output instead of a splitter pin, and null until ConnectFilters
    // has linked the indicator.
    if (mIndicator != nullptr && mIndicator->GetInputPin()->GetConnectedPin() != nullptr)
        return mIndicator->GetOutputPin();
    return nullptr;
}

CFilterPin* CDvCamcorderRecordingFilters::GetAudioPin()
{
    // The capture pin is given whether or not the tee is connected yet.
    if (mTee != nullptr)
        return mTee->GetCapturePin();
    return CFileInputFilters::GetAudioPin();
}

void CDvCamcorderRecordingFilters::DisconnectFilters()
{
    // Starts at the far end: indicator, then tee, then the links of the base.
    if (mIndicator != nullptr)
        mIndicator->GetInputPin()->Disconnect();
    if (mTee != nullptr)
        mTee->GetInputPin()->Disconnect();
    CFileInputFilters::DisconnectFilters();
}

void CDvCamcorderRecordingFilters::Release()
{
    if (mTee != nullptr)
        mTee->Release();
    if (mIndicator != nullptr)
        mIndicator->Release();
    CFileInputFilters::Release();
}
