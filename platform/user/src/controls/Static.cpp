// The "Static" class: text, etched lines and frames, rectangles, icons and
// bitmaps.
#include "ControlsInternal.h"

namespace platctl {
namespace {

// Both handles belong to the application: nothing here deletes them, so the font and image must
// outlive their use by the control.
struct StaticState {
    HFONT font = nullptr;
    HANDLE image = nullptr;
};

// The type is a number held in the low bits, not a set of flags, so callers compare the masked
// value as a whole.
UINT Type(DWORD style)
{
    return style & SS_TYPEMASK;
}

// Turns the style into DrawText flags in three steps, each able to adjust the one before.
// SS_CENTER with SS_CENTERIMAGE starts as DT_CENTER with DT_WORDBREAK and ends as DT_CENTER,
// DT_SINGLELINE and DT_VCENTER, plus the tab expansion.
UINT TextFormat(DWORD style)
{
    UINT format = DT_EXPANDTABS;
    switch (Type(style)) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    // Assigned rather than added, so simple text also loses DT_EXPANDTABS.
    case SS_SIMPLE: format = DT_LEFT | DT_SINGLELINE; break;
    case SS_LEFTNOWORDWRAP: format |= DT_LEFT; break;
    default: format |= DT_LEFT | DT_WORDBREAK; break;
    }
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    // DT_VCENTER works only together with DT_SINGLELINE, so word breaking has to go.
    if (style & SS_CENTERIMAGE)
        format = (format & ~static_cast<UINT>(DT_WORDBREAK)) | DT_SINGLELINE | DT_VCENTER;
    // The ellipsis bits form one field: SS_WORDELLIPSIS is the end and path bits together, so
    // testing single bits would mistake it for either.
    switch (style & SS_ELLIPSISMASK) {
    case SS_ENDELLIPSIS: format |= DT_END_ELLIPSIS | DT_SINGLELINE; break;
    case SS_PATHELLIPSIS: format |= DT_PATH_ELLIPSIS | DT_SINGLELINE; break;
    case SS_WORDELLIPSIS: format |= DT_WORD_ELLIPSIS | DT_SINGLELINE; break;
    default: break;
    }
    return format;
}

void PaintText(HWND hwnd, HDC hdc, const StaticState& s, DWORD style)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    HGDIOBJ oldFont = SelectObject(hdc, ControlFont(s.font));
    HBRUSH brush = ParentColors(hwnd, hdc, WM_CTLCOLORSTATIC);
    FillRect(hdc, &rc, brush);
    WindowText text(hwnd);
    UINT format = TextFormat(style);
    if (IsWindowEnabled(hwnd)) {
        DrawTextA(hdc, text.c_str(), -1, &rc, format);
    } else {
        // Set after ParentColors, so the gray replaces whatever text colour the DC holds by then.
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
        DrawTextA(hdc, text.c_str(), -1, &rc, format);
    }
    SelectObject(hdc, oldFont);
}

// Answers the size in pixels, or false when the handle can't be read as the expected kind; the
// painter then leaves just the background.
bool ImageSize(HANDLE image, bool icon, SIZE* size)
{
    BITMAP bm{};
    if (!icon) {
        if (!GetObjectA(image, sizeof bm, &bm))
            return false;
        *size = SIZE{bm.bmWidth, bm.bmHeight};
        return true;
    }
    // GetIconInfo hands out fresh copies of the icon's bitmaps, which this function owns and must
    // delete on each path below.
    ICONINFO info{};
    if (!GetIconInfo(static_cast<HICON>(image), &info))
        return false;
    // A monochrome icon has no colour bitmap; its mask holds two images one above the other, so
    // the height is halved: a 32 by 64 mask means a 32 by 32 icon.
    HBITMAP measured = info.hbmColor ? info.hbmColor : info.hbmMask;
    bool ok = GetObjectA(measured, sizeof bm, &bm) != 0;
    *size = SIZE{bm.bmWidth, info.hbmColor ? bm.bmHeight : bm.bmHeight / 2};
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return ok;
}

void PaintImage(HWND hwnd, HDC hdc, const StaticState& s, DWORD style)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH brush = ParentColors(hwnd, hdc, WM_CTLCOLORSTATIC);
    FillRect(hdc, &rc, brush);
    bool icon = Type(style) == SS_ICON;
    SIZE size{};
    // Tested after the fill, so a control without a usable image still shows a clean background.
    if (!s.image || !ImageSize(s.image, icon, &size))
        return;
    int x = rc.left;
    int y = rc.top;
    if (style & SS_CENTERIMAGE) {
        // A 32 pixel image in a 100 pixel control starts at 34. A larger image gets a negative
        // offset, -6 for a control 20 wide, and is cropped on both sides.
        x += (rc.right - rc.left - size.cx) / 2;
        y += (rc.bottom - rc.top - size.cy) / 2;
    }
    if (icon) {
        DrawIconEx(hdc, x, y, static_cast<HICON>(s.image), size.cx, size.cy, 0, nullptr, DI_NORMAL);
        return;
    }
    HDC mem = CreateCompatibleDC(hdc);
    if (!mem)
        return;
    HGDIOBJ old = SelectObject(mem, s.image);
    BitBlt(hdc, x, y, size.cx, size.cy, mem, 0, 0, SRCCOPY);
    // The bitmap must leave the memory DC before that is deleted; a bitmap can be selected into
    // only one DC at a time.
    SelectObject(mem, old);
    DeleteDC(mem);
}

void Paint(HWND hwnd, HDC hdc, const StaticState& s)
{
    DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    RECT rc;
    GetClientRect(hwnd, &rc);
    switch (Type(style)) {
    case SS_ETCHEDHORZ: DrawEdge(hdc, &rc, EDGE_ETCHED, BF_TOP); break;
    case SS_ETCHEDVERT: DrawEdge(hdc, &rc, EDGE_ETCHED, BF_LEFT); break;
    case SS_ETCHEDFRAME: DrawEdge(hdc, &rc, EDGE_ETCHED, BF_RECT); break;
    // Black, gray and white are system colours here, so these shapes follow the user's colour
    // scheme.
    case SS_BLACKRECT: FillRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
    case SS_GRAYRECT: FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNSHADOW)); break;
    case SS_WHITERECT: FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNHIGHLIGHT)); break;
    case SS_BLACKFRAME: FrameRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
    case SS_GRAYFRAME: FrameRect(hdc, &rc, GetSysColorBrush(COLOR_BTNSHADOW)); break;
    case SS_WHITEFRAME: FrameRect(hdc, &rc, GetSysColorBrush(COLOR_BTNHIGHLIGHT)); break;
    case SS_ICON:
    case SS_BITMAP: PaintImage(hwnd, hdc, s, style); break;
    case SS_OWNERDRAW:
        DrawOwnerItem(hwnd, ODT_STATIC, 0, ODA_DRAWENTIRE, IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED, hdc, rc);
        break;
    case SS_USERITEM:
    case SS_ENHMETAFILE: break;
    default: PaintText(hwnd, hdc, s, style); break;
    }
}

// Swaps in a new image of the static's kind; answers the old one.
LRESULT SetImage(HWND hwnd, StaticState& s, UINT imageType, HANDLE image)
{
    UINT type = Type(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)));
    // Cursors pass as icons, since the two handle types are interchangeable for drawing. A
    // mismatched kind changes nothing and answers 0.
    bool fits = (type == SS_ICON && (imageType == IMAGE_ICON || imageType == IMAGE_CURSOR)) ||
                (type == SS_BITMAP && imageType == IMAGE_BITMAP);
    if (!fits)
        return 0;
    // The old image is handed back and not deleted, which leaves its release to the caller.
    HANDLE old = s.image;
    s.image = image;
    InvalidateRect(hwnd, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(old);
}

} // namespace

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The state has to exist before later messages need it; answering FALSE here makes the
    // window's creation fail.
    if (msg == WM_NCCREATE) {
        if (!CreateState<StaticState>(hwnd))
            return FALSE;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    // Messages can arrive before WM_NCCREATE, so a missing state is normal and gets the default
    // handling.
    StaticState* s = State<StaticState>(hwnd);
    if (!s)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));

    switch (msg) {
    case WM_NCDESTROY:
        // `s` is gone after this call, hence the direct return.
        DestroyState<StaticState>(hwnd);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_NCHITTEST:
        // Without SS_NOTIFY the mouse passes through to the window beneath, usually the parent, so
        // the click cases below are not reached by real clicks.
        if (!(style & SS_NOTIFY))
            return HTTRANSPARENT;
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (style & SS_NOTIFY)
            NotifyCommand(hwnd, msg == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK);
        return 0;
    case WM_ERASEBKGND:
        // Claims the erase as done, as the text and image painters fill the client area themselves
        // and a separate erase would flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        if (hdc)
            Paint(hwnd, hdc, *s);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETTEXT: {
        // The default procedure stores the text first; the repaint then reads it back from the
        // window.
        LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case STM_SETIMAGE:
        return SetImage(hwnd, *s, static_cast<UINT>(wParam), reinterpret_cast<HANDLE>(lParam));
    case STM_GETIMAGE:
        return reinterpret_cast<LRESULT>(s->image);
    case STM_SETICON:
        // STM_SETICON carries its handle in wParam, unlike STM_SETIMAGE. Passing IMAGE_ICON makes
        // a bitmap static refuse it.
        return SetImage(hwnd, *s, IMAGE_ICON, reinterpret_cast<HANDLE>(wParam));
    case STM_GETICON:
        // A bitmap static answers 0, so its HBITMAP can't be taken for an icon.
        return Type(style) == SS_ICON ? reinterpret_cast<LRESULT>(s->image) : 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace platctl
