/*
 * Builds the sound card end of a capture graph: the capture filter, an optional double buffer, and
 * an optional tee whose preview branch feeds an audio indicator. BuildFilters makes the wrappers,
 * CreateFilters the filters behind them, and ConnectFilters links them in that order; GetAudioPin
 * and GetVideoPin then offer the open ends. Release keeps the wrappers, so the chain can be
 * created again, and the destructor deletes them.
 */
#include "zkengine/SoundCardInputFilters.h"

#include "zkengine/CaptureFilter.h"
#include "zkengine/FilterPin.h"
#include "zkengine/OwnFilterWrappers.h"
#include "zkengine/TeeWrappers.h"

CSoundCardInputFilters::CSoundCardInputFilters(CDirectShowGraph* graph)
    : CInputFilters(graph), mCapture(nullptr), mDoubleBuffer(nullptr), mTee(nullptr), mIndicator(nullptr),
      mUseIndicator(true), mAutomaticVolume(true), mUseDoubleBuffer(true), mLevel(50)
{
}

CSoundCardInputFilters::~CSoundCardInputFilters()
{
    CSoundCardInputFilters::Release();
    delete mCapture;
    delete mDoubleBuffer;
    delete mTee;
    delete mIndicator;
}

// The values are kept for a capture wrapper that BuildFilters makes later and passed on at once to
// one that exists.
void CSoundCardInputFilters::SetVolume(bool automatic, unsigned char level)
{
    mAutomaticVolume = automatic;
    mLevel = level;
    if (mCapture != nullptr)
        mCapture->SetVolume(automatic, level);
}

bool CSoundCardInputFilters::BuildFilters()
{
    // A chain is created once; a wrapper already made is kept.
    if (mCapture == nullptr)
        mCapture = new CAudioCaptureFilter(mGraph, "Tavolen");
    // Device, connector and volume are passed on at each call, so a kept wrapper also gets the
    // current choice.
    mCapture->SetDeviceName(mDeviceName);
    mCapture->SetConnector(mConnectorName);
    mCapture->SetVolume(mAutomaticVolume, mLevel);
    if (mUseDoubleBuffer && mDoubleBuffer == nullptr)
        mDoubleBuffer = new CDoubleBufferWrapper(mGraph, "Double Buffer");
    if (mUseIndicator) {
        if (mTee == nullptr)
            mTee = new CInfTeeWrapper(mGraph, "Tee");
        if (mIndicator == nullptr)
            mIndicator = new CAudioIndicatorWrapper(mGraph, "Audio Indicator");
    }
    return true;
}

// All or nothing: the first failure skips the remaining filters and releases those already
// created. Optional wrappers that are null do not count as failures.
bool CSoundCardInputFilters::CreateFilters()
{
    bool ok = mCapture != nullptr && mCapture->Create();
    if (ok && mDoubleBuffer != nullptr)
        ok = mDoubleBuffer->Create();
    if (ok && mTee != nullptr)
        ok = mTee->Create();
    if (ok && mIndicator != nullptr)
        ok = mIndicator->Create();
    if (!ok)
        Release();
    return ok;
}

bool CSoundCardInputFilters::ConnectFilters()
{
    // A failed link is not reported here: it shows as a missing pin.
    if (mCapture == nullptr)
        return true;
    CFilterPin* output = mCapture->GetOutputPin();
    if (mDoubleBuffer != nullptr) {
        if (!output->Connect(mDoubleBuffer->GetInputPin(), nullptr))
            return true;
        // The buffer's output is now the open end, and the tee connects to it instead of the
        // capture filter.
        output = mDoubleBuffer->GetOutputPin();
    }
    if (!mUseIndicator || mTee == nullptr || mIndicator == nullptr)
        return true;
    if (!output->Connect(mTee->GetInputPin(), nullptr))
        return true;
    // Only the preview branch is used up here; the capture branch stays free for GetAudioPin.
    mTee->GetPreviewPin()->Connect(mIndicator->GetInputPin(), nullptr);
    return true;
}

CFilterPin* CSoundCardInputFilters::GetVideoPin()
{
    // The indicator's output is offered only when its input is really connected, so a failed link
    // in ConnectFilters ends up as null here.
    if (mUseIndicator && mIndicator != nullptr && mIndicator->GetInputPin()->GetConnectedPin() != nullptr)
        return mIndicator->GetOutputPin();
    return nullptr;
}

// Looks from the end of the chain backwards, tee, buffer, capture filter, and returns the first
// one in use.
CFilterPin* CSoundCardInputFilters::GetAudioPin()
{
    if (mUseIndicator && mTee != nullptr)
        return mTee->GetCapturePin();
    if (mDoubleBuffer != nullptr && mDoubleBuffer->GetOutputPin()->GetPin() != nullptr)
        return mDoubleBuffer->GetOutputPin();
    if (mCapture != nullptr && mCapture->GetOutputPin()->GetPin() != nullptr)
        return mCapture->GetOutputPin();
    return nullptr;
}

void CSoundCardInputFilters::DisconnectFilters()
{
    if (mIndicator != nullptr)
        mIndicator->GetInputPin()->Disconnect();
    if (mTee != nullptr)
        mTee->GetInputPin()->Disconnect();
}

void CSoundCardInputFilters::Release()
{
    if (mCapture != nullptr)
        mCapture->Release();
    if (mDoubleBuffer != nullptr)
        mDoubleBuffer->Release();
    if (mTee != nullptr)
        mTee->Release();
    if (mIndicator != nullptr)
        mIndicator->Release();
}
