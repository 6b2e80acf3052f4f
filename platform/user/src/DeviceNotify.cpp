// Device-change registrations and the delivery of WM_DEVICECHANGE notices.
#include "plat/kernel/error.h"
#include "plat/user/devnotify.h"
#include "plat/user/error.h"
#include "plat/user/message.h"
#include "plat/user/window.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace platuser::devnotify {

// The system side (DeviceNotifyUdev.cpp): a monitor that calls Deliver
// from its own thread until it is stopped.
struct Monitor;
Monitor* StartMonitor();
void StopMonitor(Monitor* monitor);
int Deliver(DWORD eventType, const GUID* classGuid, const char* name);

namespace {

struct Registration {
    uint64_t serial;
    HWND window;
    GUID classGuid;
    bool allClasses;
};

struct State {
    std::mutex lock;
    std::vector<Registration*> registrations;
    uint64_t nextSerial = 1;
    Monitor* monitor = nullptr;
    bool enabled = true;
    int monitorState = PLAT_DEVICE_MONITOR_OFF;
};

State& TheState()
{
    static State* state = new State; // never freed: the monitor thread may outlive exit
    return *state;
}

bool SameGuid(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

bool StillRegistered(State& s, uint64_t serial)
{
    for (const Registration* r : s.registrations)
        if (r->serial == serial)
            return true;
    return false;
}

} // namespace

int Deliver(DWORD eventType, const GUID* classGuid, const char* name)
{
    if (!classGuid)
        return 0;
    if (!name)
        name = "";
    size_t length = std::strlen(name);
    size_t size = offsetof(DEV_BROADCAST_DEVICEINTERFACE_A, dbcc_name) + length + 1;
    if (size < sizeof(DEV_BROADCAST_DEVICEINTERFACE_A))
        size = sizeof(DEV_BROADCAST_DEVICEINTERFACE_A);
    if (size > 0xFFFF)
        return 0;
    // Aligned storage for the record and its name.
    std::vector<DWORD> storage((size + sizeof(DWORD) - 1) / sizeof(DWORD), 0);
    auto* record = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_A*>(storage.data());
    record->dbcc_size = static_cast<DWORD>(size);
    record->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    record->dbcc_reserved = 0;
    record->dbcc_classguid = *classGuid;
    std::memcpy(record->dbcc_name, name, length + 1);

    State& s = TheState();
    std::vector<Registration> targets;
    {
        std::lock_guard<std::mutex> lock(s.lock);
        for (const Registration* r : s.registrations)
            if (r->allClasses || SameGuid(r->classGuid, *classGuid))
                targets.push_back(*r);
    }
    int reached = 0;
    for (const Registration& target : targets) {
        // A handler may have given back this or another registration.
        {
            std::lock_guard<std::mutex> lock(s.lock);
            if (!StillRegistered(s, target.serial))
                continue;
        }
        if (!IsWindow(target.window))
            continue;
        SendMessageA(target.window, WM_DEVICECHANGE, static_cast<WPARAM>(eventType),
                     reinterpret_cast<LPARAM>(record));
        ++reached;
    }
    return reached;
}

} // namespace platuser::devnotify

using namespace platuser::devnotify;

extern "C" {

HDEVNOTIFY RegisterDeviceNotificationA(HANDLE recipient, LPVOID filter, DWORD flags)
{
    if (!filter || (flags & ~static_cast<DWORD>(DEVICE_NOTIFY_SERVICE_HANDLE | DEVICE_NOTIFY_ALL_INTERFACE_CLASSES))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const auto* header = static_cast<const DEV_BROADCAST_HDR*>(filter);
    if (header->dbch_size < sizeof(DEV_BROADCAST_HDR)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE || (flags & DEVICE_NOTIFY_SERVICE_HANDLE)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    if (header->dbch_size < offsetof(DEV_BROADCAST_DEVICEINTERFACE_A, dbcc_name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HWND window = static_cast<HWND>(recipient);
    if (!window || !IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const auto* wanted = static_cast<const DEV_BROADCAST_DEVICEINTERFACE_A*>(filter);
    auto* r = new (std::nothrow) Registration{0, window, wanted->dbcc_classguid,
                                              (flags & DEVICE_NOTIFY_ALL_INTERFACE_CLASSES) != 0};
    if (!r) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.lock);
    r->serial = s.nextSerial++;
    s.registrations.push_back(r);
    if (s.registrations.size() == 1) {
        s.monitor = s.enabled ? StartMonitor() : nullptr;
        s.monitorState = s.monitor ? PLAT_DEVICE_MONITOR_RUNNING : PLAT_DEVICE_MONITOR_UNAVAILABLE;
    }
    return r;
}

BOOL UnregisterDeviceNotification(HDEVNOTIFY handle)
{
    State& s = TheState();
    Monitor* stop = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.lock);
        auto& list = s.registrations;
        auto it = list.begin();
        while (it != list.end() && *it != handle)
            ++it;
        if (!handle || it == list.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        delete *it;
        list.erase(it);
        if (list.empty()) {
            stop = s.monitor;
            s.monitor = nullptr;
            s.monitorState = PLAT_DEVICE_MONITOR_OFF;
        }
    }
    if (stop)
        StopMonitor(stop);
    return TRUE;
}

int PlatInjectDeviceChange(DWORD eventType, const GUID* classGuid, LPCSTR name)
{
    return Deliver(eventType, classGuid, name);
}

void PlatSetDeviceMonitorEnabled(BOOL enabled)
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.lock);
    s.enabled = enabled != FALSE;
}

int PlatGetDeviceMonitorState()
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.monitorState;
}
}
