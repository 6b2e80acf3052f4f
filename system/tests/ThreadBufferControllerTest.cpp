/*
 * Drives CThreadBufferController through a subclass that records what it is asked to write, and
 * checks the locking of CZkCriticalSection. Text given to Write goes in through WriteData and
 * comes out in WriteBufferInThread, which stores a copy and the calling thread's id under
 * mRecordLock. The tests compare those copies with the texts sent, for quick and slow writers and
 * across closing and reopening. Create allocates the two buffers, so the tests call it before
 * Open.
 */
#include "zksystem/ThreadBufferController.h"
#include "zksystem/ZkCriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records the blocks its writer thread was given; each write can be made
// to take a while.
class CRecordingController : public CThreadBufferController {
public:
    // Release is called here because, once this destructor ends, the record members and the
    // WriteBufferInThread override are gone, and a writer thread still running could not use them.
    ~CRecordingController() override { Release(); }

    bool Create() override
    {
        // The nothrow form yields null when memory runs out, so a failed allocation becomes a
        // false return instead of an exception.
        mFirstBuffer = new (std::nothrow) CDataBuffer;
        mSecondBuffer = new (std::nothrow) CDataBuffer;
        return mFirstBuffer != nullptr && mSecondBuffer != nullptr;
    }
    void WriteBufferInThread(CDataBuffer* buffer) override
    {
        // Set before the sleep, so that a test can see a write in progress and act in the middle
        // of it.
        mWriting = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(mWriteMs));
        // Locked only after the sleep, so a slow write does not hold up Blocks on the test's
        // thread.
        std::lock_guard<std::mutex> guard(mRecordLock);
        // The length is passed because the block is raw bytes with no terminator.
        mBlocks.emplace_back(reinterpret_cast<char*>(buffer->GetBuffer()), buffer->GetBufferSize());
        mThreads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> Blocks()
    {
        std::lock_guard<std::mutex> guard(mRecordLock);
        return mBlocks;
    }
    bool WaitForBlocks(size_t count)
    {
        // Up to 500 polls of 10 ms, so a writer that never delivers fails the test after about
        // five seconds instead of hanging it.
        for (int i = 0; i < 500; ++i) {
            if (Blocks().size() >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool Write(const std::string& text)
    {
        return WriteData(reinterpret_cast<const UCHAR*>(text.data()), static_cast<ULONG>(text.size()));
    }

    int mWriteMs = 0;
    std::atomic<bool> mWriting{false};
    std::mutex mRecordLock;
    std::vector<std::string> mBlocks;
    std::vector<std::thread::id> mThreads;
};

TEST(ThreadBufferControllerTest, QuickWritesAreWrittenInOrderOnTheWriterThread)
{
    CRecordingController controller;
    ASSERT_TRUE(controller.Create());
    ASSERT_TRUE(controller.Open());
    EXPECT_TRUE(controller.IsOpen());
    EXPECT_TRUE(controller.Write("one"));
    EXPECT_TRUE(controller.Write("two"));
    EXPECT_TRUE(controller.Write("three"));
    ASSERT_TRUE(controller.WaitForBlocks(3));
    controller.Close();
    EXPECT_FALSE(controller.IsOpen());
    const std::vector<std::string> expected = {"one", "two", "three"};
    EXPECT_EQ(controller.Blocks(), expected);
    // mThreads is read without mRecordLock, so this loop has to stay after Close.
    for (std::thread::id id : controller.mThreads)
        EXPECT_NE(id, std::this_thread::get_id());
}

TEST(ThreadBufferControllerTest, ManyWritesThroughASlowWriter)
{
    CRecordingController controller;
    controller.mWriteMs = 5;
    ASSERT_TRUE(controller.Create());
    ASSERT_TRUE(controller.Open());
    std::vector<std::string> expected;
    // Twenty writes of at least 5 ms each take the writer 100 ms or more, while this loop does not
    // pause. The blocks are compared right after Close with no wait, so Close must deliver what is
    // still pending.
    for (int i = 0; i < 20; ++i) {
        expected.push_back("block " + std::to_string(i));
        EXPECT_TRUE(controller.Write(expected.back()));
    }
    controller.Close();
    EXPECT_EQ(controller.Blocks(), expected);
}

TEST(ThreadBufferControllerTest, OpenTwiceStartsOneThreadAndCloseTwiceIsHarmless)
{
    CRecordingController controller;
    ASSERT_TRUE(controller.Create());
    EXPECT_FALSE(controller.IsOpen());
    controller.Close();
    ASSERT_TRUE(controller.Open());
    // On an open controller a second Open still reports success, while OpenSelf reports that it
    // started nothing.
    EXPECT_TRUE(controller.Open());
    EXPECT_FALSE(controller.OpenSelf());
    controller.Close();
    EXPECT_FALSE(controller.IsOpen());
    controller.Close();
    // It opens again after a close.
    ASSERT_TRUE(controller.Open());
    EXPECT_TRUE(controller.Write("again"));
    ASSERT_TRUE(controller.WaitForBlocks(1));
    controller.Close();
}

TEST(ThreadBufferControllerTest, CloseDuringASlowWriteLosesNoBlock)
{
    CRecordingController controller;
    controller.mWriteMs = 150;
    ASSERT_TRUE(controller.Create());
    ASSERT_TRUE(controller.Open());
    EXPECT_TRUE(controller.Write("first"));
    EXPECT_TRUE(controller.Write("second"));
    // Waits for the first write to begin, so that Close arrives during its 150 ms sleep with the
    // second block still to be written.
    for (int i = 0; i < 500 && !controller.mWriting; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    controller.Close();
    const std::vector<std::string> expected = {"first", "second"};
    EXPECT_EQ(controller.Blocks(), expected);
    EXPECT_FALSE(controller.IsOpen());
}

TEST(ThreadBufferControllerTest, DestroyingAnOpenControllerStopsItsThread)
{
    auto* controller = new CRecordingController;
    ASSERT_TRUE(controller->Create());
    ASSERT_TRUE(controller->Open());
    EXPECT_TRUE(controller->Write("last"));
    // There is no Close first: the destructor alone has to end the thread.
    delete controller;
}

TEST(ThreadBufferControllerTest, ThreadWithoutControllerEndsAtOnce)
{
    CDoubleBufferThread thread;
    ASSERT_TRUE(thread.Execute());
    for (int i = 0; i < 500 && thread.IsRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(thread.IsRunning());
}

TEST(ZkCriticalSectionTest, ReentrantAndExclusive)
{
    CZkCriticalSection section;
    {
        // One thread takes the section three times, twice through the lock objects and once
        // directly; a lock that is not reentrant would hang here.
        CZkSingleLock outer(section);
        CZkSingleLock inner(section);
        EXPECT_EQ(section.Lock(), 1);
        EXPECT_EQ(section.Unlock(), 1);
    }
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                CZkSingleLock lock(section);
                // inside counts the threads holding the section. If two ever overlapped, now would
                // reach 2 and most would keep that value after the threads have left.
                const int now = ++inside;
                if (now > most)
                    most = now;
                --inside;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(most, 1);
}

} // namespace
