// A video source of the tests: frames the test hands it, of one type.
#pragma once

#include "plat/dshow.h"
#include "plat/streams.h"

#include <cstring>
#include <vector>

inline CMediaType VideoType(const GUID& subtype, WORD bits, DWORD compression, LONG width, LONG height, DWORD size)
{
    CMediaType mt(&MEDIATYPE_Video);
    mt.SetSubtype(&subtype);
    mt.SetFormatType(&FORMAT_VideoInfo);
    VIDEOINFOHEADER vih = {};
    // 400000 units of 100 ns are 40 ms, or 25 frames a second, the same step Send uses.
    vih.AvgTimePerFrame = 400000;
    vih.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    vih.bmiHeader.biWidth = width;
    vih.bmiHeader.biHeight = height;
    vih.bmiHeader.biPlanes = 1;
    vih.bmiHeader.biBitCount = bits;
    vih.bmiHeader.biCompression = compression;
    vih.bmiHeader.biSizeImage = size;
    mt.SetFormat(reinterpret_cast<BYTE*>(&vih), sizeof(vih));
    // Also sets the buffer size, since the source's pin allocates by this value.
    mt.SetSampleSize(size);
    return mt;
}

// A source of frames the test hands it.
class FrameSource : public CBaseFilter {
public:
    class Pin : public CBaseOutputPin {
    public:
        Pin(FrameSource* source, HRESULT* phr)
            : CBaseOutputPin(NAME("Frame source"), source, &source->m_lock, phr, u"Out"), m_source(source) {}
        // Accepts the one type the source was made with and nothing else.
        HRESULT CheckMediaType(const CMediaType* pmt) override { return *pmt == m_source->type ? S_OK : S_FALSE; }
        HRESULT GetMediaType(int i, CMediaType* pmt) override
        {
            if (i != 0)
                return VFW_S_NO_MORE_ITEMS;
            *pmt = m_source->type;
            return S_OK;
        }
        HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES*) override
        {
            // Two buffers, each large enough for one whole frame.
            ALLOCATOR_PROPERTIES want = {2, LONG(m_source->type.GetSampleSize()), 1, 0}, actual;
            return pAlloc->SetProperties(&want, &actual);
        }
        FrameSource* m_source;
    };
    explicit FrameSource(const CMediaType& mt)
        : CBaseFilter(NAME("Frame source"), nullptr, &m_lock, GUID_NULL), type(mt), m_pin(this, &m_hr) {}
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }
    IPin* OutputPin() { return &m_pin; }
    // Delivers one frame on the calling thread and returns the peer's answer. The pin must be
    // connected and the graph paused or running.
    HRESULT Send(const std::vector<BYTE>& frame)
    {
        IMediaSample* sample = nullptr;
        // Waits while both buffers are still held downstream.
        HRESULT hr = m_pin.GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
        if (FAILED(hr))
            return hr;
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        // The frame must not be larger than the type's sample size.
        memcpy(data, frame.data(), frame.size());
        sample->SetActualDataLength(LONG(frame.size()));
        // Frames of 40 ms, each a key frame.
        REFERENCE_TIME start = m_sent * 400000, stop = start + 400000;
        sample->SetTime(&start, &stop);
        sample->SetSyncPoint(TRUE);
        // Counted before delivery, so a refused frame uses up its time slot too. Frame 3 runs from
        // 1200000 to 1600000.
        ++m_sent;
        hr = m_pin.Deliver(sample);
        // Our reference goes back whatever Deliver returned; otherwise the buffer would never be
        // free again.
        sample->Release();
        return hr;
    }
    CMediaType type;

private:
    LONGLONG m_sent = 0;
    CCritSec m_lock;
    HRESULT m_hr = S_OK;
    // Must come last: its constructor is given the addresses of m_lock and m_hr, and m_hr's
    // initializer would overwrite a result stored earlier.
    Pin m_pin;
};

