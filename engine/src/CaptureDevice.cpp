/*
 * Holds a capture device's names and, while the device is selected, a private graph with its
 * capture filter in it. Select builds the two, Deselect tears them down, and the connector queries
 * of the audio device go through to the filter, giving zero or null while there is none.
 */
#include "zkengine/CaptureDevice.h"

#include <new>

#include "zkengine/CaptureFilter.h"
#include "zkengine/DirectShowGraph.h"

CCaptureDevice::CCaptureDevice() : mGraph(nullptr), mCaptureFilter(nullptr) {}

CCaptureDevice::~CCaptureDevice()
{
    Deselect();
}

void CCaptureDevice::Select()
{
    // A selected device is left as it is; Deselect has to run before another Select can rebuild
    // it.
    if (mGraph != nullptr)
        return;
    mGraph = new (std::nothrow) CDirectShowGraph;
    if (mGraph == nullptr || !mGraph->Create())
        return;
    mCaptureFilter = CreateCaptureFilter();
    if (mCaptureFilter != nullptr) {
        // The name goes in before Create, which searches for the device by it.
        mCaptureFilter->SetDeviceName(mDeviceName);
        mCaptureFilter->Create();
    }
}

void CCaptureDevice::Deselect()
{
    // The filter goes first because it was built on the graph deleted below.
    if (mCaptureFilter != nullptr) {
        mCaptureFilter->Release();
        delete mCaptureFilter;
        mCaptureFilter = nullptr;
    }
    if (mGraph != nullptr) {
        mGraph->Release();
        delete mGraph;
        mGraph = nullptr;
    }
}

CVideoCaptureDevice::CVideoCaptureDevice() : mHasStream(false), mIsDv(false) {}

CCaptureFilter* CAudioCaptureDevice::CreateCaptureFilter()
{
    return new (std::nothrow) CAudioCaptureFilter(mGraph, "Tavolen");
}

CAudioCaptureFilter* CAudioCaptureDevice::AudioFilter() const
{
    // The cast relies on CreateCaptureFilter above, which makes no other filter type for this
    // class.
    return static_cast<CAudioCaptureFilter*>(mCaptureFilter);
}

long CAudioCaptureDevice::GetAudioConnectorCount() const
{
    return AudioFilter() != nullptr ? AudioFilter()->GetAudioConnectorCount() : 0;
}

CCaptureConnector* CAudioCaptureDevice::GetAudioConnector(long index) const
{
    return AudioFilter() != nullptr ? AudioFilter()->GetAudioConnector(index) : nullptr;
}

CCaptureConnector* CAudioCaptureDevice::FindAudioConnector(const char* name) const
{
    return AudioFilter() != nullptr ? AudioFilter()->FindAudioConnector(name) : nullptr;
}
