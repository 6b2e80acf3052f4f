// CWorkerThread: one long task on a thread of its own. Everything the task
// shows (updates, events, its end) crosses to the UI thread through one
// hidden "Threads" window shared by all workers, by SendMessage: the task
// waits until the UI thread has handled it. Build workers on the UI thread.
//
// Execute answers false, and broadcasts nothing, when the thread cannot be
// started; otherwise it broadcasts 2000000 before the task begins to run.
// The task's own thread keeps no reference to the worker after Finish: an
// auto-deleting worker is gone once 2000001 has been broadcast.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "zkbase/Broadcaster.h"
#include "zksystem/WindowsProgressAction.h"

#include "plat/afx.h"

class ZKWINUI_API CWorkerThreadDispatcher : public CFrameWnd {
public:
    enum { kUpdate = 1224, kDestroy = 1225, kFinish = 1226, kBroadcast = 1227 };

    CWorkerThreadDispatcher() = default;

protected:
    LRESULT OnUpdate(WPARAM wParam, LPARAM lParam);
    LRESULT OnDestroyWindow(WPARAM wParam, LPARAM lParam);
    LRESULT OnFinish(WPARAM wParam, LPARAM lParam);
    LRESULT OnBroadcast(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

class ZKWINUI_API CWorkerThread : public CBroadcaster, public CWindowsProgressAction {
public:
    enum { kStarted = 2000000, kFinished = 2000001 };

    CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;
    ~CWorkerThread() override;

    virtual void ExecuteSelf(long parameter);
    virtual void FinishSelf();
    virtual void UpdateSelf();

    bool Execute(long parameter);
    long GetParam() const { return mParameter; }
    void Cancel() { mCanceled = true; }
    bool IsCanceled() const { return mCanceled; }
    bool IsRunning() const { return mThread != nullptr; }

    void Update();
    void IndirectBroadcast(long event, const void* p1, const void* p2);
    void Finish();

    double GetProgress() override { return mProgress; }

    // The shared window, null while no worker exists.
    static CWorkerThreadDispatcher* GetDispatcher();

protected:
    HANDLE mThread;
    unsigned long mThreadId;
    long mParameter;
    bool mAutoDelete;
    volatile bool mCanceled;
    volatile double mProgress;

private:
    static DWORD ThreadRoutine(LPVOID worker);
};
