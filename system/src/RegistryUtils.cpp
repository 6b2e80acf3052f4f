/*
 * Opens registry keys and reads text values, either from an open key or by a backslash-separated
 * path. For a path, the first component is opened under the machine or user root, the middle ones
 * are opened one by one by recursion, and the last names the value. A value that cannot be read
 * gives an empty text. Keys returned by GetTopRegistry and GetRegistry stay open until the caller
 * closes them.
 */
#include "zksystem/RegistryUtils.h"

#include "zkbase/StringBuffer.h"

#include <cstdlib>
#include <cstring>

namespace {

const REGSAM kAccess = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;
const DWORD kMaxText = 65535;
// A key name has at most 255 characters.
const size_t kMaxKeyName = 255;

char* Empty()
{
    return UStringBuffer::Text("");
}

} // namespace

HKEY URegistryUtils::GetTopRegistry(bool machine, const char* key)
{
    if (key == nullptr)
        return nullptr;
    HKEY opened = nullptr;
    // Opens an existing key only, whereas GetRegistry creates a missing one.
    if (::RegOpenKeyExA(machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, key, 0, kAccess, &opened) !=
        ERROR_SUCCESS)
        return nullptr;
    return opened;
}

HKEY URegistryUtils::GetRegistry(HKEY parent, const char* key)
{
    if (parent == nullptr || key == nullptr)
        return nullptr;
    HKEY opened = nullptr;
    DWORD disposition = 0;
    if (::RegCreateKeyExA(parent, key, 0, nullptr, REG_OPTION_NON_VOLATILE, kAccess, nullptr, &opened,
                          &disposition) != ERROR_SUCCESS)
        return nullptr;
    return opened;
}

char* URegistryUtils::GetTextValue(HKEY key, const char* name)
{
    if (key == nullptr)
        return Empty();
    DWORD type = 0;
    DWORD size = 0;
    // The first query fetches just the type and size, so that the buffer can be made to fit.
    if (::RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return Empty();
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || size > kMaxText)
        return Empty();
    // Stored text may lack its terminator, so one byte is added for it.
    char* text = UStringBuffer::Reserve(size + 1);
    if (text == nullptr)
        return Empty();
    DWORD got = size;
    // The value can change between the two queries, so size and type are checked again.
    if (::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &got) != ERROR_SUCCESS ||
        got > size || (type != REG_SZ && type != REG_EXPAND_SZ))
        return Empty();
    text[got] = '\0';
    return text;
}

void URegistryUtils::CloseRegistry(HKEY key)
{
    if (key != nullptr)
        ::RegCloseKey(key);
}

char* URegistryUtils::GetRegistryTextValue(bool machine, const char* path)
{
    if (path == nullptr)
        return Empty();
    const char* slash = std::strchr(path, '\\');
    // For "Software\App\Name", "Software" is the top key and "App\Name" is passed on; a path
    // without a backslash names no value.
    if (slash == nullptr || static_cast<size_t>(slash - path) > kMaxKeyName)
        return Empty();
    char top[kMaxKeyName + 1];
    std::memcpy(top, path, static_cast<size_t>(slash - path));
    top[slash - path] = '\0';
    HKEY key = GetTopRegistry(machine, top);
    if (key == nullptr)
        return Empty();
    char* text = GetRegistryKeyTextValue(key, slash + 1);
    CloseRegistry(key);
    return text != nullptr ? text : Empty();
}

char* URegistryUtils::GetRegistryKeyTextValue(HKEY key, const char* path)
{
    // Null arguments give nullptr, unlike a missing key, which gives the empty text.
    if (key == nullptr || path == nullptr)
        return nullptr;
    const char* slash = std::strchr(path, '\\');
    // The last component is the value's name. If the path ends in a backslash it is empty, which
    // reads the key's default value.
    if (slash == nullptr)
        return GetTextValue(key, path);
    if (static_cast<size_t>(slash - path) > kMaxKeyName)
        return Empty();
    char name[kMaxKeyName + 1];
    std::memcpy(name, path, static_cast<size_t>(slash - path));
    name[slash - path] = '\0';
    // Reading creates nothing: a missing key ends the search.
    HKEY child = nullptr;
    if (::RegOpenKeyExA(key, name, 0, KEY_READ, &child) != ERROR_SUCCESS)
        return Empty();
    char* text = GetRegistryKeyTextValue(child, slash + 1);
    ::RegCloseKey(child);
    return text;
}
