/*
 * Hands a path to the shell after checking with stat that it names a regular file or directory.
 */
#include "ShellOpen.h"

#include "zkwinui/ShellUtils.h"

#include <sys/stat.h>

namespace ZkPanels {

void OpenExistingPath(const char* path)
{
    struct stat info{};
    if (!path || !*path || ::stat(path, &info) != 0)
        return;
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
        return;
    UShellUtils::Open(path);
}

} // namespace ZkPanels
