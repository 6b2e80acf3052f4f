/*
 * Implements Win32-style events, mutexes, semaphores, threads, critical sections and queued calls
 * on top of pthreads and the C++ library. A handle is resolved to a shared KObject, and waits then
 * go through that object's Signaled and Acquire pair. Waitable state is guarded by the single
 * WaitLock, and changes that can satisfy a wait notify the single WaitCv, so a woken thread must
 * test its own objects again. Named creation and opening use a separate table lock. Critical
 * sections bypass this machinery and sit directly on a recursive pthread mutex.
 */
#include "plat/kernel/sync.h"
#include "plat/kernel/thread.h"

#include "KernelInternal.h"

#include <chrono>
#include <map>
#include <new>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

using namespace platk;

namespace {

// Pseudo handles are fixed values rather than handles obtained from AddHandle, so functions that
// accept one compare against it before doing a lookup.
#define PSEUDO_THREAD ((HANDLE)(LONG_PTR)-2)
#define PSEUDO_PROCESS ((HANDLE)(LONG_PTR)-1)

// Signaled only tests and Acquire takes; Wait calls both under one hold of WaitLock, so the state
// cannot change between them. Acquire's result says whether the object was abandoned, which for an
// event is always false.
struct EventObject : KObject {
    EventObject(bool manualReset, bool state) : KObject(Kind::Event), manual(manualReset), signaled(state) {}
    bool Signaled(const ThreadState*) const override { return signaled; }
    bool Acquire(const std::shared_ptr<ThreadState>&) override
    {
        // An auto-reset event is consumed by the first wait that takes it, so one SetEvent lets
        // one waiter through. A manual event stays signaled until ResetEvent. Since the state is a
        // flag and not a counter, two SetEvent calls with no wait between them still release only
        // one auto-reset waiter.
        if (!manual)
            signaled = false;
        return false;
    }
    const bool manual;
    bool signaled;
};

// Recursive mutex owned by a ThreadState. Count is the recursion depth, and owner is meaningful
// only while count is above zero.
struct MutexObject : KObject {
    MutexObject() : KObject(Kind::Mutex) {}
    bool Signaled(const ThreadState* thread) const override
    {
        // The count test must come first: owner is null on a new or fully released mutex, and the
        // short circuit keeps owner->exited from being reached then. A mutex whose owner has
        // exited counts as available.
        return count == 0 || owner.get() == thread || owner->exited;
    }
    bool Acquire(const std::shared_ptr<ThreadState>& thread) override
    {
        if (count > 0 && owner == thread) {
            ++count;
            return false;
        }
        // Must be worked out before owner is overwritten. If thread A exits at count 2 and B then
        // acquires, this is true, B becomes the owner and count restarts at 1 rather than 3.
        bool abandoned = count > 0 && owner->exited;
        owner = thread;
        count = 1;
        return abandoned;
    }
    std::shared_ptr<ThreadState> owner;
    LONG count = 0;
};

// Count stays between 0 and max: CreateSemaphoreA checks the start value, ReleaseSemaphore checks
// the upper end, and Acquire runs only after Signaled has seen a count above zero.
struct SemaphoreObject : KObject {
    SemaphoreObject(LONG initial, LONG maximum) : KObject(Kind::Semaphore), count(initial), max(maximum) {}
    bool Signaled(const ThreadState*) const override { return count > 0; }
    bool Acquire(const std::shared_ptr<ThreadState>&) override
    {
        --count;
        return false;
    }
    LONG count;
    const LONG max;
};

// Waitable side of a thread, signaled once its routine has returned. The separate ThreadState
// carries the id and queued calls and is what a mutex records as its owner.
struct ThreadObject : KObject {
    ThreadObject() : KObject(Kind::Thread) {}
    bool Signaled(const ThreadState*) const override { return finished; }
    std::shared_ptr<ThreadState> state;
    LPTHREAD_START_ROUTINE routine = nullptr;
    LPVOID parameter = nullptr;
    // Holds back only the start of the routine: ThreadMain checks it once, before the call, so it
    // does not stop code that is already running.
    DWORD suspendCount = 0;
    bool finished = false;
    DWORD exitCode = STILL_ACTIVE;
    int priority = THREAD_PRIORITY_NORMAL;
};

// Names of named objects; a name keeps its object only while it is open.
struct NameTable {
    std::mutex lock;
    std::map<std::string, std::weak_ptr<KObject>> names;
};

// The table is allocated once and never deleted, so it stays usable while static objects are being
// destroyed at exit.
NameTable& Names()
{
    static NameTable* names = new NameTable;
    return *names;
}

// Finds or makes the named object. A null name always makes a new one.
template <class Make>
HANDLE CreateNamed(LPCSTR name, Kind kind, Make make)
{
    // An empty name is treated like a null one, so such objects are never shared or entered in the
    // table.
    if (!name || !*name) {
        std::shared_ptr<KObject> object = make();
        HANDLE handle = AddHandle(object);
        if (handle)
            SetLastError(ERROR_SUCCESS);
        return handle;
    }
    NameTable& table = Names();
    // Held across the search, creation and insertion, so two threads creating the same name cannot
    // end up with two different objects.
    std::lock_guard<std::mutex> lock(table.lock);
    auto it = table.names.find(name);
    if (it != table.names.end()) {
        // The weak pointer locks only while something still owns the object. An expired entry
        // falls through and is overwritten with a new object below.
        if (std::shared_ptr<KObject> existing = it->second.lock()) {
            if (existing->kind != kind) {
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            HANDLE handle = AddHandle(existing);
            // A handle is still returned here; the last error is how the caller learns that the
            // object was already there and its creation arguments were ignored.
            if (handle)
                SetLastError(ERROR_ALREADY_EXISTS);
            return handle;
        }
    }
    std::shared_ptr<KObject> object = make();
    if (!object) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    table.names[name] = object;
    HANDLE handle = AddHandle(object);
    if (handle)
        SetLastError(ERROR_SUCCESS);
    return handle;
}

// Opens without creating. An unknown name and a name whose object has died both give
// ERROR_FILE_NOT_FOUND, while a live object of another kind gives ERROR_INVALID_HANDLE.
HANDLE OpenNamed(LPCSTR name, Kind kind)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    NameTable& table = Names();
    std::lock_guard<std::mutex> lock(table.lock);
    auto it = table.names.find(name);
    std::shared_ptr<KObject> existing = it == table.names.end() ? nullptr : it->second.lock();
    if (!existing) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (existing->kind != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return AddHandle(existing);
}

// Runs every call queued for the thread; answers whether there was one.
bool RunQueuedCalls(const std::shared_ptr<ThreadState>& thread, std::unique_lock<std::mutex>& lock)
{
    if (thread->apcs.empty())
        return false;
    // Taking the whole queue first lets the calls run without WaitLock, so they may themselves set
    // events, wait or queue more. A call queued meanwhile lands in the thread's now empty queue
    // and is left for a later alertable wait. The caller must hold the lock on entry and holds it
    // again on return.
    std::deque<std::function<void()>> calls;
    calls.swap(thread->apcs);
    lock.unlock();
    for (auto& call : calls)
        call();
    lock.lock();
    return true;
}

// Pseudo handles give null, which Wait reports as ERROR_INVALID_HANDLE.
std::shared_ptr<KObject> ObjectForWait(HANDLE handle)
{
    if (handle == PSEUDO_THREAD || handle == PSEUDO_PROCESS)
        return nullptr;
    return LookupHandle(handle);
}

// Common core of the wait functions. It loops over run queued calls, test objects, check timeout,
// sleep; each wakeup repeats the whole round, which also covers spurious wakeups and objects taken
// first by another thread.
DWORD Wait(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds, bool alertable)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // These references keep the objects alive for the length of the wait, even if their handles
    // are closed meanwhile.
    std::shared_ptr<KObject> objects[MAXIMUM_WAIT_OBJECTS];
    for (DWORD i = 0; i < count; ++i) {
        objects[i] = ObjectForWait(handles[i]);
        if (!objects[i]) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        // Each object is tested once per entry before any is taken, so a repeat would break the
        // test. A semaphore with count 1 listed twice would pass both times and then drop to -1.
        if (waitAll) {
            for (DWORD j = 0; j < i; ++j) {
                if (objects[j] == objects[i]) {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return WAIT_FAILED;
                }
            }
        }
    }
    std::shared_ptr<ThreadState> self = CurrentThread();
    // Fixed once, so wakeups that do not satisfy the wait cannot stretch the total timeout. It is
    // not used for INFINITE.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock<std::mutex> lock(WaitLock());
    for (;;) {
        // Queued calls come before the objects, so an alertable wait returns WAIT_IO_COMPLETION
        // without taking anything even if an object is ready.
        if (alertable && RunQueuedCalls(self, lock))
            return WAIT_IO_COMPLETION;
        if (waitAll) {
            // Nothing is acquired until all objects are ready at the same moment, so a waiting
            // thread never holds part of the set.
            bool all = true;
            for (DWORD i = 0; i < count && all; ++i)
                all = objects[i]->Signaled(self.get());
            if (all) {
                DWORD result = WAIT_OBJECT_0;
                for (DWORD i = 0; i < count; ++i) {
                    // Acquire stands first in the condition so it runs for each object, even after
                    // an abandoned one was found. The result names the lowest abandoned index: if
                    // entries 1 and 2 are abandoned, it is WAIT_ABANDONED_0 + 1.
                    if (objects[i]->Acquire(self) && result == WAIT_OBJECT_0)
                        result = WAIT_ABANDONED_0 + i;
                }
                return result;
            }
        } else {
            // When several objects are ready the lowest index wins, and only that one is acquired.
            for (DWORD i = 0; i < count; ++i) {
                if (objects[i]->Signaled(self.get()))
                    return (objects[i]->Acquire(self) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
            }
        }
        if (milliseconds == 0)
            return WAIT_TIMEOUT;
        if (milliseconds == INFINITE) {
            WaitCv().wait(lock);
        } else if (WaitCv().wait_until(lock, deadline) == std::cv_status::timeout) {
            milliseconds = 0; // one last look, then time out
        }
    }
}

// Resolves the pseudo handle to the calling thread's own state. Null means the handle did not lead
// to a thread.
std::shared_ptr<ThreadState> ThreadStateOf(HANDLE handle)
{
    if (handle == PSEUDO_THREAD)
        return CurrentThread();
    auto thread = Lookup<ThreadObject>(handle, Kind::Thread);
    if (!thread)
        return nullptr;
    return thread->state;
}

// Takes over the heap-allocated reference made by CreateThread. The local copy keeps the thread
// object alive until the end, even if its handles are all closed.
void* ThreadMain(void* argument)
{
    auto* holder = static_cast<std::shared_ptr<ThreadObject>*>(argument);
    std::shared_ptr<ThreadObject> thread = std::move(*holder);
    delete holder;
    AdoptThreadState(thread->state);
    {
        // A thread created suspended waits here until ResumeThread brings the count to zero. The
        // lock is dropped before the routine runs, since the routine may wait on objects itself.
        std::unique_lock<std::mutex> lock(WaitLock());
        while (thread->suspendCount > 0)
            WaitCv().wait(lock);
    }
    DWORD code = thread->routine(thread->parameter);
    {
        std::lock_guard<std::mutex> lock(WaitLock());
        // Code and flag change under one lock, so a waiter released by the flag finds the exit
        // code already in place.
        thread->exitCode = code;
        thread->finished = true;
        WaitCv().notify_all();
    }
    return nullptr;
}

} // namespace

extern "C" {

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    return Wait(1, &hHandle, false, dwMilliseconds, false);
}

DWORD WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds, BOOL bAlertable)
{
    return Wait(1, &hHandle, false, dwMilliseconds, bAlertable);
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds)
{
    return Wait(nCount, lpHandles, bWaitAll, dwMilliseconds, false);
}

DWORD WaitForMultipleObjectsEx(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds,
                               BOOL bAlertable)
{
    return Wait(nCount, lpHandles, bWaitAll, dwMilliseconds, bAlertable);
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName)
{
    return CreateNamed(lpName, Kind::Event, [&]() -> std::shared_ptr<KObject> {
        return std::make_shared<EventObject>(bManualReset != FALSE, bInitialState != FALSE);
    });
}

HANDLE OpenEventA(DWORD, BOOL, LPCSTR lpName)
{
    return OpenNamed(lpName, Kind::Event);
}

BOOL SetEvent(HANDLE hEvent)
{
    auto event = Lookup<EventObject>(hEvent, Kind::Event);
    if (!event)
        return FALSE;
    std::lock_guard<std::mutex> lock(WaitLock());
    event->signaled = true;
    // Wakes everyone because waiters on all objects share one condition variable; waking a single
    // thread could pick one that is waiting for something else.
    WaitCv().notify_all();
    return TRUE;
}

// No notification is needed, as clearing an event cannot satisfy a wait.
BOOL ResetEvent(HANDLE hEvent)
{
    auto event = Lookup<EventObject>(hEvent, Kind::Event);
    if (!event)
        return FALSE;
    std::lock_guard<std::mutex> lock(WaitLock());
    event->signaled = false;
    return TRUE;
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR lpName)
{
    // Set inside the factory, which runs only when no live object has the name. Finding an
    // existing mutex therefore ignores bInitialOwner.
    bool created = false;
    HANDLE handle = CreateNamed(lpName, Kind::Mutex, [&]() -> std::shared_ptr<KObject> {
        created = true;
        return std::make_shared<MutexObject>();
    });
    // Only the creator takes an initial ownership.
    if (handle && created && bInitialOwner) {
        // Saved so that the wait cannot replace the last error that reports the outcome of the
        // creation.
        DWORD error = GetLastError();
        Wait(1, &handle, false, 0, false);
        SetLastError(error);
    }
    return handle;
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR lpName)
{
    return OpenNamed(lpName, Kind::Mutex);
}

// Only the owning thread may release; otherwise the call fails with ERROR_NOT_OWNER.
BOOL ReleaseMutex(HANDLE hMutex)
{
    auto mutex = Lookup<MutexObject>(hMutex, Kind::Mutex);
    if (!mutex)
        return FALSE;
    std::shared_ptr<ThreadState> self = CurrentThread();
    std::lock_guard<std::mutex> lock(WaitLock());
    if (mutex->count == 0 || mutex->owner != self) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    // Each recursive acquire needs its own release. From count 2 the first call leaves 1 and wakes
    // nobody; the second clears the owner and lets waiters try.
    if (--mutex->count == 0) {
        mutex->owner.reset();
        WaitCv().notify_all();
    }
    return TRUE;
}

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG lInitialCount, LONG lMaximumCount, LPCSTR lpName)
{
    if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateNamed(lpName, Kind::Semaphore, [&]() -> std::shared_ptr<KObject> {
        return std::make_shared<SemaphoreObject>(lInitialCount, lMaximumCount);
    });
}

HANDLE OpenSemaphoreA(DWORD, BOOL, LPCSTR lpName)
{
    return OpenNamed(lpName, Kind::Semaphore);
}

BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount)
{
    auto semaphore = Lookup<SemaphoreObject>(hSemaphore, Kind::Semaphore);
    if (!semaphore)
        return FALSE;
    if (lReleaseCount <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(WaitLock());
    // Written as a subtraction because adding lReleaseCount to count could overflow. With max 5
    // and count 3, releasing 3 fails as 3 > 2. A refused release leaves the count unchanged and
    // does not write the previous count.
    if (lReleaseCount > semaphore->max - semaphore->count) {
        SetLastError(ERROR_TOO_MANY_POSTS);
        return FALSE;
    }
    if (lpPreviousCount)
        *lpPreviousCount = semaphore->count;
    semaphore->count += lReleaseCount;
    WaitCv().notify_all();
    return TRUE;
}

BOOL DuplicateHandle(HANDLE, HANDLE hSourceHandle, HANDLE, LPHANDLE lpTargetHandle, DWORD, BOOL, DWORD dwOptions)
{
    if (!lpTargetHandle) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::shared_ptr<KObject> object = LookupHandle(hSourceHandle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The new handle refers to the same object, so state is shared. It is made before the source
    // is closed, so a failure here leaves the source handle open.
    HANDLE copy = AddHandle(object);
    if (!copy)
        return FALSE;
    if (dwOptions & DUPLICATE_CLOSE_SOURCE)
        RemoveHandle(hSourceHandle);
    *lpTargetHandle = copy;
    return TRUE;
}

// The mutex must be recursive so that a thread can enter again a section it already holds.
void InitializeCriticalSection(LPCRITICAL_SECTION section)
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&section->mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    section->OwningThread = 0;
    section->RecursionCount = 0;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD)
{
    InitializeCriticalSection(section);
    return TRUE;
}

void DeleteCriticalSection(LPCRITICAL_SECTION section)
{
    pthread_mutex_destroy(&section->mutex);
}

void EnterCriticalSection(LPCRITICAL_SECTION section)
{
    pthread_mutex_lock(&section->mutex);
    // Owner and recursion count are written only after the mutex is held, which is what protects
    // them.
    section->OwningThread = GetCurrentThreadId();
    ++section->RecursionCount;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section)
{
    if (pthread_mutex_trylock(&section->mutex) != 0)
        return FALSE;
    section->OwningThread = GetCurrentThreadId();
    ++section->RecursionCount;
    return TRUE;
}

// The caller must hold the section. The bookkeeping is done before the unlock, because afterwards
// another thread may enter and write its own id. After two enters, the first leave keeps the owner
// and the second clears it.
void LeaveCriticalSection(LPCRITICAL_SECTION section)
{
    if (--section->RecursionCount == 0)
        section->OwningThread = 0;
    pthread_mutex_unlock(&section->mutex);
}

// Everything ThreadMain reads is filled in before pthread_create, as the new thread may run at
// once. The id and state exist from then on too, so calls can be queued to a thread that is still
// suspended.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                    LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId)
{
    if (!lpStartAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto thread = std::make_shared<ThreadObject>();
    thread->state = std::make_shared<ThreadState>();
    thread->state->id = NewThreadId();
    thread->routine = lpStartAddress;
    thread->parameter = lpParameter;
    thread->suspendCount = (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0;
    HANDLE handle = AddHandle(thread);
    if (!handle)
        return nullptr;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Nobody joins the thread; its end is seen through the finished flag and the object's wait
    // state.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (dwStackSize > 0) {
        // Raises small requests to a floor, so 4096 becomes 65536. A size of 0 skips this and
        // keeps the pthread default.
        size_t size = dwStackSize < 65536 ? 65536 : dwStackSize;
        pthread_attr_setstacksize(&attributes, size);
    }
    // A shared_ptr cannot travel through the void* argument by value, so a heap copy is passed.
    // ThreadMain deletes it if the thread starts; on failure it still belongs to this function and
    // is deleted below.
    auto* holder = new (std::nothrow) std::shared_ptr<ThreadObject>(thread);
    pthread_t id;
    int error = holder ? pthread_create(&id, &attributes, ThreadMain, holder) : ENOMEM;
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        delete holder;
        RemoveHandle(handle);
        SetErrno(error);
        return nullptr;
    }
    if (lpThreadId)
        *lpThreadId = thread->state->id;
    return handle;
}

// Returns the suspend count from before the call: 1 means this call let the thread start, 0 means
// it was not suspended, and (DWORD)-1 means the handle was not a thread.
DWORD ResumeThread(HANDLE hThread)
{
    auto thread = Lookup<ThreadObject>(hThread, Kind::Thread);
    if (!thread)
        return (DWORD)-1;
    std::lock_guard<std::mutex> lock(WaitLock());
    DWORD previous = thread->suspendCount;
    if (previous > 0 && --thread->suspendCount == 0)
        WaitCv().notify_all();
    return previous;
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode)
{
    auto thread = Lookup<ThreadObject>(hThread, Kind::Thread);
    // Only the null pointer case sets an error here; a failed lookup returns without adding one.
    if (!thread || !lpExitCode) {
        if (thread)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(WaitLock());
    *lpExitCode = thread->finished ? thread->exitCode : STILL_ACTIVE;
    return TRUE;
}

BOOL SetThreadPriority(HANDLE hThread, int nPriority)
{
    if (hThread == PSEUDO_THREAD)
        return TRUE;
    auto thread = Lookup<ThreadObject>(hThread, Kind::Thread);
    if (!thread)
        return FALSE;
    std::lock_guard<std::mutex> lock(WaitLock());
    // The value is recorded for GetThreadPriority; no scheduler call is made here.
    thread->priority = nPriority;
    return TRUE;
}

int GetThreadPriority(HANDLE hThread)
{
    if (hThread == PSEUDO_THREAD)
        return THREAD_PRIORITY_NORMAL;
    auto thread = Lookup<ThreadObject>(hThread, Kind::Thread);
    if (!thread)
        return THREAD_PRIORITY_ERROR_RETURN;
    std::lock_guard<std::mutex> lock(WaitLock());
    return thread->priority;
}

DWORD GetThreadId(HANDLE hThread)
{
    std::shared_ptr<ThreadState> state = ThreadStateOf(hThread);
    return state ? state->id : 0;
}

DWORD GetCurrentThreadId()
{
    return CurrentThread()->id;
}

HANDLE GetCurrentThread()
{
    return PSEUDO_THREAD;
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}

HANDLE GetCurrentProcess()
{
    return PSEUDO_PROCESS;
}

// The call runs on the target thread, and only when that thread enters an alertable Wait or
// SleepEx. Returns 1 when queued and 0 on failure.
DWORD QueueUserAPC(PAPCFUNC pfnAPC, HANDLE hThread, ULONG_PTR dwData)
{
    std::shared_ptr<ThreadState> state = ThreadStateOf(hThread);
    if (!state || !pfnAPC) {
        if (state)
            SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    QueueCall(state, [pfnAPC, dwData]() { pfnAPC(dwData); });
    return 1;
}

// Does not run queued calls. Zero gives up the processor without sleeping.
void Sleep(DWORD dwMilliseconds)
{
    if (dwMilliseconds == 0) {
        sched_yield();
        return;
    }
    if (dwMilliseconds == INFINITE) {
        // pause returns whenever a signal handler has run, so the loop is what makes the sleep
        // endless.
        for (;;)
            pause();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}

// The alertable form is a Wait with no objects: it returns WAIT_IO_COMPLETION after running queued
// calls, or 0 when the time is up. Unrelated notifications only cause another round against the
// same deadline, and after the timeout the queue is checked once more.
DWORD SleepEx(DWORD dwMilliseconds, BOOL bAlertable)
{
    if (!bAlertable) {
        Sleep(dwMilliseconds);
        return 0;
    }
    std::shared_ptr<ThreadState> self = CurrentThread();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds);
    std::unique_lock<std::mutex> lock(WaitLock());
    for (;;) {
        if (RunQueuedCalls(self, lock))
            return WAIT_IO_COMPLETION;
        if (dwMilliseconds == 0)
            return 0;
        if (dwMilliseconds == INFINITE)
            WaitCv().wait(lock);
        else if (WaitCv().wait_until(lock, deadline) == std::cv_status::timeout)
            dwMilliseconds = 0;
    }
}

} // extern "C"

namespace platk {

// Tolerant form of SetEvent: a null handle, an unknown one or an object of another kind is
// ignored. The kind test is what makes the static_cast below valid.
void SetEventIfEvent(HANDLE handle)
{
    if (!handle)
        return;
    std::shared_ptr<KObject> object = LookupHandle(handle);
    if (!object || object->kind != Kind::Event)
        return;
    std::lock_guard<std::mutex> lock(WaitLock());
    static_cast<EventObject*>(object.get())->signaled = true;
    WaitCv().notify_all();
}

} // namespace platk
