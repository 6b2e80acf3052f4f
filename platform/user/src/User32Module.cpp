// "user32.dll" as a built-in module: the functions the program looks up by
// name with GetProcAddress rather than linking to them.
#include "plat/kernel/module.h"
#include "plat/user/devnotify.h"

namespace {

const PLAT_BUILTIN_PROC kUser32Procs[] = {
    {"RegisterDeviceNotificationA", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&RegisterDeviceNotificationA))},
    {"UnregisterDeviceNotification", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&UnregisterDeviceNotification))},
    {nullptr, nullptr},
};

struct User32Registration {
    User32Registration() { PlatRegisterBuiltinModule("user32.dll", kUser32Procs); }
} gUser32;

} // namespace
