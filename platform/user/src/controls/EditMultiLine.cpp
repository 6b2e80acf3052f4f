// The multi-line edit control: lines laid out from the text (word wrap at
// the control's width), moving the caret by lines and pages, selecting with
// the mouse across lines, the line messages, vertical and horizontal
// scrolling with the window's scroll bars, and drawing.
#include "EditInternal.h"
#include "plat/user/scrollbar.h"

#include <algorithm>
#include <cstring>

namespace platctl::edit {
namespace {

// Painting, hit testing and VisibleLines all use it, so row r starts at kTop + r * lineHeight in
// each of them.
constexpr int kTop = 1; // the first line's distance from the top

// A DC of the control with its font selected.
class FontDc {
public:
    FontDc(HWND hwnd, const EditState& s) : hwnd_(hwnd), hdc_(GetDC(hwnd))
    {
        // When GetDC fails, get() stays null and the destructor does nothing. TextWidth then
        // answers 0 and the metric helpers use their fallbacks.
        if (hdc_)
            old_ = SelectObject(hdc_, ControlFont(s.font));
    }
    ~FontDc()
    {
        if (hdc_) {
            // The old font goes back before the release, so the control's font is not left
            // selected in a DC that is no longer held here.
            SelectObject(hdc_, old_);
            ReleaseDC(hwnd_, hdc_);
        }
    }
    // A copy would release the same DC twice.
    FontDc(const FontDc&) = delete;
    FontDc& operator=(const FontDc&) = delete;
    HDC get() const { return hdc_; }

private:
    HWND hwnd_;
    HDC hdc_;
    HGDIOBJ old_ = nullptr;
};

// Wrapping is on unless the control can scroll sideways; either style turns it off. Where it is
// on, xOffset is kept at 0.
bool Wraps(HWND hwnd)
{
    return !(WindowStyle(hwnd) & (ES_AUTOHSCROLL | WS_HSCROLL));
}

int Room(HWND hwnd)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    int room = rc.right - rc.left - 2 * kMargin;
    // At least 1 pixel, so a control shrunk to nothing still gives Wrap and the scroll sums a
    // positive width.
    return room > 1 ? room : 1;
}

int TextWidth(HDC hdc, const std::string& t, size_t from, size_t to)
{
    if (!hdc || to <= from)
        return 0;
    SIZE size{};
    GetTextExtentPoint32A(hdc, t.data() + from, static_cast<int>(to - from), &size);
    return size.cx;
}

// Cuts [a, b) into rows no wider than `room`: after the last space that
// fits (spaces may hang past the edge), or inside a word longer than a row.
void Wrap(HDC hdc, const std::string& t, size_t a, size_t b, int room, std::vector<Line>& out)
{
    // An empty line still takes a row, so the caret has somewhere to stand and LinesOf never
    // answers an empty list.
    if (a == b) {
        out.push_back(Line{a, a});
        return;
    }
    std::vector<int> dx(b - a);
    SIZE size{};
    // One call measures the whole line: with a null fit pointer the maximum width is ignored, and
    // dx[i] gets the width from `a` through byte i. The width up to pos is therefore dx[pos - 1 -
    // a], and a row's width is the difference of two such values.
    if (!GetTextExtentExPointA(hdc, t.data() + a, static_cast<int>(b - a), 0, nullptr, dx.data(), &size)) {
        out.push_back(Line{a, b});
        return;
    }
    auto x = [&](size_t pos) { return pos == a ? 0 : dx[pos - 1 - a]; };
    size_t start = a;
    while (start < b) {
        int base = x(start);
        size_t e = start;
        while (e < b) {
            // Steps by whole characters, so a row is not cut between the bytes of one.
            size_t n = Next(t, e);
            if (x(n) - base > room)
                break;
            e = n;
        }
        if (e >= b) {
            out.push_back(Line{start, b});
            return;
        }
        // `e` is the first character that does not fit. For "ab cdef" at 10 pixels a character and
        // a room of 50, e is 5 (the 'e'). The search back stops at k = 3, just after the space,
        // and the rows are [0, 3) and [3, 7).
        size_t cut = e;
        if (t[e] == ' ') {
            // The whole run of spaces stays on this row, so the next one starts with a word.
            while (cut < b && t[cut] == ' ')
                ++cut;
        } else {
            size_t k = e;
            while (k > start && t[k - 1] != ' ')
                --k;
            if (k > start)
                cut = k;
            else if (e == start)
                cut = Next(t, start);
        }
        // Spaces that hang to the end of the line leave nothing for another row, so none is added.
        if (cut >= b) {
            out.push_back(Line{start, b});
            return;
        }
        out.push_back(Line{start, cut});
        start = cut;
    }
}

int LineHeight(HWND hwnd, const EditState& s)
{
    FontDc dc(hwnd, s);
    TEXTMETRICA tm{};
    if (!dc.get() || !GetTextMetricsA(dc.get(), &tm) || tm.tmHeight <= 0)
        return 16;
    return tm.tmHeight;
}

// The upper bound comes first because it can be negative: 3 lines with room for 10 give last = -7,
// which the second test turns into 0.
void ClampFirst(HWND hwnd, EditState& s)
{
    int vis = VisibleLines(hwnd, s);
    int last = static_cast<int>(s.lines.size()) - vis;
    if (s.firstLine > last)
        s.firstLine = last;
    if (s.firstLine < 0)
        s.firstLine = 0;
}

// The x of a position on its line, from the line's start.
int XOf(HDC hdc, const EditState& s, size_t line, size_t pos)
{
    const Line& l = s.lines[line];
    // A position inside the line break counts as the end of the visible text.
    return TextWidth(hdc, s.text, l.start, std::min(pos, l.end));
}

// The last place the caret can take on a row: before the break of a
// wrapped row, whose end is the next row's start.
size_t LastInLine(const EditState& s, size_t line)
{
    const Line& l = s.lines[line];
    // Only a wrapped row ends where the next starts. A real break leaves at least the '\n' between
    // them: in "ab\r\ncd" the first line ends at 2 and the second starts at 4.
    bool wrapped = line + 1 < s.lines.size() && s.lines[line + 1].start == l.end && l.end > l.start;
    return wrapped ? Prev(s.text, l.end) : l.end;
}

// The position on a row nearest to x (from the row's start).
size_t PosInLine(HDC hdc, const EditState& s, size_t line, int x)
{
    const Line& l = s.lines[line];
    size_t last = LastInLine(s, line);
    size_t best = l.start;
    int left = 0;
    for (size_t p = l.start; p < last;) {
        size_t n = Next(s.text, p);
        int right = TextWidth(hdc, s.text, l.start, n);
        // The middle of a character decides its side: for one from 10 to 20, x = 14 answers the
        // place before it and x = 15 the place after.
        if (x < (left + right) / 2)
            break;
        best = n;
        left = right;
        p = n;
    }
    return best;
}

// Measures every line on each call, so the cost grows with the text.
int MaxWidth(HWND hwnd, const EditState& s)
{
    FontDc dc(hwnd, s);
    int widest = 0;
    for (const Line& l : s.lines)
        widest = std::max(widest, TextWidth(dc.get(), s.text, l.start, l.end));
    return widest;
}

int AverageCharWidth(HWND hwnd, const EditState& s)
{
    FontDc dc(hwnd, s);
    TEXTMETRICA tm{};
    if (!dc.get() || !GetTextMetricsA(dc.get(), &tm) || tm.tmAveCharWidth <= 0)
        return 6;
    return tm.tmAveCharWidth;
}

// Scrolls by whole lines; answers how far it went.
int ScrollLines(HWND hwnd, EditState& s, int delta)
{
    int before = s.firstLine;
    s.firstLine += delta;
    ClampFirst(hwnd, s);
    if (s.firstLine != before) {
        UpdateScrollBars(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return s.firstLine - before;
}

void ScrollX(HWND hwnd, EditState& s, int x)
{
    if (Wraps(hwnd))
        return;
    // The extra pixel leaves room for the caret, one pixel wide, after the end of the widest line.
    int most = MaxWidth(hwnd, s) - Room(hwnd) + 1;
    if (x > most)
        x = most;
    if (x < 0)
        x = 0;
    if (x != s.xOffset) {
        s.xOffset = x;
        UpdateScrollBars(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

// Shared by WM_VSCROLL and EM_SCROLL. `known` tells a code that is not handled here from a
// distance of 0.
int LinesForCode(HWND hwnd, EditState& s, UINT code, bool* known)
{
    int vis = VisibleLines(hwnd, s);
    *known = true;
    switch (code) {
    case SB_LINEUP: return -1;
    case SB_LINEDOWN: return 1;
    case SB_PAGEUP: return -vis;
    case SB_PAGEDOWN: return vis;
    default: *known = false; return 0;
    }
}

void OnVScroll(HWND hwnd, EditState& s, WPARAM wParam)
{
    UINT code = LOWORD(wParam);
    if (code == SB_ENDSCROLL)
        return;
    int delta = 0;
    bool known = false;
    delta = LinesForCode(hwnd, s, code, &known);
    if (!known) {
        switch (code) {
        case SB_TOP: delta = -s.firstLine; break;
        // Goes too far on purpose; ClampFirst brings it back to the last full page.
        case SB_BOTTOM: delta = static_cast<int>(s.lines.size()); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO si{sizeof si, SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
            int to = HIWORD(wParam);
            // While the thumb is dragged the position comes from nTrackPos, a full int, as the
            // message's high word holds only 16 bits.
            if (GetScrollInfo(hwnd, SB_VERT, &si))
                to = code == SB_THUMBTRACK ? si.nTrackPos : to;
            delta = to - s.firstLine;
            break;
        }
        default: return;
        }
    }
    NotifyCommand(hwnd, EN_VSCROLL);
    ScrollLines(hwnd, s, delta);
}

void OnHScroll(HWND hwnd, EditState& s, WPARAM wParam)
{
    int step = AverageCharWidth(hwnd, s);
    int page = Room(hwnd);
    int to = s.xOffset;
    switch (LOWORD(wParam)) {
    case SB_LINELEFT: to -= step; break;
    case SB_LINERIGHT: to += step; break;
    case SB_PAGELEFT: to -= page; break;
    case SB_PAGERIGHT: to += page; break;
    case SB_LEFT: to = 0; break;
    // More than the furthest offset; ScrollX cuts it down.
    case SB_RIGHT: to = MaxWidth(hwnd, s); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: to = HIWORD(wParam); break;
    default: return;
    }
    NotifyCommand(hwnd, EN_HSCROLL);
    ScrollX(hwnd, s, to);
}

} // namespace

// The text is passed apart from the state, so rows can be worked out for a text the control does
// not hold. Font and width still come from the control.
std::vector<Line> LinesOf(HWND hwnd, const EditState& s, const std::string& text)
{
    std::vector<Line> out;
    bool wrap = Wraps(hwnd);
    FontDc dc(hwnd, s);
    int room = Room(hwnd);
    size_t p = 0;
    for (;;) {
        size_t nl = text.find('\n', p);
        size_t end = nl == std::string::npos ? text.size() : nl;
        // Without `end > p` an empty line would look at a byte before its own start, or before the
        // text.
        if (nl != std::string::npos && end > p && text[end - 1] == '\r')
            --end;
        if (wrap && dc.get())
            Wrap(dc.get(), text, p, end, room, out);
        else
            out.push_back(Line{p, end});
        // The test follows the push, so a text that ends in a break gets a last empty line:
        // "a\r\n" gives {0, 1} and {3, 3}.
        if (nl == std::string::npos)
            break;
        p = nl + 1;
    }
    return out;
}

// Rows are byte offsets into s.text, so this has to run again after a change of text, font or
// width. The line height is set first because ClampFirst divides by it through VisibleLines.
// Scroll bars and repainting are left to the caller.
void LayOut(HWND hwnd, EditState& s)
{
    s.lineHeight = LineHeight(hwnd, s);
    s.lines = LinesOf(hwnd, s, s.text);
    ClampFirst(hwnd, s);
    if (Wraps(hwnd))
        s.xOffset = 0;
}

int VisibleLines(HWND hwnd, const EditState& s)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    // Counts whole rows only: a height of 50 with 16-pixel lines gives 49 / 16 = 3.
    int n = (rc.bottom - rc.top - kTop) / (s.lineHeight > 0 ? s.lineHeight : 1);
    return n > 1 ? n : 1;
}

size_t LineOf(const EditState& s, size_t pos)
{
    if (s.lines.empty())
        return 0;
    // Finds the first row that starts after pos and takes the one before. With rows [0, 3) and [3,
    // 7), position 3 belongs to the second; a position inside a line break belongs to the line it
    // ends.
    auto it = std::upper_bound(s.lines.begin(), s.lines.end(), pos,
                               [](size_t p, const Line& l) { return p < l.start; });
    if (it == s.lines.begin())
        return 0;
    return static_cast<size_t>(it - s.lines.begin()) - 1;
}

// Changes only the scroll position in the state; the caller updates the scroll bars and repaints.
void KeepCaretVisibleMulti(HWND hwnd, EditState& s)
{
    if (s.lines.empty())
        LayOut(hwnd, s);
    int line = static_cast<int>(LineOf(s, s.caret));
    int vis = VisibleLines(hwnd, s);
    if (line < s.firstLine)
        s.firstLine = line;
    else if (line >= s.firstLine + vis)
        s.firstLine = line - vis + 1;
    ClampFirst(hwnd, s);
    if (Wraps(hwnd)) {
        s.xOffset = 0;
        return;
    }
    FontDc dc(hwnd, s);
    int x = XOf(dc.get(), s, static_cast<size_t>(line), s.caret);
    // Rightwards the caret lands two thirds across: with a room of 300, offset 0 and x = 500, the
    // offset becomes 300 and the caret shows at 200.
    int room = Room(hwnd);
    // Leftwards the view goes back to the line starts when the caret fits
    // there, else a third of the width past the caret.
    if (x < s.xOffset)
        s.xOffset = x < room ? 0 : x - room / 3;
    else if (x > s.xOffset + room)
        s.xOffset = x - room * 2 / 3;
}

void UpdateScrollBars(HWND hwnd, EditState& s)
{
    DWORD style = WindowStyle(hwnd);
    if (style & WS_VSCROLL) {
        // The range includes its last value, so the furthest thumb position is max - page + 1. For
        // 10 lines with 4 visible that is 9 - 4 + 1 = 6, the same limit as in ClampFirst; the
        // horizontal bar agrees with ScrollX in the same way.
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0,
                      static_cast<int>(s.lines.size()) - 1, static_cast<UINT>(VisibleLines(hwnd, s)), s.firstLine,
                      0};
        SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    }
    if (style & WS_HSCROLL) {
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, MaxWidth(hwnd, s),
                      static_cast<UINT>(Room(hwnd)), s.xOffset, 0};
        SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
    }
}

bool OnKeyMulti(HWND hwnd, EditState& s, UINT vk, bool shift, bool ctrl)
{
    if (s.lines.empty())
        LayOut(hwnd, s);
    size_t line = LineOf(s, s.caret);
    size_t to;
    switch (vk) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
        FontDc dc(hwnd, s);
        // A goal kept from an earlier key wins over the caret's own x, so passing through a short
        // line does not lose the column.
        int goal = s.goalX >= 0 ? s.goalX : XOf(dc.get(), s, line, s.caret);
        int vis = VisibleLines(hwnd, s);
        int delta = vk == VK_UP ? -1 : vk == VK_DOWN ? 1 : vk == VK_PRIOR ? -vis : vis;
        long target = static_cast<long>(line) + delta;
        long last = static_cast<long>(s.lines.size()) - 1;
        target = std::clamp(target, 0L, last);
        // The view moves by the same page as the caret, which keeps its row on screen unless
        // either is stopped at an end of the text.
        if (vk == VK_PRIOR || vk == VK_NEXT) {
            s.firstLine += delta;
            ClampFirst(hwnd, s);
        }
        to = PosInLine(dc.get(), s, static_cast<size_t>(target), goal);
        SetSelection(hwnd, s, shift ? s.anchor : to, to);
        // Set after SetSelection, so the goal holds for the next key whatever that call does to
        // it.
        s.goalX = goal;
        return true;
    }
    case VK_HOME: to = ctrl ? 0 : s.lines[line].start; break;
    // On a wrapped row End stops before the last character, because the row's end offset would put
    // the caret on the next row.
    case VK_END: to = ctrl ? s.text.size() : LastInLine(s, line); break;
    default: return false;
    }
    SetSelection(hwnd, s, shift ? s.anchor : to, to);
    return true;
}

size_t PositionAtPoint(HWND hwnd, EditState& s, int x, int y)
{
    if (s.lines.empty())
        LayOut(hwnd, s);
    int h = s.lineHeight > 0 ? s.lineHeight : 1;
    // Division rounds towards zero, so points above the first row are counted apart: with h = 16,
    // y from 0 to -15 gives row -1 and y = -16 gives -2. A drag above the control thus reaches
    // earlier lines.
    int row = y >= kTop ? (y - kTop) / h : -1 - (kTop - y - 1) / h;
    long line = static_cast<long>(s.firstLine) + row;
    line = std::clamp(line, 0L, static_cast<long>(s.lines.size()) - 1);
    FontDc dc(hwnd, s);
    return PosInLine(dc.get(), s, static_cast<size_t>(line), x - kMargin + s.xOffset);
}

// Widths are measured in `hdc` as it comes, so the caller must have selected the control's font
// and set the normal colours, which are put back at the end.
void PaintMulti(HWND hwnd, HDC hdc, EditState& s)
{
    if (s.lines.empty())
        LayOut(hwnd, s);
    RECT rc;
    GetClientRect(hwnd, &rc);
    bool showSel = GetFocus() == hwnd || (WindowStyle(hwnd) & ES_NOHIDESEL);
    size_t a = SelStart(s), b = SelEnd(s);
    SetBkMode(hdc, OPAQUE);
    COLORREF text = GetTextColor(hdc);
    COLORREF back = GetBkColor(hdc);
    int h = s.lineHeight > 0 ? s.lineHeight : 1;
    int y = kTop;
    for (size_t i = static_cast<size_t>(s.firstLine); i < s.lines.size() && y < rc.bottom; ++i, y += h) {
        const Line& l = s.lines[i];
        int x0 = kMargin - s.xOffset;
        // Three runs: before, inside and after the selection. For a line [10, 20) and a selection
        // [5, 13) the cuts are 10, 10, 13, 20, so the first run is empty and skipped.
        size_t cuts[4] = {l.start, std::clamp(a, l.start, l.end), std::clamp(b, l.start, l.end), l.end};
        for (int r = 0; r < 3; ++r) {
            if (cuts[r] >= cuts[r + 1])
                continue;
            if (r == 1 && showSel) {
                SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
                SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
            } else {
                SetTextColor(hdc, text);
                SetBkColor(hdc, back);
            }
            TextOutA(hdc, x0 + TextWidth(hdc, s.text, l.start, cuts[r]), y, s.text.data() + cuts[r],
                     static_cast<int>(cuts[r + 1] - cuts[r]));
        }
    }
    SetTextColor(hdc, text);
    SetBkColor(hdc, back);
    // Drawn after the text, whose opaque background would otherwise cover it.
    if (GetFocus() == hwnd) {
        size_t line = LineOf(s, s.caret);
        int row = static_cast<int>(line) - s.firstLine;
        if (row >= 0 && kTop + row * h < rc.bottom) {
            int cx = kMargin - s.xOffset + XOf(hdc, s, line, s.caret);
            RECT caret{cx, kTop + row * h, cx + 1, kTop + (row + 1) * h};
            FillRect(hdc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
    }
}

LRESULT DlgCodeMulti(HWND hwnd, const MSG* msg)
{
    // Claims every key by default; clearing DLGC_WANTALLKEYS below hands that one key to the
    // dialog. Return stays with ES_WANTRETURN or Ctrl, Tab stays with Ctrl, and Escape always
    // goes.
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | DLGC_WANTALLKEYS;
    if (msg && msg->message == WM_KEYDOWN) {
        bool ctrl = GetKeyState(VK_CONTROL) < 0;
        switch (msg->wParam) {
        case VK_RETURN:
            if (!(WindowStyle(hwnd) & ES_WANTRETURN) && !ctrl)
                code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS);
            break;
        case VK_TAB:
            if (!ctrl)
                code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS);
            break;
        case VK_ESCAPE: code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS); break;
        default: break;
        }
    }
    return code;
}

// The line queries read s.lines as it stands, so LayOut must have run since the text last changed.
bool MultiLineMessage(HWND hwnd, EditState& s, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    *result = 0;
    switch (msg) {
    case WM_SIZE:
        LayOut(hwnd, s);
        UpdateScrollBars(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return true;
    case WM_VSCROLL: OnVScroll(hwnd, s, wParam); return true;
    case WM_HSCROLL: OnHScroll(hwnd, s, wParam); return true;
    case WM_MOUSEWHEEL: {
        // The high word is signed: one notch forward is 120 and scrolls 3 lines up.
        int notches = static_cast<short>(HIWORD(wParam)) / 120;
        if (notches) {
            NotifyCommand(hwnd, EN_VSCROLL);
            ScrollLines(hwnd, s, -3 * notches);
        }
        return true;
    }
    case EM_GETLINECOUNT: *result = static_cast<LRESULT>(s.lines.size()); return true;
    case EM_GETFIRSTVISIBLELINE: *result = s.firstLine; return true;
    case EM_LINEINDEX: {
        // The cast to int lets a caller's -1 be recognised; it asks for the caret's line.
        int line = static_cast<int>(wParam);
        if (line == -1)
            line = static_cast<int>(LineOf(s, s.caret));
        *result = line >= 0 && static_cast<size_t>(line) < s.lines.size()
                      ? static_cast<LRESULT>(s.lines[static_cast<size_t>(line)].start)
                      : -1;
        return true;
    }
    case EM_LINEFROMCHAR: {
        int index = static_cast<int>(wParam);
        size_t pos = index < 0 ? SelStart(s) : std::min(static_cast<size_t>(index), s.text.size());
        *result = static_cast<LRESULT>(LineOf(s, pos));
        return true;
    }
    case EM_LINELENGTH: {
        int index = static_cast<int>(wParam);
        if (index < 0) {
            // What is left unselected on the lines the selection touches.
            size_t a = SelStart(s), b = SelEnd(s);
            const Line& first = s.lines[LineOf(s, a)];
            const Line& last = s.lines[LineOf(s, b)];
            size_t before = a - first.start;
            // A selection that ends inside a line break lies past last.end, where the unsigned
            // subtraction would wrap. For "hello world" with [2, 5) selected the answer is 2 + 6 =
            // 8.
            size_t after = last.end > b ? last.end - b : 0;
            *result = static_cast<LRESULT>(before + after);
            return true;
        }
        const Line& l = s.lines[LineOf(s, std::min(static_cast<size_t>(index), s.text.size()))];
        *result = static_cast<LRESULT>(l.end - l.start);
        return true;
    }
    case EM_GETLINE: {
        char* out = reinterpret_cast<char*>(lParam);
        if (!out || wParam >= s.lines.size())
            return true;
        // The buffer's first WORD holds its size and must be read before the text overwrites it;
        // memcpy is used since the buffer need not be aligned. No terminating zero is written.
        WORD size = 0;
        std::memcpy(&size, out, sizeof size);
        const Line& l = s.lines[wParam];
        size_t n = std::min(l.end - l.start, static_cast<size_t>(size));
        // Backs up while the first byte left out continues a character, so none is copied in part:
        // with room for one byte of a two-byte character, n drops from 1 to 0.
        while (n > 0 && l.start + n < s.text.size() && IsContinuation(static_cast<unsigned char>(s.text[l.start + n])))
            --n;
        std::memcpy(out, s.text.data() + l.start, n);
        *result = static_cast<LRESULT>(n);
        return true;
    }
    case EM_LINESCROLL:
        ScrollX(hwnd, s, s.xOffset + static_cast<int>(wParam) * AverageCharWidth(hwnd, s));
        ScrollLines(hwnd, s, static_cast<int>(lParam));
        *result = TRUE;
        return true;
    case EM_SCROLL: {
        bool known = false;
        int delta = LinesForCode(hwnd, s, static_cast<UINT>(wParam), &known);
        if (!known)
            return true;
        int moved = ScrollLines(hwnd, s, delta);
        *result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(static_cast<short>(moved)), TRUE));
        return true;
    }
    case EM_SCROLLCARET:
        KeepCaretVisibleMulti(hwnd, s);
        UpdateScrollBars(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        *result = TRUE;
        return true;
    default: return false;
    }
}

} // namespace platctl::edit
