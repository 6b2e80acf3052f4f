// Seeking passed upstream: IMediaSeeking and IMediaPosition of a filter
// answered by the output pin connected to its input pin. The renderer's
// variant also knows the media time of the last sample it rendered.
#pragma once

#include "plat/streams/CritSec.h"
#include "plat/streams/MediaType.h"
#include "plat/streams/SeekingTimeFormat.h"

// Offers a filter's seeking through two interfaces and forwards the questions to whatever is
// connected upstream of one pin. CMediaPosition supplies the IUnknown and IDispatch plumbing,
// CPosPassThru adds the forwarding through GetPeerSeeking and GetPeer, and CRendererPosPassThru
// overrides GetMediaTime to answer from times registered during rendering. A renderer therefore
// has to keep registering times for that answer to stay current.
class PLATDSHOW_API CMediaPosition : public IMediaPosition, public CUnknown {
public:
    CMediaPosition(const TCHAR* pName, LPUNKNOWN pUnk);
    CMediaPosition(const TCHAR* pName, LPUNKNOWN pUnk, HRESULT* phr);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IMediaPosition derives from IDispatch, so these four must be implemented before the class
    // can be instantiated.
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
    STDMETHODIMP GetTypeInfo(UINT itinfo, LCID lcid, ITypeInfo** pptinfo) override;
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgdispid) override;
    STDMETHODIMP Invoke(DISPID dispidMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pdispparams,
                        VARIANT* pvarResult, EXCEPINFO* pexcepinfo, UINT* puArgErr) override;
};

class PLATDSHOW_API CPosPassThru : public CSeekingTimeFormat, public CMediaPosition {
public:
    CPosPassThru(const TCHAR* pName, LPUNKNOWN pUnk, HRESULT* phr, IPin* pPin);

    // Needed again although CMediaPosition has it: IMediaSeeking brings a second set of IUnknown
    // methods, which CSeekingTimeFormat leaves to the derived class.
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IMediaSeeking (its time-format half passed on by CSeekingTimeFormat)
    STDMETHODIMP GetCapabilities(DWORD* pCapabilities) override;
    STDMETHODIMP GetDuration(LONGLONG* pDuration) override;
    STDMETHODIMP GetStopPosition(LONGLONG* pStop) override;
    STDMETHODIMP GetCurrentPosition(LONGLONG* pCurrent) override;
    STDMETHODIMP SetPositions(LONGLONG* pCurrent, DWORD CurrentFlags, LONGLONG* pStop, DWORD StopFlags) override;
    STDMETHODIMP GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) override;
    STDMETHODIMP GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) override;
    STDMETHODIMP SetRate(double dRate) override;
    STDMETHODIMP GetRate(double* pdRate) override;
    STDMETHODIMP GetPreroll(LONGLONG* pllPreroll) override;

    // IMediaPosition
    STDMETHODIMP get_Duration(REFTIME* plength) override;
    // REFTIME is seconds in a double, while the IMediaSeeking methods count 100 ns units when in
    // media time: 1.5 here matches 15,000,000 there.
    STDMETHODIMP put_CurrentPosition(REFTIME llTime) override;
    STDMETHODIMP get_StopTime(REFTIME* pllTime) override;
    STDMETHODIMP put_StopTime(REFTIME llTime) override;
    STDMETHODIMP get_PrerollTime(REFTIME* pllTime) override;
    STDMETHODIMP put_PrerollTime(REFTIME llTime) override;
    STDMETHODIMP get_Rate(double* pdRate) override;
    STDMETHODIMP put_Rate(double dRate) override;
    STDMETHODIMP get_CurrentPosition(REFTIME* pllTime) override;
    STDMETHODIMP CanSeekForward(LONG* pCanSeekForward) override;
    STDMETHODIMP CanSeekBackward(LONG* pCanSeekBackward) override;

    // Nothing to do, as this class holds no cached position, just the pin.
    HRESULT ForceRefresh() { return S_OK; }

protected:
    // The upstream pin's seeking interface (AddRef'd); E_NOTIMPL or
    // VFW_E_NOT_CONNECTED when there is none.
    HRESULT GetPeerSeeking(IMediaSeeking** ppMS);
    HRESULT GetPeer(IMediaPosition** ppMP);
    // Sends the time-format questions to the same peer as the seeking calls. An error from
    // GetPeerSeeking, such as VFW_E_NOT_CONNECTED, thus becomes the answer to them.
    HRESULT TimeFormatPeer(IMediaSeeking** ppPeer) override { return GetPeerSeeking(ppPeer); }
    virtual HRESULT GetMediaTime(LONGLONG* pStartTime, LONGLONG* pEndTime);

    // No destructor here releases the pin, so it must outlive this object's use of it.
    IPin* m_pPin;
};

class PLATDSHOW_API CRendererPosPassThru : public CPosPassThru {
public:
    CRendererPosPassThru(const TCHAR* pName, LPUNKNOWN pUnk, HRESULT* phr, IPin* pPin);

    HRESULT RegisterMediaTime(IMediaSample* pMediaSample);
    HRESULT RegisterMediaTime(LONGLONG StartTime, LONGLONG EndTime);
    HRESULT GetMediaTime(LONGLONG* pStartTime, LONGLONG* pEndTime) override;
    HRESULT ResetMediaTime();
    HRESULT EOS();

private:
    CCritSec m_PositionLock;
    LONGLONG m_StartMedia;
    LONGLONG m_EndMedia;
    // Needed beside the two times because 0 to 0 is itself a possible range and can't stand for
    // "nothing registered".
    BOOL m_bReset;
};

// The result is a plain IUnknown, so the caller queries it for IMediaSeeking or IMediaPosition.
PLATDSHOW_API HRESULT CreatePosPassThru(LPUNKNOWN pAgg, BOOL bRenderer, IPin* pPin, IUnknown** ppPassThru);
