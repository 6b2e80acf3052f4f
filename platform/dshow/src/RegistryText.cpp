/*
 * Reads, writes, lists and deletes registry data through the ANSI API, opening and closing the key
 * within each call. The text and binary functions differ only in the value type and in how they
 * treat the ending NUL; SetValue and GetValue do the shared work. Deleting a subtree builds on the
 * subkey listing and works from the leaves up.
 */
#include "RegistryText.h"

namespace platdshow {

namespace {
LONG SetValue(HKEY root, const std::string& path, const char* name, DWORD type, const BYTE* data, DWORD cb)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    LONG rc = RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition);
    if (rc != ERROR_SUCCESS)
        return rc;
    rc = RegSetValueExA(key, name, 0, type, data, cb);
    RegCloseKey(key);
    return rc;
}

// Asks twice: first for type and size, then for the bytes. A value of another type counts as
// absent. After a false return the buffer may already have been resized.
bool GetValue(HKEY root, const std::string& path, const char* name, DWORD wantedType, std::vector<BYTE>& value)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    DWORD cb = 0;
    bool ok = false;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &cb) == ERROR_SUCCESS && type == wantedType) {
        value.resize(cb);
        ok = RegQueryValueExA(key, name, nullptr, &type, value.data(), &cb) == ERROR_SUCCESS;
        // The second query reports the bytes it really wrote, so a value that shrank between the
        // two calls is cut to fit.
        value.resize(cb);
    }
    RegCloseKey(key);
    return ok;
}
} // namespace

LONG RegSetText(HKEY root, const std::string& path, const char* name, const std::string& value)
{
    // REG_SZ data includes its ending NUL, hence the extra byte: "abc" is stored as 4 bytes.
    return SetValue(root, path, name, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1));
}

LONG RegSetBinary(HKEY root, const std::string& path, const char* name, const std::vector<BYTE>& value)
{
    return SetValue(root, path, name, REG_BINARY, value.data(), DWORD(value.size()));
}

bool RegGetText(HKEY root, const std::string& path, const char* name, std::string& value)
{
    std::vector<BYTE> bytes;
    if (!GetValue(root, path, name, REG_SZ, bytes))
        return false;
    // Takes off the stored NUL, or several, and also copes with text that was stored without one.
    while (!bytes.empty() && bytes.back() == 0)
        bytes.pop_back();
    value.assign(bytes.begin(), bytes.end());
    return true;
}

bool RegGetBinary(HKEY root, const std::string& path, const char* name, std::vector<BYTE>& value)
{
    return GetValue(root, path, name, REG_BINARY, value);
}

std::vector<std::string> RegSubkeys(HKEY root, const std::string& path)
{
    std::vector<std::string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    for (DWORD i = 0;; ++i) {
        char name[256];
        // In: the room in the buffer; out: the length of the name. It must be set again for each
        // key.
        DWORD cch = sizeof(name);
        if (RegEnumKeyExA(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, cch);
    }
    RegCloseKey(key);
    return names;
}

LONG RegDeleteSubtree(HKEY root, const std::string& path)
{
    // The names are gathered before anything is deleted, because deleting during an enumeration
    // would shift the indexes. Children go first since RegDeleteKeyA refuses a key that still has
    // subkeys.
    for (const std::string& child : RegSubkeys(root, path)) {
        LONG rc = RegDeleteSubtree(root, path + "\\" + child);
        if (rc != ERROR_SUCCESS)
            return rc;
    }
    LONG rc = RegDeleteKeyA(root, path.c_str());
    return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
}

} // namespace platdshow
