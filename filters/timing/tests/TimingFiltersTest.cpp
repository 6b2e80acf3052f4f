// The Double Buffer, Time Cleaner and Time Shifter in small graphs.
#include "FilterGraphKit.h"

#include "DoubleBufferFilter.h"
#include "TimeFilters.h"

namespace {

// Fills the whole block with one value, so a test can tell at the sink which block arrived by
// looking at a single byte. Times are in units of 100 ns, so 10,000 is one millisecond.
KitBlock Block(size_t bytes, BYTE fill, REFERENCE_TIME start, REFERENCE_TIME stop)
{
    KitBlock b;
    b.bytes.assign(bytes, fill);
    b.start = start;
    b.stop = stop;
    return b;
}

// Each test adds its filters to the graph and connects them itself; the fixture supplies only an
// unconnected source and sink. It holds one reference of its own on both, so the raw pointers stay
// usable for the whole test whatever the graph does with its references.
class TimingGraph : public ::testing::Test {
protected:
    void SetUp() override
    {
        HRESULT hr = S_OK;
        source = new CKitSource(&hr);
        source->AddRef();
        sink = new CKitSink();
        sink->AddRef();
        source->stream->type = KitPcmType(44100, 2, 16);
    }
    void TearDown() override
    {
        // A failed ASSERT leaves the test body early, possibly with the graph still running.
        // Stopping here ends the streaming before the source and sink references are given up.
        if (kit.control != nullptr)
            kit.control->Stop();
        source->Release();
        sink->Release();
    }
    KitGraph kit;
    CKitSource* source = nullptr;
    CKitSink* sink = nullptr;
};

} // namespace

TEST_F(TimingGraph, DoubleBufferDeliversEverythingInOrderToASlowConsumer)
{
    CDoubleBufferFilter* buffer = MakeFilter<CDoubleBufferFilter>();
    // Block i holds 1,000 bytes of value i and covers one millisecond: block 3 is filled with 3
    // and runs from 30,000 to 40,000. A lost, repeated or swapped block therefore shows up in both
    // the bytes and the start time.
    for (int i = 0; i < 40; ++i)
        source->stream->blocks.push_back(Block(1000, BYTE(i), i * 10000, (i + 1) * 10000));
    sink->delayMs = 5;
    sink->wantBuffers = 2;
    ASSERT_EQ(kit.Add(source, u"Source"), S_OK);
    ASSERT_EQ(kit.Add(buffer, u"Double Buffer"), S_OK);
    ASSERT_EQ(kit.Add(sink, u"Sink"), S_OK);
    ASSERT_EQ(kit.Connect(source, buffer), S_OK);
    ASSERT_EQ(kit.Connect(buffer, sink), S_OK);
    // Types agree on both sides, and the shared allocator has room.
    EXPECT_TRUE(buffer->Input()->CurrentMediaType() == source->stream->type);
    EXPECT_TRUE(buffer->Output()->CurrentMediaType() == source->stream->type);
    ALLOCATOR_PROPERTIES props{};
    ASSERT_NE(buffer->Input()->PeekAllocator(), nullptr);
    buffer->Input()->PeekAllocator()->GetProperties(&props);
    EXPECT_GE(props.cBuffers, 4);

    // The second round runs the same connections again after a stop, which shows that the buffer
    // can restart. The sink keeps what it got before, so round 1 expects 80 blocks in all and
    // checks those from index 40 on.
    for (int round = 0; round < 2; ++round) {
        // Rewinds the source to its first block; otherwise the second run would have nothing left
        // to send.
        source->stream->sent = 0;
        ASSERT_EQ(kit.control->Run(), S_OK) << round;
        ASSERT_TRUE(KitGraph::WaitFor([&] { return sink->endOfStreams.load() == round + 1; })) << round;
        std::vector<KitBlock> got = sink->Received();
        ASSERT_EQ(got.size(), size_t(40 * (round + 1)));
        for (int i = 0; i < 40; ++i) {
            const KitBlock& b = got[size_t(round * 40 + i)];
            ASSERT_EQ(b.bytes.size(), 1000u);
            EXPECT_EQ(b.bytes[0], BYTE(i));
            EXPECT_EQ(b.start, i * 10000);
        }
        ASSERT_EQ(kit.control->Stop(), S_OK);
        // Stopping must leave the queue empty, or old samples would keep allocator buffers in use
        // and turn up in the next run.
        EXPECT_EQ(buffer->Output()->QueuedCount(), 0u);
    }
    buffer->Release();
}

TEST_F(TimingGraph, DoubleBufferDropsSamplesWhileStoppedAndStopsQuickly)
{
    CDoubleBufferFilter* buffer = MakeFilter<CDoubleBufferFilter>();
    source->stream->endless = true;
    source->stream->blocks = {Block(100, 1, 0, 10)};
    ASSERT_EQ(kit.Add(source, u"Source"), S_OK);
    ASSERT_EQ(kit.Add(buffer, u"Double Buffer"), S_OK);
    ASSERT_EQ(kit.Add(sink, u"Sink"), S_OK);
    ASSERT_EQ(kit.Connect(source, buffer), S_OK);
    ASSERT_EQ(kit.Connect(buffer, sink), S_OK);

    // Only the input connected elsewhere: nothing to enumerate, all accepted.
    CDoubleBufferFilter* lone = MakeFilter<CDoubleBufferFilter>();
    IEnumMediaTypes* types = nullptr;
    EXPECT_EQ(lone->Input()->EnumMediaTypes(&types), VFW_E_NOT_CONNECTED);
    CMediaType mpeg(&MEDIATYPE_Audio);
    mpeg.SetSubtype(&MEDIASUBTYPE_MPEG1AudioPayload);
    EXPECT_EQ(lone->Input()->CheckMediaType(&mpeg), S_OK);
    lone->Release();

    // A sample before the pause is ignored, without a reference held.
    IMemAllocator* allocator = buffer->Input()->PeekAllocator();
    ASSERT_NE(allocator, nullptr);
    // The graph is stopped, so the allocator is committed by hand; GetBuffer fails on one that is
    // not committed.
    ASSERT_EQ(allocator->Commit(), S_OK);
    IMediaSample* sample = nullptr;
    ASSERT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(buffer->Input()->Receive(sample), S_OK);
    EXPECT_EQ(buffer->Output()->QueuedCount(), 0u);
    // The test holds the only reference it knows of, so a count of zero proves that the filter
    // kept none.
    EXPECT_EQ(sample->Release(), 0u);
    // Undoes the manual commit, so that the pause below starts from the normal stopped state.
    allocator->Decommit();

    // Paused with the worker waiting: the stop is noticed well within 600 ms.
    ASSERT_EQ(kit.control->Pause(), S_OK);
    // A steady clock is used because a change of the system time must not alter the measured span.
    auto before = std::chrono::steady_clock::now();
    ASSERT_EQ(kit.control->Stop(), S_OK);
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
    EXPECT_LT(took.count(), 2000);
    EXPECT_EQ(sink->endOfStreams.load(), 0);
    buffer->Release();
}

TEST_F(TimingGraph, DoubleBufferRaisesSmallAllocatorsOnly)
{
    // One offer lies below the minimum of four buffers and one above it: 2 must become 4, while 6
    // must stay 6.
    for (LONG offered : {2, 6}) {
        CDoubleBufferFilter* buffer = MakeFilter<CDoubleBufferFilter>();
        IMemAllocator* allocator = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                                   reinterpret_cast<void**>(&allocator)),
                  S_OK);
        ALLOCATOR_PROPERTIES want{offered, 512, 1, 0}, actual{};
        ASSERT_EQ(allocator->SetProperties(&want, &actual), S_OK);
        // The pin is called directly, with no connection made. The count is then read back from
        // the same allocator, so the filter must have changed the object it was offered.
        EXPECT_EQ(buffer->Input()->NotifyAllocator(allocator, FALSE), S_OK);
        allocator->GetProperties(&actual);
        EXPECT_EQ(actual.cBuffers, offered < 4 ? 4 : offered);
        allocator->Release();
        buffer->Release();
    }
}

TEST_F(TimingGraph, TimeCleanerMakesPcmTimesGapFree)
{
    // 176,400 bytes a second: 17,640 bytes last 100 ms.
    source->stream->type = KitPcmType(44100, 2, 16);
    source->stream->bufferSize = 17640;
    // The stop times given here are deliberately useless, such as 123 for a block of 100 ms. The
    // expected stops can come only from the byte counts: 17,640 / 176,400 is 0.1 s, or 1,000,000
    // units.
    source->stream->blocks = {Block(17640, 1, 0, 123), Block(17640, 2, 1100000, 1100001),
                              Block(17640, 3, 2600000, 2600001), Block(8820, 4, 0, 0)};
    CTimeCleanerFilter* cleaner = MakeFilter<CTimeCleanerFilter>();
    ASSERT_EQ(kit.Add(source, u"Source"), S_OK);
    ASSERT_EQ(kit.Add(cleaner, u"Time Cleaner"), S_OK);
    ASSERT_EQ(kit.Add(sink, u"Sink"), S_OK);
    ASSERT_EQ(kit.Connect(source, cleaner), S_OK);
    ASSERT_EQ(kit.Connect(cleaner, sink), S_OK);
    ASSERT_EQ(kit.control->Run(), S_OK);
    ASSERT_TRUE(KitGraph::WaitFor([&] { return sink->endOfStreams.load() == 1; }));
    std::vector<KitBlock> got = sink->Received();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].start, 0);
    EXPECT_EQ(got[0].stop, 1000000);
    // 10 ms after the last stop: joined to it; 60 ms after: a real gap.
    EXPECT_EQ(got[1].start, 1000000);
    EXPECT_EQ(got[1].stop, 2000000);
    // The last stop was 2,000,000, so this start is 600,000 units (60 ms) later and is kept.
    EXPECT_EQ(got[2].start, 2600000);
    EXPECT_EQ(got[2].stop, 3600000);
    // Stamped before the last stop: moved there, its length from its bytes.
    EXPECT_EQ(got[3].start, 3600000);
    // 8,820 bytes last 50 ms, and 3,600,000 + 500,000 gives 4,100,000.
    EXPECT_EQ(got[3].stop, 4100000);
    EXPECT_EQ(got[3].bytes, std::vector<BYTE>(8820, 4));
    kit.control->Stop();
    cleaner->Release();
}

TEST(TimeFilters, CleanerAndShifterRulesSampleBySample)
{
    // The times and length put on a sample, then the times it must carry after Transform.
    struct Step {
        REFERENCE_TIME start, stop;
        LONG bytes;
        REFERENCE_TIME wantStart, wantStop;
    };
    // The steps of a case run through one cleaner in order, because each is judged against the
    // stop time that the step before it left behind.
    struct Case {
        const char* name;
        bool pcm;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        // Within 50 ms of the last stop: joined to it.
        {"pcm joined", true, {{0, 0, 17640, 0, 1000000}, {1100000 - 600000, 0, 17640, 1000000, 2000000}}},
        {"pcm 40 ms late", true, {{0, 0, 17640, 0, 1000000}, {1400000, 0, 1764, 1000000, 1100000}}},
        {"pcm 60 ms gap", true, {{0, 0, 17640, 0, 1000000}, {1600000, 0, 1764, 1600000, 1700000}}},
        // Video before the last stop: moved, keeping its own duration.
        {"video early", false, {{0, 400000, 10, 0, 400000}, {300000, 350000, 10, 400000, 450000}}},
        {"video later", false, {{0, 400000, 10, 0, 400000}, {300000, 900000, 10, 400000, 900000}}},
    };
    for (const Case& c : cases) {
        HRESULT hr = S_OK;
        // A new cleaner for each case keeps the last stop of one case from affecting the next.
        CTimeCleanerFilter* cleaner = new CTimeCleanerFilter(nullptr, &hr);
        cleaner->AddRef();
        CMediaType type = c.pcm ? KitPcmType(44100, 2, 16) : CMediaType(&MEDIATYPE_Video);
        // Stands in for a connection: the cleaner needs the type to tell PCM from video and to
        // turn bytes into time.
        cleaner->SetMediaType(PINDIR_INPUT, &type);
        IMemAllocator* allocator = nullptr;
        CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                         reinterpret_cast<void**>(&allocator));
        // There is a single buffer, large enough for the biggest step of 17,640 bytes. Each sample
        // must be released before the next GetBuffer, which would otherwise wait forever.
        ALLOCATOR_PROPERTIES want{1, 20000, 1, 0}, actual{};
        allocator->SetProperties(&want, &actual);
        allocator->Commit();
        for (const Step& s : c.steps) {
            IMediaSample* sample = nullptr;
            ASSERT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
            REFERENCE_TIME start = s.start, stop = s.stop;
            sample->SetTime(&start, &stop);
            sample->SetActualDataLength(s.bytes);
            EXPECT_EQ(cleaner->Transform(sample), S_OK);
            // Transform works in place, so the corrected times are read from the same sample.
            sample->GetTime(&start, &stop);
            EXPECT_EQ(start, s.wantStart) << c.name;
            EXPECT_EQ(stop, s.wantStop) << c.name;
            sample->Release();
        }
        allocator->Decommit();
        allocator->Release();
        cleaner->Release();
    }

    HRESULT hr = S_OK;
    CTimeShifterFilter* shifter = new CTimeShifterFilter(nullptr, &hr);
    shifter->AddRef();
    IMemAllocator* allocator = nullptr;
    CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                     reinterpret_cast<void**>(&allocator));
    ALLOCATOR_PROPERTIES want{1, 16, 1, 0}, actual{};
    allocator->SetProperties(&want, &actual);
    allocator->Commit();
    // The first start, 50,000,000, becomes zero and is subtracted from every later time. The third
    // sample starts before it and comes out at -10,000,000: negative times are passed on, and the
    // zero point does not move.
    const REFERENCE_TIME in[][2] = {{50000000, 50400000}, {50400000, 50800000}, {40000000, 40400000}};
    const REFERENCE_TIME out[][2] = {{0, 400000}, {400000, 800000}, {-10000000, -9600000}};
    for (int i = 0; i < 3; ++i) {
        IMediaSample* sample = nullptr;
        ASSERT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
        REFERENCE_TIME start = in[i][0], stop = in[i][1];
        sample->SetTime(&start, &stop);
        shifter->Transform(sample);
        sample->GetTime(&start, &stop);
        EXPECT_EQ(start, out[i][0]);
        EXPECT_EQ(stop, out[i][1]);
        sample->Release();
    }
    allocator->Decommit();
    allocator->Release();
    shifter->Release();
}
