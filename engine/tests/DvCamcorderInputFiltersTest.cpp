// The DV camcorder chains on the real graph: with no camcorder on the bus
// both fail cleanly, leave nothing in the graph and send no tape command.
#include "EngineTestSupport.h"

#include "zkengine/CaptureFilter.h"
#include "zkengine/DirectShowGraph.h"
#include "zkengine/DvCamcorderInputFilters.h"
#include "zkengine/FilterPin.h"
#include "zkengine/FilterWrappers.h"
#include "zkengine/OwnFilterWrappers.h"
#include "zkengine/TeeWrappers.h"

using namespace enginetest;

namespace {

int FiltersInGraph(CDirectShowGraph& graph)
{
    IEnumFilters* filters = nullptr;
    if (graph.GetGraph() == nullptr || FAILED(graph.GetGraph()->EnumFilters(&filters)))
        return -1;
    int count = 0;
    IBaseFilter* filter = nullptr;
    while (filters->Next(1, &filter, nullptr) == S_OK) {
        ++count;
        filter->Release();
    }
    filters->Release();
    return count;
}

class DvCamcorderTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(mGraph.Create());
    }
    void TearDown() override
    {
        mGraph.Release();
        CoFreeUnusedLibraries();
        CDirectShowFilter::sPromptError = false;
        EngineTest::TearDown();
    }
    CDirectShowGraph mGraph;
};

bool AnyTapeCommand(CDvCamcorderInputFilters& chain)
{
    return chain.HasTapeControl() || chain.TapePlay() || chain.TapePause() || chain.TapeStop() ||
           chain.TapeRewind() || chain.TapeFastForward() || chain.TapeStepBackward() || chain.TapeStepForward();
}

} // namespace

TEST_F(DvCamcorderTest, TapeCommandsBeforeCreateTouchNothing)
{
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
    EXPECT_EQ(recording.GetTee()->GetFilter(), nullptr);
    EXPECT_EQ(recording.GetIndicator()->GetFilter(), nullptr);
    EXPECT_FALSE(recording.TapePlay());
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
    EXPECT_EQ(CFileInputFilters::CandidateAt(video, 0), 5);
    EXPECT_EQ(audio.GetItemCount(), 0);
    chain.SetAddDvDecoder(false);
    CPointerList none;
    chain.AddVideoCandidates(none, MEDIATYPE_Video, GUID_NULL, GUID_NULL);
    EXPECT_EQ(none.GetItemCount(), 0);
}
