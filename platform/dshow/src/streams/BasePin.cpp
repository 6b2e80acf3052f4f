/*
 * Negotiates and holds the connection between two pins and supplies default behaviour for derived
 * pins. Connect runs on the starting side: AgreeMediaType picks candidate types, TryMediaTypes
 * walks an enumerator, and AttemptConnection carries one type through CheckConnect,
 * CheckMediaType, SetMediaType, the peer's ReceiveConnection and CompleteConnect.
 * ReceiveConnection makes the same local checks on the other side. m_Connected holds a counted
 * reference to the peer and is null while unconnected; m_mt holds the agreed type. Connecting and
 * disconnecting happen under m_pLock.
 */
#include "plat/streams/BasePin.h"

#include <cstring>

#include "../WideText.h"
#include "plat/streams/EnumMediaTypes.h"

using namespace platdshow;

namespace {
// Views the structure as the class without copying, so the result lives no longer than the
// argument.
const CMediaType* AsMediaType(const AM_MEDIA_TYPE* pmt) { return static_cast<const CMediaType*>(pmt); }

// Failures that only say "not this type" give way to a more telling one.
bool IsPlainRefusal(HRESULT hr) { return hr == E_FAIL || hr == E_INVALIDARG || hr == VFW_E_TYPE_NOT_ACCEPTED; }
} // namespace

CBasePin::CBasePin(const TCHAR* pObjectName, CBaseFilter* pFilter, CCritSec* pLock, HRESULT*, LPCWSTR pName,
                   PIN_DIRECTION dir)
    : CUnknown(pObjectName, nullptr), m_pName(WideDuplicate(pName)), m_Connected(nullptr), m_dir(dir),
      m_pLock(pLock), m_bRunTimeError(false), m_bCanReconnectWhenActive(false), m_bTryMyTypesFirst(false),
      m_pFilter(pFilter), m_pQSink(nullptr), m_TypeVersion(1), m_dRate(1.0)
{
}

CBasePin::~CBasePin()
{
    delete[] m_pName;
    if (m_Connected != nullptr) {
        m_Connected->Release();
        m_Connected = nullptr;
    }
}

HRESULT CBasePin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IPin)
        return GetInterface(static_cast<IPin*>(this), ppv);
    if (riid == IID_IQualityControl)
        return GetInterface(static_cast<IQualityControl*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// Pins live as long as their filter: references go to the filter.
ULONG CBasePin::NonDelegatingAddRef() { return m_pFilter->AddRef(); }

ULONG CBasePin::NonDelegatingRelease() { return m_pFilter->Release(); }

// A pin that sets m_bCanReconnectWhenActive may connect while the filter is active, but an
// existing connection has to be broken first in either case.
HRESULT CBasePin::CheckNotConnectedAndStopped()
{
    if (m_Connected != nullptr)
        return VFW_E_ALREADY_CONNECTED;
    if (!IsStopped() && !m_bCanReconnectWhenActive)
        return VFW_E_NOT_STOPPED;
    return S_OK;
}

STDMETHODIMP CBasePin::Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt)
{
    CheckPointer(pReceivePin, E_POINTER);
    CAutoLock cObjectLock(m_pLock);
    HRESULT hr = CheckNotConnectedAndStopped();
    if (FAILED(hr))
        return hr;
    if (pmt != nullptr && FAILED(PlatValidateMediaType(pmt, TRUE)))
        return VFW_E_INVALIDMEDIATYPE;
    hr = AgreeMediaType(pReceivePin, AsMediaType(pmt));
    if (FAILED(hr))
        return hr;
    return NOERROR;
}

// Tries exactly one type and undoes the steps already taken if one fails, so the caller can go on
// to the next type with the pin unconnected.
HRESULT CBasePin::AttemptConnection(IPin* pReceivePin, const CMediaType* pmt)
{
    HRESULT hr = CheckConnect(pReceivePin);
    if (FAILED(hr)) {
        BreakConnect();
        return hr;
    }
    hr = CheckMediaType(pmt);
    if (hr == NOERROR) {
        // m_Connected is set before SetMediaType, so overrides called from here on find the peer
        // in place.
        m_Connected = pReceivePin;
        m_Connected->AddRef();
        hr = SetMediaType(pmt);
        if (SUCCEEDED(hr)) {
            hr = pReceivePin->ReceiveConnection(static_cast<IPin*>(this), pmt);
            if (SUCCEEDED(hr)) {
                hr = CompleteConnect(pReceivePin);
                if (SUCCEEDED(hr))
                    return hr;
                // The peer has already accepted by now, so it must be told to let go too.
                pReceivePin->Disconnect();
            }
        }
    } else if (SUCCEEDED(hr) || hr == E_FAIL || hr == E_INVALIDARG) {
        // S_FALSE from CheckMediaType also counts as a refusal, as just NOERROR accepts a type.
        hr = VFW_E_TYPE_NOT_ACCEPTED;
    }
    if (m_Connected != nullptr) {
        m_Connected->Release();
        m_Connected = nullptr;
    }
    BreakConnect();
    return hr;
}

HRESULT CBasePin::TryMediaTypes(IPin* pReceivePin, const CMediaType* pmt, IEnumMediaTypes* pEnum)
{
    HRESULT hr = pEnum->Reset();
    if (FAILED(hr))
        return hr;
    // S_OK here means no failure has been seen yet. The first failure is kept until a more telling
    // one replaces it: VFW_E_TYPE_NOT_ACCEPTED, then VFW_E_NO_TRANSPORT, then E_FAIL leaves
    // VFW_E_NO_TRANSPORT. An enumerator with no usable type gives VFW_E_NO_ACCEPTABLE_TYPES.
    HRESULT hrFailure = S_OK;
    for (;;) {
        AM_MEDIA_TYPE* pMediaType = nullptr;
        ULONG ulMediaCount = 0;
        hr = pEnum->Next(1, &pMediaType, &ulMediaCount);
        if (hr != S_OK || ulMediaCount != 1 || pMediaType == nullptr) {
            if (pMediaType != nullptr)
                DeleteMediaType(pMediaType);
            if (hrFailure == S_OK)
                hrFailure = VFW_E_NO_ACCEPTABLE_TYPES;
            return hrFailure;
        }
        // A type that is not sound is never offered to either side.
        if (SUCCEEDED(PlatValidateMediaType(pMediaType, FALSE)) &&
            (pmt == nullptr || AsMediaType(pMediaType)->MatchesPartial(pmt))) {
            hr = AttemptConnection(pReceivePin, AsMediaType(pMediaType));
            if (SUCCEEDED(hr)) {
                DeleteMediaType(pMediaType);
                return hr;
            }
            if (!IsPlainRefusal(hr) || hrFailure == S_OK)
                hrFailure = hr;
        }
        DeleteMediaType(pMediaType);
    }
}

HRESULT CBasePin::AgreeMediaType(IPin* pReceivePin, const CMediaType* pmt)
{
    // A fully specified type is the only candidate; a partial or null one acts as a filter over
    // the enumerated types.
    if (pmt != nullptr && !pmt->IsPartiallySpecified())
        return AttemptConnection(pReceivePin, pmt);
    HRESULT hrFailure = VFW_E_NO_ACCEPTABLE_TYPES;
    for (int i = 0; i < 2; i++) {
        IEnumMediaTypes* pEnumMediaTypes = nullptr;
        HRESULT hr;
        // With m_bTryMyTypesFirst false, pass 0 uses the peer's types and pass 1 this pin's own;
        // with true, 0 == 1 fails and the order is reversed.
        if (i == int(m_bTryMyTypesFirst))
            hr = pReceivePin->EnumMediaTypes(&pEnumMediaTypes);
        else
            hr = EnumMediaTypes(&pEnumMediaTypes);
        if (SUCCEEDED(hr) && pEnumMediaTypes != nullptr) {
            hr = TryMediaTypes(pReceivePin, pmt, pEnumMediaTypes);
            pEnumMediaTypes->Release();
            if (SUCCEEDED(hr))
                return NOERROR;
            if (!IsPlainRefusal(hr) && hr != VFW_E_NO_ACCEPTABLE_TYPES)
                hrFailure = hr;
        }
    }
    return hrFailure;
}

STDMETHODIMP CBasePin::ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt)
{
    CheckPointer(pConnector, E_POINTER);
    CheckPointer(pmt, E_POINTER);
    CAutoLock cObjectLock(m_pLock);
    HRESULT hr = CheckNotConnectedAndStopped();
    if (FAILED(hr))
        return hr;
    if (FAILED(PlatValidateMediaType(pmt, FALSE)))
        return VFW_E_INVALIDMEDIATYPE;
    hr = CheckConnect(pConnector);
    if (FAILED(hr)) {
        BreakConnect();
        return hr;
    }
    hr = CheckMediaType(AsMediaType(pmt));
    if (hr != NOERROR) {
        BreakConnect();
        if (SUCCEEDED(hr) || hr == E_FAIL || hr == E_INVALIDARG)
            hr = VFW_E_TYPE_NOT_ACCEPTED;
        return hr;
    }
    m_Connected = pConnector;
    m_Connected->AddRef();
    hr = SetMediaType(AsMediaType(pmt));
    if (SUCCEEDED(hr)) {
        hr = CompleteConnect(pConnector);
        if (SUCCEEDED(hr))
            return NOERROR;
    }
    // Unwinds in the same order as AttemptConnection: first the peer reference, then whatever
    // CheckConnect or CompleteConnect acquired.
    m_Connected->Release();
    m_Connected = nullptr;
    BreakConnect();
    return hr;
}

STDMETHODIMP CBasePin::Disconnect()
{
    CAutoLock cObjectLock(m_pLock);
    if (!IsStopped())
        return VFW_E_NOT_STOPPED;
    return DisconnectInternal();
}

// Returns S_FALSE if there was nothing to break. BreakConnect runs while m_Connected is still set,
// and if it fails the connection stays in place.
HRESULT CBasePin::DisconnectInternal()
{
    if (m_Connected == nullptr)
        return S_FALSE;
    HRESULT hr = BreakConnect();
    if (FAILED(hr))
        return hr;
    m_Connected->Release();
    m_Connected = nullptr;
    return S_OK;
}

STDMETHODIMP CBasePin::ConnectedTo(IPin** ppPin)
{
    CheckPointer(ppPin, E_POINTER);
    IPin* pPin = m_Connected;
    *ppPin = pPin;
    if (pPin == nullptr)
        return VFW_E_NOT_CONNECTED;
    // The caller gets its own reference and has to release it.
    pPin->AddRef();
    return S_OK;
}

STDMETHODIMP CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* pmt)
{
    CheckPointer(pmt, E_POINTER);
    CAutoLock cObjectLock(m_pLock);
    if (IsConnected())
        return CopyMediaType(pmt, &m_mt);
    // Zeroing leaves the caller a structure with no format block to free.
    std::memset(pmt, 0, sizeof(*pmt));
    return VFW_E_NOT_CONNECTED;
}

STDMETHODIMP CBasePin::QueryPinInfo(PIN_INFO* pInfo)
{
    CheckPointer(pInfo, E_POINTER);
    pInfo->pFilter = m_pFilter;
    // The filter pointer handed out carries a reference that the caller must release.
    if (m_pFilter != nullptr)
        m_pFilter->AddRef();
    WideCopy(pInfo->achName, MAX_PIN_NAME, m_pName);
    pInfo->dir = m_dir;
    return NOERROR;
}

STDMETHODIMP CBasePin::QueryDirection(PIN_DIRECTION* pPinDir)
{
    CheckPointer(pPinDir, E_POINTER);
    *pPinDir = m_dir;
    return NOERROR;
}

STDMETHODIMP CBasePin::QueryId(LPWSTR* Id) { return WideToTaskMem(Name(), Id); }

STDMETHODIMP CBasePin::QueryAccept(const AM_MEDIA_TYPE* pmt)
{
    CheckPointer(pmt, E_POINTER);
    if (FAILED(PlatValidateMediaType(pmt, FALSE)))
        return S_FALSE;
    HRESULT hr = CheckMediaType(AsMediaType(pmt));
    // Callers ask a yes or no question, so an error becomes S_FALSE instead of a failure.
    if (FAILED(hr))
        hr = S_FALSE;
    return hr;
}

STDMETHODIMP CBasePin::EnumMediaTypes(IEnumMediaTypes** ppEnum)
{
    CheckPointer(ppEnum, E_POINTER);
    *ppEnum = new (std::nothrow) CEnumMediaTypes(this, nullptr);
    return *ppEnum == nullptr ? E_OUTOFMEMORY : NOERROR;
}

STDMETHODIMP CBasePin::QueryInternalConnections(IPin**, ULONG*) { return E_NOTIMPL; }

STDMETHODIMP CBasePin::EndOfStream() { return S_OK; }

STDMETHODIMP CBasePin::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate)
{
    m_tStart = tStart;
    m_tStop = tStop;
    m_dRate = dRate;
    return S_OK;
}

STDMETHODIMP CBasePin::Notify(IBaseFilter*, Quality) { return E_NOTIMPL; }

STDMETHODIMP CBasePin::SetSink(IQualityControl* piqc)
{
    CAutoLock cObjectLock(m_pLock);
    // No reference is taken, so the sink has to outlive its use by this pin.
    m_pQSink = piqc;
    return NOERROR;
}

LONG CBasePin::GetMediaTypeVersion() { return m_TypeVersion; }

// Enumerators remember the version they started from, so raising it marks the existing ones as out
// of date. The atomic add keeps concurrent increments from being lost.
void CBasePin::IncrementTypeVersion() { __atomic_add_fetch(&m_TypeVersion, 1, __ATOMIC_SEQ_CST); }

HRESULT CBasePin::Active() { return NOERROR; }

HRESULT CBasePin::Inactive()
{
    m_bRunTimeError = false;
    return NOERROR;
}

HRESULT CBasePin::Run(REFERENCE_TIME) { return NOERROR; }

HRESULT CBasePin::SetMediaType(const CMediaType* pmt)
{
    HRESULT hr = m_mt.Set(*pmt);
    return FAILED(hr) ? hr : NOERROR;
}

HRESULT CBasePin::CheckConnect(IPin* pPin)
{
    PIN_DIRECTION pd;
    HRESULT hr = pPin->QueryDirection(&pd);
    if (FAILED(hr))
        return hr;
    // Two pins of the same direction cannot be joined.
    if (pd == m_dir)
        return VFW_E_INVALID_DIRECTION;
    return NOERROR;
}

HRESULT CBasePin::BreakConnect() { return NOERROR; }

HRESULT CBasePin::CompleteConnect(IPin*) { return NOERROR; }

// Anything but S_OK ends CEnumMediaTypes::Next, so a pin without an override enumerates as an
// empty list and relies on the peer's types.
HRESULT CBasePin::GetMediaType(int, CMediaType*) { return E_UNEXPECTED; }
