// Filters for codec tests and benchmarks: a tone source and a sink that
// keeps every sample (bytes, times, media times).
#pragma once

#include "plat/codecs.h"
#include "plat/streams.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <vector>

DEFINE_GUID(CLSID_ZkToneSource, 0x5c7e0f11, 0x2d4a, 0x4b31, 0x9a, 0x70, 0x1e, 0x22, 0x61, 0x00, 0x00, 0x01);
DEFINE_GUID(CLSID_ZkCodecSink, 0x5c7e0f11, 0x2d4a, 0x4b31, 0x9a, 0x70, 0x1e, 0x22, 0x61, 0x00, 0x00, 0x02);

// Builds a complete PCM type whose derived fields agree with each other: 44100 Hz, 2 channels and
// 16 bits give a block of 4 bytes and 176400 bytes per second.
inline CMediaType PcmType(DWORD rate, WORD channels, WORD bits = 16)
{
    WAVEFORMATEX wfx{};
    wfx.wFormatTag = WAVE_FORMAT_PCM;
    wfx.nChannels = channels;
    wfx.nSamplesPerSec = rate;
    wfx.wBitsPerSample = bits;
    wfx.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    wfx.nAvgBytesPerSec = wfx.nBlockAlign * rate;
    CMediaType mt;
    mt.SetType(&MEDIATYPE_Audio);
    mt.SetSubtype(&MEDIASUBTYPE_PCM);
    mt.SetFormatType(&FORMAT_WaveFormatEx);
    mt.SetFormat(reinterpret_cast<const BYTE*>(&wfx), sizeof wfx);
    mt.SetSampleSize(wfx.nBlockAlign);
    return mt;
}

// Sends `seconds` of a sine at `hz` in 100 ms samples stamped from 0.
class CToneStream : public CSourceStream {
public:
    CToneStream(HRESULT* phr, CSource* parent) : CSourceStream(NAME("Tone"), phr, parent, u"Out") {}

    // Set this before connecting and leave it alone until the run is over: the buffer size and the
    // sample contents are computed from it, not from the type the pins agreed on.
    CMediaType type = PcmType(44100, 2);
    double hz = 1000.0;
    double seconds = 2.0;
    // When set, the samples are taken from here (interleaved, 16-bit) and
    // the stream ends with it.
    const std::vector<int16_t>* pcm = nullptr;
    // The sample of this number carries changeTo as a new type.
    int changeAt = -1;
    // Only the sample's type label changes; the data goes on being made from type.
    CMediaType changeTo;

    HRESULT GetMediaType(int iPosition, CMediaType* pmt) override
    {
        // One type is offered, at position 0. Later positions end the list.
        if (iPosition < 0)
            return E_INVALIDARG;
        if (iPosition > 0)
            return VFW_S_NO_MORE_ITEMS;
        *pmt = type;
        return S_OK;
    }
    // S_FALSE counts as a refusal, because the base class accepts a type on S_OK alone.
    HRESULT CheckMediaType(const CMediaType* pmt) override { return *pmt == type ? S_OK : S_FALSE; }
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override
    {
        const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(type.Format());
        ALLOCATOR_PROPERTIES want = *pRequest;
        want.cBuffers = 4;
        // One buffer holds 100 ms, the most FillBuffer writes: 17640 bytes for 44100 Hz stereo,
        // which is 4410 frames of 4 bytes.
        want.cbBuffer = static_cast<LONG>(wfx->nAvgBytesPerSec / 10);
        ALLOCATOR_PROPERTIES actual{};
        HRESULT hr = pAlloc->SetProperties(&want, &actual);
        // A larger buffer is fine, but a smaller one must fail here, as FillBuffer does not check
        // the size.
        return FAILED(hr) ? hr : (actual.cbBuffer >= want.cbBuffer ? S_OK : E_FAIL);
    }
    HRESULT FillBuffer(IMediaSample* pSample) override
    {
        const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(type.Format());
        // Lengths are counted in frames, one value per channel, so interleaved data is divided by
        // the channel count. The output is written as int16_t, so a type that is to be streamed
        // must have 16 bits.
        const auto total = pcm ? static_cast<LONGLONG>(pcm->size() / wfx->nChannels)
                               : static_cast<LONGLONG>(seconds * wfx->nSamplesPerSec);
        // S_FALSE makes the base class send the end of the stream.
        if (mFrame >= total)
            return S_FALSE;
        // The last sample may be short: 4500 frames at 44100 Hz go out as 4410 and then 90.
        LONGLONG frames = std::min<LONGLONG>(wfx->nSamplesPerSec / 10, total - mFrame);
        BYTE* p = nullptr;
        pSample->GetPointer(&p);
        auto* out = reinterpret_cast<int16_t*>(p);
        if (pcm)
            std::copy_n(pcm->data() + mFrame * wfx->nChannels, frames * wfx->nChannels, out);
        for (LONGLONG f = 0; f < frames && !pcm; ++f) {
            // The time comes from the frame's place in the whole stream, so the sine runs on
            // without a jump between samples.
            double t = static_cast<double>(mFrame + f) / wfx->nSamplesPerSec;
            auto v = static_cast<int16_t>(std::lround(16384.0 * std::sin(2.0 * M_PI * hz * t)));
            for (WORD c = 0; c < wfx->nChannels; ++c)
                out[f * wfx->nChannels + c] = v;
        }
        pSample->SetActualDataLength(static_cast<LONG>(frames * wfx->nBlockAlign));
        // Both times are computed from the frame count instead of adding up durations, so rounding
        // does not pile up and a sample starts exactly where the one before stopped. Frame 4410 at
        // 44100 Hz gives 1000000, or 0.1 s.
        REFERENCE_TIME start = mFrame * UNITS / wfx->nSamplesPerSec;
        REFERENCE_TIME stop = (mFrame + frames) * UNITS / wfx->nSamplesPerSec;
        pSample->SetTime(&start, &stop);
        // Counting starts at 0, so changeAt = 5 marks the sixth sample, and the default of -1
        // matches none.
        if (mSample++ == changeAt)
            pSample->SetMediaType(&changeTo);
        mFrame += frames;
        return S_OK;
    }

private:
    // Nothing sets this back, so a source is good for one run; a further run needs a new
    // CToneSource.
    LONGLONG mFrame = 0;
    int mSample = 0;
};

class CToneSource : public CSource {
public:
    explicit CToneSource(HRESULT* phr) : CSource(NAME("Tone source"), nullptr, CLSID_ZkToneSource, phr)
    {
        mStream = new (std::nothrow) CToneStream(phr, this);
    }
    CToneStream* Stream() { return mStream; }

private:
    // Not owned here: the CSourceStream constructor registers the pin with its CSource, which
    // deletes it.
    CToneStream* mStream;
};

// A copy of one received sample. A time stays at -1 when the sample carries none.
struct SinkSample {
    std::vector<BYTE> data;
    REFERENCE_TIME start = -1, stop = -1;
    LONGLONG mediaStart = -1, mediaStop = -1;
};

class CCodecSink;

class CCodecSinkPin : public CRenderedInputPin {
public:
    CCodecSinkPin(CCodecSink* sink, CCritSec* lock, HRESULT* phr);
    // Takes whatever is offered, so a failed connection to this pin is not due to its choice of
    // type.
    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
    STDMETHODIMP Receive(IMediaSample* pSample) override;

private:
    CCodecSink* mSink;
};

// Keeps every sample; Bytes() is the stream as one block.
class CCodecSink : public CBaseFilter {
public:
    explicit CCodecSink(HRESULT* phr)
        : CBaseFilter(NAME("Codec sink"), nullptr, &mLock, CLSID_ZkCodecSink), mPin(this, &mLock, phr)
    {
    }
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? &mPin : nullptr; }
    CCodecSinkPin& Pin() { return mPin; }

    // Guards samples, which the streaming thread fills while a test may be reading.
    std::mutex mutex;
    std::vector<SinkSample> samples;

    std::vector<BYTE> Bytes()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<BYTE> all;
        for (const SinkSample& s : samples)
            all.insert(all.end(), s.data.begin(), s.data.end());
        return all;
    }
    // The samples laid out at their start times as byte offsets (a writer's
    // view of a multiplexer's output).
    std::vector<BYTE> PlacedBytes()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<BYTE> all;
        for (const SinkSample& s : samples) {
            // The start time is used as a byte offset here, so it must be set and not negative.
            auto at = static_cast<size_t>(s.start);
            // Grows with zeros up to the end of this sample, and a later sample overwrites an
            // earlier one at the same place. Ten bytes at 0 and four at 20 give 24 bytes, with
            // zeros from 10 to 19.
            if (all.size() < at + s.data.size())
                all.resize(at + s.data.size());
            std::copy(s.data.begin(), s.data.end(), all.begin() + static_cast<long>(at));
        }
        return all;
    }

private:
    // Declared before mPin so that it exists before the pin that is given its address, and
    // outlives it.
    CCritSec mLock;
    CCodecSinkPin mPin;
};

// Defined after CCodecSink because turning the sink into a base filter pointer needs the complete
// class.
inline CCodecSinkPin::CCodecSinkPin(CCodecSink* sink, CCritSec* lock, HRESULT* phr)
    : CRenderedInputPin(NAME("Codec sink pin"), sink, lock, phr, u"In"), mSink(sink)
{
}

inline STDMETHODIMP CCodecSinkPin::Receive(IMediaSample* pSample)
{
    // The base class decides first whether the pin may take data; during a flush, for example, it
    // does not return S_OK and the sample is not kept.
    HRESULT hr = CRenderedInputPin::Receive(pSample);
    if (hr != S_OK)
        return hr;
    SinkSample s;
    BYTE* p = nullptr;
    pSample->GetPointer(&p);
    // Copied because the buffer goes back to the allocator for reuse after delivery. The lock is
    // taken later, for the append alone.
    s.data.assign(p, p + pSample->GetActualDataLength());
    pSample->GetTime(&s.start, &s.stop);
    pSample->GetMediaTime(&s.mediaStart, &s.mediaStop);
    std::lock_guard<std::mutex> lock(mSink->mutex);
    mSink->samples.push_back(std::move(s));
    return S_OK;
}

