// Object creation, task memory and the COM library functions.
//
// CoCreateInstance and CoGetClassObject serve in-process servers only:
// built-in classes of the platform first (PlatRegisterBuiltinClass), then
// HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32's default value, a module
// path or a Windows module name that LoadLibrary takes, whose
// DllGetClassObject gives the class factory. A module stays loaded until
// its DllCanUnloadNow answers S_OK in CoFreeUnusedLibraries.
#pragma once

#include "plat/com/oleauto.h"

typedef HANDLE HGLOBAL;

enum CLSCTX {
    CLSCTX_INPROC_SERVER = 0x1,
    CLSCTX_INPROC_HANDLER = 0x2,
    CLSCTX_LOCAL_SERVER = 0x4,
    CLSCTX_INPROC_SERVER16 = 0x8,
    CLSCTX_REMOTE_SERVER = 0x10,
    CLSCTX_NO_CODE_DOWNLOAD = 0x400,
    CLSCTX_NO_FAILURE_LOG = 0x4000,
};
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

// The entry points of an in-process server module.
typedef HRESULT(STDAPICALLTYPE* LPFNGETCLASSOBJECT)(REFCLSID, REFIID, LPVOID*);
typedef HRESULT(STDAPICALLTYPE* LPFNCANUNLOADNOW)();
typedef HRESULT(STDAPICALLTYPE* LPFNDLLREGISTERSERVER)();

// Creates one object of a built-in class: aggregated when pUnkOuter is not
// null (answer CLASS_E_NOAGGREGATION when the class cannot be), then asked
// for riid.
typedef HRESULT (*PLAT_CREATE_INSTANCE)(IUnknown* pUnkOuter, REFIID riid, void** ppv);

// A device moniker: a display name, the property bag BindToStorage answers,
// and the class BindToObject creates (CLSID_NULL: the "CLSID" text of the
// bag). The bound object is given the bag through IPersistPropertyBag::Load
// when it has that interface.
struct PLAT_MONIKER_INFO {
    LPCOLESTR displayName;
    IPropertyBag* propertyBag; // may be null: BindToStorage then fails
    CLSID clsid;
};

extern "C" {

PLATCOM_API HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                                     LPVOID* ppv);
// pvReserved (server information) must be null.
PLATCOM_API HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid,
                                     LPVOID* ppv);
// Frees every module loaded for a class whose DllCanUnloadNow answers S_OK.
PLATCOM_API void CoFreeUnusedLibraries();
PLATCOM_API void CoFreeUnusedLibrariesEx(DWORD dwUnloadDelay, DWORD dwReserved);

// Task memory: any thread may free what another allocated.
PLATCOM_API LPVOID CoTaskMemAlloc(SIZE_T cb);
PLATCOM_API LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
PLATCOM_API void CoTaskMemFree(LPVOID pv);
// dwMemContext must be 1 (MEMCTX_TASK). The allocator is the task memory's.
PLATCOM_API HRESULT CoGetMalloc(DWORD dwMemContext, LPMALLOC* ppMalloc);

PLATCOM_API HRESULT CreateBindCtx(DWORD reserved, LPBC* ppbc);

// A stream over growable memory of its own. hGlobal must be null (memory
// handles of the clipboard are not taken); fDeleteOnRelease is accepted.
PLATCOM_API HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm);

// Makes a class creatable by CoCreateInstance without a module file. A
// class registered twice keeps its first function (S_FALSE).
PLATCOM_API HRESULT PlatRegisterBuiltinClass(REFCLSID rclsid, PLAT_CREATE_INSTANCE create);
PLATCOM_API HRESULT PlatUnregisterBuiltinClass(REFCLSID rclsid);

// An empty property bag in memory: Write stores a copy of the value.
PLATCOM_API HRESULT PlatCreatePropertyBag(IPropertyBag** ppBag);
// A moniker as described at PLAT_MONIKER_INFO (the bag is AddRef'd).
PLATCOM_API HRESULT PlatCreateMoniker(const PLAT_MONIKER_INFO* info, IMoniker** ppMoniker);
// An enumerator over a copy of the list (each moniker AddRef'd).
PLATCOM_API HRESULT PlatCreateEnumMoniker(IMoniker* const* monikers, ULONG count, IEnumMoniker** ppEnum);

// The entry points a module of our own defines; declared here with default
// visibility so that a module built with hidden visibility exports them.
PLATCOM_API HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
PLATCOM_API HRESULT DllCanUnloadNow();
PLATCOM_API HRESULT DllRegisterServer();
PLATCOM_API HRESULT DllUnregisterServer();
}

#define MEMCTX_TASK 1
