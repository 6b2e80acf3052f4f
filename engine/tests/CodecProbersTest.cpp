// The compressor and capture probes with their codec cache, on the real
// graph: the platform's four audio compressors behind the audio test
// source, the system's and our own multiplexers, and codecs.ini in the
// test's folder.
#include "ModuleTestSupport.h"

#include <fstream>
#include <sstream>

#include "plat/codecs/guids.h"
#include "zkengine/CodecProbers.h"
#include "zkengine/DirectShowSystem.h"
#include "zkengine/DxCompressor.h"

using namespace enginetest;

namespace {

class CodecProbersTest : public ModuleTest {
protected:
    std::string Cache() const { return std::string(StCodecProbeGuard::GetCacheFile()); }
    // A missing key reads as an empty string, so comparing with "" checks that the prober never
    // wrote that key.
    std::string Read(const char* section, const char* key)
    {
        char buffer[256] = {};
        GetPrivateProfileStringA(section, key, "", buffer, sizeof buffer, Cache().c_str());
        return buffer;
    }
    // Plants entries in the same file the probers read, so it must run before Probe. A failed
    // assertion here ends only this helper, not the calling test.
    void Write(const char* section, const char* key, const char* value)
    {
        ASSERT_TRUE(WritePrivateProfileStringA(section, key, value, Cache().c_str()));
    }
    // Compares the whole name with its case and gives null when it is absent. The list must hold
    // audio compressors, because the cast is unchecked, and the entry stays the list's property.
    static CAudioCompressor* Find(CPointerList& list, const char* name)
    {
        for (int i = 0; i < list.GetItemCount(); ++i) {
            auto* entry = static_cast<CAudioCompressor*>(list.GetAt(i));
            if (std::strcmp(entry->GetDisplayName(), name) == 0)
                return entry;
        }
        return nullptr;
    }
    static bool Has(CAudioCompressor* entry, unsigned long rate, unsigned short channels, unsigned short bits,
                    unsigned long bitrate)
    {
        // The same 5 is passed for each entry, also for the Vorbis encoder, which is expected not
        // to support that multiplexer; the question here is about the format alone.
        return entry->HasSetting(5, rate, channels, bits, bitrate);
    }
    // Joins the settings in list order as "rate,channels,bits,bitrate;", the order the cache lines
    // use too. One string comparison thus checks values, order and count together.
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


// What the probe finds of each platform compressor, and what it stores.
TEST_F(CodecProbersTest, ProbesEveryPlatformCompressor)
{
    struct Case {
        const char* name;
        bool uncompressed;
        EMuxSupport avi, wav, mp3, ogg, mp4, mkv;
        // One format it must give: rate, channels, bits, bitrate.
        unsigned long rate;
        // Zero is a real expected value here: the MP3 formats have no sample size and the Vorbis
        // format has no bitrate. For PCM the bitrate follows from the rest: 44100 x 2 x 16 =
        // 1411200.
        unsigned short channels, bits;
        unsigned long bitrate;
    };
    const EMuxSupport yes = kMuxSupported, no = kMuxNotSupported;
    const Case cases[] = {
        {"PCM", true, yes, yes, no, no, no, no, 44100, 2, 16, 1411200},
        {"MPEG Layer-3", false, yes, yes, yes, no, no, no, 44100, 2, 0, 128000},
        {"Vorbis Encoder", false, no, no, no, yes, no, no, 44100, 2, 16, 0},
        {"Windows Media Audio V2", false, yes, yes, no, no, no, no, 44100, 2, 16, 128000},
    };
    CAudioCompressorProber prober;
    prober.Probe();
    CPointerList& found = prober.GetCompressors();
    // Together with the four names looked up below, this shows that nothing else was found.
    ASSERT_EQ(found.GetItemCount(), 4);
    // The probe graph is gone.
    EXPECT_EQ(prober.GetGraph(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAudioCompressor* entry = Find(found, c.name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(std::string(entry->GetDeviceName()),
                  std::string("@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\") + c.name);
        EXPECT_NE(entry->GetId(), GUID_NULL);
        EXPECT_EQ(entry->GetUncompressed(), c.uncompressed);
        EXPECT_FALSE(entry->GetHasBadSettings());
        // The six numbers are the multiplexer types, asked for in the order of the Case fields: 1
        // avi, 5 wav, 2 mp3, 1000 ogg, 17 mp4 and 2010 mkv.
        EXPECT_EQ(entry->GetMuxSupport(1), c.avi);
        EXPECT_EQ(entry->GetMuxSupport(5), c.wav);
        EXPECT_EQ(entry->GetMuxSupport(2), c.mp3);
        EXPECT_EQ(entry->GetMuxSupport(1000), c.ogg);
        EXPECT_EQ(entry->GetMuxSupport(17), c.mp4);
        EXPECT_EQ(entry->GetMuxSupport(2010), c.mkv);
        EXPECT_TRUE(Has(entry, c.rate, c.channels, c.bits, c.bitrate)) << Settings(entry);
        // Each format once.
        for (int i = 0; i < entry->GetSettingCount(); ++i) {
            // Starting at i + 1 compares each pair once and never an entry with itself; PCM's 36
            // settings make 630 pairs.
            for (int j = i + 1; j < entry->GetSettingCount(); ++j) {
                CAudioCompressorSetting* a = entry->GetSetting(i);
                CAudioCompressorSetting* b = entry->GetSetting(j);
                EXPECT_FALSE(a->GetSampleRate() == b->GetSampleRate() && a->GetChannelCount() == b->GetChannelCount() &&
                             a->GetBitsPerSample() == b->GetBitsPerSample() && a->GetBitrate() == b->GetBitrate());
            }
        }
        // Stored under the friendly name, the guard cleared again.
        EXPECT_EQ(Read(c.name, "Blocked"), "0");
        EXPECT_EQ(Read(c.name, "Device"), std::string(entry->GetDeviceName()));
        EXPECT_EQ(Read(c.name, "PCM"), c.uncompressed ? "1" : "0");
        EXPECT_EQ(Read(c.name, "Mp3"), c.mp3 == yes ? "1" : "0");
        EXPECT_EQ(Read(c.name, "Ogg"), c.ogg == yes ? "1" : "0");
        // "Choice" holds the number of settings, and the settings sit under the keys from "0" on,
        // so PCM with 36 uses "0" to "35".
        EXPECT_EQ(Read(c.name, "Choice"), std::to_string(entry->GetSettingCount()));
        CAudioCompressorSetting* first = entry->GetSetting(0);
        EXPECT_EQ(Read(c.name, "0"), std::to_string(first->GetSampleRate()) + "," +
                                         std::to_string(first->GetChannelCount()) + "," +
                                         std::to_string(first->GetBitsPerSample()) + "," +
                                         std::to_string(first->GetBitrate()));
    }
    EXPECT_EQ(Find(found, "PCM")->GetSettingCount(), 36); // every test format
    // The prober builds a graph of its own, and the fixture's graph must stay empty.
    EXPECT_EQ(FiltersInGraph(mGraph), 0);
}

TEST_F(CodecProbersTest, ACachedSectionIsUsedWithoutProbing)
{
    Write("PCM", "Device", "cached device");
    Write("PCM", "PCM", "1");
    Write("PCM", "Avi", "1");
    Write("PCM", "Wav", "0");
    Write("PCM", "Mp3", "0");
    // Three lines are announced, and the keys "0" to "2" are read.
    Write("PCM", "Choice", "3");
    // The planted formats keep to rate x channels x bits, as 12345 x 1 x 8 = 98760, but the odd
    // rate makes it plain that they came from the cache.
    Write("PCM", "0", "12345,1,8,98760");
    Write("PCM", "1", "8000,1,8,0"); // bitrate 0: only the Vorbis encoder keeps it
    Write("PCM", "2", "22050,2,16,705600");
    // No "Avi" key is planted for this section; the check further down shows that a missing key
    // counts as not supported.
    Write("Vorbis Encoder", "Ogg", "1");
    Write("Vorbis Encoder", "Choice", "1");
    Write("Vorbis Encoder", "0", "44100,2,16,0");
    // A section that names MP3 support is never a cache entry.
    Write("MPEG Layer-3", "Mp3", "1");
    Write("MPEG Layer-3", "Choice", "3");
    // A marker no encoder would report. Finding 1,1,1,1 among the settings later would mean that
    // the section had been loaded after all.
    Write("MPEG Layer-3", "0", "1,1,1,1");
    CAudioCompressorProber prober;
    prober.Probe();
    CPointerList& found = prober.GetCompressors();
    ASSERT_EQ(found.GetItemCount(), 4);

    CAudioCompressor* pcm = Find(found, "PCM");
    ASSERT_NE(pcm, nullptr);
    // The middle line is gone because its bitrate is 0, and the lines around it keep their order.
    EXPECT_EQ(Settings(pcm), "12345,1,8,98760;22050,2,16,705600;");
    EXPECT_STREQ(pcm->GetDeviceName(), "cached device");
    EXPECT_TRUE(pcm->GetUncompressed());
    EXPECT_EQ(pcm->GetMuxSupport(1), kMuxSupported);
    EXPECT_EQ(pcm->GetMuxSupport(5), kMuxNotSupported);
    EXPECT_EQ(pcm->GetMuxSupport(2), kMuxNotSupported);
    EXPECT_EQ(Read("PCM", "Blocked"), ""); // never guarded: not probed
    // Still 3 although only two settings were accepted: loading a section does not rewrite it.
    EXPECT_EQ(Read("PCM", "Choice"), "3");

    CAudioCompressor* vorbis = Find(found, "Vorbis Encoder");
    ASSERT_NE(vorbis, nullptr);
    EXPECT_EQ(Settings(vorbis), "44100,2,16,0;");
    EXPECT_EQ(vorbis->GetMuxSupport(1000), kMuxSupported);
    EXPECT_EQ(vorbis->GetMuxSupport(1), kMuxNotSupported);

    // Probed again and its section rewritten.
    CAudioCompressor* mp3 = Find(found, "MPEG Layer-3");
    ASSERT_NE(mp3, nullptr);
    EXPECT_FALSE(Has(mp3, 1, 1, 1, 1));
    // A real format in place of the marker shows that the encoder was probed, and the stored count
    // below must match the new list.
    EXPECT_TRUE(Has(mp3, 44100, 2, 0, 128000));
    EXPECT_EQ(Read("MPEG Layer-3", "Choice"), std::to_string(mp3->GetSettingCount()));
    EXPECT_EQ(Read("MPEG Layer-3", "Blocked"), "0");
}

TEST_F(CodecProbersTest, ABlockedCompressorIsSkippedButTheMp3OneIsProbed)
{
    // None of these sections has a "Choice", so none counts as cached and the guard alone decides.
    for (const char* name : {"PCM", "Vorbis Encoder", "MPEG Layer-3"})
        Write(name, "Blocked", "1");
    // A cached section is loaded before the guard is looked at.
    Write("Windows Media Audio V2", "Blocked", "1");
    // This makes the section a usable cache entry, which is why the guard set beside it does not
    // matter.
    Write("Windows Media Audio V2", "Choice", "1");
    Write("Windows Media Audio V2", "0", "44100,2,16,128000");
    CAudioCompressorProber prober;
    prober.Probe();
    CPointerList& found = prober.GetCompressors();
    EXPECT_EQ(Find(found, "PCM"), nullptr);
    EXPECT_EQ(Find(found, "Vorbis Encoder"), nullptr);
    // Skipping leaves the section as it was: the guard is still set and no count has been written.
    EXPECT_EQ(Read("PCM", "Blocked"), "1");
    EXPECT_EQ(Read("PCM", "Choice"), "");
    ASSERT_NE(Find(found, "Windows Media Audio V2"), nullptr);
    EXPECT_EQ(Find(found, "Windows Media Audio V2")->GetSettingCount(), 1);
    // The MP3 encoder is probed whatever its guard says.
    CAudioCompressor* mp3 = Find(found, "MPEG Layer-3");
    ASSERT_NE(mp3, nullptr);
    EXPECT_GT(mp3->GetSettingCount(), 0);
    // The finished probe has cleared the guard that was planted.
    EXPECT_EQ(Read("MPEG Layer-3", "Blocked"), "0");
    // One from the cache, Windows Media Audio V2, and one from the probe, the MP3 encoder.
    EXPECT_EQ(found.GetItemCount(), 2);

    // The guard itself.
    EXPECT_FALSE(StCodecProbeGuard::IsBlocked("Elsewhere"));
    {
        // The constructor sets "Blocked" in the file and the destructor clears it. A process that
        // dies in the middle of a probe never reaches the destructor, so the mark stays and later
        // runs skip that compressor.
        StCodecProbeGuard guard("Elsewhere");
        EXPECT_TRUE(StCodecProbeGuard::IsBlocked("Elsewhere"));
    }
    EXPECT_FALSE(StCodecProbeGuard::IsBlocked("Elsewhere"));
    // The key is kept with the value 0, not removed, so "0" tells a finished probe from the "" of
    // one never begun.
    EXPECT_EQ(Read("Elsewhere", "Blocked"), "0");
}

TEST_F(CodecProbersTest, ADamagedCacheIsSkippedWithoutACrash)
{
    {
        // Binary mode, so that the control and high bytes reach the file unchanged.
        std::ofstream out(Cache(), std::ios::binary);
        // Choice=7 makes the keys "0" to "6" be read. Only key 4 is a valid format, so one setting
        // must come out, and neither the bad lines before it nor the missing key 3 may end the
        // reading early.
        out << "not an ini line\n=no key\n[unclosed\n\x01\x02\xff\xfe\n"
               "[PCM]\nChoice=7\nPCM=1\nWav=yes\nAvi=-3\n"
               "0=8000,1,8\n"                          // three numbers
               "1=abc,def,ghi,jkl\n"                   // no numbers
               "2=-44100,2,16,1411200\n"               // negative rate
               "4=44100,2,16,1411200\n"                // the one good line (3 is missing)
               "5=99999999999999999999,1,8,64000\n"    // out of range
               "6=44100,0,16,1411200\n"                // no channels
               "garbage without equals\n"
               "[Vorbis Encoder]\nChoice=-1\n0=1,1,1,0\n"
               "[Windows Media Audio V2]\nChoice=4294967295\n"
               "[MPEG Layer-3]\nChoice=abc\n";
    }
    CAudioCompressorProber prober;
    prober.Probe();
    CPointerList& found = prober.GetCompressors();
    // A damaged section costs no compressor: each is either loaded from what is usable or probed
    // again.
    ASSERT_EQ(found.GetItemCount(), 4);
    CAudioCompressor* pcm = Find(found, "PCM");
    ASSERT_NE(pcm, nullptr);
    EXPECT_EQ(Settings(pcm), "44100,2,16,1411200;");
    EXPECT_EQ(pcm->GetMuxSupport(5), kMuxNotSupported); // "yes" reads as 0
    // Nor does the planted -3 count as support.
    EXPECT_EQ(pcm->GetMuxSupport(1), kMuxNotSupported);
    // Counts that no compressor lists make the section no cache entry: the
    // compressor is probed again and its section rewritten.
    for (const char* name : {"Vorbis Encoder", "Windows Media Audio V2", "MPEG Layer-3"}) {
        SCOPED_TRACE(name);
        CAudioCompressor* entry = Find(found, name);
        ASSERT_NE(entry, nullptr);
        // The planted sections hold one line at most, so more than one setting can only come from
        // a new probe.
        EXPECT_GT(entry->GetSettingCount(), 1);
        EXPECT_EQ(Read(name, "Choice"), std::to_string(entry->GetSettingCount()));
    }
    // A cache that is not an ini file at all.
    {
        // Truncating matters here, since the probe above has just rewritten parts of the file.
        std::ofstream out(Cache(), std::ios::binary | std::ios::trunc);
        // 7919 is odd, so the low byte runs through all 256 values before it repeats. The 4096
        // bytes hold each value 16 times, zero bytes, line breaks and brackets included.
        for (int i = 0; i < 4096; ++i)
            out.put(char((i * 7919) & 0xff));
    }
    CAudioCompressorProber again;
    again.Probe();
    // Only the count is checked: noise in the cache must not hide a compressor.
    EXPECT_EQ(again.GetCompressors().GetItemCount(), 4);
}

namespace {

// The MP3 settings pruning, on entries of our own making.
class PruningProber : public CAudioCompressorProber {
public:
    using CAudioCompressorProber::PruneMp3Settings;
};

// Builds an entry with six settings, three of which fit the standard table. The caller must delete
// it.
CAudioCompressor* Mp3Entry(const char* name, bool bad)
{
    auto* entry = new CAudioCompressor;
    entry->SetDisplayName(name);
    entry->SetHasBadSettings(bad);
    // Rate, channels and bitrate. The first, third and last rows are the ones that survive; the
    // others fail on a bitrate of 130000, on 12000 with 8000, and on three channels.
    const unsigned long formats[][3] = {{44100, 2, 128000}, {44100, 2, 130000}, {22050, 1, 24000},
                                        {12000, 1, 8000},   {44100, 3, 128000}, {8000, 1, 8000}};
    for (const auto& f : formats) {
        auto* s = new CAudioCompressorSetting;
        s->SetSampleRate(f[0]);
        s->SetChannelCount(static_cast<unsigned short>(f[1]));
        // MP3 formats carry no sample size, as in the probed entries.
        s->SetBitsPerSample(0);
        s->SetBitrate(f[2]);
        entry->AddSetting(s);
    }
    return entry;
}

} // namespace

TEST_F(CodecProbersTest, BadMp3SettingsArePrunedToTheStandardTable)
{
    struct Case {
        const char* name;
        bool bad;
        int left;
    };
    // Pruning needs both a known MP3 encoder name and the bad-settings mark. Either one alone, as
    // in the last two rows, leaves all six settings.
    for (Case c : {Case{"MPEG Layer-3", true, 3}, Case{"LAME-MP3", true, 3}, Case{"MPEG Layer-3", false, 6},
                   Case{"Other Codec", true, 6}}) {
        SCOPED_TRACE(c.name);
        PruningProber prober;
        CAudioCompressor* entry = Mp3Entry(c.name, c.bad);
        prober.PruneMp3Settings(entry);
        EXPECT_EQ(entry->GetSettingCount(), c.left);
        if (c.left == 3) {
            // The settings come out by rising rate although the 44100 one was added first, so
            // nothing may rely on the order of insertion.
            EXPECT_EQ(Settings(entry), "8000,1,0,8000;22050,1,0,24000;44100,2,0,128000;");
        }
        // Pruning does not take the entry over; it is still the test's to free.
        delete entry;
    }
}

// An empty result must be clean as well: no entries, no probe graph left and no section written to
// the cache.
TEST_F(CodecProbersTest, WithoutCameraOrVideoCompressorTheVideoProbesFindNothing)
{
    CVideoCompressorProber compressors;
    compressors.Probe();
    EXPECT_EQ(compressors.GetCompressors().GetItemCount(), 0);
    EXPECT_EQ(compressors.GetGraph(), nullptr);
    CVideoCaptureProber captures;
    captures.Probe();
    EXPECT_EQ(captures.GetDevices().GetItemCount(), 0);
    EXPECT_EQ(captures.GetGraph(), nullptr);
    // Nothing probed, nothing stored.
    char sections[64] = {};
    // The call returns the number of characters copied, so 0 means that the file has no section at
    // all.
    EXPECT_EQ(GetPrivateProfileSectionNamesA(sections, sizeof sections, Cache().c_str()), 0u);
}

TEST_F(CodecProbersTest, TheCatalogueHoldsTheProbedFormatsCachedOrNot)
{
    std::string uncached;
    // The first round probes and writes the cache, the second builds the catalogue from it. The
    // system is local to the loop body, so nothing but the file carries over.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CDirectShowSystem system;
        ASSERT_EQ(system.GetAudioCompressorCount(), 4);
        CAudioCompressor* pcm = system.GetAudioCompressor(0);
        EXPECT_STREQ(pcm->GetDisplayName(), "PCM");
        EXPECT_TRUE(pcm->GetUncompressed());
        // Other compressors support types 5 and 1 as well, yet PCM, the first in the list, must be
        // the answer to both.
        EXPECT_EQ(system.FindAudioCompressor(ESplitterType(5)), pcm);
        EXPECT_EQ(system.FindAudioCompressor(ESplitterType(1)), pcm);
        EXPECT_EQ(system.FindAudioCompressor(ESplitterType(2)), system.FindAudioCompressor("MPEG Layer-3"));
        EXPECT_EQ(system.FindAudioCompressor(ESplitterType(1000)), system.FindAudioCompressor("Vorbis Encoder"));
        // No platform compressor supports type 17, and the answer is null, not some fallback.
        EXPECT_EQ(system.FindAudioCompressor(ESplitterType(17)), nullptr);
        EXPECT_TRUE(pcm->HasSetting(5, 44100, 2, 16));
        EXPECT_EQ(system.GetHighestSampleRate(pcm, 5), 96000u);
        EXPECT_TRUE(system.FindAudioCompressor("MPEG Layer-3")->HasSetting(2, 44100, 2, 0, 320000));
        // Only the image entries: no video compressor here.
        EXPECT_EQ(system.GetVideoCompressorCount(), 3);
        std::string all;
        for (int i = 0; i < system.GetAudioCompressorCount(); ++i) {
            CAudioCompressor* entry = system.GetAudioCompressor(i);
            // One line per entry with its name, its settings and three support values. Comparing
            // the whole text also catches a changed order of the compressors.
            all += std::string(entry->GetDisplayName()) + ":" + Settings(entry) +
                   std::to_string(entry->GetMuxSupport(1)) + std::to_string(entry->GetMuxSupport(5)) +
                   std::to_string(entry->GetMuxSupport(1000)) + "\n";
        }
        if (round == 0)
            uncached = all;
        else
            EXPECT_EQ(all, uncached); // the cache gives what the probe found
    }
}

namespace {

// The engine's colour converter listed as a video compressor, the only
// kind of video filter the platform has that a probe can take for one.
void ListStandInEncoder(REFCLSID, void*, PLAT_DEVICE_LIST* list)
{
    // Adds a single device, which is what lets the probe helper below insist on exactly one entry.
    PlatAddDevice(list, u"ZK Stand-in Encoder", CLSID_ZelkoraColorConverter, nullptr);
}

} // namespace

TEST_F(CodecProbersTest, AVideoCompressorGetsItsBlockSizeAndIsCached)
{
    const char* name = "ZK Stand-in Encoder";
    DWORD cookie = 0;
    ASSERT_EQ(PlatRegisterDeviceProvider(CLSID_VideoCompressorCategory, ListStandInEncoder, nullptr, &cookie), S_OK);
    // Gives null unless exactly one compressor was found. The entry belongs to the prober, so each
    // block below keeps its prober alive while it looks at the entry.
    auto probe = [](CVideoCompressorProber& prober) -> CVideoCompressor* {
        prober.Probe();
        return prober.GetCompressors().GetItemCount() == 1
                   ? static_cast<CVideoCompressor*>(prober.GetCompressors().GetAt(0))
                   : nullptr;
    };
    {
        CVideoCompressorProber prober;
        CVideoCompressor* entry = probe(prober);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->GetDisplayName(), name);
        EXPECT_EQ(entry->GetId(), CLSID_ZelkoraColorConverter);
        // It takes the first square size, 321: any multiple of 1.
        EXPECT_EQ(entry->GetBlockSize(), 1);
        EXPECT_EQ(entry->GetFixedSizes(), 0u);
        // The converter passes for an AVI compressor, and the cache must record the same answer
        // under "Avi".
        EXPECT_EQ(entry->GetMuxSupport(1), kMuxSupported);
        EXPECT_EQ(Read(name, "Block"), "1");
        EXPECT_EQ(Read(name, "Fixed"), "0");
        EXPECT_EQ(Read(name, "Avi"), "1");
        EXPECT_EQ(Read(name, "Blocked"), "0");
        EXPECT_EQ(Read(name, "Device"), std::string(entry->GetDeviceName()));
    }
    // A cached section is used as it stands, guard or not.
    Write(name, "Block", "16");
    // These overwrite values the first probe stored. A block size of 16 and the DV mark are not
    // what the probe found, so seeing them proves that the cache was used.
    Write(name, "DV", "1");
    Write(name, "Blocked", "1");
    {
        CVideoCompressorProber prober;
        CVideoCompressor* entry = probe(prober);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetBlockSize(), 16);
        EXPECT_TRUE(entry->IsDv());
    }
    // No block size and no sizes: not a cache entry; blocked, it is skipped
    // (no exception for video compressors), then probed once cleared.
    Write(name, "Block", "0");
    {
        // "Fixed" is still 0 from the first probe, so the section now has no size to offer, and
        // "Blocked" is still 1 from above. Both are needed for the compressor to disappear.
        CVideoCompressorProber prober;
        EXPECT_EQ(probe(prober), nullptr);
    }
    Write(name, "Blocked", "0");
    {
        CVideoCompressorProber prober;
        CVideoCompressor* entry = probe(prober);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetBlockSize(), 1);
        EXPECT_EQ(Read(name, "Block"), "1");
        // The planted DV mark is overwritten too: a new probe stores its own result for the
        // section and keeps no leftovers.
        EXPECT_EQ(Read(name, "DV"), "0");
    }
    EXPECT_EQ(PlatUnregisterDeviceProvider(cookie), S_OK);
}

namespace {

// The platform's PCM compressor listed again under names the probe treats
// apart: an empty one and two makers whose compressors are never probed.
void ListRenamedCompressors(REFCLSID, void*, PLAT_DEVICE_LIST* list)
{
    // All three names lead to the same working compressor, so only the name can be the reason for
    // leaving one out.
    for (const char16_t* name : {u"", u"Voxware MetaSound", u"Lernout & Hauspie CELP"})
        PlatAddDevice(list, name, CLSID_PlatPcmCompressor, nullptr);
}

} // namespace

TEST_F(CodecProbersTest, UnnamedAndExcludedCompressorsAreNotProbed)
{
    DWORD cookie = 0;
    ASSERT_EQ(PlatRegisterDeviceProvider(CLSID_AudioCompressorCategory, ListRenamedCompressors, nullptr, &cookie),
              S_OK);
    {
        CAudioCompressorProber prober;
        prober.Probe();
        // Just the platform's own four; PCM still counts once under its proper name.
        EXPECT_EQ(prober.GetCompressors().GetItemCount(), 4);
        EXPECT_EQ(Find(prober.GetCompressors(), "Voxware MetaSound"), nullptr);
        // An empty "Blocked" shows that the guard was never set, so the probe did not even begin.
        // The same holds for the two names below.
        EXPECT_EQ(Read("Voxware MetaSound", "Blocked"), "");
        EXPECT_EQ(Read("Lernout & Hauspie CELP", "Blocked"), "");
        EXPECT_EQ(Read("", "Blocked"), "");
    }
    // A cached section is still loaded: the exclusion only spares the probe.
    Write("Voxware MetaSound", "Choice", "1");
    // Taken over as written: 16000 is not 8000 x 1 x 16 = 128000, so the bitrate is not recomputed
    // or checked against the other numbers.
    Write("Voxware MetaSound", "0", "8000,1,16,16000");
    {
        CAudioCompressorProber prober;
        prober.Probe();
        CAudioCompressor* voxware = Find(prober.GetCompressors(), "Voxware MetaSound");
        ASSERT_NE(voxware, nullptr);
        EXPECT_EQ(Settings(voxware), "8000,1,16,16000;");
    }
    // Takes the renamed entries out again, so that other tests find only the platform's
    // compressors.
    EXPECT_EQ(PlatUnregisterDeviceProvider(cookie), S_OK);
}
