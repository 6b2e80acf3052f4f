// Threads and sleeping.
#pragma once

#include "plat/kernel/error.h"
#include "plat/kernel/export.h"
#include "plat/kernel/types.h"

#define CREATE_SUSPENDED 0x00000004u
#define STILL_ACTIVE 259u
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000u

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);
typedef VOID (*PAPCFUNC)(ULONG_PTR dwParam);

extern "C" {

// The handle is signalled when the thread's routine has returned.
PLATKERNEL_API HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                                   LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                                   LPDWORD lpThreadId);
// Answers the previous suspend count; the thread starts when it reaches 0.
PLATKERNEL_API DWORD ResumeThread(HANDLE hThread);
PLATKERNEL_API BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
// Priorities are recorded and answered; the scheduler is not changed.
PLATKERNEL_API BOOL SetThreadPriority(HANDLE hThread, int nPriority);
PLATKERNEL_API int GetThreadPriority(HANDLE hThread);
PLATKERNEL_API DWORD GetThreadId(HANDLE hThread);
PLATKERNEL_API DWORD GetCurrentThreadId();
PLATKERNEL_API HANDLE GetCurrentThread();
PLATKERNEL_API DWORD GetCurrentProcessId();
PLATKERNEL_API HANDLE GetCurrentProcess();
// Queues a call that runs on the thread inside one of its alertable waits.
PLATKERNEL_API DWORD QueueUserAPC(PAPCFUNC pfnAPC, HANDLE hThread, ULONG_PTR dwData);

PLATKERNEL_API void Sleep(DWORD dwMilliseconds);
// Alertable: queued completion routines run, and the sleep answers
// WAIT_IO_COMPLETION; otherwise 0 when the time has passed.
PLATKERNEL_API DWORD SleepEx(DWORD dwMilliseconds, BOOL bAlertable);
}
