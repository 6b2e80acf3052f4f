// Small registry helpers of the library: text values and whole subtrees.
#pragma once

#include <string>
#include <vector>

#include "plat/kernel.h"

namespace platdshow {

// Creates the key (and its parents) and sets a REG_SZ value (null name:
// the default value).
LONG RegSetText(HKEY root, const std::string& path, const char* name, const std::string& value);
LONG RegSetBinary(HKEY root, const std::string& path, const char* name, const std::vector<BYTE>& value);
bool RegGetText(HKEY root, const std::string& path, const char* name, std::string& value);
bool RegGetBinary(HKEY root, const std::string& path, const char* name, std::vector<BYTE>& value);
// The names of the key's subkeys; empty when the key is missing.
std::vector<std::string> RegSubkeys(HKEY root, const std::string& path);
// Deletes the key with every subkey; ERROR_SUCCESS when it is gone.
LONG RegDeleteSubtree(HKEY root, const std::string& path);

} // namespace platdshow
