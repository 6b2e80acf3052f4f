/*
 * Finds capture devices by name through the system device enumerator, adds them to the graph and
 * sets up what they offer. Audio and video filters share CreateDeviceFilter and WalkDevices; they
 * differ in the matching rule and in the work done on the pins afterwards. The audio filter lists
 * its input lines, then enables the chosen one and sets its level, while the video filter looks
 * for a separate stream pin and lends itself to a tape transport. Pins and interfaces are COM
 * references, so each path here either releases them or hands them on.
 */
#include "zkengine/CaptureFilter.h"

#include <strings.h>

#include <new>

#include "zkbase/StringBuffer.h"
#include "zkengine/CaptureDevice.h"
#include "zkengine/DirectShowGraph.h"
#include "zkengine/DirectShowSettings.h"

namespace {

// Takes the pointer by reference so that it is null afterwards and a second call does nothing.
template <class T> void ReleaseInterface(T*& p)
{
    if (p != nullptr) {
        p->Release();
        p = nullptr;
    }
}

} // namespace

// Cuts at the first backslash only: "A\B" gives "B", "A\B\C" gives "B\C", and a name without one
// comes back whole. The result points into the argument, so it lives no longer than that string;
// null gives an empty string.
const char* CaptureNameTail(const char* name)
{
    if (name == nullptr)
        return "";
    const char* slash = std::strchr(name, '\\');
    return slash != nullptr ? slash + 1 : name;
}

// Ignores case and whatever stands before the first backslash on either side, so "USB\Mic" matches
// "mic". Two null or empty names match as well.
bool CaptureNamesMatch(const char* a, const char* b)
{
    return strcasecmp(CaptureNameTail(a), CaptureNameTail(b)) == 0;
}

CCaptureFilter::CCaptureFilter(CDirectShowGraph* graph, const char* name)
    : CSourceFilterWrapper(graph, name), mDeviceCategory(GUID_NULL)
{
}

// Call this only while mFilter is null, as both Create methods check. With a filter already held
// the test below fails, and that filter is released and false returned.
bool CCaptureFilter::CreateDeviceFilter()
{
    if (mFilter == nullptr && mGraph != nullptr && mGraph->GetGraph() != nullptr && FindDevice(mDeviceCategory)) {
        if (SUCCEEDED(mGraph->GetGraph()->AddFilter(mFilter, UStringBuffer::ToWide(mName))))
            return true;
    }
    Release();
    return false;
}

bool CCaptureFilter::FindDevice(GUID category)
{
    return WalkDevices(category, &CCaptureFilter::MatchesExactly);
}

bool CCaptureFilter::MatchesExactly(const char* displayName, const char* friendlyName)
{
    // The friendly name must be equal; the display name decides between devices of the same name,
    // but only if one was set.
    return mFriendlyName == friendlyName && (mDeviceName.IsEmpty() || mDeviceName == displayName);
}

// Walks the category until a device that matches also binds to a filter, which lands in mFilter. A
// match that fails to bind does not end the walk, so a later device with a fitting name can still
// be taken.
bool CCaptureFilter::WalkDevices(GUID category,
                                 bool (CCaptureFilter::*matches)(const char* displayName, const char* friendlyName))
{
    ICreateDevEnum* devices = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr,
                                CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER, IID_ICreateDevEnum,
                                reinterpret_cast<void**>(&devices))))
        return mFilter != nullptr;
    IEnumMoniker* monikers = nullptr;
    // An empty category answers S_FALSE, which SUCCEEDED would accept, hence the comparison with
    // S_OK.
    if (devices->CreateClassEnumerator(category, &monikers, 0) == S_OK && monikers != nullptr) {
        monikers->Reset();
        IMoniker* moniker = nullptr;
        while (mFilter == nullptr && monikers->Next(1, &moniker, nullptr) == S_OK) {
            LPOLESTR wide = nullptr;
            CString displayName;
            if (SUCCEEDED(moniker->GetDisplayName(nullptr, nullptr, &wide)) && wide != nullptr) {
                displayName = UStringBuffer::ToMultiByte(wide);
                // GetDisplayName allocates the string and leaves it to the caller to free.
                CoTaskMemFree(wide);
            }
            IPropertyBag* bag = nullptr;
            if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag))) &&
                bag != nullptr) {
                VARIANT value;
                VariantInit(&value);
                value.vt = VT_BSTR;
                if (SUCCEEDED(bag->Read(u"FriendlyName", &value, nullptr)) && value.vt == VT_BSTR) {
                    CString friendlyName = UStringBuffer::ToMultiByte(value.bstrVal);
                    if ((this->*matches)(displayName, friendlyName)) {
                        if (FAILED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter,
                                                         reinterpret_cast<void**>(&mFilter))))
                            mFilter = nullptr;
                    }
                }
                VariantClear(&value);
                bag->Release();
            }
            moniker->Release();
            moniker = nullptr;
        }
        monikers->Release();
    }
    devices->Release();
    return mFilter != nullptr;
}

CAudioCaptureFilter::CAudioCaptureFilter(CDirectShowGraph* graph, const char* name)
    : CCaptureFilter(graph, name), mAutomaticLevel(true), mLevel(50)
{
    mDeviceCategory = CLSID_AudioInputDeviceCategory;
}

CAudioCaptureFilter::~CAudioCaptureFilter()
{
    // The qualified call states which version runs, as a destructor does not dispatch to derived
    // classes.
    CAudioCaptureFilter::Release();
}

// Replaces the exact comparison by the loose one; the cast is needed because the walk takes a
// pointer to a member of the base class.
bool CAudioCaptureFilter::FindDevice(GUID category)
{
    return WalkDevices(category, static_cast<bool (CCaptureFilter::*)(const char*, const char*)>(
                                     &CAudioCaptureFilter::MatchesLoosely));
}

bool CAudioCaptureFilter::MatchesLoosely(const char*, const char* friendlyName)
{
    // Compares the device name with the friendly name and ignores the display name, unlike
    // MatchesExactly.
    return CaptureNamesMatch(mDeviceName, friendlyName);
}

void CAudioCaptureFilter::DeleteConnectors()
{
    // The list holds untyped pointers, so the cast is what makes the connector destructor run.
    for (int i = 0; i < mConnectors.GetItemCount(); ++i)
        delete static_cast<CCaptureConnector*>(mConnectors.GetAt(i));
    mConnectors.RemoveAll();
}

CCaptureConnector* CAudioCaptureFilter::GetAudioConnector(long index) const
{
    return static_cast<CCaptureConnector*>(mConnectors.GetAt(int(index)));
}

CCaptureConnector* CAudioCaptureFilter::FindAudioConnector(const char* name) const
{
    for (int i = 0; i < mConnectors.GetItemCount(); ++i) {
        CCaptureConnector* connector = static_cast<CCaptureConnector*>(mConnectors.GetAt(i));
        if (CaptureNamesMatch(connector->GetName(), name))
            return connector;
    }
    return nullptr;
}

// Returns the input pin of the chosen line with a reference the caller must release, or null when
// there is no filter, no chosen line or no matching pin.
IPin* CAudioCaptureFilter::FindConnectorPin()
{
    if (mFilter == nullptr || mConnectorName.IsEmpty())
        return nullptr;
    IEnumPins* pins = nullptr;
    if (FAILED(mFilter->EnumPins(&pins)) || pins == nullptr)
        return nullptr;
    IPin* pin = nullptr;
    IPin* found = nullptr;
    while (found == nullptr && pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_INFO info{};
        if (SUCCEEDED(pin->QueryPinInfo(&info))) {
            // QueryPinInfo adds a reference to the owning filter, which would leak if it were
            // kept.
            if (info.pFilter != nullptr)
                info.pFilter->Release();
            // The stored line is looked up loosely, so it is enabled loosely too.
            if (info.dir == PINDIR_INPUT && CaptureNamesMatch(UStringBuffer::ToMultiByte(info.achName), mConnectorName))
                found = pin;
        }
        // Only the pin that is returned keeps its reference.
        if (found == nullptr)
            pin->Release();
        pin = nullptr;
    }
    pins->Release();
    return found;
}

// Borrows the pin and leaves its reference alone. The mixer expects a fraction, so a level of 50
// is sent as 0.5, while automatic level sends the special gain value instead.
bool CAudioCaptureFilter::ApplyLevel(IPin* pin)
{
    IAMAudioInputMixer* mixer = nullptr;
    if (pin == nullptr ||
        FAILED(pin->QueryInterface(IID_IAMAudioInputMixer, reinterpret_cast<void**>(&mixer))) || mixer == nullptr)
        return false;
    HRESULT hr = mixer->put_MixLevel(mAutomaticLevel ? AMF_AUTOMATICGAIN : double(mLevel) * 0.01);
    mixer->Release();
    return SUCCEEDED(hr);
}

bool CAudioCaptureFilter::Create()
{
    if (mFilter != nullptr)
        return true;
    if (!CreateDeviceFilter())
        return false;

    // Names from an earlier creation would otherwise stand beside the new ones.
    DeleteConnectors();
    IEnumPins* pins = nullptr;
    if (SUCCEEDED(mFilter->EnumPins(&pins)) && pins != nullptr) {
        IPin* pin = nullptr;
        while (pins->Next(1, &pin, nullptr) == S_OK) {
            PIN_INFO info{};
            if (SUCCEEDED(pin->QueryPinInfo(&info))) {
                if (info.pFilter != nullptr)
                    info.pFilter->Release();
                if (info.dir == PINDIR_INPUT) {
                    CCaptureConnector* connector = new (std::nothrow) CCaptureConnector;
                    if (connector != nullptr) {
                        // Only the name is copied; the pin is released below and looked up again
                        // by FindConnectorPin when needed.
                        connector->SetName(UStringBuffer::ToMultiByte(info.achName));
                        mConnectors.Add(connector);
                    }
                }
            }
            pin->Release();
        }
        pins->Release();
    }

    // A chosen line that cannot be enabled fails the creation: recording
    // from another line than the user picked would pass unnoticed.
    if (!mConnectorName.IsEmpty()) {
        IPin* line = FindConnectorPin();
        bool enabled = false;
        IAMAudioInputMixer* mixer = nullptr;
        if (line != nullptr &&
            SUCCEEDED(line->QueryInterface(IID_IAMAudioInputMixer, reinterpret_cast<void**>(&mixer))) &&
            mixer != nullptr) {
            enabled = SUCCEEDED(mixer->put_Enable(TRUE));
            mixer->Release();
        }
        // The level is set once the line is on, and its result is not checked: only a failed
        // enable makes the creation fail.
        if (enabled)
            ApplyLevel(line);
        if (line != nullptr)
            line->Release();
        if (!enabled) {
            Release();
            return false;
        }
    }

    if (UDirectShowSettings::sUseSoundCardBuffer) {
        IPin* capture = GetOutputPin() != nullptr ? GetOutputPin()->GetPin() : nullptr;
        IAMBufferNegotiation* negotiation = nullptr;
        if (capture != nullptr &&
            SUCCEEDED(capture->QueryInterface(IID_IAMBufferNegotiation, reinterpret_cast<void**>(&negotiation))) &&
            negotiation != nullptr) {
            // Asks for three buffers and leaves size, alignment and prefix to the driver, which is
            // what negative values mean here. It is a suggestion, so its result does not affect
            // the creation.
            ALLOCATOR_PROPERTIES props{3, -1, -1, -1};
            negotiation->SuggestAllocatorProperties(&props);
            negotiation->Release();
        }
    }
    return true;
}

void CAudioCaptureFilter::Release()
{
    DeleteConnectors();
    CCaptureFilter::Release();
}

void CAudioCaptureFilter::SetVolume(bool automatic, unsigned char percent)
{
    if (automatic == mAutomaticLevel && percent == mLevel)
        return;
    mAutomaticLevel = automatic;
    mLevel = percent;
    // The new level is kept even when no line is found; Create applies it later when it enables
    // the line.
    IPin* line = FindConnectorPin();
    if (line != nullptr) {
        ApplyLevel(line);
        line->Release();
    }
}

CVideoCaptureFilter::CVideoCaptureFilter(CDirectShowGraph* graph, const char* name)
    : CCaptureFilter(graph, name), mStreamPin(new (std::nothrow) CFilterPin(this, "Output", false)),
      mTapeTransport(nullptr)
{
    mDeviceCategory = CLSID_VideoInputDeviceCategory;
    if (mOutputPin != nullptr)
        mOutputPin->SetMediaType(MEDIATYPE_Video, GUID_NULL);
    // The second output is searched by the tag "Stream"; Create below fills it directly from the
    // device's pins.
    if (mStreamPin != nullptr)
        mStreamPin->SearchTag("Stream", true);
}

CVideoCaptureFilter::~CVideoCaptureFilter()
{
    CVideoCaptureFilter::Release();
    // The pin object outlives Release, which still uses it, and is deleted only here.
    delete mStreamPin;
}

bool CVideoCaptureFilter::Create()
{
    if (mFilter != nullptr)
        return true;
    if (!CreateDeviceFilter())
        return false;
    IEnumPins* pins = nullptr;
    if (mStreamPin != nullptr && SUCCEEDED(mFilter->EnumPins(&pins)) && pins != nullptr) {
        IPin* pin = nullptr;
        bool found = false;
        while (!found && pins->Next(1, &pin, nullptr) == S_OK) {
            PIN_DIRECTION direction = PINDIR_INPUT;
            // The first output that does not offer video is taken as the stream pin. None is
            // needed: a device without one still counts as created.
            if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_OUTPUT &&
                !PinOffersMediaType(pin, MEDIATYPE_Video, GUID_NULL)) {
                mStreamPin->SetPin(pin); // adopts the reference
                found = true;
            } else {
                pin->Release();
            }
            pin = nullptr;
        }
        pins->Release();
    }
    return true;
}

void CVideoCaptureFilter::Release()
{
    // The transport holds interfaces queried from the filter, so it goes before the filter is
    // released.
    delete mTapeTransport;
    mTapeTransport = nullptr;
    if (mStreamPin != nullptr)
        mStreamPin->Release();
    CCaptureFilter::Release();
}

// Made on first use and owned by this filter. The pointer is invalid after Release, so callers
// should ask again instead of keeping it.
CDvTapeTransport* CVideoCaptureFilter::GetTapeTransport()
{
    if (mTapeTransport == nullptr)
        mTapeTransport = new (std::nothrow) CDvTapeTransport(this);
    return mTapeTransport;
}

CTapeTransport::~CTapeTransport() = default;

CDvTapeTransport::CDvTapeTransport(CDirectShowFilter* owner) : mOwner(owner), mDevice(nullptr), mTransport(nullptr) {}

CDvTapeTransport::~CDvTapeTransport()
{
    ReleaseInterface(mDevice);
    ReleaseInterface(mTransport);
}

// Queries both interfaces on first need and keeps them. True requires both; one that was missing
// is asked for again at the next call, so commands sent before the filter exists are dropped
// without harm to later ones.
bool CDvTapeTransport::Obtain()
{
    IBaseFilter* filter = mOwner != nullptr ? mOwner->GetFilter() : nullptr;
    if (filter == nullptr)
        return false;
    if (mDevice == nullptr && FAILED(filter->QueryInterface(IID_IAMExtDevice, reinterpret_cast<void**>(&mDevice))))
        mDevice = nullptr;
    if (mTransport == nullptr &&
        FAILED(filter->QueryInterface(IID_IAMExtTransport, reinterpret_cast<void**>(&mTransport))))
        mTransport = nullptr;
    return mDevice != nullptr && mTransport != nullptr;
}

bool CDvTapeTransport::IsAvailable()
{
    return Obtain();
}

void CDvTapeTransport::SendMode(LONG mode)
{
    if (Obtain())
        mTransport->put_Mode(mode);
}

void CDvTapeTransport::Play()
{
    SendMode(ED_MODE_PLAY);
}

void CDvTapeTransport::Stop()
{
    SendMode(ED_MODE_STOP);
}

void CDvTapeTransport::Pause()
{
    SendMode(ED_MODE_FREEZE);
}

void CDvTapeTransport::StepForward()
{
    SendMode(4304);
}

void CDvTapeTransport::StepBackward()
{
    SendMode(4905);
}

void CDvTapeTransport::FastForward()
{
    // The command depends on the current mode. From 4297, which GetMode reports as 2, ED_MODE_FF
    // is sent; from any other mode, or when the mode cannot be read, 5029 is sent. Rewind follows
    // the same pattern with 5031.
    SendMode(GetMode() == 2 ? ED_MODE_FF : 5029);
}

void CDvTapeTransport::Rewind()
{
    SendMode(GetMode() == 2 ? ED_MODE_REW : 5031);
}

// Translates the device's mode into the small numbers used here. 5029 gives 9, which is 8 + 1, and
// 5031 gives 17, which is 16 + 1. Zero stands for an unlisted mode as well as for a failed query.
int CDvTapeTransport::GetMode()
{
    if (!Obtain())
        return 0;
    LONG mode = 0;
    if (FAILED(mTransport->get_Mode(&mode)))
        return 0;
    switch (mode) {
    case 4296:
        return 1;
    case 4297:
        return 2;
    case 4298:
        return 4;
    case 4300:
        return 8;
    case 4301:
        return 16;
    case 5029:
        return 9;
    case 5031:
        return 17;
    default:
        return 0;
    }
}
