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
// friendly name; binding creates clsid and hands it the property bag
// (IPersistPropertyBag::Load). The bag answers "FriendlyName" and "CLSID"
// (the braced text); when extra is given, those two are written into it
// and it is the bag, so it can carry what the device's filter needs.
PLATDSHOW_API HRESULT PlatAddDevice(PLAT_DEVICE_LIST* list, LPCWSTR friendlyName, REFCLSID clsid,
                                    IPropertyBag* extra);

// A source filter AddSourceFilter may choose: by the file's extension
// (".wav", case-insensitive; null for none), or by the bytes at offset in
// the file compared under mask (null mask: all bits). Extensions are
// tried first, then the byte patterns, in registration order.
PLATDSHOW_API HRESULT PlatRegisterSourceFilter(REFCLSID clsid, LPCWSTR extension, LONG offset, const BYTE* bytes,
                                               const BYTE* mask, ULONG cb);
PLATDSHOW_API HRESULT PlatUnregisterSourceFilter(REFCLSID clsid);

// The longest a filter may take over one state change before the graph
// gives up on it with VFW_E_TIMEOUT (10000 ms unless set).
PLATDSHOW_API void PlatDShowSetStateChangeTimeout(DWORD dwMilliseconds);

// The system reference clock on the monotonic clock (CLSID_SystemClock).
PLATDSHOW_API HRESULT PlatCreateSystemClock(IReferenceClock** ppClock);

// Registers the built-in classes of the runtime with COM: the filter graph,
// the system device enumerator, the filter mapper and the system clock.
// Called once by the library's start-up; harmless when repeated.
PLATDSHOW_API void PlatDShowRegisterClasses();
}

#define AMGetErrorText AMGetErrorTextA
#define MAX_ERROR_TEXT_LEN 160
