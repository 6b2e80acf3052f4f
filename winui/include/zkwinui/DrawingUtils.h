// Shared fonts and brushes of the user interface and a few drawing helpers.
// Rectangles given to FillRect and FrameRect are inclusive: right and bottom
// are pixels of the rectangle.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "plat/afx.h"

struct RealPoint {
    double x;
    double y;
};

class ZKWINUI_API UDrawingUtils {
public:
    // Makes the shared objects once; false when they already exist. It runs
    // when the library loads, and every getter calls it again.
    static bool Initialize();
    static unsigned char GetDefaultCharSet();

    static CFont* GetFont();
    static CFont* GetSmallFont();
    static CFont* GetCourier18Bold();
    static CBrush& GetLightBlueBrush();
    static CBrush& GetRedBrush();
    static CBrush& GetWhiteBrush();

    static void FillRect(CDC* dc, RECT* rect, ULONG colour);
    // A null brush fills with no brush.
    static void FillRect(CDC* dc, RECT* rect, CBrush* brush);
    // Framed with sBlackBrush.
    static void FrameRect(CDC* dc, RECT* rect);
    static void FrameRect(CDC* dc, RECT* rect, CBrush* brush);
    // With the context's pen.
    static void Line(CDC* dc, POINT& from, POINT& to);
    // The line, then a triangle at `to` pointing along it, `size` long and
    // `size` wide, with the context's pen and brush.
    static void LineWithArrow(CDC* dc, POINT& from, POINT& to, int size);
    // Invalidates the whole client area without erasing.
    static void Refresh(CWnd* window);
    // Coordinates truncated toward zero.
    static POINT TranslatePoint(RealPoint& point);
    static RealPoint TranslatePoint(POINT& point);
    static bool Equal(RealPoint& a, RealPoint& b);
    // The bitmap centred on (x, y).
    static void DrawBitmap(CDC* dc, CBitmap* bitmap, short x, short y);

    static bool sInitialized;
    static CFont sFont;
    static CFont sSmallFont;
    static CFont sCourier18Bold;
    static CBrush sBlackBrush;
    static CBrush sLightYellowBrush;
    static CBrush sLightBlueBrush;
    static CBrush sRedBrush;
    static CBrush sWhiteBrush;
};
