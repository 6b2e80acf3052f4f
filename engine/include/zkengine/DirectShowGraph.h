// CDirectShowGraph: one filter graph with its control interfaces. It runs,
// pauses and stops the graph, seeks in seconds through a seeker (the
// graph's or one pin's IMediaSeeking), steps frame by frame, and ties the
// video and the event notification to a CDirectShowWindow.
//
// Broadcasts: 1000 a seeker was connected (the graph as first argument);
// 1001 the seeker is about to go (the graph); 1002 playback completed (a
// BOOL* handled flag, 0 on entry: a listener that takes over sets it);
// 1003 after Play, Pause or Stop; 1004 a filter aborted the run (a BOOL*
// handled flag as for 1002, and a HRESULT* with the filter's error; the
// graph stops unless a listener takes over); 1005 the capture recovered
// from an overrun (a LONG* with the overruns since the start).
#pragma once

#include "plat/afx.h"
#include "plat/dshow.h"

#include "zkbase/Broadcaster.h"
#include "zkengine/ZkEngineExport.h"

class CDirectShowWindow;
class CFilterPin;

class ZKENGINE_API CDirectShowGraph : public CBroadcaster {
public:
    enum {
        kSeekerConnected = 1000,
        kSeekerDisconnected = 1001,
        kGraphCompleted = 1002,
        kStateChanged = 1003,
        kGraphAborted = 1004,
        kCaptureOverrun = 1005,
    };
    // The message the graph posts to its video window for each event.
    enum { kGraphNotify = WM_USER + 0x80 };

    CDirectShowGraph();
    CDirectShowGraph(const CDirectShowGraph&) = delete;
    CDirectShowGraph& operator=(const CDirectShowGraph&) = delete;
    ~CDirectShowGraph() override;

    virtual bool Create();
    virtual void Release();

    // Makes the platform's codecs, file sources and splitters creatable (once).
    static void RegisterPlatformFilters();

    IGraphBuilder* GetGraph() const { return mGraph; }
    CDirectShowWindow* GetVideoWindow() const { return mVideoWindow; }

    bool Play();
    bool Pause();
    bool Stop();
    bool IsPlaying();
    bool IsPaused();
    bool IsStopped();

    void ConnectSeeker();
    void ReconnectSeeker();
    void ReconnectSeeker(CFilterPin* pin);
    void DisconnectSeeker();
    bool SeekerConnected() const { return mSeeker != nullptr; }

    bool GetDuration(double& seconds);
    bool GetPosition(double& seconds);
    bool GetStop(double& seconds);
    bool GetPlayDuration(double& seconds);
    void SetPosition(double seconds);
    void ResetPosition() { SetPosition(0); }
    void SetStop(double seconds);
    bool StepForward();
    bool StepBackward();

    void TurnOffReferenceClock();

    bool ConnectPins(CFilterPin* a, CFilterPin* b, const AM_MEDIA_TYPE* type);
    void DisconnectPin(CFilterPin* pin);

    bool SetVideoWindow(CDirectShowWindow* window);
    bool SetDisplayWindow(HWND window);
    bool SetNotifyWindow(HWND window);
    void SetNotificationWindow(const CWnd* window);
    // The notify message's handler; its parameters are not used.
    void HandleEvent(WPARAM wParam, LPARAM lParam);
    bool ShowWindow(bool show);
    bool ShowFullScreen(bool on);
    void Resize();

private:
    bool GetState(OAFilterState wanted);
    bool SetSeekerTimeFormat(IMediaSeeking* seeker);

    CDirectShowWindow* mVideoWindow;
    IGraphBuilder* mGraph;
    IMediaSeeking* mSeeker;
    IMediaControl* mControl;
    IMediaEventEx* mEvents;
    IMediaFilter* mMediaFilter;
    IBasicVideo* mBasicVideo;
    IVideoWindow* mVideoWindowInterface;
};
