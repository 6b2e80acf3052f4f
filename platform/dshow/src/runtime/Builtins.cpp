/*
 * Binds class IDs to factories for the graph, the enumerators, the clock and the allocator as soon
 * as the library loads. CreateBuiltin wraps a class's CreateInstance in one COM creation sequence,
 * and PlatCreateSystemClock runs that same sequence directly, without a class lookup.
 */
#include "DeviceEnum.h"
#include "FilterGraph.h"
#include "SystemClock.h"

namespace {

template <CUnknown* (*Create)(LPUNKNOWN, HRESULT*)>
HRESULT CreateBuiltin(IUnknown* pUnkOuter, REFIID riid, void** ppv)
{
    CheckPointer(ppv, E_POINTER);
    *ppv = nullptr;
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
    // CUnknown objects start with a count of zero, so this extra reference keeps the object alive
    // during the query. After success the caller's reference remains; after a failed query the
    // release deletes the object.
    pObj->NonDelegatingAddRef();
    hr = pObj->NonDelegatingQueryInterface(riid, ppv);
    pObj->NonDelegatingRelease();
    return hr;
}

// The library's one start-up function.
__attribute__((constructor)) void RegisterAtLoad() { PlatDShowRegisterClasses(); }

} // namespace

void PlatDShowRegisterClasses()
{
    PlatRegisterBuiltinClass(CLSID_FilterGraph, CreateBuiltin<CFilterGraph::CreateInstance>);
    PlatRegisterBuiltinClass(CLSID_FilterGraphNoThread, CreateBuiltin<CFilterGraph::CreateInstance>);
    PlatRegisterBuiltinClass(CLSID_SystemDeviceEnum, CreateBuiltin<CSystemDeviceEnum::CreateInstance>);
    PlatRegisterBuiltinClass(CLSID_FilterMapper2, CreateBuiltin<CFilterMapper2::CreateInstance>);
    PlatRegisterBuiltinClass(CLSID_SystemClock, CreateBuiltin<CSystemClock::CreateInstance>);
    PlatRegisterBuiltinClass(CLSID_MemoryAllocator, CreateBuiltin<CMemAllocator::CreateInstance>);
}

HRESULT PlatCreateSystemClock(IReferenceClock** ppClock)
{
    return CreateBuiltin<CSystemClock::CreateInstance>(nullptr, IID_IReferenceClock, reinterpret_cast<void**>(ppClock));
}
