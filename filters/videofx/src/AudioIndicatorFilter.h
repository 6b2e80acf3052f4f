#pragma once

#include "plat/streams.h"
#include "zkbase/AudioIndicator.h"

class CAudioIndicatorFilter;

class CAudioIndicatorInputPin : public CBaseInputPin {
public:
    CAudioIndicatorInputPin(CAudioIndicatorFilter* filter, CCritSec* lock, HRESULT* result);

    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT SetMediaType(const CMediaType* type) override;
    STDMETHODIMP Receive(IMediaSample* sample) override;
    STDMETHODIMP EndOfStream() override;
    HRESULT Inactive() override;

private:
    CAudioIndicatorFilter* mFilter;
};

// Pushes one level picture for each audio block, with the block's times.
class CAudioIndicatorOutputPin : public CSourceStream {
public:
    CAudioIndicatorOutputPin(CAudioIndicatorFilter* filter, HRESULT* result);

    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT SetMediaType(const CMediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;

protected:
    HRESULT OnThreadCreate() override;
    HRESULT FillBuffer(IMediaSample* sample) override;

private:
    CAudioIndicatorFilter* mFilter;
};

// "Zelkora Audio Indicator": turns audio into a moving level bar. The
// level queue has the indicator's own lock, and the output thread waits on
// nothing the filter lock guards, so a stop never deadlocks.
class CAudioIndicatorFilter : public CSource {
public:
    CAudioIndicatorFilter(LPUNKNOWN outer, HRESULT* result);
    ~CAudioIndicatorFilter() override;

    int GetPinCount() override { return 2; }
    CBasePin* GetPin(int n) override;
    STDMETHODIMP FindPin(LPCWSTR id, IPin** pin) override;
    STDMETHODIMP Stop() override;

    CAudioLevelIndicator& Indicator() { return mIndicator; }
    // Rate, channels and bits from a format block that has them.
    void ConfigureAudio(const AM_MEDIA_TYPE* type);
    // Width, orientation and colour from a video type.
    void ConfigureVideo(const AM_MEDIA_TYPE* type);

    CAudioIndicatorInputPin* Input() { return mInput; }
    CAudioIndicatorOutputPin* Output() { return mOutput; }

private:
    CAudioLevelIndicator mIndicator;
    CAudioIndicatorInputPin* mInput = nullptr;
    CAudioIndicatorOutputPin* mOutput = nullptr;
};
