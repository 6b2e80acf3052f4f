/*
 * Implements the profile manager, profile and stream objects of the Windows Media interfaces over
 * plain data structs. WMCreateProfileManager hands out a manager, whose profiles start empty, from
 * XML text or from the system table; SaveProfile turns one back into XML. A profile gives out its
 * streams as separate copies, so an edited stream reaches the profile only through AddStream or
 * ReconfigStream. Two private interface ids let the objects recognise each other behind the public
 * interfaces. An object starts with one reference, owned by whoever receives it, and deletes
 * itself when the last is released.
 */
#include "wm/WmProfile.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace platcodecs {
namespace {

// Copies text into a caller's buffer with the length protocol of the
// Windows Media interfaces: null buffer -> length with the terminator.
template <typename Count>
HRESULT CopyText(const std::u16string& text, WCHAR* buffer, Count* count)
{
    if (!count)
        return E_POINTER;
    // The count is in characters and includes the terminator: "Audio Stream" has 12, so the caller
    // is told 13.
    const auto needed = static_cast<Count>(text.size() + 1);
    if (!buffer) {
        *count = needed;
        return S_OK;
    }
    // The needed count is handed back on failure too, so the caller can allocate and call again.
    // The buffer is left untouched.
    if (*count < needed) {
        *count = needed;
        return E_INVALIDARG; // the buffer is too small
    }
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    *count = needed;
    return S_OK;
}

// A null pointer becomes an empty string, so the setters built on this take null as a way to clear
// the text.
std::u16string Text(const WCHAR* text) { return text ? std::u16string(text) : std::u16string(); }

// One stream's settings in a private copy, shown through both the stream and the media type
// interface. It holds no link to the profile it came from, so its setters change this copy alone.
class CWmStream final : public IWMStreamConfig, public IWMMediaProps {
public:
    explicit CWmStream(StreamData data) : mData(std::move(data)) {}
    const StreamData& Data() const { return mData; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        // IUnknown has to come from the same base each time, since COM compares IUnknown pointers
        // to tell whether two interfaces belong to one object.
        if (riid == IID_IUnknown || riid == IID_IWMStreamConfig)
            *ppv = static_cast<IWMStreamConfig*>(this);
        else if (riid == IID_IWMMediaProps)
            *ppv = static_cast<IWMMediaProps*>(this);
        else if (riid == kSelf)
            *ppv = this;
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++mRefs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The result is kept in n because mRefs must not be read again after the decrement:
        // another thread may have deleted the object by then.
        ULONG n = --mRefs;
        if (n == 0)
            delete this;
        return n;
    }

    // IWMStreamConfig
    STDMETHODIMP GetStreamType(GUID* p) override { return p ? (*p = mData.majortype, S_OK) : E_POINTER; }
    STDMETHODIMP GetStreamNumber(WORD* p) override { return p ? (*p = mData.number, S_OK) : E_POINTER; }
    STDMETHODIMP SetStreamNumber(WORD n) override
    {
        // Stream numbers run from 1 to 127. CreateNewStream searches the same range and uses 0 to
        // mean that no number is found yet.
        if (n < 1 || n > 127)
            return NS_E_INVALID_STREAM;
        mData.number = n;
        return S_OK;
    }
    STDMETHODIMP GetStreamName(WCHAR* p, WORD* n) override { return CopyText(mData.name, p, n); }
    STDMETHODIMP SetStreamName(WCHAR* p) override { return mData.name = Text(p), S_OK; }
    STDMETHODIMP GetConnectionName(WCHAR* p, WORD* n) override { return CopyText(mData.connection, p, n); }
    STDMETHODIMP SetConnectionName(WCHAR* p) override { return mData.connection = Text(p), S_OK; }
    STDMETHODIMP GetBitrate(DWORD* p) override { return p ? (*p = mData.bitrate, S_OK) : E_POINTER; }
    STDMETHODIMP SetBitrate(DWORD b) override { return mData.bitrate = b, S_OK; }
    STDMETHODIMP GetBufferWindow(DWORD* p) override { return p ? (*p = mData.bufferWindow, S_OK) : E_POINTER; }
    STDMETHODIMP SetBufferWindow(DWORD w) override { return mData.bufferWindow = w, S_OK; }

    // IWMMediaProps
    STDMETHODIMP GetType(GUID* p) override { return GetStreamType(p); }
    STDMETHODIMP GetMediaType(WM_MEDIA_TYPE* pType, DWORD* pcbType) override
    {
        if (!pcbType)
            return E_POINTER;
        // The format bytes travel in the same buffer, right behind the struct, so the caller needs
        // one block for both.
        const DWORD needed = static_cast<DWORD>(sizeof(WM_MEDIA_TYPE) + mData.format.size());
        if (!pType) {
            *pcbType = needed;
            return S_OK;
        }
        // The length protocol is that of CopyText, but a small buffer has its own error code here.
        if (*pcbType < needed) {
            *pcbType = needed;
            return ASF_E_BUFFERTOOSMALL;
        }
        std::memset(pType, 0, sizeof *pType);
        pType->majortype = mData.majortype;
        pType->subtype = mData.subtype;
        pType->bFixedSizeSamples = mData.fixedSize;
        pType->bTemporalCompression = mData.temporal;
        pType->lSampleSize = mData.sampleSize;
        pType->formattype = mData.formattype;
        pType->cbFormat = static_cast<ULONG>(mData.format.size());
        // This points into the caller's own buffer, so it is not freed separately. A plain byte
        // copy of the struct to another place would still point here.
        pType->pbFormat = reinterpret_cast<BYTE*>(pType + 1);
        if (!mData.format.empty())
            std::memcpy(pType->pbFormat, mData.format.data(), mData.format.size());
        *pcbType = needed;
        return S_OK;
    }
    STDMETHODIMP SetMediaType(WM_MEDIA_TYPE* pType) override
    {
        if (!pType)
            return E_POINTER;
        // The major type must stay what it was, so this call cannot turn audio into video. A
        // format length without a pointer is refused, as is a format above 1u << 20 = 1048576
        // bytes.
        if (pType->majortype != mData.majortype || (pType->cbFormat && !pType->pbFormat) ||
            pType->cbFormat > (1u << 20))
            return E_INVALIDARG;
        // A format shorter than the struct its type promises is refused. The checks come before
        // the first write to mData, so a refused type leaves the stream as it was.
        if ((pType->formattype == FORMAT_WaveFormatEx && pType->cbFormat < sizeof(WAVEFORMATEX)) ||
            (pType->formattype == FORMAT_VideoInfo && pType->cbFormat < sizeof(VIDEOINFOHEADER)))
            return E_INVALIDARG;
        mData.subtype = pType->subtype;
        mData.fixedSize = pType->bFixedSizeSamples;
        mData.temporal = pType->bTemporalCompression;
        mData.sampleSize = pType->lSampleSize;
        mData.formattype = pType->formattype;
        // The bytes are copied, so the caller keeps ownership of pbFormat. With cbFormat 0 the
        // range is empty, even for a null pointer.
        mData.format.assign(pType->pbFormat, pType->pbFormat + pType->cbFormat);
        return S_OK;
    }

    // The id by which OurStream asks for the class itself. QueryInterface answers it with the
    // CWmStream pointer and not with one of the bases, so the cast back from void* must name
    // CWmStream.
    static constexpr GUID kSelf = {0x6001c230, 0xd4cd, 0x4489, {0x9d, 0xb7, 0xa3, 0x38, 0x1d, 0x43, 0x69, 0xc1}};

private:
    static constexpr HRESULT ASF_E_BUFFERTOOSMALL = static_cast<HRESULT>(0xC00D07F0L);
    // Private, so that code outside the class cannot delete the object or put it on the stack; it
    // ends through Release.
    ~CWmStream() = default;
    std::atomic<ULONG> mRefs{1};
    StreamData mData;
};

// Our stream behind an IWMStreamConfig, or null for a foreign one.
CWmStream* OurStream(IWMStreamConfig* config)
{
    if (!config)
        return nullptr;
    void* p = nullptr;
    if (FAILED(config->QueryInterface(CWmStream::kSelf, &p)))
        return nullptr;
    auto* stream = static_cast<CWmStream*>(p);
    // The reference that QueryInterface took is dropped at once, so the result is borrowed: it is
    // valid only while the caller's config keeps the object alive.
    stream->Release();
    return stream;
}

// Owns the profile's data and looks streams up by number. GetStream alone goes by position, which
// shifts when an earlier stream is removed.
class CWmProfileObject final : public IWMProfile, public IPlatWmProfileData {
public:
    explicit CWmProfileObject(ProfileData data) : mData(std::move(data)) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IWMProfile)
            *ppv = static_cast<IWMProfile*>(this);
        else if (riid == IID_IPlatWmProfileData)
            *ppv = static_cast<IPlatWmProfileData*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        static_cast<IWMProfile*>(this)->AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++mRefs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = --mRefs;
        if (n == 0)
            delete this;
        return n;
    }
    // This is a reference to the live data, not a copy: it shows later edits and ends with the
    // object.
    const ProfileData& Data() override { return mData; }

    STDMETHODIMP GetVersion(WMT_VERSION* p) override
    {
        return p ? (*p = static_cast<WMT_VERSION>(mData.version), S_OK) : E_POINTER;
    }
    STDMETHODIMP GetName(WCHAR* p, DWORD* n) override { return CopyText(mData.name, p, n); }
    STDMETHODIMP SetName(const WCHAR* p) override { return mData.name = Text(p), S_OK; }
    STDMETHODIMP GetDescription(WCHAR* p, DWORD* n) override { return CopyText(mData.description, p, n); }
    STDMETHODIMP SetDescription(const WCHAR* p) override { return mData.description = Text(p), S_OK; }
    STDMETHODIMP GetStreamCount(DWORD* p) override
    {
        return p ? (*p = static_cast<DWORD>(mData.streams.size()), S_OK) : E_POINTER;
    }
    STDMETHODIMP GetStream(DWORD index, IWMStreamConfig** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        if (index >= mData.streams.size())
            return E_INVALIDARG;
        return NewStream(mData.streams[index], pp);
    }
    STDMETHODIMP GetStreamByNumber(WORD number, IWMStreamConfig** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        auto it = Find(number);
        return it == mData.streams.end() ? NS_E_INVALID_STREAM : NewStream(*it, pp);
    }
    STDMETHODIMP RemoveStream(IWMStreamConfig* config) override
    {
        // Just the number counts, so a foreign IWMStreamConfig will do here, while AddStream and
        // ReconfigStream need our own class to reach its data.
        WORD number = 0;
        if (!config || FAILED(config->GetStreamNumber(&number)))
            return E_INVALIDARG;
        return RemoveStreamByNumber(number);
    }
    STDMETHODIMP RemoveStreamByNumber(WORD number) override
    {
        auto it = Find(number);
        if (it == mData.streams.end())
            return NS_E_INVALID_STREAM;
        mData.streams.erase(it);
        return S_OK;
    }
    STDMETHODIMP AddStream(IWMStreamConfig* config) override
    {
        CWmStream* stream = OurStream(config);
        if (!stream)
            return E_INVALIDARG;
        if (Find(stream->Data().number) != mData.streams.end())
            return NS_E_INVALID_STREAM;
        // A copy is stored, so the caller may reuse the config: after adding it as 1,
        // SetStreamNumber(2) lets it be added again if 2 is free.
        mData.streams.push_back(stream->Data());
        return S_OK;
    }
    STDMETHODIMP ReconfigStream(IWMStreamConfig* config) override
    {
        CWmStream* stream = OurStream(config);
        if (!stream)
            return E_INVALIDARG;
        // The match is by number and the whole entry is overwritten in place, so its index for
        // GetStream stays the same. A config renumbered since GetStream addresses another entry or
        // none.
        auto it = Find(stream->Data().number);
        if (it == mData.streams.end())
            return NS_E_INVALID_STREAM;
        *it = stream->Data();
        return S_OK;
    }
    STDMETHODIMP CreateNewStream(REFGUID type, IWMStreamConfig** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        if (type != MEDIATYPE_Audio && type != MEDIATYPE_Video)
            return E_INVALIDARG;
        StreamData s;
        s.majortype = type;
        s.formattype = type == MEDIATYPE_Audio ? FORMAT_WaveFormatEx : FORMAT_VideoInfo;
        // The new format is just large enough to hold the struct for its type, the same minimum
        // that SetMediaType asks for.
        s.format.resize(type == MEDIATYPE_Audio ? sizeof(WAVEFORMATEX) : sizeof(VIDEOINFOHEADER));
        // Takes the lowest free number: with 1 and 3 in use it is 2. The stream is not yet part of
        // the profile, so two calls without an AddStream between them return the same number, and
        // the second stream must be renumbered before it can be added.
        for (WORD n = 1; n <= 127 && s.number == 0; ++n) {
            if (Find(n) == mData.streams.end())
                s.number = n;
        }
        if (s.number == 0)
            return NS_E_INVALID_STREAM;
        return NewStream(s, pp);
    }

private:
    ~CWmProfileObject() = default;
    std::vector<StreamData>::iterator Find(WORD number)
    {
        return std::find_if(mData.streams.begin(), mData.streams.end(),
                            [number](const StreamData& s) { return s.number == number; });
    }
    static HRESULT NewStream(const StreamData& data, IWMStreamConfig** pp)
    {
        auto* s = new (std::nothrow) CWmStream(data);
        if (!s)
            return E_OUTOFMEMORY;
        *pp = s;
        return S_OK;
    }

    std::atomic<ULONG> mRefs{1};
    ProfileData mData;
};

// Makes profiles and keeps one setting, the version whose system profiles are counted and loaded.
// The profiles do not refer back to it, so they may outlive it.
class CWmProfileManager final : public IWMProfileManager2 {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IWMProfileManager || riid == IID_IWMProfileManager2) {
            *ppv = static_cast<IWMProfileManager2*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++mRefs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = --mRefs;
        if (n == 0)
            delete this;
        return n;
    }

    STDMETHODIMP CreateEmptyProfile(WMT_VERSION version, IWMProfile** pp) override
    {
        if (!pp)
            return E_POINTER;
        ProfileData p;
        p.version = version;
        *pp = NewProfile(p);
        return *pp ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP LoadProfileByID(REFGUID, IWMProfile** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP LoadProfileByData(const WCHAR* text, IWMProfile** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        if (!text)
            return E_INVALIDARG;
        // Bounded: a text beyond the limit is refused before it is read on.
        size_t length = 0;
        // The count can reach one past kMaxProfileText. That is how the check below tells a text
        // that is too long from one of exactly the limit, which passes.
        while (text[length] && length <= kMaxProfileText)
            ++length;
        if (length > kMaxProfileText)
            return NS_E_INVALID_PROFILE;
        ProfileData data;
        if (!ParseProfileXml(ToUtf8(std::u16string(text, length)), data))
            return NS_E_INVALID_PROFILE;
        *pp = NewProfile(data);
        return *pp ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP SaveProfile(IWMProfile* profile, WCHAR* text, DWORD* length) override
    {
        if (!profile || !length)
            return E_POINTER;
        IPlatWmProfileData* data = nullptr;
        if (FAILED(profile->QueryInterface(IID_IPlatWmProfileData, reinterpret_cast<void**>(&data))))
            return E_INVALIDARG;
        // The XML is built before Release because Data() gives a reference into the profile
        // object.
        std::u16string xml = ToUtf16(WriteProfileXml(data->Data()));
        data->Release();
        return CopyText(xml, text, length);
    }
    STDMETHODIMP GetSystemProfileCount(DWORD* p) override
    {
        return p ? (*p = static_cast<DWORD>(SystemProfiles(mVersion).size()), S_OK) : E_POINTER;
    }
    STDMETHODIMP LoadSystemProfile(DWORD index, IWMProfile** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        // The table is built anew for the current version, so an index is valid below the count
        // that GetSystemProfileCount gives for that version.
        auto profiles = SystemProfiles(mVersion);
        if (index >= profiles.size())
            return E_INVALIDARG;
        *pp = NewProfile(profiles[index]);
        return *pp ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP GetSystemProfileVersion(WMT_VERSION* p) override
    {
        return p ? (*p = static_cast<WMT_VERSION>(mVersion), S_OK) : E_POINTER;
    }
    STDMETHODIMP SetSystemProfileVersion(WMT_VERSION version) override
    {
        // The check comes before the assignment, so mVersion always names a version that has
        // system profiles.
        if (SystemProfiles(version).empty())
            return E_INVALIDARG;
        mVersion = version;
        return S_OK;
    }

private:
    ~CWmProfileManager() = default;
    std::atomic<ULONG> mRefs{1};
    DWORD mVersion = WMT_VER_8_0;
};

// The cast goes through void (*)() as a neutral function type, which avoids a compiler warning
// about mismatched signatures. The null pair marks the end of the table.
const PLAT_BUILTIN_PROC kWmvCoreProcs[] = {
    {"WMCreateProfileManager", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&WMCreateProfileManager))},
    {nullptr, nullptr},
};

// Runs when the program or library holding this code is loaded, so no explicit setup call is
// needed.
__attribute__((constructor)) void RegisterWmvCore() { PlatRegisterBuiltinModule("wmvcore.dll", kWmvCoreProcs); }

} // namespace

// The new object's first reference belongs to the caller, who must Release it.
IWMProfile* NewProfile(const ProfileData& data)
{
    return new (std::nothrow) CWmProfileObject(data);
}

} // namespace platcodecs

HRESULT WMCreateProfileManager(IWMProfileManager** pp)
{
    if (!pp)
        return E_POINTER;
    *pp = new (std::nothrow) platcodecs::CWmProfileManager;
    return *pp ? S_OK : E_OUTOFMEMORY;
}
