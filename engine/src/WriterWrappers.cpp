/*
 * Wraps the filters at the end of a graph: an AVI multiplexer, Windows Media and Flash writers,
 * and sound and video renderers. The renderers and Flash writers just set up which class to
 * create. The multiplexer also starts and stops its two inputs through IAMStreamControl. The
 * Windows Media writer has to get a profile as part of Create, found through CDirectShowSystem by
 * name or else by bitrate, and its video variant first adapts a copy to a given size and frame
 * rate.
 */
#include "zkengine/WriterWrappers.h"

#include <new>

#include "zkengine/DirectShowSystem.h"
#include "zkengine/FilterIds.h"
#include "zkengine/OutsideFilters.h"
#include "zkengine/WmProfile.h"
#include "zkwinui/ErrorDialog.h"
#include "zkwinui/ShellUtils.h"
#include "zkwinui/WebAddresses.h"

namespace {

// Takes the pointer by reference so that it can be nulled, which makes a second release do
// nothing.
template <typename T> void ReleaseInterface(T*& p)
{
    if (p != nullptr) {
        p->Release();
        p = nullptr;
    }
}

void RetypeAnyDynamic(CFilterPin* pin)
{
    if (pin == nullptr)
        return;
    pin->SetMediaType(GUID_NULL, GUID_NULL);
    pin->MakeDynamic(true);
}

// A control already held is kept, and a pin that has no IPin or no stream control leaves it null.
// Calling again is therefore cheap and may succeed later.
void QueryControl(CFilterPin* pin, IAMStreamControl*& control)
{
    if (control != nullptr || pin == nullptr)
        return;
    IPin* ipin = pin->GetPin();
    if (ipin == nullptr)
        return;
    if (FAILED(ipin->QueryInterface(IID_IAMStreamControl, reinterpret_cast<void**>(&control))))
        control = nullptr;
}

} // namespace

// Shared by all multiplexers and read when Create sets the interleaving mode, so it has to be set
// before that; a change does not reach a filter that already exists.
bool CAviMux::sCapturing = false;

CAviMux::CAviMux(CDirectShowGraph* graph, const char* name)
    : CMultiplexerFilter(graph, name), mVideoControl(nullptr), mAudioControl(nullptr)
{
    SetCreation(CLSID_AviDest, false, true, GUID_NULL);
    RetypeAnyDynamic(mVideoInputPin);
    RetypeAnyDynamic(mAudioInputPin);
}

CAviMux::~CAviMux()
{
    CAviMux::Release();
}

bool CAviMux::Create()
{
    if (mFilter != nullptr)
        return true;
    if (!CDirectShowFilter::Create())
        return false;
    IConfigInterleaving* interleaving = nullptr;
    if (FAILED(mFilter->QueryInterface(IID_IConfigInterleaving, reinterpret_cast<void**>(&interleaving))) ||
        interleaving == nullptr)
        return false;
    interleaving->put_Mode(sCapturing ? INTERLEAVE_CAPTURE : INTERLEAVE_FULL);
    interleaving->Release();
    return true;
}

void CAviMux::Release()
{
    // The controls came from the pins, so they are dropped before the base class releases the
    // rest.
    ReleaseInterface(mVideoControl);
    ReleaseInterface(mAudioControl);
    CMultiplexerFilter::Release();
}

void CAviMux::GetControls()
{
    QueryControl(mVideoInputPin, mVideoControl);
    QueryControl(mAudioInputPin, mAudioControl);
}

void CAviMux::StartRecording()
{
    // An input whose control cannot be had is passed over, so a graph with just video or just
    // audio can start too.
    GetControls();
    const REFERENCE_TIME start = 0;
    if (mVideoControl != nullptr)
        mVideoControl->StartAt(&start, 1);
    if (mAudioControl != nullptr)
        mAudioControl->StartAt(&start, 1);
}

void CAviMux::StopRecording()
{
    GetControls();
    // A null time stops the stream at once, and FALSE asks for no extra sample after it.
    if (mVideoControl != nullptr)
        mVideoControl->StopAt(nullptr, FALSE, 1);
    if (mAudioControl != nullptr)
        mAudioControl->StopAt(nullptr, FALSE, 1);
}

CWmAsfWriterWrapper::CWmAsfWriterWrapper(CDirectShowGraph* graph, const char* name)
    : CFileWriterWrapper(graph, name),
      mConfig(nullptr),
      mVideoPin(new (std::nothrow) CFilterPin(this, "Video", true)),
      mAudioPin(new (std::nothrow) CFilterPin(this, "Audio", true)),
      mWithVideo(true),
      mWithAudio(true),
      mBitrate(65536),
      mProfileName()
{
    SetCreation(CLSID_WMAsfWriter, false, false, GUID_NULL);
    if (mVideoPin != nullptr) {
        mVideoPin->SetMediaType(MEDIATYPE_Video, GUID_NULL);
        mVideoPin->SearchTag("Video", true);
    }
    if (mAudioPin != nullptr) {
        mAudioPin->SetMediaType(MEDIATYPE_Audio, GUID_NULL);
        mAudioPin->SearchTag("Audio", true);
    }
}

CWmAsfWriterWrapper::~CWmAsfWriterWrapper()
{
    CWmAsfWriterWrapper::Release();
    delete mVideoPin;
    delete mAudioPin;
}

bool CWmAsfWriterWrapper::Create()
{
    if (mFilter != nullptr)
        return true;
    if (!CFileWriterWrapper::Create())
        return false;
    // ConfigureProfile works through this interface, so Create fails without it.
    if (FAILED(mFilter->QueryInterface(IID_IConfigAsfWriter2, reinterpret_cast<void**>(&mConfig))) ||
        mConfig == nullptr) {
        mConfig = nullptr;
        return false;
    }
    return ConfigureProfile();
}

void CWmAsfWriterWrapper::Release()
{
    ReleaseInterface(mConfig);
    if (mVideoPin != nullptr)
        mVideoPin->Release();
    if (mAudioPin != nullptr)
        mAudioPin->Release();
    CFileWriterWrapper::Release();
}

void CWmAsfWriterWrapper::PromptCreateError()
{
    CString text = "Failed to create " + mName + " component.\n";
    text += "This is usually caused by absent or outdated Windows Media Format installation.";
    text += "Would you like to install the Windows Media Format 9 runtime?";
    // The download page opens only if the user agrees.
    if (CErrorDialog::Prompt(text, "Install WMF9"))
        UShellUtils::Open(UWebAddresses::GetWmfDownloadAddress());
}

bool CWmAsfWriterWrapper::ConfigureProfile()
{
    // A profile name wins over the bitrate, which starts out as 65536.
    if (!mProfileName.IsEmpty())
        return ConfigureProfileByName(mProfileName, mWithVideo, mWithAudio);
    return ConfigureProfileByBitrate(mBitrate, mWithVideo, mWithAudio);
}

bool CWmAsfWriterWrapper::ConfigureWith(IWMProfile* profile)
{
    if (mConfig == nullptr || profile == nullptr)
        return false;
    if (FAILED(mConfig->ConfigureFilterUsingProfile(profile)))
        return false;
    // With index mode on, the writer adds an index that lets players seek in the file.
    mConfig->SetIndexMode(TRUE);
    return true;
}

bool CWmAsfWriterWrapper::ConfigureProfileByBitrate(unsigned long bitrate, bool withVideo, bool withAudio)
{
    CDirectShowSystem* system = CDirectShowSystem::sSystem;
    if (system == nullptr)
        return false;
    // The profile found is borrowed and not deleted here, unlike the clones made in the methods
    // below.
    CWmProfile* profile = system->FindCloseMatch(0, bitrate, withVideo, withAudio);
    if (profile == nullptr)
        return false;
    return ConfigureWith(profile->GetProfile());
}

bool CWmAsfWriterWrapper::ConfigureProfileByName(const char* name, bool /*withVideo*/, bool withAudio)
{
    CDirectShowSystem* system = CDirectShowSystem::sSystem;
    if (system == nullptr)
        return false;
    CWmProfile* profile = system->GetProfile(0, name);
    if (profile == nullptr)
        return false;
    CWmProfile* copy = nullptr;
    // The profile found must keep its audio for later users, so the audio is taken out of a copy.
    if (!withAudio) {
        copy = profile->CloneVideoOnly();
        if (copy == nullptr)
            return false;
    }
    bool configured = ConfigureWith(copy != nullptr ? copy->GetProfile() : profile->GetProfile());
    // Without a clone this is null, and deleting null does nothing.
    delete copy;
    return configured;
}

CWmVideoWriterWrapper::CWmVideoWriterWrapper(CDirectShowGraph* graph, const char* name)
    : CWmAsfWriterWrapper(graph, name), mFrameRate(0.0), mWidth(0), mHeight(0)
{
}

bool CWmVideoWriterWrapper::ConfigureProfileByName(const char* name, bool /*withVideo*/, bool withAudio)
{
    CDirectShowSystem* system = CDirectShowSystem::sSystem;
    if (system == nullptr)
        return false;
    CWmProfile* profile = system->GetProfile(0, name);
    if (profile == nullptr)
        return false;
    // The copy is made even when nothing changes. The initial zero width, height and rate leave
    // the picture as the profile has it, and audio is removed unless withAudio is set.
    CWmProfile* copy = profile->CloneWith(mWidth, mHeight, mFrameRate, withAudio);
    if (copy == nullptr)
        return false;
    bool configured = ConfigureWith(copy->GetProfile());
    delete copy;
    return configured;
}

CFlashWriterWrapper::CFlashWriterWrapper(CDirectShowGraph* graph, const char* name)
    : CFileWriterWrapper(graph, name)
{
    // Same class id and settings as in CFlashFileWriterWrapper, so both wrappers ask for the same
    // filter.
    SetCreation(CLSID_ZelkoraFlashWriter, true, false, GUID_NULL);
}

CFlashFileWriterWrapper::CFlashFileWriterWrapper(CDirectShowGraph* graph, const char* name)
    : CFileWriterWrapper(graph, name)
{
    SetCreation(CLSID_ZelkoraFlashWriter, true, false, GUID_NULL);
}

CDSoundRendererWrapper::CDSoundRendererWrapper(CDirectShowGraph* graph, const char* name)
    : CSinkFilterWrapper(graph, name)
{
    SetCreation(CLSID_DSoundRender, false, true, GUID_NULL);
}

CDefaultVideoRendererWrapper::CDefaultVideoRendererWrapper(CDirectShowGraph* graph, const char* name)
    : CSinkFilterWrapper(graph, name)
{
    SetCreation(CLSID_VideoRendererDefault, false, true, GUID_NULL);
    // The alternate is the class that CVideoRendererWrapper uses as its main one.
    mAlternateClassId = CLSID_VideoRenderer;
}

CVideoRendererWrapper::CVideoRendererWrapper(CDirectShowGraph* graph, const char* name)
    : CSinkFilterWrapper(graph, name)
{
    SetCreation(CLSID_VideoRenderer, false, true, GUID_NULL);
}
