/*
 * Joins a filter and its single input pin: the pin receives the calls from upstream and passes the
 * decisions on types, disconnection, blocking and samples to virtual methods of the filter. The
 * pin itself keeps just the pass time of the last stamped sample. Seeking queries go to a helper
 * that is created on first demand and forwards them upstream through the pin. IPassTime asked of
 * the filter is answered by the pin, while IStream asked of the pin is answered by the filter.
 */
#include "UntimedRendererFilter.h"

#include <new>

CNilRenderedInputPin::CNilRenderedInputPin(CUntimedRendererFilter* filter, CCritSec* lock, HRESULT* result)
    : CRenderedInputPin(NAME("Nil Rendered Input"), filter, lock, result, u"Input"), mFilter(filter)
{
}

STDMETHODIMP CNilRenderedInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IPassTime)
        return GetInterface(static_cast<IPassTime*>(this), ppv);
    // Calls the filter's own virtual query, so a derived filter that offers IStream makes it
    // reachable from the pin too.
    if (riid == IID_IStream)
        return mFilter->NonDelegatingQueryInterface(riid, ppv);
    return CRenderedInputPin::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CNilRenderedInputPin::GetPassTime(double* seconds)
{
    if (seconds == nullptr)
        return E_POINTER;
    *seconds = mPassTime;
    return S_OK;
}

HRESULT CNilRenderedInputPin::CheckMediaType(const CMediaType* type) { return mFilter->CheckMediaType(type); }

HRESULT CNilRenderedInputPin::SetMediaType(const CMediaType* type)
{
    // The base stores the type first; the filter's hook sees it only if that worked.
    HRESULT hr = CRenderedInputPin::SetMediaType(type);
    if (FAILED(hr))
        return hr;
    return mFilter->SetMediaType(type);
}

HRESULT CNilRenderedInputPin::BreakConnect()
{
    // The hook runs before the base gives up the allocator. The base classes also call
    // BreakConnect after a failed connection attempt, so a hook must cope without a finished
    // connection.
    mFilter->BreakConnect();
    return CRenderedInputPin::BreakConnect();
}

STDMETHODIMP CNilRenderedInputPin::Receive(IMediaSample* sample)
{
    if (sample == nullptr)
        return E_POINTER;
    REFERENCE_TIME start = 0, stop = 0;
    // The later stamp counts, turned from 100 ns units into seconds: 5000000 and 5000100 give
    // 0.50001. A sample without times leaves the old value.
    if (SUCCEEDED(sample->GetTime(&start, &stop)))
        mPassTime = double(start > stop ? start : stop) * 1e-7;
    // The base class Receive is not called, so a sample that comes while stopped still reaches
    // OnReceive.
    return mFilter->OnReceive(sample);
}

STDMETHODIMP CNilRenderedInputPin::ReceiveCanBlock() { return mFilter->ReceiveCanBlock(); }

CUntimedRendererFilter::CUntimedRendererFilter(LPUNKNOWN outer, HRESULT* result)
    : CUntimedRendererFilter(NAME("Zelkora Untimed Renderer"), outer, CLSID_ZelkoraUntimedRenderer, result)
{
}

CUntimedRendererFilter::CUntimedRendererFilter(const TCHAR* name, LPUNKNOWN outer, REFCLSID clsid, HRESULT* result)
    : CBaseFilter(name, outer, &mLock, clsid)
{
    mPin = new (std::nothrow) CNilRenderedInputPin(this, &mLock, result);
    if (mPin == nullptr && result != nullptr)
        *result = E_OUTOFMEMORY;
}

CUntimedRendererFilter::~CUntimedRendererFilter()
{
    // The helper is aggregated, so a plain Release would count on the filter; its own count is
    // reached through the inner unknown. It goes before the pin it points to.
    if (mPosition != nullptr)
        mPosition->GetInner()->Release();
    delete mPin;
}

STDMETHODIMP CUntimedRendererFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IMediaSeeking || riid == IID_IMediaPosition) {
        // Two first queries at once must not create two helpers.
        CAutoLock lock(&mLock);
        if (mPosition == nullptr) {
            HRESULT hr = S_OK;
            CPosPassThru* position =
                new (std::nothrow) CPosPassThru(NAME("Untimed Renderer Pass Through"), GetOwner(), &hr, mPin);
            if (position == nullptr)
                return E_OUTOFMEMORY;
            // A new object starts at a count of 0. This reference is the filter's own, given back
            // in the destructor or on the failure path below, after which a later query tries
            // again.
            position->GetInner()->AddRef();
            if (FAILED(hr)) {
                position->GetInner()->Release();
                return hr;
            }
            mPosition = position;
        }
        return mPosition->GetInner()->QueryInterface(riid, ppv);
    }
    if (riid == IID_IPassTime && mPin != nullptr)
        return mPin->QueryInterface(riid, ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}
