// Private-profile (ini) files. Sections and keys match without regard to
// ASCII case; values are trimmed of blanks and of one pair of enclosing
// quotes. Lines starting with ';' are comments. Every change rewrites the
// whole file atomically (a temporary file renamed over it) while the file's
// folder is locked, so a crash never leaves half a file. A relative path is
// taken from the current directory.
#pragma once

#include "plat/kernel/error.h"
#include "plat/kernel/export.h"
#include "plat/kernel/types.h"

extern "C" {

// With a null section: the section names; with a null key: the section's
// key names; each ends with a NUL and the list with another. A value that
// does not fit is cut and answers nSize - 1; a list that does not fit is cut
// and ends with two NULs, answering nSize - 2. A missing value gives the
// default without its trailing blanks (a null default is the empty text).
PLATKERNEL_API DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                              LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
// Reads an optional sign and decimal digits; a negative number answers its
// two's-complement bits. A missing or empty value gives nDefault.
PLATKERNEL_API UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);
// Creates the file, section and key as needed; a null string deletes the
// key, a null key deletes the section with all its keys.
PLATKERNEL_API BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                                               LPCSTR lpFileName);
// The section's "key=value" lines, each ending with a NUL, the list with
// another; cut as GetPrivateProfileString cuts a list.
PLATKERNEL_API DWORD GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize,
                                               LPCSTR lpFileName);
PLATKERNEL_API DWORD GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName);
// Replaces the section's lines with the NUL-separated lines of lpString; a
// null lpString deletes the section.
PLATKERNEL_API BOOL WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName);
}

#define GetPrivateProfileString GetPrivateProfileStringA
#define GetPrivateProfileInt GetPrivateProfileIntA
#define WritePrivateProfileString WritePrivateProfileStringA
#define GetPrivateProfileSection GetPrivateProfileSectionA
#define GetPrivateProfileSectionNames GetPrivateProfileSectionNamesA
#define WritePrivateProfileSection WritePrivateProfileSectionA
