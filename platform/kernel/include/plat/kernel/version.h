// Version records of module files. The build stamps every module with a
// record (the CMake function zk_version_stamp) that these functions read
// from the file by path. The block they give holds a tree of nodes, each
// WORD wLength (of the node with its children), WORD wValueLength (bytes),
// its NUL-terminated key in UTF-8, padding to 4 bytes, its value, padding
// to 4 bytes, and its children: "VS_VERSION_INFO" with a VS_FIXEDFILEINFO,
// "StringFileInfo" with the table "040904b0" of texts, and "VarFileInfo"
// with "Translation". VerQueryValue answers "\" (the VS_FIXEDFILEINFO),
// "\VarFileInfo\Translation" and "\StringFileInfo\040904b0\<Name>" (a
// text, its length counting the NUL); keys match without regard to case.
#pragma once

#include "plat/kernel/error.h"
#include "plat/kernel/export.h"
#include "plat/kernel/types.h"

typedef UINT* PUINT;

#define VS_FFI_SIGNATURE 0xFEEF04BDu
#define VS_FFI_STRUCVERSION 0x00010000u
#define VS_FFI_FILEFLAGSMASK 0x0000003Fu
#define VS_FF_DEBUG 0x00000001u
#define VS_FF_PRERELEASE 0x00000002u
#define VOS_UNKNOWN 0x00000000u
#define VOS_NT_WINDOWS32 0x00040004u
#define VFT_UNKNOWN 0x00000000u
#define VFT_APP 0x00000001u
#define VFT_DLL 0x00000002u
#define VFT2_UNKNOWN 0x00000000u

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52, "VS_FIXEDFILEINFO layout");

extern "C" {

// The size of the file's version block; 0 when the file has none
// (ERROR_RESOURCE_TYPE_NOT_FOUND) or cannot be read.
PLATKERNEL_API DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle);
// Fails with ERROR_INSUFFICIENT_BUFFER when dwLen is below the block's size.
PLATKERNEL_API BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
PLATKERNEL_API BOOL VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen);
}

#define GetFileVersionInfoSize GetFileVersionInfoSizeA
#define GetFileVersionInfo GetFileVersionInfoA
#define VerQueryValue VerQueryValueA
