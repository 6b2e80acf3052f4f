/*
 * Transforms samples in the buffer they arrived in, and copies them first when the two pins use
 * different allocators. Receive makes that choice per sample, calls Transform and delivers the
 * result. CompleteConnect brings the media types of the pins together by reconnecting the opposite
 * pin, and DecideBufferSize sizes the output buffers to hold what the input side may send. Which
 * allocators are used is settled by the two pins, which reach each other through this filter.
 */
#include "plat/streams/TransInPlaceFilter.h"

#include <cstring>

#include "plat/streams/TransInPlaceInputPin.h"
#include "plat/streams/TransInPlaceOutputPin.h"

CTransInPlaceFilter::CTransInPlaceFilter(const TCHAR* pName, LPUNKNOWN pUnk, REFCLSID clsid, HRESULT*,
                                         bool bModifiesData)
    : CTransformFilter(pName, pUnk, clsid), m_bModifiesData(bModifiesData)
{
}

CBasePin* CTransInPlaceFilter::GetPin(int n)
{
    HRESULT hr = S_OK;
    // Each pin is tested and created separately, so if one allocation fails the other pin is kept
    // and the next call tries again.
    if (m_pInput == nullptr) {
        m_pInput = new (std::nothrow) CTransInPlaceInputPin(NAME("TransInPlace input pin"), this, &hr, u"Input");
        if (m_pInput == nullptr)
            return nullptr;
    }
    if (m_pOutput == nullptr) {
        m_pOutput = new (std::nothrow) CTransInPlaceOutputPin(NAME("TransInPlace output pin"), this, &hr, u"Output");
        if (m_pOutput == nullptr)
            return nullptr;
    }
    if (n == 0)
        return m_pInput;
    if (n == 1)
        return m_pOutput;
    return nullptr;
}

HRESULT CTransInPlaceFilter::CompleteConnect(PIN_DIRECTION dir, IPin*)
{
    if (dir == PINDIR_OUTPUT) {
        // Upstream may now have to offer what downstream took.
        if (m_pInput != nullptr && m_pInput->IsConnected() && !TypesMatch())
            return ReconnectPin(m_pInput, &m_pOutput->CurrentMediaType());
        return NOERROR;
    }
    if (m_pOutput != nullptr && m_pOutput->IsConnected() && !TypesMatch())
        return ReconnectPin(m_pOutput, &m_pInput->CurrentMediaType());
    return NOERROR;
}

BOOL CTransInPlaceFilter::TypesMatch()
{
    return m_pInput->CurrentMediaType() == m_pOutput->CurrentMediaType();
}

// Compares pointers, not properties: two allocators with equal settings still mean a copy.
BOOL CTransInPlaceFilter::UsingDifferentAllocators() const
{
    return m_pInput->PeekAllocator() != m_pOutput->PeekAllocator();
}

HRESULT CTransInPlaceFilter::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProperties)
{
    ALLOCATOR_PROPERTIES Request{};
    ALLOCATOR_PROPERTIES Actual{};
    if (m_pInput->IsConnected() && m_pInput->PeekAllocator() != nullptr) {
        HRESULT hr = m_pInput->PeekAllocator()->GetProperties(&Request);
        if (FAILED(hr))
            return hr;
    } else {
        Request.cBuffers = 1;
        Request.cbBuffer = 1;
    }
    // Takes the larger value of both sides field by field: 3 buffers of 4096 bytes upstream and a
    // request for 5 of 1000 give 5 of 4096.
    if (pProperties->cBuffers > Request.cBuffers)
        Request.cBuffers = pProperties->cBuffers;
    if (pProperties->cbBuffer > Request.cbBuffer)
        Request.cbBuffer = pProperties->cbBuffer;
    if (pProperties->cbAlign > Request.cbAlign)
        Request.cbAlign = pProperties->cbAlign;
    if (Request.cBuffers < 1)
        Request.cBuffers = 1;
    if (Request.cbBuffer < 1)
        Request.cbBuffer = 1;
    HRESULT hr = pAlloc->SetProperties(&Request, &Actual);
    if (FAILED(hr))
        return hr;
    // SetProperties can succeed and still grant less, and smaller buffers would make Copy cut
    // samples short.
    if (Request.cBuffers > Actual.cBuffers || Request.cbBuffer > Actual.cbBuffer)
        return E_FAIL;
    return NOERROR;
}

// The returned sample carries a reference that the caller must release; null means that no buffer
// could be had.
IMediaSample* CTransInPlaceFilter::Copy(IMediaSample* pSource)
{
    IMediaSample* pDest = nullptr;
    AM_SAMPLE2_PROPERTIES* const pProps = &m_pInput->m_SampleProps;
    REFERENCE_TIME tStart = 0;
    REFERENCE_TIME tStop = 0;
    const BOOL bTime = S_OK == pSource->GetTime(&tStart, &tStop);
    IMemAllocator* pAllocator = m_pOutput->PeekAllocator();
    if (pAllocator == nullptr)
        return nullptr;
    HRESULT hr = pAllocator->GetBuffer(&pDest, bTime ? &tStart : nullptr, bTime ? &tStop : nullptr,
                                       m_bSampleSkipped ? AM_GBF_PREVFRAMESKIPPED : 0);
    if (FAILED(hr) || pDest == nullptr)
        return nullptr;
    if (bTime)
        pDest->SetTime(&tStart, &tStop);
    pDest->SetSyncPoint(pSource->IsSyncPoint() == S_OK);
    pDest->SetDiscontinuity(pSource->IsDiscontinuity() == S_OK || m_bSampleSkipped);
    pDest->SetPreroll(pSource->IsPreroll() == S_OK);
    // A format change travels with the sample, so without this downstream would read the copied
    // data in the old format.
    if (pProps->dwSampleFlags & AM_SAMPLE_TYPECHANGED)
        pDest->SetMediaType(pProps->pMediaType);
    LONGLONG MediaStart = 0;
    LONGLONG MediaEnd = 0;
    if (pSource->GetMediaTime(&MediaStart, &MediaEnd) == NOERROR)
        pDest->SetMediaTime(&MediaStart, &MediaEnd);
    // Never more than the buffer holds.
    LONG lDataLength = pSource->GetActualDataLength();
    // With 5000 bytes of data and room for 4096, 4096 are copied; a negative length counts as 0.
    if (lDataLength > pDest->GetSize())
        lDataLength = pDest->GetSize();
    if (lDataLength < 0)
        lDataLength = 0;
    BYTE* pSourceBuffer = nullptr;
    BYTE* pDestBuffer = nullptr;
    pSource->GetPointer(&pSourceBuffer);
    pDest->GetPointer(&pDestBuffer);
    if (lDataLength > 0 && pSourceBuffer != nullptr && pDestBuffer != nullptr)
        std::memcpy(pDestBuffer, pSourceBuffer, size_t(lDataLength));
    pDest->SetActualDataLength(lDataLength);
    return pDest;
}

HRESULT CTransInPlaceFilter::Receive(IMediaSample* pSample)
{
    AM_SAMPLE2_PROPERTIES* const pProps = &m_pInput->m_SampleProps;
    if (pProps->dwStreamId != AM_STREAM_MEDIA)
        return m_pOutput->Deliver(pSample);
    const BOOL bCopy = UsingDifferentAllocators();
    if (bCopy) {
        pSample = Copy(pSample);
        if (pSample == nullptr)
            return E_UNEXPECTED;
    }
    HRESULT hr = Transform(pSample);
    if (SUCCEEDED(hr)) {
        if (hr == NOERROR) {
            hr = m_pOutput->Deliver(pSample);
        } else {
            // A success code other than S_OK drops the sample. It becomes NOERROR so that upstream
            // does not take the drop for a refusal.
            hr = NOERROR;
            m_bSampleSkipped = TRUE;
            if (!m_bQualityChanged) {
                NotifyEvent(EC_QUALITY_CHANGE, 0, 0);
                m_bQualityChanged = TRUE;
            }
        }
    }
    // Only the copy is released here; an uncopied sample still belongs to the caller.
    if (bCopy)
        pSample->Release();
    return hr;
}
