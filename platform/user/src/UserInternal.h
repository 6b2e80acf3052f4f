// Shared state of the windowing area. One lock guards the window tree, the
// queues and the input state; window procedures are always called with the
// lock released.
#pragma once

#include "plat/user.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platuser {

using Clock = std::chrono::steady_clock;

struct WindowClass {
    ATOM atom = 0;
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    LPCSTR menuName = nullptr;
    std::string menuNameText;
    std::vector<BYTE> extra;
    int windows = 0;
};

struct ThreadQueue;

// A window's own scroll bar (WS_HSCROLL, WS_VSCROLL): range, page, position
// and the arrows EnableScrollBar turned off.
struct ScrollBarData {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    UINT disabled = 0; // ESB_DISABLE_ bits
    bool tracking = false;
    bool set = false; // given a value since the window was made
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string text;
    Window* parent = nullptr;
    HWND owner = nullptr;
    std::vector<Window*> children; // z-order, top first
    RECT rect{};                    // window rectangle in the parent's client coordinates
    RECT client{};                  // client rectangle in the parent's client coordinates
    RECT normal{};                  // restored rectangle while minimised or maximised
    LONG_PTR id = 0;
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    std::vector<BYTE> extra;
    std::map<std::string, HANDLE> props;
    std::shared_ptr<ThreadQueue> queue;
    DWORD threadId = 0;

    std::vector<RECT> update; // client coordinates
    bool erase = false;
    bool internalPaint = false;
    bool noRedraw = false;
    bool ncDirty = false;  // the frame waits for a WM_NCPAINT
    bool ncActive = false; // the caption as WM_NCACTIVATE last set it

    HMENU systemMenu = nullptr; // the window's own copy, from GetSystemMenu
    HICON iconBig = nullptr;    // WM_SETICON
    HICON iconSmall = nullptr;

    bool hasRegion = false;
    HRGN regionHandle = nullptr;
    std::vector<RECT> region; // window coordinates

    std::vector<uint32_t> frame; // top-level windows only
    LONG frameWidth = 0;
    LONG frameHeight = 0;

    bool destroying = false;
    bool destroyed = false;
    bool desktop = false;

    ScrollBarData scroll[2]; // SB_HORZ, SB_VERT
};

struct SentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    bool noReply = false;
    std::shared_ptr<ThreadQueue> sender;
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    Clock::time_point due;
};

// Modifier keys as they were when a key message was queued.
enum : BYTE { kModShift = 1, kModControl = 2, kModAlt = 4, kModCaps = 8 };

using KeySnapshot = std::shared_ptr<std::array<BYTE, 256>>;

struct QueuedMessage {
    MSG msg{};
    BYTE modifiers = 0;
    bool input = false;
    KeySnapshot keys; // input messages: the key state when queued
};

struct ThreadQueue {
    DWORD threadId = 0;
    std::condition_variable wake;
    std::deque<QueuedMessage> posted;
    std::deque<std::shared_ptr<SentMessage>> incoming;
    std::vector<Timer> timers;
    bool quit = false;
    int quitCode = 0;
    bool alive = true;
    int inSend = 0;
    MSG last{};
    BYTE lastModifiers = 0;
    KeySnapshot lastKeys;
};

// The one lock.
std::mutex& Lock();

// Queues
std::shared_ptr<ThreadQueue> CurrentQueue(); // made on first use
DWORD CurrentThreadId();
std::shared_ptr<ThreadQueue> QueueOfThreadLocked(DWORD threadId);
void PostLocked(ThreadQueue& queue, const MSG& msg, bool input = false, BYTE modifiers = 0);
DWORD TickNow();

// Windows
Window* FindLocked(HWND hwnd);
std::shared_ptr<Window> Ref(HWND hwnd);
Window* DesktopLocked();
Window* TopLevelLocked(Window* w);
bool IsDescendantLocked(const Window* ancestor, const Window* w);
bool IsVisibleLocked(const Window* w);
bool IsDrawableLocked(const Window* w);
POINT ClientOriginLocked(const Window* w); // screen coordinates
RECT WindowRectScreenLocked(const Window* w);
RECT ClientRectScreenLocked(const Window* w);
LRESULT CallProc(const std::shared_ptr<Window>& w, UINT msg, WPARAM wParam, LPARAM lParam);
std::vector<std::shared_ptr<Window>> AllWindowsLocked();
void ForgetWindowLocked(Window* w); // input state, timers, posts, hot keys, clipboard
bool PeekNoTimers(MSG* msg);
RECT NonClientEdges(DWORD style, DWORD exStyle);
void RemoveWindowMessagesLocked(Window* w);
void PushFrontLocked(ThreadQueue& queue, const MSG& msg, BYTE modifiers);
BYTE LastModifiersFor(const MSG* msg);
char CharOfKey(UINT virtualKey, BYTE modifiers);
void SnapshotKeys(BYTE* keys);
const BYTE* UseKeySnapshot(const BYTE* keys); // answers the one it replaces
// The key state queued with `msg` when it is the thread's last retrieved
// message (null otherwise), for code that acts on a message before it is
// dispatched.
KeySnapshot QueuedKeysOf(const MSG* msg);

// Painting
bool NeedsPaintLocked(const Window* w);
void WakeLocked(Window* w);
enum Children { kChildrenDefault, kChildrenAll, kChildrenNone };
void InvalidateLocked(Window* w, const RECT* rect, bool erase, Children children);
void ValidateLocked(Window* w, const RECT* rect, Children children);
void InvalidateScreenAreaLocked(Window* parent, const RECT& areaInParentClient, const Window* except);
Window* FindPaintLocked(ThreadQueue& queue, HWND filter);
void ClearLockIfWithinLocked(Window* w);

// Input
void ForgetInputLocked(Window* w);
void AfterHideLocked(Window* w, std::vector<std::function<void()>>& later);
BYTE ModifiersNow();
void ForgetHotKeysLocked(Window* w);
// Calls into the backend or the graphics library wait until the lock is
// released: they have locks of their own.
void DeferLocked(std::function<void()> call);
void RunDeferred();
void ForgetClipboardLocked(Window* w);
bool HotKeyPressedLocked(UINT virtualKey, BYTE modifiers, bool repeat);

// Scroll bars of a window: drawn in its non-client area, and a press on one
// tracked until the button is released (screen coordinates).
void DrawScrollBars(HWND hwnd);
void TrackScrollBar(HWND hwnd, int bar, POINT screen);

// The non-client area: frame, caption and caption buttons (NonClient.cpp).
// The frame of a window (and of its descendants) waits for a WM_NCPAINT.
void InvalidateFrameLocked(Window* w, bool descendants);
// Takes the pending frame paint of a window; true when there was one.
bool TakeFrameLocked(Window* w);
// Sends WM_NCPAINT now when the frame waits for one.
void FlushFrame(HWND hwnd);
// DefWindowProc's parts: painting, hit testing and a press on the area.
void PaintNonClient(HWND hwnd);
LRESULT NonClientHitTest(HWND hwnd, POINT screen);
void NonClientButtonDown(HWND hwnd, WPARAM hit, POINT screen);
void NonClientDoubleClick(HWND hwnd, WPARAM hit);
// Shows the window's system menu below its caption and posts the chosen
// item as WM_SYSCOMMAND (src/SystemMenu.cpp).
void TrackSystemMenu(HWND hwnd);
// DefWindowProc's WM_PAINT of a minimised window: its icon, centred.
void PaintIconic(HWND hwnd);
void MoveWindowWithMouse(HWND hwnd, POINT screen);
// What the frame and caption take of each side of the window (window
// coordinates), without client edges and scroll bars.
RECT FrameInsets(HWND hwnd);

// Dialogs draw the controls' borders as sunken client edges: WS_BORDER
// becomes WS_EX_CLIENTEDGE (Dialog.cpp).
void DialogControlBorder(DWORD& style, DWORD& exStyle);

// Hooks and backend
PlatUserGdiHooks GdiHooks();
// The graphics library's calls, installed at load and restored by a null set.
PlatUserGdiHooks DefaultGdiHooks();
PlatDisplayBackend Backend();

// The region a window is shaped by, in window coordinates; false when it
// has none.
bool WindowRegionRects(HWND hwnd, std::vector<RECT>& rects);
POINT& CursorPosLocked();

// Rectangles
bool RectEmpty(const RECT& r);
bool Intersect(RECT& out, const RECT& a, const RECT& b);
RECT Offset(RECT r, LONG dx, LONG dy);
bool Contains(const RECT& r, POINT p);
RECT Bounds(const std::vector<RECT>& rects);
void SubtractRect(std::vector<RECT>& rects, const RECT& cut);
// The area the window may draw in (client or window coordinates), clipped by
// its ancestors and its region; its children and the siblings above it are
// clipped as asked (0 no, 1 yes) or by its styles.
constexpr int kClipByStyle = -1;
// PlatTakeUpdate that also hands over the update region's rectangles
// (client coordinates).
BOOL TakeUpdate(HWND hwnd, RECT* paint, BOOL* erase, std::vector<RECT>* rects);
void VisibleRects(HWND hwnd, bool client, int clipChildren, int clipSiblings, std::vector<RECT>& area);
void IntersectRects(std::vector<RECT>& rects, const RECT& clip);
void AddRect(std::vector<RECT>& rects, const RECT& r);
std::vector<RECT> RegionRects(HRGN region);

bool NameEquals(const std::string& a, const char* b);
std::string Lower(const char* s);

} // namespace platuser
