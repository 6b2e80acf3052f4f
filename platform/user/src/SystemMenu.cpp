// The system menu of a window, and what a minimised window shows: its icon.
#include "UserInternal.h"

#include "plat/gdi/dc.h"
#include "plat/gdi/icon.h"
#include "plat/gdi/system.h"

namespace platuser {

namespace {

// Builds the default menu for a style; the caller owns the result. A style with any of the three
// sizing bits gets all of Restore, Size, Minimize and Maximize, while a plain dialog style gets
// just Move and Close. UpdateSystemMenu greys what does not apply.
HMENU MakeSystemMenu(DWORD style)
{
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return nullptr;
    const bool full = (style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0;
    if (full)
        AppendMenuA(menu, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenuA(menu, MF_STRING, SC_MOVE, "&Move");
    if (full) {
        AppendMenuA(menu, MF_STRING, SC_SIZE, "&Size");
        AppendMenuA(menu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
        AppendMenuA(menu, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    }
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    return menu;
}

// Greys what the window's state rules out; Close keeps what the window set.
void UpdateSystemMenu(HMENU menu, DWORD style)
{
    // Move and Size are greyed whatever the state is. Restore needs a minimised or maximised
    // window, and Minimize and Maximize need their style bit as well.
    const bool minimised = (style & WS_MINIMIZE) != 0;
    const bool maximised = (style & WS_MAXIMIZE) != 0;
    auto set = [menu](UINT id, bool on) { EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
    set(SC_RESTORE, minimised || maximised);
    set(SC_MOVE, false);
    set(SC_SIZE, false);
    set(SC_MINIMIZE, (style & WS_MINIMIZEBOX) && !minimised);
    set(SC_MAXIMIZE, (style & WS_MAXIMIZEBOX) && !maximised);
}

} // namespace

// Greys the items afresh before each showing, because the style may have changed since the menu
// was made.
void TrackSystemMenu(HWND hwnd)
{
    const DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    if (!(style & WS_SYSMENU))
        return;
    HMENU menu = GetSystemMenu(hwnd, FALSE);
    if (!menu)
        return;
    UpdateSystemMenu(menu, style);
    // Below the caption, at the left of the client area.
    POINT at{0, 0};
    ClientToScreen(hwnd, &at);
    // TPM_RETURNCMD makes the call answer the chosen id, or 0 when the menu is dismissed, instead
    // of posting WM_COMMAND.
    const int chosen = TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_LEFTBUTTON, at.x, at.y, 0,
                                      hwnd, nullptr);
    // The window can be destroyed while the menu is up, so the handle is checked again.
    if (chosen > 0 && IsWindow(hwnd))
        PostMessageA(hwnd, WM_SYSCOMMAND, static_cast<WPARAM>(chosen), 0);
}

void PaintIconic(HWND hwnd)
{
    PAINTSTRUCT ps{};
    HDC hdc = BeginPaint(hwnd, &ps);
    if (!hdc)
        return;
    // Its own icon, then the class's, then the one it answers when asked.
    auto icon = reinterpret_cast<HICON>(SendMessageA(hwnd, WM_GETICON, ICON_BIG, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(GetClassLongPtrA(hwnd, GCLP_HICON));
    if (!icon)
        icon = reinterpret_cast<HICON>(SendMessageA(hwnd, WM_QUERYDRAGICON, 0, 0));
    if (icon) {
        RECT r{};
        GetClientRect(hwnd, &r);
        const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
        // An odd spare pixel goes to the left and top: a client width of 33 with a 32 pixel icon
        // gives (33 - 32 + 1) / 2 = 1.
        DrawIcon(hdc, (r.right - r.left - cx + 1) / 2, (r.bottom - r.top - cy + 1) / 2, icon);
    }
    EndPaint(hwnd, &ps);
}

} // namespace platuser

using namespace platuser;

extern "C" {

// Creates the menu on first request and keeps it in the window. Reverting drops the kept menu and
// answers null; the next plain call builds a fresh one.
HMENU GetSystemMenu(HWND hwnd, BOOL revert)
{
    HMENU old = nullptr;
    DWORD style = 0;
    {
        std::lock_guard<std::mutex> lock(Lock());
        Window* w = FindLocked(hwnd);
        if (!w || w->desktop) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        if (!revert && w->systemMenu)
            return w->systemMenu;
        old = w->systemMenu;
        w->systemMenu = nullptr;
        style = w->style;
    }
    // Menu calls are made with the lock released, hence the two locked blocks.
    if (old)
        DestroyMenu(old);
    if (revert)
        return nullptr;
    HMENU menu = MakeSystemMenu(style);
    if (!menu)
        return nullptr;
    HMENU answer = nullptr;
    {
        std::lock_guard<std::mutex> lock(Lock());
        Window* w = FindLocked(hwnd);
        if (w && !w->systemMenu)
            w->systemMenu = menu;
        answer = w ? w->systemMenu : nullptr; // another call may have made one meanwhile
    }
    // Also covers a window destroyed meanwhile, where answer is null and the new menu has no
    // owner.
    if (answer != menu)
        DestroyMenu(menu);
    return answer;
}

} // extern "C"
