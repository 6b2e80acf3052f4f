// The compressor and capture probes with their codec cache, on the real
// graph: the platform's four audio compressors behind the audio test
// source, the system's and our own multiplexers, and codecs.ini in the
// test's folder.
#include "ModuleTestSupport.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "zkengine/CodecProbers.h"
#include "zkengine/DirectShowSystem.h"
#include "zkengine/DxCompressor.h"

using namespace enginetest;

namespace {

class CodecProbersTest : public ModuleTest {
protected:
    std::string Cache() const { return std::string(StCodecProbeGuard::GetCacheFile()); }
    std::string Read(const char* section, const char* key)
    {
        char buffer[256] = {};
        GetPrivateProfileStringA(section, key, "", buffer, sizeof buffer, Cache().c_str());
        return buffer;
    }
    void Write(const char* section, const char* key, const char* value)
    {
        ASSERT_TRUE(WritePrivateProfileStringA(section, key, value, Cache().c_str()));
    }
    static CAudioCompressor* Find(CPointerList& list, const char* name)
    {
        for (int i = 0; i < list.GetItemCount(); ++i) {
            auto* entry = static_cast<CAudioCompressor*>(list.GetAt(i));
            if (std::strcmp(entry->GetDisplayName(), name) == 0)
                return entry;
        }
        return nullptr;
    }
    static std::string Settings(CAudioCompressor* entry)
    {
        std::ostringstream out;
        for (int i = 0; i < entry->GetSettingCount(); ++i) {
            CAudioCompressorSetting* s = entry->GetSetting(i);
            out << s->GetSampleRate() << "," << s->GetChannelCount() << "," << s->GetBitsPerSample() << ","
                << s->GetBitrate() << ";";
        }
        return out.str();
    }
};

} // namespace

TEST_F(CodecProbersTest, Explore)
{
    CAudioCompressorProber prober;
    auto start = std::chrono::steady_clock::now();
    prober.Probe();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    printf("probe %lld ms\n", (long long)ms);
    CPointerList& list = prober.GetCompressors();
    for (int i = 0; i < list.GetItemCount(); ++i) {
        auto* e = static_cast<CAudioCompressor*>(list.GetAt(i));
        printf("%s dev=%s unc=%d bad=%d n=%d mux avi=%d wav=%d mp3=%d ogg=%d mp4=%d mkv=%d\n  %s\n",
               (const char*)e->GetDisplayName(), (const char*)e->GetDeviceName(), e->GetUncompressed(),
               e->GetHasBadSettings(), e->GetSettingCount(), e->GetMuxSupport(1), e->GetMuxSupport(5),
               e->GetMuxSupport(2), e->GetMuxSupport(1000), e->GetMuxSupport(17), e->GetMuxSupport(2010),
               Settings(e).c_str());
    }
    std::ifstream in(Cache());
    std::stringstream text;
    text << in.rdbuf();
    printf("%s\n", text.str().substr(0, 3000).c_str());
    CAudioCompressorProber again;
    start = std::chrono::steady_clock::now();
    again.Probe();
    ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    printf("cached probe %lld ms, %d\n", (long long)ms, again.GetCompressors().GetItemCount());
}
