/*
 * Renders samples from a single input pin, each at its presentation time, and reports the end of a
 * stream once. CRendererInputPin forwards connection and streaming calls to CBaseRenderer, whose
 * Receive blocks the delivering thread in WaitForRenderTime before OnReceive renders the sample.
 * m_InterfaceLock serializes state changes, flushes and end of stream; m_RendererLock guards the
 * checks of m_bAbort and the state that the waiting thread makes. That thread is woken by
 * m_ThreadSignal for state changes and by m_RenderEvent when the clock reaches the sample's time.
 * m_evComplete tells GetState that a pause has finished.
 */
#include "plat/streams/BaseRenderer.h"

#include "../WideText.h"

CRendererInputPin::CRendererInputPin(CBaseRenderer* pRenderer, HRESULT* phr, LPCWSTR pPinName)
    : CBaseInputPin(NAME("Renderer pin"), pRenderer, &pRenderer->m_InterfaceLock, phr, pPinName),
      m_pRenderer(pRenderer)
{
}

STDMETHODIMP CRendererInputPin::QueryId(LPWSTR* Id) { return platdshow::WideToTaskMem(u"In", Id); }

STDMETHODIMP CRendererInputPin::EndOfStream()
{
    CAutoLock cRendererLock(&m_pRenderer->m_InterfaceLock);
    HRESULT hr = CheckStreaming();
    if (hr != NOERROR)
        return hr;
    hr = m_pRenderer->EndOfStream();
    if (SUCCEEDED(hr))
        hr = CBaseInputPin::EndOfStream();
    return hr;
}

STDMETHODIMP CRendererInputPin::BeginFlush()
{
    CAutoLock cRendererLock(&m_pRenderer->m_InterfaceLock);
    // The base pin starts its flush first, and the renderer then frees a Receive that is blocked
    // waiting.
    CBaseInputPin::BeginFlush();
    return m_pRenderer->BeginFlush();
}

STDMETHODIMP CRendererInputPin::EndFlush()
{
    CAutoLock cRendererLock(&m_pRenderer->m_InterfaceLock);
    HRESULT hr = m_pRenderer->EndFlush();
    if (SUCCEEDED(hr))
        hr = CBaseInputPin::EndFlush();
    return hr;
}

STDMETHODIMP CRendererInputPin::Receive(IMediaSample* pSample)
{
    // No lock here: the renderer waits inside for the sample's time.
    HRESULT hr = CBaseInputPin::Receive(pSample);
    if (hr != NOERROR)
        return hr;
    return m_pRenderer->Receive(pSample);
}

HRESULT CRendererInputPin::BreakConnect()
{
    HRESULT hr = m_pRenderer->BreakConnect();
    if (FAILED(hr))
        return hr;
    return CBaseInputPin::BreakConnect();
}

HRESULT CRendererInputPin::CompleteConnect(IPin* pReceivePin)
{
    HRESULT hr = m_pRenderer->CompleteConnect(pReceivePin);
    if (FAILED(hr))
        return hr;
    return CBaseInputPin::CompleteConnect(pReceivePin);
}

HRESULT CRendererInputPin::SetMediaType(const CMediaType* pmt)
{
    HRESULT hr = CBaseInputPin::SetMediaType(pmt);
    if (FAILED(hr))
        return hr;
    return m_pRenderer->SetMediaType(pmt);
}

HRESULT CRendererInputPin::CheckMediaType(const CMediaType* pmt) { return m_pRenderer->CheckMediaType(pmt); }

HRESULT CRendererInputPin::Active() { return m_pRenderer->Active(); }

HRESULT CRendererInputPin::Inactive()
{
    m_bRunTimeError = false;
    return m_pRenderer->Inactive();
}

CBaseRenderer::CBaseRenderer(REFCLSID RenderClass, const TCHAR* pName, LPUNKNOWN pUnk, HRESULT* phr)
    : CBaseFilter(pName, pUnk, &m_InterfaceLock, RenderClass), m_pPosition(nullptr), m_RenderEvent(FALSE, phr),
      m_ThreadSignal(FALSE, phr), m_evComplete(TRUE, phr), m_bAbort(FALSE), m_bStreaming(FALSE), m_bEOS(FALSE),
      m_bEOSDelivered(FALSE), m_pMediaSample(nullptr), m_pInputPin(nullptr)
{
    m_pInputPin = new (std::nothrow) CRendererInputPin(this, phr, u"In");
    if (m_pInputPin == nullptr && phr != nullptr)
        *phr = E_OUTOFMEMORY;
    m_evComplete.Set();
}

CBaseRenderer::~CBaseRenderer()
{
    if (m_pPosition != nullptr)
        m_pPosition->NonDelegatingRelease();
    delete m_pInputPin;
}

HRESULT CBaseRenderer::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IMediaPosition || riid == IID_IMediaSeeking) {
        // The position object is made on first request and kept; the lock keeps two callers from
        // creating it twice.
        CAutoLock cObjectCreationLock(&m_RendererLock);
        if (m_pPosition == nullptr) {
            HRESULT hr = S_OK;
            m_pPosition = new (std::nothrow)
                CRendererPosPassThru(NAME("Renderer CPosPassThru"), GetOwner(), &hr, m_pInputPin);
            if (m_pPosition == nullptr)
                return E_OUTOFMEMORY;
            if (FAILED(hr)) {
                delete m_pPosition;
                m_pPosition = nullptr;
                return hr;
            }
            // This inner reference belongs to the renderer and is dropped with
            // NonDelegatingRelease in the destructor.
            m_pPosition->NonDelegatingAddRef();
        }
        return m_pPosition->NonDelegatingQueryInterface(riid, ppv);
    }
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

int CBaseRenderer::GetPinCount() { return m_pInputPin != nullptr ? 1 : 0; }

CBasePin* CBaseRenderer::GetPin(int n) { return n == 0 ? m_pInputPin : nullptr; }

STDMETHODIMP CBaseRenderer::FindPin(LPCWSTR Id, IPin** ppPin)
{
    CheckPointer(ppPin, E_POINTER);
    if (platdshow::WideEqual(Id, u"In") && m_pInputPin != nullptr) {
        *ppPin = m_pInputPin;
        m_pInputPin->AddRef();
        return NOERROR;
    }
    *ppPin = nullptr;
    return VFW_E_NOT_FOUND;
}

BOOL CBaseRenderer::IsStreaming()
{
    CAutoLock cRendererLock(&m_RendererLock);
    return m_bStreaming;
}

STDMETHODIMP CBaseRenderer::GetState(DWORD dwMSecs, FILTER_STATE* State)
{
    CheckPointer(State, E_POINTER);
    // A paused renderer is ready once it holds a sample or the stream ended.
    if (m_State == State_Paused && m_pInputPin != nullptr && m_pInputPin->IsConnected() &&
        !m_evComplete.Wait(dwMSecs)) {
        *State = m_State;
        return VFW_S_STATE_INTERMEDIATE;
    }
    *State = m_State;
    return NOERROR;
}

STDMETHODIMP CBaseRenderer::Stop()
{
    CAutoLock cRendererLock(&m_InterfaceLock);
    if (m_State == State_Stopped)
        return NOERROR;
    if (m_pInputPin != nullptr && m_pInputPin->IsConnected())
        m_pInputPin->Inactive();
    {
        // m_bAbort is set before the events so that the woken thread sees it and drops its sample.
        // An event set before the thread starts to wait stays signalled, so the wake-up is not
        // lost.
        CAutoLock lock(&m_RendererLock);
        m_bAbort = TRUE;
    }
    m_ThreadSignal.Set();
    m_RenderEvent.Set();
    m_State = State_Stopped;
    if (m_bStreaming) {
        m_bStreaming = FALSE;
        OnStopStreaming();
    }
    m_evComplete.Set();
    if (m_pPosition != nullptr)
        m_pPosition->ResetMediaTime();
    return NOERROR;
}

STDMETHODIMP CBaseRenderer::Pause()
{
    CAutoLock cRendererLock(&m_InterfaceLock);
    FILTER_STATE OldState = m_State;
    if (m_State == State_Paused)
        return NOERROR;
    {
        CAutoLock lock(&m_RendererLock);
        m_bAbort = FALSE;
    }
    // Only a start from stopped clears the end flags; a pause from running keeps an end of stream
    // already seen.
    if (OldState == State_Stopped) {
        m_bEOS = FALSE;
        m_bEOSDelivered = FALSE;
        if (m_pInputPin != nullptr && m_pInputPin->IsConnected()) {
            // From here GetState reports an intermediate state until a sample is held or the
            // stream ends.
            m_evComplete.Reset();
            // The qualified call skips the pin's own Active, which would just lead to
            // CBaseRenderer::Active.
            HRESULT hr = m_pInputPin->CBaseInputPin::Active();
            if (FAILED(hr))
                return hr;
            m_bStreaming = TRUE;
            OnStartStreaming();
        }
    }
    m_State = State_Paused;
    m_ThreadSignal.Set();
    return NOERROR;
}

STDMETHODIMP CBaseRenderer::Run(REFERENCE_TIME StartTime)
{
    CAutoLock cRendererLock(&m_InterfaceLock);
    if (m_State == State_Running)
        return NOERROR;
    if (m_State == State_Stopped) {
        // Pause takes the same lock again, which a critical section allows its owning thread.
        HRESULT hr = Pause();
        if (FAILED(hr))
            return hr;
    }
    // Set before the state changes, because the waiting thread uses it as the base time as soon as
    // it sees State_Running.
    m_tStart = StartTime;
    m_State = State_Running;
    m_ThreadSignal.Set();
    if (m_pInputPin == nullptr || !m_pInputPin->IsConnected()) {
        // Nothing will arrive: the stream is complete at once.
        NotifyEvent(EC_COMPLETE, S_OK, 0);
        return NOERROR;
    }
    // An end of stream that arrived while paused was just noted and is reported now.
    if (m_bEOS)
        SendEndOfStream();
    return NOERROR;
}

HRESULT CBaseRenderer::Active() { return NOERROR; }

HRESULT CBaseRenderer::Inactive()
{
    if (m_pPosition != nullptr)
        m_pPosition->ResetMediaTime();
    // The qualified call is required: the pin's Inactive override forwards here, so a virtual call
    // would recurse without end.
    return m_pInputPin->CBaseInputPin::Inactive();
}

HRESULT CBaseRenderer::BreakConnect()
{
    if (m_pPosition != nullptr)
        m_pPosition->ResetMediaTime();
    return NOERROR;
}

// Returns S_OK when the sample should be rendered and S_FALSE when a stop or flush asks for it to
// be dropped.
HRESULT CBaseRenderer::WaitForRenderTime(IMediaSample* pMediaSample)
{
    for (;;) {
        {
            CAutoLock lock(&m_RendererLock);
            if (m_bAbort)
                return S_FALSE;
            if (m_State == State_Running)
                break;
        }
        // Paused: hold the sample until the graph runs or stops.
        m_evComplete.Set();
        m_ThreadSignal.Wait();
    }
    REFERENCE_TIME tStart = 0;
    REFERENCE_TIME tStop = 0;
    // Without a clock or a time stamp there is nothing to wait for.
    if (m_pClock == nullptr || FAILED(pMediaSample->GetTime(&tStart, &tStop)))
        return S_OK;
    HANDLE hEvent = m_RenderEvent;
    DWORD_PTR cookie = 0;
    // Clears a signal left by Stop or BeginFlush. Doing it after AdviseTime could erase an advise
    // that fires at once.
    m_RenderEvent.Reset();
    // The event fires at base plus stream time: a run start of 50,000,000 and a sample start of
    // 20,000,000 give clock time 70,000,000, or 7 s in 100 ns units.
    if (FAILED(m_pClock->AdviseTime(m_tStart.m_time, tStart, HEVENT(hEvent), &cookie)))
        return S_OK;
    HANDLE handles[2] = {hEvent, HANDLE(m_ThreadSignal)};
    for (;;) {
        DWORD rc = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
        CAutoLock lock(&m_RendererLock);
        // A leftover m_ThreadSignal with no change of state just waits again.
        if (rc == WAIT_OBJECT_0 || m_bAbort || m_State != State_Running)
            break;
    }
    // After an early wake the advise is still pending and could signal a later sample's wait.
    m_pClock->Unadvise(cookie);
    CAutoLock lock(&m_RendererLock);
    return m_bAbort ? S_FALSE : S_OK;
}

HRESULT CBaseRenderer::OnReceive(IMediaSample* pMediaSample) { return DoRenderSample(pMediaSample); }

HRESULT CBaseRenderer::Receive(IMediaSample* pSample)
{
    if (m_bEOS)
        return VFW_E_SAMPLE_REJECTED_EOS;
    if (m_pPosition != nullptr)
        m_pPosition->RegisterMediaTime(pSample);
    if (m_State == State_Paused)
        OnReceiveFirstSample(pSample);
    HRESULT hr = WaitForRenderTime(pSample);
    // A dropped sample is still a success for the sender.
    if (hr != S_OK)
        return NOERROR;
    return OnReceive(pSample);
}

HRESULT CBaseRenderer::EndOfStream()
{
    if (m_State == State_Stopped)
        return NOERROR;
    m_bEOS = TRUE;
    m_evComplete.Set();
    if (m_State == State_Running)
        SendEndOfStream();
    return NOERROR;
}

HRESULT CBaseRenderer::SendEndOfStream()
{
    if (!m_bEOS || m_bEOSDelivered)
        return NOERROR;
    NotifyEndOfStream();
    return NOERROR;
}

void CBaseRenderer::NotifyEndOfStream()
{
    CAutoLock cRendererLock(&m_RendererLock);
    // Checked under the lock so that EC_COMPLETE goes out once per stream; EndFlush or a restart
    // from stopped clears the flag.
    if (m_bEOSDelivered)
        return;
    m_bEOSDelivered = TRUE;
    if (m_pPosition != nullptr)
        m_pPosition->EOS();
    NotifyEvent(EC_COMPLETE, S_OK, 0);
}

HRESULT CBaseRenderer::BeginFlush()
{
    {
        CAutoLock lock(&m_RendererLock);
        m_bAbort = TRUE;
    }
    m_ThreadSignal.Set();
    m_RenderEvent.Set();
    return NOERROR;
}

HRESULT CBaseRenderer::EndFlush()
{
    CAutoLock lock(&m_RendererLock);
    m_bAbort = FALSE;
    m_bEOS = FALSE;
    m_bEOSDelivered = FALSE;
    if (m_pPosition != nullptr)
        m_pPosition->ResetMediaTime();
    // The held sample was flushed, so the pause is incomplete again until a new one arrives or the
    // stream ends.
    if (m_State == State_Paused)
        m_evComplete.Reset();
    return NOERROR;
}
