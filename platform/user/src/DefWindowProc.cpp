// The default handling of messages.
#include "UserInternal.h"
#include "plat/user/scrollbar.h"

#include <cstring>

using namespace platuser;

namespace {

// Copies UTF-8 text into a buffer of `size` bytes, never splitting a
// character; answers the bytes copied.
size_t CopyText(const std::string& text, char* out, size_t size)
{
    if (!out || size == 0)
        return 0;
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return n;
}

LRESULT HitTestDefault(HWND hwnd, POINT screen)
{
    RECT window, client;
    DWORD style;
    {
        std::lock_guard<std::mutex> lock(Lock());
        Window* w = FindLocked(hwnd);
        if (!w)
            return HTNOWHERE;
        window = WindowRectScreenLocked(w);
        client = ClientRectScreenLocked(w);
        style = w->style;
    }
    if (!Contains(window, screen))
        return HTNOWHERE;
    if (Contains(client, screen))
        return HTCLIENT;
    if (style & WS_THICKFRAME) {
        const LONG edge = 4;
        bool left = screen.x < window.left + edge, right = screen.x >= window.right - edge;
        bool top = screen.y < window.top + edge, bottom = screen.y >= window.bottom - edge;
        if (top && left)
            return HTTOPLEFT;
        if (top && right)
            return HTTOPRIGHT;
        if (bottom && left)
            return HTBOTTOMLEFT;
        if (bottom && right)
            return HTBOTTOMRIGHT;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
        if (top)
            return HTTOP;
        if (bottom)
            return HTBOTTOM;
    }
    if ((style & WS_CAPTION) == WS_CAPTION && screen.y < client.top)
        return HTCAPTION;
    if ((style & WS_VSCROLL) && screen.x >= client.right && screen.y >= client.top && screen.y < client.bottom)
        return HTVSCROLL;
    if ((style & WS_HSCROLL) && screen.y >= client.bottom && screen.x >= client.left && screen.x < client.right)
        return HTHSCROLL;
    return HTBORDER;
}

HWND ParentOf(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w || !(w->style & WS_CHILD) || !w->parent || w->parent->desktop)
        return nullptr;
    return w->parent->handle;
}

} // namespace

extern "C" {

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!proc)
        return 0;
    return proc(hwnd, msg, wParam, lParam);
}

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
            std::lock_guard<std::mutex> lock(Lock());
            if (Window* w = FindLocked(hwnd))
                w->text = cs->lpszName;
        }
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        DWORD style, exStyle;
        {
            std::lock_guard<std::mutex> lock(Lock());
            Window* w = FindLocked(hwnd);
            if (!w)
                return 0;
            style = w->style;
            exStyle = w->exStyle;
        }
        RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        if (!r || (style & WS_MINIMIZE))
            return 0;
        RECT e = NonClientEdges(style, exStyle);
        r->left += e.left;
        r->top += e.top;
        r->right -= e.right;
        r->bottom -= e.bottom;
        if (r->right < r->left)
            r->right = r->left;
        if (r->bottom < r->top)
            r->bottom = r->top;
        return 0;
    }
    case WM_NCHITTEST:
        return HitTestDefault(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_SETTEXT: {
        HWND top = nullptr;
        {
            std::lock_guard<std::mutex> lock(Lock());
            Window* w = FindLocked(hwnd);
            if (!w)
                return FALSE;
            const char* text = reinterpret_cast<const char*>(lParam);
            w->text = text ? text : "";
            if (!(w->style & WS_CHILD))
                top = hwnd;
        }
        if (top && Backend().windowChanged)
            Backend().windowChanged(top);
        return TRUE;
    }
    case WM_GETTEXT: {
        std::lock_guard<std::mutex> lock(Lock());
        Window* w = FindLocked(hwnd);
        if (!w)
            return 0;
        return static_cast<LRESULT>(CopyText(w->text, reinterpret_cast<char*>(lParam), static_cast<size_t>(wParam)));
    }
    case WM_GETTEXTLENGTH: {
        std::lock_guard<std::mutex> lock(Lock());
        Window* w = FindLocked(hwnd);
        return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT: {
        const PlatUserGdiHooks& hooks = GdiHooks();
        if (hooks.beginPaint && hooks.endPaint) {
            PAINTSTRUCT ps{};
            hooks.beginPaint(hwnd, &ps);
            hooks.endPaint(hwnd, &ps);
        } else {
            PlatTakeUpdate(hwnd, nullptr, nullptr);
        }
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = nullptr;
        RECT client{};
        {
            std::lock_guard<std::mutex> lock(Lock());
            Window* w = FindLocked(hwnd);
            if (!w || !w->cls)
                return 0;
            brush = w->cls->background;
            client = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
        }
        if (!brush || !wParam || !GdiHooks().fillRect)
            return 0;
        GdiHooks().fillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        return 1;
    }
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!pos)
            return 0;
        RECT client;
        DWORD style;
        {
            std::lock_guard<std::mutex> lock(Lock());
            Window* w = FindLocked(hwnd);
            if (!w)
                return 0;
            client = w->client;
            style = w->style;
        }
        if (!(pos->flags & SWP_NOMOVE))
            SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
        if (!(pos->flags & SWP_NOSIZE)) {
            WPARAM kind = (style & WS_MINIMIZE) ? SIZE_MINIMIZED : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
            SendMessageA(hwnd, WM_SIZE, kind, MAKELPARAM(client.right - client.left, client.bottom - client.top));
        }
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam))
            SetFocus(hwnd);
        return 0;
    case WM_MOUSEACTIVATE:
        if (HWND parent = ParentOf(hwnd)) {
            LRESULT r = SendMessageA(parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r)
                return r;
        }
        return MA_ACTIVATE;
    case WM_SETCURSOR: {
        if (HWND parent = ParentOf(hwnd))
            if (SendMessageA(parent, WM_SETCURSOR, wParam, lParam))
                return TRUE;
        if (LOWORD(lParam) == HTCLIENT) {
            HCURSOR cursor = nullptr;
            {
                std::lock_guard<std::mutex> lock(Lock());
                Window* w = FindLocked(hwnd);
                if (w && w->cls)
                    cursor = w->cls->cursor;
            }
            if (cursor) {
                SetCursor(cursor);
                return TRUE;
            }
        }
        return FALSE;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        if (HWND parent = ParentOf(hwnd))
            return SendMessageA(parent, msg, wParam, lParam);
        return 0;
    case WM_SETREDRAW: {
        std::lock_guard<std::mutex> lock(Lock());
        if (Window* w = FindLocked(hwnd))
            w->noRedraw = wParam == FALSE;
        return 0;
    }
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(hwnd, SW_MAXIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (lParam & (1 << 29)))
            SendMessageA(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCLOSE && msg == WM_NCLBUTTONDOWN)
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        else if (wParam == HTVSCROLL || wParam == HTHSCROLL)
            TrackScrollBar(hwnd, wParam == HTVSCROLL ? SB_VERT : SB_HORZ,
                           POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_NCPAINT:
        DrawScrollBars(hwnd);
        return 0;
    case WM_CANCELMODE:
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    case WM_NCACTIVATE:
    case WM_QUERYENDSESSION:
        return TRUE;
    default:
        return 0;
    }
}
}
