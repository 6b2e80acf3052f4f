/*
 * Reads, copies and alters Windows Media profiles, and gathers a list of them. CWindowsMediaSystem
 * fills the list on construction: a profile manager from wmvcore.dll loads the system profiles of
 * four format versions, then the custom .prx files from the application's folder. Each entry is a
 * CWmProfile, which owns its IWMProfile reference and sums up the streams when it is constructed.
 * The cloning methods apply their changes to a copy, so the profile they start from stays as
 * loaded. If no manager can be had, the list stays empty.
 */
#include "zkengine/WmProfile.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "zkbase/StringBuffer.h"
#include "zkwinui/DirectoryUtils.h"
#include "zkwinui/Path.h"

namespace {

// The stream's media type in a buffer of its own; null when unreadable.
std::vector<BYTE> ReadMediaType(IWMMediaProps* props)
{
    std::vector<BYTE> buffer;
    DWORD size = 0;
    // The call with null asks just for the size, the second one fills the buffer. The format data
    // sits in the same block as the WM_MEDIA_TYPE and pbFormat points to it, so the buffer must
    // outlive any pointer taken from it. An empty result stands for failure.
    if (props == nullptr || FAILED(props->GetMediaType(nullptr, &size)) || size < sizeof(WM_MEDIA_TYPE))
        return buffer;
    buffer.resize(size);
    if (FAILED(props->GetMediaType(reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data()), &size)))
        buffer.clear();
    return buffer;
}

// The VIDEOINFOHEADER of a type read into `buffer`, or null.
VIDEOINFOHEADER* VideoInfo(std::vector<BYTE>& buffer)
{
    if (buffer.size() < sizeof(WM_MEDIA_TYPE))
        return nullptr;
    auto* type = reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data());
    // Other format blocks have a different layout, so they are refused rather than cast, as is a
    // block too short for a VIDEOINFOHEADER.
    if (type->formattype != WMFORMAT_VideoInfo || type->pbFormat == nullptr ||
        type->cbFormat < sizeof(VIDEOINFOHEADER))
        return nullptr;
    // The block must lie inside what was read.
    const BYTE* begin = buffer.data();
    const BYTE* end = begin + buffer.size();
    if (type->pbFormat < begin || type->pbFormat + type->cbFormat > end)
        return nullptr;
    return reinterpret_cast<VIDEOINFOHEADER*>(type->pbFormat);
}

IWMMediaProps* PropsOf(IWMStreamConfig* stream)
{
    IWMMediaProps* props = nullptr;
    if (FAILED(stream->QueryInterface(IID_IWMMediaProps, reinterpret_cast<void**>(&props))))
        return nullptr;
    return props;
}

} // namespace

CWmProfile::CWmProfile(IWMProfileManager* manager, IWMProfile* profile, unsigned short version)
    : mManager(manager),
      mProfile(profile),
      mVersion(version),
      mHasVideo(false),
      mWidth(0),
      mHeight(0),
      mFrameRate(0),
      mHasAudio(false),
      mBitrate(0)
{
    // The manager is shared, so a reference is added. The profile's reference is taken over from
    // the caller without AddRef, which is why callers release the profile themselves only when no
    // CWmProfile could be allocated.
    if (mManager != nullptr)
        mManager->AddRef();
    GetProfileInfo();
}

CWmProfile::~CWmProfile()
{
    if (mProfile != nullptr)
        mProfile->Release();
    if (mManager != nullptr)
        mManager->Release();
}

// Turns the SDK's version constant into the plain major number kept with a profile; a value not
// listed here gives 0.
unsigned short CWmProfile::GetVersionNumber(WMT_VERSION version)
{
    switch (version) {
    case WMT_VER_4_0:
        return 4;
    case WMT_VER_7_0:
        return 7;
    case WMT_VER_8_0:
        return 8;
    case WMT_VER_9_0:
        return 9;
    default:
        return 0;
    }
}

// Walks the streams once to set the two flags, add up the bitrates and collect the largest picture
// size and frame rate. A stream that cannot be fetched is skipped, so the summary covers the rest.
void CWmProfile::GetProfileInfo()
{
    mHasVideo = false;
    mHasAudio = false;
    mBitrate = 0;
    if (mProfile == nullptr)
        return;
    DWORD count = 0;
    if (SUCCEEDED(mProfile->GetStreamCount(&count))) {
        for (DWORD i = 0; i < count; ++i) {
            IWMStreamConfig* stream = nullptr;
            if (FAILED(mProfile->GetStream(i, &stream)) || stream == nullptr)
                continue;
            GUID type = GUID_NULL;
            if (SUCCEEDED(stream->GetStreamType(&type))) {
                if (type == WMMEDIATYPE_Video) {
                    mHasVideo = true;
                    IWMMediaProps* props = PropsOf(stream);
                    RetrieveType(props);
                    if (props != nullptr)
                        props->Release();
                } else if (type == WMMEDIATYPE_Audio) {
                    mHasAudio = true;
                }
            }
            // Counts towards the total whatever the stream's type: 300000 for video and 64000 for
            // audio give 364000.
            DWORD bitrate = 0;
            if (SUCCEEDED(stream->GetBitrate(&bitrate)))
                mBitrate += bitrate;
            stream->Release();
        }
    }
    DWORD length = 0;
    // The call with null asks for the length, and the buffer has one spare zero so that the text
    // is terminated. If either call fails, mName stays as it was.
    if (SUCCEEDED(mProfile->GetName(nullptr, &length)) && length > 0) {
        std::vector<WCHAR> name(length + 1, 0);
        if (SUCCEEDED(mProfile->GetName(name.data(), &length)))
            mName = UStringBuffer::ToMultiByte(name.data());
    }
}

// Keeps the maximum of each value separately across the video streams, so the result need not
// match any single stream: 640x480 and 320x576 give 640x576. A null props or an unusable format
// adds nothing.
void CWmProfile::RetrieveType(IWMMediaProps* props)
{
    std::vector<BYTE> buffer = ReadMediaType(props);
    VIDEOINFOHEADER* info = VideoInfo(buffer);
    if (info == nullptr)
        return;
    auto width = static_cast<unsigned short>(info->bmiHeader.biWidth);
    // A negative biHeight marks a top-down picture, so -480 counts as 480.
    auto height = static_cast<unsigned short>(std::abs(info->bmiHeader.biHeight));
    // A type that names no frame time gives no rate.
    double rate = info->AvgTimePerFrame != 0 ? 10000000.0 / double(info->AvgTimePerFrame) : 0;
    if (width > mWidth)
        mWidth = width;
    if (height > mHeight)
        mHeight = height;
    if (rate > mFrameRate)
        mFrameRate = rate;
}

// Copies by a round trip through the text form: the manager saves the profile and loads a new one
// from that text. The clone shares the manager and version and belongs to the caller; null means
// that a step failed.
CWmProfile* CWmProfile::Clone()
{
    if (mManager == nullptr || mProfile == nullptr)
        return nullptr;
    DWORD length = 0;
    if (FAILED(mManager->SaveProfile(mProfile, nullptr, &length)) || length == 0)
        return nullptr;
    std::vector<WCHAR> text(length + 1, 0);
    if (FAILED(mManager->SaveProfile(mProfile, text.data(), &length)))
        return nullptr;
    IWMProfile* copy = nullptr;
    if (FAILED(mManager->LoadProfileByData(text.data(), &copy)) || copy == nullptr)
        return nullptr;
    CWmProfile* clone = new (std::nothrow) CWmProfile(mManager, copy, mVersion);
    if (clone == nullptr)
        copy->Release();
    return clone;
}

CWmProfile* CWmProfile::CloneVideoOnly()
{
    CWmProfile* clone = Clone();
    if (clone != nullptr)
        clone->MakeVideoOnly();
    return clone;
}

// Streams other than video are dropped before the change unless keepAudio is set. A zero size or
// rate leaves that part as it was, and the caller deletes the result.
CWmProfile* CWmProfile::CloneWith(unsigned short width, unsigned short height, double frameRate, bool keepAudio)
{
    CWmProfile* clone = Clone();
    if (clone == nullptr)
        return nullptr;
    if (!keepAudio)
        clone->MakeVideoOnly();
    clone->Modify(width, height, frameRate);
    return clone;
}

void CWmProfile::Modify(unsigned short width, unsigned short height, double frameRate)
{
    // A size counts when both sides are given: 320x0 at rate 0 changes nothing, while 320x0 at
    // rate 25 changes just the rate.
    if ((width == 0 || height == 0) && frameRate == 0)
        return;
    DWORD count = 0;
    if (mProfile == nullptr || FAILED(mProfile->GetStreamCount(&count)))
        return;
    for (DWORD i = 0; i < count; ++i) {
        IWMStreamConfig* stream = nullptr;
        if (FAILED(mProfile->GetStream(i, &stream)) || stream == nullptr)
            continue;
        GUID type = GUID_NULL;
        if (SUCCEEDED(stream->GetStreamType(&type)) && type == WMMEDIATYPE_Video) {
            IWMMediaProps* props = PropsOf(stream);
            if (props != nullptr) {
                ModifyType(props, width, height, frameRate);
                props->Release();
            }
            // Edits to a stream's configuration do not reach the profile until it is handed back
            // with ReconfigStream.
            mProfile->ReconfigStream(stream);
        }
        stream->Release();
    }
}

bool CWmProfile::ModifyType(IWMMediaProps* props, unsigned short width, unsigned short height, double frameRate)
{
    std::vector<BYTE> buffer = ReadMediaType(props);
    if (buffer.empty())
        return false;
    // The header points into buffer, so editing it alters the type that is written back. A type
    // without a usable VIDEOINFOHEADER goes back unchanged.
    VIDEOINFOHEADER* info = VideoInfo(buffer);
    if (info != nullptr)
        ModifyInfo(info, width, height, frameRate);
    return SUCCEEDED(props->SetMediaType(reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data())));
}

void CWmProfile::ModifyInfo(VIDEOINFOHEADER* header, unsigned short width, unsigned short height, double frameRate)
{
    if (header == nullptr)
        return;
    if (width != 0 && height != 0) {
        header->rcSource.right = header->rcSource.left + width;
        header->rcSource.bottom = header->rcSource.top + height;
        header->rcTarget.right = header->rcTarget.left + width;
        header->rcTarget.bottom = header->rcTarget.top + height;
        header->bmiHeader.biWidth = width;
        // The sign tells the order of the rows, so it is kept: -480 resized to 240 becomes -240.
        header->bmiHeader.biHeight = header->bmiHeader.biHeight < 0 ? -LONG(height) : LONG(height);
    }
    // The frame time is in units of 100 nanoseconds, rounded to the nearest: 25 gives 400000, and
    // 15 gives 666667 from 666666.67.
    if (frameRate != 0)
        header->AvgTimePerFrame = REFERENCE_TIME(10000000.0 / frameRate + 0.5);
}

void CWmProfile::MakeVideoOnly()
{
    DWORD count = 0;
    if (mProfile == nullptr || FAILED(mProfile->GetStreamCount(&count)))
        return;
    std::vector<DWORD> others;
    for (DWORD i = 0; i < count; ++i) {
        IWMStreamConfig* stream = nullptr;
        if (FAILED(mProfile->GetStream(i, &stream)) || stream == nullptr)
            continue;
        GUID type = GUID_NULL;
        if (SUCCEEDED(stream->GetStreamType(&type)) && type != WMMEDIATYPE_Video)
            others.push_back(i);
        stream->Release();
    }
    // Removing a stream moves the later ones down, so the highest index goes first. With others at
    // 0 and 2, stream 2 is removed while 0 still holds; starting with 0 would turn 2 into 1.
    for (auto it = others.rbegin(); it != others.rend(); ++it) {
        IWMStreamConfig* stream = nullptr;
        if (SUCCEEDED(mProfile->GetStream(*it, &stream)) && stream != nullptr) {
            mProfile->RemoveStream(stream);
            stream->Release();
        }
    }
}

void CWmProfile::Dump()
{
    if (mManager == nullptr || mProfile == nullptr)
        return;
    DWORD length = 0;
    if (FAILED(mManager->SaveProfile(mProfile, nullptr, &length)) || length == 0)
        return;
    std::vector<WCHAR> text(length, 0);
    if (FAILED(mManager->SaveProfile(mProfile, text.data(), &length)))
        return;
    // Uses the same folder and extension that PopulateCustomWmvProfiles reads, so a dumped profile
    // can be picked up when the list is next filled. An existing file of that name is overwritten.
    CString path = UDirectoryUtils::GetAppSubDirectory("WM Profiles") + mName + ".prx";
    HANDLE file = CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, text.data(), DWORD(text.size() * sizeof(WCHAR)), &written, nullptr);
    CloseHandle(file);
}

CWmvCoreLibrary::CWmvCoreLibrary() : CLibrary("wmvcore.dll"), mCreate(nullptr), mLookedUp(false) {}

bool CWmvCoreLibrary::Load()
{
    // The lookup is tried once. The flag is set before the attempt, so a failure is remembered and
    // later calls do not try again.
    if (!mLookedUp) {
        mLookedUp = true;
        if (LoadLibraryA())
            mCreate = reinterpret_cast<CreateProfileManagerFunction>(
                reinterpret_cast<void*>(GetProcAddress(mModule, "WMCreateProfileManager")));
    }
    return mCreate != nullptr;
}

IWMProfileManager* CWmvCoreLibrary::CreateProfileManager()
{
    IWMProfileManager* manager = nullptr;
    if (!Load() || FAILED(mCreate(&manager)))
        return nullptr;
    return manager;
}

CWindowsMediaSystem::CWindowsMediaSystem()
{
    PopulateWmvProfiles();
}

CWindowsMediaSystem::~CWindowsMediaSystem()
{
    // This body runs before the members are destroyed, so the profiles give up their interfaces
    // while mLibrary still exists.
    ClearWmvProfiles();
}

void CWindowsMediaSystem::ClearWmvProfiles()
{
    for (int i = mProfiles.GetItemCount() - 1; i >= 0; --i) {
        CWmProfile* profile = GetProfile(i);
        mProfiles.Remove(profile);
        delete profile;
    }
}

void CWindowsMediaSystem::PopulateWmvProfiles()
{
    IWMProfileManager* manager = mLibrary.CreateProfileManager();
    if (manager == nullptr)
        return;
    IWMProfileManager2* manager2 = nullptr;
    if (SUCCEEDED(manager->QueryInterface(IID_IWMProfileManager2, reinterpret_cast<void**>(&manager2))) &&
        manager2 != nullptr) {
        PopulateSystemWmvProfiles(manager, manager2);
        PopulateCustomWmvProfiles(manager, manager2);
        manager2->Release();
    }
    // The entries hold references of their own to the manager, so it lives on for them after this
    // release.
    manager->Release();
}

void CWindowsMediaSystem::PopulateSystemWmvProfiles(IWMProfileManager* manager, IWMProfileManager2* manager2)
{
    PopulateWmvProfile(manager, manager2, WMT_VER_4_0, 4);
    PopulateWmvProfile(manager, manager2, WMT_VER_7_0, 7);
    PopulateWmvProfile(manager, manager2, WMT_VER_8_0, 8);
    PopulateWmvProfile(manager, manager2, WMT_VER_9_0, 9);
}

void CWindowsMediaSystem::PopulateWmvProfile(IWMProfileManager* manager, IWMProfileManager2* manager2,
                                             WMT_VERSION wmtVersion, unsigned short version)
{
    if (manager == nullptr || manager2 == nullptr)
        return;
    // Selects the version whose system profiles the manager lists next, so it has to come before
    // QueryProfiles.
    manager2->SetSystemProfileVersion(wmtVersion);
    QueryProfiles(manager, version);
}

void CWindowsMediaSystem::QueryProfiles(IWMProfileManager* manager, unsigned short version)
{
    DWORD count = 0;
    if (FAILED(manager->GetSystemProfileCount(&count)))
        return;
    for (DWORD i = 0; i < count; ++i) {
        IWMProfile* profile = nullptr;
        if (FAILED(manager->LoadSystemProfile(i, &profile)) || profile == nullptr)
            continue;
        CWmProfile* entry = new (std::nothrow) CWmProfile(manager, profile, version);
        if (entry == nullptr)
            profile->Release();
        else
            mProfiles.Add(entry);
    }
}

void CWindowsMediaSystem::PopulateCustomWmvProfiles(IWMProfileManager* manager, IWMProfileManager2* manager2)
{
    CDirectoryPath folder;
    folder.SetFilePath(UDirectoryUtils::GetAppSubDirectory("WM Profiles"));
    folder.Populate("prx");
    PopulateCustomWmvProfileFromPath(manager, manager2, &folder);
}

void CWindowsMediaSystem::PopulateCustomWmvProfileFromPath(IWMProfileManager* manager, IWMProfileManager2* manager2,
                                                           CPath* path)
{
    if (path == nullptr || manager2 == nullptr)
        return;
    // Folders are walked recursively; the IsDir test is what justifies the cast to CDirectoryPath.
    if (path->IsDir()) {
        auto* folder = static_cast<CDirectoryPath*>(path);
        for (int i = 0; i < folder->GetPathCount(); ++i)
            PopulateCustomWmvProfileFromPath(manager, manager2, folder->GetPath(i));
        return;
    }
    char* text = ReadProfile(path->GetFilePath());
    if (text == nullptr)
        return;
    IWMProfile* profile = nullptr;
    if (SUCCEEDED(manager2->LoadProfileByData(reinterpret_cast<const WCHAR*>(text), &profile)) && profile != nullptr) {
        WMT_VERSION version = WMT_VER_4_0;
        // A custom profile is asked for its own version; if that cannot be read, the entry gets 0.
        unsigned short number = 0;
        if (SUCCEEDED(profile->GetVersion(&version)))
            number = CWmProfile::GetVersionNumber(version);
        CWmProfile* entry = new (std::nothrow) CWmProfile(manager, profile, number);
        if (entry == nullptr)
            profile->Release();
        else
            mProfiles.Add(entry);
    }
    delete[] text;
}

// Returns the raw bytes in a buffer that the caller frees with delete[], or null on failure. The
// padding starts out zeroed: an 11-byte file gets 14 bytes, where byte 11 completes the last wide
// character and bytes 12 and 13 form the null.
char* CWindowsMediaSystem::ReadProfile(const char* path)
{
    HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    DWORD size = GetFileSize(file, nullptr);
    // A profile text is small; a file past the runtime's limit is no profile.
    if (size == INVALID_FILE_SIZE || size > 4 * 1024 * 1024) {
        CloseHandle(file);
        return nullptr;
    }
    // Two zero bytes more, and one for an odd length, so the text always
    // ends with a wide null.
    char* buffer = new (std::nothrow) char[size + 3]();
    if (buffer != nullptr) {
        DWORD read = 0;
        if (!ReadFile(file, buffer, size, &read, nullptr)) {
            delete[] buffer;
            buffer = nullptr;
        }
    }
    CloseHandle(file);
    return buffer;
}
