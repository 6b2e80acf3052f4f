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

// Multibyte strings. The multibyte code page is UTF-8: a character is one
// UTF-8 sequence (a byte that starts no valid sequence is a character of
// its own), a character's value is its code point, and case is ASCII case.
PLATKERNEL_API unsigned char* _mbsinc(const unsigned char* current);
// The start of the character before `current`; null when `current` is at
// or before `start`.
PLATKERNEL_API unsigned char* _mbsdec(const unsigned char* start, const unsigned char* current);
PLATKERNEL_API unsigned int _mbsnextc(const unsigned char* str);
// Bytes of the character at `c`.
PLATKERNEL_API size_t _mbclen(const unsigned char* c);
PLATKERNEL_API size_t _mbslen(const unsigned char* str);
PLATKERNEL_API unsigned char* _mbschr(const unsigned char* str, unsigned int c);
PLATKERNEL_API unsigned char* _mbsrchr(const unsigned char* str, unsigned int c);
PLATKERNEL_API unsigned char* _mbsstr(const unsigned char* str, const unsigned char* strSearch);
PLATKERNEL_API unsigned char* _mbscpy(unsigned char* dest, const unsigned char* src);
// Copies at most `count` characters; a shorter source is padded with NULs
// up to `count`, a longer one is not terminated.
PLATKERNEL_API unsigned char* _mbsncpy(unsigned char* dest, const unsigned char* src, size_t count);
// Copies at most `count` bytes, never part of a character.
PLATKERNEL_API unsigned char* _mbsnbcpy(unsigned char* dest, const unsigned char* src, size_t count);
PLATKERNEL_API unsigned char* _mbscat(unsigned char* dest, const unsigned char* src);
PLATKERNEL_API int _mbscmp(const unsigned char* a, const unsigned char* b);
PLATKERNEL_API int _mbsicmp(const unsigned char* a, const unsigned char* b);
// Compare at most `count` characters.
PLATKERNEL_API int _mbsncmp(const unsigned char* a, const unsigned char* b, size_t count);
PLATKERNEL_API int _mbsnicmp(const unsigned char* a, const unsigned char* b, size_t count);
PLATKERNEL_API unsigned char* _mbslwr(unsigned char* str);
PLATKERNEL_API unsigned char* _mbsupr(unsigned char* str);
}
