#pragma once

#include <atomic>
#include <vector>

#include "plat/streams.h"
#include "zkengine/FilterIds.h"

// "Zelkora Wav Mux": turns audio into the bytes of a RIFF WAVE file. Each
// output sample is stamped with its byte position in the file. When
// streaming starts, a provisional header (sizes at their maximum, as
// streaming WAV writers do) goes downstream at position 0, so a recording
// cut short still opens in players; when streaming stops the exact header
// is written at the start of the file through the downstream pin's
// IStream. The data stays below 4 GiB: a sample that would pass it fails.
class CWavMuxFilter : public CTransformFilter, public IPassTime {
public:
    CWavMuxFilter(LPUNKNOWN outer, HRESULT* result);

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP GetPassTime(double* seconds) override;

    HRESULT CheckInputType(const CMediaType* type) override;
    HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;
    HRESULT StartStreaming() override;
    HRESULT StopStreaming() override;
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT Transform(IMediaSample* in, IMediaSample* out) override;
    // A header that cannot be written is reported, and the filter still stops.
    STDMETHODIMP Stop() override;

    // The header for dataBytes of audio after the given format block.
    static std::vector<BYTE> BuildHeader(const BYTE* format, ULONG formatBytes, ULONG dataBytes);

private:
    HRESULT DeliverProvisionalHeader();

    ULONG mDataBytes = 0;
    ULONG mHeaderBytes = 0;
    bool mHeaderSent = false;
    HRESULT mHeaderResult = S_OK;
    std::atomic<double> mPassTime{0.0};
};
