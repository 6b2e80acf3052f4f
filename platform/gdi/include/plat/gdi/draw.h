// Drawing: rectangles, lines, shapes, edges and frame controls; rectangle
// helpers.
#pragma once

#include "plat/gdi/export.h"
#include "plat/gdi/types.h"

// DrawEdge.
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
// The outer and inner masks, 0x0003 and 0x000C, separate the two rings of an edge.
#define BDR_OUTER (BDR_RAISEDOUTER | BDR_SUNKENOUTER)
#define BDR_INNER (BDR_RAISEDINNER | BDR_SUNKENINNER)
#define BDR_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define BDR_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
// Mixed rings give a groove or a ridge: etched is 0x0002 | 0x0004 = 0x0006, bump is 0x0001 |
// 0x0008 = 0x0009.
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_TOPLEFT (BF_TOP | BF_LEFT)
#define BF_TOPRIGHT (BF_TOP | BF_RIGHT)
#define BF_BOTTOMLEFT (BF_BOTTOM | BF_LEFT)
#define BF_BOTTOMRIGHT (BF_BOTTOM | BF_RIGHT)
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_DIAGONAL 0x0010
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
// Asks for the rectangle to be shrunk to the area inside the edge, which is why DrawEdge takes a
// writable LPRECT.
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000

// DrawFrameControl.
#define DFC_CAPTION 1
#define DFC_MENU 2
#define DFC_SCROLL 3
#define DFC_BUTTON 4
#define DFC_POPUPMENU 5
// The low values have meaning only together with a DFC_ type: 0x0000 is a close button, a menu
// arrow, an up arrow or a check box.
#define DFCS_CAPTIONCLOSE 0x0000
#define DFCS_CAPTIONMIN 0x0001
#define DFCS_CAPTIONMAX 0x0002
// The caption kinds are plain numbers, not flags: 3 is restore, not minimize combined with
// maximize.
#define DFCS_CAPTIONRESTORE 0x0003
#define DFCS_CAPTIONHELP 0x0004
#define DFCS_MENUARROW 0x0000
#define DFCS_MENUCHECK 0x0001
#define DFCS_MENUBULLET 0x0002
#define DFCS_MENUARROWRIGHT 0x0004
#define DFCS_SCROLLUP 0x0000
#define DFCS_SCROLLDOWN 0x0001
#define DFCS_SCROLLLEFT 0x0002
#define DFCS_SCROLLRIGHT 0x0003
#define DFCS_SCROLLCOMBOBOX 0x0005
#define DFCS_SCROLLSIZEGRIP 0x0008
#define DFCS_BUTTONCHECK 0x0000
#define DFCS_BUTTONRADIOIMAGE 0x0001
#define DFCS_BUTTONRADIOMASK 0x0002
#define DFCS_BUTTONRADIO 0x0004
#define DFCS_BUTTON3STATE 0x0008
#define DFCS_BUTTONPUSH 0x0010
// From here on the values are separate bits to add to a kind: a checked push button is 0x0010 |
// 0x0400 = 0x0410.
#define DFCS_INACTIVE 0x0100
#define DFCS_PUSHED 0x0200
#define DFCS_CHECKED 0x0400
#define DFCS_TRANSPARENT 0x0800
#define DFCS_HOT 0x1000
#define DFCS_ADJUSTRECT 0x2000
#define DFCS_FLAT 0x4000
#define DFCS_MONO 0x8000

extern "C" {

PLATGDI_API int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
PLATGDI_API int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
PLATGDI_API BOOL InvertRect(HDC hdc, const RECT* rect);
// Drawn by XOR as in Win32, so a second call with the same rectangle removes it.
PLATGDI_API BOOL DrawFocusRect(HDC hdc, const RECT* rect);
PLATGDI_API BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
PLATGDI_API BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
PLATGDI_API BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
PLATGDI_API BOOL Polygon(HDC hdc, const POINT* points, int count);
// Unlike Polygon, does not join the last point to the first.
PLATGDI_API BOOL Polyline(HDC hdc, const POINT* points, int count);
PLATGDI_API BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old);
// Moves the current position to the end point but leaves that pixel undrawn, so joined lines do
// not draw it twice.
PLATGDI_API BOOL LineTo(HDC hdc, int x, int y);
PLATGDI_API BOOL GetCurrentPositionEx(HDC hdc, LPPOINT pos);
PLATGDI_API BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags);
PLATGDI_API BOOL DrawFrameControl(HDC hdc, LPRECT rect, UINT type, UINT state);

// Rectangle helpers.
PLATGDI_API BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
PLATGDI_API BOOL SetRectEmpty(LPRECT rect);
PLATGDI_API BOOL CopyRect(LPRECT dest, const RECT* src);
PLATGDI_API BOOL IsRectEmpty(const RECT* rect);
PLATGDI_API BOOL EqualRect(const RECT* a, const RECT* b);
// Right and bottom are outside: {0, 0, 10, 10} contains (0, 0) and (9, 9) but not (10, 10).
PLATGDI_API BOOL PtInRect(const RECT* rect, POINT pt);
PLATGDI_API BOOL OffsetRect(LPRECT rect, int dx, int dy);
// Moves each side outward: {10, 10, 20, 20} by 2, 3 becomes {8, 7, 22, 23}. Negative amounts
// shrink it.
PLATGDI_API BOOL InflateRect(LPRECT rect, int dx, int dy);
PLATGDI_API BOOL IntersectRect(LPRECT dest, const RECT* a, const RECT* b);
PLATGDI_API BOOL UnionRect(LPRECT dest, const RECT* a, const RECT* b);
// The result must be one rectangle, so b cuts only where it spans a fully in one direction: {0, 0,
// 10, 10} less {5, 0, 10, 10} is {0, 0, 5, 10}, while a corner overlap leaves a whole.
PLATGDI_API BOOL SubtractRect(LPRECT dest, const RECT* a, const RECT* b);
}
