// An untimed sink for the tests: takes every sample of its major type at
// once, counts them, keeps the first sample's time, and reports the end.
#pragma once

#include <mutex>
#include <vector>

#include "plat/streams.h"

// Ends a chain in a test graph by accepting samples without waiting for a clock and adding them
// up. The pin does the work: it filters by media type, updates the totals of its sink on the
// thread that delivers, and raises EC_COMPLETE at the end of the stream. The test reads copies
// through Get and LastSample, and calls Reset between runs because the totals carry over.
class TestSink;

class TestSinkPin : public CBaseInputPin {
public:
    TestSinkPin(TestSink* filter, CCritSec* lock, HRESULT* phr);
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    STDMETHODIMP Receive(IMediaSample* pSample) override;
    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP BeginFlush() override;

private:
    // Not counted as a reference: the pin is a member of the sink and cannot outlive it.
    TestSink* mSink;
};

class TestSink : public CBaseFilter {
public:
    TestSink(HRESULT* phr, const GUID& major, const GUID& subtype = GUID_NULL)
        : CBaseFilter(NAME("Test sink"), nullptr, &mLock, GUID_NULL), mMajor(major), mSubtype(subtype),
          mPin(this, &mLock, phr)
    {
    }
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? &mPin : nullptr; }
    IPin* Pin() { return &mPin; }

    // Preroll samples are counted apart and add nothing to samples, bytes, first or last.
    struct Totals {
        long samples = 0;
        long long bytes = 0;
        long prerolls = 0;
        bool haveFirst = false;
        REFERENCE_TIME first = 0;
        REFERENCE_TIME last = 0;
        bool ended = false;
    };
    Totals Get()
    {
        // Samples arrive on a streaming thread while the test reads, so a copy is made under the
        // lock.
        std::lock_guard<std::mutex> hold(mMutex);
        return mTotals;
    }
    void Reset()
    {
        std::lock_guard<std::mutex> hold(mMutex);
        mTotals = Totals();
    }
    std::vector<BYTE> LastSample()
    {
        std::lock_guard<std::mutex> hold(mMutex);
        return mLast;
    }

    GUID mMajor, mSubtype;

private:
    friend class TestSinkPin;
    // Declared before mPin, which receives its address on construction. It is the filter lock of
    // the base classes; the totals have their own mutex.
    CCritSec mLock;
    TestSinkPin mPin;
    std::mutex mMutex;
    Totals mTotals;
    std::vector<BYTE> mLast;
};

inline TestSinkPin::TestSinkPin(TestSink* filter, CCritSec* lock, HRESULT* phr)
    : CBaseInputPin(NAME("Test sink pin"), filter, lock, phr, u"In"), mSink(filter)
{
}

inline HRESULT TestSinkPin::CheckMediaType(const CMediaType* pmt)
{
    if (*pmt->Type() != mSink->mMajor)
        return S_FALSE;
    // GUID_NULL as the wanted subtype accepts any subtype of the major type.
    return mSink->mSubtype == GUID_NULL || *pmt->Subtype() == mSink->mSubtype ? S_OK : S_FALSE;
}

inline STDMETHODIMP TestSinkPin::Receive(IMediaSample* pSample)
{
    HRESULT hr = CBaseInputPin::Receive(pSample);
    // The base class may turn a sample away, for example with S_FALSE during a flush; such a
    // sample is not counted.
    if (hr != S_OK)
        return hr;
    std::lock_guard<std::mutex> hold(mSink->mMutex);
    TestSink::Totals& t = mSink->mTotals;
    if (pSample->IsPreroll() == S_OK) {
        ++t.prerolls;
        return S_OK;
    }
    ++t.samples;
    t.bytes += pSample->GetActualDataLength();
    REFERENCE_TIME start = 0, stop = 0;
    // A sample without times still counts towards samples and bytes but leaves first and last
    // alone.
    if (SUCCEEDED(pSample->GetTime(&start, &stop))) {
        if (!t.haveFirst) {
            t.haveFirst = true;
            t.first = start;
        }
        t.last = stop;
    }
    BYTE* data = nullptr;
    pSample->GetPointer(&data);
    // Copied because the buffer goes back to its allocator for reuse.
    mSink->mLast.assign(data, data + pSample->GetActualDataLength());
    return S_OK;
}

inline STDMETHODIMP TestSinkPin::EndOfStream()
{
    {
        // The inner block lets go of the mutex before the event is raised, so the graph is not
        // called with it held.
        std::lock_guard<std::mutex> hold(mSink->mMutex);
        mSink->mTotals.ended = true;
    }
    mSink->NotifyEvent(EC_COMPLETE, S_OK, 0);
    return S_OK;
}

inline STDMETHODIMP TestSinkPin::BeginFlush()
{
    // The totals survive a flush; only Reset clears them.
    return CBaseInputPin::BeginFlush();
}
