/*
 * Adds a video source, either a capture device or the screen, to the sound card input chain.
 * BuildFilters passes the settings to the filter objects, CreateFilters then brings them into
 * being, and the pin getters offer the results for connection. For the screen, mCaptureAudio
 * decides at each step whether the sound card part takes part, so it must not change between
 * building and connecting.
 */
#include "zkengine/CaptureInputFilters.h"

#include <new>

#include "zkengine/CaptureFilter.h"
#include "zkengine/OwnFilterWrappers.h"
#include "zkengine/SourceWrappers.h"

CVideoCaptureInputFilters::CVideoCaptureInputFilters(CDirectShowGraph* graph)
    : CSoundCardInputFilters(graph), mVideoCapture(nullptr)
{
}

CVideoCaptureInputFilters::~CVideoCaptureInputFilters()
{
    // Release before the delete, so that the filter object is still there to be released.
    CVideoCaptureInputFilters::Release();
    delete mVideoCapture;
}

bool CVideoCaptureInputFilters::BuildFilters()
{
    CSoundCardInputFilters::BuildFilters();
    // The object is made once and kept over rebuilds, while the name is refreshed each time. If
    // the allocation fails, CreateFilters reports it.
    if (mVideoCapture == nullptr)
        mVideoCapture = new (std::nothrow) CVideoCaptureFilter(mGraph, "Video Capture");
    if (mVideoCapture != nullptr)
        mVideoCapture->SetFriendlyName(mVideoDeviceName);
    return true;
}

bool CVideoCaptureInputFilters::CreateFilters()
{
    if (!CSoundCardInputFilters::CreateFilters())
        return false;
    if (mVideoCapture != nullptr && mVideoCapture->Create())
        return true;
    // Takes back the sound card filters created just above, so a failure leaves no half-built
    // chain.
    Release();
    return false;
}

void CVideoCaptureInputFilters::Release()
{
    if (mVideoCapture != nullptr)
        mVideoCapture->Release();
    CSoundCardInputFilters::Release();
}

CFilterPin* CVideoCaptureInputFilters::GetVideoPin()
{
    // The wrapper object can exist without a real pin behind it, and such a pin is reported as
    // null.
    if (mVideoCapture == nullptr || mVideoCapture->GetOutputPin() == nullptr ||
        mVideoCapture->GetOutputPin()->GetPin() == nullptr)
        return nullptr;
    return mVideoCapture->GetOutputPin();
}

CScreenCaptureInputFilters::CScreenCaptureInputFilters(CDirectShowGraph* graph)
    : CSoundCardInputFilters(graph), mScreenSource(new (std::nothrow) CScreenCaptureWrapper(graph, "Screen Capture")),
      mCaptureKind(kScreenCaptureScreen), mX(0), mY(0), mWidth(320), mHeight(240), mWindow(nullptr),
      mCaptureCursor(true), mCaptureAudio(true), mBlockSize(4), mFrameRate(25.0)
{
    // These two flags belong to the sound card chain and are changed here for screen capture.
    mUseIndicator = false;
    mUseDoubleBuffer = true;
}

CScreenCaptureInputFilters::~CScreenCaptureInputFilters()
{
    CScreenCaptureInputFilters::Release();
    delete mScreenSource;
}

bool CScreenCaptureInputFilters::BuildFilters()
{
    if (mScreenSource != nullptr) {
        mScreenSource->SetCapture(mCaptureKind);
        mScreenSource->SetCaptureX(mX);
        mScreenSource->SetCaptureY(mY);
        mScreenSource->SetCaptureWidth(mWidth);
        mScreenSource->SetCaptureHeight(mHeight);
        mScreenSource->SetWindow(mWindow);
        mScreenSource->SetCaptureCursor(mCaptureCursor);
        mScreenSource->SetBlockSize(mBlockSize);
        mScreenSource->SetFrameRate(mFrameRate);
    }
    // Without audio the sound card filters are not built, so the other methods must skip them too.
    if (mCaptureAudio)
        return CSoundCardInputFilters::BuildFilters();
    return true;
}

bool CScreenCaptureInputFilters::CreateFilters()
{
    // The screen source comes first, and the sound card is not touched when it fails.
    bool ok = mScreenSource != nullptr && mScreenSource->Create();
    if (ok && mCaptureAudio)
        ok = CSoundCardInputFilters::CreateFilters();
    if (!ok) {
        Release();
        // The sound card half made so far leaves the graph too.
        CSoundCardInputFilters::Release();
    }
    return ok;
}

void CScreenCaptureInputFilters::Release()
{
    if (mScreenSource != nullptr)
        mScreenSource->Release();
}

CFilterPin* CScreenCaptureInputFilters::GetVideoPin()
{
    return mScreenSource != nullptr ? mScreenSource->GetOutputPin() : nullptr;
}

CFilterPin* CScreenCaptureInputFilters::GetAudioPin()
{
    return mCaptureAudio ? CSoundCardInputFilters::GetAudioPin() : nullptr;
}

bool CScreenCaptureInputFilters::ConnectFilters()
{
    // With audio off there is nothing to connect inside this chain, which counts as success.
    return mCaptureAudio ? CSoundCardInputFilters::ConnectFilters() : true;
}
