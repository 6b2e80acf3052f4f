// What the common controls (trackbar, up-down, tab, tooltip) share beyond
// the standard controls' helpers.
#pragma once

#include "ControlsInternal.h"
#include "plat/user/commctrl.h"

namespace platctl {

// Registers a global control class unless it exists already.
inline void RegisterCommonClass(const char* name, WNDPROC proc, UINT style)
{
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExA(nullptr, name, &existing))
        return;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    RegisterClassExA(&wc);
}

// Sends WM_NOTIFY with `hdr` (filled in here) to `to`; answers its result.
inline LRESULT SendNotify(HWND from, HWND to, UINT code, NMHDR* hdr)
{
    hdr->hwndFrom = from;
    hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(from));
    hdr->code = code;
    if (!to)
        return 0;
    return SendMessageA(to, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

// What a control's handler answers for a message, setting *handled when it
// took the message.
template <class S>
using ControlHandler = LRESULT (*)(HWND hwnd, S& state, UINT msg, WPARAM wParam, LPARAM lParam, bool* handled);
template <class S>
using ControlPainter = void (*)(HWND hwnd, HDC hdc, const S& state);

// The window procedure of a control whose state S lives in the first
// window word. `handle` sees WM_NCCREATE once the state exists and
// WM_NCDESTROY before it goes; what it leaves goes to DefWindowProc.
// WM_PAINT calls `paint`, which covers the whole client area, so the
// background is never erased first.
template <class S, ControlHandler<S> handle, ControlPainter<S> paint>
LRESULT CommonControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE && !CreateState<S>(hwnd))
        return FALSE;
    S* s = State<S>(hwnd);
    if (!s)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    if (msg == WM_ERASEBKGND)
        return 1;
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        if (hdc)
            paint(hwnd, hdc, *s);
        EndPaint(hwnd, &ps);
        return 0;
    }
    bool handled = false;
    LRESULT result = handle(hwnd, *s, msg, wParam, lParam, &handled);
    if (msg == WM_NCDESTROY)
        DestroyState<S>(hwnd);
    if (msg == WM_NCCREATE || msg == WM_NCDESTROY || !handled)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    return result;
}

} // namespace platctl
