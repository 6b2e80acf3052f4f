// Graphics types: handles, geometry, colours and the structures whose
// layouts files and peers see.
#pragma once

#include "plat/kernel/types.h"

// The window, module and icon handles and the geometry (POINT, SIZE, RECT)
// are the kernel's. GDI objects are void*-based handles.
typedef void* HGDIOBJ;
// These are all the same pointer type to the compiler, so it cannot catch a pen passed as a brush.
// The kind of object has to be checked at run time.
typedef HGDIOBJ HDC;
typedef HGDIOBJ HBITMAP;
typedef HGDIOBJ HPEN;
typedef HGDIOBJ HBRUSH;
typedef HGDIOBJ HFONT;
typedef HGDIOBJ HRGN;
typedef HGDIOBJ HPALETTE;

// Red is in the low byte: 0x00BBGGRR. Pixel words hold red and blue the other way round
// (0x00RRGGBB), so colours are converted on the way to and from a surface.
typedef DWORD COLORREF;
typedef COLORREF* LPCOLORREF;

// The casts keep the low byte of each argument, so 256 becomes 0. RGB(0x12, 0x34, 0x56) gives
// 0x00563412.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))
// RGB leaves the top byte zero, so it cannot produce this value.
#define CLR_INVALID 0xFFFFFFFF

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

#pragma pack(push, 2)
// Two-byte packing puts bfSize at offset 2, as in the file. Natural alignment would insert padding
// and make the structure 16 bytes instead of 14.
struct BITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
#pragma pack(pop)

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  // Negative for a DIB whose first row in memory is the top one; positive for bottom-up rows.
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  // Stands for a table of variable length; the caller allocates room for the real number of
  // entries or for the bit-field masks.
  RGBQUAD bmiColors[1];
};
typedef BITMAPINFO* LPBITMAPINFO;

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  // Aligned to 8 bytes, so four bytes of padding precede it: 32 + 40 + 12 is 84, and the handle
  // starts at 88.
  HANDLE dshSection;
  DWORD dsOffset;
};

struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
};

struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  // Pointer-sized because, depending on the style, it carries either a hatch number or a bitmap
  // handle.
  ULONG_PTR lbHatch;
};

// Counts the terminating NUL, leaving 31 bytes for the name.
#define LF_FACESIZE 32
struct LOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONTA LOGFONT;
typedef LOGFONTA* LPLOGFONTA;
typedef LPLOGFONTA LPLOGFONT;

struct TEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
typedef TEXTMETRICA TEXTMETRIC;
typedef TEXTMETRICA* LPTEXTMETRICA;
typedef LPTEXTMETRICA LPTEXTMETRIC;

struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};
typedef ICONINFO* PICONINFO;

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

static_assert(sizeof(RGBQUAD) == 4, "RGBQUAD");
static_assert(sizeof(BITMAPFILEHEADER) == 14, "BITMAPFILEHEADER");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER");
static_assert(sizeof(BITMAPINFO) == 44, "BITMAPINFO");
static_assert(sizeof(BITMAP) == 32, "BITMAP on 64-bit");
static_assert(sizeof(DIBSECTION) == 104, "DIBSECTION on 64-bit");
static_assert(sizeof(LOGPEN) == 16 && sizeof(LOGBRUSH) == 16, "LOGPEN, LOGBRUSH");
static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA");
static_assert(sizeof(TEXTMETRICA) == 56, "TEXTMETRICA");
static_assert(sizeof(ICONINFO) == 32, "ICONINFO on 64-bit");
static_assert(sizeof(PAINTSTRUCT) == 72, "PAINTSTRUCT on 64-bit");

