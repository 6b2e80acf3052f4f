/*
 * Connects an output pin to the memory transport of the pin it feeds, then sends samples and
 * stream events there. During connection CheckConnect obtains the peer's IMemInputPin, and
 * CompleteConnect agrees an allocator with it. Active commits that allocator, GetDeliveryBuffer
 * draws samples from it, Deliver hands them over, and Inactive decommits it. Samples go through
 * m_pInputPin, while end of stream, flushes and new segments go through m_Connected. BreakConnect
 * drops both the allocator and the transport interface.
 */
#include "plat/streams/BaseOutputPin.h"

#include "plat/streams/MemAllocator.h"

CBaseOutputPin::CBaseOutputPin(const TCHAR* pObjectName, CBaseFilter* pFilter, CCritSec* pLock, HRESULT* phr,
                               LPCWSTR pName)
    : CBasePin(pObjectName, pFilter, pLock, phr, pName, PINDIR_OUTPUT), m_pAllocator(nullptr), m_pInputPin(nullptr)
{
}

CBaseOutputPin::~CBaseOutputPin()
{
    if (m_pAllocator != nullptr)
        m_pAllocator->Release();
    if (m_pInputPin != nullptr)
        m_pInputPin->Release();
}

HRESULT CBaseOutputPin::CompleteConnect(IPin*)
{
    // An allocator set meanwhile (through the input side) is agreed anew.
    if (m_pAllocator != nullptr) {
        // DecideAllocator clears its output pointer without releasing it, so a reference still
        // held here would leak.
        m_pAllocator->Release();
        m_pAllocator = nullptr;
    }
    return DecideAllocator(m_pInputPin, &m_pAllocator);
}

void CBaseOutputPin::SetAllocator(IMemAllocator* pAllocator)
{
    // The new allocator is referenced before the old one is released, so setting the same one
    // again cannot destroy it.
    if (pAllocator != nullptr)
        pAllocator->AddRef();
    if (m_pAllocator != nullptr)
        m_pAllocator->Release();
    m_pAllocator = pAllocator;
}

HRESULT CBaseOutputPin::DecideAllocator(IMemInputPin* pPin, IMemAllocator** ppAlloc)
{
    *ppAlloc = nullptr;
    ALLOCATOR_PROPERTIES prop{};
    // The result is ignored: a peer that states no requirements leaves prop zeroed, and just the
    // alignment is raised from 0 to 1.
    pPin->GetAllocatorRequirements(&prop);
    if (prop.cbAlign == 0)
        prop.cbAlign = 1;

    // The peer's own allocator is tried first; failure at any of the three steps drops it and
    // falls back to one from InitAllocator. On success the reference in ppAlloc passes to the
    // caller.
    HRESULT hr = pPin->GetAllocator(ppAlloc);
    if (SUCCEEDED(hr)) {
        hr = DecideBufferSize(*ppAlloc, &prop);
        if (SUCCEEDED(hr)) {
            hr = pPin->NotifyAllocator(*ppAlloc, FALSE);
            if (SUCCEEDED(hr))
                return NOERROR;
        }
    }
    if (*ppAlloc != nullptr) {
        (*ppAlloc)->Release();
        *ppAlloc = nullptr;
    }

    hr = InitAllocator(ppAlloc);
    if (SUCCEEDED(hr)) {
        hr = DecideBufferSize(*ppAlloc, &prop);
        if (SUCCEEDED(hr)) {
            hr = pPin->NotifyAllocator(*ppAlloc, FALSE);
            if (SUCCEEDED(hr))
                return NOERROR;
        }
    }
    if (*ppAlloc != nullptr) {
        (*ppAlloc)->Release();
        *ppAlloc = nullptr;
    }
    return hr;
}

HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample** ppSample, REFERENCE_TIME* pStartTime,
                                          REFERENCE_TIME* pEndTime, DWORD dwFlags)
{
    if (m_pAllocator == nullptr)
        return E_NOINTERFACE;
    return m_pAllocator->GetBuffer(ppSample, pStartTime, pEndTime, dwFlags);
}

HRESULT CBaseOutputPin::Deliver(IMediaSample* pSample)
{
    if (m_pInputPin == nullptr)
        return VFW_E_NOT_CONNECTED;
    return m_pInputPin->Receive(pSample);
}

HRESULT CBaseOutputPin::InitAllocator(IMemAllocator** ppAlloc) { return CreateMemoryAllocator(ppAlloc); }

HRESULT CBaseOutputPin::CheckConnect(IPin* pPin)
{
    HRESULT hr = CBasePin::CheckConnect(pPin);
    if (FAILED(hr))
        return hr;
    // This reference is kept until BreakConnect, which the connecting code in CBasePin also runs
    // when a later step fails.
    hr = pPin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&m_pInputPin));
    if (FAILED(hr))
        return VFW_E_NO_TRANSPORT;
    return NOERROR;
}

HRESULT CBaseOutputPin::BreakConnect()
{
    if (m_pAllocator != nullptr) {
        // Decommit comes before the release; if it fails, both pointers are kept and the error
        // goes back.
        HRESULT hr = m_pAllocator->Decommit();
        if (FAILED(hr))
            return hr;
        m_pAllocator->Release();
        m_pAllocator = nullptr;
    }
    if (m_pInputPin != nullptr) {
        m_pInputPin->Release();
        m_pInputPin = nullptr;
    }
    return NOERROR;
}

HRESULT CBaseOutputPin::Active()
{
    if (m_pAllocator == nullptr)
        return VFW_E_NO_ALLOCATOR;
    return m_pAllocator->Commit();
}

HRESULT CBaseOutputPin::Inactive()
{
    m_bRunTimeError = false;
    if (m_pAllocator == nullptr)
        return VFW_E_NO_ALLOCATOR;
    return m_pAllocator->Decommit();
}

// These three calls travel from output to input, so an output pin refuses them and offers the
// Deliver forms instead.
STDMETHODIMP CBaseOutputPin::EndOfStream() { return E_UNEXPECTED; }

STDMETHODIMP CBaseOutputPin::BeginFlush() { return E_UNEXPECTED; }

STDMETHODIMP CBaseOutputPin::EndFlush() { return E_UNEXPECTED; }

HRESULT CBaseOutputPin::DeliverEndOfStream()
{
    if (m_Connected == nullptr)
        return VFW_E_NOT_CONNECTED;
    return m_Connected->EndOfStream();
}

HRESULT CBaseOutputPin::DeliverBeginFlush()
{
    if (m_Connected == nullptr)
        return VFW_E_NOT_CONNECTED;
    return m_Connected->BeginFlush();
}

HRESULT CBaseOutputPin::DeliverEndFlush()
{
    if (m_Connected == nullptr)
        return VFW_E_NOT_CONNECTED;
    return m_Connected->EndFlush();
}

HRESULT CBaseOutputPin::DeliverNewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate)
{
    if (m_Connected == nullptr)
        return VFW_E_NOT_CONNECTED;
    return m_Connected->NewSegment(tStart, tStop, dRate);
}
