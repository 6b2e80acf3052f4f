// An output pin that delivers samples to an IMemInputPin: it agrees an
// allocator with the input pin at connection and commits it while active.
#pragma once

#include "plat/streams/BasePin.h"

class PLATDSHOW_API CBaseOutputPin : public CBasePin {
public:
    CBaseOutputPin(const TCHAR* pObjectName, CBaseFilter* pFilter, CCritSec* pLock, HRESULT* phr, LPCWSTR pName);
    ~CBaseOutputPin() override;

    HRESULT CompleteConnect(IPin* pReceivePin) override;
    // The input pin's allocator when it has one, else one of our own; sized
    // by DecideBufferSize and announced with NotifyAllocator.
    virtual HRESULT DecideAllocator(IMemInputPin* pPin, IMemAllocator** pAlloc);
    virtual HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* ppropInputRequest) = 0;
    virtual HRESULT GetDeliveryBuffer(IMediaSample** ppSample, REFERENCE_TIME* pStartTime,
                                      REFERENCE_TIME* pEndTime, DWORD dwFlags);
    virtual HRESULT Deliver(IMediaSample* pSample);
    virtual HRESULT InitAllocator(IMemAllocator** ppAlloc);
    HRESULT CheckConnect(IPin* pPin) override;
    HRESULT BreakConnect() override;
    HRESULT Active() override;
    HRESULT Inactive() override;

    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;

    virtual HRESULT DeliverEndOfStream();
    virtual HRESULT DeliverBeginFlush();
    virtual HRESULT DeliverEndFlush();
    virtual HRESULT DeliverNewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate);

    IMemAllocator* PeekAllocator() const { return m_pAllocator; }
    // Takes a reference to the allocator in use (the previous is released).
    void SetAllocator(IMemAllocator* pAllocator);
    IMemInputPin* ConnectedIMemInputPin() { return m_pInputPin; }

protected:
    IMemAllocator* m_pAllocator;
    IMemInputPin* m_pInputPin;
};
