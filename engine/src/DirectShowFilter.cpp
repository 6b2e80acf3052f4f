/*
 * Owns one DirectShow filter from creation to release and keeps it in a CDirectShowGraph for that
 * time. Create picks one of four ways to make the filter, by the flags set on the object, then
 * adds it to the graph; Release undoes both. Seeking and pass-time interfaces are fetched on first
 * use and cached until Release. Seek times are seconds for the caller and 100-nanosecond units at
 * the DirectShow calls.
 */
#include "zkengine/DirectShowFilter.h"

#include <cstring>

#include "zkbase/StringBuffer.h"
#include "zkengine/DirectShowGraph.h"
#include "zkwinui/ErrorDialog.h"
#include "zkwinui/ShellUtils.h"
#include "zkwinui/WebAddresses.h"

// Stays off until a CDirectShowSystem has been constructed, which turns it on; before that,
// failures are silent.
bool CDirectShowFilter::sPromptError = false;

CDirectShowFilter::CDirectShowFilter(CDirectShowGraph* graph, const char* name)
    : mGraph(graph),
      mFilter(nullptr),
      mSeeking(nullptr),
      mPassTime(nullptr),
      mName(name ? name : ""),
      mClassId(GUID_NULL),
      mAlternateClassId(GUID_NULL),
      mDmoCategory(GUID_NULL),
      mIsDmo(false),
      mIsVideoCompressor(false),
      mIsAudioCompressor(false),
      mOwnComponent(false),
      mSystemComponent(false)
{
}

CDirectShowFilter::~CDirectShowFilter()
{
    // The virtual call reaches this class's Release only: a subclass
    // releases its own things in its own destructor.
    CDirectShowFilter::Release();
}

void CDirectShowFilter::SetGraph(CDirectShowGraph* graph)
{
    // The old filter has to leave the old graph, and Release finds that graph through mGraph, so
    // it runs before the change. Create must be called again afterwards.
    Release();
    mGraph = graph;
}

void CDirectShowFilter::SetName(const char* name)
{
    // The name is handed over when the filter joins the graph, so a renamed filter has to be
    // created anew.
    Release();
    mName = name ? name : "";
}

bool CDirectShowFilter::Create()
{
    if (mFilter != nullptr)
        return true;
    bool created;
    // With several flags set the first one tested wins: DMO, then video compressor, then audio
    // compressor.
    if (mIsDmo)
        created = CreateDmo();
    else if (mIsVideoCompressor)
        created = CreateVcm();
    else if (mIsAudioCompressor)
        created = CreateAcm();
    else
        created = CreateFilter();
    if (!created) {
        // CreateDmo can fail with mFilter already set, so the cleanup goes through Release.
        Release();
        if (sPromptError)
            PromptCreateError();
        return false;
    }
    // Without a graph the filter is still created, just not added to one.
    if (mGraph != nullptr && mGraph->GetGraph() != nullptr)
        mGraph->GetGraph()->AddFilter(mFilter, reinterpret_cast<LPCWSTR>(UStringBuffer::ToWide(mName)));
    return true;
}

void CDirectShowFilter::Release()
{
    if (mSeeking != nullptr) {
        mSeeking->Release();
        mSeeking = nullptr;
    }
    if (mPassTime != nullptr) {
        mPassTime->Release();
        mPassTime = nullptr;
    }
    if (mFilter != nullptr) {
        // The graph holds its own reference, which RemoveFilter drops; the one from creation goes
        // next.
        if (mGraph != nullptr && mGraph->GetGraph() != nullptr)
            mGraph->GetGraph()->RemoveFilter(mFilter);
        mFilter->Release();
        mFilter = nullptr;
    }
}

bool CDirectShowFilter::CreateFilter()
{
    HRESULT hr = CoCreateInstance(mClassId, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                  reinterpret_cast<void**>(&mFilter));
    if (SUCCEEDED(hr))
        return true;
    mFilter = nullptr;
    // GUID_NULL in mAlternateClassId means there is no second class to try.
    if (IsEqualGUID(mAlternateClassId, GUID_NULL))
        return false;
    hr = CoCreateInstance(mAlternateClassId, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                          reinterpret_cast<void**>(&mFilter));
    if (FAILED(hr))
        mFilter = nullptr;
    return SUCCEEDED(hr);
}

bool CDirectShowFilter::CreateDmo()
{
    HRESULT hr = CoCreateInstance(CLSID_DMOWrapperFilter, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                                  IID_IBaseFilter, reinterpret_cast<void**>(&mFilter));
    if (FAILED(hr)) {
        mFilter = nullptr;
        return false;
    }
    IDMOWrapperFilter* wrapper = nullptr;
    if (FAILED(mFilter->QueryInterface(IID_IDMOWrapperFilter, reinterpret_cast<void**>(&wrapper))) ||
        wrapper == nullptr) {
        mFilter->Release();
        mFilter = nullptr;
        return false;
    }
    // The wrapper filter is an empty shell until Init loads the DMO of that class and category
    // into it.
    hr = wrapper->Init(mClassId, mDmoCategory);
    wrapper->Release();
    return SUCCEEDED(hr);
}

bool CDirectShowFilter::CreateVcm()
{
    return CreateCompressor(CLSID_VideoCompressorCategory);
}

bool CDirectShowFilter::CreateAcm()
{
    return CreateCompressor(CLSID_AudioCompressorCategory);
}

// Accepts match only where it starts a name part: its first occurrence must follow a backslash or
// a digit. For the match "cvid", a display name ending in "\cvid" passes and one ending in
// "\xcvid" fails, since an x comes before it. Text after the match is ignored, and an empty match
// never fits.
bool MatchesCompressorName(const char* displayName, const char* match)
{
    if (displayName == nullptr || match == nullptr || *match == 0)
        return false;
    const char* found = std::strstr(displayName, match);
    if (found == nullptr || found == displayName)
        return false;
    char before = found[-1];
    return before == '\\' || (before >= '0' && before <= '9');
}

bool CDirectShowFilter::CreateCompressor(REFCLSID category)
{
    ICreateDevEnum* devices = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                reinterpret_cast<void**>(&devices))))
        return false;
    IEnumMoniker* monikers = nullptr;
    HRESULT hr = devices->CreateClassEnumerator(category, &monikers, 0);
    // An empty category gives S_FALSE and no enumerator, which a FAILED test would let through.
    if (hr != S_OK || monikers == nullptr) {
        devices->Release();
        return false;
    }
    IMoniker* moniker = nullptr;
    while (mFilter == nullptr && monikers->Next(1, &moniker, nullptr) == S_OK) {
        LPOLESTR wide = nullptr;
        if (SUCCEEDED(moniker->GetDisplayName(nullptr, nullptr, &wide)) && wide != nullptr) {
            CString displayName = UStringBuffer::ToMultiByte(reinterpret_cast<const WCHAR*>(wide));
            const char* names[2] = {mFirstMatchName, mSecondMatchName};
            // Both names are tried on a device before the next device, so device order outranks
            // name order. A failed bind leaves mFilter null and the search goes on.
            for (const char* name : names) {
                if (mFilter == nullptr && MatchesCompressorName(displayName, name)) {
                    if (FAILED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter,
                                                     reinterpret_cast<void**>(&mFilter))))
                        mFilter = nullptr;
                }
            }
            CoTaskMemFree(wide);
        }
        moniker->Release();
        moniker = nullptr;
    }
    monikers->Release();
    devices->Release();
    return mFilter != nullptr;
}

void CDirectShowFilter::PromptCreateError()
{
    CString text = "Failed to create " + mName + " component.\n";
    // mOwnComponent takes precedence, and with neither flag set nothing is shown.
    if (mOwnComponent) {
        text += "This is usually caused by installation problems. ";
        text += "Please reinstall the software.";
        CErrorDialog::Prompt(text, nullptr);
    } else if (mSystemComponent) {
        text += "This is a standard Microsoft component. ";
        text += "This is usually caused by outdated DirectX installation.";
        text += "Would you like to install the latest DirectX?";
        if (CErrorDialog::Prompt(text, "Install DX"))
            UShellUtils::Open(UWebAddresses::GetDxDownloadAddress());
    }
}

IMediaSeeking* CDirectShowFilter::Seeking()
{
    // The pointer stays owned by this object; callers must not release it. After a failed query
    // the next call asks again.
    if (mSeeking == nullptr && mFilter != nullptr) {
        if (FAILED(mFilter->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&mSeeking))))
            mSeeking = nullptr;
    }
    return mSeeking;
}

bool CDirectShowFilter::SetPosition(double seconds)
{
    IMediaSeeking* seeking = Seeking();
    if (seeking == nullptr)
        return false;
    // DirectShow counts in 100-nanosecond units: 2.5 seconds become 25000000. The key frame flag
    // accepts a nearby key frame in place of the exact spot.
    LONGLONG position = LONGLONG(seconds * 10000000.0);
    return SUCCEEDED(seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning | AM_SEEKING_SeekToKeyFrame,
                                           nullptr, AM_SEEKING_NoPositioning));
}

bool CDirectShowFilter::GetPosition(double& seconds)
{
    IMediaSeeking* seeking = Seeking();
    LONGLONG position = 0;
    if (seeking == nullptr || FAILED(seeking->GetCurrentPosition(&position)))
        return false;
    seconds = double(position) * 1e-7;
    return true;
}

bool CDirectShowFilter::GetDuration(double& seconds)
{
    IMediaSeeking* seeking = Seeking();
    LONGLONG duration = 0;
    if (seeking == nullptr || FAILED(seeking->GetDuration(&duration)))
        return false;
    seconds = double(duration) * 1e-7;
    return true;
}

bool CDirectShowFilter::GetPassTime(double& seconds)
{
    if (mPassTime == nullptr && mFilter != nullptr) {
        if (FAILED(mFilter->QueryInterface(IID_IPassTime, reinterpret_cast<void**>(&mPassTime))))
            mPassTime = nullptr;
    }
    if (mPassTime == nullptr)
        return false;
    double value = 0;
    // Reading into a local leaves seconds untouched on failure.
    if (FAILED(mPassTime->GetPassTime(&value)))
        return false;
    seconds = value;
    return true;
}
