// The graph wrapper, its pins and its video window on the platform's graph:
// a test source wired to a test sink through pin wrappers, run to its end,
// with the completion reaching the wrapper through the notify window.
#include "EngineTestSupport.h"

#include <vector>

#include "plat/user.h"
#include "zkengine/DirectShowFilter.h"
#include "zkengine/DirectShowGraph.h"
#include "zkengine/DirectShowInterface.h"
#include "zkengine/DirectShowWindow.h"
#include "zkengine/FilterPin.h"

using namespace enginetest;

namespace {

// Records every broadcast of the graph; takes over the completion when told.
class CRecorder : public CListener {
public:
    bool ListenToMessage(LONG message, const void* p1, const void*) override
    {
        messages.push_back(message);
        // For the completion message, p1 points to a BOOL that the listener may set to TRUE to
        // claim it. The message is tested first because p1 is not known to be such a pointer for
        // the others.
        if (message == CDirectShowGraph::kGraphCompleted && takeOver)
            *static_cast<BOOL*>(const_cast<void*>(p1)) = TRUE;
        return true;
    }
    // Counts from the start of the test, so the expected numbers in the tests are running totals.
    int Count(LONG message) const
    {
        int n = 0;
        for (LONG m : messages)
            n += m == message;
        return n;
    }
    std::vector<LONG> messages;
    bool takeOver = false;
};

} // namespace

// Holds a source and a renderer in one graph, with a pin wrapper for each end. SetUp creates the
// filters but leaves them unconnected; a test calls Wire when it needs a running chain.
class DirectShowGraphTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(mGraph.Create());
        // Listening starts after Create, so a test begins with an empty record.
        mGraph.AddListener(&mRecorder);
        ASSERT_TRUE(mSource.Create());
        ASSERT_TRUE(mSink.Create());
        // The stream can be reached just after the source filter exists. Tests use it to read the
        // seek position and to change the offered types.
        mSourceStream = gLastSource->Stream();
    }
    void TearDown() override
    {
        // Taken down from the outside in: pins before the filters they belong to, filters before
        // their graph. The recorder and the window are detached before the graph is released.
        mSourceOut.Release();
        mSinkIn.Release();
        mSource.Release();
        mSink.Release();
        mGraph.RemoveListener(&mRecorder);
        mGraph.SetVideoWindow(nullptr);
        mGraph.Release();
        EngineTest::TearDown();
    }
    // The two pins are found in different ways: the source's by the media type it offers, the
    // sink's by its tag. Connect then looks both up and joins them.
    void Wire()
    {
        mSourceOut.SetMediaType(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
        mSinkIn.SearchTag("In", true);
        ASSERT_TRUE(mSourceOut.Connect(&mSinkIn, nullptr));
    }

    // The order of these members matters. Filters are given the graph's address and pins the
    // address of their filter, so each owner is declared first and destroyed last.
    CDirectShowGraph mGraph;
    CRecorder mRecorder;
    CDirectShowFilter mSource{&mGraph, "Source"};
    CDirectShowFilter mSink{&mGraph, "Sink"};
    CFilterPin mSourceOut{&mSource, "", false};
    CFilterPin mSinkIn{&mSink, "", true};
    // Borrowed from the source filter and not released here; it must not be used once mSource has
    // let the filter go.
    CTestSourceStream* mSourceStream = nullptr;

    // The wrappers of the fixture take their ids before SetUp creates them.
    struct Ids {
        // Runs while the fixture is being constructed. mIds has to stay declared after mSource and
        // mSink, or it would set ids on wrappers that do not exist yet.
        Ids(CDirectShowFilter& source, CDirectShowFilter& sink)
        {
            source.SetId(CLSID_ZkTestSource);
            sink.SetId(CLSID_ZkTestRenderer);
        }
    } mIds{mSource, mSink};
};

TEST_F(DirectShowGraphTest, PinWrappersConnectBothEndsAndDisconnectBoth)
{
    Wire();
    EXPECT_EQ(mSourceOut.GetConnectedPin(), &mSinkIn);
    EXPECT_EQ(mSinkIn.GetConnectedPin(), &mSourceOut);
    // The wrappers agree with each other above; this asks the platform's pin, to show that the
    // real connection was made too. ConnectedTo returns a counted reference, hence the Release.
    IPin* peer = nullptr;
    ASSERT_EQ(mSourceOut.GetPin()->ConnectedTo(&peer), S_OK);
    EXPECT_EQ(peer, mSinkIn.GetPin());
    peer->Release();

    GUID major, subtype, format;
    ASSERT_TRUE(mSinkIn.GetTypes(major, subtype, format));
    EXPECT_EQ(major, MEDIATYPE_Audio);
    EXPECT_EQ(format, FORMAT_WaveFormatEx);
    EXPECT_TRUE(mSourceOut.HasSubType(MEDIASUBTYPE_PCM));
    EXPECT_FALSE(mSourceOut.HasFormatType(FORMAT_VideoInfo));

    // Called on the input alone. Both wrappers and both real pins must forget the connection,
    // whichever end starts it.
    mSinkIn.Disconnect();
    EXPECT_EQ(mSourceOut.GetConnectedPin(), nullptr);
    EXPECT_EQ(mSinkIn.GetConnectedPin(), nullptr);
    EXPECT_EQ(mSourceOut.GetPin()->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(mSinkIn.GetPin()->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
}

TEST_F(DirectShowGraphTest, ConnectingWithoutAPinFails)
{
    CFilterPin missing(&mSource, "", true); // the source has no input
    // The search fails for want of an input pin on the source, not for want of a search rule.
    missing.SetMediaType(MEDIATYPE_Audio, GUID_NULL);
    mSinkIn.SearchTag("In", true);
    EXPECT_FALSE(missing.Connect(&mSinkIn, nullptr));
    EXPECT_EQ(missing.GetConnectedPin(), nullptr);
    // The opposite case: a good pin with no partner at all.
    EXPECT_FALSE(mSinkIn.Connect(nullptr, nullptr));
}

TEST_F(DirectShowGraphTest, PlayRunsToCompletionThroughTheNotifyWindow)
{
    Wire();
    CDirectShowWindow window;
    ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), "Video", WS_OVERLAPPEDWINDOW, CRect(0, 0, 160, 120),
                                nullptr, 0));
    // A graph never outlives the window it posts to.
    struct Forget {
        CDirectShowGraph& graph;
        // This object is declared after the window, so it is destroyed first and detaches the
        // graph even when an ASSERT leaves the test early.
        ~Forget() { graph.SetVideoWindow(nullptr); }
    } forget{mGraph};
    mGraph.SetVideoWindow(&window);
    EXPECT_EQ(window.GetGraph(), &mGraph);
    mGraph.ConnectSeeker();
    EXPECT_EQ(mRecorder.Count(CDirectShowGraph::kSeekerConnected), 1);

    // Starting gives the first state change. The stop at the end of the stream gives the second,
    // without a call from the test.
    ASSERT_TRUE(mGraph.Play());
    EXPECT_EQ(mRecorder.Count(CDirectShowGraph::kStateChanged), 1);
    EXPECT_TRUE(mGraph.IsPlaying());
    // Playing again does nothing and says nothing.
    EXPECT_FALSE(mGraph.Play());
    EXPECT_EQ(mRecorder.Count(CDirectShowGraph::kStateChanged), 1);

    // Nobody takes the completion over: the graph stops and rewinds.
    ASSERT_TRUE(PumpUntil([&] { return mRecorder.Count(CDirectShowGraph::kGraphCompleted) == 1; }));
    EXPECT_TRUE(mGraph.IsStopped());
    EXPECT_EQ(mRecorder.Count(CDirectShowGraph::kStateChanged), 2);
    // Three samples reached the renderer, so the run went to its end; the position of 0 below then
    // comes from the rewind.
    EXPECT_EQ(gLastRenderer->rendered.load(), 3);
    EXPECT_EQ(mSourceStream->position, 0);

    // Stop reports false when there is nothing to change, and a call without effect must not be
    // broadcast.
    EXPECT_FALSE(mGraph.Stop()); // already stopped
    EXPECT_EQ(mRecorder.Count(CDirectShowGraph::kStateChanged), 2);
}

TEST_F(DirectShowGraphTest, AListenerThatTakesTheCompletionKeepsTheGraphRunning)
{
    Wire();
    CDirectShowWindow window;
    ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), "Video", WS_OVERLAPPEDWINDOW, CRect(0, 0, 160, 120),
                                nullptr, 0));
    // A graph never outlives the window it posts to.
    struct Forget {
        CDirectShowGraph& graph;
        ~Forget() { graph.SetVideoWindow(nullptr); }
    } forget{mGraph};
    mGraph.SetVideoWindow(&window);
    mGraph.ConnectSeeker();
    // 0.2 s lies inside the 0.3 s stream and is 2,000,000 in units of 100 ns. It makes a rewind
    // visible, because the position would then read 0.
    mGraph.SetPosition(0.2);
    // Set before Play, so the recorder is ready to claim the completion whenever it arrives.
    mRecorder.takeOver = true;
    ASSERT_TRUE(mGraph.Play());
    ASSERT_TRUE(PumpUntil([&] { return mRecorder.Count(CDirectShowGraph::kGraphCompleted) == 1; }));
    // The claimed completion leaves the graph in its playing state, with the position where the
    // seek put it. Stopping is now up to the listener's side, and Stop below still succeeds.
    EXPECT_TRUE(mGraph.IsPlaying());
    EXPECT_EQ(mSourceStream->position, 2000000);
    EXPECT_TRUE(mGraph.Stop());
    // The graph lets go of the window before the window is destroyed, and the window's back
    // pointer is cleared with it.
    mGraph.SetVideoWindow(nullptr);
    EXPECT_EQ(window.GetGraph(), nullptr);
    window.DestroyWindow();
}

TEST_F(DirectShowGraphTest, WithoutVideoWindowTheEventsStayQueued)
{
    Wire();
    ASSERT_TRUE(mGraph.Play());
    // Time for the stream to run out. The loop below then dispatches whatever is waiting, so a
    // completion that travelled by message would be recorded.
    Sleep(500);
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
    EXPECT_EQ(mRecorder.Count(CDirectShowGraph::kGraphCompleted), 0);
    // Handled by hand, one completion at a time.
    mGraph.HandleEvent(0, 0);
    EXPECT_EQ(mRecorder.Count(CDirectShowGraph::kGraphCompleted), 1);
    EXPECT_TRUE(mGraph.IsStopped());
}

TEST_F(DirectShowGraphTest, SeekerUnitsAndBroadcasts)
{
    mGraph.DisconnectSeeker(); // none: nothing said
    EXPECT_TRUE(mRecorder.messages.empty());
    Wire();
    mGraph.ConnectSeeker();
    ASSERT_TRUE(mGraph.SeekerConnected());
    mGraph.ConnectSeeker(); // one seeker only
    EXPECT_EQ(mRecorder.Count(CDirectShowGraph::kSeekerConnected), 1);

    // Seconds become units of 100 ns and the fraction is cut off: 0.12345678 s is 1,234,567.8
    // units and arrives as 1,234,567. Likewise 19,999,999.9 below becomes 19,999,999, not
    // 20,000,000, and is passed on although it lies past the 0.3 s duration.
    mGraph.SetPosition(0.12345678);
    EXPECT_EQ(mSourceStream->position, 1234567);
    mGraph.SetPosition(1.99999999);
    EXPECT_EQ(mSourceStream->position, 19999999);
    double duration = 0;
    ASSERT_TRUE(mGraph.GetDuration(duration));
    EXPECT_NEAR(duration, 0.3, 1e-9);

    // The source cannot seek by frames: a step moves 1/15 s and says so.
    mGraph.SetPosition(0);
    EXPECT_FALSE(mGraph.StepForward());
    // 10,000,000 / 15 is 666,666.67, cut to a whole number.
    EXPECT_EQ(mSourceStream->position, 666666);

    // Swapping the seeker is announced as one disconnect followed by one connect. The seek to 0.1
    // s then proves that the new seeker drives the same source.
    mGraph.ReconnectSeeker(&mSourceOut);
    EXPECT_EQ(mRecorder.Count(CDirectShowGraph::kSeekerDisconnected), 1);
    EXPECT_EQ(mRecorder.Count(CDirectShowGraph::kSeekerConnected), 2);
    mGraph.SetPosition(0.1);
    EXPECT_EQ(mSourceStream->position, 1000000);
    // Releasing the graph drops its seeker and says so, which brings the disconnects to 2.
    // Afterwards Play must fail and not start anything.
    mGraph.Release();
    EXPECT_EQ(mRecorder.Count(CDirectShowGraph::kSeekerDisconnected), 2);
    EXPECT_FALSE(mGraph.SeekerConnected());
    EXPECT_FALSE(mGraph.Play());
}

TEST_F(DirectShowGraphTest, CreateTwiceIsRefused)
{
    // The pointer is compared afterwards, because a refused Create must also leave the existing
    // graph, and the filters in it, alone.
    IGraphBuilder* graph = mGraph.GetGraph();
    EXPECT_FALSE(mGraph.Create());
    EXPECT_EQ(mGraph.GetGraph(), graph);
}

TEST_F(DirectShowGraphTest, PinSearches)
{
    CDirectShowFilter transform(&mGraph, "Transform");
    transform.SetId(CLSID_ZkTestTransform);
    ASSERT_TRUE(transform.Create());
    IBaseFilter* filter = transform.GetFilter();

    // The searches run while this table is being built, and each pin found is a counted reference
    // that the loop below must release. The tag rows show that a match by id ignores the direction
    // asked for: asking for an input tagged "Out" yields the output pin.
    struct Case {
        const char* what;
        IPin* pin;
        const char16_t* expected; // null: no pin
    } cases[] = {
        {"output 0", FindPinByIndex(filter, false, 0), u"XForm Out"},
        {"input 0", FindPinByIndex(filter, true, 0), u"XForm In"},
        {"output 1", FindPinByIndex(filter, false, 1), nullptr},
        {"negative", FindPinByIndex(filter, true, -1), nullptr},
        {"tag In", FindPinByTag(filter, true, "In"), u"XForm In"},
        {"tag Out, wrong direction, by id", FindPinByTag(filter, true, "Out"), u"XForm Out"},
        // The input's id holds the empty text too.
        {"empty tag", FindPinByTag(filter, false, ""), u"XForm In"},
        {"absent tag", FindPinByTag(filter, false, "Nothing"), nullptr},
        // A free pin offers "anything" even without types of its own.
        {"any type", FindPinByMediaType(filter, true, GUID_NULL, GUID_NULL), u"XForm In"},
        {"null filter", FindPinByTag(nullptr, true, ""), nullptr},
    };
    for (Case& c : cases) {
        if (c.expected == nullptr) {
            EXPECT_EQ(c.pin, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(c.pin, nullptr) << c.what;
        PIN_INFO info{};
        c.pin->QueryPinInfo(&info);
        // QueryPinInfo adds a reference to the owning filter. Without this Release the transform
        // would outlive the test.
        if (info.pFilter != nullptr)
            info.pFilter->Release();
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(info.achName)), std::u16string(c.expected))
            << c.what;
        c.pin->Release();
    }

    // A connected pin never offers a type.
    Wire();
    EXPECT_TRUE(PinOffersMediaType(mSinkIn.GetPin(), GUID_NULL, GUID_NULL) == false);
    // The source does offer audio, but its output is taken by Wire, so the search by type passes
    // over it.
    IPin* out = FindPinByMediaType(mSource.GetFilter(), false, MEDIATYPE_Audio, GUID_NULL);
    EXPECT_EQ(out, nullptr);
    transform.Release();
}

TEST_F(DirectShowGraphTest, AudioFormatHelpers)
{
    // Two types that differ in sample rate but not in bits per sample, which lets the checks below
    // tell "first" from "best".
    mSourceStream->types = {AudioType(8000), AudioType(44100)};
    mSourceOut.SetIndex(0);
    EXPECT_TRUE(HasPcmAudioType(&mSourceOut));
    EXPECT_FALSE(HasUncompressedVideoType(&mSourceOut));
    unsigned long rate = 0;
    unsigned short channels = 0;
    ASSERT_TRUE(GetFirstAudioFormat(&mSourceOut, rate, channels));
    EXPECT_EQ(rate, 8000u);
    EXPECT_EQ(channels, 1);
    // Goes in as 8 and comes out as 16. Both types have 16 bits, so neither beats the other and
    // the earlier one, at 8000, is kept.
    unsigned short bits = 8;
    ASSERT_TRUE(GetBestPcmFormat(&mSourceOut, rate, channels, bits));
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(rate, 8000u); // the first of equal ones
    // The incoming value acts as a floor: no offered type exceeds 24, so it stays, and the call
    // still succeeds.
    bits = 24;
    ASSERT_TRUE(GetHighestBitsPerSample(&mSourceOut, bits));
    EXPECT_EQ(bits, 24);
    // The source has no input pin, so the helper must answer false for a wrapper that finds
    // nothing.
    CFilterPin none(&mSource, "", true);
    none.SetIndex(0);
    EXPECT_FALSE(HasPcmAudioType(&none));
}

TEST_F(DirectShowGraphTest, VideoTypeInfo)
{
    // Builds an uncompressed RGB24 type with the given size and time per frame. SetFormat copies
    // the header block, so the local info may go out of scope when the type is returned.
    auto video = [](LONG width, LONG height, REFERENCE_TIME perFrame) {
        CMediaType mt;
        mt.SetType(&MEDIATYPE_Video);
        mt.SetSubtype(&MEDIASUBTYPE_RGB24);
        mt.SetFormatType(&FORMAT_VideoInfo);
        VIDEOINFOHEADER info{};
        info.AvgTimePerFrame = perFrame;
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biCompression = BI_RGB;
        mt.SetFormat(reinterpret_cast<BYTE*>(&info), sizeof(info));
        return mt;
    };
    // The rate is 10,000,000 divided by the time per frame. For 333,667 that is about 29.97000003,
    // yet the check wants 29.97 almost to the last bit, so the result has to be rounded. A time of
    // 0 gives a rate of 0 and no division.
    struct Case {
        REFERENCE_TIME perFrame;
        double rate;
    } cases[] = {{333667, 29.97}, {400000, 25.0}, {0, 0.0}};
    for (const Case& c : cases) {
        // The audio type comes first, so the helper has to walk past it to the video type. The
        // height of -240 marks a top-down picture and must be reported as 240.
        mSourceStream->types = {AudioType(8000), video(320, -240, c.perFrame)};
        CFilterPin pin(&mSource, "", false);
        pin.SetIndex(0);
        unsigned short width = 0, height = 0;
        double rate = -1, aspect = 0;
        ASSERT_TRUE(GetVideoTypeInfo(&pin, width, height, rate, aspect));
        EXPECT_EQ(width, 320);
        EXPECT_EQ(height, 240);
        EXPECT_DOUBLE_EQ(rate, c.rate);
        EXPECT_NEAR(aspect, 4.0 / 3.0, 1e-12);
        EXPECT_TRUE(HasUncompressedVideoType(&pin));
    }
}

TEST_F(DirectShowGraphTest, SetPinAdoptsTheCallersReference)
{
    IPin* pin = FindPinByIndex(mSink.GetFilter(), true, 0);
    ASSERT_NE(pin, nullptr);
    CFilterPin wrapper(&mSink, "", true);
    wrapper.SetPin(pin); // the wrapper releases it; ASan and the object count see a leak or a double release
    EXPECT_EQ(wrapper.GetPin(), pin);
    // Replaces the first reference with a new one to the same pin. The wrapper drops the old one
    // here and the new one when it is destroyed.
    wrapper.SetPin(FindPinByIndex(mSink.GetFilter(), true, 0));
}

namespace {

// Notes each switch of the seeker state and then passes it to the base class, so the timer under
// test behaves as it would without the recording.
class CFollower : public CDirectShowInterface {
public:
    void EnableSeeker(bool on) override
    {
        calls.push_back(on);
        CDirectShowInterface::EnableSeeker(on);
    }
    std::vector<bool> calls;
};

} // namespace

TEST_F(DirectShowGraphTest, FollowerRunsItsTimerWhileASeekerExists)
{
    CWinApp app;
    // On the heap because a CFrameWnd deletes itself when its window is destroyed; a local object
    // or an extra delete would free it wrongly.
    CFrameWnd* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Main", WS_POPUP, CRect(0, 0, 20, 20)));
    app.m_pMainWnd = frame;
    {
        // The inner scope ends the follower before the main window is taken away below.
        CFollower follower;
        follower.SetGraph(&mGraph);
        // Attaching switches the follower on once, before any seeker has been connected.
        EXPECT_EQ(follower.calls, std::vector<bool>({true}));
        EXPECT_TRUE(follower.GetTimer().IsActive());
        Wire();
        mGraph.ConnectSeeker();
        // Connecting first makes sure there is a seeker to drop. Dropping it stops the timer while
        // the follower stays attached to the graph.
        mGraph.DisconnectSeeker();
        EXPECT_FALSE(follower.GetTimer().IsActive());
        // Play alone brings the timer back, with no further call to ConnectSeeker in the test.
        mGraph.Play();
        EXPECT_TRUE(follower.GetTimer().IsActive());
        mGraph.Stop();
        // Detaching must both stop the timer and take the follower off the graph's listeners, or
        // the graph would go on calling an object that is about to be destroyed.
        follower.SetGraph(nullptr);
        EXPECT_FALSE(follower.GetTimer().IsActive());
        EXPECT_FALSE(mGraph.HasListener(&follower));
    }
    // Cleared first, since DestroyWindow frees the frame and would leave the application with a
    // dangling pointer.
    app.m_pMainWnd = nullptr;
    frame->DestroyWindow();
    // Handles what the destroyed window left in the queue, so it does not reach the next test.
    PlatPumpMessages();
}
