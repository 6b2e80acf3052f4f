#include "zkbase/BufferController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Bytes(CDataBuffer* b)
{
    return std::string(reinterpret_cast<const char*>(b->GetBuffer()), b->GetBufferSize());
}

bool Write(CBufferController& c, const std::string& s)
{
    return c.WriteData(reinterpret_cast<const UCHAR*>(s.data()), static_cast<ULONG>(s.size()));
}

// A sink whose starts are recorded. Completion comes from the test (ReachEnd),
// from a consumer thread of its own, or at once inside the start.
class FakeSink : public CBufferController {
public:
    enum class Completion { Manual, Thread, AtOnce };

    explicit FakeSink(bool queue, Completion completion = Completion::Manual)
        : mCompletion(completion)
    {
        mQueueMode = queue;
        if (mCompletion == Completion::Thread)
            mConsumer = std::thread([this] { Consume(); });
    }

    ~FakeSink() override
    {
        // The consumer finishes what it holds before the buffers go.
        if (mConsumer.joinable()) {
            {
                std::lock_guard<std::mutex> g(mSinkLock);
                mQuit = true;
            }
            mSinkCv.notify_all();
            mConsumer.join();
        }
        Release();
    }

    bool Create() override
    {
        mFirstBuffer = new CDataBuffer;
        mSecondBuffer = new CDataBuffer;
        return true;
    }
    bool IsOpen() override { return mOpen; }
    bool OpenSelf() override
    {
        mOpen = true;
        return true;
    }
    void CloseSelf() override
    {
        std::lock_guard<std::mutex> g(mSinkLock);
        mDeliveredAtClose = mDelivered.size();
        ++mCloseCount;
        mOpen = false;
    }

    bool ReallyWriteData(CDataBuffer* buffer) override
    {
        {
            std::lock_guard<std::mutex> g(mSinkLock);
            int call = mStartCalls++;
            if (call == mFailStart)
                return false;
            mStarted.push_back({buffer, Bytes(buffer)});
            if (mCompletion == Completion::Thread)
                mQueued.push_back(buffer);
        }
        mSinkCv.notify_all();
        CBufferController::ReallyWriteData(buffer);
        if (mCompletion == Completion::AtOnce) {
            // The sink reports completion itself, holding the lock.
            {
                std::lock_guard<std::mutex> g(mSinkLock);
                mDelivered.push_back(Bytes(buffer));
            }
            mInFlight = nullptr;
            EndWrite(buffer);
        }
        return true;
    }

    void WaitForSink() override
    {
        {
            std::lock_guard<std::mutex> g(mSinkLock);
            ++mWaits;
        }
        mSinkCv.notify_all();
        CBufferController::WaitForSink();
    }

    // Test side: inspect the controller's state under its lock.
    CDataBuffer* First() { return mFirstBuffer; }
    CDataBuffer* Second() { return mSecondBuffer; }
    CDataBuffer* InFlight()
    {
        std::lock_guard<std::mutex> g(mLock);
        return mInFlight;
    }
    bool Available(CDataBuffer* b)
    {
        std::lock_guard<std::mutex> g(mLock);
        return b->IsAvailable();
    }
    void SetCloseWaitLimit(ULONG ms) { mCloseWaitLimit = ms; }

    bool WaitUntilWaiting(int waits)
    {
        std::unique_lock<std::mutex> g(mSinkLock);
        return mSinkCv.wait_for(g, std::chrono::seconds(20), [&] { return mWaits >= waits; });
    }
    bool WaitUntilDelivered(size_t n)
    {
        std::unique_lock<std::mutex> g(mSinkLock);
        return mSinkCv.wait_for(g, std::chrono::seconds(20), [&] { return mDelivered.size() >= n; });
    }

    struct Start {
        CDataBuffer* buffer;
        std::string bytes;
    };
    // Read after the producer stopped, or under mSinkLock.
    std::vector<Start> mStarted;
    std::vector<std::string> mDelivered;
    int mStartCalls = 0;
    int mFailStart = -1;
    int mWaits = 0;
    int mCloseCount = 0;
    size_t mDeliveredAtClose = 0;
    std::chrono::microseconds mConsumeTime{0};
    std::mutex mSinkLock;

private:
    void Consume()
    {
        std::unique_lock<std::mutex> g(mSinkLock);
        for (;;) {
            mSinkCv.wait(g, [&] { return mQuit || !mQueued.empty(); });
            if (mQueued.empty())
                return;
            CDataBuffer* b = mQueued.front();
            mQueued.pop_front();
            g.unlock();
            // Read the bytes while the buffer is still busy: a producer that
            // overwrote a buffer in flight shows up here.
            std::this_thread::sleep_for(mConsumeTime);
            std::string bytes = Bytes(b);
            g.lock();
            mDelivered.push_back(bytes);
            g.unlock();
            mSinkCv.notify_all();
            ReachEnd();
            g.lock();
        }
    }

    Completion mCompletion;
    bool mOpen = false;
    bool mQuit = false;
    std::deque<CDataBuffer*> mQueued;
    std::condition_variable mSinkCv;
    std::thread mConsumer;
};

std::string Block(int i)
{
    // Distinct contents and sizes, some empty.
    return std::string(static_cast<size_t>(i % 7) * 37, static_cast<char>('a' + i % 26)) +
           std::to_string(i);
}

} // namespace

TEST(DataBufferTest, FillReleaseAndRefuseWhenBusy)
{
    CDataBuffer b;
    EXPECT_TRUE(b.IsAvailable());
    const UCHAR longer[] = {1, 2, 3, 4, 5};
    const UCHAR other[] = {9, 9};
    ASSERT_TRUE(b.SetData(longer, 5));
    EXPECT_FALSE(b.IsAvailable());

    EXPECT_FALSE(b.SetData(other, 2));
    ASSERT_EQ(b.GetBufferSize(), 5u);
    EXPECT_EQ(b.GetBuffer()[0], 1);
    EXPECT_EQ(b.GetBuffer()[4], 5);

    b.ReleaseData();
    EXPECT_TRUE(b.IsAvailable());
    EXPECT_EQ(b.GetBufferSize(), 5u); // bytes stay until the next fill

    ASSERT_TRUE(b.SetData(other, 2));
    EXPECT_EQ(b.GetBufferSize(), 2u);
    EXPECT_EQ(b.GetBuffer()[0], 9);
    b.ReleaseData();
    ASSERT_TRUE(b.SetData(nullptr, 0));
    EXPECT_EQ(b.GetBufferSize(), 0u);
}

TEST(BufferControllerTest, ChainedSinkThatCompletesAtOnceUsesOnlyTheFirstBuffer)
{
    FakeSink c(false, FakeSink::Completion::AtOnce);
    ASSERT_TRUE(c.Create());
    ASSERT_TRUE(c.Open());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Write(c, Block(i)));
    ASSERT_EQ(c.mStarted.size(), 3u);
    for (const auto& s : c.mStarted)
        EXPECT_EQ(s.buffer, c.First());
    EXPECT_EQ(c.mDelivered, (std::vector<std::string>{Block(0), Block(1), Block(2)}));
    EXPECT_TRUE(c.Available(c.Second()));
    EXPECT_EQ(c.InFlight(), nullptr);
    EXPECT_EQ(c.mWaits, 0);
}

TEST(BufferControllerTest, ChainedSlowSinkStartsTheWaitingBufferOnCompletion)
{
    FakeSink c(false);
    ASSERT_TRUE(c.Create());
    ASSERT_TRUE(c.Open());

    EXPECT_TRUE(Write(c, "one"));
    EXPECT_EQ(c.InFlight(), c.First());
    EXPECT_TRUE(Write(c, "two")); // fills the second buffer only
    ASSERT_EQ(c.mStarted.size(), 1u);
    EXPECT_FALSE(c.Available(c.Second()));

    bool third = false;
    std::thread producer([&] { third = Write(c, "three"); });
    ASSERT_TRUE(c.WaitUntilWaiting(1)); // both buffers busy: the producer waits
    c.ReachEnd();          // "one" done: "two" starts, "three" fills the first
    producer.join();
    EXPECT_TRUE(third);

    ASSERT_EQ(c.mStarted.size(), 2u);
    EXPECT_EQ(c.mStarted[1].buffer, c.Second());
    EXPECT_EQ(c.mStarted[1].bytes, "two");
    EXPECT_EQ(c.InFlight(), c.Second());
    EXPECT_FALSE(c.Available(c.First()));
    EXPECT_EQ(Bytes(c.First()), "three");

    c.ReachEnd(); // "two" done: "three" starts from the first buffer
    ASSERT_EQ(c.mStarted.size(), 3u);
    EXPECT_EQ(c.mStarted[2].buffer, c.First());
    EXPECT_EQ(c.mStarted[2].bytes, "three");

    c.ReachEnd(); // nothing waits: nothing is in flight afterwards
    EXPECT_EQ(c.InFlight(), nullptr);
    EXPECT_TRUE(c.Available(c.First()));
    EXPECT_TRUE(c.Available(c.Second()));

    int waits = c.mWaits;
    EXPECT_TRUE(Write(c, "four")); // starts at once
    EXPECT_EQ(c.mWaits, waits);
    ASSERT_EQ(c.mStarted.size(), 4u);
    EXPECT_EQ(c.mStarted[3].buffer, c.First());
    c.ReachEnd();
}

TEST(BufferControllerTest, QueueModeHandsBothBuffersAndReleasesInOrder)
{
    FakeSink c(true);
    ASSERT_TRUE(c.Create());
    ASSERT_TRUE(c.Open());

    EXPECT_TRUE(Write(c, "one"));
    EXPECT_TRUE(Write(c, "two"));
    ASSERT_EQ(c.mStarted.size(), 2u);
    EXPECT_EQ(c.mStarted[0].buffer, c.First());
    EXPECT_EQ(c.mStarted[1].buffer, c.Second());

    bool third = false;
    std::thread producer([&] { third = Write(c, "three"); });
    ASSERT_TRUE(c.WaitUntilWaiting(1));
    EXPECT_EQ(c.mStarted.size(), 2u);
    c.ReachEnd(); // the older, "one", is done
    producer.join();
    EXPECT_TRUE(third);
    ASSERT_EQ(c.mStarted.size(), 3u);
    EXPECT_EQ(c.mStarted[2].buffer, c.First());
    EXPECT_EQ(c.mStarted[2].bytes, "three");

    c.ReachEnd(); // "two" is older than "three"
    EXPECT_TRUE(c.Available(c.Second()));
    EXPECT_FALSE(c.Available(c.First()));
    c.ReachEnd();
    EXPECT_TRUE(c.Available(c.First()));
    c.ReachEnd(); // a completion with nothing queued changes nothing
    EXPECT_TRUE(c.Available(c.First()));
    EXPECT_TRUE(c.Available(c.Second()));
}

TEST(BufferControllerTest, RefusedStartIsReportedAndFreesTheBuffer)
{
    for (bool queue : {false, true}) {
        SCOPED_TRACE(queue ? "queue" : "chained");
        FakeSink c(queue);
        ASSERT_TRUE(c.Create());
        ASSERT_TRUE(c.Open());
        c.mFailStart = 0;
        EXPECT_FALSE(Write(c, "lost"));
        EXPECT_TRUE(c.Available(c.First()));
        EXPECT_EQ(c.InFlight(), nullptr);
        EXPECT_TRUE(Write(c, "kept"));
        ASSERT_EQ(c.mStarted.size(), 1u);
        EXPECT_EQ(c.mStarted[0].bytes, "kept");
        c.ReachEnd();
    }
}

TEST(BufferControllerTest, ChainedWaitingBlockRefusedLaterIsReportedByTheNextWrite)
{
    FakeSink c(false);
    ASSERT_TRUE(c.Create());
    ASSERT_TRUE(c.Open());
    EXPECT_TRUE(Write(c, "one"));
    EXPECT_TRUE(Write(c, "two")); // waits behind "one"
    c.mFailStart = 1;
    c.ReachEnd(); // "two" cannot start
    EXPECT_EQ(c.InFlight(), nullptr);
    EXPECT_TRUE(c.Available(c.First()));
    EXPECT_TRUE(c.Available(c.Second()));

    EXPECT_FALSE(Write(c, "three")); // reports the lost block, yet takes its own
    ASSERT_EQ(c.mStarted.size(), 2u);
    EXPECT_EQ(c.mStarted[1].bytes, "three");
    c.ReachEnd();
    EXPECT_TRUE(Write(c, "four"));
    c.ReachEnd();
}

// Producer and sink on two threads: every block reaches the sink once, in
// order, with the bytes it was written with.
class BufferControllerThreadTest : public ::testing::TestWithParam<bool> {};

TEST_P(BufferControllerThreadTest, EveryBlockArrivesInOrder)
{
    const bool queue = GetParam();
    const int n = 120;
    FakeSink c(queue, FakeSink::Completion::Thread);
    c.mConsumeTime = std::chrono::microseconds(200);
    ASSERT_TRUE(c.Create());
    ASSERT_TRUE(c.Open());
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE(Write(c, Block(i)));
    if (queue) { // queue mode does not drain on Close: the device is stopped
        ASSERT_TRUE(c.WaitUntilDelivered(n));
    }
    c.Close();
    EXPECT_EQ(c.mCloseCount, 1);
    std::lock_guard<std::mutex> g(c.mSinkLock);
    EXPECT_EQ(c.mDeliveredAtClose, static_cast<size_t>(n)); // the last block arrived before CloseSelf
    ASSERT_EQ(c.mDelivered.size(), static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(c.mDelivered[i], Block(i)) << i;
    EXPECT_GT(c.mWaits, 0); // the producer did wait for the slow sink
}

TEST_P(BufferControllerThreadTest, FailedStartIsReportedOnceAndOnlyThatBlockIsLost)
{
    const bool queue = GetParam();
    const int n = 60;
    const int failed = 25; // the 26th start is refused; blocks start in order
    FakeSink c(queue, FakeSink::Completion::Thread);
    c.mConsumeTime = std::chrono::microseconds(300);
    c.mFailStart = failed;
    ASSERT_TRUE(c.Create());
    ASSERT_TRUE(c.Open());
    int refused = 0;
    for (int i = 0; i < n; ++i)
        refused += Write(c, Block(i)) ? 0 : 1;
    ASSERT_TRUE(c.WaitUntilDelivered(n - 1));
    c.Close();
    EXPECT_EQ(refused, 1);
    std::lock_guard<std::mutex> g(c.mSinkLock);
    ASSERT_EQ(c.mDelivered.size(), static_cast<size_t>(n - 1));
    for (int i = 0, d = 0; i < n; ++i) {
        if (i == failed)
            continue;
        ASSERT_EQ(c.mDelivered[d++], Block(i)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, BufferControllerThreadTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Queue" : "Chained"; });

TEST(BufferControllerTest, CloseHandsOverAWaitingBufferLeftWithNothingInFlight)
{
    // A subclass that dropped its in-flight record without completing leaves
    // a filled buffer behind; Close still hands it to the sink.
    class Leaky : public FakeSink {
    public:
        Leaky() : FakeSink(false) {}
        void Forget()
        {
            std::lock_guard<std::mutex> g(mLock);
            mInFlight = nullptr;
        }
    };
    Leaky c;
    ASSERT_TRUE(c.Create());
    ASSERT_TRUE(c.Open());
    EXPECT_TRUE(Write(c, "last"));
    c.Forget();
    c.SetCloseWaitLimit(2000);
    std::thread closer([&] { c.Close(); });
    ASSERT_TRUE(c.WaitUntilWaiting(1));
    ASSERT_EQ(c.mStarted.size(), 2u);
    EXPECT_EQ(c.mStarted[1].bytes, "last");
    c.ReachEnd();
    closer.join();
    EXPECT_EQ(c.mCloseCount, 1);
}

TEST(BufferControllerTest, CloseGivesUpOnADeadSink)
{
    FakeSink c(false);
    ASSERT_TRUE(c.Create());
    ASSERT_TRUE(c.Open());
    EXPECT_TRUE(Write(c, "one"));
    EXPECT_TRUE(Write(c, "two"));
    c.SetCloseWaitLimit(60);
    c.Close(); // never completed: returns after the limit
    EXPECT_EQ(c.mCloseCount, 1);
    EXPECT_FALSE(c.IsOpen());
    c.Release();
    EXPECT_EQ(c.InFlight(), nullptr);
    c.ReachEnd(); // a late report after Release is ignored
}

TEST(BufferControllerTest, LifecycleWithoutBuffersOrSink)
{
    CBufferController base;
    EXPECT_FALSE(base.Create());
    EXPECT_TRUE(base.Open()); // OpenSelf answers true
    EXPECT_FALSE(Write(base, "x"));
    base.ReachEnd();
    base.Release();
    base.Release();

    FakeSink never(false);
    never.Release(); // Create never ran
    EXPECT_EQ(never.mCloseCount, 0);
    EXPECT_FALSE(Write(never, "x"));

    FakeSink closed(false);
    ASSERT_TRUE(closed.Create());
    closed.Close(); // not open: the sink is not closed
    EXPECT_EQ(closed.mCloseCount, 0);
    ASSERT_TRUE(closed.Open());
    ASSERT_TRUE(closed.Open());
    closed.Close();
    closed.Close();
    EXPECT_EQ(closed.mCloseCount, 1);
}

TEST(BufferControllerTest, BaseDestructorFreesBuffersOfASubclassThatDidNotRelease)
{
    // Under the leak checker, buffers left behind would be reported.
    class NoRelease : public CBufferController {
    public:
        bool Create() override
        {
            mFirstBuffer = new CDataBuffer;
            mSecondBuffer = new CDataBuffer;
            return true;
        }
    };
    NoRelease c;
    ASSERT_TRUE(c.Create());
    EXPECT_TRUE(Write(c, "held"));
}
