/*
 * Implements the receiving pin of a transform filter as a layer between the base pin class and the
 * owning filter. Connection, format, flush and data calls go to both, and this code fixes which
 * one hears first and whether its failure stops the other. Two locks of the filter are used:
 * m_csReceive orders samples and end of stream, while m_csFilter covers flushing.
 */
#include "plat/streams/TransformInputPin.h"

#include "../WideText.h"
#include "plat/streams/TransformFilter.h"
#include "plat/streams/TransformOutputPin.h"

CTransformInputPin::CTransformInputPin(const TCHAR* pObjectName, CTransformFilter* pTransformFilter, HRESULT* phr,
                                       LPCWSTR pName)
    : CBaseInputPin(pObjectName, pTransformFilter, &pTransformFilter->m_csFilter, phr, pName),
      m_pTransformFilter(pTransformFilter)
{
}

STDMETHODIMP CTransformInputPin::QueryId(LPWSTR* Id) { return platdshow::WideToTaskMem(u"In", Id); }

HRESULT CTransformInputPin::CheckConnect(IPin* pPin)
{
    HRESULT hr = m_pTransformFilter->CheckConnect(PINDIR_INPUT, pPin);
    if (FAILED(hr))
        return hr;
    return CBaseInputPin::CheckConnect(pPin);
}

HRESULT CTransformInputPin::BreakConnect()
{
    // The filter's answer is not looked at, so the base class undoes its side of the connection
    // whatever the filter does.
    m_pTransformFilter->BreakConnect(PINDIR_INPUT);
    return CBaseInputPin::BreakConnect();
}

HRESULT CTransformInputPin::CompleteConnect(IPin* pReceivePin)
{
    HRESULT hr = m_pTransformFilter->CompleteConnect(PINDIR_INPUT, pReceivePin);
    if (FAILED(hr))
        return hr;
    return CBaseInputPin::CompleteConnect(pReceivePin);
}

HRESULT CTransformInputPin::CheckMediaType(const CMediaType* pmt)
{
    HRESULT hr = m_pTransformFilter->CheckInputType(pmt);
    // Anything but S_OK is a refusal, so S_FALSE is handed back too and does not count as
    // acceptance.
    if (S_OK != hr)
        return hr;
    // With the output connected, the new input must suit it too.
    CTransformOutputPin* pOutput = m_pTransformFilter->m_pOutput;
    if (pOutput != nullptr && pOutput->IsConnected())
        return m_pTransformFilter->CheckTransform(pmt, &pOutput->CurrentMediaType());
    return hr;
}

HRESULT CTransformInputPin::SetMediaType(const CMediaType* mtIn)
{
    HRESULT hr = CBasePin::SetMediaType(mtIn);
    if (FAILED(hr))
        return hr;
    return m_pTransformFilter->SetMediaType(PINDIR_INPUT, mtIn);
}

HRESULT CTransformInputPin::CheckStreaming()
{
    if (!m_pTransformFilter->m_pOutput->IsConnected())
        return VFW_E_NOT_CONNECTED;
    return CBaseInputPin::CheckStreaming();
}

STDMETHODIMP CTransformInputPin::EndOfStream()
{
    // Waits for a sample still being handled under this lock, so end of stream cannot overtake it.
    CAutoLock lck(&m_pTransformFilter->m_csReceive);
    HRESULT hr = CheckStreaming();
    if (S_OK == hr)
        hr = m_pTransformFilter->EndOfStream();
    return hr;
}

STDMETHODIMP CTransformInputPin::BeginFlush()
{
    // Takes the filter lock, not m_csReceive: a Receive call may be blocked downstream while
    // holding that one, and the flush must get through to free it.
    CAutoLock lck(&m_pTransformFilter->m_csFilter);
    if (!IsConnected() || !m_pTransformFilter->m_pOutput->IsConnected())
        return VFW_E_NOT_CONNECTED;
    HRESULT hr = CBaseInputPin::BeginFlush();
    if (FAILED(hr))
        return hr;
    return m_pTransformFilter->BeginFlush();
}

STDMETHODIMP CTransformInputPin::EndFlush()
{
    CAutoLock lck(&m_pTransformFilter->m_csFilter);
    if (!IsConnected() || !m_pTransformFilter->m_pOutput->IsConnected())
        return VFW_E_NOT_CONNECTED;
    // Reverse order of BeginFlush: the filter ends its flush before the base pin accepts samples
    // again.
    HRESULT hr = m_pTransformFilter->EndFlush();
    if (FAILED(hr))
        return hr;
    return CBaseInputPin::EndFlush();
}

STDMETHODIMP CTransformInputPin::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate)
{
    CBasePin::NewSegment(tStart, tStop, dRate);
    return m_pTransformFilter->NewSegment(tStart, tStop, dRate);
}

STDMETHODIMP CTransformInputPin::Receive(IMediaSample* pSample)
{
    CAutoLock lck(&m_pTransformFilter->m_csReceive);
    HRESULT hr = CBaseInputPin::Receive(pSample);
    if (SUCCEEDED(hr))
        hr = m_pTransformFilter->Receive(pSample);
    return hr;
}
