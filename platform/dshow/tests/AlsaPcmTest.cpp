/*
 * Tests the ALSA capture, playback and mixer code against test devices set up in a temporary
 * folder, so the expected samples and names are known. Captured frames are compared with a stored
 * tone, and played ones are read back from a file. Other tests cover refused formats, a device
 * that vanishes while streaming, and mixer lines built from configuration text. A frame here is
 * two 16-bit samples, or 4 bytes, wherever kCd is used.
 */
#include "alsa/AlsaPcm.h"

#include "AlsaTestDevices.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace platalsa;

namespace {

class AlsaPcmTest : public ::testing::Test {
protected:
    TempFolder mFolder;
    // Declared after mFolder because members are built in this order and this one uses the folder;
    // it is also destroyed first.
    AlsaTestDevices mDevices{mFolder};
    const PcmFormat kCd{44100, 2, 16};
};

// The result points into the vector passed in, so that vector must outlive it; null means no such
// name.
const PcmDevice* Find(const std::vector<PcmDevice>& devices, const std::string& name)
{
    for (const PcmDevice& device : devices)
        if (device.name == name)
            return &device;
    return nullptr;
}

TEST_F(AlsaPcmTest, ListsCapturePcmsWithTheFirstLineOfTheirDescription)
{
    std::vector<PcmDevice> devices = ListPcmDevices(true);
    const PcmDevice* capture = Find(devices, "zkcap");
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->description, "ZK Tone Capture");
    ASSERT_NE(Find(devices, "default"), nullptr);
    EXPECT_EQ(Find(devices, "default")->description, "Default Test Device");
    EXPECT_EQ(Find(devices, "null"), nullptr);
}

TEST_F(AlsaPcmTest, CaptureReadsTheDevicesSamplesInOrder)
{
    CPcmStream stream;
    ASSERT_EQ(stream.Open("zkcap", true, kCd, {}), 0);
    ASSERT_EQ(stream.Start(), PcmStatus::Ok);
    std::vector<int16_t> read(44100 * 2);
    PcmStatus status;
    // Two reads of odd sizes: nothing lost or repeated at the seam.
    size_t first = stream.Read(read.data(), 1234, status);
    ASSERT_EQ(status, PcmStatus::Ok);
    // Asks for the other 42866 frames when the first read gave its 1234, and starts 2468 samples
    // in.
    size_t second = stream.Read(read.data() + first * 2, 44100 - first, status);
    ASSERT_EQ(status, PcmStatus::Ok);
    EXPECT_EQ(first + second, 44100u);
    EXPECT_TRUE(std::equal(read.begin(), read.end(), mDevices.Tone().begin()));
    EXPECT_EQ(stream.XrunCount(), 0u);
}

TEST_F(AlsaPcmTest, OpenKeepsTheAskedPeriodAndBufferNear)
{
    CPcmStream stream;
    // The pair is period, then buffer, in frames. An empty one leaves the choice to the stream,
    // and then just a buffer of two periods or more is required.
    ASSERT_EQ(stream.Open("zkcap", true, kCd, {1024, 8192}), 0);
    EXPECT_EQ(stream.Buffering().periodFrames, 1024u);
    EXPECT_EQ(stream.Buffering().bufferFrames, 8192u);
    CPcmStream chosen;
    ASSERT_EQ(chosen.Open("zkcap", true, kCd, {}), 0);
    EXPECT_GT(chosen.Buffering().periodFrames, 0u);
    EXPECT_GE(chosen.Buffering().bufferFrames, 2 * chosen.Buffering().periodFrames);
}

TEST_F(AlsaPcmTest, RefusesWhatTheDeviceCannotTake)
{
    CPcmStream stream;
    EXPECT_LT(stream.Open("zkcap", true, PcmFormat{44100, 2, 12}, {}), 0);
    EXPECT_LT(stream.Open("zk_no_such_device", true, kCd, {}), 0);
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_TRUE(CPcmStream::Supports("zkcap", true, PcmFormat{8000, 1, 8}));
    // This check and the next differ in sample width alone: the device refuses 8 bits and takes
    // 16.
    EXPECT_FALSE(CPcmStream::Supports("zklost", true, PcmFormat{8000, 1, 8}));
    EXPECT_TRUE(CPcmStream::Supports("zklost", true, PcmFormat{8000, 1, 16}));
    PcmFormat native;
    EXPECT_FALSE(CPcmStream::NativeFormat("zk_no_such_device", true, native));
    ASSERT_TRUE(CPcmStream::NativeFormat("zkcap", true, native));
    EXPECT_EQ(native, (PcmFormat{44100, 2, 16}));
}

TEST_F(AlsaPcmTest, ADeviceThatVanishesEndsTheReadAfterWhatItDelivered)
{
    CPcmStream stream;
    ASSERT_EQ(stream.Open("zklost", true, kCd, {441, 4410}), 0);
    ASSERT_EQ(stream.Start(), PcmStatus::Ok);
    std::vector<int16_t> read(44100 * 2);
    PcmStatus status;
    size_t got = stream.Read(read.data(), 44100, status);
    EXPECT_EQ(status, PcmStatus::DeviceLost);
    // Half a second at 44100 frames a second, or 50 periods of 441: what came before the loss is
    // still handed over along with the status.
    EXPECT_EQ(got, 22050u);
    // The loss must last: another read gives no frames and the same status.
    got = stream.Read(read.data(), 100, status);
    EXPECT_EQ(status, PcmStatus::DeviceLost);
    EXPECT_EQ(got, 0u);
}

TEST_F(AlsaPcmTest, PlaybackWritesEverySampleToTheDevice)
{
    {
        // The stream is destroyed at the end of this block, before the file is read back.
        CPcmStream stream;
        ASSERT_EQ(stream.Open("zkplay", false, kCd, {}), 0);
        PcmStatus status;
        EXPECT_EQ(stream.Write(mDevices.Tone().data(), 30000, status), 30000u);
        EXPECT_EQ(status, PcmStatus::Ok);
        stream.Drain();
    }
    std::ifstream in(mDevices.PlayFile(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Expects 120000 bytes. A mismatch must stop the test, because memcmp below reads bytes.size()
    // bytes from the tone as well.
    ASSERT_EQ(bytes.size(), 30000u * 4);
    EXPECT_EQ(0, memcmp(bytes.data(), mDevices.Tone().data(), bytes.size()));
}

// Case does not matter for "mic", a known word inside a longer name is replaced, and names such as
// "Aux" come back unchanged.
TEST(AlsaMixerNames, LineNamesFollowTheTable)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Mic", "Microphone"}, {"mic", "Microphone"},      {"Line", "Line-in"},   {"Line In", "Line-in"},
        {"CD", "CD"},          {"Capture", "Capture"},     {"Front Mic", "Front Microphone"},
        {"Aux", "Aux"},        {"Stereo Mix", "Stereo Mix"}, {"Loopback", "Loopback"},
    };
    for (const auto& [alsa, line] : cases)
        EXPECT_EQ(LineNameOf(alsa), line) << alsa;
}

// The device number is dropped, a CARD= value becomes hw: plus that value, and names with neither
// part stay as they are.
TEST(AlsaMixerNames, ControlOfAPcmIsItsCard)
{
    const std::pair<const char*, const char*> cases[] = {
        {"hw:1,0", "hw:1"},
        {"plughw:CARD=PCH,DEV=0", "hw:PCH"},
        {"sysdefault:CARD=Device", "hw:Device"},
        {"default", "default"},
        {"pulse", "pulse"},
    };
    for (const auto& [pcm, control] : cases)
        EXPECT_EQ(CCaptureMixer::ControlNameOf(pcm), control) << pcm;
}

TEST_F(AlsaPcmTest, ADeviceWithoutAMixerHasNoLines)
{
    CCaptureMixer mixer;
    EXPECT_FALSE(mixer.Open("zkcap"));
    EXPECT_TRUE(mixer.Lines().empty());
    EXPECT_FALSE(mixer.HasAutoGain());
    bool enabled = false;
    EXPECT_FALSE(mixer.GetEnable(0, enabled));
    EXPECT_FALSE(mixer.SetLevel(0, 0.5));
}

// Cards with a source selector, beside the one the filter tests record from.
TEST_F(AlsaPcmTest, ASelectorsItemsAreLinesWhateverElseTheCardHas)
{
    struct Case {
        const char* card;
        const char* options;
        std::vector<std::string> lines; // sorted
        bool level;                     // whether the items have one
    } cases[] = {
        // Without "Capture" the items have no level, and are lines still.
        {"zkbare", "source on\n capture off", {"CD", "Front Microphone", "Line-in", "Rear Microphone"}, false},
        // An element named as an item is gives way to it: one "Line-in",
        // one "CD"; "Mic" differs from both microphones and stays.
        {"zkboth", "source on\n lines on", {"CD", "Front Microphone", "Line-in", "Microphone", "Rear Microphone"}, true},
    };
    // Builds one ctl block per case, each with its own state file. Reconfigure must get them
    // before a mixer is opened by these names.
    std::string extra;
    for (const Case& c : cases)
        extra += std::string("ctl.") + c.card + " {\n type zkmixer\n state \"" + mDevices.Dir() + "/" + c.card +
                 ".state\"\n " + c.options + "\n}\n";
    mDevices.Reconfigure(extra);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        CCaptureMixer mixer;
        ASSERT_TRUE(mixer.Open(c.card));
        std::vector<std::string> names;
        size_t line = SIZE_MAX, cd = SIZE_MAX;
        for (size_t i = 0; i < mixer.Lines().size(); ++i) {
            const MixerLine& l = mixer.Lines()[i];
            names.push_back(l.name);
            if (l.name == "Line-in" || l.name == "CD") {
                // Shows that the line came from the selector and not from an element of the same
                // name.
                EXPECT_EQ(l.element, "Input Source") << l.name;
                EXPECT_GE(l.item, 0) << l.name;
            }
            if (l.name == "Line-in")
                line = i;
            if (l.name == "CD")
                cd = i;
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.lines);
        ASSERT_NE(line, SIZE_MAX);
        ASSERT_NE(cd, SIZE_MAX);
        // Starts as the opposite of the expected answer, so a call that leaves it untouched fails
        // the test; the later checks do likewise.
        bool enabled = true;
        ASSERT_TRUE(mixer.GetEnable(line, enabled));
        EXPECT_FALSE(enabled);
        EXPECT_TRUE(mixer.SetEnable(line, true));
        ASSERT_TRUE(mixer.GetEnable(line, enabled));
        EXPECT_TRUE(enabled);
        ASSERT_TRUE(mixer.GetEnable(cd, enabled));
        EXPECT_FALSE(enabled);
        // The level is set through Line-in and read through CD, as the selector's items share one.
        EXPECT_EQ(mixer.SetLevel(line, 0.5), c.level);
        double level = -1;
        EXPECT_EQ(mixer.GetLevel(cd, level), c.level);
        if (c.level) {
            // 0.5 / 63 is about 0.0079, so readings from about 0.492 to 0.508 pass.
            EXPECT_NEAR(level, 0.5, 0.5 / 63);
        }
    }
}

} // namespace
