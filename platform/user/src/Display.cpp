// The display backend, the graphics hooks, and the helpers tests drive
// windows with.
#include "UserInternal.h"
#include "plat/gdi.h"
#include "plat/gdi/screengrab.h"
#include "plat/user/screengrab.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace platuser {

namespace {

// Keeps the display backend, the graphics hooks and the screen size, and lets tests pump messages
// and find windows by text. The backend and hooks are guarded by gSettingsLock and handed out as
// copies, while the queue of deferred calls is guarded by Lock(). Work queued with DeferLocked
// waits until RunDeferred takes it out and runs it with that lock released.
// PlatSelectDisplayBackend tries X11 and otherwise leaves the backend that is already set.
PlatDisplayBackend gHeadless{"headless", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
PlatDisplayBackend gBackend = gHeadless;
PlatUserGdiHooks gHooks{};
std::mutex gSettingsLock;
LONG gScreenWidth = 1024;
LONG gScreenHeight = 768;

} // namespace

std::vector<std::function<void()>>& Deferred()
{
    // Never deleted, so the queue can still be used while static objects are destroyed at exit.
    static auto* calls = new std::vector<std::function<void()>>;
    return *calls;
}

// The caller must already hold Lock(), which guards the queue; it is a plain mutex, so it cannot
// be taken again here.
void DeferLocked(std::function<void()> call)
{
    Deferred().push_back(std::move(call));
}

void RunDeferred()
{
    // The swap empties the queue under the lock and the calls run after it is released, so a call
    // may take Lock() itself. Work queued by a call waits for the next RunDeferred.
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> lock(Lock());
        calls.swap(Deferred());
    }
    for (auto& call : calls)
        call();
}

// Copies: a backend or hooks set while another thread calls them is seen
// whole or not at all.
PlatUserGdiHooks GdiHooks()
{
    std::lock_guard<std::mutex> lock(gSettingsLock);
    return gHooks;
}

PlatDisplayBackend Backend()
{
    std::lock_guard<std::mutex> lock(gSettingsLock);
    return gBackend;
}

} // namespace platuser

using namespace platuser;

extern "C" {

// Set while no window exists, before the display is in use.
void PlatSetDisplayBackend(const PlatDisplayBackend* backend)
{
    std::lock_guard<std::mutex> lock(gSettingsLock);
    // The struct is copied but name stays a pointer, so the caller's string must outlive its use
    // here.
    gBackend = backend ? *backend : gHeadless;
    if (!gBackend.name)
        gBackend.name = "custom";
}

const char* PlatGetDisplayBackendName()
{
    return Backend().name;
}

void PlatSetUserGdiHooks(const PlatUserGdiHooks* hooks)
{
    std::lock_guard<std::mutex> lock(gSettingsLock);
    gHooks = hooks ? *hooks : DefaultGdiHooks();
}

void PlatSetDisplaySize(LONG width, LONG height)
{
    if (width <= 0 || height <= 0)
        return;
    std::lock_guard<std::mutex> lock(Lock());
    gScreenWidth = width;
    gScreenHeight = height;
    // The desktop window changes under the same lock as the size, so code holding Lock() finds the
    // two in step.
    Window* desktop = DesktopLocked();
    desktop->rect = RECT{0, 0, width, height};
    desktop->client = desktop->rect;
}

void PlatGetDisplaySize(LONG* width, LONG* height)
{
    if (width)
        *width = gScreenWidth;
    if (height)
        *height = gScreenHeight;
}

namespace {

// Under X11 the screen DC is the X screen: a surface of its size, read from
// the root window through the screen grabber when something copies from it.
void UseX11Screen()
{
    // Static because the surface points into these pixels after this function returns.
    static std::vector<DWORD> screen;
    LONG width = 0, height = 0;
    PlatGetDisplaySize(&width, &height);
    if (width <= 0 || height <= 0)
        return;
    screen.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    PlatSurface surface{};
    surface.bits = reinterpret_cast<BYTE*>(screen.data());
    surface.width = width;
    surface.height = height;
    // Bytes per row at four bytes a pixel: a width of 1024 gives 4096.
    surface.stride = width * 4;
    PlatSetScreenSurface(&surface);
    if (PlatOpenX11ScreenGrab(nullptr)) {
        static const PlatScreenGrabber grabber{&PlatX11GrabScreen, &PlatX11GrabCursor};
        PlatSetScreenGrabber(&grabber);
    }
}

} // namespace

const char* PlatSelectDisplayBackend()
{
    const char* headless = std::getenv("ZK_HEADLESS");
    // A value such as "1" skips X11 and keeps the present backend; an empty value or "0" counts as
    // not set.
    if (headless && *headless && std::strcmp(headless, "0") != 0)
        return PlatGetDisplayBackendName();
    if (std::getenv("DISPLAY") && PlatUseX11Display(nullptr)) {
        UseX11Screen();
        return PlatGetDisplayBackendName();
    }
    return PlatGetDisplayBackendName();
}

#ifndef PLATUSER_HAVE_PNG
BOOL PlatSaveWindowPng(HWND, LPCSTR)
{
    return FALSE;
}
#endif

#ifndef PLATUSER_HAVE_X11
BOOL PlatUseX11Display(LPCSTR)
{
    return FALSE;
}

void PlatCloseX11Display()
{
}
#endif

int PlatPumpMessages()
{
    int handled = 0;
    MSG msg;
    // Timers are left waiting: they come on their own time.
    while (PeekNoTimers(&msg)) {
        if (msg.message == WM_QUIT) {
            // Posted again so that the caller's own message loop still sees the quit.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        ++handled;
        // Ends the loop after 100001 messages, so windows that keep posting to each other cannot
        // hold it forever.
        if (handled > 100000)
            break;
    }
    return handled;
}

HWND PlatFindChildByText(HWND parent, LPCSTR text)
{
    if (!text)
        return nullptr;
    std::lock_guard<std::mutex> lock(Lock());
    Window* p = parent ? FindLocked(parent) : DesktopLocked();
    if (!p)
        return nullptr;
    // Depth first: a child and everything below it are tried before its next sibling, and the
    // first exact match wins. The starting window's own text is not compared.
    std::function<HWND(Window*)> walk = [&](Window* w) -> HWND {
        for (Window* c : w->children) {
            if (c->text == text)
                return c->handle;
            if (HWND found = walk(c))
                return found;
        }
        return nullptr;
    };
    return walk(p);
}
}
