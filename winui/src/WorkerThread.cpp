/*
 * Runs work on a second thread and brings its notices back to the thread that owns a hidden
 * dispatcher window. Execute starts ThreadRoutine, which calls ExecuteSelf and then Finish;
 * Finish, Update and IndirectBroadcast send the dispatcher a message with the worker's address.
 * SendMessage waits for the handler, so the worker thread stands still while UpdateSelf,
 * FinishSelf or Broadcast runs. The workers share one window, counted in gDispatcher.
 */
#include "zkwinui/WorkerThread.h"

namespace {

// The shared window and the count of workers alive; UI thread only.
struct SDispatcherHolder {
    CWorkerThreadDispatcher* window = nullptr;
    int count = 0;
};

SDispatcherHolder gDispatcher;

HWND DispatcherWindow()
{
    return gDispatcher.window ? gDispatcher.window->m_hWnd : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CWorkerThreadDispatcher, CFrameWnd)
    ON_MESSAGE(kUpdate, OnUpdate)
    ON_MESSAGE(kDestroy, OnDestroyWindow)
    ON_MESSAGE(kFinish, OnFinish)
    ON_MESSAGE(kBroadcast, OnBroadcast)
END_MESSAGE_MAP()

LRESULT CWorkerThreadDispatcher::OnUpdate(WPARAM, LPARAM lParam)
{
    if (CWorkerThread* worker = reinterpret_cast<CWorkerThread*>(lParam))
        worker->UpdateSelf();
    return 0;
}

LRESULT CWorkerThreadDispatcher::OnDestroyWindow(WPARAM, LPARAM)
{
    DestroyWindow();
    return 0;
}

LRESULT CWorkerThreadDispatcher::OnFinish(WPARAM, LPARAM lParam)
{
    // FinishSelf may delete the last worker, and with it this window.
    if (CWorkerThread* worker = reinterpret_cast<CWorkerThread*>(lParam))
        worker->FinishSelf();
    return 0;
}

LRESULT CWorkerThreadDispatcher::OnBroadcast(WPARAM wParam, LPARAM lParam)
{
    if (CWorkerThread* worker = reinterpret_cast<CWorkerThread*>(lParam))
        worker->Broadcast(static_cast<LONG>(wParam), static_cast<CBroadcaster*>(worker), nullptr);
    return 0;
}

CWorkerThreadDispatcher* CWorkerThread::GetDispatcher()
{
    return gDispatcher.window;
}

CWorkerThread::CWorkerThread()
    : mThread(nullptr), mThreadId(0), mParameter(0), mAutoDelete(true), mCanceled(false), mProgress(0.0)
{
    // Only the first worker alive creates the window. If that fails, the count still rises, so no
    // new attempt is made until it has gone back to zero.
    if (gDispatcher.count == 0) {
        CWorkerThreadDispatcher* window = new (std::nothrow) CWorkerThreadDispatcher;
        // A window that fails in creation deletes its frame object.
        if (window && window->Create(nullptr, "Threads", WS_POPUP | WS_BORDER | WS_SYSMENU, CRect(0, 0, 20, 20)))
            gDispatcher.window = window;
    }
    ++gDispatcher.count;
}

CWorkerThread::~CWorkerThread()
{
    if (--gDispatcher.count == 0 && gDispatcher.window) {
        HWND window = DispatcherWindow();
        // Cleared before the window is destroyed, so that DispatcherWindow no longer hands out its
        // handle.
        gDispatcher.window = nullptr;
        ::SendMessageA(window, CWorkerThreadDispatcher::kDestroy, 0, 0);
    }
}

void CWorkerThread::ExecuteSelf(long) {}

void CWorkerThread::UpdateSelf() {}

void CWorkerThread::FinishSelf()
{
    if (mThread)
        CloseHandle(mThread);
    mThread = nullptr;
    mThreadId = 0;
    // Listeners are told after the thread handle is closed and cleared but before the object can
    // delete itself, so the pointer they receive is still valid during the call.
    Broadcast(kFinished, static_cast<CBroadcaster*>(this), nullptr);
    if (mAutoDelete)
        delete this;
}

bool CWorkerThread::Execute(long parameter)
{
    StartProgress();
    mCanceled = false;
    mParameter = parameter;
    DWORD id = 0;
    // Created suspended so that the handle and id are stored and kStarted is broadcast before any
    // work runs. A short job could otherwise finish, and delete this object, in the middle of
    // Execute.
    HANDLE thread = CreateThread(nullptr, 0, &ThreadRoutine, this, CREATE_SUSPENDED, &id);
    if (!thread)
        return false;
    mThread = thread;
    mThreadId = id;
    Broadcast(kStarted, static_cast<CBroadcaster*>(this), nullptr);
    ResumeThread(thread);
    return true;
}

DWORD CWorkerThread::ThreadRoutine(LPVOID parameter)
{
    CWorkerThread* worker = static_cast<CWorkerThread*>(parameter);
    worker->ExecuteSelf(worker->GetParam());
    worker->Finish(); // the worker may be gone from here on
    return 0;
}

void CWorkerThread::Finish()
{
    // Without a dispatcher window FinishSelf runs directly on the calling thread, and so does its
    // kFinished broadcast.
    if (HWND window = DispatcherWindow())
        ::SendMessageA(window, CWorkerThreadDispatcher::kFinish, 0, reinterpret_cast<LPARAM>(this));
    else
        FinishSelf();
}

void CWorkerThread::Update()
{
    // Without a window the update is dropped, since UpdateSelf is meant for the dispatcher's
    // thread.
    if (HWND window = DispatcherWindow())
        ::SendMessageA(window, CWorkerThreadDispatcher::kUpdate, 0, reinterpret_cast<LPARAM>(this));
}

// Only the event number travels; the two pointers are ignored, and listeners get this worker and
// null instead.
void CWorkerThread::IndirectBroadcast(long event, const void*, const void*)
{
    if (HWND window = DispatcherWindow())
        ::SendMessageA(window, CWorkerThreadDispatcher::kBroadcast, static_cast<WPARAM>(event),
                       reinterpret_cast<LPARAM>(this));
}
