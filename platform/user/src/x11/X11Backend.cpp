// The X11 display backend: a real X window for each top-level window, its
// framebuffer put into it, and X input fed back as display input. Two
// connections: one for requests from any thread, one read by the event
// thread (which also holds the hot key grabs).
#include "plat/user.h"
#include "../UserInternal.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#if PLATUSER_HAVE_XSHAPE
#include <X11/extensions/shape.h>
#endif

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace {

// Where a top-level window's X window is. Under a window manager a
// captioned window's X window shows only its client part, and the manager
// puts it where it likes (inside its frame): the tree follows where the X
// server really shows it. `last` is the placement last asked for or seen,
// so following the server never asks for a move back.
struct Placement {
    int x;
    int y;
    unsigned width;
    unsigned height;
    bool operator==(const Placement&) const = default;
};

struct XWin {
    ::Window window = 0;
    bool managed = false; // a window manager frames it
    Placement last{};
};

struct X11 {
    Display* control = nullptr;
    Display* events = nullptr;
    std::mutex lock;
    std::map<HWND, XWin> windows;
    std::map<::Window, HWND> byWindow;
    Atom protocols = 0;
    Atom deleteWindow = 0;
    std::thread reader;
    std::atomic<bool> stop{false};
    int wake[2] = {-1, -1};
    LONG headlessWidth = 0;
    LONG headlessHeight = 0;
};

X11* gX = nullptr;
std::atomic<bool> gBadAccess{false};

int IgnoreErrors(Display*, XErrorEvent* e)
{
    if (e->error_code == BadAccess)
        gBadAccess = true;
    return 0;
}

struct KeyMap {
    KeySym sym;
    UINT vk;
};

const KeyMap kKeys[] = {
    {XK_BackSpace, VK_BACK},     {XK_Tab, VK_TAB},          {XK_Return, VK_RETURN},     {XK_KP_Enter, VK_RETURN},
    {XK_Escape, VK_ESCAPE},      {XK_space, VK_SPACE},      {XK_Delete, VK_DELETE},     {XK_Insert, VK_INSERT},
    {XK_Home, VK_HOME},          {XK_End, VK_END},          {XK_Prior, VK_PRIOR},       {XK_Next, VK_NEXT},
    {XK_Left, VK_LEFT},          {XK_Up, VK_UP},            {XK_Right, VK_RIGHT},       {XK_Down, VK_DOWN},
    {XK_Shift_L, VK_SHIFT},      {XK_Shift_R, VK_SHIFT},    {XK_Control_L, VK_CONTROL}, {XK_Control_R, VK_CONTROL},
    {XK_Alt_L, VK_MENU},         {XK_Alt_R, VK_MENU},       {XK_Super_L, VK_LWIN},      {XK_Super_R, VK_RWIN},
    {XK_Menu, VK_APPS},          {XK_Caps_Lock, VK_CAPITAL}, {XK_Num_Lock, VK_NUMLOCK}, {XK_Scroll_Lock, VK_SCROLL},
    {XK_Pause, VK_PAUSE},        {XK_Print, VK_SNAPSHOT},   {XK_KP_Multiply, VK_MULTIPLY}, {XK_KP_Add, VK_ADD},
    {XK_KP_Subtract, VK_SUBTRACT}, {XK_KP_Decimal, VK_DECIMAL}, {XK_KP_Divide, VK_DIVIDE}, {XK_semicolon, VK_OEM_1},
    {XK_equal, VK_OEM_PLUS},     {XK_comma, VK_OEM_COMMA},  {XK_minus, VK_OEM_MINUS},   {XK_period, VK_OEM_PERIOD},
    {XK_slash, VK_OEM_2},        {XK_grave, VK_OEM_3},      {XK_bracketleft, VK_OEM_4}, {XK_backslash, VK_OEM_5},
    {XK_bracketright, VK_OEM_6}, {XK_apostrophe, VK_OEM_7},
};

UINT VirtualKeyOf(KeySym sym)
{
    if (sym >= XK_a && sym <= XK_z)
        return static_cast<UINT>('A' + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z)
        return static_cast<UINT>('A' + (sym - XK_A));
    if (sym >= XK_0 && sym <= XK_9)
        return static_cast<UINT>('0' + (sym - XK_0));
    if (sym >= XK_F1 && sym <= XK_F24)
        return static_cast<UINT>(VK_F1 + (sym - XK_F1));
    if (sym >= XK_KP_0 && sym <= XK_KP_9)
        return static_cast<UINT>(VK_NUMPAD0 + (sym - XK_KP_0));
    for (const KeyMap& k : kKeys)
        if (k.sym == sym)
            return k.vk;
    return 0;
}

KeySym KeySymOf(UINT vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return XK_0 + (vk - '0');
    if (vk >= VK_F1 && vk <= VK_F24)
        return XK_F1 + (vk - VK_F1);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return XK_KP_0 + (vk - VK_NUMPAD0);
    for (const KeyMap& k : kKeys)
        if (k.vk == vk)
            return k.sym;
    return NoSymbol;
}

unsigned MaskOf(UINT modifiers)
{
    unsigned mask = 0;
    if (modifiers & MOD_SHIFT)
        mask |= ShiftMask;
    if (modifiers & MOD_CONTROL)
        mask |= ControlMask;
    if (modifiers & MOD_ALT)
        mask |= Mod1Mask;
    if (modifiers & MOD_WIN)
        mask |= Mod4Mask;
    return mask;
}

// Caps Lock and Num Lock must not hide a hot key.
const unsigned kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

void SyncModifiers(unsigned state)
{
    auto sync = [](int vk, bool down) {
        if ((GetAsyncKeyState(vk) < 0) != down)
            PlatSetKeyState(vk, down ? TRUE : FALSE);
    };
    sync(VK_SHIFT, (state & ShiftMask) != 0);
    sync(VK_CONTROL, (state & ControlMask) != 0);
    sync(VK_MENU, (state & Mod1Mask) != 0);
}

// Called with the backend's lock held.
::Window XWindowOf(HWND hwnd)
{
    auto it = gX->windows.find(hwnd);
    return it == gX->windows.end() ? 0 : it->second.window;
}

bool Captioned(HWND hwnd)
{
    DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    return (style & WS_CAPTION) == WS_CAPTION && !(style & WS_CHILD);
}

// A window manager is running when some client takes the root's
// substructure redirect.
bool WindowManagerRuns(Display* d)
{
    XWindowAttributes a{};
    return XGetWindowAttributes(d, DefaultRootWindow(d), &a) && (a.all_event_masks & SubstructureRedirectMask);
}

// A window that the window manager frames shows only what lies inside our
// own frame and caption: these are what its X window leaves out of each
// side of the window rectangle. Without a manager we draw the frame.
RECT InsetsOf(HWND hwnd)
{
    if (!Captioned(hwnd))
        return RECT{};
    bool managed = false;
    {
        std::lock_guard<std::mutex> lock(gX->lock);
        auto it = gX->windows.find(hwnd);
        managed = it != gX->windows.end() && it->second.managed;
    }
    return managed ? platuser::FrameInsets(hwnd) : RECT{};
}

// The X window's place and size for a window rectangle.
Placement PlacementOf(const RECT& r, const RECT& in)
{
    LONG width = (r.right - r.left) - in.left - in.right;
    LONG height = (r.bottom - r.top) - in.top - in.bottom;
    return Placement{r.left + in.left, r.top + in.top, width > 0 ? static_cast<unsigned>(width) : 1u,
                     height > 0 ? static_cast<unsigned>(height) : 1u};
}

void Present(HWND hwnd, const RECT* area)
{
    PlatWindowSurface s{};
    if (!PlatGetWindowSurface(hwnd, &s))
        return;
    RECT in = InsetsOf(hwnd);
    std::lock_guard<std::mutex> lock(gX->lock);
    ::Window w = XWindowOf(hwnd);
    if (!w)
        return;
    Display* d = gX->control;
    int screen = DefaultScreen(d);
    int depth = DefaultDepth(d, screen);
    if (depth != 24 && depth != 32)
        return;
    XImage* image = XCreateImage(d, DefaultVisual(d, screen), static_cast<unsigned>(depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(s.bits), static_cast<unsigned>(s.width),
                                 static_cast<unsigned>(s.height), 32, s.stride);
    if (!image)
        return;
    // The part of the framebuffer the X window shows, in window coordinates.
    RECT shown{in.left, in.top, s.width - in.right, s.height - in.bottom};
    RECT r = shown;
    if (area) {
        r.left = area->left < shown.left ? shown.left : area->left;
        r.top = area->top < shown.top ? shown.top : area->top;
        r.right = area->right > shown.right ? shown.right : area->right;
        r.bottom = area->bottom > shown.bottom ? shown.bottom : area->bottom;
    }
    if (r.right > r.left && r.bottom > r.top)
        XPutImage(d, w, DefaultGC(d, screen), image, r.left, r.top, r.left - in.left, r.top - in.top,
                  static_cast<unsigned>(r.right - r.left), static_cast<unsigned>(r.bottom - r.top));
    image->data = nullptr; // the bits are the window's
    XDestroyImage(image);
    XFlush(d);
}

void Created(HWND hwnd)
{
    RECT r;
    if (!GetWindowRect(hwnd, &r))
        return;
    const bool captioned = Captioned(hwnd);
    RECT frame = captioned ? platuser::FrameInsets(hwnd) : RECT{};
    char title[256];
    GetWindowTextA(hwnd, title, sizeof title);
    std::lock_guard<std::mutex> lock(gX->lock);
    Display* d = gX->control;
    // Captioned windows get the window manager's frame when one runs; the
    // others, and all without a manager, show our own frame.
    const bool managed = captioned && WindowManagerRuns(d);
    Placement at = PlacementOf(r, managed ? frame : RECT{});
    XSetWindowAttributes attrs{};
    attrs.override_redirect = captioned ? False : True;
    attrs.background_pixel = BlackPixel(d, DefaultScreen(d));
    ::Window w = XCreateWindow(d, DefaultRootWindow(d), at.x, at.y, at.width, at.height, 0, CopyFromParent,
                               InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attrs);
    XSetWMProtocols(d, w, &gX->deleteWindow, 1);
    // The program chose the place: the manager takes it as it is, and
    // static gravity puts the window itself there, not the manager's frame.
    XSizeHints hints{};
    hints.flags = USPosition | PPosition | USSize | PSize | PWinGravity;
    hints.win_gravity = StaticGravity;
    hints.x = at.x;
    hints.y = at.y;
    hints.width = static_cast<int>(at.width);
    hints.height = static_cast<int>(at.height);
    XSetWMNormalHints(d, w, &hints);
    XStoreName(d, w, title);
    XSync(d, False);
    XWin& x = gX->windows[hwnd];
    x.window = w;
    x.managed = managed;
    x.last = at;
    gX->byWindow[w] = hwnd;
    XSelectInput(gX->events, w,
                 ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                     PointerMotionMask | StructureNotifyMask | FocusChangeMask);
    XFlush(gX->events);
}

void Changed(HWND hwnd)
{
    RECT r;
    if (!GetWindowRect(hwnd, &r))
        return;
    bool visible = IsWindowVisible(hwnd) != FALSE;
    char title[256];
    GetWindowTextA(hwnd, title, sizeof title);
    std::vector<RECT> region;
    bool hasRegion = platuser::WindowRegionRects(hwnd, region);
    RECT in = InsetsOf(hwnd);
    Placement at = PlacementOf(r, in);
    std::lock_guard<std::mutex> lock(gX->lock);
    auto it = gX->windows.find(hwnd);
    if (it == gX->windows.end())
        return;
    XWin& x = it->second;
    ::Window w = x.window;
    Display* d = gX->control;
    // Static gravity: the manager keeps the window where it is asked to go
    // and puts its frame around it.
    if (!(at == x.last)) {
        if (at.x == x.last.x && at.y == x.last.y)
            XResizeWindow(d, w, at.width, at.height);
        else
            XMoveResizeWindow(d, w, at.x, at.y, at.width, at.height);
        x.last = at;
    }
    XStoreName(d, w, title);
#if PLATUSER_HAVE_XSHAPE
    // A window region shapes the X window; none gives back the rectangle.
    if (hasRegion) {
        std::vector<XRectangle> pieces;
        for (const RECT& piece : region) {
            if (piece.right <= piece.left || piece.bottom <= piece.top)
                continue;
            pieces.push_back({static_cast<short>(piece.left - in.left), static_cast<short>(piece.top - in.top),
                              static_cast<unsigned short>(piece.right - piece.left),
                              static_cast<unsigned short>(piece.bottom - piece.top)});
        }
        XShapeCombineRectangles(d, w, ShapeBounding, 0, 0, pieces.data(), static_cast<int>(pieces.size()), ShapeSet,
                                Unsorted);
    } else {
        XShapeCombineMask(d, w, ShapeBounding, 0, 0, None, ShapeSet);
    }
#endif
    if (visible)
        XMapRaised(d, w);
    else
        XUnmapWindow(d, w);
    XFlush(d);
}

void Destroyed(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(gX->lock);
    ::Window w = XWindowOf(hwnd);
    if (!w)
        return;
    gX->windows.erase(hwnd);
    gX->byWindow.erase(w);
    XDestroyWindow(gX->control, w);
    XFlush(gX->control);
}

BOOL Grab(UINT modifiers, UINT vk)
{
    KeySym sym = KeySymOf(vk);
    if (sym == NoSymbol)
        return FALSE;
    std::lock_guard<std::mutex> lock(gX->lock);
    Display* d = gX->events;
    KeyCode code = XKeysymToKeycode(d, sym);
    if (!code)
        return FALSE;
    XSync(d, False);
    gBadAccess = false;
    for (unsigned variant : kLockVariants)
        XGrabKey(d, code, MaskOf(modifiers) | variant, DefaultRootWindow(d), True, GrabModeAsync, GrabModeAsync);
    XSync(d, False);
    if (gBadAccess) {
        for (unsigned variant : kLockVariants)
            XUngrabKey(d, code, MaskOf(modifiers) | variant, DefaultRootWindow(d));
        XSync(d, False);
        return FALSE;
    }
    return TRUE;
}

void Ungrab(UINT modifiers, UINT vk)
{
    KeySym sym = KeySymOf(vk);
    std::lock_guard<std::mutex> lock(gX->lock);
    Display* d = gX->events;
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
    if (!code)
        return;
    for (unsigned variant : kLockVariants)
        XUngrabKey(d, code, MaskOf(modifiers) | variant, DefaultRootWindow(d));
    XFlush(d);
}

// While one of our windows holds the capture, the pointer and the keys
// come to us wherever they are, as they do on Windows; events over our own
// windows still go to those windows.
void CaptureChanged(HWND hwnd)
{
    HWND top = hwnd ? GetAncestor(hwnd, GA_ROOT) : nullptr;
    const bool visible = top && IsWindowVisible(top);
    std::lock_guard<std::mutex> lock(gX->lock);
    Display* d = gX->events;
    ::Window w = top ? XWindowOf(top) : 0;
    if (w && visible) {
        XGrabPointer(d, w, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                     GrabModeAsync, None, None, CurrentTime);
        XGrabKeyboard(d, w, True, GrabModeAsync, GrabModeAsync, CurrentTime);
    } else {
        XUngrabPointer(d, CurrentTime);
        XUngrabKeyboard(d, CurrentTime);
    }
    XFlush(d);
}

// After the X window was moved, sized, framed or mapped: when the X server
// shows it elsewhere than we last asked for (the window manager placed it,
// or the user moved it), the tree takes that place (`shown` is where the
// tree has that part now), and remembers it so that the change asks for no
// move back.
void Follow(HWND hwnd, const RECT& shown, const RECT& in)
{
    Placement at{};
    {
        std::lock_guard<std::mutex> lock(gX->lock);
        auto it = gX->windows.find(hwnd);
        if (it == gX->windows.end())
            return;
        Display* d = gX->control;
        ::Window rootBack = 0, child = 0;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        if (!XGetGeometry(d, it->second.window, &rootBack, &x, &y, &width, &height, &border, &depth) ||
            !XTranslateCoordinates(d, it->second.window, DefaultRootWindow(d), 0, 0, &x, &y, &child))
            return;
        at = Placement{x, y, width, height};
        // Where we last asked for: nothing new (the tree may be ahead with
        // a change on its way to the server).
        if (at == it->second.last)
            return;
        it->second.last = at;
    }
    if (IsIconic(hwnd))
        return;
    if (at.x == shown.left && at.y == shown.top && static_cast<LONG>(at.width) == shown.right - shown.left &&
        static_cast<LONG>(at.height) == shown.bottom - shown.top)
        return;
    SetWindowPos(hwnd, nullptr, at.x - in.left, at.y - in.top, static_cast<int>(at.width) + in.left + in.right,
                 static_cast<int>(at.height) + in.top + in.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Handle(XEvent& e)
{
    HWND hwnd = nullptr;
    {
        std::lock_guard<std::mutex> lock(gX->lock);
        auto it = gX->byWindow.find(e.xany.window);
        if (it != gX->byWindow.end())
            hwnd = it->second;
    }
    // The pointer is taken at its place on the root, which holds while a
    // move of the window is on its way; exposures are relative to the part
    // of the window the X window shows.
    RECT r{}, in{};
    if (hwnd) {
        GetWindowRect(hwnd, &r);
        in = InsetsOf(hwnd);
        r.left += in.left;
        r.top += in.top;
        r.right -= in.right;
        r.bottom -= in.bottom;
    }
    switch (e.type) {
    case ButtonPress:
    case ButtonRelease: {
        if (!hwnd)
            return;
        SyncModifiers(e.xbutton.state);
        int x = e.xbutton.x_root, y = e.xbutton.y_root;
        unsigned b = e.xbutton.button;
        bool press = e.type == ButtonPress;
        if (b >= 4 && b <= 7) {
            if (press)
                PlatInputMouse(b <= 5 ? PLAT_MOUSE_WHEEL : PLAT_MOUSE_HWHEEL, 0, x, y,
                               (b == 4 || b == 7) ? WHEEL_DELTA : -WHEEL_DELTA);
            return;
        }
        int button = b == 1 ? PLAT_BUTTON_LEFT : b == 2 ? PLAT_BUTTON_MIDDLE : PLAT_BUTTON_RIGHT;
        PlatInputMouse(press ? PLAT_MOUSE_DOWN : PLAT_MOUSE_UP, button, x, y, 0);
        return;
    }
    case MotionNotify:
        if (hwnd)
            PlatInputMouse(PLAT_MOUSE_MOVE, 0, e.xmotion.x_root, e.xmotion.y_root, 0);
        return;
    case KeyPress:
    case KeyRelease: {
        SyncModifiers(e.xkey.state);
        KeySym sym = XLookupKeysym(&e.xkey, 0);
        UINT vk = VirtualKeyOf(sym);
        if (vk) {
            PlatInputKey(vk, e.type == KeyPress ? TRUE : FALSE);
            return;
        }
        if (e.type == KeyPress) {
            char text[32];
            int n = XLookupString(&e.xkey, text, sizeof text - 1, nullptr, nullptr);
            if (n > 0) {
                text[n] = 0;
                PlatInputChars(text);
            }
        }
        return;
    }
    case Expose:
        if (hwnd) {
            RECT area{in.left + e.xexpose.x, in.top + e.xexpose.y, in.left + e.xexpose.x + e.xexpose.width,
                      in.top + e.xexpose.y + e.xexpose.height};
            Present(hwnd, &area);
        }
        return;
    case ConfigureNotify:
    case ReparentNotify:
    case MapNotify:
        if (hwnd)
            Follow(hwnd, r, in);
        return;
    case ClientMessage:
        if (hwnd && static_cast<Atom>(e.xclient.data.l[0]) == gX->deleteWindow)
            PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    default:
        return;
    }
}

void ReadEvents()
{
    int fd = ConnectionNumber(gX->events);
    int controlFd = ConnectionNumber(gX->control);
    while (!gX->stop) {
        pollfd fds[3] = {{fd, POLLIN, 0}, {gX->wake[0], POLLIN, 0}, {controlFd, POLLIN, 0}};
        poll(fds, 3, 200);
        if (gX->stop)
            break;
        std::vector<XEvent> batch;
        {
            std::lock_guard<std::mutex> lock(gX->lock);
            while (XPending(gX->events)) {
                XEvent e;
                XNextEvent(gX->events, &e);
                batch.push_back(e);
            }
            // The windows are made on the control connection, so a window
            // manager's WM_DELETE_WINDOW (sent to the window's creator)
            // arrives there; nothing else is selected on it.
            while (XPending(gX->control)) {
                XEvent e;
                XNextEvent(gX->control, &e);
                if (e.type == ClientMessage)
                    batch.push_back(e);
            }
        }
        // Input may send to the windows' threads: handled without the lock.
        for (XEvent& e : batch)
            Handle(e);
    }
}

PlatDisplayBackend gBackend{"x11", &Created, &Changed, &Destroyed, &Present, &Grab, &Ungrab, &CaptureChanged};

} // namespace

extern "C" {

BOOL PlatUseX11Display(LPCSTR displayName)
{
    if (gX)
        return TRUE;
    XInitThreads();
    XSetErrorHandler(&IgnoreErrors);
    Display* control = XOpenDisplay(displayName);
    if (!control)
        return FALSE;
    Display* events = XOpenDisplay(displayName);
    if (!events) {
        XCloseDisplay(control);
        return FALSE;
    }
    auto* x = new (std::nothrow) X11;
    if (!x || pipe(x->wake) != 0) {
        delete x;
        XCloseDisplay(events);
        XCloseDisplay(control);
        return FALSE;
    }
    x->control = control;
    x->events = events;
    x->protocols = XInternAtom(control, "WM_PROTOCOLS", False);
    x->deleteWindow = XInternAtom(control, "WM_DELETE_WINDOW", False);
    int screen = DefaultScreen(control);
    PlatGetDisplaySize(&x->headlessWidth, &x->headlessHeight);
    PlatSetDisplaySize(DisplayWidth(control, screen), DisplayHeight(control, screen));
    gX = x;
    x->reader = std::thread(&ReadEvents);
    PlatSetDisplayBackend(&gBackend);
    return TRUE;
}

void PlatCloseX11Display()
{
    if (!gX)
        return;
    // The reader may be inside a callback: it stops before the backend goes.
    gX->stop = true;
    char byte = 0;
    if (write(gX->wake[1], &byte, 1) < 0) {
        // the reader wakes on its poll timeout
    }
    gX->reader.join();
    PlatSetDisplayBackend(nullptr);
    for (auto& [hwnd, x] : gX->windows)
        XDestroyWindow(gX->control, x.window);
    XCloseDisplay(gX->events);
    XCloseDisplay(gX->control);
    close(gX->wake[0]);
    close(gX->wake[1]);
    PlatSetDisplaySize(gX->headlessWidth, gX->headlessHeight);
    delete gX;
    gX = nullptr;
}
}
