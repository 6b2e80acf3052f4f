// The system device enumerator (CLSID_SystemDeviceEnum) and the filter
// mapper (CLSID_FilterMapper2), which share the filter records of the
// registry: HKEY_CLASSES_ROOT\CLSID\{category}\Instance\{instance} with
// "FriendlyName", "CLSID" and "FilterData" (merit and pins, our own binary
// form).
#pragma once

#include "plat/streams.h"

// Adds one interface, ICreateDevEnum, to the CUnknown base. pUnk is the outer object when this one
// is aggregated and null when it stands alone.
class CSystemDeviceEnum : public CUnknown, public ICreateDevEnum {
public:
    CSystemDeviceEnum(LPUNKNOWN pUnk, HRESULT* phr);
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    // Sends QueryInterface, AddRef and Release to the owner, so an aggregating outer object rules
    // the lifetime. An interface of this class can be reached only if NonDelegatingQueryInterface
    // answers for it.
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    STDMETHODIMP CreateClassEnumerator(REFCLSID clsidDeviceClass, IEnumMoniker** ppEnumMoniker,
                                       DWORD dwFlags) override;
};

// Built like CSystemDeviceEnum, with IFilterMapper2 as its interface; registering and matching go
// through the same object.
class CFilterMapper2 : public CUnknown, public IFilterMapper2 {
public:
    CFilterMapper2(LPUNKNOWN pUnk, HRESULT* phr);
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    STDMETHODIMP CreateCategory(REFCLSID clsidCategory, DWORD dwCategoryMerit, LPCWSTR Description) override;
    STDMETHODIMP UnregisterFilter(const CLSID* pclsidCategory, LPCOLESTR szInstance, REFCLSID Filter) override;
    STDMETHODIMP RegisterFilter(REFCLSID clsidFilter, LPCWSTR Name, IMoniker** ppMoniker,
                                const CLSID* pclsidCategory, LPCOLESTR szInstance, const REGFILTER2* prf2) override;
    // By the interface contract cInputTypes and cOutputTypes count pairs of major type and
    // subtype, so 2 types mean an array of 4 GUIDs.
    STDMETHODIMP EnumMatchingFilters(IEnumMoniker** ppEnum, DWORD dwFlags, BOOL bExactMatch, DWORD dwMerit,
                                     BOOL bInputNeeded, DWORD cInputTypes, const GUID* pInputTypes,
                                     const REGPINMEDIUM* pMedIn, const CLSID* pPinCategoryIn, BOOL bRender,
                                     BOOL bOutputNeeded, DWORD cOutputTypes, const GUID* pOutputTypes,
                                     const REGPINMEDIUM* pMedOut, const CLSID* pPinCategoryOut) override;
};
