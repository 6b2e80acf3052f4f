// TOOLTIPS_CLASS: a topmost popup that shows a tool's text after the
// pointer has rested over the tool, on the info colours with a black frame.
#include "CommonControlsInternal.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platctl {
namespace {

constexpr UINT_PTR kShowTimer = 1;  // the initial or reshow delay
constexpr UINT_PTR kPopTimer = 2;   // the auto-pop delay
constexpr UINT_PTR kCheckTimer = 3; // watches the pointer while the tip shows
// In milliseconds, so a tip lingers about a tenth of a second after the pointer has left unseen.
constexpr UINT kCheckPeriod = 100;
constexpr int kPadX = 3; // inside the frame
constexpr int kPadY = 1;
// Keeps the tip clear of the pointer's own image.
constexpr int kBelowPointer = 20;
constexpr size_t kInfoTextMax = 80; // what TTM_GETTOOLINFO copies

// A tool is known by `hwnd` and `id` together; under TTF_IDISHWND the id is itself a window
// handle. Its text comes in one of three forms, owned text, a string resource or a callback, and
// SetText clears the other two when it sets one.
struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    HINSTANCE hinst = nullptr;
    std::string text;
    UINT stringId = 0;
    bool callback = false;
    LPARAM lParam = 0;
};

// Names a tool by identity and not by index, because indexes shift when tools are deleted, even
// from within a notification. `valid` tells no tool from one whose window and id are both zero.
struct ToolKey {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    bool valid = false;
};

// For the current tool, `pending` leads to `shown` when the show timer fires, and `suppressed`
// blocks a new wait until Forget clears it. `shownText` keeps what Show obtained, so painting
// doesn't have to ask the tool's window again.
struct TooltipState {
    std::vector<Tool> tools;
    bool active = true;
    int initial = -1; // -1: from the double-click time
    int autopop = -1;
    int reshow = -1;
    int maxWidth = -1;
    COLORREF bk = CLR_DEFAULT;
    COLORREF fg = CLR_DEFAULT;
    RECT margin{};
    HFONT font = nullptr;
    ToolKey current;        // the tool under the pointer
    bool shown = false;
    bool pending = false;   // the show timer runs
    bool suppressed = false; // clicked or popped: no tip until another tool
    POINT lastPt{};          // the last relayed pointer, screen coordinates
    bool havePt = false;
    std::string shownText;
};

// ------------------------------------------------------------ subclassing

// Windows whose procedure is replaced for TTF_SUBCLASS tools: the procedure
// they had and the tooltips that watch them.
struct Subclass {
    WNDPROC old = nullptr;
    std::vector<HWND> tips;
};

// A function's static is made on first use, so the lock and the map exist however early another
// static object needs them.
std::mutex& SubclassLock()
{
    static std::mutex m;
    return m;
}
// Callers must hold SubclassLock for as long as they use the map or an iterator into it.
std::map<HWND, Subclass>& Subclasses()
{
    static std::map<HWND, Subclass> m;
    return m;
}

// The range covers movement and the left, right and middle buttons; wheel messages lie above it
// and are not relayed.
bool IsMouseMessage(UINT msg)
{
    return (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK) || msg == WM_MOUSELEAVE;
}

// Relays mouse messages to each watching tooltip before the window's own procedure gets them, so a
// click hides the tip ahead of the window's reaction.
LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WNDPROC old = nullptr;
    std::vector<HWND> tips;
    {
        // Held only while copying. The messages sent below can lead back into Watch or Unwatch,
        // which take the same lock, and a std::mutex locked again by its own thread would hang.
        std::lock_guard<std::mutex> lock(SubclassLock());
        auto it = Subclasses().find(hwnd);
        if (it != Subclasses().end()) {
            old = it->second.old;
            tips = it->second.tips;
            // This is the window's last message. The entry must go, because the system may reuse
            // the handle for another window; the local copy of `old` still serves the final call.
            if (msg == WM_NCDESTROY) {
                SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
                Subclasses().erase(it);
            }
        }
    }
    if (IsMouseMessage(msg)) {
        MSG m{};
        m.hwnd = hwnd;
        m.message = msg;
        m.wParam = wParam;
        m.lParam = lParam;
        GetCursorPos(&m.pt);
        // The list is a copy, so a tooltip may have been destroyed since it was taken.
        for (HWND tip : tips)
            if (IsWindow(tip))
                SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
    }
    // Without an entry there is no earlier procedure to call.
    if (!old)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    // A stored window procedure may be a special handle and not a plain address, which
    // CallWindowProc can resolve.
    return CallWindowProcA(old, hwnd, msg, wParam, lParam);
}

// The first tooltip to watch a window replaces its procedure; later ones just join the list.
// Replacing it again would store SubclassProc as its own old procedure and recurse without end.
void Watch(HWND tip, HWND target)
{
    if (!IsWindow(target))
        return;
    std::lock_guard<std::mutex> lock(SubclassLock());
    auto it = Subclasses().find(target);
    if (it == Subclasses().end()) {
        Subclass sc;
        sc.old = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(target, GWLP_WNDPROC));
        sc.tips.push_back(tip);
        // The entry is in place before the procedure is swapped, so SubclassProc can find the old
        // one from its first message.
        Subclasses()[target] = sc;
        SetWindowLongPtrA(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc));
        return;
    }
    // Two tools in one window share a single entry for the tooltip, which would otherwise get each
    // mouse message twice.
    if (std::find(it->second.tips.begin(), it->second.tips.end(), tip) == it->second.tips.end())
        it->second.tips.push_back(tip);
}

// If another procedure has been put on top of ours, the entry stays with an empty list, so
// SubclassProc can still pass messages on to the old one.
void Unwatch(HWND tip, HWND target)
{
    std::lock_guard<std::mutex> lock(SubclassLock());
    auto it = Subclasses().find(target);
    if (it == Subclasses().end())
        return;
    auto& tips = it->second.tips;
    tips.erase(std::remove(tips.begin(), tips.end(), tip), tips.end());
    // Put the old procedure back only while ours is still the window's
    // (someone who subclassed after us keeps calling it otherwise).
    if (tips.empty() && reinterpret_cast<WNDPROC>(GetWindowLongPtrA(target, GWLP_WNDPROC)) == &SubclassProc) {
        SetWindowLongPtrA(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.old));
        Subclasses().erase(it);
    }
}

// ------------------------------------------------------------------ tools

HWND ToolWindow(const Tool& t)
{
    return (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd;
}

// The caller's cbSize tells which version of the structure it was built with; anything shorter
// than the first is refused.
bool ValidInfo(const TOOLINFOA* ti)
{
    return ti && ti->cbSize >= TTTOOLINFOA_V1_SIZE;
}

// The first version ends before lParam, so reading or writing that field there would run past the
// caller's structure.
bool HasLParam(const TOOLINFOA* ti)
{
    return ti->cbSize >= TTTOOLINFOA_V2_SIZE;
}

// With duplicates the first one added is found. The index holds only until the list changes, so
// callers look it up again after sending messages.
int Find(const TooltipState& s, HWND hwnd, UINT_PTR id)
{
    for (size_t i = 0; i < s.tools.size(); ++i)
        if (s.tools[i].hwnd == hwnd && s.tools[i].id == id)
            return static_cast<int>(i);
    return -1;
}

int Find(const TooltipState& s, const ToolKey& key)
{
    return key.valid ? Find(s, key.hwnd, key.id) : -1;
}

void SetText(Tool& t, HINSTANCE hinst, LPSTR text)
{
    t.callback = false;
    t.stringId = 0;
    t.text.clear();
    t.hinst = hinst;
    // The order matters: the callback marker is tested before the pointer is treated as anything
    // else, and a small value is a resource number, 101 giving `stringId` 101. Null leaves the
    // text empty, and such a tool shows no tip.
    if (text == LPSTR_TEXTCALLBACKA)
        t.callback = true;
    else if (text && IS_INTRESOURCE(text))
        t.stringId = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text));
    else if (text)
        t.text = text;
}

Tool FromInfo(const TOOLINFOA* ti)
{
    Tool t;
    t.flags = ti->uFlags;
    t.hwnd = ti->hwnd;
    t.id = ti->uId;
    t.rect = ti->rect;
    SetText(t, ti->hinst, ti->lpszText);
    if (HasLParam(ti))
        t.lParam = ti->lParam;
    return t;
}

std::string StoredText(const Tool& t)
{
    if (t.stringId) {
        // Loaded at each request and not cached. A missing string gives empty text; a longer one
        // is cut at 1023 bytes.
        char buffer[1024];
        int n = LoadStringA(t.hinst, t.stringId, buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }
    return t.text;
}

void FillInfo(const Tool& t, TOOLINFOA* ti)
{
    ti->uFlags = t.flags;
    ti->hwnd = t.hwnd;
    ti->uId = t.id;
    ti->rect = t.rect;
    ti->hinst = t.hinst;
    // Hands the text back in the form it was given. Plain text is copied only if the caller's
    // pointer can be a real buffer; null, the callback marker and resource numbers are left alone.
    if (t.callback)
        ti->lpszText = LPSTR_TEXTCALLBACKA;
    else if (t.stringId)
        ti->lpszText = MAKEINTRESOURCEA(t.stringId);
    else if (ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACKA && !IS_INTRESOURCE(ti->lpszText))
        CopyUtf8(t.text, ti->lpszText, kInfoTextMax);
    if (HasLParam(ti))
        ti->lParam = t.lParam;
}

// The tool at a client point of `hwnd`, -1 for none.
int HitTool(const TooltipState& s, HWND hwnd, POINT pt)
{
    // The first match in the order of adding wins. A window tool covers its whole window and all
    // its children whatever the point, while a rectangle counts only for messages of its own
    // window.
    for (size_t i = 0; i < s.tools.size(); ++i) {
        const Tool& t = s.tools[i];
        if (t.flags & TTF_IDISHWND) {
            HWND w = reinterpret_cast<HWND>(t.id);
            if (w == hwnd || IsChild(w, hwnd))
                return static_cast<int>(i);
        } else if (t.hwnd == hwnd && PtInRect(&t.rect, pt)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The tool's area in screen coordinates.
RECT ScreenArea(const Tool& t)
{
    RECT r{};
    if (t.flags & TTF_IDISHWND) {
        GetWindowRect(reinterpret_cast<HWND>(t.id), &r);
        return r;
    }
    r = t.rect;
    // Treats the rectangle as two points, so both corners move to screen coordinates.
    MapWindowPoints(t.hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The text to show, asking the tool's window for a callback text.
std::string ToolText(HWND hwnd, TooltipState& s, int index)
{
    // A copy, because the message below lets the application change the list, which would leave a
    // reference dangling.
    Tool t = s.tools[static_cast<size_t>(index)];
    if (!t.callback)
        return StoredText(t);
    NMTTDISPINFOA di{};
    di.hdr.hwndFrom = hwnd;
    di.hdr.idFrom = t.id;
    di.hdr.code = TTN_GETDISPINFOA;
    // The handler may write into this small buffer, point lpszText at its own string, or give a
    // resource number with hinst; the code below takes each of them.
    di.lpszText = di.szText;
    di.uFlags = t.flags;
    di.lParam = t.lParam;
    SendMessageA(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&di));
    // The handler may have filled the buffer to its last byte.
    di.szText[sizeof di.szText - 1] = '\0';
    std::string text;
    if (di.lpszText && di.lpszText != LPSTR_TEXTCALLBACKA && IS_INTRESOURCE(di.lpszText)) {
        Tool fromId;
        fromId.hinst = di.hinst;
        fromId.stringId = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(di.lpszText));
        text = StoredText(fromId);
    } else if (di.lpszText && di.lpszText != LPSTR_TEXTCALLBACKA) {
        text = di.lpszText;
    }
    // The handler may have changed the tools; store only into the tool
    // that is still there.
    if (di.uFlags & TTF_DI_SETITEM) {
        // From here on the text is fixed, and the tool's window is not asked again until the
        // application sets a new callback.
        int again = Find(s, t.hwnd, t.id);
        if (again >= 0) {
            Tool& stored = s.tools[static_cast<size_t>(again)];
            stored.callback = false;
            stored.stringId = 0;
            stored.text = text;
        }
    }
    return text;
}

// ----------------------------------------------------------- the tip itself

int Delay(int value, int automaticFactorNum, int automaticFactorDen)
{
    if (value >= 0)
        return value;
    return static_cast<int>(GetDoubleClickTime()) * automaticFactorNum / automaticFactorDen;
}
int InitialDelay(const TooltipState& s) { return Delay(s.initial, 1, 1); }
int AutoPopDelay(const TooltipState& s) { return Delay(s.autopop, 10, 1); }
int ReshowDelay(const TooltipState& s) { return Delay(s.reshow, 1, 5); }

// The default is resolved at each use, so a change of the system colours shows without the tooltip
// being told.
COLORREF BkColor(const TooltipState& s) { return s.bk == CLR_DEFAULT ? GetSysColor(COLOR_INFOBK) : s.bk; }
COLORREF TextColor(const TooltipState& s) { return s.fg == CLR_DEFAULT ? GetSysColor(COLOR_INFOTEXT) : s.fg; }

// Measuring and painting share these flags; if they differed, the text would not fit the window
// sized for it.
UINT TextFormat(HWND hwnd, const TooltipState& s)
{
    UINT format = DT_EXPANDTABS;
    if (GetWindowLongA(hwnd, GWL_STYLE) & TTS_NOPREFIX)
        format |= DT_NOPREFIX;
    else
        format |= DT_HIDEPREFIX;
    // Lines wrap only when a positive maximum width is set; the default of -1 keeps the text on
    // one line.
    format |= s.maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE;
    return format;
}

SIZE MeasureText(HWND hwnd, const TooltipState& s, const std::string& text)
{
    SIZE size{0, 0};
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return size;
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(s.font));
    // DT_CALCRECT draws nothing and adjusts this rectangle: a single line sets its width, and
    // wrapped text grows downwards within the given one.
    RECT r{0, 0, s.maxWidth > 0 ? s.maxWidth : 0, 0};
    DrawTextA(dc, text.c_str(), -1, &r, TextFormat(hwnd, s) | DT_CALCRECT);
    SelectObject(dc, oldFont);
    DeleteDC(dc);
    size.cx = r.right - r.left;
    size.cy = r.bottom - r.top;
    return size;
}

void StopTimers(HWND hwnd, TooltipState& s)
{
    KillTimer(hwnd, kShowTimer);
    KillTimer(hwnd, kPopTimer);
    KillTimer(hwnd, kCheckTimer);
    s.pending = false;
}

void NotifyTool(HWND hwnd, const TooltipState& s, UINT code)
{
    // Silent when the current tool is gone, so `current` must still be set when a notice is due.
    int index = Find(s, s.current);
    if (index < 0)
        return;
    const Tool& t = s.tools[static_cast<size_t>(index)];
    NMHDR hdr{hwnd, t.id, code};
    SendMessageA(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&hdr));
}

// Leaves `current` set, so Relay can tell that the pointer is still over the same tool; Forget is
// the one that clears it.
void Hide(HWND hwnd, TooltipState& s)
{
    StopTimers(hwnd, s);
    if (!s.shown)
        return;
    // Cleared before the notice, so a handler that causes another Hide doesn't get a second
    // TTN_POP.
    s.shown = false;
    ShowWindow(hwnd, SW_HIDE);
    NotifyTool(hwnd, s, TTN_POP);
}

// Serves both the first appearance and the refresh of a visible tip. It gets the text, sizes and
// places the window, then starts the auto-pop and pointer checks.
void Show(HWND hwnd, TooltipState& s)
{
    KillTimer(hwnd, kShowTimer);
    s.pending = false;
    int index = Find(s, s.current);
    if (index < 0 || !s.active)
        return;
    std::string text = ToolText(hwnd, s, index);
    // Asking for the text may have run application code, so the tool is looked up afresh.
    index = Find(s, s.current);
    if (index < 0 || text.empty()) {
        Hide(hwnd, s);
        return;
    }
    const Tool& t = s.tools[static_cast<size_t>(index)];
    SIZE textSize = MeasureText(hwnd, s, text);
    // The window is the text plus frame, padding and margin on both sides: text 50 by 13 with no
    // margin gives 50 + 8 = 58 by 13 + 4 = 17. Paint insets by the same amounts.
    int width = textSize.cx + 2 * (1 + kPadX) + s.margin.left + s.margin.right;
    int height = textSize.cy + 2 * (1 + kPadY) + s.margin.top + s.margin.bottom;
    int x = s.lastPt.x;
    int y = s.lastPt.y + kBelowPointer;
    if (t.flags & TTF_CENTERTIP) {
        RECT area = ScreenArea(t);
        // An area from 100 to 200 with a tip 58 wide gives (300 - 58) / 2 = 121.
        x = (area.left + area.right - width) / 2;
        y = area.bottom + 2;
    }
    LONG screenW = 0;
    LONG screenH = 0;
    PlatGetDisplaySize(&screenW, &screenH);
    if (x + width > screenW)
        x = screenW - width;
    // Goes above the pointer rather than up against the screen's bottom, where it could cover the
    // pointer. On a screen 768 high, with the pointer at 750 and a height of 17, 770 + 17 is too
    // far and y becomes 731.
    if (y + height > screenH)
        y = s.lastPt.y - height - 2;
    // Applied last, so a tip larger than the screen keeps its top left corner visible.
    x = std::max(x, 0);
    y = std::max(y, 0);
    s.shownText = text;
    bool wasShown = s.shown;
    s.shown = true;
    // TTN_SHOW marks the change from hidden to shown; a refresh doesn't repeat it. The handler may
    // destroy the tooltip, hence the check.
    if (!wasShown) {
        NotifyTool(hwnd, s, TTN_SHOW);
        if (!IsWindow(hwnd))
            return;
    }
    // Shown without activation, so the user's window keeps the focus.
    SetWindowPos(hwnd, HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(hwnd, nullptr, TRUE);
    // Setting a running timer starts it over, so each refresh gives the tip its full time again.
    // The minimum of 1 covers a delay of 0.
    SetTimer(hwnd, kPopTimer, static_cast<UINT>(std::max(AutoPopDelay(s), 1)), nullptr);
    SetTimer(hwnd, kCheckTimer, kCheckPeriod, nullptr);
}

void StartDelay(HWND hwnd, TooltipState& s, int delay)
{
    s.pending = true;
    SetTimer(hwnd, kShowTimer, static_cast<UINT>(std::max(delay, 1)), nullptr);
}

// Whether the pointer is still over the current tool. A pointer that has
// not moved since the last relayed message counts as over it.
bool PointerOverCurrent(const TooltipState& s)
{
    int index = Find(s, s.current);
    if (index < 0)
        return false;
    POINT cursor;
    // With no usable position the answer is yes, so a tip is not dropped for lack of information.
    if (!GetCursorPos(&cursor) || !s.havePt || (cursor.x == s.lastPt.x && cursor.y == s.lastPt.y))
        return true;
    RECT area = ScreenArea(s.tools[static_cast<size_t>(index)]);
    return PtInRect(&area, cursor) != FALSE;
}

void Forget(HWND hwnd, TooltipState& s)
{
    // Has to come first: Hide's notice finds its tool through `current`.
    Hide(hwnd, s);
    s.current = ToolKey{};
    s.suppressed = false;
}

void Relay(HWND hwnd, TooltipState& s, const MSG* m)
{
    if (!m || !IsWindow(m->hwnd))
        return;
    switch (m->message) {
    case WM_MOUSEMOVE: {
        if (!s.active)
            return;
        // The macros keep the sign; coordinates are negative left of or above the window, as
        // happens under mouse capture.
        POINT pt{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
        POINT screen = pt;
        ClientToScreen(m->hwnd, &screen);
        s.lastPt = screen;
        s.havePt = true;
        int hit = HitTool(s, m->hwnd, pt);
        int current = Find(s, s.current);
        if (hit >= 0 && hit == current) {
            // Movement within a tool doesn't restart a running wait. A new one begins if nothing
            // is going on, for example after Show gave up on an empty text.
            if (!s.shown && !s.pending && !s.suppressed)
                StartDelay(hwnd, s, InitialDelay(s));
            return;
        }
        // Read before Forget hides the tip: coming straight from a visible tip earns the shorter
        // reshow delay, 100 ms instead of 500 with automatic values.
        bool wasShown = s.shown;
        Forget(hwnd, s);
        if (hit < 0)
            return;
        const Tool& t = s.tools[static_cast<size_t>(hit)];
        s.current = ToolKey{t.hwnd, t.id, true};
        StartDelay(hwnd, s, wasShown ? ReshowDelay(s) : InitialDelay(s));
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        Hide(hwnd, s);
        // Keeps the tip away while the pointer stays on the clicked tool; moving to another tool,
        // or off them all, clears this through Forget.
        if (s.current.valid)
            s.suppressed = true;
        return;
    case WM_MOUSELEAVE: {
        int current = Find(s, s.current);
        // Leaving some other window says nothing about the current tool.
        if (current >= 0 && ToolWindow(s.tools[static_cast<size_t>(current)]) == m->hwnd)
            Forget(hwnd, s);
        return;
    }
    default:
        return;
    }
}

void Paint(HWND hwnd, HDC hdc, const TooltipState& s)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH back = CreateSolidBrush(BkColor(s));
    FillRect(hdc, &rc, back);
    DeleteObject(back);
    FrameRect(hdc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT text = rc;
    // Frame, padding and margin, matching the size that Show worked out.
    text.left += 1 + kPadX + s.margin.left;
    text.top += 1 + kPadY + s.margin.top;
    text.right -= 1 + kPadX + s.margin.right;
    text.bottom -= 1 + kPadY + s.margin.bottom;
    HGDIOBJ oldFont = SelectObject(hdc, ControlFont(s.font));
    int oldMode = SetBkMode(hdc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(hdc, TextColor(s));
    DrawTextA(hdc, s.shownText.c_str(), -1, &text, TextFormat(hwnd, s));
    SetTextColor(hdc, oldColor);
    SetBkMode(hdc, oldMode);
    SelectObject(hdc, oldFont);
}

void AddWatch(HWND hwnd, const Tool& t)
{
    if (t.flags & TTF_SUBCLASS)
        Watch(hwnd, ToolWindow(t));
}

// Stops watching a window when no other tool of this tooltip needs it.
void DropWatch(HWND hwnd, const TooltipState& s, const Tool& gone)
{
    if (!(gone.flags & TTF_SUBCLASS))
        return;
    HWND target = ToolWindow(gone);
    // Call this once the tool has been removed from or replaced in the list; otherwise it would
    // find itself here and the window would stay watched.
    for (const Tool& t : s.tools)
        if ((t.flags & TTF_SUBCLASS) && ToolWindow(t) == target)
            return;
    Unwatch(hwnd, target);
}

void SetDelay(TooltipState& s, WPARAM which, LPARAM lParam)
{
    int value = static_cast<int>(lParam);
    // Any negative value means automatic; otherwise the low 16 bits count, so the longest delay is
    // 65535 ms.
    value = value < 0 ? -1 : (value & 0xFFFF);
    switch (which) {
    case TTDT_AUTOMATIC:
        // One number sets all three in the proportions of the automatic delays: 500 gives 500,
        // 5000 and 100.
        s.initial = value;
        s.autopop = value < 0 ? -1 : value * 10;
        s.reshow = value < 0 ? -1 : value / 5;
        break;
    case TTDT_INITIAL:
        s.initial = value;
        break;
    case TTDT_AUTOPOP:
        s.autopop = value;
        break;
    case TTDT_RESHOW:
        s.reshow = value;
        break;
    default:
        break;
    }
}

LRESULT Handle(HWND hwnd, TooltipState& s, UINT msg, WPARAM wParam, LPARAM lParam, bool* handled)
{
    *handled = true;
    // Meaningful only for messages that carry a tool description; ValidInfo has to pass before it
    // is read.
    auto* ti = reinterpret_cast<TOOLINFOA*>(lParam);
    switch (msg) {
    case WM_NCCREATE: {
        // Always a bare popup, whatever the caller gave: the frame is drawn
        // in the client area.
        DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
        // The low 16 bits hold the control's own styles, such as TTS_NOPREFIX, and must survive.
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(WS_POPUP | (style & (0xFFFF | WS_DISABLED))));
        return TRUE;
    }
    case WM_NCDESTROY: {
        StopTimers(hwnd, s);
        // All tools go at once, so each window is unwatched directly. Several tools on one window
        // are harmless, since Unwatch does nothing when the tooltip is no longer listed.
        std::vector<Tool> tools = s.tools;
        s.tools.clear();
        for (const Tool& t : tools)
            if (t.flags & TTF_SUBCLASS)
                Unwatch(hwnd, ToolWindow(t));
        return 0;
    }
    case TTM_ACTIVATE:
        s.active = wParam != 0;
        if (!s.active)
            Forget(hwnd, s);
        return 0;
    case TTM_ADDTOOLA: {
        if (!ValidInfo(ti))
            return FALSE;
        Tool t = FromInfo(ti);
        s.tools.push_back(t);
        AddWatch(hwnd, t);
        return TRUE;
    }
    case TTM_DELTOOLA: {
        if (!ValidInfo(ti))
            return 0;
        int index = Find(s, ti->hwnd, ti->uId);
        if (index < 0)
            return 0;
        // The tip is hidden while the tool is still in the list, or its window would miss the
        // TTN_POP.
        if (index == Find(s, s.current)) {
            Forget(hwnd, s);
            // The pop notice may have changed the tools.
            index = Find(s, ti->hwnd, ti->uId);
            if (index < 0)
                return 0;
        }
        // Copied because DropWatch needs the tool's flags and window after the erase.
        Tool gone = s.tools[static_cast<size_t>(index)];
        s.tools.erase(s.tools.begin() + index);
        DropWatch(hwnd, s, gone);
        return 0;
    }
    case TTM_NEWTOOLRECTA: {
        if (!ValidInfo(ti))
            return 0;
        int index = Find(s, ti->hwnd, ti->uId);
        if (index >= 0)
            s.tools[static_cast<size_t>(index)].rect = ti->rect;
        return 0;
    }
    case TTM_RELAYEVENT:
        Relay(hwnd, s, reinterpret_cast<const MSG*>(lParam));
        return 0;
    case TTM_GETTOOLINFOA:
    case TTM_SETTOOLINFOA:
    case TTM_UPDATETIPTEXTA:
    case TTM_GETTEXTA: {
        if (!ValidInfo(ti))
            return FALSE;
        int index = Find(s, ti->hwnd, ti->uId);
        if (index < 0)
            return FALSE;
        Tool& t = s.tools[static_cast<size_t>(index)];
        if (msg == TTM_GETTOOLINFOA) {
            FillInfo(t, ti);
        } else if (msg == TTM_GETTEXTA) {
            // wParam is the buffer's size; 0 means a caller that relies on the old limit of 80.
            CopyUtf8(StoredText(t), ti->lpszText, wParam ? static_cast<size_t>(wParam) : kInfoTextMax);
        } else {
            if (msg == TTM_SETTOOLINFOA) {
                // The new description may name another window or drop TTF_SUBCLASS. The list is
                // updated before DropWatch, so a window that both versions use stays watched
                // throughout.
                Tool old = t;
                t = FromInfo(ti);
                DropWatch(hwnd, s, old);
                AddWatch(hwnd, t);
            } else {
                SetText(t, ti->hinst, ti->lpszText);
            }
            // A visible tip takes on the new text and size at once.
            if (s.shown && index == Find(s, s.current))
                Show(hwnd, s);
        }
        return TRUE;
    }
    case TTM_HITTESTA: {
        auto* hit = reinterpret_cast<TTHITTESTINFOA*>(lParam);
        if (!hit)
            return FALSE;
        int index = HitTool(s, hit->hwnd, hit->pt);
        if (index < 0)
            return FALSE;
        // The description is optional here: without a valid cbSize the caller just learns whether
        // a tool was hit.
        if (hit->ti.cbSize >= TTTOOLINFOA_V1_SIZE)
            FillInfo(s.tools[static_cast<size_t>(index)], &hit->ti);
        return TRUE;
    }
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(s.tools.size());
    case TTM_ENUMTOOLSA:
        if (!ValidInfo(ti) || wParam >= s.tools.size())
            return FALSE;
        FillInfo(s.tools[wParam], ti);
        return TRUE;
    case TTM_GETCURRENTTOOLA: {
        // A tool that is still waiting for its delay doesn't count as current to the caller.
        int index = s.shown ? Find(s, s.current) : -1;
        if (index < 0)
            return FALSE;
        if (ValidInfo(ti))
            FillInfo(s.tools[static_cast<size_t>(index)], ti);
        return TRUE;
    }
    case TTM_WINDOWFROMPOINT: {
        const POINT* pt = reinterpret_cast<const POINT*>(lParam);
        return pt ? reinterpret_cast<LRESULT>(WindowFromPoint(*pt)) : 0;
    }
    case TTM_SETDELAYTIME:
        SetDelay(s, wParam, lParam);
        return 0;
    case TTM_GETDELAYTIME:
        // Answers the delay in effect, so an automatic setting comes back as milliseconds and not
        // as -1.
        switch (wParam) {
        case TTDT_RESHOW:
            return ReshowDelay(s);
        case TTDT_AUTOPOP:
            return AutoPopDelay(s);
        default:
            return InitialDelay(s);
        }
    case TTM_SETTIPBKCOLOR:
        s.bk = static_cast<COLORREF>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TTM_SETTIPTEXTCOLOR:
        s.fg = static_cast<COLORREF>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TTM_GETTIPBKCOLOR:
        return static_cast<LRESULT>(BkColor(s));
    case TTM_GETTIPTEXTCOLOR:
        return static_cast<LRESULT>(TextColor(s));
    case TTM_SETMAXTIPWIDTH: {
        int old = s.maxWidth;
        // A visible tip keeps its size until Show next runs; a new margin likewise resizes nothing
        // by itself.
        s.maxWidth = static_cast<int>(lParam);
        return old;
    }
    case TTM_GETMAXTIPWIDTH:
        return s.maxWidth;
    case TTM_SETMARGIN:
        if (lParam)
            s.margin = *reinterpret_cast<const RECT*>(lParam);
        return 0;
    case TTM_GETMARGIN:
        if (lParam)
            *reinterpret_cast<RECT*>(lParam) = s.margin;
        return 0;
    case TTM_POP:
        Hide(hwnd, s);
        // Without this the next small movement over the same tool would bring the tip back.
        if (s.current.valid)
            s.suppressed = true;
        return 0;
    case TTM_UPDATE:
        if (s.shown)
            Show(hwnd, s);
        return 0;
    case WM_TIMER:
        if (wParam == kShowTimer) {
            // Window timers repeat until killed, and this delay is meant to fire once.
            KillTimer(hwnd, kShowTimer);
            s.pending = false;
            if (PointerOverCurrent(s))
                Show(hwnd, s);
            else
                Forget(hwnd, s);
        } else if (wParam == kPopTimer) {
            Hide(hwnd, s);
            // The time is up, so the tip stays away until the pointer reaches another tool.
            s.suppressed = true;
        } else if (wParam == kCheckTimer) {
            // Catches a pointer that left without a relayed message, for instance into a window
            // that nobody watches.
            if (!PointerOverCurrent(s))
                Forget(hwnd, s);
        }
        return 0;
    case WM_SETFONT:
        s.font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s.font);
    case WM_NCHITTEST:
        // Lets the mouse reach the window beneath, so a tip lying over its tool doesn't get in the
        // way.
        return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    default:
        *handled = false;
        return 0;
    }
}

struct TooltipRegistration {
    // Registered by a static object's constructor before main runs. CS_SAVEBITS asks the system to
    // keep what the tip covers, which spares the windows below a repaint when it goes.
    TooltipRegistration() { RegisterControlClass(TOOLTIPS_CLASSA, &CommonControlProc<TooltipState, Handle, Paint>, CS_SAVEBITS | CS_DBLCLKS); }
} gTooltipClass;

} // namespace
} // namespace platctl
