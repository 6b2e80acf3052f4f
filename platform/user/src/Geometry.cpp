// Placing, showing, enabling and finding windows; coordinates.
#include "UserInternal.h"

#include <algorithm>

using namespace platuser;

namespace {

// Keeps each window's rectangle, client area, stacking place and visibility, and answers questions
// about screen points. Position and visibility changes go through SetWindowPos, which MoveWindow,
// ShowWindow and SetWindowPlacement build on. Window data is read and written under Lock(), which
// is released before any message is sent, because window procedures may call back into functions
// that take the same non-recursive mutex. After such a gap the code checks again whether the
// window was destroyed. A parent's children list runs from topmost to bottommost, and hit testing
// relies on that order.
void ReorderLocked(Window* w, HWND after)
{
    if (!w->parent)
        return;
    auto& siblings = w->parent->children;
    // The window is taken out first, so the positions searched for below are found in a list that
    // no longer holds it.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
    // Finds the end of the leading run of topmost windows, which is the highest place a plain
    // window may take.
    auto firstPlain = [&]() {
        auto it = siblings.begin();
        while (it != siblings.end() && ((*it)->exStyle & WS_EX_TOPMOST))
            ++it;
        return it;
    };
    bool topLevel = w->parent->desktop;
    if (after == HWND_TOPMOST) {
        // Only direct children of the desktop carry the topmost style; a nested child just goes to
        // the front of its siblings.
        if (topLevel)
            w->exStyle |= WS_EX_TOPMOST;
        siblings.insert(siblings.begin(), w);
    } else if (after == HWND_NOTOPMOST) {
        w->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
        siblings.insert(firstPlain(), w);
    } else if (after == HWND_TOP) {
        // A null handle is HWND_TOP and lands here. A plain window rises only to just below the
        // topmost run: with T1, T2, A, B, raising B gives T1, T2, B, A.
        siblings.insert((w->exStyle & WS_EX_TOPMOST) ? siblings.begin() : firstPlain(), w);
    } else if (after == HWND_BOTTOM) {
        w->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
        siblings.push_back(w);
    } else {
        // Any other handle names the sibling that w goes directly beneath. If it is not among the
        // siblings, w goes to the top of the plain windows.
        auto it = std::find_if(siblings.begin(), siblings.end(), [&](Window* s) { return s->handle == after; });
        if (it == siblings.end())
            siblings.insert(firstPlain(), w);
        else
            siblings.insert(it + 1, w);
    }
    // Owned windows stay above their owner.
    if (topLevel && after != HWND_BOTTOM) {
        // The owned windows are collected before any is moved, since erasing and inserting would
        // invalidate a loop over siblings.
        std::vector<Window*> owned;
        for (Window* s : siblings)
            if (s->owner == w->handle)
                owned.push_back(s);
        for (Window* o : owned) {
            siblings.erase(std::remove(siblings.begin(), siblings.end(), o), siblings.end());
            // Each one is put directly in front of w, so they keep their relative order: A then B
            // ends as A, B, w.
            siblings.insert(std::find(siblings.begin(), siblings.end(), w), o);
        }
    }
}

// Gives the place among the siblings, 0 being the top. SetWindowPos compares the value before and
// after reordering to learn whether the stacking really changed.
size_t ZIndexLocked(const Window* w)
{
    if (!w->parent)
        return 0;
    auto& siblings = w->parent->children;
    return static_cast<size_t>(std::find(siblings.begin(), siblings.end(), w) - siblings.begin());
}

// Asks the window for its client area by sending the window rectangle, which the handler shrinks
// in place. Must be called without Lock() held.
void RecalcClientOf(HWND hwnd)
{
    // The shared pointer keeps the object alive while the message runs unlocked, even if the
    // handler destroys the window.
    std::shared_ptr<Window> w;
    RECT r;
    {
        std::lock_guard<std::mutex> lock(Lock());
        w = Ref(hwnd);
        if (!w)
            return;
        r = w->rect;
    }
    SendMessageA(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
    std::lock_guard<std::mutex> lock(Lock());
    if (w->destroyed)
        return;
    // A frame larger than the window would turn the rectangle inside out, so width and height are
    // held at zero or more.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    w->client = r;
}

// A window without a region is hit anywhere in its rectangle; one with an empty region is never
// hit.
bool HitsRegionLocked(const Window* w, POINT screen)
{
    if (!w->hasRegion)
        return true;
    RECT wr = WindowRectScreenLocked(w);
    // Region rectangles count from the window's top left corner. For a window at (100, 50), screen
    // point (110, 60) becomes (10, 10).
    POINT local{screen.x - wr.left, screen.y - wr.top};
    for (const RECT& r : w->region)
        if (Contains(r, local))
            return true;
    return false;
}

// The deepest visible window under the point; disabled children leave the
// point to their parent.
Window* ChildAtLocked(Window* parent, POINT screen, const std::vector<HWND>& skip)
{
    // The list starts with the topmost child, so the first match is the one the user sees.
    for (Window* c : parent->children) {
        if (!(c->style & WS_VISIBLE))
            continue;
        // Skipping happens before the descent, so a skipped window takes its whole subtree out of
        // the search.
        if (std::find(skip.begin(), skip.end(), c->handle) != skip.end())
            continue;
        if (!Contains(WindowRectScreenLocked(c), screen) || !HitsRegionLocked(c, screen))
            continue;
        // Only disabled child windows are passed over, and lower siblings still get their turn. A
        // disabled top-level window is returned, and callers must deal with it.
        if ((c->style & WS_DISABLED) && (c->style & WS_CHILD))
            continue;
        // Children are searched only when the point lies in the client area; a point on the frame
        // belongs to the window itself.
        if (Contains(ClientRectScreenLocked(c), screen))
            if (Window* deeper = ChildAtLocked(c, screen, skip))
                return deeper;
        return c;
    }
    return nullptr;
}

} // namespace

namespace platuser {

// Finds the window the mouse is over, asking WM_NCHITTEST; windows that
// answer HTTRANSPARENT let the point through.
HWND HitTest(POINT screen, LRESULT* hit)
{
    std::vector<HWND> skip;
    // Each transparent answer adds a window to the skip list and restarts the search from the
    // desktop. The limit of 16 bounds the number of messages sent for one point.
    for (int attempt = 0; attempt < 16; ++attempt) {
        HWND found;
        {
            std::lock_guard<std::mutex> lock(Lock());
            Window* w = ChildAtLocked(DesktopLocked(), screen, skip);
            if (!w) {
                *hit = HTNOWHERE;
                return nullptr;
            }
            // Only the handle leaves the locked block, because the raw pointer may dangle once
            // other threads can run.
            found = w->handle;
        }
        LRESULT h = SendMessageA(found, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
        if (h == HTTRANSPARENT) {
            skip.push_back(found);
            continue;
        }
        *hit = h;
        return found;
    }
    *hit = HTNOWHERE;
    return nullptr;
}

// False leaves rects untouched and means there is no region. True with an empty list means a
// region that covers nothing.
bool WindowRegionRects(HWND hwnd, std::vector<RECT>& rects)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w || !w->hasRegion)
        return false;
    rects = w->region;
    return true;
}

} // namespace platuser

extern "C" {

// Works in steps: propose the change to the window, apply it under the lock, recalculate the
// client area, repaint, then report what happened. Returns FALSE if the window is destroyed before
// the repaint step.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    std::shared_ptr<Window> w;
    WINDOWPOS pos;
    {
        std::lock_guard<std::mutex> lock(Lock());
        Window* p = FindLocked(hwnd);
        if (!p || p->desktop) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        w = Ref(hwnd);
        // With the no-move or no-size flag the caller's numbers are meaningless, so the current
        // values are filled in for the WM_WINDOWPOSCHANGING handler to see.
        if (flags & SWP_NOMOVE) {
            x = p->rect.left;
            y = p->rect.top;
        }
        if (flags & SWP_NOSIZE) {
            cx = p->rect.right - p->rect.left;
            cy = p->rect.bottom - p->rect.top;
        }
        pos = WINDOWPOS{hwnd, insertAfter, x, y, std::max(cx, 0), std::max(cy, 0), flags};
    }
    if (!(flags & SWP_NOSENDCHANGING))
        SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    // The handler may have edited the structure, so its flags replace the caller's from here on.
    flags = pos.flags;
    bool moved, sized, wasVisible, zChanged = false, shown = false, hidden = false, topLevel;
    RECT oldRect;
    {
        std::lock_guard<std::mutex> lock(Lock());
        if (w->destroyed)
            return FALSE;
        oldRect = w->rect;
        wasVisible = IsVisibleLocked(w.get());
        topLevel = !(w->style & WS_CHILD);
        RECT next{pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
        // The flags are applied again because the handler may have changed the coordinates or
        // added a flag after the first pass.
        if (flags & SWP_NOMOVE)
            next = Offset(next, oldRect.left - next.left, oldRect.top - next.top);
        if (flags & SWP_NOSIZE) {
            next.right = next.left + (oldRect.right - oldRect.left);
            next.bottom = next.top + (oldRect.bottom - oldRect.top);
        }
        moved = next.left != oldRect.left || next.top != oldRect.top;
        sized = (next.right - next.left) != (oldRect.right - oldRect.left) ||
                (next.bottom - next.top) != (oldRect.bottom - oldRect.top);
        w->rect = next;
        // The client rectangle shares the parent's coordinates with the window rectangle, so a
        // plain move shifts both equally.
        w->client = Offset(w->client, next.left - oldRect.left, next.top - oldRect.top);
        if (!(flags & SWP_NOZORDER)) {
            size_t before = ZIndexLocked(w.get());
            ReorderLocked(w.get(), pos.hwndInsertAfter);
            zChanged = before != ZIndexLocked(w.get());
        }
        // The style bit is tested too, so shown and hidden record real transitions. If both flags
        // are given for a hidden window, it is shown.
        if ((flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) {
            w->style |= WS_VISIBLE;
            shown = true;
        } else if ((flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE)) {
            w->style &= ~static_cast<DWORD>(WS_VISIBLE);
            hidden = true;
        }
    }
    // Runs between the two locked blocks because it takes the lock itself and sends a message.
    if (moved || sized || (flags & SWP_FRAMECHANGED))
        RecalcClientOf(hwnd);
    std::vector<std::function<void()>> later;
    {
        std::lock_guard<std::mutex> lock(Lock());
        if (w->destroyed)
            return FALSE;
        bool nowVisible = IsVisibleLocked(w.get());
        bool changed = moved || sized || zChanged || shown || hidden || (flags & SWP_FRAMECHANGED);
        if (!(flags & SWP_NOREDRAW) && changed) {
            // The parent must repaint what the window used to cover, hence the old rectangle and
            // the visibility recorded before the change.
            if (wasVisible && w->parent && (moved || sized || hidden))
                InvalidateScreenAreaLocked(w->parent, oldRect, w.get());
            if (nowVisible) {
                InvalidateLocked(w.get(), nullptr, true, kChildrenAll);
                InvalidateFrameLocked(w.get(), true);
            }
        }
        // Follow-up work is gathered under the lock and run after it is released.
        if (hidden)
            AfterHideLocked(w.get(), later);
    }
    for (auto& f : later)
        f();
    // The flags sent with WM_WINDOWPOSCHANGED describe the outcome rather than the request: a move
    // to the same position is reported as no move.
    if (!moved)
        pos.flags |= SWP_NOMOVE;
    if (!sized)
        pos.flags |= SWP_NOSIZE;
    {
        // The rectangle is read again, since the messages and callbacks above may have moved the
        // window once more.
        std::lock_guard<std::mutex> lock(Lock());
        pos.x = w->rect.left;
        pos.y = w->rect.top;
        pos.cx = w->rect.right - w->rect.left;
        pos.cy = w->rect.bottom - w->rect.top;
    }
    SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (topLevel && Backend().windowChanged)
        Backend().windowChanged(hwnd);
    // Activation needs a visible, enabled top-level window that was shown, restacked or asked to
    // be restacked. Callers that must not take activation pass SWP_NOACTIVATE.
    if (topLevel && !(flags & SWP_NOACTIVATE) && !hidden && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd) &&
        (shown || zChanged || !(flags & SWP_NOZORDER)))
        SetActiveWindow(hwnd);
    return TRUE;
}

// The null insert-after handle has no effect because SWP_NOZORDER is set; stacking and activation
// stay as they are.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Leaves out SWP_NOACTIVATE, so a visible, enabled top-level window also becomes active.
BOOL BringWindowToTop(HWND hwnd)
{
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Takes a snapshot of the window under the lock, then carries out the command through setState and
// SetWindowPos. The result tells whether the window was visible before, not whether the call
// succeeded.
BOOL ShowWindow(HWND hwnd, int cmdShow)
{
    bool wasVisible, child;
    DWORD style;
    RECT normal, current;
    LONG areaW, areaH;
    {
        std::lock_guard<std::mutex> lock(Lock());
        Window* w = FindLocked(hwnd);
        if (!w || w->desktop) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        wasVisible = (w->style & WS_VISIBLE) != 0;
        child = (w->style & WS_CHILD) != 0;
        style = w->style;
        current = w->rect;
        // A minimized or maximized window has its restore rectangle in normal; otherwise the
        // current rectangle already is the normal one.
        normal = (style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normal : w->rect;
        // This is the area a maximized window fills: the parent's client area for a child, the
        // whole display for the rest.
        if (child && w->parent) {
            areaW = w->parent->client.right - w->parent->client.left;
            areaH = w->parent->client.bottom - w->parent->client.top;
        } else {
            PlatGetDisplaySize(&areaW, &areaH);
        }
    }
    // Children keep their place among their siblings.
    UINT activate = child ? SWP_NOACTIVATE | SWP_NOZORDER : 0;
    // Saves the restore rectangle only when leaving the normal state, so going from maximized to
    // minimized does not overwrite it. It must run before SetWindowPos, which replaces the
    // rectangle being saved.
    auto setState = [&](DWORD add, DWORD remove) {
        std::lock_guard<std::mutex> lock(Lock());
        if (Window* w = FindLocked(hwnd)) {
            if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE)) && (add & (WS_MINIMIZE | WS_MAXIMIZE)))
                w->normal = w->rect;
            w->style = (w->style & ~remove) | add;
        }
    };
    // WM_SHOWWINDOW is sent only when visibility is about to change.
    auto sendShow = [&](bool show) {
        if (show != wasVisible)
            SendMessageA(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    };
    switch (cmdShow) {
    case SW_HIDE:
        if (!wasVisible)
            return FALSE;
        sendShow(false);
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        sendShow(true);
        setState(WS_MINIMIZE, WS_MAXIMIZE);
        // A minimized window keeps its visible style but is parked far off the screen at a small
        // fixed size.
        SetWindowPos(hwnd, nullptr, -32000, -32000, 160, 28,
                     SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    case SW_SHOWMAXIMIZED: {
        sendShow(true);
        setState(WS_MAXIMIZE, WS_MINIMIZE);
        // The sizing frame goes off the area: the caption and the client
        // fill it.
        RECT frame = FrameInsets(hwnd);
        // WS_CAPTION is two bits, so both are compared. With insets of 4 at the left, right and
        // bottom and 23 at the top, a captioned window on a 1920 by 1080 area goes to (-4, -4)
        // with size 1928 by 1088.
        LONG top = (style & WS_CAPTION) == WS_CAPTION ? frame.bottom : frame.top;
        SetWindowPos(hwnd, HWND_TOP, -frame.left, -top, areaW + frame.left + frame.right, areaH + top + frame.bottom,
                     SWP_SHOWWINDOW | activate);
        break;
    }
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
        sendShow(true);
        // Tests the style from the snapshot; setState clears the bits before the saved rectangle
        // is applied.
        if (style & (WS_MINIMIZE | WS_MAXIMIZE)) {
            setState(0, WS_MINIMIZE | WS_MAXIMIZE);
            SetWindowPos(hwnd, HWND_TOP, normal.left, normal.top, normal.right - normal.left,
                         normal.bottom - normal.top, SWP_SHOWWINDOW | activate);
        } else {
            SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | activate);
        }
        break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        sendShow(true);
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    case SW_SHOW:
    default:
        sendShow(true);
        // A window that was already visible keeps its stacking place, so repeating the command
        // does not raise it.
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | (wasVisible ? SWP_NOZORDER : 0) | activate);
        break;
    }
    (void)current;
    return wasVisible ? TRUE : FALSE;
}

// Returns whether the window was disabled before the call, so FALSE can also mean that the handle
// was not found.
BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    bool wasDisabled;
    {
        std::lock_guard<std::mutex> lock(Lock());
        Window* w = FindLocked(hwnd);
        if (!w)
            return FALSE;
        wasDisabled = (w->style & WS_DISABLED) != 0;
        // Nothing changes when the state already matches, and no messages are sent.
        if (wasDisabled == !enable)
            return wasDisabled;
        if (enable)
            w->style &= ~static_cast<DWORD>(WS_DISABLED);
        else
            w->style |= WS_DISABLED;
    }
    if (!enable) {
        // A disabled window loses the mouse and the keyboard, not activation.
        SendMessageA(hwnd, WM_CANCELMODE, 0, 0);
        // The capture or focus may sit on a descendant, which also has to give it up when its
        // ancestor is disabled.
        HWND capture = GetCapture();
        if (capture && (capture == hwnd || IsChild(hwnd, capture)))
            ReleaseCapture();
        HWND focus = GetFocus();
        if (focus && (focus == hwnd || IsChild(hwnd, focus)))
            SetFocus(nullptr);
    }
    SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w || !placement)
        return FALSE;
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->flags = 0;
    // Hidden is tested first, so a hidden window reports SW_HIDE even when it is also minimized or
    // maximized.
    placement->showCmd = !(w->style & WS_VISIBLE)   ? SW_HIDE
                         : (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                         : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                    : SW_SHOWNORMAL;
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    placement->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normal : w->rect;
    return TRUE;
}

// Uses only the normal rectangle and the show command from the structure.
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement)
{
    if (!placement || !IsWindow(hwnd))
        return FALSE;
    const RECT& r = placement->rcNormalPosition;
    // The window is restored first so that the new rectangle is applied in the normal state. If
    // the last step then minimizes or maximizes it, setState saves that rectangle for a later
    // restore.
    if (IsIconic(hwnd) || IsZoomed(hwnd))
        ShowWindow(hwnd, SW_RESTORE);
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwnd, static_cast<int>(placement->showCmd));
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = w->desktop ? w->rect : WindowRectScreenLocked(w);
    return TRUE;
}

// The result starts at (0, 0), so right and bottom are the client width and height.
BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return TRUE;
}

// Adds the screen position of the client origin: with the origin at (104, 73), point (10, 5)
// becomes (114, 78). ScreenToClient subtracts the same origin.
BOOL ClientToScreen(HWND hwnd, LPPOINT point)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w || !point)
        return FALSE;
    POINT o = ClientOriginLocked(w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w || !point)
        return FALSE;
    POINT o = ClientOriginLocked(w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

// A null handle stands for the desktop. The offset is the same for all points, and a null array
// just yields the offset.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* a = from ? FindLocked(from) : DesktopLocked();
    Window* b = to ? FindLocked(to) : DesktopLocked();
    if (!a || !b) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    POINT oa = ClientOriginLocked(a);
    POINT ob = ClientOriginLocked(b);
    LONG dx = oa.x - ob.x;
    LONG dy = oa.y - ob.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // A zero offset returns 0, just as a failure does; clearing the last error lets the caller
    // tell them apart.
    if (dx == 0 && dy == 0)
        SetLastError(NO_ERROR);
    // Packs dx in the low word and dy in the high word: origins (100, 50) and (30, 20) give 70 and
    // 30, packed as 1966150.
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

// Searches under the lock and sends no WM_NCHITTEST, unlike HitTest. A disabled top-level window
// found by the search gives null.
HWND WindowFromPoint(POINT point)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = ChildAtLocked(DesktopLocked(), point, {});
    if (w && (w->style & WS_DISABLED))
        return nullptr;
    return w ? w->handle : nullptr;
}

// Takes the point in the parent's client coordinates and looks at direct children only. Returns
// the parent when no child matches, and null when the point is outside its client area.
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* p = FindLocked(parent);
    if (!p)
        return nullptr;
    RECT client{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
    if (!Contains(client, point))
        return nullptr;
    POINT o = ClientOriginLocked(p);
    POINT screen{point.x + o.x, point.y + o.y};
    for (Window* c : p->children) {
        if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE))
            continue;
        if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED))
            continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT))
            continue;
        if (Contains(WindowRectScreenLocked(c), screen) && HitsRegionLocked(c, screen))
            return c->handle;
    }
    return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    return ChildWindowFromPointEx(parent, point, CWP_ALL);
}

// On success the window keeps the region handle, and the next call that replaces it deletes it, so
// the caller must not. If the window is not found, the handle is not stored.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw)
{
    std::vector<RECT> rects = RegionRects(region);
    HRGN old = nullptr;
    bool topLevel = false;
    {
        std::lock_guard<std::mutex> lock(Lock());
        Window* w = FindLocked(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        topLevel = !(w->style & WS_CHILD);
        old = w->regionHandle;
        // A null region removes the shape, while an empty one is kept as a shape that covers
        // nothing.
        w->hasRegion = region != nullptr;
        w->regionHandle = region;
        w->region = rects;
        if (redraw && w->parent && IsVisibleLocked(w)) {
            InvalidateScreenAreaLocked(w->parent, w->rect, w);
            InvalidateLocked(w, nullptr, true, kChildrenAll);
        }
    }
    // Setting the same handle again must not delete the region that is now in use.
    if (old && old != region && GdiHooks().deleteRegion)
        GdiHooks().deleteRegion(old);
    // The display shapes a top-level window by its region.
    if (topLevel && Backend().windowChanged)
        Backend().windowChanged(hwnd);
    return 1;
}

int GetWindowRgn(HWND hwnd, HRGN region)
{
    std::vector<RECT> rects;
    {
        std::lock_guard<std::mutex> lock(Lock());
        Window* w = FindLocked(hwnd);
        if (!w || !w->hasRegion)
            return ERROR;
        // The rectangles are copied so that the drawing hook below runs without the lock.
        rects = w->region;
    }
    if (!region || !GdiHooks().setRegionRects || !GdiHooks().setRegionRects(region, rects.data(), static_cast<int>(rects.size())))
        return ERROR;
    // The return value classifies the region by its number of rectangles: none, one or several.
    if (rects.empty())
        return NULLREGION;
    return rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
}
