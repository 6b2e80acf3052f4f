// CDirectShowAdministrator: carries out one media task by building, running
// and tearing down one filter graph. It owns the graph wrapper, an input
// chain (the source side) and an output chain (the processing and writing
// side); a subclass decides which chains to make, the base fixes the order
// they are created, connected, run and released in.
//
// Create: Release, then CreateGraph, CreateInputFilters, CreateOutputFilters
// and ConnectFilters; the first false releases everything again, so a failed
// Create leaves the administrator empty. A failed Play leaves the graph built
// until the next Release. Release is harmless on an empty administrator.
//
// Broadcasts (the administrator, its graph): 1002 the administrator has
// stopped because its graph completed or its delayed stop fired; 1003 the
// graph was played, paused or stopped.
#pragma once

#include "plat/afx.h"

#include "zkbase/Broadcaster.h"
#include "zkengine/ZkEngineExport.h"
#include "zkwinui/Timer.h"

class CDirectShowGraph;
class CDirectShowWindow;
class CInputFilters;
class COutputFilters;

class ZKENGINE_API CDirectShowAdministrator : public CBroadcaster, public CListener {
public:
    enum {
        kStopped = 1002,
        kStateChanged = 1003,
    };

    CDirectShowAdministrator();
    CDirectShowAdministrator(const CDirectShowAdministrator&) = delete;
    CDirectShowAdministrator& operator=(const CDirectShowAdministrator&) = delete;
    ~CDirectShowAdministrator() override;

    virtual bool Create();
    virtual void Release();
    virtual bool CreateGraph();
    virtual bool CreateInputFilters();
    virtual bool CreateOutputFilters();
    virtual bool ConnectFilters();
    virtual void DisconnectFilters();
    virtual void ReleaseOutputFilters();
    virtual void ReleaseInputFilters();
    virtual void ReleaseGraph();
    virtual bool Play();
    virtual bool Stop();
    virtual bool Pause();
    virtual bool StepBackward();
    virtual bool StepForward();
    virtual void PromptConnectFailure();
    virtual void PromptPlayFailure();
    virtual void InformError();
    virtual void Reset();

    bool ListenToMessage(LONG message, const void* first, const void* second) override;

    CDirectShowGraph* GetGraph() const { return mGraph; }
    // Takes effect at the next successful Create; not owned.
    void SetVideoWindow(CDirectShowWindow* window) { mVideoWindow = window; }
    CDirectShowWindow* GetVideoWindow() const { return mVideoWindow; }
    CInputFilters* GetInputFilters() const { return mInputFilters; }
    COutputFilters* GetOutputFilters() const { return mOutputFilters; }

    bool GetPosition(double& seconds);
    void SetPosition(double seconds);
    void SetStop(double seconds);
    bool IsPlaying();
    bool IsPaused();
    bool IsStopped();

    // Stops at a later tick of the stop timer (100 ms), for code that must
    // not tear the graph down in the middle of its own work.
    void DelayedStop();
    bool IsStopPending() const { return mStopTimer.IsActive(); }

protected:
    CDirectShowGraph* mGraph;
    CDirectShowWindow* mVideoWindow;
    CInputFilters* mInputFilters;
    COutputFilters* mOutputFilters;
    CTimer mStopTimer;
};
