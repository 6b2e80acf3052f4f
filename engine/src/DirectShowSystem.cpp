/*
 * Keeps the catalogue of what the machine offers for capture and encoding: capture devices, video
 * and audio compressors, container names, codec maps and Windows Media profiles. The constructor
 * fills the lists from probers, device enumeration and built-in tables, and the destructor deletes
 * what they hold. Lookups then walk the lists by name, type or mux support, and the static ones go
 * through sSystem. Adding or removing a capture device through the Add and Remove methods is
 * broadcast, while the bulk filling of video devices is silent. A device change message rebuilds
 * the video capture list.
 */
#include "zkengine/DirectShowSystem.h"

#include <cstring>
#include <new>

#include "plat/streams.h"
#include "zkbase/StringBuffer.h"
#include "zkengine/CodecProbers.h"
#include "zkengine/DirectShowFilter.h"
#include "zkengine/DirectShowGraph.h"
#include "zkengine/FilterPin.h"
#include "zkengine/WmProfile.h"

// The first system constructed registers itself here; the static lookups return null or false
// until then.
CDirectShowSystem* CDirectShowSystem::sSystem = nullptr;
// The constructor reads this flag and the next two, so they must be set before a system is
// created.
bool CDirectShowSystem::sNeedsVideo = true;
bool CDirectShowSystem::sNeedsAudio = true;
bool CDirectShowSystem::sNeedsVideoCapture = false;
bool CDirectShowSystem::sNeedsTavolen = false;

namespace {

struct SSplitterRecord {
    ESplitterType type;
    CString name;
};

// Ties a codec type number to a compressor's display name. The same record serves the video and
// the audio map.
struct SCodecRecord {
    LONG type;
    CString name;
};

// A new entry goes before the first one that compares greater than it or
// equal to it, so before existing entries of the same name.
int CompareVideoCompressors(const void* existing, const void* item)
{
    const auto* a = static_cast<const CVideoCompressor*>(existing);
    const auto* b = static_cast<const CVideoCompressor*>(item);
    // A tie gives 1 and never 0. With B and D in the list, a new C gets -1 against B and 1 against
    // D, so it lands between them.
    return std::strcmp(a->GetDisplayName(), b->GetDisplayName()) >= 0 ? 1 : -1;
}

// Uncompressed entries first, then as for video.
int CompareAudioCompressors(const void* existing, const void* item)
{
    const auto* a = static_cast<const CAudioCompressor*>(existing);
    const auto* b = static_cast<const CAudioCompressor*>(item);
    // The uncompressed flag outweighs the name, so an uncompressed Z still comes before a
    // compressed A.
    if (a->GetUncompressed() != b->GetUncompressed())
        return a->GetUncompressed() ? -1 : 1;
    return std::strcmp(a->GetDisplayName(), b->GetDisplayName()) >= 0 ? 1 : -1;
}

template <class T> void DeleteAll(CPointerList& list)
{
    // The list holds untyped pointers, so T must be the type the entries were created with, or the
    // wrong destructor would run. The list must be the sole owner.
    for (int i = list.GetItemCount() - 1; i >= 0; --i)
        delete static_cast<T*>(list.GetAt(i));
    list.RemoveAll();
}

void CollectAudioCapture(CDirectShowSystem* system, IMoniker*, const char* displayName, const char* friendlyName,
                         void*)
{
    // The friendly name becomes the display name, and the moniker's own name becomes the device
    // name.
    system->AddAudioCaptureDevice(friendlyName, displayName);
}

} // namespace

CDirectShowSystem::CDirectShowSystem()
{
    CDirectShowGraph::RegisterPlatformFilters();
    // The compare functions have to be in place before the lists are filled, since a new entry
    // gets its sorted place when it is added.
    mVideoCompressors.SetCompareFunction(CompareVideoCompressors);
    mAudioCompressors.SetCompareFunction(CompareAudioCompressors);
    if (sNeedsVideoCapture)
        PopulateVideoCaptures();
    PopulateAudioCaptures();
    if (sNeedsVideo)
        PopulateVideoCompressors();
    if (sNeedsAudio)
        PopulateAudioCompressors();
    PopulateSplitterTypes();
    PopulateVideoMaps();
    PopulateAudioMaps();
    if (sSystem == nullptr)
        sSystem = this;
    // From here on a filter that can't be created may show a message; for the first system,
    // failures while probing above stay quiet.
    CDirectShowFilter::sPromptError = true;
}

CDirectShowSystem::~CDirectShowSystem()
{
    // Cleared first so the static lookups stop finding a system whose lists are being deleted. No
    // removal messages are sent from here.
    if (sSystem == this)
        sSystem = nullptr;
    DeleteAll<CVideoCaptureDevice>(mVideoCaptures);
    DeleteAll<CAudioCaptureDevice>(mAudioCaptures);
    DeleteAll<CVideoCompressor>(mVideoCompressors);
    DeleteAll<CAudioCompressor>(mAudioCompressors);
    ClearVideoMaps();
    ClearAudioMaps();
    ClearSplitterTypes();
    // A subclass that fills profiles empties the list itself.
    DeleteAll<CWmProfile>(mProfiles);
}

// Devices.

CVideoCaptureDevice* CDirectShowSystem::GetVideoDevice(long index) const
{
    return static_cast<CVideoCaptureDevice*>(mVideoCaptures.GetAt(int(index)));
}

CAudioCaptureDevice* CDirectShowSystem::GetAudioDevice(long index) const
{
    return static_cast<CAudioCaptureDevice*>(mAudioCaptures.GetAt(int(index)));
}

CAudioCaptureDevice* CDirectShowSystem::GetAudioDeviceByName(const char* name)
{
    // Searches sSystem for an exact, case-sensitive match. The result stays owned by the system
    // and dies when the list is cleared.
    if (sSystem == nullptr || name == nullptr)
        return nullptr;
    for (long i = 0; i < sSystem->GetAudioDeviceCount(); ++i) {
        CAudioCaptureDevice* device = sSystem->GetAudioDevice(i);
        if (std::strcmp(device->GetDisplayName(), name) == 0)
            return device;
    }
    return nullptr;
}

CVideoCaptureDevice* CDirectShowSystem::AddVideoCaptureDevice(const char* displayName, const char* deviceName)
{
    auto* device = new (std::nothrow) CVideoCaptureDevice;
    // A failed allocation gives null and adds nothing; otherwise the list takes ownership.
    if (device == nullptr)
        return nullptr;
    device->SetDisplayName(displayName);
    device->SetDeviceName(deviceName);
    AddVideoDevice(device);
    return device;
}

CAudioCaptureDevice* CDirectShowSystem::AddAudioCaptureDevice(const char* displayName, const char* deviceName)
{
    auto* device = new (std::nothrow) CAudioCaptureDevice;
    if (device == nullptr)
        return nullptr;
    device->SetDisplayName(displayName);
    device->SetDeviceName(deviceName);
    AddAudioDevice(device);
    return device;
}

void CDirectShowSystem::AddVideoDevice(CVideoCaptureDevice* device)
{
    // Added before the broadcast, so a listener that reads the list finds the device in it.
    mVideoCaptures.Add(device);
    Broadcast(kVideoDeviceAdded, device, nullptr);
}

void CDirectShowSystem::RemoveVideoDevice(CVideoCaptureDevice* device)
{
    // Ownership goes back to the caller. Listeners get a pointer that is still valid but no longer
    // in the list, and must drop it.
    mVideoCaptures.Remove(device);
    Broadcast(kVideoDeviceRemoved, device, nullptr);
}

void CDirectShowSystem::AddAudioDevice(CAudioCaptureDevice* device)
{
    mAudioCaptures.Add(device);
    Broadcast(kAudioDeviceAdded, device, nullptr);
}

void CDirectShowSystem::RemoveAudioDevice(CAudioCaptureDevice* device)
{
    mAudioCaptures.Remove(device);
    Broadcast(kAudioDeviceRemoved, device, nullptr);
}

void CDirectShowSystem::ClearVideoCaptures()
{
    // Counting down keeps the remaining indexes valid, and the delete waits until listeners have
    // heard of the removal.
    for (long i = GetVideoDeviceCount() - 1; i >= 0; --i) {
        CVideoCaptureDevice* device = GetVideoDevice(i);
        RemoveVideoDevice(device);
        delete device;
    }
}

void CDirectShowSystem::ClearAudioCaptures()
{
    for (long i = GetAudioDeviceCount() - 1; i >= 0; --i) {
        CAudioCaptureDevice* device = GetAudioDevice(i);
        RemoveAudioDevice(device);
        delete device;
    }
}

CString CDirectShowSystem::FindFirstVideoCapture() const
{
    CVideoCaptureDevice* device = GetVideoDevice(0);
    return device != nullptr ? device->GetDisplayName() : CString();
}

// Returns the name of the first audio capture device and stores the chosen connector's name in
// line. Microphone is preferred, then Line-in, then whichever connector comes first. With no
// device, or a device without connectors, line keeps its old value, so a caller that needs to tell
// must clear it beforehand.
CString CDirectShowSystem::FindFirstTavolen(CString& line)
{
    CAudioCaptureDevice* device = GetAudioDevice(0);
    if (device == nullptr)
        return CString();
    device->Select();
    CCaptureConnector* connector = device->FindAudioConnector("Microphone");
    if (connector == nullptr)
        connector = device->FindAudioConnector("Line-in");
    if (connector == nullptr)
        connector = device->GetAudioConnector(0);
    if (connector != nullptr)
        line = connector->GetName();
    device->Deselect();
    return device->GetDisplayName();
}

void CDirectShowSystem::GetDvList(CPointerList& list) const
{
    // The caller's list borrows the devices: it must not delete them, and a device change can
    // leave it with stale pointers.
    list.RemoveAll();
    for (long i = 0; i < GetVideoDeviceCount(); ++i) {
        if (GetVideoDevice(i)->GetIsDv())
            list.Add(GetVideoDevice(i));
    }
}

// Calls callback for each device of the category that has a friendly name; others are passed over.
// A moniker without a readable display name still gets through, with an empty string. The callback
// borrows the moniker and must add a reference to keep it, since it is released right after.
void CDirectShowSystem::IteratorThroughDevices(GUID category, DeviceCallback callback, void* data)
{
    ICreateDevEnum* devices = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, 7, IID_ICreateDevEnum,
                                reinterpret_cast<void**>(&devices))))
        return;
    IEnumMoniker* monikers = nullptr;
    // S_OK is required because an empty category gives the success code S_FALSE and a null
    // enumerator.
    if (devices->CreateClassEnumerator(category, &monikers, 0) != S_OK || monikers == nullptr) {
        devices->Release();
        return;
    }
    IMoniker* moniker = nullptr;
    while (monikers->Next(1, &moniker, nullptr) == S_OK) {
        LPOLESTR wide = nullptr;
        CString displayName;
        if (SUCCEEDED(moniker->GetDisplayName(nullptr, nullptr, &wide)) && wide != nullptr) {
            displayName = UStringBuffer::ToMultiByte(wide);
            CoTaskMemFree(wide);
        }
        IPropertyBag* bag = nullptr;
        if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag))) &&
            bag != nullptr) {
            VARIANT value;
            VariantInit(&value);
            // Presetting the type asks the property bag for a string; VariantClear below frees it.
            value.vt = VT_BSTR;
            if (SUCCEEDED(bag->Read(u"FriendlyName", &value, nullptr)) && value.vt == VT_BSTR) {
                CString friendlyName = UStringBuffer::ToMultiByte(value.bstrVal);
                callback(this, moniker, displayName, friendlyName, data);
            }
            VariantClear(&value);
            bag->Release();
        }
        moniker->Release();
        moniker = nullptr;
    }
    monikers->Release();
    devices->Release();
}

void CDirectShowSystem::PopulateVideoCaptures()
{
    CVideoCaptureProber prober;
    prober.Probe();
    // Moved from the last to the first, without broadcasts.
    CPointerList& found = prober.GetDevices();
    // Entries are moved, not copied: each leaves the prober's list as it enters this one, so it
    // has one owner. Devices found as A, B, C are added as C, B, A.
    for (int i = found.GetItemCount() - 1; i >= 0; --i) {
        void* device = found.GetAt(i);
        found.RemoveAt(i);
        mVideoCaptures.Add(device);
    }
}

void CDirectShowSystem::PopulateAudioCaptures()
{
    IteratorThroughDevices(CLSID_AudioInputDeviceCategory, CollectAudioCapture);
}

void CDirectShowSystem::PopulateVideoCompressors()
{
    {
        // The block ends the prober's life before the image entries are added.
        CVideoCompressorProber prober;
        prober.Probe();
        CPointerList& found = prober.GetCompressors();
        for (int i = found.GetItemCount() - 1; i >= 0; --i) {
            void* compressor = found.GetAt(i);
            found.RemoveAt(i);
            mVideoCompressors.Add(compressor);
        }
    }

    // The built-in image formats: an id and the container types each can and can't go into. A 0
    // fills an unused slot and is skipped below. GIF, for one, is marked as supported for 2100 and
    // 2003 and as not supported for the six other types listed.
    struct SImageEntry {
        const char* name;
        GUID id;
        ESplitterType supported[2];
        ESplitterType notSupported[7];
    };
    static const SImageEntry kImages[] = {
        {"BMP",
         {0x4DA8D775, 0x8A9A, 0x4D29, {0x85, 0xB7, 0x56, 0x46, 0x10, 0x43, 0x09, 0x26}},
         {2100, 0},
         {1, 15, 17, 1000, 2010, 2003, 2101}},
        {"GIF",
         {0xF3AD6905, 0x25F7, 0x4BC2, {0xA6, 0x09, 0x34, 0x64, 0x46, 0x7A, 0x36, 0x79}},
         {2100, 2003},
         {1, 15, 17, 1000, 2010, 2101, 0}},
        {"JPEG",
         {0x02706DA7, 0x713D, 0x4CDC, {0x89, 0xB9, 0x5C, 0xEA, 0x18, 0xB8, 0x66, 0x25}},
         {2100, 2101},
         {1, 15, 17, 1000, 2010, 2003, 0}},
    };
    for (const SImageEntry& image : kImages) {
        CVideoCompressor* compressor = CreateVideoCompressor(image.name, 1);
        if (compressor == nullptr)
            continue;
        // The compressor already has its place in the list, which depends on the display name
        // alone and so isn't affected by the id and mux settings.
        compressor->SetId(image.id);
        for (ESplitterType type : image.supported) {
            if (type != 0)
                compressor->SetMuxSupport(kMuxSupported, type);
        }
        for (ESplitterType type : image.notSupported) {
            if (type != 0)
                compressor->SetMuxSupport(kMuxNotSupported, type);
        }
    }
}

void CDirectShowSystem::PopulateAudioCompressors()
{
    CAudioCompressorProber prober;
    prober.Probe();
    CPointerList& found = prober.GetCompressors();
    for (int i = found.GetItemCount() - 1; i >= 0; --i) {
        void* compressor = found.GetAt(i);
        found.RemoveAt(i);
        mAudioCompressors.Add(compressor);
    }
}

void CDirectShowSystem::PopulateSplitterTypes()
{
    // Types 3 and 14 share a name. GetSplitterType returns whichever of them comes first in the
    // list, so a type need not survive a trip to its name and back.
    static const struct {
        ESplitterType type;
        const char* name;
    } kTypes[] = {
        {1, "AVI"},          {2, "MPEG-1 Video"},      {3, "MPEG-2 Video"}, {14, "MPEG-2 Video"},
        {4, "Windows Media Video"}, {5, "WAV Audio"}, {6, "QuickTime Video"}, {7, "RealVideo"},
        {8, "DV Camcorder"}, {9, "Analog Video"},      {10, "MIDI Audio"},  {11, "MOD Audio"},
    };
    for (const auto& t : kTypes)
        AddSplitterType(t.type, t.name);
}

void CDirectShowSystem::PopulateVideoMaps()
{
    // Each name has to equal a compressor's display name byte for byte, because FindVideoCodec
    // looks the compressor up by it.
    static const struct {
        EVideoType type;
        const char* name;
    } kMaps[] = {
        {14, "Cinepak Codec by Radius"},
        {4, "DivX Codec 4.12"},
        {5, "DV Video Encoder"},
        {6, "Intel Indeo(R) Video R3.2"},
        // The registered names carry the registered sign, as UTF-8 here.
        {7, "Intel Indeo\xC2\xAE Video 4.5"},
        {8, "Indeo\xC2\xAE video 5.10"},
        {15, "Microsoft RLE"},
        {16, "Microsoft Video 1"},
        {9, "MJPEG Compressor"},
        {1010, "TechSmith Screen Capture Codec"},
    };
    for (const auto& m : kMaps)
        AddVideoMap(m.type, m.name);
}

void CDirectShowSystem::PopulateAudioMaps()
{
    static const struct {
        EAudioType type;
        const char* name;
    } kMaps[] = {
        {2, "PCM"},
        {16, "ACELP.net"},
        {9, "CCITT A-Law"},
        {10, "CCITT u-Law"},
        {11, "DSP Group TrueSpeech(TM)"},
        {12, "Microsoft ADPCM"},
        {13, "Microsoft G.723.1"},
        {14, "Mobile Voice"},
        {4, "MPEG Layer-3"},
        {15, "Windows Media Audio V2"},
        {7, "WM Speech Encoder DMO"},
        {1000, "Vorbis Encoder"},
    };
    for (const auto& m : kMaps)
        AddAudioMap(m.type, m.name);
}

bool CDirectShowSystem::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    if (message != kDeviceChange)
        return CListener::ListenToMessage(message, p1, p2);
    // Only the video list is rebuilt. Each old device is announced as removed and deleted, the
    // refill is silent, and one kVideoCapturesRebuilt closes it, so listeners should fetch their
    // devices again at that point.
    if (sNeedsVideoCapture) {
        ClearVideoCaptures();
        PopulateVideoCaptures();
        Broadcast(kVideoCapturesRebuilt, nullptr, nullptr);
    }
    return true;
}

// Compressors.

CVideoCompressor* CDirectShowSystem::GetVideoCompressor(int index) const
{
    return static_cast<CVideoCompressor*>(mVideoCompressors.GetAt(index));
}

CAudioCompressor* CDirectShowSystem::GetAudioCompressor(int index) const
{
    return static_cast<CAudioCompressor*>(mAudioCompressors.GetAt(index));
}

CVideoCompressor* CDirectShowSystem::FindVideoCompressor(const char* name) const
{
    CVideoCompressor* found = nullptr;
    // The last match wins. A new entry is placed before existing ones of the same name, so that is
    // the one added first.
    for (int i = 0; name != nullptr && i < GetVideoCompressorCount(); ++i) {
        if (std::strcmp(GetVideoCompressor(i)->GetDisplayName(), name) == 0)
            found = GetVideoCompressor(i);
    }
    return found;
}

CAudioCompressor* CDirectShowSystem::FindAudioCompressor(const char* name) const
{
    CAudioCompressor* found = nullptr;
    // As for video the last match wins, and since uncompressed entries sort first, a compressed
    // one is preferred over an uncompressed one of the same name.
    for (int i = 0; name != nullptr && i < GetAudioCompressorCount(); ++i) {
        if (std::strcmp(GetAudioCompressor(i)->GetDisplayName(), name) == 0)
            found = GetAudioCompressor(i);
    }
    return found;
}

CVideoCompressor* CDirectShowSystem::FindVideoCompressor(ESplitterType type) const
{
    for (int i = 0; i < GetVideoCompressorCount(); ++i) {
        if (GetVideoCompressor(i)->GetMuxSupport(type) == kMuxSupported)
            return GetVideoCompressor(i);
    }
    return nullptr;
}

CAudioCompressor* CDirectShowSystem::FindAudioCompressor(ESplitterType type) const
{
    // AVI and WAV files, types 1 and 5, take plain PCM when it is supported. Other types, or a
    // missing PCM entry, get the first supported compressor in the list.
    if (type == 1 || type == 5) {
        CAudioCompressor* pcm = FindAudioCompressor("PCM");
        if (pcm != nullptr && pcm->GetMuxSupport(type) == kMuxSupported)
            return pcm;
    }
    for (int i = 0; i < GetAudioCompressorCount(); ++i) {
        if (GetAudioCompressor(i)->GetMuxSupport(type) == kMuxSupported)
            return GetAudioCompressor(i);
    }
    return nullptr;
}

GUID CDirectShowSystem::GetVideoCompressorId(const char* name) const
{
    CVideoCompressor* compressor = FindVideoCompressor(name);
    return compressor != nullptr ? compressor->GetId() : GUID_NULL;
}

CVideoCompressor* CDirectShowSystem::CreateVideoCompressor(const char* name, unsigned short blockSize)
{
    auto* compressor = new (std::nothrow) CVideoCompressor;
    if (compressor == nullptr)
        return nullptr;
    // The name is set before adding because the compare function reads it to find the entry's
    // place.
    compressor->SetDisplayName(name);
    compressor->SetBlockSize(blockSize);
    AddVideoCompressor(compressor);
    return compressor;
}

CAudioCompressor* CDirectShowSystem::CreateAudioCompressor(const char* name)
{
    auto* compressor = new (std::nothrow) CAudioCompressor;
    if (compressor == nullptr)
        return nullptr;
    compressor->SetDisplayName(name);
    // The place in the list is fixed by the uncompressed flag as it is now; setting it on the
    // returned object does not move the entry.
    AddAudioCompressor(compressor);
    return compressor;
}

void CDirectShowSystem::ClearVideoCompressors()
{
    for (int i = GetVideoCompressorCount() - 1; i >= 0; --i) {
        CVideoCompressor* compressor = GetVideoCompressor(i);
        RemoveVideoCompressor(compressor);
        delete compressor;
    }
}

void CDirectShowSystem::ClearAudioCompressors()
{
    for (int i = GetAudioCompressorCount() - 1; i >= 0; --i) {
        CAudioCompressor* compressor = GetAudioCompressor(i);
        RemoveAudioCompressor(compressor);
        delete compressor;
    }
}

bool CDirectShowSystem::IsDv(const char* name)
{
    if (sSystem == nullptr)
        return false;
    CVideoCompressor* compressor = sSystem->FindVideoCompressor(name);
    return compressor != nullptr && compressor->IsDv();
}

CString CDirectShowSystem::AudioCodecFromFriendlyName(const char* name)
{
    // Undoes AudioCodecToFriendlyName. Names other than this one pass unchanged, and null becomes
    // an empty string.
    if (name != nullptr && std::strcmp(name, "PCM/Uncompressed") == 0)
        return "PCM";
    return name != nullptr ? name : "";
}

CString CDirectShowSystem::AudioCodecToFriendlyName(const char* name)
{
    if (name != nullptr && std::strcmp(name, "PCM") == 0)
        return "PCM/Uncompressed";
    return name != nullptr ? name : "";
}

unsigned long CDirectShowSystem::GetHighestSampleRate(CAudioCompressor* compressor, ESplitterType type) const
{
    if (compressor == nullptr)
        return 0;
    // Where an ACM Wrapper compressor exists, a sample rate counts only if the wrapper offers it
    // too. With 44100 and 48000 on the compressor and 22050 and 44100 on the wrapper, the result
    // is 44100. No common rate gives 0.
    CAudioCompressor* wrapper = FindAudioCompressor("ACM Wrapper");
    if (wrapper == nullptr || wrapper == compressor)
        return compressor->GetHighestSampleRate(type);
    unsigned long highest = 0;
    for (int i = 0; i < compressor->GetSettingCount(); ++i) {
        const CAudioCompressorSetting* s = compressor->GetSetting(i);
        if (!s->IsCompatibleWith(type) || s->GetSampleRate() <= highest)
            continue;
        for (int j = 0; j < wrapper->GetSettingCount(); ++j) {
            if (wrapper->GetSetting(j)->GetSampleRate() == s->GetSampleRate()) {
                highest = s->GetSampleRate();
                break;
            }
        }
    }
    return highest;
}

bool CDirectShowSystem::PopulateVideoCompressorSettings(CVideoCompressor*)
{
    return true;
}

bool CDirectShowSystem::PopulateAudioCompressorSettings(CAudioCompressor* compressor, IBaseFilter* filter)
{
    if (compressor == nullptr || filter == nullptr)
        return false;
    IPin* pin = FindPinByMediaType(filter, false, GUID_NULL, GUID_NULL);
    if (pin == nullptr)
        return false;
    // The pin reference from the search is ours and is released after the overload below has read
    // its types.
    bool added = PopulateAudioCompressorSettings(compressor, pin);
    pin->Release();
    return added;
}

bool CDirectShowSystem::PopulateAudioCompressorSettings(CAudioCompressor* compressor, IPin* pin)
{
    if (compressor == nullptr || pin == nullptr)
        return false;
    IEnumMediaTypes* types = nullptr;
    if (FAILED(pin->EnumMediaTypes(&types)) || types == nullptr)
        return false;
    bool added = false;
    AM_MEDIA_TYPE* type = nullptr;
    while (types->Next(1, &type, nullptr) == S_OK && type != nullptr) {
        // The size is checked before the cast, because a shorter block would be read past its end.
        // Formats other than WAVEFORMATEX are skipped.
        if (type->formattype == FORMAT_WaveFormatEx && type->pbFormat != nullptr &&
            type->cbFormat >= sizeof(WAVEFORMATEX)) {
            const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(type->pbFormat);
            auto* setting = new (std::nothrow) CAudioCompressorSetting;
            if (setting != nullptr) {
                setting->SetSampleRate(wave->nSamplesPerSec);
                setting->SetBitsPerSample(wave->wBitsPerSample);
                setting->SetChannelCount(wave->nChannels);
                // The header gives bytes per second and the setting wants bits: 16000 becomes
                // 128000.
                setting->SetBitrate(wave->nAvgBytesPerSec * 8);
                compressor->AddSetting(setting);
                added = true;
            }
        }
        // Frees the structure and its format block, so wave must not be used after this.
        DeleteMediaType(type);
        type = nullptr;
    }
    types->Release();
    return added;
}

// Codec maps and container names.

CString CDirectShowSystem::FindVideoCodec(EVideoType type) const
{
    for (int i = 0; i < mVideoMaps.GetItemCount(); ++i) {
        auto* record = static_cast<SCodecRecord*>(mVideoMaps.GetAt(i));
        // The first record of the type decides. Its name is returned only if such a compressor is
        // present, so an empty string means either an unknown type or a codec that isn't
        // installed.
        if (record->type == type)
            return FindVideoCompressor(record->name) != nullptr ? record->name : CString();
    }
    return CString();
}

CString CDirectShowSystem::FindAudioCodec(EAudioType type) const
{
    for (int i = 0; i < mAudioMaps.GetItemCount(); ++i) {
        auto* record = static_cast<SCodecRecord*>(mAudioMaps.GetAt(i));
        if (record->type == type)
            return FindAudioCompressor(record->name) != nullptr ? record->name : CString();
    }
    return CString();
}

void CDirectShowSystem::AddVideoMap(EVideoType type, const char* name)
{
    // If memory runs out the entry is left out without notice, and its type then looks unknown.
    auto* record = new (std::nothrow) SCodecRecord{type, name ? name : ""};
    if (record != nullptr)
        mVideoMaps.Add(record);
}

void CDirectShowSystem::AddAudioMap(EAudioType type, const char* name)
{
    auto* record = new (std::nothrow) SCodecRecord{type, name ? name : ""};
    if (record != nullptr)
        mAudioMaps.Add(record);
}

void CDirectShowSystem::AddSplitterType(ESplitterType type, const char* name)
{
    auto* record = new (std::nothrow) SSplitterRecord{type, name ? name : ""};
    if (record != nullptr)
        mSplitterTypes.Add(record);
}

void CDirectShowSystem::ClearVideoMaps()
{
    DeleteAll<SCodecRecord>(mVideoMaps);
}

void CDirectShowSystem::ClearAudioMaps()
{
    DeleteAll<SCodecRecord>(mAudioMaps);
}

void CDirectShowSystem::ClearSplitterTypes()
{
    DeleteAll<SSplitterRecord>(mSplitterTypes);
}

CString CDirectShowSystem::GetSplitterName(int index) const
{
    auto* record = static_cast<SSplitterRecord*>(mSplitterTypes.GetAt(index));
    return record != nullptr ? record->name : CString();
}

CString CDirectShowSystem::GetSplitterTypeName(ESplitterType type) const
{
    for (int i = 0; i < mSplitterTypes.GetItemCount(); ++i) {
        auto* record = static_cast<SSplitterRecord*>(mSplitterTypes.GetAt(i));
        if (record->type == type)
            return record->name;
    }
    return CString();
}

ESplitterType CDirectShowSystem::GetSplitterType(const char* name) const
{
    for (int i = 0; name != nullptr && i < mSplitterTypes.GetItemCount(); ++i) {
        auto* record = static_cast<SSplitterRecord*>(mSplitterTypes.GetAt(i));
        if (record->name == name)
            return record->type;
    }
    // 0 means not found; no built-in container uses it as its type.
    return 0;
}

// Profiles.

int CDirectShowSystem::GetProfileCount()
{
    // The lookups below work on whatever a subclass has put into the list; with nothing in it they
    // give null, 0 or false.
    return mProfiles.GetItemCount();
}

CWmProfile* CDirectShowSystem::GetProfile(int index)
{
    return static_cast<CWmProfile*>(mProfiles.GetAt(index));
}

CWmProfile* CDirectShowSystem::GetProfile(unsigned short version, const char* name)
{
    for (int i = 0; name != nullptr && i < mProfiles.GetItemCount(); ++i) {
        CWmProfile* profile = GetProfile(i);
        // Version 0 accepts any version, so the first profile of that name is returned.
        if ((version == 0 || profile->GetVersion() == version) && profile->GetName() == name)
            return profile;
    }
    return nullptr;
}

bool CDirectShowSystem::HasProfile(unsigned short version)
{
    for (int i = 0; i < GetProfileCount(); ++i) {
        CWmProfile* profile = GetProfile(i);
        // The version must be equal here: 0 asks for a profile of version 0, not for any version.
        if (profile != nullptr && profile->GetVersion() == version)
            return true;
    }
    return false;
}

CWmProfile* CDirectShowSystem::FindCloseMatch(unsigned short version, unsigned long bitrate, bool video, bool audio)
{
    CWmProfile* best = nullptr;
    unsigned long bestDistance = 0;
    for (int i = 0; i < mProfiles.GetItemCount(); ++i) {
        CWmProfile* profile = GetProfile(i);
        // Version 0 asks for any version.
        if ((version != 0 && profile->GetVersion() != version) || profile->HasVideo() != video ||
            profile->HasAudio() != audio)
            continue;
        // The smaller value is taken from the larger because unsigned subtraction would wrap
        // round. For a wanted 100000, profiles of 64000 and 128000 lie 36000 and 28000 away, so
        // 128000 wins.
        unsigned long b = profile->GetBitrate();
        unsigned long distance = b > bitrate ? b - bitrate : bitrate - b;
        // A tie keeps the earlier profile.
        if (best == nullptr || distance < bestDistance) {
            best = profile;
            bestDistance = distance;
        }
    }
    return best;
}

unsigned long CDirectShowSystem::FindClosestBitrate(unsigned long bitrate, bool video, bool audio)
{
    // Only profiles of an unknown version (0) take part.
    CWmProfile* best = nullptr;
    unsigned long bestDistance = 0;
    for (int i = 0; i < mProfiles.GetItemCount(); ++i) {
        CWmProfile* profile = GetProfile(i);
        if (profile->GetVersion() != 0 || profile->HasVideo() != video || profile->HasAudio() != audio)
            continue;
        unsigned long b = profile->GetBitrate();
        unsigned long distance = b > bitrate ? b - bitrate : bitrate - b;
        if (best == nullptr || distance < bestDistance) {
            best = profile;
            bestDistance = distance;
        }
    }
    // 0 when no profile of that kind exists.
    return best != nullptr ? best->GetBitrate() : 0;
}

void CDirectShowSystem::DumpProfiles()
{
    for (int i = 0; i < GetProfileCount(); ++i) {
        if (GetProfile(i) != nullptr)
            GetProfile(i)->Dump();
    }
}
