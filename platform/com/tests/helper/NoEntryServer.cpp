// A module that claims a class in the registry but has no DllGetClassObject
// and no DllUnregisterServer; its DllRegisterServer registers, then fails
// when ZK_NOENTRY_FAIL is set.
#include "TestServer.h"

#include <climits>
#include <cstdlib>
#include <string>

#include <dlfcn.h>

DEFINE_GUID(CLSID_ZkNoEntry, 0x6B1D3E54, 0x0C1F, 0x4E1A, 0x9A, 0x41, 0x52, 0x7C, 0x10, 0xD3, 0x8E, 0x01);

STDAPI DllRegisterServer()
{
    Dl_info info;
    if (!dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info))
        return E_UNEXPECTED;
    char path[PATH_MAX];
    DWORD n = GetModuleFileNameA(static_cast<HMODULE>(info.dli_fbase), path, sizeof path);
    if (n == 0 || n >= sizeof path)
        return E_UNEXPECTED;
    char clsid[PLAT_GUID_STRING_CHARS];
    PlatGuidToStringA(CLSID_ZkNoEntry, clsid, sizeof clsid);
    HKEY key = nullptr;
    std::string name = std::string("CLSID\\") + clsid + "\\InprocServer32";
    if (RegCreateKeyA(HKEY_CLASSES_ROOT, name.c_str(), &key) != ERROR_SUCCESS)
        return SELFREG_E_CLASS;
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path), n + 1);
    RegCloseKey(key);
    const char* fail = getenv("ZK_NOENTRY_FAIL");
    return fail && *fail ? SELFREG_E_CLASS : S_OK;
}
