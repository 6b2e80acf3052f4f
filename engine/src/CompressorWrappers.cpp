/*
 * Creates DirectShow audio and video compressor filters and adds them to the owner's graph. A
 * filter is found by walking a device category and comparing friendly names, or, for video,
 * created from a class id when the system object supplies one. The video wrapper then queries
 * optional interfaces for codec dialogs, quality and DV encoding; these stay null when
 * unsupported, and later methods test them to see what the codec can do. Codec settings travel as
 * an opaque state buffer that is restored on creation and reread around the configuration dialog.
 */
#include "zkengine/CompressorWrappers.h"

#include <cstring>
#include <new>

#include "zkbase/StringBuffer.h"
#include "zkengine/DirectShowGraph.h"
#include "zkengine/DirectShowSystem.h"
#include "zkengine/DxCompressor.h"

namespace {

// Returns an empty string if the property bag can't be opened or the value isn't a non-null BSTR.
CString FriendlyNameOf(IMoniker* moniker)
{
    CString name;
    IPropertyBag* bag = nullptr;
    if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag))) ||
        bag == nullptr)
        return name;
    VARIANT value;
    VariantInit(&value);
    if (SUCCEEDED(bag->Read(reinterpret_cast<LPCOLESTR>(u"FriendlyName"), &value, nullptr)) &&
        value.vt == VT_BSTR && value.bstrVal != nullptr)
        name = UStringBuffer::ToMultiByte(reinterpret_cast<const WCHAR*>(value.bstrVal));
    // Frees the BSTR, so the conversion has to come first. VariantInit makes this call valid even
    // when Read fails.
    VariantClear(&value);
    bag->Release();
    return name;
}

} // namespace

// Returns the first matching device as a filter whose reference passes to the caller, or null. A
// null or empty displayName means that the friendly name alone decides; otherwise both must match,
// which separates devices sharing a friendly name.
IBaseFilter* BindCompressorByName(REFCLSID category, const char* friendlyName, const char* displayName)
{
    if (friendlyName == nullptr)
        return nullptr;
    ICreateDevEnum* devices = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                reinterpret_cast<void**>(&devices))))
        return nullptr;
    IEnumMoniker* monikers = nullptr;
    HRESULT hr = devices->CreateClassEnumerator(category, &monikers, 0);
    IBaseFilter* filter = nullptr;
    // An empty category returns S_FALSE with no enumerator, which SUCCEEDED would let through,
    // hence the exact S_OK test.
    if (hr == S_OK && monikers != nullptr) {
        monikers->Reset();
        IMoniker* moniker = nullptr;
        while (filter == nullptr && monikers->Next(1, &moniker, nullptr) == S_OK) {
            bool match = FriendlyNameOf(moniker) == friendlyName;
            if (match && displayName != nullptr && *displayName != 0) {
                LPOLESTR wide = nullptr;
                match = SUCCEEDED(moniker->GetDisplayName(nullptr, nullptr, &wide)) && wide != nullptr &&
                        CString(UStringBuffer::ToMultiByte(reinterpret_cast<const WCHAR*>(wide))) == displayName;
                CoTaskMemFree(wide);
            }
            // A match that fails to bind leaves filter null, so the loop goes on to the next
            // device.
            if (match &&
                FAILED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter))))
                filter = nullptr;
            moniker->Release();
            moniker = nullptr;
        }
        monikers->Release();
    }
    devices->Release();
    return filter;
}

CAudioCompressorFilter::CAudioCompressorFilter(CDirectShowGraph* graph, const char* name)
    : CAudioTransformFilterWrapper(graph, name)
{
    SetCreation(GUID_NULL, false, false, GUID_NULL);
}

bool CAudioCompressorFilter::Create()
{
    // Repeated calls keep the existing filter and don't add it to the graph again.
    if (mFilter != nullptr)
        return true;
    mFilter = BindCompressorByName(CLSID_AudioCompressorCategory, mFriendlyName, mDisplayName);
    if (mFilter == nullptr) {
        Release();
        if (sPromptError)
            PromptCreateError();
        return false;
    }
    if (mGraph != nullptr && mGraph->GetGraph() != nullptr)
        mGraph->GetGraph()->AddFilter(mFilter, reinterpret_cast<LPCWSTR>(UStringBuffer::ToWide(mName)));
    return true;
}

namespace {

template <typename T> void ReleaseInterface(T*& p)
{
    if (p != nullptr) {
        p->Release();
        p = nullptr;
    }
}

} // namespace

CVideoCompressorFilter::CVideoCompressorFilter(CDirectShowGraph* graph, const char* name)
    : CTransformFilterWrapper(graph, name),
      mFrameRate(30.0),
      mQuality(50),
      mDialogs(nullptr),
      mCompression(nullptr),
      mDvEncoder(nullptr)
{
    SetCreation(GUID_NULL, false, false, GUID_NULL);
    mInputPin = new (std::nothrow) CFilterPin(this, "Video In", true);
    mOutputPin = new (std::nothrow) CFilterPin(this, "Video Out", false);
}

CVideoCompressorFilter::~CVideoCompressorFilter()
{
    CVideoCompressorFilter::Release();
}

// The threshold lies midway between 25 and 30 fps: 29.97 gives NTSC, 25 gives PAL.
int CVideoCompressorFilter::DvVideoFormatOf(double frameRate)
{
    return frameRate >= 27.5 ? DVENCODERVIDEOFORMAT_NTSC : DVENCODERVIDEOFORMAT_PAL;
}

bool CVideoCompressorFilter::Create()
{
    if (mFilter != nullptr)
        return true;
    // A null id after this lookup means no class is known, so the filter is bound by name instead.
    if (CDirectShowSystem::sSystem != nullptr)
        mClassId = CDirectShowSystem::sSystem->GetVideoCompressorId(mFriendlyName);
    if (IsEqualGUID(mClassId, GUID_NULL))
        mFilter = BindCompressorByName(CLSID_VideoCompressorCategory, mFriendlyName, mDisplayName);
    else if (!CreateFilter())
        mFilter = nullptr;
    if (mFilter == nullptr) {
        Release();
        if (sPromptError)
            PromptCreateError();
        return false;
    }
    if (FAILED(mFilter->QueryInterface(IID_IAMVfwCompressDialogs, reinterpret_cast<void**>(&mDialogs))))
        mDialogs = nullptr;
    // Restores settings saved by an earlier ReadState, so they survive recreating the filter.
    if (mDialogs != nullptr && mState.GetSize() > 0)
        mDialogs->SetState(mState.GetBuffer(), int(mState.GetSize()));
    IPin* output = mOutputPin != nullptr ? mOutputPin->GetPin() : nullptr;
    if (output != nullptr &&
        SUCCEEDED(output->QueryInterface(IID_IAMVideoCompression, reinterpret_cast<void**>(&mCompression))) &&
        mCompression != nullptr)
        mCompression->put_Quality(mQuality * 0.01);
    else
        mCompression = nullptr;
    if (mGraph != nullptr && mGraph->GetGraph() != nullptr)
        mGraph->GetGraph()->AddFilter(mFilter, reinterpret_cast<LPCWSTR>(UStringBuffer::ToWide(mName)));
    if (SUCCEEDED(mFilter->QueryInterface(IID_IDVEnc, reinterpret_cast<void**>(&mDvEncoder))) &&
        mDvEncoder != nullptr)
        mDvEncoder->put_IFormatResolution(DvVideoFormatOf(mFrameRate), DVENCODERFORMAT_DVSD,
                                          DVENCODERRESOLUTION_720x480, FALSE, nullptr);
    else
        mDvEncoder = nullptr;
    return true;
}

// Drops the extra interfaces before the base class releases the filter. Each pointer is nulled, so
// calling this again, as the destructor may, does no double release.
void CVideoCompressorFilter::Release()
{
    ReleaseInterface(mDvEncoder);
    ReleaseInterface(mDialogs);
    ReleaseInterface(mCompression);
    CTransformFilterWrapper::Release();
}

bool CVideoCompressorFilter::IsDv()
{
    // A live filter answers through its DV interface; before creation, the system's compressor
    // record is consulted, and no record means false.
    if (mFilter != nullptr)
        return mDvEncoder != nullptr;
    CVideoCompressor* record =
        CDirectShowSystem::sSystem != nullptr ? CDirectShowSystem::sSystem->FindVideoCompressor(mFriendlyName) : nullptr;
    return record != nullptr && record->IsDv();
}

bool CVideoCompressorFilter::HasAboutDialog()
{
    // The query shows no window. It answers S_FALSE, which is 1, when the dialog is absent, so
    // SUCCEEDED couldn't tell the two apart.
    return mDialogs != nullptr && !(mDialogs->ShowDialog(VfwCompressDialog_QueryAbout, nullptr) > 0);
}

bool CVideoCompressorFilter::HasConfigDialog()
{
    return mDialogs != nullptr && !(mDialogs->ShowDialog(VfwCompressDialog_QueryConfig, nullptr) > 0);
}

bool CVideoCompressorFilter::ShowAboutDialog(HWND owner)
{
    return mDialogs != nullptr && SUCCEEDED(mDialogs->ShowDialog(VfwCompressDialog_About, owner));
}

// Callers must ensure mDialogs is non-null. The first GetState call asks for the size, the second
// fills the buffer. If the size query fails, the old state is kept; later failures leave it empty.
void CVideoCompressorFilter::ReadState()
{
    int size = 0;
    if (FAILED(mDialogs->GetState(nullptr, &size)))
        return;
    mState.Clean();
    if (size <= 0 || !mState.Allocate(ULONG(size), false))
        return;
    if (SUCCEEDED(mDialogs->GetState(mState.GetBuffer(), &size)) && size >= 0)
        mState.SetSize(ULONG(size));
    else
        mState.Clean();
}

bool CVideoCompressorFilter::ShowConfigDialog(HWND owner)
{
    if (mDialogs == nullptr)
        return false;
    mDialogs->ShowDialog(VfwCompressDialog_QueryConfig, nullptr);
    // Loads the saved settings into the codec first, so the dialog opens with them, then rereads
    // what the codec actually holds.
    if (mState.GetSize() > 0) {
        mDialogs->SetState(mState.GetBuffer(), int(mState.GetSize()));
        ReadState();
    }
    bool shown = SUCCEEDED(mDialogs->ShowDialog(VfwCompressDialog_Config, owner));
    // Runs whatever the dialog returned, so mState follows the codec's current settings.
    ReadState();
    return shown;
}
