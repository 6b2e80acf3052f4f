// Update regions, WM_PAINT bookkeeping, locked updates, visible areas and
// window framebuffers.
#include "UserInternal.h"

#include <algorithm>
#include <functional>

namespace platuser {

namespace {

// The window whose updates are held back, with the number of nested locks on it; both are guarded
// by Lock(). This is a bare pointer, so ClearLockIfWithinLocked has to run before that window is
// freed.
Window* gLocked = nullptr;
int gLockCount = 0;

RECT ClientBox(const Window* w)
{
    return RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
}

bool UpdateLockedLocked(const Window* w)
{
    if (!gLocked)
        return false;
    return w == gLocked || IsDescendantLocked(gLocked, w);
}

// A part of a child's window rectangle (both in the parent's client
// coordinates) that reaches into its frame makes the frame wait for a paint.
void TouchFrameLocked(Window* c, const RECT& part)
{
    // The part is already cut to the child's window rectangle, so passing any client edge means
    // touching the frame. With a window from x 10 and its client from x 13, a part starting at 10
    // marks the frame.
    if (part.left < c->client.left || part.top < c->client.top || part.right > c->client.right ||
        part.bottom > c->client.bottom)
        InvalidateFrameLocked(c, false);
}

} // namespace

// A dirty frame alone is enough: the window is then found for painting although its client area
// has nothing to update.
bool NeedsPaintLocked(const Window* w)
{
    return !w->update.empty() || w->internalPaint || w->ncDirty;
}

void WakeLocked(Window* w)
{
    if (w->queue)
        w->queue->wake.notify_all();
}

void InvalidateLocked(Window* w, const RECT* rect, bool erase, Children children)
{
    if (!IsDrawableLocked(w))
        return;
    RECT box = ClientBox(w);
    RECT r = box;
    if (rect && !Intersect(r, *rect, box))
        r = RECT{};
    // The desktop keeps no update region of its own; it only passes the area on to its children.
    if (!w->desktop && !RectEmpty(r)) {
        AddRect(w->update, r);
        // The erase wish is sticky: a later call without it does not take back an earlier one.
        w->erase = w->erase || erase;
        WakeLocked(w);
    }
    // By default children are included unless the parent has WS_CLIPCHILDREN, which keeps its
    // painting out of them anyway.
    bool withChildren = children == kChildrenAll || (children == kChildrenDefault && !(w->style & WS_CLIPCHILDREN));
    if (!withChildren)
        return;
    RECT area = rect ? *rect : box;
    for (Window* c : w->children) {
        if (!(c->style & WS_VISIBLE))
            continue;
        RECT part;
        if (!Intersect(part, area, c->rect))
            continue;
        TouchFrameLocked(c, part);
        // From the parent's client coordinates to the child's. A part {20, 20, 60, 60} and a child
        // client at 23,43 give {-3, -23, 37, 17}; the negative strip is the child's frame, and the
        // call below cuts it off against the child's client box.
        RECT inChild = Offset(part, -c->client.left, -c->client.top);
        InvalidateLocked(c, &inChild, erase, children == kChildrenAll ? kChildrenAll : kChildrenDefault);
    }
}

// A null rectangle validates the whole client area. With a rectangle the erase flag stays until
// nothing is left to update, because the remaining part still needs its background. Frame marks
// are not touched here.
void ValidateLocked(Window* w, const RECT* rect, Children children)
{
    if (!rect) {
        w->update.clear();
        w->erase = false;
    } else {
        SubtractRect(w->update, *rect);
        if (w->update.empty())
            w->erase = false;
    }
    bool withChildren = children == kChildrenAll || (children == kChildrenDefault && !(w->style & WS_CLIPCHILDREN));
    if (!withChildren)
        return;
    for (Window* c : w->children) {
        if (!rect) {
            ValidateLocked(c, nullptr, children);
            continue;
        }
        RECT part;
        if (!Intersect(part, *rect, c->rect))
            continue;
        RECT inChild = Offset(part, -c->client.left, -c->client.top);
        ValidateLocked(c, &inChild, children);
    }
}

// What a window uncovered in its parent (parent client coordinates) is
// repainted: the parent and every window under the area.
void InvalidateScreenAreaLocked(Window* parent, const RECT& area, const Window* except)
{
    // The parent is invalidated without its children, because the loop below visits them itself
    // and has to leave out `except`.
    if (!parent->desktop)
        InvalidateLocked(parent, &area, true, kChildrenNone);
    for (Window* c : parent->children) {
        if (c == except || !(c->style & WS_VISIBLE))
            continue;
        RECT part;
        if (!Intersect(part, area, c->rect))
            continue;
        TouchFrameLocked(c, part);
        RECT inChild = Offset(part, -c->client.left, -c->client.top);
        InvalidateLocked(c, &inChild, true, kChildrenAll);
    }
}

Window* FindPaintLocked(ThreadQueue& queue, HWND filter)
{
    Window* filterWindow = nullptr;
    // The handle -1 asks for thread messages only, which belong to no window, so no paint can
    // match.
    if (filter == reinterpret_cast<HWND>(-1))
        return nullptr;
    if (filter && !(filterWindow = FindLocked(filter)))
        return nullptr;
    // Parents come before their children, and siblings in list order. A hidden window or one with
    // redraw off hides its whole subtree from the search, but a window of another queue does not:
    // its children are still searched, as they may belong to this one.
    std::function<Window*(Window*)> walk = [&](Window* w) -> Window* {
        for (Window* c : w->children) {
            if (!(c->style & WS_VISIBLE) || c->noRedraw)
                continue;
            if (c->queue.get() == &queue && NeedsPaintLocked(c) && !UpdateLockedLocked(c) &&
                (!filterWindow || c == filterWindow || IsDescendantLocked(filterWindow, c)))
                return c;
            if (Window* found = walk(c))
                return found;
        }
        return nullptr;
    };
    return walk(DesktopLocked());
}

// Drops the update lock when the locked window is w or lies below it. The count is reset as well,
// so that the next lock starts from zero.
void ClearLockIfWithinLocked(Window* w)
{
    if (gLocked && (gLocked == w || IsDescendantLocked(w, gLocked))) {
        gLocked = nullptr;
        gLockCount = 0;
    }
}

} // namespace platuser

using namespace platuser;

namespace {

void SendPaintNow(HWND hwnd)
{
    // The frame goes first. The state is read only afterwards, because handling that message may
    // already have painted, hidden or destroyed the window.
    FlushFrame(hwnd);
    bool paint;
    {
        std::lock_guard<std::mutex> lock(Lock());
        Window* w = FindLocked(hwnd);
        paint = w && NeedsPaintLocked(w) && IsDrawableLocked(w) && !UpdateLockedLocked(w);
    }
    if (paint)
        SendMessageA(hwnd, WM_PAINT, 0, 0);
}

void UpdateTree(HWND hwnd, bool children)
{
    SendPaintNow(hwnd);
    if (!children)
        return;
    // Handles are collected rather than pointers, since painting one child may destroy another.
    // The lock is released before the recursion, which takes it again and looks each handle up
    // anew.
    std::vector<HWND> kids;
    {
        std::lock_guard<std::mutex> lock(Lock());
        Window* w = FindLocked(hwnd);
        if (!w)
            return;
        for (Window* c : w->children)
            kids.push_back(c->handle);
    }
    for (HWND c : kids)
        UpdateTree(c, true);
}

std::vector<HWND> TopLevels()
{
    std::lock_guard<std::mutex> lock(Lock());
    std::vector<HWND> out;
    for (Window* w : DesktopLocked()->children)
        out.push_back(w->handle);
    return out;
}

void ToRegion(HRGN region, const std::vector<RECT>& rects)
{
    if (region && GdiHooks().setRegionRects)
        GdiHooks().setRegionRects(region, rects.data(), static_cast<int>(rects.size()));
}

} // namespace

extern "C" {

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    if (!hwnd) {
        // Without a window, each top-level window is invalidated whole and `rect` is ignored. This
        // runs before the lock below is taken, as the nested calls lock for themselves.
        for (HWND top : TopLevels())
            InvalidateRect(top, nullptr, erase);
        return TRUE;
    }
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    InvalidateLocked(w, rect, erase != FALSE, kChildrenDefault);
    return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase)
{
    if (!region)
        return InvalidateRect(hwnd, nullptr, erase);
    std::vector<RECT> rects = RegionRects(region);
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w)
        return FALSE;
    // The rectangles are added one by one rather than as their bounding box, so the gaps in the
    // region stay valid.
    for (const RECT& r : rects)
        InvalidateLocked(w, &r, erase != FALSE, kChildrenDefault);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w)
        return FALSE;
    ValidateLocked(w, rect, kChildrenDefault);
    return TRUE;
}

BOOL ValidateRgn(HWND hwnd, HRGN region)
{
    if (!region)
        return ValidateRect(hwnd, nullptr);
    std::vector<RECT> rects = RegionRects(region);
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w)
        return FALSE;
    for (const RECT& r : rects)
        ValidateLocked(w, &r, kChildrenDefault);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w)
        return FALSE;
    // Gives the box around the update region, not its exact shape: {0, 0, 10, 10} and {50, 50, 60,
    // 60} give {0, 0, 60, 60}. The region itself stays pending.
    RECT b = Bounds(w->update);
    if (rect)
        *rect = b;
    return RectEmpty(b) ? FALSE : TRUE;
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase)
{
    std::vector<RECT> rects;
    {
        std::lock_guard<std::mutex> lock(Lock());
        Window* w = FindLocked(hwnd);
        if (!w)
            return ERROR;
        rects = w->update;
    }
    ToRegion(region, rects);
    if (rects.empty())
        return NULLREGION;
    // The answer goes by the number of rectangles kept, so two that touch count as complex even if
    // together they form one rectangle.
    return rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL UpdateWindow(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return FALSE;
    UpdateTree(hwnd, true);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* update, HRGN region, UINT flags)
{
    std::vector<HWND> targets;
    if (hwnd)
        targets.push_back(hwnd);
    else
        targets = TopLevels();
    // RDW_ALLCHILDREN wins if both child flags are given.
    Children children = (flags & RDW_ALLCHILDREN) ? kChildrenAll
                        : (flags & RDW_NOCHILDREN) ? kChildrenNone
                                                   : kChildrenDefault;
    std::vector<RECT> rects;
    bool whole = !update && !region;
    if (region)
        rects = RegionRects(region);
    else if (update)
        rects.push_back(*update);
    for (HWND target : targets) {
        {
            std::lock_guard<std::mutex> lock(Lock());
            Window* w = FindLocked(target);
            if (!w) {
                // A window named by the caller must exist, but a top-level window that vanished
                // since the list was made is just skipped.
                if (hwnd)
                    return FALSE;
                continue;
            }
            if ((flags & RDW_INVALIDATE) && (flags & RDW_FRAME))
                InvalidateFrameLocked(w, children == kChildrenAll);
            if ((flags & RDW_VALIDATE) && (flags & RDW_NOFRAME))
                w->ncDirty = false;
            if (flags & RDW_INVALIDATE) {
                bool erase = (flags & RDW_ERASE) != 0;
                // A rectangle or region has a meaning only in the coordinates of one given window;
                // without a handle, the top-level windows are invalidated whole.
                if (whole || !hwnd)
                    InvalidateLocked(w, nullptr, erase, children);
                else
                    for (const RECT& r : rects)
                        InvalidateLocked(w, &r, erase, children);
            }
            if ((flags & RDW_INTERNALPAINT) && IsDrawableLocked(w)) {
                w->internalPaint = true;
                WakeLocked(w);
            }
            // Validation comes after invalidation, so with both flags set it has the last word on
            // the same area.
            if (flags & RDW_VALIDATE) {
                if (flags & RDW_NOINTERNALPAINT)
                    w->internalPaint = false;
                if (whole || !hwnd)
                    ValidateLocked(w, nullptr, children);
                else
                    for (const RECT& r : rects)
                        ValidateLocked(w, &r, children);
            }
            if (flags & RDW_NOERASE)
                w->erase = false;
        }
        // Done outside the lock, because UpdateTree locks for itself and sends messages.
        if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
            UpdateTree(target, children != kChildrenNone);
    }
    return TRUE;
}

BOOL LockWindowUpdate(HWND hwnd)
{
    HWND repaint = nullptr;
    {
        std::lock_guard<std::mutex> lock(Lock());
        if (hwnd) {
            Window* w = FindLocked(hwnd);
            if (!w) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return FALSE;
            }
            if (gLocked && gLocked != w)
                return FALSE;
            gLocked = w;
            ++gLockCount;
            return TRUE;
        }
        if (!gLocked)
            return FALSE;
        // Locks on the same window nest: after two of them the first release goes from 2 to 1 and
        // changes nothing else, and the second reaches 0 and repaints.
        if (--gLockCount > 0)
            return TRUE;
        // The handle is saved because the pointer must not be used once the lock is released.
        repaint = gLocked->handle;
        gLocked = nullptr;
        gLockCount = 0;
    }
    RedrawWindow(repaint, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return TRUE;
}

BOOL ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                    LPRECT updateRect, UINT flags)
{
    // Without copying bits the whole scrolled area is repainted.
    RECT area;
    if (!GetClientRect(hwnd, &area))
        return ERROR;
    if (scroll)
        Intersect(area, area, *scroll);
    if (clip)
        Intersect(area, area, *clip);
    if (updateRect)
        *updateRect = area;
    ToRegion(update, std::vector<RECT>{area});
    InvalidateRect(hwnd, &area, TRUE);
    return RectEmpty(area) ? NULLREGION : SIMPLEREGION;
}

BOOL PlatTakeUpdate(HWND hwnd, RECT* paint, BOOL* erase)
{
    return TakeUpdate(hwnd, paint, erase, nullptr);
}

BOOL PlatEraseBackground(HWND hwnd, HDC hdc)
{
    // A minimised window with a class icon erases the icon's background.
    UINT msg = IsIconic(hwnd) && GetClassLongPtrA(hwnd, GCLP_HICON) ? WM_ICONERASEBKGND : WM_ERASEBKGND;
    return SendMessageA(hwnd, msg, reinterpret_cast<WPARAM>(hdc), 0) ? TRUE : FALSE;
}

BOOL PlatIsUpdateLocked(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    return w && UpdateLockedLocked(w);
}

int PlatGetVisibleRects(HWND hwnd, BOOL client, RECT* rects, int max)
{
    std::vector<RECT> area;
    VisibleRects(hwnd, client != FALSE, kClipByStyle, kClipByStyle, area);
    int count = static_cast<int>(area.size());
    for (int i = 0; rects && i < count && i < max; ++i)
        rects[i] = area[static_cast<size_t>(i)];
    // The full count is returned even if it exceeds max or rects is null, so a caller can ask for
    // the count first and then pass a large enough array.
    return count;
}

} // extern "C"

namespace platuser {

BOOL TakeUpdate(HWND hwnd, RECT* paint, BOOL* erase, std::vector<RECT>* rects)
{
    if (rects)
        rects->clear();
    // The frame is painted before the background and the client.
    FlushFrame(hwnd);
    // Locked only now, since FlushFrame above locks for itself and sends a message.
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (paint)
        *paint = RECT{};
    if (erase)
        *erase = FALSE;
    if (!w)
        return FALSE;
    RECT b = Bounds(w->update);
    // An internal paint request counts even with nothing invalid; the answer is then TRUE with an
    // empty rectangle.
    bool had = !RectEmpty(b) || w->internalPaint;
    if (paint)
        *paint = b;
    if (rects)
        rects->swap(w->update);
    if (erase)
        *erase = w->erase ? TRUE : FALSE;
    w->update.clear();
    w->erase = false;
    w->internalPaint = false;
    return had ? TRUE : FALSE;
}

// Starts from the window's own rectangle in screen coordinates, cuts away whatever hides it on the
// way up to the desktop, and moves the rest to its own origin at the end. An unknown or invisible
// window leaves `area` empty.
void VisibleRects(HWND hwnd, bool client, int clipChildren, int clipSiblings, std::vector<RECT>& area)
{
    area.clear();
    RECT origin;
    {
        std::lock_guard<std::mutex> lock(Lock());
        Window* w = FindLocked(hwnd);
        if (!w || !IsVisibleLocked(w))
            return;
        RECT own = client ? ClientRectScreenLocked(w) : WindowRectScreenLocked(w);
        origin = own;
        area.push_back(own);
        if (w->hasRegion) {
            RECT wr = WindowRectScreenLocked(w);
            std::vector<RECT> shaped;
            // The shape is kept in window coordinates, so it is moved by the window's screen
            // corner even when the client area is asked for.
            for (const RECT& r : w->region) {
                RECT part;
                if (Intersect(part, Offset(r, wr.left, wr.top), own))
                    shaped.push_back(part);
            }
            area.swap(shaped);
        }
        bool children = clipChildren == kClipByStyle ? (w->style & WS_CLIPCHILDREN) != 0 : clipChildren != 0;
        if (children)
            for (Window* c : w->children)
                if (c->style & WS_VISIBLE)
                    SubtractRect(area, WindowRectScreenLocked(c));
        for (Window* level = w; level && level->parent && !level->desktop; level = level->parent) {
            Window* parent = level->parent;
            if (!parent->desktop)
                IntersectRects(area, ClientRectScreenLocked(parent));
            // The caller's choice counts for the window itself; its ancestors go by their own
            // WS_CLIPSIBLINGS style. Top-level windows are cut by their siblings in any case.
            bool siblings = level == w && clipSiblings != kClipByStyle ? clipSiblings != 0
                                                                       : (level->style & WS_CLIPSIBLINGS) != 0;
            if (siblings || parent->desktop)
                for (Window* s : parent->children) {
                    // The list runs from the top down, so the siblings before this one cover it;
                    // those after it lie below and take nothing away.
                    if (s == level)
                        break;
                    if (s->style & WS_VISIBLE)
                        SubtractRect(area, WindowRectScreenLocked(s));
                }
            // The window's own shape was applied at the start, so only the shapes of its ancestors
            // remain to be cut in here.
            if (level != w && level->hasRegion) {
                RECT lr = WindowRectScreenLocked(level);
                std::vector<RECT> kept;
                for (const RECT& r : level->region)
                    for (const RECT& a : area) {
                        RECT part;
                        if (Intersect(part, a, Offset(r, lr.left, lr.top)))
                            kept.push_back(part);
                    }
                area.swap(kept);
            }
        }
    }
    for (RECT& r : area)
        r = Offset(r, -origin.left, -origin.top);
}

} // namespace platuser

extern "C" {


BOOL PlatGetWindowSurface(HWND hwnd, PlatWindowSurface* surface)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w || w->desktop || !surface)
        return FALSE;
    Window* top = TopLevelLocked(w);
    LONG width = top->rect.right - top->rect.left;
    LONG height = top->rect.bottom - top->rect.top;
    const uint64_t kMaxPixels = 64u * 1024u * 1024u;
    // The product is formed in 64 bits, so it cannot overflow before the check. A window of 8192
    // by 8192 has exactly 67,108,864 pixels and still passes.
    if (width <= 0 || height <= 0 || static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxPixels)
        return FALSE;
    // One framebuffer serves a top-level window and all its descendants. A change of size clears
    // it to zero and may move its memory, so `bits` from an earlier call must not be used after
    // that.
    if (top->frameWidth != width || top->frameHeight != height) {
        top->frame.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        top->frameWidth = width;
        top->frameHeight = height;
    }
    RECT topScreen = WindowRectScreenLocked(top);
    RECT winScreen = WindowRectScreenLocked(w);
    POINT clientScreen = ClientOriginLocked(w);
    surface->bits = reinterpret_cast<BYTE*>(top->frame.data());
    surface->width = width;
    surface->height = height;
    surface->stride = width * 4;
    surface->client = POINT{clientScreen.x - topScreen.left, clientScreen.y - topScreen.top};
    surface->window = POINT{winScreen.left - topScreen.left, winScreen.top - topScreen.top};
    return TRUE;
}

void PlatWindowDrawn(HWND hwnd, const RECT* area)
{
    HWND top;
    RECT inTop{};
    {
        std::lock_guard<std::mutex> lock(Lock());
        Window* w = FindLocked(hwnd);
        if (!w || w->desktop)
            return;
        Window* t = TopLevelLocked(w);
        top = t->handle;
        RECT ts = WindowRectScreenLocked(t);
        RECT cs = ClientRectScreenLocked(w);
        // A given area is in client coordinates, while null means the whole window with its frame.
        // With the client 4,23 inside its top-level window, {0, 0, 10, 10} becomes {4, 23, 14,
        // 33}.
        inTop = area ? Offset(*area, cs.left - ts.left, cs.top - ts.top)
                     : Offset(WindowRectScreenLocked(w), -ts.left, -ts.top);
    }
    if (Backend().present)
        Backend().present(top, &inTop);
}
}
