// An input pin that receives samples (IMemInputPin). Receive checks the
// streaming state: stopped answers VFW_E_WRONG_STATE, flushing S_FALSE.
#pragma once

#include "plat/streams/BasePin.h"

// The receiving end of a sample connection, joining CBasePin's connection handling to the
// IMemInputPin transport. The two sides settle the allocator through GetAllocator,
// GetAllocatorRequirements and NotifyAllocator before samples arrive at Receive. The flushing flag
// lies between BeginFlush and EndFlush and bears on whether samples are taken.
class PLATDSHOW_API CBaseInputPin : public CBasePin, public IMemInputPin {
public:
    CBaseInputPin(const TCHAR* pObjectName, CBaseFilter* pFilter, CCritSec* pLock, HRESULT* phr, LPCWSTR pName);
    ~CBaseInputPin() override;

    // Both bases bring in IUnknown, so the class needs this one set of methods to serve them.
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    STDMETHODIMP GetAllocator(IMemAllocator** ppAllocator) override;
    STDMETHODIMP NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) override;
    STDMETHODIMP Receive(IMediaSample* pSample) override;
    STDMETHODIMP ReceiveMultiple(IMediaSample** pSamples, LONG nSamples, LONG* nSamplesProcessed) override;
    STDMETHODIMP ReceiveCanBlock() override;
    STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES* pProps) override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;

    HRESULT BreakConnect() override;
    HRESULT Inactive() override;
    BOOL IsReadOnly() { return m_bReadOnly; }
    BOOL IsFlushing() { return m_bFlushing; }
    virtual HRESULT CheckStreaming();
    // Adds no reference; the pointer is borrowed from the pin.
    IMemAllocator* PeekAllocator() const { return m_pAllocator; }

protected:
    IMemAllocator* m_pAllocator;
    BYTE m_bReadOnly;
    BYTE m_bFlushing;
    AM_SAMPLE2_PROPERTIES m_SampleProps;
};
