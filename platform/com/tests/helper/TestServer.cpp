// A COM in-process server for the tests: one class, registered under
// HKEY_CLASSES_ROOT\CLSID by DllRegisterServer with this module's path.
#include "TestServer.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include <dlfcn.h>

namespace {

// Counts live Counter and Factory objects plus server locks. DllCanUnloadNow answers S_OK only at
// zero, so a new class in this module must take part in the count too.
std::atomic<LONG> gUsers{0};

class Counter final : public IZkTestCounter {
public:
    Counter() { ++gUsers; }
    virtual ~Counter() { --gUsers; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IZkTestCounter) {
            *ppv = static_cast<IZkTestCounter*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++mRefs; }
    // The count is kept in a local because mRefs no longer exists once the object has deleted
    // itself.
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG left = --mRefs;
        if (left == 0)
            delete this;
        return left;
    }
    // The object called is itself counted, so a caller holding just one counter, with no factory
    // or lock alive, gets 1.
    STDMETHODIMP_(LONG) ModuleUsers() override { return gUsers; }
    STDMETHODIMP_(LONG) Add(LONG amount) override { return mTotal += amount; }

private:
    // Starts at 1 for the creator. CreateInstance gives that reference up after QueryInterface has
    // taken one for the caller.
    std::atomic<ULONG> mRefs{1};
    LONG mTotal = 0;
};

class Factory final : public IClassFactory {
public:
    Factory() { ++gUsers; }
    virtual ~Factory() { --gUsers; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++mRefs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG left = --mRefs;
        if (left == 0)
            delete this;
        return left;
    }
    STDMETHODIMP CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (pUnkOuter)
            return CLASS_E_NOAGGREGATION;
        auto* counter = new (std::nothrow) Counter;
        if (!counter)
            return E_OUTOFMEMORY;
        // On success the count goes 1, 2, 1 and the caller holds the last reference. For an
        // unsupported riid it goes 1, 0: Release deletes the counter and QueryInterface has
        // already set *ppv to null.
        HRESULT hr = counter->QueryInterface(riid, ppv);
        counter->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL fLock) override
    {
        // A lock counts like an object, so the module stays in use even after the factory itself
        // is released.
        gUsers += fLock ? 1 : -1;
        return S_OK;
    }

private:
    std::atomic<ULONG> mRefs{1};
};

std::string ClassKey()
{
    char clsid[PLAT_GUID_STRING_CHARS];
    PlatGuidToStringA(CLSID_ZkTestCounter, clsid, sizeof clsid);
    return std::string("CLSID\\") + clsid;
}

LONG SetText(HKEY key, const char* name, const std::string& text)
{
    // A null name sets the key's default value. The size includes the terminating zero, as REG_SZ
    // data requires.
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
}

} // namespace

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (rclsid != CLSID_ZkTestCounter)
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) Factory;
    if (!factory)
        return E_OUTOFMEMORY;
    // Same handover as in CreateInstance: the factory survives the Release below only if this call
    // succeeded.
    HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

STDAPI DllCanUnloadNow() { return gUsers == 0 ? S_OK : S_FALSE; }

STDAPI DllRegisterServer()
{
    Dl_info info;
    // Looks up the module that contains this very function, so the path is that of the shared
    // object and not of the program that loaded it.
    if (!dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info))
        return E_UNEXPECTED;
    char path[PATH_MAX];
    DWORD n = GetModuleFileNameA(static_cast<HMODULE>(info.dli_fbase), path, sizeof path);
    // A result that fills the buffer means the path was cut off, and a truncated path must not be
    // registered.
    if (n == 0 || n >= sizeof path)
        return E_UNEXPECTED;
    HKEY key = nullptr;
    if (RegCreateKeyA(HKEY_CLASSES_ROOT, (ClassKey() + "\\InprocServer32").c_str(), &key) != ERROR_SUCCESS)
        return SELFREG_E_CLASS;
    LONG r = SetText(key, nullptr, path);
    if (r == ERROR_SUCCESS)
        r = SetText(key, "ThreadingModel", "Both");
    RegCloseKey(key);
    if (r == ERROR_SUCCESS && RegCreateKeyA(HKEY_CLASSES_ROOT, ClassKey().c_str(), &key) == ERROR_SUCCESS) {
        r = SetText(key, nullptr, "Zelkora COM test counter");
        RegCloseKey(key);
    }
    return r == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
}

STDAPI DllUnregisterServer()
{
    // The subkey goes first because RegDeleteKey does not delete a key that still has subkeys. A
    // class key that is already gone counts as success, so unregistering twice works.
    RegDeleteKeyA(HKEY_CLASSES_ROOT, (ClassKey() + "\\InprocServer32").c_str());
    LONG r = RegDeleteKeyA(HKEY_CLASSES_ROOT, ClassKey().c_str());
    return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND ? S_OK : SELFREG_E_CLASS;
}
