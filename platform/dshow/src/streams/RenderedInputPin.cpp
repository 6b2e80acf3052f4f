/*
 * Raises EC_COMPLETE for the pin's filter once the input has ended. An end of stream that arrives
 * while running is reported at once; one that arrives earlier is remembered and reported by Run.
 * Active and EndFlush clear both flags, so the next stretch of data can complete again.
 */
#include "plat/streams/RenderedInputPin.h"

CRenderedInputPin::CRenderedInputPin(const TCHAR* pObjectName, CBaseFilter* pFilter, CCritSec* pLock,
                                     HRESULT* phr, LPCWSTR pName)
    : CBaseInputPin(pObjectName, pFilter, pLock, phr, pName), m_bAtEndOfStream(FALSE), m_bCompleteNotified(FALSE)
{
}

STDMETHODIMP CRenderedInputPin::EndOfStream()
{
    HRESULT hr = CheckStreaming();
    if (SUCCEEDED(hr)) {
        m_bAtEndOfStream = TRUE;
        FILTER_STATE fs;
        // The zero timeout takes the state as it is now, without waiting; when not running, only
        // the flag is kept for Run.
        m_pFilter->GetState(0, &fs);
        if (fs == State_Running)
            DoCompleteHandling();
    }
    return hr;
}

STDMETHODIMP CRenderedInputPin::EndFlush()
{
    CAutoLock lck(m_pLock);
    m_bAtEndOfStream = FALSE;
    m_bCompleteNotified = FALSE;
    return CBaseInputPin::EndFlush();
}

HRESULT CRenderedInputPin::Active()
{
    m_bAtEndOfStream = FALSE;
    m_bCompleteNotified = FALSE;
    return CBaseInputPin::Active();
}

HRESULT CRenderedInputPin::Run(REFERENCE_TIME)
{
    if (m_bAtEndOfStream)
        DoCompleteHandling();
    return S_OK;
}

void CRenderedInputPin::DoCompleteHandling()
{
    if (!m_bCompleteNotified) {
        m_bCompleteNotified = TRUE;
        m_pFilter->NotifyEvent(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(m_pFilter)));
    }
}
