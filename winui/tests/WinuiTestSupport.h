#pragma once

#include "TempFolder.h"
#include "WholeFile.h"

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

