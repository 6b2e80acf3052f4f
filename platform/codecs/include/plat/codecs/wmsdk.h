// The Windows Media Format profile interfaces of the built-in "wmvcore.dll"
// (WMCreateProfileManager): profiles, their streams and media types, the
// system profiles of versions 4, 7, 8 and 9, and profiles as XML text.
//
// Profiles here hold audio streams (Windows Media Audio) and video streams
// described by a VIDEOINFOHEADER. Profile text is parsed with libxml2 with
// entities, DTDs and network access off; a text longer than 1 MiB, or one
// that is not a profile, answers NS_E_INVALID_PROFILE.
#pragma once

#include "plat/codecs/export.h"
#include "plat/dshow.h"

enum WMT_VERSION {
    WMT_VER_4_0 = 0x00040000,
    WMT_VER_7_0 = 0x00070000,
    WMT_VER_8_0 = 0x00080000,
    WMT_VER_9_0 = 0x00090000,
};

// The layout of AM_MEDIA_TYPE; GetMediaType writes the format block right
// after the structure, in the same buffer.
typedef AM_MEDIA_TYPE WM_MEDIA_TYPE;

#define WMMEDIATYPE_Audio MEDIATYPE_Audio
#define WMMEDIATYPE_Video MEDIATYPE_Video
#define WMFORMAT_WaveFormatEx FORMAT_WaveFormatEx
#define WMFORMAT_VideoInfo FORMAT_VideoInfo
// Windows Media Audio 2 / 7 / 8 / 9 (format tag 0x0161).
DEFINE_GUID(WMMEDIASUBTYPE_WMAudioV8, 0x00000161, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71);
#define WAVE_FORMAT_WMAUDIO2 0x0161

DEFINE_GUID(IID_IWMMediaProps, 0x96406bce, 0x2b2b, 0x11d3, 0xb3, 0x6b, 0x00, 0xc0, 0x4f, 0x61, 0x08, 0xff);
DEFINE_GUID(IID_IWMStreamConfig, 0x96406bdc, 0x2b2b, 0x11d3, 0xb3, 0x6b, 0x00, 0xc0, 0x4f, 0x61, 0x08, 0xff);
DEFINE_GUID(IID_IWMProfile, 0x96406bdb, 0x2b2b, 0x11d3, 0xb3, 0x6b, 0x00, 0xc0, 0x4f, 0x61, 0x08, 0xff);
DEFINE_GUID(IID_IWMProfileManager, 0xd16679f2, 0x6ca0, 0x472d, 0x8d, 0x31, 0x2f, 0x5d, 0x55, 0xae, 0xe1, 0x55);
DEFINE_GUID(IID_IWMProfileManager2, 0x7a924e51, 0x73c1, 0x494d, 0x80, 0x19, 0x23, 0xd3, 0x7e, 0xd9, 0xb8, 0x9a);

#define NS_E_INVALID_STREAM ((HRESULT)0xC00D002FL)
#define NS_E_INVALID_PROFILE ((HRESULT)0xC00D0BC6L)

struct IWMMediaProps : public IUnknown {
    STDMETHOD(GetType)(GUID* pguidType) = 0;
    STDMETHOD(GetMediaType)(WM_MEDIA_TYPE* pType, DWORD* pcbType) = 0;
    STDMETHOD(SetMediaType)(WM_MEDIA_TYPE* pType) = 0;

protected:
    ~IWMMediaProps() = default;
};

struct IWMStreamConfig : public IUnknown {
    STDMETHOD(GetStreamType)(GUID* pguidStreamType) = 0;
    STDMETHOD(GetStreamNumber)(WORD* pwStreamNum) = 0;
    STDMETHOD(SetStreamNumber)(WORD wStreamNum) = 0;
    STDMETHOD(GetStreamName)(WCHAR* pwszStreamName, WORD* pcchStreamName) = 0;
    STDMETHOD(SetStreamName)(WCHAR* pwszStreamName) = 0;
    STDMETHOD(GetConnectionName)(WCHAR* pwszInputName, WORD* pcchInputName) = 0;
    STDMETHOD(SetConnectionName)(WCHAR* pwszInputName) = 0;
    STDMETHOD(GetBitrate)(DWORD* pdwBitrate) = 0;
    STDMETHOD(SetBitrate)(DWORD pdwBitrate) = 0;
    STDMETHOD(GetBufferWindow)(DWORD* pmsBufferWindow) = 0;
    STDMETHOD(SetBufferWindow)(DWORD msBufferWindow) = 0;

protected:
    ~IWMStreamConfig() = default;
};

struct IWMProfile : public IUnknown {
    STDMETHOD(GetVersion)(WMT_VERSION* pdwVersion) = 0;
    STDMETHOD(GetName)(WCHAR* pwszName, DWORD* pcchName) = 0;
    STDMETHOD(SetName)(const WCHAR* pwszName) = 0;
    STDMETHOD(GetDescription)(WCHAR* pwszDescription, DWORD* pcchDescription) = 0;
    STDMETHOD(SetDescription)(const WCHAR* pwszDescription) = 0;
    STDMETHOD(GetStreamCount)(DWORD* pcStreams) = 0;
    STDMETHOD(GetStream)(DWORD dwStreamIndex, IWMStreamConfig** ppConfig) = 0;
    STDMETHOD(GetStreamByNumber)(WORD wStreamNum, IWMStreamConfig** ppConfig) = 0;
    STDMETHOD(RemoveStream)(IWMStreamConfig* pConfig) = 0;
    STDMETHOD(RemoveStreamByNumber)(WORD wStreamNum) = 0;
    STDMETHOD(AddStream)(IWMStreamConfig* pConfig) = 0;
    STDMETHOD(ReconfigStream)(IWMStreamConfig* pConfig) = 0;
    STDMETHOD(CreateNewStream)(REFGUID guidStreamType, IWMStreamConfig** ppConfig) = 0;

protected:
    ~IWMProfile() = default;
};

struct IWMProfileManager : public IUnknown {
    STDMETHOD(CreateEmptyProfile)(WMT_VERSION dwVersion, IWMProfile** ppProfile) = 0;
    STDMETHOD(LoadProfileByID)(REFGUID guidProfile, IWMProfile** ppProfile) = 0;
    STDMETHOD(LoadProfileByData)(const WCHAR* pwszProfile, IWMProfile** ppProfile) = 0;
    STDMETHOD(SaveProfile)(IWMProfile* pIWMProfile, WCHAR* pwszProfile, DWORD* pdwLength) = 0;
    STDMETHOD(GetSystemProfileCount)(DWORD* pcProfiles) = 0;
    STDMETHOD(LoadSystemProfile)(DWORD dwProfileIndex, IWMProfile** ppProfile) = 0;

protected:
    ~IWMProfileManager() = default;
};

struct IWMProfileManager2 : public IWMProfileManager {
    STDMETHOD(GetSystemProfileVersion)(WMT_VERSION* pdwVersion) = 0;
    STDMETHOD(SetSystemProfileVersion)(WMT_VERSION dwVersion) = 0;

protected:
    ~IWMProfileManager2() = default;
};

extern "C" {
// Also reachable as GetProcAddress(LoadLibrary("wmvcore.dll"), "WMCreateProfileManager").
// The system profile version starts at 8, as the runtime's does.
PLATCODECS_API HRESULT WMCreateProfileManager(IWMProfileManager** ppProfileManager);
}
