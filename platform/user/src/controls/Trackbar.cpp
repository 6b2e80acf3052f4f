// TRACKBAR_CLASS: a thumb that slides along a sunken channel over a range
// of positions, with tick marks, an optional selection range, mouse and
// keyboard control, and WM_HSCROLL/WM_VSCROLL notices to the parent.
#include "CommonControlsInternal.h"

#include <algorithm>
#include <vector>

namespace platctl {
namespace {

// The width is odd so that the thumb has a true centre pixel, with kThumbWidth / 2 = 5 pixels on
// either side of it. ThumbRect and PaintThumb both rely on that integer half.
constexpr int kThumbWidth = 11;   // along the channel
constexpr int kThumbLength = 21;  // across it, unless TBS_FIXEDLENGTH
constexpr int kChannelInset = 8;  // from the ends of the control to the channel
constexpr int kChannelThick = 4;
constexpr int kSelChannelThick = 8; // room to show a selection
constexpr int kTickRoom = 5;      // beside the thumb for each row of ticks
constexpr int kTickLength = 3;
// SetTimer with an id already in use replaces the running timer, so one id serves both the first
// delay and the faster repeats.
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kRepeatFirst = 400;
constexpr UINT kRepeatNext = 100;

// PageUp and PageDown are fixed when the channel is pressed and do not flip afterwards. None also
// serves as the re-entry guard in EndDrag.
enum class Drag { None, Thumb, PageUp, PageDown };

struct TrackbarState {
    // Nothing forces min below max. Clamp, PixelOf, PosOf and MakeAutoTics each handle an empty or
    // reversed range themselves.
    int min = 0;
    int max = 100;
    int pos = 0;
    int line = 1;
    int page = -1; // -1: a fifth of the range
    int ticFreq = 1;
    std::vector<int> tics;     // the ticks between the ends, sorted
    std::vector<DWORD> ticOut; // what TBM_GETPTICS hands out
    int selStart = 0;
    int selEnd = 0;
    bool hasSel = false;
    // Takes effect only under TBS_FIXEDLENGTH; otherwise MakeLayout works the length out from the
    // client area.
    int thumbLength = kThumbLength;
    HWND buddyLeft = nullptr;
    HWND buddyRight = nullptr;
    Drag drag = Drag::None;
    int dragOffset = 0; // pointer minus thumb centre when the drag started
    POINT pressAt{};    // where a channel click holds
    bool focused = false;
    HFONT font = nullptr;
};

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }
bool Vertical(HWND hwnd) { return (Style(hwnd) & TBS_VERT) != 0; }

// With the default range 0 to 100 the page is 20; a range of 3 would give 0 and is raised to 1, so
// that paging still moves the thumb. Any negative page size brings this default back, while an
// explicit 0 is returned as it is.
int Page(const TrackbarState& s)
{
    if (s.page >= 0)
        return s.page;
    // Widened before subtracting, because the distance between two int ends may not fit in an int.
    long long range = static_cast<long long>(s.max) - s.min;
    return static_cast<int>(std::max<long long>(1, range / 5));
}

// Takes a 64-bit position so that callers can add a page or a line to an int without overflow
// before the result is limited.
int Clamp(const TrackbarState& s, long long pos)
{
    // std::clamp requires low <= high, so a reversed range is settled here, at its minimum.
    if (s.max < s.min)
        return s.min;
    return static_cast<int>(std::clamp<long long>(pos, s.min, s.max));
}

void Redraw(HWND hwnd, WPARAM redraw = TRUE)
{
    if (redraw)
        InvalidateRect(hwnd, nullptr, TRUE);
}

// Keeps the automatic ticks in step with the range and the frequency.
void MakeAutoTics(HWND hwnd, TrackbarState& s)
{
    if (!(Style(hwnd) & TBS_AUTOTICKS))
        return;
    // Ticks added with TBM_SETTIC are dropped here too, but only under TBS_AUTOTICKS; without that
    // style the list survives range changes.
    s.tics.clear();
    if (s.ticFreq <= 0 || s.max <= s.min)
        return;
    // Both ends are left out because PaintTicks adds them itself: 0 to 10 with a frequency of 3
    // gives 3, 6, 9, and with 5 gives just 5. The 64-bit counter can step past INT_MAX and still
    // end the loop.
    for (long long p = static_cast<long long>(s.min) + s.ticFreq; p < s.max; p += s.ticFreq)
        s.tics.push_back(static_cast<int>(p));
}

// The new ends must be stored first, since both Clamp and MakeAutoTics read them from the state.
// The position may move here without a notice to the parent.
void SetRange(HWND hwnd, TrackbarState& s, int min, int max, WPARAM redraw)
{
    s.min = min;
    s.max = max;
    s.pos = Clamp(s, s.pos);
    MakeAutoTics(hwnd, s);
    Redraw(hwnd, redraw);
}

// ----------------------------------------------------------------- layout

struct Layout {
    // "Along" runs with the channel and "across" at right angles to it. The sums are done once in
    // those terms, and x and y are swapped at the end for a vertical control.
    bool vertical;
    int length;      // of the client area along the channel
    int thumbStart;  // across: where the thumb begins
    int thumbLen;    // across
    RECT channel;
    int first;       // the thumb centre at the minimum, along
    int last;        // ... at the maximum
    bool ticksBefore; // above (or left of) the thumb
    bool ticksAfter;
};

// Computed afresh from the client area and style on each call, so nothing needs refreshing after a
// resize. Example: 200 by 40, horizontal, ticks below only. The thumb gets min(40 - 4 - 5, 21) =
// 21, the block with its tick row is 26, the thumb starts at (40 - 26) / 2 = 7, and its centre
// travels from 8 to 191.
Layout MakeLayout(HWND hwnd, const TrackbarState& s)
{
    Layout l{};
    RECT rc;
    GetClientRect(hwnd, &rc);
    DWORD style = Style(hwnd);
    l.vertical = (style & TBS_VERT) != 0;
    l.length = l.vertical ? rc.bottom : rc.right;
    int across = l.vertical ? rc.right : rc.bottom;
    bool ticks = !(style & TBS_NOTICKS);
    // TBS_BOTH wins over TBS_TOP. With neither set, the ticks go after the thumb, that is below or
    // to the right.
    l.ticksBefore = ticks && ((style & TBS_BOTH) || (style & TBS_TOP));
    l.ticksAfter = ticks && ((style & TBS_BOTH) || !(style & TBS_TOP));
    int rows = (l.ticksBefore ? 1 : 0) + (l.ticksAfter ? 1 : 0);
    if (style & TBS_FIXEDLENGTH)
        l.thumbLen = s.thumbLength;
    else
        l.thumbLen = std::clamp(across - 4 - rows * kTickRoom, 6, kThumbLength);
    int block = l.thumbLen + rows * kTickRoom;
    // The thumb and its tick rows are centred as one block; a row in front pushes the thumb down
    // by kTickRoom, from 7 to 12 in the example above. The max keeps the block from starting at a
    // negative offset in a narrow control.
    l.thumbStart = std::max(0, (across - block) / 2) + (l.ticksBefore ? kTickRoom : 0);
    l.first = kChannelInset;
    // Never less than first, so a very short control gives a zero span, which PosOf checks before
    // dividing.
    l.last = std::max(l.first, l.length - kChannelInset - 1);
    int thick = std::min(l.thumbLen, (style & TBS_ENABLESELRANGE) ? kSelChannelThick : kChannelThick);
    int chanAcross = l.thumbStart + (l.thumbLen - thick) / 2;
    // The channel reaches a little past the extreme thumb centres, but less far than the thumb's
    // own edges: centres 8 to 191 give a channel from 5 to 195.
    RECT ch{l.first - kThumbWidth / 2 + 2, chanAcross, l.last + kThumbWidth / 2 - 1, chanAcross + thick};
    if (l.vertical)
        ch = RECT{ch.top, ch.left, ch.bottom, ch.right};
    l.channel = ch;
    return l;
}

// Maps a position to the thumb's centre pixel along the channel, truncating. With centres 8 to 191
// and a range of 0 to 100, position 50 lands on 8 + 9150 / 100 = 99. The 64-bit pos makes the
// product 64-bit as well.
int PixelOf(const Layout& l, const TrackbarState& s, long long pos)
{
    if (s.max <= s.min)
        return l.first;
    return l.first + static_cast<int>((pos - s.min) * (l.last - l.first) / (static_cast<long long>(s.max) - s.min));
}

// The inverse of PixelOf. It rounds where PixelOf truncates, so that a pixel leads back to its
// position: pixel 99 gives (9100 + 91) / 183 = 50, where plain truncation would give 49.
int PosOf(const Layout& l, const TrackbarState& s, int pixel)
{
    if (s.max <= s.min || l.last <= l.first)
        return s.min;
    long long span = l.last - l.first;
    long long range = static_cast<long long>(s.max) - s.min;
    long long offset = static_cast<long long>(pixel - l.first) * range;
    // Rounded to the nearest position.
    long long pos = s.min + (offset >= 0 ? (offset + span / 2) / span : (offset - span / 2) / span);
    // A drag can carry the pointer beyond either end of the channel, so the result still has to be
    // limited.
    return Clamp(s, pos);
}

RECT ThumbRect(const Layout& l, const TrackbarState& s)
{
    int c = PixelOf(l, s, s.pos);
    // The far edge is exclusive, as in any RECT, hence the + 1: centre 99 gives 94 to 105, which
    // is 11 pixels.
    RECT r{c - kThumbWidth / 2, l.thumbStart, c + kThumbWidth / 2 + 1, l.thumbStart + l.thumbLen};
    if (l.vertical)
        r = RECT{r.top, r.left, r.bottom, r.right};
    return r;
}

// ---------------------------------------------------------------- notices

// Tells the parent; false when the parent destroyed the control meanwhile
// (its state is gone then).
bool Scroll(HWND hwnd, const TrackbarState& s, WORD code)
{
    HWND parent = GetParent(hwnd);
    if (!parent)
        return true;
    // Only the two thumb codes carry a position, and just its low 16 bits fit: 70000 goes out as
    // 4464. A parent with a larger range has to ask with TBM_GETPOS, which works because callers
    // store the new position before calling here.
    WORD pos = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? static_cast<WORD>(s.pos) : 0;
    SendMessageA(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos),
                 reinterpret_cast<LPARAM>(hwnd));
    // SendMessageA returns only after the parent's handler has run, so the handle has to be tested
    // again here.
    return IsWindow(hwnd) != FALSE;
}

void NotifyReleased(HWND hwnd)
{
    NMHDR hdr{};
    SendNotify(hwnd, GetParent(hwnd), NM_RELEASEDCAPTURE, &hdr);
}

// Stores and repaints only on a real change, and sends nothing itself. Callers send their notice
// either way, so a key press at the end of the range still reaches the parent.
void MoveTo(HWND hwnd, TrackbarState& s, long long pos)
{
    int next = Clamp(s, pos);
    if (next != s.pos) {
        s.pos = next;
        Redraw(hwnd);
    }
}

// ------------------------------------------------------------------- mouse

int Along(const Layout& l, POINT pt) { return l.vertical ? pt.y : pt.x; }

// One page towards the held point; false once the thumb has reached it.
bool PageTowards(HWND hwnd, TrackbarState& s)
{
    Layout l = MakeLayout(hwnd, s);
    RECT thumb = ThumbRect(l, s);
    // Tests both coordinates, so a point held level with the thumb but in a tick row does not
    // count as on it; the direction tests below decide then.
    if (PtInRect(&thumb, s.pressAt))
        return false;
    int at = Along(l, s.pressAt);
    int centre = PixelOf(l, s, s.pos);
    // The direction has to match the original press. If a page carries the thumb past the point,
    // the test fails and the thumb stays put instead of jumping back and forth.
    if (s.drag == Drag::PageUp && at < centre) {
        MoveTo(hwnd, s, static_cast<long long>(s.pos) - Page(s));
        Scroll(hwnd, s, TB_PAGEUP);
        return true;
    }
    if (s.drag == Drag::PageDown && at > centre) {
        MoveTo(hwnd, s, static_cast<long long>(s.pos) + Page(s));
        Scroll(hwnd, s, TB_PAGEDOWN);
        return true;
    }
    return false;
}

void ButtonDown(HWND hwnd, TrackbarState& s, POINT pt)
{
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
    // Without a thumb, a click still takes the focus but starts no drag.
    if (Style(hwnd) & TBS_NOTHUMB)
        return;
    Layout l = MakeLayout(hwnd, s);
    RECT thumb = ThumbRect(l, s);
    // Keeps moves and the button release coming here when the pointer leaves the control.
    SetCapture(hwnd);
    if (PtInRect(&thumb, pt)) {
        s.drag = Drag::Thumb;
        // Keeps the thumb from jumping to the pointer: a press at 102 on a thumb centred at 99
        // stores 3, and MouseMove subtracts it again, so the same pixel maps back to 99.
        s.dragOffset = Along(l, pt) - PixelOf(l, s, s.pos);
        Redraw(hwnd);
        return;
    }
    s.pressAt = pt;
    // A press exactly level with the centre, possible in a tick row, becomes PageDown, but
    // PageTowards then finds neither side and moves nothing.
    s.drag = Along(l, pt) < PixelOf(l, s, s.pos) ? Drag::PageUp : Drag::PageDown;
    PageTowards(hwnd, s);
    // The first page is immediate; the longer first delay keeps a short click from paging twice.
    // WM_TIMER then goes over to kRepeatNext.
    SetTimer(hwnd, kRepeatTimer, kRepeatFirst, nullptr);
}

void MouseMove(HWND hwnd, TrackbarState& s, POINT pt)
{
    if (s.drag == Drag::Thumb) {
        Layout l = MakeLayout(hwnd, s);
        MoveTo(hwnd, s, PosOf(l, s, Along(l, pt) - s.dragOffset));
        // Sent for each move during a drag, even when the rounded position is the same as before.
        Scroll(hwnd, s, TB_THUMBTRACK);
    } else if (s.drag != Drag::None) {
        // A held click follows the pointer, so the next timer tick pages towards where it is now.
        s.pressAt = pt;
    }
}

// Ends a drag or a held click; `released` when the button came up here
// (not when the capture was taken away).
void EndDrag(HWND hwnd, TrackbarState& s, bool released)
{
    if (s.drag == Drag::None)
        return;
    Drag was = s.drag;
    // Cleared before anything is sent. ReleaseCapture below delivers WM_CAPTURECHANGED at once,
    // which calls EndDrag again; that inner call must find None and return, or the notices would
    // go out twice.
    s.drag = Drag::None;
    KillTimer(hwnd, kRepeatTimer);
    // TB_THUMBPOSITION comes before TB_ENDTRACK and only after a thumb drag. If either notice
    // destroys the control, s is gone, so the function returns without touching it.
    if (was == Drag::Thumb && !Scroll(hwnd, s, TB_THUMBPOSITION))
        return;
    if (!Scroll(hwnd, s, TB_ENDTRACK))
        return;
    Redraw(hwnd);
    // The parent may have moved the capture elsewhere while handling the notices, so it is
    // released only if still held here.
    if (released && GetCapture() == hwnd)
        ReleaseCapture();
    NotifyReleased(hwnd);
}

// -------------------------------------------------------------------- keys

bool Key(HWND hwnd, TrackbarState& s, WPARAM key)
{
    // Affects only the up and down keys; left always lowers the position and right raises it,
    // given a positive line size.
    bool reverseArrows = !Vertical(hwnd) && (Style(hwnd) & TBS_DOWNISLEFT);
    long long pos = s.pos;
    WORD code;
    switch (key) {
    case VK_LEFT:
        code = TB_LINEUP;
        pos -= s.line;
        break;
    case VK_RIGHT:
        code = TB_LINEDOWN;
        pos += s.line;
        break;
    case VK_UP:
        code = reverseArrows ? TB_LINEDOWN : TB_LINEUP;
        pos += reverseArrows ? s.line : -s.line;
        break;
    case VK_DOWN:
        code = reverseArrows ? TB_LINEUP : TB_LINEDOWN;
        pos += reverseArrows ? -s.line : s.line;
        break;
    case VK_PRIOR:
        code = TB_PAGEUP;
        pos -= Page(s);
        break;
    case VK_NEXT:
        code = TB_PAGEDOWN;
        pos += Page(s);
        break;
    case VK_HOME:
        code = TB_TOP;
        pos = s.min;
        break;
    case VK_END:
        code = TB_BOTTOM;
        pos = s.max;
        break;
    default:
        return false;
    }
    MoveTo(hwnd, s, pos);
    Scroll(hwnd, s, code);
    return true;
}

// Must list the same keys as the switch in Key, so that each key that moved the thumb is followed
// by TB_ENDTRACK on release.
bool IsTrackKey(WPARAM key)
{
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
        return true;
    default:
        return false;
    }
}

// ------------------------------------------------------------------ paint

void Line(HDC hdc, int x0, int y0, int x1, int y1)
{
    POINT pts[2] = {{x0, y0}, {x1, y1}};
    Polyline(hdc, pts, 2);
}

// The caller owns the pen and must select it out of the DC before deleting it.
HPEN SysPen(int index) { return CreatePen(PS_SOLID, 1, GetSysColor(index)); }

// A tick at `along`, `from` to `to` across (in horizontal terms).
void Tick(HDC hdc, const Layout& l, int along, int from, int to)
{
    if (l.vertical)
        Line(hdc, from, along, to, along);
    else
        Line(hdc, along, from, along, to);
}

void PaintTicks(HDC hdc, const Layout& l, const TrackbarState& s, DWORD style)
{
    if (style & TBS_NOTICKS)
        return;
    HPEN pen = SysPen(COLOR_BTNTEXT);
    HGDIOBJ old = SelectObject(hdc, pen);
    std::vector<int> at;
    // The ends go in first and last so that the loop below can tell them by index.
    at.push_back(PixelOf(l, s, s.min));
    for (int t : s.tics)
        if (t > s.min && t < s.max)
            at.push_back(PixelOf(l, s, t));
    at.push_back(PixelOf(l, s, s.max));
    for (size_t i = 0; i < at.size(); ++i) {
        int extra = (i == 0 || i + 1 == at.size()) ? 1 : 0; // the ends stand out
        if (l.ticksAfter) {
            // One pixel of gap, then 3 pixels of tick, or 4 at the ends, which just fills
            // kTickRoom.
            int from = l.thumbStart + l.thumbLen + 1;
            Tick(hdc, l, at[i], from, from + kTickLength + extra);
        }
        if (l.ticksBefore) {
            int to = l.thumbStart - 1;
            Tick(hdc, l, at[i], to - kTickLength - extra, to);
        }
    }
    SelectObject(hdc, old);
    DeleteObject(pen);
}

void PaintChannel(HDC hdc, const Layout& l, const TrackbarState& s, DWORD style)
{
    RECT ch = l.channel;
    // BF_ADJUST shrinks ch to the inside of the edge, so the fills below leave the sunken border
    // intact.
    DrawEdge(hdc, &ch, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(hdc, &ch, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    if ((style & TBS_ENABLESELRANGE) && s.hasSel && s.selEnd > s.selStart) {
        RECT sel = ch;
        // The selection is stored as given and limited only here, so a range change never alters
        // it. An empty or reversed selection draws nothing.
        int a = PixelOf(l, s, Clamp(s, s.selStart));
        int b = PixelOf(l, s, Clamp(s, s.selEnd));
        if (l.vertical) {
            sel.top = a;
            sel.bottom = b + 1;
        } else {
            sel.left = a;
            sel.right = b + 1;
        }
        FillRect(hdc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
}

// The thumb: a raised block, pointed towards a single row of ticks.
void PaintThumb(HDC hdc, const Layout& l, const TrackbarState& s, DWORD style, bool pressed)
{
    if (style & TBS_NOTHUMB)
        return;
    RECT r = ThumbRect(l, s);
    // With ticks on both sides or none, there is no single side to point to, so the thumb stays a
    // plain block.
    bool pointed = !(style & TBS_NOTICKS) && !(style & TBS_BOTH);
    HBRUSH face = pressed ? GetSysColorBrush(COLOR_3DLIGHT) : GetSysColorBrush(COLOR_BTNFACE);
    if (!pointed) {
        DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_SOFT | BF_ADJUST);
        FillRect(hdc, &r, face);
        return;
    }
    // In horizontal terms: a body and a point of half the thumb's width.
    int half = kThumbWidth / 2;
    bool pointBefore = (style & TBS_TOP) != 0;
    auto P = [&](int along, int across) { return l.vertical ? POINT{across, along} : POINT{along, across}; };
    int a0 = l.vertical ? r.top : r.left;
    // Turns the exclusive edge into the last pixel: a thumb from 94 to 105 gives a0 = 94, a1 = 104
    // and mid = 99, the very centre PixelOf returned.
    int a1 = (l.vertical ? r.bottom : r.right) - 1;
    int mid = (a0 + a1) / 2;
    int c0 = l.vertical ? r.left : r.top;
    int c1 = (l.vertical ? r.right : r.bottom) - 1;
    POINT shape[5];
    if (!pointBefore) {
        shape[0] = P(a0, c0);
        shape[1] = P(a1, c0);
        shape[2] = P(a1, c1 - half);
        shape[3] = P(mid, c1);
        shape[4] = P(a0, c1 - half);
    } else {
        shape[0] = P(a0, c1);
        shape[1] = P(a0, c0 + half);
        shape[2] = P(mid, c0);
        shape[3] = P(a1, c0 + half);
        shape[4] = P(a1, c1);
    }
    // The body is filled without an outline, since each side gets its own colour afterwards.
    HPEN none = CreatePen(PS_NULL, 0, 0);
    HGDIOBJ oldPen = SelectObject(hdc, none);
    HGDIOBJ oldBrush = SelectObject(hdc, face);
    Polygon(hdc, shape, 5);
    SelectObject(hdc, oldBrush);
    // Light on the sides facing up and left, dark on the others.
    auto Edge = [&](int colour, POINT p, POINT q) {
        HPEN pen = SysPen(colour);
        SelectObject(hdc, pen);
        POINT pts[2] = {p, q};
        Polyline(hdc, pts, 2);
        SetPixel(hdc, q.x, q.y, GetSysColor(colour)); // the line leaves out its end
        // A pen must not be deleted while selected, so the null pen goes back in first.
        SelectObject(hdc, none);
        DeleteObject(pen);
    };
    auto Inset = [&](POINT p, int dAlong, int dAcross) {
        return l.vertical ? POINT{p.x + dAcross, p.y + dAlong} : POINT{p.x + dAlong, p.y + dAcross};
    };
    const int light = COLOR_BTNHIGHLIGHT;
    const int dark = COLOR_3DDKSHADOW;
    const int shadow = COLOR_BTNSHADOW;
    if (!pointBefore) {
        Edge(light, shape[4], shape[0]);
        Edge(light, shape[0], shape[1]);
        Edge(dark, shape[1], shape[2]);
        Edge(dark, shape[2], shape[3]);
        Edge(light, shape[3], shape[4]);
        // A second, softer line one pixel inside the dark sides gives the thumb its depth.
        Edge(shadow, Inset(shape[1], -1, 1), Inset(shape[2], -1, 0));
        Edge(shadow, Inset(shape[2], -1, 0), Inset(shape[3], 0, -1));
    } else {
        Edge(light, shape[0], shape[1]);
        Edge(light, shape[1], shape[2]);
        Edge(dark, shape[2], shape[3]);
        Edge(dark, shape[3], shape[4]);
        Edge(dark, shape[4], shape[0]);
        Edge(shadow, Inset(shape[3], -1, 0), Inset(shape[4], -1, -1));
        Edge(shadow, Inset(shape[4], -1, -1), Inset(shape[0], 1, -1));
    }
    SelectObject(hdc, oldPen);
    DeleteObject(none);
}

void Paint(HWND hwnd, HDC hdc, const TrackbarState& s)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH back = ParentColors(hwnd, hdc, WM_CTLCOLORSTATIC);
    FillRect(hdc, &rc, back);
    DWORD style = Style(hwnd);
    Layout l = MakeLayout(hwnd, s);
    // Back to front: the thumb has to cover the channel, and the focus frame comes last.
    PaintTicks(hdc, l, s, style);
    PaintChannel(hdc, l, s, style);
    PaintThumb(hdc, l, s, style, s.drag == Drag::Thumb);
    if (s.focused)
        DrawFocusRect(hdc, &rc);
}

// The buddies sit against the ends of the control, centred across it.
void PlaceBuddy(HWND hwnd, HWND buddy, bool before)
{
    if (!buddy || !IsWindow(buddy))
        return;
    RECT me;
    GetWindowRect(hwnd, &me);
    RECT br;
    GetWindowRect(buddy, &br);
    int bw = br.right - br.left;
    int bh = br.bottom - br.top;
    POINT at{};
    if (Vertical(hwnd)) {
        at.x = (me.left + me.right - bw) / 2;
        // A control spanning x 100 to 300 and y 50 to 90 puts a 30 by 20 left buddy at x 70, y 60
        // on the screen.
        at.y = before ? me.top - bh : me.bottom;
    } else {
        at.x = before ? me.left - bw : me.right;
        at.y = (me.top + me.bottom - bh) / 2;
    }
    HWND parent = GetParent(buddy);
    if (parent)
        ScreenToClient(parent, &at);
    SetWindowPos(buddy, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Setting just one end also switches the selection on; the other end keeps its stored value, 0 if
// it was never set.
void SetSel(HWND hwnd, TrackbarState& s, int start, int end, WPARAM redraw)
{
    s.selStart = start;
    s.selEnd = end;
    s.hasSel = true;
    Redraw(hwnd, redraw);
}

// Assumes that the message is dealt with and clears *handled only for messages and keys it leaves
// alone.
LRESULT Handle(HWND hwnd, TrackbarState& s, UINT msg, WPARAM wParam, LPARAM lParam, bool* handled)
{
    *handled = true;
    switch (msg) {
    case WM_CREATE:
        // The style can be read only once the window exists, so the first automatic ticks are made
        // here: 99 of them for the default range and frequency.
        MakeAutoTics(hwnd, s);
        return 0;
    case WM_NCDESTROY:
        KillTimer(hwnd, kRepeatTimer);
        return 0;
    case TBM_GETPOS:
        return s.pos;
    case TBM_GETRANGEMIN:
        return s.min;
    case TBM_GETRANGEMAX:
        return s.max;
    case TBM_GETTIC:
        // Indexes only the ticks between the ends, so 0 is the first one after the minimum.
        return wParam < s.tics.size() ? s.tics[wParam] : -1;
    case TBM_SETTIC: {
        int at = static_cast<int>(lParam);
        if (at < s.min || at > s.max)
            return FALSE;
        // Inserting at the upper bound keeps the list sorted; a repeated tick is stored again and
        // counted again.
        s.tics.insert(std::upper_bound(s.tics.begin(), s.tics.end(), at), at);
        Redraw(hwnd);
        return TRUE;
    }
    case TBM_SETPOS: {
        // A position set by message is limited and drawn, but no scroll notice is sent; those
        // report user input.
        int next = Clamp(s, static_cast<int>(lParam));
        if (next != s.pos) {
            s.pos = next;
            Redraw(hwnd, wParam);
        }
        return 0;
    }
    case TBM_SETRANGE:
        // Two signed 16-bit halves, so -100 to 100 works; wider ranges need TBM_SETRANGEMIN and
        // TBM_SETRANGEMAX.
        SetRange(hwnd, s, static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)), wParam);
        return 0;
    case TBM_SETRANGEMIN:
        SetRange(hwnd, s, static_cast<int>(lParam), s.max, wParam);
        return 0;
    case TBM_SETRANGEMAX:
        SetRange(hwnd, s, s.min, static_cast<int>(lParam), wParam);
        return 0;
    case TBM_CLEARTICS:
        s.tics.clear();
        Redraw(hwnd, wParam);
        return 0;
    case TBM_SETSEL:
        SetSel(hwnd, s, static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)), wParam);
        return 0;
    case TBM_SETSELSTART:
        SetSel(hwnd, s, static_cast<int>(lParam), s.selEnd, wParam);
        return 0;
    case TBM_SETSELEND:
        SetSel(hwnd, s, s.selStart, static_cast<int>(lParam), wParam);
        return 0;
    case TBM_GETSELSTART:
        return s.hasSel ? s.selStart : -1;
    case TBM_GETSELEND:
        return s.hasSel ? s.selEnd : -1;
    case TBM_CLEARSEL:
        s.hasSel = false;
        s.selStart = s.selEnd = 0;
        Redraw(hwnd, wParam);
        return 0;
    case TBM_GETPTICS:
        // Hands out a copy, so later changes to the ticks do not disturb the caller's pointer. It
        // holds until the next TBM_GETPTICS or the end of the control.
        s.ticOut.assign(s.tics.begin(), s.tics.end());
        return s.ticOut.empty() ? 0 : reinterpret_cast<LRESULT>(s.ticOut.data());
    case TBM_GETTICPOS: {
        if (wParam >= s.tics.size())
            return -1;
        Layout l = MakeLayout(hwnd, s);
        return PixelOf(l, s, s.tics[wParam]);
    }
    case TBM_GETNUMTICS:
        if (Style(hwnd) & TBS_NOTICKS)
            return 0;
        // The two ends are drawn but not stored, hence the + 2.
        return static_cast<LRESULT>(s.tics.size()) + 2;
    case TBM_SETTICFREQ:
        s.ticFreq = static_cast<int>(wParam);
        MakeAutoTics(hwnd, s);
        Redraw(hwnd);
        return 0;
    case TBM_SETPAGESIZE: {
        // Reports the size in effect, so the first call on a range of 0 to 100 returns 20 and not
        // the stored -1.
        int old = Page(s);
        s.page = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETPAGESIZE:
        return Page(s);
    case TBM_SETLINESIZE: {
        int old = s.line;
        s.line = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETLINESIZE:
        return s.line;
    case TBM_GETTHUMBRECT:
        if (lParam) {
            Layout l = MakeLayout(hwnd, s);
            *reinterpret_cast<RECT*>(lParam) = ThumbRect(l, s);
        }
        return 0;
    case TBM_GETCHANNELRECT:
        if (lParam)
            *reinterpret_cast<RECT*>(lParam) = MakeLayout(hwnd, s).channel;
        return 0;
    case TBM_SETTHUMBLENGTH:
        s.thumbLength = std::max(1, static_cast<int>(wParam));
        Redraw(hwnd);
        return 0;
    case TBM_GETTHUMBLENGTH:
        return MakeLayout(hwnd, s).thumbLen;
    case TBM_SETBUDDY: {
        // A nonzero wParam means the left or top buddy. The old handle is read through the
        // reference before it is overwritten.
        HWND& slot = wParam ? s.buddyLeft : s.buddyRight;
        HWND old = slot;
        slot = reinterpret_cast<HWND>(lParam);
        PlaceBuddy(hwnd, slot, wParam != 0);
        return reinterpret_cast<LRESULT>(old);
    }
    case TBM_GETBUDDY:
        return reinterpret_cast<LRESULT>(wParam ? s.buddyLeft : s.buddyRight);
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick presses arrives as a double click; it
    // must act as a press, or fast clicking would lose every other page.
    case WM_LBUTTONDBLCLK:
        ButtonDown(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_MOUSEMOVE:
        MouseMove(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_LBUTTONUP:
        EndDrag(hwnd, s, true);
        return 0;
    case WM_CAPTURECHANGED:
        // Capture passing to this same window is no loss, so the drag goes on.
        if (reinterpret_cast<HWND>(lParam) != hwnd)
            EndDrag(hwnd, s, false);
        return 0;
    case WM_TIMER:
        if (wParam == kRepeatTimer) {
            if (s.drag == Drag::PageUp || s.drag == Drag::PageDown)
                PageTowards(hwnd, s);
            SetTimer(hwnd, kRepeatTimer, kRepeatNext, nullptr);
        }
        return 0;
    case WM_KEYDOWN:
        if (!Key(hwnd, s, wParam))
            *handled = false;
        return 0;
    case WM_KEYUP:
        if (IsTrackKey(wParam))
            Scroll(hwnd, s, TB_ENDTRACK);
        else
            *handled = false;
        return 0;
    case WM_GETDLGCODE:
        // Without this a dialog would use the arrow keys to move the focus between controls.
        return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s.focused = msg == WM_SETFOCUS;
        Redraw(hwnd);
        return 0;
    case WM_ENABLE:
        Redraw(hwnd);
        return 0;
    case WM_SETFONT:
        // The control draws no text; the font is kept only to answer WM_GETFONT.
        s.font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s.font);
    default:
        *handled = false;
        return 0;
    }
}

// The constructor of the global object registers the class during static initialization, tying the
// state type, Handle and Paint together.
struct TrackbarRegistration {
    TrackbarRegistration() { RegisterControlClass(TRACKBAR_CLASSA, &CommonControlProc<TrackbarState, Handle, Paint>, CS_DBLCLKS); }
} gTrackbarClass;

} // namespace
} // namespace platctl
