// The wrappers of the system's own filters on the registered modules: a
// recording from the tests' ALSA file device through the Wav Mux into the
// File Writer, checked with sox; the video filters' settings read back
// from the filters themselves.
#include "ModuleTestSupport.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../../filters/tests/Sox.h"
#include "../../platform/dshow/tests/AlsaTestDevices.h"
#include "zkengine/CaptureFilter.h"
#include "zkengine/DirectShowGraph.h"
#include "zkengine/FilterIds.h"
#include "zkengine/OwnFilterWrappers.h"

using namespace enginetest;

namespace {

class OwnFilterWrappersTest : public ModuleTest {
protected:
    OwnFilterWrappersTest() : ModuleTest({"libzkaudiofmt.so", "libzksinks.so"}) {}
    // GoogleTest builds a new fixture for each test, so each one works with a TempFolder object of
    // its own.
    TempFolder mOut{"zkengine-rec"};
};

} // namespace

// The wrappers live in an inner block: the graph is stopped and the filters are released before
// the file is measured, so the sizes below belong to a finished recording.
TEST_F(OwnFilterWrappersTest, RecordsTheSoundCardIntoAWavFile)
{
    // The space in the name also tests the quoting of the path. The old file holds 48 MiB, while
    // four seconds of 16-bit stereo at 44100 Hz take only 705600 bytes, so a writer that wrote
    // over the old data without cutting the file would show in the size check.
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
        // Waits for one second of recorded time, not one second of clock time. The bound of 200
        // rounds of 20 ms ends the wait after about four seconds of sleep when nothing is flowing,
        // and the check after the loop then fails.
        for (int i = 0; i < 200 && passed < 1.0; ++i) {
            Sleep(20);
            // Only the short circuit matters here: the mux is asked just when the writer gives
            // false, and passed carries the answer to the loop condition.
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
    // At 44100 Hz this is one second of sound, the same amount the loop waited for.
    EXPECT_GE(frames, 44100);
    // The header and the samples, nothing of the old file after them.
    std::uintmax_t size = std::filesystem::file_size(path);
    std::uintmax_t data = std::uintmax_t(frames) * 4;
    // A usual WAV header takes 44 bytes: 12 for RIFF, 24 for a 16-byte format chunk and 8 for the
    // head of the data chunk. The upper bound leaves 20 bytes more for a longer header, so 44100
    // frames, at 4 bytes each, allow a file of 176444 to 176464 bytes.
    EXPECT_GE(size, data + 44);
    EXPECT_LE(size, data + 64);
    // The quotes keep the space inside the path. Only the first five characters of the answer are
    // compared, so a line end after the rate does not matter.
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
    // The double buffer and the indicator are not created here: their pins, with tag and media
    // type, can be asked before Create.
    CDoubleBufferWrapper buffer(&mGraph, "Double Buffer");
    EXPECT_TRUE(buffer.IsOwnComponent());
    EXPECT_STREQ(buffer.GetInputPin()->GetTag(), "Input");
    CAudioIndicatorWrapper indicator(&mGraph, "Audio Indicator");
    EXPECT_EQ(indicator.GetOutputPin()->GetMajorType(), MEDIATYPE_Video);
}

namespace {

class VideoFilterWrappersTest : public ModuleGraphTest {
protected:
    VideoFilterWrappersTest() : ModuleGraphTest({"libzktiming.so", "libzkvideofx.so", "libzksinks.so"}) {}

    // The converter's settings as the filter holds them.
    struct SConverterState {
        bool useInputSize = false, autoIn = false, autoOut = false;
        unsigned short width = 0, height = 0;
        double inRatio = 0, outRatio = 0;
        // No expected row uses a scaling of -1, so a state that was never filled in fails the
        // comparison.
        int scaling = -1;
    };
    static SConverterState StateOf(CColorConverterWrapper& wrapper)
    {
        SConverterState state;
        IColorConverter* converter = nullptr;
        // Without a filter, or without the interface, the untouched defaults go back. A successful
        // query adds a reference, which the Release below gives up again.
        if (wrapper.GetFilter() == nullptr ||
            FAILED(wrapper.GetFilter()->QueryInterface(IID_IColorConverter, reinterpret_cast<void**>(&converter))))
            return state;
        converter->GetUseInputSize(&state.useInputSize);
        converter->GetAutoInputAspectRatio(&state.autoIn);
        converter->GetAutoOutputAspectRatio(&state.autoOut);
        converter->GetWidth(&state.width);
        converter->GetHeight(&state.height);
        converter->GetInputAspectRatio(&state.inRatio);
        converter->GetOutputAspectRatio(&state.outRatio);
        converter->GetScaling(&state.scaling);
        converter->Release();
        return state;
    }
    static double FrameRateOf(CPulseRegulatorWrapper& wrapper)
    {
        IPulseRegulatorControl* control = nullptr;
        // -1 marks a filter that could not be asked, apart from 0, the rate of a regulator that
        // was given none.
        double fps = -1;
        if (wrapper.GetFilter() != nullptr &&
            SUCCEEDED(wrapper.GetFilter()->QueryInterface(IID_IPulseRegulatorControl,
                                                          reinterpret_cast<void**>(&control)))) {
            control->GetFrameRate(&fps);
            control->Release();
        }
        return fps;
    }

};

} // namespace

TEST_F(VideoFilterWrappersTest, PulseRegulatorGetsItsRateAtCreate)
{
    CPulseRegulatorWrapper regulator(&mGraph, "Pulse Regulator");
    EXPECT_TRUE(regulator.IsOwnComponent());
    EXPECT_STREQ(regulator.GetInputPin()->GetTag(), "Video In");
    EXPECT_EQ(regulator.GetOutputPin()->GetMajorType(), MEDIATYPE_Video);
    // Without a rate of its own the filter is handed 0.
    ASSERT_TRUE(regulator.Create());
    EXPECT_EQ(FrameRateOf(regulator), 0.0);
    // A new rate reaches the filter at the next Create only.
    regulator.SetFrameRate(12.5);
    EXPECT_EQ(FrameRateOf(regulator), 0.0);
    // Release drops the filter, but the wrapper keeps the 12.5 and the next Create hands it over.
    regulator.Release();
    EXPECT_EQ(regulator.GetFilter(), nullptr);
    ASSERT_TRUE(regulator.Create());
    EXPECT_EQ(FrameRateOf(regulator), 12.5);
}

TEST_F(VideoFilterWrappersTest, ColorConverterHandsOverItsSettings)
{
    struct Case {
        const char* what;
        bool useInputSize;
        unsigned short width, height;
        double inRatio, outRatio;
        int scaling;
        // A ratio of -1 in an expected state stands beside an auto flag that is true, and is then
        // not compared.
        SConverterState expected;
    } cases[] = {
        // The defaults: the input's size, 4:3 imposed on both sides.
        {"defaults", true, 0, 0, 4.0 / 3.0, 4.0 / 3.0, 0, {true, false, false, 0, 0, 4.0 / 3.0, 4.0 / 3.0, 0}},
        {"fixed size", false, 352, 288, 16.0 / 9.0, 1.0, 2, {false, false, false, 352, 288, 16.0 / 9.0, 1.0, 2}},
        // Exactly 0 takes the stream's ratio; anything else is imposed.
        {"auto ratios", false, 640, 480, 0.0, 0.0, 1, {false, true, true, 640, 480, -1, -1, 1}},
        {"tiny ratio", true, 640, 480, 1e-6, 0.0, 0, {true, false, true, 0, 0, 1e-6, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CColorConverterWrapper converter(&mGraph, "Color Converter");
        // The first row calls no setter, so it checks what a new wrapper holds. Comparing with a
        // std::string compares the text, not the pointers.
        if (c.what != std::string("defaults")) {
            converter.SetUseInputSize(c.useInputSize);
            converter.SetWidth(c.width);
            converter.SetHeight(c.height);
            converter.SetInputAspectRatio(c.inRatio);
            converter.SetOutputAspectRatio(c.outRatio);
            converter.SetScaling(c.scaling);
        }
        ASSERT_TRUE(converter.Create());
        SConverterState state = StateOf(converter);
        EXPECT_EQ(state.useInputSize, c.expected.useInputSize);
        EXPECT_EQ(state.autoIn, c.expected.autoIn);
        EXPECT_EQ(state.autoOut, c.expected.autoOut);
        EXPECT_EQ(state.scaling, c.expected.scaling);
        // Width and height count only with a fixed size: the last row sets 640 by 480 but takes
        // the input's size, so its expected 0 by 0 is not compared.
        if (!c.expected.useInputSize) {
            EXPECT_EQ(state.width, c.expected.width);
            EXPECT_EQ(state.height, c.expected.height);
        }
        if (!c.expected.autoIn) {
            EXPECT_DOUBLE_EQ(state.inRatio, c.expected.inRatio);
        }
        if (!c.expected.autoOut) {
            EXPECT_DOUBLE_EQ(state.outRatio, c.expected.outRatio);
        }
        converter.Release();
    }
}

TEST_F(VideoFilterWrappersTest, ApplySizeNeedsBothSides)
{
    CColorConverterWrapper scaler(&mGraph, "Video Scaler");
    scaler.ApplySize(); // nothing to hand it to yet
    scaler.SetUseInputSize(false);
    scaler.SetWidth(352);
    scaler.SetHeight(288);
    // Created with a fixed size and the default 4:3 ratios, the filter starts with all three flags
    // false, so the checks after ApplySize need each of them to change.
    ASSERT_TRUE(scaler.Create());
    // A width of 0 falls back to the input's size and ratios.
    scaler.SetWidth(0);
    scaler.SetHeight(320);
    scaler.ApplySize();
    SConverterState state = StateOf(scaler);
    EXPECT_TRUE(state.useInputSize);
    EXPECT_TRUE(state.autoIn);
    EXPECT_TRUE(state.autoOut);
    // Both sides given: the size and ratios are imposed.
    scaler.SetWidth(176);
    scaler.SetHeight(144);
    scaler.SetInputAspectRatio(1.25);
    scaler.SetScaling(2);
    // No output ratio is set in this test; the wrapper's default of 4:3 is not 0, so the automatic
    // output ratio goes off too.
    scaler.ApplySize();
    state = StateOf(scaler);
    EXPECT_FALSE(state.useInputSize);
    EXPECT_FALSE(state.autoIn);
    EXPECT_FALSE(state.autoOut);
    EXPECT_EQ(state.width, 176);
    EXPECT_EQ(state.height, 144);
    EXPECT_DOUBLE_EQ(state.inRatio, 1.25);
    EXPECT_EQ(state.scaling, 2);
}

TEST_F(VideoFilterWrappersTest, VideoTestOffersTheProbeSizesThenTheStandardOnes)
{
    CVideoTestWrapper source(&mGraph, "Video Test");
    EXPECT_FALSE(source.IsOwnComponent());
    EXPECT_FALSE(source.IsSystemComponent());
    EXPECT_FALSE(source.SetStandardSizes(1)); // not created
    ASSERT_TRUE(source.Create());
    unsigned short width = 0, height = 0;
    double rate = 0, aspect = 0;
    // 321 by 321 is the first of the square probe sizes and 128 by 96 the first of the standard
    // ones, so the switch shows on a filter that already exists.
    ASSERT_TRUE(GetVideoTypeInfo(source.GetOutputPin(), width, height, rate, aspect));
    EXPECT_EQ(width, 321);
    EXPECT_EQ(height, 321);
    EXPECT_TRUE(source.SetStandardSizes(1));
    ASSERT_TRUE(GetVideoTypeInfo(source.GetOutputPin(), width, height, rate, aspect));
    EXPECT_EQ(width, 128);
    EXPECT_EQ(height, 96);
    source.Release();
    EXPECT_FALSE(source.SetStandardSizes(1));
}

TEST_F(VideoFilterWrappersTest, ConverterScalesTheTestPictureToItsSize)
{
    CVideoTestWrapper source(&mGraph, "Video Test");
    CColorConverterWrapper converter(&mGraph, "Color Converter");
    converter.SetUseInputSize(false);
    converter.SetWidth(352);
    converter.SetHeight(288);
    CUntimedRendererWrapper renderer(&mGraph, "Video");
    ASSERT_TRUE(source.Create());
    ASSERT_TRUE(converter.Create());
    ASSERT_TRUE(renderer.Create());
    ASSERT_TRUE(source.GetOutputPin()->Connect(converter.GetInputPin(), nullptr));
    unsigned short width = 0, height = 0;
    double rate = 0, aspect = 0;
    // Read after the input is connected and before the renderer is. The source starts at 321 by
    // 321, so 352 by 288 has to come from the converter's settings.
    ASSERT_TRUE(GetVideoTypeInfo(converter.GetOutputPin(), width, height, rate, aspect));
    EXPECT_EQ(width, 352);
    EXPECT_EQ(height, 288);
    EXPECT_TRUE(converter.GetOutputPin()->Connect(renderer.GetInputPin(), nullptr));
    source.Release();
    converter.Release();
    renderer.Release();
}
