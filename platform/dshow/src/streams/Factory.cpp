/*
 * Turns a table of CFactoryTemplate entries into COM class factories and registry entries.
 * AMovieGetClassObject finds the entry for a CLSID and wraps it in a CClassFactory, whose
 * CreateInstance then builds the object through that same entry. AMovieRegisterTemplates walks the
 * table to write or remove the CLSID keys and the filter mapper data. Server locks are counted in
 * one place for all factories, and AMovieCanUnloadNow combines that count with the number of live
 * objects.
 */
#include "plat/streams/Factory.h"

#include <atomic>

#include "../RegistryText.h"
#include "../WideText.h"

using namespace platdshow;

namespace {
// Shared by all factories: LockServer on one factory keeps the module loaded whichever factory
// later unlocks it.
std::atomic<LONG> gServerLocks{0};

std::string ClsidKey(REFCLSID clsid)
{
    char text[PLAT_GUID_STRING_CHARS];
    PlatGuidToStringA(clsid, text, PLAT_GUID_STRING_CHARS);
    return std::string("CLSID\\") + text;
}

// Writes the class keys first and the filter mapper entry second. A failure part way leaves the
// earlier keys in place; the caller undoes them.
HRESULT RegisterTemplate(const CFactoryTemplate& entry, const char* modulePath, IFilterMapper2* pMapper)
{
    const std::string key = ClsidKey(*entry.m_ClsID);
    if (RegSetText(HKEY_CLASSES_ROOT, key, nullptr, WideToUtf8(entry.m_Name)) != ERROR_SUCCESS ||
        RegSetText(HKEY_CLASSES_ROOT, key + "\\InprocServer32", nullptr, modulePath) != ERROR_SUCCESS ||
        RegSetText(HKEY_CLASSES_ROOT, key + "\\InprocServer32", "ThreadingModel", "Both") != ERROR_SUCCESS)
        return SELFREG_E_CLASS;
    const AMOVIESETUP_FILTER* setup = entry.m_pAMovieSetup_Filter;
    // Without setup data the entry is a plain COM class, so the registry keys are enough and a
    // missing mapper does not matter.
    if (setup == nullptr)
        return S_OK;
    if (pMapper == nullptr)
        return E_FAIL;
    REGFILTER2 rf2{};
    rf2.dwVersion = 1;
    rf2.dwMerit = setup->dwMerit;
    rf2.cPins = setup->nPins;
    rf2.rgPins = setup->lpPin;
    return pMapper->RegisterFilter(*setup->clsID, setup->strName, nullptr, &CLSID_LegacyAmFilterCategory, nullptr,
                                   &rf2);
}
} // namespace

// The template is kept by pointer, so the table must outlive the factory. The count starts at 0,
// and whoever creates the factory takes the first reference.
CClassFactory::CClassFactory(const CFactoryTemplate* pTemplate)
    : CBaseObject(NAME("Class Factory")), m_cRef(0), m_pTemplate(pTemplate)
{
}

STDMETHODIMP CClassFactory::QueryInterface(REFIID riid, void** ppv)
{
    CheckPointer(ppv, E_POINTER);
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
        *ppv = static_cast<IClassFactory*>(this);
        AddRef();
        return NOERROR;
    }
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CClassFactory::AddRef() { return __atomic_add_fetch(&m_cRef, 1u, __ATOMIC_SEQ_CST); }

STDMETHODIMP_(ULONG) CClassFactory::Release()
{
    ULONG cRef = __atomic_sub_fetch(&m_cRef, 1u, __ATOMIC_SEQ_CST);
    if (cRef == 0)
        delete this;
    return cRef;
}

STDMETHODIMP CClassFactory::CreateInstance(LPUNKNOWN pUnkOuter, REFIID riid, void** pv)
{
    CheckPointer(pv, E_POINTER);
    *pv = nullptr;
    // An aggregated object hands out only its inner unknown.
    if (pUnkOuter != nullptr && riid != IID_IUnknown)
        return E_NOINTERFACE;
    HRESULT hr = NOERROR;
    CUnknown* pObj = m_pTemplate->CreateInstance(pUnkOuter, &hr);
    // A creator that returns null without setting an error is reported as out of memory.
    if (pObj == nullptr)
        return FAILED(hr) ? hr : E_OUTOFMEMORY;
    // A constructor can fail through hr and still yield an object. Nobody holds a reference to it
    // yet, so it is deleted directly.
    if (FAILED(hr)) {
        delete pObj;
        return hr;
    }
    // This temporary reference keeps the object alive during the query. On success the caller's
    // reference remains after the release; on failure the release drops the last one and destroys
    // the object. The non-delegating calls matter under aggregation, where the ordinary ones would
    // go to the outer object.
    pObj->NonDelegatingAddRef();
    hr = pObj->NonDelegatingQueryInterface(riid, pv);
    pObj->NonDelegatingRelease();
    return hr;
}

STDMETHODIMP CClassFactory::LockServer(BOOL fLock)
{
    if (fLock)
        ++gServerLocks;
    else
        --gServerLocks;
    return NOERROR;
}

BOOL CClassFactory::IsLocked() { return gServerLocks.load() > 0; }

HRESULT AMovieGetClassObject(const CFactoryTemplate* templates, int count, REFCLSID rclsid, REFIID riid, void** pv)
{
    CheckPointer(pv, E_POINTER);
    *pv = nullptr;
    if (riid != IID_IUnknown && riid != IID_IClassFactory)
        return E_NOINTERFACE;
    for (int i = 0; i < count; i++) {
        const CFactoryTemplate* pT = &templates[i];
        // An entry without a creation function is passed over, so its CLSID ends as
        // CLASS_E_CLASSNOTAVAILABLE unless a later entry matches.
        if (!pT->IsClassID(rclsid) || pT->m_lpfnNew == nullptr)
            continue;
        CClassFactory* pFactory = new (std::nothrow) CClassFactory(pT);
        if (pFactory == nullptr)
            return E_OUTOFMEMORY;
        // The caller receives this first reference; its Release deletes the factory.
        pFactory->AddRef();
        *pv = static_cast<IClassFactory*>(pFactory);
        return NOERROR;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT AMovieCanUnloadNow()
{
    return (CBaseObject::ObjectsActive() == 0 && !CClassFactory::IsLocked()) ? S_OK : S_FALSE;
}

HRESULT AMovieRegisterTemplates(const CFactoryTemplate* templates, int count, const char* modulePath,
                                BOOL bRegister)
{
    if (templates == nullptr || count < 0 || modulePath == nullptr)
        return E_INVALIDARG;
    IFilterMapper2* pMapper = nullptr;
    HRESULT hrMapper = CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                                        reinterpret_cast<void**>(&pMapper));
    // A missing mapper is not an error yet: entries without setup data can still be registered,
    // and unregistering just skips the mapper step.
    if (FAILED(hrMapper))
        pMapper = nullptr;
    HRESULT hr = S_OK;
    for (int i = 0; i < count; i++) {
        const CFactoryTemplate& entry = templates[i];
        if (bRegister) {
            hr = RegisterTemplate(entry, modulePath, pMapper);
            if (FAILED(hr))
                break;
        } else {
            if (entry.m_pAMovieSetup_Filter != nullptr && pMapper != nullptr)
                pMapper->UnregisterFilter(&CLSID_LegacyAmFilterCategory, nullptr, *entry.m_pAMovieSetup_Filter->clsID);
            // Removal goes on after a failure so that the other entries are still cleaned up, and
            // the error is returned at the end. Registration instead stops at its first failure
            // and calls this function again with FALSE, which cannot recurse further.
            if (RegDeleteSubtree(HKEY_CLASSES_ROOT, ClsidKey(*entry.m_ClsID)) != ERROR_SUCCESS && SUCCEEDED(hr))
                hr = SELFREG_E_CLASS;
        }
    }
    if (pMapper != nullptr)
        pMapper->Release();
    // A failed registration leaves nothing half written.
    if (bRegister && FAILED(hr))
        AMovieRegisterTemplates(templates, count, modulePath, FALSE);
    return hr;
}
