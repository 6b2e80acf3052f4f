// "DDRAW.DLL", "D3D8.DLL" and "dpnhpast.dll" as built-in modules, so that a
// program probing for DirectX 8.1 by loading them finds it. There is no
// DirectDraw, Direct3D or NAT helper here: their entry points answer that
// nothing is available (DDERR_UNSUPPORTED is E_NOTIMPL; a null Direct3D
// object; no class object).
#include "plat/kernel/module.h"

namespace {

constexpr HRESULT kNotImplemented = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT kClassNotAvailable = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT kInvalidArgument = static_cast<HRESULT>(0x80070057u);

// DirectDrawCreate(GUID*, LPDIRECTDRAW*, IUnknown*) and its kin.
HRESULT DirectDrawCreate(void*, void** object, void*)
{
    if (object)
        *object = nullptr;
    return kNotImplemented;
}

HRESULT DirectDrawCreateEx(void*, void** object, const void*, void*)
{
    if (object)
        *object = nullptr;
    return kNotImplemented;
}

HRESULT DirectDrawEnumerateA(void*, void*) { return kNotImplemented; }
HRESULT DirectDrawEnumerateExA(void*, void*, DWORD) { return kNotImplemented; }

// Direct3DCreate8(UINT SDKVersion) answers the Direct3D object, or null.
void* Direct3DCreate8(UINT) { return nullptr; }

// The NAT helper is a COM server whose classes are not available.
HRESULT DllGetClassObjectNone(const void*, const void*, void** object)
{
    if (!object)
        return kInvalidArgument;
    *object = nullptr;
    return kClassNotAvailable;
}

HRESULT DllCanUnloadNowAlways() { return 0; }

template <class F>
FARPROC Proc(F* f)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

const PLAT_BUILTIN_PROC kDdrawProcs[] = {
    {"DirectDrawCreate", Proc(&DirectDrawCreate)},
    {"DirectDrawCreateEx", Proc(&DirectDrawCreateEx)},
    {"DirectDrawEnumerateA", Proc(&DirectDrawEnumerateA)},
    {"DirectDrawEnumerateExA", Proc(&DirectDrawEnumerateExA)},
    {nullptr, nullptr},
};

const PLAT_BUILTIN_PROC kD3d8Procs[] = {
    {"Direct3DCreate8", Proc(&Direct3DCreate8)},
    {nullptr, nullptr},
};

const PLAT_BUILTIN_PROC kDpnhpastProcs[] = {
    {"DllGetClassObject", Proc(&DllGetClassObjectNone)},
    {"DllCanUnloadNow", Proc(&DllCanUnloadNowAlways)},
    {nullptr, nullptr},
};

struct DirectXRegistration {
    DirectXRegistration()
    {
        PlatRegisterBuiltinModule("DDRAW.DLL", kDdrawProcs);
        PlatRegisterBuiltinModule("D3D8.DLL", kD3d8Procs);
        PlatRegisterBuiltinModule("dpnhpast.dll", kDpnhpastProcs);
    }
} gDirectX;

} // namespace
