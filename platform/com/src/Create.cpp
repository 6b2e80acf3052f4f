// Object creation: built-in classes and in-process servers named in the
// registry, and the modules loaded for them.
#include "ComInternal.h"

#include <mutex>
#include <new>
#include <string>
#include <vector>

using namespace platcom;

namespace {

// A class that needs no registry entry. The table holds at most one entry per CLSID, and create is
// never null, as PlatRegisterBuiltinClass ensures both.
struct BuiltinClass {
    CLSID clsid;
    PLAT_CREATE_INSTANCE create;
};

// One loaded module, however many classes it serves. The entry owns exactly one LoadLibrary
// reference, which CoFreeUnusedLibraries gives back.
struct Server {
    HMODULE module;
    LPFNCANUNLOADNOW canUnloadNow; // null: stays loaded
    std::string name;
};

struct Classes {
    // Recursive: a module's DllGetClassObject may itself create objects.
    std::recursive_mutex lock;
    // Both lists are read and changed only while lock is held.
    std::vector<BuiltinClass> builtins;
    std::vector<Server> servers;
};

Classes& State()
{
    // Created on first use and never deleted, so calls made while static objects are being
    // destroyed still find a valid lock and lists.
    static Classes* classes = new Classes;
    return *classes;
}

void Report(const std::string& text)
{
    std::string line = "COM: " + text + "\n";
    OutputDebugStringA(line.c_str());
}

// The class factory of a built-in class.
class BuiltinFactory final : public IClassFactory {
public:
    explicit BuiltinFactory(PLAT_CREATE_INSTANCE create) : mCreate(create) {}
    virtual ~BuiltinFactory() = default;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory)
            return Answer(static_cast<IClassFactory*>(this), ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    PLATCOM_REFCOUNT;

    STDMETHODIMP CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // An aggregated object must first be asked for its own IUnknown, so any other interface is
        // refused here. Whether the class supports aggregation at all is left to mCreate, which
        // receives the outer object.
        if (pUnkOuter && riid != IID_IUnknown)
            return CLASS_E_NOAGGREGATION;
        return mCreate(pUnkOuter, riid, ppv);
    }
    // Nothing is counted, because CoFreeUnusedLibraries looks only at the server list and not at
    // built-in classes.
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    PLAT_CREATE_INSTANCE mCreate;
};

// The module registered for the class: InprocServer32's default value.
HRESULT ServerName(REFCLSID clsid, std::string& name)
{
    char text[PLAT_GUID_STRING_CHARS];
    PlatGuidToStringA(clsid, text, sizeof text);
    std::string path = std::string("CLSID\\") + text + "\\InprocServer32";
    HKEY key = nullptr;
    LONG opened = RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, &key);
    // A missing key is the ordinary case of an unknown class and is not reported; other failures
    // are, and get a different code.
    if (opened == ERROR_FILE_NOT_FOUND || opened == ERROR_PATH_NOT_FOUND)
        return REGDB_E_CLASSNOTREG;
    if (opened != ERROR_SUCCESS) {
        Report(std::string("the registry cannot be read for class ") + text);
        return REGDB_E_READREGDB;
    }
    DWORD type = 0;
    DWORD size = 0;
    // The first query, without a buffer, only fetches type and size. A size of 1 is just the
    // terminator, so it counts as no name.
    LONG r = RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size);
    if (r == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) && size > 1) {
        std::string value(size, '\0');
        r = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
        // The size includes the terminator, so the name is taken up to the first NUL to keep that
        // byte out of the string.
        if (r == ERROR_SUCCESS)
            name.assign(value.c_str());
    }
    RegCloseKey(key);
    // A wrong type, an empty value and a failed read all end here, which relies on the caller
    // passing in an empty name.
    if (name.empty()) {
        Report(std::string("class ") + text + " has no module in its InprocServer32 key");
        return REGDB_E_CLASSNOTREG;
    }
    return S_OK;
}

// Loads the module (once for the process) and answers its DllGetClassObject.
HRESULT ServerEntry(const std::string& name, LPFNGETCLASSOBJECT& entry)
{
    HMODULE module = LoadLibraryA(name.c_str());
    if (!module) {
        // Saved before Report runs, since the calls in there may replace the thread's last error.
        DWORD error = GetLastError();
        Report("cannot load the module \"" + name + "\" (" +
               (error == ERROR_MOD_NOT_FOUND ? std::string("not found") : std::string("not a loadable module")) +
               ")");
        return error == ERROR_MOD_NOT_FOUND ? CO_E_DLLNOTFOUND : CO_E_ERRORINDLL;
    }
    entry = ProcAs<LPFNGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject"));
    if (!entry) {
        Report("the module \"" + name + "\" has no DllGetClassObject");
        FreeLibrary(module);
        return CO_E_ERRORINDLL;
    }
    Classes& c = State();
    for (const Server& s : c.servers) {
        // Compares handles and not names, as different spellings of a path can lead to the same
        // module.
        if (s.module == module) {
            FreeLibrary(module); // one load stands for every class of the module
            return S_OK;
        }
    }
    auto canUnload = ProcAs<LPFNCANUNLOADNOW>(GetProcAddress(module, "DllCanUnloadNow"));
    c.servers.push_back({module, canUnload, name});
    return S_OK;
}

} // namespace

extern "C" {

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_INVALIDARG;
    *ppv = nullptr;
    if (pvReserved)
        return E_INVALIDARG;
    if (!(dwClsContext & CLSCTX_INPROC))
        return REGDB_E_CLASSNOTREG;
    Classes& c = State();
    // Held until the module's entry point has returned, so another thread in CoFreeUnusedLibraries
    // cannot unload the module between loading and calling it.
    std::lock_guard<std::recursive_mutex> lock(c.lock);
    // Built-in classes come first and therefore hide a registry entry with the same CLSID.
    for (const BuiltinClass& b : c.builtins) {
        if (b.clsid == rclsid) {
            auto* factory = new (std::nothrow) BuiltinFactory(b.create);
            if (!factory)
                return E_OUTOFMEMORY;
            HRESULT hr = factory->QueryInterface(riid, ppv);
            // Drops the reference the factory was born with. After a successful query the caller's
            // reference remains; after a failed one this deletes the factory.
            factory->Release();
            return hr;
        }
    }
    std::string name;
    HRESULT hr = ServerName(rclsid, name);
    if (FAILED(hr))
        return hr;
    LPFNGETCLASSOBJECT entry = nullptr;
    hr = ServerEntry(name, entry);
    if (FAILED(hr))
        return hr;
    hr = entry(rclsid, riid, ppv);
    if (FAILED(hr))
        *ppv = nullptr;
    return hr;
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // Refused before the class is looked up, so a hopeless request does not load a module.
    if (pUnkOuter && riid != IID_IUnknown)
        return CLASS_E_NOAGGREGATION;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory,
                                  reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    // Guards against a server that reports success but hands back no factory.
    if (!factory)
        return E_UNEXPECTED;
    hr = factory->CreateInstance(pUnkOuter, riid, ppv);
    // The factory is needed only for this one creation; the new object holds its own references.
    factory->Release();
    if (FAILED(hr))
        *ppv = nullptr;
    return hr;
}

void CoFreeUnusedLibraries()
{
    Classes& c = State();
    std::vector<HMODULE> unused;
    {
        std::lock_guard<std::recursive_mutex> lock(c.lock);
        for (size_t i = 0; i < c.servers.size();) {
            // A module without DllCanUnloadNow cannot say that it is idle, so it stays loaded.
            if (c.servers[i].canUnloadNow && c.servers[i].canUnloadNow() == S_OK) {
                unused.push_back(c.servers[i].module);
                // Erasing moves the next entry into slot i, so i must not advance: after A leaves
                // [A, B, C], B is at index 0 and is examined next.
                c.servers.erase(c.servers.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
        // Runs after the entries are gone but still under the lock, so no other thread can be
        // handed a module that is about to unload.
        for (HMODULE module : unused)
            FreeLibrary(module);
    }
}

void CoFreeUnusedLibrariesEx(DWORD, DWORD) { CoFreeUnusedLibraries(); }

HRESULT PlatRegisterBuiltinClass(REFCLSID rclsid, PLAT_CREATE_INSTANCE create)
{
    if (!create)
        return E_INVALIDARG;
    Classes& c = State();
    std::lock_guard<std::recursive_mutex> lock(c.lock);
    for (const BuiltinClass& b : c.builtins) {
        // The first registration wins; a repeated one changes nothing, even with a different
        // create function.
        if (b.clsid == rclsid)
            return S_FALSE;
    }
    c.builtins.push_back({rclsid, create});
    return S_OK;
}

HRESULT PlatUnregisterBuiltinClass(REFCLSID rclsid)
{
    Classes& c = State();
    std::lock_guard<std::recursive_mutex> lock(c.lock);
    for (size_t i = 0; i < c.builtins.size(); ++i) {
        if (c.builtins[i].clsid == rclsid) {
            // Factories already handed out keep working, as each holds its own copy of the create
            // pointer.
            c.builtins.erase(c.builtins.begin() + static_cast<long>(i));
            return S_OK;
        }
    }
    return S_FALSE;
}
}
