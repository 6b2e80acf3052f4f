/*
 * Tells whether an earlier run left without cleaning up. The constructor reads the "Running" value
 * before setting it to 1, and the destructor clears it. The first live guard answers
 * CrashedLastTime.
 */
#include "zkwinui/CrashGuard.h"

#include "zkwinui/Registry.h"

StCrashGuard* StCrashGuard::sGuard = nullptr;

namespace {

CRegistry RunningValue()
{
    return CRegistry("Crash Guard", "Running", nullptr);
}

} // namespace

StCrashGuard::StCrashGuard()
{
    CRegistry running = RunningValue();
    mCrashed = running.GetValue(0) != 0;
    running.SetValue(1);
    if (!sGuard)
        sGuard = this;
}

StCrashGuard::~StCrashGuard()
{
    RunningValue().SetValue(0);
    if (sGuard == this)
        sGuard = nullptr;
}

bool StCrashGuard::CrashedLastTime()
{
    return sGuard ? sGuard->mCrashed : false;
}
