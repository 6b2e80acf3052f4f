// A decoder filter over the backend: compressed audio in, 16-bit PCM at
// the source's rate and channels out; compressed video in, RGB32, RGB24,
// YUY2 or IYUV out (as the downstream pin accepts, in that order of
// preference). Output whose end lies before the segment start (frames
// decoded only to reach a seek position) is dropped. The MPEG audio classes
// answer IMpegAudioDecoder; the DMO wrapper takes its types only after
// IDMOWrapperFilter::Init named a DMO that is served.
#pragma once

#include <memory>
#include <vector>

#include "Backend.h"
#include "plat/sources.h"

namespace platsources {

enum class DecoderKind { Any, Audio, Video };

class CDecoderFilter : public CTransformFilter, public IMpegAudioDecoder, public IDMOWrapperFilter {
public:
    CDecoderFilter(LPUNKNOWN pUnk, HRESULT* phr, REFCLSID clsid, DecoderKind kind, bool mpegAudio, bool dmo);
    ~CDecoderFilter() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT CheckInputType(const CMediaType* mtIn) override;
    HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) override;
    HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pprop) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt) override;
    HRESULT BreakConnect(PIN_DIRECTION dir) override;
    HRESULT Receive(IMediaSample* pSample) override;
    HRESULT EndOfStream() override;
    HRESULT EndFlush() override;
    HRESULT StopStreaming() override;

    // IMpegAudioDecoder: the dual mode is applied; the rest is answered.
    STDMETHODIMP get_FrequencyDivider(ULONG* p) override;
    STDMETHODIMP put_FrequencyDivider(ULONG v) override;
    STDMETHODIMP get_DecoderAccuracy(ULONG* p) override;
    STDMETHODIMP put_DecoderAccuracy(ULONG v) override;
    STDMETHODIMP get_Stereo(ULONG* p) override;
    STDMETHODIMP put_Stereo(ULONG v) override;
    STDMETHODIMP get_DecoderWordSize(ULONG* p) override;
    STDMETHODIMP put_DecoderWordSize(ULONG v) override;
    STDMETHODIMP get_IntegerDecode(ULONG* p) override;
    STDMETHODIMP put_IntegerDecode(ULONG v) override;
    STDMETHODIMP get_DualMode(ULONG* p) override;
    STDMETHODIMP put_DualMode(ULONG v) override;
    STDMETHODIMP get_AudioFormat(MPEG1WAVEFORMAT* lpFmt) override;

    // IDMOWrapperFilter
    STDMETHODIMP Init(REFCLSID clsidDMO, REFCLSID catDMO) override;

private:
    HRESULT DeliverDecoded();
    bool KindAllows(const CMediaType* mt) const;

    DecoderKind m_kind;
    bool m_mpegAudio;
    bool m_dmo;
    bool m_dmoReady = false;
    ULONG m_dualMode = 0;
    std::unique_ptr<Decoder> m_decoder;
    std::vector<uint8_t> m_out;
};

void RegisterDecoderClasses();

} // namespace platsources
