/*
 * Serves IReferenceClock from the monotonic clock. AdviseTime and AdvisePeriodic append a request
 * to m_advises, start the worker thread on first use and wake it; Worker signals what is due, then
 * sleeps until the nearest due time. m_mutex covers the list, the cookie counter, the quit flag
 * and the start of the thread. The destructor ends and joins the thread, so it cannot outlive the
 * object.
 */
#include "SystemClock.h"

#include <chrono>
#include <ctime>

CSystemClock::CSystemClock(LPUNKNOWN pUnk, HRESULT*)
    : CUnknown(NAME("System clock"), pUnk), m_nextCookie(1), m_quit(false)
{
}

CSystemClock::~CSystemClock()
{
    {
        // Set under the lock, so that Worker cannot test m_quit, miss the notification and then
        // wait for good. The lock must be dropped again before the join, because Worker needs it
        // to leave its wait.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

CUnknown* CSystemClock::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
{
    CUnknown* p = new (std::nothrow) CSystemClock(pUnk, phr);
    if (p == nullptr && phr != nullptr)
        *phr = E_OUTOFMEMORY;
    return p;
}

HRESULT CSystemClock::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IReferenceClock)
        return GetInterface(static_cast<IReferenceClock*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

REFERENCE_TIME CSystemClock::Now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // One unit is 100 ns: 2 s and 500 ns give 20,000,005.
    return REFERENCE_TIME(ts.tv_sec) * UNITS + ts.tv_nsec / 100;
}

STDMETHODIMP CSystemClock::GetTime(REFERENCE_TIME* pTime)
{
    CheckPointer(pTime, E_POINTER);
    *pTime = Now();
    return S_OK;
}

STDMETHODIMP CSystemClock::AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT hEvent,
                                      DWORD_PTR* pdwAdviseCookie)
{
    CheckPointer(pdwAdviseCookie, E_POINTER);
    *pdwAdviseCookie = 0;
    if (hEvent == 0)
        return E_INVALIDARG;
    // For a baseTime of zero or more, comparing against the difference rejects a sum beyond
    // MAX_TIME before it is formed.
    if (streamTime > MAX_TIME - baseTime || baseTime + streamTime <= 0)
        return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Started under m_mutex, so two first callers cannot both create the thread. The new thread
    // blocks on the same mutex until the request is in the list.
    if (!m_thread.joinable())
        m_thread = std::thread(&CSystemClock::Worker, this);
    DWORD_PTR cookie = m_nextCookie++;
    m_advises.push_back({cookie, baseTime + streamTime, 0, reinterpret_cast<HANDLE>(hEvent)});
    *pdwAdviseCookie = cookie;
    m_changed.notify_all();
    return S_OK;
}

STDMETHODIMP CSystemClock::AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME periodTime, HSEMAPHORE hSemaphore,
                                          DWORD_PTR* pdwAdviseCookie)
{
    CheckPointer(pdwAdviseCookie, E_POINTER);
    *pdwAdviseCookie = 0;
    if (hSemaphore == 0 || startTime <= 0 || periodTime <= 0 || startTime > MAX_TIME - periodTime)
        return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_thread.joinable())
        m_thread = std::thread(&CSystemClock::Worker, this);
    DWORD_PTR cookie = m_nextCookie++;
    m_advises.push_back({cookie, startTime, periodTime, reinterpret_cast<HANDLE>(hSemaphore)});
    *pdwAdviseCookie = cookie;
    m_changed.notify_all();
    return S_OK;
}

STDMETHODIMP CSystemClock::Unadvise(DWORD_PTR dwAdviseCookie)
{
    // Worker signals while it holds this mutex, so once S_OK is returned this request no longer
    // touches its handle. A one-shot that has already fired is gone from the list and gives
    // S_FALSE.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_advises.begin(); it != m_advises.end(); ++it) {
        if (it->cookie == dwAdviseCookie) {
            m_advises.erase(it);
            return S_OK;
        }
    }
    return S_FALSE;
}

void CSystemClock::Worker()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        REFERENCE_TIME now = Now();
        REFERENCE_TIME next = MAX_TIME;
        for (size_t i = 0; i < m_advises.size();) {
            Advise& a = m_advises[i];
            if (a.due <= now) {
                if (a.period == 0) {
                    SetEvent(a.handle);
                    // The next request moves into slot i, so the index stays where it is.
                    m_advises.erase(m_advises.begin() + long(i));
                    continue;
                }
                ReleaseSemaphore(a.handle, 1, nullptr);
                a.due += a.period;
                // A late wake-up releases the semaphore once and drops the missed periods: due
                // 1000, period 100 and now 1350 first give 1100, which is past, so the next due
                // time becomes 1450.
                if (a.due <= now)
                    a.due = now + a.period;
            }
            if (a.due < next)
                next = a.due;
            ++i;
        }
        // The wait releases m_mutex. Any wake-up, even a spurious one, just leads to a new scan.
        // The timeout turns 100-ns units into microseconds and adds one against rounding down: 25
        // units become 3 µs, not 2.
        if (next == MAX_TIME)
            m_changed.wait(lock);
        else
            m_changed.wait_for(lock, std::chrono::microseconds((next - now) / 10 + 1));
    }
}
