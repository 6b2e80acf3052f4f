// The multiplexer, writer and renderer wrappers on the platform's filters:
// the AVI multiplexer's interleaving and stream control, the Windows Media
// writer's profiles from the catalogue, and the renderers' class ids.
#include "EngineTestSupport.h"
#include "PromptAnswer.h"

#include <filesystem>
#include <string>

#include "../../platform/dshow/tests/AlsaTestDevices.h"
#include "zkengine/DirectShowGraph.h"
#include "zkengine/DirectShowSystem.h"
#include "zkengine/FilterUtils.h"
#include "zkengine/OutsideFilters.h"
#include "zkengine/WmProfile.h"
#include "zkengine/WriterWrappers.h"

using namespace enginetest;

namespace {

// Puts the test source behind the source wrapper interface, so that its output pin can be
// connected straight to a multiplexer input.
class CTestSourceWrapper : public CSourceFilterWrapper {
public:
    explicit CTestSourceWrapper(CDirectShowGraph* graph) : CSourceFilterWrapper(graph, "Source")
    {
        SetCreation(CLSID_ZkTestSource, false, false, GUID_NULL);
    }
};

class WriterWrappersTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(mGraph.Create());
    }
    void TearDown() override
    {
        // The switch is static and one test turns it on. Resetting it here works even when an
        // ASSERT ends that test early.
        CAviMux::sCapturing = false;
        CDirectShowFilter::sPromptError = false; // the catalogue turns it on
        mGraph.Release();
        EngineTest::TearDown();
    }
    // Asks the filter itself for its mode, not the wrapper. If the interface is missing the answer
    // stays INTERLEAVE_NONE, which no test expects, so the comparison fails.
    InterleavingMode ModeOf(CAviMux& mux)
    {
        IConfigInterleaving* config = nullptr;
        InterleavingMode mode = INTERLEAVE_NONE;
        if (SUCCEEDED(mux.GetFilter()->QueryInterface(IID_IConfigInterleaving, reinterpret_cast<void**>(&config)))) {
            config->get_Mode(&mode);
            config->Release();
        }
        return mode;
    }
    TempFolder mFolder{"zkengine-writers"};
    CDirectShowGraph mGraph;
};

} // namespace

TEST_F(WriterWrappersTest, AviMuxInterleavesByTheCaptureSwitch)
{
    {
        // The inner scope ends this multiplexer before the second one is created in the same graph
        // under the same name.
        CAviMux mux(&mGraph, "AVI Mux");
        ASSERT_TRUE(mux.Create());
        EXPECT_EQ(ModeOf(mux), INTERLEAVE_FULL);
        EXPECT_TRUE(mux.GetVideoInputPin()->IsDynamic());
        EXPECT_TRUE(mux.GetAudioInputPin()->IsDynamic());
        ASSERT_NE(mux.GetOutputPin()->GetPin(), nullptr);
        ASSERT_NE(mux.GetAudioInputPin()->GetPin(), nullptr);
        // Start and stop through the inputs' stream controls.
        mux.StartRecording();
        // Nothing is connected yet, so this only shows that both calls return without a connected
        // stream.
        mux.StopRecording();
        mux.Release();
        EXPECT_EQ(mux.GetFilter(), nullptr);
    }
    // Set before the second multiplexer is made, because the mode is already compared right after
    // Create.
    CAviMux::sCapturing = true;
    CAviMux mux(&mGraph, "AVI Mux");
    ASSERT_TRUE(mux.Create());
    EXPECT_EQ(ModeOf(mux), INTERLEAVE_CAPTURE);
}

TEST_F(WriterWrappersTest, AviMuxControlsTheConnectedStream)
{
    CTestSourceWrapper source(&mGraph);
    CAviMux mux(&mGraph, "AVI Mux");
    ASSERT_TRUE(source.Create());
    ASSERT_TRUE(mux.Create());
    // Unlike in the test above, the audio input has a connection here, and the cookies are read
    // back from it.
    ASSERT_TRUE(source.GetOutputPin()->Connect(mux.GetAudioInputPin(), nullptr));
    mux.StartRecording();
    IAMStreamControl* control = nullptr;
    ASSERT_EQ(mux.GetAudioInputPin()->GetPin()->QueryInterface(IID_IAMStreamControl,
                                                               reinterpret_cast<void**>(&control)),
              S_OK);
    // Zeroed first, so a cookie of 1 can only have come from GetInfo.
    AM_STREAM_INFO info{};
    EXPECT_EQ(control->GetInfo(&info), S_OK);
    // Both start and stop are expected to carry cookie 1. They sit in separate fields, so neither
    // check can pass on the other's value.
    EXPECT_EQ(info.dwStartCookie, 1u);
    mux.StopRecording();
    EXPECT_EQ(control->GetInfo(&info), S_OK);
    EXPECT_EQ(info.dwStopCookie, 1u);
    // Gives back the reference QueryInterface added.
    control->Release();
}

TEST_F(WriterWrappersTest, FactoryMakesTheAviMux)
{
    // Splitter type 1 is the one that must give an AVI multiplexer. The factory returns a base
    // pointer that the caller owns, hence the delete below.
    CMultiplexerFilter* mux = UFilterUtils::CreateMultiplexer(&mGraph, ESplitterType(1), 0);
    ASSERT_NE(mux, nullptr);
    EXPECT_NE(dynamic_cast<CAviMux*>(mux), nullptr);
    EXPECT_TRUE(mux->Create());
    delete mux;
}

TEST_F(WriterWrappersTest, AsfWriterTakesTheClosestProfileForTheBitrate)
{
    // The catalogue has to exist before Create, which fails without one, as the next test shows.
    CWindowsMediaSystem system;
    CWmAsfWriterWrapper writer(&mGraph, "WMV Writer");
    writer.SetPath((mFolder.Path() + "out.wma").c_str());
    // Leaves video out, so a profile with audio alone is chosen and the video pin finds nothing to
    // bind to. It must be set before Create.
    writer.SetWithVideo(false);
    ASSERT_TRUE(writer.Create());
    EXPECT_NE(writer.GetAudioPin()->GetPin(), nullptr);
    EXPECT_EQ(writer.GetVideoPin()->GetPin(), nullptr); // an audio-only profile

    IConfigAsfWriter* config = nullptr;
    ASSERT_EQ(writer.GetFilter()->QueryInterface(IID_IConfigAsfWriter, reinterpret_cast<void**>(&config)), S_OK);
    IWMProfile* current = nullptr;
    // GetCurrentProfile hands out a reference of its own, so a profile that comes back must be
    // released.
    EXPECT_EQ(config->GetCurrentProfile(&current), S_OK);
    if (current != nullptr)
        current->Release();
    // Starts as FALSE, so a failing GetIndexMode cannot pass the check.
    BOOL indexed = FALSE;
    config->GetIndexMode(&indexed);
    EXPECT_TRUE(indexed);
    config->Release();
}

TEST_F(WriterWrappersTest, AsfWriterByNameAndItsFailures)
{
    {
        // Without a catalogue nothing can be configured.
        CWmAsfWriterWrapper writer(&mGraph, "WMV Writer");
        writer.SetPath((mFolder.Path() + "none.wma").c_str());
        EXPECT_FALSE(writer.Create());
    }
    CWindowsMediaSystem system;
    // Takes a name from the catalogue itself, so the test does not depend on how the platform
    // names its profiles.
    CWmProfile* voice = system.FindCloseMatch(9, 128000, false, true);
    // An ASSERT, since the name is read through this pointer below.
    ASSERT_NE(voice, nullptr);
    {
        CWmAsfWriterWrapper writer(&mGraph, "WMV Writer");
        writer.SetPath((mFolder.Path() + "named.wma").c_str());
        writer.SetProfileName(voice->GetName());
        EXPECT_TRUE(writer.Create());
        // The catalogue's profile is used as it is, not deleted.
        EXPECT_EQ(system.GetProfile(0, voice->GetName()), voice);
    }
    CWmAsfWriterWrapper writer(&mGraph, "WMV Writer");
    writer.SetPath((mFolder.Path() + "unknown.wma").c_str());
    // An unknown name must make Create fail, not fall back to the closest profile, even though a
    // catalogue is present.
    writer.SetProfileName("No Such Profile");
    EXPECT_FALSE(writer.Create());
}

TEST_F(WriterWrappersTest, RenderersCreateByClassId)
{
    CDSoundRendererWrapper audio(&mGraph, "Audio");
    CDefaultVideoRendererWrapper video(&mGraph, "Video");
    CVideoRendererWrapper classic(&mGraph, "Video Renderer");
    EXPECT_TRUE(IsEqualGUID(audio.GetId(), CLSID_DSoundRender));
    EXPECT_TRUE(IsEqualGUID(video.GetId(), CLSID_VideoRendererDefault));
    EXPECT_TRUE(IsEqualGUID(video.GetAlternateId(), CLSID_VideoRenderer));
    EXPECT_TRUE(IsEqualGUID(classic.GetId(), CLSID_VideoRenderer));
    // The casts give the braced list one element type; three different pointer types could not be
    // deduced.
    for (CSinkFilterWrapper* renderer : {static_cast<CSinkFilterWrapper*>(&audio),
                                         static_cast<CSinkFilterWrapper*>(&video),
                                         static_cast<CSinkFilterWrapper*>(&classic)}) {
        // An ASSERT, because the pin check makes sense only on a created filter.
        ASSERT_TRUE(renderer->Create());
        EXPECT_NE(renderer->GetInputPin()->GetPin(), nullptr);
    }
}

TEST_F(WriterWrappersTest, FlashWritersFailWithTheReinstallPrompt)
{
    // The maker's writer is not part of this system: both wrappers fail,
    // silently while prompting is off, else with the own-component prompt,
    // answered here (it is modal and would wait for the user).
    for (int kind = 0; kind < 2; ++kind) {
        // Adds the round to a failure message, since both rounds run the same checks.
        SCOPED_TRACE(kind);
        CFlashWriterWrapper flash(&mGraph, "Flash Writer");
        CFlashFileWriterWrapper file(&mGraph, "File Writer");
        // One side is cast to the base so that both sides of the choice have a common type. Both
        // wrappers exist in each round, but only the chosen one is created.
        CFileWriterWrapper& writer = kind == 0 ? static_cast<CFileWriterWrapper&>(flash) : file;
        EXPECT_EQ(writer.GetId(), CLSID_ZelkoraFlashWriter);
        EXPECT_TRUE(writer.IsOwnComponent());
        writer.SetPath(mFolder.File("movie.swf").c_str());
        // Set up before prompting is turned on, and new in each round, so texts from the first
        // writer do not count for the second.
        PromptAnswer answer;
        CDirectShowFilter::sPromptError = false;
        EXPECT_FALSE(writer.Create());
        // No text yet, so the single text expected below must come from the second Create.
        EXPECT_TRUE(answer.Texts().empty());
        CDirectShowFilter::sPromptError = true;
        EXPECT_FALSE(writer.Create());
        CDirectShowFilter::sPromptError = false;
        ASSERT_EQ(answer.Texts().size(), 1u);
        // Searches for the message instead of comparing the whole text, so anything around it does
        // not matter.
        EXPECT_NE(answer.Texts()[0].find("Failed to create " + std::string(writer.GetName()) +
                                         " component.\nThis is usually caused by installation problems. "
                                         "Please reinstall the software."),
                  std::string::npos)
            << answer.Texts()[0];
        EXPECT_EQ(writer.GetFilter(), nullptr);
        EXPECT_EQ(writer.GetInputPin()->GetPin(), nullptr);
        // A writer that fails must not leave an empty file at the chosen path.
        EXPECT_FALSE(std::filesystem::exists(mFolder.File("movie.swf")));
    }
}
