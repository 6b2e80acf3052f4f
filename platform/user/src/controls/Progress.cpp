// PROGRESS_CLASS: a sunken bar that fills from the left (or the bottom) as
// its position moves through its range, in blocks or smoothly.
#include "ControlsInternal.h"

#include <algorithm>

namespace platctl {
namespace {

// Keeps each progress window's range, position, step and colours in a per-window state and paints
// the bar from them. The state is made at WM_NCCREATE, looked up for every later message and freed
// at WM_NCDESTROY. Messages that move the bar or its limits go through SetPos or SetRange, which
// both clamp, so painting can rely on a position inside the range. Changes only invalidate the
// window, and Paint later turns the position into a lit length and fills it.
constexpr int kBlockGap = 2; // between two blocks

struct ProgressState {
    int low = 0;
    int high = 100;
    int pos = 0;
    int step = 10;
    COLORREF bar = CLR_DEFAULT;
    COLORREF background = CLR_DEFAULT;
};

// Takes a 64-bit position so that callers can add a step or delta without overflow before the
// limits apply. A range whose high lies below its low gives low, because std::clamp needs ordered
// limits.
int Clamp(const ProgressState& s, long long pos)
{
    if (s.high < s.low)
        return s.low;
    return static_cast<int>(std::clamp<long long>(pos, s.low, s.high));
}

void Redraw(HWND hwnd)
{
    InvalidateRect(hwnd, nullptr, FALSE);
}

int SetPos(HWND hwnd, ProgressState& s, long long pos)
{
    int old = s.pos;
    s.pos = Clamp(s, pos);
    if (s.pos != old)
        Redraw(hwnd);
    return old;
}

LRESULT SetRange(HWND hwnd, ProgressState& s, int low, int high)
{
    // The old limits go back packed in 16 bits each, so larger ones are truncated in the answer.
    LRESULT old = MAKELONG(static_cast<WORD>(s.low), static_cast<WORD>(s.high));
    s.low = low;
    s.high = high;
    // The old position may lie outside the new limits: 80 becomes 50 when the range shrinks to
    // 0..50.
    s.pos = Clamp(s, s.pos);
    Redraw(hwnd);
    return old;
}

// The lit part of a span of `length` pixels.
int LitLength(const ProgressState& s, int length)
{
    // An empty range lights nothing and would otherwise divide by zero below.
    if (s.high <= s.low || length <= 0)
        return 0;
    long long done = static_cast<long long>(s.pos) - s.low;
    long long range = static_cast<long long>(s.high) - s.low;
    // Position 25 of 0..100 over 210 pixels gives 5250 / 100, so 52 pixels are lit.
    return static_cast<int>(done * length / range);
}

void Paint(HWND hwnd, HDC hdc, const ProgressState& s)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    // BF_ADJUST shrinks rc to the inside of the edge, so the fill below leaves the edge intact.
    DrawEdge(hdc, &rc, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    HBRUSH back = s.background == CLR_DEFAULT ? GetSysColorBrush(COLOR_BTNFACE) : CreateSolidBrush(s.background);
    FillRect(hdc, &rc, back);
    // Only a brush created here is deleted; the system colour brushes are shared.
    if (s.background != CLR_DEFAULT)
        DeleteObject(back);
    // One pixel of background around the bar.
    InflateRect(&rc, -1, -1);
    // Leaves before the bar brush exists, so there is nothing to free.
    if (rc.right <= rc.left || rc.bottom <= rc.top)
        return;
    HBRUSH bar = s.bar == CLR_DEFAULT ? GetSysColorBrush(COLOR_HIGHLIGHT) : CreateSolidBrush(s.bar);
    DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    bool vertical = (style & PBS_VERTICAL) != 0;
    int length = vertical ? rc.bottom - rc.top : rc.right - rc.left;
    int lit = LitLength(s, length);
    // Both ends count from the start of the bar, which is the bottom edge when vertical.
    auto fillSpan = [&](int from, int to) {
        RECT part = rc;
        if (vertical) {
            part.bottom = rc.bottom - from;
            part.top = rc.bottom - to;
        } else {
            part.left = rc.left + from;
            part.right = rc.left + to;
        }
        FillRect(hdc, &part, bar);
    };
    if (style & PBS_SMOOTH) {
        if (lit > 0)
            fillSpan(0, lit);
    } else {
        int thickness = vertical ? rc.right - rc.left : rc.bottom - rc.top;
        // Blocks are two thirds as long as the bar is thick, and at least one pixel. At thickness
        // 12 they are 8 long and start at 0, 10, 20 and so on; a lit length of 52 draws six, the
        // last reaching 58 unless the bar ends sooner.
        int block = std::max(1, thickness * 2 / 3);
        for (int at = 0; at < lit; at += block + kBlockGap)
            fillSpan(at, std::min(at + block, length));
    }
    if (s.bar != CLR_DEFAULT)
        DeleteObject(bar);
}

} // namespace

LRESULT ProgressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        if (!CreateState<ProgressState>(hwnd))
            return FALSE;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    ProgressState* s = State<ProgressState>(hwnd);
    // Messages that arrive while there is no state get default handling.
    if (!s)
        return DefWindowProcA(hwnd, msg, wParam, lParam);

    switch (msg) {
    case WM_NCDESTROY:
        DestroyState<ProgressState>(hwnd);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_ERASEBKGND:
        // Paint covers the whole client area, so erasing first would only add flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        if (hdc)
            Paint(hwnd, hdc, *s);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case PBM_SETRANGE:
        // Here the limits are unsigned 16-bit halves of lParam; PBM_SETRANGE32 takes full ints.
        return SetRange(hwnd, *s, LOWORD(lParam), HIWORD(lParam));
    case PBM_SETRANGE32:
        return SetRange(hwnd, *s, static_cast<int>(wParam), static_cast<int>(lParam));
    case PBM_GETRANGE: {
        PBRANGE* range = reinterpret_cast<PBRANGE*>(lParam);
        if (range) {
            range->iLow = s->low;
            range->iHigh = s->high;
        }
        // The answer is chosen by wParam and does not depend on a structure being passed.
        return wParam ? s->low : s->high;
    }
    case PBM_SETPOS:
        return SetPos(hwnd, *s, static_cast<int>(wParam));
    case PBM_DELTAPOS:
        return SetPos(hwnd, *s, static_cast<long long>(s->pos) + static_cast<int>(wParam));
    case PBM_GETPOS:
        return s->pos;
    case PBM_SETSTEP: {
        int old = s->step;
        s->step = static_cast<int>(wParam);
        return old;
    }
    case PBM_STEPIT: {
        // Past the end the bar starts over from the other end.
        long long next = static_cast<long long>(s->pos) + s->step;
        // With 0..100, 95 plus a step of 10 gives 105 and wraps to 5; 5 with a step of -10 wraps
        // to 95. Landing exactly on a limit stays there, and an empty range is left to the clamp
        // in SetPos.
        long long range = static_cast<long long>(s->high) - s->low;
        if (range > 0 && next > s->high)
            next = s->low + (next - s->high) % range;
        else if (range > 0 && next < s->low)
            next = s->high - (s->low - next) % range;
        return SetPos(hwnd, *s, next);
    }
    case PBM_SETBARCOLOR: {
        COLORREF old = s->bar;
        s->bar = static_cast<COLORREF>(lParam);
        Redraw(hwnd);
        return static_cast<LRESULT>(old);
    }
    case PBM_SETBKCOLOR: {
        COLORREF old = s->background;
        s->background = static_cast<COLORREF>(lParam);
        Redraw(hwnd);
        return static_cast<LRESULT>(old);
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace platctl
