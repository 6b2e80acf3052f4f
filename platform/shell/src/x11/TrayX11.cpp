// Tray icons under X11: each icon is a small X window docked in the
// freedesktop system tray (the owner of _NET_SYSTEM_TRAY_S<screen>) by the
// XEmbed dock request. Its picture is the icon drawn over the button face;
// button presses and releases on it reach the icon's window as its callback
// message. Without a tray the icons wait for one to start (its MANAGER
// notice). The connection is opened on the first icon while the program
// uses the X11 display, from $DISPLAY.
#include "../TrayDisplay.h"

#include "plat/gdi.h"
#include "plat/user.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace platshell {
namespace {

constexpr long kRequestDock = 0;
// Flag in _XEMBED_INFO that asks the tray to map the window; nothing here maps it directly.
constexpr long kXEmbedMapped = 1;
constexpr int kInitialSize = 24;

// One docked icon, identified by hwnd and id. It has no destructor for its X window, so the window
// is destroyed explicitly before the entry is dropped.
struct Icon {
    HWND hwnd = nullptr;
    UINT id = 0;
    UINT callback = 0;
    HICON icon = nullptr;
    ::Window window = 0;
    int width = kInitialSize;
    int height = kInitialSize;
    // Server time and button of the last press, used to spot double clicks. Button 0 means there
    // is no press to pair with.
    Time lastPress = 0;
    unsigned lastButton = 0;
};

// State of one display connection, guarded by gLock. The exceptions are stop, the wake pipe and
// the connection number, which the reader uses without the lock.
struct Tray {
    Display* dpy = nullptr;
    int screen = 0;
    ::Window root = 0;
    Atom selection = 0;
    Atom opcode = 0;
    Atom manager = 0;
    Atom xembedInfo = 0;
    // Held by pointer so an Icon's address survives growth of the vector; TrayShow keeps using one
    // after push_back.
    std::vector<std::unique_ptr<Icon>> icons;
    std::thread reader;
    std::atomic<bool> stop{false};
    int wake[2] = {-1, -1};
};

// A callback message for the icon's window, sent once the lock is released.
struct Click {
    HWND hwnd;
    UINT msg;
    UINT id;
    UINT mouse;
    int x;
    int y;
};

// Serialises use of the shared Xlib connection between the callers and the reader thread.
std::mutex gLock;
Tray* gTray = nullptr;

// Ends the reader's poll early. This matters because a round trip such as XGetSelectionOwner can
// pull events off the socket into Xlib's own queue, where poll on the socket no longer sees them.
void Wake(Tray* t)
{
    char byte = 0;
    if (write(t->wake[1], &byte, 1) < 0) {
        // the reader finds the events on its next poll
    }
}

void DockLocked(Tray* t, const Icon& icon)
{
    ::Window owner = XGetSelectionOwner(t->dpy, t->selection);
    // With no tray running the icon stays undocked; the MANAGER message in HandleLocked tries
    // again.
    if (owner == None)
        return;
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = owner;
    e.xclient.message_type = t->opcode;
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = kRequestDock;
    e.xclient.data.l[2] = static_cast<long>(icon.window);
    XSendEvent(t->dpy, owner, False, NoEventMask, &e);
}

// Paints the icon into a memory bitmap with GDI, then copies the pixels to the X window. The
// caller holds gLock.
void DrawLocked(Tray* t, const Icon& icon)
{
    int depth = DefaultDepth(t->dpy, t->screen);
    // The pixels are made 32 bits each, which suits only these two depths.
    if (depth != 24 && depth != 32)
        return;
    int w = icon.width, h = icon.height;
    if (w <= 0 || h <= 0 || w > 512 || h > 512)
        return;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    // A negative height makes the rows run top down, the order XImage expects, so they can be
    // copied unchanged.
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits) {
        if (dib)
            DeleteObject(dib);
        DeleteDC(dc);
        return;
    }
    HGDIOBJ old = SelectObject(dc, dib);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, GetSysColorBrush(COLOR_3DFACE));
    if (icon.icon)
        DrawIconEx(dc, 0, 0, icon.icon, w, h, 0, nullptr, DI_NORMAL);
    size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    // XDestroyImage frees the pixels with the image, and the bitmap owns its own bits, so the
    // image gets a malloc'd copy: 24 by 24 takes 2304 bytes.
    char* data = static_cast<char*>(std::malloc(bytes));
    if (data) {
        std::memcpy(data, bits, bytes);
        XImage* image = XCreateImage(t->dpy, DefaultVisual(t->dpy, t->screen), static_cast<unsigned>(depth), ZPixmap,
                                     0, data, static_cast<unsigned>(w), static_cast<unsigned>(h), 32, w * 4);
        if (image) {
            XPutImage(t->dpy, icon.window, DefaultGC(t->dpy, t->screen), image, 0, 0, 0, 0,
                      static_cast<unsigned>(w), static_cast<unsigned>(h));
            XDestroyImage(image); // frees data
        } else {
            std::free(data);
        }
    }
    // A bitmap must be out of the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
}

// Null is a normal result: events for a window can still be queued after TrayRemove has dropped
// its icon.
Icon* ByWindowLocked(Tray* t, ::Window w)
{
    for (auto& icon : t->icons)
        if (icon->window == w)
            return icon.get();
    return nullptr;
}

// X numbers the middle button 2 and the right one 3. Other buttons, such as the wheel's, give 0,
// which the caller drops.
UINT MouseMessage(unsigned button, bool press, bool twice)
{
    switch (button) {
    case Button1: return press ? (twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
    case Button2: return press ? (twice ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP;
    case Button3: return press ? (twice ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
    default: return 0;
    }
}

// Runs with gLock held, so clicks are only collected here and ReadEvents posts them after
// unlocking.
void HandleLocked(Tray* t, XEvent& e, std::vector<Click>* clicks)
{
    switch (e.type) {
    case Expose:
        // count is the number of Expose events still to follow. The whole picture is drawn, so
        // once at the last is enough.
        if (e.xexpose.count == 0)
            if (Icon* icon = ByWindowLocked(t, e.xexpose.window))
                DrawLocked(t, *icon);
        return;
    case ConfigureNotify:
        if (Icon* icon = ByWindowLocked(t, e.xconfigure.window)) {
            // The tray decides the size; the picture is redrawn scaled to it.
            icon->width = e.xconfigure.width;
            icon->height = e.xconfigure.height;
            DrawLocked(t, *icon);
        }
        return;
    case ReparentNotify:
        // The tray went away and the icon came back to the root: hide it
        // until a tray docks it again.
        if (Icon* icon = ByWindowLocked(t, e.xreparent.window))
            if (e.xreparent.parent == t->root)
                XUnmapWindow(t->dpy, icon->window);
        return;
    case ButtonPress:
    case ButtonRelease: {
        Icon* icon = ByWindowLocked(t, e.xbutton.window);
        if (!icon || !icon->callback)
            return;
        bool press = e.type == ButtonPress;
        bool twice = false;
        if (press) {
            // With a 500 ms limit, presses of one button at 1000, 1200 and 1400 give down, double
            // click, down: the second clears lastButton, so the third starts afresh.
            twice = icon->lastButton == e.xbutton.button && e.xbutton.time - icon->lastPress <= GetDoubleClickTime();
            icon->lastButton = twice ? 0 : e.xbutton.button;
            icon->lastPress = e.xbutton.time;
        }
        UINT mouse = MouseMessage(e.xbutton.button, press, twice);
        if (mouse)
            clicks->push_back(Click{icon->hwnd, icon->callback, icon->id, mouse, e.xbutton.x_root, e.xbutton.y_root});
        return;
    }
    case ClientMessage:
        // A new tray announces itself with the selection it now owns in l[1]. Each icon asks it to
        // dock.
        if (e.xclient.message_type == t->manager && static_cast<Atom>(e.xclient.data.l[1]) == t->selection)
            for (auto& icon : t->icons)
                DockLocked(t, *icon);
        return;
    default:
        return;
    }
}

// Body of the reader thread, from OpenLocked until TrayCloseAll sets stop.
void ReadEvents(Tray* t)
{
    int fd = ConnectionNumber(t->dpy);
    while (!t->stop) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {t->wake[0], POLLIN, 0}};
        // The timeout bounds the delay to half a second if a wake byte could not be written.
        poll(fds, 2, 500);
        if (t->stop)
            break;
        if (fds[1].revents & POLLIN) {
            char buffer[64];
            if (read(t->wake[0], buffer, sizeof buffer) < 0) {
                // nothing to drain
            }
        }
        std::vector<Click> clicks;
        {
            std::lock_guard<std::mutex> lock(gLock);
            // Checked on each pass, whichever descriptor woke the poll, since events may already
            // sit in Xlib's queue. XPending above zero means XNextEvent will not block under the
            // lock.
            while (XPending(t->dpy) > 0) {
                XEvent e;
                XNextEvent(t->dpy, &e);
                HandleLocked(t, e, &clicks);
            }
        }
        for (const Click& c : clicks) {
            if (!IsWindow(c.hwnd))
                continue;
            SetCursorPos(c.x, c.y); // where a menu the click opens appears
            PostMessageA(c.hwnd, c.msg, c.id, c.mouse);
        }
    }
}

// Returns the open tray or starts one; the caller holds gLock. A failure leaves gTray null, so the
// next TrayShow tries again.
Tray* OpenLocked()
{
    if (gTray)
        return gTray;
    const char* backend = PlatGetDisplayBackendName();
    if (!backend || std::strcmp(backend, "x11") != 0)
        return nullptr;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return nullptr;
    auto* t = new (std::nothrow) Tray;
    if (!t || pipe(t->wake) != 0) {
        delete t;
        XCloseDisplay(dpy);
        return nullptr;
    }
    t->dpy = dpy;
    t->screen = DefaultScreen(dpy);
    t->root = RootWindow(dpy, t->screen);
    std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(t->screen);
    t->selection = XInternAtom(dpy, name.c_str(), False);
    t->opcode = XInternAtom(dpy, "_NET_SYSTEM_TRAY_OPCODE", False);
    t->manager = XInternAtom(dpy, "MANAGER", False);
    t->xembedInfo = XInternAtom(dpy, "_XEMBED_INFO", False);
    // The MANAGER notice is sent to the root window's StructureNotify listeners, so without this a
    // tray started later goes unnoticed.
    XSelectInput(dpy, t->root, StructureNotifyMask);
    XFlush(dpy);
    // Started last, once the fields it reads are set. It cannot handle events before the caller
    // releases gLock.
    t->reader = std::thread(&ReadEvents, t);
    gTray = t;
    return t;
}

} // namespace

void TrayShow(HWND hwnd, UINT id, UINT callback, HICON icon)
{
    std::lock_guard<std::mutex> lock(gLock);
    Tray* t = OpenLocked();
    if (!t)
        return;
    Icon* found = nullptr;
    for (auto& i : t->icons)
        if (i->hwnd == hwnd && i->id == id)
            found = i.get();
    if (!found) {
        auto made = std::unique_ptr<Icon>(new (std::nothrow) Icon);
        if (!made)
            return;
        XSetWindowAttributes attr{};
        COLORREF face = GetSysColor(COLOR_3DFACE);
        // COLORREF keeps red in the low byte and the X pixel keeps it in the high one: RGB(212,
        // 208, 200) becomes 0xD4D0C8.
        attr.background_pixel = (static_cast<unsigned long>(GetRValue(face)) << 16) |
                                (static_cast<unsigned long>(GetGValue(face)) << 8) | GetBValue(face);
        attr.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
        made->window = XCreateWindow(t->dpy, t->root, 0, 0, kInitialSize, kInitialSize, 0, CopyFromParent,
                                     InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attr);
        // Protocol version and flags. Xlib takes format 32 data as an array of long, even where
        // long has 64 bits.
        long info[2] = {0, kXEmbedMapped};
        XChangeProperty(t->dpy, made->window, t->xembedInfo, t->xembedInfo, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(info), 2);
        XStoreName(t->dpy, made->window, "tray icon");
        made->hwnd = hwnd;
        made->id = id;
        found = made.get();
        t->icons.push_back(std::move(made));
        // Asked for after _XEMBED_INFO is set, because the tray reads that property when it docks
        // the window.
        DockLocked(t, *found);
    }
    found->callback = callback;
    found->icon = icon;
    // Updates an icon already on show. A new window is not mapped yet and gets its picture from
    // its first Expose.
    DrawLocked(t, *found);
    XFlush(t->dpy);
    Wake(t);
}

void TrayRemove(HWND hwnd, UINT id)
{
    std::lock_guard<std::mutex> lock(gLock);
    // Uses gTray directly, so removing an icon never opens a connection.
    Tray* t = gTray;
    if (!t)
        return;
    for (auto it = t->icons.begin(); it != t->icons.end(); ++it) {
        if ((*it)->hwnd == hwnd && (*it)->id == id) {
            XDestroyWindow(t->dpy, (*it)->window);
            t->icons.erase(it);
            XFlush(t->dpy);
            return;
        }
    }
}

void TrayCloseAll()
{
    Tray* t = nullptr;
    {
        std::lock_guard<std::mutex> lock(gLock);
        t = gTray;
        // Cleared under the lock, so a later TrayShow starts a new tray while this one winds down.
        gTray = nullptr;
        if (!t)
            return;
        for (auto& icon : t->icons)
            XDestroyWindow(t->dpy, icon->window);
        t->icons.clear();
        XFlush(t->dpy);
        t->stop = true;
        Wake(t);
    }
    // Joined without gLock, which the reader may need to finish its pass. The display and pipe are
    // closed only afterwards because the reader uses them until it ends.
    t->reader.join();
    XCloseDisplay(t->dpy);
    close(t->wake[0]);
    close(t->wake[1]);
    delete t;
}

} // namespace platshell
