// Workers run their task on a thread of their own and show everything on
// the UI thread while the task waits in its send.
#include "zkwinui/WorkerThread.h"

#include "plat/user.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// Counts its updates and notes which thread each hook ran on. The two update flags start true and
// are only ever cleared, so one bad step stays visible to the test. The counter is atomic because
// the UI thread raises it while the task's thread reads it.
class CCountingWorker : public CWorkerThread {
public:
    CCountingWorker(bool autoDelete, bool* deleted = nullptr) : mDeleted(deleted)
    {
        mAutoDelete = autoDelete;
        // The worker has to be constructed on the UI thread: both hooks compare their own thread
        // with the id taken here.
        mUiThread = GetCurrentThreadId();
    }
    ~CCountingWorker() override
    {
        if (mDeleted)
            *mDeleted = true;
    }
    void ExecuteSelf(long parameter) override
    {
        taskOnUiThread = GetCurrentThreadId() == mUiThread;
        for (long i = 0; i < parameter; ++i) {
            mProgress = double(i + 1) / double(parameter);
            Update();
            // Update returns only once the UI thread has run UpdateSelf.
            if (updates.load() != i + 1)
                updatesInStep = false;
        }
        // The first test expects listeners to get the worker's CBroadcaster base and a null second
        // pointer, not the two pointers passed here.
        IndirectBroadcast(4711, this + 1, &mUiThread);
    }
    void UpdateSelf() override
    {
        if (GetCurrentThreadId() != mUiThread)
            updatesOnUiThread = false;
        ++updates;
    }

    std::atomic<int> updates{0};
    bool updatesInStep = true;
    bool updatesOnUiThread = true;
    bool taskOnUiThread = true;

private:
    bool* mDeleted;
    DWORD mUiThread;
};

// The stored senders are only compared, never followed, since an auto-deleting worker is gone by
// the time the lists could be read.
class CWorkerRecorder : public CListener {
public:
    bool ListenToMessage(LONG message, const void* p1, const void* p2) override
    {
        if (message == 0)
            return true;
        messages.push_back(message);
        senders.push_back(p1);
        seconds.push_back(p2);
        if (message == CWorkerThread::kFinished)
            finished = true;
        return true;
    }
    void RunUntilFinished()
    {
        // Bounded, so a lost end fails the test instead of hanging it.
        MSG msg;
        for (int i = 0; !finished && i < 1000; ++i) {
            // The flag is tested again before each message, so the loop ends with the one that
            // brought kFinished and leaves later ones queued.
            while (!finished && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
            if (!finished)
                PlatWaitForQueue(10, QS_ALLINPUT);
        }
    }
    std::vector<LONG> messages;
    std::vector<const void*> senders;
    std::vector<const void*> seconds;
    bool finished = false;
};

TEST(WorkerThreadTest, StartUpdatesEventsAndEndArriveOnTheUiThread)
{
    CCountingWorker worker(false);
    CWorkerRecorder recorder;
    worker.AddListener(&recorder);
    worker.Cancel(); // Execute clears it
    ASSERT_TRUE(worker.Execute(3));
    EXPECT_FALSE(worker.IsCanceled());
    EXPECT_EQ(worker.GetParam(), 3);
    recorder.RunUntilFinished();

    EXPECT_FALSE(worker.taskOnUiThread);
    EXPECT_EQ(worker.updates.load(), 3);
    EXPECT_TRUE(worker.updatesInStep);
    EXPECT_TRUE(worker.updatesOnUiThread);
    EXPECT_DOUBLE_EQ(worker.GetProgress(), 1.0);
    // 4711 is broadcast at the end of ExecuteSelf, which puts it between the start and the finish.
    std::vector<LONG> want = {CWorkerThread::kStarted, 4711, CWorkerThread::kFinished};
    EXPECT_EQ(recorder.messages, want);
    for (size_t i = 0; i < recorder.senders.size(); ++i) {
        // The cast matters: the address of a base part can differ from that of the whole worker.
        EXPECT_EQ(recorder.senders[i], static_cast<CBroadcaster*>(&worker));
        EXPECT_EQ(recorder.seconds[i], nullptr);
    }
    EXPECT_FALSE(worker.IsRunning());

    // Idle again: it can run once more.
    recorder.finished = false;
    ASSERT_TRUE(worker.Execute(1));
    recorder.RunUntilFinished();
    // The counter runs on across runs, 3 + 1 = 4. That is why updatesInStep is not checked again:
    // the single step of this run compares 4 with 1.
    EXPECT_EQ(worker.updates.load(), 4);
}

TEST(WorkerThreadTest, AutoDeletingWorkerIsGoneAfterItsEnd)
{
    bool deleted = false;
    CWorkerRecorder recorder;
    CCountingWorker* worker = new CCountingWorker(true, &deleted);
    worker->AddListener(&recorder);
    ASSERT_TRUE(worker->Execute(2));
    recorder.RunUntilFinished();
    // Pumping stops once kFinished is seen, so the worker must already have deleted itself by
    // then. The test must not touch the pointer from here on.
    EXPECT_TRUE(deleted);
    // The last worker took the shared window with it, from inside its handler.
    EXPECT_EQ(CWorkerThread::GetDispatcher(), nullptr);
    PlatPumpMessages();
}

TEST(WorkerThreadTest, WorkersShareOneWindowWhileAnyExists)
{
    CWorkerThread* first = new CCountingWorker(false);
    CWorkerThreadDispatcher* window = CWorkerThread::GetDispatcher();
    ASSERT_NE(window, nullptr);
    // The handle is kept apart because the window object cannot be asked for it once the last
    // worker is gone.
    HWND handle = window->m_hWnd;
    char title[32] = {};
    GetWindowTextA(handle, title, sizeof title);
    EXPECT_STREQ(title, "Threads");
    EXPECT_FALSE(IsWindowVisible(handle));
    CWorkerThread* second = new CCountingWorker(false);
    EXPECT_EQ(CWorkerThread::GetDispatcher(), window);
    delete first;
    EXPECT_TRUE(IsWindow(handle));
    delete second;
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(CWorkerThread::GetDispatcher(), nullptr);
}

} // namespace
