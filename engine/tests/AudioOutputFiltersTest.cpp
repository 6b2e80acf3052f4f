// The wave format search of the audio writer chains, on a test source
// whose pin offers the types a test gives it.
#include "EngineTestSupport.h"

#include "zkengine/AudioOutputFilters.h"
#include "zkengine/DirectShowFilter.h"
#include "zkengine/DirectShowGraph.h"
#include "zkengine/FilterPin.h"

using namespace enginetest;

namespace {

CMediaType Wave(DWORD rate, WORD channels, WORD bits)
{
    CMediaType type = AudioType(rate);
    auto* wave = reinterpret_cast<WAVEFORMATEX*>(type.Format());
    wave->nChannels = channels;
    wave->wBitsPerSample = bits;
    wave->nBlockAlign = WORD(channels * bits / 8);
    wave->nAvgBytesPerSec = rate * wave->nBlockAlign;
    return type;
}

class AudioOutputFiltersTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(mGraph.Create());
        mSource.SetId(CLSID_ZkTestSource);
        ASSERT_TRUE(mSource.Create());
        mStream = gLastSource->Stream();
        mOut.SetMediaType(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
    }
    void TearDown() override
    {
        mOut.Release();
        mSource.Release();
        mGraph.Release();
        EngineTest::TearDown();
    }
    // The rate of the type found, 0 for none.
    unsigned long Found(bool matchBitrate, bool singleRate)
    {
        AM_MEDIA_TYPE* type = mChain.FindWaveType(&mOut, matchBitrate, singleRate);
        if (type == nullptr)
            return 0;
        unsigned long rate = reinterpret_cast<WAVEFORMATEX*>(type->pbFormat)->nSamplesPerSec;
        DeleteMediaType(type);
        return rate;
    }

    CDirectShowGraph mGraph;
    CDirectShowFilter mSource{&mGraph, "Source"};
    CFilterPin mOut{&mSource, "", false};
    CTestSourceStream* mStream = nullptr;
    CWavAudioOutputFilters mChain{&mGraph};
};

} // namespace

TEST_F(AudioOutputFiltersTest, MultiplesOfTheWantedRateAreTriedUpTo96kHz)
{
    struct Case {
        unsigned long wanted;
        DWORD offered;
        bool single;
        unsigned long found;
    };
    for (Case c : {Case{22050, 44100, false, 44100}, Case{22050, 44100, true, 0}, Case{22050, 110250, false, 110250},
                   Case{22050, 132300, false, 0}, Case{48000, 144000, false, 144000},
                   Case{48000, 192000, false, 0}, Case{44100, 44100, true, 44100}}) {
        SCOPED_TRACE(testing::Message() << c.wanted << " from " << c.offered);
        mStream->types = {Wave(8000, 2, 16), Wave(c.offered, 2, 16)};
        mChain.SetSampleRate(c.wanted);
        EXPECT_EQ(Found(false, c.single), c.found);
    }
}

TEST_F(AudioOutputFiltersTest, ChannelsSampleSizeAndBitrateMustMatch)
{
    mChain.SetSampleRate(44100);
    mStream->types = {Wave(44100, 1, 16), Wave(44100, 2, 8), Wave(44100, 2, 24)};
    EXPECT_EQ(Found(false, true), 0u); // stereo 16-bit is not offered
    mChain.SetBitsPerSample(24);         // other sizes take any
    EXPECT_EQ(Found(false, true), 44100u);
    mChain.SetBitsPerSample(8);
    EXPECT_EQ(Found(false, true), 44100u);
    // 8 x 88200 bytes per second is the bitrate to match.
    mChain.SetBitrate(128000);
    EXPECT_EQ(Found(true, true), 0u);
    mChain.SetBitrate(705600);
    EXPECT_EQ(Found(true, true), 44100u);
    // The input's own format kept: nothing is forced.
    mChain.SetUseOriginal(true);
    EXPECT_EQ(Found(false, true), 0u);
}
