// The input and output chain roots and the sound card input chain, on the
// real graph with the tests' ALSA file device and the registered modules.
#include "ModuleTestSupport.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../filters/tests/Sox.h"
#include "../../platform/dshow/tests/AlsaTestDevices.h"
#include "zkengine/CaptureFilter.h"
#include "zkengine/DirectShowGraph.h"
#include "zkengine/FilterPin.h"
#include "zkengine/InputFilters.h"
#include "zkengine/OutputFilters.h"
#include "zkengine/OwnFilterWrappers.h"
#include "zkengine/SoundCardInputFilters.h"
#include "zkengine/TeeWrappers.h"

using namespace enginetest;

namespace {

// The chain with the parts a screen capture chain or a test switches off.
class SoundCardChain : public CSoundCardInputFilters {
public:
    // The switches are set in the constructor because Create reads them when it decides which
    // filters to add.
    SoundCardChain(CDirectShowGraph* graph, bool indicator, bool doubleBuffer) : CSoundCardInputFilters(graph)
    {
        mUseIndicator = indicator;
        mUseDoubleBuffer = doubleBuffer;
    }
};

// The shared writing chain, answering the time the writer or the Wav Mux
// has passed.
class TimedWavOutputChain : public WavOutputChain {
public:
    using WavOutputChain::WavOutputChain;
    // The writer is asked first; the multiplexer is asked only if the writer has no answer.
    bool GetPassTime(double& seconds) override { return mSink->GetPassTime(seconds) || mMultiplexer->GetPassTime(seconds); }
};

class FilterChainsTest : public ModuleTest {
protected:
    TempFolder mOut{"zkengine-chain"};
};

} // namespace

// The two roots differ: an input without a source can't be created, while an output with nothing
// to build reports success but then refuses null pins.
TEST_F(FilterChainsTest, RootsAnswerTheirDefaults)
{
    CInputFilters input(&mGraph);
    EXPECT_TRUE(input.GetDecodeVideo());
    EXPECT_TRUE(input.GetDecodeAudio());
    EXPECT_FALSE(input.Create());
    EXPECT_EQ(input.GetVideoPin(), nullptr);
    EXPECT_EQ(input.GetAudioPin(), nullptr);
    double seconds = 0;
    EXPECT_FALSE(input.GetPosition(seconds));
    input.Release();
    // A second release in a row must do no harm.
    input.Release();

    COutputFilters output(&mGraph);
    EXPECT_TRUE(output.Create());
    EXPECT_FALSE(output.Connect(input.GetVideoPin(), input.GetAudioPin()));
    EXPECT_FALSE(output.GetPassTime(seconds));
    EXPECT_FALSE(output.GetPosition(seconds));
}

// Records from the test device until a second has passed, takes the chains apart in order and
// compares the file with the device's samples byte for byte.
TEST_F(FilterChainsTest, RecordsThroughTheWholeInputSide)
{
    const std::string path = mOut.File("take.wav");
    {
        CSoundCardInputFilters input(&mGraph);
        input.SetDeviceName("ZK Tone Capture");
        input.SetConnectorName("Capture");
        // Automatic volume off, level 80; both are given before Create, when there is no capture
        // filter yet.
        input.SetVolume(false, 80);
        ASSERT_TRUE(input.Create());
        // The capture, its double buffer, the tee and the indicator.
        EXPECT_EQ(FiltersInGraph(mGraph), 4);
        EXPECT_STREQ(input.GetCapture()->GetName(), "Tavolen");
        CFilterPin* audio = input.GetAudioPin();
        ASSERT_EQ(audio, input.GetTee()->GetCapturePin());
        ASSERT_NE(audio->GetPin(), nullptr);
        // The indicator's output is handed out as the video pin, so the output chain receives two
        // pins although only sound is recorded.
        EXPECT_EQ(input.GetVideoPin(), input.GetIndicator()->GetOutputPin());

        TimedWavOutputChain output(&mGraph);
        output.SetPath(path.c_str());
        ASSERT_TRUE(output.Create());
        ASSERT_TRUE(output.Connect(input.GetVideoPin(), audio));
        ASSERT_TRUE(mGraph.Play());
        double passed = 0;
        // Waits for a second of sound, at most 200 * 20 ms = 4 s. The result of GetPassTime is
        // ignored because passed stays 0 until there is a time to report.
        for (int i = 0; i < 200 && passed < 1.0; ++i) {
            Sleep(20);
            output.GetPassTime(passed);
        }
        EXPECT_GE(passed, 1.0);
        EXPECT_TRUE(mGraph.Stop());
        output.Disconnect();
        input.DisconnectFilters();
        EXPECT_EQ(input.GetIndicator()->GetInputPin()->GetConnectedPin(), nullptr);
        EXPECT_EQ(input.GetTee()->GetInputPin()->GetConnectedPin(), nullptr);
        // The indicator still exists here, but once disconnected it no longer counts as a video
        // pin.
        EXPECT_EQ(input.GetVideoPin(), nullptr);
        // The capture keeps its double buffer until the release.
        EXPECT_NE(input.GetCapture()->GetOutputPin()->GetConnectedPin(), nullptr);
        output.Release();
        input.Release();
        EXPECT_EQ(FiltersInGraph(mGraph), 0);
        input.Release();
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_GE(SoxFrames(path, 2, 2), 44100);
    EXPECT_EQ(RunCommand("soxi -r '" + path + "'").substr(0, 5), "44100");
    // The samples the device delivered, from the first, none lost or moved.
    std::string wav = ReadAll(path);
    size_t data = wav.find("data");
    ASSERT_NE(data, std::string::npos);
    // The samples start 8 bytes after the chunk name begins: 4 for the name and 4 for the size.
    std::string samples = wav.substr(data + 8);
    const auto& tone = mDevices.Tone();
    // Bytes, not samples: each tone value takes two. The shorter side sets the length, and the
    // check below demands 44100 * 4 bytes, one second of 16-bit stereo, so that a nearly empty
    // file can't pass.
    size_t compared = std::min(samples.size(), tone.size() * 2);
    EXPECT_GE(compared, size_t(44100 * 4));
    EXPECT_TRUE(samples.compare(0, compared, reinterpret_cast<const char*>(tone.data()), compared) == 0);
}

// Create has to clean up after itself: the graph is empty without a call to Release.
TEST_F(FilterChainsTest, AnUnknownDeviceLeavesNoFilterInTheGraph)
{
    CSoundCardInputFilters input(&mGraph);
    input.SetDeviceName("No Such Card");
    EXPECT_FALSE(input.Create());
    EXPECT_EQ(FiltersInGraph(mGraph), 0);
    EXPECT_EQ(input.GetVideoPin(), nullptr);
}

// Without the indicator there is no tee either, so the audio pin is the output of the last filter
// left: the double buffer if it is in use, otherwise the capture itself.
TEST_F(FilterChainsTest, PartsSwitchedOffChangeThePins)
{
    struct Case {
        bool indicator;
        bool doubleBuffer;
        int filters;
    };
    for (Case c : {Case{false, true, 2}, Case{false, false, 1}}) {
        SCOPED_TRACE(c.doubleBuffer);
        SoundCardChain input(&mGraph, c.indicator, c.doubleBuffer);
        input.SetDeviceName("ZK Tone Capture");
        ASSERT_TRUE(input.Create());
        EXPECT_EQ(FiltersInGraph(mGraph), c.filters);
        EXPECT_EQ(input.GetTee(), nullptr);
        EXPECT_EQ(input.GetVideoPin(), nullptr);
        if (c.doubleBuffer) {
            EXPECT_EQ(input.GetAudioPin(), input.GetDoubleBuffer()->GetOutputPin());
            EXPECT_NE(input.GetCapture()->GetOutputPin()->GetConnectedPin(), nullptr);
        } else {
            EXPECT_EQ(input.GetAudioPin(), input.GetCapture()->GetOutputPin());
            // The capture pin must still be free, as it is the one handed to the output chain.
            EXPECT_EQ(input.GetCapture()->GetOutputPin()->GetConnectedPin(), nullptr);
        }
        input.Release();
        EXPECT_EQ(FiltersInGraph(mGraph), 0);
    }
}

TEST_F(FilterChainsTest, VolumeIsStoredBeforeTheCaptureExists)
{
    CSoundCardInputFilters input(&mGraph);
    EXPECT_TRUE(input.GetAutomaticVolume());
    EXPECT_EQ(input.GetLevel(), 50);
    // 0 is kept as a real level and does not fall back to the default of 50.
    input.SetVolume(false, 0);
    EXPECT_EQ(input.GetCapture(), nullptr);
    EXPECT_FALSE(input.GetAutomaticVolume());
    EXPECT_EQ(input.GetLevel(), 0);
}

// No path is set, so Create fails. Disconnect and Release must still work on the half-built chain,
// and no filter may remain.
TEST_F(FilterChainsTest, AnEmptyPathReachesTheWriter)
{
    TimedWavOutputChain output(&mGraph);
    EXPECT_FALSE(output.Create());
    EXPECT_EQ(output.GetVideoHeadPin(), nullptr);
    EXPECT_EQ(output.GetAudioHeadPin(), nullptr);
    output.Disconnect();
    output.Release();
    EXPECT_EQ(FiltersInGraph(mGraph), 0);
}
