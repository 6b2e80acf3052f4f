#pragma once

#include "AcmResampler.h"
#include "plat/streams.h"

// "Zelkora Audio Resampler": PCM into PCM of another rate, channel count or
// sample size, through the ACM; 32 fixed output formats. At the end of the
// stream the samples the converter still holds go downstream before the
// end, so the output has as many samples as the rate change gives.
class CAudioResamplerFilter : public CTransformFilter {
public:
    CAudioResamplerFilter(LPUNKNOWN outer, HRESULT* result);

    HRESULT CheckInputType(const CMediaType* type) override;
    HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;
    HRESULT StopStreaming() override;
    HRESULT Transform(IMediaSample* in, IMediaSample* out) override;
    HRESULT EndOfStream() override;

    // The output format of a table position; false outside 0..31.
    static bool TableFormat(int position, ULONG& rate, WORD& channels, WORD& bits);
    CAcmResampler& Resampler() { return mResampler; }

private:
    void TakeFormat(PIN_DIRECTION direction, const AM_MEDIA_TYPE* type);

    CAcmResampler mResampler;
    double mNextStart = 0;
};
