/*
 * Runs a worker thread that takes one request at a time. CallWorker posts a parameter and blocks
 * until the worker, having seen it through GetRequest or CheckRequest, calls Reply.
 */
#include "plat/streams/AMThread.h"

// The send event is manual-reset, so a request stays visible until Reply; the completion event
// resets itself as it releases the caller.
CAMThread::CAMThread(HRESULT* phr)
    : m_EventSend(TRUE, phr), m_EventComplete(FALSE, phr), m_dwParam(0), m_dwReturnVal(0), m_hThread(nullptr)
{
}

CAMThread::~CAMThread() { Close(); }

DWORD CAMThread::InitialThreadProc(LPVOID pv)
{
    HRESULT hrCoInit = CoInitializeHelper();
    CAMThread* pThread = static_cast<CAMThread*>(pv);
    DWORD result = pThread->ThreadProc();
    // Only a successful initialisation may be balanced, and S_FALSE counts as one.
    if (SUCCEEDED(hrCoInit))
        CoUninitialize();
    return result;
}

BOOL CAMThread::Create()
{
    CAutoLock lock(&m_AccessLock);
    if (ThreadExists())
        return FALSE;
    DWORD threadId = 0;
    m_hThread = CreateThread(nullptr, 0, CAMThread::InitialThreadProc, this, 0, &threadId);
    return m_hThread != nullptr;
}

DWORD CAMThread::CallWorker(DWORD dwParam)
{
    // Held until the reply arrives, so callers queue up and share the single parameter and result.
    // The worker must not call this itself.
    CAutoLock lock(&m_AccessLock);
    if (!ThreadExists())
        return DWORD(E_FAIL);
    m_dwParam = dwParam;
    m_EventSend.Set();
    m_EventComplete.Wait();
    return m_dwReturnVal;
}

void CAMThread::Close()
{
    HANDLE hThread = m_hThread;
    m_hThread = nullptr;
    if (hThread != nullptr) {
        // Only waits: the worker must already have been told to leave ThreadProc.
        WaitForSingleObject(hThread, INFINITE);
        CloseHandle(hThread);
    }
}

DWORD CAMThread::GetRequest()
{
    m_EventSend.Wait();
    return m_dwParam;
}

BOOL CAMThread::CheckRequest(DWORD* pParam)
{
    if (!m_EventSend.Check())
        return FALSE;
    if (pParam != nullptr)
        *pParam = m_dwParam;
    return TRUE;
}

void CAMThread::Reply(DWORD dw)
{
    // Result first, completion last: once the caller wakes, it may post again, and a later Reset
    // would wipe out that new request.
    m_dwReturnVal = dw;
    // The request is answered: the next CheckRequest sees nothing until a
    // new CallWorker.
    m_EventSend.Reset();
    m_EventComplete.Set();
}

HRESULT CAMThread::CoInitializeHelper() { return CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
