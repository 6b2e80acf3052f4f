#pragma once

#include "plat/afx/String.h"

#include "plat/kernel/types.h"
#include "zkwinui/ZkWinuiExport.h"

// The names of a product, looked up by its product id. Texts are returned as
// the class library's CString (UTF-8).
class ZKWINUI_API UApplicationUtils
{
public:
    // The registry name (no blanks): the application key of every CRegistry.
    static CString GetRegistryName(ULONG id);
    // The tag of the product's web address in settings.ini.
    static CString GetShortApplicationName(ULONG id);
    // The full name, shown in titles and the About box.
    static CString GetApplicationName(ULONG id);
    // The full name, a blank and the simple version text of the running program.
    static CString GetApplicationNameWithVersion(ULONG id);
};
