/*
 * Moves samples from an input pin through Transform into a separate output buffer and on to the
 * output pin. Receive gets that buffer from InitializeOutputSample, which carries the sample's
 * properties across, and releases it after delivery, drop or failure. End of stream, flushes and
 * new segments are handed to the output pin. Pause and Stop hold m_csFilter and, around starting
 * or ending the streaming, m_csReceive as well. The skip and quality flags carry over from one
 * sample to the next until Pause clears them.
 */
#include "plat/streams/TransformFilter.h"

#include "plat/streams/TransformInputPin.h"
#include "plat/streams/TransformOutputPin.h"
#include "../WideText.h"

CTransformFilter::CTransformFilter(const TCHAR* pName, LPUNKNOWN pUnk, REFCLSID clsid)
    : CBaseFilter(pName, pUnk, &m_csFilter, clsid), m_bEOSDelivered(FALSE), m_bSampleSkipped(FALSE),
      m_bQualityChanged(FALSE), m_pInput(nullptr), m_pOutput(nullptr)
{
}

CTransformFilter::~CTransformFilter()
{
    delete m_pInput;
    delete m_pOutput;
}

// The default only fails, so a filter that relies on this class's Receive has to override it.
HRESULT CTransformFilter::Transform(IMediaSample*, IMediaSample*) { return E_UNEXPECTED; }

int CTransformFilter::GetPinCount() { return 2; }

CBasePin* CTransformFilter::GetPin(int n)
{
    HRESULT hr = S_OK;
    // The pins are created as a pair, so testing the input is enough. If the output cannot be
    // allocated, the input is removed again and the next call starts over.
    if (m_pInput == nullptr) {
        m_pInput = new (std::nothrow) CTransformInputPin(NAME("Transform input pin"), this, &hr, u"XForm In");
        if (m_pInput == nullptr)
            return nullptr;
        m_pOutput = new (std::nothrow) CTransformOutputPin(NAME("Transform output pin"), this, &hr, u"XForm Out");
        if (m_pOutput == nullptr) {
            delete m_pInput;
            m_pInput = nullptr;
        }
    }
    if (n == 0)
        return m_pInput;
    if (n == 1)
        return m_pOutput;
    return nullptr;
}

STDMETHODIMP CTransformFilter::FindPin(LPCWSTR Id, IPin** ppPin)
{
    CheckPointer(ppPin, E_POINTER);
    if (platdshow::WideEqual(Id, u"In"))
        *ppPin = GetPin(0);
    else if (platdshow::WideEqual(Id, u"Out"))
        *ppPin = GetPin(1);
    else
        *ppPin = nullptr;
    if (*ppPin == nullptr)
        return VFW_E_NOT_FOUND;
    (*ppPin)->AddRef();
    return NOERROR;
}

// Pause calls this only when leaving the stopped state with both pins connected; a failure keeps
// the filter stopped.
HRESULT CTransformFilter::StartStreaming() { return NOERROR; }

HRESULT CTransformFilter::StopStreaming() { return NOERROR; }

HRESULT CTransformFilter::AlterQuality(Quality) { return S_FALSE; }

HRESULT CTransformFilter::SetMediaType(PIN_DIRECTION, const CMediaType*) { return NOERROR; }

HRESULT CTransformFilter::CheckConnect(PIN_DIRECTION, IPin*) { return NOERROR; }

HRESULT CTransformFilter::BreakConnect(PIN_DIRECTION) { return NOERROR; }

HRESULT CTransformFilter::CompleteConnect(PIN_DIRECTION, IPin*) { return NOERROR; }

HRESULT CTransformFilter::InitializeOutputSample(IMediaSample* pSample, IMediaSample** ppOutSample)
{
    IMediaSample* pOutSample = nullptr;
    AM_SAMPLE2_PROPERTIES* const pProps = &m_pInput->m_SampleProps;
    DWORD dwFlags = m_bSampleSkipped ? AM_GBF_PREVFRAMESKIPPED : 0;
    // The flags describe the coming sample to the allocator: after a drop the previous frame
    // counts as skipped, and without a splice point this sample is not a sync point.
    if (!(pProps->dwSampleFlags & AM_SAMPLE_SPLICEPOINT))
        dwFlags |= AM_GBF_NOTASYNCPOINT;
    HRESULT hr = m_pOutput->GetDeliveryBuffer(
        &pOutSample, (pProps->dwSampleFlags & AM_SAMPLE_TIMEVALID) ? &pProps->tStart : nullptr,
        (pProps->dwSampleFlags & AM_SAMPLE_STOPVALID) ? &pProps->tStop : nullptr, dwFlags);
    *ppOutSample = pOutSample;
    if (FAILED(hr))
        return hr;
    // Times are passed on only as far as they are valid: with a start but no stop, the stop
    // pointer is null here and in the buffer request above.
    if (pProps->dwSampleFlags & AM_SAMPLE_TIMEVALID)
        pOutSample->SetTime(&pProps->tStart, (pProps->dwSampleFlags & AM_SAMPLE_STOPVALID) ? &pProps->tStop : nullptr);
    pOutSample->SetSyncPoint((pProps->dwSampleFlags & AM_SAMPLE_SPLICEPOINT) != 0);
    // A dropped predecessor leaves a gap, so the next sample is marked as a discontinuity even if
    // its source was not.
    pOutSample->SetDiscontinuity((pProps->dwSampleFlags & AM_SAMPLE_DATADISCONTINUITY) != 0 || m_bSampleSkipped);
    pOutSample->SetPreroll((pProps->dwSampleFlags & AM_SAMPLE_PREROLL) != 0);
    LONGLONG MediaStart = 0;
    LONGLONG MediaEnd = 0;
    if (pSample->GetMediaTime(&MediaStart, &MediaEnd) == NOERROR)
        pOutSample->SetMediaTime(&MediaStart, &MediaEnd);
    return S_OK;
}

HRESULT CTransformFilter::Receive(IMediaSample* pSample)
{
    AM_SAMPLE2_PROPERTIES* const pProps = &m_pInput->m_SampleProps;
    // Samples of other streams are not media data for Transform and pass through as they are.
    if (pProps->dwStreamId != AM_STREAM_MEDIA)
        return m_pOutput->Deliver(pSample);
    IMediaSample* pOutSample = nullptr;
    HRESULT hr = InitializeOutputSample(pSample, &pOutSample);
    if (FAILED(hr))
        return hr;
    hr = Transform(pSample, pOutSample);
    if (FAILED(hr)) {
        pOutSample->Release();
        return hr;
    }
    if (hr == NOERROR) {
        hr = m_pOutput->Deliver(pOutSample);
        m_bSampleSkipped = FALSE;
    } else {
        // S_FALSE: the sample is dropped on purpose.
        m_bSampleSkipped = TRUE;
        // One quality event is sent until Pause clears the flag, however many samples are dropped.
        if (!m_bQualityChanged) {
            NotifyEvent(EC_QUALITY_CHANGE, 0, 0);
            m_bQualityChanged = TRUE;
        }
        // Upstream is told of success, since a deliberate drop would otherwise look like a refusal
        // of further samples.
        hr = NOERROR;
    }
    pOutSample->Release();
    return hr;
}

HRESULT CTransformFilter::EndOfStream()
{
    if (m_pOutput == nullptr)
        return NOERROR;
    return m_pOutput->DeliverEndOfStream();
}

HRESULT CTransformFilter::BeginFlush()
{
    if (m_pOutput == nullptr)
        return NOERROR;
    return m_pOutput->DeliverBeginFlush();
}

HRESULT CTransformFilter::EndFlush() { return m_pOutput->DeliverEndFlush(); }

HRESULT CTransformFilter::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate)
{
    if (m_pOutput == nullptr)
        return NOERROR;
    return m_pOutput->DeliverNewSegment(tStart, tStop, dRate);
}

STDMETHODIMP CTransformFilter::Stop()
{
    CAutoLock lck1(&m_csFilter);
    if (m_State == State_Stopped)
        return NOERROR;
    if (m_pInput == nullptr || !m_pInput->IsConnected() || !m_pOutput->IsConnected()) {
        m_State = State_Stopped;
        m_bEOSDelivered = FALSE;
        return NOERROR;
    }
    // The input refuses samples from here on; then wait for the one being
    // received to finish.
    m_pInput->Inactive();
    // Taken after m_csFilter, as in Pause. The order must stay the same in both, or two threads
    // could each hold one lock and wait for the other.
    CAutoLock lck2(&m_csReceive);
    m_pOutput->Inactive();
    HRESULT hr = StopStreaming();
    if (SUCCEEDED(hr)) {
        m_State = State_Stopped;
        m_bEOSDelivered = FALSE;
    }
    return hr;
}

STDMETHODIMP CTransformFilter::Pause()
{
    CAutoLock lck(&m_csFilter);
    HRESULT hr = NOERROR;
    if (m_State == State_Paused) {
        // nothing to do
    } else if (m_pInput == nullptr || !m_pInput->IsConnected()) {
        // Nothing will come in: the stream is at its end already.
        if (m_pOutput != nullptr && !m_bEOSDelivered) {
            m_pOutput->DeliverEndOfStream();
            // Keeps a later Pause from sending a second end of stream; Stop clears the mark.
            m_bEOSDelivered = TRUE;
        }
        m_State = State_Paused;
    } else if (!m_pOutput->IsConnected()) {
        m_State = State_Paused;
    } else {
        // Streaming starts only from the stopped state; a pause while running goes straight to the
        // base class.
        if (m_State == State_Stopped) {
            CAutoLock lck2(&m_csReceive);
            hr = StartStreaming();
        }
        if (SUCCEEDED(hr))
            hr = CBaseFilter::Pause();
    }
    m_bSampleSkipped = FALSE;
    m_bQualityChanged = FALSE;
    return hr;
}
