/*
 * Holds the fonts and brushes shared by the toolkit's drawing code, and small helpers for
 * rectangles, lines, arrows and bitmaps. The shared objects are made once, when the library loads,
 * and the getters call Initialize again in case they run earlier. Getters return the shared object
 * itself, so callers must neither delete nor alter it. The drawing helpers return quietly when
 * given no device context.
 */
#include "zkwinui/DrawingUtils.h"

#include <cmath>

// These statics must stay above kLoaded: objects in one source file are constructed in order, and
// Initialize needs the fonts and brushes constructed first.
bool UDrawingUtils::sInitialized = false;
CFont UDrawingUtils::sFont;
CFont UDrawingUtils::sSmallFont;
CFont UDrawingUtils::sCourier18Bold;
CBrush UDrawingUtils::sBlackBrush;
CBrush UDrawingUtils::sLightYellowBrush;
CBrush UDrawingUtils::sLightBlueBrush;
CBrush UDrawingUtils::sRedBrush;
CBrush UDrawingUtils::sWhiteBrush;

namespace {

void MakeFont(CFont& font, int height, int weight, const char* face, BYTE charSet)
{
    // A negative height asks for that character height rather than the cell height, which would
    // include internal leading.
    font.CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, charSet, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
}

// The shared objects exist from the library's load.
const bool kLoaded = UDrawingUtils::Initialize();

} // namespace

bool UDrawingUtils::Initialize()
{
    if (sInitialized)
        return false;
    BYTE charSet = GetDefaultCharSet();
    MakeFont(sFont, -12, FW_NORMAL, "Arial", charSet);
    MakeFont(sSmallFont, -10, FW_NORMAL, "Arial", charSet);
    MakeFont(sCourier18Bold, -18, FW_BOLD, "Courier New", charSet);
    sBlackBrush.CreateSolidBrush(RGB(0, 0, 0));
    sLightYellowBrush.CreateSolidBrush(RGB(255, 255, 128));
    sLightBlueBrush.CreateSolidBrush(RGB(174, 174, 255));
    sRedBrush.CreateSolidBrush(RGB(255, 0, 0));
    sWhiteBrush.CreateSolidBrush(RGB(255, 255, 255));
    sInitialized = true;
    return true;
}

unsigned char UDrawingUtils::GetDefaultCharSet()
{
    HWND desktop = ::GetDesktopWindow();
    HDC dc = ::GetDC(desktop);
    int charSet = ::GetTextCharset(dc);
    if (dc)
        ::ReleaseDC(desktop, dc);
    return static_cast<unsigned char>(charSet);
}

CFont* UDrawingUtils::GetFont()
{
    Initialize();
    return &sFont;
}

CFont* UDrawingUtils::GetSmallFont()
{
    Initialize();
    return &sSmallFont;
}

CFont* UDrawingUtils::GetCourier18Bold()
{
    Initialize();
    return &sCourier18Bold;
}

CBrush& UDrawingUtils::GetLightBlueBrush()
{
    Initialize();
    return sLightBlueBrush;
}

CBrush& UDrawingUtils::GetRedBrush()
{
    Initialize();
    return sRedBrush;
}

CBrush& UDrawingUtils::GetWhiteBrush()
{
    Initialize();
    return sWhiteBrush;
}

void UDrawingUtils::FillRect(CDC* dc, RECT* rect, ULONG colour)
{
    if (!dc || !rect)
        return;
    // Right and bottom count as part of the rectangle here, while GDI leaves them out, hence one
    // more on each. Left 0 and right 9 paint ten columns. The copy keeps the caller's rectangle
    // unchanged.
    RECT r = *rect;
    ++r.right;
    ++r.bottom;
    dc->FillSolidRect(&r, static_cast<COLORREF>(colour));
}

void UDrawingUtils::FillRect(CDC* dc, RECT* rect, CBrush* brush)
{
    if (!dc || !rect)
        return;
    RECT r = *rect;
    ++r.right;
    ++r.bottom;
    dc->FillRect(&r, brush);
}

void UDrawingUtils::FrameRect(CDC* dc, RECT* rect)
{
    Initialize();
    FrameRect(dc, rect, &sBlackBrush);
}

void UDrawingUtils::FrameRect(CDC* dc, RECT* rect, CBrush* brush)
{
    if (!dc || !rect)
        return;
    RECT r = *rect;
    ++r.right;
    ++r.bottom;
    dc->FrameRect(&r, brush);
}

void UDrawingUtils::Line(CDC* dc, POINT& from, POINT& to)
{
    if (!dc)
        return;
    dc->MoveTo(from);
    dc->LineTo(to);
}

void UDrawingUtils::LineWithArrow(CDC* dc, POINT& from, POINT& to, int size)
{
    if (!dc)
        return;
    Line(dc, from, to);
    // The head is laid out as if the line ran to the right, then turned by the line's angle. For a
    // line from (0,0) to (100,0) with size 10, the corners are (90,5) and (90,-5), with the tip at
    // the end point.
    double angle = std::atan2(static_cast<double>(to.y - from.y), static_cast<double>(to.x - from.x));
    double c = std::cos(angle);
    double s = std::sin(angle);
    int half = size / 2;
    auto corner = [&](int dx, int dy) {
        POINT p;
        p.x = to.x + static_cast<LONG>(dx * c - dy * s);
        p.y = to.y + static_cast<LONG>(dx * s + dy * c);
        return p;
    };
    POINT triangle[3] = {to, corner(-size, half), corner(-size, -half)};
    // Outlined and filled with whatever pen and brush the caller has selected.
    dc->Polygon(triangle, 3);
}

void UDrawingUtils::Refresh(CWnd* window)
{
    if (window && window->GetSafeHwnd())
        window->Invalidate(FALSE);
}

POINT UDrawingUtils::TranslatePoint(RealPoint& point)
{
    POINT p;
    // The cast drops the fraction towards zero: 2.9 becomes 2 and -2.9 becomes -2.
    p.x = static_cast<LONG>(point.x);
    p.y = static_cast<LONG>(point.y);
    return p;
}

RealPoint UDrawingUtils::TranslatePoint(POINT& point)
{
    return RealPoint{static_cast<double>(point.x), static_cast<double>(point.y)};
}

bool UDrawingUtils::Equal(RealPoint& a, RealPoint& b)
{
    // An exact comparison without tolerance, so values that differ only by rounding are unequal.
    return a.x == b.x && a.y == b.y;
}

void UDrawingUtils::DrawBitmap(CDC* dc, CBitmap* bitmap, short x, short y)
{
    if (!dc || !bitmap || !bitmap->GetSafeHandle())
        return;
    BITMAP info{};
    if (!bitmap->GetBitmap(&info))
        return;
    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return;
    CBitmap* previous = memory.SelectObject(bitmap);
    // The point given is the bitmap's centre. A width of 5 at x = 10 starts at 8 and covers 8 to
    // 12.
    int left = x - static_cast<int>(std::floor(info.bmWidth / 2.0));
    int top = y - static_cast<int>(std::floor(info.bmHeight / 2.0));
    dc->BitBlt(left, top, info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY);
    // The bitmap must be out of the memory context before that is destroyed, and a bitmap can be
    // selected into only one context at a time.
    memory.SelectObject(previous);
}
