// An audio compressor in the manner of the ACM wrapper: a PCM input, output
// types for the connected input, IAMStreamConfig on the output pin, time
// stamps carried through, and the encoder flushed at the end of the stream.
#pragma once

#include "encoders/AudioEncoder.h"

#include "plat/streams.h"

#include <memory>

namespace platcodecs {

// Declared ahead because the pin below holds a pointer to the filter before that class is defined.
class CAudioCompressor;

class CCompressorOutputPin : public CTransformOutputPin, public IAMStreamConfig {
public:
    CCompressorOutputPin(CAudioCompressor* filter, HRESULT* phr);
    // Both bases lead back to IUnknown, so the pin needs this single set of AddRef, Release and
    // QueryInterface, which forwards to the owner. The non-delegating query below is where an
    // added interface has to be answered.
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    STDMETHODIMP SetFormat(AM_MEDIA_TYPE* pmt) override;
    STDMETHODIMP GetFormat(AM_MEDIA_TYPE** ppmt) override;
    STDMETHODIMP GetNumberOfCapabilities(int* piCount, int* piSize) override;
    STDMETHODIMP GetStreamCaps(int iIndex, AM_MEDIA_TYPE** ppmt, BYTE* pSCC) override;

private:
    CAudioCompressor* mFilter;
};

class CAudioCompressor : public CTransformFilter {
public:
    // The encoder is handed over by unique_ptr, so the filter owns it and the caller's pointer is
    // empty afterwards.
    CAudioCompressor(const TCHAR* name, LPUNKNOWN pUnk, REFCLSID clsid, std::unique_ptr<AudioEncoder> encoder,
                     HRESULT* phr);
    ~CAudioCompressor() override;

    static CUnknown* CreatePcm(LPUNKNOWN pUnk, HRESULT* phr);
    static CUnknown* CreateMp3(LPUNKNOWN pUnk, HRESULT* phr);
    static CUnknown* CreateVorbis(LPUNKNOWN pUnk, HRESULT* phr);
    static CUnknown* CreateWma(LPUNKNOWN pUnk, HRESULT* phr);

    CBasePin* GetPin(int n) override;
    HRESULT CheckInputType(const CMediaType* mtIn) override;
    HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) override;
    HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pprop) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt) override;
    HRESULT BreakConnect(PIN_DIRECTION dir) override;
    HRESULT StartStreaming() override;
    HRESULT StopStreaming() override;
    // The stock CTransformFilter::Receive makes one Transform call and one output sample for each
    // input sample. Encoded packets need not line up with input samples, so this override takes
    // over the whole step and can deliver none or several.
    HRESULT Receive(IMediaSample* pSample) override;
    HRESULT EndOfStream() override;

private:
    // Lets the pin's IAMStreamConfig methods reach private state such as mPreferred.
    friend class CCompressorOutputPin;
    const WAVEFORMATEX* Input() const;
    HRESULT Deliver(std::vector<EncodedPacket>& packets);
    HRESULT Fail();

    std::unique_ptr<AudioEncoder> mEncoder;
    CMediaType mPreferred; // set through IAMStreamConfig
    bool mHavePreferred = false;
    bool mStreaming = false;
    bool mFailed = false;
    bool mHaveStart = false;
    // REFERENCE_TIME counts units of 100 nanoseconds, so one second is 10000000.
    REFERENCE_TIME mStart = 0;
    LONGLONG mLastEnd = 0;
    std::vector<EncodedPacket> mPackets;
};

} // namespace platcodecs
