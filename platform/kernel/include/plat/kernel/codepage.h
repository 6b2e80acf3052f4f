// Code pages. UTF-8 is the "ANSI code page"; WCHAR text is UTF-16.
#pragma once

#include "plat/kernel/export.h"
#include "plat/kernel/error.h"
#include "plat/kernel/types.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_THREAD_ACP 3
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_NO_BEST_FIT_CHARS 0x00000400

extern "C" {

// Converts `cbMultiByte` bytes of UTF-8 (-1: up to and including the NUL)
// to UTF-16. With `cchWideChar` 0 answers the units needed. Answers 0 and
// sets ERROR_INSUFFICIENT_BUFFER when the output does not fit.
PLATKERNEL_API int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte,
                                       LPWSTR wideChar, int cchWideChar);

// Converts UTF-16 to UTF-8; the mirror of MultiByteToWideChar. Unpaired
// surrogates become U+FFFD.
PLATKERNEL_API int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int cchWideChar,
                                       LPSTR multiByte, int cbMultiByte, LPCSTR defaultChar,
                                       LPBOOL usedDefaultChar);
}
