// The "SysHeader32" class: a row of column captions with widths, formats
// and item data; clicks on captions (HDS_BUTTONS) and divider drags that
// change widths, told to the parent through WM_NOTIFY.
#include "ControlsInternal.h"
#include "ListViewInternal.h"
#include "plat/user/listview.h"

#include <cstring>
#include <string>
#include <vector>

namespace platctl {
namespace {

// Reach is counted on both sides and includes the ends, so a divider at x = 50 is grabbed from 46
// through 54.
constexpr int kDividerGrip = 4; // pixels either side of a divider that grab it
constexpr int kTextMargin = 6;

// One caption. Its left edge is not stored: ItemRect, HitTest and Paint each add up the cxy of the
// items before it, so changing one width moves every later caption. The bitmap is a bare handle
// that this code stores and hands back but does not free.
struct HeaderItem {
    std::string text;
    int cxy = 0;
    int fmt = HDF_LEFT | HDF_STRING;
    LPARAM lParam = 0;
    int image = 0;
    int order = 0;
    HBITMAP bitmap = nullptr;
};

// State of one header window, made in WM_NCCREATE and destroyed in WM_NCDESTROY. A mouse press
// starts either a divider drag (tracking) or a held caption (pressed), with -1 meaning none.
// Notifications run parent code that may change the items or destroy the window, so Press, Track
// and Change fetch the state again after notifying and recheck the index before using it.
struct HeaderState {
    HFONT font = nullptr;
    HIMAGELIST images = nullptr;
    std::vector<HeaderItem> items;
    int pressed = -1;    // the caption held down
    // True while the mouse is over the held caption. It selects the sunken look and decides
    // whether the release counts as a click.
    bool pressedIn = false;
    int tracking = -1;   // the item whose right divider is dragged
    // Mouse x and item width when the drag began. Track computes each width from these two rather
    // than from the previous move, so clamping at zero builds up no error.
    int trackStartX = 0;
    int trackStartWidth = 0;
};

DWORD Style(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
}

int Count(const HeaderState& s)
{
    return static_cast<int>(s.items.size());
}

// With widths 50, 80 and 40, index 1 gives left 50 and right 130. The index must be valid, as it
// is used unchecked; a zero-width item gives an empty rectangle.
RECT ItemRect(HWND hwnd, const HeaderState& s, int index)
{
    RECT client;
    GetClientRect(hwnd, &client);
    int x = 0;
    for (int i = 0; i < index; ++i)
        x += s.items[static_cast<size_t>(i)].cxy;
    return RECT{x, 0, x + s.items[static_cast<size_t>(index)].cxy, client.bottom};
}

// Sends one header notification and returns the parent's answer. Change, and Press when a drag
// begins, take a nonzero answer as a refusal; Track takes it as a request to stop the drag. pitem
// may be null for notifications that carry no item data.
LRESULT Notify(HWND hwnd, UINT code, int item, int button, HDITEMA* pitem)
{
    NMHEADERA nm{};
    nm.iItem = item;
    nm.iButton = button;
    nm.pitem = pitem;
    return NotifyParent(hwnd, code, &nm.hdr);
}

// What a point is over: a divider (the item to its left) or a caption.
UINT HitTest(HWND hwnd, const HeaderState& s, POINT pt, int* item)
{
    *item = -1;
    RECT client;
    GetClientRect(hwnd, &client);
    if (pt.y < client.top)
        return HHT_ABOVE;
    if (pt.y >= client.bottom)
        return HHT_BELOW;
    if (pt.x < client.left)
        return HHT_TOLEFT;
    if (pt.x >= client.right)
        return HHT_TORIGHT;
    // The last divider within reach wins, so that a zero-width item can be
    // pulled open again.
    int x = 0;
    // Dividers are tried before captions, so the grip takes precedence over the caption area it
    // overlaps. With widths 50, 0 and 40 the dividers lie at 50, 50 and 90; a point at 52 matches
    // items 0 and 1, and item 1 is kept.
    int divider = -1;
    for (int i = 0; i < Count(s); ++i) {
        x += s.items[static_cast<size_t>(i)].cxy;
        if (pt.x >= x - kDividerGrip && pt.x <= x + kDividerGrip)
            divider = i;
    }
    if (divider >= 0) {
        *item = divider;
        return HHT_ONDIVIDER;
    }
    x = 0;
    for (int i = 0; i < Count(s); ++i) {
        int w = s.items[static_cast<size_t>(i)].cxy;
        if (pt.x >= x && pt.x < x + w) {
            *item = i;
            return HHT_ONHEADER;
        }
        x += w;
    }
    // Reached when the point is inside the client area but right of the last caption and out of
    // its divider's reach. The item stays -1 here, as it does for the four outside results.
    return HHT_NOWHERE;
}

// Copies only the fields named in the mask, leaving the others as they were. A negative width
// becomes 0, and null or callback text becomes an empty string. The text is copied, so the
// caller's buffer need not outlive the call.
void Store(HeaderItem& item, const HDITEMA& from)
{
    if (from.mask & HDI_WIDTH)
        item.cxy = from.cxy < 0 ? 0 : from.cxy;
    if (from.mask & HDI_TEXT)
        item.text = (from.pszText && from.pszText != LPSTR_TEXTCALLBACKA) ? from.pszText : "";
    if (from.mask & HDI_FORMAT)
        item.fmt = from.fmt;
    if (from.mask & HDI_LPARAM)
        item.lParam = from.lParam;
    if (from.mask & HDI_IMAGE)
        item.image = from.iImage;
    if (from.mask & HDI_BITMAP)
        item.bitmap = from.hbm;
    if (from.mask & HDI_ORDER)
        item.order = from.iOrder;
}

// The reverse of Store: the caller's mask chooses which fields are filled. Text goes into the
// caller's own buffer, with cchTextMax passed as its size.
void Load(const HeaderItem& item, HDITEMA& to)
{
    if (to.mask & HDI_WIDTH)
        to.cxy = item.cxy;
    if (to.mask & HDI_TEXT)
        CopyUtf8(item.text, to.pszText, to.cchTextMax);
    if (to.mask & HDI_FORMAT)
        to.fmt = item.fmt;
    if (to.mask & HDI_LPARAM)
        to.lParam = item.lParam;
    if (to.mask & HDI_IMAGE)
        to.iImage = item.image;
    if (to.mask & HDI_BITMAP)
        to.hbm = item.bitmap;
    if (to.mask & HDI_ORDER)
        to.iOrder = item.order;
}

// Changes an item as HDM_SETITEM and the user's drags do, asking first.
bool Change(HWND hwnd, int index, const HDITEMA& change)
{
    // The parent gets a copy because the notification needs a writable item. Store below reads the
    // original change, so edits the parent makes to the copy are not applied.
    HDITEMA copy = change;
    if (Notify(hwnd, HDN_ITEMCHANGINGA, index, 0, &copy))
        return false;
    HeaderState* s = State<HeaderState>(hwnd); // the parent may have changed the header meanwhile
    if (!s || index < 0 || index >= Count(*s))
        return false;
    Store(s->items[static_cast<size_t>(index)], change);
    InvalidateRect(hwnd, nullptr, TRUE);
    // Sent after the new values are stored, so a parent that reads the item back here sees them.
    // The state is not touched after this call, since the parent may alter it.
    Notify(hwnd, HDN_ITEMCHANGEDA, index, 0, &copy);
    return true;
}

int Height(HWND hwnd, const HeaderState& s)
{
    // Used when no device context or font metrics can be had. Otherwise the height is the font
    // height plus 6, so a 13-pixel font gives 19.
    int height = 17;
    HDC hdc = GetDC(hwnd);
    if (hdc) {
        HGDIOBJ old = SelectObject(hdc, ControlFont(s.font));
        TEXTMETRICA tm{};
        if (GetTextMetricsA(hdc, &tm) && tm.tmHeight > 0)
            height = tm.tmHeight + 6;
        // The old font must go back before the device context is released, so that the control's
        // font is not left selected in it.
        SelectObject(hdc, old);
        ReleaseDC(hwnd, hdc);
    }
    return height;
}

// Draws the captions from left to right, then fills the rest of the strip. Together they cover the
// whole client area, which is why WM_ERASEBKGND can report the background as done.
void Paint(HWND hwnd, HDC hdc, const HeaderState& s)
{
    RECT client;
    GetClientRect(hwnd, &client);
    HGDIOBJ oldFont = SelectObject(hdc, ControlFont(s.font));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    int x = 0;
    for (int i = 0; i < Count(s); ++i) {
        const HeaderItem& item = s.items[static_cast<size_t>(i)];
        RECT rc{x, client.top, x + item.cxy, client.bottom};
        // Advanced before the zero-width skip, so x is the next caption's left edge from here on.
        x += item.cxy;
        if (item.cxy <= 0)
            continue;
        bool down = i == s.pressed && s.pressedIn;
        FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
        RECT edge = rc;
        DrawEdge(hdc, &edge, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | (down ? 0 : BF_SOFT));
        // Image and text share this rectangle. While the caption is held down it moves one pixel
        // right and down, so both appear pushed in.
        RECT text{rc.left + kTextMargin, rc.top, rc.right - kTextMargin, rc.bottom};
        if (down)
            OffsetRect(&text, 1, 1);
        if ((item.fmt & HDF_IMAGE) && s.images && item.image >= 0) {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(s.images, &cx, &cy);
            bool right = (item.fmt & HDF_BITMAP_ON_RIGHT) != 0;
            // This inner x is the image's left edge and leaves the running caption position alone.
            // For a caption from 0 to 100 the content spans 6 to 94; a 16-pixel image on the right
            // starts at 78 and the text then ends at 75. On the left it starts at 6 and the text
            // begins at 25.
            int x = right ? text.right - cx : text.left;
            // An image that does not fit whole is left out, and the text keeps the full width.
            if (cx > 0 && x >= text.left && x + cx <= text.right) {
                ImageList_Draw(s.images, item.image, hdc, x, text.top + (text.bottom - text.top - cy) / 2,
                               ILD_TRANSPARENT);
                if (right)
                    text.right -= cx + kTextMargin / 2;
                else
                    text.left += cx + kTextMargin / 2;
            }
        }
        UINT align = (item.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT    ? DT_RIGHT
                     : (item.fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER
                                                                 : DT_LEFT;
        // A caption narrower than its margins has no room for text. DT_NOPREFIX below makes an
        // ampersand show as itself.
        if (text.right > text.left)
            DrawTextA(hdc, item.text.c_str(), -1, &text,
                      align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    // Draws the empty strip after the last caption as one raised, blank piece.
    if (x < client.right) {
        RECT rest{x, client.top, client.right, client.bottom};
        FillRect(hdc, &rest, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(hdc, &rest, EDGE_RAISED, BF_RECT | BF_SOFT);
    }
    SelectObject(hdc, oldFont);
}

// The casts to short keep the sign. With the mouse captured, points left of or above the window
// are negative: a low word of 0xFFFB must read as -5, not 65531.
POINT PointOf(LPARAM lParam)
{
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// Handles both button-down messages. A divider starts a drag or, on a double click, only notifies;
// a caption is held down if the style has HDS_BUTTONS.
void Press(HWND hwnd, HeaderState& s, POINT pt, bool doubleClick)
{
    int item = -1;
    UINT hit = HitTest(hwnd, s, pt, &item);
    if (hit == HHT_ONDIVIDER) {
        if (doubleClick) {
            Notify(hwnd, HDN_DIVIDERDBLCLICKA, item, 0, nullptr);
            return;
        }
        HDITEMA info{};
        info.mask = HDI_WIDTH;
        info.cxy = s.items[static_cast<size_t>(item)].cxy;
        // The parent can refuse the drag here, before any state is set or the mouse captured.
        if (Notify(hwnd, HDN_BEGINTRACKA, item, 0, &info))
            return;
        HeaderState* now = State<HeaderState>(hwnd);
        if (!now || item >= Count(*now))
            return;
        now->tracking = item;
        now->trackStartX = pt.x;
        // Read again after the notification, because the parent may have changed the width while
        // handling it.
        now->trackStartWidth = now->items[static_cast<size_t>(item)].cxy;
        SetCapture(hwnd);
        return;
    }
    if (hit != HHT_ONHEADER)
        return;
    // A double click on a caption then goes on as an ordinary press, so with HDS_BUTTONS its
    // release can also report a click.
    if (doubleClick)
        Notify(hwnd, HDN_ITEMDBLCLICKA, item, 0, nullptr);
    if (!(Style(hwnd) & HDS_BUTTONS))
        return;
    HeaderState* now = State<HeaderState>(hwnd);
    if (!now || item >= Count(*now))
        return;
    now->pressed = item;
    now->pressedIn = true;
    // Capture keeps moves and the release coming here when the mouse leaves the header;
    // WM_LBUTTONUP gives it back.
    SetCapture(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Runs for each move of a divider drag and for its end. The width is applied as the mouse moves,
// through Change, so the parent can still refuse each step. The caller must make sure tracking is
// not -1.
void Track(HWND hwnd, HeaderState& s, POINT pt, UINT code)
{
    // Starting at x = 100 with width 80, a move to 130 gives 110; a move to 10 gives -10, which
    // becomes 0.
    int width = s.trackStartWidth + pt.x - s.trackStartX;
    if (width < 0)
        width = 0;
    HDITEMA info{};
    info.mask = HDI_WIDTH;
    info.cxy = width;
    // Saved first, because ending the drag clears tracking while the item is still needed below.
    int item = s.tracking;
    if (code == HDN_ENDTRACKA) {
        s.tracking = -1;
        if (GetCapture() == hwnd)
            ReleaseCapture();
    }
    // A nonzero answer to HDN_TRACKA stops the drag, leaving the width last applied; it does not
    // go back to the starting width. The answer to HDN_ENDTRACKA is ignored.
    if (Notify(hwnd, code, item, 0, &info) && code == HDN_TRACKA) {
        HeaderState* now = State<HeaderState>(hwnd);
        if (now)
            now->tracking = -1;
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return;
    }
    HeaderState* now = State<HeaderState>(hwnd);
    // The release often comes at the position of the last move, so an unchanged width is not
    // announced again.
    if (now && item < Count(*now) && now->items[static_cast<size_t>(item)].cxy != width)
        Change(hwnd, item, info);
}

} // namespace

// Window procedure for the class. Mouse messages go through Press and Track, and the HDM_ messages
// read or change the items directly. Messages not handled here go to DefWindowProcA.
LRESULT HeaderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        // Returning FALSE from WM_NCCREATE makes window creation fail, so no header exists without
        // its state.
        if (!CreateState<HeaderState>(hwnd))
            return FALSE;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    HeaderState* s = State<HeaderState>(hwnd);
    // Windows can send messages before WM_NCCREATE, when there is no state to work on.
    if (!s)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    // Computed for every message, but meaningful only for those HDM_ messages whose wParam is an
    // item index.
    int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    bool valid = index >= 0 && index < Count(*s);

    switch (msg) {
    case WM_NCDESTROY:
        // s is dangling after this, so the case must return without using it.
        DestroyState<HeaderState>(hwnd);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        if (hdc)
            Paint(hwnd, hdc, *s);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETCURSOR: {
        POINT pt;
        // WM_SETCURSOR does not carry the mouse position, so it is asked for and converted to
        // client coordinates for HitTest.
        GetCursorPos(&pt);
        ScreenToClient(hwnd, &pt);
        int item = -1;
        if (s->tracking >= 0 || HitTest(hwnd, *s, pt, &item) == HHT_ONDIVIDER) {
            SetCursor(LoadCursorA(nullptr, IDC_SIZEWE));
            return TRUE;
        }
        break;
    }
    case WM_LBUTTONDOWN:
        Press(hwnd, *s, PointOf(lParam), false);
        return 0;
    case WM_LBUTTONDBLCLK:
        Press(hwnd, *s, PointOf(lParam), true);
        return 0;
    case WM_MOUSEMOVE: {
        POINT pt = PointOf(lParam);
        if (s->tracking >= 0) {
            Track(hwnd, *s, pt, HDN_TRACKA);
        } else if (s->pressed >= 0) {
            RECT rc = ItemRect(hwnd, *s, s->pressed);
            bool in = PtInRect(&rc, pt) != FALSE;
            // Repaints only when the mouse crosses the caption's edge, not on every move.
            if (in != s->pressedIn) {
                s->pressedIn = in;
                InvalidateRect(hwnd, nullptr, TRUE);
            }
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        POINT pt = PointOf(lParam);
        if (s->tracking >= 0) {
            Track(hwnd, *s, pt, HDN_ENDTRACKA);
        } else if (s->pressed >= 0) {
            // Both values are copied and the fields cleared before ReleaseCapture, which sends
            // WM_CAPTURECHANGED at once, and that handler resets pressed. The click is notified
            // last, as the parent may then change or destroy the header.
            int item = s->pressed;
            bool in = s->pressedIn;
            s->pressed = -1;
            s->pressedIn = false;
            if (GetCapture() == hwnd)
                ReleaseCapture();
            InvalidateRect(hwnd, nullptr, TRUE);
            if (in)
                Notify(hwnd, HDN_ITEMCLICKA, item, 0, nullptr);
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        // lParam is the window gaining the capture. If it is another window or none, the drag or
        // press ends without an end-track or click notification; a drag keeps the width last
        // applied.
        if (reinterpret_cast<HWND>(lParam) != hwnd) {
            s->tracking = -1;
            if (s->pressed >= 0) {
                s->pressed = -1;
                InvalidateRect(hwnd, nullptr, TRUE);
            }
        }
        return 0;

    case HDM_GETITEMCOUNT:
        return Count(*s);
    case HDM_INSERTITEMA: {
        const HDITEMA* from = reinterpret_cast<const HDITEMA*>(lParam);
        if (!from || index < 0)
            return -1;
        // An index past the end appends: with 3 items, 10 becomes 3. The returned index is where
        // the item really went.
        if (index > Count(*s))
            index = Count(*s);
        HeaderItem item;
        // A default that Store replaces if the caller's mask includes HDI_ORDER.
        item.order = index;
        Store(item, *from);
        s->items.insert(s->items.begin() + index, std::move(item));
        InvalidateRect(hwnd, nullptr, TRUE);
        return index;
    }
    case HDM_DELETEITEM:
        if (!valid)
            return FALSE;
        s->items.erase(s->items.begin() + index);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case HDM_GETITEMA: {
        HDITEMA* to = reinterpret_cast<HDITEMA*>(lParam);
        if (!valid || !to)
            return FALSE;
        Load(s->items[static_cast<size_t>(index)], *to);
        return TRUE;
    }
    case HDM_SETITEMA: {
        const HDITEMA* from = reinterpret_cast<const HDITEMA*>(lParam);
        if (!valid || !from)
            return FALSE;
        return Change(hwnd, index, *from) ? TRUE : FALSE;
    }
    case HDM_LAYOUT: {
        HDLAYOUT* layout = reinterpret_cast<HDLAYOUT*>(lParam);
        if (!layout || !layout->prc)
            return FALSE;
        // A hidden header takes no height, so the caller's rectangle is left whole.
        int height = (Style(hwnd) & HDS_HIDDEN) ? 0 : Height(hwnd, *s);
        // Only fills in the position for the caller to apply; the window is not moved here. It
        // must come before prc->top is advanced, since pos.y needs the old top. With a top of 0
        // and height 19, the header gets 0 to 19 and the caller's remaining area starts at 19.
        if (layout->pwpos) {
            WINDOWPOS& pos = *layout->pwpos;
            pos.hwnd = hwnd;
            pos.hwndInsertAfter = nullptr;
            pos.x = layout->prc->left;
            pos.y = layout->prc->top;
            pos.cx = layout->prc->right - layout->prc->left;
            pos.cy = height;
            pos.flags = SWP_NOZORDER | SWP_NOACTIVATE;
        }
        layout->prc->top += height;
        return TRUE;
    }
    case HDM_HITTEST: {
        HDHITTESTINFO* info = reinterpret_cast<HDHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        info->flags = HitTest(hwnd, *s, info->pt, &info->iItem);
        // HitTest has set iItem to -1 unless the point is on a caption or divider; the flags tell
        // those two apart.
        return info->iItem;
    }
    case HDM_GETITEMRECT: {
        RECT* rc = reinterpret_cast<RECT*>(lParam);
        if (!valid || !rc)
            return FALSE;
        *rc = ItemRect(hwnd, *s, index);
        return TRUE;
    }
    case HDM_SETIMAGELIST: {
        // The previous list is returned, not destroyed, so the caller can decide what becomes of
        // it.
        HIMAGELIST old = s->images;
        s->images = reinterpret_cast<HIMAGELIST>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(s->images);
    case HDM_ORDERTOINDEX:
        return index;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace platctl
