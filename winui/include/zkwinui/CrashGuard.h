#pragma once

#include "zkwinui/ZkWinuiExport.h"

// Guards the start-up load of the default settings: the registry value
// Crash Guard\Running of the program's key is 1 while a guard lives. A guard
// that finds it already 1 knows that the previous guarded load never ended.
class ZKWINUI_API StCrashGuard
{
public:
    StCrashGuard();
    StCrashGuard(const StCrashGuard&) = delete;
    StCrashGuard& operator=(const StCrashGuard&) = delete;
    virtual ~StCrashGuard();

    bool Crashed() const { return mCrashed; }
    // The flag of the first guard alive; false without one.
    static bool CrashedLastTime();

    static StCrashGuard* sGuard;

private:
    bool mCrashed;
};
