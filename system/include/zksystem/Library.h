#pragma once

#include "zksystem/ZkSystemExport.h"

#include "plat/kernel.h"

// A dynamic library loaded on first demand. A failed load is never
// repeated. A path longer than 259 bytes is cut.
class ZKSYSTEM_API CLibrary {
public:
    CLibrary();
    CLibrary(const char* path);
    // Copies take the path only: nothing loaded, no load tried.
    CLibrary(const CLibrary& other);
    CLibrary& operator=(const CLibrary& other);
    virtual ~CLibrary();

    // Records the path only.
    void Load(const char* path);
    // Loads the library when nothing is loaded and no load was tried;
    // answers whether a library is loaded.
    virtual bool LoadLibraryA();
    // A copy of the path in the scratch area.
    char* GetFilePath() const;

protected:
    void Free();

    char mPath[260];
    HMODULE mModule;
    bool mTried;
};
