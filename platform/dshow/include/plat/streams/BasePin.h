// The pin base: connection by media type, the connection type, direction,
// name and the stream segment. Connect with a partial or no type tries the
// receiving pin's types first, then the pin's own (m_bTryMyTypesFirst
// reverses that); a type CheckMediaType does not answer S_OK for is
// refused.
#pragma once

#include "plat/streams/BaseFilter.h"

// Holds one end of a connection and the rules for making it. Connect starts on one pin and reaches
// the other through ReceiveConnection, while derived classes steer the outcome through the virtual
// CheckMediaType, CheckConnect, SetMediaType, CompleteConnect and BreakConnect. The peer, the
// agreed type and the segment are kept here for derived pins to use. The pin leans on its filter
// for the running state, so m_pFilter must be valid.
class PLATDSHOW_API CBasePin : public CUnknown, public IPin, public IQualityControl {
public:
    CBasePin(const TCHAR* pObjectName, CBaseFilter* pFilter, CCritSec* pLock, HRESULT* phr, LPCWSTR pName,
             PIN_DIRECTION dir);
    ~CBasePin() override;

    // CUnknown carries the non-delegating methods; this supplies the IUnknown that both interface
    // bases ask for.
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    ULONG NonDelegatingAddRef() override;
    ULONG NonDelegatingRelease() override;

    // IPin
    STDMETHODIMP Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) override;
    // The peer's half of Connect: the connecting pin calls it with the proposed type, and a
    // failure refuses that type.
    STDMETHODIMP ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP ConnectedTo(IPin** pPin) override;
    STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* pmt) override;
    STDMETHODIMP QueryPinInfo(PIN_INFO* pInfo) override;
    STDMETHODIMP QueryDirection(PIN_DIRECTION* pPinDir) override;
    STDMETHODIMP QueryId(LPWSTR* Id) override;
    STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* pmt) override;
    STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** ppEnum) override;
    STDMETHODIMP QueryInternalConnections(IPin** apPin, ULONG* nPin) override;
    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;
    // IQualityControl
    STDMETHODIMP Notify(IBaseFilter* pSender, Quality q) override;
    STDMETHODIMP SetSink(IQualityControl* piqc) override;

    BOOL IsConnected() const { return m_Connected != nullptr; }
    // A borrowed pointer, null when unconnected; ConnectedTo, by COM's rules, gives its caller a
    // reference to release.
    IPin* GetConnected() { return m_Connected; }
    BOOL IsStopped() { return m_pFilter->IsStopped(); }
    virtual LONG GetMediaTypeVersion();
    void IncrementTypeVersion();

    virtual HRESULT Active();
    virtual HRESULT Inactive();
    virtual HRESULT Run(REFERENCE_TIME tStart);

    // Pure, so each concrete pin decides which types it takes. Answer S_OK alone for acceptance:
    // S_FALSE passes SUCCEEDED but still refuses the type.
    virtual HRESULT CheckMediaType(const CMediaType* pmt) = 0;
    virtual HRESULT SetMediaType(const CMediaType* pmt);
    virtual HRESULT CheckConnect(IPin* pPin);
    virtual HRESULT BreakConnect();
    virtual HRESULT CompleteConnect(IPin* pReceivePin);
    // The pin's own preferred types from 0; VFW_S_NO_MORE_ITEMS past the end.
    virtual HRESULT GetMediaType(int iPosition, CMediaType* pMediaType);

    REFERENCE_TIME CurrentStopTime() { return m_tStop; }
    REFERENCE_TIME CurrentStartTime() { return m_tStart; }
    double CurrentRate() { return m_dRate; }
    // The pin's own buffer, not a copy; do not free it.
    LPWSTR Name() { return m_pName; }
    void SetReconnectWhenActive(bool bCanReconnect) { m_bCanReconnectWhenActive = bCanReconnect; }
    bool CanReconnectWhenActive() { return m_bCanReconnectWhenActive; }
    // A reference to the pin's own type, so a change made through it changes the pin.
    CMediaType& CurrentMediaType() { return m_mt; }
    CBaseFilter* GetFilter() { return m_pFilter; }

protected:
    HRESULT DisconnectInternal();
    HRESULT AttemptConnection(IPin* pReceivePin, const CMediaType* pmt);
    HRESULT TryMediaTypes(IPin* pReceivePin, const CMediaType* pmt, IEnumMediaTypes* pEnum);
    HRESULT AgreeMediaType(IPin* pReceivePin, const CMediaType* pmt);
    HRESULT CheckNotConnectedAndStopped();

    WCHAR* m_pName;
    IPin* m_Connected;
    PIN_DIRECTION m_dir;
    // A pointer to a lock given at construction, so it must outlive the pin.
    CCritSec* m_pLock;
    bool m_bRunTimeError;
    bool m_bCanReconnectWhenActive;
    bool m_bTryMyTypesFirst;
    CBaseFilter* m_pFilter;
    IQualityControl* m_pQSink;
    LONG m_TypeVersion;
    CMediaType m_mt;
    CRefTime m_tStart;
    CRefTime m_tStop;
    double m_dRate;
};
