// The input pin of an in-place transform: it offers the downstream pin's
// allocator and types.
#pragma once

#include "plat/streams/TransformInputPin.h"

class CTransInPlaceFilter;

class PLATDSHOW_API CTransInPlaceInputPin : public CTransformInputPin {
public:
    CTransInPlaceInputPin(const TCHAR* pObjectName, CTransInPlaceFilter* pFilter, HRESULT* phr, LPCWSTR pName);

    STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** ppEnum) override;
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    STDMETHODIMP GetAllocator(IMemAllocator** ppAllocator) override;
    STDMETHODIMP NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) override;
    STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES* pProps) override;

protected:
    CTransInPlaceFilter* const m_pTIPFilter;
};
