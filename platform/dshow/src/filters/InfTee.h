// The infinite tee (CLSID_InfTee): one input "Input" and outputs "Output1",
// "Output2", ..., with always one free output: a new one appears each time
// the last free one connects. Pins are never removed while the filter
// lives (a disconnected output is free again).
//
// Outputs connect only once the input is; they offer the upstream pin's
// types (the input's type first) and take a type when every other
// connected output's peer accepts it (QueryAccept) and, when it differs
// from the input's, the upstream pin accepts it too: then the input is
// reconnected with it. Every output hands the input's allocator to its
// peer as read-only and delivers the same samples; end of stream, flushes
// and segments go to every connected output.
#pragma once

#include "plat/streams.h"

#include <memory>
#include <vector>

class CInfTeeFilter;

class CInfTeeInput : public CBaseInputPin {
public:
    CInfTeeInput(CInfTeeFilter* pTee, CCritSec* pLock, HRESULT* phr);
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    STDMETHODIMP NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) override;
    STDMETHODIMP Receive(IMediaSample* pSample) override;
    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;
    STDMETHODIMP NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;
    HRESULT BreakConnect() override;

private:
    CInfTeeFilter* m_pTee;
};

class CInfTeeOutput : public CBaseOutputPin {
public:
    CInfTeeOutput(CInfTeeFilter* pTee, CCritSec* pLock, HRESULT* phr, LPCWSTR name);
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    HRESULT CheckConnect(IPin* pPin) override;
    HRESULT CompleteConnect(IPin* pReceivePin) override;
    HRESULT DecideAllocator(IMemInputPin* pPin, IMemAllocator** ppAlloc) override;
    HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES*) override { return S_OK; }
    HRESULT BreakConnect() override;
    // The allocator is the input's: its upstream commits it.
    HRESULT Active() override { return S_OK; }
    HRESULT Inactive() override { return S_OK; }
    // Hands the input's allocator (again) to the peer.
    HRESULT ShareAllocator(IMemAllocator* pAllocator);

private:
    CInfTeeFilter* m_pTee;
};

class CInfTeeFilter : public CBaseFilter {
public:
    CInfTeeFilter(LPUNKNOWN pUnk, HRESULT* phr);
    ~CInfTeeFilter() override;
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;

    CInfTeeInput* Input() { return m_input.get(); }
    // The connected outputs.
    std::vector<CInfTeeOutput*> ConnectedOutputs();
    // Whether every connected output but except accepts the type downstream.
    bool OutputsAccept(const CMediaType* pmt, CInfTeeOutput* except);
    // Adds a free output when none is left.
    void KeepOneFree();

private:
    CCritSec m_lock;
    std::unique_ptr<CInfTeeInput> m_input;
    std::vector<std::unique_ptr<CInfTeeOutput>> m_outputs;
};
