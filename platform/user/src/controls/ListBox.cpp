// The "ListBox" class: a single-selection list of strings with item data,
// sorted insertion, search, scrolling by top index, and owner-drawn items.
#include "ControlsInternal.h"
#include "plat/user/listbox.h"
#include "plat/user/scrollbar.h"

#include <cstring>
#include <string>
#include <vector>

namespace platctl {
namespace {

// In a list without strings, `data` holds the caller's value itself and `text` stays empty. In a
// list with strings, `text` is the caller's string copied and `data` starts at 0.
struct Item {
    std::string text;
    ULONG_PTR data = 0;
};

// One per window, made at WM_NCCREATE and destroyed at WM_NCDESTROY. Code that adds or removes
// items must adjust `cur` and `top` with them, since both are plain indices into `items`.
struct ListBoxState {
    HFONT font = nullptr;
    std::vector<Item> items;
    // LB_ERR is -1, so with nothing selected `cur + 1` is 0 and the Down key lands on the first
    // item without a special case.
    int cur = LB_ERR;
    int top = 0;
    int itemHeight = 16;
    bool vscroll = false; // made with WS_VSCROLL; the bar's style bit goes while it is hidden
};

constexpr DWORD kOwnerDrawStyles = LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE;

bool OwnerDraw(DWORD style)
{
    return (style & kOwnerDrawStyles) != 0;
}

// Decides how Insert reads its lParam, as a string pointer or as a bare value, and what LB_GETTEXT
// copies out.
bool HasStrings(DWORD style)
{
    return KeepsStrings(style, kOwnerDrawStyles, LBS_HASSTRINGS);
}

int Count(const ListBoxState& s)
{
    return static_cast<int>(s.items.size());
}

// Counts whole rows only: a client height of 100 with rows of 16 gives 6. The result is at least
// 1, so a page scroll moves even in a box lower than one row, and a zero height divides by 1.
int VisibleCount(HWND hwnd, const ListBoxState& s)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    int n = (rc.bottom - rc.top) / (s.itemHeight > 0 ? s.itemHeight : 1);
    return n > 0 ? n : 1;
}

void Notify(HWND hwnd, WORD code)
{
    if (WindowStyle(hwnd) & LBS_NOTIFY)
        NotifyCommand(hwnd, code);
}

// Moves `top` by the least that shows the item and does not redraw, which is left to the caller.
// With `top` 0 and 6 rows, index 8 gives 8 - 6 + 1 = 3, so rows 3 to 8 show.
void EnsureVisible(HWND hwnd, ListBoxState& s, int index)
{
    if (index < 0)
        return;
    int visible = VisibleCount(hwnd, s);
    if (index < s.top)
        s.top = index;
    else if (index >= s.top + visible)
        s.top = index - visible + 1;
}

// Keeps the last page full: 10 items in 6 rows allow a `top` of at most 4. The zero check must
// come second, because the upper limit is negative when the items are fewer than the rows.
void ClampTop(HWND hwnd, ListBoxState& s)
{
    int maxTop = Count(s) - VisibleCount(hwnd, s);
    if (s.top > maxTop)
        s.top = maxTop;
    if (s.top < 0)
        s.top = 0;
}

// A WS_VSCROLL list box's bar spans the items, a page of the rows shown.
void SyncScroll(HWND hwnd, const ListBoxState& s)
{
    if (!s.vscroll)
        return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // The range is inclusive, so 10 items give 0 to 9. With a page of 6 the bar's furthest
    // position is 9 - 6 + 1 = 4, the same limit ClampTop uses.
    si.nMax = Count(s) > 0 ? Count(s) - 1 : 0;
    si.nPage = static_cast<UINT>(VisibleCount(hwnd, s));
    si.nPos = s.top;
    // Redraw comes here on every selection and focus change, so a bar that already shows these
    // values is left as it is.
    SCROLLINFO now{};
    now.cbSize = sizeof now;
    now.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    if (GetScrollInfo(hwnd, SB_VERT, &now) && now.nMin == si.nMin && now.nMax == si.nMax &&
        now.nPage == si.nPage && now.nPos == si.nPos)
        return;
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

void Redraw(HWND hwnd)
{
    if (ListBoxState* s = State<ListBoxState>(hwnd))
        SyncScroll(hwnd, *s);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// WM_VSCROLL and the wheel move the first row shown.
void Scroll(HWND hwnd, ListBoxState& s, int code, int thumb)
{
    // Codes not listed, such as the end of a scroll, return without a redraw. The others may set
    // `top` out of range, since ClampTop runs before anything reads it.
    const int visible = VisibleCount(hwnd, s);
    switch (code) {
    case SB_LINEUP: --s.top; break;
    case SB_LINEDOWN: ++s.top; break;
    case SB_PAGEUP: s.top -= visible; break;
    case SB_PAGEDOWN: s.top += visible; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: s.top = thumb; break;
    case SB_TOP: s.top = 0; break;
    // One past the last item for the moment; ClampTop brings it back to the start of the last full
    // page.
    case SB_BOTTOM: s.top = Count(s); break;
    default: return;
    }
    ClampTop(hwnd, s);
    Redraw(hwnd);
}

// Searches from the item after `start` round to it again; -1 starts at
// the first item.
int Find(const ListBoxState& s, WPARAM start, const char* text, bool exact)
{
    int n = Count(s);
    if (!text || n == 0)
        return LB_ERR;
    // The cast through INT_PTR keeps a start of -1 negative. A start outside the list is then
    // treated as -1, so the search begins at the first item instead of failing.
    int from = static_cast<int>(static_cast<INT_PTR>(start));
    if (from < -1 || from >= n)
        from = -1;
    std::string wanted(text);
    for (int k = 1; k <= n; ++k) {
        // With 5 items and a start of 3 the order is 4, 0, 1, 2, 3, so the start item itself is
        // tried last. With -1 it is 0 to 4.
        int i = (from + k) % n;
        const std::string& t = s.items[static_cast<size_t>(i)].text;
        if (exact ? CompareNoCase(t, wanted) == 0 : PrefixNoCase(t, text))
            return i;
    }
    return LB_ERR;
}

// Returns the index where the item landed, which for a sorted list is known only afterwards. A
// negative index appends, one equal to the count also appends, and a larger one is refused with
// LB_ERR before anything changes.
LRESULT Insert(HWND hwnd, ListBoxState& s, int index, LPARAM lParam, bool sorted)
{
    DWORD style = WindowStyle(hwnd);
    Item item;
    if (HasStrings(style)) {
        const char* text = reinterpret_cast<const char*>(lParam);
        item.text = text ? text : "";
    } else {
        item.data = static_cast<ULONG_PTR>(lParam);
    }
    int n = Count(s);
    // Walks past the items that compare less or equal, so a new string goes after its equals:
    // adding "B" to "a", "b", "c" gives index 2. Items without strings have nothing to compare and
    // take the index path, where LB_ADDSTRING's -1 appends.
    if (sorted && HasStrings(style)) {
        index = 0;
        while (index < n && CompareNoCase(s.items[static_cast<size_t>(index)].text, item.text) <= 0)
            ++index;
    } else if (index < 0) {
        index = n;
    } else if (index > n) {
        return LB_ERR;
    }
    s.items.insert(s.items.begin() + index, std::move(item));
    // The selection stays on the same item, not on the same index: with `cur` 2, an insert at 2
    // makes it 3. No selection (-1) is below every index and stays put.
    if (s.cur >= index)
        ++s.cur;
    Redraw(hwnd);
    return index;
}

// The index must be valid, as it is used unchecked; Paint's loop guarantees that.
void DrawItem(HWND hwnd, HDC hdc, const ListBoxState& s, int index, RECT rc, bool focused)
{
    DWORD style = WindowStyle(hwnd);
    const Item& item = s.items[static_cast<size_t>(index)];
    bool selected = index == s.cur;
    if (OwnerDraw(style)) {
        // There is no focus index apart from the selection, so the focus state goes to the
        // selected item only. An owner-drawn item then returns early and gets none of the colours,
        // text or focus rectangle below.
        UINT state = (selected ? ODS_SELECTED : 0) | (selected && focused ? ODS_FOCUS : 0) |
                     (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
        DrawOwnerItem(hwnd, ODT_LISTBOX, static_cast<UINT>(index), ODA_DRAWENTIRE, state, hdc, rc, item.data);
        return;
    }
    int bg = selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
    FillRect(hdc, &rc, GetSysColorBrush(bg));
    SetBkMode(hdc, TRANSPARENT);
    // Disabled wins over selected: the text of a disabled box is gray even on the highlight.
    SetTextColor(hdc, GetSysColor(!IsWindowEnabled(hwnd) ? COLOR_GRAYTEXT
                                  : selected             ? COLOR_HIGHLIGHTTEXT
                                                         : COLOR_WINDOWTEXT));
    RECT text = rc;
    text.left += 2;
    // DT_NOPREFIX shows an ampersand as itself instead of underlining the next letter.
    DrawTextA(hdc, item.text.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (selected && focused)
        DrawFocusRect(hdc, &rc);
}

void Paint(HWND hwnd, HDC hdc, const ListBoxState& s)
{
    RECT client;
    GetClientRect(hwnd, &client);
    HGDIOBJ oldFont = SelectObject(hdc, ControlFont(s.font));
    // The whole client area is filled here because WM_ERASEBKGND only reports the background as
    // done.
    FillRect(hdc, &client, GetSysColorBrush(COLOR_WINDOW));
    bool focused = GetFocus() == hwnd;
    // The loop ends on the row's top edge, so a last row that is partly cut off is still drawn.
    for (int i = s.top, y = client.top; i < Count(s) && y < client.bottom; ++i, y += s.itemHeight) {
        RECT rc{client.left, y, client.right, y + s.itemHeight};
        DrawItem(hwnd, hdc, s, i, rc, focused);
    }
    SelectObject(hdc, oldFont);
}

// Sets the one height used for every row: a font 13 high gives 15. If no device context or metrics
// can be had, the former height stays. For owner-drawn boxes MeasureOwnerItem gets that value to
// replace.
void MeasureItems(HWND hwnd, ListBoxState& s)
{
    HDC hdc = GetDC(hwnd);
    if (hdc) {
        HGDIOBJ old = SelectObject(hdc, ControlFont(s.font));
        TEXTMETRICA tm{};
        if (GetTextMetricsA(hdc, &tm) && tm.tmHeight > 0)
            s.itemHeight = tm.tmHeight + 2;
        SelectObject(hdc, old);
        ReleaseDC(hwnd, hdc);
    }
    DWORD style = WindowStyle(hwnd);
    HWND parent = GetParent(hwnd);
    if (OwnerDraw(style) && parent)
        MeasureOwnerItem(hwnd, parent, ODT_LISTBOX, 0, &s.itemHeight);
}

// Without LBS_NOINTEGRALHEIGHT the box shrinks to show whole rows only.
void FitWholeRows(HWND hwnd, const ListBoxState& s)
{
    DWORD style = WindowStyle(hwnd);
    if ((style & LBS_NOINTEGRALHEIGHT) || s.itemHeight <= 0)
        return;
    RECT client, window;
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &window);
    // The client rectangle starts at 0, so `bottom` is its height. At 100 with rows of 16 the
    // remainder is 4 and the window shrinks to a client height of 96. The WM_SIZE that follows
    // finds no remainder and ends the recursion.
    int partial = client.bottom % s.itemHeight;
    // A box lower than one row is left alone, since taking off the remainder would leave no height
    // at all.
    if (partial == 0 || client.bottom < s.itemHeight)
        return;
    SetWindowPos(hwnd, nullptr, 0, 0, window.right - window.left, window.bottom - window.top - partial,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Moves the selection as the user does and tells the parent.
void UserSelect(HWND hwnd, ListBoxState& s, int index)
{
    // Takes an index out of range and limits it, so Key can pass `cur - 1` or `cur + page`
    // unchecked. Only a real change of selection is notified.
    int n = Count(s);
    if (n == 0)
        return;
    if (index < 0)
        index = 0;
    if (index >= n)
        index = n - 1;
    EnsureVisible(hwnd, s, index);
    if (index == s.cur)
        return;
    // The new selection is stored before the notice, so a parent that asks for LB_GETCURSEL in its
    // handler gets the new index.
    s.cur = index;
    Redraw(hwnd);
    Notify(hwnd, LBN_SELCHANGE);
}

void Key(HWND hwnd, ListBoxState& s, UINT vk)
{
    int page = VisibleCount(hwnd, s);
    int cur = s.cur;
    switch (vk) {
    case VK_UP: UserSelect(hwnd, s, cur < 0 ? 0 : cur - 1); break;
    case VK_DOWN: UserSelect(hwnd, s, cur + 1); break;
    case VK_HOME: UserSelect(hwnd, s, 0); break;
    case VK_END: UserSelect(hwnd, s, Count(s) - 1); break;
    // Page keys move by one row less than a page, so one row stays in sight: from item 10 with 6
    // rows, Page Up goes to 5.
    case VK_PRIOR: UserSelect(hwnd, s, cur < 0 ? 0 : cur - page + 1); break;
    case VK_NEXT: UserSelect(hwnd, s, cur < 0 ? 0 : cur + page - 1); break;
    default: break;
    }
}

int ItemAt(const ListBoxState& s, int y)
{
    // A negative y must be refused before the division, which rounds toward zero: -5 / 16 is 0 and
    // would hit the top row.
    if (y < 0)
        return LB_ERR;
    int index = s.top + y / (s.itemHeight > 0 ? s.itemHeight : 1);
    return index < Count(s) ? index : LB_ERR;
}

} // namespace

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        if (!CreateState<ListBoxState>(hwnd))
            return FALSE;
        // Noted once at creation, because the live style bit cannot tell a hidden bar from a box
        // made without one.
        State<ListBoxState>(hwnd)->vscroll = (WindowStyle(hwnd) & WS_VSCROLL) != 0;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    ListBoxState* s = State<ListBoxState>(hwnd);
    // Windows can get messages before WM_NCCREATE and after the state is gone; those take the
    // default path.
    if (!s)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    int n = Count(*s);
    // Read from wParam for all messages, but `index` and `valid` mean something only for those
    // that carry an item index there.
    int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    bool valid = index >= 0 && index < n;

    switch (msg) {
    case WM_NCDESTROY:
        // `s` dangles from here on, so this case must return without touching it.
        DestroyState<ListBoxState>(hwnd);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_CREATE:
        MeasureItems(hwnd, *s);
        return 0;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        MeasureItems(hwnd, *s);
        FitWholeRows(hwnd, *s);
        if (LOWORD(lParam))
            Redraw(hwnd);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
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
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Redraw(hwnd);
        if (WindowStyle(hwnd) & LBS_NOTIFY) {
            HWND parent = GetParent(hwnd);
            if (parent)
                SendMessageA(parent, WM_COMMAND,
                             MAKEWPARAM(GetDlgCtrlID(hwnd), msg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS),
                             reinterpret_cast<LPARAM>(hwnd));
        }
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        // Mouse coordinates are signed 16-bit values; without the cast a negative y would become a
        // large row number.
        int hit = ItemAt(*s, static_cast<short>(HIWORD(lParam)));
        if (hit != LB_ERR)
            UserSelect(hwnd, *s, hit);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        // The first click of the pair has already selected the item, so the second one only tells
        // the parent.
        if (ItemAt(*s, static_cast<short>(HIWORD(lParam))) != LB_ERR)
            Notify(hwnd, LBN_DBLCLK);
        return 0;
    case WM_KEYDOWN:
        Key(hwnd, *s, static_cast<UINT>(wParam));
        return 0;
    // A higher box can show more rows, so `top` may have to come down to keep the last page full.
    // The height is fitted first because the row count depends on it.
    case WM_SIZE:
        FitWholeRows(hwnd, *s);
        ClampTop(hwnd, *s);
        SyncScroll(hwnd, *s);
        break;
    case WM_VSCROLL: {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        // The message itself carries only 16 bits of thumb position; the bar's track position is a
        // full integer and serves lists of more than 65535 items.
        si.fMask = SIF_TRACKPOS;
        GetScrollInfo(hwnd, SB_VERT, &si);
        Scroll(hwnd, *s, LOWORD(wParam), si.nTrackPos);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        // One notch is 120 and moves three rows. Turning the wheel forward gives +120, thus -3,
        // which scrolls up. A movement of less than a notch divides to 0.
        const int lines = -static_cast<short>(HIWORD(wParam)) / 120 * 3;
        s->top += lines;
        ClampTop(hwnd, *s);
        Redraw(hwnd);
        return 0;
    }

    case LB_ADDSTRING:
        return Insert(hwnd, *s, -1, lParam, (WindowStyle(hwnd) & LBS_SORT) != 0);
    case LB_INSERTSTRING:
        // Sorting does not apply here even with LBS_SORT: the item goes where the caller says, or
        // at the end for -1.
        return Insert(hwnd, *s, index, lParam, false);
    case LB_DELETESTRING:
        if (!valid)
            return LB_ERR;
        s->items.erase(s->items.begin() + index);
        // Deleting the selected item leaves no selection; deleting one before it moves the index
        // down so that the same item stays selected.
        if (s->cur == index)
            s->cur = LB_ERR;
        else if (s->cur > index)
            --s->cur;
        ClampTop(hwnd, *s);
        Redraw(hwnd);
        // `n` was taken before the erase, so the remaining items are counted anew.
        return Count(*s);
    case LB_RESETCONTENT:
        s->items.clear();
        s->cur = LB_ERR;
        s->top = 0;
        Redraw(hwnd);
        return 0;
    case LB_GETCOUNT:
        return n;
    case LB_GETTEXTLEN:
        return valid ? static_cast<LRESULT>(s->items[static_cast<size_t>(index)].text.size()) : LB_ERR;
    case LB_GETTEXT: {
        if (!valid || !lParam)
            return LB_ERR;
        const Item& item = s->items[static_cast<size_t>(index)];
        if (!HasStrings(WindowStyle(hwnd))) {
            std::memcpy(reinterpret_cast<void*>(lParam), &item.data, sizeof item.data);
            return sizeof item.data;
        }
        // Copies the terminating zero as well. The caller's buffer needs LB_GETTEXTLEN + 1 bytes,
        // as no size comes with the message.
        std::memcpy(reinterpret_cast<char*>(lParam), item.text.c_str(), item.text.size() + 1);
        return static_cast<LRESULT>(item.text.size());
    }
    case LB_SETCURSEL:
        // Clearing the selection returns LB_ERR even though it succeeds. Selecting through this
        // message sends no LBN_SELCHANGE, unlike UserSelect.
        if (index == -1) {
            s->cur = LB_ERR;
            Redraw(hwnd);
            return LB_ERR;
        }
        if (!valid)
            return LB_ERR;
        s->cur = index;
        EnsureVisible(hwnd, *s, index);
        Redraw(hwnd);
        return index;
    case LB_GETCURSEL:
        return s->cur;
    case LB_SELECTSTRING: {
        int found = Find(*s, wParam, reinterpret_cast<const char*>(lParam), false);
        if (found == LB_ERR)
            return LB_ERR;
        s->cur = found;
        EnsureVisible(hwnd, *s, found);
        Redraw(hwnd);
        return found;
    }
    case LB_FINDSTRING:
        return Find(*s, wParam, reinterpret_cast<const char*>(lParam), false);
    case LB_FINDSTRINGEXACT:
        return Find(*s, wParam, reinterpret_cast<const char*>(lParam), true);
    case LB_GETITEMDATA:
        // A stored value of -1 cannot be told from the error.
        return valid ? static_cast<LRESULT>(s->items[static_cast<size_t>(index)].data) : LB_ERR;
    case LB_SETITEMDATA:
        if (index == -1) {
            for (Item& item : s->items)
                item.data = static_cast<ULONG_PTR>(lParam);
            return LB_OKAY;
        }
        if (!valid)
            return LB_ERR;
        s->items[static_cast<size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
        return LB_OKAY;
    case LB_GETTOPINDEX:
        return s->top;
    case LB_SETTOPINDEX:
        // An empty list has no valid index, yet setting its top to 0 is accepted.
        if (!valid && !(index == 0 && n == 0))
            return LB_ERR;
        s->top = index;
        ClampTop(hwnd, *s);
        Redraw(hwnd);
        return LB_OKAY;
    case LB_GETITEMHEIGHT:
        return s->itemHeight;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void RegisterListBoxClass()
{
    // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and LBN_DBLCLK would not be
    // sent.
    RegisterControlClass(WC_LISTBOXA, &ListBoxProc, CS_DBLCLKS | CS_PARENTDC);
}

namespace {

// The constructor of `gListBox` registers the class during static initialisation, before any
// window of it is made by `main`.
struct ListBoxRegistration {
    ListBoxRegistration() { RegisterListBoxClass(); }
} gListBox;

} // namespace

} // namespace platctl
