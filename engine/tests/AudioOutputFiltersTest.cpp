// The wave format search of the audio writer chains, on a test source
// whose pin offers the types a test gives it, and the preview of a
// recording's level picture.
#include "RegistrationTool.h"
#include "EngineTestSupport.h"

#include "../../platform/dshow/tests/TestFrameSource.h"
#include "zkengine/AudioOutputFilters.h"
#include "zkengine/DirectShowFilter.h"
#include "zkengine/DirectShowGraph.h"
#include "zkengine/FilterPin.h"
#include "zkengine/OwnFilterWrappers.h"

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

// A picture source of one type, made by class id.
const GUID kPictureSourceId = {0x7a10c001, 0x51e2, 0x4b7d, {0x9e, 0x11, 0x3c, 0x55, 0x10, 0x00, 0x01, 0x01}};
CMediaType gPictureType;

HRESULT CreatePictureSource(IUnknown*, REFIID riid, void** ppv)
{
    return Hand(new (std::nothrow) FrameSource(gPictureType), S_OK, riid, ppv);
}

class PreviewChain : public CWavAudioOutputFilters {
public:
    using CWavAudioOutputFilters::CWavAudioOutputFilters;
    using CAudioOutputFilters::ConnectPreview;
};

// The preview with the real renderer and scaler.
class AudioOutputPreviewTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_EQ(zktest::RegisterModule("libzkvideofx.so"), 0u);
        ASSERT_TRUE(SUCCEEDED(PlatRegisterBuiltinClass(kPictureSourceId, CreatePictureSource)));
        ASSERT_TRUE(mGraph.Create());
    }
    void TearDown() override
    {
        mGraph.Release();
        PlatUnregisterBuiltinClass(kPictureSourceId);
        CoFreeUnusedLibraries();
        EngineTest::TearDown();
    }
    CDirectShowGraph mGraph;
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

// A picture the renderer takes goes to it directly; one it refuses goes
// through the "Video Scaler", which keeps the picture's size.
TEST_F(AudioOutputPreviewTest, ThePictureTheRendererRefusesGoesThroughTheVideoScaler)
{
    struct Case {
        const char* name;
        CMediaType type;
        bool scaled;
    };
    const Case cases[] = {
        {"RGB32", VideoType(MEDIASUBTYPE_RGB32, 32, BI_RGB, 160, 120, 160 * 120 * 4), false},
        {"YUY2", VideoType(MEDIASUBTYPE_YUY2, 16, MAKEFOURCC('Y', 'U', 'Y', '2'), 160, 120, 160 * 120 * 2), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gPictureType = c.type;
        CDirectShowFilter picture(&mGraph, "Level");
        picture.SetId(kPictureSourceId);
        ASSERT_TRUE(picture.Create());
        CFilterPin videoPin(&picture, "", false);
        videoPin.SetMediaType(MEDIATYPE_Video, GUID_NULL);
        // The preview alone: the sound's part is the recording tests'.
        PreviewChain chain(&mGraph);
        chain.SetPreview(true);
        chain.ConnectPreview(&videoPin);
        ASSERT_NE(chain.GetPreviewRenderer(), nullptr);
        CFilterPin* rendered = chain.GetPreviewRenderer()->GetInputPin()->GetConnectedPin();
        ASSERT_NE(rendered, nullptr);
        if (c.scaled) {
            CColorConverterWrapper* scaler = chain.GetPreviewScaler();
            ASSERT_NE(scaler, nullptr);
            EXPECT_STREQ(scaler->GetName(), "Video Scaler");
            EXPECT_EQ(scaler->GetInputPin()->GetConnectedPin(), &videoPin);
            EXPECT_EQ(rendered, scaler->GetOutputPin());
        } else {
            EXPECT_EQ(chain.GetPreviewScaler(), nullptr);
            EXPECT_EQ(rendered, &videoPin);
        }
        // The renderer shows the picture at its own size.
        AM_MEDIA_TYPE shown{};
        ASSERT_EQ(chain.GetPreviewRenderer()->GetInputPin()->GetPin()->ConnectionMediaType(&shown), S_OK);
        ASSERT_EQ(shown.formattype, FORMAT_VideoInfo);
        const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(shown.pbFormat);
        EXPECT_EQ(info->bmiHeader.biWidth, 160);
        EXPECT_EQ(std::abs(info->bmiHeader.biHeight), 120);
        FreeMediaType(shown);

        chain.Disconnect();
        chain.Release();
        EXPECT_EQ(chain.GetPreviewScaler(), nullptr);
        picture.Release();
    }
}
