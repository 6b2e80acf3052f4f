/*
 * Implements the delivering pin of a transform filter. Its formats depend on the input pin, so the
 * connection check, type check and type list first ask whether the input is connected, and the
 * filter then decides. Seeking requests are served by a helper object created on first demand.
 * Quality messages go to the filter and, if it declines, to the pin upstream.
 */
#include "plat/streams/TransformOutputPin.h"

#include "../WideText.h"
#include "plat/streams/PosPassThru.h"
#include "plat/streams/TransformFilter.h"
#include "plat/streams/TransformInputPin.h"

CTransformOutputPin::CTransformOutputPin(const TCHAR* pObjectName, CTransformFilter* pTransformFilter,
                                         HRESULT* phr, LPCWSTR pName)
    : CBaseOutputPin(pObjectName, pTransformFilter, &pTransformFilter->m_csFilter, phr, pName),
      m_pTransformFilter(pTransformFilter), m_pPosition(nullptr)
{
}

CTransformOutputPin::~CTransformOutputPin()
{
    // Null when nobody asked for a seeking interface; otherwise this drops the reference kept
    // since the first request.
    if (m_pPosition != nullptr)
        m_pPosition->Release();
}

HRESULT CTransformOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    CheckPointer(ppv, E_POINTER);
    if (riid == IID_IMediaPosition || riid == IID_IMediaSeeking) {
        if (m_pPosition == nullptr) {
            // Created once and kept, so later queries reach the same helper. GetOwner() is passed
            // as its outer unknown, which makes its interfaces part of this pin's COM identity.
            HRESULT hr = CreatePosPassThru(GetOwner(), FALSE, m_pTransformFilter->GetPin(0), &m_pPosition);
            if (FAILED(hr))
                return hr;
        }
        return m_pPosition->QueryInterface(riid, ppv);
    }
    return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CTransformOutputPin::QueryId(LPWSTR* Id) { return platdshow::WideToTaskMem(u"Out", Id); }

HRESULT CTransformOutputPin::CheckConnect(IPin* pPin)
{
    // The output connects only after the input.
    CTransformInputPin* pInput = m_pTransformFilter->m_pInput;
    if (pInput == nullptr || !pInput->IsConnected())
        return E_UNEXPECTED;
    HRESULT hr = m_pTransformFilter->CheckConnect(PINDIR_OUTPUT, pPin);
    if (FAILED(hr))
        return hr;
    return CBaseOutputPin::CheckConnect(pPin);
}

HRESULT CTransformOutputPin::BreakConnect()
{
    m_pTransformFilter->BreakConnect(PINDIR_OUTPUT);
    return CBaseOutputPin::BreakConnect();
}

HRESULT CTransformOutputPin::CompleteConnect(IPin* pReceivePin)
{
    HRESULT hr = m_pTransformFilter->CompleteConnect(PINDIR_OUTPUT, pReceivePin);
    if (FAILED(hr))
        return hr;
    return CBaseOutputPin::CompleteConnect(pReceivePin);
}

HRESULT CTransformOutputPin::DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pProp)
{
    return m_pTransformFilter->DecideBufferSize(pAllocator, pProp);
}

HRESULT CTransformOutputPin::CheckMediaType(const CMediaType* pmtOut)
{
    CTransformInputPin* pInput = m_pTransformFilter->m_pInput;
    if (pInput == nullptr || !pInput->IsConnected())
        return E_INVALIDARG;
    // The argument order is input type, then output type, as in the input pin's own check.
    return m_pTransformFilter->CheckTransform(&pInput->CurrentMediaType(), pmtOut);
}

HRESULT CTransformOutputPin::SetMediaType(const CMediaType* pmtOut)
{
    HRESULT hr = CBasePin::SetMediaType(pmtOut);
    if (FAILED(hr))
        return hr;
    return m_pTransformFilter->SetMediaType(PINDIR_OUTPUT, pmtOut);
}

HRESULT CTransformOutputPin::GetMediaType(int iPosition, CMediaType* pMediaType)
{
    // Without an input type there is nothing to derive outputs from; the success code makes that
    // an empty list, not an error.
    CTransformInputPin* pInput = m_pTransformFilter->m_pInput;
    if (pInput != nullptr && pInput->IsConnected())
        return m_pTransformFilter->GetMediaType(iPosition, pMediaType);
    return VFW_S_NO_MORE_ITEMS;
}

STDMETHODIMP CTransformOutputPin::Notify(IBaseFilter*, Quality q)
{
    HRESULT hr = m_pTransformFilter->AlterQuality(q);
    // S_FALSE alone sends the message on; S_OK and failures both end it here.
    if (hr != S_FALSE)
        return hr;
    // Not handled here: pass it upstream.
    IQualityControl* pQC = nullptr;
    // GetConnected lends the pin without adding a reference, so just pQC is released below.
    IPin* pUpstream = m_pTransformFilter->m_pInput->GetConnected();
    if (pUpstream == nullptr)
        return VFW_E_NOT_FOUND;
    if (FAILED(pUpstream->QueryInterface(IID_IQualityControl, reinterpret_cast<void**>(&pQC))))
        return VFW_E_NOT_FOUND;
    hr = pQC->Notify(m_pTransformFilter, q);
    pQC->Release();
    return hr;
}
