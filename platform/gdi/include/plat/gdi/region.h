// Regions (kept as bands of spans) and clipping.
#pragma once

#include "plat/gdi/export.h"
#include "plat/gdi/types.h"

#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR

#define RDH_RECTANGLES 1

struct RGNDATAHEADER {
  DWORD dwSize;
  DWORD iType;
  DWORD nCount;
  DWORD nRgnSize;
  RECT rcBound;
};
struct RGNDATA {
  RGNDATAHEADER rdh;
  char Buffer[1];
};
typedef RGNDATA* LPRGNDATA;
struct XFORM;
static_assert(sizeof(RGNDATAHEADER) == 32, "RGNDATAHEADER");

extern "C" {

PLATGDI_API HRGN CreateRectRgn(int left, int top, int right, int bottom);
PLATGDI_API HRGN CreateRectRgnIndirect(const RECT* rect);
PLATGDI_API HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
PLATGDI_API HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
PLATGDI_API HRGN CreateEllipticRgnIndirect(const RECT* rect);
PLATGDI_API HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
PLATGDI_API BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
PLATGDI_API int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
PLATGDI_API int OffsetRgn(HRGN rgn, int dx, int dy);
PLATGDI_API BOOL EqualRgn(HRGN a, HRGN b);
PLATGDI_API BOOL PtInRegion(HRGN rgn, int x, int y);
PLATGDI_API BOOL RectInRegion(HRGN rgn, const RECT* rect);
PLATGDI_API int GetRgnBox(HRGN rgn, LPRECT rect);
// The region's rectangles, top band first; with no buffer, the bytes needed.
PLATGDI_API DWORD GetRegionData(HRGN rgn, DWORD count, LPRGNDATA data);
// A region from rectangles; transforms are not supported (must be null).
PLATGDI_API HRGN ExtCreateRegion(const XFORM* xform, DWORD count, const RGNDATA* data);
PLATGDI_API BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush);
PLATGDI_API BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int width, int height);
PLATGDI_API BOOL InvertRgn(HDC hdc, HRGN rgn);
PLATGDI_API BOOL PaintRgn(HDC hdc, HRGN rgn);

// Clipping; regions are in device coordinates of the DC.
PLATGDI_API int SelectClipRgn(HDC hdc, HRGN rgn);
PLATGDI_API int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode);
PLATGDI_API int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
PLATGDI_API int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
PLATGDI_API int OffsetClipRgn(HDC hdc, int dx, int dy);
PLATGDI_API int GetClipBox(HDC hdc, LPRECT rect);
// 1 with the clip region copied into `rgn`, 0 when the DC has none.
PLATGDI_API int GetClipRgn(HDC hdc, HRGN rgn);
PLATGDI_API BOOL PtVisible(HDC hdc, int x, int y);
PLATGDI_API BOOL RectVisible(HDC hdc, const RECT* rect);
}
