// Processes and debug output.
//
// CreateProcess starts a program with posix_spawn and an argument vector,
// never through a shell. The command line is split as Windows splits it
// (blanks separate, double quotes group, backslashes escape only the quotes
// they precede). Without lpApplicationName its first word names the
// program: a word with '/' is a path; otherwise the program directory, the
// current directory and then PATH are searched. The process handle (and
// the thread handle, the same process) is signalled when the program ends;
// GetExitCodeProcess then answers its exit status (128 + the signal for a
// program killed by one), STILL_ACTIVE before. Standard handles are the
// caller's; consoles do not exist, so CREATE_NEW_CONSOLE and the show
// fields of STARTUPINFO are accepted and change nothing.
#pragma once

#include "plat/kernel/error.h"
#include "plat/kernel/export.h"
#include "plat/kernel/types.h"

#define DEBUG_PROCESS 0x00000001u
#define DEBUG_ONLY_THIS_PROCESS 0x00000002u
#define CREATE_SUSPENDED 0x00000004u
#define DETACHED_PROCESS 0x00000008u
#define CREATE_NEW_CONSOLE 0x00000010u
#define NORMAL_PRIORITY_CLASS 0x00000020u
#define IDLE_PRIORITY_CLASS 0x00000040u
#define HIGH_PRIORITY_CLASS 0x00000080u
#define REALTIME_PRIORITY_CLASS 0x00000100u
#define CREATE_NEW_PROCESS_GROUP 0x00000200u
#define CREATE_UNICODE_ENVIRONMENT 0x00000400u
#define CREATE_DEFAULT_ERROR_MODE 0x04000000u
#define CREATE_NO_WINDOW 0x08000000u
#define BELOW_NORMAL_PRIORITY_CLASS 0x00004000u
#define ABOVE_NORMAL_PRIORITY_CLASS 0x00008000u

#define STARTF_USESHOWWINDOW 0x00000001u
#define STARTF_USESIZE 0x00000002u
#define STARTF_USEPOSITION 0x00000004u
#define STARTF_USECOUNTCHARS 0x00000008u
#define STARTF_USEFILLATTRIBUTE 0x00000010u
#define STARTF_FORCEONFEEDBACK 0x00000040u
#define STARTF_FORCEOFFFEEDBACK 0x00000080u
#define STARTF_USESTDHANDLES 0x00000100u

struct STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
typedef STARTUPINFOA* LPSTARTUPINFOA;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
typedef PROCESS_INFORMATION* LPPROCESS_INFORMATION;

// Debug output goes to the hook when one is set, else by ZK_DEBUG: unset,
// empty or "0" drops it (as Windows does without a debugger), a value with
// a '/' appends it to that file, any other value writes it to stderr.
typedef void (*PLAT_DEBUG_OUTPUT_HOOK)(LPCSTR text);

extern "C" {

// lpCommandLine may be changed by Windows; here it is only read. Fails with
// ERROR_FILE_NOT_FOUND for a program that is not found,
// ERROR_ACCESS_DENIED for one that may not be run, ERROR_NOT_SUPPORTED
// for CREATE_SUSPENDED, the debug flags and STARTF_USESTDHANDLES.
// lpEnvironment, when given, is a block of "name=value" texts ending with
// an empty one; lpCurrentDirectory is the program's working folder.
PLATKERNEL_API BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine,
                                   LPSECURITY_ATTRIBUTES lpProcessAttributes, LPSECURITY_ATTRIBUTES lpThreadAttributes,
                                   BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID lpEnvironment,
                                   LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                                   LPPROCESS_INFORMATION lpProcessInformation);
PLATKERNEL_API BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);

PLATKERNEL_API void OutputDebugStringA(LPCSTR lpOutputString);
PLATKERNEL_API void PlatSetDebugOutputHook(PLAT_DEBUG_OUTPUT_HOOK hook);
}

#define CreateProcess CreateProcessA
#define STARTUPINFO STARTUPINFOA
#define LPSTARTUPINFO LPSTARTUPINFOA
#define OutputDebugString OutputDebugStringA
