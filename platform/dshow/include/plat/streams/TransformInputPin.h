// The input pin of a transform filter: it hands every call to the filter.
#pragma once

#include "plat/streams/BaseInputPin.h"

// A forward declaration is enough here, since the pin only stores a pointer to the filter.
class CTransformFilter;

class PLATDSHOW_API CTransformInputPin : public CBaseInputPin {
public:
    CTransformInputPin(const TCHAR* pObjectName, CTransformFilter* pTransformFilter, HRESULT* phr, LPCWSTR pName);

    STDMETHODIMP QueryId(LPWSTR* Id) override;
    HRESULT CheckConnect(IPin* pPin) override;
    HRESULT BreakConnect() override;
    HRESULT CompleteConnect(IPin* pReceivePin) override;
    HRESULT CheckMediaType(const CMediaType* mtIn) override;
    HRESULT SetMediaType(const CMediaType* mt) override;

    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;
    STDMETHODIMP NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;
    STDMETHODIMP Receive(IMediaSample* pSample) override;
    HRESULT CheckStreaming() override;

    // Returns the pin's own m_mt by reference, so writing through it changes the type without
    // passing CheckMediaType or SetMediaType.
    CMediaType& CurrentMediaType() { return m_mt; }

protected:
    friend class CTransformFilter;
    friend class CTransInPlaceFilter;
    // A plain pointer that holds no reference. CTransInPlaceInputPin keeps m_pTIPFilter, typed as
    // its own filter class, beside it.
    CTransformFilter* m_pTransformFilter;
};
