// The class factory of a filter module and the module's entry points. A
// module defines g_Templates and g_cTemplates and links the entry library
// (platdshow_entry): DllGetClassObject and DllCanUnloadNow come from it,
// and DllRegisterServer/DllUnregisterServer call AMovieDllRegisterServer2.
#pragma once

#include "plat/streams/Unknown.h"

class PLATDSHOW_API CFactoryTemplate {
public:
    const WCHAR* m_Name;
    const CLSID* m_ClsID;
    LPFNNewCOMObject m_lpfnNew;
    LPFNInitRoutine m_lpfnInit;
    const AMOVIESETUP_FILTER* m_pAMovieSetup_Filter;

    BOOL IsClassID(REFCLSID rclsid) const { return IsEqualCLSID(*m_ClsID, rclsid); }
    CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr) const { return m_lpfnNew(pUnk, phr); }
};

extern CFactoryTemplate g_Templates[];
extern int g_cTemplates;

class PLATDSHOW_API CClassFactory : public IClassFactory, public CBaseObject {
public:
    explicit CClassFactory(const CFactoryTemplate* pTemplate);

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP CreateInstance(LPUNKNOWN pUnkOuter, REFIID riid, void** pv) override;
    STDMETHODIMP LockServer(BOOL fLock) override;

    static BOOL IsLocked();

private:
    ULONG m_cRef;
    const CFactoryTemplate* const m_pTemplate;
};

extern "C" {
// The factory of a class of the table: CLASS_E_CLASSNOTAVAILABLE for one
// that is not in it.
PLATDSHOW_API HRESULT AMovieGetClassObject(const CFactoryTemplate* templates, int count, REFCLSID rclsid,
                                           REFIID riid, void** pv);
// S_OK when no object of the filter base classes lives and no factory is
// locked.
PLATDSHOW_API HRESULT AMovieCanUnloadNow();
// Registers (or removes) every entry of the table as an in-process server
// of the module file (threading model "Both"), and every entry with setup
// data as a filter of CLSID_LegacyAmFilterCategory through IFilterMapper2.
PLATDSHOW_API HRESULT AMovieRegisterTemplates(const CFactoryTemplate* templates, int count, const char* modulePath,
                                              BOOL bRegister);
// Registers the templates of the calling module (its g_Templates).
HRESULT AMovieDllRegisterServer2(BOOL bRegister);
}
