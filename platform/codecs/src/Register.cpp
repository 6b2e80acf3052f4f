// The codecs' classes and the audio compressor category.
#include "AudioCompressor.h"
#include "OggMux.h"
#include "WmAsfWriter.h"

#include "plat/codecs/guids.h"

namespace {

using platcodecs::CAudioCompressor;

// Makes one object per call; the class's creator is a template argument, so every class gets a
// plain function to register. Create may fail by returning null or by setting hr beside an object,
// and both end in an error with no object left.
template <CUnknown* (*Create)(LPUNKNOWN, HRESULT*)>
HRESULT CreateClass(IUnknown* pUnkOuter, REFIID riid, void** ppv)
{
    CheckPointer(ppv, E_POINTER);
    *ppv = nullptr;
    // COM lets an outer object ask only for IUnknown at creation, since it needs the inner
    // object's own one.
    if (pUnkOuter != nullptr && riid != IID_IUnknown)
        return E_NOINTERFACE;
    HRESULT hr = S_OK;
    CUnknown* pObj = Create(pUnkOuter, &hr);
    if (pObj == nullptr)
        return FAILED(hr) ? hr : E_OUTOFMEMORY;
    if (FAILED(hr)) {
        delete pObj;
        return hr;
    }
    // This temporary reference keeps the object alive during the query; releasing it destroys the
    // object if the query failed.
    pObj->NonDelegatingAddRef();
    hr = pObj->NonDelegatingQueryInterface(riid, ppv);
    pObj->NonDelegatingRelease();
    return hr;
}

struct Compressor {
    const char16_t* name;
    const CLSID* clsid;
};

// EnumCompressors lists these in this order. Each clsid here is also registered as a class below,
// so a listed device can be created.
const Compressor kCompressors[] = {
    {u"PCM", &CLSID_PlatPcmCompressor},
    {u"MPEG Layer-3", &CLSID_PlatMp3Compressor},
    {u"Vorbis Encoder", &CLSID_PlatVorbisCompressor},
    {u"Windows Media Audio V2", &CLSID_PlatWmaCompressor},
};

void EnumCompressors(REFCLSID, void*, PLAT_DEVICE_LIST* list)
{
    for (const Compressor& c : kCompressors)
        PlatAddDevice(list, c.name, *c.clsid, nullptr);
}

__attribute__((constructor)) void RegisterAtLoad() { PlatCodecsRegisterClasses(); }

} // namespace

void PlatCodecsRegisterClasses()
{
    static bool done = false;
    if (done)
        return;
    // Set before the registrations, so a call after the load-time one registers nothing twice.
    done = true;
    PlatRegisterBuiltinClass(CLSID_PlatPcmCompressor, CreateClass<CAudioCompressor::CreatePcm>);
    PlatRegisterBuiltinClass(CLSID_PlatMp3Compressor, CreateClass<CAudioCompressor::CreateMp3>);
    PlatRegisterBuiltinClass(CLSID_PlatVorbisCompressor, CreateClass<CAudioCompressor::CreateVorbis>);
    PlatRegisterBuiltinClass(CLSID_PlatWmaCompressor, CreateClass<CAudioCompressor::CreateWma>);
    PlatRegisterBuiltinClass(CLSID_OggMux, CreateClass<platcodecs::COggMux::CreateInstance>);
    PlatRegisterBuiltinClass(CLSID_WMAsfWriter, CreateClass<platcodecs::CWmAsfWriter::CreateInstance>);
    DWORD cookie = 0;
    PlatRegisterDeviceProvider(CLSID_AudioCompressorCategory, EnumCompressors, nullptr, &cookie);
}
