#pragma once

#include <string>

#include "plat/kernel/types.h"
#include "zkwinui/ZkWinuiExport.h"

// The names of a product, looked up by its product id. Texts are returned as
// std::string (UTF-8) throughout zkwinui.
class ZKWINUI_API UApplicationUtils
{
public:
    // The registry name (no blanks): the application key of every CRegistry.
    static std::string GetRegistryName(ULONG id);
    // The tag of the product's web address in settings.ini.
    static std::string GetShortApplicationName(ULONG id);
    // The full name, shown in titles and the About box.
    static std::string GetApplicationName(ULONG id);
    // The full name, a blank and the simple version text of the running program.
    static std::string GetApplicationNameWithVersion(ULONG id);
};
