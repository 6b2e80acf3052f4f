#pragma once

#include "TempFolder.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "plat/kernel.h"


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
