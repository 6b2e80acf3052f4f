// Module resources. The build compiles each module's resource script into
// the module (cmake/Resources.cmake, platform/rc/README.md); these
// functions find its resources by the module's handle, a null handle
// meaning the executable.
//
// Languages: FindResource looks for the neutral language, then US English,
// then takes the first language the resource has. FindResourceEx with a
// language takes that language, then its primary language with
// SUBLANG_NEUTRAL, then the neutral language, and fails with
// ERROR_RESOURCE_LANG_NOT_FOUND otherwise (with the neutral language it
// does as FindResource does).
//
// Errors: a module without resources ERROR_RESOURCE_DATA_NOT_FOUND, a
// missing type ERROR_RESOURCE_TYPE_NOT_FOUND, a missing name
// ERROR_RESOURCE_NAME_NOT_FOUND, a handle that is no module
// ERROR_INVALID_HANDLE.
#pragma once

#include "plat/gdi/types.h"
#include "plat/kernel/error.h"
#include "plat/kernel/module.h"
#include "plat/kernel/types.h"
#include "plat/user/export.h"
#include "plat/user/types.h"

DECLARE_HANDLE(HRSRC);
typedef BYTE* PBYTE;

#define RT_CURSOR MAKEINTRESOURCEA(1)
#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_ICON MAKEINTRESOURCEA(3)
#define RT_MENU MAKEINTRESOURCEA(4)
#define RT_DIALOG MAKEINTRESOURCEA(5)
#define RT_STRING MAKEINTRESOURCEA(6)
#define RT_FONTDIR MAKEINTRESOURCEA(7)
#define RT_FONT MAKEINTRESOURCEA(8)
#define RT_ACCELERATOR MAKEINTRESOURCEA(9)
#define RT_RCDATA MAKEINTRESOURCEA(10)
#define RT_MESSAGETABLE MAKEINTRESOURCEA(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCEA(12)
#define RT_GROUP_ICON MAKEINTRESOURCEA(14)
#define RT_VERSION MAKEINTRESOURCEA(16)
#define RT_DLGINCLUDE MAKEINTRESOURCEA(17)
#define RT_ANICURSOR MAKEINTRESOURCEA(21)
#define RT_ANIICON MAKEINTRESOURCEA(22)
#define RT_DLGINIT MAKEINTRESOURCEA(240)
#define RT_HTML MAKEINTRESOURCEA(23)
#define RT_MANIFEST MAKEINTRESOURCEA(24)

#ifndef MAKELANGID
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
#define PRIMARYLANGID(lgid) ((WORD)(lgid) & 0x3ff)
#define SUBLANGID(lgid) ((WORD)(lgid) >> 10)
#endif
#ifndef LANG_NEUTRAL
#define LANG_NEUTRAL 0x00
#define LANG_GERMAN 0x07
#define LANG_ENGLISH 0x09
#define LANG_FRENCH 0x0c
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_SYS_DEFAULT 0x02
#define SUBLANG_ENGLISH_US 0x01
#define SUBLANG_ENGLISH_UK 0x02
#define SUBLANG_GERMAN 0x01
#endif

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x00000000u
#define LR_MONOCHROME 0x00000001u
#define LR_LOADFROMFILE 0x00000010u
#define LR_DEFAULTSIZE 0x00000040u
#define LR_CREATEDIBSECTION 0x00002000u
#define LR_SHARED 0x00008000u

typedef BOOL(CALLBACK* ENUMRESNAMEPROCA)(HMODULE hModule, LPCSTR lpType, LPSTR lpName, LONG_PTR lParam);

extern "C" {

// Names are MAKEINTRESOURCE ids, "#123" for the id 123, or names matched
// without regard to ASCII case.
PLATUSER_API HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
PLATUSER_API HRSRC FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD wLanguage);
// The resource's data, read-only, valid while its module stays loaded.
// The module is taken from the resource's own handle.
PLATUSER_API HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
PLATUSER_API LPVOID LockResource(HGLOBAL hResData);
PLATUSER_API DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
// Nothing to free; answers FALSE as Windows does.
PLATUSER_API BOOL FreeResource(HGLOBAL hResData);

// Copies the UTF-8 string uID into the buffer, cut to cchBufferMax - 1
// bytes at a character boundary, NUL-terminated; answers the bytes copied.
// With cchBufferMax 0 it answers the string's length in bytes and, when
// lpBuffer is not null, stores there a read-only pointer to the string
// (NUL-terminated in the module). A missing string answers 0 with
// ERROR_RESOURCE_NAME_NOT_FOUND (the type or data error when the module
// has no strings at all) and leaves an empty text in the buffer.
PLATUSER_API int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);

// Calls lpEnumFunc once for each name of the type (names before ids); a
// callback answering FALSE stops it (FALSE, ERROR_RESOURCE_ENUM_USER_STOP).
PLATUSER_API BOOL EnumResourceNamesA(HMODULE hModule, LPCSTR lpType, ENUMRESNAMEPROCA lpEnumFunc, LONG_PTR lParam);

// Images. A bitmap resource becomes a 32-bit device bitmap, or with
// LR_CREATEDIBSECTION a DIB section in the resource's own format. An icon
// or cursor group gives the image whose size is nearest to cx x cy (0: the
// system's icon or cursor size), the deeper one of equal size; images keep
// their own size (nothing is scaled) and PNG images are refused
// (ERROR_INVALID_DATA). LR_SHARED answers the same handle for the same
// module, type, name and size every time; LoadIcon and LoadCursor load
// shared. A null module stands for the system's standard icons and cursors
// (IDI_, IDC_); LR_LOADFROMFILE reads a .bmp, .ico or .cur file by path.
PLATUSER_API HANDLE LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad);
PLATUSER_API HBITMAP LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName);
PLATUSER_API HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
PLATUSER_API HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
// The id of the image of an RT_GROUP_ICON or RT_GROUP_CURSOR directory
// that fits cx x cy best; 0 when there is none.
PLATUSER_API int LookupIconIdFromDirectoryEx(PBYTE presbits, BOOL fIcon, int cxDesired, int cyDesired, UINT Flags);
PLATUSER_API int LookupIconIdFromDirectory(PBYTE presbits, BOOL fIcon);
// An icon or cursor from one RT_ICON or RT_CURSOR image (a cursor's starts
// with its hot spot).
PLATUSER_API HICON CreateIconFromResourceEx(PBYTE presbits, DWORD dwResSize, BOOL fIcon, DWORD dwVer, int cxDesired,
                                            int cyDesired, UINT Flags);
PLATUSER_API HICON CreateIconFromResource(PBYTE presbits, DWORD dwResSize, BOOL fIcon, DWORD dwVer);
}

#define LoadImage LoadImageA
#define LoadBitmap LoadBitmapA
#define LoadIcon LoadIconA
#define LoadCursor LoadCursorA

#define FindResource FindResourceA
#define FindResourceEx FindResourceExA
#define LoadString LoadStringA
#define EnumResourceNames EnumResourceNamesA
