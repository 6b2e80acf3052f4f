/*
 * Asks the shell to open a file or address; null is ignored.
 */
#include "zkwinui/ShellUtils.h"

#include "plat/shell.h"

void UShellUtils::Open(const char* fileOrAddress)
{
    if (!fileOrAddress)
        return;
    ShellExecute(nullptr, "open", fileOrAddress, nullptr, nullptr, SW_SHOW);
}
