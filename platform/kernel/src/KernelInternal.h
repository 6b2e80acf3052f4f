// Shared internals of the kernel: kernel objects behind handles, the wait
// lock that every waitable object's state is kept under, per-thread state
// with its queue of completion calls, and errno translation.
#pragma once

#include "plat/kernel/error.h"
#include "plat/kernel/types.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <sys/types.h>

namespace platk {

enum class Kind { File, Find, Event, Mutex, Semaphore, Thread, Key, Process };

struct ThreadState {
    DWORD id = 0;
    // Calls queued for this thread; run only inside its alertable waits.
    std::deque<std::function<void()>> apcs;
    bool exited = false;
};

// The state of the calling thread, made on first use.
std::shared_ptr<ThreadState> CurrentThread();
DWORD NewThreadId();
// Makes the state the calling thread's own (a thread made by CreateThread).
void AdoptThreadState(std::shared_ptr<ThreadState> state);

struct KObject {
    explicit KObject(Kind k) : kind(k) {}
    virtual ~KObject() = default;
    KObject(const KObject&) = delete;
    KObject& operator=(const KObject&) = delete;

    // Both are called with the wait lock held.
    virtual bool Signaled(const ThreadState*) const { return true; }
    // Takes the object for the thread; answers true when it was abandoned.
    virtual bool Acquire(const std::shared_ptr<ThreadState>&) { return false; }

    const Kind kind;
};

// Adds an object to the handle table; null (ERROR_NOT_ENOUGH_MEMORY) when
// it cannot.
HANDLE AddHandle(std::shared_ptr<KObject> object);
std::shared_ptr<KObject> LookupHandle(HANDLE handle);
// Removes the handle; the object goes when its last reference does.
bool RemoveHandle(HANDLE handle, Kind* kind = nullptr);

template <class T>
std::shared_ptr<T> Lookup(HANDLE handle, Kind kind)
{
    std::shared_ptr<KObject> object = LookupHandle(handle);
    if (!object || object->kind != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return std::static_pointer_cast<T>(object);
}

std::mutex& WaitLock();
std::condition_variable& WaitCv();

// Queues a call for the thread and wakes its waits.
void QueueCall(const std::shared_ptr<ThreadState>& thread, std::function<void()> call);

// Sets the event behind the handle when it is one; anything else is left.
void SetEventIfEvent(HANDLE handle);

DWORD ErrorFromErrno(int error);
// ENOENT of a path becomes ERROR_PATH_NOT_FOUND when its folder is missing.
DWORD PathErrorFromErrno(int error, const char* path);
inline void SetErrno(int error) { SetLastError(ErrorFromErrno(error)); }

// FILETIME from seconds and nanoseconds since 1970.
ULONGLONG UnixToFileTime(int64_t seconds, int64_t nanoseconds);
FILETIME ToFileTime(ULONGLONG value);

// ASCII case-insensitive comparisons.
int CompareNoCase(const std::string& a, const std::string& b);
bool EqualNoCase(const std::string& a, const std::string& b);

// Writes a whole file atomically: a temporary file beside it (a fresh
// unique name, "<name>.~..."), flushed, renamed over it, and the folder
// flushed so that the new name survives a power loss. The caller holds the
// lock every writer of the file takes: temporary files of the file older
// than this call were left by a writer that died holding it, and are
// removed. Answers false with errno set when it cannot.
bool WriteFileAtomically(const std::string& path, const std::string& data, mode_t mode);
// Reads a whole file; false with errno set when it cannot.
bool ReadWholeFile(const std::string& path, std::string& data);

} // namespace platk
