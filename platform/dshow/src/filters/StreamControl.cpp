/*
 * Decides for each sample whether it lies inside a start and stop window, and reports the crossing
 * of either edge once to the filter graph. StartAt and StopAt set the window from the
 * application's thread, while Pass tests it on the streaming thread; m_lock guards the state they
 * share.
 */
#include "StreamControl.h"

REFERENCE_TIME CStreamControl::Now()
{
    CRefTime now;
    return SUCCEEDED(m_pFilter->StreamTime(now)) ? REFERENCE_TIME(now) : 0;
}

STDMETHODIMP CStreamControl::StartAt(const REFERENCE_TIME* ptStart, DWORD dwCookie)
{
    REFERENCE_TIME at = ptStart ? *ptStart : Now();
    std::lock_guard<std::mutex> guard(m_lock);
    m_start = at;
    m_startCookie = dwCookie;
    // Pass reports a start only if this flag is set, so a null start opens the window without an
    // event.
    m_startDefined = ptStart != nullptr && *ptStart != MAX_TIME;
    m_startSent = false;
    // A start after the stop clears the stop.
    if (m_stop <= m_start && at != MAX_TIME) {
        // Equal times count as well: a stop at 50 is cleared by a start at 50. A start of MAX_TIME
        // is excepted, since every stop is at or below it and would be lost.
        m_stop = MAX_TIME;
        m_stopDefined = false;
    }
    return S_OK;
}

STDMETHODIMP CStreamControl::StopAt(const REFERENCE_TIME* ptStop, BOOL bSendExtra, DWORD dwCookie)
{
    REFERENCE_TIME at = ptStop ? *ptStop : Now();
    std::lock_guard<std::mutex> guard(m_lock);
    m_stop = at;
    m_stopCookie = dwCookie;
    m_stopDefined = at != MAX_TIME;
    m_sendExtra = bSendExtra != FALSE;
    m_stopSent = false;
    return S_OK;
}

STDMETHODIMP CStreamControl::GetInfo(AM_STREAM_INFO* pInfo)
{
    CheckPointer(pInfo, E_POINTER);
    std::lock_guard<std::mutex> guard(m_lock);
    pInfo->tStart = m_start;
    pInfo->tStop = m_stop;
    pInfo->dwStartCookie = m_startCookie;
    pInfo->dwStopCookie = m_stopCookie;
    pInfo->dwFlags = (m_startDefined ? AM_STREAM_INFO_START_DEFINED : 0) |
                     (m_stopDefined ? AM_STREAM_INFO_STOP_DEFINED : 0) |
                     (m_discarding ? AM_STREAM_INFO_DISCARDING : 0) |
                     (m_sendExtra ? AM_STREAM_INFO_STOP_SEND_EXTRA : 0);
    return S_OK;
}

bool CStreamControl::Pass(REFERENCE_TIME tStart)
{
    bool pass;
    LONG event = 0;
    DWORD cookie = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The stop time itself is outside the window. With start 10 and stop 30, samples at 10 and
        // 20 pass, and those at 0, 30 and 40 do not, unless the one at 30 is the extra sample.
        bool started = m_start != MAX_TIME && tStart >= m_start;
        bool stopped = tStart >= m_stop;
        pass = started && !stopped;
        if (pass && !m_startSent) {
            m_startSent = true;
            if (m_startDefined) {
                event = EC_STREAM_CONTROL_STARTED;
                cookie = m_startCookie;
            }
        }
        if (stopped && !m_stopSent) {
            m_stopSent = true;
            event = EC_STREAM_CONTROL_STOPPED;
            cookie = m_stopCookie;
            pass = m_sendExtra;
        }
        m_discarding = !pass;
    }
    // At most one event arises per call, since a sample at or past the stop cannot count as
    // started. It is sent after the lock is released, so a handler may call StartAt or StopAt.
    if (event != 0)
        m_pFilter->NotifyEvent(event, LONG_PTR(m_pPin), LONG_PTR(cookie));
    return pass;
}
