// A filter with one input and one output that turns each input sample into
// an output sample (Transform). Receiving runs under m_csReceive; state
// changes under m_csFilter. Stop leaves the state as it was when
// StopStreaming fails.
#pragma once

#include "plat/streams/BaseFilter.h"

class CTransformInputPin;
class CTransformOutputPin;

class PLATDSHOW_API CTransformFilter : public CBaseFilter {
public:
    // The constructor gets no pins, and both pin classes are only forward-declared here, which is
    // enough because the filter holds them by pointer.
    CTransformFilter(const TCHAR* pName, LPUNKNOWN pUnk, REFCLSID clsid);
    ~CTransformFilter() override;

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;
    STDMETHODIMP FindPin(LPCWSTR Id, IPin** ppPin) override;
    STDMETHODIMP Stop() override;
    STDMETHODIMP Pause() override;

    // What a subclass writes.
    virtual HRESULT Transform(IMediaSample* pIn, IMediaSample* pOut);
    // These four have no default, so a subclass must supply them all before it can be created;
    // Transform has a body to fall back on.
    virtual HRESULT CheckInputType(const CMediaType* mtIn) = 0;
    // Sees both types at once, so a pair can be refused even when each type would do by itself.
    virtual HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) = 0;
    virtual HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pprop) = 0;
    virtual HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) = 0;

    virtual HRESULT StartStreaming();
    virtual HRESULT StopStreaming();
    virtual HRESULT AlterQuality(Quality q);
    virtual HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt);
    virtual HRESULT CheckConnect(PIN_DIRECTION dir, IPin* pPin);
    virtual HRESULT BreakConnect(PIN_DIRECTION dir);
    virtual HRESULT CompleteConnect(PIN_DIRECTION direction, IPin* pReceivePin);
    virtual HRESULT Receive(IMediaSample* pSample);
    virtual HRESULT EndOfStream();
    virtual HRESULT BeginFlush();
    virtual HRESULT EndFlush();
    virtual HRESULT NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate);

    // Both accessors return the member as it stands, null included, and add no reference for the
    // caller.
    CTransformInputPin* InputPin() { return m_pInput; }
    CTransformOutputPin* OutputPin() { return m_pOutput; }

protected:
    HRESULT InitializeOutputSample(IMediaSample* pSample, IMediaSample** ppOutSample);

    BOOL m_bEOSDelivered;
    BOOL m_bSampleSkipped;
    BOOL m_bQualityChanged;
    // Two separate locks: code that needs both must take them in one fixed order, or a streaming
    // thread and a controlling thread can block each other for good.
    CCritSec m_csFilter;
    CCritSec m_csReceive;

    // The pins are friends so that they can reach the flags, the locks and each other's pointers
    // directly.
    friend class CTransformInputPin;
    friend class CTransformOutputPin;
    CTransformInputPin* m_pInput;
    CTransformOutputPin* m_pOutput;
};
