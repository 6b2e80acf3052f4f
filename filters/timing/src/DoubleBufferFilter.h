#pragma once

#include <atomic>
#include <deque>

#include "plat/streams.h"

class CDoubleBufferFilter;
class CDoubleBufferOutputPin;

// Takes each sample, queues a reference to it and returns at once.
class CDoubleBufferInputPin : public CBaseInputPin {
public:
    CDoubleBufferInputPin(CDoubleBufferFilter* filter, CCritSec* lock, HRESULT* result);

    STDMETHODIMP Receive(IMediaSample* sample) override;
    STDMETHODIMP GetAllocator(IMemAllocator** allocator) override;
    STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) override;
    STDMETHODIMP NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
    STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** types) override;
    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT CompleteConnect(IPin* peer) override;

private:
    CDoubleBufferFilter* mFilter;
};

// Hands the queued samples downstream, in arrival order, from a thread of
// its own. The queue has a lock of its own: the thread never takes the
// filter lock that Stop holds while it waits for the thread.
class CDoubleBufferOutputPin : public CSourceStream {
public:
    CDoubleBufferOutputPin(CDoubleBufferFilter* filter, CCritSec* lock, HRESULT* result);
    ~CDoubleBufferOutputPin() override;

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** types) override;
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT CompleteConnect(IPin* peer) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;

    bool IsActive() const { return mActive; }
    // Clearing releases every queued sample.
    void SetActive(bool active);
    void SetEndOfStream(bool end);
    // Holds a reference to the sample; false when inactive.
    bool Queue(IMediaSample* sample);
    void ReleaseQueue();
    size_t QueuedCount();
    // The allocator shared with both neighbours (AddRef'd).
    void SetSharedAllocator(IMemAllocator* allocator);

protected:
    HRESULT FillBuffer(IMediaSample*) override { return E_UNEXPECTED; }
    HRESULT DoBufferProcessingLoop() override;

private:
    // The next sample, its reference passed to the caller, or null.
    IMediaSample* NextSample();

    CDoubleBufferFilter* mFilter;
    CCritSec mQueueLock;
    std::deque<IMediaSample*> mQueue;
    std::atomic<bool> mActive{false};
    std::atomic<bool> mEndOfStream{false};
    // Private to the instance: two buffers in one process never wake each
    // other.
    CAMEvent mArrived;
    CPosPassThru* mPosition = nullptr;
};

// "Zelkora Double Buffer": decouples the upstream thread from the one that
// pushes downstream, without copying samples.
class CDoubleBufferFilter : public CBaseFilter {
public:
    CDoubleBufferFilter(LPUNKNOWN outer, HRESULT* result);
    ~CDoubleBufferFilter() override;

    int GetPinCount() override { return 2; }
    CBasePin* GetPin(int n) override;
    STDMETHODIMP FindPin(LPCWSTR id, IPin** pin) override;
    STDMETHODIMP Stop() override;

    // Keeps both sides of one media type after the side `connected` connected.
    HRESULT OnConnected(PIN_DIRECTION connected);

    CDoubleBufferInputPin* Input() { return mInput; }
    CDoubleBufferOutputPin* Output() { return mOutput; }

private:
    CCritSec mLock;
    CDoubleBufferInputPin* mInput = nullptr;
    CDoubleBufferOutputPin* mOutput = nullptr;
};
