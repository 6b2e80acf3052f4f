// IAMStreamControl for an output pin that passes samples on: StartAt and
// StopAt in stream time (null: now; MAX_TIME: never), checked against each
// sample's start time. The first sample let through after a start sends
// EC_STREAM_CONTROL_STARTED with the start cookie; the first held back
// after a stop sends EC_STREAM_CONTROL_STOPPED with the stop cookie (with
// bSendExtra, that sample still goes through).
#pragma once

#include "plat/streams.h"

#include <mutex>

class CStreamControl : public IAMStreamControl {
public:
    CStreamControl(CBaseFilter* pFilter, IPin* pPin) : m_pFilter(pFilter), m_pPin(pPin) {}
    virtual ~CStreamControl() = default;

    STDMETHODIMP StartAt(const REFERENCE_TIME* ptStart, DWORD dwCookie) override;
    STDMETHODIMP StopAt(const REFERENCE_TIME* ptStop, BOOL bSendExtra, DWORD dwCookie) override;
    STDMETHODIMP GetInfo(AM_STREAM_INFO* pInfo) override;

    // Whether a sample starting at tStart (stream time) goes through.
    bool Pass(REFERENCE_TIME tStart);

private:
    REFERENCE_TIME Now();

    CBaseFilter* m_pFilter;
    IPin* m_pPin; // named in the events
    std::mutex m_lock;
    REFERENCE_TIME m_start = 0; // pass from here
    REFERENCE_TIME m_stop = MAX_TIME;
    DWORD m_startCookie = 0, m_stopCookie = 0;
    bool m_startDefined = false, m_stopDefined = false;
    bool m_sendExtra = false;
    bool m_discarding = false;
    bool m_startSent = true, m_stopSent = true;
};
