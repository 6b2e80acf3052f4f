// Pictures of what a test drew, to look at: saved in the test's own
// folder, and kept in a folder named by an environment variable.
#pragma once

#include "plat/user.h"

#include "TempFolder.h"

#include <cstdlib>
#include <string>

// Saves `hwnd` as `name` in the folder the environment variable `dirVar`
// names, when it is set.
inline void KeepWindowShot(HWND hwnd, const char* name, const char* dirVar = "ZK_KEEP_PNG")
{
    if (const char* dir = std::getenv(dirVar))
        PlatSaveWindowPng(hwnd, (std::string(dir) + "/" + name).c_str());
}

// Saves `hwnd` as `name` in `folder`, then keeps it as KeepWindowShot does;
// answers whether the first save worked.
inline bool SaveWindowShot(HWND hwnd, const TempFolder& folder, const char* name, const char* dirVar = "ZK_KEEP_PNG")
{
    bool saved = PlatSaveWindowPng(hwnd, folder.File(name).c_str()) != FALSE;
    KeepWindowShot(hwnd, name, dirVar);
    return saved;
}

// Saves `hwnd` to the file the environment variable `fileVar` names, or
// else as `name` in `folder`; answers the path, empty when the save failed.
inline std::string SaveWindowShotFile(HWND hwnd, const TempFolder& folder, const char* name, const char* fileVar)
{
    const char* keep = std::getenv(fileVar);
    std::string path = keep ? std::string(keep) : folder.File(name);
    return PlatSaveWindowPng(hwnd, path.c_str()) ? path : std::string();
}
