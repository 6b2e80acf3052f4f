/*
 * Implements the common part of a filter: its Stopped, Paused and Running states, its clock, its
 * link to the graph and its registration. State changes walk the pins that GetPinCount and GetPin
 * supply and call Active, Run or Inactive on the connected ones. Start-up passes through Pause, so
 * pins become active before they run. The clock is held by reference, whereas the graph and its
 * event sink are plain pointers that JoinFilterGraph sets and clears.
 */
#include "plat/streams/BaseFilter.h"

#include "../WideText.h"
#include "plat/streams/BasePin.h"
#include "plat/streams/EnumPins.h"

using namespace platdshow;

// pLock is borrowed: it must outlive the filter, which does not delete it.
CBaseFilter::CBaseFilter(const TCHAR* pName, LPUNKNOWN pUnk, CCritSec* pLock, REFCLSID clsid)
    : CUnknown(pName, pUnk), m_State(State_Stopped), m_pClock(nullptr), m_clsid(clsid), m_pLock(pLock),
      m_pName(nullptr), m_pGraph(nullptr), m_pSink(nullptr), m_PinVersion(1)
{
}

CBaseFilter::CBaseFilter(const TCHAR* pName, LPUNKNOWN pUnk, CCritSec* pLock, REFCLSID clsid, HRESULT*)
    : CBaseFilter(pName, pUnk, pLock, clsid)
{
}

// Only the name and the clock are owned. The graph and sink pointers carry no reference, so they
// must not be released here.
CBaseFilter::~CBaseFilter()
{
    delete[] m_pName;
    if (m_pClock != nullptr) {
        m_pClock->Release();
        m_pClock = nullptr;
    }
}

HRESULT CBaseFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IBaseFilter)
        return GetInterface(static_cast<IBaseFilter*>(this), ppv);
    if (riid == IID_IMediaFilter)
        return GetInterface(static_cast<IMediaFilter*>(this), ppv);
    if (riid == IID_IPersist)
        return GetInterface(static_cast<IPersist*>(this), ppv);
    if (riid == IID_IAMovieSetup)
        return GetInterface(static_cast<IAMovieSetup*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBaseFilter::GetClassID(CLSID* pClsID)
{
    CheckPointer(pClsID, E_POINTER);
    *pClsID = m_clsid;
    return NOERROR;
}

STDMETHODIMP CBaseFilter::GetState(DWORD, FILTER_STATE* State)
{
    CheckPointer(State, E_POINTER);
    *State = m_State;
    return S_OK;
}

STDMETHODIMP CBaseFilter::SetSyncSource(IReferenceClock* pClock)
{
    CAutoLock cObjectLock(m_pLock);
    // The new clock gains its reference before the old one loses its own, so setting the same
    // clock again cannot destroy it in between. Null removes the clock.
    if (pClock != nullptr)
        pClock->AddRef();
    if (m_pClock != nullptr)
        m_pClock->Release();
    m_pClock = pClock;
    return NOERROR;
}

STDMETHODIMP CBaseFilter::GetSyncSource(IReferenceClock** pClock)
{
    CheckPointer(pClock, E_POINTER);
    CAutoLock cObjectLock(m_pLock);
    // The caller receives its own reference. Having no clock is a success with a null pointer.
    if (m_pClock != nullptr)
        m_pClock->AddRef();
    *pClock = m_pClock;
    return NOERROR;
}

STDMETHODIMP CBaseFilter::Stop()
{
    CAutoLock cObjectLock(m_pLock);
    HRESULT hr = NOERROR;
    if (m_State != State_Stopped) {
        int cPins = GetPinCount();
        for (int c = 0; c < cPins; c++) {
            CBasePin* pPin = GetPin(c);
            if (pPin == nullptr)
                break;
            if (pPin->IsConnected()) {
                HRESULT hrTmp = pPin->Inactive();
                // The first failure is kept, but the loop goes on so that the remaining pins are
                // stopped too. The filter ends up Stopped even when an error is returned, for
                // example VFW_E_NO_ALLOCATOR from an input pin without an allocator.
                if (FAILED(hrTmp) && SUCCEEDED(hr))
                    hr = hrTmp;
            }
        }
    }
    m_State = State_Stopped;
    return hr;
}

STDMETHODIMP CBaseFilter::Pause()
{
    CAutoLock cObjectLock(m_pLock);
    // Pins are activated only when coming from Stopped; from Running, only the state changes. If a
    // pin fails, the state stays Stopped.
    if (m_State == State_Stopped) {
        int cPins = GetPinCount();
        for (int c = 0; c < cPins; c++) {
            CBasePin* pPin = GetPin(c);
            if (pPin == nullptr)
                break;
            if (pPin->IsConnected()) {
                HRESULT hr = pPin->Active();
                if (FAILED(hr))
                    return hr;
            }
        }
    }
    m_State = State_Paused;
    return S_OK;
}

STDMETHODIMP CBaseFilter::Run(REFERENCE_TIME tStart)
{
    CAutoLock cObjectLock(m_pLock);
    // Stored before the state is looked at, so a call on a running filter still moves the origin
    // that StreamTime uses, although the pins are not told.
    m_tStart = tStart;
    if (m_State == State_Stopped) {
        // Pause takes m_pLock a second time on this thread, so the lock has to be recursive.
        HRESULT hr = Pause();
        if (FAILED(hr))
            return hr;
    }
    if (m_State != State_Running) {
        int cPins = GetPinCount();
        for (int c = 0; c < cPins; c++) {
            CBasePin* pPin = GetPin(c);
            if (pPin == nullptr)
                break;
            if (pPin->IsConnected()) {
                HRESULT hr = pPin->Run(tStart);
                // On failure the filter stays in the state that Pause left, not in Running.
                if (FAILED(hr))
                    return hr;
            }
        }
    }
    m_State = State_Running;
    return S_OK;
}

HRESULT CBaseFilter::StreamTime(CRefTime& rtStream)
{
    if (m_pClock == nullptr)
        return VFW_E_NO_CLOCK;
    REFERENCE_TIME now = 0;
    HRESULT hr = m_pClock->GetTime(&now);
    if (FAILED(hr))
        return hr;
    // Time since the start passed to Run: a clock at 50,000,000 and a start of 30,000,000 give
    // 20,000,000, or 2 s. The result is negative while the start still lies ahead.
    rtStream = now - m_tStart.m_time;
    return S_OK;
}

BOOL CBaseFilter::IsActive()
{
    CAutoLock cObjectLock(m_pLock);
    // Paused counts as active, because the pins were activated on the way there.
    return m_State == State_Paused || m_State == State_Running;
}

STDMETHODIMP CBaseFilter::EnumPins(IEnumPins** ppEnum)
{
    CheckPointer(ppEnum, E_POINTER);
    *ppEnum = new (std::nothrow) CEnumPins(this, nullptr);
    return *ppEnum == nullptr ? E_OUTOFMEMORY : NOERROR;
}

STDMETHODIMP CBaseFilter::FindPin(LPCWSTR Id, IPin** ppPin)
{
    CheckPointer(ppPin, E_POINTER);
    CAutoLock lck(m_pLock);
    int iCount = GetPinCount();
    for (int i = 0; i < iCount; i++) {
        CBasePin* pPin = GetPin(i);
        if (pPin == nullptr)
            break;
        // A pin's name doubles as its identifier, so with two equal names only the first can be
        // found.
        if (WideEqual(pPin->Name(), Id)) {
            *ppPin = pPin;
            pPin->AddRef();
            return S_OK;
        }
    }
    *ppPin = nullptr;
    return VFW_E_NOT_FOUND;
}

STDMETHODIMP CBaseFilter::QueryFilterInfo(FILTER_INFO* pInfo)
{
    CheckPointer(pInfo, E_POINTER);
    WideCopy(pInfo->achName, MAX_FILTER_NAME, m_pName);
    pInfo->pGraph = m_pGraph;
    // The reference passes to the caller, who must release pGraph when it is not null.
    if (m_pGraph != nullptr)
        m_pGraph->AddRef();
    return NOERROR;
}

STDMETHODIMP CBaseFilter::JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR pName)
{
    CAutoLock cObjectLock(m_pLock);
    // The graph holds the filter; the filter does not hold the graph.
    m_pGraph = pGraph;
    m_pSink = nullptr;
    if (m_pGraph != nullptr) {
        IMediaEventSink* pSink = nullptr;
        if (SUCCEEDED(m_pGraph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&pSink)))) {
            m_pSink = pSink;
            // The reference is dropped at once, so m_pSink is valid only as long as the graph
            // lives. The graph must call this method with null before it goes away; that clears
            // both pointers.
            pSink->Release();
        }
    }
    delete[] m_pName;
    // Cleared before the copy, so a failed allocation leaves no dangling name for the destructor.
    // pName must not point into the old m_pName, which is already freed here.
    m_pName = nullptr;
    if (pName != nullptr) {
        m_pName = WideDuplicate(pName);
        if (m_pName == nullptr)
            return E_OUTOFMEMORY;
    }
    return NOERROR;
}

STDMETHODIMP CBaseFilter::QueryVendorInfo(LPWSTR*) { return E_NOTIMPL; }

HRESULT CBaseFilter::NotifyEvent(LONG EventCode, LONG_PTR EventParam1, LONG_PTR EventParam2)
{
    IMediaEventSink* pSink = m_pSink;
    if (pSink == nullptr)
        return E_NOTIMPL;
    // The sender of EC_COMPLETE is identified by its IBaseFilter pointer, which replaces whatever
    // the caller passed as the second parameter.
    if (EventCode == EC_COMPLETE)
        EventParam2 = reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this));
    return pSink->Notify(EventCode, EventParam1, EventParam2);
}

HRESULT CBaseFilter::ReconnectPin(IPin* pPin, const AM_MEDIA_TYPE* pmt)
{
    if (m_pGraph == nullptr)
        return VFW_E_NOT_IN_GRAPH;
    IFilterGraph2* pGraph2 = nullptr;
    // Only IFilterGraph2 can take a media type for the new connection. With an older graph, the
    // plain Reconnect below runs and pmt is not used.
    if (SUCCEEDED(m_pGraph->QueryInterface(IID_IFilterGraph2, reinterpret_cast<void**>(&pGraph2)))) {
        HRESULT hr = pGraph2->ReconnectEx(pPin, pmt);
        pGraph2->Release();
        return hr;
    }
    return m_pGraph->Reconnect(pPin);
}

LONG CBaseFilter::GetPinVersion() { return m_PinVersion; }

// Atomic because no lock is taken here, so concurrent increments are not lost.
void CBaseFilter::IncrementPinVersion() { __atomic_add_fetch(&m_PinVersion, 1, __ATOMIC_SEQ_CST); }

STDMETHODIMP CBaseFilter::Register()
{
    // A filter without setup data has nothing to register; S_FALSE says so without being an error.
    LPAMOVIESETUP_FILTER psetupdata = GetSetupData();
    if (psetupdata == nullptr)
        return S_FALSE;
    IFilterMapper2* pMapper = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                                  reinterpret_cast<void**>(&pMapper));
    if (FAILED(hr))
        return hr;
    REGFILTER2 rf2{};
    // Version 1 tells the mapper to read the pins from cPins and rgPins. They point into the setup
    // data, which must stay valid during the call.
    rf2.dwVersion = 1;
    rf2.dwMerit = psetupdata->dwMerit;
    rf2.cPins = psetupdata->nPins;
    rf2.rgPins = psetupdata->lpPin;
    hr = pMapper->RegisterFilter(*psetupdata->clsID, psetupdata->strName, nullptr, &CLSID_LegacyAmFilterCategory,
                                 nullptr, &rf2);
    pMapper->Release();
    return hr;
}

STDMETHODIMP CBaseFilter::Unregister()
{
    LPAMOVIESETUP_FILTER psetupdata = GetSetupData();
    if (psetupdata == nullptr)
        return S_FALSE;
    IFilterMapper2* pMapper = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                                  reinterpret_cast<void**>(&pMapper));
    if (FAILED(hr))
        return hr;
    // Category and class id must be the ones used in Register, or the entry is not found.
    hr = pMapper->UnregisterFilter(&CLSID_LegacyAmFilterCategory, nullptr, *psetupdata->clsID);
    pMapper->Release();
    return hr;
}
