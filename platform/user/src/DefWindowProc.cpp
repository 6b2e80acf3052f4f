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
    // text[n] is the first byte left out. If it continues a character, the cut moves back to that
    // character's start. For the bytes 61 C3 A9 and size 3, n goes from 2 to 1 and only the 61 is
    // copied.
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return n;
}

// Null for top-level windows and for children of the desktop, which ends the passing of messages
// upwards. The lock is released on return, so callers can send to the answer.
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

// Lock() is held only in short blocks that copy out what is needed. Messages, drawing and hooks
// run after it is released, because they can lead back into code that takes it, and it isn't
// recursive.
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        // A resource identifier is a small number in a pointer's place and must not be read as
        // text.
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
        // With wParam set, lParam is the larger structure and its first rectangle counts;
        // otherwise it is a plain RECT. Either way the window rectangle comes in and the client
        // rectangle goes out in the same place.
        RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        if (!r || (style & WS_MINIMIZE))
            return 0;
        RECT e = NonClientEdges(style, exStyle);
        r->left += e.left;
        r->top += e.top;
        r->right -= e.right;
        r->bottom -= e.bottom;
        // A window smaller than its frame gets an empty client area, not a reversed one: with
        // edges of 3, left 0 and right 4 become 3 and 1, and right is set to 3.
        if (r->right < r->left)
            r->right = r->left;
        if (r->bottom < r->top)
            r->bottom = r->top;
        return 0;
    }
    case WM_NCHITTEST:
        return NonClientHitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_SETTEXT: {
        HWND top = nullptr;
        bool caption;
        {
            std::lock_guard<std::mutex> lock(Lock());
            Window* w = FindLocked(hwnd);
            if (!w)
                return FALSE;
            const char* text = reinterpret_cast<const char*>(lParam);
            w->text = text ? text : "";
            if (!(w->style & WS_CHILD))
                top = hwnd;
            caption = (w->style & WS_CAPTION) == WS_CAPTION;
            if (caption)
                InvalidateFrameLocked(w, false);
        }
        // The caption shows the new text at once.
        if (caption)
            FlushFrame(hwnd);
        // Only windows without WS_CHILD are reported to the backend; for a child top stays null.
        if (top && Backend().windowChanged)
            Backend().windowChanged(top);
        return TRUE;
    }
    case WM_GETTEXT: {
        std::lock_guard<std::mutex> lock(Lock());
        Window* w = FindLocked(hwnd);
        if (!w)
            return 0;
        // Answers the bytes copied without the terminating zero; a character that doesn't fit
        // whole is left out.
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
        if (IsIconic(hwnd)) {
            PaintIconic(hwnd);
            return 0;
        }
        const PlatUserGdiHooks& hooks = GdiHooks();
        // A window that doesn't paint still has to use up its update region, or WM_PAINT would
        // keep coming. The begin and end pair does it even though nothing is drawn between them.
        if (hooks.beginPaint && hooks.endPaint) {
            PAINTSTRUCT ps{};
            hooks.beginPaint(hwnd, &ps);
            hooks.endPaint(hwnd, &ps);
        } else {
            PlatTakeUpdate(hwnd, nullptr, nullptr);
        }
        return 0;
    }
    case WM_ICONERASEBKGND:
        // A minimised window's icon stands on what the window erases.
        return SendMessageA(hwnd, WM_ERASEBKGND, wParam, 0);
    case WM_QUERYDRAGICON:
        return static_cast<LRESULT>(GetClassLongPtrA(hwnd, GCLP_HICON));
    case WM_SETICON:
    case WM_GETICON: {
        std::lock_guard<std::mutex> lock(Lock());
        Window* w = FindLocked(hwnd);
        if (!w)
            return 0;
        // Anything but ICON_BIG means the small icon. The reference lets WM_SETICON write into the
        // window while the previous icon is answered; for ICON_SMALL2 a missing small icon is
        // answered with the big one.
        HICON& slot = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
        HICON old = slot;
        if (msg == WM_SETICON)
            slot = reinterpret_cast<HICON>(lParam);
        else if (wParam == ICON_SMALL2 && !old)
            old = w->iconBig;
        return reinterpret_cast<LRESULT>(old);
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
            // Moves the stored client rectangle to the origin, as the DC expects: (10, 20, 110,
            // 70) becomes (0, 0, 100, 50).
            client = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
        }
        // Zero tells the sender that the background was not erased.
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
        // WM_MOVE and WM_SIZE come from here, so a window procedure that handles
        // WM_WINDOWPOSCHANGED without passing it on doesn't get them from this default.
        if (!(pos->flags & SWP_NOMOVE))
            SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
        if (!(pos->flags & SWP_NOSIZE)) {
            // The minimised bit is tested first, so a maximised window that was minimised reports
            // SIZE_MINIMIZED.
            WPARAM kind = (style & WS_MINIMIZE) ? SIZE_MINIMIZED : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
            SendMessageA(hwnd, WM_SIZE, kind, MAKELPARAM(client.right - client.left, client.bottom - client.top));
        }
        return 0;
    }
    case WM_ACTIVATE:
        // The high word is nonzero for a minimised window, which must not take the focus.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam))
            SetFocus(hwnd);
        return 0;
    case WM_MOUSEACTIVATE:
        // The parent is asked first, and its own default asks the next one up, so the question
        // climbs to the top-level window. The first nonzero answer decides.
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
        // The class cursor applies to the client area only. FALSE lets the child that asked go on
        // to its own cursor.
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
        // The low four bits carry extra information and are masked off for the choice: a drag of
        // the caption arrives as 0xF012, which is SC_MOVE (0xF010) plus HTCAPTION (2). SC_MOVE
        // reads them again below.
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
        case SC_MOUSEMENU:
            TrackSystemMenu(hwnd);
            break;
        case SC_KEYMENU:
            // Alt+Space; there is no menu bar to open with Alt alone.
            if (lParam == ' ')
                TrackSystemMenu(hwnd);
            break;
        case SC_MOVE:
            // By the mouse on the caption; there is no keyboard move.
            if ((wParam & 0x000F) == HTCAPTION)
                MoveWindowWithMouse(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            break;
        default:
            break;
        }
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 29 is set while Alt is held. The command goes to the root because the key arrives at
        // the focused window, often a child.
        if (wParam == VK_F4 && (lParam & (1 << 29)))
            SendMessageA(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCHAR:
        if (wParam == ' ' && (lParam & (1 << 29)))
            SendMessageA(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, ' ');
        return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        // Scroll bars lie in the non-client area, so their clicks arrive here too and must be
        // sorted out before the frame handling. A double click on one counts as another press.
        if (wParam == HTVSCROLL || wParam == HTHSCROLL)
            TrackScrollBar(hwnd, wParam == HTVSCROLL ? SB_VERT : SB_HORZ,
                           POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        else if (msg == WM_NCLBUTTONDBLCLK && wParam == HTCAPTION)
            NonClientDoubleClick(hwnd, wParam);
        else
            NonClientButtonDown(hwnd, wParam, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_NCPAINT:
        PaintNonClient(hwnd);
        DrawScrollBars(hwnd);
        return 0;
    case WM_CANCELMODE:
        // Capture held by another window is left alone.
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    case WM_NCACTIVATE: {
        // The caption shows the state; lParam -1 asks for no repaint.
        bool repaint;
        {
            std::lock_guard<std::mutex> lock(Lock());
            Window* w = FindLocked(hwnd);
            if (!w)
                return TRUE;
            bool active = wParam != FALSE;
            // Repaints only when the state really changes or the frame is already dirty, and only
            // if the window can be drawn. The new state is stored in any case, so a later paint
            // shows it.
            repaint = lParam != -1 && (w->ncActive != active || w->ncDirty) && IsDrawableLocked(w);
            w->ncActive = active;
            if (repaint)
                InvalidateFrameLocked(w, false);
        }
        if (repaint)
            FlushFrame(hwnd);
        return TRUE;
    }
    case WM_QUERYENDSESSION:
        return TRUE;
    default:
        return 0;
    }
}
}
