/*
 * Wraps the DirectShow filter graph manager: it creates the graph, keeps its optional interfaces,
 * and offers transport, seeking, pin connection and video window placement on top of them. Changes
 * of state, seeker changes and graph events go out as broadcasts to listeners. Create comes first,
 * and Release before another Create; the seeker is joined separately, once there are filters to
 * seek in. A method whose interface is missing does nothing or returns false.
 */
#include "zkengine/DirectShowGraph.h"

#include "plat/codecs.h"
#include "plat/dshow/devices.h"
#include "plat/sources.h"
#include "zkengine/DirectShowWindow.h"
#include "zkengine/FilterPin.h"

namespace {

template <class T> void ReleaseInterface(T*& p)
{
    if (p != nullptr) {
        p->Release();
        p = nullptr;
    }
}

// out ends up null when the interface is missing, which the other methods test before use.
template <class T> void QueryGraph(IGraphBuilder* graph, REFIID iid, T*& out)
{
    if (FAILED(graph->QueryInterface(iid, reinterpret_cast<void**>(&out))))
        out = nullptr;
}

} // namespace

CDirectShowGraph::CDirectShowGraph()
    : mVideoWindow(nullptr),
      mGraph(nullptr),
      mSeeker(nullptr),
      mControl(nullptr),
      mEvents(nullptr),
      mMediaFilter(nullptr),
      mBasicVideo(nullptr),
      mVideoWindowInterface(nullptr)
{
}

CDirectShowGraph::~CDirectShowGraph()
{
    SetVideoWindow(nullptr);
    CDirectShowGraph::Release();
}

// Runs on each Create of a new graph and from the CDirectShowSystem constructor, so both
// registrations have to bear repetition.
void CDirectShowGraph::RegisterPlatformFilters()
{
    PlatCodecsRegisterClasses();
    PlatSourcesRegisterClasses();
}

bool CDirectShowGraph::Create()
{
    if (mGraph != nullptr)
        return false;
    RegisterPlatformFilters();
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&mGraph)))) {
        mGraph = nullptr;
        return false;
    }
    // Just IGraphBuilder is required. A null in one of the others disables the methods that need
    // it.
    QueryGraph(mGraph, IID_IMediaControl, mControl);
    QueryGraph(mGraph, IID_IMediaEventEx, mEvents);
    QueryGraph(mGraph, IID_IMediaFilter, mMediaFilter);
    QueryGraph(mGraph, IID_IBasicVideo, mBasicVideo);
    QueryGraph(mGraph, IID_IVideoWindow, mVideoWindowInterface);
    return true;
}

void CDirectShowGraph::Release()
{
    DisconnectSeeker();
    ReleaseInterface(mControl);
    ReleaseInterface(mEvents);
    ReleaseInterface(mMediaFilter);
    ReleaseInterface(mBasicVideo);
    if (mVideoWindowInterface != nullptr) {
        // Hidden before it loses its owner, or the window would show up on the desktop as a
        // top-level one. The owner must be cleared before the graph goes.
        mVideoWindowInterface->put_Visible(OAFALSE);
        mVideoWindowInterface->put_MessageDrain(0);
        mVideoWindowInterface->put_Owner(0);
        ReleaseInterface(mVideoWindowInterface);
    }
    ReleaseInterface(mGraph);
}

bool CDirectShowGraph::GetState(OAFilterState wanted)
{
    if (mGraph == nullptr || mControl == nullptr)
        return false;
    OAFilterState state = State_Stopped;
    // Waits up to 10 milliseconds for a state change in progress. A failed query gives false, so
    // IsPlaying, IsPaused and IsStopped can be false together.
    HRESULT hr = mControl->GetState(10, &state);
    if (FAILED(hr))
        return false;
    return state == wanted;
}

bool CDirectShowGraph::IsPlaying()
{
    return GetState(State_Running);
}

bool CDirectShowGraph::IsPaused()
{
    return GetState(State_Paused);
}

bool CDirectShowGraph::IsStopped()
{
    return GetState(State_Stopped);
}

bool CDirectShowGraph::Play()
{
    if (mGraph == nullptr || mControl == nullptr || IsPlaying())
        return false;
    HRESULT hr = mControl->Run();
    // Sent whether or not Run succeeded, so listeners have to query the state themselves.
    Broadcast(kStateChanged, nullptr, nullptr);
    return SUCCEEDED(hr);
}

bool CDirectShowGraph::Pause()
{
    if (mGraph == nullptr || mControl == nullptr || IsPaused())
        return false;
    HRESULT hr = mControl->Pause();
    Broadcast(kStateChanged, nullptr, nullptr);
    return SUCCEEDED(hr);
}

bool CDirectShowGraph::Stop()
{
    if (mGraph == nullptr || mControl == nullptr || IsStopped())
        return false;
    // StopWhenReady returns before the graph has stopped, so up to 10 sleeps of 50 milliseconds
    // follow, about half a second on the calling thread. The result tells whether the request was
    // accepted, not whether the stopped state was reached.
    HRESULT hr = mControl->StopWhenReady();
    for (int waits = 0; !IsStopped() && waits < 10; ++waits)
        ::Sleep(50);
    Broadcast(kStateChanged, nullptr, nullptr);
    return SUCCEEDED(hr);
}

bool CDirectShowGraph::SetSeekerTimeFormat(IMediaSeeking* seeker)
{
    seeker->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
    // Takes over the caller's reference; DisconnectSeeker releases it. The member is set before
    // the broadcast so listeners can query positions at once.
    mSeeker = seeker;
    Broadcast(kSeekerConnected, this, nullptr);
    return true;
}

void CDirectShowGraph::ConnectSeeker()
{
    if (mSeeker != nullptr || mGraph == nullptr)
        return;
    IMediaSeeking* seeker = nullptr;
    if (SUCCEEDED(mGraph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeker))) && seeker != nullptr)
        SetSeekerTimeFormat(seeker);
}

void CDirectShowGraph::ReconnectSeeker()
{
    DisconnectSeeker();
    ConnectSeeker();
}

void CDirectShowGraph::ReconnectSeeker(CFilterPin* pin)
{
    // The old seeker goes first, so a missing pin, or one without IMediaSeeking, leaves the graph
    // with no seeker at all.
    DisconnectSeeker();
    IPin* p = pin != nullptr ? pin->GetPin() : nullptr;
    if (p == nullptr)
        return;
    IMediaSeeking* seeker = nullptr;
    if (SUCCEEDED(p->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeker))) && seeker != nullptr)
        SetSeekerTimeFormat(seeker);
}

void CDirectShowGraph::DisconnectSeeker()
{
    if (mSeeker == nullptr)
        return;
    // Broadcast first: listeners may still use the seeker until this returns.
    Broadcast(kSeekerDisconnected, this, nullptr);
    ReleaseInterface(mSeeker);
}

bool CDirectShowGraph::GetDuration(double& seconds)
{
    LONGLONG value = 0;
    if (mSeeker == nullptr || FAILED(mSeeker->GetDuration(&value)))
        return false;
    seconds = double(value) * 1e-7;
    return true;
}

bool CDirectShowGraph::GetPosition(double& seconds)
{
    LONGLONG value = 0;
    if (mSeeker == nullptr || FAILED(mSeeker->GetCurrentPosition(&value)))
        return false;
    seconds = double(value) * 1e-7;
    return true;
}

bool CDirectShowGraph::GetStop(double& seconds)
{
    LONGLONG value = 0;
    if (mSeeker == nullptr || FAILED(mSeeker->GetStopPosition(&value)))
        return false;
    seconds = double(value) * 1e-7;
    return true;
}

bool CDirectShowGraph::GetPlayDuration(double& seconds)
{
    double stop = 0;
    double position = 0;
    if (!GetStop(stop) || !GetPosition(position))
        return false;
    seconds = stop - position;
    return true;
}

void CDirectShowGraph::SetPosition(double seconds)
{
    if (mSeeker == nullptr)
        return;
    LONGLONG position = LONGLONG(seconds * 10000000.0);
    mSeeker->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}

void CDirectShowGraph::SetStop(double seconds)
{
    if (mSeeker == nullptr)
        return;
    // The added 0.5 rounds to the nearest unit, where SetPosition truncates: 3.33333337 seconds
    // give 33333334 here and 33333333 there.
    LONGLONG stop = LONGLONG(seconds * 10000000.0 + 0.5);
    mSeeker->SetPositions(nullptr, AM_SEEKING_NoPositioning, &stop, AM_SEEKING_AbsolutePositioning);
}

bool CDirectShowGraph::StepForward()
{
    if (mSeeker == nullptr)
        return false;
    bool done = false;
    if (SUCCEEDED(mSeeker->SetTimeFormat(&TIME_FORMAT_FRAME))) {
        LONGLONG frame = 0;
        if (SUCCEEDED(mSeeker->GetCurrentPosition(&frame))) {
            frame += 1;
            done = SUCCEEDED(mSeeker->SetPositions(&frame, AM_SEEKING_AbsolutePositioning | AM_SEEKING_SeekToKeyFrame,
                                                   nullptr, AM_SEEKING_NoPositioning));
        }
    }
    // Restored on success and failure alike, since GetPosition and SetPosition assume
    // 100-nanosecond units.
    mSeeker->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
    if (done)
        return true;
    double position = 0;
    if (!GetPosition(position))
        return false;
    // Sources that can't count frames move by a fifteenth of a second, so 2.0 becomes about 2.067.
    // The false result says that no exact frame step was made, not that the position stayed.
    SetPosition(position + 0.06666666666666667);
    return false;
}

bool CDirectShowGraph::StepBackward()
{
    if (mSeeker == nullptr)
        return false;
    bool done = false;
    if (SUCCEEDED(mSeeker->SetTimeFormat(&TIME_FORMAT_FRAME))) {
        LONGLONG frame = 0;
        if (SUCCEEDED(mSeeker->GetCurrentPosition(&frame))) {
            // Reading the frame number is enough to skip the time-based fallback. At frame 0 there
            // is nothing before it, so that counts as done without a seek.
            done = true;
            if (frame != 0) {
                frame -= 1;
                mSeeker->SetPositions(&frame, AM_SEEKING_AbsolutePositioning | AM_SEEKING_SeekToKeyFrame, nullptr,
                                      AM_SEEKING_NoPositioning);
            }
        }
    }
    mSeeker->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
    if (done)
        return true;
    double position = 0;
    if (!GetPosition(position))
        return false;
    SetPosition(position - 0.06666666666666667);
    return false;
}

void CDirectShowGraph::TurnOffReferenceClock()
{
    // With no clock, renderers present samples as soon as they arrive instead of at their time
    // stamps.
    if (mMediaFilter != nullptr)
        mMediaFilter->SetSyncSource(nullptr);
}

bool CDirectShowGraph::ConnectPins(CFilterPin* a, CFilterPin* b, const AM_MEDIA_TYPE* type)
{
    if (a == nullptr || b == nullptr || mGraph == nullptr)
        return false;
    HRESULT hr;
    // ConnectDirect wants the output pin first, so callers may pass the two in either order. It
    // inserts no converter between them, and a null type lets the pins negotiate.
    if (a->IsInputPin())
        hr = mGraph->ConnectDirect(b->GetPin(), a->GetPin(), type);
    else
        hr = mGraph->ConnectDirect(a->GetPin(), b->GetPin(), type);
    return SUCCEEDED(hr);
}

void CDirectShowGraph::DisconnectPin(CFilterPin* pin)
{
    if (mGraph == nullptr || pin == nullptr)
        return;
    IPin* p = pin->GetPin();
    // This ends one side of the connection; the peer pin needs a call of its own.
    if (p != nullptr)
        mGraph->Disconnect(p);
}

bool CDirectShowGraph::SetVideoWindow(CDirectShowWindow* window)
{
    if (window == mVideoWindow)
        return true;
    CDirectShowWindow* old = mVideoWindow;
    mVideoWindow = window;
    if (old != nullptr)
        old->SetGraph(nullptr);
    if (window != nullptr)
        window->SetGraph(this);
    return true;
}

bool CDirectShowGraph::SetDisplayWindow(HWND window)
{
    if (mVideoWindowInterface == nullptr)
        return false;
    // The owner comes first because the position below is then relative to its client area. A 640
    // by 480 client area gives a video window filling it from 0, 0.
    mVideoWindowInterface->put_Owner(reinterpret_cast<OAHWND>(window));
    if (window != nullptr) {
        RECT client{};
        ::GetClientRect(window, &client);
        mVideoWindowInterface->SetWindowPosition(0, 0, client.right - client.left, client.bottom - client.top);
        mVideoWindowInterface->put_WindowStyle(LONG(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    }
    return true;
}

bool CDirectShowGraph::SetNotifyWindow(HWND window)
{
    if (mEvents == nullptr)
        return false;
    mEvents->SetNotifyWindow(reinterpret_cast<OAHWND>(window), kGraphNotify, 0);
    return true;
}

void CDirectShowGraph::SetNotificationWindow(const CWnd* window)
{
    SetNotifyWindow(window != nullptr ? window->GetSafeHwnd() : nullptr);
}

void CDirectShowGraph::HandleEvent(WPARAM, LPARAM)
{
    if (mEvents == nullptr)
        return;
    LONG code = 0;
    LONG_PTR param1 = 0;
    LONG_PTR param2 = 0;
    // Empties the queue without waiting. mEvents is tested again each round because a listener may
    // release the graph during a broadcast.
    while (mEvents != nullptr && SUCCEEDED(mEvents->GetEvent(&code, &param1, &param2, 0))) {
        // param1 is used further down as a plain number, not as memory that this call frees.
        mEvents->FreeEventParams(code, param1, param2);
        if (code == EC_COMPLETE) {
            BOOL handled = FALSE;
            // A listener claims the event by writing to handled, as CDirectShowAdministrator does;
            // otherwise the graph stops itself and calls ResetPosition.
            Broadcast(kGraphCompleted, &handled, nullptr);
            if (!handled) {
                Stop();
                ResetPosition();
            }
            return;
        }
        if (code == EC_ERRORABORT || code == EC_STREAM_ERROR_STOPPED) {
            BOOL handled = FALSE;
            HRESULT error = HRESULT(param1);
            Broadcast(kGraphAborted, &handled, &error);
            if (!handled)
                Stop();
            return;
        }
        if (code == EC_PLAT_CAPTURE_OVERRUN) {
            LONG overruns = LONG(param1);
            Broadcast(kCaptureOverrun, &overruns, nullptr);
        }
    }
}

bool CDirectShowGraph::ShowWindow(bool show)
{
    if (mVideoWindowInterface == nullptr)
        return false;
    return SUCCEEDED(mVideoWindowInterface->put_Visible(show ? OATRUE : OAFALSE));
}

bool CDirectShowGraph::ShowFullScreen(bool on)
{
    if (mVideoWindowInterface == nullptr)
        return false;
    return SUCCEEDED(mVideoWindowInterface->put_FullScreenMode(on ? OATRUE : OAFALSE));
}

void CDirectShowGraph::Resize()
{
    if (mGraph == nullptr || mVideoWindow == nullptr)
        return;
    // Create may have found no video window interface, so it is asked for once more.
    if (mVideoWindowInterface == nullptr)
        QueryGraph(mGraph, IID_IVideoWindow, mVideoWindowInterface);
    if (mVideoWindowInterface == nullptr)
        return;
    RECT client{};
    ::GetClientRect(mVideoWindow->GetSafeHwnd(), &client);
    mVideoWindowInterface->put_Width(client.right - client.left);
    mVideoWindowInterface->put_Height(client.bottom - client.top);
}
