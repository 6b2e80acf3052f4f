// Bind contexts, property bags in memory, device monikers and moniker
// enumerators.
#include "ComInternal.h"

#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

using namespace platcom;

namespace {

// The class id a device moniker gives as its IPersist class.
DEFINE_GUID(CLSID_CDeviceMoniker, 0x4315D437, 0x5B8C, 0x11D0, 0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86);

// Holds one reference for each bound object and each keyed parameter. mLock guards the options and
// both lists.
class BindCtx final : public IBindCtx {
public:
    BindCtx() { mOptions = {sizeof(BIND_OPTS), 0, STGM_READWRITE, 0}; }
    virtual ~BindCtx()
    {
        // Drops every reference still held, so callers need not revoke their entries before
        // letting the context go.
        ReleaseBoundObjects();
        for (auto& p : mParams)
            p.second->Release();
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IBindCtx)
            return Answer(static_cast<IBindCtx*>(this), ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    PLATCOM_REFCOUNT;

    // Duplicates are allowed: registering an object twice stores two entries with a reference
    // each, and it then takes two revokes to remove them.
    STDMETHODIMP RegisterObjectBound(IUnknown* punk) override
    {
        if (!punk)
            return E_INVALIDARG;
        std::lock_guard<std::mutex> lock(mLock);
        punk->AddRef();
        mBound.push_back(punk);
        return S_OK;
    }
    // Matches by pointer value and removes only the first match. Another interface pointer to the
    // same object may differ and then isn't found.
    STDMETHODIMP RevokeObjectBound(IUnknown* punk) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        for (size_t i = 0; i < mBound.size(); ++i) {
            if (mBound[i] == punk) {
                mBound.erase(mBound.begin() + static_cast<long>(i));
                punk->Release();
                return S_OK;
            }
        }
        return MK_E_NOTBOUND;
    }
    STDMETHODIMP ReleaseBoundObjects() override
    {
        // The list is swapped out under the lock and released after it. A Release may run a
        // destructor that calls back into this context, which would deadlock on the non-recursive
        // mutex if it were still held.
        std::vector<IUnknown*> bound;
        {
            std::lock_guard<std::mutex> lock(mLock);
            bound.swap(mBound);
        }
        for (IUnknown* p : bound)
            p->Release();
        return S_OK;
    }
    STDMETHODIMP SetBindOptions(BIND_OPTS* pbindopts) override
    {
        // A larger structure is accepted, but only its BIND_OPTS part is read.
        if (!pbindopts || pbindopts->cbStruct < sizeof(BIND_OPTS))
            return E_INVALIDARG;
        std::lock_guard<std::mutex> lock(mLock);
        mOptions = *pbindopts;
        // Records the size of what is really stored, not the larger size a caller may have passed.
        mOptions.cbStruct = sizeof(BIND_OPTS);
        return S_OK;
    }
    STDMETHODIMP GetBindOptions(BIND_OPTS* pbindopts) override
    {
        if (!pbindopts || pbindopts->cbStruct < sizeof(BIND_OPTS))
            return E_INVALIDARG;
        std::lock_guard<std::mutex> lock(mLock);
        // The assignment overwrites cbStruct, so the caller's own size is saved first and put
        // back. A caller with a longer structure keeps its size, and its extra fields aren't
        // touched.
        DWORD size = pbindopts->cbStruct;
        *pbindopts = mOptions;
        pbindopts->cbStruct = size;
        return S_OK;
    }
    STDMETHODIMP GetRunningObjectTable(IRunningObjectTable** pprot) override
    {
        if (pprot)
            *pprot = nullptr;
        return E_NOTIMPL;
    }
    // An existing key has its object replaced, so keys stay unique in mParams.
    STDMETHODIMP RegisterObjectParam(LPOLESTR pszKey, IUnknown* punk) override
    {
        if (!pszKey || !punk)
            return E_INVALIDARG;
        std::u16string key(pszKey);
        std::lock_guard<std::mutex> lock(mLock);
        // The new reference is taken before the old one is dropped. If the same object is
        // registered again under its key, it can't reach zero in between.
        punk->AddRef();
        for (auto& p : mParams) {
            if (p.first == key) {
                p.second->Release();
                p.second = punk;
                return S_OK;
            }
        }
        mParams.emplace_back(std::move(key), punk);
        return S_OK;
    }
    STDMETHODIMP GetObjectParam(LPOLESTR pszKey, IUnknown** ppunk) override
    {
        if (!ppunk)
            return E_POINTER;
        *ppunk = nullptr;
        // The output is already null here, so a missing key or a null name never leaves a stale
        // pointer with the caller.
        if (!pszKey)
            return E_INVALIDARG;
        std::lock_guard<std::mutex> lock(mLock);
        for (auto& p : mParams) {
            // Keys are compared exactly, case included, unlike the names in PropertyBag.
            if (p.first == pszKey)
                return Answer(p.second, reinterpret_cast<void**>(ppunk));
        }
        return E_FAIL;
    }
    STDMETHODIMP EnumObjectParam(IEnumString** ppenum) override
    {
        if (ppenum)
            *ppenum = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP RevokeObjectParam(LPOLESTR pszKey) override
    {
        if (!pszKey)
            return E_INVALIDARG;
        // The entry's reference moves into this local, so the Release below can happen outside the
        // lock and the object may call back into the context. Null afterwards means the key wasn't
        // found.
        IUnknown* gone = nullptr;
        {
            std::lock_guard<std::mutex> lock(mLock);
            for (size_t i = 0; i < mParams.size(); ++i) {
                if (mParams[i].first == pszKey) {
                    gone = mParams[i].second;
                    mParams.erase(mParams.begin() + static_cast<long>(i));
                    break;
                }
            }
        }
        if (!gone)
            return S_FALSE;
        gone->Release();
        return S_OK;
    }

private:
    static constexpr HRESULT MK_E_NOTBOUND = static_cast<HRESULT>(0x800401E9u);
    std::mutex mLock;
    BIND_OPTS mOptions;
    std::vector<IUnknown*> mBound;
    // Searched from the front on each lookup. Every pointer in the list owns one reference.
    std::vector<std::pair<std::u16string, IUnknown*>> mParams;
};

// A list of named values in the order they were first written. Names are unique without regard to
// ASCII case, and the bag owns each VARIANT, which is why the destructor clears them.
class PropertyBag final : public IPropertyBag {
public:
    virtual ~PropertyBag()
    {
        for (auto& p : mValues)
            VariantClear(&p.second);
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IPropertyBag)
            return Answer(static_cast<IPropertyBag*>(this), ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    PLATCOM_REFCOUNT;

    // The type field of pVar is an input: it names the type the caller wants, and VT_EMPTY asks
    // for the value as stored. A bag holding the number 5 read with VT_BSTR gives the string "5".
    // An unknown name returns E_INVALIDARG.
    STDMETHODIMP Read(LPCOLESTR pszPropName, VARIANT* pVar, IErrorLog* pErrorLog) override
    {
        if (!pszPropName || !pVar)
            return E_POINTER;
        std::u16string name(pszPropName);
        std::lock_guard<std::mutex> lock(mLock);
        for (auto& p : mValues) {
            if (!EqualNoCase(p.first, name))
                continue;
            VARTYPE wanted = pVar->vt;
            // The conversion goes into a local, so a failed one leaves the caller's variant as it
            // was.
            VARIANT out;
            VariantInit(&out);
            HRESULT hr = wanted == VT_EMPTY ? VariantCopy(&out, &p.second)
                                            : VariantChangeType(&out, &p.second, 0, wanted);
            if (FAILED(hr)) {
                if (pErrorLog) {
                    EXCEPINFO info{};
                    // Whatever made the copy or conversion fail, the caller and the log both get
                    // the type mismatch code. The log is optional.
                    info.scode = DISP_E_TYPEMISMATCH;
                    pErrorLog->AddError(pszPropName, &info);
                }
                return DISP_E_TYPEMISMATCH;
            }
            *pVar = out; // the caller's variant holds a type request, not a value
            return S_OK;
        }
        return E_INVALIDARG;
    }

    STDMETHODIMP Write(LPCOLESTR pszPropName, VARIANT* pVar) override
    {
        if (!pszPropName || !pVar)
            return E_POINTER;
        // The value is copied before the list is touched, so a failed copy leaves the old value in
        // place.
        VARIANT copy;
        VariantInit(&copy);
        HRESULT hr = VariantCopy(&copy, pVar);
        if (FAILED(hr))
            return hr;
        std::u16string name(pszPropName);
        std::lock_guard<std::mutex> lock(mLock);
        for (auto& p : mValues) {
            if (EqualNoCase(p.first, name)) {
                // The old value may own a string or an interface reference, which would leak if it
                // were simply overwritten.
                VariantClear(&p.second);
                // This plain assignment hands ownership to the list, so the local must not be
                // cleared. The name keeps the spelling of its first write.
                p.second = copy;
                return S_OK;
            }
        }
        mValues.emplace_back(std::move(name), copy);
        return S_OK;
    }

private:
    std::mutex mLock;
    std::vector<std::pair<std::u16string, VARIANT>> mValues;
};

// Name, bag and class id are fixed at construction, so the methods read them without a lock. The
// bag may be null, and each method that uses it checks for that.
class DeviceMoniker final : public IMoniker {
public:
    // The bag is shared, not copied: values written to it later are seen by the next bind.
    DeviceMoniker(std::u16string name, IPropertyBag* bag, REFCLSID clsid)
        : mName(std::move(name)), mBag(bag), mClsid(clsid)
    {
        if (mBag)
            mBag->AddRef();
    }
    virtual ~DeviceMoniker()
    {
        if (mBag)
            mBag->Release();
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IPersist || riid == IID_IPersistStream || riid == IID_IMoniker)
            return Answer(static_cast<IMoniker*>(this), ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    PLATCOM_REFCOUNT;

    STDMETHODIMP GetClassID(CLSID* pClassID) override
    {
        if (!pClassID)
            return E_POINTER;
        *pClassID = CLSID_CDeviceMoniker;
        return S_OK;
    }
    STDMETHODIMP IsDirty() override { return S_FALSE; }
    STDMETHODIMP Load(IStream*) override { return E_NOTIMPL; }
    STDMETHODIMP Save(IStream*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }

    // Creates the class and hands it the property bag.
    STDMETHODIMP BindToObject(IBindCtx*, IMoniker* pmkToLeft, REFIID riidResult, void** ppvResult) override
    {
        if (!ppvResult)
            return E_POINTER;
        *ppvResult = nullptr;
        // This moniker binds only on its own, so having one to its left is an error.
        if (pmkToLeft)
            return E_INVALIDARG;
        // A class id given at construction wins. CLSID_NULL means it is looked up in the bag, on
        // each bind, because only this local copy is filled in.
        CLSID clsid = mClsid;
        if (clsid == CLSID_NULL) {
            if (!mBag)
                return MK_E_NOOBJECT;
            VARIANT v;
            VariantInit(&v);
            // Asks Read for a string, so a value stored as another type is converted or refused.
            v.vt = VT_BSTR;
            if (FAILED(mBag->Read(u"CLSID", &v, nullptr)))
                return MK_E_NOOBJECT;
            HRESULT hr = CLSIDFromString(v.bstrVal, &clsid);
            // Cleared before the result is tested, so the string is freed whether or not it
            // parsed.
            VariantClear(&v);
            if (FAILED(hr))
                return MK_E_NOOBJECT;
        }
        IUnknown* object = nullptr;
        // Asks for IUnknown first, so that the object can be loaded from the bag before the
        // caller's interface is requested.
        HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                      reinterpret_cast<void**>(&object));
        if (FAILED(hr))
            return hr;
        if (mBag) {
            IPersistPropertyBag* persist = nullptr;
            // Support for IPersistPropertyBag is optional: a class without it is returned
            // unloaded. If it has the interface and Load fails, the whole bind fails and the
            // object is released.
            if (SUCCEEDED(object->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist)))) {
                hr = persist->Load(mBag, nullptr);
                persist->Release();
                if (FAILED(hr)) {
                    object->Release();
                    return hr;
                }
            }
        }
        hr = object->QueryInterface(riidResult, ppvResult);
        // Drops the local reference on both outcomes. On success the reference from QueryInterface
        // keeps the object alive for the caller; on failure nothing is left holding it here.
        object->Release();
        return hr;
    }

    // The storage of a device moniker is its property bag, so this answers with whatever interface
    // the bag supports.
    STDMETHODIMP BindToStorage(IBindCtx*, IMoniker*, REFIID riid, void** ppvObj) override
    {
        if (!ppvObj)
            return E_POINTER;
        *ppvObj = nullptr;
        if (!mBag)
            return MK_E_NOSTORAGE;
        return mBag->QueryInterface(riid, ppvObj);
    }

    // There is no simpler form, so the moniker gives itself back, with a success code that says
    // so.
    STDMETHODIMP Reduce(IBindCtx*, DWORD, IMoniker** ppmkToLeft, IMoniker** ppmkReduced) override
    {
        if (ppmkToLeft)
            *ppmkToLeft = nullptr;
        if (!ppmkReduced)
            return E_POINTER;
        Answer(static_cast<IMoniker*>(this), reinterpret_cast<void**>(ppmkReduced));
        return MK_S_REDUCED_TO_SELF;
    }
    STDMETHODIMP ComposeWith(IMoniker*, BOOL, IMoniker** ppmkComposite) override
    {
        if (ppmkComposite)
            *ppmkComposite = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP Enum(BOOL, IEnumMoniker** ppenumMoniker) override
    {
        if (!ppenumMoniker)
            return E_POINTER;
        *ppenumMoniker = nullptr;
        return S_OK;
    }
    // Compares display names, case included, so it works with any IMoniker implementation. A
    // moniker that can't give its name counts as different, not as an error.
    STDMETHODIMP IsEqual(IMoniker* pmkOtherMoniker) override
    {
        if (!pmkOtherMoniker)
            return E_INVALIDARG;
        LPOLESTR other = nullptr;
        if (FAILED(pmkOtherMoniker->GetDisplayName(nullptr, nullptr, &other)))
            return S_FALSE;
        bool same = mName == other;
        // GetDisplayName hands over task memory, so the other name is freed here once compared.
        CoTaskMemFree(other);
        return same ? S_OK : S_FALSE;
    }
    // Built from the name alone, the same data IsEqual compares, so monikers with equal names hash
    // alike.
    STDMETHODIMP Hash(DWORD* pdwHash) override
    {
        if (!pdwHash)
            return E_POINTER;
        DWORD h = 2166136261u;
        // Mixes in one UTF-16 unit at a time. The unsigned product is meant to wrap, and an empty
        // name gives the starting value.
        for (char16_t c : mName)
            h = (h ^ c) * 16777619u;
        *pdwHash = h;
        return S_OK;
    }
    STDMETHODIMP IsRunning(IBindCtx*, IMoniker*, IMoniker*) override { return S_FALSE; }
    STDMETHODIMP GetTimeOfLastChange(IBindCtx*, IMoniker*, FILETIME*) override { return MK_E_UNAVAILABLE; }
    STDMETHODIMP Inverse(IMoniker** ppmk) override
    {
        if (ppmk)
            *ppmk = nullptr;
        return MK_E_NOINVERSE;
    }
    STDMETHODIMP CommonPrefixWith(IMoniker*, IMoniker** ppmkPrefix) override
    {
        if (ppmkPrefix)
            *ppmkPrefix = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP RelativePathTo(IMoniker*, IMoniker** ppmkRelPath) override
    {
        if (ppmkRelPath)
            *ppmkRelPath = nullptr;
        return E_NOTIMPL;
    }
    // Returns a fresh copy that the caller frees with CoTaskMemFree.
    STDMETHODIMP GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* ppszDisplayName) override
    {
        if (!ppszDisplayName)
            return E_POINTER;
        *ppszDisplayName = TaskCopy(mName.c_str());
        return *ppszDisplayName ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP ParseDisplayName(IBindCtx*, IMoniker*, LPOLESTR, ULONG* pchEaten, IMoniker** ppmkOut) override
    {
        if (pchEaten)
            *pchEaten = 0;
        if (ppmkOut)
            *ppmkOut = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP IsSystemMoniker(DWORD* pdwMksys) override
    {
        if (!pdwMksys)
            return E_POINTER;
        *pdwMksys = MKSYS_NONE;
        return S_FALSE;
    }

private:
    // The top bit is clear here and set in the constant below, which is what makes SUCCEEDED true
    // for the one and FAILED true for the other.
    static constexpr HRESULT MK_S_REDUCED_TO_SELF = 0x000401E2;
    static constexpr HRESULT MK_E_NOINVERSE = static_cast<HRESULT>(0x800401ECu);
    std::u16string mName;
    IPropertyBag* mBag;
    CLSID mClsid;
};

// Walks a fixed list of monikers, with a reference held on each. mLock guards the position, and
// mNext never passes the list's size.
class EnumMoniker final : public IEnumMoniker {
public:
    EnumMoniker() = default;
    virtual ~EnumMoniker()
    {
        for (IMoniker* m : mList)
            m->Release();
    }
    // Takes no lock, so it may be called only before the enumerator is handed out, as Clone and
    // PlatCreateEnumMoniker do. The moniker must not be null.
    bool Add(IMoniker* m)
    {
        m->AddRef();
        mList.push_back(m);
        return true;
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IEnumMoniker)
            return Answer(static_cast<IEnumMoniker*>(this), ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    PLATCOM_REFCOUNT;

    // With three monikers, Next(2) returns two and S_OK, and a second Next(2) returns one and
    // S_FALSE. The caller releases each moniker it gets.
    STDMETHODIMP Next(ULONG celt, IMoniker** rgelt, ULONG* pceltFetched) override
    {
        if (pceltFetched)
            *pceltFetched = 0;
        // The count may be left out only when at most one item is asked for, since the result code
        // then tells whether it came.
        if (!rgelt || (celt > 1 && !pceltFetched))
            return E_POINTER;
        std::lock_guard<std::mutex> lock(mLock);
        ULONG n = 0;
        while (n < celt && mNext < mList.size()) {
            rgelt[n] = mList[mNext++];
            rgelt[n]->AddRef();
            ++n;
        }
        if (pceltFetched)
            *pceltFetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG celt) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        // Comparing with what is left avoids adding celt to the position first. With five items
        // and mNext at 3, Skip(3) exceeds the 2 left, so it moves to the end and returns S_FALSE.
        size_t left = mList.size() - mNext;
        if (celt > left) {
            mNext = mList.size();
            return S_FALSE;
        }
        mNext += celt;
        return S_OK;
    }
    STDMETHODIMP Reset() override
    {
        std::lock_guard<std::mutex> lock(mLock);
        mNext = 0;
        return S_OK;
    }
    // The copy starts at the same position but then moves on its own, with its own references.
    STDMETHODIMP Clone(IEnumMoniker** ppenum) override
    {
        if (!ppenum)
            return E_POINTER;
        *ppenum = nullptr;
        auto* copy = new (std::nothrow) EnumMoniker;
        if (!copy)
            return E_OUTOFMEMORY;
        // Locks the source so that the position copied is a settled one. The copy needs no lock,
        // as no other thread can see it yet.
        std::lock_guard<std::mutex> lock(mLock);
        for (IMoniker* m : mList)
            copy->Add(m);
        copy->mNext = mNext;
        *ppenum = copy;
        return S_OK;
    }

private:
    std::mutex mLock;
    std::vector<IMoniker*> mList;
    size_t mNext = 0;
};

} // namespace

extern "C" {

HRESULT CreateBindCtx(DWORD reserved, LPBC* ppbc)
{
    if (!ppbc)
        return E_INVALIDARG;
    *ppbc = nullptr;
    if (reserved)
        return E_INVALIDARG;
    *ppbc = new (std::nothrow) BindCtx;
    return *ppbc ? S_OK : E_OUTOFMEMORY;
}

HRESULT PlatCreatePropertyBag(IPropertyBag** ppBag)
{
    if (!ppBag)
        return E_POINTER;
    *ppBag = new (std::nothrow) PropertyBag;
    return *ppBag ? S_OK : E_OUTOFMEMORY;
}

// The name is copied, so info need not outlive the call. A null bag is accepted, and a CLSID_NULL
// class id defers the choice to the bag's "CLSID" value.
HRESULT PlatCreateMoniker(const PLAT_MONIKER_INFO* info, IMoniker** ppMoniker)
{
    if (!ppMoniker)
        return E_POINTER;
    *ppMoniker = nullptr;
    if (!info || !info->displayName)
        return E_INVALIDARG;
    *ppMoniker = new (std::nothrow) DeviceMoniker(info->displayName, info->propertyBag, info->clsid);
    return *ppMoniker ? S_OK : E_OUTOFMEMORY;
}

HRESULT PlatCreateEnumMoniker(IMoniker* const* monikers, ULONG count, IEnumMoniker** ppEnum)
{
    if (!ppEnum)
        return E_POINTER;
    *ppEnum = nullptr;
    // A null array is fine when count is 0; the result is an empty enumerator.
    if (count && !monikers)
        return E_INVALIDARG;
    // Every entry is checked before anything is allocated, so a null one fails the call with no
    // references to undo.
    for (ULONG i = 0; i < count; ++i) {
        if (!monikers[i])
            return E_INVALIDARG;
    }
    auto* list = new (std::nothrow) EnumMoniker;
    if (!list)
        return E_OUTOFMEMORY;
    for (ULONG i = 0; i < count; ++i)
        list->Add(monikers[i]);
    *ppEnum = list;
    return S_OK;
}
}
