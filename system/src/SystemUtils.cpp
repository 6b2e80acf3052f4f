/*
 * Reads the Windows version text from the registry and returns its leading integer, so "6.3" gives
 * 6.
 */
#include "zksystem/SystemUtils.h"

#include "zksystem/RegistryUtils.h"

#include <cstdlib>

int USystemUtils::GetKernelVersion()
{
    return std::atoi(
        URegistryUtils::GetRegistryTextValue(true, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\CurrentVersion"));
}
