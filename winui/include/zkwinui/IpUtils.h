// Dotted IPv4 address text: the first number is the most significant byte.
#pragma once

#include "plat/afx/String.h"

#include "zkwinui/ZkWinuiExport.h"

#include "plat/kernel/types.h"

class ZKWINUI_API UIpUtils {
public:
    static CString FormatIpAddress(ULONG address);
    // Up to four numbers separated by '.', each read as atoi reads it and
    // kept modulo 256; missing ones are 0. Null gives 0.
    static ULONG ParseIpAddress(const char* text);
};
