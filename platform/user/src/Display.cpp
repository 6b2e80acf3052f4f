// The display backend, the graphics hooks, and the helpers tests drive
// windows with.
#include "UserInternal.h"

#include <cstring>
#include <functional>

namespace platuser {

namespace {

PlatDisplayBackend gHeadless{"headless", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
PlatDisplayBackend gBackend = gHeadless;
PlatUserGdiHooks gHooks{};
LONG gScreenWidth = 1024;
LONG gScreenHeight = 768;

} // namespace

const PlatUserGdiHooks& GdiHooks()
{
    return gHooks;
}

const PlatDisplayBackend& Backend()
{
    return gBackend;
}

} // namespace platuser

using namespace platuser;

extern "C" {

// Set while no window exists, before the display is in use.
void PlatSetDisplayBackend(const PlatDisplayBackend* backend)
{
    gBackend = backend ? *backend : gHeadless;
    if (!gBackend.name)
        gBackend.name = "custom";
}

const char* PlatGetDisplayBackendName()
{
    return gBackend.name;
}

void PlatSetUserGdiHooks(const PlatUserGdiHooks* hooks)
{
    gHooks = hooks ? *hooks : PlatUserGdiHooks{};
}

void PlatSetDisplaySize(LONG width, LONG height)
{
    if (width <= 0 || height <= 0)
        return;
    std::lock_guard<std::mutex> lock(Lock());
    gScreenWidth = width;
    gScreenHeight = height;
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

int PlatPumpMessages()
{
    int handled = 0;
    MSG msg;
    // Timers are left waiting: they come on their own time.
    while (PeekNoTimers(&msg)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        ++handled;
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
