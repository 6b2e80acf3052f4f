/*
 * Carries out asynchronous file writes on one background thread and reports each result in the
 * caller's OVERLAPPED record. WriteFileEx marks the record pending and queues a request; the
 * writer publishes the outcome under the wait lock, wakes waiters, then hands the callback to the
 * queuing thread. GetOverlappedResultEx watches that record until Internal stops reading
 * STATUS_PENDING. The buffer and the record are used through the caller's own pointers, so both
 * must stay valid until the write completes.
 */
#include "plat/kernel/file.h"

#include "FileInternal.h"
#include "plat/kernel/sync.h"

#include <chrono>
#include <deque>
#include <new>

#include <pthread.h>

using namespace platk;

namespace {

// A failed transfer keeps its error in the record's Internal field with
// this mark, so that it never reads as STATUS_PENDING.
constexpr ULONG_PTR kFailed = 0xC0000000u;

// Holding the file by shared_ptr keeps its descriptor usable while the request waits in the queue,
// even if the caller lets go of the handle meanwhile.
struct Request {
    std::shared_ptr<FileObject> file;
    const void* data;
    DWORD size;
    int64_t offset;
    LPOVERLAPPED overlapped;
    LPOVERLAPPED_COMPLETION_ROUTINE routine;
    std::shared_ptr<ThreadState> thread;
};

// One writer thread does every queued write in order and hands each
// completion back to the thread that queued it.
struct Writer {
    std::mutex lock;
    std::condition_variable cv;
    std::deque<Request> queue;
    bool started = false;
};

Writer& TheWriter()
{
    // Allocated once and never freed, because the detached writer thread may still use it while
    // static objects are destroyed at exit.
    static Writer* writer = new Writer;
    return *writer;
}

void* WriterMain(void*)
{
    Writer& w = TheWriter();
    for (;;) {
        Request request;
        {
            // The lock covers only taking the request out, so other threads can queue more while
            // this one is being written.
            std::unique_lock<std::mutex> lock(w.lock);
            while (w.queue.empty())
                w.cv.wait(lock);
            request = std::move(w.queue.front());
            w.queue.pop_front();
        }
        DWORD error;
        DWORD done = WriteAll(request.file->fd, request.data, request.size, request.offset, error);
        request.file.reset(); // the file may close now
        LPOVERLAPPED overlapped = request.overlapped;
        LPOVERLAPPED_COMPLETION_ROUTINE routine = request.routine;
        {
            std::lock_guard<std::mutex> lock(WaitLock());
            // The count goes in before the release store to Internal, so whoever sees the record
            // finished also sees the right count. An error of 5 is stored as 0xC0000005.
            overlapped->InternalHigh = done;
            __atomic_store_n(&overlapped->Internal, error == ERROR_SUCCESS ? 0 : (kFailed | error), __ATOMIC_RELEASE);
            WaitCv().notify_all();
        }
        QueueCall(request.thread, [routine, error, done, overlapped]() { routine(error, done, overlapped); });
    }
    return nullptr;
}

bool Enqueue(Request&& request)
{
    Writer& w = TheWriter();
    std::lock_guard<std::mutex> lock(w.lock);
    // Checked under the queue lock, so two first callers cannot start two writers. If creation
    // fails, started stays false and the next write tries again.
    if (!w.started) {
        pthread_t thread;
        if (pthread_create(&thread, nullptr, WriterMain, nullptr) != 0)
            return false;
        pthread_detach(thread);
        w.started = true;
    }
    w.queue.push_back(std::move(request));
    w.cv.notify_one();
    return true;
}

} // namespace

extern "C" {

BOOL WriteFileEx(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPOVERLAPPED lpOverlapped,
                 LPOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine)
{
    auto file = Lookup<FileObject>(hFile, Kind::File);
    if (!file)
        return FALSE;
    if (!lpOverlapped || !lpCompletionRoutine || (!lpBuffer && nNumberOfBytesToWrite > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!file->canWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    Request request;
    request.file = std::move(file);
    request.data = lpBuffer;
    request.size = nNumberOfBytesToWrite;
    request.offset = OffsetOf(lpOverlapped);
    request.overlapped = lpOverlapped;
    request.routine = lpCompletionRoutine;
    request.thread = CurrentThread();
    lpOverlapped->InternalHigh = 0;
    // This must come before queuing: the writer can finish before Enqueue returns, and a later
    // store would cover its result and leave waiters stuck.
    __atomic_store_n(&lpOverlapped->Internal, static_cast<ULONG_PTR>(STATUS_PENDING), __ATOMIC_RELEASE);
    if (!Enqueue(std::move(request))) {
        // Nothing was queued, so the record must not go on reading as pending.
        lpOverlapped->Internal = kFailed | ERROR_NOT_ENOUGH_MEMORY;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL GetOverlappedResult(HANDLE hFile, LPOVERLAPPED lpOverlapped, LPDWORD lpNumberOfBytesTransferred, BOOL bWait)
{
    return GetOverlappedResultEx(hFile, lpOverlapped, lpNumberOfBytesTransferred, bWait ? INFINITE : 0, FALSE);
}

BOOL GetOverlappedResultEx(HANDLE hFile, LPOVERLAPPED lpOverlapped, LPDWORD lpNumberOfBytesTransferred,
                           DWORD dwMilliseconds, BOOL bAlertable)
{
    if (!Lookup<FileObject>(hFile, Kind::File))
        return FALSE;
    if (!lpOverlapped) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (bAlertable) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // One fixed deadline, since the condition variable also wakes for other events and restarting
    // the interval each time would stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds);
    ULONG_PTR status;
    {
        std::unique_lock<std::mutex> lock(WaitLock());
        while ((status = __atomic_load_n(&lpOverlapped->Internal, __ATOMIC_ACQUIRE)) == STATUS_PENDING) {
            if (dwMilliseconds == 0) {
                SetLastError(ERROR_IO_INCOMPLETE);
                return FALSE;
            }
            // After a timeout the status is read once more; a write that finished right at the
            // deadline sends the loop round again and counts as done.
            if (dwMilliseconds == INFINITE) {
                WaitCv().wait(lock);
            } else if (WaitCv().wait_until(lock, deadline) == std::cv_status::timeout &&
                       __atomic_load_n(&lpOverlapped->Internal, __ATOMIC_ACQUIRE) == STATUS_PENDING) {
                SetLastError(WAIT_TIMEOUT);
                return FALSE;
            }
        }
    }
    // Filled in for failed writes too, so the caller learns how much was written before the error.
    if (lpNumberOfBytesTransferred)
        *lpNumberOfBytesTransferred = static_cast<DWORD>(lpOverlapped->InternalHigh);
    if (status != 0) {
        SetLastError(static_cast<DWORD>(status & ~kFailed));
        return FALSE;
    }
    return TRUE;
}

} // extern "C"
