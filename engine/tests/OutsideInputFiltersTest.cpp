// The input chains whose sources are outside filters: the audio CD track
// chain and the DVD information chain. On the platform neither source
// exists, so both fail with their prompts and leave the graph empty; the
// calls and connections are checked on stand-ins registered under the
// real class ids.
#include "ModuleTestSupport.h"
#include "OutsideFakes.h"
#include "PromptAnswer.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../../platform/dshow/tests/TestFrameSource.h"
#include "zkengine/DirectShowGraph.h"
#include "zkengine/FileInputFilters.h"
#include "zkengine/FilterPin.h"
#include "zkengine/FilterWrappers.h"
#include "zkengine/OutputFilters.h"
#include "zkengine/OwnFilterWrappers.h"
#include "zkengine/SourceWrappers.h"

using namespace enginetest;

namespace {

using Calls = std::vector<std::string>;

// The bytes of a WAV file's data chunk.
std::string WavData(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The tag is found by search, and its 4 bytes and the 4 of the size are skipped: with "data"
    // at offset 36 the result starts at 44. The size itself is not read; everything up to the end
    // of the file is returned. A missing file or one without the tag gives an empty string.
    size_t at = bytes.find("data");
    if (at == std::string::npos || at + 8 > bytes.size())
        return {};
    return bytes.substr(at + 8);
}

// Keeps the order of the list, so comparing two results also compares the order in which the
// candidates stand.
std::vector<LONG> Candidates(const CPointerList& list)
{
    std::vector<LONG> out;
    for (int i = 0; i < list.GetItemCount(); ++i)
        out.push_back(CFileInputFilters::CandidateAt(list, i));
    return out;
}

class OutsideInputFiltersTest : public ModuleGraphTest {
protected:
    OutsideInputFiltersTest() : ModuleGraphTest({"libzkaudiofmt.so", "libzksinks.so", "libzktiming.so"}) {}
    void SetUp() override
    {
        ModuleGraphTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // set-up would go on with no graph.
        if (HasFatalFailure())
            return;
        // The log and the settings of the fakes belong to the whole process; what an earlier test
        // left in them would otherwise be taken for this test's own.
        gCalls.clear();
        gLoadResult = S_OK;
        gDvdVideoTypes.clear();
        gDvdAudioTypes.clear();
    }
    void TearDown() override
    {
        // The graph lets go of the stand-ins before their classes go.
        mGraph.Release();
        for (const GUID* id : mFakes)
            PlatUnregisterBuiltinClass(*id);
        ModuleGraphTest::TearDown();
    }
    void Provide(const GUID& id, HRESULT (*create)(IUnknown*, REFIID, void**))
    {
        // The id is remembered only once it is registered, so TearDown undoes just what was done.
        // Its address is kept and not its value, so it must outlive the test, as the global class
        // ids do.
        ASSERT_TRUE(SUCCEEDED(PlatRegisterBuiltinClass(id, create)));
        mFakes.push_back(&id);
    }
    std::vector<const GUID*> mFakes;
    TempFolder mFiles{"zkengine-outside-chains"};
};

} // namespace

TEST_F(OutsideInputFiltersTest, AbsentSourcesFailWithTheirPromptsAndLeaveNothing)
{
    // The base fixture turns prompts off; here their text is what is checked. TearDown turns them
    // off again.
    CDirectShowFilter::sPromptError = true;
    {
        PromptAnswer answer;
        std::unique_ptr<CFileInputFilters> chain(UFiltersUtils::CreateFileInputFilters(&mGraph, 13));
        ASSERT_NE(dynamic_cast<CAudioTrackInputFilters*>(chain.get()), nullptr);
        // 0 is a drive like any other, as kNoAdapter stands for none. With a drive set the chain
        // gets as far as asking for the absent reader, which brings up the prompt.
        static_cast<CAudioTrackInputFilters*>(chain.get())->SetAdapterId(0);
        EXPECT_FALSE(UFiltersUtils::TestRun(chain.get(), "", 1, 0));
        ASSERT_EQ(answer.Texts().size(), 1u);
        EXPECT_NE(answer.Texts()[0].find("Failed to create Audio Track component.\nThis is usually caused by "
                                         "installation problems. Please reinstall the software."),
                  std::string::npos)
            << answer.Texts()[0];
        EXPECT_EQ(chain->GetAudioPin(), nullptr);
        EXPECT_EQ(FiltersInGraph(mGraph), 0);
    }
    {
        // A file in place of a drive, tried through the container type.
        PromptAnswer answer;
        EXPECT_EQ(UFiltersUtils::TestFileInputFilters(&mGraph, (mFiles / "track01.wav").c_str(), 13, 1, 0), nullptr);
        EXPECT_EQ(answer.Texts().size(), 1u);
        EXPECT_EQ(FiltersInGraph(mGraph), 0);
    }
    {
        PromptAnswer answer;
        CDvdInfoInputFilters chain(&mGraph);
        chain.SetPath((mFiles / "VIDEO_TS/VIDEO_TS.IFO").c_str());
        EXPECT_FALSE(chain.Create());
        ASSERT_EQ(answer.Texts().size(), 1u);
        const std::string& shown = answer.Texts()[0];
        EXPECT_NE(shown.find("Failed to create DVD component.\nThis is a standard Microsoft component."),
                  std::string::npos)
            << shown;
        EXPECT_NE(shown.find("Install DX"), std::string::npos) << shown;
        chain.Release();
        EXPECT_EQ(chain.GetVideoPin(), nullptr);
        EXPECT_EQ(chain.GetAudioPin(), nullptr);
        EXPECT_EQ(FiltersInGraph(mGraph), 0);
    }
}

// The track reader is told its drive or its file, then feeds the double
// buffer, whose output is the chain's only pin; what the reader sends
// reaches a WAV file unchanged.
TEST_F(OutsideInputFiltersTest, AudioTrackPlaysThroughTheDoubleBuffer)
{
    Provide(CLSID_ZelkoraAudioTrack, CreateFake<CFakeAudioTrack>);
    const std::string file = mFiles / "track01.wav";
    struct Case {
        unsigned char adapter, scsi, track;
        Calls calls;
    };
    // Both rows get the same file path through TestRun. The first also has a drive, and its calls
    // hold no load, so the drive wins over the file. The second has no drive, so the load is the
    // only call: the SCSI id and the track are not passed on.
    const Case cases[] = {
        {1, 2, 3, {"adapter 1", "scsi 2", "track 3"}},
        {CAudioTrackWrapper::kNoAdapter, 0, 0, {"load " + file}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.adapter));
        gCalls.clear();
        std::unique_ptr<CFileInputFilters> chain(UFiltersUtils::CreateFileInputFilters(&mGraph, 13));
        auto* track = dynamic_cast<CAudioTrackInputFilters*>(chain.get());
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(track->GetAdapterId(), CAudioTrackWrapper::kNoAdapter);
        track->SetAdapterId(c.adapter);
        track->SetScsiId(c.scsi);
        track->SetTrackNumber(c.track);
        ASSERT_TRUE(UFiltersUtils::TestRun(chain.get(), file.c_str(), 1, 0));
        EXPECT_EQ(gCalls, c.calls);
        EXPECT_EQ(chain->GetVideoPin(), nullptr);
        ASSERT_NE(chain->GetAudioPin(), nullptr);
        EXPECT_EQ(chain->GetAudioPin(), track->GetDoubleBuffer()->GetOutputPin());
        EXPECT_EQ(track->GetDoubleBuffer()->GetInputPin()->GetConnectedPin(), track->GetTrack()->GetOutputPin());
        EXPECT_EQ(chain->GetVideoDecoderChoice(), 1);
        EXPECT_EQ(chain->GetSampleRate(), 44100u);
        EXPECT_EQ(chain->GetChannelCount(), 2);
        EXPECT_EQ(chain->GetBitsPerSample(), 16);

        const std::string out = mFiles / "ripped.wav";
        WavOutputChain output(&mGraph);
        output.SetPath(out.c_str());
        ASSERT_TRUE(output.Create());
        // The video pin is null here. WavOutputChain ignores it and joins the audio pin to the mux
        // and the mux to the writer.
        ASSERT_TRUE(output.Connect(chain->GetVideoPin(), chain->GetAudioPin()));
        // RunToCompletion stops the graph before it returns, and the steps below need that, as
        // pins refuse to disconnect while their filter runs. The writing side is taken off first,
        // then the chain comes apart, and last both release their filters.
        EXPECT_TRUE(RunToCompletion(mGraph));
        output.Disconnect();
        chain->DisconnectFilters();
        EXPECT_EQ(track->GetDoubleBuffer()->GetInputPin()->GetConnectedPin(), nullptr);
        output.Release();
        chain->Release();
        EXPECT_EQ(FiltersInGraph(mGraph), 0);
        // The reader's three samples of 16 bytes: 0, 1, 2, ... 47.
        std::string expected;
        // Three times 16 bytes make 48, and each byte holds its own position, so a lost, doubled
        // or swapped sample would show.
        for (int i = 0; i < 48; ++i)
            expected += char(i);
        EXPECT_EQ(WavData(out), expected);
    }

    // A rebuilt chain hands the reader its new track.
    CAudioTrackInputFilters chain(&mGraph);
    chain.SetAdapterId(0);
    chain.SetTrackNumber(4);
    ASSERT_TRUE(chain.Create());
    chain.Release();
    // Drops the calls of the first Create. Those that follow show that drive 0 outlives the
    // Release, that the SCSI id is 0 when nobody sets it, and that the track is read anew at each
    // Create.
    gCalls.clear();
    chain.SetTrackNumber(5);
    ASSERT_TRUE(chain.Create());
    EXPECT_EQ(gCalls, (Calls{"adapter 0", "scsi 0", "track 5"}));
}

TEST_F(OutsideInputFiltersTest, AudioTrackWithoutADriveOrAFileOpensNothing)
{
    // The reader is registered, so the first failure comes from the missing settings and not from
    // a missing class; the empty log shows that the reader was asked for nothing.
    Provide(CLSID_ZelkoraAudioTrack, CreateFake<CFakeAudioTrack>);
    CAudioTrackInputFilters chain(&mGraph);
    EXPECT_FALSE(chain.Create());
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(chain.GetAudioPin(), nullptr);
    EXPECT_EQ(FiltersInGraph(mGraph), 0);
    // A file the reader cannot open: the same.
    gLoadResult = E_FAIL;
    chain.SetPath((mFiles / "missing.wav").c_str());
    EXPECT_FALSE(chain.Create());
    EXPECT_EQ(FiltersInGraph(mGraph), 0);
}

// The navigator's "Video" and "AC3" outputs are the streams: uncompressed
// ones are handed on as they are, compressed ones go through the MPEG-2
// splitter's candidates, and a stream no candidate takes is left out.
TEST_F(OutsideInputFiltersTest, DvdChainTakesTheNavigatorsStreams)
{
    Provide(CLSID_DVDNavigator, CreateFake<CFakeDvdNavigator>);
    const CMediaType rgb = VideoType(MEDIASUBTYPE_RGB32, 32, BI_RGB, 352, 288, 352 * 288 * 4);
    // Subtypes built from a four-character code differ only in Data1, so replacing that field in
    // the YUY2 id gives a well-formed subtype, here for a code that the test expects no decoder to
    // take.
    GUID unknownSubtype = MEDIASUBTYPE_YUY2;
    unknownSubtype.Data1 = MAKEFOURCC('Z', 'K', 'Q', 'X');
    const CMediaType unknown = VideoType(unknownSubtype, 24, MAKEFOURCC('Z', 'K', 'Q', 'X'), 352, 288, 4096);
    // opens is the expected result of Create; the fields after it are compared only for a chain
    // that opened. One stream is enough to open: the second row loses its video and goes on with
    // its audio, while the last row has no audio to fall back on and fails.
    struct Case {
        const char* name;
        std::vector<CMediaType> video, audio;
        bool opens;
        EVideoType videoAfter;
        bool videoPin, audioPin;
    };
    const Case cases[] = {
        {"uncompressed", {rgb}, {StereoType(48000)}, true, 0, true, true},
        {"video no decoder takes", {unknown}, {StereoType(48000)}, true, 0, false, true},
        {"audio only", {}, {StereoType(48000)}, true, 0, false, true},
        {"nothing taken", {unknown}, {}, false, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gCalls.clear();
        gDvdVideoTypes = c.video;
        gDvdAudioTypes = c.audio;
        CDvdInfoInputFilters chain(&mGraph);
        chain.SetPath("/media/disc/VIDEO_TS/VIDEO_TS.IFO");
        ASSERT_EQ(chain.Create(), c.opens);
        if (!c.opens) {
            // Its owner releases it, as after any failed Create.
            chain.Release();
            EXPECT_EQ(FiltersInGraph(mGraph), 0);
            continue;
        }
        // The file name is cut from the path, so the navigator gets the folder without a closing
        // slash.
        EXPECT_EQ(gCalls, Calls{"folder /media/disc/VIDEO_TS"});
        EXPECT_EQ(chain.GetVideoDecoder(), nullptr);
        EXPECT_EQ(chain.GetAudioDecoder(), nullptr);
        EXPECT_EQ(chain.GetVideoDecoderChoice(), c.videoAfter);
        EXPECT_EQ(chain.GetVideoPin() != nullptr, c.videoPin);
        EXPECT_EQ(chain.GetAudioPin() != nullptr, c.audioPin);
        if (c.videoPin) {
            EXPECT_EQ(chain.GetVideoPin(), chain.GetNavigator()->GetVideoPin());
            EXPECT_EQ(chain.GetWidth(), 352);
            EXPECT_EQ(chain.GetHeight(), 288);
            EXPECT_DOUBLE_EQ(chain.GetFrameRate(), 25.0);
        }
        // Checked for each chain that opened, with or without video, because the three rows that
        // open all offer the same 48 kHz stereo audio.
        EXPECT_EQ(chain.GetAudioPin(), chain.GetNavigator()->GetAudioPin());
        EXPECT_EQ(chain.GetSampleRate(), 48000u);
        EXPECT_EQ(chain.GetChannelCount(), 2);
        chain.DisconnectFilters();
        chain.Release();
        EXPECT_EQ(FiltersInGraph(mGraph), 0);
    }

    // The candidates are the MPEG-2 splitter's.
    CDvdInfoInputFilters dvd(&mGraph);
    CMpeg2InputFilters mpeg2(&mGraph);
    CPointerList dvdVideo, dvdAudio, mpeg2Video, mpeg2Audio;
    // The candidates can be listed without a Create. They are compared in order, first with a
    // fixed list and then with the MPEG-2 chain's own, so a change made to both chains alike is
    // noticed as well.
    dvd.AddVideoCandidates(dvdVideo, MEDIATYPE_Video, MEDIASUBTYPE_MPEG2_VIDEO, FORMAT_MPEG2Video);
    dvd.AddAudioCandidates(dvdAudio, MEDIATYPE_Audio, MEDIASUBTYPE_DOLBY_AC3, FORMAT_WaveFormatEx);
    mpeg2.AddVideoCandidates(mpeg2Video, MEDIATYPE_Video, MEDIASUBTYPE_MPEG2_VIDEO, FORMAT_MPEG2Video);
    mpeg2.AddAudioCandidates(mpeg2Audio, MEDIATYPE_Audio, MEDIASUBTYPE_DOLBY_AC3, FORMAT_WaveFormatEx);
    EXPECT_EQ(Candidates(dvdVideo), (std::vector<LONG>{2011, 11, 2012, 10, 1020}));
    EXPECT_EQ(Candidates(dvdVideo), Candidates(mpeg2Video));
    EXPECT_EQ(Candidates(dvdAudio), (std::vector<LONG>{5, 2011, 4, 3, 1020, 1001}));
    EXPECT_EQ(Candidates(dvdAudio), Candidates(mpeg2Audio));
}
