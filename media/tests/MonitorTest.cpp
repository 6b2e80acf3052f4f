/*
 * Checks two listeners that keep dependent settings in step with a container format. One rewrites
 * the extension of a bound file, the other adjusts the audio type of the codec inside a bound
 * video type. A test binds a monitor, changes the splitter type and reads the result from the file
 * or codec, so it covers the whole way from setter through notification to listener. Rebinding,
 * copying and the destruction of a bound object are tested for what they do to the registrations.
 */
#include "MediaTestSupport.h"

#include "zkmedia/AudioCaptureSetting2.h"
#include "zkmedia/AudioWriterMonitor2.h"
#include "zkmedia/MediaFileNameMonitor.h"

#include <gtest/gtest.h>

#include <memory>

using zkmediatest::CRecorder;

namespace {

// A recording document with an audio file-name monitor bound to its format
// and output file.
class AudioFileNameMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The monitor is declared after the settings, so it is destroyed first, while the objects
        // it listens to still exist.
        mMonitor.SetMediaInfo(&mSettings.GetVideoType());
        mMonitor.SetFile(&mSettings.GetOutputFile());
    }

    CAudioCaptureSetting2 mSettings;
    CAudioFileNameMonitor mMonitor;
};

TEST_F(AudioFileNameMonitorTest, BindingRenamesNothing)
{
    mSettings.GetOutputFile().SetFilePath("/rec/take.xyz");
    CAudioFileNameMonitor monitor;
    monitor.SetMediaInfo(&mSettings.GetVideoType());
    monitor.SetFile(&mSettings.GetOutputFile());
    EXPECT_EQ(mSettings.GetOutputFile().GetFilePath(), "/rec/take.xyz");
}

TEST_F(AudioFileNameMonitorTest, TheExtensionFollowsTheContainer)
{
    CSaveFile& file = mSettings.GetOutputFile();
    file.SetFilePath("/rec/take.wav");
    // Attached after the first SetFilePath, so the recorder holds only the rename: one change of
    // container gives one path notification.
    CRecorder recorder(&file);
    mSettings.GetVideoType().SetSplitterType(kSplitterMpeg1);
    EXPECT_EQ(file.GetFilePath(), "/rec/take.mp3");
    EXPECT_EQ(recorder.Codes(), std::vector<LONG>{CPersistFile::kFilePathChanged});
    // The audio monitor has no extension for this container and gives err. The next change still
    // replaces err by ogg, so the name recovers.
    mSettings.GetVideoType().SetSplitterType(kSplitterMpeg2);
    EXPECT_EQ(file.GetFilePath(), "/rec/take.err");
    mSettings.GetVideoType().SetSplitterType(kSplitterOgg);
    EXPECT_EQ(file.GetFilePath(), "/rec/take.ogg");
}

TEST_F(AudioFileNameMonitorTest, APathWithoutAFileNameStaysAsItIs)
{
    // An empty path and one that ends with a slash have no name to extend, so no bare .mp3 or .wav
    // may appear.
    mSettings.GetVideoType().SetSplitterType(kSplitterMpeg1);
    EXPECT_EQ(mSettings.GetOutputFile().GetFilePath(), "");
    mSettings.GetOutputFile().SetFilePath("/rec/");
    mSettings.GetVideoType().SetSplitterType(kSplitterWav);
    EXPECT_EQ(mSettings.GetOutputFile().GetFilePath(), "/rec/");
}

TEST_F(AudioFileNameMonitorTest, TheMonitorForgetsAMediaInfoThatGoesAway)
{
    auto info = std::make_unique<CMediaInfo>();
    mMonitor.SetMediaInfo(info.get());
    EXPECT_FALSE(mSettings.GetVideoType().HasListener(&mMonitor));
    info.reset();
    EXPECT_EQ(mMonitor.GetMediaInfo(), nullptr);
    EXPECT_EQ(mMonitor.GetExtension(), "err");
    // Update has to cope with the missing media info. The file stays bound, so a new SetMediaInfo
    // is enough to make renaming work again.
    mMonitor.Update();
    mMonitor.SetMediaInfo(&mSettings.GetVideoType());
    mSettings.GetOutputFile().SetFilePath("/rec/a.wav");
    mSettings.GetVideoType().SetSplitterType(kSplitterWindowsMedia);
    EXPECT_EQ(mSettings.GetOutputFile().GetFilePath(), "/rec/a.wma");
}

TEST_F(AudioFileNameMonitorTest, ACopyListensOnceItsMediaInfoIsSetAgain)
{
    CAudioFileNameMonitor copy(mMonitor);
    EXPECT_EQ(copy.GetMediaInfo(), &mSettings.GetVideoType());
    EXPECT_EQ(copy.GetFile(), &mSettings.GetOutputFile());
    // Copying takes over both pointers but no registration. The copy hears nothing until
    // SetMediaInfo is called on it, even with the pointer it already holds.
    EXPECT_FALSE(mSettings.GetVideoType().HasListener(&copy));
    copy.SetMediaInfo(&mSettings.GetVideoType());
    EXPECT_TRUE(mSettings.GetVideoType().HasListener(&copy));
    // The original is detached so that the rename below can come only from the copy.
    mMonitor.SetMediaInfo(nullptr);

    mSettings.GetOutputFile().SetFilePath("/rec/a.wav");
    mSettings.GetVideoType().SetSplitterType(kSplitterMpeg1);
    EXPECT_EQ(mSettings.GetOutputFile().GetFilePath(), "/rec/a.mp3");
}

TEST(MediaFileNameMonitorTest, EachKindAnswersItsOwnExtension)
{
    CVideoType type;
    type.SetSplitterType(kSplitterMpeg1);
    CMediaFileNameMonitor plain;
    CAudioFileNameMonitor audio;
    CVideoFileNameMonitor video;
    // The casts give the braced list one element type; without them the type of the list can't be
    // deduced.
    for (CMediaFileNameMonitor* monitor : {&plain, static_cast<CMediaFileNameMonitor*>(&audio),
                                           static_cast<CMediaFileNameMonitor*>(&video)})
        monitor->SetMediaInfo(&type);
    EXPECT_EQ(plain.GetExtension(), "err");
    EXPECT_EQ(audio.GetExtension(), "mp3");
    EXPECT_EQ(video.GetExtension(), "mpg");

    CPersistFile file;
    file.SetFilePath("/v/clip.avi");
    video.SetFile(&file);
    type.SetSplitterType(kSplitterMatroska);
    EXPECT_EQ(file.GetFilePath(), "/v/clip.mkv");
}

class AudioWriterMonitorTest : public ::testing::Test {
protected:
    CVideoType mType;
    CAudioWriterMonitor2 mMonitor;
    CAudioCodec& Codec() { return mType.GetAudioCodec(); }
};

TEST_F(AudioWriterMonitorTest, TheAudioCodingFollowsTheContainer)
{
    // Set before the binding: SetVideoType has to bring the codec in line at once, without waiting
    // for a container change.
    mType.SetSplitterType(kSplitterWindowsMedia);
    mMonitor.SetVideoType(&mType);
    EXPECT_EQ(Codec().GetAudioType(), kAudioTypeWindowsMediaV2);
    EXPECT_TRUE(Codec().HasListener(&mMonitor));

    struct SStep {
        ESplitterType container;
        EAudioType expected;
    };
    // The result depends on the audio type already held, so the order matters. AVI keeps Windows
    // Media audio in the first step, but turns Vorbis into MP3 in the third. MPEG-2 likewise keeps
    // the PCM that WAV left, and MPEG-1 replaces it with MP3.
    const SStep steps[] = {
        {kSplitterAvi, kAudioTypeWindowsMediaV2}, {kSplitterOgg, kAudioTypeVorbis}, {kSplitterAvi, kAudioTypeMp3},
        {kSplitterWav, kAudioTypePcm},            {kSplitterMpeg2, kAudioTypePcm},  {kSplitterMpeg1, kAudioTypeMp3},
    };
    for (const SStep& step : steps) {
        mType.SetSplitterType(step.container);
        EXPECT_EQ(Codec().GetAudioType(), step.expected) << "container " << step.container;
    }
}

TEST_F(AudioWriterMonitorTest, AContainerChangeOfAnotherObjectIsIgnored)
{
    mMonitor.SetVideoType(&mType);
    CVideoType other;
    // Registered by hand, the monitor does hear the other object and must tell it from its own
    // video type; acting on Ogg would turn PCM into Vorbis.
    other.AddListener(&mMonitor);
    Codec().SetAudioType(kAudioTypePcm);
    other.SetSplitterType(kSplitterOgg);
    EXPECT_EQ(Codec().GetAudioType(), kAudioTypePcm);
}

TEST_F(AudioWriterMonitorTest, RebindingMovesTheRegistrations)
{
    mMonitor.SetVideoType(&mType);
    CVideoType other;
    other.SetSplitterType(kSplitterWav);
    mMonitor.SetVideoType(&other);
    EXPECT_FALSE(mType.HasListener(&mMonitor));
    EXPECT_FALSE(mType.GetAudioCodec().HasListener(&mMonitor));
    EXPECT_EQ(mMonitor.GetAudioCodec(), &other.GetAudioCodec());
    EXPECT_EQ(other.GetAudioCodec().GetAudioType(), kAudioTypePcm);

    mMonitor.SetVideoType(nullptr);
    EXPECT_EQ(mMonitor.GetAudioCodec(), nullptr);
    EXPECT_EQ(mMonitor.GetBroadcasterCount(), 0);
}

TEST_F(AudioWriterMonitorTest, AVideoTypeThatGoesAwayIsForgotten)
{
    auto type = std::make_unique<CVideoType>();
    mMonitor.SetVideoType(type.get());
    type.reset();
    EXPECT_EQ(mMonitor.GetVideoType(), nullptr);
    // The codec is part of the video type and goes with it, so both pointers must be cleared.
    EXPECT_EQ(mMonitor.GetAudioCodec(), nullptr);
    mMonitor.Update();
    mMonitor.SetVideoType(&mType);
    EXPECT_EQ(mMonitor.GetVideoType(), &mType);
}

TEST_F(AudioWriterMonitorTest, ACopyListensOnceItsVideoTypeIsSetAgain)
{
    mMonitor.SetVideoType(&mType);
    CAudioWriterMonitor2 copy(mMonitor);
    EXPECT_EQ(copy.GetBroadcasterCount(), 0);
    mMonitor.SetVideoType(nullptr);
    copy.SetVideoType(&mType);
    EXPECT_TRUE(mType.HasListener(&copy));
    EXPECT_TRUE(Codec().HasListener(&copy));
    mType.SetSplitterType(kSplitterOgg);
    EXPECT_EQ(Codec().GetAudioType(), kAudioTypeVorbis);
}

} // namespace
