// A worker thread driven by commands: CallWorker hands the worker one
// request and waits for its Reply. Only one caller at a time (the access
// lock); the worker reads requests with GetRequest or CheckRequest.
#pragma once

#include "plat/streams/AMEvent.h"
#include "plat/streams/CritSec.h"

class PLATDSHOW_API CAMThread {
public:
    explicit CAMThread(HRESULT* phr = nullptr);
    CAMThread(const CAMThread&) = delete;
    CAMThread& operator=(const CAMThread&) = delete;
    virtual ~CAMThread();

    CCritSec m_AccessLock;
    CCritSec m_WorkerLock;

    static DWORD InitialThreadProc(LPVOID pv);
    // Starts the thread; FALSE when it already runs or cannot start.
    BOOL Create();
    // Sends the request and answers the worker's reply (E_FAIL without a
    // thread).
    DWORD CallWorker(DWORD dwParam);
    // Waits for the thread to end (after it was told to) and closes it.
    void Close();
    BOOL ThreadExists() const { return m_hThread != nullptr; }

    // On the worker: waits for the next request.
    DWORD GetRequest();
    // On the worker: TRUE and the request when one is waiting.
    BOOL CheckRequest(DWORD* pParam);
    void Reply(DWORD dw);
    HANDLE GetRequestHandle() const { return m_EventSend; }
    DWORD GetRequestParam() const { return m_dwParam; }

    static HRESULT CoInitializeHelper();

protected:
    virtual DWORD ThreadProc() = 0;

private:
    CAMEvent m_EventSend;
    CAMEvent m_EventComplete;
    DWORD m_dwParam;
    DWORD m_dwReturnVal;
    HANDLE m_hThread;
};
