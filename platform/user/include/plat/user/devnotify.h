// Device-change notices: windows register for the arrival and removal of
// device interfaces of a class and receive WM_DEVICECHANGE for them.
//
// On Linux the sound subsystem is watched through a udev monitor on a
// thread of its own, running while any registration exists. A capture PCM
// device (a /dev/snd/pcmC<card>D<device>c node) coming or going is reported
// as an interface of KSCATEGORY_CAPTURE, named by its device node. The
// notice is sent (SendMessage) to each registered window, on the window's
// own thread: wParam the event type, lParam a DEV_BROADCAST_DEVICEINTERFACE_A
// valid only while the message is handled. Without udev no notices come
// from the system; registration still works.
//
// Other platform libraries add watches of their own (platdshow watches the
// ALSA capture list, which changes with the configuration too, not only
// with cards). While any registration exists, a watch thread calls each
// watch at an interval (2 s) and right after a udev sound event; a watch
// reports what changed since its last call. Each change goes to the
// windows registered for its class as above, and every top-level window
// gets WM_DEVICECHANGE with DBT_DEVNODES_CHANGED (lParam 0), posted, once
// per round that found a change.
#pragma once

#include "plat/user/export.h"
#include "plat/user/types.h"

#include <cstddef>


// The capture device class {65E8773D-8F56-11D0-A3B9-00A0C9223196}.
inline constexpr GUID KSCATEGORY_CAPTURE = {0x65E8773D, 0x8F56, 0x11D0, {0xA3, 0xB9, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};

// WM_DEVICECHANGE event types.
#define DBT_DEVNODES_CHANGED 0x0007
#define DBT_DEVICEARRIVAL 0x8000
#define DBT_DEVICEQUERYREMOVE 0x8001
#define DBT_DEVICEQUERYREMOVEFAILED 0x8002
#define DBT_DEVICEREMOVEPENDING 0x8003
#define DBT_DEVICEREMOVECOMPLETE 0x8004
#define DBT_DEVICETYPESPECIFIC 0x8005

// Record types (dbch_devicetype).
#define DBT_DEVTYP_OEM 0x00000000
#define DBT_DEVTYP_DEVNODE 0x00000001
#define DBT_DEVTYP_VOLUME 0x00000002
#define DBT_DEVTYP_PORT 0x00000003
#define DBT_DEVTYP_NET 0x00000004
#define DBT_DEVTYP_DEVICEINTERFACE 0x00000005
#define DBT_DEVTYP_HANDLE 0x00000006

// RegisterDeviceNotification flags.
#define DEVICE_NOTIFY_WINDOW_HANDLE 0x00000000
#define DEVICE_NOTIFY_SERVICE_HANDLE 0x00000001
#define DEVICE_NOTIFY_ALL_INTERFACE_CLASSES 0x00000004

struct DEV_BROADCAST_HDR {
    DWORD dbch_size;
    DWORD dbch_devicetype;
    DWORD dbch_reserved;
};
typedef DEV_BROADCAST_HDR* PDEV_BROADCAST_HDR;

// dbcc_size counts the name and its terminating zero.
struct DEV_BROADCAST_DEVICEINTERFACE_A {
    DWORD dbcc_size;
    DWORD dbcc_devicetype;
    DWORD dbcc_reserved;
    GUID dbcc_classguid;
    char dbcc_name[1];
};
typedef DEV_BROADCAST_DEVICEINTERFACE_A* PDEV_BROADCAST_DEVICEINTERFACE_A;
typedef DEV_BROADCAST_DEVICEINTERFACE_A DEV_BROADCAST_DEVICEINTERFACE;
typedef PDEV_BROADCAST_DEVICEINTERFACE_A PDEV_BROADCAST_DEVICEINTERFACE;

static_assert(sizeof(DEV_BROADCAST_HDR) == 12, "DEV_BROADCAST_HDR layout");
static_assert(sizeof(DEV_BROADCAST_DEVICEINTERFACE_A) == 32, "DEV_BROADCAST_DEVICEINTERFACE_A layout");
static_assert(offsetof(DEV_BROADCAST_DEVICEINTERFACE_A, dbcc_classguid) == 12, "class GUID offset");
static_assert(offsetof(DEV_BROADCAST_DEVICEINTERFACE_A, dbcc_name) == 28, "name offset");

typedef void* HDEVNOTIFY;
typedef HDEVNOTIFY* PHDEVNOTIFY;

// PlatGetDeviceMonitorState answers.
#define PLAT_DEVICE_MONITOR_OFF 0
#define PLAT_DEVICE_MONITOR_RUNNING 1
#define PLAT_DEVICE_MONITOR_UNAVAILABLE 2

extern "C" {

// `filter` is a DEV_BROADCAST_DEVICEINTERFACE_A of at least 28 bytes whose
// class GUID selects the notices (every class with
// DEVICE_NOTIFY_ALL_INTERFACE_CLASSES). Only window recipients are
// supported (ERROR_NOT_SUPPORTED otherwise, also for other record types);
// a recipient that is not a window fails with ERROR_INVALID_WINDOW_HANDLE,
// a malformed filter with ERROR_INVALID_PARAMETER.
PLATUSER_API HDEVNOTIFY RegisterDeviceNotificationA(HANDLE recipient, LPVOID filter, DWORD flags);
// FALSE with ERROR_INVALID_HANDLE for a handle not registered (or already
// given back). No notice is sent to the window once this has returned; one
// that the monitor thread was already sending may still arrive.
PLATUSER_API BOOL UnregisterDeviceNotification(HDEVNOTIFY handle);

// Test hook: delivers a notice as the monitor would, from the calling
// thread, to every window registered for the class. Answers the number of
// windows it reached.
PLATUSER_API int PlatInjectDeviceChange(DWORD eventType, const GUID* classGuid, LPCSTR name);
// Test hook: a udev event of the sound subsystem ("add", "remove"...; the
// device's sysname and node) taken as the monitor takes it. Answers the
// number of windows reached.
PLATUSER_API int PlatInjectUdevSoundEvent(LPCSTR action, LPCSTR sysname, LPCSTR devnode);
// FALSE: behave as if udev were missing (the monitor does not start).
// Takes effect at the next start of the monitor.
PLATUSER_API void PlatSetDeviceMonitorEnabled(BOOL enabled);
PLATUSER_API int PlatGetDeviceMonitorState();

// A watch's report of one change; sink is the value the watch was given.
typedef void (*PLAT_DEVICE_CHANGE_PROC)(void* sink, DWORD eventType, const GUID* classGuid, LPCSTR name);
// A watch: with baseline TRUE it takes note of what is there now and
// reports nothing (called when the first registration is made, on the
// registering thread); otherwise it reports each change since its last
// call through report. Calls never overlap. The notices are sent after
// the watch returns, not from inside it.
typedef void (*PLAT_DEVICE_WATCH_PROC)(void* context, BOOL baseline, PLAT_DEVICE_CHANGE_PROC report, void* sink);
// Adds a watch for the life of the process (a watch added while
// registrations exist takes its baseline at once). FALSE without memory.
PLATUSER_API BOOL PlatAddDeviceWatch(PLAT_DEVICE_WATCH_PROC watch, void* context);
// Test hook: the interval between rounds of the watches, in ms (at least
// 10); takes effect at the next round.
PLATUSER_API void PlatSetDeviceWatchInterval(DWORD milliseconds);
}

#define RegisterDeviceNotification RegisterDeviceNotificationA
