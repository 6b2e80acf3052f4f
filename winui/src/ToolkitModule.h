// The module that holds one of the toolkit's own resources: the class
// library's choice (the resource module, then the program) when it has the
// resource, otherwise this library itself.
#pragma once

#include "plat/afx.h"

inline HINSTANCE ToolkitResourceHandle(LPCTSTR name, LPCTSTR type)
{
    HINSTANCE found = AfxFindResourceHandle(name, type);
    if (::FindResourceA(found, name, type))
        return found;
    HINSTANCE own = ::GetModuleHandleA("zkwinui.dll");
    return own && ::FindResourceA(own, name, type) ? own : found;
}
