// Makes the toolkit library's resources the class library's resource
// module for a test, as a program that uses the toolkit's windows does.
#pragma once

#include "plat/afx.h"

class ToolkitResources {
public:
    ToolkitResources() : mSaved(AfxGetResourceHandle()) { AfxSetResourceHandle(::GetModuleHandleA("zkwinui.dll")); }
    ~ToolkitResources() { AfxSetResourceHandle(mSaved); }

private:
    HINSTANCE mSaved;
};
