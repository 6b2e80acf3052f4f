#pragma once

#include "zksystem/ZkSystemExport.h"

// The file version of a module, read from its version record; 0.0.0.0
// when the file has none or cannot be read.
class ZKSYSTEM_API CVersion {
public:
    CVersion(const char* path);
    virtual ~CVersion();

    // "major.minor.build.revision" in the scratch area.
    char* GetVersionText() const;
    // "major.minor.build" in the scratch area.
    char* GetSimpleVersionText() const;

private:
    USHORT mMajor;
    USHORT mMinor;
    USHORT mBuild;
    USHORT mRevision;
};
