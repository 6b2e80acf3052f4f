// Helpers of the device filter tests: the devices of a category, binding a
// capture device, pins and PCM types.
#pragma once

#include "plat/dshow.h"
#include "plat/streams.h"

#include <cstring>
#include <string>
#include <vector>


// Keeps the low byte of each unit, so only ASCII text survives. Null gives an empty string.
inline std::string Narrow(const WCHAR* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += char(*text);
    return out;
}

inline std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// The moniker is an owned reference, but copies of a Device don't add one. Pass the list to
// Release once and don't use copies after that.
struct Device {
    std::string displayName;
    std::string friendlyName;
    IMoniker* moniker = nullptr;
};

// The caller must hand the list to Release. A device whose name can't be read is still listed,
// with that name empty.
inline std::vector<Device> ListCategory(REFCLSID category, HRESULT* enumResult = nullptr)
{
    std::vector<Device> devices;
    ICreateDevEnum* devEnum = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                reinterpret_cast<void**>(&devEnum))))
        return devices;
    IEnumMoniker* monikers = nullptr;
    HRESULT hr = devEnum->CreateClassEnumerator(category, &monikers, 0);
    // Left untouched when the device enumerator itself can't be created.
    if (enumResult)
        *enumResult = hr;
    devEnum->Release();
    // An empty category gives S_FALSE, a success code without an enumerator, so a SUCCEEDED test
    // would go on to use a null pointer.
    if (hr != S_OK)
        return devices;
    IMoniker* moniker = nullptr;
    while (monikers->Next(1, &moniker, nullptr) == S_OK) {
        Device device;
        LPOLESTR display = nullptr;
        if (SUCCEEDED(moniker->GetDisplayName(nullptr, nullptr, &display))) {
            device.displayName = Narrow(display);
            CoTaskMemFree(display);
        }
        IPropertyBag* bag = nullptr;
        if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)))) {
            VARIANT v;
            VariantInit(&v);
            if (SUCCEEDED(bag->Read(u"FriendlyName", &v, nullptr)) && v.vt == VT_BSTR)
                device.friendlyName = Narrow(v.bstrVal);
            VariantClear(&v);
            bag->Release();
        }
        // The reference from Next moves into the list, so it is not released here.
        device.moniker = moniker;
        devices.push_back(device);
    }
    monikers->Release();
    return devices;
}

inline void Release(std::vector<Device>& devices)
{
    for (Device& d : devices)
        d.moniker->Release();
    devices.clear();
}

// Returns an owned filter, or null when no device of that name can be bound.
inline IBaseFilter* BindCapture(const std::string& friendlyName)
{
    std::vector<Device> devices = ListCategory(CLSID_AudioInputDeviceCategory);
    IBaseFilter* filter = nullptr;
    for (Device& d : devices)
        if (d.friendlyName == friendlyName && filter == nullptr)
            d.moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter));
    Release(devices);
    return filter;
}

inline IPin* FindPin(IBaseFilter* filter, const char16_t* name)
{
    IPin* pin = nullptr;
    filter->FindPin(name, &pin);
    return pin;
}

// The format block must hold at least a whole WAVEFORMATEX, as its length is not checked.
inline WAVEFORMATEX Wave(const AM_MEDIA_TYPE* mt)
{
    WAVEFORMATEX wfx = {};
    memcpy(&wfx, mt->pbFormat, sizeof(wfx));
    return wfx;
}

// For 44100 Hz, 2 channels and 16 bits the block is 2 * 16 / 8 = 4 bytes and the rate 176400 bytes
// a second.
inline CMediaType PcmType(unsigned rate, unsigned channels, unsigned bits)
{
    CMediaType mt(&MEDIATYPE_Audio);
    mt.SetSubtype(&MEDIASUBTYPE_PCM);
    mt.SetFormatType(&FORMAT_WaveFormatEx);
    WAVEFORMATEX wfx = {};
    wfx.wFormatTag = WAVE_FORMAT_PCM;
    wfx.nChannels = WORD(channels);
    wfx.nSamplesPerSec = rate;
    wfx.wBitsPerSample = WORD(bits);
    wfx.nBlockAlign = WORD(channels * bits / 8);
    wfx.nAvgBytesPerSec = rate * wfx.nBlockAlign;
    mt.SetFormat(reinterpret_cast<BYTE*>(&wfx), sizeof(wfx));
    return mt;
}

