// The wrappers of the system's own filters on the registered modules: a
// recording from the tests' ALSA file device through the Wav Mux into the
// File Writer, checked with sox.
#include "RegistrationTool.h"
#include "EngineTestSupport.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../../filters/tests/Sox.h"
#include "../../platform/dshow/tests/AlsaTestDevices.h"
#include "zkengine/CaptureFilter.h"
#include "zkengine/DirectShowGraph.h"
#include "zkengine/OwnFilterWrappers.h"

using namespace enginetest;

namespace {

class OwnFilterWrappersTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_EQ(zktest::RegisterModule("libzkaudiofmt.so"), 0u);
        ASSERT_EQ(zktest::RegisterModule("libzksinks.so"), 0u);
        ASSERT_TRUE(mGraph.Create());
    }
    void TearDown() override
    {
        mGraph.Release();
        CoFreeUnusedLibraries();
        CDirectShowFilter::sPromptError = false;
        EngineTest::TearDown();
    }
    TempFolder mAlsaFolder{"zkengine-alsa"};
    AlsaTestDevices mDevices{mAlsaFolder, 2.0};
    TempFolder mOut{"zkengine-rec"};
    CDirectShowGraph mGraph;
};

} // namespace

TEST_F(OwnFilterWrappersTest, RecordsTheSoundCardIntoAWavFile)
{
    const std::string path = mOut.File("take one.wav");
    // A longer old file of that name leaves nothing behind.
    mOut.Write("take one.wav", std::string(48 * 1024 * 1024, 'x'));
    {
        CAudioCaptureFilter capture(&mGraph, "Tavolen");
        capture.SetDeviceName("ZK Tone Capture");
        capture.SetConnector("Capture");
        CWavMuxWrapper mux(&mGraph, "Wav Mux");
        CSystemFileWriterWrapper writer(&mGraph, "File Writer");
        writer.SetPath(path.c_str());
        ASSERT_TRUE(capture.Create());
        ASSERT_TRUE(mux.Create());
        ASSERT_TRUE(writer.Create());
        ASSERT_TRUE(capture.GetOutputPin()->Connect(mux.GetAudioInputPin(), nullptr));
        ASSERT_TRUE(mux.GetOutputPin()->Connect(writer.GetInputPin(), nullptr));
        ASSERT_TRUE(mGraph.Play());
        double passed = 0;
        for (int i = 0; i < 200 && passed < 1.0; ++i) {
            Sleep(20);
            writer.GetPassTime(passed) || mux.GetPassTime(passed);
        }
        EXPECT_GE(passed, 1.0);
        EXPECT_TRUE(mGraph.Stop());
        capture.Release();
        mux.Release();
        writer.Release();
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    long long frames = SoxFrames(path, 2, 2);
    EXPECT_GE(frames, 44100);
    // The header and the samples, nothing of the old file after them.
    std::uintmax_t size = std::filesystem::file_size(path);
    std::uintmax_t data = std::uintmax_t(frames) * 4;
    EXPECT_GE(size, data + 44);
    EXPECT_LE(size, data + 64);
    std::string info = RunCommand("soxi -r '" + path + "'");
    EXPECT_EQ(info.substr(0, 5), "44100");
}

TEST_F(OwnFilterWrappersTest, RowsOfTheOwnFilters)
{
    CSystemFileWriterWrapper writer(&mGraph, "File Writer");
    EXPECT_TRUE(writer.IsSystemComponent());
    EXPECT_EQ(writer.GetId(), CLSID_FileWriter);
    CAudioResamplerWrapper resampler(&mGraph, "Audio Resampler");
    EXPECT_FALSE(resampler.IsOwnComponent()); // fails silently
    EXPECT_TRUE(resampler.Create());
    CDoubleBufferWrapper buffer(&mGraph, "Double Buffer");
    EXPECT_TRUE(buffer.IsOwnComponent());
    EXPECT_STREQ(buffer.GetInputPin()->GetTag(), "Input");
    CAudioIndicatorWrapper indicator(&mGraph, "Audio Indicator");
    EXPECT_EQ(indicator.GetOutputPin()->GetMajorType(), MEDIATYPE_Video);
}
