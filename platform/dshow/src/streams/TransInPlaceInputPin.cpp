/*
 * Negotiates media type and allocator for the input by passing the questions across the filter to
 * the pin connected downstream. While the output is unconnected, the base class, the filter's own
 * check or an error code answers instead. NotifyAllocator shares upstream's allocator with
 * downstream unless the buffers are read-only and the filter modifies data; in that case the
 * output gets another allocator, and the filter's Receive sees the difference and copies.
 */
#include "plat/streams/TransInPlaceInputPin.h"

#include "plat/streams/MemAllocator.h"
#include "plat/streams/TransInPlaceFilter.h"
#include "plat/streams/TransInPlaceOutputPin.h"

CTransInPlaceInputPin::CTransInPlaceInputPin(const TCHAR* pObjectName, CTransInPlaceFilter* pFilter, HRESULT* phr,
                                             LPCWSTR pName)
    : CTransformInputPin(pObjectName, pFilter, phr, pName), m_pTIPFilter(pFilter)
{
}

STDMETHODIMP CTransInPlaceInputPin::GetAllocator(IMemAllocator** ppAllocator)
{
    CheckPointer(ppAllocator, E_POINTER);
    CAutoLock cObjectLock(m_pLock);
    CTransformOutputPin* pOutput = m_pTIPFilter->m_pOutput;
    if (pOutput != nullptr && pOutput->IsConnected()) {
        // Offer downstream's allocator so samples go through untouched.
        return pOutput->ConnectedIMemInputPin()->GetAllocator(ppAllocator);
    }
    return CTransformInputPin::GetAllocator(ppAllocator);
}

STDMETHODIMP CTransInPlaceInputPin::NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly)
{
    CheckPointer(pAllocator, E_POINTER);
    CAutoLock cObjectLock(m_pLock);
    // Recorded even while the output is unconnected, since the output pin's DecideAllocator asks
    // IsReadOnly when it connects later.
    m_bReadOnly = BYTE(bReadOnly);
    CTransformOutputPin* pOutput = m_pTIPFilter->m_pOutput;
    if (pOutput == nullptr || !pOutput->IsConnected())
        return CBaseInputPin::NotifyAllocator(pAllocator, bReadOnly);

    HRESULT hr = S_OK;
    if (bReadOnly && m_pTIPFilter->m_bModifiesData) {
        // Read-only buffers cannot be changed in place: downstream gets an
        // allocator of its own and every sample is copied.
        IMemAllocator* pOutputAllocator = pOutput->PeekAllocator();
        // An output allocator that differs from upstream's can stay. Otherwise downstream is asked
        // for one, and if that fails or brings back upstream's own allocator, a new one is
        // created; sharing it would mean writing into read-only buffers.
        if (pOutputAllocator == nullptr || pOutputAllocator == pAllocator) {
            pOutputAllocator = nullptr;
            hr = pOutput->ConnectedIMemInputPin()->GetAllocator(&pOutputAllocator);
            if (SUCCEEDED(hr) && pOutputAllocator == pAllocator) {
                pOutputAllocator->Release();
                pOutputAllocator = nullptr;
                hr = E_FAIL;
            }
            if (FAILED(hr))
                hr = CreateMemoryAllocator(&pOutputAllocator);
            if (SUCCEEDED(hr)) {
                pOutput->SetAllocator(pOutputAllocator);
                // Drops the local reference; from here on the pointer is borrowed from the output
                // pin.
                pOutputAllocator->Release();
                pOutputAllocator = pOutput->PeekAllocator();
            }
        }
        if (SUCCEEDED(hr)) {
            ALLOCATOR_PROPERTIES Props{};
            ALLOCATOR_PROPERTIES Actual{};
            hr = pAllocator->GetProperties(&Props);
            if (SUCCEEDED(hr))
                hr = pOutputAllocator->SetProperties(&Props, &Actual);
            // Every copy has to fit: with 1000 bytes a buffer upstream and only 512 granted here,
            // the call fails.
            if (SUCCEEDED(hr) && (Props.cBuffers > Actual.cBuffers || Props.cbBuffer > Actual.cbBuffer ||
                                  Props.cbAlign > Actual.cbAlign))
                hr = E_FAIL;
            // The copies are the filter's own buffers, so downstream is told that they are not
            // read-only.
            if (SUCCEEDED(hr))
                hr = pOutput->ConnectedIMemInputPin()->NotifyAllocator(pOutputAllocator, FALSE);
        }
    } else {
        hr = pOutput->ConnectedIMemInputPin()->NotifyAllocator(pAllocator, bReadOnly);
        if (SUCCEEDED(hr))
            pOutput->SetAllocator(pAllocator);
    }
    if (SUCCEEDED(hr)) {
        // AddRef comes before Release because both pointers may be the same allocator, whose last
        // reference could otherwise go.
        pAllocator->AddRef();
        if (m_pAllocator != nullptr)
            m_pAllocator->Release();
        m_pAllocator = pAllocator;
    }
    return hr;
}

STDMETHODIMP CTransInPlaceInputPin::EnumMediaTypes(IEnumMediaTypes** ppEnum)
{
    CheckPointer(ppEnum, E_POINTER);
    CTransformOutputPin* pOutput = m_pTIPFilter->m_pOutput;
    if (pOutput == nullptr || !pOutput->IsConnected()) {
        *ppEnum = nullptr;
        return VFW_E_NOT_CONNECTED;
    }
    return pOutput->GetConnected()->EnumMediaTypes(ppEnum);
}

// The type must suit the filter and, once the output is connected, the downstream pin too, since
// samples keep one format all the way through. Anything but S_OK from QueryAccept counts as a
// refusal.
HRESULT CTransInPlaceInputPin::CheckMediaType(const CMediaType* pmt)
{
    HRESULT hr = m_pTIPFilter->CheckInputType(pmt);
    if (hr != S_OK)
        return hr;
    CTransformOutputPin* pOutput = m_pTIPFilter->m_pOutput;
    if (pOutput != nullptr && pOutput->IsConnected())
        return pOutput->GetConnected()->QueryAccept(pmt) == S_OK ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

STDMETHODIMP CTransInPlaceInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* pProps)
{
    CTransformOutputPin* pOutput = m_pTIPFilter->m_pOutput;
    if (pOutput != nullptr && pOutput->IsConnected())
        return pOutput->ConnectedIMemInputPin()->GetAllocatorRequirements(pProps);
    return E_NOTIMPL;
}
