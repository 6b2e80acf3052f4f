/*
 * Checks how a thread's message queue behaves when it is driven through the public calls. Tests
 * attach a handler to a window with Recorder::Get().On, put work in the queue by sending, posting,
 * setting timers or invalidating, then pump with GetMessageA or PeekMessageA and compare what
 * comes out and in which order. Cross-thread tests use std::thread and join it before reading
 * plain variables it wrote. Windows belong to the thread that created them, so where a handler
 * runs depends on which thread made its window and pumps for it.
 */
#include "UserTestSupport.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

namespace {

using MessageTest = UserTest;

// A thread that owns a window and runs a message loop until WM_QUIT.
class UiThread {
public:
    UiThread()
    {
        // The window is created inside the thread, because a window's messages go to the queue of
        // its creating thread. Sends from other threads are then run while this loop waits in
        // GetMessageA.
        thread_ = std::thread([this] {
            HWND w = CreateWindowExA(0, kTestClass, "worker", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                     nullptr);
            {
                // Both fields are written under one lock, so the constructor, once it sees the
                // handle, also sees the thread id.
                std::lock_guard<std::mutex> lock(mutex_);
                hwnd_ = w;
                threadId_ = GetWindowThreadProcessId(w, nullptr);
            }
            ready_.notify_all();
            MSG msg;
            // GetMessageA gives 0 for WM_QUIT and -1 for an error; comparing with > 0 leaves the
            // loop on both.
            while (GetMessageA(&msg, nullptr, 0, 0) > 0)
                DispatchMessageA(&msg);
            // Only the owning thread may destroy a window, so this happens here and not in the
            // destructor.
            DestroyWindow(w);
        });
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate covers the case where the thread notifies before this wait begins. After
        // it the handle is valid for the users of the object.
        ready_.wait(lock, [this] { return hwnd_ != nullptr; });
    }
    ~UiThread()
    {
        // The quit goes to the thread, not the window, and makes GetMessageA return 0, which ends
        // the loop.
        PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
        PostMessageA(hwnd_, WM_CLOSE, 0, 0);
        // The thread works on this object's members, so it has to finish before they are
        // destroyed. Destroying a std::thread that is still joinable would terminate the program.
        thread_.join();
    }
    HWND hwnd() const { return hwnd_; }
    DWORD threadId() const { return threadId_; }

private:
    // Started in the constructor's body, when the mutex and condition variable declared below it
    // already exist.
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable ready_;
    // Set once by the thread while the constructor waits, and not changed afterwards, which is why
    // the accessors read it without the lock.
    HWND hwnd_ = nullptr;
    DWORD threadId_ = 0;
};

TEST_F(MessageTest, SendOnTheSameThreadCallsTheProcedureAtOnce)
{
    HWND w = Top(0, 0, 10, 10);
    // Returning true marks the message as handled with *r as its result; false leaves it to the
    // usual processing.
    Recorder::Get().On(w, [](HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT* r) {
        if (m != WM_USER)
            return false;
        *r = static_cast<LRESULT>(wp) + lp;
        return true;
    });
    // The handler adds the parameters, 40 + 2, so the answer shows that both arrived and that the
    // result came straight back.
    EXPECT_EQ(SendMessageA(w, WM_USER, 40, 2), 42);
    EXPECT_EQ(SendMessageA(reinterpret_cast<HWND>(0x7777), WM_USER, 1, 1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    // InSendMessage is about messages sent from another thread, and none is being handled here.
    EXPECT_FALSE(InSendMessage());
}

TEST_F(MessageTest, PostedMessagesComeInOrderAndFiltersSelectThem)
{
    HWND a = Top(0, 0, 10, 10);
    HWND b = Top(0, 0, 10, 10);
    PostMessageA(a, WM_USER + 1, 1, 0);
    PostMessageA(b, WM_USER + 2, 2, 0);
    PostMessageA(a, WM_USER + 3, 3, 0);
    PostMessageA(nullptr, WM_USER + 4, 4, 0); // a thread message

    MSG msg;
    // The window filter passes over the earlier message for a. PM_NOREMOVE leaves b's message
    // queued, so it turns up again in the rest below.
    ASSERT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
    // A window filter of -1 selects only messages with no window, so the last one posted is taken
    // first.
    ASSERT_TRUE(PeekMessageA(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 4));
    EXPECT_EQ(msg.hwnd, nullptr);
    // A thread message has no window procedure to go to, so dispatching it does nothing and gives
    // 0.
    EXPECT_EQ(DispatchMessageA(&msg), 0);
    // The range holds a single message number, which takes the third post out ahead of the two
    // still waiting.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    std::vector<WPARAM> rest;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Windows can bring messages of their own, such as paints; only the test's numbers are
        // collected.
        if (msg.message >= WM_USER)
            rest.push_back(msg.wParam);
        DispatchMessageA(&msg);
    }
    // Posts 3 and 4 were removed by filters; the two left keep their posting order.
    EXPECT_EQ(rest, (std::vector<WPARAM>{1, 2}));

    // The error result is -1, which is not zero, so a loop that only tests for nonzero would not
    // stop on it.
    EXPECT_EQ(GetMessageA(&msg, reinterpret_cast<HWND>(0x7777), 0, 0), -1);
    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(0x7777), WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(PostThreadMessageA(0x7FFFFFF0u, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

TEST_F(MessageTest, QuitComesAfterThePostedMessages)
{
    HWND w = Top(0, 0, 10, 10);
    PostMessageA(w, WM_USER, 0, 0);
    // The quit is a state of the queue and not an entry in it: the message posted after it still
    // comes out first.
    PostQuitMessage(3);
    PostMessageA(w, WM_USER + 1, 0, 0);
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    // The quit is reported once; after that the queue is empty.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, RegisteredMessagesAreOnePerName)
{
    UINT a = RegisterWindowMessageA("Zk.Test.Message");
    // Registered messages take numbers from 0xC000 up, apart from the WM_USER and WM_APP ranges.
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageA("zk.test.MESSAGE"), a);
    EXPECT_NE(RegisterWindowMessageA("Zk.Test.Other"), a);
    EXPECT_EQ(RegisterWindowMessageA(""), 0u);
}

TEST_F(MessageTest, CrossThreadSendIsHandledInsideTheReceiversModalLoop)
{
    HWND w = Top(0, 0, 10, 10);
    const DWORD uiThread = GetWindowThreadProcessId(w, nullptr);
    std::atomic<bool> inModal{false};
    std::atomic<DWORD> handledOn{0};
    // A plain bool is enough, since the handler that sets it and the loop that tests it both run
    // on the window's thread. The worker reads inModal, so that one is atomic.
    bool endModal = false;
    Recorder::Get().On(w, [&](HWND h, UINT m, WPARAM wp, LPARAM, LRESULT* r) {
        if (m == WM_USER + 1) { // runs a modal loop of its own
            inModal = true;
            MSG msg;
            // WM_USER + 2 is sent, so it is handled inside GetMessageA and not returned by it.
            // WM_USER + 3 is posted, so it is returned and dispatched, and the loop then sees
            // endModal.
            while (!endModal && GetMessageA(&msg, nullptr, 0, 0) > 0)
                DispatchMessageA(&msg);
            inModal = false;
            return true;
        }
        if (m == WM_USER + 2) { // sent from the worker
            handledOn = GetWindowThreadProcessId(h, nullptr);
            EXPECT_TRUE(InSendMessage());
            EXPECT_TRUE(inModal.load());
            *r = static_cast<LRESULT>(wp) * 2;
            return true;
        }
        if (m == WM_USER + 3) {
            endModal = true;
            return true;
        }
        return false;
    });
    LRESULT answer = 0;
    std::thread worker([&] {
        // Sending earlier could have the message handled before the modal loop runs, and the
        // handler's inModal check would fail.
        while (!inModal)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Blocks until the handler answers 21 * 2 = 42. Only then is the ending message posted, so
        // the modal loop cannot finish before the send is handled.
        answer = SendMessageA(w, WM_USER + 2, 21, 0);
        PostMessageA(w, WM_USER + 3, 0, 0);
    });
    PostMessageA(w, WM_USER + 1, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, w, WM_USER + 1, WM_USER + 1, PM_REMOVE));
    DispatchMessageA(&msg);
    // The join makes the worker's write to answer visible to this thread.
    worker.join();
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(handledOn.load(), uiThread);
    EXPECT_FALSE(inModal.load());
}

// The send goes out to the other thread, whose handler sends back to this one while it is still
// blocked. If a waiting sender did not handle incoming sends, both threads would wait for each
// other for ever.
TEST_F(MessageTest, SendersHandleSendsToThemWhileTheyWait)
{
    UiThread other;
    HWND mine = Top(0, 0, 10, 10);
    std::atomic<int> nested{0};
    Recorder::Get().On(mine, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_USER + 7)
            return false;
        ++nested;
        *r = 5;
        return true;
    });
    // The other thread's window sends back to us while we wait for it.
    Recorder::Get().On(other.hwnd(), [&](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_USER + 6)
            return false;
        *r = SendMessageA(mine, WM_USER + 7, 0, 0) + 1;
        return true;
    });
    // The inner send answers 5 and the other thread adds 1, so 6 proves that both legs ran.
    EXPECT_EQ(SendMessageA(other.hwnd(), WM_USER + 6, 0, 0), 6);
    EXPECT_EQ(nested.load(), 1);
}

TEST_F(MessageTest, SendToAThreadThatNeverAnswersEndsWithItsThread)
{
    std::mutex m;
    std::condition_variable cv;
    HWND target = nullptr;
    std::atomic<bool> release{false};
    std::thread silent([&] {
        HWND w = CreateWindowExA(0, kTestClass, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        {
            std::lock_guard<std::mutex> lock(m);
            target = w;
        }
        cv.notify_all();
        // The thread stays alive, and its window with it, but calls nothing that would handle
        // messages, so a send to it can only wait.
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Leaves without reading its queue.
    });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return target != nullptr; });
    }
    // Starts at 99 so that the check for 0 shows the timed-out call wrote to it.
    DWORD_PTR result = 99;
    EXPECT_EQ(SendMessageTimeoutA(target, WM_USER, 0, 0, SMTO_NORMAL, 20, &result), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_EQ(result, 0u);

    // The delay gives the plain send below time to start waiting before its target goes away.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    // This send has no time limit. It returns 0 because the receiving thread ends, and that also
    // takes the window with it.
    EXPECT_EQ(SendMessageA(target, WM_USER, 0, 0), 0);
    releaser.join();
    silent.join();
    EXPECT_FALSE(IsWindow(target));
}

TEST_F(MessageTest, PostsFromAStreamingThreadReachTheWindowsThreadInOrder)
{
    HWND w = Top(0, 0, 10, 10);
    const DWORD uiThread = GetWindowThreadProcessId(w, nullptr);
    EXPECT_EQ(uiThread, GetCurrentThreadId()); // the kernel's thread ids
    constexpr int kCount = 2000;
    std::vector<WPARAM> got;
    std::vector<DWORD> threads;
    Recorder::Get().On(w, [&](HWND h, UINT m, WPARAM wp, LPARAM, LRESULT*) {
        if (m == WM_APP) {
            got.push_back(wp);
            threads.push_back(GetWindowThreadProcessId(h, nullptr));
        }
        return false;
    });
    std::thread streaming([&] {
        for (int i = 0; i < kCount; ++i)
            PostMessageA(w, WM_APP, static_cast<WPARAM>(i), 0);
        // Posted after the 2000 window messages by the same thread, so it marks their end: when it
        // is read, the others have been dispatched.
        PostThreadMessageA(uiThread, WM_APP + 1, 0, 0);
    });
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.hwnd == nullptr && msg.message == WM_APP + 1)
            break;
        DispatchMessageA(&msg);
    }
    streaming.join();
    // The count is asserted first because the loop below indexes got up to kCount.
    ASSERT_EQ(got.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(got[static_cast<size_t>(i)], static_cast<WPARAM>(i));
    for (DWORD t : threads)
        ASSERT_EQ(t, uiThread);
}

TEST_F(MessageTest, WaitingForTheQueueWakesOnAPostFromAnotherThread)
{
    HWND w = Top(0, 0, 10, 10);
    // With nothing queued the wait runs its 5 ms and gives 258; when something arrives, as below,
    // it gives 0.
    EXPECT_EQ(PlatWaitForQueue(5, QS_ALLINPUT), 258u);
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        PostMessageA(w, WM_USER, 0, 0);
    });
    // The long limit is only a guard; the post after about 10 ms is what ends the wait.
    EXPECT_EQ(PlatWaitForQueue(10000, QS_ALLINPUT), 0u);
    poster.join();
    // Waiting takes nothing out of the queue, so the message is still there to be reported.
    EXPECT_EQ(GetQueueStatus(QS_POSTMESSAGE) & QS_POSTMESSAGE, static_cast<DWORD>(QS_POSTMESSAGE));
}

TEST_F(MessageTest, TimersComeOnlyWhenTheQueueIsOtherwiseEmpty)
{
    HWND w = Top(0, 0, 10, 10);
    EXPECT_EQ(SetTimer(w, 200, 10, nullptr), 200u);
    std::this_thread::sleep_for(std::chrono::milliseconds(30)); // the timer is due
    PostMessageA(w, WM_USER, 1, 0);
    PostMessageA(w, WM_USER, 2, 0);
    MSG msg;
    std::vector<UINT> order;
    // The timer was due before either post, yet it comes third. After the loop msg still holds
    // that last message, which the checks below read.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
        order.push_back(msg.message);
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_USER, WM_TIMER}));
    EXPECT_EQ(msg.hwnd, w);
    EXPECT_EQ(msg.wParam, 200u);
    // A due timer gives one WM_TIMER, not one per period missed.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

TEST_F(MessageTest, TimersRepeatUntilKilled)
{
    HWND w = Top(0, 0, 10, 10);
    SetTimer(w, 7, 10, nullptr);
    SetTimer(w, 7, 10, nullptr); // replaces, does not add
    MSG msg;
    int ticks = 0;
    while (ticks < 3 && GetMessageA(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_TIMER) {
            EXPECT_EQ(msg.wParam, 7u);
            ++ticks;
        }
        DispatchMessageA(&msg);
    }
    // Each of the three ticks was dispatched to the window procedure, which recorded it.
    EXPECT_EQ(Recorder::Get().Count(WM_TIMER, w), 3);
    EXPECT_TRUE(KillTimer(w, 7));
    EXPECT_FALSE(KillTimer(w, 7));
    // Fifty milliseconds is five periods, so a timer still running would have ended the wait.
    EXPECT_EQ(PlatWaitForQueue(50, QS_TIMER), 258u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));

    // A destroyed window's timers go with it.
    HWND gone = Top(0, 0, 10, 10);
    SetTimer(gone, 1, 10, nullptr);
    DestroyWindow(gone);
    EXPECT_EQ(PlatWaitForQueue(40, QS_TIMER), 258u);
}

// TimerProc is a plain function and cannot capture, so it reports through this global; tests clear
// it before setting timers.
std::vector<UINT_PTR> gProcTicks;
// The window TimerProc expects in its calls: null for thread timers, so it has to be set before a
// window timer can tick.
HWND gProcWindow = nullptr;

void TimerProc(HWND hwnd, UINT msg, UINT_PTR id, DWORD)
{
    EXPECT_EQ(hwnd, gProcWindow);
    EXPECT_EQ(msg, static_cast<UINT>(WM_TIMER));
    gProcTicks.push_back(id);
}

TEST_F(MessageTest, ThreadTimersTakeNewIdsAndCallTheirProcedure)
{
    gProcTicks.clear();
    // Without a window the id passed in is not used for a new timer: a free one is chosen and
    // returned.
    UINT_PTR a = SetTimer(nullptr, 0, 10, &TimerProc);
    UINT_PTR b = SetTimer(nullptr, 0, 10, &TimerProc);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(SetTimer(nullptr, a, 15, &TimerProc), a); // the same timer, reset
    KillTimer(nullptr, b);
    MSG msg;
    while (gProcTicks.size() < 2 && GetMessageA(&msg, nullptr, 0, 0))
        DispatchMessageA(&msg);
    // Only the timer that was reset ticks; the killed one adds nothing.
    EXPECT_EQ(gProcTicks, (std::vector<UINT_PTR>{a, a}));
    KillTimer(nullptr, a);

    // A window timer with a procedure: the procedure gets the ticks, the
    // window procedure none.
    HWND w = Top(0, 0, 10, 10);
    gProcWindow = w;
    gProcTicks.clear();
    EXPECT_EQ(SetTimer(w, 201, 10, &TimerProc), 201u);
    while (gProcTicks.empty() && GetMessageA(&msg, nullptr, 0, 0))
        DispatchMessageA(&msg);
    EXPECT_EQ(gProcTicks, std::vector<UINT_PTR>{201});
    EXPECT_EQ(Recorder::Get().Count(WM_TIMER, w), 0);
    EXPECT_TRUE(KillTimer(w, 201));
    gProcWindow = nullptr;

    // A posted WM_TIMER whose lParam is no live timer's procedure is not
    // called as one.
    PostMessageA(w, WM_TIMER, 5, 0x1234);
    ASSERT_TRUE(PeekMessageA(&msg, w, WM_TIMER, WM_TIMER, PM_REMOVE));
    DispatchMessageA(&msg);
    // The count was 0 above, so this 1 is the posted message reaching the window procedure instead
    // of address 0x1234.
    EXPECT_EQ(Recorder::Get().Count(WM_TIMER, w), 1);
}

TEST_F(MessageTest, PaintComesAfterPostedMessagesAndParentsFirst)
{
    HWND top = Top(0, 0, 100, 100);
    HWND child = Child(top, 1, 10, 10, 20, 20);
    // Clears the paints due from creation, so that only the invalidations below show up.
    PlatPumpMessages();
    // The child is invalidated first on purpose: the expected order then comes from the parent and
    // child relation and not from the calls.
    InvalidateRect(child, nullptr, FALSE);
    InvalidateRect(top, nullptr, FALSE);
    PostMessageA(top, WM_USER, 0, 0);
    MSG msg;
    std::vector<std::pair<HWND, UINT>> order;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back({msg.hwnd, msg.message});
        DispatchMessageA(&msg); // DefWindowProc validates
    }
    EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{{top, WM_USER}, {top, WM_PAINT}, {child, WM_PAINT}}));

    // A paint message stays until the window is validated.
    InvalidateRect(top, nullptr, FALSE);
    ASSERT_TRUE(PeekMessageA(&msg, top, WM_PAINT, WM_PAINT, PM_REMOVE));
    // Nothing was dispatched in between. WM_PAINT is made from the window's invalid area, so even
    // PM_REMOVE does not use it up.
    EXPECT_TRUE(PeekMessageA(&msg, top, WM_PAINT, WM_PAINT, PM_REMOVE));
    ValidateRect(top, nullptr);
    EXPECT_FALSE(PeekMessageA(&msg, top, WM_PAINT, WM_PAINT, PM_REMOVE));
}

} // namespace
