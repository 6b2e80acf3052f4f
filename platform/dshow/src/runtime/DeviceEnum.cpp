/*
 * Lists the devices and filters of a category as monikers, and keeps filter registrations in the
 * registry. Device providers register callbacks in a mutex-guarded list; CreateClassEnumerator
 * calls those of the wanted category, which add entries through PlatAddDevice, and then appends
 * the filters found under the category's Instance key. RegisterFilter writes such entries, with
 * merit and pin types packed by EncodeFilterData into one binary value. EnumMatchingFilters
 * unpacks that value to pick filters by merit and media type. Both enumerations build their
 * monikers with MakeMoniker and hand the collected ones to EnumOf.
 */
#include "DeviceEnum.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "../RegistryText.h"
#include "../WideText.h"

using namespace platdshow;

struct PLAT_DEVICE_LIST {
    struct Device {
        std::u16string name;
        CLSID clsid;
        // Null when the provider gave no bag; otherwise the list owns one reference, taken in
        // PlatAddDevice and released in CreateClassEnumerator.
        IPropertyBag* bag;
    };
    std::vector<Device> devices;
};

namespace {

struct Provider {
    DWORD cookie;
    CLSID category;
    PLAT_ENUM_DEVICES enumerate;
    void* context;
};

// Guards gProviders and gNextCookie. It is not held while a provider's callback runs.
std::mutex gProvidersMutex;
std::vector<Provider> gProviders;
DWORD gNextCookie = 1;

std::string GuidText(REFGUID guid)
{
    char text[PLAT_GUID_STRING_CHARS];
    PlatGuidToStringA(guid, text, PLAT_GUID_STRING_CHARS);
    return text;
}

// Registration, removal and both enumerations must build their keys from this root, or they would
// not find each other's entries.
std::string InstanceRoot(REFCLSID category) { return "CLSID\\" + GuidText(category) + "\\Instance"; }

HRESULT WriteText(IPropertyBag* bag, LPCOLESTR name, const std::u16string& value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(value.c_str());
    if (v.bstrVal == nullptr)
        return E_OUTOFMEMORY;
    HRESULT hr = bag->Write(name, &v);
    // Frees the BSTR on success and failure alike, since Write does not take ownership of the
    // caller's variant.
    VariantClear(&v);
    return hr;
}

// A moniker over a device or a registered filter.
HRESULT MakeMoniker(const std::u16string& prefix, const std::u16string& friendlyName, REFCLSID clsid,
                    IPropertyBag* extra, IMoniker** ppMoniker)
{
    // Both branches leave exactly one reference for this function to release at the end. A
    // provider's own bag is written to directly, so its FriendlyName and CLSID are set from the
    // arguments, next to whatever else the provider put there.
    IPropertyBag* bag = extra;
    if (bag != nullptr) {
        bag->AddRef();
    } else {
        HRESULT hr = PlatCreatePropertyBag(&bag);
        if (FAILED(hr))
            return hr;
    }
    char clsidText[PLAT_GUID_STRING_CHARS];
    PlatGuidToStringA(clsid, clsidText, PLAT_GUID_STRING_CHARS);
    HRESULT hr = WriteText(bag, u"FriendlyName", friendlyName);
    if (SUCCEEDED(hr))
        hr = WriteText(bag, u"CLSID", Utf8ToWide(clsidText));
    if (SUCCEEDED(hr)) {
        // A prefix "@device:sw:G" and the name "Foo" give "@device:sw:G\Foo". The info structure
        // holds a bare pointer into this string, so the string has to live until PlatCreateMoniker
        // returns.
        const std::u16string display = prefix + u"\\" + friendlyName;
        PLAT_MONIKER_INFO info{display.c_str(), bag, clsid};
        hr = PlatCreateMoniker(&info, ppMoniker);
    }
    bag->Release();
    return hr;
}

// Filter records: merit and pins.
struct PinRecord {
    DWORD flags;
    std::vector<std::pair<GUID, GUID>> types;
};

// Appends the low byte first whatever the host's byte order, which is the order DecodeFilterData
// reassembles: 0x31464B5A becomes 5A 4B 46 31.
void PutDword(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE(v >> (8 * i)));
}

void PutGuid(std::vector<BYTE>& out, const GUID& g)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(&g);
    out.insert(out.end(), p, p + sizeof(GUID));
}

const DWORD kFilterDataMagic = 0x31464B5A; // "ZKF1"

// Layout: magic, merit and pin count (12 bytes), then for each pin its flags and type count (8
// bytes) followed by a major and minor GUID per type (32 bytes). One pin with one type takes 12 +
// 8 + 32 = 52 bytes. DecodeFilterData must change together with this.
std::vector<BYTE> EncodeFilterData(const REGFILTER2& rf2)
{
    std::vector<BYTE> out;
    PutDword(out, kFilterDataMagic);
    PutDword(out, rf2.dwMerit);
    PutDword(out, rf2.cPins);
    for (ULONG i = 0; i < rf2.cPins; ++i) {
        DWORD flags = 0;
        UINT nTypes = 0;
        const REGPINTYPES* types = nullptr;
        // The version decides which pin array is valid. Version 1 describes a pin with separate
        // BOOLs, which are folded into the version 2 flag bits so that readers know just one form.
        if (rf2.dwVersion == 1) {
            const REGFILTERPINS& pin = rf2.rgPins[i];
            flags = (pin.bRendered ? REG_PINFLAG_B_RENDERER : 0) | (pin.bOutput ? REG_PINFLAG_B_OUTPUT : 0) |
                    (pin.bZero ? REG_PINFLAG_B_ZERO : 0) | (pin.bMany ? REG_PINFLAG_B_MANY : 0);
            nTypes = pin.nMediaTypes;
            types = pin.lpMediaType;
        } else {
            const REGFILTERPINS2& pin = rf2.rgPins2[i];
            flags = pin.dwFlags;
            nTypes = pin.nMediaTypes;
            types = pin.lpMediaType;
        }
        PutDword(out, flags);
        // A null type array is stored as zero types, whatever its count says, to agree with the
        // loop below that then writes none.
        PutDword(out, types != nullptr ? nTypes : 0);
        for (UINT t = 0; types != nullptr && t < nTypes; ++t) {
            // A missing GUID pointer is stored as GUID_NULL, which TypeMatches treats as a
            // wildcard unless an exact match is asked for.
            PutGuid(out, types[t].clsMajorType != nullptr ? *types[t].clsMajorType : GUID_NULL);
            PutGuid(out, types[t].clsMinorType != nullptr ? *types[t].clsMinorType : GUID_NULL);
        }
    }
    return out;
}

// Reads what EncodeFilterData wrote; false for anything damaged.
bool DecodeFilterData(const std::vector<BYTE>& data, DWORD& merit, std::vector<PinRecord>& pins)
{
    // Moves forward only after a length check, so it never passes data.size() and the unsigned
    // subtractions below cannot wrap.
    size_t pos = 0;
    auto dword = [&](DWORD& v) {
        if (data.size() - pos < 4)
            return false;
        v = DWORD(data[pos]) | DWORD(data[pos + 1]) << 8 | DWORD(data[pos + 2]) << 16 | DWORD(data[pos + 3]) << 24;
        pos += 4;
        return true;
    };
    auto guid = [&](GUID& g) {
        if (data.size() - pos < sizeof(GUID))
            return false;
        std::memcpy(&g, data.data() + pos, sizeof(GUID));
        pos += sizeof(GUID);
        return true;
    };
    DWORD magic = 0;
    DWORD count = 0;
    if (!dword(magic) || magic != kFilterDataMagic || !dword(merit) || !dword(count))
        return false;
    // Each pin needs at least 8 bytes, so a larger count is rejected before the loop starts. In a
    // 52-byte record 40 bytes remain here and up to 5 pins pass. Dividing the remainder, not
    // multiplying the count, avoids overflow.
    if (count > (data.size() - pos) / 8)
        return false;
    for (DWORD i = 0; i < count; ++i) {
        PinRecord pin;
        DWORD nTypes = 0;
        // The same bound for types, at 32 bytes each: with 32 bytes left after the pin's own 8, a
        // type count of 1 passes and 2 fails.
        if (!dword(pin.flags) || !dword(nTypes) || nTypes > (data.size() - pos) / (2 * sizeof(GUID)))
            return false;
        for (DWORD t = 0; t < nTypes; ++t) {
            GUID major;
            GUID minor;
            if (!guid(major) || !guid(minor))
                return false;
            pin.types.emplace_back(major, minor);
        }
        pins.push_back(std::move(pin));
    }
    return true;
}

// Major and minor type must both match. A wanted GUID_NULL accepts anything, even in exact mode; a
// registered GUID_NULL accepts anything only when exact is off.
bool TypeMatches(const std::pair<GUID, GUID>& registered, const GUID& major, const GUID& minor, BOOL exact)
{
    auto one = [&](const GUID& reg, const GUID& wanted) {
        if (wanted == GUID_NULL)
            return true;
        if (reg == GUID_NULL)
            return !exact;
        return reg == wanted;
    };
    return one(registered.first, major) && one(registered.second, minor);
}

// True as soon as one pin of the wanted direction fits one of the wanted types. pTypes holds
// cTypes pairs of major and minor, so 2 * cTypes GUIDs. Without wanted types the direction and
// renderer flag decide alone; with them, a pin that registered no types never fits.
bool PinsOffer(const std::vector<PinRecord>& pins, bool output, DWORD cTypes, const GUID* pTypes, BOOL exact,
               bool mustRender)
{
    for (const PinRecord& pin : pins) {
        if (((pin.flags & REG_PINFLAG_B_OUTPUT) != 0) != output)
            continue;
        if (mustRender && !(pin.flags & REG_PINFLAG_B_RENDERER))
            continue;
        if (cTypes == 0 || pTypes == nullptr)
            return true;
        for (DWORD t = 0; t < cTypes; ++t) {
            for (const auto& reg : pin.types) {
                if (TypeMatches(reg, pTypes[2 * t], pTypes[2 * t + 1], exact))
                    return true;
            }
        }
    }
    return false;
}

// Takes over the caller's moniker references and releases them whether or not the enumerator could
// be made. The vector comes back empty, so callers have nothing left to release.
HRESULT EnumOf(std::vector<IMoniker*>& monikers, IEnumMoniker** ppEnum)
{
    HRESULT hr = PlatCreateEnumMoniker(monikers.data(), ULONG(monikers.size()), ppEnum);
    for (IMoniker* m : monikers)
        m->Release();
    monikers.clear();
    return hr;
}

} // namespace

HRESULT PlatRegisterDeviceProvider(REFCLSID category, PLAT_ENUM_DEVICES enumerate, void* context, DWORD* pdwCookie)
{
    if (enumerate == nullptr || pdwCookie == nullptr)
        return E_POINTER;
    std::lock_guard<std::mutex> lock(gProvidersMutex);
    // Taken under the lock, so that concurrent registrations get different cookies.
    DWORD cookie = gNextCookie++;
    gProviders.push_back({cookie, category, enumerate, context});
    *pdwCookie = cookie;
    return S_OK;
}

HRESULT PlatUnregisterDeviceProvider(DWORD dwCookie)
{
    std::lock_guard<std::mutex> lock(gProvidersMutex);
    size_t before = gProviders.size();
    std::erase_if(gProviders, [&](const Provider& p) { return p.cookie == dwCookie; });
    // A cookie that is not in the list, such as one already unregistered, gives S_FALSE and not an
    // error.
    return gProviders.size() != before ? S_OK : S_FALSE;
}

HRESULT PlatAddDevice(PLAT_DEVICE_LIST* list, LPCWSTR friendlyName, REFCLSID clsid, IPropertyBag* extra)
{
    if (list == nullptr || friendlyName == nullptr)
        return E_POINTER;
    // The provider keeps its own reference and may release it after this call.
    if (extra != nullptr)
        extra->AddRef();
    list->devices.push_back({friendlyName, clsid, extra});
    return S_OK;
}

CSystemDeviceEnum::CSystemDeviceEnum(LPUNKNOWN pUnk, HRESULT*) : CUnknown(NAME("System device enumerator"), pUnk) {}

CUnknown* CSystemDeviceEnum::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
{
    CUnknown* p = new (std::nothrow) CSystemDeviceEnum(pUnk, phr);
    if (p == nullptr && phr != nullptr)
        *phr = E_OUTOFMEMORY;
    return p;
}

HRESULT CSystemDeviceEnum::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_ICreateDevEnum)
        return GetInterface(static_cast<ICreateDevEnum*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CSystemDeviceEnum::CreateClassEnumerator(REFCLSID clsidDeviceClass, IEnumMoniker** ppEnumMoniker,
                                                      DWORD)
{
    CheckPointer(ppEnumMoniker, E_POINTER);
    *ppEnumMoniker = nullptr;
    // The devices the providers see now.
    std::vector<Provider> providers;
    {
        // Copies the matching providers and drops the lock before calling them. A callback that
        // registers or unregisters a provider would otherwise lock the same non-recursive mutex
        // again on its own thread.
        std::lock_guard<std::mutex> lock(gProvidersMutex);
        for (const Provider& p : gProviders) {
            if (p.category == clsidDeviceClass)
                providers.push_back(p);
        }
    }
    PLAT_DEVICE_LIST list;
    for (const Provider& p : providers)
        p.enumerate(clsidDeviceClass, p.context, &list);

    std::vector<IMoniker*> monikers;
    const std::u16string devicePrefix = Utf8ToWide(("@device:cm:" + GuidText(clsidDeviceClass)).c_str());
    HRESULT hr = S_OK;
    // Goes on through the whole list after a failure, because each entry's bag reference still has
    // to be released; only the making of monikers stops.
    for (PLAT_DEVICE_LIST::Device& d : list.devices) {
        IMoniker* pMoniker = nullptr;
        if (SUCCEEDED(hr))
            hr = MakeMoniker(devicePrefix, d.name, d.clsid, d.bag, &pMoniker);
        if (pMoniker != nullptr)
            monikers.push_back(pMoniker);
        if (d.bag != nullptr)
            d.bag->Release();
    }
    // Then the filters registered in the category.
    const std::u16string filterPrefix = Utf8ToWide(("@device:sw:" + GuidText(clsidDeviceClass)).c_str());
    const std::string root = InstanceRoot(clsidDeviceClass);
    for (const std::string& instance : RegSubkeys(HKEY_CLASSES_ROOT, root)) {
        std::string name;
        std::string clsidText;
        CLSID clsid;
        // An entry without a name or with an unreadable CLSID is left out and does not fail the
        // enumeration. FilterData is not needed here, so entries without pin data are listed too.
        if (!RegGetText(HKEY_CLASSES_ROOT, root + "\\" + instance, "FriendlyName", name) ||
            !RegGetText(HKEY_CLASSES_ROOT, root + "\\" + instance, "CLSID", clsidText) ||
            !PlatGuidFromStringA(clsidText.c_str(), &clsid))
            continue;
        IMoniker* pMoniker = nullptr;
        if (SUCCEEDED(hr))
            hr = MakeMoniker(filterPrefix, Utf8ToWide(name.c_str()), clsid, nullptr, &pMoniker);
        if (pMoniker != nullptr)
            monikers.push_back(pMoniker);
    }
    // EnumOf is not reached on this path, so the monikers made before the failure are released
    // here.
    if (FAILED(hr)) {
        for (IMoniker* m : monikers)
            m->Release();
        return hr;
    }
    // An empty category has no enumerator, as on Windows.
    if (monikers.empty())
        return S_FALSE;
    return EnumOf(monikers, ppEnumMoniker);
}

CFilterMapper2::CFilterMapper2(LPUNKNOWN pUnk, HRESULT*) : CUnknown(NAME("Filter mapper"), pUnk) {}

CUnknown* CFilterMapper2::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
{
    CUnknown* p = new (std::nothrow) CFilterMapper2(pUnk, phr);
    if (p == nullptr && phr != nullptr)
        *phr = E_OUTOFMEMORY;
    return p;
}

HRESULT CFilterMapper2::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IFilterMapper2)
        return GetInterface(static_cast<IFilterMapper2*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CFilterMapper2::CreateCategory(REFCLSID clsidCategory, DWORD dwCategoryMerit, LPCWSTR Description)
{
    // A category is stored as an instance of CLSID_ActiveMovieCategories, with the same two values
    // as a filter. Passing that CLSID to CreateClassEnumerator therefore lists the categories
    // themselves.
    const std::string key = InstanceRoot(CLSID_ActiveMovieCategories) + "\\" + GuidText(clsidCategory);
    if (RegSetText(HKEY_CLASSES_ROOT, key, "FriendlyName", WideToUtf8(Description)) != ERROR_SUCCESS ||
        RegSetText(HKEY_CLASSES_ROOT, key, "CLSID", GuidText(clsidCategory)) != ERROR_SUCCESS)
        return REGDB_E_WRITEREGDB;
    // REG_DWORD data is little-endian, which is the byte order PutDword produces.
    std::vector<BYTE> merit;
    PutDword(merit, dwCategoryMerit);
    HKEY hkey = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_ALL_ACCESS, &hkey) == ERROR_SUCCESS) {
        RegSetValueExA(hkey, "Merit", 0, REG_DWORD, merit.data(), 4);
        RegCloseKey(hkey);
    }
    return S_OK;
}

STDMETHODIMP CFilterMapper2::UnregisterFilter(const CLSID* pclsidCategory, LPCOLESTR szInstance, REFCLSID Filter)
{
    const CLSID& category = pclsidCategory != nullptr ? *pclsidCategory : CLSID_LegacyAmFilterCategory;
    const std::string instance = szInstance != nullptr ? WideToUtf8(szInstance) : GuidText(Filter);
    const std::string key = InstanceRoot(category) + "\\" + instance;
    std::string name;
    // Only probes whether the entry exists; the text read is not used. It separates an instance
    // that is not registered from one whose deletion fails.
    if (!RegGetText(HKEY_CLASSES_ROOT, key, "CLSID", name))
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    return RegDeleteSubtree(HKEY_CLASSES_ROOT, key) == ERROR_SUCCESS ? S_OK : REGDB_E_WRITEREGDB;
}

STDMETHODIMP CFilterMapper2::RegisterFilter(REFCLSID clsidFilter, LPCWSTR Name, IMoniker** ppMoniker,
                                            const CLSID* pclsidCategory, LPCOLESTR szInstance,
                                            const REGFILTER2* prf2)
{
    CheckPointer(Name, E_POINTER);
    CheckPointer(prf2, E_POINTER);
    // EncodeFilterData treats everything other than 1 as version 2, so other versions have to be
    // stopped here.
    if (prf2->dwVersion != 1 && prf2->dwVersion != 2)
        return E_INVALIDARG;
    // The encoder indexes the array without a check of its own. With no pins a null array is fine.
    if (prf2->cPins > 0 && (prf2->dwVersion == 1 ? prf2->rgPins == nullptr : prf2->rgPins2 == nullptr))
        return E_POINTER;
    if (ppMoniker != nullptr)
        *ppMoniker = nullptr;
    const CLSID& category = pclsidCategory != nullptr ? *pclsidCategory : CLSID_LegacyAmFilterCategory;
    const std::string instance = szInstance != nullptr ? WideToUtf8(szInstance) : GuidText(clsidFilter);
    // An empty name would address the Instance key itself, and a backslash would nest the entry a
    // level deeper than the direct subkeys the enumerations read.
    if (instance.empty() || instance.find('\\') != std::string::npos)
        return E_INVALIDARG;
    const std::string key = InstanceRoot(category) + "\\" + instance;
    // The writes stop at the first failure, and values already written stay in the registry.
    if (RegSetText(HKEY_CLASSES_ROOT, key, "FriendlyName", WideToUtf8(Name)) != ERROR_SUCCESS ||
        RegSetText(HKEY_CLASSES_ROOT, key, "CLSID", GuidText(clsidFilter)) != ERROR_SUCCESS ||
        RegSetBinary(HKEY_CLASSES_ROOT, key, "FilterData", EncodeFilterData(*prf2)) != ERROR_SUCCESS)
        return REGDB_E_WRITEREGDB;
    if (ppMoniker != nullptr) {
        const std::u16string prefix = Utf8ToWide(("@device:sw:" + GuidText(category)).c_str());
        return MakeMoniker(prefix, Name, clsidFilter, nullptr, ppMoniker);
    }
    return S_OK;
}

STDMETHODIMP CFilterMapper2::EnumMatchingFilters(IEnumMoniker** ppEnum, DWORD, BOOL bExactMatch, DWORD dwMerit,
                                                 BOOL bInputNeeded, DWORD cInputTypes, const GUID* pInputTypes,
                                                 const REGPINMEDIUM*, const CLSID*, BOOL bRender,
                                                 BOOL bOutputNeeded, DWORD cOutputTypes, const GUID* pOutputTypes,
                                                 const REGPINMEDIUM*, const CLSID*)
{
    CheckPointer(ppEnum, E_POINTER);
    *ppEnum = nullptr;
    const std::string root = InstanceRoot(CLSID_LegacyAmFilterCategory);
    const std::u16string prefix = Utf8ToWide(("@device:sw:" + GuidText(CLSID_LegacyAmFilterCategory)).c_str());
    std::vector<IMoniker*> monikers;
    for (const std::string& instance : RegSubkeys(HKEY_CLASSES_ROOT, root)) {
        const std::string key = root + "\\" + instance;
        std::string name;
        std::string clsidText;
        std::vector<BYTE> data;
        CLSID clsid;
        DWORD merit = 0;
        std::vector<PinRecord> pins;
        // Pin data is required here, unlike in CreateClassEnumerator: a record that is absent or
        // fails to decode excludes the filter.
        if (!RegGetText(HKEY_CLASSES_ROOT, key, "FriendlyName", name) ||
            !RegGetText(HKEY_CLASSES_ROOT, key, "CLSID", clsidText) ||
            !PlatGuidFromStringA(clsidText.c_str(), &clsid) ||
            !RegGetBinary(HKEY_CLASSES_ROOT, key, "FilterData", data) || !DecodeFilterData(data, merit, pins))
            continue;
        // dwMerit is an inclusive minimum: with 0x200000 asked for, a filter of exactly that merit
        // stays in.
        if (merit < dwMerit)
            continue;
        // With bRender set, the input pin that takes the type must itself carry the renderer flag;
        // a renderer flag on another pin does not count.
        if (bInputNeeded && !PinsOffer(pins, false, cInputTypes, pInputTypes, bExactMatch, bRender != FALSE))
            continue;
        // When no input type was asked for, bRender still requires some input pin with the
        // renderer flag, whatever its types.
        if (!bInputNeeded && bRender && !PinsOffer(pins, false, 0, nullptr, bExactMatch, true))
            continue;
        if (bOutputNeeded && !PinsOffer(pins, true, cOutputTypes, pOutputTypes, bExactMatch, false))
            continue;
        IMoniker* pMoniker = nullptr;
        // A filter whose moniker cannot be made is dropped and the search goes on, whereas
        // CreateClassEnumerator fails as a whole.
        if (SUCCEEDED(MakeMoniker(prefix, Utf8ToWide(name.c_str()), clsid, nullptr, &pMoniker)))
            monikers.push_back(pMoniker);
    }
    // No match still yields a call with a count of zero, not the S_FALSE that
    // CreateClassEnumerator returns for an empty category.
    return EnumOf(monikers, ppEnum);
}
