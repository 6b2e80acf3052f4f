#pragma once

#include "zkwinui/ZkWinuiExport.h"

// Opens a document, a help file or a web address with the desktop's handler.
class ZKWINUI_API UShellUtils
{
public:
    // The result is not checked.
    static void Open(const char* fileOrAddress);
};
