// Small filters and a graph for the filters' tests: a source that pushes
// given blocks, a sink that keeps what it receives (optionally slowly).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plat/streams.h"

// The kit's filters are made with new, so these class ids need no registration.
DEFINE_GUID(CLSID_ZkKitSource, 0x7a10c001, 0x51e2, 0x4b7d, 0x9e, 0x11, 0x3c, 0x55, 0x20, 0x00, 0x00, 0x01);
DEFINE_GUID(CLSID_ZkKitSink, 0x7a10c001, 0x51e2, 0x4b7d, 0x9e, 0x11, 0x3c, 0x55, 0x20, 0x00, 0x00, 0x02);

// A PCM type.
inline CMediaType KitPcmType(ULONG rate, WORD channels, WORD bits)
{
    CMediaType type(&MEDIATYPE_Audio);
    type.SetSubtype(&MEDIASUBTYPE_PCM);
    type.SetFormatType(&FORMAT_WaveFormatEx);
    WAVEFORMATEX wf{};
    wf.wFormatTag = WAVE_FORMAT_PCM;
    wf.nChannels = channels;
    wf.nSamplesPerSec = rate;
    wf.wBitsPerSample = bits;
    // Bytes for one sample of all channels: 2 x 16 / 8 = 4. The byte rate and the sample size
    // below are taken from it.
    wf.nBlockAlign = WORD(channels * bits / 8);
    wf.nAvgBytesPerSec = rate * wf.nBlockAlign;
    type.SetFormat(reinterpret_cast<const BYTE*>(&wf), sizeof wf);
    type.SetSampleSize(wf.nBlockAlign);
    return type;
}

// The content of one media sample. With timed false the source sends it without stamps, and the
// sink sets it false for a sample that had none.
struct KitBlock {
    std::vector<BYTE> bytes;
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    bool timed = true;
};

class CKitSource;

// Pushes the listed blocks one by one. Type and buffer wishes are read while connecting. The
// blocks are read by the streaming thread without a lock, so change them only while the graph is
// stopped.
class CKitSourceStream : public CSourceStream {
public:
    CKitSourceStream(HRESULT* phr, CSource* source) : CSourceStream(NAME("Kit source"), phr, source, u"Out") {}

    CMediaType type;
    std::vector<KitBlock> blocks;
    // Longer blocks are cut to the size of the buffer granted.
    LONG bufferSize = 4096;
    LONG buffers = 2;
    // Past the blocks: repeats the last one for ever.
    bool endless = false;
    // Index of the next block as well as the count filled so far. It is not reset by a stop, so
    // set it to 0 to send the blocks again.
    std::atomic<size_t> sent{0};
    std::atomic<HRESULT> lastDelivery{S_OK};
    std::atomic<int> connections{0}; // connections completed

    HRESULT CompleteConnect(IPin* pin) override
    {
        HRESULT hr = CSourceStream::CompleteConnect(pin);
        if (SUCCEEDED(hr))
            ++connections;
        return hr;
    }

    HRESULT GetMediaType(int position, CMediaType* pmt) override
    {
        if (position < 0)
            return E_INVALIDARG;
        if (position > 0)
            return VFW_S_NO_MORE_ITEMS;
        *pmt = type;
        return S_OK;
    }
    // Compares the format block too, so the connection is made with exactly the type set by the
    // test.
    HRESULT CheckMediaType(const CMediaType* pmt) override { return *pmt == type ? S_OK : S_FALSE; }
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override
    {
        // Starts from what downstream asked and takes the larger value of both sides: a sink that
        // wants 8 buffers gets 8, not 2.
        ALLOCATOR_PROPERTIES want = *request;
        want.cBuffers = want.cBuffers > buffers ? want.cBuffers : buffers;
        want.cbBuffer = want.cbBuffer > bufferSize ? want.cbBuffer : bufferSize;
        // An allocator needs an alignment of at least 1.
        if (want.cbAlign < 1)
            want.cbAlign = 1;
        ALLOCATOR_PROPERTIES actual{};
        HRESULT hr = allocator->SetProperties(&want, &actual);
        if (FAILED(hr))
            return hr;
        // Only the size is checked; fewer buffers than asked are accepted.
        return actual.cbBuffer >= want.cbBuffer ? S_OK : E_FAIL;
    }
    HRESULT FillBuffer(IMediaSample* sample) override
    {
        size_t n = sent.load();
        if (n >= blocks.size()) {
            // S_FALSE ends the stream. An endless source without blocks ends as well, having no
            // last one to repeat.
            if (!endless || blocks.empty())
                return S_FALSE;
            // Keeps the endless repeat from spinning; the listed blocks themselves go out without
            // a pause.
            Sleep(2);
        }
        const KitBlock& b = n < blocks.size() ? blocks[n] : blocks.back();
        BYTE* p = nullptr;
        sample->GetPointer(&p);
        LONG len = LONG(b.bytes.size()) < sample->GetSize() ? LONG(b.bytes.size()) : sample->GetSize();
        std::copy(b.bytes.begin(), b.bytes.begin() + len, p);
        sample->SetActualDataLength(len);
        REFERENCE_TIME start = b.start, stop = b.stop;
        // Null pointers clear the stamps, which matters because the allocator's samples are used
        // again.
        sample->SetTime(b.timed ? &start : nullptr, b.timed ? &stop : nullptr);
        // Set before the base class delivers the sample, so a block whose delivery fails is still
        // counted.
        sent = n + 1;
        return S_OK;
    }
};

class CKitSource : public CSource {
public:
    explicit CKitSource(HRESULT* phr) : CSource(NAME("Kit source"), nullptr, CLSID_ZkKitSource, phr)
    {
        // The stream adds itself to the source, which owns it; the pointer is for the tests'
        // access.
        stream = new CKitSourceStream(phr, this);
    }
    CKitSourceStream* stream;
};

class CKitSink;

class CKitSinkPin : public CRenderedInputPin {
public:
    CKitSinkPin(CKitSink* filter, CCritSec* lock, HRESULT* phr);
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT GetMediaType(int position, CMediaType* pmt) override;
    STDMETHODIMP Receive(IMediaSample* sample) override;
    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) override;

private:
    CKitSink* mSink;
};

// Keeps every block it receives with its times; `delayMs` makes it slow.
class CKitSink : public CBaseFilter {
public:
    CKitSink() : CBaseFilter(NAME("Kit sink"), nullptr, &mLock, CLSID_ZkKitSink), mPin(this, &mLock, &mHr) {}
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? &mPin : nullptr; }

    // Set these fields before connecting or running, as the pin reads them without a lock.
    std::vector<CMediaType> offered;  // its own types
    std::vector<CMediaType> accepted; // empty: any
    int delayMs = 0;
    LONG wantBuffers = 0; // 0: no requirements
    std::atomic<int> endOfStreams{0};
    // Called on the streaming thread before the sample is kept, so it is not yet in ReceivedCount.
    // The mutex is not held, so the callback may call Received.
    std::function<void(IMediaSample*)> onReceive;

    // Returns a copy, so a test can look at it while samples still arrive.
    std::vector<KitBlock> Received()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mReceived;
    }
    size_t ReceivedCount()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mReceived.size();
    }
    void Keep(IMediaSample* sample)
    {
        KitBlock b;
        BYTE* p = nullptr;
        sample->GetPointer(&p);
        b.bytes.assign(p, p + sample->GetActualDataLength());
        // If the sample has no times, the call fails and start and stop stay 0.
        b.timed = SUCCEEDED(sample->GetTime(&b.start, &b.stop));
        std::lock_guard<std::mutex> lock(mMutex);
        mReceived.push_back(std::move(b));
    }
    CKitSinkPin* Pin() { return &mPin; }

private:
    CCritSec mLock;
    // Declared before the pin because the pin's constructor writes to it; initialized later, it
    // would wipe out an error.
    HRESULT mHr = S_OK;
    CKitSinkPin mPin;
    std::mutex mMutex;
    std::vector<KitBlock> mReceived;
};

inline CKitSinkPin::CKitSinkPin(CKitSink* filter, CCritSec* lock, HRESULT* phr)
    : CRenderedInputPin(NAME("Kit sink pin"), filter, lock, phr, u"In"), mSink(filter)
{
}
inline HRESULT CKitSinkPin::CheckMediaType(const CMediaType* pmt)
{
    if (mSink->accepted.empty())
        return S_OK;
    for (const CMediaType& t : mSink->accepted)
        if (t == *pmt)
            return S_OK;
    // The base classes connect only on S_OK, so S_FALSE is a refusal.
    return S_FALSE;
}
inline HRESULT CKitSinkPin::GetMediaType(int position, CMediaType* pmt)
{
    if (position < 0)
        return E_INVALIDARG;
    if (size_t(position) >= mSink->offered.size())
        return VFW_S_NO_MORE_ITEMS;
    *pmt = mSink->offered[size_t(position)];
    return S_OK;
}
inline STDMETHODIMP CKitSinkPin::Receive(IMediaSample* sample)
{
    // The base turns samples away while stopped or flushing. Those are returned at once and not
    // kept.
    HRESULT hr = CRenderedInputPin::Receive(sample);
    if (hr != S_OK)
        return hr;
    // Sleeps on the upstream thread, which holds the source back while its buffer is in use.
    if (mSink->delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(mSink->delayMs));
    if (mSink->onReceive)
        mSink->onReceive(sample);
    mSink->Keep(sample);
    return S_OK;
}
inline STDMETHODIMP CKitSinkPin::EndOfStream()
{
    // Counted before the base reports completion to the graph, so a test that waited for
    // EC_COMPLETE finds the count raised.
    ++mSink->endOfStreams;
    return CRenderedInputPin::EndOfStream();
}
inline STDMETHODIMP CKitSinkPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props)
{
    if (mSink->wantBuffers == 0)
        return E_NOTIMPL;
    // Only the number matters; a size of 0 leaves the choice to the source, which takes the larger
    // value.
    props->cBuffers = mSink->wantBuffers;
    props->cbBuffer = 0;
    props->cbAlign = 1;
    props->cbPrefix = 0;
    return S_OK;
}

// A graph of the platform that holds the kit's and the tested filters.
class KitGraph {
public:
    KitGraph()
    {
        // Paired with CoUninitialize in the destructor, so create and destroy the object on the
        // same thread.
        CoInitialize(nullptr);
        CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                         reinterpret_cast<void**>(&graph));
        if (graph != nullptr)
            graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    }
    ~KitGraph()
    {
        if (control != nullptr) {
            // Ends the streaming threads before the interfaces go; COM is shut down last.
            control->Stop();
            control->Release();
        }
        if (graph != nullptr)
            graph->Release();
        CoUninitialize();
    }
    HRESULT Add(IBaseFilter* filter, const char16_t* name) { return graph->AddFilter(filter, name); }
    HRESULT Connect(IBaseFilter* from, IBaseFilter* to, int fromPin = -1, int toPin = 0)
    {
        IPin* out = PinOf(from, PINDIR_OUTPUT, fromPin < 0 ? 0 : fromPin);
        IPin* in = PinOf(to, PINDIR_INPUT, toPin);
        // Connects the two pins directly with no filter put between them; the null type lets the
        // pins agree on one. A pin that was not found gives E_FAIL.
        HRESULT hr = (out && in) ? graph->ConnectDirect(out, in, nullptr) : E_FAIL;
        if (out)
            out->Release();
        if (in)
            in->Release();
        return hr;
    }
    // The index-th pin of a direction.
    static IPin* PinOf(IBaseFilter* filter, PIN_DIRECTION dir, int index)
    {
        IEnumPins* pins = nullptr;
        if (FAILED(filter->EnumPins(&pins)))
            return nullptr;
        IPin* pin = nullptr;
        ULONG n = 0;
        while (pins->Next(1, &pin, &n) == S_OK) {
            PIN_DIRECTION d;
            pin->QueryDirection(&d);
            // The index counts down only on pins of the wanted direction. With index 1 the first
            // match compares 1 and leaves 0, and the second match stops the loop and keeps its
            // reference for the caller.
            if (d == dir && index-- == 0)
                break;
            pin->Release();
            // If the loop runs out, the result must be null and not the pin just released.
            pin = nullptr;
        }
        pins->Release();
        return pin;
    }
    // Waits until pred holds, at most ms.
    static bool WaitFor(const std::function<bool()>& pred, int ms = 5000)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // The condition is tested before the deadline, so one that already holds succeeds even
        // with ms = 0. It runs about every 2 ms and has to bear repeated calls.
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    IGraphBuilder* graph = nullptr;
    IMediaControl* control = nullptr;
};

// A filter made with its creation function, as its class factory does.
template <class T>
T* MakeFilter()
{
    HRESULT hr = S_OK;
    T* filter = new T(nullptr, &hr);
    EXPECT_EQ(hr, S_OK);
    // A new filter has a count of 0. This gives the caller the one reference, and the test's
    // Release destroys the filter once the graph has let go of it.
    filter->AddRef();
    return filter;
}
