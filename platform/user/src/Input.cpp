// Focus, activation, capture, the cursor, and input from the display.
#include "UserInternal.h"

#include <cstdlib>
#include <cstring>

namespace platuser {

// The hit code comes back through `hit`. MouseAt takes a null answer to mean that no window is at
// the point.
HWND HitTest(POINT screen, LRESULT* hit);

namespace {

// Lock() guards the state below. A stored handle can outlive its window, so readers pass it
// through FindLocked and treat one that no longer resolves as none.
HWND gFocus = nullptr;
HWND gActive = nullptr;
HWND gCapture = nullptr;
HCURSOR gCursor = nullptr;
int gCursorCount = 0;
// In screen coordinates, as last given to MouseAt. Posted input messages carry it as their point.
POINT gCursorPos{0, 0};

// The last button press, for double clicks.
struct LastClick {
    HWND hwnd = nullptr;
    // Holds the button-down message, such as WM_LBUTTONDOWN, not a PLAT_BUTTON value.
    UINT button = 0;
    DWORD time = 0;
    POINT pt{};
    // Cleared once a press has completed a double click, so that the same press cannot also begin
    // the next one.
    bool valid = false;
};
LastClick gLastClick;
// Lifts only the time limit of the double-click test. The window, button, distance and class
// conditions still apply.
bool gForceDouble = false;
constexpr UINT kDoubleClickTime = 500;

// GetKeyState is negative while a key is down. MouseAt updates the button's state first, so a
// press counts its own button and a release no longer does. A left press with Ctrl held gives
// MK_LBUTTON | MK_CONTROL, which is 0x0009.
WPARAM MouseKeys()
{
    WPARAM keys = 0;
    if (GetKeyState(VK_LBUTTON) < 0)
        keys |= MK_LBUTTON;
    if (GetKeyState(VK_RBUTTON) < 0)
        keys |= MK_RBUTTON;
    if (GetKeyState(VK_MBUTTON) < 0)
        keys |= MK_MBUTTON;
    if (GetKeyState(VK_SHIFT) < 0)
        keys |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0)
        keys |= MK_CONTROL;
    return keys;
}

// Takes Lock() itself, so a caller must not hold it. The message is dropped when the window is
// gone or has no queue.
void PostInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w || !w->queue)
        return;
    PostLocked(*w->queue, MSG{hwnd, msg, wParam, lParam, TickNow(), gCursorPos}, true, ModifiersNow());
}

// A value that is neither right nor middle counts as left. Callers rely on the order of the
// messages: down + 1 is the release and down + 2 the double click, as in 0x0201, 0x0202 and 0x0203
// for the left button.
UINT DownMessage(int button)
{
    return button == PLAT_BUTTON_RIGHT ? WM_RBUTTONDOWN : button == PLAT_BUTTON_MIDDLE ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
}

// Falls back to the left button just as DownMessage does, so the key state and the message agree.
int ButtonKey(int button)
{
    return button == PLAT_BUTTON_RIGHT ? VK_RBUTTON : button == PLAT_BUTTON_MIDDLE ? VK_MBUTTON : VK_LBUTTON;
}

// Read in both directions: KeyOfChar looks up `ch`, and CharOfKey looks up `vk` together with
// `shift`.
struct KeyChar {
    char ch;
    UINT vk;
    bool shift;
};

// The US layout.
const KeyChar kPunctuation[] = {
    {';', VK_OEM_1, false},  {':', VK_OEM_1, true},      {'=', VK_OEM_PLUS, false}, {'+', VK_OEM_PLUS, true},
    {',', VK_OEM_COMMA, false}, {'<', VK_OEM_COMMA, true}, {'-', VK_OEM_MINUS, false}, {'_', VK_OEM_MINUS, true},
    {'.', VK_OEM_PERIOD, false}, {'>', VK_OEM_PERIOD, true}, {'/', VK_OEM_2, false},   {'?', VK_OEM_2, true},
    {'`', VK_OEM_3, false},  {'~', VK_OEM_3, true},      {'[', VK_OEM_4, false},    {'{', VK_OEM_4, true},
    {'\\', VK_OEM_5, false}, {'|', VK_OEM_5, true},      {']', VK_OEM_6, false},    {'}', VK_OEM_6, true},
    {'\'', VK_OEM_7, false}, {'"', VK_OEM_7, true},
};
// The index is the digit: entry 2 is '@', so Shift+2 types '@'.
const char kShiftedDigits[] = ")!@#$%^&*(";

// The reverse of CharOfKey for keys without Ctrl. It answers false for a character with no key in
// the layout, and *vk is then not set.
bool KeyOfChar(unsigned char c, UINT* vk, bool* shift)
{
    *shift = false;
    if (c >= 'a' && c <= 'z') {
        *vk = 'A' + (c - 'a');
        return true;
    }
    if (c >= 'A' && c <= 'Z') {
        *vk = c;
        *shift = true;
        return true;
    }
    if (c >= '0' && c <= '9') {
        *vk = c;
        return true;
    }
    // Ten steps leave out the string's closing NUL, so a zero byte finds no match here.
    for (int i = 0; i < 10; ++i)
        if (kShiftedDigits[i] == static_cast<char>(c)) {
            *vk = '0' + i;
            *shift = true;
            return true;
        }
    switch (c) {
    case ' ':
        *vk = VK_SPACE;
        return true;
    case '\r':
    case '\n':
        *vk = VK_RETURN;
        return true;
    case '\t':
        *vk = VK_TAB;
        return true;
    case '\b':
        *vk = VK_BACK;
        return true;
    case 0x1B:
        *vk = VK_ESCAPE;
        return true;
    default:
        break;
    }
    for (const KeyChar& k : kPunctuation)
        if (k.ch == static_cast<char>(c)) {
            *vk = k.vk;
            *shift = k.shift;
            return true;
        }
    return false;
}

// Builds the lParam of a key message: a repeat count of 1, the low byte of the virtual key in bits
// 16 to 23, then the Alt, was-down and release bits. Pressing 'A' (0x41) gives 0x00410001 and
// releasing it 0xC0410001.
LPARAM KeyData(UINT vk, bool up, bool alt, bool repeat)
{
    DWORD data = 1;
    data |= (static_cast<DWORD>(vk) & 0xFF) << 16;
    if (alt)
        data |= 1u << 29;
    // A key being released was down before, so a release sets this bit too.
    if (repeat || up)
        data |= 1u << 30;
    if (up)
        data |= 1u << 31;
    return static_cast<LPARAM>(data);
}

// Sends focus messages; the new focus is set before either is sent.
HWND ChangeFocus(HWND hwnd)
{
    HWND old;
    {
        // The lock covers only the switch. The window procedures called below may come back into
        // functions that take the same mutex.
        std::lock_guard<std::mutex> lock(Lock());
        old = gFocus;
        if (old == hwnd)
            return old;
        gFocus = hwnd;
    }
    if (old && IsWindow(old))
        SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd && IsWindow(hwnd)) {
        // The WM_KILLFOCUS handler may have moved the focus again. That nested call sent its own
        // messages, so a WM_SETFOCUS here would go to a window that no longer has the focus.
        std::lock_guard<std::mutex> lock(Lock());
        if (gFocus != hwnd)
            return old;
    }
    if (hwnd && IsWindow(hwnd))
        SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

// Makes `hwnd` the active window, or none when it is null, and answers the one before. `how`
// becomes the low word of WM_ACTIVATE. It does not give `hwnd` the focus; it only takes the focus
// away from a window outside the active one.
HWND Activate(HWND hwnd, WORD how)
{
    HWND old;
    {
        std::lock_guard<std::mutex> lock(Lock());
        old = gActive;
        if (old == hwnd)
            return old;
        // Set before any message goes out, so a handler that activates the same window again
        // returns at the test above instead of recursing.
        gActive = hwnd;
    }
    if (old && IsWindow(old)) {
        SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0),
                     reinterpret_cast<LPARAM>(hwnd));
    }
    // WM_ACTIVATEAPP marks the change between no active window and some. A switch from one live
    // window to another sends neither this one nor the FALSE one below.
    if (!old && hwnd)
        SendMessageA(hwnd, WM_ACTIVATEAPP, TRUE, 0);
    if (hwnd && IsWindow(hwnd)) {
        // Only raises the window. Without SWP_NOACTIVATE the call would ask for activation again
        // from inside an activation.
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SendMessageA(hwnd, WM_NCACTIVATE, TRUE, 0);
        SendMessageA(hwnd, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(hwnd) ? 1 : 0), reinterpret_cast<LPARAM>(old));
    } else if (old && IsWindow(old)) {
        SendMessageA(old, WM_ACTIVATEAPP, FALSE, 0);
    }
    bool focusOutside;
    {
        // Looks at gActive rather than `hwnd`, since the handlers may have activated something
        // else meanwhile. With no active window, a focus on a live window counts as outside.
        std::lock_guard<std::mutex> lock(Lock());
        Window* focus = FindLocked(gFocus);
        Window* active = FindLocked(gActive);
        focusOutside = focus && (!active || (focus != active && !IsDescendantLocked(active, focus)));
    }
    if (focusOutside)
        ChangeFocus(nullptr);
    return old;
}

// The path that mouse actions take: record the position and button state, choose a target, let the
// target set the cursor and decide on activation, then post the message. `screen` is in screen
// coordinates, `button` matters only for a press or release and `wheel` only for the wheel
// actions. Must be called without Lock().
void MouseAt(int action, int button, POINT screen, int wheel)
{
    HWND capture;
    {
        std::lock_guard<std::mutex> lock(Lock());
        gCursorPos = screen;
        capture = FindLocked(gCapture) ? gCapture : nullptr;
    }
    // Done before any window is chosen, so the state follows the button even when no message is
    // posted in the end.
    if (action == PLAT_MOUSE_DOWN)
        PlatSetKeyState(ButtonKey(button), TRUE);
    else if (action == PLAT_MOUSE_UP)
        PlatSetKeyState(ButtonKey(button), FALSE);

    if (action == PLAT_MOUSE_WHEEL || action == PLAT_MOUSE_HWHEEL) {
        // The wheel goes to the focus window, wherever the pointer is and whoever has the capture.
        // The window under the pointer gets it only when nothing has the focus.
        HWND target = GetFocus();
        if (!target) {
            LRESULT hit;
            target = HitTest(screen, &hit);
        }
        // The delta travels as a signed 16-bit high word, so -120 is sent as 0xFF88. The position
        // stays in screen coordinates.
        if (target)
            PostInput(target, action == PLAT_MOUSE_WHEEL ? WM_MOUSEWHEEL : WM_MOUSEHWHEEL,
                      MAKEWPARAM(MouseKeys(), static_cast<WORD>(static_cast<SHORT>(wheel))),
                      MAKELPARAM(screen.x, screen.y));
        return;
    }

    // An action that is neither a move nor a press is handled as a release.
    UINT clientMsg = action == PLAT_MOUSE_MOVE ? WM_MOUSEMOVE
                     : action == PLAT_MOUSE_DOWN ? DownMessage(button)
                                                 : DownMessage(button) + 1;
    HWND target;
    LRESULT hit;
    // A capturing window gets the input without a hit test, enabled check, cursor message or
    // activation. The point counts as client area even when it lies outside the window.
    if (capture) {
        target = capture;
        hit = HTCLIENT;
    } else {
        target = HitTest(screen, &hit);
        if (!target)
            return;
        // A disabled window, or one under a disabled top-level window, swallows the input.
        HWND root = GetAncestor(target, GA_ROOT);
        if (!IsWindowEnabled(target) || !IsWindowEnabled(root)) {
            if (action == PLAT_MOUSE_DOWN)
                MessageBeep(0);
            return;
        }
        // Sent, not posted, so the target can set the cursor before it reads the mouse message
        // itself.
        SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, clientMsg));
        if (action == PLAT_MOUSE_DOWN) {
            // The answer decides two things apart: whether the top-level window is activated and
            // whether the press is still posted. Zero counts as MA_ACTIVATE, and MA_NOACTIVATE
            // posts the press without activating.
            LRESULT ma = SendMessageA(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
                                      MAKELPARAM(hit, clientMsg));
            if ((ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0) && GetActiveWindow() != root)
                Activate(root, WA_CLICKACTIVE);
            // An eaten press returns before gLastClick is recorded, so it cannot be the first half
            // of a double click.
            if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT)
                return;
            // The handlers run by the messages above may have destroyed the target.
            if (!IsWindow(target))
                return;
        }
    }

    UINT msg = clientMsg;
    if (action == PLAT_MOUSE_DOWN) {
        DWORD now = TickNow();
        bool dblclk = false;
        {
            std::lock_guard<std::mutex> lock(Lock());
            Window* w = FindLocked(target);
            // The non-client area takes double clicks whatever the class.
            bool classDouble = w && ((w->cls && (w->cls->style & CS_DBLCLKS)) || hit != HTCLIENT);
            // Up to 2 pixels off on each axis is near: after a press at (100, 100), one at (102,
            // 98) counts and one at (103, 100) does not.
            bool near = std::abs(gLastClick.pt.x - screen.x) <= 2 && std::abs(gLastClick.pt.y - screen.y) <= 2;
            // The difference is unsigned, so it stays right when the tick count wraps between the
            // presses. Exactly 500 still counts.
            dblclk = classDouble && gLastClick.valid && gLastClick.hwnd == target &&
                     gLastClick.button == clientMsg && near &&
                     (gForceDouble || now - gLastClick.time <= kDoubleClickTime);
            // Three quick presses in one spot thus give a press, a double click and a plain press
            // again.
            if (dblclk)
                gLastClick.valid = false;
            else
                gLastClick = LastClick{target, clientMsg, now, screen, true};
        }
        if (dblclk)
            msg = clientMsg + 2;
    }
    // Client messages carry the held keys and a point relative to the target.
    if (hit == HTCLIENT) {
        POINT pt = screen;
        ScreenToClient(target, &pt);
        PostInput(target, msg, MouseKeys(), MAKELPARAM(pt.x, pt.y));
    } else {
        // Shifts the message from the client range to the non-client one: WM_LBUTTONDOWN 0x0201
        // becomes 0x0201 - 0x0200 + 0x00A0 = 0x00A1, WM_NCLBUTTONDOWN. The hit code replaces the
        // key flags, and the point stays in screen coordinates.
        PostInput(target, msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE, static_cast<WPARAM>(hit),
                  MAKELPARAM(screen.x, screen.y));
    }
}

POINT ClientPointToScreen(HWND hwnd, int x, int y)
{
    POINT pt{x, y};
    ClientToScreen(hwnd, &pt);
    return pt;
}

} // namespace

// Takes no lock, which lets PostInput call it while holding one. Caps Lock is read from the toggle
// bit, not from whether the key is held.
BYTE ModifiersNow()
{
    BYTE m = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        m |= kModShift;
    if (GetKeyState(VK_CONTROL) < 0)
        m |= kModControl;
    if (GetKeyState(VK_MENU) < 0)
        m |= kModAlt;
    if (GetKeyState(VK_CAPITAL) & 1)
        m |= kModCaps;
    return m;
}

// Answers the character a key types with the given modifiers, or 0 when it types none. Ctrl
// together with Alt is not treated as Ctrl, so such a key gives its ordinary character.
char CharOfKey(UINT vk, BYTE mods)
{
    bool shift = (mods & kModShift) != 0;
    bool ctrl = (mods & kModControl) && !(mods & kModAlt);
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl+A to Ctrl+Z give 1 to 26, so Ctrl+C is 3.
        if (ctrl)
            return static_cast<char>(vk - 'A' + 1);
        // Shift and Caps Lock cancel each other: with both on, the letter is lower case.
        bool upper = shift != ((mods & kModCaps) != 0);
        return static_cast<char>(upper ? vk : vk - 'A' + 'a');
    }
    if (ctrl) {
        if (vk == VK_RETURN)
            return '\n';
        if (vk == VK_BACK)
            return 0x7F;
        if (vk == VK_ESCAPE || vk == VK_OEM_4)
            return 0x1B;
        return 0;
    }
    // Caps Lock does not reach digits or punctuation; only Shift picks the other character.
    if (vk >= '0' && vk <= '9')
        return shift ? kShiftedDigits[vk - '0'] : static_cast<char>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return static_cast<char>('0' + (vk - VK_NUMPAD0));
    switch (vk) {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_TAB:
        return '\t';
    case VK_BACK:
        return '\b';
    case VK_ESCAPE:
        return 0x1B;
    case VK_MULTIPLY:
        return '*';
    case VK_ADD:
        return '+';
    case VK_SUBTRACT:
        return '-';
    case VK_DECIMAL:
        return '.';
    case VK_DIVIDE:
        return '/';
    default:
        break;
    }
    for (const KeyChar& k : kPunctuation)
        if (k.vk == vk && k.shift == shift)
            return k.ch;
    return 0;
}

// The reference is to the shared position itself, so use it only while holding Lock().
POINT& CursorPosLocked()
{
    return gCursorPos;
}

// Clears the state without sending any message. The caller holds Lock(), and the window and its
// parent links must still be in place for `within` to match it and the windows below it.
void ForgetInputLocked(Window* w)
{
    auto within = [w](HWND h) {
        Window* x = FindLocked(h);
        return x && (x == w || IsDescendantLocked(w, x));
    };
    if (within(gFocus))
        gFocus = nullptr;
    if (within(gActive))
        gActive = nullptr;
    if (within(gCapture))
        gCapture = nullptr;
    if (gLastClick.hwnd == w->handle)
        gLastClick.valid = false;
}

// A hidden or disabled window gives up capture, focus and activation.
void AfterHideLocked(Window* w, std::vector<std::function<void()>>& later)
{
    auto within = [w](HWND h) {
        Window* x = FindLocked(h);
        return x && (x == w || IsDescendantLocked(w, x));
    };
    // ReleaseCapture, Activate and ChangeFocus take Lock() themselves and send messages, so they
    // are queued for the caller to run after it unlocks.
    if (within(gCapture))
        later.push_back([] { ReleaseCapture(); });
    // Activating the next window also drops a focus left inside this one, so the focus needs no
    // step of its own in this case.
    if (within(gActive) && !(w->style & WS_CHILD)) {
        HWND next = nullptr;
        // The owner comes first if it is visible and enabled, then the first such window among the
        // desktop's children. With none, `next` stays null and nothing is active.
        Window* owner = FindLocked(w->owner);
        if (owner && IsVisibleLocked(owner) && !(owner->style & WS_DISABLED)) {
            next = owner->handle;
        } else {
            for (Window* t : DesktopLocked()->children)
                if (t != w && IsVisibleLocked(t) && !(t->style & WS_DISABLED)) {
                    next = t->handle;
                    break;
                }
        }
        later.push_back([next] { Activate(next, WA_ACTIVE); });
    } else if (within(gFocus)) {
        // A child passes the focus to its parent; another window leaves no focus at all.
        HWND parent = (w->style & WS_CHILD) && w->parent ? w->parent->handle : nullptr;
        later.push_back([parent] { ChangeFocus(parent); });
    }
}

} // namespace platuser

using namespace platuser;

extern "C" {

// Activates the top-level window before moving the focus, because Activate clears a focus outside
// the active window. A null answer means either a refusal or that nothing had the focus before.
HWND SetFocus(HWND hwnd)
{
    if (!hwnd)
        return ChangeFocus(nullptr);
    HWND root;
    {
        std::lock_guard<std::mutex> lock(Lock());
        Window* w = FindLocked(hwnd);
        if (!w || w->desktop) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // A disabled window anywhere on the way up to the top level refuses the focus.
        for (Window* a = w; a && !a->desktop; a = a->parent)
            if (a->style & (WS_DISABLED | WS_MINIMIZE)) {
                if (a->style & WS_DISABLED)
                    return nullptr;
            }
        root = TopLevelLocked(w)->handle;
    }
    // Read before Activate, which may clear the focus. ChangeFocus then finds no earlier focus,
    // and this value is answered instead.
    HWND old = GetFocus();
    if (GetActiveWindow() != root)
        Activate(root, WA_ACTIVE);
    // The activation handlers may have destroyed the window.
    if (!IsWindow(hwnd))
        return nullptr;
    HWND before = ChangeFocus(hwnd);
    return before ? before : old;
}

HWND GetFocus()
{
    std::lock_guard<std::mutex> lock(Lock());
    return FindLocked(gFocus) ? gFocus : nullptr;
}

// A child stands for its top-level window. Null skips the checks and leaves no window active.
HWND SetActiveWindow(HWND hwnd)
{
    if (hwnd) {
        std::lock_guard<std::mutex> lock(Lock());
        Window* w = FindLocked(hwnd);
        if (!w || w->desktop) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        hwnd = TopLevelLocked(w)->handle;
    }
    return Activate(hwnd, WA_ACTIVE);
}

HWND GetActiveWindow()
{
    std::lock_guard<std::mutex> lock(Lock());
    return FindLocked(gActive) ? gActive : nullptr;
}

// Foreground and active are the same thing here. Any live window gets TRUE, whatever
// SetActiveWindow answers.
BOOL SetForegroundWindow(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return FALSE;
    SetActiveWindow(hwnd);
    return TRUE;
}

HWND GetForegroundWindow()
{
    return GetActiveWindow();
}

// Null is allowed and ends the capture. A handle that does not resolve changes nothing.
HWND SetCapture(HWND hwnd)
{
    HWND old;
    {
        std::lock_guard<std::mutex> lock(Lock());
        if (hwnd && !FindLocked(hwnd))
            return nullptr;
        old = FindLocked(gCapture) ? gCapture : nullptr;
        gCapture = hwnd;
    }
    // The display backend hears only of real changes, and outside the lock. Its callback is
    // optional.
    if (old != hwnd) {
        if (PlatDisplayBackend backend = Backend(); backend.captureChanged)
            backend.captureChanged(hwnd);
    }
    if (old && old != hwnd)
        SendMessageA(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

// Succeeds even when nothing was captured, but then tells no one.
BOOL ReleaseCapture()
{
    HWND old;
    {
        std::lock_guard<std::mutex> lock(Lock());
        old = FindLocked(gCapture) ? gCapture : nullptr;
        gCapture = nullptr;
    }
    if (old) {
        if (PlatDisplayBackend backend = Backend(); backend.captureChanged)
            backend.captureChanged(nullptr);
        SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

HWND GetCapture()
{
    std::lock_guard<std::mutex> lock(Lock());
    return FindLocked(gCapture) ? gCapture : nullptr;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    std::lock_guard<std::mutex> lock(Lock());
    HCURSOR old = gCursor;
    gCursor = cursor;
    return old;
}

HCURSOR GetCursor()
{
    std::lock_guard<std::mutex> lock(Lock());
    return gCursor;
}

// Answers the count after the change: from 0, a first ShowCursor(FALSE) gives -1.
int ShowCursor(BOOL show)
{
    std::lock_guard<std::mutex> lock(Lock());
    gCursorCount += show ? 1 : -1;
    return gCursorCount;
}

BOOL GetCursorPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    std::lock_guard<std::mutex> lock(Lock());
    *point = gCursorPos;
    return TRUE;
}

// Goes through MouseAt, so windows see the same messages as for a real move.
BOOL SetCursorPos(int x, int y)
{
    MouseAt(PLAT_MOUSE_MOVE, 0, POINT{x, y}, 0);
    return TRUE;
}

UINT GetDoubleClickTime()
{
    return kDoubleClickTime;
}

BOOL MessageBeep(UINT)
{
    return TRUE;
}

// Turns a key press into a character message placed at the front of the window's queue, ahead of
// input already waiting there. Answers TRUE for key messages, also when no character results.
BOOL TranslateMessage(const MSG* msg)
{
    if (!msg)
        return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
        return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
    // Asks for the modifiers that belong to this message; the keys held now may differ from those
    // held when it was queued.
    BYTE mods = LastModifiersFor(msg);
    char ch = CharOfKey(static_cast<UINT>(msg->wParam), mods);
    if (!ch)
        return TRUE;
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(msg->hwnd);
    if (!w || !w->queue)
        return TRUE;
    UINT charMsg = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    PushFrontLocked(*w->queue,
                    MSG{msg->hwnd, charMsg, static_cast<WPARAM>(static_cast<unsigned char>(ch)), msg->lParam,
                        msg->time, msg->pt},
                    mods);
    return TRUE;
}

void PlatInputMouse(int action, int button, int x, int y, int wheelDelta)
{
    MouseAt(action, button, POINT{x, y}, wheelDelta);
}

void PlatInputKey(UINT virtualKey, BOOL down)
{
    // Must be read before the state is set below, or each first press would look like a repeat.
    bool repeat = down && GetKeyState(static_cast<int>(virtualKey)) < 0;
    PlatSetKeyState(static_cast<int>(virtualKey), down);
    BYTE mods = ModifiersNow();
    if (down) {
        bool taken;
        {
            // Hot keys come before any window. A press taken by one is not posted, though the
            // key's state has already changed.
            std::lock_guard<std::mutex> lock(Lock());
            taken = HotKeyPressedLocked(virtualKey, mods, repeat);
        }
        if (taken)
            return;
    }
    HWND target = GetFocus();
    bool alt = (mods & kModAlt) != 0;
    // Alt makes a system key only without Ctrl. VK_MENU is named because the modifiers are read
    // after the state change: on its own release Alt no longer shows in `mods`.
    bool sys = (alt && !(mods & kModControl)) || virtualKey == VK_F10 || virtualKey == VK_MENU;
    // Without a focus the active window gets the key, always as a system key.
    if (!target) {
        target = GetActiveWindow();
        sys = true;
    }
    if (!target)
        return;
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(target);
    if (!w || !w->queue)
        return;
    PostLocked(*w->queue, MSG{target, msg, virtualKey, KeyData(virtualKey, !down, alt, repeat), TickNow(), gCursorPos},
               true, mods);
}

// Posts one WM_CHAR for each byte with no key messages, so a UTF-8 character of several bytes
// arrives as several messages.
void PlatInputChars(LPCSTR text)
{
    HWND target = GetFocus();
    if (!target || !text)
        return;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        PostInput(target, WM_CHAR, *p, 1);
}

// Forgets the last press before and after, so the click pairs neither with an earlier press nor
// with a later one.
void PlatClickWindow(HWND hwnd, int x, int y, int button)
{
    POINT pt = ClientPointToScreen(hwnd, x, y);
    {
        std::lock_guard<std::mutex> lock(Lock());
        gLastClick.valid = false;
    }
    MouseAt(PLAT_MOUSE_MOVE, 0, pt, 0);
    MouseAt(PLAT_MOUSE_DOWN, button, pt, 0);
    MouseAt(PLAT_MOUSE_UP, button, pt, 0);
    std::lock_guard<std::mutex> lock(Lock());
    gLastClick.valid = false;
}

// The second press becomes a double click only if MouseAt's other conditions hold; a class without
// CS_DBLCLKS gets two plain clicks in its client area.
void PlatDoubleClickWindow(HWND hwnd, int x, int y, int button)
{
    POINT pt = ClientPointToScreen(hwnd, x, y);
    {
        // Released before the MouseAt calls, which take the same lock.
        std::lock_guard<std::mutex> lock(Lock());
        gLastClick.valid = false;
        gForceDouble = true;
    }
    MouseAt(PLAT_MOUSE_MOVE, 0, pt, 0);
    MouseAt(PLAT_MOUSE_DOWN, button, pt, 0);
    MouseAt(PLAT_MOUSE_UP, button, pt, 0);
    MouseAt(PLAT_MOUSE_DOWN, button, pt, 0);
    MouseAt(PLAT_MOUSE_UP, button, pt, 0);
    std::lock_guard<std::mutex> lock(Lock());
    gForceDouble = false;
    gLastClick.valid = false;
}

void PlatMoveMouseTo(HWND hwnd, int x, int y)
{
    POINT pt = ClientPointToScreen(hwnd, x, y);
    MouseAt(PLAT_MOUSE_MOVE, 0, pt, 0);
}

// The move puts the pointer over the window, but the wheel message still goes to the focus window
// if there is one.
void PlatWheelWindow(HWND hwnd, int x, int y, int delta)
{
    POINT pt = ClientPointToScreen(hwnd, x, y);
    MouseAt(PLAT_MOUSE_MOVE, 0, pt, 0);
    MouseAt(PLAT_MOUSE_WHEEL, 0, pt, delta);
}

void PlatPressKey(UINT virtualKey)
{
    PlatInputKey(virtualKey, TRUE);
    PlatInputKey(virtualKey, FALSE);
}

// Types through key presses where the layout has a key and through WM_CHAR otherwise. "Hi" becomes
// Shift down, H, Shift up, then I.
void PlatTypeText(LPCSTR text)
{
    if (!text)
        return;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        UINT vk;
        bool shift;
        // The '\n' that follows makes the Return press, so a line end of two characters is typed
        // once.
        if (*p == '\r' && p[1] == '\n')
            continue;
        if (*p < 0x80 && KeyOfChar(*p, &vk, &shift)) {
            // Shift is changed only when it differs from what the character needs, and is put back
            // after each key.
            bool shiftDown = GetKeyState(VK_SHIFT) < 0;
            if (shift && !shiftDown)
                PlatInputKey(VK_SHIFT, TRUE);
            if (!shift && shiftDown)
                PlatInputKey(VK_SHIFT, FALSE);
            PlatPressKey(vk);
            if (shift && !shiftDown)
                PlatInputKey(VK_SHIFT, FALSE);
            if (!shift && shiftDown)
                PlatInputKey(VK_SHIFT, TRUE);
            continue;
        }
        // Bytes from 0x80 up, and control characters without a key, go one at a time as
        // characters.
        char one[2] = {static_cast<char>(*p), 0};
        PlatInputChars(one);
    }
}
}
