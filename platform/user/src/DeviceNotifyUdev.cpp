// The Linux side of device notices: a udev monitor of the sound subsystem on
// a thread of its own. The thread is detached and owns its share of the
// monitor, so stopping never waits for it: it may be sending a notice to the
// very thread that stops it.
#include "plat/user/devnotify.h"

#include <libudev.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace platuser::devnotify {

int Deliver(DWORD eventType, const GUID* classGuid, const char* name);
int ReportEvent(const char* action, const char* sysname, const char* name);
void WakeWatches();

struct MonitorCore {
    ~MonitorCore()
    {
        if (monitor)
            udev_monitor_unref(monitor);
        if (udevContext)
            udev_unref(udevContext);
        if (wake >= 0)
            close(wake);
    }
    udev* udevContext = nullptr;
    udev_monitor* monitor = nullptr;
    int wake = -1;
    std::atomic<bool> stopping{false};
};

struct Monitor {
    std::shared_ptr<MonitorCore> core;
};

namespace {

// "pcmC0D0c": a capture PCM device.
bool IsCapturePcm(const char* sysname)
{
    if (!sysname || std::strncmp(sysname, "pcmC", 4) != 0)
        return false;
    const char* p = sysname + 4;
    if (*p < '0' || *p > '9')
        return false;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (*p++ != 'D' || *p < '0' || *p > '9')
        return false;
    while (*p >= '0' && *p <= '9')
        ++p;
    return p[0] == 'c' && p[1] == 0;
}

void Report(udev_device* device)
{
    const char* name = udev_device_get_devnode(device);
    if (!name)
        name = udev_device_get_syspath(device);
    ReportEvent(udev_device_get_action(device), udev_device_get_sysname(device), name);
}

void* Run(void* arg)
{
    std::shared_ptr<MonitorCore> core = std::move(*static_cast<std::shared_ptr<MonitorCore>*>(arg));
    delete static_cast<std::shared_ptr<MonitorCore>*>(arg);
    pollfd fds[2] = {{udev_monitor_get_fd(core->monitor), POLLIN, 0}, {core->wake, POLLIN, 0}};
    while (!core->stopping.load()) {
        int n = poll(fds, 2, -1);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (core->stopping.load() || (fds[1].revents & POLLIN))
            break;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
            break;
        if (fds[0].revents & POLLIN) {
            if (udev_device* device = udev_monitor_receive_device(core->monitor)) {
                if (!core->stopping.load())
                    Report(device);
                udev_device_unref(device);
            }
        }
    }
    return nullptr;
}

} // namespace

// A capture PCM device added is an arrival, removed a removal; everything
// else of the sound subsystem is no notice.
int ReportEvent(const char* action, const char* sysname, const char* name)
{
    if (!action || !IsCapturePcm(sysname))
        return 0;
    DWORD type;
    if (std::strcmp(action, "add") == 0)
        type = DBT_DEVICEARRIVAL;
    else if (std::strcmp(action, "remove") == 0)
        type = DBT_DEVICEREMOVECOMPLETE;
    else
        return 0;
    // The device lists of the watches change with it.
    WakeWatches();
    return Deliver(type, &KSCATEGORY_CAPTURE, name);
}

Monitor* StartMonitor()
{
    std::shared_ptr<MonitorCore> core(new (std::nothrow) MonitorCore);
    if (!core)
        return nullptr;
    core->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    core->udevContext = core->wake >= 0 ? udev_new() : nullptr;
    core->monitor = core->udevContext ? udev_monitor_new_from_netlink(core->udevContext, "udev") : nullptr;
    if (!core->monitor || udev_monitor_filter_add_match_subsystem_devtype(core->monitor, "sound", nullptr) < 0 ||
        udev_monitor_enable_receiving(core->monitor) < 0)
        return nullptr;
    auto* monitor = new (std::nothrow) Monitor{core};
    auto* share = new (std::nothrow) std::shared_ptr<MonitorCore>(core);
    pthread_t thread;
    if (!monitor || !share || pthread_create(&thread, nullptr, &Run, share) != 0) {
        delete share;
        delete monitor;
        return nullptr;
    }
    pthread_detach(thread);
    return monitor;
}

void StopMonitor(Monitor* monitor)
{
    if (!monitor)
        return;
    monitor->core->stopping.store(true);
    uint64_t one = 1;
    ssize_t written = write(monitor->core->wake, &one, sizeof one);
    (void)written;
    delete monitor;
}

} // namespace platuser::devnotify

extern "C" int PlatInjectUdevSoundEvent(LPCSTR action, LPCSTR sysname, LPCSTR devnode)
{
    return platuser::devnotify::ReportEvent(action, sysname, devnode);
}
