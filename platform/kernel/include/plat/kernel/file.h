// Files, directories and directory listings on POSIX paths.
//
// Share modes are honoured between the handles of this process: an open
// whose access or share mode conflicts with a handle already open on the
// same file fails with ERROR_SHARING_VIOLATION. Other processes are not
// held to them. Directory listings come in case-insensitive name order,
// "." and ".." first.
#pragma once

#include "plat/kernel/error.h"
#include "plat/kernel/export.h"
#include "plat/kernel/types.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#define FILE_READ_DATA 0x0001u
#define FILE_WRITE_DATA 0x0002u
#define FILE_APPEND_DATA 0x0004u
#define DELETE 0x00010000u

#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_NO_BUFFERING 0x20000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)

#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
#define MOVEFILE_WRITE_THROUGH 0x00000008u

// Status values of an overlapped record's Internal field.
#define STATUS_PENDING ((DWORD)0x00000103L)

struct OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    union {
        struct {
            DWORD Offset;
            DWORD OffsetHigh;
        };
        PVOID Pointer;
    };
    HANDLE hEvent;
};
typedef OVERLAPPED* LPOVERLAPPED;
static_assert(sizeof(OVERLAPPED) == 4 * sizeof(void*), "OVERLAPPED layout");

// True once the transfer of the record has finished.
#define HasOverlappedIoCompleted(lpOverlapped) \
    (__atomic_load_n(&(lpOverlapped)->Internal, __ATOMIC_ACQUIRE) != STATUS_PENDING)

typedef VOID (*LPOVERLAPPED_COMPLETION_ROUTINE)(DWORD dwErrorCode, DWORD dwNumberOfBytesTransfered,
                                                 LPOVERLAPPED lpOverlapped);

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;
typedef WIN32_FIND_DATAA WIN32_FIND_DATA;
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATA;

extern "C" {

PLATKERNEL_API HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                  LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                  DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
// With an OVERLAPPED record the transfer happens at its offset, at once;
// the record then holds the byte count and its event is set.
PLATKERNEL_API BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                             LPOVERLAPPED lpOverlapped);
PLATKERNEL_API BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                              LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
// Queues a write at the record's 64-bit offset. The completion routine runs
// on the calling thread, inside one of its alertable waits (SleepEx,
// WaitForSingleObjectEx, WaitForMultipleObjectsEx with bAlertable TRUE).
// The buffer and the record must stay valid until then. Writes queued by
// one thread are done in the order they were queued. The record's hEvent
// is not used and may carry the caller's own data. Closing the handle
// lets the writes already queued finish; their routines still run.
PLATKERNEL_API BOOL WriteFileEx(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                LPOVERLAPPED lpOverlapped, LPOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine);
PLATKERNEL_API BOOL GetOverlappedResult(HANDLE hFile, LPOVERLAPPED lpOverlapped,
                                        LPDWORD lpNumberOfBytesTransferred, BOOL bWait);
// Waits at most dwMilliseconds (INFINITE: without limit) for the transfer;
// FALSE with WAIT_TIMEOUT when it is still pending then. Any thread may
// wait. bAlertable must be FALSE (ERROR_NOT_SUPPORTED otherwise).
PLATKERNEL_API BOOL GetOverlappedResultEx(HANDLE hFile, LPOVERLAPPED lpOverlapped,
                                          LPDWORD lpNumberOfBytesTransferred, DWORD dwMilliseconds,
                                          BOOL bAlertable);
PLATKERNEL_API DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                                    DWORD dwMoveMethod);
PLATKERNEL_API BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                                     DWORD dwMoveMethod);
PLATKERNEL_API DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
PLATKERNEL_API BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize);
PLATKERNEL_API BOOL SetEndOfFile(HANDLE hFile);
PLATKERNEL_API BOOL FlushFileBuffers(HANDLE hFile);
PLATKERNEL_API BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                                LPFILETIME lpLastWriteTime);
// Closes any handle of the kernel (files, events, mutexes, semaphores,
// threads).
PLATKERNEL_API BOOL CloseHandle(HANDLE hObject);

PLATKERNEL_API BOOL DeleteFileA(LPCSTR lpFileName);
PLATKERNEL_API BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);
PLATKERNEL_API BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);
PLATKERNEL_API BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
// Directories answer FILE_ATTRIBUTE_DIRECTORY; files without any other
// attribute FILE_ATTRIBUTE_NORMAL; a file the owner may not write is
// FILE_ATTRIBUTE_READONLY; a name starting with '.' is FILE_ATTRIBUTE_HIDDEN.
PLATKERNEL_API DWORD GetFileAttributesA(LPCSTR lpFileName);
PLATKERNEL_API BOOL SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes);
PLATKERNEL_API BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
PLATKERNEL_API BOOL RemoveDirectoryA(LPCSTR lpPathName);
PLATKERNEL_API DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
PLATKERNEL_API BOOL SetCurrentDirectoryA(LPCSTR lpPathName);
PLATKERNEL_API DWORD GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart);

// The pattern's last component may hold '*' and '?', matched without
// regard to ASCII case ("*.*" matches every name).
PLATKERNEL_API HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
PLATKERNEL_API BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
PLATKERNEL_API BOOL FindClose(HANDLE hFindFile);
}

#define CreateFile CreateFileA
#define DeleteFile DeleteFileA
#define MoveFile MoveFileA
#define MoveFileEx MoveFileExA
#define CopyFile CopyFileA
#define GetFileAttributes GetFileAttributesA
#define SetFileAttributes SetFileAttributesA
#define CreateDirectory CreateDirectoryA
#define RemoveDirectory RemoveDirectoryA
#define GetCurrentDirectory GetCurrentDirectoryA
#define SetCurrentDirectory SetCurrentDirectoryA
#define GetFullPathName GetFullPathNameA
#define FindFirstFile FindFirstFileA
#define FindNextFile FindNextFileA
