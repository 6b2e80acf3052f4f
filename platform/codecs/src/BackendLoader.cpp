// Loads the FFmpeg backend, libplatcodecs_ff.so, on first use. It is looked
// up beside this library only (its own directory, as dladdr reports it),
// never through a search path, and stays loaded until exit.
#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>

#include "Backend.h"

namespace platcodecs {
namespace {

const char kBackendName[] = "libplatcodecs_ff.so";

const PlatCodecsBackendTable* Fail(const char* why, const std::string& what)
{
    fprintf(stderr,
            "platcodecs: the FFmpeg backend %s cannot be loaded (%s): the Windows Media Audio compressor and "
            "the ASF writer are unavailable\n",
            what.c_str(), why);
    return nullptr;
}

const PlatCodecsBackendTable* Load()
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
    auto entry = reinterpret_cast<const PlatCodecsBackendTable* (*)()>(dlsym(handle, PLATCODECS_BACKEND_ENTRY));
    const PlatCodecsBackendTable* table = entry ? entry() : nullptr;
    if (!table || table->size != sizeof(PlatCodecsBackendTable) || !table->createWmaEncoder ||
        !table->createAsfAudioFile)
        return Fail("it is not a backend of this version", path);
    return table;
}

const PlatCodecsBackendTable* Table()
{
    static const PlatCodecsBackendTable* const table = Load();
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

std::unique_ptr<AudioEncoder> CreateWmaEncoder()
{
    if (!Table())
        return nullptr;
    return std::unique_ptr<AudioEncoder>(Table()->createWmaEncoder());
}

std::unique_ptr<AsfAudioFile> CreateAsfAudioFile(const std::string& path, unsigned rate, unsigned channels,
                                                 unsigned bitrate, std::string& error)
{
    if (!Table()) {
        error = "the FFmpeg backend cannot be loaded";
        return nullptr;
    }
    return std::unique_ptr<AsfAudioFile>(Table()->createAsfAudioFile(path, rate, channels, bitrate, error));
}

} // namespace platcodecs
