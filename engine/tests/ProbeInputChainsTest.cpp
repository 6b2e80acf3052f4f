// The test, capture-probe, camera and screen input chains on the real
// graph. There is no camera and no screen grabber here: those chains must
// fail cleanly and leave nothing in the graph.
#include "ModuleTestSupport.h"

#include "zkengine/CaptureFilter.h"
#include "zkengine/CaptureInputFilters.h"
#include "zkengine/FilterPin.h"
#include "zkengine/OwnFilterWrappers.h"
#include "zkengine/SourceWrappers.h"
#include "zkengine/TestInputFilters.h"

using namespace enginetest;

namespace {

// The media types a pin offers, in order: (width, height) for video,
// (rate, channels * 100 + bits) for audio.
std::vector<std::pair<long, long>> OfferedTypes(CFilterPin* pin)
{
    std::vector<std::pair<long, long>> types;
    IPin* p = pin != nullptr ? pin->GetPin() : nullptr;
    IEnumMediaTypes* all = nullptr;
    if (p == nullptr || FAILED(p->EnumMediaTypes(&all)))
        return types;
    AM_MEDIA_TYPE* type = nullptr;
    while (all->Next(1, &type, nullptr) == S_OK) {
        if (type->formattype == FORMAT_VideoInfo && type->pbFormat != nullptr) {
            const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat);
            types.emplace_back(info->bmiHeader.biWidth, info->bmiHeader.biHeight);
        } else if (type->formattype == FORMAT_WaveFormatEx && type->pbFormat != nullptr) {
            const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(type->pbFormat);
            types.emplace_back(long(wave->nSamplesPerSec), wave->nChannels * 100L + wave->wBitsPerSample);
        }
        DeleteMediaType(type);
    }
    all->Release();
    return types;
}

// Opens the sound card half of a screen chain without its screen source.
class ScreenChainSoundHalf : public CScreenCaptureInputFilters {
public:
    using CScreenCaptureInputFilters::CScreenCaptureInputFilters;
    bool CreateSoundHalf()
    {
        return BuildFilters() && CSoundCardInputFilters::CreateFilters() && ConnectFilters();
    }
    void ReleaseSoundHalf() { CSoundCardInputFilters::Release(); }
};

class ProbeInputChainsTest : public ModuleTest {};

} // namespace

TEST_F(ProbeInputChainsTest, AudioTestChainOffersEveryPcmFormat)
{
    CAudioTestInputFilters input(&mGraph);
    EXPECT_EQ(input.GetAudioPin(), nullptr);
    ASSERT_TRUE(input.Create());
    EXPECT_EQ(FiltersInGraph(mGraph), 1);
    EXPECT_EQ(input.GetVideoPin(), nullptr);
    auto types = OfferedTypes(input.GetAudioPin());
    ASSERT_EQ(types.size(), 36u);
    EXPECT_EQ(types.front(), std::make_pair(8000L, 108L));
    EXPECT_EQ(types.back(), std::make_pair(96000L, 216L));
    // Built again, the chain keeps its source.
    CAudioTestWrapper* source = input.GetSource();
    ASSERT_TRUE(input.BuildFilters());
    EXPECT_EQ(input.GetSource(), source);
    input.Release();
    EXPECT_EQ(FiltersInGraph(mGraph), 0);
    input.Release();
}

TEST_F(ProbeInputChainsTest, VideoTestChainSwitchesBetweenItsSizeLists)
{
    CVideoTestInputFilters input(&mGraph);
    EXPECT_FALSE(input.SetStandardSizes(true));
    ASSERT_TRUE(input.Create());
    EXPECT_EQ(input.GetAudioPin(), nullptr);
    // Created with the square probe sizes.
    auto square = OfferedTypes(input.GetVideoPin());
    ASSERT_EQ(square.size(), 7u);
    EXPECT_EQ(square.front(), std::make_pair(321L, 321L));
    EXPECT_EQ(square.back(), std::make_pair(384L, 384L));
    ASSERT_TRUE(input.SetStandardSizes(true));
    auto standard = OfferedTypes(input.GetVideoPin());
    ASSERT_EQ(standard.size(), 16u);
    EXPECT_EQ(standard.front(), std::make_pair(128L, 96L));
    ASSERT_TRUE(input.SetStandardSizes(false));
    EXPECT_EQ(OfferedTypes(input.GetVideoPin()).size(), 7u);
    input.Release();
    EXPECT_FALSE(input.SetStandardSizes(true));
    EXPECT_EQ(FiltersInGraph(mGraph), 0);
}

TEST_F(ProbeInputChainsTest, VideoTestChainBuiltTwiceUsesOnlyTheSecondSource)
{
    CVideoTestInputFilters input(&mGraph);
    ASSERT_TRUE(input.Create());
    // Held, so the second source cannot take its place in memory.
    IBaseFilter* first = input.GetSource()->GetFilter();
    ASSERT_NE(first, nullptr);
    first->AddRef();
    ASSERT_TRUE(input.Create());
    ASSERT_NE(input.GetSource()->GetFilter(), nullptr);
    EXPECT_NE(input.GetSource()->GetFilter(), first);
    // The first source left the graph.
    FILTER_INFO info{};
    ASSERT_EQ(first->QueryFilterInfo(&info), S_OK);
    EXPECT_EQ(info.pGraph, nullptr);
    if (info.pGraph != nullptr)
        info.pGraph->Release();
    first->Release();
    EXPECT_EQ(FiltersInGraph(mGraph), 1);
    ASSERT_NE(input.GetVideoPin(), nullptr);
    EXPECT_NE(input.GetVideoPin()->GetPin(), nullptr);
    input.Release();
    EXPECT_EQ(FiltersInGraph(mGraph), 0);
}

TEST_F(ProbeInputChainsTest, CaptureProbeOfAMissingCameraKeepsItsFlagsFalse)
{
    CVideoCaptureProbeFilters probe(&mGraph);
    probe.SetDeviceName("No Camera");
    probe.SetDisplayName("@device:pnp:\\\\?\\none");
    EXPECT_FALSE(probe.Create());
    EXPECT_FALSE(probe.GetHasStream());
    EXPECT_FALSE(probe.GetHasTapeControl());
    EXPECT_STREQ(probe.GetCapture()->GetFriendlyName(), "No Camera");
    EXPECT_STREQ(probe.GetCapture()->GetDeviceName(), "@device:pnp:\\\\?\\none");
    EXPECT_EQ(probe.GetVideoPin(), nullptr);
    EXPECT_EQ(probe.GetAudioPin(), nullptr);
    EXPECT_EQ(FiltersInGraph(mGraph), 0);
}

TEST_F(ProbeInputChainsTest, CameraChainWithoutCameraLeavesNothing)
{
    CVideoCaptureInputFilters input(&mGraph);
    input.SetDeviceName("ZK Tone Capture");
    input.SetVideoDeviceName("No Camera");
    // The sound card half is made and created, then released with the rest.
    EXPECT_FALSE(input.Create());
    EXPECT_NE(input.GetCapture(), nullptr);
    EXPECT_STREQ(input.GetVideoCapture()->GetFriendlyName(), "No Camera");
    EXPECT_EQ(input.GetVideoPin(), nullptr);
    EXPECT_EQ(FiltersInGraph(mGraph), 0);

    // A missing sound card fails first.
    CVideoCaptureInputFilters noCard(&mGraph);
    noCard.SetDeviceName("No Such Card");
    noCard.SetVideoDeviceName("No Camera");
    EXPECT_FALSE(noCard.Create());
    EXPECT_EQ(FiltersInGraph(mGraph), 0);
}

TEST_F(ProbeInputChainsTest, ScreenChainFailsCleanlyWithoutAGrabber)
{
    for (bool audio : {false, true}) {
        SCOPED_TRACE(audio);
        CScreenCaptureInputFilters input(&mGraph);
        input.SetDeviceName("ZK Tone Capture");
        input.SetCaptureAudio(audio);
        input.SetCapture(kScreenCaptureRegion);
        input.SetCaptureWidth(640);
        input.SetFrameRate(10.0);
        EXPECT_FALSE(input.Create());
        EXPECT_EQ(FiltersInGraph(mGraph), 0);
        // The settings reached the source; the video pin is its output.
        CScreenCaptureWrapper* source = input.GetScreenSource();
        ASSERT_NE(source, nullptr);
        EXPECT_STREQ(source->GetName(), "Screen Capture");
        EXPECT_EQ(source->GetCapture(), kScreenCaptureRegion);
        EXPECT_EQ(source->GetCaptureWidth(), 640);
        EXPECT_EQ(source->GetCaptureHeight(), 240);
        EXPECT_DOUBLE_EQ(source->GetFrameRate(), 10.0);
        EXPECT_EQ(input.GetVideoPin(), source->GetOutputPin());
        EXPECT_EQ(input.GetAudioPin(), nullptr);
        // Without sound the chain makes no sound card filters.
        EXPECT_EQ(input.GetCapture() != nullptr, audio);
    }
}

TEST_F(ProbeInputChainsTest, ScreenChainTakesItsSoundFromTheDoubleBuffer)
{
    ScreenChainSoundHalf input(&mGraph);
    input.SetDeviceName("ZK Tone Capture");
    ASSERT_TRUE(input.CreateSoundHalf());
    // No tee and no level meter: capture -> double buffer.
    EXPECT_EQ(input.GetTee(), nullptr);
    EXPECT_EQ(input.GetIndicator(), nullptr);
    EXPECT_EQ(FiltersInGraph(mGraph), 2);
    EXPECT_EQ(input.GetAudioPin(), input.GetDoubleBuffer()->GetOutputPin());
    EXPECT_NE(input.GetCapture()->GetOutputPin()->GetConnectedPin(), nullptr);
    input.SetCaptureAudio(false);
    EXPECT_EQ(input.GetAudioPin(), nullptr);
    input.DisconnectFilters();
    input.ReleaseSoundHalf();
    EXPECT_EQ(FiltersInGraph(mGraph), 0);
}
