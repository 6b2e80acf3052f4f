// The per-thread initialisation of COM.
//
// Each thread counts its own initialisations: the first answers S_OK, every
// further one S_FALSE, and each must be matched by a CoUninitialize. A
// thread keeps the concurrency model of its first call; asking for the
// other one answers RPC_E_CHANGED_MODE and is not counted. CoUninitialize
// on a thread that is not initialised does nothing.
#pragma once

#include "plat/com/export.h"
#include "plat/com/hresult.h"
#include "plat/kernel/types.h"

enum COINIT {
    COINIT_MULTITHREADED = 0x0,
    COINIT_APARTMENTTHREADED = 0x2,
    COINIT_DISABLE_OLE1DDE = 0x4,
    COINIT_SPEED_OVER_MEMORY = 0x8,
};

extern "C" {
// pvReserved must be null (E_INVALIDARG otherwise); unknown flags answer
// E_INVALIDARG too.
PLATCOM_API HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
// CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED).
PLATCOM_API HRESULT CoInitialize(LPVOID pvReserved);
PLATCOM_API void CoUninitialize();
}
