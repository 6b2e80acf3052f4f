// The allocator of plain memory: one block for all buffers, aligned and
// with the prefix each buffer asks for.
#pragma once

#include "plat/streams/BaseAllocator.h"

class PLATDSHOW_API CMemAllocator : public CBaseAllocator {
public:
    CMemAllocator(const TCHAR* pName, LPUNKNOWN pUnk, HRESULT* phr);
    ~CMemAllocator() override;

    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) override;

protected:
    void Free() override;
    void ReallyFree();
    HRESULT Alloc() override;

    LPBYTE m_pBuffer;
};

PLATDSHOW_API HRESULT CreateMemoryAllocator(IMemAllocator** ppAllocator);
