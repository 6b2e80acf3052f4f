// The system reference clock: the monotonic clock in 100-ns units, with
// one advise thread that sets events and releases semaphores on time.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "plat/streams.h"

class CSystemClock : public CUnknown, public IReferenceClock {
public:
    CSystemClock(LPUNKNOWN pUnk, HRESULT* phr);
    ~CSystemClock() override;

    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    STDMETHODIMP GetTime(REFERENCE_TIME* pTime) override;
    STDMETHODIMP AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT hEvent,
                            DWORD_PTR* pdwAdviseCookie) override;
    STDMETHODIMP AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME periodTime, HSEMAPHORE hSemaphore,
                                DWORD_PTR* pdwAdviseCookie) override;
    STDMETHODIMP Unadvise(DWORD_PTR dwAdviseCookie) override;

    // Takes no lock, so Worker can call it while it holds m_mutex.
    static REFERENCE_TIME Now();

private:
    // A request stays listed until it fires once or, if periodic, until Unadvise removes it.
    struct Advise {
        DWORD_PTR cookie;
        REFERENCE_TIME due;
        REFERENCE_TIME period; // 0: once
        // An event when period is 0, otherwise a semaphore. It is borrowed from the caller and not
        // closed here.
        HANDLE handle;
    };
    void Worker();

    // Guards m_advises, m_nextCookie, m_quit and the start of m_thread.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Advise> m_advises;
    // Starts at 1, which leaves 0 to mark a failed advise call.
    DWORD_PTR m_nextCookie;
    bool m_quit;
    std::thread m_thread;
};
