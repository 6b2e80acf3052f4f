// Device contexts: memory, screen and window DCs, their state, and blits.
#pragma once

#include "plat/gdi/export.h"
#include "plat/gdi/types.h"

// Ternary raster operations.
#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062
#define NOMIRRORBITMAP 0x80000000
#define CAPTUREBLT 0x40000000

// Binary raster operations (SetROP2).
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// Stretch modes. Every mode samples the nearest source pixel.
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

// Polygon fill modes.
#define ALTERNATE 1
#define WINDING 2

#define MM_TEXT 1

// GetDCEx flags.
#define DCX_WINDOW 0x00000001L
#define DCX_CACHE 0x00000002L
#define DCX_NORESETATTRS 0x00000004L
#define DCX_CLIPCHILDREN 0x00000008L
#define DCX_CLIPSIBLINGS 0x00000010L
#define DCX_PARENTCLIP 0x00000020L
#define DCX_EXCLUDERGN 0x00000040L
#define DCX_INTERSECTRGN 0x00000080L
#define DCX_EXCLUDEUPDATE 0x00000100L
#define DCX_INTERSECTUPDATE 0x00000200L
#define DCX_LOCKWINDOWUPDATE 0x00000400L
// Clip children and siblings as the window's styles say (GetDC,
// GetWindowDC and BeginPaint); without it only the flags given clip.
#define DCX_USESTYLE 0x00010000L
#define DCX_VALIDATE 0x00200000L

// GetDeviceCaps indices.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
#define NUMCOLORS 24
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define VREFRESH 116
#define DESKTOPVERTRES 117
#define DESKTOPHORZRES 118
#define DT_RASDISPLAY 1
#define RC_BITBLT 1
#define RC_BITMAP64 8
#define RC_DI_BITMAP 0x0080
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000

// A surface that a window DC draws into: a 32-bit BGRA framebuffer (top row
// first) owned by the windowing layer.
struct PlatSurface {
  BYTE* bits;
  LONG width;
  LONG height;
  LONG stride;  // bytes from one row to the next
};

// What the windowing layer gives a window DC: the framebuffer, where the
// DC's (0, 0) lies in it, and the area the DC may draw in (surface
// coordinates; null: the whole surface). The region is copied.
struct PlatWindowDCInfo {
  PlatSurface surface;
  POINT origin;
  HRGN visible;
};

// The windowing layer's side of window DCs. Every member may be null.
struct PlatWindowDCHooks {
  // Describes the DC of `hwnd` for the DCX_ flags; FALSE: no such window.
  BOOL (*describe)(HWND hwnd, DWORD flags, PlatWindowDCInfo* info);
  // Called by BeginPaint after the DC is made: fills the paint rectangle
  // (DC coordinates) and whether the background still needs erasing, and
  // validates the update region. May restrict `info`'s visible area.
  BOOL (*beginPaint)(HWND hwnd, PlatWindowDCInfo* info, RECT* paint, BOOL* erase);
  void (*endPaint)(HWND hwnd);
  // Called when a window DC is released (the windowing layer may present).
  void (*released)(HWND hwnd);
  // Called by BeginPaint with its DC when the background needs erasing:
  // sends WM_ERASEBKGND; TRUE when the window erased.
  BOOL (*eraseBackground)(HWND hwnd, HDC hdc);
};

extern "C" {

PLATGDI_API void PlatSetWindowDCHooks(const PlatWindowDCHooks* hooks);
// The screen: the surface that GetDC(NULL) draws into (1024 x 768 until set).
// The surface's bits stay the caller's.
PLATGDI_API void PlatSetScreenSurface(const PlatSurface* surface);
PLATGDI_API BOOL PlatGetScreenSize(LONG* width, LONG* height);

PLATGDI_API HDC CreateCompatibleDC(HDC hdc);
PLATGDI_API BOOL DeleteDC(HDC hdc);
PLATGDI_API HDC GetDC(HWND hwnd);
PLATGDI_API HDC GetWindowDC(HWND hwnd);
PLATGDI_API HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
PLATGDI_API int ReleaseDC(HWND hwnd, HDC hdc);
PLATGDI_API HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
PLATGDI_API BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
PLATGDI_API HWND WindowFromDC(HDC hdc);

PLATGDI_API int SaveDC(HDC hdc);
PLATGDI_API BOOL RestoreDC(HDC hdc, int saved);
PLATGDI_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
PLATGDI_API HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
PLATGDI_API int GetDeviceCaps(HDC hdc, int index);

PLATGDI_API COLORREF SetTextColor(HDC hdc, COLORREF color);
PLATGDI_API COLORREF GetTextColor(HDC hdc);
PLATGDI_API COLORREF SetBkColor(HDC hdc, COLORREF color);
PLATGDI_API COLORREF GetBkColor(HDC hdc);
PLATGDI_API int SetBkMode(HDC hdc, int mode);
PLATGDI_API int GetBkMode(HDC hdc);
PLATGDI_API int SetROP2(HDC hdc, int rop2);
PLATGDI_API int GetROP2(HDC hdc);
PLATGDI_API int SetStretchBltMode(HDC hdc, int mode);
PLATGDI_API int GetStretchBltMode(HDC hdc);
PLATGDI_API int SetPolyFillMode(HDC hdc, int mode);
PLATGDI_API int GetPolyFillMode(HDC hdc);
PLATGDI_API int SetMapMode(HDC hdc, int mode);
PLATGDI_API int GetMapMode(HDC hdc);
PLATGDI_API COLORREF SetDCBrushColor(HDC hdc, COLORREF color);
PLATGDI_API COLORREF SetDCPenColor(HDC hdc, COLORREF color);

PLATGDI_API BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old);
PLATGDI_API BOOL GetViewportOrgEx(HDC hdc, LPPOINT org);
PLATGDI_API BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old);
PLATGDI_API BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old);
PLATGDI_API BOOL GetWindowOrgEx(HDC hdc, LPPOINT org);
PLATGDI_API BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old);
PLATGDI_API BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old);
PLATGDI_API BOOL GetBrushOrgEx(HDC hdc, LPPOINT org);
PLATGDI_API BOOL LPtoDP(HDC hdc, LPPOINT points, int count);
PLATGDI_API BOOL DPtoLP(HDC hdc, LPPOINT points, int count);

// Blits. Formats convert as GDI does: a monochrome source on a colour
// destination takes the text colour for 0 bits and the background colour for
// 1 bits; a colour source on a monochrome destination gives 1 where the
// source equals the source DC's background colour.
PLATGDI_API BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
PLATGDI_API BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                            int srcWidth, int srcHeight, DWORD rop);
PLATGDI_API BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
PLATGDI_API BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                                int srcWidth, int srcHeight, UINT transparent);
PLATGDI_API int StretchDIBits(HDC hdc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                              int srcHeight, const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop);
PLATGDI_API int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int srcX, int srcY,
                                  UINT startScan, UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage);
PLATGDI_API COLORREF GetPixel(HDC hdc, int x, int y);
PLATGDI_API COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
PLATGDI_API BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);
PLATGDI_API BOOL GdiFlush();
}
