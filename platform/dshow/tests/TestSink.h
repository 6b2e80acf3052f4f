// A sink filter of the tests: one input pin "In" that takes every type (or
// one major type) and keeps what it receives.
#pragma once

#include "plat/dshow.h"
#include "plat/streams.h"

#include <chrono>
#include <functional>
#include <thread>
#include <condition_variable>
#include <mutex>
#include <vector>

// Samples come in on the streaming thread while the test waits on its own, so bytes, samples,
// readOnly and endOfStreams change under m_dataLock, apart from the filter's m_lock. The two Wait
// methods take m_dataLock themselves: call them without holding it.
class TestSink : public CBaseFilter {
public:
    struct Sample {
        REFERENCE_TIME start = -1;
        REFERENCE_TIME stop = -1;
        bool hasTime = false;
        bool discontinuity = false;
        long length = 0;
    };

    class Pin : public CBaseInputPin {
    public:
        Pin(TestSink* sink, HRESULT* phr) : CBaseInputPin(NAME("Test sink input"), sink, &sink->m_lock, phr, u"In"), m_sink(sink) {}
        HRESULT CheckMediaType(const CMediaType* pmt) override
        {
            // A set accept function decides alone; otherwise GUID_NULL as major lets every type
            // in.
            if (m_sink->accept)
                return m_sink->accept(pmt) ? S_OK : S_FALSE;
            return m_sink->major == GUID_NULL || *pmt->Type() == m_sink->major ? S_OK : S_FALSE;
        }
        STDMETHODIMP Receive(IMediaSample* pSample) override
        {
            // The base class checks the state first. Anything but S_OK, S_FALSE included, goes
            // back to the caller with nothing recorded.
            HRESULT hr = CBaseInputPin::Receive(pSample);
            if (hr != S_OK)
                return hr;
            Sample s;
            // Only S_OK counts as timed, so a sample with a start but no stop time has hasTime
            // false.
            s.hasTime = pSample->GetTime(&s.start, &s.stop) == S_OK;
            s.discontinuity = pSample->IsDiscontinuity() == S_OK;
            s.length = pSample->GetActualDataLength();
            BYTE* data = nullptr;
            pSample->GetPointer(&data);
            // The delay comes before the lock is taken, so a slow sink does not keep the test from
            // reading.
            if (m_sink->delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(m_sink->delayMs));
            std::lock_guard<std::mutex> guard(m_sink->m_dataLock);
            m_sink->readOnly = IsReadOnly() != FALSE;
            // Payloads are joined without a mark between them; the length in samples tells where
            // each one ends.
            m_sink->bytes.insert(m_sink->bytes.end(), data, data + s.length);
            m_sink->samples.push_back(s);
            m_sink->m_changed.notify_all();
            return S_OK;
        }
        STDMETHODIMP EndOfStream() override
        {
            std::lock_guard<std::mutex> guard(m_sink->m_dataLock);
            ++m_sink->endOfStreams;
            m_sink->m_changed.notify_all();
            return S_OK;
        }
        TestSink* m_sink;
    };

    explicit TestSink(GUID majorType = GUID_NULL)
        : CBaseFilter(NAME("Test sink"), nullptr, &m_lock, GUID_NULL), major(majorType), m_pin(this, &m_hr)
    {
    }
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }
    IPin* InputPin() { return &m_pin; }

    // Waits until count bytes came or the stream ended.
    bool WaitForBytes(size_t count, int seconds = 10)
    {
        std::unique_lock<std::mutex> held(m_dataLock);
        // The end of the stream also ends the wait, and the second size check then decides: asked
        // for 100 bytes with 60 received, it returns false at once instead of after the timeout.
        return m_changed.wait_for(held, std::chrono::seconds(seconds),
                                  [&] { return bytes.size() >= count || endOfStreams > 0; }) &&
               bytes.size() >= count;
    }
    bool WaitForEndOfStream(int seconds = 10)
    {
        std::unique_lock<std::mutex> held(m_dataLock);
        return m_changed.wait_for(held, std::chrono::seconds(seconds), [&] { return endOfStreams > 0; });
    }
    CMediaType Connected() { return m_pin.CurrentMediaType(); }

    GUID major;
    std::function<bool(const CMediaType*)> accept; // in place of the major type
    int delayMs = 0;                              // each sample takes this long
    bool readOnly = false;                        // the allocator came read-only
    std::mutex m_dataLock;
    std::condition_variable m_changed;
    std::vector<BYTE> bytes;
    std::vector<Sample> samples;
    int endOfStreams = 0;

private:
    CCritSec m_lock;
    HRESULT m_hr = S_OK;
    // Declared after m_lock and m_hr because its constructor is given the addresses of both.
    Pin m_pin;
};
