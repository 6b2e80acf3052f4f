// The enumerator of a pin's preferred media types (CBasePin::GetMediaType).
#pragma once

#include "plat/streams/BasePin.h"

// Walks the types by index and notices a changed list by comparing version numbers; copying is
// deleted, so a second enumerator comes from Clone.
class PLATDSHOW_API CEnumMediaTypes : public IEnumMediaTypes {
public:
    CEnumMediaTypes(CBasePin* pPin, CEnumMediaTypes* pEnumMediaTypes);
    CEnumMediaTypes(const CEnumMediaTypes&) = delete;
    CEnumMediaTypes& operator=(const CEnumMediaTypes&) = delete;
    virtual ~CEnumMediaTypes();

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP Next(ULONG cMediaTypes, AM_MEDIA_TYPE** ppMediaTypes, ULONG* pcFetched) override;
    STDMETHODIMP Skip(ULONG cMediaTypes) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP Clone(IEnumMediaTypes** ppEnum) override;

private:
    // A mismatch in either direction counts: with 3 stored and 4 on the pin this is TRUE, so a pin
    // must change its version whenever its types change.
    BOOL AreWeOutOfSync() { return m_pPin->GetMediaTypeVersion() != m_Version; }

    int m_Position;
    CBasePin* m_pPin;
    LONG m_Version;
    LONG m_cRef;
};
