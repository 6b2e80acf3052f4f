// Fonts and text, drawn with FreeType from faces that fontconfig finds.
// "MS Sans Serif", "MS Shell Dlg", "Tahoma" and "Arial" map to DejaVu Sans,
// "Courier New" to DejaVu Sans Mono.
#pragma once

#include "plat/gdi/export.h"
#include "plat/gdi/types.h"

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define OEM_CHARSET 255

#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5

#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
// The family sits in the high four bits and the pitch in the low two, so both share one byte:
// FF_MODERN | FIXED_PITCH is 0x31.
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

// By the Win32 convention the sense is reversed: the bit is set for a variable-pitch font and
// clear for a fixed-pitch one.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04

// Text alignment.
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// Contains the bit of TA_RIGHT (6 is 4 + 2). Mask with TA_CENTER and compare the result; testing
// the TA_RIGHT bit alone would also match centred text.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
// Contains the bit of TA_BOTTOM (24 is 16 + 8), so the vertical alignment too has to be masked
// with TA_BASELINE before comparing.
#define TA_BASELINE 24

// ExtTextOut.
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// DrawText.
#define DT_TOP 0x00000000
// Left and top are zero, so they cannot be tested as bits: they hold when the centre, right or
// bottom flags are absent.
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
// In Win32 this and DT_BOTTOM take effect only together with DT_SINGLELINE.
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
// Measures instead of drawing: the rectangle is updated to enclose the text and no pixels change.
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
// Lets the ellipsis be written back into the caller's string, which is why DrawTextExA takes a
// non-const pointer.
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

// EnumFontFamiliesEx font types.
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

// The LOGFONTA comes first, so a callback given a `const LOGFONTA*` can cast it to this type to
// reach the names. The size is 60 + 64 + 32 + 32 = 188 bytes.
struct ENUMLOGFONTEXA {
  LOGFONTA elfLogFont;
  BYTE elfFullName[64];
  BYTE elfStyle[32];
  BYTE elfScript[32];
};
// Repeats the members of TEXTMETRICA in the same order before adding its own, so a pointer to it
// can be read as a TEXTMETRICA. Keep both in step.
struct NEWTEXTMETRICA {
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
  DWORD ntmFlags;
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
};
struct FONTSIGNATURE {
  DWORD fsUsb[4];
  DWORD fsCsb[2];
};
struct NEWTEXTMETRICEXA {
  NEWTEXTMETRICA ntmTm;
  FONTSIGNATURE ntmFontSig;
};
typedef ENUMLOGFONTEXA ENUMLOGFONTEX;
typedef NEWTEXTMETRICEXA NEWTEXTMETRICEX;
typedef int (*FONTENUMPROCA)(const LOGFONTA* font, const TEXTMETRICA* metric, DWORD type, LPARAM param);
typedef FONTENUMPROCA FONTENUMPROC;

static_assert(sizeof(ENUMLOGFONTEXA) == 188, "ENUMLOGFONTEXA");

// The caller sets cbSize to the size of the structure before the call; uiLengthDrawn is the one
// member that carries a result back.
struct DRAWTEXTPARAMS {
  UINT cbSize;
  int iTabLength;
  int iLeftMargin;
  int iRightMargin;
  UINT uiLengthDrawn;
};

extern "C" {

// In the Win32 convention a positive height asks for a cell height and a negative one for a
// character height, without internal leading.
PLATGDI_API HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                              DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                              DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face);
PLATGDI_API HFONT CreateFontIndirectA(const LOGFONTA* font);
// Calls `proc` with an ENUMLOGFONTEXA and a NEWTEXTMETRICEXA for every face
// (or every style of the face named in `font`); stops when it returns 0.
PLATGDI_API int EnumFontFamiliesExA(HDC hdc, LPLOGFONTA font, FONTENUMPROCA proc, LPARAM param, DWORD flags);

PLATGDI_API BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count);
PLATGDI_API BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                             const INT* dx);
// Text is UTF-8; a count of -1 means NUL-terminated.
PLATGDI_API int DrawTextA(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format);
PLATGDI_API int DrawTextExA(HDC hdc, LPSTR text, int count, LPRECT rect, UINT format, DRAWTEXTPARAMS* params);
PLATGDI_API BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, LPSIZE size);
// `dx` receives running widths from the start of the text, not the width of each character:
// advances of 7, 5 and 6 give 7, 12 and 18.
PLATGDI_API BOOL GetTextExtentExPointA(HDC hdc, LPCSTR text, int count, int maxExtent, LPINT fit, LPINT dx,
                                       LPSIZE size);
PLATGDI_API BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA metrics);
PLATGDI_API int GetTextFaceA(HDC hdc, int count, LPSTR face);
// The character set of the selected font as drawn: every face is drawn as
// ANSI_CHARSET; DEFAULT_CHARSET for a bad DC.
PLATGDI_API int GetTextCharset(HDC hdc);
// Answers the previous alignment, or 0xFFFFFFFF for a bad DC. The value belongs to the state that
// SaveDC and RestoreDC handle.
PLATGDI_API UINT SetTextAlign(HDC hdc, UINT align);
PLATGDI_API UINT GetTextAlign(HDC hdc);
// A bad DC answers 0x80000000, because 0 is an ordinary value for the spacing.
PLATGDI_API int SetTextCharacterExtra(HDC hdc, int extra);
PLATGDI_API int GetTextCharacterExtra(HDC hdc);
}

#define CreateFont CreateFontA
#define CreateFontIndirect CreateFontIndirectA
#define EnumFontFamiliesEx EnumFontFamiliesExA
#define TextOut TextOutA
#define ExtTextOut ExtTextOutA
#define DrawText DrawTextA
#define DrawTextEx DrawTextExA
#define GetTextExtentPoint32 GetTextExtentPoint32A
#define GetTextExtentExPoint GetTextExtentExPointA
#define GetTextMetrics GetTextMetricsA
#define GetTextFace GetTextFaceA
