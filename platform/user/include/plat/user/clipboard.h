// Movable global memory and the clipboard.
#pragma once

#include "plat/user/export.h"
#include "plat/user/types.h"

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_RIFF 11
#define CF_WAVE 12
#define CF_UNICODETEXT 13
#define CF_HDROP 15
#define CF_LOCALE 16
#define CF_DIBV5 17
#define CF_OWNERDISPLAY 0x0080
#define CF_PRIVATEFIRST 0x0200
#define CF_PRIVATELAST 0x02FF
#define CF_GDIOBJFIRST 0x0300
#define CF_GDIOBJLAST 0x03FF

#define WM_RENDERFORMAT 0x0305
#define WM_RENDERALLFORMATS 0x0306
#define WM_DESTROYCLIPBOARD 0x0307
#define WM_CLIPBOARDUPDATE 0x031D

extern "C" {

// A moveable block is reached through GlobalLock; a fixed block's handle is
// its address. Sizes may be 0.
PLATUSER_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
PLATUSER_API HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);
PLATUSER_API LPVOID GlobalLock(HGLOBAL mem);
// FALSE once the lock count is back to 0 (then GetLastError is NO_ERROR).
PLATUSER_API BOOL GlobalUnlock(HGLOBAL mem);
PLATUSER_API SIZE_T GlobalSize(HGLOBAL mem);
PLATUSER_API UINT GlobalFlags(HGLOBAL mem);
PLATUSER_API HGLOBAL GlobalHandle(LPCVOID pointer);
// Null when freed, the handle itself when it is not a global block.
PLATUSER_API HGLOBAL GlobalFree(HGLOBAL mem);

// The clipboard belongs to the program: formats registered here, private
// ones included, pass between all of its windows.
PLATUSER_API UINT RegisterClipboardFormatA(LPCSTR name);
PLATUSER_API int GetClipboardFormatNameA(UINT format, LPSTR name, int maxCount);
PLATUSER_API BOOL OpenClipboard(HWND owner);
PLATUSER_API BOOL CloseClipboard();
PLATUSER_API BOOL EmptyClipboard();
// The clipboard takes the block: a global memory handle, for CF_BITMAP,
// CF_PALETTE and the CF_GDIOBJ range a graphics object (deleted through the
// graphics hooks), for the CF_PRIVATE range a value the owner frees on
// WM_DESTROYCLIPBOARD. Fails unless the calling thread has the clipboard
// open. CF_TEXT and CF_UNICODETEXT are made from each other on request.
PLATUSER_API HANDLE SetClipboardData(UINT format, HANDLE data);
PLATUSER_API HANDLE GetClipboardData(UINT format);
PLATUSER_API BOOL IsClipboardFormatAvailable(UINT format);
PLATUSER_API UINT EnumClipboardFormats(UINT format);
PLATUSER_API int CountClipboardFormats();
PLATUSER_API HWND GetClipboardOwner();
PLATUSER_API HWND GetOpenClipboardWindow();
}

#define RegisterClipboardFormat RegisterClipboardFormatA
#define GetClipboardFormatName GetClipboardFormatNameA
