/*
 * Provides a memory allocator that carves one aligned block into equal buffers, each wrapped in a
 * CMediaSample. SetProperties rounds the requested sizes, and Alloc then builds the block and puts
 * the samples on the free list m_lFree. Free leaves block and samples in place so that a later
 * commit can reuse them; ReallyFree gives them up when Alloc must rebuild or the allocator is
 * destroyed.
 */
#include "plat/streams/MemAllocator.h"

#include <cstdlib>
#include <new>

CMemAllocator::CMemAllocator(const TCHAR* pName, LPUNKNOWN pUnk, HRESULT* phr)
    : CBaseAllocator(pName, pUnk, phr, TRUE, TRUE), m_pBuffer(nullptr)
{
}

CMemAllocator::~CMemAllocator()
{
    // Decommit comes first, because ReallyFree deletes the samples on the free list and then the
    // memory under them.
    Decommit();
    ReallyFree();
}

CUnknown* CMemAllocator::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
{
    CUnknown* pUnkRet = new (std::nothrow) CMemAllocator(NAME("CMemAllocator"), pUnk, phr);
    if (pUnkRet == nullptr && phr != nullptr)
        *phr = E_OUTOFMEMORY;
    return pUnkRet;
}

STDMETHODIMP CMemAllocator::SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual)
{
    CheckPointer(pRequest, E_POINTER);
    CheckPointer(pActual, E_POINTER);
    ALLOCATOR_PROPERTIES request = *pRequest;
    if (request.cbAlign == 0)
        request.cbAlign = 1;
    // The alignment must be a power of two.
    if (request.cbAlign < 0 || (request.cbAlign & (request.cbAlign - 1)) != 0)
        return VFW_E_BADALIGN;
    if (request.cbBuffer < 0 || request.cbPrefix < 0 || request.cBuffers < 0)
        return E_INVALIDARG;
    // Each buffer with its prefix is a whole number of alignment units.
    LONGLONG size = LONGLONG(request.cbBuffer) + request.cbPrefix;
    // For 1000 bytes, prefix 4 and alignment 16, the sum 1004 is rounded up to 1008, and cbBuffer
    // becomes 1004.
    LONGLONG remainder = size % request.cbAlign;
    if (remainder != 0)
        size += request.cbAlign - remainder;
    // The sums are done in 64 bits so that this test sees the true total; Alloc later works with
    // LONG sizes.
    if (size > 0x7FFFFFFF || size * request.cBuffers > 0x7FFFFFFF)
        return E_OUTOFMEMORY;
    request.cbBuffer = LONG(size - request.cbPrefix);
    return CBaseAllocator::SetProperties(&request, pActual);
}

HRESULT CMemAllocator::Alloc()
{
    HRESULT hr = CBaseAllocator::Alloc();
    if (FAILED(hr))
        return hr;
    // S_FALSE means that the block and samples of the earlier commit still fit and are kept.
    if (hr == S_FALSE)
        return NOERROR;
    if (m_pBuffer != nullptr)
        ReallyFree();
    LONG align = m_lAlignment > 0 ? m_lAlignment : 1;
    LONG lAlignedSize = m_lSize + m_lPrefix;
    if (lAlignedSize % align != 0)
        lAlignedSize += align - lAlignedSize % align;
    size_t total = size_t(m_lCount) * size_t(lAlignedSize);
    // aligned_alloc wants a size that is a multiple of the alignment. Rounding to 16 covers small
    // alignments (100 becomes 112); for larger ones the total is a multiple already.
    m_pBuffer = static_cast<LPBYTE>(std::aligned_alloc(size_t(align < 16 ? 16 : align),
                                                       (total + 15) & ~size_t(15)));
    if (m_pBuffer == nullptr && total != 0)
        return E_OUTOFMEMORY;
    LPBYTE pNext = m_pBuffer;
    // The alignment holds for the start of the prefix, not for the data. With a step of 1008 and
    // prefix 4, the data pointers lie at 4, 1012 and 2020. After a failure m_lAllocated counts
    // just the samples made so far.
    for (; m_lAllocated < m_lCount; m_lAllocated++, pNext += lAlignedSize) {
        auto* pSample = new (std::nothrow)
            CMediaSample(NAME("Default memory media sample"), this, &hr, pNext + m_lPrefix, m_lSize);
        if (pSample == nullptr)
            return E_OUTOFMEMORY;
        m_lFree.Add(pSample);
    }
    m_bChanged = FALSE;
    return NOERROR;
}

void CMemAllocator::Free()
{
    // The memory stays for the next Commit; ReallyFree releases it.
    m_bDecommitInProgress = FALSE;
}

void CMemAllocator::ReallyFree()
{
    CMediaSample* pSample;
    while ((pSample = m_lFree.RemoveHead()) != nullptr)
        delete pSample;
    // Alloc counts up from this value, so it must be 0 before a rebuild.
    m_lAllocated = 0;
    std::free(m_pBuffer);
    m_pBuffer = nullptr;
}

HRESULT CreateMemoryAllocator(IMemAllocator** ppAllocator)
{
    CheckPointer(ppAllocator, E_POINTER);
    *ppAllocator = nullptr;
    HRESULT hr = S_OK;
    CUnknown* pUnk = CMemAllocator::CreateInstance(nullptr, &hr);
    if (pUnk == nullptr)
        return hr;
    // A temporary reference: if the query fails, the release below destroys the new allocator.
    pUnk->NonDelegatingAddRef();
    hr = pUnk->NonDelegatingQueryInterface(IID_IMemAllocator, reinterpret_cast<void**>(ppAllocator));
    pUnk->NonDelegatingRelease();
    return hr;
}
