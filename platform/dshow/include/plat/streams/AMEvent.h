// An event object (auto-reset unless asked otherwise) over a kernel event.
#pragma once

#include "plat/streams/Unknown.h"

// Owns one event handle for threads to signal and wait on; it cannot be copied, so no second
// object shares the handle.
class PLATDSHOW_API CAMEvent {
public:
    explicit CAMEvent(BOOL fManualReset = FALSE, HRESULT* phr = nullptr);
    CAMEvent(const CAMEvent&) = delete;
    CAMEvent& operator=(const CAMEvent&) = delete;
    ~CAMEvent();

    operator HANDLE() const { return m_hEvent; }
    void Set() { SetEvent(m_hEvent); }
    void Reset() { ResetEvent(m_hEvent); }
    BOOL Wait(DWORD dwTimeout = INFINITE) { return WaitForSingleObject(m_hEvent, dwTimeout) == WAIT_OBJECT_0; }
    // Polls without blocking, but success still consumes the signal of an auto-reset event.
    BOOL Check() { return Wait(0); }

protected:
    HANDLE m_hEvent;
};
