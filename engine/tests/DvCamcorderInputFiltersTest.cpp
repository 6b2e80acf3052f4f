// The DV camcorder chains on the real graph: with no camcorder on the bus
// both fail cleanly, leave nothing in the graph and send no tape command.
// A DV file read in the camcorder's place shows the recording chain's own
// connections through the real DV splitter, tee and indicator.
#include "ModuleTestSupport.h"

#include "../../platform/sources/tests/MediaFiles.h"
#include "zkengine/FilterUtils.h"
#include "zkengine/SourceWrappers.h"

#include "zkengine/CaptureFilter.h"
#include "zkengine/DirectShowGraph.h"
#include "zkengine/DvCamcorderInputFilters.h"
#include "zkengine/FilterPin.h"
#include "zkengine/FilterWrappers.h"
#include "zkengine/OwnFilterWrappers.h"
#include "zkengine/TeeWrappers.h"

using namespace enginetest;

namespace {

// The tee and the Audio Indicator come from the registered modules.
class DvCamcorderTest : public ModuleGraphTest {};

// The recording chain with a DV file where the camcorder would be.
class DvFileRecording : public CDvCamcorderRecordingFilters {
public:
    // Fills the inherited mSource and mSplitter before Create is called, so the inherited Create
    // builds the rest of the chain behind a file reader. The wrapper keeps the camcorder's name,
    // although it reads from a path.
    DvFileRecording(CDirectShowGraph* graph, const std::string& path) : CDvCamcorderRecordingFilters(graph)
    {
        CFileSourceWrapper* file = new CFileSourceWrapper(graph, "DV Camcorder");
        file->SetPath(path.c_str());
        mSource = file;
        // The row found is dereferenced at once, so the name has to be one the splitter table
        // holds.
        mSplitter = new CSplitterWrapper(graph, *UFilterUtils::FindSplitterRow("Live DV Splitter"));
    }
};

// The calls are joined by ||, so a false result means that HasTapeControl and all seven commands
// were tried and each one refused. A true result stops at the first success and does not tell
// which command it was.
bool AnyTapeCommand(CDvCamcorderInputFilters& chain)
{
    return chain.HasTapeControl() || chain.TapePlay() || chain.TapePause() || chain.TapeStop() ||
           chain.TapeRewind() || chain.TapeFastForward() || chain.TapeStepBackward() || chain.TapeStepForward();
}

} // namespace

TEST_F(DvCamcorderTest, TapeCommandsBeforeCreateTouchNothing)
{
    // Create is not called here: the chain has no camcorder object yet, but the DV decoder is
    // already switched on by default.
    CDvCamcorderInputFilters chain(&mGraph);
    EXPECT_EQ(chain.GetTransport(), nullptr);
    EXPECT_FALSE(AnyTapeCommand(chain));
    EXPECT_EQ(chain.GetCamcorder(), nullptr);
    EXPECT_TRUE(chain.GetAddDvDecoder());
    double seconds = 0;
    EXPECT_FALSE(chain.GetPosition(seconds));
}

TEST_F(DvCamcorderTest, MissingCamcorderFailsBothChainsCleanly)
{
    CDvCamcorderInputFilters playback(&mGraph);
    playback.SetDeviceName("No Such Camcorder");
    playback.SetDisplayName("Camcorder");
    EXPECT_FALSE(playback.Create());
    EXPECT_EQ(FiltersInGraph(mGraph), 0);
    // The wrapper objects outlive a failed Create even though the graph is empty, so their names
    // and tags can still be read. The assertion guards the dereferences below.
    ASSERT_NE(playback.GetCamcorder(), nullptr);
    EXPECT_STREQ(playback.GetCamcorder()->GetName(), "DV Camcorder");
    EXPECT_STREQ(playback.GetCamcorder()->GetDeviceName(), "No Such Camcorder");
    EXPECT_STREQ(playback.GetCamcorder()->GetOutputPin()->GetTag(), "A/V");
    EXPECT_TRUE(playback.GetCamcorder()->GetOutputPin()->IsSearchByTag());
    ASSERT_NE(playback.GetSplitter(), nullptr);
    EXPECT_STREQ(playback.GetSplitter()->GetName(), "Live DV Splitter");
    EXPECT_EQ(playback.GetVideoPin(), nullptr);
    EXPECT_EQ(playback.GetAudioPin(), nullptr);
    EXPECT_FALSE(AnyTapeCommand(playback));
    playback.Release();

    CDvCamcorderRecordingFilters recording(&mGraph);
    recording.SetDeviceName("No Such Camcorder");
    EXPECT_FALSE(recording.Create());
    EXPECT_EQ(FiltersInGraph(mGraph), 0);
    EXPECT_EQ(recording.GetVideoPin(), nullptr);
    // Tee and indicator wrappers exist as well; only the filters behind them are missing, which is
    // why the getters are used without a null check.
    EXPECT_EQ(recording.GetTee()->GetFilter(), nullptr);
    EXPECT_EQ(recording.GetIndicator()->GetFilter(), nullptr);
    EXPECT_FALSE(recording.TapePlay());
    // Clean-up has to work on a chain that never came up, and a second Release has to be harmless.
    recording.DisconnectFilters();
    recording.Release();
    recording.Release();
}

TEST_F(DvCamcorderTest, OnlyTheDvDecoderIsOffered)
{
    CDvCamcorderInputFilters chain(&mGraph);
    CPointerList video, audio;
    chain.AddVideoCandidates(video, MEDIATYPE_Video, GUID_NULL, GUID_NULL);
    chain.AddAudioCandidates(audio, MEDIATYPE_Audio, GUID_NULL, GUID_NULL);
    ASSERT_EQ(video.GetItemCount(), 1);
    // Number 5 is the DV decoder's choice, the same value GetVideoDecoderChoice reports once the
    // recording chain is built.
    EXPECT_EQ(CFileInputFilters::CandidateAt(video, 0), 5);
    EXPECT_EQ(audio.GetItemCount(), 0);
    chain.SetAddDvDecoder(false);
    // A fresh list is needed, because `video` still holds the candidate added while the flag was
    // on.
    CPointerList none;
    chain.AddVideoCandidates(none, MEDIATYPE_Video, GUID_NULL, GUID_NULL);
    EXPECT_EQ(none.GetItemCount(), 0);
}

TEST_F(DvCamcorderTest, RecordingChainSendsTheAudioThroughTheTee)
{
    TempFolder files{"zkengine-dv"};
    // Shared by both files, so they differ only in the sound: 25 frames of 720x576 in one second.
    const std::string picture = "-f lavfi -i testsrc=size=720x576:rate=25:duration=1 ";
    std::string both = mediafiles::Make(files, "both.dv",
                                        picture + "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 "
                                                  "-ac 2 -c:v dvvideo -pix_fmt yuv420p -c:a pcm_s16le -f dv");
    std::string silent = mediafiles::Make(files, "silent.dv", picture + "-c:v dvvideo -pix_fmt yuv420p -f dv");
    // Make answers with an empty string when it has no file to offer, and without the files the
    // rest proves nothing.
    ASSERT_FALSE(both.empty());
    ASSERT_FALSE(silent.empty());

    DvFileRecording recording(&mGraph, both);
    ASSERT_TRUE(recording.Create());
    // Camcorder, splitter, DV decoder, tee and indicator.
    EXPECT_EQ(FiltersInGraph(mGraph), 5);
    EXPECT_EQ(recording.GetVideoDecoderChoice(), 5);
    EXPECT_EQ(recording.GetAudioDecoder(), nullptr);
    // Rate and channel count match what both.dv was encoded with: 48000 Hz and two channels.
    EXPECT_EQ(recording.GetSampleRate(), 48000u);
    EXPECT_EQ(recording.GetChannelCount(), 2);
    // The chain's two ends are pins of other wrappers: sound leaves through the tee's capture pin,
    // pictures through the indicator's output pin.
    EXPECT_EQ(recording.GetAudioPin(), recording.GetTee()->GetCapturePin());
    ASSERT_NE(recording.GetAudioPin()->GetPin(), nullptr);
    EXPECT_EQ(recording.GetVideoPin(), recording.GetIndicator()->GetOutputPin());
    EXPECT_EQ(recording.GetSplitter()->GetAudioOutputPin()->GetConnectedPin(), recording.GetTee()->GetInputPin());
    // A file has no tape.
    EXPECT_FALSE(recording.TapePlay());
    recording.DisconnectFilters();
    // Checked between DisconnectFilters and Release, while the wrappers are still there to be
    // asked.
    EXPECT_EQ(recording.GetVideoPin(), nullptr);
    EXPECT_EQ(recording.GetTee()->GetInputPin()->GetConnectedPin(), nullptr);
    recording.Release();
    EXPECT_EQ(FiltersInGraph(mGraph), 0);

    // Audio that cannot reach the tee fails the chain.
    DvFileRecording mute(&mGraph, silent);
    // silent.dv was encoded from the picture input alone, so the splitter has no sound to pass on.
    // The first chain has already left the shared graph, so the count below belongs to this one.
    EXPECT_FALSE(mute.Create());
    mute.Release();
    EXPECT_EQ(FiltersInGraph(mGraph), 0);
}
