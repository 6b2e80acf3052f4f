// The output pin of an in-place transform: it offers the upstream pin's
// types and hands the input's allocator downstream when it can.
#pragma once

#include "plat/streams/TransformOutputPin.h"

class CTransInPlaceFilter;

class PLATDSHOW_API CTransInPlaceOutputPin : public CTransformOutputPin {
public:
    CTransInPlaceOutputPin(const TCHAR* pObjectName, CTransInPlaceFilter* pFilter, HRESULT* phr, LPCWSTR pName);

    STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** ppEnum) override;
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT DecideAllocator(IMemInputPin* pPin, IMemAllocator** ppAlloc) override;

protected:
    CTransInPlaceFilter* const m_pTIPFilter;
};
