// The COM entry points of a filter module, over the module's own factory
// table (g_Templates, g_cTemplates). Linked into each module.
#include <climits>
#include <cstdlib>
#include <dlfcn.h>

#include "plat/streams.h"

// The module's own handle (its load address), for its resources.
HINSTANCE g_hInst = [] {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&g_cTemplates), &info) == 0)
        return HINSTANCE(nullptr);
    return static_cast<HINSTANCE>(info.dli_fbase);
}();

namespace {
// The file of the module this code is linked into.
bool ModulePath(char* path, size_t cch)
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&g_cTemplates), &info) == 0 || info.dli_fname == nullptr)
        return false;
    if (realpath(info.dli_fname, path) == nullptr) {
        size_t n = 0;
        for (; n + 1 < cch && info.dli_fname[n] != 0; ++n)
            path[n] = info.dli_fname[n];
        path[n] = 0;
    }
    (void)cch;
    return true;
}
} // namespace

STDAPI DllGetClassObject(REFCLSID rClsID, REFIID riid, void** pv)
{
    return AMovieGetClassObject(g_Templates, g_cTemplates, rClsID, riid, pv);
}

STDAPI DllCanUnloadNow() { return AMovieCanUnloadNow(); }

HRESULT AMovieDllRegisterServer2(BOOL bRegister)
{
    char path[PATH_MAX];
    if (!ModulePath(path, sizeof(path)))
        return E_FAIL;
    return AMovieRegisterTemplates(g_Templates, g_cTemplates, path, bRegister);
}
