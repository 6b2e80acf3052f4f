/*
 * Splits one input stream in two: the input pin's Receive first offers the sample to the preview
 * pin, then delivers it to the capture pin on the same thread if stream control lets it pass. The
 * preview pin keeps a one-sample slot, guarded by m_queueLock, which its own thread empties in
 * Loop. Samples are shared by reference and not copied, so both peers are given the input's
 * allocator as read-only. The input must connect before either output, since the outputs take
 * their type and allocator from it.
 */
#include "SmartTee.h"

#include <new>

// The input.

CSmartTeeInput::CSmartTeeInput(CSmartTeeFilter* pTee, CCritSec* pLock, HRESULT* phr)
    : CBaseInputPin(NAME("Smart tee input"), pTee, pLock, phr, u"Input"), m_pTee(pTee)
{
}

// A type new to a connected output is put to that output's peer, so the input cannot change to a
// type that one of the two branches would refuse.
HRESULT CSmartTeeInput::CheckMediaType(const CMediaType* pmt)
{
    if (pmt == nullptr || *pmt->Type() == GUID_NULL)
        return S_FALSE;
    for (CSmartTeeOutput* out : {static_cast<CSmartTeeOutput*>(&m_pTee->Capture()),
                                 static_cast<CSmartTeeOutput*>(&m_pTee->Preview())})
        if (out->IsConnected() && out->CurrentMediaType() != *pmt && out->GetConnected()->QueryAccept(pmt) != S_OK)
            return S_FALSE;
    return S_OK;
}

// Upstream can settle on another allocator after the outputs are connected, for example on a
// reconnect. Each connected output then passes the new one on, or its peer would keep the old one.
STDMETHODIMP CSmartTeeInput::NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly)
{
    HRESULT hr = CBaseInputPin::NotifyAllocator(pAllocator, bReadOnly);
    if (FAILED(hr))
        return hr;
    if (m_pTee->Capture().IsConnected())
        m_pTee->Capture().ShareAllocator(pAllocator);
    if (m_pTee->Preview().IsConnected())
        m_pTee->Preview().ShareAllocator(pAllocator);
    return S_OK;
}

STDMETHODIMP CSmartTeeInput::Receive(IMediaSample* pSample)
{
    // The base class returns something other than S_OK while flushing or after an error. The
    // sample then goes to neither output.
    HRESULT hr = CBaseInputPin::Receive(pSample);
    if (hr != S_OK)
        return hr;
    // The preview comes before the stream control check, so StartAt and StopAt on the capture pin
    // do not affect it. Offer does not wait for the preview's peer.
    if (m_pTee->Preview().IsConnected())
        m_pTee->Preview().Offer(pSample);
    CSmartTeeCapture& capture = m_pTee->Capture();
    if (!capture.IsConnected())
        return S_OK;
    REFERENCE_TIME start = 0, stop = 0;
    if (pSample->GetTime(&start, &stop) != S_OK)
        start = 0;
    // A sample held back by stream control still counts as received, so upstream keeps sending.
    if (!capture.Pass(start))
        return S_OK;
    // Only the capture peer's result reaches upstream; a preview peer that fails does not stop the
    // stream.
    return capture.Deliver(pSample);
}

STDMETHODIMP CSmartTeeInput::EndOfStream()
{
    if (m_pTee->Capture().IsConnected())
        m_pTee->Capture().DeliverEndOfStream();
    // End of stream goes through the preview thread too, so that it cannot overtake a sample still
    // waiting there.
    if (m_pTee->Preview().IsConnected())
        m_pTee->Preview().OfferEndOfStream();
    return S_OK;
}

STDMETHODIMP CSmartTeeInput::BeginFlush()
{
    // The base class starts refusing samples first, so the slot emptied by Drop is not filled
    // again by later ones.
    HRESULT hr = CBaseInputPin::BeginFlush();
    m_pTee->Preview().Drop();
    for (CSmartTeeOutput* out : {static_cast<CSmartTeeOutput*>(&m_pTee->Capture()),
                                 static_cast<CSmartTeeOutput*>(&m_pTee->Preview())})
        if (out->IsConnected())
            out->DeliverBeginFlush();
    return hr;
}

STDMETHODIMP CSmartTeeInput::EndFlush()
{
    // The reverse order of BeginFlush: the peers leave their flush before the input accepts
    // samples again, so no new sample meets a peer that is still flushing.
    for (CSmartTeeOutput* out : {static_cast<CSmartTeeOutput*>(&m_pTee->Capture()),
                                 static_cast<CSmartTeeOutput*>(&m_pTee->Preview())})
        if (out->IsConnected())
            out->DeliverEndFlush();
    return CBaseInputPin::EndFlush();
}

STDMETHODIMP CSmartTeeInput::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate)
{
    CBaseInputPin::NewSegment(tStart, tStop, dRate);
    for (CSmartTeeOutput* out : {static_cast<CSmartTeeOutput*>(&m_pTee->Capture()),
                                 static_cast<CSmartTeeOutput*>(&m_pTee->Preview())})
        if (out->IsConnected())
            out->DeliverNewSegment(tStart, tStop, dRate);
    return S_OK;
}

// The outputs.

CSmartTeeOutput::CSmartTeeOutput(CSmartTeeFilter* pTee, CCritSec* pLock, HRESULT* phr, LPCWSTR name)
    : CBaseOutputPin(NAME("Smart tee output"), pTee, pLock, phr, name), m_pTee(pTee)
{
}

HRESULT CSmartTeeOutput::CheckConnect(IPin* pPin)
{
    if (!m_pTee->Input().IsConnected())
        return VFW_E_NOT_CONNECTED;
    return CBaseOutputPin::CheckConnect(pPin);
}

HRESULT CSmartTeeOutput::CheckMediaType(const CMediaType* pmt)
{
    return pmt != nullptr && m_pTee->Input().IsConnected() && *pmt == m_pTee->Input().CurrentMediaType() ? S_OK
                                                                                                          : S_FALSE;
}

HRESULT CSmartTeeOutput::GetMediaType(int iPosition, CMediaType* pMediaType)
{
    CheckPointer(pMediaType, E_POINTER);
    if (iPosition < 0)
        return E_INVALIDARG;
    if (iPosition > 0 || !m_pTee->Input().IsConnected())
        return VFW_S_NO_MORE_ITEMS;
    *pMediaType = m_pTee->Input().CurrentMediaType();
    return S_OK;
}

HRESULT CSmartTeeOutput::DecideAllocator(IMemInputPin* pPin, IMemAllocator** ppAlloc)
{
    *ppAlloc = nullptr;
    // PeekAllocator adds no reference, so the one handed out through ppAlloc is taken below, once
    // the peer has agreed.
    IMemAllocator* shared = m_pTee->Input().PeekAllocator();
    if (shared == nullptr)
        return VFW_E_NO_ALLOCATOR;
    // TRUE marks the buffers read-only: a peer that wrote into a sample would change what the
    // other output's peer sees.
    HRESULT hr = pPin->NotifyAllocator(shared, TRUE);
    if (FAILED(hr))
        return hr;
    shared->AddRef();
    *ppAlloc = shared;
    return S_OK;
}

HRESULT CSmartTeeOutput::ShareAllocator(IMemAllocator* pAllocator)
{
    SetAllocator(pAllocator);
    if (pAllocator == nullptr || m_pInputPin == nullptr)
        return S_OK;
    return m_pInputPin->NotifyAllocator(pAllocator, TRUE);
}

CSmartTeeCapture::CSmartTeeCapture(CSmartTeeFilter* pTee, CCritSec* pLock, HRESULT* phr)
    : CSmartTeeOutput(pTee, pLock, phr, u"Capture"), CStreamControl(pTee, this)
{
}

HRESULT CSmartTeeCapture::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IAMStreamControl)
        return GetInterface(static_cast<IAMStreamControl*>(this), ppv);
    return CSmartTeeOutput::NonDelegatingQueryInterface(riid, ppv);
}

CSmartTeePreview::CSmartTeePreview(CSmartTeeFilter* pTee, CCritSec* pLock, HRESULT* phr)
    : CSmartTeeOutput(pTee, pLock, phr, u"Preview")
{
}

// Destroying a std::thread that is still joinable ends the process, and Loop uses this object's
// members, so the thread must be joined here at the latest.
CSmartTeePreview::~CSmartTeePreview()
{
    Inactive();
}

HRESULT CSmartTeePreview::Active()
{
    // The flags are reset before the thread starts; a quit left over from the last Inactive would
    // make Loop return at once.
    std::lock_guard<std::mutex> guard(m_queueLock);
    m_quit = false;
    m_endOfStream = false;
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Loop(); });
    return S_OK;
}

HRESULT CSmartTeePreview::Inactive()
{
    {
        // Setting the flag under the lock means Loop cannot miss the wake-up between testing its
        // condition and going to sleep. The lock is let go before the join because Loop needs it
        // to finish.
        std::lock_guard<std::mutex> guard(m_queueLock);
        m_quit = true;
    }
    m_queueChanged.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    // On quit, Loop returns without taking the waiting sample, so its reference is released here.
    Drop();
    return S_OK;
}

void CSmartTeePreview::Offer(IMediaSample* pSample)
{
    std::lock_guard<std::mutex> guard(m_queueLock);
    // The newest sample is the one dropped: with A being delivered and B waiting, an arriving C is
    // counted and ignored, and B goes out next.
    if (m_quit || m_waiting != nullptr) {
        ++m_dropped;
        return;
    }
    // This reference belongs to the slot. Whoever empties the slot, Loop or Drop, releases it.
    pSample->AddRef();
    m_waiting = pSample;
    m_queueChanged.notify_all();
}

void CSmartTeePreview::OfferEndOfStream()
{
    std::lock_guard<std::mutex> guard(m_queueLock);
    m_endOfStream = true;
    m_queueChanged.notify_all();
}

void CSmartTeePreview::Drop()
{
    IMediaSample* waiting = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        waiting = m_waiting;
        m_waiting = nullptr;
    }
    // The release happens outside the lock because it can be the last one, which runs the
    // allocator's code.
    if (waiting)
        waiting->Release();
}

void CSmartTeePreview::Loop()
{
    for (;;) {
        IMediaSample* sample = nullptr;
        bool endOfStream = false;
        {
            std::unique_lock<std::mutex> held(m_queueLock);
            m_queueChanged.wait(held, [this] { return m_quit || m_waiting != nullptr || m_endOfStream; });
            if (m_quit)
                return;
            sample = m_waiting;
            m_waiting = nullptr;
            // End of stream is taken only when no sample waits. With both pending, this round
            // delivers the sample and the next one the end of stream.
            if (sample == nullptr) {
                endOfStream = m_endOfStream;
                m_endOfStream = false;
            }
        }
        // Delivery runs without the lock, so a slow peer does not block Offer on the upstream
        // thread.
        if (sample != nullptr) {
            Deliver(sample);
            sample->Release();
        } else if (endOfStream) {
            DeliverEndOfStream();
        }
    }
}

// The filter.

CSmartTeeFilter::CSmartTeeFilter(LPUNKNOWN pUnk, HRESULT* phr)
    : CBaseFilter(NAME("Smart tee"), pUnk, &m_lock, CLSID_SmartTee), m_input(this, &m_lock, phr),
      m_capture(this, &m_lock, phr), m_preview(this, &m_lock, phr)
{
}

CUnknown* CSmartTeeFilter::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
{
    CUnknown* p = new (std::nothrow) CSmartTeeFilter(pUnk, phr);
    if (p == nullptr && phr != nullptr)
        *phr = E_OUTOFMEMORY;
    return p;
}

// The pins are members of the filter and live as long as it does. The valid indexes 0 to 2 must
// agree with GetPinCount.
CBasePin* CSmartTeeFilter::GetPin(int n)
{
    switch (n) {
    case 0: return &m_input;
    case 1: return &m_capture;
    case 2: return &m_preview;
    default: return nullptr;
    }
}
