// The non-client area in the classic look: frames, client edges, the
// caption with its icon, text and buttons; hit testing, presses on the
// caption buttons and moving a window by its caption.
#include "UserInternal.h"

#include "plat/gdi/dc.h"
#include "plat/gdi/draw.h"
#include "plat/gdi/icon.h"
#include "plat/gdi/objects.h"
#include "plat/gdi/region.h"
#include "plat/gdi/system.h"
#include "plat/gdi/text.h"

#include <algorithm>
#include <cstdlib>

namespace platuser {

namespace {

// WM_GETICON kinds.
constexpr WPARAM kIconSmall = 0;
constexpr WPARAM kIconBig = 1;

// The kinds differ in width: MakeLayoutLocked gives them 0, 1, 3 and 4 pixels, and DrawFrame has
// to use up just as many, or the caption would no longer meet the frame.
enum class Frame { kNone, kBorder, kDialog, kSizing };

// Where everything of the non-client area lies, in window coordinates.
struct Layout {
    DWORD style = 0;
    DWORD exStyle = 0;
    bool active = false;
    bool enabled = true;
    LONG width = 0;
    LONG height = 0;
    Frame frame = Frame::kNone;
    LONG frameSize = 0;
    bool caption = false;
    bool tool = false;
    RECT bar{};      // the coloured caption bar
    RECT line{};     // the line under it
    RECT inner{};    // inside the frame and caption
    RECT client{};   // the client rectangle
    RECT sysMenu{};  // the icon box
    RECT close{};
    RECT maximize{};
    RECT minimize{};
    bool minEnabled = false;
    bool maxEnabled = false;
    std::string text;
    bool dialogFrame = false; // a modal dialog frame shows no icon
};

bool Empty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// "#32770" is the system's class name for dialogs. The check is needed because the low style bits,
// DS_MODALFRAME among them, can mean something else for another window class.
bool IsDialogClass(const Window* w)
{
    return w->cls && w->cls->name == "#32770";
}

// The caller holds Lock(). False means minimised: the styles, size, client rectangle and text are
// filled in by then, but the frame and caption rectangles are not.
bool MakeLayoutLocked(const Window* w, Layout& l)
{
    l.style = w->style;
    l.exStyle = w->exStyle;
    l.active = w->ncActive;
    l.enabled = !(w->style & WS_DISABLED);
    l.width = w->rect.right - w->rect.left;
    l.height = w->rect.bottom - w->rect.top;
    l.client = Offset(w->client, -w->rect.left, -w->rect.top);
    l.text = w->text;
    if (w->style & WS_MINIMIZE)
        return false;
    const DWORD style = w->style;
    const DWORD ex = w->exStyle;
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the whole mask is compared; a plain
    // non-zero test would give a caption to a window that has just a border.
    l.caption = (style & WS_CAPTION) == WS_CAPTION;
    l.tool = (ex & WS_EX_TOOLWINDOW) != 0;
    if (style & WS_THICKFRAME) {
        l.frame = Frame::kSizing;
        l.frameSize = 4;
    } else if (l.caption || (style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) {
        l.frame = Frame::kDialog;
        l.frameSize = 3;
    } else if (style & WS_BORDER) {
        l.frame = Frame::kBorder;
        l.frameSize = 1;
    }
    l.dialogFrame = (ex & WS_EX_DLGMODALFRAME) || (IsDialogClass(w) && (style & DS_MODALFRAME));
    const LONG f = l.frameSize;
    l.inner = RECT{f, f, l.width - f, l.height - f};
    if (!l.caption)
        return true;
    // With a sizing frame of 4 and a width of 200 the bar is {4, 4, 196, 22}, the line {4, 22,
    // 196, 23}, and the inside starts at y 23.
    const LONG height = l.tool ? 16 : 19; // the bar and its line
    l.bar = RECT{f, f, l.width - f, f + height - 1};
    l.line = RECT{f, f + height - 1, l.width - f, f + height};
    l.inner.top = f + height;
    if (!(style & WS_SYSMENU))
        return true;
    // The buttons leave 2 pixels of the bar above and below them: 16 wide and 14 high in the
    // normal bar, 13 by 11 in a tool window. In the 200-pixel example close becomes {178, 6, 194,
    // 20}.
    const LONG buttonH = height - 1 - 4;
    const LONG buttonW = buttonH + 2;
    const LONG top = l.bar.top + 2;
    l.close = RECT{l.bar.right - 2 - buttonW, top, l.bar.right - 2, top + buttonH};
    // Either box style brings both buttons, as they are laid out as a pair. The one whose style is
    // missing is drawn inactive and ignores presses.
    if (!l.tool && (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) {
        l.maximize = RECT{l.close.left - 2 - buttonW, top, l.close.left - 2, top + buttonH};
        l.minimize = RECT{l.maximize.left - buttonW, top, l.maximize.left, top + buttonH};
        l.maxEnabled = (style & WS_MAXIMIZEBOX) != 0;
        l.minEnabled = (style & WS_MINIMIZEBOX) != 0;
    }
    if (!l.tool && !l.dialogFrame) {
        const LONG barH = l.bar.bottom - l.bar.top;
        l.sysMenu = RECT{l.bar.left + 1, l.bar.top + (barH - 16) / 2, l.bar.left + 17, l.bar.top + (barH - 16) / 2 + 16};
    }
    return true;
}

// Takes a copy under Lock() so that callers can draw and send messages without holding it. The
// mutex is not recursive, so it must not be held on entry. False for an unknown handle and for a
// minimised window.
bool ReadLayout(HWND hwnd, Layout& l)
{
    std::lock_guard<std::mutex> lock(Lock());
    Window* w = FindLocked(hwnd);
    return w && MakeLayoutLocked(w, l);
}

bool HasFrameLocked(const Window* w)
{
    return w->rect.left != w->client.left || w->rect.top != w->client.top || w->rect.right != w->client.right ||
           w->rect.bottom != w->client.bottom;
}

// The caption button being pressed, drawn pushed while the pointer is over it.
std::mutex gPressedLock;
// Window and hit code are one state, read and written together under gPressedLock, so that drawing
// never pairs the window of one press with the button of another.
HWND gPressedWindow = nullptr;
WPARAM gPressedHit = HTNOWHERE;

bool IsPressed(HWND hwnd, WPARAM hit)
{
    std::lock_guard<std::mutex> lock(gPressedLock);
    return gPressedWindow == hwnd && gPressedHit == hit;
}

void SetPressed(HWND hwnd, WPARAM hit)
{
    std::lock_guard<std::mutex> lock(gPressedLock);
    gPressedWindow = hwnd;
    gPressedHit = hit;
}

HFONT CaptionFont()
{
    static HFONT font = [] {
        LOGFONTA lf{};
        GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
        lf.lfWeight = FW_BOLD;
        return CreateFontIndirectA(&lf);
    }();
    return font;
}

// Asks the window first, small icon before big, then the class in the same order. Null when none
// of the four exists; the caption text then starts further left. SendMessageA can run the window's
// own code, so Lock() must not be held here.
HICON CaptionIcon(HWND hwnd)
{
    auto icon = reinterpret_cast<HICON>(SendMessageA(hwnd, WM_GETICON, kIconSmall, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(SendMessageA(hwnd, WM_GETICON, kIconBig, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(GetClassLongPtrA(hwnd, GCLP_HICONSM));
    if (!icon)
        icon = reinterpret_cast<HICON>(GetClassLongPtrA(hwnd, GCLP_HICON));
    return icon;
}

// The channels are signed here so that one can fall as well as rise: from 200 to 0, at 25 of 100,
// gives 200 + (-200 * 25 / 100) = 150. The span must not be zero.
COLORREF Mix(COLORREF a, COLORREF b, LONG at, LONG span)
{
    auto channel = [&](int shift) {
        LONG x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
        return static_cast<COLORREF>(x + (y - x) * at / span) << shift;
    };
    return channel(0) | channel(8) | channel(16);
}

// The bar in its colour, or in the two-colour gradient to the right.
void FillBar(HDC hdc, const RECT& bar, bool active)
{
    COLORREF from = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    COLORREF to = GetSysColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
    // This is the index of the last column, so the gradient ends exactly on the second colour. A
    // bar one pixel wide gives 0 and takes the plain fill, which keeps Mix from dividing by zero.
    LONG span = bar.right - bar.left - 1;
    if (from == to || span <= 0) {
        FillRect(hdc, &bar, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        return;
    }
    LONG start = 0;
    COLORREF run = from;
    // Neighbouring columns of the same colour are merged into one run and filled with one brush.
    // The loop goes one past the last column, where run + 1 is sure to differ from run, so that
    // the final run is filled too: with 5 columns that happens at x = 5.
    for (LONG x = 1; x <= span + 1; ++x) {
        COLORREF next = x <= span ? Mix(from, to, x, span) : run + 1;
        if (next == run)
            continue;
        RECT part{bar.left + start, bar.top, bar.left + x, bar.bottom};
        HBRUSH brush = CreateSolidBrush(run);
        FillRect(hdc, &part, brush);
        DeleteObject(brush);
        start = x;
        run = next;
    }
}

void DrawButtons(HDC hdc, HWND hwnd, const Layout& l)
{
    auto draw = [&](RECT r, UINT kind, bool enabled, WPARAM hit) {
        if (!Empty(r))
            DrawFrameControl(hdc, &r, DFC_CAPTION,
                             kind | (enabled ? 0 : DFCS_INACTIVE) | (IsPressed(hwnd, hit) ? DFCS_PUSHED : 0));
    };
    draw(l.close, DFCS_CAPTIONCLOSE, true, HTCLOSE);
    draw(l.maximize, (l.style & WS_MAXIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX, l.maxEnabled, HTMAXBUTTON);
    draw(l.minimize, DFCS_CAPTIONMIN, l.minEnabled, HTMINBUTTON);
}

void DrawCaption(HDC hdc, HWND hwnd, const Layout& l)
{
    FillBar(hdc, l.bar, l.active);
    FillRect(hdc, &l.line, GetSysColorBrush(COLOR_3DFACE));
    LONG textLeft = l.bar.left + 2;
    if (!Empty(l.sysMenu)) {
        if (HICON icon = CaptionIcon(hwnd)) {
            DrawIconEx(hdc, l.sysMenu.left, l.sysMenu.top, icon, 16, 16, 0, nullptr, DI_NORMAL);
            textLeft = l.sysMenu.right + 2;
        }
    }
    // The text stops 2 pixels before the leftmost button that exists. In the 200-pixel example the
    // bar allows 194, close 176, maximize 158 and minimize 142, so it ends at 142.
    LONG textRight = l.bar.right - 2;
    for (const RECT* b : {&l.close, &l.maximize, &l.minimize})
        if (!Empty(*b))
            textRight = std::min(textRight, b->left - 2);
    DrawButtons(hdc, hwnd, l);
    if (l.text.empty() || textRight <= textLeft)
        return;
    RECT text{textLeft, l.bar.top, textRight, l.bar.bottom};
    HGDIOBJ oldFont = SelectObject(hdc, CaptionFont());
    int oldMode = SetBkMode(hdc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(hdc, GetSysColor(l.active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    DrawTextA(hdc, l.text.c_str(), static_cast<int>(l.text.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
    SetTextColor(hdc, oldColor);
    SetBkMode(hdc, oldMode);
    SelectObject(hdc, oldFont);
}

// The frame from the outside in; answers what is left inside it.
RECT DrawFrame(HDC hdc, const Layout& l)
{
    RECT r{0, 0, l.width, l.height};
    switch (l.frame) {
    case Frame::kBorder:
        FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
        break;
    case Frame::kDialog:
        // The raised edge is 2 pixels thick and BF_ADJUST shrinks r by them; the face line adds 1,
        // which makes the 3 of Frame::kDialog. The sizing frame draws two lines after its edge and
        // comes to 4.
        DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        FrameRect(hdc, &r, GetSysColorBrush(COLOR_3DFACE));
        InflateRect(&r, -1, -1);
        break;
    case Frame::kSizing: {
        DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        HBRUSH border = GetSysColorBrush(l.active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
        FrameRect(hdc, &r, border);
        InflateRect(&r, -1, -1);
        FrameRect(hdc, &r, border);
        InflateRect(&r, -1, -1);
        break;
    }
    case Frame::kNone:
        break;
    }
    return r;
}

// The client edges around the client area and its scroll bars.
void DrawClientEdges(HDC hdc, const Layout& l)
{
    RECT r = l.inner;
    if (l.exStyle & WS_EX_CLIENTEDGE)
        DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (l.exStyle & WS_EX_STATICEDGE)
        DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
}

// The order settles overlaps: outside, client, sizing border, caption, scroll bars, and HTBORDER
// for whatever remains.
LRESULT HitTestLayout(const Layout& l, POINT at)
{
    if (at.x < 0 || at.y < 0 || at.x >= l.width || at.y >= l.height)
        return HTNOWHERE;
    if (Contains(l.client, at))
        return HTCLIENT;
    if (l.frame == Frame::kSizing) {
        // Corners are tested before sides because a corner point sets two of the flags. In a
        // window 200 by 100 with a frame of 4, the point 2,2 is HTTOPLEFT, 2,50 is HTLEFT and
        // 198,50 is HTRIGHT.
        const LONG edge = l.frameSize;
        bool left = at.x < edge, right = at.x >= l.width - edge;
        bool top = at.y < edge, bottom = at.y >= l.height - edge;
        if (top && left)
            return HTTOPLEFT;
        if (top && right)
            return HTTOPRIGHT;
        if (bottom && left)
            return HTBOTTOMLEFT;
        if (bottom && right)
            return HTBOTTOMRIGHT;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
        if (top)
            return HTTOP;
        if (bottom)
            return HTBOTTOM;
    }
    if (l.caption && at.y >= l.bar.top && at.y < l.line.bottom && at.x >= l.bar.left && at.x < l.bar.right) {
        if (Contains(l.close, at))
            return HTCLOSE;
        if (Contains(l.maximize, at))
            return HTMAXBUTTON;
        if (Contains(l.minimize, at))
            return HTMINBUTTON;
        if (Contains(l.sysMenu, at))
            return HTSYSMENU;
        return HTCAPTION;
    }
    const RECT& c = l.client;
    // A scroll bar has no rectangle of its own in the layout; it is found by lying right of or
    // below the client. The corner where two bars meet is in neither range and ends as HTBORDER.
    if ((l.style & WS_VSCROLL) && at.x >= c.right && at.y >= c.top && at.y < c.bottom)
        return HTVSCROLL;
    if ((l.style & WS_HSCROLL) && at.y >= c.bottom && at.x >= c.left && at.x < c.right)
        return HTHSCROLL;
    return HTBORDER;
}

bool IsMouseMove(UINT msg)
{
    return msg == WM_MOUSEMOVE || msg == WM_NCMOUSEMOVE;
}

bool IsLeftUp(UINT msg)
{
    return msg == WM_LBUTTONUP || msg == WM_NCLBUTTONUP;
}

bool IsMouse(UINT msg)
{
    return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK);
}

// The mouse loop of a press on the non-client area: `step` sees every
// pointer position (screen coordinates) and answers false to stop; the loop
// ends at the release. Other messages are handled as they come. Answers the
// last position, and false when the press was cancelled (Escape, capture
// lost, the window gone).
template <class Step>
bool TrackPress(HWND hwnd, Step step, POINT& last, bool eatRelease)
{
    for (;;) {
        if (!IsWindow(hwnd))
            return false;
        MSG m;
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
            // The release may have come where no window of ours saw it.
            if (GetAsyncKeyState(VK_LBUTTON) >= 0) {
                GetCursorPos(&last);
                step(last);
                return true;
            }
            PlatWaitForQueue(100, QS_ALLINPUT);
            continue;
        }
        // The message has only been peeked so far, so without eatRelease the release stays queued
        // for the next reader. The answer of step is ignored here, as the press is over anyway.
        if (IsLeftUp(m.message)) {
            if (eatRelease)
                PeekMessageA(&m, nullptr, m.message, m.message, PM_REMOVE);
            last = m.pt;
            step(last);
            return true;
        }
        PeekMessageA(&m, nullptr, m.message, m.message, PM_REMOVE);
        if (m.message == WM_QUIT) {
            // WM_QUIT was just taken from the queue, so it is posted again with its exit code;
            // otherwise the outer message loop would not learn of it.
            PostQuitMessage(static_cast<int>(m.wParam));
            return false;
        }
        if (IsMouseMove(m.message)) {
            last = m.pt;
            if (!step(last))
                return true;
            continue;
        }
        if (IsMouse(m.message))
            continue;
        if ((m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) && m.wParam == VK_ESCAPE)
            return false;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

void RedrawCaptionButtons(HWND hwnd)
{
    Layout l;
    if (!ReadLayout(hwnd, l) || !l.caption)
        return;
    HDC hdc = GetDCEx(hwnd, nullptr, DCX_WINDOW | DCX_CACHE | DCX_USESTYLE);
    if (!hdc)
        return;
    DrawButtons(hdc, hwnd, l);
    ReleaseDC(hwnd, hdc);
}

POINT ToWindow(HWND hwnd, POINT screen)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    return POINT{screen.x - r.left, screen.y - r.top};
}

} // namespace

// Only marks the frame; FlushFrame sends the message later. A window without a frame is not
// marked, yet its children are still visited when asked for, while an undrawable window ends the
// walk for its whole subtree.
void InvalidateFrameLocked(Window* w, bool descendants)
{
    if (!IsDrawableLocked(w) || w->desktop)
        return;
    if (HasFrameLocked(w)) {
        w->ncDirty = true;
        WakeLocked(w);
    }
    if (descendants)
        for (Window* c : w->children)
            InvalidateFrameLocked(c, true);
}

bool TakeFrameLocked(Window* w)
{
    if (!w->ncDirty)
        return false;
    w->ncDirty = false;
    return true;
}

void FlushFrame(HWND hwnd)
{
    {
        // The flag is tested and cleared under one lock, so one mark leads to one WM_NCPAINT. The
        // message goes out after the lock is released, because PaintNonClient takes Lock() itself.
        std::lock_guard<std::mutex> lock(Lock());
        Window* w = FindLocked(hwnd);
        if (!w || !IsDrawableLocked(w) || !TakeFrameLocked(w))
            return;
    }
    SendMessageA(hwnd, WM_NCPAINT, 1, 0);
}

void PaintNonClient(HWND hwnd)
{
    Layout l;
    if (!ReadLayout(hwnd, l))
        return;
    HDC hdc = GetDCEx(hwnd, nullptr, DCX_WINDOW | DCX_CACHE | DCX_USESTYLE);
    if (!hdc)
        return;
    // Nothing of this reaches the client area.
    ExcludeClipRect(hdc, l.client.left, l.client.top, l.client.right, l.client.bottom);
    DrawFrame(hdc, l);
    if (l.caption)
        DrawCaption(hdc, hwnd, l);
    DrawClientEdges(hdc, l);
    ReleaseDC(hwnd, hdc);
}

LRESULT NonClientHitTest(HWND hwnd, POINT screen)
{
    Layout l;
    RECT window;
    {
        // The window rectangle and the layout are read under the same lock; a move between the two
        // would shift the point against the layout.
        std::lock_guard<std::mutex> lock(Lock());
        Window* w = FindLocked(hwnd);
        if (!w)
            return HTNOWHERE;
        window = WindowRectScreenLocked(w);
        if (!MakeLayoutLocked(w, l)) {
            // Minimised: no frame of ours.
            if (Contains(ClientRectScreenLocked(w), screen))
                return HTCLIENT;
            return Contains(window, screen) ? HTBORDER : HTNOWHERE;
        }
    }
    return HitTestLayout(l, POINT{screen.x - window.left, screen.y - window.top});
}

void NonClientButtonDown(HWND hwnd, WPARAM hit, POINT screen)
{
    Layout l;
    if (!ReadLayout(hwnd, l))
        return;
    if (hit == HTCAPTION) {
        // The low four bits of a WM_SYSCOMMAND code are free for extra data, and here they carry
        // the hit code.
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, MAKELPARAM(screen.x, screen.y));
        return;
    }
    if (hit == HTSYSMENU) {
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | HTSYSMENU, MAKELPARAM(screen.x, screen.y));
        return;
    }
    if (hit != HTCLOSE && hit != HTMAXBUTTON && hit != HTMINBUTTON)
        return;
    if ((hit == HTMAXBUTTON && !l.maxEnabled) || (hit == HTMINBUTTON && !l.minEnabled))
        return;
    // The capture keeps mouse messages coming when the pointer leaves the window. The pressed
    // state is set before the redraw because DrawButtons reads it.
    SetCapture(hwnd);
    SetPressed(hwnd, hit);
    RedrawCaptionButtons(hwnd);
    bool over = true;
    POINT last = screen;
    bool done = TrackPress(
        hwnd,
        [&](POINT at) {
            // The layout is read again for each position, since messages dispatched during the
            // press can resize or destroy the window. The buttons are redrawn only when the
            // pointer enters or leaves the pressed one.
            Layout now;
            bool inside = ReadLayout(hwnd, now) && HitTestLayout(now, ToWindow(hwnd, at)) == static_cast<LRESULT>(hit);
            if (inside != over) {
                over = inside;
                SetPressed(hwnd, over ? hit : HTNOWHERE);
                RedrawCaptionButtons(hwnd);
            }
            return true;
        },
        last, true);
    // This comes before the last redraw, so that the button is drawn up again, and before the
    // window check, so that nothing stays behind for a destroyed window.
    SetPressed(nullptr, HTNOWHERE);
    if (!IsWindow(hwnd))
        return;
    if (GetCapture() == hwnd)
        ReleaseCapture();
    RedrawCaptionButtons(hwnd);
    if (!done || !over)
        return;
    // Reached only after a release over the button; Escape or dragging off it sends nothing.
    // Maximize or restore is chosen by the style read when the press began.
    WPARAM command = hit == HTCLOSE      ? SC_CLOSE
                     : hit == HTMINBUTTON ? SC_MINIMIZE
                     : (l.style & WS_MAXIMIZE) ? SC_RESTORE
                                               : SC_MAXIMIZE;
    SendMessageA(hwnd, WM_SYSCOMMAND, command, MAKELPARAM(last.x, last.y));
}

void NonClientDoubleClick(HWND hwnd, WPARAM hit)
{
    if (hit != HTCAPTION)
        return;
    DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    if (!(style & WS_MAXIMIZEBOX) || !(style & WS_SYSMENU))
        return;
    SendMessageA(hwnd, WM_SYSCOMMAND, (style & (WS_MAXIMIZE | WS_MINIMIZE)) ? SC_RESTORE : SC_MAXIMIZE, 0);
}

void MoveWindowWithMouse(HWND hwnd, POINT screen)
{
    if (IsZoomed(hwnd))
        return;
    RECT start{};
    GetWindowRect(hwnd, &start);
    // SetWindowPos takes parent client coordinates for a child and screen coordinates for a
    // top-level window, so origin is converted to match.
    HWND parent = (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr;
    POINT origin{start.left, start.top};
    if (parent)
        ScreenToClient(parent, &origin);
    // The move begins once the pointer leaves the drag distance; a release
    // before that is left to the window as a click.
    bool moving = false;
    const LONG dragX = GetSystemMetrics(SM_CXDRAG), dragY = GetSystemMetrics(SM_CYDRAG);
    // Each position is worked out from the start of the press, not from the previous step, so no
    // error builds up: origin 100,50, pressed at 110,60, pointer at 130,65 gives 120,55.
    auto place = [&](POINT at) {
        SetWindowPos(hwnd, nullptr, origin.x + at.x - screen.x, origin.y + at.y - screen.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    POINT last = screen;
    for (;;) {
        MSG m;
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
            // The button is up but no release is queued. If the pointer ended beyond the drag
            // distance, the window still makes its move in one step, between the same pair of
            // messages as a tracked move.
            if (GetAsyncKeyState(VK_LBUTTON) >= 0) {
                GetCursorPos(&last);
                if (std::abs(last.x - screen.x) > dragX || std::abs(last.y - screen.y) > dragY) {
                    SendMessageA(hwnd, WM_ENTERSIZEMOVE, 0, 0);
                    place(last);
                    SendMessageA(hwnd, WM_EXITSIZEMOVE, 0, 0);
                }
                return;
            }
            PlatWaitForQueue(100, QS_ALLINPUT);
            continue;
        }
        if (IsLeftUp(m.message))
            return; // a click
        if (IsMouse(m.message) && !IsMouseMove(m.message))
            return;
        PeekMessageA(&m, nullptr, m.message, m.message, PM_REMOVE);
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        if (!IsMouseMove(m.message)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
            if (!IsWindow(hwnd))
                return;
            continue;
        }
        // One axis is enough, and the distance must be exceeded: with a drag distance of 4, an
        // offset of 4 still waits and 5 starts the move.
        if (std::abs(m.pt.x - screen.x) > dragX || std::abs(m.pt.y - screen.y) > dragY) {
            moving = true;
            last = m.pt;
            break;
        }
    }
    if (!moving)
        return;
    SendMessageA(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    SetCapture(hwnd);
    place(last);
    bool done = TrackPress(
        hwnd,
        [&](POINT at) {
            place(at);
            return true;
        },
        last, true);
    if (!IsWindow(hwnd))
        return;
    // A cancelled move goes back to origin, which place never changes.
    if (!done)
        SetWindowPos(hwnd, nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (GetCapture() == hwnd)
        ReleaseCapture();
    SendMessageA(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

RECT FrameInsets(HWND hwnd)
{
    Layout l;
    if (!ReadLayout(hwnd, l))
        return RECT{};
    // These are distances from the four sides, not a rectangle: a sizing frame of 4 with the
    // normal caption gives {4, 23, 4, 4}. Client edges and scroll bars are not counted.
    return RECT{l.inner.left, l.inner.top, l.width - l.inner.right, l.height - l.inner.bottom};
}

} // namespace platuser
