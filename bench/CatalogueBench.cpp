// The catalogue's population at program start with codecs.ini cached
// against the same population without it (every compressor probed and its
// section written), on the platform's compressors with the filter modules
// registered as the program installs them. The MP3 encoder is probed at
// every start either way (its section names MP3 support, so it is never a
// cache entry); the others come from the cache. Both sides must list the
// same compressors with the same formats and containers.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "BenchSupport.h"
#include "RegistrationTool.h"
#include "TempFolder.h"
#include "zkengine/CodecProbers.h"
#include "zkengine/DirectShowFilter.h"
#include "zkengine/DirectShowSystem.h"
#include "zkengine/DxCompressor.h"

namespace {

// The catalogue's compressors as text: names, formats, containers.
std::string Listing(CDirectShowSystem& system)
{
    std::string all;
    for (int i = 0; i < system.GetAudioCompressorCount(); ++i) {
        CAudioCompressor* c = system.GetAudioCompressor(i);
        all += std::string(c->GetDisplayName()) + ":";
        for (int j = 0; j < c->GetSettingCount(); ++j) {
            CAudioCompressorSetting* s = c->GetSetting(j);
            all += std::to_string(s->GetSampleRate()) + "," + std::to_string(s->GetChannelCount()) + "," +
                   std::to_string(s->GetBitsPerSample()) + "," + std::to_string(s->GetBitrate()) + ";";
        }
        for (ESplitterType type : {1, 2, 5, 17, 1000, 2010})
            all += std::to_string(c->GetMuxSupport(type));
        all += "\n";
    }
    return all;
}

// Seconds to build one catalogue on that cache file; its listing.
double Populate(const std::string& cache, bool fresh, std::string* listing)
{
    if (fresh)
        unlink(cache.c_str());
    StCodecProbeGuard::SetCacheFile(cache.c_str());
    CDirectShowFilter::sPromptError = false;
    auto start = std::chrono::steady_clock::now();
    auto* system = new CDirectShowSystem;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (listing != nullptr)
        *listing = Listing(*system);
    delete system;
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    static TempFolder dir("zkcataloguebench");
    setenv("ZK_REGISTRY_ROOT", dir.Dir().c_str(), 1);
    setenv("ZK_HEADLESS", "1", 1);
    CoInitialize(nullptr);
    for (const char* module : {"libzkaudiofmt.so", "libzksinks.so", "libzktiming.so", "libzkvideofx.so"}) {
        if (zktest::RegisterModule(module) != 0) {
            fprintf(stderr, "cannot register %s\n", module);
            return 1;
        }
    }
    static const std::string cached = dir / "cached.ini";
    static const std::string fresh = dir / "fresh.ini";
    std::string withCache, without;
    Populate(cached, true, nullptr); // fills the cache
    Populate(cached, false, &withCache);
    Populate(fresh, true, &without);
    zkbench::Check check;
    check.ok = !withCache.empty() && withCache == without;
    check.text = check.ok ? "equal listings" : "listings differ";
    zkbench::Comparison cmp;
    cmp.Add("catalogue population",
            [](benchmark::State& st) {
                for (auto _ : st)
                    st.SetIterationTime(Populate(cached, false, nullptr));
            },
            {{"without codecs.ini", [](benchmark::State& st) {
                  for (auto _ : st)
                      st.SetIterationTime(Populate(fresh, true, nullptr));
              }}},
            check);
    cmp.UseManualTime();
    int result = cmp.Run(argc, argv, "cached below uncached");
    StCodecProbeGuard::SetCacheFile(nullptr);
    return result;
}
