/*
 * Declares a renderer that discards its input, together with the pin that feeds it. Derived
 * filters change the behaviour by overriding the filter's hooks and leave the pin as it is.
 * Samples arrive at the pin on the upstream thread and end in OnReceive, while the default hooks
 * accept what they are given. The filter owns the pin, and the pin refers back with a plain
 * uncounted pointer.
 */
#pragma once

#include "plat/streams.h"
#include "zkengine/FilterIds.h"

class CUntimedRendererFilter;

// Takes every type and consumes every sample at once, keeping its pass time.
class CNilRenderedInputPin : public CRenderedInputPin, public IPassTime {
public:
    CNilRenderedInputPin(CUntimedRendererFilter* filter, CCritSec* lock, HRESULT* result);

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP GetPassTime(double* seconds) override;

    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT SetMediaType(const CMediaType* type) override;
    HRESULT BreakConnect() override;
    STDMETHODIMP Receive(IMediaSample* sample) override;
    // E_NOTIMPL means no wishes, which leaves buffer count and size to upstream.
    STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) override { return E_NOTIMPL; }
    STDMETHODIMP ReceiveCanBlock() override;

private:
    CUntimedRendererFilter* mFilter;
    // In seconds. Nothing resets it, so it outlasts a stop and a new run.
    double mPassTime = 0;
};

// "Zelkora Untimed Renderer": a null renderer, and the base of the writers
// and the wave-out renderer, which override the hooks.
class CUntimedRendererFilter : public CBaseFilter {
public:
    CUntimedRendererFilter(LPUNKNOWN outer, HRESULT* result);
    CUntimedRendererFilter(const TCHAR* name, LPUNKNOWN outer, REFCLSID clsid, HRESULT* result);
    ~CUntimedRendererFilter() override;

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? mPin : nullptr; }

    virtual HRESULT CheckMediaType(const CMediaType*) { return S_OK; }
    virtual HRESULT SetMediaType(const CMediaType*) { return S_OK; }
    virtual void BreakConnect() {}
    // S_OK means that Receive may block; a filter that cannot block would answer S_FALSE.
    virtual HRESULT ReceiveCanBlock() { return S_OK; }
    virtual HRESULT OnReceive(IMediaSample*) { return S_OK; }

    CNilRenderedInputPin* Pin() { return mPin; }

protected:
    CCritSec mLock;
    CNilRenderedInputPin* mPin = nullptr;
    // Null until the first seeking query; then holds one reference on the inner unknown.
    CPosPassThru* mPosition = nullptr;
};
