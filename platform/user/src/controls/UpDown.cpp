// UPDOWN_CLASS: a pair of arrow buttons that step a position through a
// range, optionally shown in (and read back from) a buddy window's text.
#include "CommonControlsInternal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platctl {
namespace {

// Window procedure, state and painting for a two-arrow stepping control. Messages enter through
// Handle; mouse presses, timer ticks and arrow keys all end in Step, which takes the number from
// the buddy's text, asks the parent, moves the position, rewrites the text and sends a scroll
// message. Typed text therefore counts as the current position whenever it parses and lies in the
// range. Notifications and text changes run other windows' code, which may destroy the control, so
// Step and its callers check IsWindow before going on. A table shared by all these controls maps
// each hooked buddy to the control that gets its arrow keys.
constexpr UINT_PTR kRepeatTimer = 1;
// Milliseconds: a held arrow steps at once, again after 400, and from then on every 100.
constexpr UINT kRepeatFirst = 400;
constexpr UINT kRepeatNext = 100;

enum class Arrow { None, Up, Down };

struct UpDownState {
    // min may be larger than max. The range is then inverted: it holds the same numbers, but
    // stepping up lowers the position. Code that needs ordered ends uses Low and High.
    int min = 100; // the control's documented default: 100 down to 0
    int max = 0;
    // Stays between Low and High: each place that sets it either clamps the value or checks it
    // first.
    int pos = 0;
    int base = 10;
    HWND buddy = nullptr;
    // Pairs of seconds held and step size, in ascending order of seconds. By default a step is 1,
    // then 5 after two seconds and 20 after five.
    std::vector<UDACCEL> accel{{0, 1}, {2, 5}, {5, 20}};
    Arrow pressed = Arrow::None;
    bool over = false; // the pointer is over the pressed arrow
    std::chrono::steady_clock::time_point pressedAt;
    bool keyDown = false;
};

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }
bool Horizontal(HWND hwnd) { return (Style(hwnd) & UDS_HORZ) != 0; }

int Low(const UpDownState& s) { return std::min(s.min, s.max); }
int High(const UpDownState& s) { return std::max(s.min, s.max); }
// Takes a long long so that a caller can pass a sum that would overflow int. Low and High give
// std::clamp the ordered bounds it requires, even for an inverted range.
int Clamp(const UpDownState& s, long long pos)
{
    return static_cast<int>(std::clamp<long long>(pos, Low(s), High(s)));
}

// ------------------------------------------------------------- buddy text

std::string Format(HWND hwnd, const UpDownState& s, int value)
{
    char buffer[32];
    if (s.base == 16) {
        // Negative values show as their 32-bit pattern, so -1 becomes 0xFFFFFFFF; Parse turns that
        // back into -1.
        std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(value));
        return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%d", value);
    std::string digits = buffer;
    if (Style(hwnd) & UDS_NOTHOUSANDS)
        return digits;
    // The sign is set aside before grouping; counted as a digit, it would turn -123456 into
    // "-,123,456".
    bool negative = !digits.empty() && digits[0] == '-';
    std::string body = negative ? digits.substr(1) : digits;
    std::string out;
    for (size_t i = 0; i < body.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: 1234567 has 7
        // digits, so commas fall before index 1 (6 left) and index 4 (3 left), giving 1,234,567.
        if (i > 0 && (body.size() - i) % 3 == 0)
            out += ',';
        out += body[i];
    }
    return negative ? "-" + out : out;
}

// The number in a buddy's text: thousands separators and spaces are
// skipped; false for anything else that is no digit of the base.
bool Parse(const std::string& text, int base, long long* value)
{
    std::string t;
    for (char c : text)
        if (c != ',' && c != ' ')
            t += c;
    size_t i = 0;
    bool negative = false;
    // A sign is accepted in base 10 only; hexadecimal text expresses negative numbers through the
    // top bit.
    if (base == 10 && i < t.size() && (t[i] == '-' || t[i] == '+'))
        negative = t[i++] == '-';
    // The prefix is optional, so "1F" and "0x1F" both give 31. A bare "0x" leaves no digits and
    // fails below.
    if (base == 16 && t.size() >= i + 2 && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X'))
        i += 2;
    if (i >= t.size())
        return false;
    long long v = 0;
    for (; i < t.size(); ++i) {
        int d;
        char c = t[i];
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * base + d;
        // Checked after every digit, so v cannot overflow however long the text is. The limit
        // leaves room for all 32-bit hexadecimal patterns; ReadBuddy applies the narrower range of
        // the control.
        if (v > 0xFFFFFFFFLL)
            return false;
    }
    if (base == 16 && v > 0x7FFFFFFFLL)
        v -= 0x100000000LL; // the bits of a negative number
    *value = negative ? -v : v;
    return true;
}

void WriteBuddy(HWND hwnd, const UpDownState& s)
{
    if ((Style(hwnd) & UDS_SETBUDDYINT) && s.buddy && IsWindow(s.buddy))
        SetWindowTextA(s.buddy, Format(hwnd, s, s.pos).c_str());
}

// Takes the position from the buddy's text; false when it holds no number
// of the range.
bool ReadBuddy(HWND hwnd, UpDownState& s)
{
    // Without a buddy that shows the number there is nothing to read: the stored position stands
    // and counts as valid.
    if (!(Style(hwnd) & UDS_SETBUDDYINT) || !s.buddy || !IsWindow(s.buddy))
        return true;
    WindowText text(s.buddy);
    long long value = 0;
    // On failure s.pos keeps its last good value, which callers go on using.
    if (!Parse(text.c_str(), s.base, &value) || value < Low(s) || value > High(s))
        return false;
    s.pos = static_cast<int>(value);
    return true;
}

// ----------------------------------------------------------- arrow keys

// Buddies of UDS_ARROWKEYS controls pass Up and Down to their control.
struct BuddyHook {
    WNDPROC old = nullptr;
    HWND updown = nullptr;
};

// Guards Hooks(). The mutex is not recursive, so it must not be held while a message is sent or
// passed on, since that can lead back into BuddyProc.
std::mutex& HookLock()
{
    static std::mutex m;
    return m;
}
std::map<HWND, BuddyHook>& Hooks()
{
    static std::map<HWND, BuddyHook> m;
    return m;
}

// Works on a copy of the table entry, so the lock is released before any other window procedure
// runs. The copy also lets WM_NCDESTROY reach the old procedure after its entry has been erased.
LRESULT BuddyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    BuddyHook hook;
    {
        std::lock_guard<std::mutex> lock(HookLock());
        auto it = Hooks().find(hwnd);
        if (it != Hooks().end()) {
            hook = it->second;
            if (msg == WM_NCDESTROY) {
                SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hook.old));
                Hooks().erase(it);
            }
        }
    }
    // Both the press and the release go to the control, which needs the release to end the scroll.
    // Returning 0 keeps the keys from the buddy's own procedure, where an edit control would move
    // its caret.
    if ((msg == WM_KEYDOWN || msg == WM_KEYUP) && (wParam == VK_UP || wParam == VK_DOWN) && IsWindow(hook.updown)) {
        SendMessageA(hook.updown, msg, wParam, lParam);
        return 0;
    }
    if (!hook.old)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    return CallWindowProcA(hook.old, hwnd, msg, wParam, lParam);
}

void HookBuddy(HWND updown, HWND buddy)
{
    if (!buddy || !IsWindow(buddy))
        return;
    std::lock_guard<std::mutex> lock(HookLock());
    auto it = Hooks().find(buddy);
    // An already hooked buddy only gets a new target. Hooking it again could store BuddyProc as
    // its own old procedure, and calls would then recurse without end.
    if (it != Hooks().end()) {
        it->second.updown = updown;
        return;
    }
    BuddyHook hook;
    hook.old = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(buddy, GWLP_WNDPROC));
    hook.updown = updown;
    Hooks()[buddy] = hook;
    SetWindowLongPtrA(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BuddyProc));
}

void UnhookBuddy(HWND updown, HWND buddy)
{
    std::lock_guard<std::mutex> lock(HookLock());
    auto it = Hooks().find(buddy);
    // Another control may have taken over this buddy through HookBuddy; its hook must stay.
    if (it == Hooks().end() || it->second.updown != updown)
        return;
    // Someone who hooked the buddy after us keeps calling our procedure,
    // which then only passes everything on.
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrA(buddy, GWLP_WNDPROC)) == &BuddyProc) {
        SetWindowLongPtrA(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.old));
        Hooks().erase(it);
    } else {
        // The entry has to stay, because BuddyProc still needs the old procedure to pass messages
        // to. It goes when the buddy gets WM_NCDESTROY.
        it->second.updown = nullptr;
    }
}

// ---------------------------------------------------------------- buddies

// Puts the control against the buddy's right or left edge, as high as the
// buddy, and narrows the buddy by the control's width.
void Attach(HWND hwnd, HWND buddy)
{
    DWORD style = Style(hwnd);
    if (!(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) || !buddy || !IsWindow(buddy))
        return;
    HWND parent = GetParent(hwnd);
    RECT b;
    GetWindowRect(buddy, &b);
    // SetWindowPos places child windows in their parent's coordinates, while GetWindowRect gives
    // screen ones. The RECT is converted as two points.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&b), 2);
    RECT me;
    GetWindowRect(hwnd, &me);
    int width = me.right - me.left;
    int height = b.bottom - b.top;
    // A buddy from 0 to 100 and a control 20 wide give a buddy of 80, with the control at 80 when
    // aligned right. A buddy narrower than the control shrinks to 0, never to a negative width.
    int buddyWidth = std::max(0, static_cast<int>(b.right - b.left) - width);
    if (style & UDS_ALIGNRIGHT) {
        SetWindowPos(buddy, nullptr, b.left, b.top, buddyWidth, height, SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(hwnd, nullptr, b.left + buddyWidth, b.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        SetWindowPos(buddy, nullptr, b.right - buddyWidth, b.top, buddyWidth, height, SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(hwnd, nullptr, b.left, b.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Returns the previous buddy, the result of UDM_SETBUDDY. The old buddy is unhooked before the new
// one is hooked, so setting the same window again ends with it hooked. A null or dead handle
// leaves the control without a buddy.
HWND SetBuddy(HWND hwnd, UpDownState& s, HWND buddy)
{
    HWND old = s.buddy;
    if (old && (Style(hwnd) & UDS_ARROWKEYS))
        UnhookBuddy(hwnd, old);
    s.buddy = buddy && IsWindow(buddy) ? buddy : nullptr;
    if (s.buddy) {
        if (Style(hwnd) & UDS_ARROWKEYS)
            HookBuddy(hwnd, s.buddy);
        Attach(hwnd, s.buddy);
    }
    return old;
}

// ------------------------------------------------------------------ steps

void Scroll(HWND hwnd, WORD code, int pos)
{
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    // Only the low 16 bits of the position fit beside the code: 70000 arrives as 4464. The full
    // value can be had with UDM_GETPOS32.
    SendMessageA(parent, Horizontal(hwnd) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
                 reinterpret_cast<LPARAM>(hwnd));
}

// The step size for now: the last entry whose time has been reached wins, so the table must
// ascend. With the default table, 3 seconds held passes entries 0 and 2 but not 5, giving 5.
// Without a pressed arrow, as with the keyboard, the first entry applies.
int Increment(const UpDownState& s)
{
    if (s.accel.empty())
        return 1;
    if (s.pressed == Arrow::None)
        return static_cast<int>(s.accel.front().nInc);
    auto held = std::chrono::steady_clock::now() - s.pressedAt;
    long long seconds = std::chrono::duration_cast<std::chrono::seconds>(held).count();
    UINT inc = s.accel.front().nInc;
    for (const UDACCEL& a : s.accel)
        if (seconds >= a.nSec)
            inc = a.nInc;
    return static_cast<int>(inc);
}

// One step up (towards the maximum) or down: asks the parent first, then
// moves, wrapping or stopping at the ends, and tells the parent.
void Step(HWND hwnd, UpDownState& s, bool up)
{
    // Steps start from what the user typed. Text that does not parse is ignored, and the step
    // starts from the stored position.
    ReadBuddy(hwnd, s);
    int inc = Increment(s);
    // True when the number must grow. With the default range of 100 down to 0, up gives false and
    // a negative delta, which moves towards the maximum of 0.
    bool towardsMax = up == (s.max >= s.min);
    int delta = towardsMax ? inc : -inc;
    NMUPDOWN nm{};
    nm.iPos = s.pos;
    nm.iDelta = delta;
    // A nonzero answer from the parent refuses the step, leaving position and text alone.
    if (SendNotify(hwnd, GetParent(hwnd), UDN_DELTAPOS, &nm.hdr))
        return;
    // The state belongs to the window, so s may not be touched once the parent's handler has
    // destroyed it.
    if (!IsWindow(hwnd))
        return;
    // Added as long long, since a range reaching the ends of int would overflow. In a range of 0
    // to 10, 9 plus 5 gives 14, which wraps to 0 with UDS_WRAP and otherwise stops at 10.
    long long next = static_cast<long long>(s.pos) + delta;
    if (next > High(s) || next < Low(s)) {
        if (Style(hwnd) & UDS_WRAP)
            next = next > High(s) ? Low(s) : High(s);
        else
            next = Clamp(s, next);
    }
    // Already at the end: neither the text nor the parent hears of a step that changed nothing.
    if (next == s.pos)
        return;
    s.pos = static_cast<int>(next);
    // Copied because s may be gone after WriteBuddy.
    int pos = s.pos;
    WriteBuddy(hwnd, s);
    // The buddy's change notice may have ended the control.
    if (IsWindow(hwnd))
        Scroll(hwnd, SB_THUMBPOSITION, pos);
}

// ---------------------------------------------------------------- mouse

Arrow ArrowAt(HWND hwnd, POINT pt)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    if (!PtInRect(&rc, pt))
        return Arrow::None;
    if (Horizontal(hwnd))
        return pt.x < rc.right / 2 ? Arrow::Down : Arrow::Up;
    return pt.y < rc.bottom / 2 ? Arrow::Up : Arrow::Down;
}

void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

void Press(HWND hwnd, UpDownState& s, POINT pt)
{
    Arrow a = ArrowAt(hwnd, pt);
    if (a == Arrow::None)
        return;
    if (s.buddy && IsWindow(s.buddy) && GetFocus() != s.buddy)
        SetFocus(s.buddy);
    SetCapture(hwnd);
    // The press is recorded before Step, because Increment measures the time held from pressedAt.
    s.pressed = a;
    s.over = true;
    s.pressedAt = std::chrono::steady_clock::now();
    Redraw(hwnd);
    Step(hwnd, s, a == Arrow::Up);
    if (IsWindow(hwnd))
        SetTimer(hwnd, kRepeatTimer, kRepeatFirst, nullptr);
}

void Release(HWND hwnd, UpDownState& s, bool byButton)
{
    if (s.pressed == Arrow::None)
        return;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED and so enters Release again.
    // That inner call finds no pressed arrow and returns, so the parent gets SB_ENDSCROLL once.
    s.pressed = Arrow::None;
    KillTimer(hwnd, kRepeatTimer);
    Redraw(hwnd);
    if (byButton && GetCapture() == hwnd)
        ReleaseCapture();
    Scroll(hwnd, SB_ENDSCROLL, s.pos);
}

// ---------------------------------------------------------------- paint

void Paint(HWND hwnd, HDC hdc, const UpDownState& s)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    bool horizontal = Horizontal(hwnd);
    RECT first = rc;
    RECT second = rc;
    if (horizontal) {
        first.right = rc.right / 2;
        // The second half begins where the first ends, so an odd size leaves no gap: a width of 17
        // splits into 0 to 8 and 8 to 17.
        second.left = first.right;
    } else {
        first.bottom = rc.bottom / 2;
        second.top = first.bottom;
    }
    UINT inactive = IsWindowEnabled(hwnd) ? 0 : DFCS_INACTIVE;
    // A pressed arrow is drawn raised again while the pointer is off it, though the press goes on.
    bool upPressed = s.pressed == Arrow::Up && s.over;
    bool downPressed = s.pressed == Arrow::Down && s.over;
    // first is up (vertical) or left = down (horizontal)
    UINT firstKind = horizontal ? DFCS_SCROLLLEFT : DFCS_SCROLLUP;
    UINT secondKind = horizontal ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN;
    bool firstPressed = horizontal ? downPressed : upPressed;
    bool secondPressed = horizontal ? upPressed : downPressed;
    DrawFrameControl(hdc, &first, DFC_SCROLL, firstKind | inactive | (firstPressed ? DFCS_PUSHED : 0));
    DrawFrameControl(hdc, &second, DFC_SCROLL, secondKind | inactive | (secondPressed ? DFCS_PUSHED : 0));
}

LRESULT SetRange(HWND hwnd, UpDownState& s, int min, int max)
{
    s.min = min;
    s.max = max;
    // A position outside the new range moves to the nearest end: 80 becomes 50 when the range
    // changes to 0 to 50.
    s.pos = Clamp(s, s.pos);
    Redraw(hwnd);
    return 0;
}

LRESULT SetPos(HWND hwnd, UpDownState& s, int pos)
{
    // Read first so that the returned old position reflects what the user typed.
    ReadBuddy(hwnd, s);
    int old = s.pos;
    s.pos = Clamp(s, pos);
    WriteBuddy(hwnd, s);
    return old;
}

// Clears *handled for messages it does not deal with, so the result counts only when the flag is
// still true.
LRESULT Handle(HWND hwnd, UpDownState& s, UINT msg, WPARAM wParam, LPARAM lParam, bool* handled)
{
    *handled = true;
    switch (msg) {
    case WM_CREATE:
        // UDS_AUTOBUDDY takes the window just before this one.
        if (Style(hwnd) & UDS_AUTOBUDDY)
            SetBuddy(hwnd, s, GetWindow(hwnd, GW_HWNDPREV));
        return 0;
    case WM_NCDESTROY:
        KillTimer(hwnd, kRepeatTimer);
        if (s.buddy)
            UnhookBuddy(hwnd, s.buddy);
        return 0;
    case UDM_SETRANGE:
        // The maximum is in the low word and the minimum in the high word. The SHORT casts restore
        // the sign: 0xFFFB is -5, not 65531.
        return SetRange(hwnd, s, static_cast<SHORT>(HIWORD(lParam)), static_cast<SHORT>(LOWORD(lParam)));
    case UDM_GETRANGE:
        return MAKELONG(static_cast<WORD>(s.max), static_cast<WORD>(s.min));
    case UDM_SETRANGE32:
        return SetRange(hwnd, s, static_cast<int>(wParam), static_cast<int>(lParam));
    case UDM_GETRANGE32:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = s.min;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = s.max;
        return 0;
    case UDM_SETPOS:
        return static_cast<SHORT>(SetPos(hwnd, s, static_cast<SHORT>(LOWORD(lParam))));
    case UDM_SETPOS32:
        return SetPos(hwnd, s, static_cast<int>(lParam));
    case UDM_GETPOS: {
        bool ok = ReadBuddy(hwnd, s);
        // A high word of 1 reports that the buddy's text held no valid number; the low word is
        // then the last good position.
        return MAKELONG(static_cast<WORD>(s.pos), ok ? 0 : 1);
    }
    case UDM_GETPOS32: {
        bool ok = ReadBuddy(hwnd, s);
        // The flag reports an error, so it is the opposite of ReadBuddy's result.
        if (lParam)
            *reinterpret_cast<BOOL*>(lParam) = ok ? FALSE : TRUE;
        return s.pos;
    }
    case UDM_SETBUDDY:
        return reinterpret_cast<LRESULT>(SetBuddy(hwnd, s, reinterpret_cast<HWND>(wParam)));
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(s.buddy);
    case UDM_SETBASE: {
        if (wParam != 10 && wParam != 16)
            return 0;
        int old = s.base;
        s.base = static_cast<int>(wParam);
        // The text must follow the base, or it would be read by the wrong rules: 255 becomes
        // "0xFF", which does not parse in base 10.
        WriteBuddy(hwnd, s);
        return old;
    }
    case UDM_GETBASE:
        return s.base;
    case UDM_SETACCEL: {
        const UDACCEL* accel = reinterpret_cast<const UDACCEL*>(lParam);
        // An empty table is refused, so there is always a first entry.
        if (!accel || wParam == 0)
            return FALSE;
        s.accel.assign(accel, accel + wParam);
        return TRUE;
    }
    case UDM_GETACCEL: {
        UDACCEL* out = reinterpret_cast<UDACCEL*>(lParam);
        size_t n = std::min<size_t>(wParam, s.accel.size());
        if (out)
            std::copy(s.accel.begin(), s.accel.begin() + static_cast<std::ptrdiff_t>(n), out);
        // The full count, however few entries were copied, so a caller can ask for the size with a
        // count of 0.
        return static_cast<LRESULT>(s.accel.size());
    }
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick clicks arrives as this message. Without
    // the case that click would not step.
    case WM_LBUTTONDBLCLK:
        Press(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_MOUSEMOVE:
        if (s.pressed != Arrow::None) {
            // Sliding onto the other arrow counts as being off the pressed one; it does not switch
            // direction.
            bool over = ArrowAt(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) == s.pressed;
            if (over != s.over) {
                s.over = over;
                Redraw(hwnd);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        Release(hwnd, s, true);
        return 0;
    case WM_CAPTURECHANGED:
        // lParam is the window gaining the capture; only a loss to another window ends the press.
        if (reinterpret_cast<HWND>(lParam) != hwnd)
            Release(hwnd, s, false);
        return 0;
    case WM_TIMER:
        if (wParam == kRepeatTimer) {
            // With the pointer off the arrow the ticks go on without stepping. Stepping resumes
            // when it returns, and the time held keeps counting.
            if (s.pressed != Arrow::None && s.over)
                Step(hwnd, s, s.pressed == Arrow::Up);
            // Setting the same timer id replaces its interval, which turns the first delay of 400
            // into 100.
            if (IsWindow(hwnd))
                SetTimer(hwnd, kRepeatTimer, kRepeatNext, nullptr);
        }
        return 0;
    case WM_KEYDOWN:
        if ((Style(hwnd) & UDS_ARROWKEYS) && (wParam == VK_UP || wParam == VK_DOWN)) {
            s.keyDown = true;
            Step(hwnd, s, wParam == VK_UP);
            return 0;
        }
        *handled = false;
        return 0;
    case WM_KEYUP:
        // keyDown ensures that a release ends a scroll only if its press was handled here.
        if ((Style(hwnd) & UDS_ARROWKEYS) && (wParam == VK_UP || wParam == VK_DOWN) && s.keyDown) {
            s.keyDown = false;
            Scroll(hwnd, SB_ENDSCROLL, s.pos);
            return 0;
        }
        *handled = false;
        return 0;
    case WM_GETDLGCODE:
        // Keeps a dialog from using the arrow keys to move the focus.
        return (Style(hwnd) & UDS_ARROWKEYS) ? DLGC_WANTARROWS : 0;
    case WM_ENABLE:
        Redraw(hwnd);
        return 0;
    default:
        *handled = false;
        return 0;
    }
}

// The constructor of the global object registers the window class during static initialisation,
// tying the state type to Handle and Paint.
struct UpDownRegistration {
    UpDownRegistration() { RegisterControlClass(UPDOWN_CLASSA, &CommonControlProc<UpDownState, Handle, Paint>, CS_DBLCLKS); }
} gUpDownClass;

} // namespace
} // namespace platctl
