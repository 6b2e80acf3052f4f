// What the common controls (trackbar, up-down, tab, tooltip) share beyond
// the standard controls' helpers.
#pragma once

#include "ControlsInternal.h"
#include "plat/user/commctrl.h"

namespace platctl {

// What a control's handler answers for a message, setting *handled when it
// took the message.
template <class S>
using ControlHandler = LRESULT (*)(HWND hwnd, S& state, UINT msg, WPARAM wParam, LPARAM lParam, bool* handled);
template <class S>
using ControlPainter = void (*)(HWND hwnd, HDC hdc, const S& state);

// A control's state in its first window word, with how many calls of its
// procedure are running, so a control destroyed by its parent from inside
// one of them (a notice's handler) keeps its state until they are done.
template <class S>
struct ControlRecord {
    S state;
    int depth = 0;
    bool dead = false;
};

// The window procedure of a control whose state S lives in the first
// window word. `handle` sees WM_NCCREATE once the state exists and
// WM_NCDESTROY before it goes; what it leaves goes to DefWindowProc.
// WM_PAINT calls `paint`, which covers the whole client area, so the
// background is never erased first.
template <class S, ControlHandler<S> handle, ControlPainter<S> paint>
LRESULT CommonControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    using Record = ControlRecord<S>;
    if (msg == WM_NCCREATE && !CreateState<Record>(hwnd))
        return FALSE;
    Record* r = State<Record>(hwnd);
    if (!r)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    if (msg == WM_ERASEBKGND)
        return 1;
    ++r->depth;
    LRESULT result = 0;
    bool handled = false;
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        if (hdc)
            paint(hwnd, hdc, r->state);
        EndPaint(hwnd, &ps);
        handled = true;
    } else {
        result = handle(hwnd, r->state, msg, wParam, lParam, &handled);
    }
    --r->depth;
    if (msg == WM_NCDESTROY) {
        r->dead = true;
        SetWindowLongPtrA(hwnd, 0, 0);
    }
    if (r->dead && r->depth == 0)
        delete r;
    if (msg == WM_NCCREATE || msg == WM_NCDESTROY || !handled)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    return result;
}

} // namespace platctl
