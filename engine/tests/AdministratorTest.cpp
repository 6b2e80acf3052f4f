// The administrator base: its build order, its failures and its events,
// over the test filters, and a recording from the ALSA file device through
// it into a WAV file.
#include "ModuleTestSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../filters/tests/Sox.h"
#include "../../platform/dshow/tests/AlsaTestDevices.h"
#include "plat/user.h"
#include "zkengine/DirectShowAdministrator.h"
#include "zkengine/DirectShowFilter.h"
#include "zkengine/DirectShowGraph.h"
#include "zkengine/DirectShowWindow.h"
#include "zkengine/FilterPin.h"
#include "zkengine/InputFilters.h"
#include "zkengine/OutputFilters.h"
#include "zkengine/OwnFilterWrappers.h"
#include "zkengine/SoundCardInputFilters.h"

using namespace enginetest;

namespace {

// The predicate never holds, so the whole time is spent pumping. The tests use it after an
// expected event to show that no second one follows.
void PumpFor(DWORD ms)
{
    PumpUntil([] { return false; }, ms);
}

// A missing graph gives -1, which keeps it apart from a graph that holds 0 filters.
int FiltersIn(CDirectShowGraph* graph)
{
    return graph != nullptr ? enginetest::FiltersIn(graph->GetGraph()) : -1;
}

// The administrator's broadcasts, with the graph's state when each came.
class CEvents : public CListener {
public:
    bool ListenToMessage(LONG message, const void* first, const void* second) override
    {
        // Message 0 goes to the base class and is not recorded, so the counts and indices the
        // tests check cover the other messages only.
        if (message == 0)
            return CListener::ListenToMessage(message, first, second);
        messages.push_back(message);
        firsts.push_back(first);
        seconds.push_back(second);
        // The first argument is taken to be the sender, so this listener may only be added to
        // administrators. The state is asked for during the broadcast, because after it the
        // administrator may have moved on.
        auto* admin = static_cast<CDirectShowAdministrator*>(const_cast<void*>(first));
        stoppedWhenHeard.push_back(admin->IsStopped());
        return true;
    }
    int Count(LONG message) const
    {
        int n = 0;
        for (LONG m : messages)
            n += m == message;
        return n;
    }
    // The four vectors run in parallel: the same index in each describes one broadcast.
    std::vector<LONG> messages;
    std::vector<const void*> firsts;
    std::vector<const void*> seconds;
    std::vector<bool> stoppedWhenHeard;
};

// A test source's audio pin: three samples of 100 ms, then the end.
class CTestInput : public CInputFilters {
public:
    explicit CTestInput(CDirectShowGraph* graph) : CInputFilters(graph) { mSource.SetId(CLSID_ZkTestSource); }
    bool BuildFilters() override { return true; }
    bool CreateFilters() override { return mSource.Create(); }
    // With a single filter there is nothing to join inside this chain; only the pin's media type
    // is set, ready for the output chain to connect to.
    bool ConnectFilters() override
    {
        mOut.SetMediaType(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
        return true;
    }
    // The pin is handed out only once the source filter exists. The null before that makes
    // CTestOutput::Connect fail instead of connecting a pin without a filter.
    CFilterPin* GetAudioPin() override { return mSource.GetFilter() != nullptr ? &mOut : nullptr; }
    void DisconnectFilters() override { mOut.Disconnect(); }
    void Release() override
    {
        // The pin goes before the filter it belongs to.
        mOut.Release();
        mSource.Release();
    }
    // Must stay declared before mOut, which is built with its address: members are initialised in
    // declaration order and destroyed in reverse.
    CDirectShowFilter mSource{mGraph, "Source"};
    CFilterPin mOut{&mSource, "", false};
};

// The audio pin into a test renderer.
class CTestOutput : public COutputFilters {
public:
    explicit CTestOutput(CDirectShowGraph* graph) : COutputFilters(graph) { mRenderer.SetId(CLSID_ZkTestRenderer); }
    bool CreateFilters() override { return mRenderer.Create(); }
    // Connects the audio pin only. With refuse set, the && chain ends before any connection is
    // tried, so the failure comes from this chain and leaves the pins unjoined.
    bool Connect(CFilterPin* video, CFilterPin* audio) override
    {
        (void)video;
        mIn.SearchTag("In", true);
        return !refuse && audio != nullptr && audio->Connect(&mIn, nullptr);
    }
    void Disconnect() override { mIn.Disconnect(); }
    void Release() override
    {
        mIn.Release();
        mRenderer.Release();
    }
    bool refuse = false;
    CDirectShowFilter mRenderer{mGraph, "Renderer"};
    CFilterPin mIn{&mRenderer, "", true};
};

// The base with the test chains; a step can be told to fail.
class CTestAdministrator : public CDirectShowAdministrator {
public:
    // Names the step that is to fail. kInput and kOutput fail after the chain object has been
    // allocated, so they also check that a half-built chain is freed again.
    enum EFail { kNone, kInput, kOutput, kConnect };
    // Released here because in the base destructor virtual calls no longer reach this class's
    // overrides, and steps is already gone.
    ~CTestAdministrator() override { Release(); }
    bool CreateInputFilters() override
    {
        // Recorded before the outcome is known, so a failing step still shows as the last entry of
        // the list.
        steps.push_back("input");
        // Stored in the base's member before Create runs, so the base can reach the chain and free
        // it when this step fails.
        mInputFilters = new CTestInput(mGraph);
        // With kInput the && skips Create, and no source filter is ever made.
        return fail != kInput && mInputFilters->Create();
    }
    bool CreateOutputFilters() override
    {
        steps.push_back("output");
        auto* output = new CTestOutput(mGraph);
        // Set through the derived pointer, since the base type of mOutputFilters does not show
        // refuse. This step still succeeds with kConnect; the refusal comes when the chains are
        // joined.
        output->refuse = fail == kConnect;
        mOutputFilters = output;
        return fail != kOutput && mOutputFilters->Create();
    }
    // Both prompts only leave a trace in steps, which is how a refused connection shows up as
    // "connect prompt" after "output".
    void PromptConnectFailure() override { steps.push_back("connect prompt"); }
    void PromptPlayFailure() override { steps.push_back("play prompt"); }
    EFail fail = kNone;
    std::vector<std::string> steps;
};

// Records from the sound card through the base into a WAV file.
class CWavRecorder : public CDirectShowAdministrator {
public:
    explicit CWavRecorder(std::string path) : mPath(std::move(path)) {}
    ~CWavRecorder() override { Release(); }
    bool CreateInputFilters() override
    {
        auto* input = new CSoundCardInputFilters(mGraph);
        input->SetDeviceName("ZK Tone Capture");
        // As in the test administrator, the member is set before Create, so a failed Create leaves
        // nothing out of the base's reach.
        mInputFilters = input;
        return input->Create();
    }
    bool CreateOutputFilters() override
    {
        auto* output = new CWavChain(mGraph);
        output->SetPath(mPath.c_str());
        mOutputFilters = output;
        return output->Create();
    }
    // False while there is no output chain, with seconds left untouched, so a waiting loop can
    // simply ask again.
    bool PassTime(double& seconds) { return mOutputFilters != nullptr && mOutputFilters->GetPassTime(seconds); }

private:
    class CWavChain : public WavOutputChain {
    public:
        using WavOutputChain::WavOutputChain;
        // The multiplexer is asked, so the time tells how far the recording has come at the end of
        // the chain.
        bool GetPassTime(double& seconds) override { return mMultiplexer->GetPassTime(seconds); }
    };
    std::string mPath;
};

class AdministratorTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Never deleted here: a CFrameWnd frees itself when its window is destroyed, which
        // TearDown does.
        mFrame = new CFrameWnd;
        ASSERT_TRUE(mFrame->Create(nullptr, "Main", WS_POPUP, CRect(0, 0, 20, 20)));
        mApp.m_pMainWnd = mFrame;
        ASSERT_TRUE(mWindow.CreateEx(0, AfxRegisterWndClass(0), "Video", WS_OVERLAPPEDWINDOW, CRect(0, 0, 160, 120),
                                     nullptr, 0));
        // Listening starts before any Create, so events from the build itself would be caught as
        // well.
        mAdmin.AddListener(&mEvents);
    }
    void TearDown() override
    {
        // The graph goes first, while the video window it may be tied to still exists.
        mAdmin.Release();
        mWindow.DestroyWindow();
        // Cleared before the frame is destroyed, since the frame object deletes itself and would
        // leave a dangling pointer in the application.
        mApp.m_pMainWnd = nullptr;
        mFrame->DestroyWindow();
        // Handles the messages that destroying the windows left in the queue before the base
        // fixture takes its own parts down.
        PlatPumpMessages();
        EngineTest::TearDown();
    }
    CWinApp mApp;
    CFrameWnd* mFrame = nullptr;
    CDirectShowWindow mWindow;
    CTestAdministrator mAdmin;
    CEvents mEvents;
};

} // namespace

TEST_F(AdministratorTest, AnEmptyAdministratorAnswersWithoutAGraph)
{
    CDirectShowAdministrator admin;
    admin.Release();
    // The second call shows that releasing is repeatable on an empty administrator.
    admin.Release();
    EXPECT_EQ(admin.GetGraph(), nullptr);
    EXPECT_TRUE(admin.IsStopped());
    EXPECT_FALSE(admin.IsPlaying());
    EXPECT_FALSE(admin.IsPaused());
    EXPECT_FALSE(admin.Play());
    EXPECT_FALSE(admin.Stop());
    EXPECT_FALSE(admin.Pause());
    EXPECT_FALSE(admin.StepForward());
    EXPECT_FALSE(admin.StepBackward());
    double seconds = 1;
    EXPECT_FALSE(admin.GetPosition(seconds));
    // With no graph to receive them, these two calls only have to return.
    admin.SetPosition(2);
    admin.SetStop(3);
    // The base makes no chains of its own.
    EXPECT_FALSE(admin.Create());
    EXPECT_EQ(admin.GetGraph(), nullptr);
}

TEST_F(AdministratorTest, AFailedStepReturnsToTheEmptyState)
{
    struct Case {
        CTestAdministrator::EFail fail;
        std::vector<std::string> steps;
    };
    // Each row lists the steps up to and including the one that fails: kOutput must show "input"
    // and "output" but no prompt, because the chains were never joined.
    for (const Case& c : {Case{CTestAdministrator::kInput, {"input"}},
                          Case{CTestAdministrator::kOutput, {"input", "output"}},
                          Case{CTestAdministrator::kConnect, {"input", "output", "connect prompt"}}}) {
        SCOPED_TRACE(c.steps.back());
        mAdmin.fail = c.fail;
        // One administrator serves all three rows, so each row also shows that the failure before
        // it left the object usable. Without the clear, the steps would pile up across rows.
        mAdmin.steps.clear();
        EXPECT_FALSE(mAdmin.Create());
        EXPECT_EQ(mAdmin.steps, c.steps);
        EXPECT_EQ(mAdmin.GetGraph(), nullptr);
        EXPECT_EQ(mAdmin.GetInputFilters(), nullptr);
        EXPECT_EQ(mAdmin.GetOutputFilters(), nullptr);
        EXPECT_TRUE(mAdmin.IsStopped());
        // A failed build is not a stop, so no listener may hear one.
        EXPECT_EQ(mEvents.Count(CDirectShowAdministrator::kStopped), 0);
    }
    // Nothing of the failed graphs is left alive.
    EXPECT_EQ(CBaseObject::ObjectsActive(), mBaseline);
}

TEST_F(AdministratorTest, CreateAgainTearsTheFirstGraphDown)
{
    ASSERT_TRUE(mAdmin.Create());
    CDirectShowGraph* first = mAdmin.GetGraph();
    ASSERT_NE(first, nullptr);
    // The test source and the test renderer.
    EXPECT_EQ(FiltersIn(first), 2);
    EXPECT_EQ(mAdmin.GetBroadcasterCount(), 1); // the graph
    // Built again without a Release in between. A first graph left behind would show as a second
    // broadcaster; the address proves nothing, since a new graph may land where the old one was.
    ASSERT_TRUE(mAdmin.Create());
    EXPECT_EQ(FiltersIn(mAdmin.GetGraph()), 2);
    EXPECT_EQ(mAdmin.GetBroadcasterCount(), 1);
    EXPECT_TRUE(mAdmin.GetGraph()->HasListener(&mAdmin));
    mAdmin.Release();
    EXPECT_EQ(mAdmin.GetGraph(), nullptr);
    EXPECT_EQ(mAdmin.GetBroadcasterCount(), 0);
    EXPECT_EQ(CBaseObject::ObjectsActive(), mBaseline);
}

TEST_F(AdministratorTest, ACompletionStopsRewindsAndIsHeardOnce)
{
    // Set before Create, which must then hand the new graph to the window.
    mAdmin.SetVideoWindow(&mWindow);
    ASSERT_TRUE(mAdmin.Create());
    EXPECT_EQ(mWindow.GetGraph(), mAdmin.GetGraph());
    EXPECT_TRUE(mAdmin.GetGraph()->SeekerConnected());
    EXPECT_FALSE(mAdmin.StepForward()); // stopped, not paused
    ASSERT_TRUE(mAdmin.Play());
    EXPECT_TRUE(mAdmin.IsPlaying());
    EXPECT_FALSE(mAdmin.StepForward()); // running, not paused
    // Play has already sent its state change when it returns; the test has not pumped any messages
    // yet.
    ASSERT_EQ(mEvents.Count(CDirectShowAdministrator::kStateChanged), 1);
    EXPECT_EQ(mEvents.firsts[0], &mAdmin);
    EXPECT_EQ(mEvents.seconds[0], mAdmin.GetGraph());

    ASSERT_TRUE(PumpUntil([&] { return mEvents.Count(CDirectShowAdministrator::kStopped) == 1; }));
    // Time for a second stop to show itself, should the completion be handled twice.
    PumpFor(300);
    EXPECT_EQ(mEvents.Count(CDirectShowAdministrator::kStopped), 1);
    // Heard after the administrator had stopped: the stop's 1003 came first.
    ASSERT_EQ(mEvents.messages.size(), 3u);
    // The three messages are Play's state change at index 0, the stop's state change at 1 and
    // kStopped at 2.
    EXPECT_EQ(mEvents.messages[1], CDirectShowAdministrator::kStateChanged);
    EXPECT_EQ(mEvents.messages[2], CDirectShowAdministrator::kStopped);
    EXPECT_TRUE(mEvents.stoppedWhenHeard[2]);
    EXPECT_EQ(mEvents.seconds[2], mAdmin.GetGraph());
    // Starts at -1 so that the 0.0 checked below must have been written by GetPosition.
    double position = -1;
    ASSERT_TRUE(mAdmin.GetPosition(position));
    EXPECT_DOUBLE_EQ(position, 0.0);
    // Built still: it plays again.
    EXPECT_NE(mAdmin.GetInputFilters(), nullptr);
    EXPECT_TRUE(mAdmin.Play());
    // The count is 2 because mEvents keeps the stop from the first run.
    ASSERT_TRUE(PumpUntil([&] { return mEvents.Count(CDirectShowAdministrator::kStopped) == 2; }));
    mAdmin.SetVideoWindow(nullptr);
    mAdmin.Release();
    EXPECT_EQ(mWindow.GetGraph(), nullptr);
}

TEST_F(AdministratorTest, DelayedStopStopsOnceAtALaterTick)
{
    mAdmin.SetVideoWindow(&mWindow);
    ASSERT_TRUE(mAdmin.Create());
    mAdmin.GetGraph()->SetNotifyWindow(nullptr); // only the timer stops it
    ASSERT_TRUE(mAdmin.Pause());
    EXPECT_TRUE(mAdmin.IsPaused());
    mAdmin.DelayedStop();
    // Asked twice on purpose: the requests must merge into one stop, not queue up.
    mAdmin.DelayedStop();
    // Nothing happens inside the call.
    EXPECT_TRUE(mAdmin.IsPaused());
    EXPECT_EQ(mEvents.Count(CDirectShowAdministrator::kStopped), 0);
    ASSERT_TRUE(PumpUntil([&] { return mEvents.Count(CDirectShowAdministrator::kStopped) == 1; }));
    PumpFor(300);
    EXPECT_EQ(mEvents.Count(CDirectShowAdministrator::kStopped), 1);
    EXPECT_TRUE(mEvents.stoppedWhenHeard.back());
    EXPECT_EQ(mEvents.seconds.back(), mAdmin.GetGraph());
    // The request is used up by its delivery, so a later DelayedStop can start afresh.
    EXPECT_FALSE(mAdmin.IsStopPending());

    // A stop asked for and then overtaken by a release never arrives.
    ASSERT_TRUE(mAdmin.Create());
    // Release must cancel the pending request. The count below is still the 1 from the first half
    // of the test; a late stop would make it 2.
    mAdmin.DelayedStop();
    mAdmin.Release();
    PumpFor(300);
    EXPECT_EQ(mEvents.Count(CDirectShowAdministrator::kStopped), 1);
    mAdmin.SetVideoWindow(nullptr);
}

TEST_F(AdministratorTest, ADelayedStopAndACompletionGiveOneStop)
{
    mAdmin.SetVideoWindow(&mWindow);
    ASSERT_TRUE(mAdmin.Create());
    ASSERT_TRUE(mAdmin.Play());
    // Two causes now compete, the delayed stop and the source running out of samples. Whichever
    // comes first must leave the other with nothing to report.
    mAdmin.DelayedStop();
    ASSERT_TRUE(PumpUntil([&] { return mEvents.Count(CDirectShowAdministrator::kStopped) == 1; }));
    PumpFor(300);
    EXPECT_EQ(mEvents.Count(CDirectShowAdministrator::kStopped), 1);
    mAdmin.SetVideoWindow(nullptr);
}

TEST_F(AdministratorTest, RecordsFromTheSoundCardIntoAWavFile)
{
    ASSERT_TRUE(RegisterModules());
    TempFolder alsa("zkengine-alsa");
    AlsaTestDevices devices(alsa, 2.0);
    TempFolder out("zkengine-admin");
    const std::string path = out.File("take.wav");
    {
        CWavRecorder recorder(path);
        recorder.AddListener(&mEvents);
        ASSERT_TRUE(recorder.Create());
        ASSERT_TRUE(recorder.Play());
        double passed = 0;
        // PassTime returning false only means waiting on. One second at 44100 frames of 2 channels
        // and 2 bytes is 176400 bytes, the least the file must hold below.
        ASSERT_TRUE(PumpUntil([&] { return recorder.PassTime(passed) && passed >= 1.0; }));
        EXPECT_TRUE(recorder.Stop());
        // The recorder is released and leaves its scope before the file is read, so the header is
        // final and no filter still holds the file or its module.
        recorder.Release();
        EXPECT_EQ(recorder.GetGraph(), nullptr);
    }
    CoFreeUnusedLibraries();
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t data = wav.find("data");
    ASSERT_NE(data, std::string::npos);
    // Skips the 4-byte "data" tag and the 4-byte length after it: with the tag at offset 36, the
    // samples begin at 44.
    std::string samples = wav.substr(data + 8);
    EXPECT_GE(samples.size(), size_t(44100 * 4));
    // The recording may be longer or shorter than the tone, so only the common length is compared,
    // from the very first byte. A lost or shifted start would fail.
    size_t compared = std::min(samples.size(), devices.Tone().size() * 2);
    EXPECT_TRUE(samples.compare(0, compared, reinterpret_cast<const char*>(devices.Tone().data()), compared) == 0);
    // The header was completed at the stop.
    EXPECT_EQ(SoxFrames(path, 2, 2), static_cast<long long>(samples.size() / 4));
}
