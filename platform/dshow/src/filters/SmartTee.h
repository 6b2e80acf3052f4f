// The smart tee (CLSID_SmartTee): "Input", "Capture" and "Preview".
// Capture passes every sample on, on the upstream thread, with
// IAMStreamControl; Preview delivers from a thread of its own and holds
// at most one sample waiting: a sample that comes while one still waits is
// dropped, so a slow preview never slows the capture. Both outputs take
// only the input's type and hand the input's allocator to their peers as
// read-only.
#pragma once

#include "StreamControl.h"

#include "plat/streams.h"

#include <condition_variable>
#include <mutex>
#include <thread>

class CSmartTeeFilter;

class CSmartTeeInput : public CBaseInputPin {
public:
    CSmartTeeInput(CSmartTeeFilter* pTee, CCritSec* pLock, HRESULT* phr);
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    STDMETHODIMP NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) override;
    STDMETHODIMP Receive(IMediaSample* pSample) override;
    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;
    STDMETHODIMP NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;

private:
    CSmartTeeFilter* m_pTee;
};

class CSmartTeeOutput : public CBaseOutputPin {
public:
    CSmartTeeOutput(CSmartTeeFilter* pTee, CCritSec* pLock, HRESULT* phr, LPCWSTR name);
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    HRESULT CheckConnect(IPin* pPin) override;
    HRESULT DecideAllocator(IMemInputPin* pPin, IMemAllocator** ppAlloc) override;
    HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES*) override { return S_OK; }
    HRESULT Active() override { return S_OK; }
    HRESULT Inactive() override { return S_OK; }
    HRESULT ShareAllocator(IMemAllocator* pAllocator);

protected:
    CSmartTeeFilter* m_pTee;
};

class CSmartTeeCapture : public CSmartTeeOutput, public CStreamControl {
public:
    CSmartTeeCapture(CSmartTeeFilter* pTee, CCritSec* pLock, HRESULT* phr);
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
};

class CSmartTeePreview : public CSmartTeeOutput {
public:
    CSmartTeePreview(CSmartTeeFilter* pTee, CCritSec* pLock, HRESULT* phr);
    ~CSmartTeePreview() override;
    HRESULT Active() override;
    HRESULT Inactive() override;
    // Queues the sample for the preview thread, or drops it.
    void Offer(IMediaSample* pSample);
    void OfferEndOfStream();
    void Drop();
    LONG Dropped() const { return m_dropped; }

private:
    void Loop();

    std::thread m_thread;
    std::mutex m_queueLock;
    std::condition_variable m_queueChanged;
    IMediaSample* m_waiting = nullptr;
    bool m_endOfStream = false;
    bool m_quit = false;
    LONG m_dropped = 0;
};

class CSmartTeeFilter : public CBaseFilter {
public:
    CSmartTeeFilter(LPUNKNOWN pUnk, HRESULT* phr);
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    int GetPinCount() override { return 3; }
    CBasePin* GetPin(int n) override;

    CSmartTeeInput& Input() { return m_input; }
    CSmartTeeCapture& Capture() { return m_capture; }
    CSmartTeePreview& Preview() { return m_preview; }

private:
    CCritSec m_lock;
    CSmartTeeInput m_input;
    CSmartTeeCapture m_capture;
    CSmartTeePreview m_preview;
};
