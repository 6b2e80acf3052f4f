// Loads the FFmpeg backend, libplatsources_ff.so, on first use. It is
// looked up beside this library only (its own directory, as dladdr reports
// it), never through a search path, and stays loaded until exit.
#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "Backend.h"

namespace platsources {
namespace {

#ifdef PLATSOURCES_STATIC_BACKEND
// Built into the same binary (the fuzz target).
const PlatSourcesBackendTable* Load() { return PlatSourcesBackend(); }
#else
const char kBackendName[] = "libplatsources_ff.so";

const PlatSourcesBackendTable* Fail(const char* why, const std::string& what)
{
    fprintf(stderr, "platsources: the FFmpeg backend %s cannot be loaded (%s): splitters and "
                    "decoders are unavailable\n",
            what.c_str(), why);
    return nullptr;
}

const PlatSourcesBackendTable* Load()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&Load), &info) || !info.dli_fname)
        return Fail("the library's own path is unknown", kBackendName);
    char self[PATH_MAX];
    if (!realpath(info.dli_fname, self))
        return Fail("the library's own path is unknown", kBackendName);
    std::string path(self);
    path.erase(path.rfind('/') + 1);
    path += kBackendName;
    // RTLD_NODELETE: never unloaded, so leak reports keep its symbols.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* err = dlerror();
        return Fail(err ? err : "dlopen failed", path);
    }
    auto entry = reinterpret_cast<const PlatSourcesBackendTable* (*)()>(dlsym(handle, PLATSOURCES_BACKEND_ENTRY));
    const PlatSourcesBackendTable* table = entry ? entry() : nullptr;
    if (!table || table->size != sizeof(PlatSourcesBackendTable) || !table->openDemuxer || !table->openDecoder)
        return Fail("it is not a backend of this version", path);
    return table;
}
#endif

const PlatSourcesBackendTable* Table()
{
    static const PlatSourcesBackendTable* const table = Load();
    return table;
}

} // namespace

bool BackendReady(HRESULT* phr)
{
    if (Table())
        return true;
    if (phr)
        *phr = E_FAIL;
    return false;
}

std::unique_ptr<Demuxer> OpenDemuxer(ByteSource* src, HRESULT* phr)
{
    if (!BackendReady(phr))
        return nullptr;
    return std::unique_ptr<Demuxer>(Table()->openDemuxer(src, phr));
}

std::unique_ptr<Decoder> OpenDecoder(const AM_MEDIA_TYPE* type)
{
    if (!Table())
        return nullptr;
    return std::unique_ptr<Decoder>(Table()->openDecoder(type));
}

} // namespace platsources
