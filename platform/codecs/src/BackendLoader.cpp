// Loads the FFmpeg backend, libplatcodecs_ff.so, on first use. It is looked
// up beside this library only (its own directory, through
// PlatLoadModuleBeside), never through a search path, and stays loaded
// until exit.
#include <stdio.h>

#include "Backend.h"
#include "plat/kernel/module.h"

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
    PLAT_MODULE_BESIDE_RESULT loaded{};
    // Through void (*)(): a cast that no compiler takes as a mismatch of types.
    auto entry = reinterpret_cast<const PlatCodecsBackendTable* (*)()>(reinterpret_cast<void (*)()>(
        PlatLoadModuleBeside(reinterpret_cast<const void*>(&Load), kBackendName, PLATCODECS_BACKEND_ENTRY, &loaded)));
    if (!entry && loaded.why[0])
        return Fail(loaded.why, loaded.path);
    const PlatCodecsBackendTable* table = entry ? entry() : nullptr;
    if (!table || table->size != sizeof(PlatCodecsBackendTable) || !table->createWmaEncoder ||
        !table->createAsfAudioFile)
        return Fail("it is not a backend of this version", loaded.path);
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
