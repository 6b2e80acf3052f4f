/*
 * Looks into the registry with the plain Windows calls, so tests can check the stored keys, types
 * and bytes without relying on CRegistry. QueryValue and KeyExists both go through
 * OpenExistingKey, which opens keys but does not create them, and both close the handle they get
 * from it.
 */
#pragma once

#include <string>

#include "plat/kernel.h"

// Opens root\path for reading (keys separated by '\'); null when missing.
inline HKEY OpenExistingKey(HKEY root, const std::string& path)
{
    HKEY key = root;
    size_t start = 0;
    // Goes down one name at a time: "software\Zelkora" opens "software", then "Zelkora" inside it.
    // A name that is missing sets key to null and ends the loop.
    while (key) {
        const size_t end = path.find('\\', start);
        const std::string name = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        HKEY next = nullptr;
        if (RegOpenKeyEx(key, name.c_str(), 0, KEY_READ, &next) != ERROR_SUCCESS)
            next = nullptr;
        // The parent is no longer needed once the child is open or has failed. The root belongs to
        // the caller and stays open.
        if (key != root)
            RegCloseKey(key);
        key = next;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // Callers close what they receive, so the root itself must not be handed out.
    return key == root ? nullptr : key;
}

// The type and bytes of a registry value; false when it is missing.
inline bool QueryValue(HKEY root, const std::string& keyPath, const char* name, DWORD& type, std::string& bytes)
{
    HKEY key = OpenExistingKey(root, keyPath);
    if (!key)
        return false;
    DWORD size = 0;
    // Asked without a buffer first, to learn the size; the second call then fills a string of
    // exactly that many bytes, with a stored NUL included.
    bool found = RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    if (found) {
        bytes.assign(size, '\0');
        found = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(bytes.data()), &size) ==
                ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return found;
}

inline bool KeyExists(HKEY root, const std::string& path)
{
    HKEY key = OpenExistingKey(root, path);
    if (key)
        RegCloseKey(key);
    return key != nullptr;
}
