// The recording administrator end to end: the tone device recorded into
// each container and read back with ffprobe and sox, the replace rule, and
// the failures that leave the administrator empty.
#include "RecordingTestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "zkengine/DirectShowGraph.h"
#include "zkengine/DirectShowWindow.h"
#include "zkengine/FilterPin.h"
#include "zkengine/OwnFilterWrappers.h"
#include "zkengine/SoundCardInputFilters.h"

using namespace enginetest;

namespace {

void Touch(const std::string& path, const char* text = "old")
{
    std::ofstream(path) << text;
}

// Counts the administrator's stops (1002).
class CStops : public CListener {
public:
    bool ListenToMessage(LONG message, const void* first, const void* second) override
    {
        if (message == CDirectShowAdministrator::kStopped) {
            ++count;
            return true;
        }
        return CListener::ListenToMessage(message, first, second);
    }
    int count = 0;
};

// The renderer's current picture (a DIB: header, then the bits).
std::string CurrentImage(CSinkFilterWrapper* renderer)
{
    IBasicVideo* video = nullptr;
    if (renderer == nullptr || renderer->GetFilter() == nullptr ||
        FAILED(renderer->GetFilter()->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&video))))
        return {};
    LONG size = 0;
    std::string image;
    if (SUCCEEDED(video->GetCurrentImage(&size, nullptr)) && size > 0) {
        image.resize(size_t(size));
        if (FAILED(video->GetCurrentImage(&size, reinterpret_cast<LONG*>(image.data()))))
            image.clear();
    }
    video->Release();
    return image;
}

// How many pixels of the picture are not black (the bar); 24 and 32 bits.
long LitPixels(const std::string& image)
{
    if (image.size() <= sizeof(BITMAPINFOHEADER))
        return -1;
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(image.data());
    const size_t bytes = header->biBitCount / 8;
    if (bytes < 3)
        return -1;
    const auto* bits = reinterpret_cast<const unsigned char*>(image.data() + sizeof(BITMAPINFOHEADER));
    const size_t count = (image.size() - sizeof(BITMAPINFOHEADER)) / bytes;
    long lit = 0;
    for (size_t i = 0; i < count; ++i)
        lit += (bits[i * bytes] | bits[i * bytes + 1] | bits[i * bytes + 2]) != 0;
    return lit;
}

using RecordingAdministratorTest = RecordingTest;

} // namespace

// The vanishing device delivers exactly 1.5 s of tone and is then gone: the
// recording stops by itself with a message, and each file holds all of it.
TEST_F(RecordingAdministratorTest, EachContainerHoldsAllTheDeviceDeliveredUntilItWasGone)
{
    struct Case {
        ESplitterType type;
        const char* codec;
        const char* file;
        const char* probedCodec;
    };
    CDirectShowWindow window;
    ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), "Level", WS_OVERLAPPEDWINDOW, CRect(0, 0, 160, 120),
                                nullptr, 0));
    mAdmin.SetVideoWindow(&window);
    CStops stops;
    mAdmin.AddListener(&stops);
    const double delivered = double(kDeliveredFrames) / 44100.0;
    for (const Case& c : {Case{kSplitterWav, "PCM", "take.wav", "pcm_s16le"},
                          Case{kSplitterMpeg1, "MPEG Layer-3", "take.mp3", "mp3"},
                          Case{kSplitterOgg, "Vorbis Encoder", "take.ogg", "vorbis"},
                          // MP3 in AVI carries no encoder delay: its frames add up to 50 ms.
                          Case{kSplitterAvi, "PCM", "take.avi", "pcm_s16le"},
                          Case{kSplitterWindowsMedia, "", "take.wma", "wmav2"}}) {
        SCOPED_TRACE(c.file);
        sBoxes.clear();
        stops.count = 0;
        const std::string path = mOut.File(c.file);
        Configure(c.type, c.codec, path);
        mAdmin.SetAudioSource("ZK Vanishing Capture");
        if (c.type == kSplitterWindowsMedia) {
            CWmProfile* profile = mSystem->FindCloseMatch(9, 128000, false, true);
            ASSERT_NE(profile, nullptr);
            mAdmin.SetProfile(profile->GetName());
        }
        ASSERT_TRUE(mAdmin.Create()) << (sDialogs.empty() ? "" : sDialogs.back());
        ASSERT_TRUE(mAdmin.Play());
        EXPECT_TRUE(PumpUntil([&] { return !sBoxes.empty() && mAdmin.IsStopped(); }, 15000));
        PumpUntil([] { return false; }, 100);
        EXPECT_TRUE(mAdmin.IsStopped());
        EXPECT_EQ(stops.count, 1);
        ASSERT_EQ(sBoxes.size(), 1u);
        EXPECT_EQ(sBoxes[0], "Writing stopped because the device was disconnected.\nThe file " + path +
                                 " keeps what was written until then.");
        EXPECT_EQ(mAdmin.GetAbortError(), HRESULT(0x8007048F));
        mAdmin.Release();
        EXPECT_TRUE(sDialogs.empty());
        SProbe probe = Probe(path);
        EXPECT_EQ(probe.codec, c.probedCodec);
        EXPECT_EQ(probe.rate, 44100);
        EXPECT_EQ(probe.channels, 2);
        EXPECT_NEAR(probe.duration, delivered, 0.05);
        EXPECT_NEAR(DecodedSeconds(path, mOut.File(std::string(c.file) + ".decoded.wav")), delivered, 0.05);
        EXPECT_NEAR(ToneFrequency(path, mOut.File(std::string(c.file) + ".decoded.wav")), 440.0, 10.0);
    }
    mAdmin.SetVideoWindow(nullptr);
    window.DestroyWindow();
}

// Every frame the device delivered, none lost, repeated or moved, and
// the header says so.
TEST_F(RecordingAdministratorTest, AWavAtTheDevicesFormatHoldsExactlyWhatTheDeviceDelivered)
{
    CDirectShowWindow window;
    ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), "Level", WS_OVERLAPPEDWINDOW, CRect(0, 0, 160, 120),
                                nullptr, 0));
    mAdmin.SetVideoWindow(&window);
    const std::string path = mOut.File("exact.wav");
    Configure(kSplitterWav, "PCM", path);
    mAdmin.SetAudioSource("ZK Vanishing Capture");
    ASSERT_TRUE(mAdmin.Create());
    ASSERT_TRUE(mAdmin.Play());
    EXPECT_TRUE(PumpUntil([&] { return !sBoxes.empty() && mAdmin.IsStopped(); }, 15000));
    mAdmin.Release();
    mAdmin.SetVideoWindow(nullptr);
    window.DestroyWindow();

    std::string expected;
    for (long i = 0; i < kDeliveredFrames; ++i) {
        auto s = static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * 440.0 * double(i) / 44100.0));
        for (int c = 0; c < 2; ++c)
            expected.append(reinterpret_cast<const char*>(&s), 2);
    }
    std::string samples = WavSamples(path);
    ASSERT_EQ(samples.size(), expected.size());
    EXPECT_TRUE(samples == expected);
    EXPECT_EQ(SoxFrames(path, 2, 2), kDeliveredFrames);
}

// The capture offers every rate, so no resampler is needed; the file
// device hands out its samples at the rate asked for, so the tone's pitch
// follows the rate.
TEST_F(RecordingAdministratorTest, TheLevelPictureReachesTheRendererAndTheDeviceTakesTheWantedRate)
{
    struct Case {
        unsigned long rate;
        double frequency;
    };
    for (Case c : {Case{44100, 440.0}, Case{22050, 220.0}}) {
        SCOPED_TRACE(c.rate);
        const std::string path = mOut.File("rate" + std::to_string(c.rate) + ".wav");
        Configure(kSplitterWav, "PCM", path);
        mAdmin.SetSampleRate(c.rate);
        ASSERT_TRUE(mAdmin.Create());
        auto* output = dynamic_cast<CAudioOutputFilters*>(mAdmin.GetOutputFilters());
        ASSERT_NE(output, nullptr);
        EXPECT_TRUE(output->GetPreview());
        ASSERT_NE(output->GetPreviewRenderer(), nullptr);
        EXPECT_NE(output->GetPreviewRenderer()->GetInputPin()->GetConnectedPin(), nullptr);
        EXPECT_EQ(output->GetResampler()->GetFilter(), nullptr);
        EXPECT_NE(output->GetTimeCleaner()->GetFilter(), nullptr);
        ASSERT_TRUE(mAdmin.Play());
        ASSERT_TRUE(PumpUntil([&] { return PassTime() >= 0.5; }));
        mAdmin.Stop();
        mAdmin.Release();
        EXPECT_EQ(Probe(path).rate, long(c.rate));
        EXPECT_NEAR(ToneFrequency(path, mOut.File("rate.decoded.wav")), c.frequency, 15.0);
    }
}

// The level picture shows the signal's level: dark for silence, a bar that
// grows with the tone's amplitude. The file device delivers faster than
// real time, so the graph runs without a clock and the renderer shows each
// picture as it comes.
TEST_F(RecordingAdministratorTest, TheLevelPictureFollowsTheSignalsLevel)
{
    std::vector<long> lit;
    for (double amplitude : {0.0, 6000.0, 24000.0}) {
        SCOPED_TRACE(amplitude);
        std::vector<int16_t> signal(size_t(44100 * 4) * 2, 0);
        for (size_t i = 0; i < signal.size() / 2; ++i)
            signal[2 * i] = signal[2 * i + 1] =
                static_cast<int16_t>(std::lround(amplitude * std::sin(2.0 * M_PI * 440.0 * double(i) / 44100.0)));
        std::ofstream(mAlsaFolder.File("tone.raw"), std::ios::binary)
            .write(reinterpret_cast<const char*>(signal.data()), std::streamsize(signal.size() * 2));
        Configure(kSplitterWav, "PCM", mOut.File("level.wav"));
        mAdmin.SetFileReplace(kFileReplaceOverwrite);
        mAdmin.SetAudioConnector("Capture");
        ASSERT_TRUE(mAdmin.Create());
        mAdmin.GetGraph()->TurnOffReferenceClock();
        auto* output = dynamic_cast<CAudioOutputFilters*>(mAdmin.GetOutputFilters());
        ASSERT_NE(output, nullptr);
        ASSERT_TRUE(mAdmin.Play());
        std::string image;
        PumpUntil([&] { return !(image = CurrentImage(output->GetPreviewRenderer())).empty(); });
        mAdmin.Stop();
        mAdmin.Release();
        lit.push_back(LitPixels(image));
    }
    // The bar is 4 pixels wide and one row high at silence; it grows by a
    // row per 128 of mean level (2/pi of the amplitude).
    ASSERT_EQ(lit.size(), 3u);
    EXPECT_EQ(lit[0], 4);
    EXPECT_NEAR(lit[1], 4 + 4 * 6000 * 2 / M_PI / 128, 12);
    EXPECT_NEAR(lit[2], 4 + 4 * 24000 * 2 / M_PI / 128, 12);
}

TEST_F(RecordingAdministratorTest, PauseAndResumeGiveOneContinuousFile)
{
    const std::string path = mOut.File("paused.wav");
    Configure(kSplitterWav, "PCM", path);
    ASSERT_TRUE(mAdmin.Create());
    ASSERT_TRUE(mAdmin.Play());
    ASSERT_TRUE(PumpUntil([&] { return PassTime() >= 0.4; }));
    ASSERT_TRUE(mAdmin.Pause());
    EXPECT_TRUE(mAdmin.IsPaused());
    PumpUntil([] { return false; }, 300);
    ASSERT_TRUE(mAdmin.Play());
    ASSERT_TRUE(PumpUntil([&] { return PassTime() >= 1.2; }));
    mAdmin.Stop();
    mAdmin.Release();
    // Whatever the pause held back follows on: nothing lost, nothing twice.
    std::string samples = WavSamples(path);
    ASSERT_GE(samples.size(), size_t(44100 * 4));
    const auto& tone = mDevices.Tone();
    size_t compared = std::min(samples.size(), tone.size() * 2);
    EXPECT_TRUE(samples.compare(0, compared, reinterpret_cast<const char*>(tone.data()), compared) == 0);
    EXPECT_EQ(SoxFrames(path, 2, 2), static_cast<long long>(samples.size() / 4));
}

TEST_F(RecordingAdministratorTest, TheReplaceRuleOverwritesTakesAFreeNameOrAsks)
{
    const std::string path = mOut.File("take.wav");
    Configure(kSplitterWav, "PCM", path);
    Touch(path);

    // Free name: " 2" before the extension, written back.
    mAdmin.SetFileReplace(kFileReplaceFreeName);
    ASSERT_GE(Record(0.3), 0.3);
    EXPECT_EQ(std::string(mAdmin.GetFilePath()), mOut.File("take 2.wav"));
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_GT(SoxFrames(mOut.File("take 2.wav"), 2, 2), 0);

    // Overwrite: the old file goes, with no question.
    mAdmin.SetFilePath(path.c_str());
    mAdmin.SetFileReplace(kFileReplaceOverwrite);
    ASSERT_GE(Record(0.3), 0.3);
    EXPECT_GT(SoxFrames(path, 2, 2), 0);
    EXPECT_TRUE(sDialogs.empty());

    // Ask: No leaves the file and the administrator empty.
    Touch(path);
    mAdmin.SetFileReplace(kFileReplaceAsk);
    sAnswer = IDNO;
    EXPECT_FALSE(mAdmin.Create());
    EXPECT_EQ(mAdmin.GetGraph(), nullptr);
    ASSERT_EQ(sDialogs.size(), 1u);
    EXPECT_EQ(sDialogs[0], "The file " + path + " already exists. Do you want to overwrite?");
    EXPECT_EQ(ReadAll(path), "old");
    // Yes records over it.
    sAnswer = IDYES;
    ASSERT_GE(Record(0.3), 0.3);
    EXPECT_EQ(sDialogs.size(), 2u);
    EXPECT_GT(SoxFrames(path, 2, 2), 0);

    // No with "Apply to All" answers the later questions until Reset.
    Touch(path);
    sAnswer = IDNO;
    sApplyToAll = true;
    EXPECT_FALSE(mAdmin.Create());
    EXPECT_EQ(sDialogs.size(), 3u);
    sApplyToAll = false;
    sAnswer = IDYES;
    EXPECT_FALSE(mAdmin.Create());
    EXPECT_EQ(sDialogs.size(), 3u);
    mAdmin.Reset();
    ASSERT_TRUE(mAdmin.Create());
    EXPECT_EQ(sDialogs.size(), 4u);
    mAdmin.Release();
    EXPECT_TRUE(sBoxes.empty());
}

TEST_F(RecordingAdministratorTest, NoFreeNameLeftIsAFailureWithAMessage)
{
    // A name so long that no numbered form of it fits.
    const std::string dir = mOut.File("");
    const std::string path = mOut.File(std::string(258 - dir.size() - 4, 'n') + ".wav");
    ASSERT_EQ(path.size(), 258u);
    Touch(path);
    Configure(kSplitterWav, "PCM", path);
    mAdmin.SetFileReplace(kFileReplaceFreeName);
    EXPECT_FALSE(mAdmin.Create());
    EXPECT_EQ(mAdmin.GetGraph(), nullptr);
    EXPECT_EQ(std::string(mAdmin.GetFilePath()), path);
    ASSERT_EQ(sBoxes.size(), 1u);
    EXPECT_NE(sBoxes[0].find("No free file name"), std::string::npos);
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mOut.Dir()), {}), 1);
}

TEST_F(RecordingAdministratorTest, AGraphThatFailsToBuildReturnsToTheEmptyState)
{
    struct Case {
        const char* what;
        const char* source;
        ESplitterType type;
        const char* codec;
        std::string path;
        size_t dialogs;
    };
    const std::string good = mOut.File("x.wav");
    for (const Case& c : {Case{"unknown codec", "ZK Tone Capture", kSplitterWav, "No Such Codec", good, 0},
                          Case{"no container", "ZK Tone Capture", kSplitterMpeg2, "PCM", good, 0},
                          Case{"no such source (no camcorder here)", "No Such Source", kSplitterWav, "PCM", good, 0},
                          Case{"no folder", "ZK Tone Capture", kSplitterWav, "PCM", "/proc/nofolder/x.wav", 0},
                          Case{"codec the container refuses", "ZK Tone Capture", kSplitterWav, "Vorbis Encoder", good,
                               1}}) {
        SCOPED_TRACE(c.what);
        sDialogs.clear();
        sBoxes.clear();
        Configure(c.type, c.codec, c.path);
        mAdmin.SetAudioSource(c.source);
        EXPECT_FALSE(mAdmin.Create());
        EXPECT_EQ(mAdmin.GetGraph(), nullptr);
        EXPECT_EQ(mAdmin.GetInputFilters(), nullptr);
        EXPECT_EQ(mAdmin.GetOutputFilters(), nullptr);
        EXPECT_FALSE(mAdmin.Play());
        ASSERT_EQ(sDialogs.size(), c.dialogs);
        if (c.dialogs) {
            EXPECT_EQ(sDialogs[0], "Failed to connect DirectShow components. This is usually caused by bad file "
                                   "path, or absent or outdated DirectX installation. ");
        }
        mAdmin.InformError();
        ASSERT_EQ(sBoxes.size(), 1u);
        EXPECT_EQ(sBoxes[0], "Cannot start recording.\n\nPlease make sure\n1. The output file path is a valid "
                             "complete path with drive letter; and\n2. Your codec settings are valid.\n");
    }
    EXPECT_FALSE(std::filesystem::exists(good));
}

// The tone device opens while the graph is built but cannot open when the
// run starts (its file is gone, as a card another program took): the run
// fails with the container's prompt, the graph stays built until the
// release, and the same graph records once the device is back.
TEST_F(RecordingAdministratorTest, AFailedRunLeavesTheGraphBuiltUntilReleased)
{
    const std::string tone = mAlsaFolder.File("tone.raw");
    const std::string kept = mAlsaFolder.File("tone.kept");
    struct Case {
        ESplitterType type;
        const char* codec;
        const char* file;
        std::string prompt;
    };
    const Case cases[] = {
        {kSplitterWav, "PCM", "failed.wav",
         "Failed to start the DirectShow task. This can be caused by bad file path, or installation problem with "
         "the application or DirectX."},
        {kSplitterWindowsMedia, "", "failed.wma",
         "Failed to start the DirectShow task to create Windows Media file. This is usually caused by absent or "
         "outdated Windows Media Format installation. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        sDialogs.clear();
        sBoxes.clear();
        const std::string path = mOut.File(c.file);
        Configure(c.type, c.codec, path);
        mAdmin.SetFileReplace(kFileReplaceOverwrite);
        if (c.type == kSplitterWindowsMedia) {
            CWmProfile* profile = mSystem->FindCloseMatch(9, 128000, false, true);
            ASSERT_NE(profile, nullptr);
            mAdmin.SetProfile(profile->GetName());
        }
        ASSERT_TRUE(mAdmin.Create()) << (sDialogs.empty() ? "" : sDialogs.back());
        ASSERT_EQ(std::rename(tone.c_str(), kept.c_str()), 0);
        EXPECT_FALSE(mAdmin.Play());
        ASSERT_EQ(std::rename(kept.c_str(), tone.c_str()), 0);
        ASSERT_EQ(sDialogs.size(), 1u);
        EXPECT_EQ(sDialogs[0], c.prompt);
        EXPECT_NE(mAdmin.GetGraph(), nullptr);
        EXPECT_NE(mAdmin.GetInputFilters(), nullptr);
        EXPECT_NE(mAdmin.GetOutputFilters(), nullptr);
        EXPECT_FALSE(mAdmin.IsPlaying());
        mAdmin.InformError();
        ASSERT_EQ(sBoxes.size(), 1u);
        EXPECT_EQ(sBoxes[0], "Cannot start recording.\n\nPlease make sure\n1. The output file path is a valid "
                             "complete path with drive letter; and\n2. Your codec settings are valid.\n");

        // The graph that stayed runs once the device opens again.
        ASSERT_TRUE(mAdmin.Play());
        EXPECT_TRUE(PumpUntil([&] { return PassTime() >= 0.3; }));
        mAdmin.Stop();
        mAdmin.Release();
        EXPECT_EQ(mAdmin.GetGraph(), nullptr);
        EXPECT_EQ(sDialogs.size(), 1u);
        EXPECT_EQ(Probe(path).rate, 44100);
    }
}

TEST_F(RecordingAdministratorTest, TheVolumeIsStoredAndReachesTheChainOnceItExists)
{
    EXPECT_TRUE(mAdmin.GetAutomaticVolume());
    EXPECT_EQ(mAdmin.GetVolume(), 50);
    mAdmin.SetVolume(false, 70);
    Configure(kSplitterWav, "PCM", mOut.File("v.wav"));
    // The file device's one line: it can be enabled, its level not set.
    mAdmin.SetAudioConnector("Capture");
    ASSERT_TRUE(mAdmin.Create());
    auto* input = dynamic_cast<CSoundCardInputFilters*>(mAdmin.GetInputFilters());
    ASSERT_NE(input, nullptr);
    EXPECT_FALSE(input->GetAutomaticVolume());
    EXPECT_EQ(input->GetLevel(), 70);
    mAdmin.SetVolume(true, 20);
    EXPECT_TRUE(input->GetAutomaticVolume());
    EXPECT_EQ(input->GetLevel(), 20);
    mAdmin.Release();
}

TEST_F(RecordingAdministratorTest, TrimAndSettersKeepTheirValues)
{
    mAdmin.Trim(10, 10);
    mAdmin.Trim(10, 5);
    EXPECT_FALSE(mAdmin.IsTrimOn());
    mAdmin.Trim(1, 2);
    mAdmin.Trim(3, 3);
    EXPECT_TRUE(mAdmin.IsTrimOn());
    EXPECT_DOUBLE_EQ(mAdmin.GetTrimStart(), 1);
    EXPECT_DOUBLE_EQ(mAdmin.GetTrimStop(), 2);
    // A stop without a graph leaves the trim; one with a graph ends it.
    mAdmin.Stop();
    EXPECT_TRUE(mAdmin.IsTrimOn());
    Configure(kSplitterWav, "PCM", mOut.File("t.wav"));
    ASSERT_TRUE(mAdmin.Create());
    EXPECT_TRUE(mAdmin.IsTrimOn());
    mAdmin.Release();
    EXPECT_FALSE(mAdmin.IsTrimOn());
}
