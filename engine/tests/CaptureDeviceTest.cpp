// The sound card wrapper and the audio capture device entry on real ALSA:
// the tests' own "file" capture device, which has one input line, "Capture".
#include "EngineTestSupport.h"

#include "../../platform/dshow/tests/AlsaTestDevices.h"
#include "zkengine/CaptureDevice.h"
#include "zkengine/CaptureFilter.h"
#include "zkengine/DirectShowGraph.h"
#include "zkengine/DirectShowSettings.h"

using namespace enginetest;

namespace {

const char* const kToneDevice = "ZK Tone Capture";

class CaptureDeviceTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(mGraph.Create());
    }
    void TearDown() override
    {
        mGraph.Release();
        // A static setting outlives the test that changes it. Resetting it here covers the buffer
        // test even when one of its assertions ends it early.
        UDirectShowSettings::sUseSoundCardBuffer = false;
        EngineTest::TearDown();
    }

    // Declared before mDevices, which is built on this folder and is therefore destroyed before
    // it.
    TempFolder mAlsaFolder{"zkengine-alsa"};
    AlsaTestDevices mDevices{mAlsaFolder};
    CDirectShowGraph mGraph;
};

} // namespace

TEST(CaptureNames, LooseRuleComparesTheTailsWithoutCase)
{
    struct Case {
        const char* a;
        const char* b;
        bool match;
    } cases[] = {
        {"Tone", "tone", true},
        {"@device:cm:{33D9A762}\\Tone", "TONE", true},
        {"card\\Line In", "line in", true},
        {"card\\Line In", "Line", false},
        {"a\\b\\c", "b\\c", false}, // only the first backslash splits
        {"a\\b\\c", "x\\B\\C", true},
    };
    // Each name is cut after its first backslash, if it has one, and the rests are compared
    // without case. For "a\b\c" against "b\c" the rests are "b\c" and "c", so they differ; against
    // "x\B\C" both are "b\c" apart from case.
    for (const Case& c : cases)
        EXPECT_EQ(CaptureNamesMatch(c.a, c.b), c.match) << c.a << " / " << c.b;
}

TEST_F(CaptureDeviceTest, SoundCardFoundLooselyAndItsLinesListed)
{
    for (const char* name : {"ZK Tone Capture", "zk tone capture", "@device:cm:{x}\\ZK TONE CAPTURE"}) {
        CAudioCaptureFilter capture(&mGraph, "Tavolen");
        capture.SetDeviceName(name);
        ASSERT_TRUE(capture.Create()) << name;
        ASSERT_EQ(capture.GetAudioConnectorCount(), 1);
        EXPECT_STREQ(capture.GetAudioConnector(0)->GetName(), "Capture");
        EXPECT_EQ(capture.FindAudioConnector("capture"), capture.GetAudioConnector(0));
        // An index past the end gives null, not an error.
        EXPECT_EQ(capture.GetAudioConnector(1), nullptr);
        EXPECT_NE(capture.GetOutputPin()->GetPin(), nullptr);
        capture.Release();
        // Releasing drops the lines too, so the connector pointers handed out above are no longer
        // to be used.
        EXPECT_EQ(capture.GetAudioConnectorCount(), 0);
    }
}

TEST_F(CaptureDeviceTest, AbsentDeviceFailsReleased)
{
    CAudioCaptureFilter capture(&mGraph, "Tavolen");
    capture.SetDeviceName("No Such Card");
    EXPECT_FALSE(capture.Create());
    EXPECT_EQ(capture.GetFilter(), nullptr);
    // Here the device exists and the graph is what is missing, the other way for Create to fail.
    CAudioCaptureFilter noGraph(nullptr, "Tavolen");
    noGraph.SetDeviceName(kToneDevice);
    EXPECT_FALSE(noGraph.Create());
}

TEST_F(CaptureDeviceTest, ChosenLineIsEnabledLooselyOrCreateFails)
{
    struct Case {
        const char* line;
        bool created;
    } cases[] = {{"", true}, {"Capture", true}, {"CAPTURE", true}, {"Microphone", false}};
    // An empty line name asks for none in particular and is accepted. "Microphone" is not among
    // the device's lines, so Create fails and must leave no filter behind.
    for (const Case& c : cases) {
        CAudioCaptureFilter capture(&mGraph, "Tavolen");
        capture.SetDeviceName(kToneDevice);
        capture.SetConnector(c.line);
        EXPECT_EQ(capture.Create(), c.created) << c.line;
        EXPECT_EQ(capture.GetFilter() != nullptr, c.created);
        // The level may change while created; nothing breaks without a line.
        capture.SetVolume(false, 70);
        // The same level a second time, and in the "Microphone" row on a wrapper that has no
        // filter at all.
        capture.SetVolume(false, 70);
    }
}

TEST_F(CaptureDeviceTest, BufferNegotiationWhenAsked)
{
    // Must be set before Create, where the buffers are negotiated.
    UDirectShowSettings::sUseSoundCardBuffer = true;
    CAudioCaptureFilter capture(&mGraph, "Tavolen");
    capture.SetDeviceName(kToneDevice);
    ASSERT_TRUE(capture.Create());
    IAMBufferNegotiation* negotiation = nullptr;
    ASSERT_EQ(capture.GetOutputPin()->GetPin()->QueryInterface(IID_IAMBufferNegotiation,
                                                               reinterpret_cast<void**>(&negotiation)),
              S_OK);
    ALLOCATOR_PROPERTIES props{};
    // The count is checked only if the pin reports its properties; a refusal does not fail the
    // test.
    if (SUCCEEDED(negotiation->GetAllocatorProperties(&props)))
        EXPECT_EQ(props.cBuffers, 3);
    // Gives back the reference that QueryInterface added, before the filter and the graph go.
    negotiation->Release();
}

TEST_F(CaptureDeviceTest, DeviceEntrySelectsToListItsLines)
{
    CAudioCaptureDevice device;
    device.SetDisplayName(kToneDevice);
    // The device name carries a category prefix; the loose rule looks only at what follows the
    // backslash, which is the tone device.
    device.SetDeviceName((std::string("@device:cm:{33D9A762-90C8-11D0-BD43-00A0C911CE86}\\") + kToneDevice).c_str());
    EXPECT_EQ(device.GetAudioConnectorCount(), 0);
    EXPECT_EQ(device.FindAudioConnector("Capture"), nullptr);
    // Selecting is what fills the list of lines, which was empty just before; deselecting must
    // empty it again.
    device.Select();
    EXPECT_TRUE(device.IsSelected());
    ASSERT_EQ(device.GetAudioConnectorCount(), 1);
    EXPECT_NE(device.FindAudioConnector("capture"), nullptr);
    device.Deselect();
    EXPECT_FALSE(device.IsSelected());
    EXPECT_EQ(device.GetAudioConnectorCount(), 0);

    // A video device cannot be selected for lines.
    CVideoCaptureDevice video;
    // Without an audio side there is nothing to list, so the two calls only have to return.
    video.Select();
    video.Deselect();
}
