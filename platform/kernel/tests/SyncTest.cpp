/*
 * Exercises the Win32-style waits, events, threads, mutexes, semaphores, critical sections,
 * interlocked operations and queued calls with real threads. Waits that must block run on a second
 * thread, often through Waiter, which hands back the wait's result when joined. Short sleeps and
 * timeouts give a wrong early wake time to show. The routines given to CreateThread and
 * QueueUserAPC report through file-level atomics, which a test resets before it uses them.
 */
#include "plat/kernel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Waits on `handle` on a thread of its own and stores the wait's result.
struct Waiter {
    // The thread starts inside the constructor and keeps `this`, so a Waiter has to stay where it
    // was built until its thread is joined.
    explicit Waiter(HANDLE handle, DWORD timeout = INFINITE)
        : thread([this, handle, timeout] { result = WaitForSingleObject(handle, timeout); })
    {
    }
    // Joins when a failed ASSERT left the test before Join; destroying a std::thread that is still
    // joinable would end the process.
    ~Waiter()
    {
        if (thread.joinable())
            thread.join();
    }
    // Call it once only: a second join on the same std::thread throws. The join also guarantees
    // that `result` has been written.
    DWORD Join()
    {
        thread.join();
        return result;
    }
    // Must stay declared before `thread`. Members are initialised in declaration order, and the
    // new thread may store its result here at once.
    std::atomic<DWORD> result{12345};
    std::thread thread;
};

TEST(SyncTest, AutoResetEventReleasesOneWaiterManualResetAll)
{
    HANDLE autoEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    {
        // The finite timeout lets the waiter that does not get the event finish, so that both
        // joins return.
        Waiter a(autoEvent, 2000), b(autoEvent, 2000);
        Sleep(20);
        ASSERT_TRUE(SetEvent(autoEvent));
        DWORD ra = a.Join(), rb = b.Join();
        // Either waiter may win, so the comparisons are added as 0 or 1: one success and one
        // timeout give 1 in both sums.
        EXPECT_EQ((ra == WAIT_OBJECT_0) + (rb == WAIT_OBJECT_0), 1) << "one waiter takes the event";
        EXPECT_EQ((ra == WAIT_TIMEOUT) + (rb == WAIT_TIMEOUT), 1);
    }
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT) << "the waiter reset it";

    HANDLE manual = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    {
        Waiter a(manual), b(manual);
        // Gives both threads time to block, so that SetEvent has to wake two waiters. A thread
        // that comes late still passes, because the event stays set.
        Sleep(20);
        SetEvent(manual);
        EXPECT_EQ(a.Join(), WAIT_OBJECT_0);
        EXPECT_EQ(b.Join(), WAIT_OBJECT_0);
    }
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0) << "stays set";
    ResetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 10), WAIT_TIMEOUT);
    CloseHandle(autoEvent);
    CloseHandle(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

std::atomic<int> gRan{0};

// Hands its parameter back as the exit code, which lets the test follow the value 42 from
// CreateThread to GetExitCodeThread.
DWORD Routine(LPVOID parameter)
{
    gRan = 1;
    return static_cast<DWORD>(reinterpret_cast<uintptr_t>(parameter));
}

TEST(SyncTest, SuspendedThreadRunsAfterResume)
{
    gRan = 0;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, Routine, reinterpret_cast<LPVOID>(42), CREATE_SUSPENDED, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_EQ(GetThreadId(thread), id);
    // A suspended thread has not ended, so its handle is not signalled; 50 ms would be ample for
    // Routine to run if it had been started.
    EXPECT_EQ(WaitForSingleObject(thread, 50), WAIT_TIMEOUT);
    EXPECT_EQ(gRan.load(), 0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    // ResumeThread returns the suspend count from before the call: 1 for a thread created
    // suspended, and 0 below, where nothing is suspended any more.
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(gRan.load(), 1);
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(ResumeThread(thread), 0u);
    EXPECT_TRUE(CloseHandle(thread));
}

TEST(SyncTest, MutexIsReentrantOwnedAndAbandoned)
{
    // The creator owns the mutex from the start with a count of 1. The wait below raises it to 2,
    // so two releases succeed and the third fails.
    HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "the owner takes it again";
    EXPECT_EQ(Waiter(mutex, 20).Join(), WAIT_TIMEOUT);
    DWORD releasedByOther = 1;
    DWORD otherError = 0;
    std::thread([&] {
        releasedByOther = ReleaseMutex(mutex);
        // The last error is kept per thread, so it has to be read on the thread whose release
        // failed.
        otherError = GetLastError();
    }).join();
    EXPECT_FALSE(releasedByOther);
    EXPECT_EQ(otherError, (DWORD)ERROR_NOT_OWNER);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(Waiter(mutex, 20).Join(), WAIT_TIMEOUT) << "still held once";
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));

    // A thread that ends while it owns the mutex abandons it.
    std::thread([&] { EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); }).join();
    // WAIT_ABANDONED still gives this thread ownership, which is why the release after it
    // succeeds.
    EXPECT_EQ(WaitForSingleObject(mutex, 1000), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
}

TEST(SyncTest, WaitForMultipleObjects)
{
    HANDLE events[3];
    for (HANDLE& e : events)
        e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_TIMEOUT);
    // Set in descending order, so that a result of index 1 shows the choice goes by position in
    // the array and not by which event was set first.
    SetEvent(events[2]);
    SetEvent(events[1]);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 1) << "the lowest index";
    // Event 0 is still unset, so wait-all cannot finish. The events are manual-reset, so the waits
    // before this one left 1 and 2 set.
    EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 10), WAIT_TIMEOUT);
    std::thread setter([&] {
        Sleep(20);
        SetEvent(events[0]);
    });
    EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, INFINITE), WAIT_OBJECT_0);
    setter.join();

    // Wait-all takes every object at once or none.
    HANDLE autoEvent = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    // Starts at 0 and nobody releases it, so the pair can never be complete while the auto-reset
    // event is already set.
    HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    HANDLE pair[2] = {autoEvent, semaphore};
    EXPECT_EQ(WaitForMultipleObjects(2, pair, TRUE, 10), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_OBJECT_0) << "a failed wait-all took nothing";

    // The first handle is valid and set, yet the unknown second one makes the whole call fail.
    HANDLE bad[2] = {events[0], reinterpret_cast<HANDLE>(0x7ff0)};
    EXPECT_EQ(WaitForMultipleObjects(2, bad, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForMultipleObjects(0, events, FALSE, 0), WAIT_FAILED);
    for (HANDLE e : events)
        CloseHandle(e);
    CloseHandle(autoEvent);
    CloseHandle(semaphore);
}

TEST(SyncTest, NamedObjectsAreSharedWithinTheProcess)
{
    HANDLE first = CreateEventA(nullptr, TRUE, FALSE, "Zk Named Event");
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
    // Asks for an auto-reset event that starts set, but the name exists, so these arguments are
    // ignored. The result is a second handle to the first event, which is manual-reset and unset.
    HANDLE second = CreateEventA(nullptr, FALSE, TRUE, "Zk Named Event");
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_TIMEOUT) << "the first creation's state stands";
    SetEvent(second);
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
    HANDLE opened = OpenEventA(EVENT_ALL_ACCESS, FALSE, "Zk Named Event");
    EXPECT_NE(opened, nullptr);
    // Events and mutexes share one set of names, so a name held by an event cannot be used for a
    // mutex.
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, "Zk Named Event"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    CloseHandle(first);
    CloseHandle(second);
    CloseHandle(opened);
    // The name lives as long as a handle does. All three handles had to be closed above for this
    // open to fail.
    EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, "Zk Named Event"), nullptr) << "gone with its last handle";
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

TEST(SyncTest, SemaphoreCountsUpToItsMaximum)
{
    HANDLE semaphore = CreateSemaphoreA(nullptr, 1, 2, nullptr);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    LONG previous = -1;
    // The count goes from 0 to 2, the maximum, and the old count 0 is reported. One more would
    // make 3 and is refused.
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_TOO_MANY_POSTS);
    // An initial count above the maximum is refused at creation.
    EXPECT_EQ(CreateSemaphoreA(nullptr, 3, 2, nullptr), nullptr);
    CloseHandle(semaphore);
}

TEST(SyncTest, CriticalSectionIsReentrantAndExclusive)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);
    // Trying counts as an entry when the owner does it, so the recursion count reaches 3 and three
    // leaves are needed below.
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    EXPECT_EQ(section.RecursionCount, 3);
    BOOL otherGot = TRUE;
    std::thread([&] { otherGot = TryEnterCriticalSection(&section); }).join();
    EXPECT_FALSE(otherGot);
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    std::thread([&] {
        otherGot = TryEnterCriticalSection(&section);
        if (otherGot)
            LeaveCriticalSection(&section);
    }).join();
    EXPECT_TRUE(otherGot);

    // Guarded increments from several threads add up.
    long counter = 0;
    LONG atomicCounter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                EnterCriticalSection(&section);
                // A plain long, so two threads inside the section at once could lose an increment.
                // With exclusion, 4 threads times 10000 rounds give 40000.
                ++counter;
                LeaveCriticalSection(&section);
                InterlockedIncrement(&atomicCounter);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 40000);
    EXPECT_EQ(atomicCounter, 40000);
    DeleteCriticalSection(&section);

    LONG value = 5;
    // The second argument is the new value and the third the expected one; the old value is
    // returned either way. Here 5 is not 4, so nothing is stored.
    EXPECT_EQ(InterlockedCompareExchange(&value, 9, 4), 5);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(InterlockedCompareExchange(&value, 9, 5), 5);
    EXPECT_EQ(value, 9);
    // Returns the value before the addition, 9, and leaves -1. InterlockedDecrement returns the
    // value after it, hence -2.
    EXPECT_EQ(InterlockedExchangeAdd(&value, -10), 9);
    EXPECT_EQ(InterlockedDecrement(&value), -2);
    EXPECT_EQ(InterlockedExchange(&value, 3), -2);
}

std::atomic<DWORD> gApcThread{0};

// Records which thread the queued call ran on, which is how the test tells the target thread from
// the one that queued it.
void RecordApc(ULONG_PTR data)
{
    gApcThread = GetCurrentThreadId();
    EXPECT_EQ(data, 77u);
}

// Lives on the test's stack, so the test has to wait for the sleeper thread to end before it
// returns.
struct SleeperArgs {
    HANDLE ready;
    std::atomic<DWORD> result{0};
};

DWORD AlertableSleeper(LPVOID p)
{
    auto* args = static_cast<SleeperArgs*>(p);
    // Signals before it sleeps. A call queued in between stays pending and ends the SleepEx at
    // once, so the wake-up cannot be lost.
    SetEvent(args->ready);
    args->result = SleepEx(INFINITE, TRUE);
    return 0;
}

TEST(SyncTest, QueuedCallsRunOnlyInTheThreadsAlertableWaits)
{
    gApcThread = 0;
    EXPECT_EQ(QueueUserAPC(RecordApc, GetCurrentThread(), 77), 1u);
    Sleep(10);
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 10), WAIT_TIMEOUT);
    EXPECT_EQ(gApcThread.load(), 0u) << "not run in waits that are not alertable";
    // The event is never set, so only the pending call can end this infinite wait.
    EXPECT_EQ(WaitForSingleObjectEx(event, INFINITE, TRUE), WAIT_IO_COMPLETION);
    EXPECT_EQ(gApcThread.load(), GetCurrentThreadId());
    EXPECT_EQ(SleepEx(0, TRUE), 0u) << "nothing left to run";

    // Queued from another thread to a thread that sleeps alertably.
    gApcThread = 0;
    SleeperArgs args;
    args.ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE sleeper = CreateThread(nullptr, 0, AlertableSleeper, &args, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(args.ready, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(QueueUserAPC(RecordApc, sleeper, 77), 1u);
    EXPECT_EQ(WaitForSingleObject(sleeper, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(args.result.load(), WAIT_IO_COMPLETION);
    // The thread has ended, but its handle is still open and so its id can still be asked for.
    EXPECT_EQ(gApcThread.load(), GetThreadId(sleeper));
    CloseHandle(sleeper);
    CloseHandle(args.ready);
    CloseHandle(event);
}

} // namespace
