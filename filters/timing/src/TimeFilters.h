#pragma once

#include "zkfilters/InPlaceVideoFilter.h"

// "Zelkora Time Cleaner": gap-free, monotonic time stamps. PCM audio gets
// stop times from its byte counts and each sample starts where the last
// stopped, unless a real gap of 50 ms or more lies between; other streams
// never start before the previous stop. Data is never touched.
class CTimeCleanerFilter : public CInPlaceVideoFilter {
public:
    CTimeCleanerFilter(LPUNKNOWN outer, HRESULT* result);

    HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* type) override;
    HRESULT Transform(IMediaSample* sample) override;

private:
    void ReadType(const AM_MEDIA_TYPE* type);

    bool mFirstSample = true;
    bool mAudio = false;
    ULONG mBytesPerSecond = 0;
    double mLastTime = 0;
};

// "Zelkora Time Shifter": moves a stream so that its first sample starts
// at zero.
class CTimeShifterFilter : public CInPlaceVideoFilter {
public:
    CTimeShifterFilter(LPUNKNOWN outer, HRESULT* result);

    HRESULT Transform(IMediaSample* sample) override;

private:
    bool mFirstSample = true;
    REFERENCE_TIME mOffset = 0;
};
