// The "Button" class: push buttons, check boxes, radio buttons, group boxes
// and owner-drawn buttons.
#include "ControlsInternal.h"

#include <strings.h>

#include <algorithm>

namespace platctl {
namespace {

// Implements the window procedure of a button control and its painting. ButtonProc keeps a
// ButtonState per window and turns mouse, keyboard and BM_ messages into changes of that state
// through SetPushed, SetCheck and Click. Changes of look go through Changed, which either asks the
// owner to draw at once or invalidates the window, and Paint then picks the push, check or group
// drawing from the style. The kind of button is read from the window style for each message, so it
// is not kept in the state. Clicks and focus changes reach the parent through NotifyCommand, and
// state is updated before the parent is told.
constexpr int kCheckSize = 13; // the classic check box and radio box
constexpr int kCheckGap = 4;   // between the box and its text

// Created at WM_NCCREATE and destroyed at WM_NCDESTROY. The font and image are handles that the
// caller keeps owning: nothing here deletes them, and BM_SETIMAGE hands the previous image back.
struct ButtonState {
    UINT check = BST_UNCHECKED;
    // The pressed look, which is separate from the check. It follows the pointer during a mouse
    // press, the space key, and BM_SETSTATE.
    bool pushed = false;
    bool focus = false;
    bool tracking = false; // the mouse button went down on us and we hold the capture
    // Set by the space key going down here, so that a key release whose press went to another
    // window does not click.
    bool spaceDown = false;
    HFONT font = nullptr;
    HANDLE image = nullptr;
    UINT imageType = IMAGE_BITMAP;
};

UINT Type(HWND hwnd)
{
    return static_cast<UINT>(GetWindowLongA(hwnd, GWL_STYLE)) & BS_TYPEMASK;
}

// These are the types that carry a check state. For the others SetCheck does nothing and
// BM_GETCHECK answers BST_UNCHECKED.
bool IsCheckType(UINT type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
           type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

bool IsRadio(UINT type)
{
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

UINT OwnerDrawState(HWND hwnd, const ButtonState& s)
{
    UINT state = 0;
    if (s.pushed)
        state |= ODS_SELECTED;
    if (s.focus)
        state |= ODS_FOCUS;
    if (!IsWindowEnabled(hwnd))
        state |= ODS_DISABLED;
    return state;
}

void SendDrawItem(HWND hwnd, HDC hdc, const ButtonState& s, UINT action)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    DrawOwnerItem(hwnd, ODT_BUTTON, 0, action, OwnerDrawState(hwnd, s), hdc, rc);
}

// A change of look: owner-drawn buttons are asked at once for the part that
// changed, the others repaint.
void Changed(HWND hwnd, ButtonState& s, UINT action)
{
    // A hidden owner-drawn button takes the invalidation below instead, and its owner is asked
    // when the window is painted.
    if (Type(hwnd) == BS_OWNERDRAW && IsWindowVisible(hwnd)) {
        HDC hdc = GetDC(hwnd);
        if (hdc) {
            SendDrawItem(hwnd, hdc, s, action);
            ReleaseDC(hwnd, hdc);
        }
        return;
    }
    InvalidateRect(hwnd, nullptr, FALSE);
}

void SetPushed(HWND hwnd, ButtonState& s, bool pushed)
{
    // Mouse moves call this over and over during a press, and this test keeps the button from
    // being redrawn when nothing changed.
    if (s.pushed == pushed)
        return;
    s.pushed = pushed;
    Changed(hwnd, s, ODA_SELECT);
}

// Unchecks the other auto radio buttons of the group that holds `hwnd`.
void UncheckGroup(HWND hwnd)
{
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    // The group starts at the nearest WS_GROUP sibling at or before us.
    HWND first = hwnd;
    // Walks back through the siblings until one has WS_GROUP. If none has it, the group starts at
    // the first sibling.
    while (!(GetWindowLongA(first, GWL_STYLE) & WS_GROUP)) {
        HWND prev = GetWindow(first, GW_HWNDPREV);
        if (!prev)
            break;
        first = prev;
    }
    // Walks forward to the next WS_GROUP sibling, exempting the first one because it normally
    // carries the style itself. With siblings A (group), B, C, D (group) and a click on C, A and B
    // are visited, C is skipped and the walk stops at D.
    for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w != first && (GetWindowLongA(w, GWL_STYLE) & WS_GROUP))
            break;
        if (w == hwnd)
            continue;
        char name[16] = {};
        GetClassNameA(w, name, sizeof name);
        if (strcasecmp(name, WC_BUTTONA) != 0 || Type(w) != BS_AUTORADIOBUTTON)
            continue;
        // Sent as messages because the state belongs to the other window. BM_SETCHECK goes to
        // SetCheck alone, so it neither comes back here nor sends BN_CLICKED.
        if (SendMessageA(w, BM_GETCHECK, 0, 0) != BST_UNCHECKED)
            SendMessageA(w, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

void SetCheck(HWND hwnd, ButtonState& s, UINT check)
{
    UINT type = Type(hwnd);
    if (!IsCheckType(type))
        return;
    // Two-state types turn a non-zero value into BST_CHECKED, so 2 sent to a plain check box
    // checks it. Three-state types cap larger values at BST_INDETERMINATE.
    if (type != BS_3STATE && type != BS_AUTO3STATE)
        check = check ? BST_CHECKED : BST_UNCHECKED;
    else if (check > BST_INDETERMINATE)
        check = BST_INDETERMINATE;
    if (s.check == check)
        return;
    s.check = check;
    Changed(hwnd, s, ODA_DRAWENTIRE);
}

// The auto types change their own check before the parent hears BN_CLICKED, so a handler that asks
// BM_GETCHECK sees the new value. Other types leave the check to the parent.
void Click(HWND hwnd, ButtonState& s)
{
    switch (Type(hwnd)) {
    case BS_AUTOCHECKBOX:
        SetCheck(hwnd, s, s.check ? BST_UNCHECKED : BST_CHECKED);
        break;
    case BS_AUTO3STATE:
        // Steps unchecked, checked, indeterminate and back: 0, 1, 2, 0.
        SetCheck(hwnd, s, (s.check + 1) % 3);
        break;
    case BS_AUTORADIOBUTTON:
        SetCheck(hwnd, s, BST_CHECKED);
        UncheckGroup(hwnd);
        break;
    default:
        break;
    }
    // This stays last because the parent may destroy the window while handling it, and s would be
    // gone with it.
    NotifyCommand(hwnd, BN_CLICKED);
}

// Draws an icon or bitmap centred in `rect`.
void DrawImage(HDC hdc, const ButtonState& s, const RECT& rect)
{
    if (!s.image)
        return;
    int width = 0;
    int height = 0;
    if (s.imageType == IMAGE_ICON) {
        ICONINFO info{};
        if (!GetIconInfo(static_cast<HICON>(s.image), &info))
            return;
        BITMAP bm{};
        // GetIconInfo hands out new bitmaps that the caller must delete, which is done once the
        // size has been read.
        HBITMAP measured = info.hbmColor ? info.hbmColor : info.hbmMask;
        GetObjectA(measured, sizeof bm, &bm);
        width = bm.bmWidth;
        // An icon without a colour bitmap stacks its two masks in one bitmap, so a 32 by 64 mask
        // belongs to an icon 32 high.
        height = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
        if (info.hbmMask)
            DeleteObject(info.hbmMask);
        int x = rect.left + (rect.right - rect.left - width) / 2;
        int y = rect.top + (rect.bottom - rect.top - height) / 2;
        DrawIconEx(hdc, x, y, static_cast<HICON>(s.image), width, height, 0, nullptr, DI_NORMAL);
        return;
    }
    BITMAP bm{};
    if (!GetObjectA(s.image, sizeof bm, &bm))
        return;
    HDC mem = CreateCompatibleDC(hdc);
    if (!mem)
        return;
    HGDIOBJ old = SelectObject(mem, s.image);
    int x = rect.left + (rect.right - rect.left - bm.bmWidth) / 2;
    int y = rect.top + (rect.bottom - rect.top - bm.bmHeight) / 2;
    BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    // A bitmap can be selected into one DC at a time, so it is released before the memory DC goes
    // and stays usable for the next paint.
    SelectObject(mem, old);
    DeleteDC(mem);
}

UINT HorizontalFormat(DWORD style, UINT fallback)
{
    // BS_CENTER is the bits of BS_LEFT and BS_RIGHT together, so it serves as the mask for all
    // three. With neither bit set the fallback applies: centred for push buttons, left for check
    // boxes.
    switch (style & BS_CENTER) {
    case BS_LEFT: return DT_LEFT;
    case BS_RIGHT: return DT_RIGHT;
    case BS_CENTER: return DT_CENTER;
    default: return fallback;
    }
}

void DrawLabel(HWND hwnd, HDC hdc, const char* text, RECT rect, UINT format)
{
    if (IsWindowEnabled(hwnd)) {
        SetBkMode(hdc, TRANSPARENT);
        DrawTextA(hdc, text, -1, &rect, format);
    } else {
        DrawDisabledText(hdc, text, rect, format);
    }
}

void PaintPush(HWND hwnd, HDC hdc, const ButtonState& s, DWORD style)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    bool isDefault = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    if (isDefault) {
        FrameRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
        // Shrinking rc here moves the face, the contents and the focus frame inside the default
        // border.
        InflateRect(&rc, -1, -1);
    }
    UINT state = DFCS_BUTTONPUSH;
    // A push-like check box or radio button shows its check by staying down.
    if (s.pushed || ((style & BS_PUSHLIKE) && s.check))
        state |= DFCS_PUSHED;
    if (isDefault && s.pushed) {
        // The pressed default button is a flat shadow frame.
        FrameRect(hdc, &rc, GetSysColorBrush(COLOR_BTNSHADOW));
        RECT inner = rc;
        InflateRect(&inner, -1, -1);
        FillRect(hdc, &inner, GetSysColorBrush(COLOR_BTNFACE));
    } else {
        RECT frame = rc;
        DrawFrameControl(hdc, &frame, DFC_BUTTON, state);
    }
    RECT content = rc;
    InflateRect(&content, -2, -2);
    // The contents move one pixel right and down with the pressed face.
    if (s.pushed)
        OffsetRect(&content, 1, 1);
    // An image is drawn when the style asks for one. Without either image style it is drawn only
    // if the window has no text, otherwise the text wins.
    if (s.image && (style & (BS_ICON | BS_BITMAP))) {
        DrawImage(hdc, s, content);
    } else if (s.image && (style & (BS_ICON | BS_BITMAP)) == 0 && GetWindowTextLengthA(hwnd) == 0) {
        DrawImage(hdc, s, content);
    } else {
        WindowText text(hwnd);
        UINT format = HorizontalFormat(style, DT_CENTER);
        // DT_VCENTER works only together with DT_SINGLELINE, so wrapped text starts at the top.
        format |= (style & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
        SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
        DrawLabel(hwnd, hdc, text.c_str(), content, format);
    }
    if (s.focus) {
        RECT focus = rc;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(hdc, &focus);
    }
}

void PaintCheck(HWND hwnd, HDC hdc, const ButtonState& s, DWORD style, HBRUSH brush)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(hdc, &rc, brush);
    UINT type = style & BS_TYPEMASK;
    bool leftText = (style & BS_LEFTTEXT) != 0;
    RECT box;
    // Centres the box in the height: in a client area 20 high it runs from (20 - 13) / 2 = 3 to
    // 16.
    box.top = rc.top + (rc.bottom - rc.top - kCheckSize) / 2;
    box.bottom = box.top + kCheckSize;
    box.left = leftText ? rc.right - kCheckSize : rc.left;
    box.right = box.left + kCheckSize;
    UINT state = IsRadio(type) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
    if (s.check == BST_CHECKED)
        state |= DFCS_CHECKED;
    else if (s.check == BST_INDETERMINATE)
        state |= DFCS_BUTTON3STATE | DFCS_CHECKED;
    if (s.pushed)
        state |= DFCS_PUSHED;
    if (!IsWindowEnabled(hwnd))
        state |= DFCS_INACTIVE;
    DrawFrameControl(hdc, &box, DFC_BUTTON, state);

    RECT textRect = rc;
    if (leftText)
        textRect.right = box.left - kCheckGap;
    else
        textRect.left = box.right + kCheckGap;
    WindowText text(hwnd);
    UINT format = HorizontalFormat(style, DT_LEFT);
    format |= (style & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
    DrawLabel(hwnd, hdc, text.c_str(), textRect, format);
    if (s.focus && !text.empty()) {
        RECT measured = textRect;
        DrawTextA(hdc, text.c_str(), -1, &measured, format | DT_CALCRECT);
        // DT_CALCRECT gives the size of the text but not its centred position, so the top is
        // worked out again. With a text area 20 high and text 13 high the frame runs from 3 - 1 =
        // 2 to 2 + 13 + 2 = 17.
        RECT focus{measured.left - 1, textRect.top + (textRect.bottom - textRect.top - (measured.bottom - measured.top)) / 2 - 1,
                   measured.right + 1, 0};
        focus.bottom = focus.top + (measured.bottom - measured.top) + 2;
        IntersectRect(&focus, &focus, &rc);
        DrawFocusRect(hdc, &focus);
    }
}

void PaintGroup(HWND hwnd, HDC hdc, DWORD style, HBRUSH brush)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    TEXTMETRICA tm{};
    GetTextMetricsA(hdc, &tm);
    RECT frame = rc;
    // Lowers the top edge to the middle of the title line, so a font 16 high puts it at 8.
    frame.top += tm.tmHeight / 2;
    DrawEdge(hdc, &frame, EDGE_ETCHED, BF_RECT);
    WindowText text(hwnd);
    if (text.empty())
        return;
    RECT label{rc.left + 8, rc.top, rc.right - 8, rc.top + tm.tmHeight};
    RECT measured = label;
    DrawTextA(hdc, text.c_str(), -1, &measured, DT_SINGLELINE | DT_CALCRECT);
    // Fills a gap in the edge behind the title, with two pixels on each side but not past the
    // label area. It has to come after DrawEdge and before the text.
    RECT back{measured.left - 2, label.top, std::min(measured.right + 2, label.right), label.bottom};
    FillRect(hdc, &back, brush);
    DrawLabel(hwnd, hdc, text.c_str(), label, DT_SINGLELINE | DT_LEFT | DT_TOP);
}

void Paint(HWND hwnd, HDC hdc, ButtonState& s)
{
    DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    UINT type = style & BS_TYPEMASK;
    // The owner draws everything, so neither the control font nor the parent's colours are set up
    // for it.
    if (type == BS_OWNERDRAW) {
        SendDrawItem(hwnd, hdc, s, ODA_DRAWENTIRE);
        return;
    }
    HGDIOBJ oldFont = SelectObject(hdc, ControlFont(s.font));
    // Also lets the parent set text colours in the DC, so it comes before the drawing. The brush
    // fills the background of check boxes and group titles.
    HBRUSH brush = ParentColors(hwnd, hdc, WM_CTLCOLORBTN);
    if (IsCheckType(type) && !(style & BS_PUSHLIKE))
        PaintCheck(hwnd, hdc, s, style, brush);
    else if (type == BS_GROUPBOX)
        PaintGroup(hwnd, hdc, style, brush);
    else
        PaintPush(hwnd, hdc, s, style);
    SelectObject(hdc, oldFont);
}

bool PointInside(HWND hwnd, LPARAM lParam)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    // The coordinates are taken as signed, because with the mouse captured the pointer can be left
    // of or above the window.
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return PtInRect(&rc, pt) != FALSE;
}

} // namespace

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        if (!CreateState<ButtonState>(hwnd))
            return FALSE;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    ButtonState* s = State<ButtonState>(hwnd);
    // Messages that arrive while there is no state get the default handling, so the code below can
    // rely on s.
    if (!s)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    UINT type = Type(hwnd);

    switch (msg) {
    case WM_NCDESTROY:
        DestroyState<ButtonState>(hwnd);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_NCHITTEST:
        // Mouse input passes through a group box to the windows it surrounds.
        if (type == BS_GROUPBOX)
            return HTTRANSPARENT;
        break;
    case WM_ERASEBKGND:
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
        // The default procedure stores the text first, since painting reads it back from the
        // window.
        LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE:
        switch (type) {
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_OWNERDRAW: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
        }
    case WM_SETFOCUS:
        s->focus = true;
        Changed(hwnd, *s, ODA_FOCUS);
        if (GetWindowLongA(hwnd, GWL_STYLE) & BS_NOTIFY)
            NotifyCommand(hwnd, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focus = false;
        // Leaving the button gives up a pending space press, so releasing the key later does not
        // click. A press by the mouse is left alone, as the capture still governs it.
        s->spaceDown = false;
        if (s->pushed && !s->tracking)
            SetPushed(hwnd, *s, false);
        Changed(hwnd, *s, ODA_FOCUS);
        if (GetWindowLongA(hwnd, GWL_STYLE) & BS_NOTIFY)
            NotifyCommand(hwnd, BN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDBLCLK:
        // Radio and owner-drawn buttons always tell of double clicks, the
        // others with BS_NOTIFY; then it is pressed as a second click.
        if (type != BS_GROUPBOX &&
            (IsRadio(type) || type == BS_OWNERDRAW || (GetWindowLongA(hwnd, GWL_STYLE) & BS_NOTIFY)))
            NotifyCommand(hwnd, BN_DOUBLECLICKED);
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (type == BS_GROUPBOX)
            break;
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        // The capture brings the release here even when the pointer has left the window; tracking
        // records that the press began on this button.
        SetCapture(hwnd);
        s->tracking = true;
        SetPushed(hwnd, *s, true);
        return 0;
    case WM_MOUSEMOVE:
        // Sliding off the button lifts it and sliding back presses it again, with the capture kept
        // all along.
        if (s->tracking && GetCapture() == hwnd)
            SetPushed(hwnd, *s, PointInside(hwnd, lParam));
        return 0;
    case WM_LBUTTONUP: {
        if (!s->tracking)
            return 0;
        bool inside = PointInside(hwnd, lParam);
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED; that handler would
        // otherwise take this for an interrupted press.
        s->tracking = false;
        SetPushed(hwnd, *s, false);
        if (GetCapture() == hwnd)
            ReleaseCapture();
        // SetPushed may have asked the owner to draw, and the window may not have survived that.
        if (inside && IsWindow(hwnd))
            Click(hwnd, *s);
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (s->tracking) {
            // Losing the capture in mid-press cancels it without a click.
            s->tracking = false;
            SetPushed(hwnd, *s, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && type != BS_GROUPBOX) {
            s->spaceDown = true;
            SetPushed(hwnd, *s, true);
            return 0;
        }
        break;
    case WM_KEYUP:
        if (wParam == VK_SPACE && s->spaceDown) {
            s->spaceDown = false;
            SetPushed(hwnd, *s, false);
            Click(hwnd, *s);
            return 0;
        }
        break;
    case WM_CHAR:
        // The space key has done its work in WM_KEYDOWN and WM_KEYUP, so its character is
        // swallowed.
        if (wParam == ' ')
            return 0;
        break;
    case BM_CLICK:
        // Clicks directly, without the pressed look, and is ignored on a disabled button.
        if (type != BS_GROUPBOX && IsWindowEnabled(hwnd))
            Click(hwnd, *s);
        return 0;
    case BM_GETCHECK:
        return IsCheckType(type) ? s->check : BST_UNCHECKED;
    case BM_SETCHECK:
        SetCheck(hwnd, *s, static_cast<UINT>(wParam));
        return 0;
    case BM_GETSTATE:
        // Packs the check with the flags above it: checked and focused is 1 | 8 = 9.
        return (IsCheckType(type) ? s->check : 0) | (s->pushed ? BST_PUSHED : 0) | (s->focus ? BST_FOCUS : 0);
    case BM_SETSTATE:
        // Changes the look alone; the parent gets no notification.
        SetPushed(hwnd, *s, wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        LONG style = GetWindowLongA(hwnd, GWL_STYLE);
        // An owner-drawn button stays owner-drawn when the dialog manager
        // moves the default frame: its owner draws the frame.
        if ((style & BS_TYPEMASK) == BS_OWNERDRAW)
            return 0;
        // Replaces the type bits and keeps the rest of the style, such as BS_NOTIFY or
        // BS_MULTILINE.
        style = (style & ~static_cast<LONG>(BS_TYPEMASK)) | static_cast<LONG>(wParam & BS_TYPEMASK);
        SetWindowLongA(hwnd, GWL_STYLE, style);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case BM_GETIMAGE:
        // An image of the other kind is reported as none.
        if (static_cast<UINT>(wParam) != s->imageType)
            return 0;
        return reinterpret_cast<LRESULT>(s->image);
    case BM_SETIMAGE: {
        if (wParam != IMAGE_BITMAP && wParam != IMAGE_ICON)
            return 0;
        // The previous handle goes back to the caller, whatever its kind, so that it can be freed.
        HANDLE old = s->image;
        s->image = reinterpret_cast<HANDLE>(lParam);
        s->imageType = static_cast<UINT>(wParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return reinterpret_cast<LRESULT>(old);
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace platctl
