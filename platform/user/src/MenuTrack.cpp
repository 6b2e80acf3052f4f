// Popup menus on the screen: their windows, layout and painting, and the
// modal loop of TrackPopupMenu.
#include "MenuInternal.h"

#include "plat/gdi.h"
#include "plat/user.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <new>

namespace {

// Class name shared by the popup windows of all levels; each window finds its Level through a
// pointer kept in its extra bytes.
const char kMenuClass[] = "#32768";

// Geometry of the classic look.
constexpr int kFrame = 3;         // raised edge of 2 pixels and a pixel of menu colour
// Layout adds these columns to the text width and PaintLevel takes them off again, so both must
// read the same constants or the text is clipped or runs into the marks.
constexpr int kCheckColumn = 18;  // left of the text: the check mark
constexpr int kArrowColumn = 16;  // right of the text: the submenu arrow
constexpr int kAccelGap = 14;     // between the text and the accelerator
constexpr int kSeparatorHeight = 9;

// Shared by the whole process while each thread tracks its own menu, hence atomic; OpenTop loads
// it once per menu, so a change affects the next menu opened.
std::atomic<PLATPOPUPMENUHOOK> gHook{nullptr};

using platmenu::ItemView;

bool IsSeparator(const ItemView& item)
{
    return (item.type & MFT_SEPARATOR) != 0;
}

// Disabled and grayed count as the same here: such an item can be highlighted, but Choose ignores
// it and Openable keeps its submenu shut.
bool IsGrayed(const ItemView& item)
{
    return (item.state & (MF_GRAYED | MF_DISABLED)) != 0;
}

// The label and the accelerator text of an item.
void SplitText(const std::string& text, std::string* label, std::string* accel)
{
    // Splits at the first tab: "Save\tCtrl+S" gives "Save" and "Ctrl+S". Without a tab, find
    // answers npos, so substr takes the whole text as the label.
    size_t tab = text.find('\t');
    *label = text.substr(0, tab);
    *accel = tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

// The item's mnemonic (lower case), 0 without one.
int Mnemonic(const std::string& text)
{
    // Stops at the tab, so an ampersand in the accelerator text is not taken for a mnemonic; i + 1
    // < size also keeps a lone ampersand at the end from reading past the text.
    for (size_t i = 0; i + 1 < text.size() && text[i] != '\t'; ++i) {
        if (text[i] != '&')
            continue;
        // A doubled ampersand is a literal one, so both are skipped: "R&&D &Log" yields 'l', not
        // 'd'.
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return std::tolower(static_cast<unsigned char>(text[i + 1]));
    }
    return 0;
}

// One open popup. items and rects run in parallel, one rectangle per item including separators.
// Tracker holds each Level by unique_ptr, so its address stays put while levels_ grows; the
// window's stored pointer and the references held across Prepare depend on that.
struct Level {
    HMENU menu = nullptr;
    HWND hwnd = nullptr;
    std::vector<ItemView> items;
    std::vector<RECT> rects;  // client coordinates
    // The window's place on the screen, set by Show; mouse hits, submenu placement and ItemRect
    // are worked out from it, not from the window.
    RECT screen{};
    // Index of the highlighted item, -1 for none. While a submenu is open, it is the item that
    // opened it.
    int hot = -1;
    int width = 0;
    int height = 0;
};

// A stock object, so callers must not delete it. Layout measures and PaintLevel draws with this
// same font, which keeps the measured widths valid.
HFONT MenuFont()
{
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Must run after items is filled and before Show, which takes the window size from width and
// height. A first pass measures the texts, a second stacks the rows.
void Layout(Level& level)
{
    // A memory DC is enough, since the text is only measured here and no window exists yet.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, MenuFont());
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // The floor of 16 keeps rows tall enough for the marks with a small font, and also holds if
    // the zeroed metrics are never filled.
    int itemHeight = std::max<int>(tm.tmHeight + 5, 16);
    int textWidth = 0;
    int accelWidth = 0;
    for (const ItemView& item : level.items) {
        if (IsSeparator(item))
            continue;
        std::string label, accel;
        SplitText(item.text, &label, &accel);
        RECT r{0, 0, 0, 0};
        // DT_CALCRECT measures without drawing. The label keeps prefix handling, so a mnemonic's
        // ampersand adds no width; the accelerator below uses DT_NOPREFIX, as it does when
        // painted.
        DrawTextA(dc, label.c_str(), -1, &r, DT_SINGLELINE | DT_CALCRECT);
        textWidth = std::max<int>(textWidth, r.right - r.left);
        if (!accel.empty()) {
            RECT a{0, 0, 0, 0};
            DrawTextA(dc, accel.c_str(), -1, &a, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
            accelWidth = std::max<int>(accelWidth, a.right - a.left);
        }
    }
    // The old font goes back first, because a DC should not be deleted with a foreign object still
    // selected.
    SelectObject(dc, oldFont);
    DeleteDC(dc);

    // With the widest label 60 and the widest accelerator 40 this is 6 + 18 + 60 + 14 + 40 + 16 =
    // 154; with no accelerators the gap drops out too, giving 100.
    level.width = 2 * kFrame + kCheckColumn + textWidth + (accelWidth ? kAccelGap + accelWidth : 0) + kArrowColumn;
    level.rects.clear();
    int y = kFrame;
    for (const ItemView& item : level.items) {
        int h = IsSeparator(item) ? kSeparatorHeight : itemHeight;
        // Rows span the width between the frames. With 18-pixel rows, an item, a separator and an
        // item lie at 3 to 21, 21 to 30 and 30 to 48, and the height becomes 51.
        level.rects.push_back(RECT{kFrame, y, level.width - kFrame, y + h});
        y += h;
    }
    level.height = y + kFrame;
}

void FillColor(HDC dc, const RECT& r, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void DrawCheck(HDC dc, int cx, int cy, bool radio, COLORREF color)
{
    if (radio) {
        // Widths of the dot's seven rows, centred on the row cy. A row of 5 runs from cx - 3 up to
        // but not including cx + 2.
        static const int kRows[] = {1, 3, 5, 5, 5, 3, 1};
        for (int i = 0; i < 7; ++i)
            FillColor(dc, RECT{cx - kRows[i] / 2 - 1, cy - 3 + i, cx + kRows[i] / 2, cy - 2 + i}, color);
        return;
    }
    // A tick: three pixels thick, down for three columns, then up for four.
    for (int i = 0; i < 7; ++i) {
        // The tops of the seven columns are cy-1, cy, cy+1, then cy, cy-1, cy-2, cy-3, so the
        // stroke turns at the third column.
        int y = i < 3 ? cy - 1 + i : cy + 1 - (i - 2);
        FillColor(dc, RECT{cx - 4 + i, y, cx - 3 + i, y + 3}, color);
    }
}

void DrawArrow(HDC dc, int x, int cy, COLORREF color)
{
    // Four columns, 7, 5, 3 and 1 pixels tall, form a triangle pointing right with its tip on the
    // row cy.
    for (int i = 0; i < 4; ++i)
        FillColor(dc, RECT{x + i, cy - 3 + i, x + i + 1, cy + 4 - i}, color);
}

// Label and accelerator share one rectangle, aligned to opposite ends; Layout made it wide enough
// for both with the gap between. Taking r by value leaves the caller's rectangle alone.
void DrawLabel(HDC dc, const std::string& label, const std::string& accel, RECT r, COLORREF color)
{
    SetTextColor(dc, color);
    DrawTextA(dc, label.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (!accel.empty())
        DrawTextA(dc, accel.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
}

void PaintLevel(HDC dc, const Level& level)
{
    RECT client{0, 0, level.width, level.height};
    // Covers the whole client area, which is why the window procedure can skip erasing. The edge
    // and the rows are drawn over it, so this has to come first.
    FillColor(dc, client, GetSysColor(COLOR_MENU));
    DrawEdge(dc, &client, EDGE_RAISED, BF_RECT);
    HGDIOBJ oldFont = SelectObject(dc, MenuFont());
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < level.items.size() && i < level.rects.size(); ++i) {
        const ItemView& item = level.items[i];
        RECT r = level.rects[i];
        if (IsSeparator(item)) {
            // A two-pixel strip in the middle of the row: with a height of 9 it covers top + 3 to
            // top + 5.
            RECT line{r.left, r.top + kSeparatorHeight / 2 - 1, r.right, r.top + kSeparatorHeight / 2 + 1};
            DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
            continue;
        }
        bool hot = static_cast<int>(i) == level.hot;
        bool grayed = IsGrayed(item);
        COLORREF text = GetSysColor(COLOR_MENUTEXT);
        if (hot) {
            FillColor(dc, r, GetSysColor(COLOR_HIGHLIGHT));
            text = grayed ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_HIGHLIGHTTEXT);
        } else if (grayed) {
            text = GetSysColor(COLOR_GRAYTEXT);
        }
        std::string label, accel;
        SplitText(item.text, &label, &accel);
        RECT textRect{r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom};
        // The embossed look is for the plain background only; a highlighted grayed item gets flat
        // grey text on the bar. The check mark below follows the same rule.
        if (grayed && !hot) {
            // Embossed: a highlight one pixel down and right, grey text above.
            RECT shadow = textRect;
            OffsetRect(&shadow, 1, 1);
            DrawLabel(dc, label, accel, shadow, GetSysColor(COLOR_3DHILIGHT));
            text = GetSysColor(COLOR_3DSHADOW);
        }
        DrawLabel(dc, label, accel, textRect, text);
        int cy = (r.top + r.bottom) / 2;
        if (item.state & MF_CHECKED) {
            if (grayed && !hot)
                DrawCheck(dc, r.left + kCheckColumn / 2 + 1, cy + 1, (item.type & MFT_RADIOCHECK) != 0,
                          GetSysColor(COLOR_3DHILIGHT));
            DrawCheck(dc, r.left + kCheckColumn / 2, cy, (item.type & MFT_RADIOCHECK) != 0, text);
        }
        if (item.sub)
            DrawArrow(dc, r.right - kArrowColumn / 2 - 2, cy, text);
    }
    SelectObject(dc, oldFont);
}

// Handles painting and activation only. Mouse and keyboard input is picked out by RunLoop before
// dispatch, so menu behaviour belongs in Tracker, not here.
LRESULT MenuWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // Null before Show stores the pointer and after CloseFrom clears it; BeginPaint and
        // EndPaint still run then, so the update region is validated and WM_PAINT does not repeat.
        if (auto* level = reinterpret_cast<const Level*>(GetWindowLongPtrA(hwnd, 0)))
            PaintLevel(dc, *level);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Claims the background as erased, since PaintLevel fills it; erasing as well would make
        // the menu flicker on each change of highlight.
        return 1;
    case WM_MOUSEACTIVATE:
        // A click on the menu must not take activation away from the owner's window.
        return MA_NOACTIVATE;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// Registers on first use; later calls find the class and answer true at once, so it can run before
// every menu.
bool RegisterMenuClass()
{
    WNDCLASSA wc{};
    if (GetClassInfoA(nullptr, kMenuClass, &wc))
        return true;
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = MenuWindowProc;
    // Room for the Level pointer that Show stores at offset 0.
    wc.cbWndExtra = sizeof(void*);
    wc.lpszClassName = kMenuClass;
    return RegisterClassA(&wc) != 0;
}

// Keeps a span of `size` starting at *pos on [0, limit), flipping it to
// end at `flip` first when that fits.
void KeepOnScreen(int* pos, int size, int limit, int flip, bool mayFlip)
{
    // With a limit of 1024, a span of 100 at 1000 would end at 1100, so it flips to 900 and ends
    // at 1000. If flipping is not allowed or would start below 0, the next test pushes it back to
    // end at the limit.
    if (*pos + size > limit && mayFlip && flip - size >= 0)
        *pos = flip - size;
    if (*pos + size > limit)
        *pos = limit - size;
    // Comes last so that a span larger than the screen starts at 0 and loses its far end, not its
    // first items.
    if (*pos < 0)
        *pos = 0;
}

// State of one menu session: the stack of open levels, top menu first, and the outcome. RunLoop
// feeds it input until Done. Mouse input may act on any level, keys act on the deepest one; both
// work through Select, OpenSub and Choose, and opening or selecting at one depth closes what lies
// below it.
class Tracker {
public:
    Tracker(HWND owner, UINT flags) : owner_(owner), flags_(flags), notify_(!(flags & TPM_NONOTIFY)) {}
    ~Tracker() { CloseFrom(0); }
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    // Asks the owner to get the menu ready; answers its items.
    bool Prepare(HMENU menu, int position, Level* level)
    {
        // Sent before the snapshot, so that items the owner adds, checks or grays in reply are
        // shown. Later changes to the menu do not reach the copied items.
        if (notify_)
            SendMessageA(owner_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(position, FALSE));
        level->menu = menu;
        if (!platmenu::Snapshot(menu, &level->items))
            return false;
        Layout(*level);
        return true;
    }

    // Takes ownership of a level that Layout has sized. On failure the level is freed and levels_
    // is unchanged.
    bool Show(std::unique_ptr<Level> level, int x, int y)
    {
        level->screen = RECT{x, y, x + level->width, y + level->height};
        HWND root = GetAncestor(owner_, GA_ROOT);
        level->hwnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kMenuClass, "", WS_POPUP, x, y, level->width,
                                      level->height, root ? root : owner_, nullptr, nullptr, nullptr);
        if (!level->hwnd)
            return false;
        // The window is created hidden and gets its pointer before it is shown, so its first paint
        // already finds the level. The pointer does not own; CloseFrom clears it before the level
        // goes.
        SetWindowLongPtrA(level->hwnd, 0, reinterpret_cast<LONG_PTR>(level.get()));
        // Shown without activation, so the owner's window keeps its active look and the focus.
        SetWindowPos(level->hwnd, HWND_TOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        levels_.push_back(std::move(level));
        return true;
    }

    HWND TopWindow() const { return levels_.empty() ? nullptr : levels_[0]->hwnd; }

    // Finds only menus open at the moment and answers in screen coordinates, hence the offset by
    // the level's origin; false for a closed menu or an index past the end.
    bool ItemRect(HMENU menu, UINT item, RECT* rect) const
    {
        for (const auto& level : levels_) {
            if (level->menu != menu || item >= level->rects.size())
                continue;
            *rect = level->rects[item];
            OffsetRect(rect, level->screen.left, level->screen.top);
            return true;
        }
        return false;
    }
    bool Done() const { return done_; }
    UINT Chosen() const { return chosen_; }
    // Only marks the end; the windows stay until CloseFrom, so this can be called from a message
    // handler while the loop is running.
    void Cancel()
    {
        done_ = true;
        chosen_ = 0;
    }

    void Mouse(const MSG& msg)
    {
        // The top window has the capture, so the coordinates are relative to it even over a
        // submenu and can be negative. They are converted to the screen and then tested against
        // every level.
        POINT pt{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
        ClientToScreen(msg.hwnd, &pt);
        int item = -1;
        int depth = HitTest(pt, &item);
        switch (msg.message) {
        case WM_MOUSEMOVE:
            if (depth < 0) {
                Level& last = *levels_.back();
                // Leaving the menus drops the highlight of a plain item, but an item with a
                // submenu keeps it.
                if (last.hot >= 0 && !last.items[static_cast<size_t>(last.hot)].sub)
                    Select(static_cast<int>(levels_.size()) - 1, -1, false);
                return;
            }
            // Moves within the highlighted item of the deepest level are ignored, so a submenu
            // just closed with the Left key does not reopen when the mouse stirs.
            if (item != levels_[static_cast<size_t>(depth)]->hot ||
                static_cast<int>(levels_.size()) > depth + 1)
                HoverItem(depth, item);
            return;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            // A press outside all levels dismisses the menu, while a release outside does nothing;
            // the click that brought the menu up can thus end without closing it.
            if (depth < 0)
                Cancel();
            else if (item >= 0)
                HoverItem(depth, item);
            return;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            if (msg.message == WM_RBUTTONUP && !(flags_ & TPM_RIGHTBUTTON))
                return;
            if (depth >= 0 && item >= 0)
                Choose(depth, item, true);
            return;
        default:
            return;
        }
    }

    void Key(UINT vk)
    {
        // Keys go to the deepest open level; RunLoop calls this only with a window shown, so
        // levels_ is not empty.
        int depth = static_cast<int>(levels_.size()) - 1;
        Level& level = *levels_.back();
        switch (vk) {
        case VK_DOWN:
        case VK_UP:
            Select(depth, Step(level, level.hot, vk == VK_DOWN ? 1 : -1), false);
            return;
        case VK_RIGHT:
            if (level.hot >= 0 && Openable(level.items[static_cast<size_t>(level.hot)]))
                OpenSub(depth, level.hot, true);
            return;
        case VK_LEFT:
            // The parent keeps its highlight on the item that led here, so the arrow keys carry on
            // from there.
            if (depth > 0)
                CloseFrom(depth);
            return;
        case VK_ESCAPE:
            if (depth > 0)
                CloseFrom(depth);
            else
                Cancel();
            return;
        case VK_RETURN:
            if (level.hot >= 0)
                Choose(depth, level.hot, false);
            return;
        default:
            return;
        }
    }

    void Char(int c)
    {
        int depth = static_cast<int>(levels_.size()) - 1;
        Level& level = *levels_.back();
        int want = std::tolower(c);
        std::vector<int> matches;
        for (size_t i = 0; i < level.items.size(); ++i)
            if (!IsSeparator(level.items[i]) && Mnemonic(level.items[i].text) == want)
                matches.push_back(static_cast<int>(i));
        if (matches.empty())
            return;
        // A unique mnemonic acts at once. Select comes first so that the owner hears of the item
        // before it is chosen, and a grayed one is at least highlighted.
        if (matches.size() == 1) {
            Select(depth, matches[0], false);
            Choose(depth, matches[0], false);
            return;
        }
        // Repeated keys walk through the matches: with matches 0, 2 and 5 and item 2 highlighted,
        // 5 is next, and after 5 it wraps to 0.
        int next = matches[0];
        for (int m : matches)
            if (m > level.hot) {
                next = m;
                break;
            }
        Select(depth, next, false);
    }

    // Closes the levels from `depth` down.
    void CloseFrom(size_t depth)
    {
        while (levels_.size() > depth) {
            // Deepest level first, and off the stack before its window is destroyed, so messages
            // sent during destruction no longer find it in levels_. IsWindow covers windows
            // already destroyed along with their owner.
            std::unique_ptr<Level> level = std::move(levels_.back());
            levels_.pop_back();
            if (level->hwnd && IsWindow(level->hwnd)) {
                SetWindowLongPtrA(level->hwnd, 0, 0);
                DestroyWindow(level->hwnd);
            }
        }
    }

    // True means the menu was dealt with, either by a window now open or by a hook answer of 0 or
    // more, in which case no window exists. A negative answer falls through to the normal display.
    bool OpenTop(HMENU menu, int x, int y, bool hooked, int* hookAnswer)
    {
        auto level = std::unique_ptr<Level>(new (std::nothrow) Level());
        if (!level || !Prepare(menu, 0, level.get()))
            return false;
        if (hooked) {
            if (PLATPOPUPMENUHOOK hook = gHook.load()) {
                *hookAnswer = hook(menu, flags_, x, y, owner_);
                if (*hookAnswer >= 0)
                    return true;
            }
        }
        LONG sw = 0, sh = 0;
        PlatGetDisplaySize(&sw, &sh);
        int left = x;
        int top = y;
        if (flags_ & TPM_CENTERALIGN)
            left = x - level->width / 2;
        else if (flags_ & TPM_RIGHTALIGN)
            left = x - level->width;
        if (flags_ & TPM_VCENTERALIGN)
            top = y - level->height / 2;
        else if (flags_ & TPM_BOTTOMALIGN)
            top = y - level->height;
        // Flipping is for the default alignment only: a menu that would run off the right edge
        // then ends at x. Centred or right-aligned menus are just pushed back.
        KeepOnScreen(&left, level->width, sw, x, !(flags_ & (TPM_CENTERALIGN | TPM_RIGHTALIGN)));
        KeepOnScreen(&top, level->height, sh, y, !(flags_ & (TPM_VCENTERALIGN | TPM_BOTTOMALIGN)));
        return Show(std::move(level), left, top);
    }

private:
    // Answers the depth hit, or -1 outside all levels. A hit on a frame or separator gives the
    // depth with item -1.
    int HitTest(POINT pt, int* item) const
    {
        // Deepest first, because a submenu overlaps its parent's edge by the frame width and lies
        // on top there.
        for (int d = static_cast<int>(levels_.size()) - 1; d >= 0; --d) {
            const Level& level = *levels_[static_cast<size_t>(d)];
            if (!PtInRect(&level.screen, pt))
                continue;
            POINT local{pt.x - level.screen.left, pt.y - level.screen.top};
            *item = -1;
            for (size_t i = 0; i < level.rects.size(); ++i)
                if (PtInRect(&level.rects[i], local) && !IsSeparator(level.items[i]))
                    *item = static_cast<int>(i);
            return d;
        }
        return -1;
    }

    static bool Openable(const ItemView& item) { return item.sub && !IsGrayed(item); }

    static int Step(const Level& level, int from, int dir)
    {
        int n = static_cast<int>(level.items.size());
        if (n == 0)
            return -1;
        // With nothing highlighted the walk starts just outside the list: of 3 items, down goes
        // from -1 to 0 and up goes from 3 to 2.
        int i = from < 0 ? (dir > 0 ? -1 : n) : from;
        for (int k = 0; k < n; ++k) {
            // Adding n keeps the remainder from going negative and wraps both ways. At most n
            // steps are taken, so a menu of separators alone ends with -1; grayed items are stops
            // too.
            i = (i + dir + n) % n;
            if (!IsSeparator(level.items[static_cast<size_t>(i)]))
                return i;
        }
        return -1;
    }

    // Whether the item's submenu is the level open below it.
    bool IsOpen(int depth, int item) const
    {
        const Level& level = *levels_[static_cast<size_t>(depth)];
        return levels_.size() > static_cast<size_t>(depth) + 1 && level.hot == item &&
               levels_[static_cast<size_t>(depth) + 1]->menu == level.items[static_cast<size_t>(item)].sub;
    }

    void HoverItem(int depth, int item)
    {
        Select(depth, item, true);
        // Checked after Select, which may have closed the submenu. IsOpen prevents an open submenu
        // from being rebuilt on each mouse move.
        if (item >= 0 && Openable(levels_[static_cast<size_t>(depth)]->items[static_cast<size_t>(item)]) &&
            !IsOpen(depth, item))
            OpenSub(depth, item, false);
    }

    // Highlights an item of a level (-1: none); another item than the
    // highlighted one closes the levels below.
    void Select(int depth, int item, bool mouse)
    {
        Level& level = *levels_[static_cast<size_t>(depth)];
        // Returning early keeps the levels below open and spares the owner a repeated
        // WM_MENUSELECT.
        if (level.hot == item)
            return;
        CloseFrom(static_cast<size_t>(depth) + 1);
        level.hot = item;
        InvalidateRect(level.hwnd, nullptr, FALSE);
        if (!notify_ || item < 0)
            return;
        const ItemView& it = level.items[static_cast<size_t>(item)];
        UINT flags = it.state | it.type | MF_HILITE | (mouse ? MF_MOUSESELECT : 0) | (it.sub ? MF_POPUP : 0);
        // WM_MENUSELECT names an item with a submenu by its position and a command by its
        // identifier.
        UINT idOrPos = it.sub ? static_cast<UINT>(item) : it.id;
        SendMessageA(owner_, WM_MENUSELECT, MAKEWPARAM(idOrPos, flags), reinterpret_cast<LPARAM>(level.menu));
    }

    // Answers nothing: if the submenu cannot be read, is empty or gets no window, the parent
    // simply stays as it is. The owner has had WM_INITMENUPOPUP by then.
    void OpenSub(int depth, int item, bool selectFirst)
    {
        CloseFrom(static_cast<size_t>(depth) + 1);
        Level& parent = *levels_[static_cast<size_t>(depth)];
        const ItemView& it = parent.items[static_cast<size_t>(item)];
        auto level = std::unique_ptr<Level>(new (std::nothrow) Level());
        if (!level || !Prepare(it.sub, item, level.get()) || level->items.empty())
            return;
        LONG sw = 0, sh = 0;
        PlatGetDisplaySize(&sw, &sh);
        const RECT& r = parent.rects[static_cast<size_t>(item)];
        int x = parent.screen.right - kFrame;
        // The frame is taken off so that the first submenu row lines up with the parent's item; x
        // overlaps the parent's edge by the same amount.
        int y = parent.screen.top + r.top - kFrame;
        // Moves to the parent's left side when the right has no room: for a parent from 900 to
        // 1000, a width of 80 and a screen of 1024, x goes from 997 to 823.
        if (x + level->width > sw)
            x = parent.screen.left - level->width + kFrame;
        KeepOnScreen(&x, level->width, sw, x, false);
        KeepOnScreen(&y, level->height, sh, y, false);
        if (!Show(std::move(level), x, y))
            return;
        if (selectFirst)
            Select(depth + 1, Step(*levels_.back(), -1, 1), false);
    }

    // A command item ends the menu; a submenu item opens its submenu (from
    // the keyboard with its first item highlighted).
    void Choose(int depth, int item, bool mouse)
    {
        const ItemView& it = levels_[static_cast<size_t>(depth)]->items[static_cast<size_t>(item)];
        // Leaves the menu open, so a click or Enter on a grayed item has no effect.
        if (IsSeparator(it) || IsGrayed(it))
            return;
        if (it.sub) {
            if (!IsOpen(depth, item))
                OpenSub(depth, item, !mouse);
            else if (!mouse)
                Select(depth + 1, Step(*levels_[static_cast<size_t>(depth) + 1], -1, 1), false);
            return;
        }
        done_ = true;
        chosen_ = it.id;
    }

    HWND owner_;
    UINT flags_;
    bool notify_;
    bool done_ = false;
    UINT chosen_ = 0;
    std::vector<std::unique_ptr<Level>> levels_;
};

// Set while this thread tracks a menu. It limits a thread to one menu and lets EndMenu and
// GetMenuItemRect reach the session from inside message handlers.
thread_local Tracker* tTracker = nullptr;

bool IsMouseMessage(UINT msg)
{
    return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST;
}

// Runs the menu's loop; answers the command chosen (0 for none) and
// whether a WM_QUIT ended it.
UINT RunLoop(Tracker& tracker, HWND owner, bool notify, bool* quit, WPARAM* quitCode)
{
    HWND top = tracker.TopWindow();
    // Brings mouse input outside the popups to the top window too, which is how a press elsewhere
    // is seen. Losing the capture later ends the menu.
    SetCapture(top);
    bool idleSent = false;
    while (!tracker.Done()) {
        MSG msg;
        // WM_ENTERIDLE goes out once each time the queue runs dry, and the next message rearms it.
        // The continue tests Done again, since the owner may have called EndMenu in its handler.
        if (notify && !idleSent && !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            idleSent = true;
            SendMessageA(owner, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(top));
            continue;
        }
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            *quit = true;
            *quitCode = msg.wParam;
            tracker.Cancel();
            break;
        }
        // Any message can have led to the owner or menu being destroyed or the capture moving, so
        // this is tested after each wait and before the message is used.
        if (got < 0 || !IsWindow(owner) || !IsWindow(top) || GetCapture() != top) {
            tracker.Cancel();
            break;
        }
        idleSent = false;
        if (IsMouseMessage(msg.message) && msg.hwnd == top) {
            tracker.Mouse(msg);
        } else if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            UINT vk = static_cast<UINT>(msg.wParam);
            // Navigation keys act at once; other keys are translated so that their character
            // returns through this loop as a mnemonic. Neither kind is dispatched, so the focused
            // window sees no typing.
            if (vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_RETURN ||
                vk == VK_ESCAPE)
                tracker.Key(vk);
            else
                TranslateMessage(&msg);
        } else if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
            // The mask keeps the value within the range that tolower accepts.
            tracker.Char(static_cast<int>(msg.wParam & 0xFF));
        } else if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) {
            // taken by the menu
        } else {
            DispatchMessageA(&msg);
        }
    }
    // The capture may already belong to another window, which must keep it.
    if (GetCapture() == top)
        ReleaseCapture();
    return tracker.Chosen();
}

} // namespace

extern "C" {

// Checks, then opens the menu, runs the loop until a choice or cancel, closes the windows and only
// then reports to the owner. The result is the command with TPM_RETURNCMD, 0 if cancelled; without
// it, TRUE whenever the menu was dealt with, even if nothing was chosen.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS /*params*/)
{
    if (!IsMenu(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (!IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (tTracker) {
        SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
        return FALSE;
    }
    if (!RegisterMenuClass())
        return FALSE;
    bool notify = !(flags & TPM_NONOTIFY);
    Tracker tracker(owner, flags);
    // Set before the first message to the owner, so a handler that tries to open a second menu
    // gets ERROR_POPUP_ALREADY_ACTIVE.
    tTracker = &tracker;
    if (notify)
        SendMessageA(owner, WM_ENTERMENULOOP, TRUE, 0);
    int hookAnswer = PLAT_POPUPMENU_SHOW;
    bool shown = tracker.OpenTop(menu, x, y, true, &hookAnswer);
    UINT chosen = 0;
    bool quit = false;
    WPARAM quitCode = 0;
    if (shown && hookAnswer >= 0)
        chosen = static_cast<UINT>(hookAnswer);
    else if (shown)
        chosen = RunLoop(tracker, owner, notify, &quit, &quitCode);
    // Windows and tTracker go before the closing messages, so the owner's handlers find no menu on
    // the screen and may track a new one.
    tracker.CloseFrom(0);
    tTracker = nullptr;
    if (notify && IsWindow(owner)) {
        // Flags of 0xFFFF with a null menu are the standard sign that the menu has closed.
        SendMessageA(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        SendMessageA(owner, WM_EXITMENULOOP, TRUE, 0);
        // Posted, not sent, so the command runs after this call has returned. It is withheld when
        // the caller gets it as the return value.
        if (chosen && !(flags & TPM_RETURNCMD))
            PostMessageA(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    }
    // The loop took WM_QUIT off the queue; posting it again lets the caller's own message loop end
    // with the same exit code.
    if (quit)
        PostQuitMessage(static_cast<int>(quitCode));
    if (!shown)
        return FALSE;
    return (flags & TPM_RETURNCMD) ? static_cast<BOOL>(chosen) : TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int /*reserved*/, HWND owner, const RECT* /*rect*/)
{
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

// Works on the calling thread's menu only and leaves the closing of windows to TrackPopupMenuEx.
BOOL EndMenu()
{
    Tracker* tracker = tTracker;
    if (!tracker)
        return FALSE;
    tracker->Cancel();
    // The loop may be waiting in GetMessageA; this empty message wakes it so that it sees Done.
    // Without a window, no loop is waiting.
    if (HWND top = tracker->TopWindow())
        PostMessageA(top, WM_NULL, 0, 0);
    return TRUE;
}

// Answers only for menus the calling thread has open on the screen, and FALSE otherwise.
BOOL GetMenuItemRect(HWND /*hwnd*/, HMENU menu, UINT item, LPRECT rect)
{
    Tracker* tracker = tTracker;
    if (!tracker || !rect)
        return FALSE;
    return tracker->ItemRect(menu, item, rect) ? TRUE : FALSE;
}

// Answers the previous hook so that a caller can put it back; null turns the hook off.
PLATPOPUPMENUHOOK PlatSetPopupMenuHook(PLATPOPUPMENUHOOK hook)
{
    return gHook.exchange(hook);
}
}
