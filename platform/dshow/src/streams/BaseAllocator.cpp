/*
 * Manages a pool of media samples: SetProperties records the sizes, Commit opens the pool,
 * GetBuffer takes a sample from the free list and ReleaseBuffer puts it back. Decommit closes the
 * pool to new requests while samples may still be out. m_cs guards the free list and the state
 * flags, and m_freeChanged wakes threads that wait for a sample. Alloc and Free are the hooks that
 * deal with the memory itself.
 */
#include "plat/streams/BaseAllocator.h"

void CBaseAllocator::CSampleList::Remove(CMediaSample* pSample)
{
    // Walks the links rather than the samples, so the head needs no special case: in A, B, C,
    // removing B writes C into A's m_pNext. A sample that is not listed changes nothing.
    CMediaSample** ppSearch = &m_List;
    while (*ppSearch != nullptr) {
        if (*ppSearch == pSample) {
            *ppSearch = pSample->m_pNext;
            m_nOnList--;
            return;
        }
        ppSearch = &(*ppSearch)->m_pNext;
    }
}

CBaseAllocator::CBaseAllocator(const TCHAR* pName, LPUNKNOWN pUnk, HRESULT*, BOOL, BOOL)
    : CUnknown(pName, pUnk), m_lWaiting(0), m_lCount(0), m_lAllocated(0), m_lSize(0), m_lAlignment(0),
      m_lPrefix(0), m_bChanged(FALSE), m_bCommitted(FALSE), m_bDecommitInProgress(FALSE)
{
}

CBaseAllocator::~CBaseAllocator() = default;

HRESULT CBaseAllocator::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IMemAllocator)
        return GetInterface(static_cast<IMemAllocator*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBaseAllocator::SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual)
{
    CheckPointer(pRequest, E_POINTER);
    CheckPointer(pActual, E_POINTER);
    // pRequest and pActual must be different objects, since *pActual is cleared before the request
    // is read. After an early return the caller sees zeros.
    std::lock_guard<std::mutex> lock(m_cs);
    *pActual = ALLOCATOR_PROPERTIES{};
    if (m_bCommitted)
        return VFW_E_ALREADY_COMMITTED;
    // With 4 samples allocated and 3 on the free list, one is still in use and the sizes may not
    // change.
    if (m_lAllocated != m_lFree.GetCount())
        return VFW_E_BUFFERS_OUTSTANDING;
    if (pRequest->cBuffers < 0 || pRequest->cbBuffer < 0 || pRequest->cbPrefix < 0)
        return E_INVALIDARG;
    pActual->cbBuffer = m_lSize = pRequest->cbBuffer;
    pActual->cBuffers = m_lCount = pRequest->cBuffers;
    pActual->cbAlign = m_lAlignment = pRequest->cbAlign;
    pActual->cbPrefix = m_lPrefix = pRequest->cbPrefix;
    // Makes the base Alloc answer S_OK instead of S_FALSE.
    m_bChanged = TRUE;
    return NOERROR;
}

STDMETHODIMP CBaseAllocator::GetProperties(ALLOCATOR_PROPERTIES* pActual)
{
    CheckPointer(pActual, E_POINTER);
    std::lock_guard<std::mutex> lock(m_cs);
    pActual->cbBuffer = m_lSize;
    pActual->cBuffers = m_lCount;
    pActual->cbAlign = m_lAlignment;
    pActual->cbPrefix = m_lPrefix;
    return NOERROR;
}

STDMETHODIMP CBaseAllocator::Commit()
{
    std::lock_guard<std::mutex> lock(m_cs);
    if (m_bCommitted)
        return NOERROR;
    m_bCommitted = TRUE;
    if (m_bDecommitInProgress) {
        // Samples still out: keep the pool as it is.
        m_bDecommitInProgress = FALSE;
        return NOERROR;
    }
    HRESULT hr = Alloc();
    // Undoing the flag matters: otherwise a later Commit would return at once and GetBuffer could
    // wait for samples that do not exist. S_FALSE from Alloc is a success.
    if (FAILED(hr)) {
        m_bCommitted = FALSE;
        return hr;
    }
    return NOERROR;
}

STDMETHODIMP CBaseAllocator::Decommit()
{
    {
        std::lock_guard<std::mutex> lock(m_cs);
        if (!m_bCommitted)
            return NOERROR;
        m_bCommitted = FALSE;
        if (!m_bDecommitInProgress) {
            m_bDecommitInProgress = TRUE;
            // Free now when every sample is home, else at the last return.
            if (m_lFree.GetCount() == m_lAllocated)
                Free();
        }
    }
    // Wake every GetBuffer that waits: it fails now.
    m_freeChanged.notify_all();
    return NOERROR;
}

STDMETHODIMP CBaseAllocator::GetBuffer(IMediaSample** ppBuffer, REFERENCE_TIME*, REFERENCE_TIME*, DWORD dwFlags)
{
    CheckPointer(ppBuffer, E_POINTER);
    *ppBuffer = nullptr;
    CMediaSample* pSample = nullptr;
    {
        std::unique_lock<std::mutex> lock(m_cs);
        // The state is tested again after each wake-up, because another thread may have taken the
        // sample or Decommit may have closed the pool.
        for (;;) {
            if (!m_bCommitted)
                return VFW_E_NOT_COMMITTED;
            pSample = m_lFree.RemoveHead();
            if (pSample != nullptr)
                break;
            if (dwFlags & AM_GBF_NOWAIT)
                return VFW_E_TIMEOUT;
            m_lWaiting++;
            // Gives up m_cs while asleep; without that, ReleaseBuffer could not return a sample.
            m_freeChanged.wait(lock);
            m_lWaiting--;
        }
    }
    // No lock is needed here: off the free list, the sample belongs to this caller alone.
    pSample->m_cRef = 1;
    *ppBuffer = pSample;
    // Each sample out holds the allocator; ReleaseBuffer lets go.
    AddRef();
    return NOERROR;
}

STDMETHODIMP CBaseAllocator::ReleaseBuffer(IMediaSample* pSample)
{
    CheckPointer(pSample, E_POINTER);
    {
        std::lock_guard<std::mutex> lock(m_cs);
        // The cast requires a sample that came from this allocator's GetBuffer.
        m_lFree.Add(static_cast<CMediaSample*>(pSample));
        if (m_bDecommitInProgress && m_lFree.GetCount() == m_lAllocated)
            Free();
    }
    // One sample came back, so one waiter is enough; Decommit wakes them all because each has to
    // fail.
    m_freeChanged.notify_one();
    // Balances the AddRef in GetBuffer and may destroy the allocator. It therefore comes last,
    // after m_cs is unlocked and the waiter notified.
    Release();
    return NOERROR;
}

// This base version allocates nothing; it rejects a missing buffer count and reports through S_OK
// or S_FALSE whether m_bChanged is set.
HRESULT CBaseAllocator::Alloc()
{
    if (m_lCount <= 0)
        return VFW_E_SIZENOTSET;
    return m_bChanged ? S_OK : S_FALSE;
}
