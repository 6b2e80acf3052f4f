// The display side of the windowing area: the backend interface, window
// framebuffers, input from the display, the graphics hooks, and the calls
// tests use to drive windows without a display.
#pragma once

#include "plat/user/export.h"
#include "plat/user/types.h"

// A display backend presents top-level windows and feeds input through the
// PlatInput* calls below (from any thread). Every member may be null.
struct PlatDisplayBackend {
    const char* name;
    // A top-level window was made, changed (shown, hidden, moved, sized,
    // retitled) or destroyed.
    void (*windowCreated)(HWND hwnd);
    void (*windowChanged)(HWND hwnd);
    void (*windowDestroyed)(HWND hwnd);
    // Part of a top-level window's framebuffer (window coordinates) was drawn.
    void (*present)(HWND hwnd, const RECT* area);
    // Hot keys: take and give back a key combination of the whole display.
    BOOL (*grabHotKey)(UINT modifiers, UINT virtualKey);
    void (*ungrabHotKey)(UINT modifiers, UINT virtualKey);
    // The window holding the mouse capture changed (null: none), so the
    // display can send it the pointer outside the program's windows too.
    void (*captureChanged)(HWND hwnd);
};

// The framebuffer a window draws into: 32-bit BGRA, top row first. Every
// top-level window owns one the size of its window rectangle; a child draws
// into its top-level window's. `client` is where the window's client (0, 0)
// lies in it. The bits stay valid until the top-level window is resized or
// destroyed.
struct PlatWindowSurface {
    BYTE* bits;
    LONG width;
    LONG height;
    LONG stride;
    POINT client;
    POINT window;
};

// What the windowing area needs of the graphics library. Every member may
// be null; without them regions are ignored and the default painting only
// validates. The library installs platgdi's calls when it loads;
// PlatSetUserGdiHooks(nullptr) puts them back.
struct PlatUserGdiHooks {
    // The rectangles of a region: answers their number and fills up to `max`.
    int (*regionRects)(HRGN region, RECT* rects, int max);
    // Makes `region` the union of the rectangles.
    BOOL (*setRegionRects)(HRGN region, const RECT* rects, int count);
    BOOL (*deleteRegion)(HRGN region);
    BOOL (*deleteObject)(HGDIOBJ object);
    HDC (*beginPaint)(HWND hwnd, PAINTSTRUCT* paint);
    BOOL (*endPaint)(HWND hwnd, const PAINTSTRUCT* paint);
    int (*fillRect)(HDC hdc, const RECT* rect, HBRUSH brush);
};

#define PLAT_MOUSE_MOVE 0
#define PLAT_MOUSE_DOWN 1
#define PLAT_MOUSE_UP 2
#define PLAT_MOUSE_WHEEL 3
#define PLAT_MOUSE_HWHEEL 4

#define PLAT_BUTTON_LEFT 1
#define PLAT_BUTTON_RIGHT 2
#define PLAT_BUTTON_MIDDLE 3

extern "C" {

// Picks the backend as the program starts: headless when ZK_HEADLESS is set
// (to anything but "0") or no X display can be opened, X11 otherwise.
// Answers the name of the backend chosen.
PLATUSER_API const char* PlatSelectDisplayBackend();
// Opens the X display (null: $DISPLAY) and makes it the backend; FALSE when
// it cannot be opened. PlatCloseX11Display returns to the headless backend;
// both are called while no top-level window exists.
PLATUSER_API BOOL PlatUseX11Display(LPCSTR displayName);
PLATUSER_API void PlatCloseX11Display();

// The headless backend serves until another is set; null restores it.
PLATUSER_API void PlatSetDisplayBackend(const PlatDisplayBackend* backend);
PLATUSER_API const char* PlatGetDisplayBackendName();
PLATUSER_API void PlatSetUserGdiHooks(const PlatUserGdiHooks* hooks);
PLATUSER_API void PlatSetDisplaySize(LONG width, LONG height);
PLATUSER_API void PlatGetDisplaySize(LONG* width, LONG* height);

PLATUSER_API BOOL PlatGetWindowSurface(HWND hwnd, PlatWindowSurface* surface);
// The parts of the window's client area (`client` TRUE) or of the whole
// window that are its own to draw: inside its ancestors' client areas and
// its region, without the children (WS_CLIPCHILDREN) and the siblings above
// it (WS_CLIPSIBLINGS). Rectangles are in the window's client or window
// coordinates; answers their number and fills up to `max`.
PLATUSER_API int PlatGetVisibleRects(HWND hwnd, BOOL client, RECT* rects, int max);
// For BeginPaint: answers the bounds of the update region (client
// coordinates) and whether it still needs erasing, and validates it. FALSE
// when there was nothing to paint.
PLATUSER_API BOOL PlatTakeUpdate(HWND hwnd, RECT* paint, BOOL* erase);
// Sends WM_ERASEBKGND with the DC; TRUE when the window erased.
PLATUSER_API BOOL PlatEraseBackground(HWND hwnd, HDC hdc);
// TRUE when the window or an ancestor is locked by LockWindowUpdate: its
// DCs draw nothing unless asked for with DCX_LOCKWINDOWUPDATE.
PLATUSER_API BOOL PlatIsUpdateLocked(HWND hwnd);
// A DC of the window was released: the backend presents its framebuffer.
PLATUSER_API void PlatWindowDrawn(HWND hwnd, const RECT* area);

// Input from the display, in screen coordinates. Thread-safe: the message
// goes to the queue of the thread of the window it is for.
PLATUSER_API void PlatInputMouse(int action, int button, int x, int y, int wheelDelta);
PLATUSER_API void PlatInputKey(UINT virtualKey, BOOL down);
// Text typed that has no key of its own: WM_CHAR for each byte of UTF-8.
PLATUSER_API void PlatInputChars(LPCSTR text);

// Test calls. Coordinates are the window's client coordinates.
PLATUSER_API void PlatClickWindow(HWND hwnd, int x, int y, int button);
PLATUSER_API void PlatDoubleClickWindow(HWND hwnd, int x, int y, int button);
PLATUSER_API void PlatMoveMouseTo(HWND hwnd, int x, int y);
PLATUSER_API void PlatWheelWindow(HWND hwnd, int x, int y, int delta);
// Types the text into the focus window: keys with a virtual-key code are
// pressed and released (with shift as needed), everything else comes as
// WM_CHAR.
PLATUSER_API void PlatTypeText(LPCSTR text);
PLATUSER_API void PlatPressKey(UINT virtualKey);
// Handles every message waiting for the calling thread, timers excepted,
// then answers the number handled.
PLATUSER_API int PlatPumpMessages();
// Writes the window (its whole rectangle, as its top-level framebuffer
// holds it) to a PNG file with alpha; FALSE when it cannot be written.
PLATUSER_API BOOL PlatSaveWindowPng(HWND hwnd, LPCSTR path);
// The first descendant (depth first) whose text is `text`.
PLATUSER_API HWND PlatFindChildByText(HWND parent, LPCSTR text);
}
