// Graphs of the test filters in the filter graph manager: connection,
// allocators, state changes, events, seeking and release.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "TempFolder.h"
#include "TestFilters.h"
#include "plat/user.h"

namespace {

// Builds a filter whose constructor reports through an HRESULT passed first, and hands it back
// with one reference that the caller owns. That reference goes either to Add, which gives it up to
// the graph, or to an explicit Release in the test.
template <class T, class... Args>
T* Make(Args... args)
{
    HRESULT hr = S_OK;
    T* p = new T(&hr, args...);
    EXPECT_EQ(hr, S_OK);
    // Base class objects start with a count of zero, so this is the first reference. Without it
    // the first AddRef and Release pair made by anyone else would destroy the filter.
    p->NonDelegatingAddRef();
    return p;
}

// Reads the type a pin is connected with. An unconnected pin gives an empty CMediaType, which
// matches no AudioType, so a comparison against one fails and does not crash.
CMediaType ConnectionType(IPin* pin)
{
    AM_MEDIA_TYPE mt{};
    CMediaType result;
    if (SUCCEEDED(pin->ConnectionMediaType(&mt))) {
        // The assignment copies the format block too, so the one that ConnectionMediaType
        // allocated has to be freed here.
        result = mt;
        FreeMediaType(mt);
    }
    return result;
}

const UINT kNotifyMessage = WM_APP + 17;

} // namespace

class GraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT ends SetUp but TearDown still runs, which is why ReleaseGraph has to
        // cope with null pointers.
        ASSERT_FALSE(mRegistry.Dir().empty());
        setenv("ZK_REGISTRY_ROOT", mRegistry.Dir().c_str(), 1);
        setenv("ZK_HEADLESS", "1", 1);
        CoInitialize(nullptr);
        // Taken before the graph exists, so whatever the test creates afterwards counts against it
        // in TearDown.
        mBaseline = CBaseObject::ObjectsActive();
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&mGraph)),
                  S_OK);
        mGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&mControl));
        mGraph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&mEvents));
        ASSERT_NE(mControl, nullptr);
        ASSERT_NE(mEvents, nullptr);
    }
    void TearDown() override
    {
        // The graph has to go before the count is compared, and both have to happen before COM is
        // shut down.
        ReleaseGraph();
        // Every filter and pin went with the graph.
        EXPECT_EQ(CBaseObject::ObjectsActive(), mBaseline);
        // Some tests shorten this timeout. It outlives the fixture object, so it is put back for
        // the next test.
        PlatDShowSetStateChangeTimeout(10000);
        CoUninitialize();
        unsetenv("ZK_REGISTRY_ROOT");
    }
    // Drops the fixture's three references and clears the pointers. A test may call it early, as
    // TearDown's second call then finds only nulls and does nothing.
    void ReleaseGraph()
    {
        if (mControl != nullptr)
            mControl->Release();
        if (mEvents != nullptr)
            mEvents->Release();
        mControl = nullptr;
        mEvents = nullptr;
        if (mGraph != nullptr) {
            // The control and event interfaces count on the same object, so they are released
            // first. A test that still holds another interface of the graph, such as
            // IMediaSeeking, fails here.
            EXPECT_EQ(mGraph->Release(), 0u);
        }
        mGraph = nullptr;
    }
    // Adds the filter to the graph; the graph holds it from here on.
    template <class T>
    T* Add(T* filter, const char16_t* name)
    {
        // SUCCEEDED also lets through success codes such as VFW_S_DUPLICATE_NAME. A test that
        // cares about the exact code calls AddFilter itself.
        EXPECT_TRUE(SUCCEEDED(mGraph->AddFilter(filter, name)));
        // Gives up the reference from Make. The pointer returned below is borrowed and good only
        // while the filter stays in the graph.
        filter->Release();
        return filter;
    }
    HRESULT Connect(CBasePin* out, CBasePin* in, const AM_MEDIA_TYPE* mt = nullptr)
    {
        // Joins exactly these two pins, with no filter put in between. A null type leaves the pins
        // to negotiate one.
        return mGraph->ConnectDirect(out, in, mt);
    }
    // Waits for the next event; E_ABORT when none comes in time.
    LONG NextEvent(LONG ms = 3000)
    {
        LONG code = 0;
        LONG_PTR p1 = 0;
        LONG_PTR p2 = 0;
        // Any failure, a timeout included, comes back as 0, which the tests read as "no event".
        if (FAILED(mEvents->GetEvent(&code, &p1, &p2, ms)))
            return 0;
        // An event's parameters can own strings or interfaces, so they are freed even though
        // nobody looks at them.
        mEvents->FreeEventParams(code, p1, p2);
        return code;
    }

    TempFolder mRegistry;
    // Live base class objects before the test's own graph was made.
    LONG mBaseline = 0;
    // One counted reference, as are the two below. ReleaseGraph is the place that gives them back.
    IGraphBuilder* mGraph = nullptr;
    IMediaControl* mControl = nullptr;
    IMediaEventEx* mEvents = nullptr;
};

TEST_F(GraphTest, ConnectingTriesTheReceivingPinsTypesFirst)
{
    auto* source = Add(Make<CTestSource>(), u"Source");
    auto* sink = Add(Make<CTestSink>(), u"Sink");
    // The source lists 8000 first and the sink lists only 44100, so the type agreed on tells whose
    // list was tried first.
    source->Stream()->types = {AudioType(8000), AudioType(44100)};
    sink->types = {AudioType(44100)};
    IPin* peer = nullptr;
    EXPECT_EQ(sink->Pin().ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(peer, nullptr);
    ASSERT_EQ(Connect(source->Stream(), &sink->Pin()), S_OK);
    EXPECT_TRUE(ConnectionType(source->Stream()) == AudioType(44100));

    // Without types of its own the sink takes the source's, in order;
    // one it answers S_FALSE for is passed over.
    source->Stream()->Disconnect();
    // Disconnect frees only the pin it is called on, so both ends are disconnected before the next
    // attempt.
    sink->Pin().Disconnect();
    sink->types.clear();
    source->Stream()->types = {AudioType(8000, MEDIASUBTYPE_IEEE_FLOAT), AudioType(8000)};
    sink->refusedSubtypes = {MEDIASUBTYPE_IEEE_FLOAT};
    ASSERT_EQ(Connect(source->Stream(), &sink->Pin()), S_OK);
    EXPECT_TRUE(ConnectionType(&sink->Pin()) == AudioType(8000));
    // Both pins are still joined from the step before, and a second connection does not replace
    // the first.
    EXPECT_EQ(Connect(source->Stream(), &sink->Pin()), VFW_E_ALREADY_CONNECTED);

    // Nothing acceptable: refused, both pins left free.
    source->Stream()->Disconnect();
    sink->Pin().Disconnect();
    source->Stream()->types = {AudioType(8000, MEDIASUBTYPE_IEEE_FLOAT)};
    // Only failure as such is required here. Which of the refusals is reported after several
    // candidates is left open.
    EXPECT_TRUE(FAILED(Connect(source->Stream(), &sink->Pin())));
    EXPECT_FALSE(sink->Pin().IsConnected());
    EXPECT_FALSE(source->Stream()->IsConnected());
    CMediaType refused = AudioType(8000, MEDIASUBTYPE_IEEE_FLOAT);
    // With a complete type given there is just one candidate, so the exact error is known.
    EXPECT_EQ(Connect(source->Stream(), &sink->Pin(), &refused), VFW_E_TYPE_NOT_ACCEPTED);
    // S_FALSE is a success code, so a refusal by QueryAccept has to be compared for and would slip
    // past FAILED.
    EXPECT_EQ(sink->Pin().QueryAccept(&refused), S_FALSE);
}

TEST_F(GraphTest, UnsoundTypesAndStrangersAreRefused)
{
    auto* source = Add(Make<CTestSource>(), u"Source");
    auto* sink = Add(Make<CTestSink>(), u"Sink");
    CMediaType good = AudioType(8000);
    source->Stream()->types = {good};
    // A plain struct copy that shares the format block with good. It must not be freed, and good
    // has to outlive it.
    AM_MEDIA_TYPE bad = good;
    bad.cbFormat = 10; // less than the format it names
    EXPECT_EQ(Connect(source->Stream(), &sink->Pin(), &bad), VFW_E_INVALIDMEDIATYPE);
    // Asks the pin directly, so that its own check is tested and not just the one the graph
    // reaches first.
    EXPECT_EQ(sink->Pin().ReceiveConnection(source->Stream(), &bad), VFW_E_INVALIDMEDIATYPE);
    bad.cbFormat = good.cbFormat;
    // The size is right again and a subtype GUID stands where the major type belongs, so this is
    // the only thing wrong now.
    bad.majortype = MEDIASUBTYPE_PCM;
    EXPECT_EQ(sink->Pin().ReceiveConnection(source->Stream(), &bad), VFW_E_INVALIDMEDIATYPE);
    EXPECT_FALSE(sink->Pin().IsConnected());

    // A filter outside the graph, and pins the wrong way round.
    auto* outsider = Make<CTestSink>();
    EXPECT_EQ(Connect(source->Stream(), &outsider->Pin()), VFW_E_NOT_IN_GRAPH);
    // It never entered a graph, so the reference from Make is still the test's to release.
    outsider->Release();
    EXPECT_EQ(mGraph->ConnectDirect(&sink->Pin(), source->Stream(), nullptr), VFW_E_INVALID_DIRECTION);
    EXPECT_EQ(mGraph->Reconnect(&sink->Pin()), VFW_E_NOT_CONNECTED);
}

TEST_F(GraphTest, NamesAreMadeUniqueAndFound)
{
    auto* a = Add(Make<CTestSink>(), u"Writer");
    auto* b = Make<CTestSink>();
    // Added by hand because the exact code matters. It is a success: the filter is in the graph,
    // under the altered name looked up below.
    EXPECT_EQ(mGraph->AddFilter(b, u"Writer"), VFW_S_DUPLICATE_NAME);
    b->Release();
    // Here the filter itself is the duplicate. It is already in the graph, so even an unused name
    // does not help.
    EXPECT_EQ(mGraph->AddFilter(a, u"Again"), VFW_E_DUPLICATE_NAME);
    IBaseFilter* found = nullptr;
    ASSERT_EQ(mGraph->FindFilterByName(u"Writer 0001", &found), S_OK);
    EXPECT_EQ(found, static_cast<IBaseFilter*>(b));
    // FindFilterByName returns a counted pointer.
    found->Release();
    EXPECT_EQ(mGraph->FindFilterByName(u"Nobody", &found), VFW_E_NOT_FOUND);
    IEnumFilters* filters = nullptr;
    ASSERT_EQ(mGraph->EnumFilters(&filters), S_OK);
    IBaseFilter* list[3] = {};
    ULONG n = 0;
    // Three are asked for and two are there, so Next fills two entries, sets n to 2 and answers
    // S_FALSE for the short count.
    EXPECT_EQ(filters->Next(3, list, &n), S_FALSE);
    EXPECT_EQ(n, 2u);
    for (ULONG i = 0; i < n; ++i)
        list[i]->Release();
    filters->Release();
    EXPECT_EQ(mGraph->RemoveFilter(b), S_OK);
    EXPECT_EQ(mGraph->RemoveFilter(b), VFW_E_NOT_FOUND);
}

// Sends five samples through an in-place filter and a copying transform, then checks the
// completion event, the window message and the bytes that arrived.
TEST_F(GraphTest, ChainRunsToCompletionAndTellsTheNotifyWindow)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "ZkGraphNotify";
    RegisterClassA(&wc);
    // A small window that is never shown. It only has to exist on this thread to receive posted
    // messages.
    HWND window = CreateWindowExA(0, "ZkGraphNotify", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(mEvents->SetNotifyWindow(reinterpret_cast<OAHWND>(window), kNotifyMessage, 77), S_OK);

    auto* source = Add(Make<CTestSource>(), u"Source");
    auto* inPlace = Add(Make<CTestInPlace>(true), u"In place");
    auto* transform = Add(Make<CTestTransform>(), u"Transform");
    auto* sink = Add(Make<CTestSink>(), u"Sink");
    source->Stream()->types = {AudioType(8000)};
    source->Stream()->count = 5;
    ASSERT_EQ(Connect(source->Stream(), inPlace->In()), S_OK);
    ASSERT_EQ(Connect(inPlace->Out(), transform->In()), S_OK);
    ASSERT_EQ(Connect(transform->Out(), &sink->Pin()), S_OK);

    ASSERT_EQ(mControl->Run(), S_OK);
    OAFilterState state = -1;
    mControl->GetState(100, &state);
    EXPECT_EQ(state, State_Running);
    EXPECT_EQ(NextEvent(), EC_COMPLETE);
    // Waits a further 100 ms. Any event at all would fail this, not just a second completion.
    EXPECT_EQ(NextEvent(100), 0) << "one completion only";

    // The window was told, with the instance value as lParam.
    MSG msg{};
    bool posted = false;
    // Up to 100 rounds with a 10 ms sleep, so about a second at most. PeekMessage does not block,
    // which keeps a missing message from hanging the test.
    for (int i = 0; i < 100 && !posted; ++i) {
        while (PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) {
            if (msg.message == kNotifyMessage && msg.lParam == 77)
                posted = true;
        }
        if (!posted)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(posted);

    ASSERT_EQ(mControl->Stop(), S_OK);
    // The sink's lists are filled by the streaming side, so they are read under its mutex.
    std::lock_guard<std::mutex> lock(sink->mutex);
    ASSERT_EQ(sink->received.size(), 5u);
    for (size_t n = 0; n < 5; ++n) {
        ASSERT_EQ(sink->received[n].size(), 16u);
        // +1 in place, +100 in the transform.
        EXPECT_EQ(sink->received[n][3], BYTE(n * 16 + 3 + 101));
    }
    // Going through Pause to Run must start streaming once, not once for each state change.
    EXPECT_EQ(transform->started.load(), 1);
    // The graph outlives this window, so it is told to forget the handle before the handle dies.
    mEvents->SetNotifyWindow(0, 0, 0);
    DestroyWindow(window);
}

// With a filter that leaves the data alone, one allocator serves both connections and the samples
// travel without a copy.
TEST_F(GraphTest, InPlaceFilterPassesTheAllocatorThrough)
{
    auto* source = Add(Make<CTestSource>(), u"Source");
    auto* inPlace = Add(Make<CTestInPlace>(false), u"In place");
    auto* sink = Add(Make<CTestSink>(), u"Sink");
    source->Stream()->types = {AudioType(8000)};
    ASSERT_EQ(Connect(source->Stream(), inPlace->In()), S_OK);
    ASSERT_EQ(Connect(inPlace->Out(), &sink->Pin()), S_OK);
    // PeekAllocator adds no reference, so the pointers can be compared and dropped.
    EXPECT_EQ(source->Stream()->PeekAllocator(), sink->Pin().PeekAllocator());
    ASSERT_EQ(mControl->Run(), S_OK);
    EXPECT_EQ(NextEvent(), EC_COMPLETE);
    mControl->Stop();
    // The very buffers the source filled reached the sink.
    ASSERT_EQ(sink->receivedBuffers.size(), 3u);
    for (BYTE* p : sink->receivedBuffers)
        EXPECT_NE(std::find(source->Stream()->filledBuffers.begin(), source->Stream()->filledBuffers.end(), p),
                  source->Stream()->filledBuffers.end());
}

// The counterpart of the test above: the filter changes the data but may not write to the source's
// buffers, so it has to move the samples into others.
TEST_F(GraphTest, InPlaceFilterCopiesReadOnlyBuffersItChanges)
{
    auto* source = Add(Make<CTestSource>(), u"Source");
    auto* inPlace = Add(Make<CTestInPlace>(true), u"In place");
    auto* sink = Add(Make<CTestSink>(), u"Sink");
    source->Stream()->types = {AudioType(8000)};
    // Set before connecting, since the choice of allocators is made while the pins connect.
    source->Stream()->readOnly = TRUE;
    EXPECT_TRUE(FAILED(Connect(inPlace->Out(), &sink->Pin()))) << "the output connects after the input";
    ASSERT_EQ(Connect(source->Stream(), inPlace->In()), S_OK);
    ASSERT_EQ(Connect(inPlace->Out(), &sink->Pin()), S_OK);
    ASSERT_EQ(mControl->Run(), S_OK);
    EXPECT_EQ(NextEvent(), EC_COMPLETE);
    mControl->Stop();
    ASSERT_EQ(sink->received.size(), 3u);
    for (size_t n = 0; n < 3; ++n) {
        // Byte 0 of sample n starts as n * 16 and gains 1 from the filter, giving 1, 17 and 33.
        EXPECT_EQ(sink->received[n][0], BYTE(n * 16 + 1));
        // The address must not be among those the source filled, otherwise the change was made in
        // a read-only buffer.
        EXPECT_EQ(std::find(source->Stream()->filledBuffers.begin(), source->Stream()->filledBuffers.end(),
                            sink->receivedBuffers[n]),
                  source->Stream()->filledBuffers.end());
    }
    EXPECT_EQ(inPlace->transformed.load(), 3);
}

TEST_F(GraphTest, InPlaceOutputReconnectsItsInputToTheNewType)
{
    auto* source = Add(Make<CTestSource>(), u"Source");
    auto* inPlace = Add(Make<CTestInPlace>(false), u"In place");
    auto* sink = Add(Make<CTestSink>(), u"Sink");
    source->Stream()->types = {AudioType(8000), AudioType(48000)};
    sink->types = {AudioType(48000)};
    // types is what the sink proposes and accepted is what it agrees to. Both are limited to
    // 48000, so the 8000 already in use upstream cannot be carried on.
    sink->accepted = {AudioType(48000)};
    ASSERT_EQ(Connect(source->Stream(), inPlace->In()), S_OK);
    // With the input alone connected, the first type in the source's list wins.
    EXPECT_TRUE(ConnectionType(source->Stream()) == AudioType(8000));
    ASSERT_EQ(Connect(inPlace->Out(), &sink->Pin()), S_OK);
    // The format downstream took went upstream.
    EXPECT_TRUE(ConnectionType(&sink->Pin()) == AudioType(48000));
    // 48000 is second in the source's list, so the input could be joined again with it once the
    // output had settled.
    EXPECT_TRUE(ConnectionType(source->Stream()) == AudioType(48000));
    EXPECT_TRUE(ConnectionType(inPlace->In()) == AudioType(48000));
}

TEST_F(GraphTest, ReconnectIsRefusedWhileRunning)
{
    auto* source = Add(Make<CTestSource>(), u"Source");
    auto* sink = Add(Make<CTestSink>(), u"Sink");
    source->Stream()->types = {AudioType(8000)};
    // Enough samples that the stream is still going when the calls below are made, so Stop has to
    // break it off.
    source->Stream()->count = 1000000;
    ASSERT_EQ(Connect(source->Stream(), &sink->Pin()), S_OK);
    ASSERT_EQ(mControl->Run(), S_OK);
    EXPECT_EQ(mGraph->Reconnect(&sink->Pin()), VFW_E_NOT_STOPPED);
    EXPECT_EQ(sink->Pin().Disconnect(), VFW_E_NOT_STOPPED);
    ASSERT_EQ(mControl->Stop(), S_OK);
    // The same request succeeds once the graph has stopped, and leaves the pin connected.
    EXPECT_EQ(mGraph->Reconnect(&sink->Pin()), S_OK);
    EXPECT_TRUE(sink->Pin().IsConnected());
}

// Nobody calls Stop here. Releasing the graph has to end the streaming thread and free the filters
// by itself.
TEST_F(GraphTest, ReleasingARunningGraphReleasesEveryFilter)
{
    auto* source = Add(Make<CTestSource>(), u"Source");
    auto* transform = Add(Make<CTestTransform>(), u"Transform");
    auto* renderer = Add(Make<CTestRenderer>(), u"Renderer");
    source->Stream()->types = {AudioType(8000)};
    source->Stream()->count = 1000000;
    ASSERT_EQ(Connect(source->Stream(), transform->In()), S_OK);
    ASSERT_EQ(Connect(transform->Out(), renderer->Input()), S_OK);
    ASSERT_EQ(mControl->Run(), S_OK);
    // Gives samples time to get moving, so the release meets a stream in full flow.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ReleaseGraph(); // TearDown checks that nothing is left
}

TEST_F(GraphTest, SourceStreamGetsNoCommandOnRunOrBackToPause)
{
    // A pin of CSourceStream on a plain filter, with a loop of its own that
    // notes every command it sees.
    class Stream : public CSourceStream {
    public:
        Stream(HRESULT* phr, CBaseFilter* f, CCritSec* lock) : CSourceStream(NAME("Stream"), phr, f, lock, u"Out") {}
        // Written by the worker thread without a lock. The test reads it only after Stop has
        // returned.
        std::vector<Command> seen;
        // Atomic because the test reads it while the worker is still in its loop.
        std::atomic<bool> looping{false};
        HRESULT GetMediaType(CMediaType* pmt) override
        {
            *pmt = AudioType(8000);
            return S_OK;
        }
        HRESULT DecideBufferSize(IMemAllocator* a, ALLOCATOR_PROPERTIES*) override
        {
            // One buffer of 16 bytes, alignment 1, no prefix. The loop below sends no samples, so
            // this only has to satisfy the allocator.
            ALLOCATOR_PROPERTIES want{1, 16, 1, 0};
            ALLOCATOR_PROPERTIES got{};
            return a->SetProperties(&want, &got);
        }
        HRESULT DoBufferProcessingLoop() override
        {
            looping = true;
            Command com;
            for (;;) {
                if (CheckRequest(&com)) {
                    seen.push_back(com);
                    // The stop is noted but not answered. CheckRequest leaves the request pending,
                    // so the base class thread picks it up after this return and replies.
                    if (com == CMD_STOP)
                        return S_FALSE;
                    // Any other command has to be answered here, or the thread that sent it would
                    // wait forever.
                    Reply(NOERROR);
                }
                Sleep(1);
            }
        }
    };
    class Filter : public CBaseFilter {
    public:
        explicit Filter(HRESULT* phr) : CBaseFilter(NAME("Plain source"), nullptr, &mLock, GUID_NULL), mPin(phr, this, &mLock) {}
        int GetPinCount() override { return 1; }
        CBasePin* GetPin(int n) override { return n == 0 ? &mPin : nullptr; }
        // Declared before the pin, which keeps a pointer to it. Members are destroyed in reverse
        // order, so the lock outlives the pin.
        CCritSec mLock;
        Stream mPin;
    };
    auto* source = Add(Make<Filter>(), u"Source");
    auto* sink = Add(Make<CTestSink>(), u"Sink");
    ASSERT_EQ(Connect(&source->mPin, &sink->Pin()), S_OK);
    ASSERT_EQ(mControl->Pause(), S_OK);
    ASSERT_EQ(mControl->Run(), S_OK);
    ASSERT_EQ(mControl->Pause(), S_OK);
    ASSERT_EQ(mControl->Run(), S_OK);
    // Shows that the loop was really entered. Otherwise a short list of commands would prove
    // nothing.
    EXPECT_TRUE(source->mPin.looping.load());
    ASSERT_EQ(mControl->Stop(), S_OK);
    // Four changes between paused and running came before the stop, and none of them may appear
    // here.
    ASSERT_EQ(source->mPin.seen.size(), 1u);
    EXPECT_EQ(source->mPin.seen[0], CSourceStream::CMD_STOP);
}

TEST_F(GraphTest, FailedStopStreamingLeavesTheTransformRunning)
{
    auto* source = Add(Make<CTestSource>(), u"Source");
    auto* transform = Add(Make<CTestTransform>(), u"Transform");
    auto* sink = Add(Make<CTestSink>(), u"Sink");
    source->Stream()->types = {AudioType(8000)};
    ASSERT_EQ(Connect(source->Stream(), transform->In()), S_OK);
    ASSERT_EQ(Connect(transform->Out(), &sink->Pin()), S_OK);
    ASSERT_EQ(mControl->Run(), S_OK);
    transform->failStop = true;
    // The filter's own error comes out of the graph's Stop unchanged.
    EXPECT_EQ(mControl->Stop(), E_FAIL);
    // Starts as the opposite of what is expected, so State_Running can only have come from
    // GetState.
    FILTER_STATE fs = State_Stopped;
    transform->GetState(0, &fs);
    EXPECT_EQ(fs, State_Running);
    transform->failStop = false;
    // With the failure switched off the same filter can be stopped directly, which shows that the
    // failed attempt left it in a usable state.
    EXPECT_EQ(transform->Stop(), S_OK);
    transform->GetState(0, &fs);
    EXPECT_EQ(fs, State_Stopped);
}

TEST_F(GraphTest, AFilterThatHangsInStopCannotHoldTheGraph)
{
    class Hanging : public CTestSink {
    public:
        // TRUE makes the event manual-reset: once set it stays set, so any later Stop on this
        // filter passes straight through.
        explicit Hanging(HRESULT* phr) : CTestSink(phr), release(TRUE) {}
        CAMEvent release;
        STDMETHODIMP Stop() override
        {
            // Waits without a limit, so only the timeout in the graph can end the caller's wait.
            release.Wait();
            return CTestSink::Stop();
        }
    };
    PlatDShowSetStateChangeTimeout(200);
    auto* source = Add(Make<CTestSource>(), u"Source");
    auto* sink = Add(Make<Hanging>(), u"Hanging");
    source->Stream()->types = {AudioType(8000)};
    ASSERT_EQ(Connect(source->Stream(), &sink->Pin()), S_OK);
    ASSERT_EQ(mControl->Run(), S_OK);
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(mControl->Stop(), VFW_E_TIMEOUT);
    // Five seconds is generous next to the 200 ms set above, yet below the 10000 ms that TearDown
    // restores, so it shows that the shorter value was used.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // Once the filter finds its way out, the graph is released in full.
    sink->AddRef();
    // The extra reference keeps the filter, and the event inside it, alive while the late Stop
    // finishes. The event is set before the graph is released so that the release does not meet a
    // filter that is still hanging.
    sink->release.Set();
    ReleaseGraph();
    // Has to be given back before TearDown counts the objects.
    sink->Release();
}

TEST_F(GraphTest, StopHoldsTheFilterLockWhilePinsGoInactive)
{
    class Pin : public CRenderedInputPin {
    public:
        Pin(CBaseFilter* f, CCritSec* lock, HRESULT* phr) : CRenderedInputPin(NAME("Pin"), f, lock, phr, u"In") {}
        // Stays at -1 if Inactive is never called, which tells that case apart from "called
        // without the lock", 0.
        std::atomic<int> lockedInInactive{-1};
        HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
        HRESULT Inactive() override
        {
            // Asks whether the calling thread owns the lock. It is read before the base class
            // runs, so it shows what the caller held.
            lockedInInactive = m_pLock->IsLockedByMe() ? 1 : 0;
            return CRenderedInputPin::Inactive();
        }
    };
    class Sink : public CBaseFilter {
    public:
        explicit Sink(HRESULT* phr) : CBaseFilter(NAME("Sink"), nullptr, &mLock, GUID_NULL), mPin(this, &mLock, phr) {}
        int GetPinCount() override { return 1; }
        CBasePin* GetPin(int n) override { return n == 0 ? &mPin : nullptr; }
        // Has to come before the pin, which is built with its address.
        CCritSec mLock;
        Pin mPin;
    };
    auto* source = Add(Make<CTestSource>(), u"Source");
    auto* sink = Add(Make<Sink>(), u"Sink");
    source->Stream()->types = {AudioType(8000)};
    ASSERT_EQ(Connect(source->Stream(), &sink->mPin), S_OK);
    ASSERT_EQ(mControl->Run(), S_OK);
    ASSERT_EQ(mControl->Stop(), S_OK);
    EXPECT_EQ(sink->mPin.lockedInInactive.load(), 1);
}

// The filter sends a message to a window owned by the thread that is waiting in Stop. SendMessage
// returns only once that thread has handled it, so the wait has to let sent messages in or both
// sides are stuck.
TEST_F(GraphTest, AFilterMayTalkToTheCallersWindowWhileItStops)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // 1234 is an answer that DefWindowProc would not give to this message, so it proves that
        // this procedure ran.
        return m == WM_APP + 3 ? 1234 : DefWindowProcA(h, m, w, l);
    };
    wc.lpszClassName = "ZkGraphOwner";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "ZkGraphOwner", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    class Talking : public CTestSink {
    public:
        explicit Talking(HRESULT* phr) : CTestSink(phr) {}
        HWND target = nullptr;
        std::atomic<LRESULT> answer{0};
        STDMETHODIMP Stop() override
        {
            answer = SendMessageA(target, WM_APP + 3, 0, 0);
            return CTestSink::Stop();
        }
    };
    // If the two sides did block each other, Stop would fail after three seconds and the test
    // would not hang.
    PlatDShowSetStateChangeTimeout(3000);
    auto* sink = Add(Make<Talking>(), u"Talking");
    // Set before the first state change, because Stop reads it without a lock.
    sink->target = window;
    ASSERT_EQ(mControl->Pause(), S_OK);
    EXPECT_EQ(mControl->Stop(), S_OK);
    EXPECT_EQ(sink->answer.load(), 1234);
    DestroyWindow(window);
}

TEST_F(GraphTest, GetStateReportsAFilterStillChanging)
{
    class Slow : public CTestSink {
    public:
        explicit Slow(HRESULT* phr) : CTestSink(phr) {}
        std::atomic<bool> changing{true};
        STDMETHODIMP GetState(DWORD, FILTER_STATE* State) override
        {
            *State = m_State;
            // Answers at once and ignores the timeout, so the graph gets "intermediate" for as
            // long as the flag is set.
            return changing ? VFW_S_STATE_INTERMEDIATE : S_OK;
        }
    };
    auto* slow = Add(Make<Slow>(), u"Slow");
    ASSERT_EQ(mControl->Pause(), S_OK);
    OAFilterState state = -1;
    // This is a success code and the state is filled in all the same: the graph names the state it
    // is heading for, Paused.
    EXPECT_EQ(mControl->GetState(10, &state), VFW_S_STATE_INTERMEDIATE);
    EXPECT_EQ(state, State_Paused);
    slow->changing = false;
    EXPECT_EQ(mControl->GetState(10, &state), S_OK);
}

TEST_F(GraphTest, RendererCompletesOnceAndWaitsForDataWhenPaused)
{
    auto* source = Add(Make<CTestSource>(), u"Source");
    auto* renderer = Add(Make<CTestRenderer>(), u"Renderer");
    source->Stream()->types = {AudioType(8000)};
    source->Stream()->count = 2;
    ASSERT_EQ(Connect(source->Stream(), renderer->Input()), S_OK);
    OAFilterState state = -1;
    ASSERT_EQ(mControl->Pause(), S_OK);
    // Ready once it holds the first sample.
    HRESULT hr = VFW_S_STATE_INTERMEDIATE;
    // Pause can return before the first sample has arrived, so the state is polled, up to 100
    // times 20 ms, about two seconds.
    for (int i = 0; i < 100 && hr == VFW_S_STATE_INTERMEDIATE; ++i)
        hr = mControl->GetState(20, &state);
    EXPECT_EQ(hr, S_OK);
    // The sample is held, not rendered, until the graph runs.
    EXPECT_EQ(renderer->rendered.load(), 0);
    ASSERT_EQ(mControl->Run(), S_OK);
    EXPECT_EQ(NextEvent(), EC_COMPLETE);
    EXPECT_EQ(renderer->rendered.load(), 2);
    // Pausing and running again after the end: no second completion.
    mControl->Pause();
    mControl->Run();
    EXPECT_EQ(NextEvent(200), 0);
}

TEST_F(GraphTest, RendererPresentsSamplesOnTheClock)
{
    auto* source = Add(Make<CTestSource>(), u"Source");
    auto* renderer = Add(Make<CTestRenderer>(), u"Renderer");
    source->Stream()->types = {AudioType(8000)};
    source->Stream()->count = 3;
    ASSERT_EQ(Connect(source->Stream(), renderer->Input()), S_OK);
    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(mControl->Run(), S_OK);
    EXPECT_EQ(NextEvent(), EC_COMPLETE);
    // The last sample starts at 200 ms of stream time.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(190));
    mControl->Stop();
    std::lock_guard<std::mutex> lock(renderer->mutex);
    ASSERT_EQ(renderer->renderedAt.size(), 3u);
    // 2 * UNITS / 10 is 2,000,000 units of 100 ns, or 200 ms, the start of the third sample, less
    // a small allowance.
    EXPECT_GE(renderer->renderedAt[2], 2 * UNITS / 10 - MILLISECONDS);
}

TEST_F(GraphTest, SeekingGoesThroughToTheSource)
{
    auto* source = Add(Make<CTestSource>(), u"Source");
    auto* transform = Add(Make<CTestTransform>(), u"Transform");
    auto* renderer = Add(Make<CTestRenderer>(), u"Renderer");
    source->Stream()->types = {AudioType(8000)};
    source->Stream()->count = 50;
    ASSERT_EQ(Connect(source->Stream(), transform->In()), S_OK);
    ASSERT_EQ(Connect(transform->Out(), renderer->Input()), S_OK);
    IMediaSeeking* seeking = nullptr;
    ASSERT_EQ(mGraph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), S_OK);
    LONGLONG duration = 0;
    ASSERT_EQ(seeking->GetDuration(&duration), S_OK);
    // Fifty samples of a tenth of a second each make five seconds.
    EXPECT_EQ(duration, 5 * UNITS);
    LONGLONG position = 2 * UNITS;
    // No stop position is set, so its pointer may be null.
    ASSERT_EQ(seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning),
              S_OK);
    // The request entered at the graph and travelled from the renderer up through the transform to
    // the source.
    EXPECT_EQ(source->Stream()->position, 2 * UNITS);
    LONGLONG current = 0;
    ASSERT_EQ(seeking->GetCurrentPosition(&current), S_OK);
    EXPECT_EQ(current, 2 * UNITS);
    IMediaPosition* positionItf = nullptr;
    ASSERT_EQ(mGraph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&positionItf)), S_OK);
    REFTIME seconds = 0;
    ASSERT_EQ(positionItf->get_Duration(&seconds), S_OK);
    // IMediaPosition counts in seconds as a double, while IMediaSeeking gave the same length in
    // 100 ns units.
    EXPECT_DOUBLE_EQ(seconds, 5.0);
    GUID frames = TIME_FORMAT_FRAME;
    EXPECT_TRUE(FAILED(seeking->SetTimeFormat(&frames)));
    // Both interfaces count on the graph, so they go before ReleaseGraph expects its last
    // reference to be the last.
    positionItf->Release();
    seeking->Release();
}

// The graph's time formats are media time and those every renderer can
// use; a pass-through answers with what is upstream of it.
TEST_F(GraphTest, TimeFormatsAreTheRenderersOwn)
{
    auto* source = Add(Make<CTestSource>(), u"Source");
    auto* transform = Add(Make<CTestTransform>(), u"Transform");
    auto* renderer = Add(Make<CTestRenderer>(), u"Renderer");
    source->Stream()->types = {AudioType(8000)};
    ASSERT_EQ(Connect(source->Stream(), transform->In()), S_OK);
    ASSERT_EQ(Connect(transform->Out(), renderer->Input()), S_OK);
    IMediaSeeking* seeking = nullptr;
    ASSERT_EQ(mGraph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), S_OK);
    const GUID media = TIME_FORMAT_MEDIA_TIME;
    const GUID frame = TIME_FORMAT_FRAME;
    const DWORD caps = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards | AM_SEEKING_CanSeekBackwards |
                       AM_SEEKING_CanGetDuration | AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetCurrentPos;
    // CheckCapabilities overwrites its argument with what is supported, so it is filled again
    // before each call.
    DWORD asked = caps;
    EXPECT_EQ(seeking->CheckCapabilities(&asked), S_OK);
    asked = caps | AM_SEEKING_CanPlayBackwards;
    // S_FALSE means some of the flags are supported, and the rest are cleared. When none are, the
    // answer is E_FAIL and the mask is 0.
    EXPECT_EQ(seeking->CheckCapabilities(&asked), S_FALSE);
    EXPECT_EQ(asked, caps);
    asked = AM_SEEKING_CanPlayBackwards;
    EXPECT_EQ(seeking->CheckCapabilities(&asked), E_FAIL);
    EXPECT_EQ(asked, 0u);
    EXPECT_EQ(seeking->IsFormatSupported(&media), S_OK);
    EXPECT_EQ(seeking->IsFormatSupported(&frame), S_FALSE);
    EXPECT_EQ(seeking->IsFormatSupported(nullptr), E_POINTER);
    GUID format = GUID_NULL;
    EXPECT_EQ(seeking->QueryPreferredFormat(&format), S_OK);
    EXPECT_EQ(format, media);
    EXPECT_EQ(seeking->IsUsingTimeFormat(&frame), S_FALSE);
    EXPECT_EQ(seeking->SetTimeFormat(&frame), E_FAIL);
    EXPECT_EQ(seeking->SetTimeFormat(&media), S_OK);
    LONGLONG t = -1;
    // A null format stands for the one in use, media time here, so both sides are the same and 7
    // stays 7. The -1 before it shows that the result was written.
    EXPECT_EQ(seeking->ConvertTimeFormat(&t, nullptr, 7, nullptr), S_OK);
    EXPECT_EQ(t, 7);
    t = -1;
    // Equal formats need no conversion, so this works even though nobody here supports frames.
    EXPECT_EQ(seeking->ConvertTimeFormat(&t, &frame, 7, &frame), S_OK);
    EXPECT_EQ(t, 7);
    // Other pairs go to the renderer, and through it to the source.
    EXPECT_EQ(seeking->ConvertTimeFormat(&t, &frame, 7, nullptr), E_NOTIMPL);

    // The renderer's pass-through answers as the source does.
    IMediaSeeking* passThru = nullptr;
    ASSERT_EQ(renderer->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&passThru)), S_OK);
    asked = AM_SEEKING_CanPlayBackwards;
    // The graph answered E_FAIL for this same flag above. The pass-through does not apply the
    // graph's rule but hands on what it gets from upstream.
    EXPECT_EQ(passThru->CheckCapabilities(&asked), S_OK);
    EXPECT_EQ(passThru->IsFormatSupported(&frame), S_FALSE);
    EXPECT_EQ(passThru->SetTimeFormat(&frame), E_FAIL);
    EXPECT_EQ(passThru->ConvertTimeFormat(&t, &frame, 7, &media), E_NOTIMPL);
    passThru->Release();
    // Unconnected, it has no one to ask.
    auto* alone = Make<CTestRenderer>();
    // This renderer is in no graph and has no upstream pin, so each request below ends in
    // E_NOTIMPL.
    ASSERT_EQ(alone->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&passThru)), S_OK);
    asked = caps;
    EXPECT_EQ(passThru->CheckCapabilities(&asked), E_NOTIMPL);
    EXPECT_EQ(passThru->IsFormatSupported(&media), E_NOTIMPL);
    EXPECT_EQ(passThru->QueryPreferredFormat(&format), E_NOTIMPL);
    EXPECT_EQ(passThru->GetTimeFormat(&format), E_NOTIMPL);
    EXPECT_EQ(passThru->IsUsingTimeFormat(&media), E_NOTIMPL);
    EXPECT_EQ(passThru->SetTimeFormat(&media), E_NOTIMPL);
    EXPECT_EQ(passThru->ConvertTimeFormat(&t, &media, 7, &media), E_NOTIMPL);
    passThru->Release();
    // Releases the reference from Make, since no graph owns this one.
    alone->Release();

    // A source that also seeks in frames: the graph takes them, while stopped.
    source->Stream()->frames = true;
    // The same interface pointer now gives a different answer, so the graph asks the renderers
    // again and does not rely on an earlier reply.
    EXPECT_EQ(seeking->IsFormatSupported(&frame), S_OK);
    ASSERT_EQ(seeking->SetTimeFormat(&frame), S_OK);
    EXPECT_EQ(source->Stream()->timeFormat, frame);
    EXPECT_EQ(seeking->GetTimeFormat(&format), S_OK);
    EXPECT_EQ(format, frame);
    EXPECT_EQ(seeking->IsUsingTimeFormat(&frame), S_OK);
    EXPECT_EQ(seeking->IsUsingTimeFormat(&media), S_FALSE);
    // The source format is null, so 5 is in frames, the format now in use. At ten frames a second
    // that is half a second, 5,000,000 units.
    EXPECT_EQ(seeking->ConvertTimeFormat(&t, &media, 5, nullptr), S_OK);
    EXPECT_EQ(t, 5 * UNITS / 10);
    // The other way round: UNITS is one second of media time, and the null target means frames, so
    // the result is 10.
    EXPECT_EQ(seeking->ConvertTimeFormat(&t, nullptr, UNITS, &media), S_OK);
    EXPECT_EQ(t, 10);
    ASSERT_EQ(mControl->Run(), S_OK);
    EXPECT_EQ(seeking->SetTimeFormat(&media), VFW_E_WRONG_STATE);
    // Asking for the format already in use changes nothing and is allowed even while running.
    EXPECT_EQ(seeking->SetTimeFormat(&frame), S_OK);
    mControl->Stop();
    EXPECT_EQ(seeking->SetTimeFormat(&media), S_OK);
    EXPECT_EQ(source->Stream()->timeFormat, media);
    EXPECT_EQ(seeking->IsUsingTimeFormat(&media), S_OK);
    seeking->Release();
}

// Creates a second graph inside an outer object and checks COM's aggregation rules: one identity
// and one shared reference count for every interface except the inner IUnknown.
TEST_F(GraphTest, AggregatedGraphAnswersThroughItsOuterObject)
{
    struct Outer : IUnknown {
        IUnknown* inner = nullptr;
        // The outer object lives on the stack, so the count is only observed and reaching zero
        // would delete nothing.
        LONG refs = 1;
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
        {
            // IUnknown has to be answered here. Passed on, it would expose the inner object's
            // identity and not the outer one's.
            if (riid == IID_IUnknown) {
                *ppv = this;
                AddRef();
                return S_OK;
            }
            return inner->QueryInterface(riid, ppv);
        }
        STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++refs); }
        STDMETHODIMP_(ULONG) Release() override { return ULONG(--refs); }
    } outer;
    // An aggregated object may only be created by asking for IID_IUnknown. The pointer received is
    // the inner object's own, with a count separate from refs.
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&outer.inner)),
              S_OK);
    IMediaControl* control = nullptr;
    ASSERT_EQ(outer.QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)), S_OK);
    // The reference on the graph's interface was added to the outer object, raising it from 1 to
    // 2.
    EXPECT_EQ(outer.refs, 2);
    IUnknown* back = nullptr;
    control->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back));
    EXPECT_EQ(back, static_cast<IUnknown*>(&outer));
    back->Release();
    control->Release();
    EXPECT_EQ(outer.refs, 1);
    // The inner IUnknown counts for itself, and this was its only reference, so the graph is
    // destroyed here.
    EXPECT_EQ(outer.inner->Release(), 0u);
}
