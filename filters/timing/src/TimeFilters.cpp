/*
 * Rewrites the times of samples in place, each result depending on state kept from earlier
 * samples. The cleaner takes a byte rate from the input type, and again from a valid type attached
 * to a sample, then chains each sample to the previous stop. The shifter keeps the first start as
 * an offset for the whole stream. In both, a sample whose time can't be read counts as 0 to 0.
 */
#include "TimeFilters.h"

#include "zkengine/FilterIds.h"

namespace {

REFERENCE_TIME Round(double t) { return REFERENCE_TIME(t + 0.5); }

} // namespace

CTimeCleanerFilter::CTimeCleanerFilter(LPUNKNOWN outer, HRESULT* result)
    : CInPlaceVideoFilter(NAME("Zelkora Time Cleaner"), outer, CLSID_ZelkoraTimeCleaner, result)
{
}

void CTimeCleanerFilter::ReadType(const AM_MEDIA_TYPE* type)
{
    // The byte rate lies within the first 16 bytes of the format, so a block without the trailing
    // cbSize field is accepted.
    mAudio = type->majortype == MEDIATYPE_Audio && type->subtype == MEDIASUBTYPE_PCM &&
             type->formattype == FORMAT_WaveFormatEx && type->pbFormat != nullptr &&
             type->cbFormat >= 16;
    mBytesPerSecond = mAudio ? reinterpret_cast<const WAVEFORMATEX*>(type->pbFormat)->nAvgBytesPerSec : 0;
}

HRESULT CTimeCleanerFilter::SetMediaType(PIN_DIRECTION direction, const CMediaType* type)
{
    HRESULT hr = CInPlaceVideoFilter::SetMediaType(direction, type);
    if (direction == PINDIR_INPUT && type != nullptr)
        ReadType(type);
    return hr;
}

HRESULT CTimeCleanerFilter::Transform(IMediaSample* sample)
{
    AM_MEDIA_TYPE* changed = nullptr;
    if (sample->GetMediaType(&changed) == S_OK && changed != nullptr) {
        if (PlatValidateMediaType(changed, FALSE) == S_OK) {
            m_pInput->CurrentMediaType() = *changed;
            ReadType(changed);
        }
        DeleteMediaType(changed);
    }
    REFERENCE_TIME start = 0, stop = 0;
    if (FAILED(sample->GetTime(&start, &stop))) {
        start = 0;
        stop = 0;
    }
    const bool timedAudio = mAudio && mBytesPerSecond != 0;
    // Times are in 100 ns units: 17640 bytes at 176400 bytes per second last 1000000.
    const double duration =
        timedAudio ? double(sample->GetActualDataLength()) * 10000000.0 / double(mBytesPerSecond) : 0.0;
    double newStart = double(start);
    double newStop = double(stop);
    if (mFirstSample) {
        if (timedAudio)
            newStop = newStart + duration;
        mFirstSample = false;
    } else if (timedAudio) {
        // Overlaps are closed as well as small gaps. After a stop at 1000000, starts of 900000 and
        // 1400000 both become 1000000, while 1500000 stays.
        if (newStart - mLastTime < 500000.0) {
            newStart = mLastTime;
        }
        newStop = newStart + duration;
    } else {
        if (newStart < mLastTime)
            newStart = mLastTime;
        // A start moved past the stop keeps the original length: after 500, a sample from 300 to
        // 400 becomes 500 to 600.
        if (!(newStart < newStop))
            newStop = newStart + double(stop - start);
    }
    // Kept unrounded, so fractions of a unit don't add up over many samples.
    mLastTime = newStop;
    REFERENCE_TIME outStart = Round(newStart);
    REFERENCE_TIME outStop = Round(newStop);
    sample->SetTime(&outStart, &outStop);
    return S_OK;
}

CTimeShifterFilter::CTimeShifterFilter(LPUNKNOWN outer, HRESULT* result)
    : CInPlaceVideoFilter(NAME("Zelkora Time Shifter"), outer, CLSID_ZelkoraTimeShifter, result)
{
}

HRESULT CTimeShifterFilter::Transform(IMediaSample* sample)
{
    REFERENCE_TIME start = 0, stop = 0;
    if (FAILED(sample->GetTime(&start, &stop))) {
        start = 0;
        stop = 0;
    }
    if (mFirstSample) {
        mOffset = start;
        mFirstSample = false;
    }
    start -= mOffset;
    stop -= mOffset;
    sample->SetTime(&start, &stop);
    return S_OK;
}
