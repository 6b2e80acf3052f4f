// The video writer monitors on a conversion document's output format, on
// the real catalogue (its Windows Media profiles, and the video compressor
// records a probe would find).
#include "../../engine/tests/EngineTestSupport.h"

#include "zkpanels/VideoWriterMonitor.h"

#include "zkengine/DirectShowFilter.h"
#include "zkengine/DirectShowSystem.h"
#include "zkengine/DxCompressor.h"
#include "zkengine/WmProfile.h"
#include "zkmedia/ConvertVideo.h"
#include "zkmedia/VideoType.h"
#include "zkmedia/WmCodec.h"

#include <memory>
#include <string>

namespace {

// The monitors repair the output format while they are bound to it. A test changes a value on the
// document and reads back the corrected one, with no call to the monitor in between.
class VideoWriterMonitorTest : public enginetest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        CDirectShowSystem::sNeedsAudio = false;
        // This kind of system also brings the Windows Media profiles, which the profile tests
        // search. The check at the end of SetUp stops early if there are none.
        mSystem = std::make_unique<CWindowsMediaSystem>();
        CVideoCompressor* blocky = mSystem->CreateVideoCompressor("Blocky Codec", 16);
        blocky->SetMuxSupport(kMuxSupported, kSplitterAvi);
        blocky->SetMuxSupport(kMuxSupported, kSplitterMatroska);
        CVideoCompressor* fixed = mSystem->CreateVideoCompressor("Fixed Codec", 0);
        fixed->SetMuxSupport(kMuxSupported, kSplitterAvi);
        // MP4 is marked for this compressor alone, which is why a switch to MP4 is expected to
        // land on it.
        CVideoCompressor* mjpeg = mSystem->CreateVideoCompressor("MJPEG Compressor", 8);
        mjpeg->SetMuxSupport(kMuxSupported, kSplitterAvi);
        mjpeg->SetMuxSupport(kMuxSupported, kSplitterMp4);
        CVideoCompressor* dv = mSystem->CreateVideoCompressor("DV Video Encoder", 1);
        dv->SetMuxSupport(kMuxSupported, kSplitterDvFile);
        dv->SetMuxSupport(kMuxSupported, kSplitterAvi);
        ASSERT_GT(mSystem->GetProfileCount(), 0);
        Type().SetSplitterType(kSplitterAvi);
    }
    void TearDown() override
    {
        // The monitor lets go of the document before the system is destroyed, so no repair can
        // start once the compressors are gone.
        mMonitor.SetMedia(nullptr);
        mMonitor.SetFile(nullptr);
        mMonitor.SetVideoInput(nullptr);
        mSystem.reset();
        CDirectShowSystem::sNeedsAudio = true;
        CDirectShowFilter::sPromptError = false;
        EngineTest::TearDown();
    }
    CVideoType& Type() { return mDocument.GetVideoType(); }
    CVideoCodec& Codec() { return Type().GetVideoCodec(); }
    CVideoOutput& Output() { return Type().GetVideoOutput(); }
    std::string CodecName() { return std::string(Codec().GetDisplayName()); }

    std::unique_ptr<CDirectShowSystem> mSystem;
    CConvertVideo mDocument;
    // The flag asks for profiles with video; tests of audio-only profiles create their own monitor
    // with true. Declared after the document, the monitor is destroyed before it.
    CWmVideoWriterMonitor mMonitor{false};
};

} // namespace

// Sides are repaired to multiples of 16. 330 becomes 336 (21 x 16) and 250 becomes 256 (16 x 16).
// As the picture no longer has the input's size, keeping that size is switched off.
TEST_F(VideoWriterMonitorTest, BlockSizeRoundsThePictureUp)
{
    Codec().SetDisplayName("Blocky Codec");
    Output().SetKeepSize(true);
    Output().SetWidth(330);
    Output().SetHeight(250);
    mMonitor.SetMedia(&Type());
    EXPECT_EQ(Output().GetWidth(), 336);
    EXPECT_EQ(Output().GetHeight(), 256);
    EXPECT_FALSE(Output().GetKeepSize());
    EXPECT_EQ(Output().GetSizing(), kSizeFree);

    // A size on the block is left as it is, and so is keeping the size.
    Output().SetKeepSize(true);
    Output().SetWidth(320);
    Output().SetHeight(240);
    EXPECT_EQ(Output().GetWidth(), 320);
    EXPECT_EQ(Output().GetHeight(), 240);
    EXPECT_TRUE(Output().GetKeepSize());
    // Typed later, still repaired.
    Output().SetWidth(100);
    // 100 / 16 is 6.25, so rounding up gives 7 x 16 = 112. Rounding to the nearest block would
    // give 96.
    EXPECT_EQ(Output().GetWidth(), 112);
    // The largest side goes down to the block, never wraps round.
    Output().SetWidth(65535);
    // Rounding up would give 65536, one more than sixteen bits can hold. The side goes down to
    // 4095 x 16 = 65520 instead.
    EXPECT_EQ(Output().GetWidth(), 65520);

    Codec().SetDisplayName("Fixed Codec");
    EXPECT_EQ(Output().GetSizing(), kSizeCompressorFixed);
}

// DV allows only two rates, so any other moves to the nearer one. 27.6 is the close case: it is
// 2.6 away from 25 but 2.37 from 29.97, so it goes up.
TEST_F(VideoWriterMonitorTest, DvFixesSizingAndFrameRate)
{
    const struct {
        double rate, expected;
    } cases[] = {{30, 29.97}, {25, 25.0}, {24, 25.0}, {27.6, 29.97}};
    for (const auto& c : cases) {
        // Each case gets a new document, because the repair changes the rate and the keep flag and
        // would blur the next case.
        CConvertVideo document;
        CVideoType& type = document.GetVideoType();
        type.SetSplitterType(kSplitterAvi);
        type.GetVideoCodec().SetDisplayName("DV Video Encoder");
        type.GetVideoOutput().SetKeepFrameRate(true);
        type.GetVideoOutput().SetFrameRate(c.rate);
        CVideoWriterMonitor3 monitor;
        monitor.SetMedia(&type);
        EXPECT_EQ(type.GetVideoOutput().GetFrameRate(), c.expected) << c.rate;
        EXPECT_EQ(type.GetVideoOutput().GetSizing(), kSizeDv) << c.rate;
        EXPECT_FALSE(type.GetVideoOutput().GetKeepFrameRate()) << c.rate;
        EXPECT_TRUE(monitor.IsDv());
        monitor.SetMedia(nullptr);
    }
    // Changes made later are repaired as they come.
    Codec().SetDisplayName("DV Video Encoder");
    mMonitor.SetMedia(&Type());
    Output().SetFrameRate(60);
    EXPECT_EQ(Output().GetFrameRate(), 29.97);
    Output().SetFrameRate(12);
    EXPECT_EQ(Output().GetFrameRate(), 25.0);
    // The request to keep the input's rate is undone at once, since the input's rate might be one
    // DV cannot take.
    Output().SetKeepFrameRate(true);
    EXPECT_FALSE(Output().GetKeepFrameRate());
}

// All rows run on one document, so each starts with the codec the previous row left. Moving a row
// changes what the next ones should expect: QuickTime and MPEG-2 show Blocky Codec only because
// Matroska came before.
TEST_F(VideoWriterMonitorTest, ContainerChangeRepairsCodecAndExtension)
{
    CSaveFile& file = mDocument.GetOutputFile();
    file.SetFilePath("/records/take.avi");
    Codec().SetDisplayName("Fixed Codec");
    // The file is bound as well as the output type, because the container decides the path's
    // extension.
    mMonitor.SetFile(&file);
    mMonitor.SetMedia(&Type());
    EXPECT_EQ(CodecName(), "Fixed Codec"); // AVI takes it

    const struct {
        ESplitterType container;
        const char* codec;
        const char* path;
    } cases[] = {
        // The stored video type's compressor (Motion JPEG) goes into MP4.
        {kSplitterMp4, "MJPEG Compressor", "/records/take.mp4"},
        // It does not go into Matroska: the first one that does.
        {kSplitterMatroska, "Blocky Codec", "/records/take.mkv"},
        // A container no compressor here writes leaves the codec alone.
        {kSplitterQuickTime, "Blocky Codec", "/records/take.mov"},
        {kSplitterMpeg2, "Blocky Codec", "/records/take.mpg"},
        {kSplitterDvFile, "DV Video Encoder", "/records/take.dv"},
        {kSplitterAvi, "DV Video Encoder", "/records/take.avi"},
        // No extension of its own: the path loses it.
        {kSplitterOgg, "DV Video Encoder", "/records/take"},
    };
    for (const auto& c : cases) {
        Type().SetSplitterType(c.container);
        EXPECT_EQ(CodecName(), c.codec) << c.container;
        EXPECT_EQ(std::string(file.GetFilePath()), c.path) << c.container;
    }
}

// The name "*" stands for copying the input without encoding. With AVI on both sides it stays;
// once the output is MP4 it is replaced by a real compressor.
TEST_F(VideoWriterMonitorTest, PassThroughIsKeptOnlyWhileTheInputCanBeCopied)
{
    CVideoInput& input = mDocument.GetVideoInput();
    input.SetSplitterType(kSplitterAvi);
    Codec().SetDisplayName("*");
    // The input is bound before the output, so when the monitor first looks at "*" it already has
    // something to compare the output with.
    mMonitor.SetVideoInput(&input);
    mMonitor.SetMedia(&Type());
    EXPECT_TRUE(mMonitor.Remux());
    EXPECT_EQ(CodecName(), "*");

    Type().SetSplitterType(kSplitterMp4);
    EXPECT_FALSE(mMonitor.Remux());
    EXPECT_EQ(CodecName(), "MJPEG Compressor");
}

// The target is the input's size while that is kept, and the output's own size otherwise. Without
// an input there is no size to report, so the answer is 0.
TEST_F(VideoWriterMonitorTest, TargetSizeFromInputOrOutput)
{
    CVideoInput& input = mDocument.GetVideoInput();
    input.GetVideoInfo().SetWidth(720);
    input.GetVideoInfo().SetHeight(576);
    mMonitor.SetMedia(&Type());
    EXPECT_EQ(mMonitor.GetTargetWidth(), 0); // no input yet
    mMonitor.SetVideoInput(&input);
    Output().SetKeepSize(true);
    EXPECT_EQ(mMonitor.GetTargetWidth(), 720);
    EXPECT_EQ(mMonitor.GetTargetHeight(), 576);
    Output().SetKeepSize(false);
    EXPECT_EQ(mMonitor.GetTargetWidth(), Output().GetWidth());
    EXPECT_EQ(mMonitor.GetTargetHeight(), Output().GetHeight());
}

TEST_F(VideoWriterMonitorTest, AudioOnlyProfileKeptToItsVersion)
{
    // Takes the first version 8 profile below 131072 bits per second (0x20000). The codec is then
    // set to version 9 with this profile's name, a mismatch the monitor has to repair.
    CWmProfile* v8 = nullptr;
    for (int i = 0; i < mSystem->GetProfileCount() && !v8; ++i)
        if (mSystem->GetProfile(i)->GetVersion() == 8 && mSystem->GetProfile(i)->GetBitrate() < 0x20000)
            v8 = mSystem->GetProfile(i);
    ASSERT_NE(v8, nullptr);
    CWmCodec& wm = Type().GetWmCodec();
    wm.SetVersion(9);
    wm.SetProfile(v8->GetName());

    CWmVideoWriterMonitor monitor(true);
    monitor.SetWmCodec(&wm);
    // A profile of another version: the closest of this version near its bitrate.
    CWmProfile* expected = mSystem->FindCloseMatch(9, v8->GetBitrate(), false, true);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(std::string(wm.GetProfile()), std::string(expected->GetName()));
    EXPECT_EQ(wm.GetBitrate(), expected->GetBitrate());
    EXPECT_EQ(mSystem->GetProfile(9, wm.GetProfile())->GetVersion(), 9);

    // An unknown name: near 131072 bits per second.
    wm.SetProfile("No Such Profile");
    wm.SetVersion(8);
    expected = mSystem->FindCloseMatch(8, 0x20000, false, true);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(std::string(wm.GetProfile()), std::string(expected->GetName()));

    // A profile of the version is kept.
    CWmProfile* other = mSystem->FindCloseMatch(8, 32000, false, true);
    ASSERT_NE(other, nullptr);
    wm.SetProfile(other->GetName());
    EXPECT_EQ(std::string(wm.GetProfile()), std::string(other->GetName()));
    EXPECT_EQ(wm.GetBitrate(), other->GetBitrate());
    monitor.SetWmCodec(nullptr);
}

// The monitor wants a profile with video, but the codec starts on an audio-only one. With nothing
// suitable in the catalogue, the name is cleared rather than left on a profile that cannot carry
// video.
TEST_F(VideoWriterMonitorTest, VideoProfileWantedButNoneHasVideo)
{
    CWmCodec& wm = Type().GetWmCodec();
    wm.SetVersion(9);
    wm.SetProfile(mSystem->FindCloseMatch(9, 0x20000, false, true)->GetName());
    mMonitor.SetMedia(&Type());
    EXPECT_EQ(mMonitor.GetWmCodec(), &wm);
    EXPECT_EQ(std::string(wm.GetProfile()), "");
}

// The monitor outlives the document and has to drop all six pointers by itself. The update calls
// after that must do nothing.
TEST_F(VideoWriterMonitorTest, MonitorsForgetWhatGoesAway)
{
    CWmVideoWriterMonitor monitor(true);
    {
        CConvertVideo document;
        document.GetVideoType().SetSplitterType(kSplitterAvi);
        monitor.SetVideoInput(&document.GetVideoInput());
        monitor.SetFile(&document.GetOutputFile());
        monitor.SetMedia(&document.GetVideoType());
        EXPECT_NE(monitor.GetWmCodec(), nullptr);
    }
    EXPECT_EQ(monitor.GetMedia(), nullptr);
    EXPECT_EQ(monitor.GetVideoCodec(), nullptr);
    EXPECT_EQ(monitor.GetVideoOutput(), nullptr);
    EXPECT_EQ(monitor.GetFile(), nullptr);
    EXPECT_EQ(monitor.GetVideoInput(), nullptr);
    EXPECT_EQ(monitor.GetWmCodec(), nullptr);
    monitor.Update();
    monitor.UpdateVideoCodec();
    monitor.UpdateVideoOutputPerDisplayName();
    monitor.UpdateBitrate();
    EXPECT_EQ(std::string(monitor.GetFileExtension()), "");
    // Without an output type the extension is empty, but the container is still answered, as AVI.
    EXPECT_EQ(monitor.GetSplitterType(), kSplitterAvi);
}
