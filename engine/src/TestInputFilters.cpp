/*
 * Supplies input filters for graphs fed by an audio or video test source, and probes a capture
 * device for what it offers. BuildFilters comes first and makes or sets up the wrapper, then
 * CreateFilters creates the filter behind it. Release lets the filters go but keeps the wrappers,
 * which the destructors delete.
 */
#include "zkengine/TestInputFilters.h"

#include <new>

#include "zkengine/CaptureFilter.h"
#include "zkengine/OwnFilterWrappers.h"

CAudioTestInputFilters::CAudioTestInputFilters(CDirectShowGraph* graph) : CInputFilters(graph), mSource(nullptr) {}

CAudioTestInputFilters::~CAudioTestInputFilters()
{
    CAudioTestInputFilters::Release();
    delete mSource;
}

bool CAudioTestInputFilters::BuildFilters()
{
    // An existing source is reused. A failed allocation is not reported here; it shows up as false
    // from CreateFilters.
    if (mSource == nullptr)
        mSource = new (std::nothrow) CAudioTestWrapper(mGraph, "Audio Test");
    return true;
}

bool CAudioTestInputFilters::CreateFilters()
{
    if (mSource != nullptr && mSource->Create())
        return true;
    Release();
    return false;
}

void CAudioTestInputFilters::Release()
{
    if (mSource != nullptr)
        mSource->Release();
}

CFilterPin* CAudioTestInputFilters::GetAudioPin()
{
    return mSource != nullptr ? mSource->GetOutputPin() : nullptr;
}

CVideoTestInputFilters::CVideoTestInputFilters(CDirectShowGraph* graph) : CInputFilters(graph), mSource(nullptr) {}

CVideoTestInputFilters::~CVideoTestInputFilters()
{
    CVideoTestInputFilters::Release();
    delete mSource;
}

bool CVideoTestInputFilters::BuildFilters()
{
    // The earlier source leaves the graph with its wrapper.
    delete mSource;
    mSource = new (std::nothrow) CVideoTestWrapper(mGraph, "Video Test");
    return true;
}

bool CVideoTestInputFilters::CreateFilters()
{
    if (mSource != nullptr && mSource->Create())
        return true;
    Release();
    return false;
}

void CVideoTestInputFilters::Release()
{
    if (mSource != nullptr)
        mSource->Release();
}

CFilterPin* CVideoTestInputFilters::GetVideoPin()
{
    return mSource != nullptr ? mSource->GetOutputPin() : nullptr;
}

bool CVideoTestInputFilters::SetStandardSizes(bool standard)
{
    // Reaches just the current source: before BuildFilters the answer is false, and a later
    // BuildFilters makes a new source that has not had this call.
    return mSource != nullptr && mSource->SetStandardSizes(standard ? 1 : 0);
}

CVideoCaptureProbeFilters::CVideoCaptureProbeFilters(CDirectShowGraph* graph)
    : CInputFilters(graph), mCapture(new (std::nothrow) CVideoCaptureFilter(graph, "Video Capture")),
      mHasStream(false), mHasTapeControl(false)
{
}

CVideoCaptureProbeFilters::~CVideoCaptureProbeFilters()
{
    CVideoCaptureProbeFilters::Release();
    delete mCapture;
}

bool CVideoCaptureProbeFilters::BuildFilters()
{
    if (mCapture != nullptr) {
        // The names cross over: mDeviceName becomes the friendly name, mDisplayName the device
        // name.
        mCapture->SetFriendlyName(mDeviceName);
        mCapture->SetDeviceName(mDisplayName);
    }
    return true;
}

bool CVideoCaptureProbeFilters::CreateFilters()
{
    // Cleared first so that a failed attempt does not keep earlier answers. Release leaves both
    // flags alone, so they can still be read after the device is let go.
    mHasStream = false;
    mHasTapeControl = false;
    if (mCapture == nullptr || !mCapture->Create())
        return false;
    // The wrapper pin alone proves nothing; a stream counts when there is a real IPin behind it.
    mHasStream = mCapture->GetStreamPin() != nullptr && mCapture->GetStreamPin()->GetPin() != nullptr;
    CDvTapeTransport* tape = mCapture->GetTapeTransport();
    mHasTapeControl = tape != nullptr && tape->IsAvailable();
    return true;
}

void CVideoCaptureProbeFilters::Release()
{
    if (mCapture != nullptr)
        mCapture->Release();
}
