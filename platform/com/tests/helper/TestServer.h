// The class of the COM test server module (libzkcomtest.so).
#pragma once

#include "plat/com.h"

DEFINE_GUID(CLSID_ZkTestCounter, 0x6B1D3E52, 0x0C1F, 0x4E1A, 0x9A, 0x41, 0x52, 0x7C, 0x10, 0xD3, 0x8E, 0x01);
DEFINE_GUID(IID_IZkTestCounter, 0x6B1D3E53, 0x0C1F, 0x4E1A, 0x9A, 0x41, 0x52, 0x7C, 0x10, 0xD3, 0x8E, 0x01);

struct IZkTestCounter : public IUnknown {
    // Objects and server locks of the module that are alive now.
    STDMETHOD_(LONG, ModuleUsers)() = 0;
    STDMETHOD_(LONG, Add)(LONG amount) = 0;

protected:
    ~IZkTestCounter() = default;
};
