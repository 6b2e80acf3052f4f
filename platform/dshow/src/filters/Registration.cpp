// Registers the system's own filters with COM and their device categories
// with the device enumerator, when the library loads.
#include "AudioCapture.h"
#include "AudioRenderer.h"
#include "AviMux.h"
#include "ColourConverter.h"
#include "FileWriter.h"
#include "InfTee.h"
#include "SmartTee.h"
#include "VideoCapture.h"
#include "VideoRenderer.h"

#include "plat/dshow/devices.h"

namespace {

// The factory function is a template argument, so each instantiation is a plain function that can
// be registered by address and needs no state of its own.
template <CUnknown* (*Create)(LPUNKNOWN, HRESULT*)>
HRESULT CreateFilter(IUnknown* pUnkOuter, REFIID riid, void** ppv)
{
    CheckPointer(ppv, E_POINTER);
    *ppv = nullptr;
    // COM aggregation rule: an outer object may ask only for IUnknown at creation, because it must
    // receive the non-delegating one to control the inner object's lifetime.
    if (pUnkOuter != nullptr && riid != IID_IUnknown)
        return E_NOINTERFACE;
    HRESULT hr = S_OK;
    CUnknown* pObj = Create(pUnkOuter, &hr);
    if (pObj == nullptr)
        return FAILED(hr) ? hr : E_OUTOFMEMORY;
    // A constructor can report failure through hr although the object exists. Nobody holds a
    // reference yet, so it is deleted directly.
    if (FAILED(hr)) {
        delete pObj;
        return hr;
    }
    // The object starts with no references. This temporary one keeps it alive during the query;
    // after the release, a successful query leaves the caller's reference alone, and a failed one
    // destroys the object.
    pObj->NonDelegatingAddRef();
    hr = pObj->NonDelegatingQueryInterface(riid, ppv);
    pObj->NonDelegatingRelease();
    return hr;
}

__attribute__((constructor)) void RegisterSystemFilters()
{
    PlatRegisterBuiltinClass(CLSID_AudioRecord, CreateFilter<CAudioCaptureFilter::CreateInstance>);
    PlatRegisterBuiltinClass(CLSID_FileWriter, CreateFilter<CFileWriterFilter::CreateInstance>);
    PlatRegisterBuiltinClass(CLSID_InfTee, CreateFilter<CInfTeeFilter::CreateInstance>);
    PlatRegisterBuiltinClass(CLSID_SmartTee, CreateFilter<CSmartTeeFilter::CreateInstance>);
    PlatRegisterBuiltinClass(CLSID_AviDest, CreateFilter<CAviMuxFilter::CreateInstance>);
    PlatRegisterBuiltinClass(CLSID_DSoundRender, CreateFilter<CAudioRendererFilter::CreateInstance>);
    PlatRegisterBuiltinClass(CLSID_Colour, CreateFilter<CColourConverterFilter::CreateInstance>);
    PlatRegisterBuiltinClass(CLSID_VideoRenderer, CreateFilter<CVideoRendererFilter::CreateInstance>);
    // Both renderer class ids create the same filter class.
    PlatRegisterBuiltinClass(CLSID_VideoRendererDefault, CreateFilter<CVideoRendererFilter::CreateInstance>);
    PlatRegisterBuiltinClass(CLSID_PlatVideoCapture, CreateFilter<CVideoCaptureFilter::CreateInstance>);
    PlatRegisterAudioCaptureDevices();
    PlatRegisterAudioRendererDevices();
    PlatRegisterVideoCaptureDevices();
}

} // namespace
