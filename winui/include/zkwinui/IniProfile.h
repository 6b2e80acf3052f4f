/*
 * Keeps a copyable path string that callers replace through the setter or edit in place through
 * the returned reference.
 */
#pragma once

#include "plat/afx/String.h"

#include "zkwinui/ZkWinuiExport.h"

// Names one ini file by its full path.
class ZKWINUI_API CIniProfile
{
public:
    CIniProfile() = default;
    CIniProfile(const CIniProfile&) = default;
    CIniProfile& operator=(const CIniProfile&) = default;
    virtual ~CIniProfile();

    CString& GetInitFile() { return mPath; }
    // Null clears the path to empty text.
    void SetIniFile(const char* path) { mPath = path ? path : ""; }

private:
    CString mPath;
};
