// Icons and cursors: a mask and a colour bitmap, drawn as GDI draws them
// (mask ANDed, colour XORed; a 32-bit colour bitmap with alpha is blended).
#pragma once

#include "plat/gdi/export.h"
#include "plat/gdi/types.h"

#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_COMPAT 0x0004
#define DI_DEFAULTSIZE 0x0008
#define DI_NOMIRROR 0x0010

#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_UPARROW MAKEINTRESOURCEA(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEA(32642)
#define IDC_SIZENESW MAKEINTRESOURCEA(32643)
#define IDC_SIZEWE MAKEINTRESOURCEA(32644)
#define IDC_SIZENS MAKEINTRESOURCEA(32645)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_NO MAKEINTRESOURCEA(32648)
#define IDC_HAND MAKEINTRESOURCEA(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEA(32650)
#define IDC_HELP MAKEINTRESOURCEA(32651)

#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDI_HAND MAKEINTRESOURCEA(32513)
#define IDI_QUESTION MAKEINTRESOURCEA(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEA(32515)
#define IDI_ASTERISK MAKEINTRESOURCEA(32516)
#define IDI_WINLOGO MAKEINTRESOURCEA(32517)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

extern "C" {

// The bitmaps are copied; the caller keeps and deletes its own.
PLATGDI_API HICON CreateIconIndirect(PICONINFO info);
PLATGDI_API HICON CopyIcon(HICON icon);
// Gives new copies of the mask and colour bitmaps; the caller deletes them.
PLATGDI_API BOOL GetIconInfo(HICON icon, PICONINFO info);
PLATGDI_API BOOL DestroyIcon(HICON icon);
PLATGDI_API BOOL DestroyCursor(HCURSOR cursor);
PLATGDI_API BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
PLATGDI_API BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int width, int height, UINT step,
                            HBRUSH flickerFree, UINT flags);
// The shared standard cursors (IDC_) and icons (IDI_), drawn by the
// platform; null for an unknown id. They are never destroyed.
PLATGDI_API HCURSOR PlatGetStandardCursor(LPCSTR id);
PLATGDI_API HICON PlatGetStandardIcon(LPCSTR id);
}
