/*
 * Finds out what the installed compressors and video capture devices can do by connecting them to
 * test filters, and keeps the compressor results in an ini file. Probe builds a graph with a test
 * source and walks the system's devices; HandleCompressor takes each one from the cache if it can,
 * otherwise probes it under a guard and saves the result. Each compressor has a section named
 * after its friendly name, holding both the results and the guard's "Blocked" mark. The lists own
 * their entries, and a new Probe deletes the old ones.
 */
#include "zkengine/CodecProbers.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "plat/streams.h"
#include "zkbase/StringBuffer.h"
#include "zkengine/CaptureDevice.h"
#include "zkengine/DirectShowFilter.h"
#include "zkengine/DirectShowGraph.h"
#include "zkengine/DxCompressor.h"
#include "zkengine/FilterPin.h"
#include "zkengine/ProbeOutputFilters.h"
#include "zkengine/TestInputFilters.h"
#include "zkwinui/DirectoryUtils.h"
#include "zkwinui/IniProfile.h"
#include "zkwinui/Registry.h"

namespace {

// The Vorbis encoder's format block: channels at 0, rate at 4, bits at 12.
DEFINE_GUID(FORMAT_VorbisProbe, 0x6BDDFA7E, 0x9F22, 0x46A9, 0xAB, 0x5E, 0x88, 0x4E, 0xFF, 0x29, 0x4D, 0x9F);

// A local static is constructed at the first call, so the path can be set or read during start-up
// whatever the order of other globals.
CString& CacheFileOverride()
{
    static CString path;
    return path;
}

// One value of a section of the cache.
class CCacheValue {
public:
    CCacheValue(const char* section, const char* key) : mRegistry(section, key, nullptr)
    {
        mProfile.SetIniFile(StCodecProbeGuard::GetCacheFile());
        mRegistry.SetIniFile(&mProfile);
    }
    ULONG Number() { return mRegistry.GetValue(0); }
    CString Text() { return mRegistry.GetTextValue(""); }
    void Set(ULONG value) { mRegistry.SetValue(value); }
    void Set(const char* text) { mRegistry.SetTextValue(text); }

private:
    // Declared before mRegistry, which is given a pointer to it, so it is also destroyed after it.
    CIniProfile mProfile;
    CRegistry mRegistry;
};

// A probed compressor's section, written in one rewrite of the file: the
// keys the section held before are replaced (stale format lines go with
// them), the crash guard's "Blocked" is kept as it stands.
class CSectionWriter {
public:
    explicit CSectionWriter(const char* section) : mSection(section)
    {
        // The old mark has to be read here, because Write replaces the whole section. During a
        // probe it is 1, set by the guard, and it stays 1 through the save until the guard's
        // destructor writes 0.
        CString blocked = CCacheValue(section, "Blocked").Text();
        if (!blocked.IsEmpty())
            Add("Blocked", blocked);
    }
    // Builds the block the Win32 call expects: "key=value" strings, each ended by a zero
    // character.
    void Add(const char* key, const char* value)
    {
        mBody += key;
        mBody += '=';
        mBody += value;
        mBody += '\0';
    }
    // Decimal, signed, as CRegistry::SetValue writes numbers.
    void Add(const char* key, ULONG value) { Add(key, std::to_string(LONG(value)).c_str()); }
    void Write()
    {
        // An additional zero ends the list. The body is complete after that, so Write is meant to
        // be called once.
        mBody += '\0';
        WritePrivateProfileSectionA(mSection.c_str(), mBody.data(), StCodecProbeGuard::GetCacheFile());
    }

private:
    std::string mSection;
    std::string mBody;
};

CString Lower(const char* text)
{
    CString lower = text != nullptr ? text : "";
    lower.MakeLower();
    return lower;
}

// Expects a name already in lower case; callers pass the result of Lower.
bool IsMp3Compressor(const char* lowerName)
{
    return std::strcmp(lowerName, "mpeg layer-3") == 0 || std::strcmp(lowerName, "lame-mp3") == 0;
}

// The system's compressors of the category with a non-empty friendly name:
// f(moniker, friendly name, display name).
template <class F> void ForEachDevice(REFCLSID category, F&& f)
{
    ICreateDevEnum* devices = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                reinterpret_cast<void**>(&devices))) ||
        devices == nullptr)
        return;
    IEnumMoniker* monikers = nullptr;
    // An empty category gives S_FALSE and no enumerator, so only S_OK goes on.
    if (devices->CreateClassEnumerator(category, &monikers, 0) != S_OK || monikers == nullptr) {
        devices->Release();
        return;
    }
    monikers->Reset();
    IMoniker* moniker = nullptr;
    while (monikers->Next(1, &moniker, nullptr) == S_OK) {
        LPOLESTR wide = nullptr;
        CString displayName;
        bool haveDisplay = SUCCEEDED(moniker->GetDisplayName(nullptr, nullptr, &wide)) && wide != nullptr;
        if (haveDisplay)
            displayName = UStringBuffer::ToMultiByte(wide);
        // Freeing a null pointer is allowed, so this also covers a failed GetDisplayName.
        CoTaskMemFree(wide);
        CString friendlyName;
        bool haveFriendly = false;
        IPropertyBag* bag = nullptr;
        if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag))) &&
            bag != nullptr) {
            VARIANT value;
            VariantInit(&value);
            value.vt = VT_BSTR;
            if (SUCCEEDED(bag->Read(u"FriendlyName", &value, nullptr)) && value.vt == VT_BSTR &&
                value.bstrVal != nullptr) {
                friendlyName = UStringBuffer::ToMultiByte(value.bstrVal);
                haveFriendly = true;
            }
            VariantClear(&value);
            bag->Release();
        }
        // The moniker is only lent to f and released right after; f must add a reference if it
        // wants to keep it. Devices lacking either name are skipped.
        if (haveDisplay && haveFriendly && !friendlyName.IsEmpty())
            f(moniker, friendlyName, displayName);
        moniker->Release();
        moniker = nullptr;
    }
    monikers->Release();
    devices->Release();
}

// The CLSID the device's bag names; GUID_NULL when none.
GUID ClassIdOf(IMoniker* moniker)
{
    GUID id = GUID_NULL;
    IPropertyBag* bag = nullptr;
    if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag))) ||
        bag == nullptr)
        return id;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    // The id is reset when the text does not parse, so that no partly filled value is returned.
    if (SUCCEEDED(bag->Read(u"CLSID", &value, nullptr)) && value.vt == VT_BSTR && value.bstrVal != nullptr &&
        FAILED(CLSIDFromString(value.bstrVal, &id)))
        id = GUID_NULL;
    VariantClear(&value);
    bag->Release();
    return id;
}

// Copies of the pin's media types, taken before the pin is connected (the
// connections would put a live enumeration out of step).
std::vector<AM_MEDIA_TYPE*> MediaTypesOf(CFilterPin* pin)
{
    std::vector<AM_MEDIA_TYPE*> types;
    IPin* p = pin != nullptr ? pin->GetPin() : nullptr;
    IEnumMediaTypes* all = nullptr;
    if (p == nullptr || FAILED(p->EnumMediaTypes(&all)) || all == nullptr)
        return types;
    all->Reset();
    AM_MEDIA_TYPE* type = nullptr;
    while (all->Next(1, &type, nullptr) == S_OK) {
        // The caller becomes the owner of each media type and must hand the vector to
        // FreeMediaTypes.
        types.push_back(type);
        type = nullptr;
    }
    all->Release();
    return types;
}

void FreeMediaTypes(std::vector<AM_MEDIA_TYPE*>& types)
{
    for (AM_MEDIA_TYPE* type : types)
        DeleteMediaType(type);
    // Clearing removes the dangling pointers, so the same vector can be filled again, as the video
    // probe does.
    types.clear();
}

// One number of a stored format line, read as atoi reads it (leading
// blanks, a sign, digits up to the first other character); false when
// there is no digit or the value is outside [low, high].
bool ReadNumber(const char* text, long long low, long long high, long long& value)
{
    char* end = nullptr;
    // strtoll reports overflow only through errno and does not clear it on success, so an old
    // error would spoil the test below.
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return end != text && errno == 0 && value >= low && value <= high;
}

// "rate,channels,bits,bitrate"; false for a line to skip.
bool ParseFormat(const char* line, unsigned long& rate, unsigned short& channels, unsigned short& bits,
                 unsigned long& bitrate)
{
    // Each field starts after a comma and is read up to the next one, so the line need not be cut
    // up. "44100,2,16,128000" gives 44100, 2, 16 and 128000; fewer than three commas reject the
    // line.
    const char* fields[4] = {line, nullptr, nullptr, nullptr};
    for (int i = 1; i < 4; ++i) {
        const char* comma = std::strchr(fields[i - 1], ',');
        if (comma == nullptr)
            return false;
        fields[i] = comma + 1;
    }
    long long values[4] = {};
    // Rate and channels must be at least 1, while bits and bitrate may be 0. The upper limits keep
    // the casts below from cutting off digits.
    static const long long kLow[4] = {1, 1, 0, 0};
    static const long long kHigh[4] = {0xFFFFFFFFLL, 0xFFFF, 0xFFFF, 0xFFFFFFFFLL};
    for (int i = 0; i < 4; ++i) {
        if (!ReadNumber(fields[i], kLow[i], kHigh[i], values[i]))
            return false;
    }
    rate = static_cast<unsigned long>(values[0]);
    channels = static_cast<unsigned short>(values[1]);
    bits = static_cast<unsigned short>(values[2]);
    bitrate = static_cast<unsigned long>(values[3]);
    return true;
}

EMuxSupport SupportFrom(ULONG stored)
{
    // Stored as signed: a negative number counts as not supported.
    return LONG(stored) > 0 ? kMuxSupported : kMuxNotSupported;
}

// Both "unknown" and "not supported" become 0, so the difference is lost once an entry has gone
// through the cache.
ULONG StoredSupport(CDxCompressor* entry, ESplitterType type)
{
    return entry->GetMuxSupport(type) == kMuxSupported ? 1 : 0;
}

// T must be the type the entries were created with, since the list stores untyped pointers and the
// cast picks the destructor.
template <class T> void DeleteEntries(CPointerList& list)
{
    for (int i = list.GetItemCount() - 1; i >= 0; --i)
        delete static_cast<T*>(list.GetAt(i));
    list.RemoveAll();
}

// The standard MPEG audio bitrates by rate and channel count.
bool IsStandardMp3Setting(unsigned long rate, unsigned short channels, unsigned long bitrate)
{
    struct SRow {
        unsigned long rates[3];
        unsigned long mono[6];
        unsigned long stereo[9];
    };
    // Unused places in a row are zero, which is why the loops below skip zeros: otherwise a rate
    // or bitrate of 0 would match the padding. For example 44100 with two channels and 128000 is
    // found in the last row, but 44100 mono with 128000 is not, as mono ends at 64000 there.
    static const SRow kRows[] = {
        {{8000}, {8000, 16000, 18000, 20000}, {18000, 20000, 24000, 32000}},
        {{11025}, {16000, 18000, 20000}, {18000, 20000, 24000, 32000}},
        {{16000}, {18000, 20000, 24000, 32000, 64000}, {32000, 40000, 48000, 56000}},
        {{22050}, {24000, 32000}, {40000, 48000, 56000, 64000}},
        {{24000}, {24000, 32000, 40000, 48000, 56000, 64000}, {40000, 48000, 56000, 64000}},
        {{32000, 44100, 48000},
         {48000, 56000, 64000},
         {96000, 112000, 128000, 144000, 160000, 192000, 224000, 256000, 320000}},
    };
    if (channels != 1 && channels != 2)
        return false;
    for (const SRow& row : kRows) {
        bool rateMatches = false;
        for (unsigned long r : row.rates)
            rateMatches = rateMatches || (r != 0 && r == rate);
        if (!rateMatches)
            continue;
        const unsigned long* list = channels == 1 ? row.mono : row.stereo;
        const size_t count = channels == 1 ? std::size(row.mono) : std::size(row.stereo);
        for (size_t i = 0; i < count; ++i) {
            if (list[i] != 0 && list[i] == bitrate)
                return true;
        }
        // No rate stands in two rows, so the search can end at the first matching one.
        return false;
    }
    return false;
}

// The frame size bits of the fixed-size pass.
unsigned long FrameSizeBit(long width, long height)
{
    static const struct {
        long width, height;
        unsigned long bit;
    } kSizes[] = {
        {128, 96, 0x4000},  {160, 120, 1},   {160, 144, 2},   {176, 144, 0x10000}, {352, 240, 16},
        {352, 288, 32},     {1408, 1152, 0x40000}, {352, 480, 64}, {480, 480, 256}, {704, 480, 1024},
        {720, 480, 4096},   {352, 576, 128}, {480, 576, 512}, {704, 576, 2048},  {720, 576, 8192},
    };
    for (const auto& s : kSizes) {
        if (s.width == width && s.height == height)
            return s.bit;
    }
    return 0;
}

// Returns a pointer into the media type, valid only until that type is freed. Other format types,
// and blocks too short for the header, give null.
const VIDEOINFOHEADER* VideoInfoOf(const AM_MEDIA_TYPE* type)
{
    if (type->formattype != FORMAT_VideoInfo || type->pbFormat == nullptr ||
        type->cbFormat < sizeof(VIDEOINFOHEADER))
        return nullptr;
    return reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat);
}

// Creation failures stay silent while a probe runs, also when it runs
// after the catalogue switched prompting on (a device change, a second
// catalogue).
class StQuietCreation {
public:
    // The previous value is remembered, not assumed, so nested use ends with the state it began
    // with.
    StQuietCreation() : mPrompt(CDirectShowFilter::sPromptError) { CDirectShowFilter::sPromptError = false; }
    StQuietCreation(const StQuietCreation&) = delete;
    StQuietCreation& operator=(const StQuietCreation&) = delete;
    ~StQuietCreation() { CDirectShowFilter::sPromptError = mPrompt; }

private:
    bool mPrompt;
};

} // namespace

// The crash guard.

CString StCodecProbeGuard::GetCacheFile()
{
    if (!CacheFileOverride().IsEmpty())
        return CacheFileOverride();
    return UDirectoryUtils::GetAppDirectory() + "codecs.ini";
}

void StCodecProbeGuard::SetCacheFile(const char* path)
{
    // Null or an empty path goes back to the default file.
    CacheFileOverride() = path ? path : "";
}

StCodecProbeGuard::StCodecProbeGuard(const char* name) : mName(name ? name : "")
{
    // Written to the cache before the probe starts. If a codec brings the process down, the
    // destructor never runs, the 1 stays in the file and IsBlocked reports it in the next run.
    CCacheValue(mName, "Blocked").Set(1);
}

StCodecProbeGuard::~StCodecProbeGuard()
{
    // The cast is needed because a plain 0 would fit both overloads of Set, the number and the
    // text pointer.
    CCacheValue(mName, "Blocked").Set(ULONG(0));
}

bool StCodecProbeGuard::IsBlocked(const char* name)
{
    return CCacheValue(name, "Blocked").Number() != 0;
}

// Both compressor probes.

void CCompressorProber::Probe()
{
    StQuietCreation quiet;
    // The old entries and the old graph go first, so a repeated Probe neither doubles the list nor
    // builds on used filters.
    Reset();
    Release();
    if (CreateGraph() && CreateInputFilters())
        mInputFilters->ConnectFilters();
    // Made also when the test source failed: every probe then fails.
    mOutputFilters = NewProbeFilters();
    if (mOutputFilters != nullptr) {
        // This also runs when the test source failed, and compressors found in the cache are still
        // listed then, because HandleCompressor looks there before it probes.
        ForEachDevice(mCategory, [this](IMoniker* moniker, const char* friendlyName, const char* displayName) {
            HandleCompressor(moniker, friendlyName, displayName);
        });
    }
    Release();
}

// Audio compressors.

CAudioCompressorProber::CAudioCompressorProber() : CCompressorProber(CLSID_AudioCompressorCategory) {}

CAudioCompressorProber::~CAudioCompressorProber()
{
    // The graph and its filters are released before the results are deleted. The entries are
    // deleted in this class because only it knows their type.
    CDirectShowAdministrator::Release();
    DeleteEntries<CAudioCompressor>(mCompressors);
}

bool CAudioCompressorProber::CreateInputFilters()
{
    if (mInputFilters == nullptr)
        mInputFilters = new (std::nothrow) CAudioTestInputFilters(mGraph);
    return mInputFilters != nullptr && mInputFilters->Create();
}

void CAudioCompressorProber::Reset()
{
    DeleteEntries<CAudioCompressor>(mCompressors);
}

// The cast relies on NewProbeFilters below, which Probe uses to make the chain; outside a running
// Probe the pointer may be null.
CAudioEncoderProbeFilters* CAudioCompressorProber::GetProbeFilters() const
{
    return static_cast<CAudioEncoderProbeFilters*>(mOutputFilters);
}

COutputFilters* CAudioCompressorProber::NewProbeFilters()
{
    return new (std::nothrow) CAudioEncoderProbeFilters(mGraph);
}

void CAudioCompressorProber::HandleCompressor(IMoniker* moniker, const char* friendlyName, const char* displayName)
{
    GUID id = ClassIdOf(moniker);
    // The cache comes before the block check, so a compressor with usable stored results is listed
    // even if it is marked as blocked.
    if (LoadFromCache(friendlyName, id))
        return;
    CString lower = Lower(friendlyName);
    if (StCodecProbeGuard::IsBlocked(friendlyName)) {
        // MP3 compressors are tried again in spite of the mark; any other blocked one is left out
        // of the list.
        if (!IsMp3Compressor(lower))
            return;
    } else if (std::strstr(lower, "lernout & hauspie") != nullptr || std::strstr(lower, "voxware") != nullptr) {
        return;
    }
    // Must come after the IsBlocked test, as it sets that very mark. It lives to the end of the
    // method and so covers the save as well.
    StCodecProbeGuard guard(friendlyName);
    CAudioCompressor* entry = ProbeCompressor(friendlyName, displayName);
    // A compressor that yields nothing is not saved, so it is probed again the next time.
    if (entry != nullptr) {
        entry->SetId(id);
        SaveToCache(entry);
    }
}

bool CAudioCompressorProber::LoadFromCache(const char* friendlyName, GUID id)
{
    ULONG choice = CCacheValue(friendlyName, "Choice").Number();
    // A negative or absurd count is a damaged section, not a cache entry.
    if (choice == 0 || choice > kMaxCachedFormats)
        return false;
    // Results with MP3 support are never taken from the cache, so these compressors are probed on
    // each run. That is why type 2 can be set to not supported for a loaded entry below.
    if (std::strcmp(friendlyName, "mpeg layer-3") == 0 || std::strcmp(friendlyName, "lame-mp3") == 0 ||
        CCacheValue(friendlyName, "Mp3").Number() != 0)
        return false;
    auto* entry = new (std::nothrow) CAudioCompressor;
    if (entry == nullptr)
        return false;
    entry->SetDisplayName(friendlyName);
    entry->SetId(id);
    entry->SetMuxSupport(kMuxNotSupported, 2);
    entry->SetDeviceName(CCacheValue(friendlyName, "Device").Text());
    entry->SetUncompressed(CCacheValue(friendlyName, "PCM").Number() != 0);
    static const struct {
        const char* key;
        ESplitterType type;
    } kContainers[] = {{"Avi", 1}, {"Wav", 5}, {"Ogg", 1000}, {"3ivx", 17}, {"mkv", 2010}};
    for (const auto& c : kContainers)
        entry->SetMuxSupport(SupportFrom(CCacheValue(friendlyName, c.key).Number()), c.type);
    // CollectFormats stores a bitrate of 0 for the Vorbis format block, which carries none that it
    // reads. For other compressors a 0 marks an unusable line.
    const bool vorbis = std::strcmp(friendlyName, "Vorbis Encoder") == 0;
    for (ULONG i = 0; i < choice; ++i) {
        CString key;
        key.Format("%lu", static_cast<unsigned long>(i));
        CString line = CCacheValue(friendlyName, key).Text();
        unsigned long rate = 0, bitrate = 0;
        unsigned short channels = 0, bits = 0;
        // A damaged line is dropped alone, so the entry may end up with fewer settings than
        // "Choice" says.
        if (!ParseFormat(line, rate, channels, bits, bitrate))
            continue;
        if (bitrate == 0 && !vorbis)
            continue;
        auto* setting = new (std::nothrow) CAudioCompressorSetting;
        if (setting == nullptr)
            continue;
        setting->SetSampleRate(rate);
        setting->SetChannelCount(channels);
        setting->SetBitsPerSample(bits);
        setting->SetBitrate(bitrate);
        entry->AddSetting(setting);
    }
    mCompressors.Add(entry);
    return true;
}

void CAudioCompressorProber::SaveToCache(CAudioCompressor* entry)
{
    // The section in one rewrite of the file, the guard's mark kept; keys
    // and values as CRegistry writes them one by one.
    CSectionWriter section(entry->GetDisplayName());
    section.Add("Device", entry->GetDeviceName());
    section.Add("PCM", entry->GetUncompressed() ? 1 : 0);
    section.Add("Avi", StoredSupport(entry, 1));
    section.Add("Wav", StoredSupport(entry, 5));
    section.Add("Mp3", StoredSupport(entry, 2));
    section.Add("Ogg", StoredSupport(entry, 1000));
    section.Add("3ivx", StoredSupport(entry, 17));
    section.Add("mkv", StoredSupport(entry, 2010));
    // LoadFromCache reads the keys "0" up to this count minus one, so the count and the numbered
    // lines must agree.
    section.Add("Choice", ULONG(entry->GetSettingCount()));
    for (int i = 0; i < entry->GetSettingCount(); ++i) {
        CAudioCompressorSetting* s = entry->GetSetting(i);
        CString key;
        key.Format("%d", i);
        CString line;
        // The order of the fields must match ParseFormat: rate, channels, bits, bitrate.
        line.Format("%d,%d,%d,%d", int(s->GetSampleRate()), int(s->GetChannelCount()), int(s->GetBitsPerSample()),
                    int(s->GetBitrate()));
        section.Add(key, line);
    }
    section.Write();
}

CAudioCompressor* CAudioCompressorProber::ProbeCompressor(const char* friendlyName, const char* displayName)
{
    CAudioEncoderProbeFilters* output = GetProbeFilters();
    // Both names must be set before Create, which needs them to find the encoder.
    output->SetEncoderName(friendlyName);
    output->SetSecondEncoderName(displayName);
    if (!output->Create()) {
        output->Release();
        return nullptr;
    }
    CAudioCompressor* entry = nullptr;
    CFilterPin* testPin = mInputFilters != nullptr ? mInputFilters->GetAudioPin() : nullptr;
    std::vector<AM_MEDIA_TYPE*> types = MediaTypesOf(testPin);
    // Each input format the test source offers is tried, because an encoder's output formats can
    // depend on its input. An entry is made only when a connection works and the encoder shows an
    // output pin.
    for (AM_MEDIA_TYPE* type : types) {
        if (type->formattype != FORMAT_WaveFormatEx || !output->ConnectEncoderInput(testPin, type))
            continue;
        if (CFilterPin* encoderOutput = output->GetEncoderOutputPin()) {
            bool first = false;
            if (entry == nullptr) {
                entry = new (std::nothrow) CAudioCompressor;
                if (entry != nullptr) {
                    entry->SetDeviceName(displayName);
                    entry->SetDisplayName(friendlyName);
                    // Set for the connection that created the entry, so that CollectFormats does
                    // its check for PCM once.
                    first = true;
                }
            }
            if (entry != nullptr)
                CollectFormats(entry, encoderOutput, first);
        }
        // The encoder's input has to be free again before the next format can be connected.
        output->Disconnect();
    }
    FreeMediaTypes(types);
    // An entry without formats is of no use and does not reach the list or the cache.
    if (entry != nullptr && entry->GetSettingCount() == 0) {
        delete entry;
        entry = nullptr;
    }
    if (entry != nullptr)
        mCompressors.Add(entry);
    output->Release();
    // Pruning comes before the return, so HandleCompressor saves the shortened list.
    if (entry != nullptr)
        PruneMp3Settings(entry);
    return entry;
}

void CAudioCompressorProber::CollectFormats(CAudioCompressor* entry, CFilterPin* output, bool first)
{
    if (first && std::strcmp(entry->GetDisplayName(), "PCM") == 0)
        entry->SetUncompressed(true);
    static const ESplitterType kContainers[] = {1, 5, 2, 1000, 17, 2010};
    std::vector<AM_MEDIA_TYPE*> types = MediaTypesOf(output);
    for (AM_MEDIA_TYPE* type : types) {
        unsigned long rate = 0, bitrate = 0;
        unsigned short channels = 0, bits = 0;
        // The block needs to reach only up to cbSize, 16 bytes, so the older wave formats that
        // lack this last field are accepted too.
        if (type->formattype == FORMAT_WaveFormatEx && type->pbFormat != nullptr &&
            type->cbFormat >= offsetof(WAVEFORMATEX, cbSize)) {
            const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(type->pbFormat);
            // A format without a byte rate gives no bitrate. It is skipped, and the mark left on
            // the entry later makes PruneMp3Settings check the remaining ones.
            if (wave->nAvgBytesPerSec == 0) {
                entry->SetHasBadSettings(true);
                continue;
            }
            rate = wave->nSamplesPerSec;
            channels = wave->nChannels;
            bits = wave->wBitsPerSample;
            // Bytes per second to bits per second: 16000 gives 128000.
            bitrate = wave->nAvgBytesPerSec * 8;
        } else if (type->formattype == FORMAT_VorbisProbe && type->pbFormat != nullptr && type->cbFormat >= 14) {
            const BYTE* block = type->pbFormat;
            WORD c = 0, b = 0;
            DWORD r = 0;
            // Copied byte by byte, as the block gives no promise about alignment.
            std::memcpy(&c, block, sizeof c);
            std::memcpy(&r, block + 4, sizeof r);
            std::memcpy(&b, block + 12, sizeof b);
            channels = c;
            rate = r;
            bits = b;
        } else {
            continue;
        }
        // The same output format can turn up for several input formats and is stored once.
        if (entry->HasSetting(0, rate, channels, bits, bitrate))
            continue;
        auto* setting = new (std::nothrow) CAudioCompressorSetting;
        if (setting == nullptr)
            continue;
        setting->SetSampleRate(rate);
        setting->SetChannelCount(channels);
        setting->SetBitsPerSample(bits);
        setting->SetBitrate(bitrate);
        entry->AddSetting(setting);
        // Runs while the encoder is still connected to the test source. Each container is asked
        // once per compressor: the first answer replaces kMuxUnknown, so later settings skip it.
        for (ESplitterType container : kContainers) {
            if (entry->GetMuxSupport(container) == kMuxUnknown)
                entry->SetMuxSupport(GetProbeFilters()->CanMultiplex(container) ? kMuxSupported : kMuxNotSupported,
                                     container);
        }
    }
    FreeMediaTypes(types);
}

// Thins out the list of an MP3 compressor that has shown a format without a byte rate, keeping
// only settings from the table above. Other compressors, and MP3 ones without such formats, are
// left alone.
void CAudioCompressorProber::PruneMp3Settings(CAudioCompressor* entry)
{
    if (!entry->GetHasBadSettings() || !IsMp3Compressor(Lower(entry->GetDisplayName())))
        return;
    // Runs backwards, so a removal does not shift the settings still to be checked.
    for (int i = entry->GetSettingCount() - 1; i >= 0; --i) {
        CAudioCompressorSetting* s = entry->GetSetting(i);
        if (!IsStandardMp3Setting(s->GetSampleRate(), s->GetChannelCount(), s->GetBitrate())) {
            entry->RemoveSetting(s);
            // Removing a setting from the entry leaves its memory to the caller, hence the delete.
            delete s;
        }
    }
}

// Video compressors.

CVideoCompressorProber::CVideoCompressorProber() : CCompressorProber(CLSID_VideoCompressorCategory) {}

CVideoCompressorProber::~CVideoCompressorProber()
{
    // As with audio, filters go before results, and the typed delete has to happen in this class.
    CDirectShowAdministrator::Release();
    DeleteEntries<CVideoCompressor>(mCompressors);
}

bool CVideoCompressorProber::CreateInputFilters()
{
    if (mInputFilters == nullptr)
        mInputFilters = new (std::nothrow) CVideoTestInputFilters(mGraph);
    return mInputFilters != nullptr && mInputFilters->Create();
}

void CVideoCompressorProber::Reset()
{
    DeleteEntries<CVideoCompressor>(mCompressors);
}

CVideoEncoderProbeFilters* CVideoCompressorProber::GetProbeFilters() const
{
    return static_cast<CVideoEncoderProbeFilters*>(mOutputFilters);
}

COutputFilters* CVideoCompressorProber::NewProbeFilters()
{
    return new (std::nothrow) CVideoEncoderProbeFilters(mGraph);
}

void CVideoCompressorProber::HandleCompressor(IMoniker* moniker, const char* friendlyName, const char* displayName)
{
    GUID id = ClassIdOf(moniker);
    // Unlike audio, there is no second try for a blocked video compressor. The cache is again
    // asked first.
    if (LoadFromCache(friendlyName, id) || StCodecProbeGuard::IsBlocked(friendlyName))
        return;
    StCodecProbeGuard guard(friendlyName);
    CVideoCompressor* entry = ProbeCompressor(friendlyName, displayName);
    if (entry != nullptr) {
        entry->SetId(id);
        SaveToCache(entry);
    }
}

bool CVideoCompressorProber::LoadFromCache(const char* friendlyName, GUID id)
{
    ULONG block = CCacheValue(friendlyName, "Block").Number();
    ULONG fixed = CCacheValue(friendlyName, "Fixed").Number();
    // One of the two is non-zero in every entry ProbeCompressor returns, so both being 0 means
    // that there is no stored result.
    if (block == 0 && fixed == 0)
        return false;
    auto* entry = new (std::nothrow) CVideoCompressor;
    if (entry == nullptr)
        return false;
    entry->SetDisplayName(friendlyName);
    entry->SetId(id);
    entry->SetBlockSize(static_cast<unsigned short>(block));
    entry->SetFixedSizes(fixed);
    entry->SetDeviceName(CCacheValue(friendlyName, "Device").Text());
    static const struct {
        const char* key;
        ESplitterType type;
    } kContainers[] = {{"DV", 15}, {"Avi", 1}, {"Ogg", 1000}, {"3ivx", 17}, {"mkv", 2010}};
    for (const auto& c : kContainers)
        entry->SetMuxSupport(SupportFrom(CCacheValue(friendlyName, c.key).Number()), c.type);
    mCompressors.Add(entry);
    return true;
}

void CVideoCompressorProber::SaveToCache(CVideoCompressor* entry)
{
    CSectionWriter section(entry->GetDisplayName());
    section.Add("Device", entry->GetDeviceName());
    section.Add("Block", ULONG(entry->GetBlockSize()));
    section.Add("Fixed", ULONG(entry->GetFixedSizes()));
    section.Add("DV", StoredSupport(entry, 15));
    section.Add("Avi", StoredSupport(entry, 1));
    section.Add("Ogg", StoredSupport(entry, 1000));
    section.Add("3ivx", StoredSupport(entry, 17));
    section.Add("mkv", StoredSupport(entry, 2010));
    section.Write();
}

CVideoCompressor* CVideoCompressorProber::ProbeCompressor(const char* friendlyName, const char* displayName)
{
    CVideoEncoderProbeFilters* output = GetProbeFilters();
    output->SetEncoderName(friendlyName);
    output->SetSecondEncoderName(displayName);
    if (!output->Create()) {
        output->Release();
        return nullptr;
    }
    auto* input = static_cast<CVideoTestInputFilters*>(mInputFilters);
    CFilterPin* testPin = input != nullptr ? input->GetVideoPin() : nullptr;
    // Without a test pin nothing can be connected, so no entry is made and the probe ends below.
    auto* entry = testPin != nullptr ? new (std::nothrow) CVideoCompressor : nullptr;
    if (entry == nullptr) {
        output->Release();
        return nullptr;
    }
    entry->SetDeviceName(displayName);
    entry->SetDisplayName(friendlyName);
    // The other containers, asked whatever AVI answered.
    auto askOthers = [&](std::initializer_list<ESplitterType> containers) {
        for (ESplitterType container : containers) {
            if (output->CanMultiplex(container))
                entry->SetMuxSupport(kMuxSupported, container);
        }
    };

    // Square sizes 321 to 384: the first AVI takes gives the block size.
    input->SetStandardSizes(false);
    std::vector<AM_MEDIA_TYPE*> types = MediaTypesOf(testPin);
    for (AM_MEDIA_TYPE* type : types) {
        const VIDEOINFOHEADER* info = VideoInfoOf(type);
        if (info == nullptr || !output->ConnectEncoderInput(testPin, type))
            continue;
        bool avi = output->CanMultiplex(1);
        if (avi) {
            // The lowest six bits are what the width exceeds a multiple of 64 by. For an encoder
            // that first accepts 336, this is 336 - 320 = 16; one that accepts 322 gives 2.
            entry->SetBlockSize(static_cast<unsigned short>(info->bmiHeader.biWidth & 63));
            entry->SetMuxSupport(kMuxSupported, 1);
        }
        askOthers({15, 1000, 17, 2010});
        output->Disconnect();
        // Larger sizes would give larger remainders, so the first one that works decides. Formats
        // AVI refuses are passed over, but the other containers have been asked for them already.
        if (avi)
            break;
    }
    FreeMediaTypes(types);

    // Only compressors without a block size get here; for them the accepted sizes are collected
    // one by one as bits.
    if (entry->GetBlockSize() == 0) {
        // The standard frame sizes the AVI multiplexer takes.
        input->SetStandardSizes(true);
        // The media types are fetched again because the switch above changes what the pin offers.
        types = MediaTypesOf(testPin);
        unsigned long sizes = entry->GetFixedSizes();
        for (AM_MEDIA_TYPE* type : types) {
            const VIDEOINFOHEADER* info = VideoInfoOf(type);
            if (info == nullptr || !output->ConnectEncoderInput(testPin, type))
                continue;
            if (output->CanMultiplex(1)) {
                // The height is negative for images stored from top to bottom, and the size table
                // holds positive numbers.
                sizes |= FrameSizeBit(info->bmiHeader.biWidth, std::labs(info->bmiHeader.biHeight));
                entry->SetMuxSupport(kMuxSupported, 1);
            }
            askOthers({15, 17, 1000, 2010});
            output->Disconnect();
        }
        FreeMediaTypes(types);
        entry->SetFixedSizes(sizes);
    }

    // Neither a block size nor a fixed size means that AVI took nothing usable, so the compressor
    // is not listed, even if another container accepted it.
    if (entry->GetBlockSize() == 0 && entry->GetFixedSizes() == 0) {
        delete entry;
        entry = nullptr;
    } else {
        mCompressors.Add(entry);
    }
    output->Release();
    return entry;
}

// Video capture devices.

CVideoCaptureProber::CVideoCaptureProber() = default;

CVideoCaptureProber::~CVideoCaptureProber()
{
    CDirectShowAdministrator::Release();
    DeleteEntries<CVideoCaptureDevice>(mDevices);
}

// Only makes the chain object and does not create its filters, because the device name differs for
// each device and is set in Probe.
bool CVideoCaptureProber::CreateInputFilters()
{
    if (mInputFilters == nullptr)
        mInputFilters = new (std::nothrow) CVideoCaptureProbeFilters(mGraph);
    return mInputFilters != nullptr;
}

void CVideoCaptureProber::Reset()
{
    DeleteEntries<CVideoCaptureDevice>(mDevices);
}

// Tests devices instead of codecs: a device is listed when its chain can be created under its
// name. There is no cache and no guard here, so each call opens the devices anew.
void CVideoCaptureProber::Probe()
{
    StQuietCreation quiet;
    Reset();
    Release();
    CreateGraph();
    if (CreateInputFilters()) {
        auto* chain = static_cast<CVideoCaptureProbeFilters*>(mInputFilters);
        ForEachDevice(CLSID_VideoInputDeviceCategory,
                      [this, chain](IMoniker*, const char* friendlyName, const char* displayName) {
                          chain->SetDeviceName(friendlyName);
                          chain->SetDisplayName(displayName);
                          if (chain->Create()) {
                              auto* device = new (std::nothrow) CVideoCaptureDevice;
                              if (device != nullptr) {
                                  device->SetDeviceName(displayName);
                                  device->SetDisplayName(friendlyName);
                                  // These facts are read while the chain still holds the device,
                                  // before the Release below.
                                  device->SetHasStream(chain->GetHasStream());
                                  device->SetIsDv(chain->GetHasTapeControl());
                                  mDevices.Add(device);
                              }
                          }
                          // Runs for failed devices too, so that the one chain is empty before it
                          // is given the next name.
                          chain->Release();
                      });
    }
    Release();
}
