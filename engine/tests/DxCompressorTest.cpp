/*
 * Checks how compressor descriptions decide which container types they suit and which audio
 * settings they offer. Support is recorded per container type number, and the video and audio
 * compressors put rules of their own on top of those records. Audio settings are heap objects
 * built by a small helper and handed to a compressor, which keeps them sorted and answers queries
 * on bitrate, sample rate and channels. Names, records and settings are all made up by the tests,
 * so no installed codec has a say in the results.
 */
#include <gtest/gtest.h>

#include "zkengine/DxCompressor.h"

namespace {

// Returns a new object that belongs to the caller until it is passed to AddSetting.
CAudioCompressorSetting* Setting(unsigned long rate, unsigned short channels, unsigned short bits,
                                 unsigned long bitrate)
{
    auto* s = new CAudioCompressorSetting;
    s->SetSampleRate(rate);
    s->SetChannelCount(channels);
    s->SetBitsPerSample(bits);
    s->SetBitrate(bitrate);
    return s;
}

} // namespace

TEST(DxCompressor, MuxSupportRecords)
{
    CDxCompressor c;
    EXPECT_EQ(c.GetMuxSupport(1), kMuxUnknown);
    c.SetMuxSupport(kMuxSupported, 1);
    c.SetMuxSupport(kMuxUnknown, 5); // anything but 1 is "not supported"
    EXPECT_EQ(c.GetMuxSupport(1), kMuxSupported);
    EXPECT_EQ(c.GetMuxSupport(5), kMuxNotSupported);
    // A second call for the same type replaces the earlier answer.
    c.SetMuxSupport(kMuxNotSupported, 1);
    EXPECT_EQ(c.GetMuxSupport(1), kMuxNotSupported);
    c.Reset();
    // Reset drops the records themselves, so the lookup finds nothing rather than a record marked
    // unknown.
    EXPECT_EQ(c.FindMuxSupport(1), nullptr);
}

TEST(DxCompressor, VideoFamiliesFollowAvi)
{
    // Type 2000 goes by "DivX" in the name, whatever its case, and 2001 by "XviD". Type 1 goes by
    // the record alone, so Cinepak passes there and fails for 2000.
    struct Case {
        const char* name;
        ESplitterType type;
        EMuxSupport expected;
    } cases[] = {
        {"DivX Pro 5.0 Codec", 2000, kMuxSupported}, {"my DIVX", 2000, kMuxSupported},
        {"Cinepak Codec by Radius", 2000, kMuxNotSupported}, {"XviD MPEG-4 Codec", 2001, kMuxSupported},
        {"DivX Pro 5.0 Codec", 2001, kMuxNotSupported},      {"Cinepak Codec by Radius", 1, kMuxSupported},
    };
    for (const Case& c : cases) {
        CVideoCompressor v;
        v.SetDisplayName(c.name);
        // The one record is for type 1; the answers for 2000 and 2001 are worked out from it and
        // the name.
        v.SetMuxSupport(kMuxSupported, 1);
        EXPECT_EQ(v.GetMuxSupport(c.type), c.expected) << c.name << " " << c.type;
    }
    CVideoCompressor dv;
    EXPECT_FALSE(dv.IsDv());
    // A support record for type 15 is what turns a compressor into a DV one.
    dv.SetMuxSupport(kMuxSupported, 15);
    EXPECT_TRUE(dv.IsDv());
}

TEST(DxCompressor, AudioMuxRules)
{
    CAudioCompressor pcm;
    pcm.SetDisplayName("PCM");
    pcm.SetUncompressed(true);
    CAudioCompressor mp3;
    mp3.SetDisplayName("MPEG Layer-3");
    mp3.SetMuxSupport(kMuxSupported, 15); // records for DV do not count
    // mp3 and vorbis carry the same record for 1000, yet only vorbis is accepted below, so the
    // record alone does not decide.
    mp3.SetMuxSupport(kMuxSupported, 1000);
    mp3.SetMuxSupport(kMuxSupported, 1);
    CAudioCompressor vorbis;
    vorbis.SetDisplayName("Vorbis Encoder");
    vorbis.SetMuxSupport(kMuxSupported, 1000);
    EXPECT_EQ(pcm.GetMuxSupport(15), kMuxSupported);
    EXPECT_EQ(mp3.GetMuxSupport(15), kMuxNotSupported);
    EXPECT_EQ(mp3.GetMuxSupport(1000), kMuxNotSupported);
    EXPECT_EQ(vorbis.GetMuxSupport(1000), kMuxSupported);
    EXPECT_EQ(mp3.GetMuxSupport(2000), kMuxSupported);
    EXPECT_EQ(mp3.GetMuxSupport(2001), kMuxSupported);
    // Without a record for type 1 the answer is unknown, not a refusal.
    EXPECT_EQ(vorbis.GetMuxSupport(2001), kMuxUnknown);
}

TEST(DxCompressor, SettingsSortedByBitrateThenRateAfterEqualOnes)
{
    CAudioCompressor c;
    // Both have the same bitrate and rate, so only the order of adding separates them: `first`
    // ends at index 2 and `second` at 3, behind the 64000 setting and the 22050 one.
    CAudioCompressorSetting* first = Setting(44100, 2, 16, 128000);
    CAudioCompressorSetting* second = Setting(44100, 1, 16, 128000);
    c.AddSetting(first);
    c.AddSetting(Setting(22050, 2, 16, 128000));
    c.AddSetting(Setting(48000, 2, 16, 64000));
    c.AddSetting(second);
    ASSERT_EQ(c.GetSettingCount(), 4);
    EXPECT_EQ(c.GetSetting(0)->GetBitrate(), 64000u);
    EXPECT_EQ(c.GetSetting(1)->GetSampleRate(), 22050u);
    EXPECT_EQ(c.GetSetting(2), first);
    EXPECT_EQ(c.GetSetting(3), second);
    // RemoveSetting only takes the pointer out of the list, so the test has to delete the object
    // itself.
    c.RemoveSetting(second);
    delete second;
    EXPECT_EQ(c.GetSettingCount(), 3);
}

TEST(DxCompressor, DvTakesOnlyStereo16BitAtDvRates)
{
    // 44100 is a DV rate, as SettingQueries shows, so that row fails for its single channel; 22050
    // fails for its rate. Bits per sample stay at the constructor's value.
    struct Case {
        unsigned long rate;
        unsigned short channels;
        bool dv;
    } cases[] = {{48000, 2, true}, {32000, 2, true}, {44100, 1, false}, {22050, 2, false}};
    for (const Case& c : cases) {
        CAudioCompressorSetting s;
        s.SetSampleRate(c.rate);
        s.SetChannelCount(c.channels);
        EXPECT_EQ(s.IsCompatibleWith(15), c.dv) << c.rate;
        EXPECT_TRUE(s.IsCompatibleWith(1));
    }
}

TEST(DxCompressor, SettingQueries)
{
    CAudioCompressor c;
    c.AddSetting(Setting(44100, 2, 16, 64000));
    c.AddSetting(Setting(44100, 2, 16, 128000));
    c.AddSetting(Setting(22050, 1, 16, 32000));
    c.AddSetting(Setting(88200, 2, 16, 256000));

    // Equal distance: the earlier one.
    EXPECT_EQ(c.GetClosestBirate(1, 44100, 2, 16, 96000), 64000u);
    // 128000 is 8000 away and 64000 is 56000 away, so the higher one wins.
    EXPECT_EQ(c.GetClosestBirate(1, 44100, 2, 16, 120000), 128000u);
    // The sample rate must match exactly; 0 means that no setting qualifies.
    EXPECT_EQ(c.GetClosestBirate(1, 8000, 2, 16, 120000), 0u);
    EXPECT_EQ(c.GetClosestBirate(15, 22050, 1, 16, 32000), 0u); // not for DV

    // Arguments left out match anything; each one given narrows the search.
    EXPECT_TRUE(c.HasSetting(1, 22050));
    EXPECT_TRUE(c.HasSetting(1, 22050, 1));
    EXPECT_FALSE(c.HasSetting(1, 22050, 2));
    EXPECT_TRUE(c.HasSetting(1, 44100, 2, 16, 128000));
    EXPECT_FALSE(c.HasSetting(15, 22050));

    EXPECT_EQ(c.GetHighestSampleRate(1), 88200u);
    EXPECT_EQ(c.GetHighestSampleRate(15), 44100u); // 88200 is no DV rate

    CPointerList found;
    EXPECT_TRUE(c.CollectSettings(44100, 2, 16, found));
    EXPECT_EQ(found.GetItemCount(), 2);
    CPointerList none;
    EXPECT_FALSE(c.CollectSettings(44100, 1, 16, none));

    // 11025 steps: 88200 is 8 x 11025 and within 96000; 99225 and above are skipped.
    CAudioCompressor high;
    // 99225 is 9 x 11025, so the upper limit rules it out and not the step.
    high.AddSetting(Setting(99225, 2, 16, 1));
    EXPECT_FALSE(high.HasCompatibleSetting(1, 11025));
    EXPECT_TRUE(c.HasCompatibleSetting(1, 11025));
}
