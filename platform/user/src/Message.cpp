// Per-thread queues: sending, posting, retrieving and dispatching messages,
// and window timers.
#include "UserInternal.h"

#include <algorithm>
#include <atomic>

// The kernel's thread ids when the kernel provides them, so that
// PostThreadMessage takes the ids CreateThread answers.
extern "C" DWORD GetCurrentThreadId() __attribute__((weak));

namespace platuser {

namespace {

// What PlatWaitForQueue returns when its deadline passes with nothing found; it returns 0 when
// something is waiting.
constexpr DWORD kWaitTimeout = 258;
constexpr UINT kMinimumElapse = 10;

std::map<DWORD, std::shared_ptr<ThreadQueue>>& Queues()
{
    // Allocated once and not deleted, so threads that end during process exit can still reach the
    // map from RetireQueue.
    static auto* queues = new std::map<DWORD, std::shared_ptr<ThreadQueue>>;
    return *queues;
}

// Used only when no kernel GetCurrentThreadId is linked in. Counting starts at 1 because an ownId
// of 0 means that no id has been given out yet.
std::atomic<DWORD> gNextThreadId{1};
UINT_PTR gNextTimerId = 1;

void RetireQueue(const std::shared_ptr<ThreadQueue>& queue);

struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    DWORD ownId = 0;
    // Runs when the thread ends, so a thread that made a queue gives it up without an explicit
    // call.
    ~QueueHolder()
    {
        if (queue)
            RetireQueue(queue);
    }
};

thread_local QueueHolder tQueue;

bool MatchRange(UINT msg, UINT min, UINT max)
{
    // A range of 0 to 0 means no filter. Otherwise both ends are included: 0x100 to 0x108 lets
    // 0x104 through and stops 0x0F.
    if (min == 0 && max == 0)
        return true;
    return msg >= min && msg <= max;
}

bool MatchWindowLocked(HWND msgWindow, HWND filter)
{
    if (!filter)
        return true;
    // A filter of -1 selects only thread messages, the ones posted without a window.
    if (filter == reinterpret_cast<HWND>(-1))
        return msgWindow == nullptr;
    if (msgWindow == filter)
        return true;
    // Descendants of the filter window match too. Both handles are looked up again, since either
    // window may be gone by now, and a missing one counts as no match.
    Window* f = FindLocked(filter);
    Window* m = FindLocked(msgWindow);
    return f && m && IsDescendantLocked(f, m);
}

// Handles one message another thread sent to this one.
void HandleIncoming(std::unique_lock<std::mutex>& lock, ThreadQueue& queue)
{
    std::shared_ptr<SentMessage> sent = queue.incoming.front();
    // Taken off the queue before the lock is dropped, so a window procedure that retrieves
    // messages itself can't handle this entry a second time.
    queue.incoming.pop_front();
    std::shared_ptr<Window> target;
    if (Window* w = FindLocked(sent->hwnd))
        target = Ref(w->handle);
    // Window procedures run without the lock, because they call back into functions that take it
    // and the mutex is not recursive. The shared pointer in target keeps the window object alive
    // meanwhile. The caller gets the lock back held, but must expect queues and windows to have
    // changed.
    lock.unlock();
    LRESULT result = 0;
    if (target) {
        // A counter and not a flag, because a procedure can wait for messages and so handle
        // another sent message inside this one. InSendMessage reads it.
        ++queue.inSend;
        result = CallProc(target, sent->message, sent->wParam, sent->lParam);
        --queue.inSend;
    }
    lock.lock();
    // Result and done change together under the lock, so a sender woken in SendAcross finds the
    // result in place. A vanished window still completes the send, with 0.
    sent->result = result;
    sent->done = true;
    // There is no sender to wake for a notify message or for a send that has timed out.
    if (sent->sender)
        sent->sender->wake.notify_all();
}

void HandleAllIncoming(std::unique_lock<std::mutex>& lock, ThreadQueue& queue)
{
    // The queue is tested afresh each round, since HandleIncoming drops the lock and more entries
    // can arrive in between.
    while (!queue.incoming.empty())
        HandleIncoming(lock, queue);
}

void RetireQueue(const std::shared_ptr<ThreadQueue>& queue)
{
    // Declared outside the locked block so that these references are released only after the lock
    // is, at the end of the function.
    std::vector<std::shared_ptr<Window>> gone;
    {
        std::lock_guard<std::mutex> lock(Lock());
        // Others may still hold a pointer to this queue after it leaves the map. They test alive
        // under the lock before adding anything, so nothing new lands in a queue that nobody
        // reads.
        queue->alive = false;
        Queues().erase(queue->threadId);
        // No thread is left to answer these. Without done being set, a sender waiting without a
        // deadline would stay blocked in SendAcross.
        for (auto& sent : queue->incoming) {
            sent->done = true;
            if (sent->sender)
                sent->sender->wake.notify_all();
        }
        queue->incoming.clear();
        queue->timers.clear();
        queue->posted.clear();
        // Windows die with their thread, without further messages.
        for (auto& w : AllWindowsLocked())
            if (w->queue == queue && !w->desktop)
                gone.push_back(w);
        for (auto& w : gone) {
            if (w->destroyed)
                continue;
            ForgetWindowLocked(w.get());
        }
    }
    RunDeferred();
}

// The next message for the calling thread, or false when there is none
// and `wait` is false.
bool Fetch(MSG* out, HWND filter, UINT min, UINT max, UINT flags, bool wait, bool timers = true)
{
    // The queue is fetched before the lock is taken, because CurrentQueue locks the same mutex
    // when it has to create one.
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    std::unique_lock<std::mutex> lock(Lock());
    const bool remove = (flags & PM_REMOVE) != 0;
    for (;;) {
        // Sent messages come first on every round, even if the filter then finds nothing. After
        // them the order is posted messages, quit, paint and timers.
        HandleAllIncoming(lock, *queue);

        for (auto it = queue->posted.begin(); it != queue->posted.end(); ++it) {
            if (!MatchRange(it->msg.message, min, max) || !MatchWindowLocked(it->msg.hwnd, filter))
                continue;
            *out = it->msg;
            // Recorded even when the message is only peeked at. LastModifiersFor, QueuedKeysOf,
            // GetMessageTime and GetMessagePos all answer from this record.
            queue->last = it->msg;
            queue->lastModifiers = it->modifiers;
            queue->lastKeys = it->keys;
            if (remove)
                queue->posted.erase(it);
            return true;
        }

        // Quit is a flag looked at after the posted messages, so matching messages already in the
        // queue are delivered before WM_QUIT. The window filter does not apply to it.
        if (queue->quit && MatchRange(WM_QUIT, min, max)) {
            *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue->quitCode), 0, TickNow(), CursorPosLocked()};
            if (remove)
                queue->quit = false;
            queue->last = *out;
            queue->lastKeys.reset();
            return true;
        }

        if (MatchRange(WM_PAINT, min, max)) {
            if (Window* w = FindPaintLocked(*queue, filter)) {
                // A frame waiting for its paint gets WM_NCPAINT first.
                if (TakeFrameLocked(w)) {
                    HWND framed = w->handle;
                    // SendMessageA takes the lock itself, so it must be free here. The procedure
                    // may change anything, so the search then starts over instead of using w
                    // again.
                    lock.unlock();
                    SendMessageA(framed, WM_NCPAINT, 1, 0);
                    lock.lock();
                    continue;
                }
                *out = MSG{w->handle, WM_PAINT, 0, 0, TickNow(), CursorPosLocked()};
                // WM_PAINT is made on demand from the window's state and is not a queue entry, so
                // there is nothing to remove here, whatever the flags say.
                queue->last = *out;
            queue->lastKeys.reset();
                return true;
            }
        }

        Clock::time_point now = Clock::now();
        Timer* due = nullptr;
        Clock::time_point next = Clock::time_point::max();
        if (timers && MatchRange(WM_TIMER, min, max)) {
            for (Timer& t : queue->timers) {
                if (!MatchWindowLocked(t.hwnd, filter))
                    continue;
                // The timer that has been due longest wins: of two timers 5 ms and 12 ms late, the
                // second is delivered first. This keeps a fast timer from starving a slower one.
                if (t.due <= now && (!due || t.due < due->due))
                    due = &t;
                // The earliest due time among the matching timers limits the sleep below. It stays
                // at max() when there are none, which means sleeping until notified.
                next = std::min(next, t.due);
            }
        }
        if (due) {
            *out = MSG{due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc), TickNow(),
                       CursorPosLocked()};
            // Rearmed from now and not from the old due time, so missed ticks don't pile up: a 10
            // ms timer found 35 ms late yields one message and is next due in 10 ms. A peek
            // without removal leaves it due.
            if (remove)
                due->due = now + std::chrono::milliseconds(due->elapse);
            queue->last = *out;
            queue->lastKeys.reset();
            return true;
        }

        if (!wait)
            return false;
        // Every wakeup, spurious or not, goes round the loop and checks all sources again, so a
        // notification need not say what has arrived.
        if (next == Clock::time_point::max())
            queue->wake.wait(lock);
        else
            queue->wake.wait_until(lock, next);
    }
}

bool HasInputLocked(ThreadQueue& queue, DWORD mask)
{
    // Does not look at what kind of message is queued: a single posted entry satisfies any of
    // these bits. The caller holds the lock.
    if ((mask & (QS_POSTMESSAGE | QS_INPUT | QS_HOTKEY)) && !queue.posted.empty())
        return true;
    if ((mask & QS_POSTMESSAGE) && queue.quit)
        return true;
    if ((mask & QS_PAINT) && FindPaintLocked(queue, nullptr))
        return true;
    if (mask & QS_TIMER) {
        Clock::time_point now = Clock::now();
        for (const Timer& t : queue.timers)
            if (t.due <= now)
                return true;
    }
    return false;
}

Clock::time_point NextTimerLocked(const ThreadQueue& queue)
{
    // Gives max() when there are no timers, which the caller takes as no limit on its sleep.
    Clock::time_point next = Clock::time_point::max();
    for (const Timer& t : queue.timers)
        next = std::min(next, t.due);
    return next;
}

LRESULT SendAcross(const std::shared_ptr<ThreadQueue>& target, HWND hwnd, UINT msg, WPARAM wParam,
                   LPARAM lParam, const Clock::time_point* deadline, bool* timedOut)
{
    // The sender sleeps on its own queue's wake, which HandleIncoming on the other thread
    // notifies. That same wake also signals messages sent to the sender.
    std::shared_ptr<ThreadQueue> me = CurrentQueue();
    auto sent = std::make_shared<SentMessage>();
    sent->hwnd = hwnd;
    sent->message = msg;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->sender = me;
    std::unique_lock<std::mutex> lock(Lock());
    // Target released the lock after its lookup, so the receiving thread may have ended since. An
    // entry pushed now would get no answer.
    if (!target->alive)
        return 0;
    target->incoming.push_back(sent);
    target->wake.notify_all();
    while (!sent->done) {
        // Serving our own incoming messages while waiting lets two threads send to each other at
        // once. If both only slept, neither would answer.
        if (!me->incoming.empty()) {
            HandleIncoming(lock, *me);
            continue;
        }
        if (deadline) {
            // A timeout counts only if the reply has not come and nothing waits to be handled
            // here. Otherwise the loop goes round once more, and a deadline already past ends the
            // next wait at once.
            if (me->wake.wait_until(lock, *deadline) == std::cv_status::timeout && !sent->done &&
                me->incoming.empty()) {
                // Cutting the link means the receiver no longer wakes this thread. The entry
                // itself stays in the target's queue and may still be handled later.
                sent->sender.reset();
                if (timedOut)
                    *timedOut = true;
                return 0;
            }
        } else {
            me->wake.wait(lock);
        }
    }
    return sent->result;
}

// Resolves a send's target; false when the window is not there.
bool Target(HWND hwnd, std::shared_ptr<Window>& w, std::shared_ptr<ThreadQueue>& queue)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* p = FindLocked(hwnd);
    if (!p) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    // The reference keeps the window object alive after the lock is released. The queue may still
    // come back null, so callers test for that separately.
    w = Ref(hwnd);
    queue = p->queue;
    return true;
}

std::vector<HWND> TopLevelHandles()
{
    // Handles are copied out so that a broadcast can send without holding the lock. A window
    // destroyed in the meantime fails its own lookup in Target and is passed over.
    std::lock_guard<std::mutex> lock(Lock());
    std::vector<HWND> out;
    for (Window* w : DesktopLocked()->children)
        out.push_back(w->handle);
    return out;
}

} // namespace

std::mutex& Lock()
{
    // Guards the queues, the timers and the window lookups made here. It is not recursive:
    // functions ending in Locked expect it held, while CurrentQueue may take it and window
    // procedures run without it. Like the queue map, it is not deleted.
    static auto* lock = new std::mutex;
    return *lock;
}

DWORD CurrentThreadId()
{
    // The weak symbol's address is null when no kernel supplies the function, hence the test of
    // the function itself.
    if (GetCurrentThreadId)
        return GetCurrentThreadId();
    if (!tQueue.ownId)
        tQueue.ownId = gNextThreadId++;
    return tQueue.ownId;
}

std::shared_ptr<ThreadQueue> CurrentQueue()
{
    // After the first call this is a plain thread-local read without locking. The first call takes
    // the lock, so callers that need both get the queue first.
    if (tQueue.queue)
        return tQueue.queue;
    auto queue = std::make_shared<ThreadQueue>();
    queue->threadId = CurrentThreadId();
    {
        std::lock_guard<std::mutex> lock(Lock());
        Queues()[queue->threadId] = queue;
    }
    tQueue.queue = queue;
    return queue;
}

std::shared_ptr<ThreadQueue> QueueOfThreadLocked(DWORD threadId)
{
    // Finds only threads that have already made a queue; for any other id the answer is null.
    auto it = Queues().find(threadId);
    return it == Queues().end() ? nullptr : it->second;
}

void PostLocked(ThreadQueue& queue, const MSG& msg, bool input, BYTE modifiers)
{
    if (!queue.alive)
        return;
    // Mouse moves coalesce as the display's do.
    if (msg.message == WM_MOUSEMOVE && !queue.posted.empty()) {
        // Only the newest entry may be replaced, so moves keep their place among other messages.
        // Two moves in a row for one window leave one entry with the later position, while move,
        // click, move stays three.
        QueuedMessage& back = queue.posted.back();
        if (back.msg.message == WM_MOUSEMOVE && back.msg.hwnd == msg.hwnd) {
            back.msg = msg;
            back.modifiers = modifiers;
            queue.wake.notify_all();
            return;
        }
    }
    KeySnapshot keys;
    if (input) {
        // The key state is captured at posting time, so the receiver sees the keys as they were at
        // the event, however late it reads the message.
        keys = std::make_shared<std::array<BYTE, 256>>();
        SnapshotKeys(keys->data());
    }
    queue.posted.push_back(QueuedMessage{msg, modifiers, input, keys});
    queue.wake.notify_all();
}

DWORD TickNow()
{
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
    // The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days. Compare ticks
    // by subtraction.
    return static_cast<DWORD>(ms);
}

void RemoveWindowMessagesLocked(Window* w)
{
    // Clears posted messages and timers only. Sent messages stay queued, and HandleIncoming
    // completes them with 0 once the window can't be found.
    if (!w->queue)
        return;
    auto& posted = w->queue->posted;
    posted.erase(std::remove_if(posted.begin(), posted.end(),
                                [w](const QueuedMessage& m) { return m.msg.hwnd == w->handle; }),
                 posted.end());
    auto& timers = w->queue->timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [w](const Timer& t) { return t.hwnd == w->handle; }),
                 timers.end());
}

void PushFrontLocked(ThreadQueue& queue, const MSG& msg, BYTE modifiers)
{
    // Goes ahead of everything posted and takes over the key state of the message retrieved last,
    // so both are seen with the same keys down.
    queue.posted.push_front(QueuedMessage{msg, modifiers, true, queue.lastKeys});
    queue.wake.notify_all();
}

bool PeekNoTimers(MSG* msg)
{
    // Takes a message out without waiting. Only timers are left out: sent messages are still
    // handled, and quit and paint can still be returned.
    return Fetch(msg, nullptr, 0, 0, PM_REMOVE, false, false);
}

BYTE LastModifiersFor(const MSG* msg)
{
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    std::lock_guard<std::mutex> lock(Lock());
    const MSG& last = queue->last;
    // An MSG has no room for modifiers, so it is recognised by comparing five fields with the last
    // one retrieved. An older or handmade message gets the present state instead.
    if (last.hwnd == msg->hwnd && last.message == msg->message && last.wParam == msg->wParam &&
        last.lParam == msg->lParam && last.time == msg->time)
        return queue->lastModifiers;
    return ModifiersNow();
}

} // namespace platuser

namespace platuser {

KeySnapshot QueuedKeysOf(const MSG* msg)
{
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    std::lock_guard<std::mutex> lock(Lock());
    const MSG& last = queue->last;
    // The same test as in LastModifiersFor, but there is no fallback: null means that no stored
    // key state belongs to this message.
    if (last.hwnd == msg->hwnd && last.message == msg->message && last.wParam == msg->wParam &&
        last.lParam == msg->lParam && last.time == msg->time)
        return queue->lastKeys;
    return nullptr;
}

} // namespace platuser

using namespace platuser;

extern "C" {

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (hwnd == HWND_BROADCAST) {
        for (HWND top : TopLevelHandles())
            SendMessageA(top, msg, wParam, lParam);
        return 0;
    }
    std::shared_ptr<Window> w;
    std::shared_ptr<ThreadQueue> queue;
    if (!Target(hwnd, w, queue))
        return 0;
    if (!queue)
        return 0;
    // A send within the thread is a direct call and passes no queue. Across threads the caller
    // blocks until the receiver answers or its queue is retired.
    if (queue->threadId == CurrentThreadId())
        return CallProc(w, msg, wParam, lParam);
    return SendAcross(queue, hwnd, msg, wParam, lParam, nullptr, nullptr);
}

LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                            PDWORD_PTR result)
{
    std::shared_ptr<Window> w;
    std::shared_ptr<ThreadQueue> queue;
    if (result)
        *result = 0;
    if (!Target(hwnd, w, queue) || !queue)
        return 0;
    LRESULT r;
    // The timeout covers only sends to another thread; a direct call runs to its end, however long
    // it takes.
    if (queue->threadId == CurrentThreadId()) {
        r = CallProc(w, msg, wParam, lParam);
    } else {
        Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout);
        bool timedOut = false;
        r = SendAcross(queue, hwnd, msg, wParam, lParam, &deadline, &timedOut);
        if (timedOut) {
            SetLastError(ERROR_TIMEOUT);
            return 0;
        }
    }
    // The return value tells only whether the send went through. The procedure's own answer, which
    // may well be 0, goes out through result.
    if (result)
        *result = static_cast<DWORD_PTR>(r);
    return 1;
}

BOOL SendNotifyMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<Window> w;
    std::shared_ptr<ThreadQueue> queue;
    if (!Target(hwnd, w, queue) || !queue)
        return FALSE;
    if (queue->threadId == CurrentThreadId()) {
        CallProc(w, msg, wParam, lParam);
        return TRUE;
    }
    auto sent = std::make_shared<SentMessage>();
    sent->hwnd = hwnd;
    sent->message = msg;
    sent->wParam = wParam;
    sent->lParam = lParam;
    // No sender is stored, so nobody waits and HandleIncoming wakes nobody. TRUE means queued, not
    // handled.
    sent->noReply = true;
    std::lock_guard<std::mutex> lock(Lock());
    if (!queue->alive)
        return FALSE;
    queue->incoming.push_back(sent);
    queue->wake.notify_all();
    return TRUE;
}

BOOL InSendMessage()
{
    return CurrentQueue()->inSend > 0;
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!hwnd)
        return PostThreadMessageA(CurrentThreadId(), msg, wParam, lParam);
    std::shared_ptr<ThreadQueue> own = CurrentQueue();
    std::lock_guard<std::mutex> lock(Lock());
    MSG m{hwnd, msg, wParam, lParam, TickNow(), CursorPosLocked()};
    if (hwnd == HWND_BROADCAST) {
        // All copies are posted under one hold of the lock and carry the same time and cursor
        // position.
        for (Window* w : DesktopLocked()->children) {
            m.hwnd = w->handle;
            if (w->queue)
                PostLocked(*w->queue, m);
        }
        return TRUE;
    }
    Window* w = FindLocked(hwnd);
    if (!w || !w->queue || !w->queue->alive) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    PostLocked(*w->queue, m);
    return TRUE;
}

BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Makes sure the calling thread has a queue, so that posting to oneself works before any
    // message was ever read. It must come before the lock, which CurrentQueue may take.
    if (threadId == CurrentThreadId())
        CurrentQueue();
    std::lock_guard<std::mutex> lock(Lock());
    std::shared_ptr<ThreadQueue> queue = QueueOfThreadLocked(threadId);
    if (!queue || !queue->alive) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    PostLocked(*queue, MSG{nullptr, msg, wParam, lParam, TickNow(), CursorPosLocked()});
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    std::lock_guard<std::mutex> lock(Lock());
    // Sets a flag instead of queueing an entry, so several calls before the next retrieval give
    // one WM_QUIT with the last exit code.
    queue->quit = true;
    queue->quitCode = exitCode;
    queue->wake.notify_all();
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (!msg) {
        // Errors give -1, which also counts as true in a plain while loop, so callers must test
        // for it.
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    // With wait set, Fetch returns only once it has filled msg, so the message can be read without
    // testing the result.
    Fetch(msg, hwnd, filterMin, filterMax, PM_REMOVE, true);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg)
        return FALSE;
    if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !IsWindow(hwnd))
        return FALSE;
    return Fetch(msg, hwnd, filterMin, filterMax, removeFlags, false) ? TRUE : FALSE;
}

DWORD PlatWaitForQueue(DWORD milliseconds, DWORD wakeMask)
{
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    std::unique_lock<std::mutex> lock(Lock());
    const bool forever = milliseconds == 0xFFFFFFFFu;
    // For an endless wait the deadline is a placeholder and is not read.
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : milliseconds);
    for (;;) {
        // A caller that asks for sent messages gets them reported and left in the queue. For other
        // callers they are handled in the next step, so senders are not held up by this wait.
        if ((wakeMask & QS_SENDMESSAGE) && !queue->incoming.empty())
            return 0;
        HandleAllIncoming(lock, *queue);
        if (HasInputLocked(*queue, wakeMask))
            return 0;
        Clock::time_point until = (wakeMask & QS_TIMER) ? NextTimerLocked(*queue) : Clock::time_point::max();
        if (!forever) {
            // Tested after the input check, so a wait of 0 ms works as a single poll.
            if (Clock::now() >= deadline)
                return kWaitTimeout;
            until = std::min(until, deadline);
        }
        if (until == Clock::time_point::max())
            queue->wake.wait(lock);
        else
            queue->wake.wait_until(lock, until);
    }
}

BOOL WaitMessage()
{
    PlatWaitForQueue(0xFFFFFFFFu, QS_ALLINPUT);
    return TRUE;
}

DWORD GetQueueStatus(UINT flags)
{
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    std::lock_guard<std::mutex> lock(Lock());
    DWORD status = 0;
    for (const QueuedMessage& m : queue->posted) {
        UINT msg = m.msg.message;
        // Must come before the range test, since WM_MOUSEMOVE lies within the mouse range and
        // would otherwise count as a button.
        if (msg == WM_MOUSEMOVE)
            status |= QS_MOUSEMOVE;
        else if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST)
            status |= QS_MOUSEBUTTON;
        else if (msg >= WM_KEYFIRST && msg <= WM_KEYLAST)
            status |= QS_KEY;
        else if (msg == WM_HOTKEY)
            status |= QS_HOTKEY;
        else
            status |= QS_POSTMESSAGE;
    }
    if (queue->quit)
        status |= QS_POSTMESSAGE;
    if (!queue->incoming.empty())
        status |= QS_SENDMESSAGE;
    if (FindPaintLocked(*queue, nullptr))
        status |= QS_PAINT;
    Clock::time_point now = Clock::now();
    for (const Timer& t : queue->timers)
        if (t.due <= now)
            status |= QS_TIMER;
    status &= flags;
    // Both halves carry the same bits: a lone QS_PAINT, 0x0020, gives 0x00200020.
    return (status << 16) | status;
}

LONG GetMessageTime()
{
    return static_cast<LONG>(CurrentQueue()->last.time);
}

DWORD GetMessagePos()
{
    POINT pt = CurrentQueue()->last.pt;
    return static_cast<DWORD>(MAKELONG(pt.x, pt.y));
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only a live timer's own procedure is called.
        TIMERPROC proc = nullptr;
        {
            std::shared_ptr<ThreadQueue> queue = CurrentQueue();
            std::lock_guard<std::mutex> lock(Lock());
            for (const Timer& t : queue->timers)
                if (t.hwnd == msg->hwnd && t.id == msg->wParam &&
                    reinterpret_cast<LPARAM>(t.proc) == msg->lParam)
                    proc = t.proc;
        }
        // Called after the lock is released, since the procedure may call SetTimer or KillTimer.
        // If no live timer matches, a message with a window goes on to the window procedure.
        if (proc) {
            proc(msg->hwnd, WM_TIMER, msg->wParam, TickNow());
            return 0;
        }
        if (!msg->hwnd)
            return 0;
    }
    if (!msg->hwnd)
        return 0;
    std::shared_ptr<Window> w;
    {
        std::lock_guard<std::mutex> lock(Lock());
        w = Ref(msg->hwnd);
    }
    // Must be read before the procedure runs, because a message loop inside it would overwrite the
    // queue's record of the last message.
    KeySnapshot keys = QueuedKeysOf(msg);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The snapshot replaces the key state during the call, and the earlier one is put back
    // afterwards so that nested dispatches unwind correctly. The local keys pointer keeps the data
    // alive.
    const BYTE* outer = keys ? UseKeySnapshot(keys->data()) : nullptr;
    LRESULT result = CallProc(w, msg->message, msg->wParam, msg->lParam);
    if (keys)
        UseKeySnapshot(outer);
    return result;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    std::shared_ptr<ThreadQueue> queue;
    if (!hwnd)
        queue = CurrentQueue();
    std::lock_guard<std::mutex> lock(Lock());
    if (hwnd) {
        Window* w = FindLocked(hwnd);
        if (!w || !w->queue) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        queue = w->queue;
    }
    // Keeps the period between 10 ms and 0x7FFFFFFF ms: a request for 0 becomes 10.
    elapse = std::max(elapse, kMinimumElapse);
    if (elapse > 0x7FFFFFFFu)
        elapse = 0x7FFFFFFFu;
    Clock::time_point due = Clock::now() + std::chrono::milliseconds(elapse);
    Timer* existing = nullptr;
    // Setting a timer that exists changes it in place and restarts its period. Without a window,
    // an id of 0 asks for a new timer and so is not searched for.
    if (hwnd || id) {
        for (Timer& t : queue->timers)
            if (t.hwnd == hwnd && t.id == id)
                existing = &t;
    }
    if (!existing) {
        if (!hwnd) {
            bool used;
            do {
                // A timer without a window gets an id from here even if the caller passed an
                // unknown one, so the return value is the one to use. The counter restarts at 1
                // after 0x7FFF and skips ids still in use on this queue.
                id = gNextTimerId++;
                if (gNextTimerId > 0x7FFF)
                    gNextTimerId = 1;
                used = false;
                for (const Timer& t : queue->timers)
                    used = used || (!t.hwnd && t.id == id);
            } while (used);
        }
        queue->timers.push_back(Timer{hwnd, id, elapse, proc, due});
    } else {
        existing->elapse = elapse;
        existing->proc = proc;
        existing->due = due;
    }
    // Wakes a waiting thread so that it works out its sleep again; the new timer may be due sooner
    // than the one it is waiting for.
    queue->wake.notify_all();
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    std::shared_ptr<ThreadQueue> queue;
    if (!hwnd)
        queue = CurrentQueue();
    std::lock_guard<std::mutex> lock(Lock());
    if (hwnd) {
        Window* w = FindLocked(hwnd);
        if (!w || !w->queue) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        queue = w->queue;
    }
    auto& timers = queue->timers;
    auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers.end())
        return FALSE;
    // Nothing else needs clearing, because Fetch makes WM_TIMER from this list and does not queue
    // it.
    timers.erase(it);
    return TRUE;
}

UINT RegisterWindowMessageA(LPCSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Window messages and clipboard formats share one registry, so a name registered as both gets
    // the same number.
    return RegisterClipboardFormatA(name);
}
}
