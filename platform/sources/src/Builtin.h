// Creation of the library's built-in classes for PlatRegisterBuiltinClass.
#pragma once

#include "plat/streams.h"

namespace platsources {

template <CUnknown* (*Create)(LPUNKNOWN, HRESULT*)>
HRESULT CreateBuiltin(IUnknown* pUnkOuter, REFIID riid, void** ppv)
{
    CheckPointer(ppv, E_POINTER);
    *ppv = nullptr;
    // COM's aggregation rule: an outer object may ask only for the inner IUnknown.
    if (pUnkOuter != nullptr && riid != IID_IUnknown)
        return E_NOINTERFACE;
    HRESULT hr = S_OK;
    CUnknown* pObj = Create(pUnkOuter, &hr);
    if (pObj == nullptr)
        return FAILED(hr) ? hr : E_OUTOFMEMORY;
    if (FAILED(hr)) {
        delete pObj;
        return hr;
    }
    // Holds the object during the query. If the query fails, the release destroys it; otherwise
    // the caller's reference remains.
    pObj->NonDelegatingAddRef();
    hr = pObj->NonDelegatingQueryInterface(riid, ppv);
    pObj->NonDelegatingRelease();
    return hr;
}

} // namespace platsources
