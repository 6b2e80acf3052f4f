/*
 * Runs one playback chain: a graph, a group of input filters and a group of output filters, built
 * in that order and taken down in reverse. The two filter factories here return false, so Create
 * succeeds only in a subclass that supplies both groups. Transport calls go on to the graph, and
 * with no graph they do nothing or report failure. Messages come back through ListenToMessage,
 * where a completed graph or an expired stop timer ends in the same Stop and kStopped broadcast.
 */
#include "zkengine/DirectShowAdministrator.h"

#include "zkengine/DirectShowGraph.h"
#include "zkengine/FilterPin.h"
#include "zkengine/InputFilters.h"
#include "zkengine/OutputFilters.h"

CDirectShowAdministrator::CDirectShowAdministrator()
    : mGraph(nullptr), mVideoWindow(nullptr), mInputFilters(nullptr), mOutputFilters(nullptr)
{
}

CDirectShowAdministrator::~CDirectShowAdministrator()
{
    // The base's own tear-down: a subclass has already released its part.
    CDirectShowAdministrator::Release();
    mStopTimer.Deactivate();
    mStopTimer.RemoveListener(this);
}

bool CDirectShowAdministrator::Create()
{
    // Starting from nothing matters: CDirectShowGraph::Create refuses a graph that already exists,
    // and CreateGraph would then delete the wrapper.
    Release();
    if (CreateGraph() && CreateInputFilters() && CreateOutputFilters() && ConnectFilters()) {
        // The seeker is fetched once the filters are connected, so listeners told of it find a
        // complete chain.
        mGraph->ConnectSeeker();
        mGraph->SetVideoWindow(mVideoWindow);
        return true;
    }
    Release();
    return false;
}

void CDirectShowAdministrator::Release()
{
    // A stop asked for earlier has nothing left to stop.
    if (mStopTimer.IsActive()) {
        mStopTimer.Deactivate();
        mStopTimer.RemoveListener(this);
    }
    // The order counts. Pins can't be disconnected while the graph runs, and a CDirectShowFilter
    // calls into its graph when released, so the graph goes last.
    Stop();
    if (mGraph != nullptr)
        mGraph->DisconnectSeeker();
    DisconnectFilters();
    ReleaseOutputFilters();
    ReleaseInputFilters();
    ReleaseGraph();
}

bool CDirectShowAdministrator::CreateGraph()
{
    if (mGraph == nullptr)
        mGraph = new CDirectShowGraph;
    if (!mGraph->Create()) {
        delete mGraph;
        mGraph = nullptr;
        return false;
    }
    if (!mGraph->HasListener(this))
        mGraph->AddListener(this);
    return true;
}

bool CDirectShowAdministrator::CreateInputFilters()
{
    return false;
}

bool CDirectShowAdministrator::CreateOutputFilters()
{
    return false;
}

bool CDirectShowAdministrator::ConnectFilters()
{
    if (mInputFilters == nullptr || mOutputFilters == nullptr) {
        DisconnectFilters();
        return false;
    }
    CFilterPin* audio = mInputFilters->GetAudioPin();
    CFilterPin* video = mInputFilters->GetVideoPin();
    // A missing group fails quietly above, while a refused connection is reported. Disconnecting
    // afterwards undoes a half-made one, such as video joined and audio refused.
    if (!mOutputFilters->Connect(video, audio)) {
        PromptConnectFailure();
        DisconnectFilters();
        return false;
    }
    return true;
}

void CDirectShowAdministrator::DisconnectFilters()
{
    if (mOutputFilters != nullptr)
        mOutputFilters->Disconnect();
    if (mInputFilters != nullptr)
        mInputFilters->DisconnectFilters();
}

void CDirectShowAdministrator::ReleaseOutputFilters()
{
    if (mOutputFilters == nullptr)
        return;
    mOutputFilters->Release();
    delete mOutputFilters;
    mOutputFilters = nullptr;
}

void CDirectShowAdministrator::ReleaseInputFilters()
{
    if (mInputFilters == nullptr)
        return;
    mInputFilters->Release();
    delete mInputFilters;
    mInputFilters = nullptr;
}

void CDirectShowAdministrator::ReleaseGraph()
{
    if (mGraph == nullptr)
        return;
    mGraph->Release();
    delete mGraph; // its destruction removes it from our broadcasters
    mGraph = nullptr;
}

bool CDirectShowAdministrator::Play()
{
    if (mGraph == nullptr)
        return false;
    // The graph also refuses to play when it is already running, so that case too ends in
    // PromptPlayFailure and false.
    if (!mGraph->Play()) {
        PromptPlayFailure();
        return false;
    }
    return true;
}

bool CDirectShowAdministrator::Stop()
{
    if (mGraph == nullptr)
        return false;
    // The rewind follows only an accepted stop; a graph that is already stopped returns false and
    // keeps its position.
    if (!mGraph->Stop())
        return false;
    mGraph->SetPosition(0.0);
    return true;
}

bool CDirectShowAdministrator::Pause()
{
    return mGraph != nullptr && mGraph->Pause();
}

bool CDirectShowAdministrator::StepBackward()
{
    return mGraph != nullptr && mGraph->IsPaused() && mGraph->StepBackward();
}

bool CDirectShowAdministrator::StepForward()
{
    return mGraph != nullptr && mGraph->IsPaused() && mGraph->StepForward();
}

void CDirectShowAdministrator::PromptConnectFailure() {}

void CDirectShowAdministrator::PromptPlayFailure() {}

void CDirectShowAdministrator::InformError() {}

void CDirectShowAdministrator::Reset() {}

bool CDirectShowAdministrator::GetPosition(double& seconds)
{
    return mGraph != nullptr && mGraph->GetPosition(seconds);
}

void CDirectShowAdministrator::SetPosition(double seconds)
{
    if (mGraph != nullptr)
        mGraph->SetPosition(seconds);
}

void CDirectShowAdministrator::SetStop(double seconds)
{
    if (mGraph != nullptr)
        mGraph->SetStop(seconds);
}

bool CDirectShowAdministrator::IsPlaying()
{
    return mGraph != nullptr && mGraph->IsPlaying();
}

bool CDirectShowAdministrator::IsPaused()
{
    return mGraph != nullptr && mGraph->IsPaused();
}

bool CDirectShowAdministrator::IsStopped()
{
    // No graph counts as stopped, while IsPlaying and IsPaused give false for it.
    return mGraph == nullptr || mGraph->IsStopped();
}

void CDirectShowAdministrator::DelayedStop()
{
    // Asking again while a stop is pending restarts the wait; one stop and
    // one 1002 follow all the same.
    if (!mStopTimer.HasListener(this))
        mStopTimer.AddListener(this);
    mStopTimer.Activate(100);
}

bool CDirectShowAdministrator::ListenToMessage(LONG message, const void* first, const void* second)
{
    switch (message) {
    case CDirectShowGraph::kGraphCompleted:
        if (mGraph == nullptr)
            return true;
        // The completion is the stop: a pending delayed stop has nothing to add.
        if (mStopTimer.IsActive()) {
            mStopTimer.Deactivate();
            mStopTimer.RemoveListener(this);
        }
        Stop();
        // For this message first is the address of a BOOL in CDirectShowGraph::HandleEvent.
        // Setting it tells the graph not to run its own Stop and ResetPosition afterwards.
        if (first != nullptr)
            *static_cast<BOOL*>(const_cast<void*>(first)) = 1;
        Broadcast(kStopped, this, mGraph);
        return true;
    case CDirectShowGraph::kStateChanged:
        Broadcast(kStateChanged, this, mGraph);
        return true;
    case CTimer::kTimerFired:
        // Ticks of another timer, or one that arrives after the stop was cancelled, are swallowed.
        // Turning the timer off before Stop makes the wait one-shot.
        if (first == &mStopTimer && mStopTimer.IsActive()) {
            mStopTimer.Deactivate();
            mStopTimer.RemoveListener(this);
            Stop();
            Broadcast(kStopped, this, mGraph);
        }
        return true;
    default:
        return CListener::ListenToMessage(message, first, second);
    }
}
