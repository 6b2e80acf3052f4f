/*
 * Implements the receiving end of a connection. GetAllocator and NotifyAllocator settle which
 * allocator the pin holds. Receive then checks the streaming state, gathers each sample's
 * properties into m_SampleProps and tests any change of type. Flushing and run-time errors are
 * flags that CheckStreaming turns into return codes, and EndFlush or Inactive clears them.
 * BreakConnect gives the allocator up.
 */
#include "plat/streams/BaseInputPin.h"

#include <cstring>

#include "plat/streams/MemAllocator.h"

CBaseInputPin::CBaseInputPin(const TCHAR* pObjectName, CBaseFilter* pFilter, CCritSec* pLock, HRESULT* phr,
                             LPCWSTR pName)
    : CBasePin(pObjectName, pFilter, pLock, phr, pName, PINDIR_INPUT), m_pAllocator(nullptr), m_bReadOnly(FALSE),
      m_bFlushing(FALSE)
{
    std::memset(&m_SampleProps, 0, sizeof(m_SampleProps));
}

CBaseInputPin::~CBaseInputPin()
{
    if (m_pAllocator != nullptr) {
        m_pAllocator->Release();
        m_pAllocator = nullptr;
    }
}

HRESULT CBaseInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IMemInputPin)
        return GetInterface(static_cast<IMemInputPin*>(this), ppv);
    return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBaseInputPin::GetAllocator(IMemAllocator** ppAllocator)
{
    CheckPointer(ppAllocator, E_POINTER);
    CAutoLock cObjectLock(m_pLock);
    // Created on the first request and kept, so later calls return the same allocator. The pin
    // keeps one reference and the caller gets another.
    if (m_pAllocator == nullptr) {
        HRESULT hr = CreateMemoryAllocator(&m_pAllocator);
        if (FAILED(hr))
            return hr;
    }
    *ppAllocator = m_pAllocator;
    m_pAllocator->AddRef();
    return NOERROR;
}

STDMETHODIMP CBaseInputPin::NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly)
{
    CheckPointer(pAllocator, E_POINTER);
    CAutoLock cObjectLock(m_pLock);
    IMemAllocator* pOldAllocator = m_pAllocator;
    // The order matters when the upstream pin hands back the allocator it got from GetAllocator:
    // releasing first could destroy it.
    pAllocator->AddRef();
    m_pAllocator = pAllocator;
    if (pOldAllocator != nullptr)
        pOldAllocator->Release();
    m_bReadOnly = BYTE(bReadOnly);
    return NOERROR;
}

HRESULT CBaseInputPin::BreakConnect()
{
    if (m_pAllocator != nullptr) {
        // If Decommit fails, the allocator is kept and the disconnect is refused. Otherwise the
        // pointer becomes null and the next connection starts without an allocator.
        HRESULT hr = m_pAllocator->Decommit();
        if (FAILED(hr))
            return hr;
        m_pAllocator->Release();
        m_pAllocator = nullptr;
    }
    return S_OK;
}

STDMETHODIMP CBaseInputPin::Receive(IMediaSample* pSample)
{
    CheckPointer(pSample, E_POINTER);
    HRESULT hr = CheckStreaming();
    // Compared with S_OK, not tested with FAILED: S_FALSE, a success code, means the pin is
    // flushing and the sample must be dropped.
    if (S_OK != hr)
        return hr;
    IMediaSample2* pSample2 = nullptr;
    if (SUCCEEDED(pSample->QueryInterface(IID_IMediaSample2, reinterpret_cast<void**>(&pSample2)))) {
        // One call fills the whole structure; the else branch builds the same data from single
        // IMediaSample calls.
        hr = pSample2->GetProperties(sizeof(m_SampleProps), reinterpret_cast<BYTE*>(&m_SampleProps));
        pSample2->Release();
        if (FAILED(hr))
            return hr;
    } else {
        std::memset(&m_SampleProps, 0, sizeof(m_SampleProps));
        m_SampleProps.cbData = sizeof(m_SampleProps);
        m_SampleProps.dwSampleFlags = 0;
        // These queries answer "no" with S_FALSE, which SUCCEEDED would take for a yes.
        if (S_OK == pSample->IsDiscontinuity())
            m_SampleProps.dwSampleFlags |= AM_SAMPLE_DATADISCONTINUITY;
        if (S_OK == pSample->IsPreroll())
            m_SampleProps.dwSampleFlags |= AM_SAMPLE_PREROLL;
        if (S_OK == pSample->IsSyncPoint())
            m_SampleProps.dwSampleFlags |= AM_SAMPLE_SPLICEPOINT;
        if (SUCCEEDED(pSample->GetTime(&m_SampleProps.tStart, &m_SampleProps.tStop)))
            m_SampleProps.dwSampleFlags |= AM_SAMPLE_TIMEVALID | AM_SAMPLE_STOPVALID;
        if (S_OK == pSample->GetMediaType(&m_SampleProps.pMediaType))
            m_SampleProps.dwSampleFlags |= AM_SAMPLE_TYPECHANGED;
        pSample->GetPointer(&m_SampleProps.pbBuffer);
        m_SampleProps.lActual = pSample->GetActualDataLength();
        m_SampleProps.cbBuffer = pSample->GetSize();
    }
    // A type change is checked like a connection type.
    if (m_SampleProps.dwSampleFlags & AM_SAMPLE_TYPECHANGED) {
        const AM_MEDIA_TYPE* pmt = m_SampleProps.pMediaType;
        if (pmt == nullptr || FAILED(PlatValidateMediaType(pmt, FALSE)) ||
            CheckMediaType(static_cast<const CMediaType*>(pmt)) != S_OK) {
            // The flag makes later calls fail with VFW_E_RUNTIME_ERROR until a flush ends or the
            // pin goes inactive. Downstream gets an end of stream, and the graph is told to abort.
            m_bRunTimeError = true;
            EndOfStream();
            m_pFilter->NotifyEvent(EC_ERRORABORT, VFW_E_TYPE_NOT_ACCEPTED, 0);
            return VFW_E_INVALIDMEDIATYPE;
        }
    }
    return NOERROR;
}

STDMETHODIMP CBaseInputPin::ReceiveMultiple(IMediaSample** pSamples, LONG nSamples, LONG* nSamplesProcessed)
{
    CheckPointer(pSamples, E_POINTER);
    HRESULT hr = S_OK;
    LONG processed = 0;
    while (nSamples-- > 0) {
        // Stops at the first result other than S_OK. If the second of 3 samples returns S_FALSE,
        // the count is 1 and the caller gets S_FALSE. A count of zero or less returns S_OK with
        // nothing processed.
        hr = Receive(pSamples[processed]);
        if (hr != S_OK)
            break;
        processed++;
    }
    if (nSamplesProcessed != nullptr)
        *nSamplesProcessed = processed;
    return hr;
}

STDMETHODIMP CBaseInputPin::ReceiveCanBlock()
{
    // Blocks when any connected output pin of the filter leads to a pin
    // that can block.
    int cPins = m_pFilter->GetPinCount();
    int cOutputPins = 0;
    for (int c = 0; c < cPins; c++) {
        CBasePin* pPin = m_pFilter->GetPin(c);
        if (pPin == nullptr)
            break;
        PIN_DIRECTION pd;
        if (FAILED(pPin->QueryDirection(&pd)) || pd != PINDIR_OUTPUT)
            continue;
        cOutputPins++;
        IPin* pConnected = nullptr;
        // An output without a connection has no one to wait for and cannot cause blocking.
        if (SUCCEEDED(pPin->ConnectedTo(&pConnected))) {
            IMemInputPin* pInputPin = nullptr;
            HRESULT hr = pConnected->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&pInputPin));
            pConnected->Release();
            if (SUCCEEDED(hr)) {
                hr = pInputPin->ReceiveCanBlock();
                pInputPin->Release();
                // Anything but a clear S_FALSE, including an error, is taken as "may block".
                if (hr != S_FALSE)
                    return S_OK;
            } else {
                // Without IMemInputPin the connected pin cannot be asked, so blocking is assumed.
                return S_OK;
            }
        }
    }
    // With no output pins the samples end in this filter, which may hold them, so the answer is
    // yes. If there are outputs and none can block, it is no.
    return cOutputPins == 0 ? S_OK : S_FALSE;
}

STDMETHODIMP CBaseInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) { return E_NOTIMPL; }

STDMETHODIMP CBaseInputPin::BeginFlush()
{
    CAutoLock lck(m_pLock);
    // From here on Receive answers S_FALSE. Only the flag changes; this method passes nothing
    // downstream.
    m_bFlushing = TRUE;
    return S_OK;
}

STDMETHODIMP CBaseInputPin::EndFlush()
{
    CAutoLock lck(m_pLock);
    m_bFlushing = FALSE;
    // A flush also ends the error state that a rejected type change leaves behind.
    m_bRunTimeError = false;
    return S_OK;
}

// Called by CBaseFilter::Stop for connected pins. The error flag is cleared even if there is no
// allocator, and the Decommit makes any thread waiting for a buffer give up.
HRESULT CBaseInputPin::Inactive()
{
    m_bRunTimeError = false;
    if (m_pAllocator == nullptr)
        return VFW_E_NO_ALLOCATOR;
    m_bFlushing = FALSE;
    return m_pAllocator->Decommit();
}

// The order sets the priority: a stopped pin reports VFW_E_WRONG_STATE even while flushing, and
// flushing hides an earlier run-time error.
HRESULT CBaseInputPin::CheckStreaming()
{
    if (IsStopped())
        return VFW_E_WRONG_STATE;
    if (m_bFlushing)
        return S_FALSE;
    if (m_bRunTimeError)
        return VFW_E_RUNTIME_ERROR;
    return S_OK;
}
