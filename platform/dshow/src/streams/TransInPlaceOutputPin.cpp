/*
 * Negotiates for the downstream connection by looking back at the input: types are listed and
 * checked against the pin connected upstream, so the input has to be connected before a type is
 * accepted here. DecideAllocator offers the input's allocator downstream and otherwise falls back
 * to the base class negotiation, after which the filter's Receive copies samples if the allocators
 * differ.
 */
#include "plat/streams/TransInPlaceOutputPin.h"

#include "plat/streams/TransInPlaceFilter.h"
#include "plat/streams/TransInPlaceInputPin.h"

CTransInPlaceOutputPin::CTransInPlaceOutputPin(const TCHAR* pObjectName, CTransInPlaceFilter* pFilter, HRESULT* phr,
                                               LPCWSTR pName)
    : CTransformOutputPin(pObjectName, pFilter, phr, pName), m_pTIPFilter(pFilter)
{
}

STDMETHODIMP CTransInPlaceOutputPin::EnumMediaTypes(IEnumMediaTypes** ppEnum)
{
    CheckPointer(ppEnum, E_POINTER);
    CTransformInputPin* pInput = m_pTIPFilter->m_pInput;
    if (pInput == nullptr || !pInput->IsConnected()) {
        *ppEnum = nullptr;
        return VFW_E_NOT_CONNECTED;
    }
    return pInput->GetConnected()->EnumMediaTypes(ppEnum);
}

HRESULT CTransInPlaceOutputPin::CheckMediaType(const CMediaType* pmt)
{
    CTransformInputPin* pInput = m_pTIPFilter->m_pInput;
    if (pInput == nullptr || !pInput->IsConnected())
        return E_UNEXPECTED;
    HRESULT hr = m_pTIPFilter->CheckInputType(pmt);
    if (hr != S_OK)
        return hr;
    // The type must also be one upstream can deliver.
    if (pInput->CurrentMediaType() == *pmt)
        return S_OK;
    // A type other than the current one needs upstream's consent, because CompleteConnect will
    // reconnect the input with it.
    return pInput->GetConnected()->QueryAccept(pmt) == S_OK ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CTransInPlaceOutputPin::DecideAllocator(IMemInputPin* pPin, IMemAllocator** ppAlloc)
{
    // With the input connected, hand its allocator downstream when the
    // buffers may be changed in place: samples then go through uncopied.
    CTransformInputPin* pInput = m_pTIPFilter->m_pInput;
    IMemAllocator* pInputAllocator = pInput != nullptr ? pInput->PeekAllocator() : nullptr;
    if (pInput != nullptr && pInput->IsConnected() && pInputAllocator != nullptr &&
        !(pInput->IsReadOnly() && m_pTIPFilter->m_bModifiesData)) {
        // The read-only state goes along with the allocator. A refusal is not an error here; it
        // leads to the fallback below.
        if (SUCCEEDED(pPin->NotifyAllocator(pInputAllocator, pInput->IsReadOnly()))) {
            // The caller gets a reference of its own, as pInputAllocator is only borrowed from the
            // input pin.
            pInputAllocator->AddRef();
            *ppAlloc = pInputAllocator;
            return S_OK;
        }
    }
    return CTransformOutputPin::DecideAllocator(pPin, ppAlloc);
}
