/*
 * Gives objects a repeating timer without a window of their own. Activate sets a timer on the main
 * window and enters the object in the shared sTimerList; TimerProc finds it there by id, and
 * OnTimer broadcasts kTimerFired. It goes on firing until Deactivate.
 */
#include "zkwinui/Timer.h"

#include "plat/afx.h"

CPointerList CTimer::sTimerList;

namespace {

HWND MainWindowHandle()
{
    CWinThread* thread = AfxGetThread();
    CWnd* main = thread ? thread->GetMainWnd() : nullptr;
    return main ? main->m_hWnd : nullptr;
}

void TimerProc(HWND, UINT, UINT_PTR id, DWORD)
{
    int count = CTimer::sTimerList.GetItemCount();
    for (int i = 0; i < count; ++i) {
        CTimer* timer = static_cast<CTimer*>(CTimer::sTimerList.GetAt(i));
        if (timer && timer->GetTimerId() == id) {
            timer->OnTimer();
            // Leaves at once, because a listener may have changed the list during the broadcast.
            return;
        }
    }
}

} // namespace

CTimer::CTimer() : mTimerHandle(0), mTimerId(0) {}

CTimer::~CTimer()
{
    // The list holds bare pointers, so the object must leave it before it dies.
    Deactivate();
}

unsigned long CTimer::GetFreeTimerId()
{
    // One above the highest listed id, from 200 up: with 200 and 203 in the list the result is
    // 204.
    unsigned long candidate = 200;
    int count = sTimerList.GetItemCount();
    for (int i = 0; i < count; ++i) {
        CTimer* timer = static_cast<CTimer*>(sTimerList.GetAt(i));
        if (timer && timer->mTimerId >= candidate)
            candidate = timer->mTimerId + 1;
    }
    return candidate;
}

bool CTimer::Activate(unsigned long milliseconds)
{
    HWND main = MainWindowHandle();
    if (!main)
        return false;
    // Stops a running timer first; its handle is about to be overwritten.
    Deactivate();
    mTimerId = GetFreeTimerId();
    mTimerHandle = static_cast<unsigned int>(SetTimer(main, mTimerId, static_cast<UINT>(milliseconds), &TimerProc));
    sTimerList.Add(this, -1);
    return true;
}

void CTimer::Deactivate()
{
    sTimerList.Remove(this);
    if (mTimerHandle) {
        HWND main = MainWindowHandle();
        if (main)
            KillTimer(main, mTimerHandle);
    }
    mTimerHandle = 0;
}

void CTimer::OnTimer()
{
    Broadcast(kTimerFired, this, nullptr);
}
