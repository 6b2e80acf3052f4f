/*
 * Tests the monitors that listen to a batch or a slide show and adjust its entries when something
 * changes. A test binds a monitor with SetBatch or SetSlideShow, changes the batch or the show,
 * and reads the new output names or slide durations from the entries. Names are built from the
 * input name or the track number plus an extension that depends on the container. The slide show
 * tests share a fixture, while the batch tests build their own objects.
 */
#include "MediaTestSupport.h"

#include "zkmedia/BatchFileNameMonitor.h"
#include "zkmedia/SlideShowMonitor.h"

#include <gtest/gtest.h>

#include <memory>

using zkmediatest::CRecorder;

namespace {

// Leaves the output path unset, so a name found there later came from a monitor. The caller passes
// the reader to AddFile, which makes the batch its owner.
CAudioReader* Reader(const char* input)
{
    CAudioReader* reader = new CAudioReader();
    reader->GetInputFile().SetFilePath(input);
    return reader;
}

// The number counts from zero, so Track(0) ends up as Track01.
CAudioCdReader* Track(UCHAR number)
{
    CAudioCdReader* reader = new CAudioCdReader();
    reader->GetAudioCdTrack().SetTrackNumber(number);
    return reader;
}

TEST(BatchFileNameMonitorTest, AnAddedEntryIsNamedAfterItsInputWithoutAFolder)
{
    CAudioBatch batch;
    CAudioReader* before = Reader("/music/before.ogg");
    batch.AddFile(before);
    CAudioBatchFileNameMonitor monitor;
    monitor.SetBatch(&batch);
    EXPECT_EQ(before->GetOutputFile().GetFilePath(), ""); // binding renames nothing

    CAudioReader* song = Reader("/music/album/song.ogg");
    batch.AddFile(song);
    // The folder and .ogg are dropped, and wav comes from the container a CAudioBatch starts with.
    EXPECT_EQ(song->GetOutputFile().GetFilePath(), "song.wav");

    // A new container renames every entry.
    batch.GetVideoType().SetSplitterType(kSplitterMpeg1);
    // The first entry, passed over when the monitor was bound, gets its name only now.
    EXPECT_EQ(before->GetOutputFile().GetFilePath(), "before.mp3");
    EXPECT_EQ(song->GetOutputFile().GetFilePath(), "song.mp3");
}

TEST(BatchFileNameMonitorTest, EachMonitorAnswersItsOwnExtension)
{
    CVideoBatch batch;
    CBatchFileNameMonitor plain;
    CVideoBatchFileNameMonitor video;
    CAudioBatchFileNameMonitor audio;
    // Without a batch there is no container to derive an extension from, so the answer is "err".
    // The base class monitor gives the same answer even when bound.
    EXPECT_EQ(video.GetExtension(), "err");
    plain.SetBatch(&batch);
    video.SetBatch(&batch);
    audio.SetBatch(&batch);
    EXPECT_EQ(plain.GetExtension(), "err");
    EXPECT_EQ(video.GetExtension(), "avi");
    batch.GetVideoType().SetSplitterType(kSplitterWindowsMedia);
    // One container, two answers: Windows Media is wmv for the video monitor and wma for the audio
    // monitor.
    EXPECT_EQ(video.GetExtension(), "wmv");
    EXPECT_EQ(audio.GetExtension(), "wma");
}

TEST(BatchFileNameMonitorTest, TheMonitorForgetsABatchThatGoesAway)
{
    CAudioBatchFileNameMonitor monitor;
    {
        // The inner scope destroys the batch while the monitor is still bound to it. The null
        // getters and the zero count below show that the monitor let go by itself.
        CAudioBatch batch;
        monitor.SetBatch(&batch);
        EXPECT_EQ(monitor.GetFiles(), batch.GetFiles());
    }
    EXPECT_EQ(monitor.GetBatch(), nullptr);
    EXPECT_EQ(monitor.GetMediaInfo(), nullptr);
    EXPECT_EQ(monitor.GetFiles(), nullptr);
    EXPECT_EQ(monitor.GetBroadcasterCount(), 0);
    // Has no expectation of its own; the call just has to get through without a batch.
    monitor.UpdateAll();

    CAudioBatch next;
    monitor.SetBatch(&next);
    CAudioReader* reader = Reader("/a/b.mp3");
    next.AddFile(reader);
    EXPECT_EQ(reader->GetOutputFile().GetFilePath(), "b.wav");
}

TEST(BatchFileNameMonitorTest, ACopyListensOnceItsBatchIsSetAgainAndRebindingMovesTheWatch)
{
    CAudioBatch first;
    CAudioBatchFileNameMonitor monitor;
    monitor.SetBatch(&first);
    // Copying takes over the batch pointer but not the registrations, so the copy hears nothing
    // until SetBatch is called on it, even with the same batch.
    CAudioBatchFileNameMonitor copy(monitor);
    EXPECT_EQ(copy.GetBatch(), &first);
    EXPECT_EQ(copy.GetBroadcasterCount(), 0);
    copy.SetBatch(&first);
    // The two are the file list and the video type, the same pair checked for the other monitor
    // below.
    EXPECT_EQ(copy.GetBroadcasterCount(), 2);

    CAudioBatch second;
    monitor.SetBatch(&second);
    EXPECT_FALSE(first.GetFiles()->HasListener(&monitor));
    EXPECT_FALSE(first.GetVideoType().HasListener(&monitor));
    CAudioReader* reader = Reader("/x/y.avi");
    // The original monitor now watches the second batch, so only the copy can react to this entry.
    first.AddFile(reader);
    monitor.SetBatch(nullptr);
    EXPECT_EQ(monitor.GetBroadcasterCount(), 0);
    EXPECT_EQ(reader->GetOutputFile().GetFilePath(), "y.wav"); // named by the copy
}

TEST(BatchFileNameMonitorTest, AnItemOfAnotherClassNeverReachesTheMonitor)
{
    CAudioBatch batch;
    CAudioBatchFileNameMonitor monitor;
    monitor.SetBatch(&batch);
    CPersistFile file;
    // The file list refuses an item that is not a reader, so the count stays 0 and the batch does
    // not become owner of this stack object.
    batch.GetFiles()->Add(&file);
    EXPECT_EQ(batch.GetFileCount(), 0);
    // A notification of such an item, from wherever, is not taken as a reader.
    EXPECT_TRUE(monitor.Respond(CPersistList::kItemAdded, batch.GetFiles(), reinterpret_cast<LPARAM>(&file), 0));
    // Respond returned true, yet the path is untouched, so the item was left alone.
    EXPECT_EQ(file.GetFilePath(), "");
}

TEST(AudioCdBatchFileNameMonitorTest, TracksAreNumberedFromOneWithTwoDigits)
{
    CAudioCdBatch batch;
    CAudioCdBatchFileNameMonitor monitor;
    monitor.SetBatch(&batch);
    // Stored numbers 0, 8 and 9 become 1, 9 and 10, which covers padding to two digits on both
    // sides of the change from one digit to two.
    CAudioCdReader* first = Track(0);
    CAudioCdReader* ninth = Track(8);
    CAudioCdReader* tenth = Track(9);
    batch.AddTrack(first);
    batch.AddTrack(ninth);
    batch.AddTrack(tenth);
    EXPECT_EQ(first->GetOutputFile().GetFilePath(), "Track01.wav");
    EXPECT_EQ(ninth->GetOutputFile().GetFilePath(), "Track09.wav");
    EXPECT_EQ(tenth->GetOutputFile().GetFilePath(), "Track10.wav");
    batch.GetVideoType().SetSplitterType(kSplitterOgg);
    EXPECT_EQ(first->GetOutputFile().GetFilePath(), "Track01.ogg");
    EXPECT_EQ(tenth->GetOutputFile().GetFilePath(), "Track10.ogg");
}

// A slide show with a 60-second sound and the monitor bound to it.
class SlideShowMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sound file has to be set before SetAutoDuration, which refuses to turn on without
        // one.
        mShow.GetInputFile().SetFilePath("/music/song.mp3");
        // Taken as CAudioInput so that the base class setter is called. The monitor follows that
        // one and not the video input's own SetDuration.
        CAudioInput& input = mShow.GetVideoInput();
        input.SetDuration(60);
        mShow.SetAutoDuration(true);
        mMonitor.SetSlideShow(&mShow);
    }
    void AddSlides(int count)
    {
        for (int i = 0; i < count; ++i)
            mShow.AddSlide(new CSlideInfo());
    }

    // Declared before the monitor, so the monitor is destroyed first, while the show still exists.
    CSlideShow mShow;
    CSlideShowMonitor mMonitor;
};

TEST_F(SlideShowMonitorTest, TheSlidesShareTheSoundWhileAutoDurationIsOn)
{
    EXPECT_EQ(mMonitor.GetSlides(), &mShow.GetSlides());
    EXPECT_EQ(mMonitor.GetAudioFile(), &mShow.GetInputFile());
    EXPECT_EQ(mMonitor.GetVideoInput(), &mShow.GetVideoInput());
    AddSlides(4);
    // 60 seconds over 4 slides gives 15 each.
    EXPECT_EQ(mShow.GetSlideDuration(), 15);
    EXPECT_EQ(mShow.GetSlide(0)->GetDuration(), 15);

    // A new length through the audio input's setter, as the engine sets it.
    CAudioInput& input = mShow.GetVideoInput();
    input.SetDuration(80);
    EXPECT_EQ(mShow.GetSlideDuration(), 20);
    // Through the video input's own setter ('vipv') nothing follows.
    mShow.GetVideoInput().SetDuration(40);
    // Following the last call would have given 40 / 4 = 10; it stays at 80 / 4 = 20.
    EXPECT_EQ(mShow.GetSlideDuration(), 20);

    while (mShow.GetSlideCount() > 0) {
        CSlideInfo* slide = mShow.GetSlide(0);
        // Removing a slide hands it back to the caller, who has to delete it.
        mShow.RemoveSlide(slide);
        delete slide;
    }
    // With no slides left to divide by, the duration goes back to 3.
    EXPECT_EQ(mShow.GetSlideDuration(), 3);
}

TEST_F(SlideShowMonitorTest, ClearingTheSoundFileTurnsAutoDurationOff)
{
    AddSlides(2);
    EXPECT_EQ(mShow.GetSlideDuration(), 30);
    // Attached after the slides are added, so it records only what clearing the path causes.
    CRecorder recorder(&mShow);
    mShow.GetInputFile().SetFilePath("");
    EXPECT_FALSE(mShow.GetAutoDuration());
    EXPECT_EQ(recorder.Codes(), std::vector<LONG>{CSlideShow::kAutoDurationChanged});
    // Off, with a duration: the slides keep theirs.
    mShow.AddSlide(new CSlideInfo());
    // Three slides sharing 60 seconds would get 20; 30 is what the first two got before the flag
    // went off.
    EXPECT_EQ(mShow.GetSlideDuration(), 30);
}

TEST_F(SlideShowMonitorTest, TurningAutoDurationOnSpreadsTheSoundAtOnce)
{
    mShow.SetAutoDuration(false);
    AddSlides(3);
    EXPECT_EQ(mShow.GetSlideDuration(), 3);
    mShow.SetAutoDuration(true);
    // 60 seconds over 3 slides, spread by the switch itself with no slide or sound change after
    // it.
    EXPECT_EQ(mShow.GetSlideDuration(), 20);
}

TEST_F(SlideShowMonitorTest, TheMonitorForgetsAShowThatGoesAway)
{
    CSlideShowMonitor monitor;
    {
        CSlideShow show;
        monitor.SetSlideShow(&show);
        EXPECT_EQ(monitor.GetBroadcasterCount(), 4);
    }
    EXPECT_EQ(monitor.GetSlideShow(), nullptr);
    EXPECT_EQ(monitor.GetSlides(), nullptr);
    EXPECT_EQ(monitor.GetAudioFile(), nullptr);
    EXPECT_EQ(monitor.GetVideoInput(), nullptr);
    // Both updates must cope with having no show.
    monitor.Update();
    monitor.UpdateSlideDuration();

    // The source is bound to the fixture's show, yet its copy starts without registrations.
    CSlideShowMonitor copy(mMonitor);
    EXPECT_EQ(copy.GetBroadcasterCount(), 0);
    mMonitor.SetSlideShow(nullptr);
    EXPECT_EQ(mMonitor.GetBroadcasterCount(), 0);
}

} // namespace
