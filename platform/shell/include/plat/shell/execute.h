// Opening documents, folders and web addresses with the desktop's
// associated program.
//
// ShellExecute runs "xdg-open" (found on PATH) with the one target as its
// argument vector, never through a shell, and returns at once. The verb
// must be "open" (or null or empty). The target is a web address of the
// http or https scheme, or a path: a relative path is taken from
// lpDirectory (or the current directory) and handed on as an absolute
// path, and it must exist. Any other scheme, and any text with control
// characters, is refused with SE_ERR_NOASSOC. lpParameters are not passed
// on: a document opens without them. A target wholly enclosed in double
// quotes is the text inside them.
#pragma once

#include "plat/kernel/types.h"
#include "plat/shell/export.h"

// The show commands (SW_) are the kernel's.

// Results of ShellExecute at or below 32 are errors.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_DDETIMEOUT 28
#define SE_ERR_DDEFAIL 29
#define SE_ERR_DDEBUSY 30
#define SE_ERR_NOASSOC 31
#define SE_ERR_DLLNOTFOUND 32

extern "C" {

// Answers a value above 32 when the opener was started.
PLATSHELL_API HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                                      LPCSTR lpDirectory, INT nShowCmd);
}

#define ShellExecute ShellExecuteA
