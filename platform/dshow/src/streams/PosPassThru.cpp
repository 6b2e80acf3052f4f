/*
 * Lets a filter answer seeking and position calls by passing them to the filter connected to its
 * input pin. CPosPassThru looks up the peer's interface for each forwarded call, so it follows
 * reconnections and holds no peer between calls. Requests for the current position first try
 * GetMediaTime, which fails in the base class and is answered by CRendererPosPassThru from the
 * last registered sample. That renderer state, the two times and m_bReset, is written under
 * m_PositionLock. CreatePosPassThru builds either kind for aggregation.
 */
#include "plat/streams/PosPassThru.h"

CMediaPosition::CMediaPosition(const TCHAR* pName, LPUNKNOWN pUnk) : CUnknown(pName, pUnk) {}

CMediaPosition::CMediaPosition(const TCHAR* pName, LPUNKNOWN pUnk, HRESULT*) : CUnknown(pName, pUnk) {}

HRESULT CMediaPosition::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IMediaPosition)
        return GetInterface(static_cast<IMediaPosition*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// Reports no type information, in line with the other IDispatch methods here, which all return
// E_NOTIMPL.
STDMETHODIMP CMediaPosition::GetTypeInfoCount(UINT* pctinfo)
{
    CheckPointer(pctinfo, E_POINTER);
    *pctinfo = 0;
    return S_OK;
}

STDMETHODIMP CMediaPosition::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

STDMETHODIMP CMediaPosition::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

STDMETHODIMP CMediaPosition::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}

CPosPassThru::CPosPassThru(const TCHAR* pName, LPUNKNOWN pUnk, HRESULT* phr, IPin* pPin)
    : CMediaPosition(pName, pUnk), m_pPin(pPin)
{
    // A constructor cannot return a result, so the creator must check phr and delete the object.
    if (pPin == nullptr && phr != nullptr)
        *phr = E_POINTER;
}

HRESULT CPosPassThru::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    CheckPointer(ppv, E_POINTER);
    *ppv = nullptr;
    // Adds IMediaSeeking here; IMediaPosition and IUnknown are left to the base classes.
    if (riid == IID_IMediaSeeking)
        return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
    return CMediaPosition::NonDelegatingQueryInterface(riid, ppv);
}

// Returns the peer's interface with a reference that the caller must release. An unconnected pin
// and a peer without the interface both give E_NOTIMPL, so callers cannot tell them apart.
HRESULT CPosPassThru::GetPeerSeeking(IMediaSeeking** ppMS)
{
    *ppMS = nullptr;
    IPin* pConnected = nullptr;
    HRESULT hr = m_pPin->ConnectedTo(&pConnected);
    if (FAILED(hr))
        return E_NOTIMPL;
    IMediaSeeking* pMS = nullptr;
    hr = pConnected->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&pMS));
    // The pin was needed just for the query; the interface found holds its own reference.
    pConnected->Release();
    if (FAILED(hr))
        return E_NOTIMPL;
    *ppMS = pMS;
    return S_OK;
}

// The same lookup as GetPeerSeeking, for IMediaPosition.
HRESULT CPosPassThru::GetPeer(IMediaPosition** ppMP)
{
    *ppMP = nullptr;
    IPin* pConnected = nullptr;
    HRESULT hr = m_pPin->ConnectedTo(&pConnected);
    if (FAILED(hr))
        return E_NOTIMPL;
    IMediaPosition* pMP = nullptr;
    hr = pConnected->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&pMP));
    pConnected->Release();
    if (FAILED(hr))
        return E_NOTIMPL;
    *ppMP = pMP;
    return S_OK;
}

// The failure sends position queries on to the peer, since a plain pass-through has no position of
// its own.
HRESULT CPosPassThru::GetMediaTime(LONGLONG*, LONGLONG*) { return E_FAIL; }

// Forms the rest of a method body: it declares pMS and hr and ends in a return. A method that uses
// it must not declare those names in the same scope, and nothing after it would run. The peer is
// released before the result goes back, whether the call succeeded or not.
#define PASS_SEEKING(call)                   \
    IMediaSeeking* pMS = nullptr;            \
    HRESULT hr = GetPeerSeeking(&pMS);       \
    if (FAILED(hr))                          \
        return hr;                           \
    hr = pMS->call;                          \
    pMS->Release();                          \
    return hr

// The counterpart of PASS_SEEKING for IMediaPosition, with pMP in place of pMS.
#define PASS_POSITION(call)                  \
    IMediaPosition* pMP = nullptr;           \
    HRESULT hr = GetPeer(&pMP);              \
    if (FAILED(hr))                          \
        return hr;                           \
    hr = pMP->call;                          \
    pMP->Release();                          \
    return hr

STDMETHODIMP CPosPassThru::GetCapabilities(DWORD* pCaps) { PASS_SEEKING(GetCapabilities(pCaps)); }
STDMETHODIMP CPosPassThru::GetDuration(LONGLONG* pDuration) { PASS_SEEKING(GetDuration(pDuration)); }
STDMETHODIMP CPosPassThru::GetStopPosition(LONGLONG* pStop) { PASS_SEEKING(GetStopPosition(pStop)); }
STDMETHODIMP CPosPassThru::SetPositions(LONGLONG* pCurrent, DWORD CurrentFlags, LONGLONG* pStop, DWORD StopFlags)
{
    PASS_SEEKING(SetPositions(pCurrent, CurrentFlags, pStop, StopFlags));
}
STDMETHODIMP CPosPassThru::GetPositions(LONGLONG* pCurrent, LONGLONG* pStop)
{
    PASS_SEEKING(GetPositions(pCurrent, pStop));
}
STDMETHODIMP CPosPassThru::GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest)
{
    PASS_SEEKING(GetAvailable(pEarliest, pLatest));
}
STDMETHODIMP CPosPassThru::SetRate(double dRate) { PASS_SEEKING(SetRate(dRate)); }
STDMETHODIMP CPosPassThru::GetRate(double* pdRate) { PASS_SEEKING(GetRate(pdRate)); }
STDMETHODIMP CPosPassThru::GetPreroll(LONGLONG* pllPreroll) { PASS_SEEKING(GetPreroll(pllPreroll)); }

STDMETHODIMP CPosPassThru::GetCurrentPosition(LONGLONG* pCurrent)
{
    CheckPointer(pCurrent, E_POINTER);
    // A renderer knows where it is from the samples it rendered.
    LONGLONG llStop = 0;
    // The result is tested without a local hr because PASS_SEEKING declares one below.
    if (SUCCEEDED(GetMediaTime(pCurrent, &llStop)))
        return S_OK;
    PASS_SEEKING(GetCurrentPosition(pCurrent));
}

STDMETHODIMP CPosPassThru::get_Duration(REFTIME* plength) { PASS_POSITION(get_Duration(plength)); }
STDMETHODIMP CPosPassThru::put_CurrentPosition(REFTIME llTime) { PASS_POSITION(put_CurrentPosition(llTime)); }
STDMETHODIMP CPosPassThru::get_StopTime(REFTIME* pllTime) { PASS_POSITION(get_StopTime(pllTime)); }
STDMETHODIMP CPosPassThru::put_StopTime(REFTIME llTime) { PASS_POSITION(put_StopTime(llTime)); }
STDMETHODIMP CPosPassThru::get_PrerollTime(REFTIME* pllTime) { PASS_POSITION(get_PrerollTime(pllTime)); }
STDMETHODIMP CPosPassThru::put_PrerollTime(REFTIME llTime) { PASS_POSITION(put_PrerollTime(llTime)); }
STDMETHODIMP CPosPassThru::get_Rate(double* pdRate) { PASS_POSITION(get_Rate(pdRate)); }
STDMETHODIMP CPosPassThru::put_Rate(double dRate) { PASS_POSITION(put_Rate(dRate)); }
STDMETHODIMP CPosPassThru::CanSeekForward(LONG* pCanSeekForward) { PASS_POSITION(CanSeekForward(pCanSeekForward)); }
STDMETHODIMP CPosPassThru::CanSeekBackward(LONG* pCanSeekBackward)
{
    PASS_POSITION(CanSeekBackward(pCanSeekBackward));
}

STDMETHODIMP CPosPassThru::get_CurrentPosition(REFTIME* pllTime)
{
    CheckPointer(pllTime, E_POINTER);
    LONGLONG llStart = 0;
    LONGLONG llStop = 0;
    // The local position is in 100-nanosecond units and IMediaPosition wants seconds, so a start
    // of 25000000 becomes 2.5.
    if (SUCCEEDED(GetMediaTime(&llStart, &llStop))) {
        *pllTime = double(llStart) / UNITS;
        return S_OK;
    }
    PASS_POSITION(get_CurrentPosition(pllTime));
}

// Starts in the reset state, so until a sample is registered the current position comes from the
// peer.
CRendererPosPassThru::CRendererPosPassThru(const TCHAR* pName, LPUNKNOWN pUnk, HRESULT* phr, IPin* pPin)
    : CPosPassThru(pName, pUnk, phr, pPin), m_StartMedia(0), m_EndMedia(0), m_bReset(TRUE)
{
}

HRESULT CRendererPosPassThru::RegisterMediaTime(IMediaSample* pMediaSample)
{
    CheckPointer(pMediaSample, E_POINTER);
    REFERENCE_TIME StartMedia = 0;
    REFERENCE_TIME EndMedia = 0;
    CAutoLock cAutoLock(&m_PositionLock);
    // A sample without a time leaves the earlier position untouched. One with a start but no stop
    // is still accepted: CMediaSample returns a success code and start + 1 as the end.
    if (FAILED(pMediaSample->GetTime(&StartMedia, &EndMedia)))
        return E_FAIL;
    m_StartMedia = StartMedia;
    m_EndMedia = EndMedia;
    m_bReset = FALSE;
    return NOERROR;
}

// For callers that already know the times and have no sample to read them from.
HRESULT CRendererPosPassThru::RegisterMediaTime(LONGLONG StartTime, LONGLONG EndTime)
{
    CAutoLock cAutoLock(&m_PositionLock);
    m_StartMedia = StartTime;
    m_EndMedia = EndTime;
    m_bReset = FALSE;
    return NOERROR;
}

HRESULT CRendererPosPassThru::GetMediaTime(LONGLONG* pStartTime, LONGLONG* pEndTime)
{
    CAutoLock cAutoLock(&m_PositionLock);
    // Zero is a valid position, so the flag, not the times, tells whether anything was registered.
    if (m_bReset)
        return E_FAIL;
    // The times of the last sample rendered.
    LONGLONG start = m_StartMedia;
    LONGLONG end = m_EndMedia;
    if (pStartTime != nullptr)
        *pStartTime = start;
    if (pEndTime != nullptr)
        *pEndTime = end;
    return NOERROR;
}

// Forgets the position, for instance before a new run; queries go to the peer again until the next
// registration.
HRESULT CRendererPosPassThru::ResetMediaTime()
{
    CAutoLock cAutoLock(&m_PositionLock);
    m_StartMedia = 0;
    m_EndMedia = 0;
    m_bReset = TRUE;
    return NOERROR;
}

HRESULT CRendererPosPassThru::EOS()
{
    HRESULT hr;
    // With no sample registered there is no local position to move to the end.
    if (m_bReset) {
        hr = E_FAIL;
    } else {
        LONGLONG llStop = 0;
        // The peer is asked before the lock is taken, so m_PositionLock is not held during a call
        // into another filter.
        hr = GetStopPosition(&llStop);
        if (SUCCEEDED(hr)) {
            CAutoLock cAutoLock(&m_PositionLock);
            // Both times move to the stop position, so a query after the end of the stream reports
            // the full length even if the last sample ended earlier. If the stop position is
            // unavailable, the last sample's times remain.
            m_StartMedia = llStop;
            m_EndMedia = llStop;
        }
    }
    return hr;
}

HRESULT CreatePosPassThru(LPUNKNOWN pAgg, BOOL bRenderer, IPin* pPin, IUnknown** ppPassThru)
{
    CheckPointer(pPin, E_POINTER);
    CheckPointer(ppPassThru, E_POINTER);
    *ppPassThru = nullptr;
    HRESULT hr = S_OK;
    CPosPassThru* pPassThru = bRenderer
                                  ? new (std::nothrow) CRendererPosPassThru(NAME("Render PosPassThru"), pAgg, &hr, pPin)
                                  : new (std::nothrow) CPosPassThru(NAME("PosPassThru"), pAgg, &hr, pPin);
    if (pPassThru == nullptr)
        return E_OUTOFMEMORY;
    // The object has no references yet, so it is deleted directly.
    if (FAILED(hr)) {
        delete pPassThru;
        return hr;
    }
    // The inner unknown, as aggregation wants it.
    *ppPassThru = pPassThru->GetInner();
    // This reference belongs to the caller. It is taken on the inner unknown, as an ordinary
    // AddRef would count on the outer object.
    pPassThru->NonDelegatingAddRef();
    return S_OK;
}
