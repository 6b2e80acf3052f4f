#pragma once

#include "zksystem/ZkSystemExport.h"

#include "plat/kernel.h"

// Text values of the registry by a backslash path. Reads open keys for
// reading only and never create one; only string values (REG_SZ,
// REG_EXPAND_SZ) of at most 65535 bytes are read as text.
class ZKSYSTEM_API URegistryUtils {
public:
    // Opens `key` under HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER with read,
    // create-subkey and set-value access; null when it does not exist.
    static HKEY GetTopRegistry(bool machine, const char* key);
    // Opens `key` under `parent`, creating it when missing; null on failure.
    static HKEY GetRegistry(HKEY parent, const char* key);
    // The value's text in the scratch area; the empty text when the value
    // is missing, is not a string or cannot be read.
    static char* GetTextValue(HKEY key, const char* name);
    static void CloseRegistry(HKEY key);
    // `path` is the top key, the keys below it and the value name, joined
    // by '\'; the empty text when anything on the way is missing.
    static char* GetRegistryTextValue(bool machine, const char* path);
    // Null for a null key or path; otherwise the value at `path` below
    // `key`, the empty text when anything on the way is missing.
    static char* GetRegistryKeyTextValue(HKEY key, const char* path);
};
