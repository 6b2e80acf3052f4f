// Window classes, the window table and tree, creation and destruction.
#include "UserInternal.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include <unistd.h>

namespace platuser {

namespace {

// Allocated once and never deleted, so it stays usable while static objects are being destroyed.
// Its entries own the windows; the tree links them by raw pointer, so a window must leave the tree
// before its entry goes.
std::unordered_map<uintptr_t, std::shared_ptr<Window>>& Table()
{
    static auto* table = new std::unordered_map<uintptr_t, std::shared_ptr<Window>>;
    return *table;
}

// Never deleted either. The order is that of registration, and FindClassLocked takes the first
// match.
std::vector<std::shared_ptr<WindowClass>>& Classes()
{
    static auto* classes = new std::vector<std::shared_ptr<WindowClass>>;
    return *classes;
}

// Next window handle, guarded by the lock. It only grows, by 4 each time (0x10010, 0x10014, ...),
// so a stale handle fails to resolve instead of naming a newer window.
uintptr_t gNextHandle = 0x10010;

// Makes a tree root the size of the display. A root has no class, no procedure and no queue, which
// is why callers test cls before using it. The desktop flag marks both roots, not just the visible
// one.
Window* MakeRootLocked()
{
    auto w = std::make_shared<Window>();
    w->handle = reinterpret_cast<HWND>(gNextHandle);
    gNextHandle += 4;
    w->desktop = true;
    w->style = WS_VISIBLE | WS_CLIPCHILDREN;
    LONG width = 0, height = 0;
    PlatGetDisplaySize(&width, &height);
    w->rect = RECT{0, 0, width, height};
    w->client = w->rect;
    Table()[reinterpret_cast<uintptr_t>(w->handle)] = w;
    return w.get();
}

// Borrowed pointers: the table owns both roots, and DestroyWindow refuses them, so they stay valid
// once made.
Window* gDesktop = nullptr;
Window* gMessageRoot = nullptr;

// Parent of message-only windows. It is a separate root, so enumerating the desktop's children
// does not meet them, and IsVisibleLocked answers false for everything below it.
Window* MessageRootLocked()
{
    DesktopLocked();
    if (!gMessageRoot) {
        gMessageRoot = MakeRootLocked();
        gMessageRoot->style = WS_CLIPCHILDREN;
    }
    return gMessageRoot;
}

// Finds a class by name or atom. A name match prefers the given instance or a global class, and
// otherwise falls back to the first class of that name, so callers that need an exact owner must
// check the instance themselves.
std::shared_ptr<WindowClass> FindClassLocked(LPCSTR name, HINSTANCE instance)
{
    if (!name)
        return nullptr;
    // A small integer in place of a pointer is an atom; it must not be read as a string. The
    // instance plays no part in this search.
    if (IS_INTRESOURCE(name)) {
        ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
        for (auto& c : Classes())
            if (c->atom == atom)
                return c;
        return nullptr;
    }
    std::shared_ptr<WindowClass> any;
    for (auto& c : Classes()) {
        if (!NameEquals(c->name, name))
            continue;
        // With no instance given, the first class of that name wins.
        if (!instance || c->instance == instance || (c->style & CS_GLOBALCLASS))
            return c;
        if (!any)
            any = c;
    }
    return any;
}

// Checks and stores a class; 0 means failure, with the last error set. The same name may be
// registered once for each instance.
ATOM RegisterLocked(const WNDCLASSEXA& wc)
{
    // Bounds the extra bytes before they become allocation sizes: 40000 is accepted, 40001 and
    // negative counts are refused.
    if (!wc.lpszClassName || !wc.lpfnWndProc || wc.cbClsExtra < 0 || wc.cbWndExtra < 0 ||
        wc.cbClsExtra > 40000 || wc.cbWndExtra > 40000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A class named by an integer gets a text name, so 200 becomes "#200" and the comparison below
    // works on strings in both cases.
    std::string name = IS_INTRESOURCE(wc.lpszClassName)
                           ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(wc.lpszClassName))
                           : std::string(wc.lpszClassName);
    for (auto& c : Classes())
        if (NameEquals(c->name, name.c_str()) && c->instance == wc.hInstance) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    auto c = std::make_shared<WindowClass>();
    c->name = name;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->clsExtra = wc.cbClsExtra;
    c->wndExtra = wc.cbWndExtra;
    c->instance = wc.hInstance;
    c->icon = wc.hIcon;
    c->iconSmall = wc.hIconSm;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    // The menu name is copied because the caller's string may not outlive the call. menuName then
    // points into the class's own text, so a WindowClass must not be copied by value. An integer
    // resource id is kept as it is.
    if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) {
        c->menuNameText = wc.lpszMenuName;
        c->menuName = c->menuNameText.c_str();
    } else {
        c->menuName = wc.lpszMenuName;
    }
    c->extra.assign(static_cast<size_t>(wc.cbClsExtra), 0);
    // The atom comes from the clipboard format names; the "class:" prefix keeps a window class
    // apart from a real format with the same name.
    c->atom = static_cast<ATOM>(RegisterClipboardFormatA(("class:" + Lower(name.c_str())).c_str()));
    Classes().push_back(c);
    return c->atom;
}

// Non-client edges for a style, as DefWindowProc computes them.
RECT Edges(DWORD style, DWORD exStyle)
{
    // The frame kinds exclude each other, widest first, while the client and static edges add to
    // them. A thick frame with WS_EX_CLIENTEDGE gives 4 + 2 = 6 on every side.
    LONG e = 0;
    if (style & WS_THICKFRAME)
        e += 4;
    else if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        e += 3;
    else if (style & WS_BORDER)
        e += 1;
    if (exStyle & WS_EX_CLIENTEDGE)
        e += 2;
    if (exStyle & WS_EX_STATICEDGE)
        e += 1;
    RECT r{e, e, e, e};
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be present; a bare
    // border has no caption. A caption with a vertical scroll bar and no thick frame gives left 3,
    // top 3 + 19 = 22, right 3 + 17 = 20, bottom 3.
    if ((style & WS_CAPTION) == WS_CAPTION)
        r.top += (exStyle & WS_EX_TOOLWINDOW) ? 16 : 19;
    if (style & WS_VSCROLL)
        r.right += 17;
    if (style & WS_HSCROLL)
        r.bottom += 17;
    return r;
}

// Unlinks a window from its parent's list and does nothing when it has no parent. The window
// itself stays in the table.
void DetachLocked(Window* w)
{
    if (!w->parent)
        return;
    auto& siblings = w->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
    w->parent = nullptr;
}

// Top-level windows go above the others (below the topmost ones unless they
// are topmost themselves); children go below their siblings.
void AttachLocked(Window* w, Window* parent, bool atTop)
{
    // The window must be detached first, or it would be listed under two parents.
    w->parent = parent;
    auto& siblings = parent->children;
    if (!atTop) {
        siblings.push_back(w);
        return;
    }
    auto it = siblings.begin();
    // With siblings T1, T2, A, where the first two are topmost, an ordinary window goes in front
    // of A and a topmost one in front of T1.
    if (!(w->exStyle & WS_EX_TOPMOST))
        while (it != siblings.end() && ((*it)->exStyle & WS_EX_TOPMOST))
            ++it;
    siblings.insert(it, w);
}

} // namespace

// Made on first use, so the display size is not asked for until a window function needs the root.
Window* DesktopLocked()
{
    if (!gDesktop)
        gDesktop = MakeRootLocked();
    return gDesktop;
}

// Resolves a handle under the lock. The pointer is borrowed: once the lock is released another
// thread may destroy the window, so code that goes on using it needs a Ref.
Window* FindLocked(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    auto it = Table().find(reinterpret_cast<uintptr_t>(hwnd));
    if (it == Table().end() || it->second->destroyed)
        return nullptr;
    return it->second.get();
}

// Like FindLocked, but the answer keeps the object alive after the lock is released. It does not
// take the lock itself; the caller must hold it. A null handle finds nothing, as handles start
// above zero.
std::shared_ptr<Window> Ref(HWND hwnd)
{
    auto it = Table().find(reinterpret_cast<uintptr_t>(hwnd));
    if (it == Table().end() || it->second->destroyed)
        return nullptr;
    return it->second;
}

// A snapshot that owns its windows, in no particular order and with the roots included.
std::vector<std::shared_ptr<Window>> AllWindowsLocked()
{
    std::vector<std::shared_ptr<Window>> out;
    for (auto& [key, w] : Table())
        out.push_back(w);
    return out;
}

// Climbs until the parent is a root. A top-level window or a root answers itself, and null answers
// null.
Window* TopLevelLocked(Window* w)
{
    while (w && w->parent && !w->parent->desktop)
        w = w->parent;
    return w;
}

// The search starts at the parent, so a window does not count as its own descendant.
bool IsDescendantLocked(const Window* ancestor, const Window* w)
{
    for (const Window* p = w ? w->parent : nullptr; p; p = p->parent)
        if (p == ancestor)
            return true;
    return false;
}

// Every window up to the root needs WS_VISIBLE. Reaching the message root, or the end of a
// detached branch, means not visible.
bool IsVisibleLocked(const Window* w)
{
    for (; w; w = w->parent) {
        if (w->desktop)
            return w == gDesktop;
        if (!(w->style & WS_VISIBLE))
            return false;
    }
    return false;
}

// Redrawing turned off in any ancestor also stops its descendants.
bool IsDrawableLocked(const Window* w)
{
    if (!IsVisibleLocked(w))
        return false;
    for (; w; w = w->parent)
        if (w->noRedraw)
            return false;
    return true;
}

// Client rectangles are relative to the parent's client area, so the offsets add up: a top-level
// client at 104, 123 holding a child client at 10, 20 puts the child's origin at 114, 143.
POINT ClientOriginLocked(const Window* w)
{
    POINT p{0, 0};
    for (; w && !w->desktop; w = w->parent) {
        p.x += w->client.left;
        p.y += w->client.top;
    }
    return p;
}

RECT WindowRectScreenLocked(const Window* w)
{
    // The rectangle is in the parent's client coordinates, so the parent's origin is added, not
    // the window's own.
    POINT o = w->parent ? ClientOriginLocked(w->parent) : POINT{0, 0};
    return Offset(w->rect, o.x, o.y);
}

RECT ClientRectScreenLocked(const Window* w)
{
    POINT o = w->parent ? ClientOriginLocked(w->parent) : POINT{0, 0};
    return Offset(w->client, o.x, o.y);
}

// Calls the window's procedure. The lock is held just long enough to read the procedure, since the
// procedure may call back into functions that take it. The shared pointer keeps the window alive
// even if the message destroys it.
LRESULT CallProc(const std::shared_ptr<Window>& w, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc;
    {
        std::lock_guard<std::mutex> lock(Lock());
        // A destroyed window answers 0 without a call; CreateWindowExA reads that as a refusal
        // after WM_NCCREATE.
        if (w->destroyed)
            return 0;
        proc = w->proc;
    }
    if (!proc)
        return DefWindowProcA(w->handle, msg, wParam, lParam);
    return proc(w->handle, msg, wParam, lParam);
}

void RemoveWindowMessagesLocked(Window* w);

// Takes a window and its whole subtree out of all shared state. The caller holds the lock and, for
// the outermost window, a shared pointer if it needs the object afterwards. RunDeferred must
// follow once the lock is released, to free the region and the menu.
void ForgetWindowLocked(Window* w)
{
    ForgetInputLocked(w);
    ForgetHotKeysLocked(w);
    ForgetClipboardLocked(w);
    ClearLockIfWithinLocked(w);
    RemoveWindowMessagesLocked(w);
    // Works on a copy of the list, because each child detaches itself from the original.
    for (Window* child : std::vector<Window*>(w->children))
        ForgetWindowLocked(child);
    DetachLocked(w);
    // Balances the increment in CreateWindowExA; UnregisterClassA refuses while the count is above
    // zero.
    if (w->cls)
        --w->cls->windows;
    if (w->hasRegion && w->regionHandle) {
        HRGN region = w->regionHandle;
        // The handle is captured by value, as the window may be gone when the call runs.
        DeferLocked([region] {
            PlatUserGdiHooks hooks = GdiHooks();
            if (hooks.deleteRegion)
                hooks.deleteRegion(region);
        });
    }
    w->regionHandle = nullptr;
    if (HMENU menu = w->systemMenu)
        DeferLocked([menu] { DestroyMenu(menu); });
    w->systemMenu = nullptr;
    // Set before the table entry goes, so code still holding a shared pointer, such as CallProc,
    // sees that the window is dead.
    w->destroyed = true;
    // Must stay last: the table may hold the last reference, and erasing it then frees w.
    Table().erase(reinterpret_cast<uintptr_t>(w->handle));
}

RECT NonClientEdges(DWORD style, DWORD exStyle)
{
    return Edges(style, exStyle);
}

} // namespace platuser

using namespace platuser;

namespace {

// Sets the client rectangle from WM_NCCALCSIZE for the window's rectangle.
void RecalcClient(const std::shared_ptr<Window>& w)
{
    // A local copy is handed to the procedure, so the lock need not be held while it runs.
    RECT r;
    {
        std::lock_guard<std::mutex> lock(Lock());
        r = w->rect;
    }
    // With wParam FALSE, lParam points to a plain RECT: the window rectangle goes in and the
    // client rectangle comes out.
    CallProc(w, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
    std::lock_guard<std::mutex> lock(Lock());
    // A window smaller than its frame would give an inverted rectangle. With 4 pixel edges, a
    // width of 5 starting at 0 gives left 4 and right 1; right becomes 4 and the client width 0.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    w->client = r;
}

// Sends WM_DESTROY from the top down and fills order from the bottom up. For A with children B and
// C the messages go to A, B, C, and order becomes B, C, A. The shared pointers in order keep the
// windows alive for WM_NCDESTROY.
void DestroyTree(const std::shared_ptr<Window>& w, std::vector<std::shared_ptr<Window>>& order)
{
    CallProc(w, WM_DESTROY, 0, 0);
    // Handles are collected after WM_DESTROY and looked up again one by one, since any procedure
    // may destroy a sibling.
    std::vector<HWND> children;
    {
        std::lock_guard<std::mutex> lock(Lock());
        for (Window* c : w->children)
            children.push_back(c->handle);
    }
    for (HWND h : children) {
        std::shared_ptr<Window> c;
        {
            std::lock_guard<std::mutex> lock(Lock());
            c = Ref(h);
            // A child already marked is being taken down by its own DestroyWindow call and must
            // not get WM_DESTROY twice.
            if (!c || c->destroying)
                continue;
            c->destroying = true;
        }
        DestroyTree(c, order);
    }
    order.push_back(w);
}

} // namespace

extern "C" {

// The size must match exactly; it is how the caller shows which structure it filled.
ATOM RegisterClassExA(const WNDCLASSEXA* wc)
{
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(Lock());
    return RegisterLocked(*wc);
}

ATOM RegisterClassA(const WNDCLASSA* wc)
{
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Widened to the extended structure, so both forms share the same checks. The final null is
    // the small icon, which the older structure lacks.
    WNDCLASSEXA ex{sizeof(WNDCLASSEXA), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra,
                   wc->hInstance, wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName,
                   wc->lpszClassName, nullptr};
    std::lock_guard<std::mutex> lock(Lock());
    return RegisterLocked(ex);
}

// Removes a class that has no windows left.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance)
{
    std::lock_guard<std::mutex> lock(Lock());
    std::shared_ptr<WindowClass> c = FindClassLocked(className, instance);
    // The lookup may fall back to another instance's class; when an instance is given, that match
    // is not good enough for removal.
    if (!c || (instance && c->instance != instance)) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (c->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    auto& classes = Classes();
    classes.erase(std::remove(classes.begin(), classes.end(), c), classes.end());
    return TRUE;
}

// The name and menu name handed out point into the class itself, so the caller must not use them
// after the class is unregistered.
BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR className, LPWNDCLASSEXA wc)
{
    std::lock_guard<std::mutex> lock(Lock());
    std::shared_ptr<WindowClass> c = FindClassLocked(className, instance);
    if (!c || !wc) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *wc = WNDCLASSEXA{sizeof(WNDCLASSEXA), c->style, c->proc, c->clsExtra, c->wndExtra, c->instance, c->icon,
                      c->cursor, c->background, c->menuName, c->name.c_str(), c->iconSmall};
    // The atom serves as the true value.
    return c->atom;
}

BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, LPWNDCLASSA wc)
{
    WNDCLASSEXA ex;
    // The null test comes first, so the lookup is skipped when there is nowhere to put the answer.
    if (!wc || !GetClassInfoExA(instance, className, &ex))
        return FALSE;
    *wc = WNDCLASSA{ex.style, ex.lpfnWndProc, ex.cbClsExtra, ex.cbWndExtra, ex.hInstance, ex.hIcon,
                    ex.hCursor, ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
    return TRUE;
}

// Copies at most maxCount - 1 characters and always terminates. "Button" with maxCount 4 yields
// "But" and the answer 3.
int GetClassNameA(HWND hwnd, LPSTR name, int maxCount)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w || !w->cls || !name || maxCount <= 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    size_t n = std::min(w->cls->name.size(), static_cast<size_t>(maxCount - 1));
    std::memcpy(name, w->cls->name.data(), n);
    name[n] = 0;
    return static_cast<int>(n);
}

// Reads a class value: a non-negative index is a byte offset into the extra bytes, a negative one
// names a field. Since 0 can be a real value, the last error tells a failure apart.
ULONG_PTR GetClassLongPtrA(HWND hwnd, int index)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w || !w->cls) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    WindowClass& c = *w->cls;
    if (index >= 0) {
        // The whole value must fit. With 16 extra bytes and 8 byte pointers, offset 8 is the last
        // one accepted.
        if (static_cast<size_t>(index) + sizeof(LONG_PTR) > c.extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        ULONG_PTR v;
        // Copied bytewise because the offset need not be aligned.
        std::memcpy(&v, c.extra.data() + index, sizeof v);
        return v;
    }
    switch (index) {
    case GCLP_MENUNAME:
        return reinterpret_cast<ULONG_PTR>(c.menuName);
    case GCLP_HBRBACKGROUND:
        return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HCURSOR:
        return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON:
        return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM:
        return reinterpret_cast<ULONG_PTR>(c.iconSmall);
    case GCLP_HMODULE:
        return reinterpret_cast<ULONG_PTR>(c.instance);
    case GCL_CBWNDEXTRA:
        return static_cast<ULONG_PTR>(c.wndExtra);
    case GCL_CBCLSEXTRA:
        return static_cast<ULONG_PTR>(c.clsExtra);
    case GCLP_WNDPROC:
        return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCL_STYLE:
        return c.style;
    case GCW_ATOM:
        return c.atom;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

// Answers the previous value. The change reaches every window of the class, since they share one
// WindowClass, but nothing is repainted here. Fewer fields can be set than read: the name of the
// menu, the module, the sizes and the atom are refused.
ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w || !w->cls) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    WindowClass& c = *w->cls;
    ULONG_PTR old = 0;
    if (index >= 0) {
        if (static_cast<size_t>(index) + sizeof(LONG_PTR) > c.extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        std::memcpy(&old, c.extra.data() + index, sizeof old);
        std::memcpy(c.extra.data() + index, &value, sizeof value);
        return old;
    }
    switch (index) {
    case GCLP_HBRBACKGROUND:
        old = reinterpret_cast<ULONG_PTR>(c.background);
        c.background = reinterpret_cast<HBRUSH>(value);
        break;
    case GCLP_HCURSOR:
        old = reinterpret_cast<ULONG_PTR>(c.cursor);
        c.cursor = reinterpret_cast<HCURSOR>(value);
        break;
    case GCLP_HICON:
        old = reinterpret_cast<ULONG_PTR>(c.icon);
        c.icon = reinterpret_cast<HICON>(value);
        break;
    case GCLP_HICONSM:
        old = reinterpret_cast<ULONG_PTR>(c.iconSmall);
        c.iconSmall = reinterpret_cast<HICON>(value);
        break;
    // Affects windows made later; existing ones keep the procedure they copied at creation.
    case GCLP_WNDPROC:
        old = reinterpret_cast<ULONG_PTR>(c.proc);
        c.proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GCL_STYLE:
        old = c.style;
        c.style = static_cast<UINT>(value);
        break;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return old;
}

// Enters the window into the tree under the lock, then sends the creation messages with the lock
// released. The procedure can destroy the window in any of them, so the handle is checked again
// between steps. Null means no window was left behind by a refusal.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    // The window belongs to the calling thread: its messages go to this queue, and DestroyWindow
    // accepts no other thread.
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    std::shared_ptr<Window> w = std::make_shared<Window>();
    HWND owner = nullptr;
    {
        std::lock_guard<std::mutex> lock(Lock());
        std::shared_ptr<WindowClass> cls = FindClassLocked(className, instance);
        if (!cls) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        Window* parentWindow;
        // A message-only window hangs off the hidden root and cannot be a child, so the bit is
        // dropped before the later tests on style.
        if (parent == HWND_MESSAGE) {
            parentWindow = MessageRootLocked();
            style &= ~static_cast<DWORD>(WS_CHILD);
        } else if (style & WS_CHILD) {
            parentWindow = FindLocked(parent);
            if (!parentWindow) {
                // A child without any parent and a child with a dead parent handle are told apart
                // by the error.
                SetLastError(parent ? ERROR_INVALID_WINDOW_HANDLE : ERROR_TLW_WITH_WSCHILD);
                return nullptr;
            }
        } else {
            parentWindow = DesktopLocked();
            if (parent) {
                // An owner is always a top-level window: passing a button as parent makes the
                // dialog around it the owner.
                Window* o = TopLevelLocked(FindLocked(parent));
                if (!o) {
                    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                    return nullptr;
                }
                owner = o->handle;
            }
        }
        // Neither child nor pop-up means overlapped, and such a window has a caption whether or
        // not the caller asked for one.
        if (!(style & (WS_CHILD | WS_POPUP)) && parentWindow == gDesktop)
            style |= WS_CLIPSIBLINGS | WS_CAPTION;
        LONG screenW, screenH;
        PlatGetDisplaySize(&screenW, &screenH);
        bool topLevel = !(style & WS_CHILD);
        // The default in x decides for both coordinates; y is then ignored.
        if (x == CW_USEDEFAULT) {
            // Only overlapped windows get a default place; pop-ups and
            // children go to 0, 0.
            const bool overlapped = !(style & (WS_POPUP | WS_CHILD));
            x = overlapped ? 26 : 0;
            y = overlapped ? 26 : 0;
        }
        // Likewise the default width also replaces the height. On a 1024 by 768 display a
        // top-level window gets 768 by 576; a child gets an empty size.
        if (width == CW_USEDEFAULT) {
            width = topLevel ? screenW * 3 / 4 : 0;
            height = topLevel ? screenH * 3 / 4 : 0;
        }
        w->handle = reinterpret_cast<HWND>(gNextHandle);
        gNextHandle += 4;
        w->cls = cls;
        ++cls->windows;
        // Copied, so that replacing the procedure of one window leaves its class and the other
        // windows alone.
        w->proc = cls->proc;
        // Kept hidden until ShowWindow at the end, so nothing is shown before the creation
        // messages have been handled.
        w->style = style & ~static_cast<DWORD>(WS_VISIBLE);
        w->exStyle = exStyle;
        w->owner = owner;
        // Negative sizes count as zero, so right is never less than left.
        w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
        w->client = w->rect;
        // For a child the menu argument carries the control id, which GetDlgItem looks for.
        w->id = (style & WS_CHILD) ? reinterpret_cast<LONG_PTR>(menu) : 0;
        w->instance = instance;
        w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
        w->queue = queue;
        w->threadId = queue->threadId;
        // Top-level windows go to the front of the z-order, children to the back.
        AttachLocked(w.get(), parentWindow, topLevel);
        // Entered before the first message, because the procedure will use its handle while
        // handling WM_NCCREATE.
        Table()[reinterpret_cast<uintptr_t>(w->handle)] = w;
    }
    HWND hwnd = w->handle;
    // The structure lists height before width and y before x. The style is the requested one,
    // still with WS_VISIBLE.
    CREATESTRUCTA cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                     className, exStyle};
    // Zero refuses the window; DestroyWindow then undoes the entry and the class count.
    if (!CallProc(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!IsWindow(hwnd))
        return nullptr;
    // Done before WM_CREATE, so a procedure that asks for its client area there gets the real
    // size.
    RecalcClient(w);
    // Here -1 refuses; zero means go on, unlike WM_NCCREATE.
    if (CallProc(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!IsWindow(hwnd))
        return nullptr;
    RECT client;
    HWND parentHandle = nullptr;
    bool notifyParent;
    {
        std::lock_guard<std::mutex> lock(Lock());
        client = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
        // Decided under the lock and remembered as a handle, as the parent may be gone by the time
        // the message is sent.
        notifyParent = (w->style & WS_CHILD) && !(w->exStyle & WS_EX_NOPARENTNOTIFY) && w->parent;
        if (notifyParent)
            parentHandle = w->parent->handle;
    }
    CallProc(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    {
        RECT c;
        {
            std::lock_guard<std::mutex> lock(Lock());
            // Read afresh, since the WM_SIZE handler may have moved the window.
            c = w->client;
        }
        CallProc(w, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
    }
    if (!(style & WS_CHILD) && Backend().windowCreated)
        Backend().windowCreated(hwnd);
    if (notifyParent)
        SendMessageA(parentHandle, WM_PARENTNOTIFY,
                     MAKEWPARAM(WM_CREATE, static_cast<WORD>(reinterpret_cast<ULONG_PTR>(menu))),
                     reinterpret_cast<LPARAM>(hwnd));
    if (!IsWindow(hwnd))
        return nullptr;
    if (style & WS_VISIBLE) {
        int show = SW_SHOW;
        // Maximised wins when both state bits are set.
        if (style & WS_MAXIMIZE)
            show = SW_SHOWMAXIMIZED;
        else if (style & WS_MINIMIZE)
            show = SW_SHOWMINIMIZED;
        ShowWindow(hwnd, show);
    }
    // Showing sends messages too, so the window may be gone even now.
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// Takes down a window, the windows it owns and its children. The order is: owned windows, the
// parent's notice, focus, hiding, WM_DESTROY, WM_NCDESTROY, and only then removal from the table,
// so handles still resolve in every message handler.
BOOL DestroyWindow(HWND hwnd)
{
    std::shared_ptr<Window> w;
    std::vector<HWND> owned;
    HWND parentHandle = nullptr;
    LONG_PTR id = 0;
    {
        std::lock_guard<std::mutex> lock(Lock());
        Window* p = FindLocked(hwnd);
        if (!p || p->desktop) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // Only the thread that made the window may destroy it.
        if (p->threadId != CurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // A second call from within a handler, say from WM_DESTROY, succeeds at once instead of
        // starting over.
        if (p->destroying)
            return TRUE;
        p->destroying = true;
        // Keeps the object alive to the end of the function, past its removal from the table.
        w = Ref(hwnd);
        for (Window* top : DesktopLocked()->children)
            if (top->owner == hwnd)
                owned.push_back(top->handle);
        if ((p->style & WS_CHILD) && !(p->exStyle & WS_EX_NOPARENTNOTIFY) && p->parent)
            parentHandle = p->parent->handle;
        id = p->id;
    }
    // Runs outside the lock, because each call takes it. The handles were collected first, as the
    // desktop's list shrinks meanwhile.
    for (HWND o : owned)
        DestroyWindow(o);
    if (parentHandle)
        SendMessageA(parentHandle, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<WORD>(id)),
                     reinterpret_cast<LPARAM>(hwnd));
    // The focus goes with the window; hiding it repaints what lay below.
    {
        HWND focus = GetFocus();
        if (focus && (focus == hwnd || IsChild(hwnd, focus)))
            SetFocus(nullptr);
    }
    bool topLevel;
    {
        std::lock_guard<std::mutex> lock(Lock());
        topLevel = !(w->style & WS_CHILD);
    }
    // The style is tested as well: a window with WS_VISIBLE under a hidden parent is not visible
    // but still has to be hidden.
    if (IsWindowVisible(hwnd) || (GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE))
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    {
        std::lock_guard<std::mutex> lock(Lock());
        ForgetInputLocked(w.get());
    }
    std::vector<std::shared_ptr<Window>> order;
    DestroyTree(w, order);
    // Follows the order from DestroyTree, so children get their last message before their parent.
    for (auto& d : order)
        CallProc(d, WM_NCDESTROY, 0, 0);
    {
        std::lock_guard<std::mutex> lock(Lock());
        // Forgets the whole subtree by recursion; one call for the outermost window is enough.
        if (!w->destroyed)
            ForgetWindowLocked(w.get());
    }
    // Frees the regions and menus queued by ForgetWindowLocked, now that the lock is released.
    RunDeferred();
    if (topLevel && Backend().windowDestroyed)
        Backend().windowDestroyed(hwnd);
    return TRUE;
}

// The answer holds for the moment of the call; another thread may destroy the window right after.
BOOL IsWindow(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(Lock());
    return FindLocked(hwnd) != nullptr;
}

// Climbs only while the windows are children, so an owned pop-up is not a child of its owner. A
// window is not its own child.
BOOL IsChild(HWND parent, HWND hwnd)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* p = FindLocked(parent);
    Window* w = FindLocked(hwnd);
    if (!p || !w)
        return FALSE;
    for (Window* a = w; a && (a->style & WS_CHILD); a = a->parent)
        if (a->parent == p)
            return TRUE;
    return FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    return w && IsVisibleLocked(w);
}

// Looks at the window's own flag; a disabled parent does not count.
BOOL IsWindowEnabled(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

HWND GetDesktopWindow()
{
    std::lock_guard<std::mutex> lock(Lock());
    return DesktopLocked()->handle;
}

// A child answers its parent and a pop-up its owner. An overlapped window answers null even when
// it has an owner; GetWindow with GW_OWNER tells that.
HWND GetParent(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (w->style & WS_CHILD)
        return w->parent && !w->parent->desktop ? w->parent->handle : nullptr;
    if (w->style & WS_POPUP)
        return w->owner;
    return nullptr;
}

// Moves a window to another parent, or to the desktop for null, and answers the old one. WS_CHILD
// is left as it is, so the caller changes the style itself.
HWND SetParent(HWND hwnd, HWND newParent)
{
    std::shared_ptr<Window> w;
    HWND old;
    bool wasTop = false;
    bool nowTop = false;
    {
        std::lock_guard<std::mutex> lock(Lock());
        Window* p = FindLocked(hwnd);
        Window* np = newParent ? FindLocked(newParent) : DesktopLocked();
        // Refuses the window itself and its descendants as the new parent: that would make a loop,
        // and every walk up the tree would run forever.
        if (!p || !np || p == np || IsDescendantLocked(p, np)) {
            SetLastError(p ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        wasTop = p->parent && p->parent->desktop;
        nowTop = np->desktop;
        old = p->parent ? p->parent->handle : nullptr;
        // The area left behind is invalidated before detaching, as the rectangle is still relative
        // to the old parent.
        if (IsVisibleLocked(p) && p->parent) {
            RECT r = p->rect;
            InvalidateScreenAreaLocked(p->parent, r, p);
        }
        DetachLocked(p);
        AttachLocked(p, np, true);
        w = Ref(hwnd);
    }
    // A top-level window that becomes a child gives up the display's window
    // (an X window, say), and a child that becomes top-level gets one.
    if (wasTop && !nowTop && Backend().windowDestroyed)
        Backend().windowDestroyed(hwnd);
    // Sends a message, so it waits until the lock is released.
    RecalcClient(w);
    if (!wasTop && nowTop && Backend().windowCreated)
        Backend().windowCreated(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
    return old;
}

HWND GetAncestor(HWND hwnd, UINT flags)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w || w->desktop)
        return nullptr;
    switch (flags) {
    case GA_PARENT:
        // For a top-level window this is the desktop, where GetParent would answer null.
        return w->parent ? w->parent->handle : nullptr;
    case GA_ROOT:
        return TopLevelLocked(w)->handle;
    case GA_ROOTOWNER: {
        Window* r = TopLevelLocked(w);
        // Alternates between owner and top level: a button in a dialog owned by the main window
        // leads to the main window. A dead owner handle ends the climb.
        while (r->owner) {
            Window* o = FindLocked(r->owner);
            if (!o)
                break;
            r = TopLevelLocked(o);
        }
        return r->handle;
    }
    default:
        return nullptr;
    }
}

// Walks the tree by z-order, the front of a children list being the top. Child, owner and enabled
// pop-up need no siblings, so they are answered before the test for a parent, which a root lacks.
HWND GetWindow(HWND hwnd, UINT cmd)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (cmd == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front()->handle;
    if (cmd == GW_OWNER)
        return (w->style & WS_CHILD) ? nullptr : w->owner;
    if (cmd == GW_ENABLEDPOPUP) {
        for (Window* top : DesktopLocked()->children)
            if (top->owner == hwnd && (top->style & WS_VISIBLE) && !(top->style & WS_DISABLED))
                return top->handle;
        return nullptr;
    }
    if (!w->parent)
        return nullptr;
    auto& siblings = w->parent->children;
    // An attached window is always in its parent's list, so the neighbours below can be taken from
    // the iterator.
    auto it = std::find(siblings.begin(), siblings.end(), w);
    switch (cmd) {
    case GW_HWNDFIRST:
        return siblings.front()->handle;
    case GW_HWNDLAST:
        return siblings.back()->handle;
    case GW_HWNDNEXT:
        return (it + 1) == siblings.end() ? nullptr : (*(it + 1))->handle;
    case GW_HWNDPREV:
        return it == siblings.begin() ? nullptr : (*(it - 1))->handle;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd)
{
    // Null asks for the topmost of the top-level windows.
    if (!hwnd)
        hwnd = GetDesktopWindow();
    return GetWindow(hwnd, GW_CHILD);
}

HWND GetNextWindow(HWND hwnd, UINT cmd)
{
    return GetWindow(hwnd, cmd);
}

// Searches direct children only. When several share an id, the one highest in the z-order is
// found.
HWND GetDlgItem(HWND dialog, int id)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(dialog);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    for (Window* c : w->children)
        if (static_cast<int>(c->id) == id)
            return c->handle;
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w || !(w->style & WS_CHILD))
        return 0;
    return static_cast<int>(w->id);
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param)
{
    if (!proc)
        return FALSE;
    if (!parent)
        return EnumWindows(proc, param);
    // Taken once, depth first: windows made or destroyed meanwhile are
    // not visited.
    std::vector<HWND> all;
    {
        // The lock covers the collecting only; the callback below runs without it and may create
        // or destroy windows.
        std::lock_guard<std::mutex> lock(Lock());
        Window* p = FindLocked(parent);
        if (!p)
            return FALSE;
        std::function<void(Window*)> walk = [&](Window* w) {
            for (Window* c : w->children) {
                all.push_back(c->handle);
                walk(c);
            }
        };
        walk(p);
    }
    // Handles that died meanwhile are skipped. A callback that answers false ends the walk, yet
    // the result is still TRUE, unlike in EnumWindows.
    for (HWND h : all)
        if (IsWindow(h) && !proc(h, param))
            break;
    return TRUE;
}

// Visits a snapshot of the desktop's children, top first. FALSE also reports that the callback
// stopped the walk.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM param)
{
    if (!proc)
        return FALSE;
    std::vector<HWND> tops;
    {
        std::lock_guard<std::mutex> lock(Lock());
        for (Window* w : DesktopLocked()->children)
            tops.push_back(w->handle);
    }
    for (HWND h : tops)
        if (IsWindow(h) && !proc(h, param))
            return FALSE;
    return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM param)
{
    if (!proc)
        return FALSE;
    std::vector<HWND> tops;
    {
        std::lock_guard<std::mutex> lock(Lock());
        // Filtered while collecting, so the callback sees just that thread's windows.
        for (Window* w : DesktopLocked()->children)
            if (w->threadId == threadId)
                tops.push_back(w->handle);
    }
    for (HWND h : tops)
        if (IsWindow(h) && !proc(h, param))
            return FALSE;
    return TRUE;
}

// Finds the first direct child, in z-order, that matches both the class and the title; a null for
// either matches anything. Message-only windows are found only through HWND_MESSAGE.
HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* p = parent == HWND_MESSAGE ? MessageRootLocked() : parent ? FindLocked(parent) : DesktopLocked();
    if (!p) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The search begins after childAfter. If that handle is not among the children it never
    // begins, and the answer is null.
    bool started = childAfter == nullptr;
    for (Window* c : p->children) {
        if (!started) {
            started = c->handle == childAfter;
            continue;
        }
        if (className) {
            if (IS_INTRESOURCE(className)) {
                if (!c->cls || c->cls->atom != static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(className)))
                    continue;
            } else if (!c->cls || !NameEquals(c->cls->name, className)) {
                continue;
            }
        }
        // Compares the stored text exactly, without sending WM_GETTEXT.
        if (windowName && c->text != windowName)
            continue;
        return c->handle;
    }
    return nullptr;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName)
{
    return FindWindowExA(nullptr, nullptr, className, windowName);
}

// Every window belongs to this process, so the process id is our own. For a bad handle the output
// is left untouched.
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w)
        return 0;
    if (processId)
        *processId = static_cast<DWORD>(getpid());
    return w->threadId;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text)
{
    // Goes through WM_SETTEXT so that the procedure can act on the change; a null text is sent as
    // an empty one.
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR text, int maxCount)
{
    if (!text || maxCount <= 0)
        return 0;
    // Terminated first, so the caller has a valid string even if the procedure writes nothing.
    text[0] = 0;
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                         reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthA(HWND hwnd)
{
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextA(item, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int maxCount)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        // A missing control also leaves an empty string rather than the buffer's old content.
        if (text && maxCount > 0)
            text[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextA(item, text, maxCount));
}

// Uses the same index scheme as GetClassLongPtrA, on the window's own extra bytes and fields.
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (index >= 0) {
        if (static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG_PTR v;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
    }
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        // For a child this is the parent, for any other window the owner.
        return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) && w->parent ? w->parent->handle : w->owner);
    case GWLP_ID:
        return w->id;
    case GWL_STYLE:
        // The cast to LONG extends the sign: a style with WS_POPUP (0x80000000) comes back
        // negative, so callers convert to DWORD before comparing.
        return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(w->exStyle);
    case GWLP_USERDATA:
        return w->userData;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

// Answers the previous value. Most fields are swapped under the lock; the two styles take a
// detour, because their messages must be sent with the lock released.
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value)
{
    std::shared_ptr<Window> w;
    DWORD oldStyle = 0, newStyle = 0;
    bool styleChange = false;
    {
        std::lock_guard<std::mutex> lock(Lock());
        Window* p = FindLocked(hwnd);
        if (!p) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (index >= 0) {
            if (static_cast<size_t>(index) + sizeof(LONG_PTR) > p->extra.size()) {
                SetLastError(ERROR_INVALID_INDEX);
                return 0;
            }
            LONG_PTR old;
            std::memcpy(&old, p->extra.data() + index, sizeof old);
            std::memcpy(p->extra.data() + index, &value, sizeof value);
            return old;
        }
        LONG_PTR old = 0;
        switch (index) {
        case GWLP_WNDPROC:
            old = reinterpret_cast<LONG_PTR>(p->proc);
            p->proc = reinterpret_cast<WNDPROC>(value);
            return old;
        case GWLP_HINSTANCE:
            old = reinterpret_cast<LONG_PTR>(p->instance);
            p->instance = reinterpret_cast<HINSTANCE>(value);
            return old;
        case GWLP_HWNDPARENT:
            old = reinterpret_cast<LONG_PTR>(p->owner);
            // The link to a child's parent is not changed here; that is the work of SetParent.
            if (!(p->style & WS_CHILD))
                p->owner = reinterpret_cast<HWND>(value);
            return old;
        case GWLP_ID:
            old = p->id;
            p->id = value;
            return old;
        case GWLP_USERDATA:
            old = p->userData;
            p->userData = value;
            return old;
        case GWL_STYLE:
        case GWL_EXSTYLE:
            oldStyle = index == GWL_STYLE ? p->style : p->exStyle;
            newStyle = static_cast<DWORD>(value);
            styleChange = true;
            // The reference keeps the window alive through the messages below.
            w = Ref(hwnd);
            break;
        default:
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
    }
    if (styleChange) {
        // STYLESTRUCT: old and new style.
        DWORD styles[2] = {oldStyle, newStyle};
        // The handler may alter the new style in the array, so the value stored afterwards is
        // styles[1], not newStyle.
        CallProc(w, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(styles));
        {
            std::lock_guard<std::mutex> lock(Lock());
            // The handler may have destroyed the window; there is nothing left to change then.
            if (w->destroyed)
                return 0;
            if (index == GWL_STYLE)
                w->style = styles[1];
            else
                w->exStyle = styles[1];
        }
        CallProc(w, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(styles));
    }
    return static_cast<LONG>(oldStyle);
}

LONG GetWindowLongA(HWND hwnd, int index)
{
    // Keeps the low 32 bits, enough for styles and ids; pointers need GetWindowLongPtrA.
    return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value)
{
    return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}

BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w || !name)
        return FALSE;
    // Integer names become "#" and the number, text names are lowered. GetPropA and RemovePropA
    // must build the key the same way, or they would miss the entry.
    std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name)) : Lower(name);
    // An existing entry of that name is replaced. The window only stores the handle; freeing what
    // it refers to stays with the caller.
    w->props[key] = data;
    return TRUE;
}

HANDLE GetPropA(HWND hwnd, LPCSTR name)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w || !name)
        return nullptr;
    std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name)) : Lower(name);
    auto it = w->props.find(key);
    return it == w->props.end() ? nullptr : it->second;
}

// Takes the entry out and hands its value back, so the caller can free it. Null means there was
// none, or that null was stored.
HANDLE RemovePropA(HWND hwnd, LPCSTR name)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    if (!w || !name)
        return nullptr;
    std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name)) : Lower(name);
    auto it = w->props.find(key);
    if (it == w->props.end())
        return nullptr;
    HANDLE data = it->second;
    w->props.erase(it);
    return data;
}

// Grows a client rectangle to the window around it. With a thick frame and a caption, 0, 0, 100,
// 100 becomes -4, -23, 104, 104; a menu adds 19 more at the top.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect)
        return FALSE;
    // Scroll bars are left out of the sum, so a caller who wants them adds their 17 pixels itself.
    RECT e = Edges(style & ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL), exStyle);
    rect->left -= e.left;
    rect->top -= e.top + (menu ? 19 : 0);
    rect->right += e.right;
    rect->bottom += e.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu)
{
    return AdjustWindowRectEx(rect, style, menu, 0);
}
}
