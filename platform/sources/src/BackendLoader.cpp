// Loads the FFmpeg backend, libplatsources_ff.so, on first use. It is
// looked up beside this library only (its own directory, as dladdr reports
// it, through PlatLoadModuleBeside), never through a search path, and stays
// loaded until exit.
#include <stdio.h>

#include <string>

#include "Backend.h"
#include "plat/kernel/module.h"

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
    PLAT_MODULE_BESIDE_RESULT loaded{};
    // Through void (*)(): a cast that no compiler takes as a mismatch of types.
    auto entry = reinterpret_cast<const PlatSourcesBackendTable* (*)()>(reinterpret_cast<void (*)()>(
        PlatLoadModuleBeside(reinterpret_cast<const void*>(&Load), kBackendName, PLATSOURCES_BACKEND_ENTRY, &loaded)));
    if (!entry && loaded.why[0])
        return Fail(loaded.why, loaded.path);
    const PlatSourcesBackendTable* table = entry ? entry() : nullptr;
    if (!table || table->size != sizeof(PlatSourcesBackendTable) || !table->openDemuxer || !table->openDecoder)
        return Fail("it is not a backend of this version", loaded.path);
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
