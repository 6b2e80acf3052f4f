// A renderer of one input pin that presents each sample at its time on the
// graph's clock (at once without a clock or time stamps). It holds one
// sample while paused, sends EC_COMPLETE once after end of stream while
// running, and answers seeking through CRendererPosPassThru.
#pragma once

#include "plat/streams/AMEvent.h"
#include "plat/streams/BaseInputPin.h"
#include "plat/streams/PosPassThru.h"

class CBaseRenderer;

class PLATDSHOW_API CRendererInputPin : public CBaseInputPin {
public:
    CRendererInputPin(CBaseRenderer* pRenderer, HRESULT* phr, LPCWSTR Name);

    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;
    STDMETHODIMP Receive(IMediaSample* pMediaSample) override;
    HRESULT BreakConnect() override;
    HRESULT CompleteConnect(IPin* pReceivePin) override;
    HRESULT SetMediaType(const CMediaType* pmt) override;
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT Active() override;
    HRESULT Inactive() override;
    STDMETHODIMP QueryId(LPWSTR* Id) override;

protected:
    CBaseRenderer* m_pRenderer;
};

class PLATDSHOW_API CBaseRenderer : public CBaseFilter {
public:
    CBaseRenderer(REFCLSID RenderClass, const TCHAR* pName, LPUNKNOWN pUnk, HRESULT* phr);
    ~CBaseRenderer() override;

    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP Stop() override;
    STDMETHODIMP Pause() override;
    STDMETHODIMP Run(REFERENCE_TIME StartTime) override;
    STDMETHODIMP GetState(DWORD dwMSecs, FILTER_STATE* State) override;
    STDMETHODIMP FindPin(LPCWSTR Id, IPin** ppPin) override;
    int GetPinCount() override;
    CBasePin* GetPin(int n) override;

    // What a subclass writes.
    virtual HRESULT CheckMediaType(const CMediaType*) = 0;
    virtual HRESULT DoRenderSample(IMediaSample* pMediaSample) = 0;
    virtual HRESULT SetMediaType(const CMediaType*) { return NOERROR; }
    virtual HRESULT BreakConnect();
    virtual HRESULT CompleteConnect(IPin*) { return NOERROR; }
    virtual HRESULT OnStartStreaming() { return NOERROR; }
    virtual HRESULT OnStopStreaming() { return NOERROR; }
    virtual void OnReceiveFirstSample(IMediaSample*) {}
    virtual HRESULT OnReceive(IMediaSample* pMediaSample);

    virtual HRESULT Receive(IMediaSample* pMediaSample);
    virtual HRESULT EndOfStream();
    virtual HRESULT BeginFlush();
    virtual HRESULT EndFlush();
    virtual HRESULT Active();
    virtual HRESULT Inactive();
    virtual HRESULT SendEndOfStream();
    void NotifyEndOfStream();
    BOOL IsEndOfStream() { return m_bEOS; }
    BOOL IsStreaming();
    CRendererPosPassThru* GetPosition() { return m_pPosition; }
    void SetRepaintStatus(BOOL) {}

protected:
    friend class CRendererInputPin;
    // Waits until the sample's start time on the clock, or until the state
    // changes or a flush ends the wait. S_FALSE: do not render.
    HRESULT WaitForRenderTime(IMediaSample* pMediaSample);

    CRendererPosPassThru* m_pPosition;
    CAMEvent m_RenderEvent;
    CAMEvent m_ThreadSignal;
    CAMEvent m_evComplete; // manual: set while a paused renderer has what it needs
    BOOL m_bAbort;
    BOOL m_bStreaming;
    BOOL m_bEOS;
    BOOL m_bEOSDelivered;
    IMediaSample* m_pMediaSample;
    CRendererInputPin* m_pInputPin;
    CCritSec m_InterfaceLock;
    CCritSec m_RendererLock;
};
