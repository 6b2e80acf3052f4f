// Waits, events, mutexes, semaphores, critical sections and interlocked
// operations. Named objects are private to the process: a second create
// with the same name opens the first object and sets ERROR_ALREADY_EXISTS.
#pragma once

#include "plat/kernel/error.h"
#include "plat/kernel/export.h"
#include "plat/kernel/types.h"

#include <pthread.h>

// The same bits serve as INFINITE for a timeout and as WAIT_FAILED for an answer, so which one a
// value means depends on whether it is passed in or returned.
#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_IO_COMPLETION 0x000000C0u
#define WAIT_TIMEOUT 258u
#define WAIT_FAILED 0xFFFFFFFFu
// The limit keeps the answers apart: a handle index of 0 to 63 added to WAIT_OBJECT_0 gives 0x00
// to 0x3F, and added to WAIT_ABANDONED_0 gives 0x80 to 0xBF, just below WAIT_IO_COMPLETION at
// 0xC0.
#define MAXIMUM_WAIT_OBJECTS 64

// Each ALL_ACCESS mask below includes this bit. The event and semaphore masks also include their
// MODIFY_STATE bit, 0x2, which the mutex mask lacks.
#define SYNCHRONIZE 0x00100000u
#define EVENT_MODIFY_STATE 0x0002u
#define EVENT_ALL_ACCESS 0x1F0003u
#define MUTEX_ALL_ACCESS 0x1F0001u
#define SEMAPHORE_MODIFY_STATE 0x0002u
#define SEMAPHORE_ALL_ACCESS 0x1F0003u

// A re-entrant lock: the owning thread may enter it again and leaves it as
// often as it entered.
struct CRITICAL_SECTION {
    // A pthread mutex must stay at the address where it was initialized, so a CRITICAL_SECTION
    // must not be copied or moved while in use.
    pthread_mutex_t mutex;
    DWORD OwningThread;
    LONG RecursionCount;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;
typedef CRITICAL_SECTION* PCRITICAL_SECTION;

extern "C" {

PLATKERNEL_API DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
// With bAlertable, completion routines queued for the thread run inside the
// wait, which then answers WAIT_IO_COMPLETION.
PLATKERNEL_API DWORD WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds, BOOL bAlertable);
PLATKERNEL_API DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                            DWORD dwMilliseconds);
PLATKERNEL_API DWORD WaitForMultipleObjectsEx(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                              DWORD dwMilliseconds, BOOL bAlertable);

PLATKERNEL_API HANDLE CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                                   LPCSTR lpName);
PLATKERNEL_API HANDLE OpenEventA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
PLATKERNEL_API BOOL SetEvent(HANDLE hEvent);
PLATKERNEL_API BOOL ResetEvent(HANDLE hEvent);

PLATKERNEL_API HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
PLATKERNEL_API HANDLE OpenMutexA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
PLATKERNEL_API BOOL ReleaseMutex(HANDLE hMutex);

PLATKERNEL_API HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount,
                                       LONG lMaximumCount, LPCSTR lpName);
PLATKERNEL_API HANDLE OpenSemaphoreA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
PLATKERNEL_API BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount);

PLATKERNEL_API BOOL DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle, HANDLE hTargetProcessHandle,
                                    LPHANDLE lpTargetHandle, DWORD dwDesiredAccess, BOOL bInheritHandle,
                                    DWORD dwOptions);

// The struct has no constructor, so this or the SpinCount form must run before the first enter.
PLATKERNEL_API void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
PLATKERNEL_API BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount);
PLATKERNEL_API void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
PLATKERNEL_API void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
PLATKERNEL_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
// A successful TryEnterCriticalSection counts as an enter and needs its own leave; a failed one
// must not be followed by a leave.
PLATKERNEL_API void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
}

#define DUPLICATE_CLOSE_SOURCE 0x00000001u
#define DUPLICATE_SAME_ACCESS 0x00000002u

// These are plain macros, so any identifier with such a name, even a class member, is renamed in a
// source that includes this header.
#define CreateEvent CreateEventA
#define OpenEvent OpenEventA
#define CreateMutex CreateMutexA
#define OpenMutex OpenMutexA
#define CreateSemaphore CreateSemaphoreA
#define OpenSemaphore OpenSemaphoreA

// Interlocked operations: full barriers, answering the new value
// (Increment, Decrement) or the previous one (Exchange, CompareExchange,
// ExchangeAdd).
inline LONG InterlockedIncrement(LONG volatile* addend)
{
    // The builtin wraps on overflow: 0x7FFFFFFF becomes -2147483648.
    return __atomic_add_fetch(addend, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedDecrement(LONG volatile* addend)
{
    // The answer comes from the same atomic step as the change. When two threads lower a count of
    // 2, one gets 1 and the other 0, so exactly one sees the end; reading the variable again
    // afterwards would lose that.
    return __atomic_sub_fetch(addend, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchange(LONG volatile* target, LONG value)
{
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchangeAdd(LONG volatile* addend, LONG value)
{
    // Adding 5 to 10 leaves 15 and answers 10. A negative value subtracts.
    return __atomic_fetch_add(addend, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedCompareExchange(LONG volatile* destination, LONG exchange, LONG comparand)
{
    // On a mismatch the builtin writes the value it found into the local comparand; on a match
    // comparand already equals the old value. So comparand is the previous value either way: with
    // 7 stored, comparing with 7 and exchanging 9 stores 9 and answers 7, while comparing with 5
    // stores nothing and also answers 7. The false asks for the strong form; a weak one may fail
    // although the values match, and the caller would take that for success.
    __atomic_compare_exchange_n(destination, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
inline LONGLONG InterlockedIncrement64(LONGLONG volatile* addend)
{
    return __atomic_add_fetch(addend, 1, __ATOMIC_SEQ_CST);
}
inline LONGLONG InterlockedDecrement64(LONGLONG volatile* addend)
{
    return __atomic_sub_fetch(addend, 1, __ATOMIC_SEQ_CST);
}
inline LONGLONG InterlockedCompareExchange64(LONGLONG volatile* destination, LONGLONG exchange, LONGLONG comparand)
{
    __atomic_compare_exchange_n(destination, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
// The volatile applies to the pointer slot being swapped, not to the object it points to.
inline PVOID InterlockedExchangePointer(PVOID volatile* target, PVOID value)
{
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
// Only addresses are compared, so a match does not prove that the object behind the pointer stayed
// the same in the meantime.
inline PVOID InterlockedCompareExchangePointer(PVOID volatile* destination, PVOID exchange, PVOID comparand)
{
    __atomic_compare_exchange_n(destination, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
