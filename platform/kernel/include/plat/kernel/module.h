// Modules. "X.dll" and "X.ax" (and a bare "X") name the shared object
// libX.so in the program directory (the executable's folder), matched
// without regard to ASCII case; a name with a '/' looks in that folder
// instead. A module handle is the address the module is loaded at.
// Built-in modules are tables of the platform's own functions registered
// under a Windows library name ("user32.dll"): LoadLibrary and
// GetModuleHandle find them first, and GetProcAddress reaches their
// functions.
#pragma once

#include "plat/kernel/error.h"
#include "plat/kernel/export.h"
#include "plat/kernel/types.h"

#define LOAD_LIBRARY_AS_DATAFILE 0x00000002u
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008u

// What PlatLoadModuleBeside tried and, when it could not open it, why.
struct PLAT_MODULE_BESIDE_RESULT {
    char path[4096]; // the file tried (the bare name when the folder is unknown)
    char why[512];   // empty when the file was opened
};

// One function of a built-in module; a table ends with a null name.
struct PLAT_BUILTIN_PROC {
    const char* name;
    FARPROC proc;
};

extern "C" {

PLATKERNEL_API HMODULE LoadLibraryA(LPCSTR lpLibFileName);
PLATKERNEL_API HMODULE LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
PLATKERNEL_API BOOL FreeLibrary(HMODULE hLibModule);
// Finds exported (default-visibility) functions by name; ordinals are not
// supported.
PLATKERNEL_API FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// Null: the executable. Otherwise a module already loaded in the process.
PLATKERNEL_API HMODULE GetModuleHandleA(LPCSTR lpModuleName);
// Null: the executable's path (/proc/self/exe). A module: its file's path.
// A path that does not fit is cut, answers nSize and sets
// ERROR_INSUFFICIENT_BUFFER.
PLATKERNEL_API DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

// Registers a built-in module; `procs` must stay valid. Registering a name
// again answers the first module.
PLATKERNEL_API HMODULE PlatRegisterBuiltinModule(LPCSTR name, const PLAT_BUILTIN_PROC* procs);

// Opens the private shared object `fileName` from the real folder of the
// object that holds `address` (never through a search path), keeps it
// loaded until exit (local symbols, never unloaded, so leak reports keep
// them) and answers its function `entryName`: null when the file cannot be
// opened (result->why says why) or lacks that function (why stays empty).
PLATKERNEL_API FARPROC PlatLoadModuleBeside(const void* address, LPCSTR fileName, LPCSTR entryName,
                                            PLAT_MODULE_BESIDE_RESULT* result);
}

#define LoadLibrary LoadLibraryA
#define LoadLibraryEx LoadLibraryExA
#define GetModuleHandle GetModuleHandleA
#define GetModuleFileName GetModuleFileNameA
