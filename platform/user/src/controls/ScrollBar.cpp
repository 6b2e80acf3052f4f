// Scroll bars: the bars of a window (WS_HSCROLL, WS_VSCROLL) kept in its
// record and drawn in its non-client area, the "ScrollBar" control, their
// drawing, and the tracking loop that turns presses into WM_HSCROLL and
// WM_VSCROLL codes.
#include "ControlsInternal.h"
#include "../UserInternal.h"
#include "plat/user/scrollbar.h"

#include <cstdint>
#include <cstring>

namespace platuser {
namespace {

// Serves two kinds of bar with the same data, layout and drawing code: a window's own bars, kept
// in its record under Lock(), and the control, kept in its window state. Setters change the data
// and clamp it, MakeLayout turns it into pixel offsets, and PartAt, PartRect and DrawBar work from
// those offsets. TrackScrollBar runs a nested message loop and reaches either kind through
// Tracked. It reports codes to the owner, who is expected to set the new position. The lock is
// released before anything is drawn or sent.
constexpr UINT_PTR kRepeatTimer = 0x5C0B;
// Milliseconds a press is held before it first repeats; later repeats use the shorter kNextRepeat.
constexpr UINT kFirstRepeat = 400;
constexpr UINT kNextRepeat = 50;
// In pixels, so that a tiny page in a huge range still leaves something to grab.
constexpr int kMinThumb = 8;
constexpr LONG kBarSize = 17; // what the non-client area gives each bar

// Keeps the page within the range and the position within what the page
// leaves.
void Clamp(ScrollBarData& d)
{
    if (d.max < d.min)
        d.max = d.min;
    // Counted in 64 bits, because the number of positions between two ints can exceed an int.
    int64_t range = static_cast<int64_t>(d.max) - d.min + 1;
    if (static_cast<int64_t>(d.page) > range)
        d.page = static_cast<UINT>(range);
    // The last position is the one that shows the final page: 0..99 with a page of 10 stops at 90.
    // Without a page it is max itself.
    int64_t last = d.page ? static_cast<int64_t>(d.max) - d.page + 1 : d.max;
    if (last < d.min)
        last = d.min;
    if (d.pos < d.min)
        d.pos = d.min;
    if (d.pos > last)
        d.pos = static_cast<int>(last);
}

// The highest position the page allows, by the same rule as Clamp. MakeLayout and PosOfThumb must
// both use it, or the thumb and the position would drift apart.
int LastPos(const ScrollBarData& d)
{
    int64_t last = d.page ? static_cast<int64_t>(d.max) - d.page + 1 : d.max;
    return last < d.min ? d.min : static_cast<int>(last);
}

// Whether there is anything to scroll.
bool Needed(const ScrollBarData& d)
{
    // True while the page is smaller than the range: for 0..99, a page of 99 still scrolls and a
    // page of 100 does not.
    return d.max > d.min && static_cast<int64_t>(d.page) <= static_cast<int64_t>(d.max) - d.min;
}

// Changes just the fields named in the mask, and clamps after all are stored, so that a new
// position is judged against the new range and page and not the old ones. The set flag lets HasBar
// answer for a bar whose style bit is off.
void Apply(ScrollBarData& d, const SCROLLINFO& si)
{
    if (si.fMask & SIF_RANGE) {
        d.min = si.nMin;
        d.max = si.nMax;
    }
    if (si.fMask & SIF_PAGE)
        d.page = si.nPage;
    if (si.fMask & SIF_POS)
        d.pos = si.nPos;
    d.set = true;
    Clamp(d);
}

// Writes only the fields asked for. Outside a drag the track position is the ordinary position.
void Fill(const ScrollBarData& d, SCROLLINFO& si)
{
    if (si.fMask & SIF_RANGE) {
        si.nMin = d.min;
        si.nMax = d.max;
    }
    if (si.fMask & SIF_PAGE)
        si.nPage = d.page;
    if (si.fMask & SIF_POS)
        si.nPos = d.pos;
    if (si.fMask & SIF_TRACKPOS)
        si.nTrackPos = d.tracking ? d.trackPos : d.pos;
}

// Where the parts of a bar lie along its length.
enum Part { kNone, kArrowUp, kPageUp, kThumb, kPageDown, kArrowDown };

// Offsets run along the bar whatever its direction, while rect stays in the coordinates the caller
// passed: client or window for drawing, screen for tracking. A thumbLength of 0 also makes both
// arrows look inactive and makes TrackScrollBar ignore presses.
struct Layout {
    RECT rect{};
    bool vertical = true;
    LONG length = 0;
    LONG arrow = 0;
    LONG thumbStart = 0; // from the start of the bar
    LONG thumbLength = 0; // 0: no thumb
};

Layout MakeLayout(const RECT& rect, bool vertical, const ScrollBarData& d, bool enabled)
{
    Layout l;
    l.rect = rect;
    l.vertical = vertical;
    l.length = vertical ? rect.bottom - rect.top : rect.right - rect.left;
    LONG thick = vertical ? rect.right - rect.left : rect.bottom - rect.top;
    l.arrow = thick;
    // A bar too short for two square arrows splits its length between them: 20 pixels give two
    // arrows of 10 and no track.
    if (2 * l.arrow > l.length)
        l.arrow = l.length / 2;
    LONG track = l.length - 2 * l.arrow;
    // Returning here leaves thumbLength at 0, which marks the bar as having nothing to drag.
    if (!enabled || (d.disabled & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH || d.max <= d.min || track <= 0)
        return l;
    int64_t range = static_cast<int64_t>(d.max) - d.min + 1;
    // The thumb takes the page's share of the track. A bar 17 thick and 200 long has a track of
    // 166, so a page of 10 in 0..99 gives 166 * 10 / 100 = 16 pixels. Without a page the thumb is
    // as long as the bar is thick.
    LONG thumb = d.page ? static_cast<LONG>(track * static_cast<int64_t>(d.page) / range) : thick;
    if (thumb < kMinThumb)
        thumb = kMinThumb;
    // No thumb when even the minimum does not fit, or when the page covers the whole range.
    if (thumb > track || (d.page && static_cast<int64_t>(d.page) >= range))
        return l;
    // During a drag the thumb follows the pointer, even if the owner has not changed the position
    // yet.
    int shown = d.tracking ? d.trackPos : d.pos;
    int64_t span = static_cast<int64_t>(LastPos(d)) - d.min;
    // Maps the position onto the room left beside the thumb, rounded to nearest. In the example
    // above the room is 150 and the last position 90, so position 45 gives (6750 + 45) / 90 = 75,
    // and the thumb starts at 17 + 75 = 92.
    int64_t offset = span > 0 ? (static_cast<int64_t>(track - thumb) * (shown - d.min) + span / 2) / span : 0;
    // Clamp does not touch trackPos, so a range changed during a drag can leave it outside the
    // limits; the thumb must still stay on the track.
    if (offset < 0)
        offset = 0;
    if (offset > track - thumb)
        offset = track - thumb;
    l.thumbLength = thumb;
    l.thumbStart = l.arrow + static_cast<LONG>(offset);
    return l;
}

LONG Along(const Layout& l, POINT pt)
{
    return l.vertical ? pt.y - l.rect.top : pt.x - l.rect.left;
}

// The point must be in the same coordinates as the layout's rect. Each part includes its first
// pixel and excludes its last boundary, so neighbours never overlap.
Part PartAt(const Layout& l, POINT pt)
{
    LONG across = l.vertical ? pt.x - l.rect.left : pt.y - l.rect.top;
    LONG thick = l.vertical ? l.rect.right - l.rect.left : l.rect.bottom - l.rect.top;
    LONG at = Along(l, pt);
    if (across < 0 || across >= thick || at < 0 || at >= l.length)
        return kNone;
    if (at < l.arrow)
        return kArrowUp;
    if (at >= l.length - l.arrow)
        return kArrowDown;
    // Without a thumb the track has no page areas to press.
    if (!l.thumbLength)
        return kNone;
    if (at < l.thumbStart)
        return kPageUp;
    if (at < l.thumbStart + l.thumbLength)
        return kThumb;
    return kPageDown;
}

// The position the thumb stands for when it starts at `start`.
int PosOfThumb(const Layout& l, const ScrollBarData& d, LONG start)
{
    // Inverse of the mapping in MakeLayout, with the same rounding. A start of 92 in the example
    // there gives offset 75 and (75 * 90 + 75) / 150 = 45 again. Starts beyond either end of the
    // track give the first or last position.
    LONG room = l.length - 2 * l.arrow - l.thumbLength;
    int64_t span = static_cast<int64_t>(LastPos(d)) - d.min;
    if (room <= 0 || span <= 0)
        return d.min;
    int64_t offset = start - l.arrow;
    if (offset < 0)
        offset = 0;
    if (offset > room)
        offset = room;
    return static_cast<int>(d.min + (offset * span + room / 2) / room);
}

// Gives a part's rectangle in the coordinates of the layout's rect. Without a thumb both page
// parts cover the whole track, so drawing either fills it; kNone gives an empty rectangle.
RECT PartRect(const Layout& l, Part part)
{
    LONG from = 0, to = 0;
    switch (part) {
    case kArrowUp: from = 0; to = l.arrow; break;
    case kArrowDown: from = l.length - l.arrow; to = l.length; break;
    case kThumb: from = l.thumbStart; to = l.thumbStart + l.thumbLength; break;
    case kPageUp: from = l.arrow; to = l.thumbLength ? l.thumbStart : l.length - l.arrow; break;
    case kPageDown: from = l.thumbLength ? l.thumbStart + l.thumbLength : l.arrow; to = l.length - l.arrow; break;
    default: break;
    }
    RECT r = l.rect;
    if (l.vertical) {
        r.top = l.rect.top + from;
        r.bottom = l.rect.top + to;
    } else {
        r.left = l.rect.left + from;
        r.right = l.rect.left + to;
    }
    return r;
}

void DrawBar(HDC hdc, const Layout& l, const ScrollBarData& d, bool enabled, Part pressed)
{
    // The track is a checker of the face and highlight colours.
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    // A COLORREF holds red in its low byte, while the 32-bit bitmap wants blue there, so the two
    // change places: pure red 0x000000FF becomes 0xFFFF0000.
    auto bgra = [](COLORREF c) {
        return static_cast<DWORD>(GetBValue(c)) | (static_cast<DWORD>(GetGValue(c)) << 8) |
               (static_cast<DWORD>(GetRValue(c)) << 16) | 0xFF000000u;
    };
    DWORD checker[64];
    for (int i = 0; i < 64; ++i)
        checker[i] = ((i / 8 + i % 8) % 2) ? bgra(light) : bgra(face);
    HBITMAP pattern = CreateBitmap(8, 8, 1, 32, checker);
    HBRUSH track = pattern ? CreatePatternBrush(pattern) : nullptr;
    // The pattern brush stays usable after its bitmap is deleted, so the bitmap can go at once.
    if (pattern)
        DeleteObject(pattern);
    // Falls back to the plain face colour when the bitmap or the pattern brush could not be made.
    if (!track)
        track = CreateSolidBrush(face);
    for (Part p : {kPageUp, kPageDown}) {
        RECT r = PartRect(l, p);
        if (r.left < r.right && r.top < r.bottom)
            FillRect(hdc, &r, pressed == p ? GetSysColorBrush(COLOR_3DDKSHADOW) : track);
    }
    if (track)
        DeleteObject(track);
    // Arrows look inactive when the bar is disabled, when their own flag is set, or when there is
    // no thumb.
    bool offUp = !enabled || (d.disabled & ESB_DISABLE_LTUP) || !l.thumbLength;
    bool offDown = !enabled || (d.disabled & ESB_DISABLE_RTDN) || !l.thumbLength;
    RECT up = PartRect(l, kArrowUp);
    RECT down = PartRect(l, kArrowDown);
    UINT upKind = l.vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT;
    UINT downKind = l.vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT;
    DrawFrameControl(hdc, &up, DFC_SCROLL,
                     upKind | (offUp ? DFCS_INACTIVE : 0) | (pressed == kArrowUp ? DFCS_PUSHED | DFCS_FLAT : 0));
    DrawFrameControl(hdc, &down, DFC_SCROLL,
                     downKind | (offDown ? DFCS_INACTIVE : 0) | (pressed == kArrowDown ? DFCS_PUSHED | DFCS_FLAT : 0));
    if (l.thumbLength) {
        RECT thumb = PartRect(l, kThumb);
        DrawEdge(hdc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
}

// The bars of a window: their rectangles in window coordinates.
struct WindowBars {
    DWORD style = 0;
    bool enabled = true;
    RECT bar[2]{}; // SB_HORZ, SB_VERT; empty when the window has none
    RECT corner{};
    // Copies, so that layout and drawing can go on after the lock is released.
    ScrollBarData data[2];
};

// Takes a snapshot of the window's bars under the lock. Callers draw from it without the lock,
// which matters because drawing calls back into window functions.
bool ReadWindowBars(HWND hwnd, WindowBars& out)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w)
        return false;
    out.style = w->style;
    out.enabled = !(w->style & WS_DISABLED);
    // Moves the client rectangle so that the window's top left corner is the origin, as a window
    // DC expects.
    RECT client = Offset(w->client, -w->rect.left, -w->rect.top);
    LONG width = w->rect.right - w->rect.left;
    LONG height = w->rect.bottom - w->rect.top;
    // Cuts a bar at the window's right and bottom edges: with a client area ending at 190 in a
    // window 200 wide, the bar runs from 190 to 200 and not to 207.
    auto fit = [&](RECT r) {
        if (r.right > width)
            r.right = width;
        if (r.bottom > height)
            r.bottom = height;
        return r;
    };
    if (w->style & WS_VSCROLL)
        out.bar[SB_VERT] = fit(RECT{client.right, client.top, client.right + kBarSize, client.bottom});
    if (w->style & WS_HSCROLL)
        out.bar[SB_HORZ] = fit(RECT{client.left, client.bottom, client.right, client.bottom + kBarSize});
    // With both bars present, the square where they meet belongs to neither and is filled
    // separately.
    if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL))
        out.corner = fit(RECT{client.right, client.bottom, client.right + kBarSize, client.bottom + kBarSize});
    out.data[0] = w->scroll[0];
    out.data[1] = w->scroll[1];
    return true;
}

// Draws one bar, or both and the corner for SB_BOTH. The pressed part applies to each bar drawn,
// so callers that name SB_BOTH pass kNone.
void DrawWindowBar(HWND hwnd, int which, Part pressed)
{
    WindowBars bars;
    if (!ReadWindowBars(hwnd, bars))
        return;
    HDC hdc = GetWindowDC(hwnd);
    if (!hdc)
        return;
    for (int b = SB_HORZ; b <= SB_VERT; ++b) {
        if (which != SB_BOTH && which != b)
            continue;
        const RECT& r = bars.bar[b];
        if (r.right <= r.left || r.bottom <= r.top)
            continue;
        Layout l = MakeLayout(r, b == SB_VERT, bars.data[b], bars.enabled);
        DrawBar(hdc, l, bars.data[b], bars.enabled, pressed);
    }
    if (which == SB_BOTH && bars.corner.right > bars.corner.left && bars.corner.bottom > bars.corner.top)
        FillRect(hdc, &bars.corner, GetSysColorBrush(COLOR_BTNFACE));
    ReleaseDC(hwnd, hdc);
}

// The "ScrollBar" control keeps one bar's data as its state.
struct ControlState {
    ScrollBarData data;
    // Kept in the state because the control is painted from WM_PAINT, which has no other way to
    // learn it; window bars get the pressed part as an argument.
    Part pressed = kNone;
};

// Answers null for a window that is gone or of another class. The class name is checked first so
// that another control's data is not taken for a ControlState.
ControlState* Control(HWND hwnd)
{
    {
        std::lock_guard<std::mutex> lock(Lock());
        Window* w = FindLocked(hwnd);
        if (!w || !w->cls || !NameEquals(w->cls->name, WC_SCROLLBARA))
            return nullptr;
    }
    return platctl::State<ControlState>(hwnd);
}

// Paints at once instead of waiting for a later WM_PAINT, so a press shows before the owner
// handles its code.
void RedrawControl(HWND hwnd)
{
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

// The bar being tracked: where it is on the screen and its data now.
struct Tracked {
    // Holds only the handle and the bar, no pointer to the data. Each method looks the window up
    // again, because a handler run by Send can change or destroy it.
    HWND hwnd = nullptr;
    int bar = SB_VERT;
    bool Read(ScrollBarData& d, Layout& l) const
    {
        if (bar == SB_CTL) {
            ControlState* s = Control(hwnd);
            if (!s)
                return false;
            d = s->data;
            RECT rc;
            GetClientRect(hwnd, &rc);
            // Tracking works in screen coordinates, to match the points in MSG and from
            // GetCursorPos; window bars are moved the same way below.
            MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&rc), 2);
            bool vertical = (GetWindowLongA(hwnd, GWL_STYLE) & SBS_VERT) != 0;
            l = MakeLayout(rc, vertical, d, IsWindowEnabled(hwnd) != FALSE);
            return true;
        }
        WindowBars bars;
        if (!ReadWindowBars(hwnd, bars))
            return false;
        d = bars.data[bar];
        RECT wr;
        GetWindowRect(hwnd, &wr);
        RECT r = Offset(bars.bar[bar], wr.left, wr.top);
        l = MakeLayout(r, bar == SB_VERT, d, bars.enabled);
        return true;
    }
    // Changes just the drag state. The real position is left to the owner, who sets it in answer
    // to the scroll codes.
    void SetTrack(bool on, int pos) const
    {
        if (bar == SB_CTL) {
            if (ControlState* s = Control(hwnd)) {
                s->data.tracking = on;
                s->data.trackPos = pos;
            }
            return;
        }
        std::lock_guard<std::mutex> lock(Lock());
        if (Window* w = FindLocked(hwnd)) {
            w->scroll[bar].tracking = on;
            w->scroll[bar].trackPos = pos;
        }
    }
    void Redraw(Part pressed) const
    {
        if (bar == SB_CTL) {
            if (ControlState* s = Control(hwnd))
                s->pressed = pressed;
            RedrawControl(hwnd);
            return;
        }
        DrawWindowBar(hwnd, bar, pressed);
    }
    // A control reports to its parent with its own handle in lParam; a window bar reports to the
    // window itself with 0. The position is cut to 16 bits, so 70000 arrives as 4464; during a
    // drag, SIF_TRACKPOS gives the full value.
    void Send(WORD code, int pos) const
    {
        if (bar == SB_CTL) {
            HWND parent = GetParent(hwnd);
            bool vertical = (GetWindowLongA(hwnd, GWL_STYLE) & SBS_VERT) != 0;
            if (parent)
                SendMessageA(parent, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
                             reinterpret_cast<LPARAM>(hwnd));
            return;
        }
        SendMessageA(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)), 0);
    }
};

// Up and down codes serve horizontal bars too, since the left and right codes have the same
// values. The thumb must not be passed here, as it would come out as a page down.
WORD CodeOf(Part part)
{
    switch (part) {
    case kArrowUp: return SB_LINEUP;
    case kArrowDown: return SB_LINEDOWN;
    case kPageUp: return SB_PAGEUP;
    default: return SB_PAGEDOWN;
    }
}

bool IsUp(UINT msg)
{
    return msg == WM_LBUTTONUP || msg == WM_NCLBUTTONUP;
}

bool IsMove(UINT msg)
{
    return msg == WM_MOUSEMOVE || msg == WM_NCMOUSEMOVE;
}

} // namespace

// A press on a bar: the loop runs until the button is released, as the
// press's own message handler, so the owner gets every code in order.
void TrackScrollBar(HWND hwnd, int bar, POINT screen)
{
    Tracked t{hwnd, bar};
    ScrollBarData d;
    Layout l;
    if (!t.Read(d, l))
        return;
    Part part = PartAt(l, screen);
    if (part == kNone)
        return;
    // A disabled arrow ignores the press, and a bar without a thumb ignores presses on its arrows
    // as well.
    if ((part == kArrowUp && (d.disabled & ESB_DISABLE_LTUP)) ||
        (part == kArrowDown && (d.disabled & ESB_DISABLE_RTDN)) || !l.thumbLength)
        return;
    // Keeps the mouse messages coming while the pointer is outside the window. The loop takes the
    // loss of capture as its end.
    SetCapture(hwnd);
    // Where in the thumb the press landed, kept for the whole drag so that the thumb does not
    // jump. A press at 100 on a thumb starting at 92 gives 8; moving to 110 puts the start at 102.
    LONG grab = Along(l, screen) - l.thumbStart;
    int track = d.pos;
    bool pressedNow = true;
    if (part == kThumb) {
        t.SetTrack(true, track);
        t.Redraw(kNone);
    } else {
        // The first code goes out at once; the timer adds the later ones.
        t.Redraw(part);
        t.Send(CodeOf(part), 0);
    }
    // The timer repeats the arrows and pages, and ends the loop should the
    // release never come (a button let go where no window of ours saw it).
    SetTimer(hwnd, kRepeatTimer, kFirstRepeat, nullptr);
    for (;;) {
        // Tested on every turn, because a handler run by the last message may have released the
        // capture or given it to another window.
        if (GetCapture() != hwnd)
            break;
        MSG m;
        BOOL got = GetMessageA(&m, nullptr, 0, 0);
        if (got <= 0) {
            // WM_QUIT was taken by this inner loop, so it is posted again with its exit code for
            // the outer one.
            if (got == 0)
                PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (IsMove(m.message) || IsUp(m.message)) {
            // Read afresh, since the owner may have changed the range, page or position since the
            // last message.
            if (!t.Read(d, l))
                break;
            if (part == kThumb) {
                // The layout follows the track position: place the thumb where
                // the pointer took it.
                int pos = PosOfThumb(l, d, Along(l, m.pt) - grab);
                // Moves that stay within one position send nothing.
                if (pos != track) {
                    track = pos;
                    // Stored before the redraw and the send, so that both the drawn thumb and a
                    // handler asking for SIF_TRACKPOS see the new value.
                    t.SetTrack(true, track);
                    t.Redraw(kNone);
                    t.Send(SB_THUMBTRACK, track);
                }
            } else {
                // Sliding off the pressed part lifts it and pauses the repeats; sliding back
                // presses it again.
                bool over = PartAt(l, m.pt) == part;
                if (over != pressedNow) {
                    pressedNow = over;
                    t.Redraw(over ? part : kNone);
                }
            }
            // Tested after the move handling, so the point of release still counts as the last
            // drag position.
            if (IsUp(m.message))
                break;
            continue;
        }
        if (m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == kRepeatTimer) {
            // A negative value from GetAsyncKeyState means the button is down, so zero or more
            // means it has been released.
            if (GetAsyncKeyState(VK_LBUTTON) >= 0 || !t.Read(d, l))
                break;
            // A drag needs the timer only for the release check above.
            if (part == kThumb)
                continue;
            // Setting the same timer id again replaces the long first delay with the short one.
            SetTimer(hwnd, kRepeatTimer, kNextRepeat, nullptr);
            POINT at = m.pt;
            GetCursorPos(&at);
            // The layout was just read again, so paging stops by itself once the thumb has arrived
            // under the pointer: the point then lies in kThumb and no longer in the pressed part.
            if (pressedNow && PartAt(l, at) == part)
                t.Send(CodeOf(part), 0);
            continue;
        }
        // Takes the same exit as a release, so a drag still reports its last position.
        if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE)
            break;
        // Everything else is dispatched as usual, so painting and other timers go on during the
        // press.
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    // A handler may have destroyed the window, and then there is nothing left to clean up or
    // report to.
    if (IsWindow(hwnd)) {
        KillTimer(hwnd, kRepeatTimer);
        if (GetCapture() == hwnd)
            ReleaseCapture();
        if (part == kThumb) {
            // Sent while tracking is still on, so that the handler can read the full 32-bit
            // position through SIF_TRACKPOS. Clearing it first would make that query return the
            // old position.
            t.Send(SB_THUMBPOSITION, track);
            t.SetTrack(false, track);
        }
        t.Send(SB_ENDSCROLL, 0);
        // The codes just sent may have destroyed the window, so it is checked again.
        if (IsWindow(hwnd))
            t.Redraw(kNone);
    }
}

void DrawScrollBars(HWND hwnd)
{
    DrawWindowBar(hwnd, SB_BOTH, kNone);
}

} // namespace platuser

using namespace platuser;

namespace {

// Guards the index into a window's two scroll records; SB_CTL and SB_BOTH are refused and must be
// handled by the caller.
bool ValidBar(int bar)
{
    return bar == SB_HORZ || bar == SB_VERT;
}

DWORD BarStyle(int bar)
{
    return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
}

LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        if (!platctl::CreateState<ControlState>(hwnd))
            return FALSE;
        platctl::State<ControlState>(hwnd)->data.max = 0;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    ControlState* s = platctl::State<ControlState>(hwnd);
    if (!s)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    switch (msg) {
    case WM_NCDESTROY:
        platctl::DestroyState<ControlState>(hwnd);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    // Asks the dialog manager to pass the arrow keys on instead of moving the focus with them.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        if (hdc) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            if (style & (SBS_SIZEBOX | SBS_SIZEGRIP)) {
                DrawFrameControl(hdc, &rc, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
            } else {
                bool enabled = IsWindowEnabled(hwnd) != FALSE;
                Layout l = MakeLayout(rc, (style & SBS_VERT) != 0, s->data, enabled);
                DrawBar(hdc, l, s->data, enabled, s->pressed);
            }
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ENABLE: RedrawControl(hwnd); return 0;
    // The class has CS_DBLCLKS, so the second of two quick presses arrives as a double click and
    // must scroll as well.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (style & (SBS_SIZEBOX | SBS_SIZEGRIP))
            return 0;
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &pt);
        // Does not return until the press is over. The owner may destroy the control meanwhile, so
        // s must not be used after this call.
        TrackScrollBar(hwnd, SB_CTL, pt);
        return 0;
    }
    case WM_KEYDOWN: {
        WORD code;
        switch (wParam) {
        case VK_UP:
        case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN:
        case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: return 0;
        }
        // The keys only report codes; the control does not move until its owner sets a new
        // position.
        Tracked t{hwnd, SB_CTL};
        t.Send(code, 0);
        t.Send(SB_ENDSCROLL, 0);
        return 0;
    }
    // Answers the previous position, and redraws only when asked and when the clamped value really
    // differs.
    case SBM_SETPOS: {
        int old = s->data.pos;
        s->data.pos = static_cast<int>(wParam);
        Clamp(s->data);
        if (lParam && s->data.pos != old)
            RedrawControl(hwnd);
        return old;
    }
    case SBM_GETPOS: return s->data.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        // The answer is the position before the change, as the new range may move it.
        int old = s->data.pos;
        s->data.min = static_cast<int>(wParam);
        s->data.max = static_cast<int>(lParam);
        s->data.set = true;
        Clamp(s->data);
        if (msg == SBM_SETRANGEREDRAW)
            RedrawControl(hwnd);
        return old;
    }
    case SBM_GETRANGE:
        if (wParam)
            *reinterpret_cast<LPINT>(wParam) = s->data.min;
        if (lParam)
            *reinterpret_cast<LPINT>(lParam) = s->data.max;
        return 0;
    case SBM_ENABLE_ARROWS: {
        UINT arrows = static_cast<UINT>(wParam) & ESB_DISABLE_BOTH;
        // FALSE means nothing changed, so no redraw is needed.
        if (arrows == s->data.disabled)
            return FALSE;
        s->data.disabled = arrows;
        RedrawControl(hwnd);
        return TRUE;
    }
    case SBM_SETSCROLLINFO: {
        const SCROLLINFO* si = reinterpret_cast<const SCROLLINFO*>(lParam);
        if (!si)
            return s->data.pos;
        Apply(s->data, *si);
        // The arrows follow the need to scroll only when the caller asked for that and also gave a
        // range or page. Other updates leave them as they were.
        if ((si->fMask & SIF_DISABLENOSCROLL) && (si->fMask & (SIF_RANGE | SIF_PAGE)))
            s->data.disabled = Needed(s->data) ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
        if (wParam)
            RedrawControl(hwnd);
        // The position after clamping, which can differ from the one passed in.
        return s->data.pos;
    }
    case SBM_GETSCROLLINFO: {
        SCROLLINFO* si = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!si)
            return FALSE;
        Fill(s->data, *si);
        return TRUE;
    }
    default: break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Does nothing when the class already exists, so it can run both from the static object below and
// from PlatRegisterScrollBarClass.
void RegisterScrollBarClass()
{
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExA(nullptr, WC_SCROLLBARA, &existing))
        return;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
    wc.lpfnWndProc = &ScrollBarProc;
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_SCROLLBARA;
    RegisterClassExA(&wc);
}

// Its constructor registers the class during static initialisation.
struct ScrollBarRegistration {
    ScrollBarRegistration() { RegisterScrollBarClass(); }
} gScrollBar;

// Changes one of a window's bars under the lock; answers false for a
// window that is gone.
template <class F>
bool WithBar(HWND hwnd, int bar, F&& f)
{
    // The callback runs with this lock held and the mutex is not recursive, so it may only touch
    // the record. Drawing or sending from it would try to take the lock again; callers copy out
    // what they need and act afterwards.
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    // Indexes the record directly, so callers must have limited bar to SB_HORZ or SB_VERT.
    f(*w, w->scroll[bar]);
    return true;
}

// A hidden bar counts too once it has been given data, so its values can still be read. A window
// that is gone gives false.
bool HasBar(HWND hwnd, int bar)
{
    bool has = false;
    WithBar(hwnd, bar, [&](Window& w, ScrollBarData& d) { has = (w.style & BarStyle(bar)) || d.set; });
    return has;
}

} // namespace

void PlatRegisterScrollBarClass()
{
    RegisterScrollBarClass();
}

extern "C" {

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw)
{
    // Two sizes are accepted: the full structure, and the shorter one that ends before nTrackPos.
    if (!info || (info->cbSize != sizeof(SCROLLINFO) && info->cbSize != sizeof(SCROLLINFO) - sizeof(int))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (bar == SB_CTL)
        return static_cast<int>(SendMessageA(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
    if (!ValidBar(bar)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int pos = 0;
    bool needed = true, shown = false;
    // Gathers what the steps after the lock need: the clamped position, whether there is anything
    // to scroll, and whether the bar is visible now.
    if (!WithBar(hwnd, bar, [&](Window& w, ScrollBarData& d) {
            Apply(d, *info);
            pos = d.pos;
            needed = Needed(d);
            shown = (w.style & BarStyle(bar)) != 0;
            if ((info->fMask & SIF_DISABLENOSCROLL) && (info->fMask & (SIF_RANGE | SIF_PAGE)))
                d.disabled = needed ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
        }))
        return 0;
    // A bar with nothing to scroll goes, unless asked to stay disabled.
    if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
        bool want = needed || (info->fMask & SIF_DISABLENOSCROLL);
        // For 0..99, a page of 100 hides a visible bar and a page of 10 brings it back.
        // ShowScrollBar rebuilds the window's frame, so no separate draw follows.
        if (want != shown) {
            ShowScrollBar(hwnd, bar, want);
            return pos;
        }
    }
    if (redraw && shown)
        DrawWindowBar(hwnd, bar, kNone);
    return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info)
{
    if (!info || (info->cbSize != sizeof(SCROLLINFO) && info->cbSize != sizeof(SCROLLINFO) - sizeof(int))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (bar == SB_CTL)
        return static_cast<BOOL>(SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
    if (!ValidBar(bar)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!HasBar(hwnd, bar)) {
        SetLastError(ERROR_NO_SCROLLBARS);
        return FALSE;
    }
    // Filled as a copy and written back only up to cbSize, so the shorter structure is not
    // overrun. Fields outside the mask keep the caller's values.
    SCROLLINFO out = *info;
    WithBar(hwnd, bar, [&](Window&, ScrollBarData& d) { Fill(d, out); });
    std::memcpy(info, &out, info->cbSize);
    // A mask that asks for none of the known fields answers FALSE.
    return (info->fMask & SIF_ALL) ? TRUE : FALSE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    if (bar == SB_CTL)
        return static_cast<int>(SendMessageA(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
    if (!ValidBar(bar)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int old = 0;
    bool shown = false;
    // Marks the bar as set even when its style bit is off, so a later GetScrollPos finds the
    // value. The clamped position is stored and the previous one returned.
    if (!WithBar(hwnd, bar, [&](Window& w, ScrollBarData& d) {
            old = d.pos;
            d.pos = pos;
            d.set = true;
            Clamp(d);
            shown = (w.style & BarStyle(bar)) != 0;
        }))
        return 0;
    if (redraw && shown)
        DrawWindowBar(hwnd, bar, kNone);
    return old;
}

int GetScrollPos(HWND hwnd, int bar)
{
    if (bar == SB_CTL)
        return static_cast<int>(SendMessageA(hwnd, SBM_GETPOS, 0, 0));
    if (!ValidBar(bar) || !IsWindow(hwnd)) {
        SetLastError(ValidBar(bar) ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!HasBar(hwnd, bar)) {
        SetLastError(ERROR_NO_SCROLLBARS);
        return 0;
    }
    int pos = 0;
    // The owner's position, which during a drag can differ from where the thumb is drawn.
    WithBar(hwnd, bar, [&](Window&, ScrollBarData& d) { pos = d.pos; });
    return pos;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw)
{
    // Subtracted in 64 bits so the test itself cannot overflow. A range from -1 to 0x7FFFFFFF is
    // one too wide and is refused.
    if (static_cast<int64_t>(maxPos) - minPos > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (bar == SB_CTL) {
        if (!IsWindow(hwnd)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        SendMessageA(hwnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(minPos), maxPos);
        return TRUE;
    }
    SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
    if (!ValidBar(bar) || !IsWindow(hwnd)) {
        SetLastError(ValidBar(bar) ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Goes the same way as SetScrollInfo, so a range with nothing to scroll hides the bar and a
    // useful one shows it.
    SetScrollInfo(hwnd, bar, &si, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos)
{
    if (!minPos || !maxPos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *minPos = *maxPos = 0;
    if (bar == SB_CTL) {
        if (!IsWindow(hwnd)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        SendMessageA(hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(minPos), reinterpret_cast<LPARAM>(maxPos));
        return TRUE;
    }
    if (!ValidBar(bar) || !IsWindow(hwnd)) {
        SetLastError(ValidBar(bar) ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Both outputs were set to 0 above, so that is what the caller sees here.
    if (!HasBar(hwnd, bar))
        return TRUE; // no bar: an empty range
    WithBar(hwnd, bar, [&](Window&, ScrollBarData& d) {
        *minPos = d.min;
        *maxPos = d.max;
    });
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (bar == SB_CTL) {
        ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
        return TRUE;
    }
    // SB_BOTH covers both style bits at once; an unknown bar gives 0 and is refused below.
    DWORD bits = bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : ValidBar(bar) ? BarStyle(bar) : 0;
    if (!bits) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    DWORD next = show ? (style | bits) : (style & ~bits);
    // Already in the wanted state, so the frame is not rebuilt and no WM_SIZE goes out.
    if (next == style)
        return TRUE;
    RECT before{}, after{};
    GetClientRect(hwnd, &before);
    SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(next));
    // Changing the style bits does not by itself move the client area; SWP_FRAMECHANGED has the
    // frame worked out again while position, size and order stay as they are.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // The window keeps its size but its client area changes with the bar.
    GetClientRect(hwnd, &after);
    // Tells the window its new client size, but only if it really changed and the window outlived
    // the calls above.
    if (IsWindow(hwnd) && (after.right != before.right || after.bottom != before.bottom))
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(after.right, after.bottom));
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows)
{
    arrows &= ESB_DISABLE_BOTH;
    if (bar == SB_CTL)
        return static_cast<BOOL>(SendMessageA(hwnd, SBM_ENABLE_ARROWS, arrows, 0));
    if (bar != SB_HORZ && bar != SB_VERT && bar != SB_BOTH) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool changed = false;
    for (int b = SB_HORZ; b <= SB_VERT; ++b) {
        if (bar != SB_BOTH && static_cast<int>(bar) != b)
            continue;
        // Each bar is changed under its own short lock. A window that is gone ends the call, with
        // the error already set by WithBar.
        if (!WithBar(hwnd, b, [&](Window&, ScrollBarData& d) {
                if (d.disabled != arrows) {
                    d.disabled = arrows;
                    changed = true;
                }
            }))
            return FALSE;
    }
    if (changed)
        DrawWindowBar(hwnd, static_cast<int>(bar), kNone);
    // TRUE means that at least one bar's arrows changed, not merely that the call was valid.
    return changed ? TRUE : FALSE;
}
}
