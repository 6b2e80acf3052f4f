// A transform that works on the sample it receives and passes it on. The
// allocator goes through from downstream to upstream unless it is
// read-only and the filter modifies data; then each sample is copied into
// a buffer of the output's allocator first.
#pragma once

#include "plat/streams/MediaSample.h"
#include "plat/streams/TransformFilter.h"

class PLATDSHOW_API CTransInPlaceFilter : public CTransformFilter {
public:
    CTransInPlaceFilter(const TCHAR* pName, LPUNKNOWN pUnk, REFCLSID clsid, HRESULT* phr,
                        bool bModifiesData = true);

    CBasePin* GetPin(int n) override;

    HRESULT GetMediaType(int, CMediaType*) override { return E_UNEXPECTED; }
    HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES*) override;
    HRESULT CheckTransform(const CMediaType*, const CMediaType*) override { return S_OK; }
    // Reconnects the other side when the connection types differ.
    HRESULT CompleteConnect(PIN_DIRECTION dir, IPin* pReceivePin) override;
    HRESULT Receive(IMediaSample* pSample) override;

    using CTransformFilter::Transform;
    virtual HRESULT Transform(IMediaSample* pSample) = 0;

    BOOL TypesMatch();
    BOOL UsingDifferentAllocators() const;

protected:
    // A copy of the sample in a buffer of the output's allocator; null when
    // none can be had.
    IMediaSample* Copy(IMediaSample* pSource);

    friend class CTransInPlaceInputPin;
    friend class CTransInPlaceOutputPin;
    bool m_bModifiesData;
};
