// Device-change registrations and the delivery of WM_DEVICECHANGE notices.
#include "plat/kernel/error.h"
#include "plat/user/devnotify.h"
#include "plat/user/error.h"
#include "plat/user/message.h"
#include "plat/user/window.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <pthread.h>
#include <string>
#include <vector>

namespace platuser::devnotify {

// The system side (DeviceNotifyUdev.cpp): a monitor that calls Deliver
// from its own thread until it is stopped.
struct Monitor;
// Called by RegisterDeviceNotificationA with State::lock held. A null result is accepted there:
// the registration stands and the monitor state reads as unavailable.
Monitor* StartMonitor();
void StopMonitor(Monitor* monitor);
int Deliver(DWORD eventType, const GUID* classGuid, const char* name);

namespace {

// The caller's HDEVNOTIFY is the address of one of these, owned by State::registrations until it
// is given back. The serial tells registrations apart even when a later one is allocated at an
// address already freed.
struct Registration {
    uint64_t serial;
    HWND window;
    GUID classGuid;
    bool allClasses;
};

struct Watch {
    PLAT_DEVICE_WATCH_PROC proc;
    void* context;
};

struct Change {
    DWORD eventType;
    GUID classGuid;
    std::string name;
};

// The watch thread's share: it is detached, so stopping never waits for a
// notice being sent (it may be sent to the thread that stops it); stopping
// only waits for a round of listing in progress (`checking`).
struct WatchCore {
    // Held for a whole round of listing. The lock order is `checking` before State::lock, since
    // RunWatches takes the second while it holds the first.
    std::mutex checking;
    std::mutex wakeLock;
    std::condition_variable wake;
    // Kept under wakeLock. A wake that comes while a round runs stays set, so the next wait ends
    // at once.
    bool woken = false;
    bool baselined = false; // under checking
    std::atomic<bool> stopping{false};
};

// `lock` guards the members except intervalMs, which is atomic so that the watch thread reads it
// without locking. The monitor and the watch thread are started with the first registration and
// let go with the last; the list of watches stays through both.
struct State {
    std::mutex lock;
    std::vector<Watch> watches;
    std::shared_ptr<WatchCore> watching;
    std::atomic<unsigned> intervalMs{2000};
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

// The caller holds s.lock.
bool StillRegistered(State& s, uint64_t serial)
{
    for (const Registration* r : s.registrations)
        if (r->serial == serial)
            return true;
    return false;
}

// The callback handed to each watch, with the round's vector as the sink. A null sink, as
// PlatAddDeviceWatch passes for a baseline, drops what is reported. The name is copied into the
// change, so the watch's buffer need not outlive the call.
void Collect(void* sink, DWORD eventType, const GUID* classGuid, LPCSTR name)
{
    if (sink && classGuid)
        static_cast<std::vector<Change>*>(sink)->push_back({eventType, *classGuid, name ? name : ""});
}

// Calls every watch (under core.checking): the first round takes the
// baseline; with onlyBaseline a later round does nothing. False once
// stopping.
bool RunWatches(State& s, WatchCore& core, bool onlyBaseline, std::vector<Change>& changes)
{
    std::lock_guard<std::mutex> checking(core.checking);
    if (core.stopping.load())
        return false;
    if (onlyBaseline && core.baselined)
        return true;
    std::vector<Watch> watches;
    {
        // The list is copied so that the watches run without State::lock and may call functions
        // that take that lock alone. `checking` stays held, so a watch must not give back the last
        // registration: StopWatching would lock the same mutex again on this thread.
        std::lock_guard<std::mutex> lock(s.lock);
        watches = s.watches;
    }
    for (const Watch& w : watches)
        w.proc(w.context, core.baselined ? FALSE : TRUE, &Collect, &changes);
    core.baselined = true;
    return true;
}

void WatchThread(std::shared_ptr<WatchCore> core)
{
    State& s = TheState();
    for (;;) {
        {
            std::unique_lock<std::mutex> held(core->wakeLock);
            // Ends on a wake, a stop or the interval. The interval is read once per wait, so a new
            // value counts from the next wait on.
            core->wake.wait_for(held, std::chrono::milliseconds(s.intervalMs.load()),
                                [&] { return core->woken || core->stopping.load(); });
            core->woken = false;
        }
        std::vector<Change> changes;
        if (!RunWatches(s, *core, false, changes))
            return;
        // `checking` is free again here, so a handler that gives back the last registration does
        // not block on the round that found the change.
        for (const Change& c : changes)
            Deliver(c.eventType, &c.classGuid, c.name.c_str());
        // One general notice follows the single ones of a round, however many changes it found.
        if (!changes.empty() && !core->stopping.load())
            PostMessageA(HWND_BROADCAST, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    }
}

void* WatchThreadEntry(void* arg)
{
    // The share comes on the heap because pthread_create passes a bare pointer. It is moved out
    // and its shell deleted, so the core lives until this thread and the State have both dropped
    // it.
    std::shared_ptr<WatchCore> core = std::move(*static_cast<std::shared_ptr<WatchCore>*>(arg));
    delete static_cast<std::shared_ptr<WatchCore>*>(arg);
    WatchThread(std::move(core));
    return nullptr;
}

// The thread of the watches, detached; null when it cannot start.
std::shared_ptr<WatchCore> StartWatching()
{
    std::shared_ptr<WatchCore> core(new (std::nothrow) WatchCore);
    auto* share = core ? new (std::nothrow) std::shared_ptr<WatchCore>(core) : nullptr;
    pthread_t thread;
    // Until pthread_create succeeds the share belongs to this function; afterwards
    // WatchThreadEntry deletes it.
    if (!share || pthread_create(&thread, nullptr, &WatchThreadEntry, share) != 0) {
        delete share;
        return nullptr;
    }
    pthread_detach(thread);
    return core;
}

void StopWatching(const std::shared_ptr<WatchCore>& core)
{
    if (!core)
        return;
    core->stopping.store(true);
    {
        // Taking wakeLock closes the gap between the waiting thread's test of its condition and
        // its sleep, where a notify alone would be lost.
        std::lock_guard<std::mutex> held(core->wakeLock);
        core->woken = true;
    }
    core->wake.notify_all();
    // A round of listing in progress ends before this returns.
    std::lock_guard<std::mutex> checking(core->checking);
}

} // namespace

// After a udev sound event the watches look at once.
void WakeWatches()
{
    State& s = TheState();
    std::shared_ptr<WatchCore> core;
    {
        std::lock_guard<std::mutex> lock(s.lock);
        core = s.watching;
    }
    if (!core)
        return;
    {
        std::lock_guard<std::mutex> held(core->wakeLock);
        core->woken = true;
    }
    core->wake.notify_all();
}

// Builds one record and sends it in turn to the registrations that match the class or take all
// classes. It runs on the caller's thread and waits for each handler. The result counts the
// messages sent, whatever the windows answered; a null class or an oversized name gives 0.
int Deliver(DWORD eventType, const GUID* classGuid, const char* name)
{
    if (!classGuid)
        return 0;
    if (!name)
        name = "";
    size_t length = std::strlen(name);
    // The name is counted with its terminator, and a short one is raised to the size of the whole
    // structure. The storage is then rounded up to DWORDs: a size of 37 takes (37 + 3) / 4 = 10 of
    // them.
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
        // Matches are copied under the lock and sent to without it, since a handler may register
        // or unregister and both take the lock.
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
            // Looked up by serial, as the copied registration's original may be deleted by now.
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
    // The size is checked in two steps: here for the common header, below up to dbcc_name so that
    // the class can be read. A filter that ends before its name is accepted, as the name is not
    // used.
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
    std::shared_ptr<WatchCore> started;
    {
        std::lock_guard<std::mutex> lock(s.lock);
        r->serial = s.nextSerial++;
        s.registrations.push_back(r);
        // Only the step from none to one starts the threads. If either fails to start, the
        // registration still succeeds and PlatInjectDeviceChange can still reach it.
        if (s.registrations.size() == 1) {
            s.monitor = s.enabled ? StartMonitor() : nullptr;
            s.monitorState = s.monitor ? PLAT_DEVICE_MONITOR_RUNNING : PLAT_DEVICE_MONITOR_UNAVAILABLE;
            s.watching = started = StartWatching();
        }
    }
    // What is there when the first window registers is no news.
    if (started) {
        std::vector<Change> none;
        // State::lock is released by now, as RunWatches takes it. If the new thread's first round
        // came earlier, `baselined` is set and this does nothing; either way the baseline is there
        // before the caller gets its handle.
        RunWatches(s, *started, true, none);
    }
    return r;
}

BOOL UnregisterDeviceNotification(HDEVNOTIFY handle)
{
    State& s = TheState();
    Monitor* stop = nullptr;
    std::shared_ptr<WatchCore> stopWatching;
    {
        std::lock_guard<std::mutex> lock(s.lock);
        auto& list = s.registrations;
        auto it = list.begin();
        // Handles are compared as addresses and not followed, so one that was already given back
        // ends in ERROR_INVALID_HANDLE.
        while (it != list.end() && *it != handle)
            ++it;
        if (!handle || it == list.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        delete *it;
        list.erase(it);
        // The last registration takes the monitor and the watch core out of the State under the
        // lock, but they are stopped after it is released. StopWatching waits for a round, and
        // that round may itself be waiting for State::lock.
        if (list.empty()) {
            stop = s.monitor;
            s.monitor = nullptr;
            s.monitorState = PLAT_DEVICE_MONITOR_OFF;
            stopWatching.swap(s.watching);
        }
    }
    if (stop)
        StopMonitor(stop);
    StopWatching(stopWatching);
    return TRUE;
}

// Takes the same path as a real change, on the caller's thread.
int PlatInjectDeviceChange(DWORD eventType, const GUID* classGuid, LPCSTR name)
{
    return Deliver(eventType, classGuid, name);
}

// Sets the flag alone: a running monitor goes on, and the new value is read when a first
// registration next starts one.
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

BOOL PlatAddDeviceWatch(PLAT_DEVICE_WATCH_PROC watch, void* context)
{
    if (!watch)
        return FALSE;
    State& s = TheState();
    std::shared_ptr<WatchCore> core;
    {
        std::lock_guard<std::mutex> lock(s.lock);
        core = s.watching;
    }
    // Between rounds: a running thread's next round knows the new watch.
    std::unique_lock<std::mutex> checking;
    if (core)
        checking = std::unique_lock<std::mutex>(core->checking);
    {
        std::lock_guard<std::mutex> lock(s.lock);
        size_t before = s.watches.size();
        s.watches.push_back({watch, context});
        if (s.watches.size() == before)
            return FALSE;
    }
    // The thread's baseline is past, so its next call would pass FALSE to this watch. The watch
    // gets its own baseline call here, with a null sink so that devices already present are not
    // reported.
    if (core && core->baselined)
        watch(context, TRUE, &Collect, nullptr);
    return TRUE;
}

void PlatSetDeviceWatchInterval(DWORD milliseconds)
{
    // Values under 10 are raised to 10, so 0 cannot turn the thread into a busy loop.
    TheState().intervalMs.store(milliseconds < 10 ? 10u : static_cast<unsigned>(milliseconds));
}
}
