#pragma once

#include <atomic>
#include <vector>

#include "zkengine/FilterIds.h"
#include "zkfilters/InPlaceVideoFilter.h"

// "Zelkora Pulse Regulator": re-times a video stream with irregular frame
// times. In fixed-rate mode the time line is cut into slots of 1/rate
// seconds and each slot gets one frame, the current frame repeated (from a
// copy kept per frame size) or frames dropped that fall in a slot already
// served. In hold mode each sample is kept until the next arrives and lasts
// exactly until that start.
class CPulseRegulatorFilter : public CInPlaceVideoFilter,
                              public IPulseRegulatorControl,
                              public ISpecifyPropertyPages {
public:
    CPulseRegulatorFilter(LPUNKNOWN outer, HRESULT* result);
    ~CPulseRegulatorFilter() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    STDMETHODIMP SetFrameRate(double fps) override;
    STDMETHODIMP GetFrameRate(double* fps) override;
    STDMETHODIMP SetFixedFrameRate(int mode) override;
    STDMETHODIMP GetPages(CAUUID* pages) override;

    CBasePin* GetPin(int n) override;
    HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* properties) override;
    HRESULT CompleteConnect(PIN_DIRECTION direction, IPin* pin) override;
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT StopStreaming() override;
    HRESULT Transform(IMediaSample*) override { return S_OK; }

    // The output's position-th type: the upstream pin's, with the frame
    // duration of the rate when one is set.
    HRESULT OutputType(int position, CMediaType* type);

private:
    HRESULT Hold(IMediaSample* sample);
    HRESULT Regulate(IMediaSample* sample, double rate);
    // Sets the average time per frame of a video type to the rate's.
    void SetFrameDuration(CMediaType* type, double rate) const;

    std::atomic<double> mRate{0};
    std::atomic<int> mFixed{1};
    IMediaSample* mHeld = nullptr;
    REFERENCE_TIME mDuration = 0;
    LONGLONG mNextSlot = 0;
    std::vector<BYTE> mRepeat;
    bool mFirstSample = true;
};
