// Functions of the DirectShow runtime: error texts, the providers behind
// the device enumerator's categories, the table of source filters that
// IGraphBuilder::AddSourceFilter picks from, and the system clock.
#pragma once

#include "plat/com/combase.h"
#include "plat/dshow/export.h"
#include "plat/dshow/interfaces.h"

// Devices of one category, filled by its providers at each enumeration.
struct PLAT_DEVICE_LIST;

// Adds the devices present now to the list (PlatAddDevice).
typedef void (*PLAT_ENUM_DEVICES)(REFCLSID category, void* context, PLAT_DEVICE_LIST* list);

extern "C" {

// Writes the text of hr (at most maxLen characters with the NUL); answers
// the characters written without the NUL, 0 for an unknown code.
PLATDSHOW_API DWORD AMGetErrorTextA(HRESULT hr, LPSTR pbuffer, DWORD MaxLen);
PLATDSHOW_API DWORD AMGetErrorTextW(HRESULT hr, LPWSTR pbuffer, DWORD MaxLen);

// A provider of devices for a category of the system device enumerator.
// The cookie identifies it for PlatUnregisterDeviceProvider.
PLATDSHOW_API HRESULT PlatRegisterDeviceProvider(REFCLSID category, PLAT_ENUM_DEVICES enumerate, void* context,
                                                 DWORD* pdwCookie);
PLATDSHOW_API HRESULT PlatUnregisterDeviceProvider(DWORD dwCookie);

// One device: its moniker's display name is "@device:cm:{category}\" +
// friendly name; binding creates clsid. The property bag answers
// "FriendlyName" and "CLSID" (the braced text) and, when extra is given,
// whatever extra holds (it is read at bind and storage time, AddRef'd).
PLATDSHOW_API HRESULT PlatAddDevice(PLAT_DEVICE_LIST* list, LPCWSTR friendlyName, REFCLSID clsid,
                                    IPropertyBag* extra);

// A source filter AddSourceFilter may choose: by the file's extension
// (".wav", case-insensitive; null for none), or by the bytes at offset in
// the file compared under mask (null mask: all bits). Extensions are
// tried first, then the byte patterns, in registration order.
PLATDSHOW_API HRESULT PlatRegisterSourceFilter(REFCLSID clsid, LPCWSTR extension, LONG offset, const BYTE* bytes,
                                               const BYTE* mask, ULONG cb);
PLATDSHOW_API HRESULT PlatUnregisterSourceFilter(REFCLSID clsid);

// The system reference clock on the monotonic clock (CLSID_SystemClock).
PLATDSHOW_API HRESULT PlatCreateSystemClock(IReferenceClock** ppClock);

// Registers the built-in classes of the runtime with COM: the filter graph,
// the system device enumerator, the filter mapper and the system clock.
// Called once by the library's start-up; harmless when repeated.
PLATDSHOW_API void PlatDShowRegisterClasses();
}

#define AMGetErrorText AMGetErrorTextA
#define MAX_ERROR_TEXT_LEN 160
