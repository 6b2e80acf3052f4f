// GDI objects: bitmaps and DIB sections, pens, brushes, stock objects.
#pragma once

#include "plat/gdi/export.h"
#include "plat/gdi/types.h"

// Object types (GetObjectType).
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
#define OBJ_MEMDC 10
#define OBJ_EXTPEN 11

// Compression of DIBs.
#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
// The colour masks for this mode are three DWORDs stored right after the header, in red, green,
// blue order. GetDIBits writes 0xF800, 0x07E0 and 0x001F there for a 5-6-5 bitmap.
#define BI_BITFIELDS 3L

#define DIB_RGB_COLORS 0
// The colour table then holds 16-bit palette indices instead of RGBQUADs. GetDIBits refuses this
// usage for depths of 8 bits or less.
#define DIB_PAL_COLORS 1

#define CBM_INIT 0x04L

// Pen styles.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
// Selects the low four bits, so a style combined with other pen flags must be masked before it is
// compared with PS_DASH and the like.
#define PS_STYLE_MASK 0x0000000F

// Brush styles and hatches.
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_DIBPATTERN 5
#define BS_PATTERN8X8 7

#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
// Numbering jumps from 8 to 10; 9 names no stock object in this list.
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
// Takes its colour from the DC it is drawn in (SetDCBrushColor), so one shared brush can paint
// differently in two DCs. DC_PEN works the same way with SetDCPenColor.
#define DC_BRUSH 18
#define DC_PEN 19

#define HGDI_ERROR ((HGDIOBJ)(LONG_PTR)-1)

extern "C" {

// Bitmaps. A device-dependent bitmap of 1 bit per pixel is monochrome; any
// other depth is kept as 32-bit pixels. Rows of GetBitmapBits/SetBitmapBits
// are padded to 16 bits, top row first.
PLATGDI_API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
PLATGDI_API HBITMAP CreateBitmapIndirect(const BITMAP* bm);
PLATGDI_API HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
PLATGDI_API HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section,
                                     DWORD offset);
PLATGDI_API HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                                   const BITMAPINFO* bmi, UINT usage);
// With rows padded to 16 bits, a monochrome row of 17 pixels takes 4 bytes here, and one of 16
// pixels takes 2.
PLATGDI_API LONG GetBitmapBits(HBITMAP bitmap, LONG count, LPVOID bits);
PLATGDI_API LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits);
// Call it first with biBitCount 0 and null bits to have the header filled in, then with a buffer.
// The buffer call answers the number of rows copied, the other the height.
PLATGDI_API int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO bmi,
                          UINT usage);
PLATGDI_API int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi,
                          UINT usage);
// Works on the DIB section selected into the DC, not on a bitmap handle; any other selected bitmap
// answers 0.
PLATGDI_API UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors);
PLATGDI_API UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors);
PLATGDI_API BOOL GetBitmapDimensionEx(HBITMAP bitmap, LPSIZE size);

// Pens and brushes.
PLATGDI_API HPEN CreatePen(int style, int width, COLORREF color);
PLATGDI_API HPEN CreatePenIndirect(const LOGPEN* pen);
PLATGDI_API HBRUSH CreateSolidBrush(COLORREF color);
PLATGDI_API HBRUSH CreateHatchBrush(int hatch, COLORREF color);
PLATGDI_API HBRUSH CreatePatternBrush(HBITMAP bitmap);
PLATGDI_API HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);

// Every object.
PLATGDI_API HGDIOBJ GetStockObject(int index);
PLATGDI_API BOOL DeleteObject(HGDIOBJ object);
PLATGDI_API int GetObjectA(HGDIOBJ object, int size, LPVOID buffer);
PLATGDI_API DWORD GetObjectType(HGDIOBJ object);
}

// The macro replaces this identifier wherever the header is included, even as a member name of an
// unrelated class.
#define GetObject GetObjectA
