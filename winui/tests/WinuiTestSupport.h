#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "plat/kernel.h"

// A temporary folder, removed with everything in it at the end.
class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zkwinui-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            mPath = pattern;
    }
    ~TempFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(mPath, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder with a trailing '/'.
    std::string Path() const { return mPath + "/"; }
    std::string File(const std::string& name) const { return Path() + name; }

private:
    std::string mPath;
};

// Points the registry of this process at a fresh temporary folder.
class TempRegistry
{
public:
    TempRegistry() { setenv("ZK_REGISTRY_ROOT", mFolder.Path().c_str(), 1); }
    ~TempRegistry() { unsetenv("ZK_REGISTRY_ROOT"); }

private:
    TempFolder mFolder;
};

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void WriteWholeFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path);
    file << text;
}
