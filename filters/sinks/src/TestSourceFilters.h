#pragma once

#include <atomic>

#include "plat/streams.h"
#include "zkengine/FilterIds.h"

// Sources that only offer media types, for probing what a filter accepts;
// when run they deliver empty buffers.
class CAudioTestPin : public CSourceStream {
public:
    CAudioTestPin(CSource* filter, HRESULT* result);
    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;

protected:
    HRESULT FillBuffer(IMediaSample* sample) override;
};

class CVideoTestPin : public CSourceStream, public IVideoTestSizes {
public:
    CVideoTestPin(CSource* filter, HRESULT* result);

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP SetStandardSizes(int value) override;

    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;

protected:
    HRESULT FillBuffer(IMediaSample* sample) override;

private:
    std::atomic<int> mStandardSizes{1};
};

// "Zelkora Audio Test Filter": one pin "Audio Pin" offering 36 PCM formats.
class CAudioTestFilter : public CSource {
public:
    CAudioTestFilter(LPUNKNOWN outer, HRESULT* result);
};

// "Zelkora Video Test Filter": one pin "Video Pin" offering RGB32 frames.
class CVideoTestFilter : public CSource {
public:
    CVideoTestFilter(LPUNKNOWN outer, HRESULT* result);
    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

private:
    CVideoTestPin* mPin = nullptr;
};
