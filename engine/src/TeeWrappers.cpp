/*
 * Wraps DirectShow filters that split one stream in two, along with a few system transform filters
 * found by class id. The tee base owns an input, a preview and a capture pin and, once the filter
 * exists, takes IAMStreamControl from the capture pin. Create does nothing more when mFilter is
 * set, and a failed Create ends in Release. The transform wrappers differ just in class id, pin
 * tags and output type.
 */
#include "zkengine/TeeWrappers.h"

#include <new>

#include "zkengine/FilterUtils.h"

namespace {

CFilterPin* TaggedPin(CDirectShowFilter* filter, const char* tag, bool input, bool search)
{
    // A failed allocation gives null instead of throwing, so code that uses these pins has to test
    // them first.
    CFilterPin* pin = new (std::nothrow) CFilterPin(filter, tag, input);
    if (pin != nullptr && search)
        pin->SearchTag(tag, true);
    return pin;
}

} // namespace

CTeeWrapper::CTeeWrapper(CDirectShowGraph* graph, const char* name, const GUID& clsid, const char* previewTag,
                         const char* captureTag)
    : CDirectShowFilter(graph, name),
      mInputPin(TaggedPin(this, "Input", true, false)),
      mPreviewPin(TaggedPin(this, previewTag, false, true)),
      mCapturePin(TaggedPin(this, captureTag, false, true)),
      mStreamControl(nullptr)
{
    SetCreation(clsid, false, true, GUID_NULL);
}

CTeeWrapper::~CTeeWrapper()
{
    // Release still uses the pins, so it has to run before they are deleted.
    CTeeWrapper::Release();
    delete mInputPin;
    delete mPreviewPin;
    delete mCapturePin;
}

void CTeeWrapper::Release()
{
    // The control came from the capture pin, so it goes first, then the pins, then the filter
    // itself.
    if (mStreamControl != nullptr) {
        mStreamControl->Release();
        mStreamControl = nullptr;
    }
    for (CFilterPin* pin : {mCapturePin, mPreviewPin, mInputPin}) {
        if (pin != nullptr)
            pin->Release();
    }
    CDirectShowFilter::Release();
}

bool CTeeWrapper::QueryStreamControl()
{
    // Needs the real IPin behind the capture pin, so this is called after
    // CDirectShowFilter::Create has succeeded.
    IPin* pin = mCapturePin != nullptr ? mCapturePin->GetPin() : nullptr;
    if (pin == nullptr)
        return false;
    if (FAILED(pin->QueryInterface(IID_IAMStreamControl, reinterpret_cast<void**>(&mStreamControl))))
        mStreamControl = nullptr;
    return mStreamControl != nullptr;
}

CSmartTeeWrapper::CSmartTeeWrapper(CDirectShowGraph* graph, const char* name)
    : CTeeWrapper(graph, name, CLSID_SmartTee, "Preview", "Capture")
{
}

bool CSmartTeeWrapper::Create()
{
    if (mFilter != nullptr)
        return true;
    // Stream control is required for this tee: without it the filter just created is given up
    // again.
    if (CDirectShowFilter::Create() && QueryStreamControl())
        return true;
    Release();
    return false;
}

CInfTeeWrapper::CInfTeeWrapper(CDirectShowGraph* graph, const char* name)
    : CTeeWrapper(graph, name, CLSID_InfTee, "Output1", "Output2")
{
}

bool CInfTeeWrapper::Create()
{
    if (mFilter != nullptr)
        return true;
    if (!CDirectShowFilter::Create()) {
        Release();
        return false;
    }
    // Stream control is optional here; without it mStreamControl stays null and Create still
    // succeeds.
    QueryStreamControl();
    return true;
}

CSystemTransformWrapper::CSystemTransformWrapper(CDirectShowGraph* graph, const char* name, const GUID& clsid,
                                                 const char* inTag, const char* outTag, const GUID& outType)
    : CTransformFilterWrapper(graph, name)
{
    SetCreation(clsid, false, true, GUID_NULL);
    mInputPin = new (std::nothrow) CFilterPin(this, inTag, true);
    mOutputPin = new (std::nothrow) CFilterPin(this, outTag, false);
    if (mOutputPin != nullptr)
        mOutputPin->SetMediaType(outType, GUID_NULL);
}

CRgbConverterWrapper::CRgbConverterWrapper(CDirectShowGraph* graph, const char* name)
    : CSystemTransformWrapper(graph, name, GuidFromText("{1643E180-90F5-11CE-97D5-00AA0055595A}"), "Video In",
                              "Video Out", MEDIATYPE_Video)
{
}

CAcmHandlerWrapper::CAcmHandlerWrapper(CDirectShowGraph* graph, const char* name)
    : CSystemTransformWrapper(graph, name, GuidFromText("{B9D1F321-C401-11D0-A520-000000000000}"), "In", "Out",
                              GUID_NULL)
{
}

CIcmHandlerWrapper::CIcmHandlerWrapper(CDirectShowGraph* graph, const char* name)
    : CSystemTransformWrapper(graph, name, GuidFromText("{B9D1F322-C401-11D0-A520-000000000000}"), "In", "Out",
                              GUID_NULL)
{
}
