// The colour space converter (CLSID_Colour): video of one colour format in,
// the same frames in another out, at the same size, on zkbase's video
// converter. Formats (VIDEOINFOHEADER): RGB32, RGB24, RGB565, RGB555,
// YUY2, UYVY, YVYU, AYUV, IYUV/I420 and YV12. The output offers the input's
// size in RGB32, RGB24, RGB565, RGB555, YUY2, UYVY and IYUV, in that order.
// RGB frames are bottom row first unless their height is negative, as in
// DIBs; YUV frames are top row first.
#pragma once

#include "plat/streams.h"

#include "zkbase/ColorSpace.h"

#include <memory>

class CVideoConverter;

class CColourConverterFilter : public CTransformFilter {
public:
    CColourConverterFilter(LPUNKNOWN pUnk, HRESULT* phr);
    ~CColourConverterFilter() override;
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    HRESULT CheckInputType(const CMediaType* mtIn) override;
    HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) override;
    HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pprop) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    HRESULT StartStreaming() override;
    HRESULT Transform(IMediaSample* pIn, IMediaSample* pOut) override;

private:
    std::unique_ptr<CVideoConverter> m_converter;
};
