// The "SysListView32" class in report view: items with sub-item texts,
// columns kept in a header control, selection and focus by mouse and keys,
// check boxes, sorting, scrolling with the window's scroll bars, custom
// drawing and the notices to the parent.
#include "ControlsInternal.h"
#include "ListViewInternal.h"
#include "plat/user/listview.h"

#include <cstring>
#include <string>
#include <vector>

namespace platctl {
namespace {

constexpr int kLabelMargin = 2; // text inset of the first column
constexpr int kCellMargin = 6;  // text inset of the other columns
constexpr int kCheckWidth = 16; // room of a check box before the label
// With the inset of 2 used in DrawStateImage the box ends at 15, inside the 16 of kCheckWidth.
constexpr int kCheckSize = 13;
constexpr int kTextBuffer = 260; // what LVN_GETDISPINFO gets to write into
constexpr int kWheelLines = 3;
constexpr int kLineWidth = 10; // a horizontal scroll by a line
// A row's cells are stored in a vector indexed by sub-item number, so a huge number would make
// SetCellText allocate a huge row.
constexpr int kMaxSubItems = 1024; // sub-item numbers a column may take

// While `callback` is set `text` is empty and CellText asks the parent each time the text is
// needed.
struct Cell {
    std::string text;
    bool callback = false;
    int image = I_IMAGENONE; // of a sub-item (LVS_EX_SUBITEMIMAGES)
};

// `cells` has at least one entry but may be shorter than the number of columns; readers must treat
// a missing cell as empty text and no image. SetCellText grows it on the first write.
struct Item {
    std::vector<Cell> cells; // by sub-item; cells[0] is the label
    int image = 0;
    LPARAM param = 0;
    // LVIS_ bits. Bits 12 to 15 hold the one-based state image, where for check boxes 1 is
    // unchecked and 2 is checked.
    UINT state = 0;
    int indent = 0;
};

// Kept in the same order as the header's items, one for one. Width and caption are not stored
// here: the header control owns them and is asked each time.
struct Column {
    int subItem = 0;
    int fmt = LVCFMT_LEFT;
    int image = 0;
};

// Lives from WM_NCCREATE to WM_NCDESTROY. `mark`, `top` and the focus and selection bits in the
// items all depend on item order, so inserting, deleting and sorting must keep them in step.
struct ListState {
    HWND header = nullptr;
    HFONT font = nullptr;
    std::vector<Item> items;
    std::vector<Column> columns;
    DWORD exStyle = 0;
    COLORREF bk = 0;
    COLORREF text = 0;
    COLORREF textBk = 0;
    HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
    UINT callbackMask = 0;
    int mark = -1; // the selection anchor of Shift
    int top = 0;   // the first row shown
    int xScroll = 0; // pixels scrolled to the left
    int itemHeight = 16;
    int fontHeight = 13;
    // Setting a bar can resize the client area and send WM_SIZE, which leads back to UpdateBars;
    // this flag stops the inner call.
    bool inBars = false; // the scroll bars are being set
};

// Any notice to the parent can run code that deletes items or destroys the window. So after each
// one the functions here call Get again, test for null and check the index anew; pointers and
// references from before must not be used.
ListState* Get(HWND hwnd)
{
    return State<ListState>(hwnd);
}

int Count(const ListState& s)
{
    return static_cast<int>(s.items.size());
}

bool ValidItem(const ListState& s, int i)
{
    return i >= 0 && i < Count(s);
}

int ColumnCount(const ListState& s)
{
    return static_cast<int>(s.columns.size());
}

// Only report view has a header, and LVS_NOCOLUMNHEADER hides it. The header window exists either
// way, since it also stores the widths.
bool HeaderShown(HWND hwnd)
{
    DWORD style = WindowStyle(hwnd);
    return (style & LVS_TYPEMASK) == LVS_REPORT && !(style & LVS_NOCOLUMNHEADER);
}

// Without a header, or for a column the header does not know, the width is 0, which callers treat
// as an invisible column.
int ColumnWidth(const ListState& s, int c)
{
    HDITEMA hd{};
    hd.mask = HDI_WIDTH;
    if (!s.header || !SendMessageA(s.header, HDM_GETITEMA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&hd)))
        return 0;
    return hd.cxy;
}

// Captions come back cut to the buffer, at most 259 characters. The buffer starts empty, so a
// missing header gives an empty string.
std::string ColumnText(const ListState& s, int c)
{
    char buffer[kTextBuffer] = "";
    HDITEMA hd{};
    hd.mask = HDI_TEXT;
    hd.pszText = buffer;
    hd.cchTextMax = kTextBuffer;
    if (s.header)
        SendMessageA(s.header, HDM_GETITEMA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&hd));
    return buffer;
}

// Counted from the left of the content, without the horizontal scroll, so callers subtract
// `xScroll`. Widths of 100, 50 and 80 give 150 for column 2, and 230 for column 3, which is how
// TotalWidth uses it.
int ColumnLeft(const ListState& s, int c)
{
    int x = 0;
    for (int i = 0; i < c; ++i)
        x += ColumnWidth(s, i);
    return x;
}

int TotalWidth(const ListState& s)
{
    return ColumnLeft(s, ColumnCount(s));
}

// Column positions and sub-item numbers are separate numberings; this goes from the second to the
// first. -1 means that no column shows the sub-item.
int ColumnOfSubItem(const ListState& s, int sub)
{
    for (int c = 0; c < ColumnCount(s); ++c)
        if (s.columns[static_cast<size_t>(c)].subItem == sub)
            return c;
    return -1;
}

// Read from the header's real window rectangle, so it is right only after Layout has placed the
// header.
int HeaderHeight(HWND hwnd, const ListState& s)
{
    if (!s.header || !HeaderShown(hwnd))
        return 0;
    RECT rc;
    GetWindowRect(s.header, &rc);
    return rc.bottom - rc.top;
}

// The rows' area: the client area below the header.
RECT RowsArea(HWND hwnd, const ListState& s)
{
    RECT area;
    GetClientRect(hwnd, &area);
    area.top += HeaderHeight(hwnd, s);
    // In a window lower than its header the area becomes empty instead of getting a negative
    // height.
    if (area.bottom < area.top)
        area.bottom = area.top;
    return area;
}

// Whole rows only, and 0 when not even one fits. That is the honest page size for the scroll bar;
// code that moves by pages uses PageStep, which is at least 1.
int PerPage(HWND hwnd, const ListState& s)
{
    RECT area = RowsArea(hwnd, s);
    int n = (area.bottom - area.top) / (s.itemHeight > 0 ? s.itemHeight : 1);
    return n > 0 ? n : 0;
}

int PageStep(HWND hwnd, const ListState& s)
{
    int page = PerPage(hwnd, s);
    return page > 1 ? page : 1;
}

// Limits both scroll positions after anything that changes counts, widths or the window. 100 rows
// with a page of 10 allow a `top` of 90; columns 500 wide in an area of 300 allow an `xScroll` of
// 200.
void ClampTop(HWND hwnd, ListState& s)
{
    int maxTop = Count(s) - PageStep(hwnd, s);
    if (s.top > maxTop)
        s.top = maxTop;
    // This check follows the upper limit because that limit is negative when the rows do not fill
    // the page. The same order holds for `xScroll` below.
    if (s.top < 0)
        s.top = 0;
    RECT area = RowsArea(hwnd, s);
    int maxX = TotalWidth(s) - (area.right - area.left);
    if (s.xScroll > maxX)
        s.xScroll = maxX;
    if (s.xScroll < 0)
        s.xScroll = 0;
}

// In client coordinates, and not limited to the visible area. With `top` 5, rows of 16 and the
// area starting at 20, item 7 is at 20 + 2 * 16 = 52; an item above `top` gets a y above the area.
RECT RowRect(HWND hwnd, const ListState& s, int i)
{
    RECT area = RowsArea(hwnd, s);
    int y = area.top + (i - s.top) * s.itemHeight;
    int width = TotalWidth(s);
    return RECT{-s.xScroll, y, width - s.xScroll, y + s.itemHeight};
}

bool HasCheckBoxes(const ListState& s)
{
    return (s.exStyle & LVS_EX_CHECKBOXES) != 0;
}

SIZE ImageSize(HIMAGELIST list)
{
    int cx = 0, cy = 0;
    if (list)
        ImageList_GetIconSize(list, &cx, &cy);
    return SIZE{cx, cy};
}

// Column 0 starts with the state image (a check box), then the small icon,
// then the label.
int StateWidth(const ListState& s)
{
    // A state image list set by the caller replaces the built-in check box, also in the room it
    // takes.
    if (s.images[LVSIL_STATE])
        return ImageSize(s.images[LVSIL_STATE]).cx;
    return HasCheckBoxes(s) ? kCheckWidth : 0;
}

int IconWidth(const ListState& s)
{
    // The extra 2 pixels part the icon from the label. HitTest, ItemRect and DrawRow all go
    // through these widths, so a change here moves drawing and clicking together.
    return s.images[LVSIL_SMALL] ? ImageSize(s.images[LVSIL_SMALL]).cx + 2 : 0;
}

int LabelIndent(const ListState& s)
{
    return StateWidth(s) + IconWidth(s);
}

void Redraw(HWND hwnd)
{
    // Leaves the scroll bars alone. When the number of items or the widths change, Changed is the
    // one to call.
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Notices.

LRESULT NotifyItem(HWND hwnd, UINT code, int item, int sub, UINT oldState, UINT newState, UINT changed, LPARAM param,
                   POINT pt = POINT{0, 0})
{
    // The result is the parent's answer. It counts for LVN_ITEMCHANGING and LVN_DELETEALLITEMS,
    // where nonzero refuses the change or the further notices; elsewhere callers drop it.
    NMLISTVIEW nm{};
    nm.iItem = item;
    nm.iSubItem = sub;
    nm.uOldState = oldState;
    nm.uNewState = newState;
    nm.uChanged = changed;
    nm.ptAction = pt;
    nm.lParam = param;
    return NotifyParent(hwnd, code, &nm.hdr);
}

// GetKeyState sets the high bit while a key is down, which makes the value negative.
UINT KeyFlags()
{
    UINT flags = 0;
    if (GetKeyState(VK_MENU) < 0)
        flags |= LVKF_ALT;
    if (GetKeyState(VK_CONTROL) < 0)
        flags |= LVKF_CONTROL;
    if (GetKeyState(VK_SHIFT) < 0)
        flags |= LVKF_SHIFT;
    return flags;
}

void NotifyActivate(HWND hwnd, UINT code, int item, int sub, POINT pt)
{
    NMITEMACTIVATE nm{};
    nm.iItem = item;
    nm.iSubItem = sub;
    nm.ptAction = pt;
    nm.uKeyFlags = KeyFlags();
    ListState* s = Get(hwnd);
    // A click on empty space comes with item -1; the notice then carries zero for the item's data
    // and states.
    if (s && ValidItem(*s, item)) {
        nm.lParam = s->items[static_cast<size_t>(item)].param;
        nm.uNewState = nm.uOldState = s->items[static_cast<size_t>(item)].state;
    }
    NotifyParent(hwnd, code, &nm.hdr);
}

// The text of a cell, asked of the parent when it is a callback.
std::string CellText(HWND hwnd, int i, int sub)
{
    ListState* s = Get(hwnd);
    if (!s || !ValidItem(*s, i) || sub < 0)
        return std::string();
    const Item& item = s->items[static_cast<size_t>(i)];
    if (static_cast<size_t>(sub) >= item.cells.size())
        return std::string();
    const Cell& cell = item.cells[static_cast<size_t>(sub)];
    if (!cell.callback)
        return cell.text;
    // The parent may write into this buffer or point `pszText` at a string of its own; both are
    // accepted below.
    char buffer[kTextBuffer] = "";
    NMLVDISPINFOA nm{};
    nm.item.mask = LVIF_TEXT;
    nm.item.iItem = i;
    nm.item.iSubItem = sub;
    nm.item.pszText = buffer;
    nm.item.cchTextMax = kTextBuffer;
    nm.item.lParam = item.param;
    NotifyParent(hwnd, LVN_GETDISPINFOA, &nm.hdr);
    // The last byte is set to zero in case the parent filled the buffer without ending the string.
    buffer[kTextBuffer - 1] = '\0';
    std::string text;
    if (nm.item.pszText && nm.item.pszText != LPSTR_TEXTCALLBACKA)
        text = nm.item.pszText;
    // The parent may have removed the item or the window during the notice, so the cell is looked
    // up again before it is written. `item` and `cell` from above may dangle by now.
    s = Get(hwnd);
    // With LVIF_DI_SETITEM the parent asks the list to keep the text: the cell stops being a
    // callback and later calls answer from `stored`.
    if ((nm.item.mask & LVIF_DI_SETITEM) && s && ValidItem(*s, i) &&
        static_cast<size_t>(sub) < s->items[static_cast<size_t>(i)].cells.size()) {
        Cell& stored = s->items[static_cast<size_t>(i)].cells[static_cast<size_t>(sub)];
        stored.text = text;
        stored.callback = false;
    }
    return text;
}

// The image of a cell (the item's for sub-item 0), asked of the parent
// when it is a callback.
int CellImage(HWND hwnd, int i, int sub)
{
    ListState* s = Get(hwnd);
    if (!s || !ValidItem(*s, i) || sub < 0)
        return I_IMAGENONE;
    const Item& item = s->items[static_cast<size_t>(i)];
    int image = I_IMAGENONE;
    if (sub == 0)
        image = item.image;
    else if (static_cast<size_t>(sub) < item.cells.size())
        image = item.cells[static_cast<size_t>(sub)].image;
    // Only I_IMAGECALLBACK leads to a notice. I_IMAGENONE is set beforehand, so a parent that does
    // not answer gives no image. The answer is not stored and will be asked for again.
    if (image != I_IMAGECALLBACK)
        return image;
    NMLVDISPINFOA nm{};
    nm.item.mask = LVIF_IMAGE;
    nm.item.iItem = i;
    nm.item.iSubItem = sub;
    nm.item.iImage = I_IMAGENONE;
    nm.item.lParam = item.param;
    NotifyParent(hwnd, LVN_GETDISPINFOA, &nm.hdr);
    return nm.item.iImage;
}

void CopyOut(const std::string& text, LPSTR buffer, int size)
{
    // LPSTR_TEXTCALLBACKA is a marker value and not an address, so nothing may be written through
    // it.
    if (buffer != LPSTR_TEXTCALLBACKA)
        CopyUtf8(text, buffer, size);
}

// States.

int FindState(const ListState& s, UINT state, int skip = -1)
{
    // One matching bit is enough. `skip` lets SetState look for another focused item besides the
    // one it is about to focus.
    for (int i = 0; i < Count(s); ++i)
        if (i != skip && (s.items[static_cast<size_t>(i)].state & state))
            return i;
    return -1;
}

int Focused(const ListState& s)
{
    return FindState(s, LVIS_FOCUSED);
}

// Sets the states of one item under mask with LVN_ITEMCHANGING (which may
// refuse) and LVN_ITEMCHANGED. Focusing an item unfocuses the one that had
// the focus; in single selection selecting one unselects the others.
bool SetState(HWND hwnd, int i, UINT state, UINT mask)
{
    ListState* s = Get(hwnd);
    if (!s || !ValidItem(*s, i))
        return false;
    UINT old = s->items[static_cast<size_t>(i)].state;
    // Bits outside the mask keep their value. With focused (1) and selected (2) both set, state 0
    // under mask 2 gives 1: still focused, no longer selected.
    UINT now = (old & ~mask) | (state & mask);
    // Nothing changes, so no notices go out; callers can set a state again without cost.
    if (now == old)
        return true;
    // The former holder loses the focus first. If the parent refuses that, the whole change is
    // refused, so two items are not left focused by it.
    if ((now & LVIS_FOCUSED) && !(old & LVIS_FOCUSED)) {
        int other = FindState(*s, LVIS_FOCUSED, i);
        if (other >= 0 && !SetState(hwnd, other, 0, LVIS_FOCUSED))
            return false;
    }
    if ((now & LVIS_SELECTED) && !(old & LVIS_SELECTED) && (WindowStyle(hwnd) & LVS_SINGLESEL)) {
        // Each inner SetState sends notices, so the state is fetched and the count tested on every
        // round. The inner calls only clear bits, which keeps the recursion one level deep.
        for (int j = 0;; ++j) {
            s = Get(hwnd);
            if (!s || j >= Count(*s))
                break;
            if (j != i && (s->items[static_cast<size_t>(j)].state & LVIS_SELECTED) &&
                !SetState(hwnd, j, 0, LVIS_SELECTED))
                return false;
        }
    }
    // The notices for the other items may have changed this one or removed it, so its old and new
    // states are worked out again.
    s = Get(hwnd);
    if (!s || !ValidItem(*s, i))
        return false;
    old = s->items[static_cast<size_t>(i)].state;
    now = (old & ~mask) | (state & mask);
    if (now == old)
        return true;
    LPARAM param = s->items[static_cast<size_t>(i)].param;
    if (NotifyItem(hwnd, LVN_ITEMCHANGING, i, 0, old, now, LVIF_STATE, param))
        return false;
    s = Get(hwnd);
    if (!s || !ValidItem(*s, i))
        return false;
    Item& item = s->items[static_cast<size_t>(i)];
    // The LVN_ITEMCHANGING handler may itself have set states of this item. Computing from the
    // present value keeps its changes to bits outside the mask.
    old = item.state;
    now = (old & ~mask) | (state & mask);
    // Stored before LVN_ITEMCHANGED, so a parent that reads the item in its handler sees the new
    // state.
    item.state = now;
    Redraw(hwnd);
    NotifyItem(hwnd, LVN_ITEMCHANGED, i, 0, old, now, LVIF_STATE, item.param);
    return true;
}

// Every item under mask; an index of -1 means all items.
bool SetStates(HWND hwnd, int i, UINT state, UINT mask)
{
    if (i != -1)
        return SetState(hwnd, i, state, mask);
    // Focus goes to one item at most, and single selection to one.
    if (state & LVIS_FOCUSED)
        mask &= ~static_cast<UINT>(LVIS_FOCUSED);
    if ((state & LVIS_SELECTED) && (WindowStyle(hwnd) & LVS_SINGLESEL))
        mask &= ~static_cast<UINT>(LVIS_SELECTED);
    // A refusal for one item does not stop the others; it only makes the result false.
    bool all = true;
    for (int j = 0;; ++j) {
        ListState* s = Get(hwnd);
        if (!s || j >= Count(*s))
            break;
        if (!SetState(hwnd, j, state, mask))
            all = false;
    }
    return all;
}

// Selects (and focuses) one item and unselects every other.
void SelectOnly(HWND hwnd, int i, bool focus)
{
    // The others are cleared before the item is set. Only items that hold one of the bits are
    // touched, so a long list does not send notices for rows that stay the same.
    UINT mask = LVIS_SELECTED | (focus ? LVIS_FOCUSED : 0);
    for (int j = 0;; ++j) {
        ListState* s = Get(hwnd);
        if (!s || j >= Count(*s))
            break;
        if (j != i && (s->items[static_cast<size_t>(j)].state & mask))
            SetState(hwnd, j, 0, mask);
    }
    SetState(hwnd, i, mask, mask);
}

void SelectRange(HWND hwnd, int from, int to)
{
    // Works in both directions: from 7 to 3 selects 3 to 7. Everything outside the range is
    // unselected, and only items whose state differs send notices.
    int lo = from < to ? from : to;
    int hi = from < to ? to : from;
    for (int j = 0;; ++j) {
        ListState* s = Get(hwnd);
        if (!s || j >= Count(*s))
            break;
        bool want = j >= lo && j <= hi;
        bool has = (s->items[static_cast<size_t>(j)].state & LVIS_SELECTED) != 0;
        if (want != has)
            SetState(hwnd, j, want ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
}

void UnselectAll(HWND hwnd)
{
    for (int j = 0;; ++j) {
        ListState* s = Get(hwnd);
        if (!s || j >= Count(*s))
            break;
        if (s->items[static_cast<size_t>(j)].state & LVIS_SELECTED)
            SetState(hwnd, j, 0, LVIS_SELECTED);
    }
}

void ToggleCheck(HWND hwnd, int i)
{
    ListState* s = Get(hwnd);
    if (!s || !ValidItem(*s, i))
        return;
    // State image 2 becomes 1; anything else, even 0, becomes 2. As the change goes through
    // SetState, the parent can refuse it and is told of it like any other state.
    UINT image = (s->items[static_cast<size_t>(i)].state & LVIS_STATEIMAGEMASK) >> 12;
    SetState(hwnd, i, INDEXTOSTATEIMAGEMASK(image == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
}

// Scrolling, layout and the key handler call one another, so these are declared ahead of their
// definitions.
void Layout(HWND hwnd, ListState& s);
void UpdateBars(HWND hwnd);
void HScroll(HWND hwnd, ListState& s, UINT code, int pos);

// Scrolls to a first row and a horizontal offset.
void ScrollTo(HWND hwnd, ListState& s, int top, int x)
{
    int oldTop = s.top;
    int oldX = s.xScroll;
    s.top = top;
    s.xScroll = x;
    // Callers may pass positions far out of range, such as the item count for "bottom". Comparing
    // after the clamp means that scrolling against an end causes no redraw.
    ClampTop(hwnd, s);
    // Only sideways scrolling moves the header.
    if (s.xScroll != oldX)
        Layout(hwnd, s);
    if (s.top != oldTop || s.xScroll != oldX) {
        Redraw(hwnd);
        UpdateBars(hwnd);
    }
}

void ScrollTo(HWND hwnd, ListState& s, int top)
{
    ScrollTo(hwnd, s, top, s.xScroll);
}

void EnsureVisible(HWND hwnd, ListState& s, int i)
{
    if (!ValidItem(s, i))
        return;
    // Moves by the least that shows the row whole: with `top` 0 and a page of 10, item 12 gives 12
    // - 10 + 1 = 3. A row already in view leaves `top` as it is.
    int page = PageStep(hwnd, s);
    int top = s.top;
    if (i < top)
        top = i;
    else if (i >= top + page)
        top = i - page + 1;
    ScrollTo(hwnd, s, top);
}

// The content changed: the bars follow and everything is drawn again.
void Changed(HWND hwnd)
{
    Redraw(hwnd);
    UpdateBars(hwnd);
}

// Hit testing.

UINT HitTest(HWND hwnd, const ListState& s, POINT pt, int* item, int* sub, bool subItems)
{
    *item = -1;
    *sub = -1;
    RECT client;
    GetClientRect(hwnd, &client);
    // Outside the window the flags may combine, for instance above and to the left, and no item is
    // reported.
    UINT outside = 0;
    if (pt.y < client.top)
        outside |= LVHT_ABOVE;
    if (pt.y >= client.bottom)
        outside |= LVHT_BELOW;
    if (pt.x < client.left)
        outside |= LVHT_TOLEFT;
    if (pt.x >= client.right)
        outside |= LVHT_TORIGHT;
    if (outside)
        return outside;
    RECT area = RowsArea(hwnd, s);
    // Above the rows' area but inside the window lies the header, which belongs to no item.
    if (pt.y < area.top || pt.x >= area.right || s.itemHeight <= 0)
        return LVHT_NOWHERE;
    // With `top` 5, the area starting at 20 and rows of 16, a y of 60 gives 5 + 40 / 16 = 7.
    int row = s.top + (pt.y - area.top) / s.itemHeight;
    if (row >= Count(s))
        return LVHT_NOWHERE;
    int column = -1;
    int x = -s.xScroll;
    for (int c = 0; c < ColumnCount(s); ++c) {
        int w = ColumnWidth(s, c);
        // The right edge is exclusive, so a column of width 0 cannot be hit.
        if (pt.x >= x && pt.x < x + w) {
            column = c;
            break;
        }
        x += w;
    }
    // A list without columns behaves as one column that goes on to the right without end.
    if (ColumnCount(s) == 0 && pt.x >= -s.xScroll)
        column = 0;
    if (column < 0)
        return LVHT_NOWHERE;
    // In a plain list only the first column belongs to the item. Full-row selection or an explicit
    // sub-item test opens the other columns too.
    bool fullRow = (s.exStyle & LVS_EX_FULLROWSELECT) != 0;
    if (column != 0 && !fullRow && !subItems)
        return LVHT_NOWHERE;
    *item = row;
    *sub = ColumnCount(s) ? s.columns[static_cast<size_t>(column)].subItem : 0;
    // The offset is used for the first column only. That one starts at 0 in the content, so adding
    // the scroll to the client x is all it takes.
    int inColumn = pt.x + s.xScroll;
    if (column == 0 && inColumn < StateWidth(s))
        return LVHT_ONITEMSTATEICON;
    if (column == 0 && inColumn < LabelIndent(s))
        return LVHT_ONITEMICON;
    return LVHT_ONITEMLABEL;
}

// Painting.

struct Colors {
    COLORREF text;
    COLORREF back; // CLR_NONE: the control's background shows
};

LRESULT CustomDraw(HWND hwnd, DWORD stage, HDC hdc, const RECT& rc, int item, int sub, UINT itemState, LPARAM param,
                   Colors* colors)
{
    NMLVCUSTOMDRAW nm{};
    nm.nmcd.dwDrawStage = stage;
    nm.nmcd.hdc = hdc;
    nm.nmcd.rc = rc;
    // Stages for the whole control pass item -1, which is sent as 0.
    nm.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item < 0 ? 0 : item);
    nm.nmcd.uItemState = itemState;
    nm.nmcd.lItemlParam = param;
    nm.iSubItem = sub;
    if (colors) {
        nm.clrText = colors->text;
        nm.clrTextBk = colors->back;
    }
    LRESULT result = NotifyParent(hwnd, NM_CUSTOMDRAW, &nm.nmcd.hdr);
    // `colors` goes both ways: the parent sees the present colours and may replace them.
    // CLR_DEFAULT keeps the one passed in. A null pointer means the stage has no colours to
    // change.
    if (colors) {
        colors->text = nm.clrText == CLR_DEFAULT ? colors->text : nm.clrText;
        colors->back = nm.clrTextBk == CLR_DEFAULT ? colors->back : nm.clrTextBk;
    }
    return result;
}

UINT TextAlign(int fmt)
{
    switch (fmt & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: return DT_RIGHT;
    case LVCFMT_CENTER: return DT_CENTER;
    default: return DT_LEFT;
    }
}

int TextWidth(HDC hdc, const std::string& text)
{
    // Zeroed first, so a failed measurement counts as width 0.
    SIZE size{};
    GetTextExtentPoint32A(hdc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// The state image: one of the state image list's (its index is one-based),
// or a check box of the list's own.
void DrawStateImage(HDC hdc, const ListState& s, const RECT& row, UINT state)
{
    // The number sits in bits 12 to 15: a state of 0x2000 gives 2. Zero means that the item has no
    // state image, and nothing is drawn.
    UINT image = (state & LVIS_STATEIMAGEMASK) >> 12;
    if (s.images[LVSIL_STATE]) {
        SIZE size = ImageSize(s.images[LVSIL_STATE]);
        if (image > 0)
            ImageList_Draw(s.images[LVSIL_STATE], static_cast<int>(image) - 1, hdc, row.left,
                           row.top + (row.bottom - row.top - size.cy) / 2, ILD_TRANSPARENT);
        return;
    }
    if (!HasCheckBoxes(s) || (image != 1 && image != 2))
        return;
    // Centred in the row: 16 high leaves (16 - 13) / 2 = 1 pixel above the box.
    int y = row.top + (row.bottom - row.top - kCheckSize) / 2;
    RECT box{row.left + 2, y, row.left + 2 + kCheckSize, y + kCheckSize};
    DrawFrameControl(hdc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (image == 2 ? DFCS_CHECKED : 0));
}

void DrawRow(HWND hwnd, HDC hdc, int i, const RECT& row, const RECT& area, bool focused, LRESULT paintAnswer)
{
    ListState* s = Get(hwnd);
    if (!s || !ValidItem(*s, i))
        return;
    // Without columns the row is drawn as a single cell that shows the label.
    int columns = ColumnCount(*s) ? ColumnCount(*s) : 1;
    std::vector<std::string> texts;
    std::vector<int> subs;
    std::vector<int> images;
    // All texts and images are collected before anything is drawn, because callbacks go to the
    // parent, which may change the list. The item's state and data are read only after this loop.
    for (int c = 0; c < columns; ++c) {
        s = Get(hwnd);
        if (!s)
            return;
        int sub = ColumnCount(*s) ? s->columns[static_cast<size_t>(c)].subItem : 0;
        // An image is asked for only if it can be drawn: it needs a small image list, and outside
        // the first column also LVS_EX_SUBITEMIMAGES.
        bool wanted = s->images[LVSIL_SMALL] && (c == 0 || (s->exStyle & LVS_EX_SUBITEMIMAGES));
        subs.push_back(sub);
        texts.push_back(CellText(hwnd, i, sub));
        images.push_back(wanted ? CellImage(hwnd, i, sub) : I_IMAGENONE);
    }
    s = Get(hwnd);
    if (!s || !ValidItem(*s, i))
        return;
    UINT state = s->items[static_cast<size_t>(i)].state;
    LPARAM param = s->items[static_cast<size_t>(i)].param;
    DWORD style = WindowStyle(hwnd);
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    // Whether the selection shows, which is not the same as being selected: without the focus it
    // shows only with LVS_SHOWSELALWAYS, and then in the button colours chosen below. `cdState`
    // reports the true state.
    bool selected = (state & LVIS_SELECTED) && (focused || (style & LVS_SHOWSELALWAYS));
    bool fullRow = (s->exStyle & LVS_EX_FULLROWSELECT) != 0;
    COLORREF selText = GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
    COLORREF selBack = GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    Colors itemColors{enabled ? s->text : GetSysColor(COLOR_GRAYTEXT), s->textBk};
    UINT cdState = (state & LVIS_SELECTED ? CDIS_SELECTED : 0) | (state & LVIS_FOCUSED ? CDIS_FOCUS : 0) |
                   (enabled ? 0 : CDIS_DISABLED);
    LRESULT itemAnswer = CDRF_DODEFAULT;
    // The parent gets item notices only if it asked for them in its answer to CDDS_PREPAINT. The
    // same holds below for sub-items and for the stage after painting.
    if (paintAnswer & CDRF_NOTIFYITEMDRAW) {
        itemAnswer = CustomDraw(hwnd, CDDS_ITEMPREPAINT, hdc, row, i, 0, cdState, param, &itemColors);
        // The parent has drawn the row itself. The font is not selected yet, so there is nothing
        // to restore on this way out.
        if (itemAnswer & CDRF_SKIPDEFAULT)
            return;
    }
    s = Get(hwnd);
    if (!s)
        return;
    HGDIOBJ font = SelectObject(hdc, ControlFont(s->font));
    int x = -s->xScroll;
    RECT label{};
    for (int c = 0; c < columns; ++c) {
        // Without columns the cell runs from -`xScroll` to exactly `area.right`.
        int width = ColumnCount(*s) ? ColumnWidth(*s, c) : area.right + s->xScroll;
        RECT cell{x, row.top, x + width, row.bottom};
        x += width;
        // `x` has already moved on, so skipping a hidden column does not shift the ones after it.
        // Skipped cells send no sub-item notice either.
        if (width <= 0 || cell.left >= area.right || cell.right <= area.left)
            continue;
        // Each cell starts from the row's colours, so what the parent sets for one sub-item does
        // not carry over to the next.
        Colors colors = itemColors;
        if (itemAnswer & CDRF_NOTIFYSUBITEMDRAW) {
            CustomDraw(hwnd, CDDS_ITEMPREPAINT | CDDS_SUBITEM, hdc, cell, i, subs[static_cast<size_t>(c)], cdState,
                       param, &colors);
            s = Get(hwnd);
            if (!s)
                break;
            // The handler may have left another font in the device context; the control's own goes
            // back before the text is measured and drawn.
            SelectObject(hdc, ControlFont(s->font));
        }
        int fmt = ColumnCount(*s) ? s->columns[static_cast<size_t>(c)].fmt : LVCFMT_LEFT;
        const std::string& text = texts[static_cast<size_t>(c)];
        int image = images[static_cast<size_t>(c)];
        RECT textRect{cell.left + kCellMargin, cell.top, cell.right - kCellMargin, cell.bottom};
        // The first column makes room for state image and icon even if the item has none, so
        // labels line up. Other columns move their text only when there is an icon.
        if (c == 0) {
            textRect.left = cell.left + LabelIndent(*s) + kLabelMargin;
            textRect.right = cell.right - kLabelMargin;
        } else if (image >= 0) {
            textRect.left = cell.left + 2 + IconWidth(*s);
        }
        // The background goes first, then highlight, images and text on top of it.
        if (colors.back != CLR_NONE)
            FillColor(hdc, cell, colors.back);
        bool highlight = selected && (fullRow || c == 0);
        if (highlight) {
            RECT hl = cell;
            if (!fullRow) {
                hl.left = cell.left + LabelIndent(*s);
                // Without full-row selection the highlight hugs the label: a text 40 wide gives 44
                // with both margins, cut at the column's edge.
                int w = TextWidth(hdc, text) + 2 * kLabelMargin;
                if (hl.left + w < hl.right)
                    hl.right = hl.left + w;
                // Kept for the focus rectangle, which is drawn after the loop.
                label = hl;
            }
            FillColor(hdc, hl, selBack);
            // The selection's colour replaces one set by the parent for this cell.
            colors.text = enabled ? selText : GetSysColor(COLOR_GRAYTEXT);
        }
        if (c == 0)
            DrawStateImage(hdc, *s, cell, state);
        if (image >= 0) {
            int left = c == 0 ? cell.left + StateWidth(*s) : cell.left + 2;
            SIZE size = ImageSize(s->images[LVSIL_SMALL]);
            // The overlay number in the item's state occupies the same bits as in the
            // ImageList_Draw style, so it can be merged in below without a shift.
            UINT style = ILD_TRANSPARENT | ((state & LVIS_SELECTED) && focused ? ILD_SELECTED : 0);
            // An icon that does not fit whole is left out, as it would run into the next column.
            if (left + size.cx <= cell.right)
                ImageList_Draw(s->images[LVSIL_SMALL], image, hdc, left, cell.top + (cell.bottom - cell.top - size.cy) / 2,
                               style | (state & LVIS_OVERLAYMASK));
        }
        if (textRect.right > textRect.left && !text.empty()) {
            SetBkMode(hdc, TRANSPARENT);
            SetTextColor(hdc, colors.text);
            DrawTextA(hdc, text.c_str(), -1, &textRect,
                      TextAlign(fmt) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
    }
    SelectObject(hdc, font);
    if (focused && (state & LVIS_FOCUSED)) {
        RECT focus = row;
        // `label` is set only when the label was highlighted. A focused item that shows no
        // selection gets the rectangle around its whole row.
        if (!fullRow && label.right > label.left)
            focus = label;
        // Columns wider than the window would put the rectangle's right side out of sight.
        if (focus.right > area.right)
            focus.right = area.right;
        DrawFocusRect(hdc, &focus);
    }
    if (itemAnswer & CDRF_NOTIFYPOSTPAINT)
        CustomDraw(hwnd, CDDS_ITEMPOSTPAINT, hdc, row, i, 0, cdState, param, nullptr);
}

void DrawGridLines(HWND hwnd, HDC hdc, const ListState& s, const RECT& area)
{
    COLORREF line = GetSysColor(COLOR_BTNFACE);
    int x = -s.xScroll;
    for (int c = 0; c < ColumnCount(s); ++c) {
        x += ColumnWidth(s, c);
        if (x - 1 >= area.right)
            break;
        // The line takes the last pixel of the column, so it moves neither the text nor the next
        // column.
        FillColor(hdc, RECT{x - 1, area.top, x, area.bottom}, line);
    }
    int right = TotalWidth(s) - s.xScroll < area.right ? TotalWidth(s) - s.xScroll : area.right;
    // Lines go on below the last item to the bottom of the area. The loop needs a row height above
    // zero, which Measure provides by adding 3 to a positive font height.
    for (int y = area.top + s.itemHeight - 1; y < area.bottom; y += s.itemHeight)
        FillColor(hdc, RECT{area.left, y, right, y + 1}, line);
    (void)hwnd;
}

void Paint(HWND hwnd, HDC hdc)
{
    ListState* s = Get(hwnd);
    if (!s)
        return;
    bool focused = GetFocus() == hwnd;
    RECT area = RowsArea(hwnd, *s);
    // Filled before the parent's first custom draw notice, so what it paints in CDDS_PREPAINT
    // stays underneath the rows.
    FillColor(hdc, area, s->bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : s->bk);
    LRESULT answer = CustomDraw(hwnd, CDDS_PREPAINT, hdc, area, -1, 0, 0, 0, nullptr);
    if (!(answer & CDRF_SKIPDEFAULT)) {
        // Keeps what the parent or the rows draw from running over the header.
        IntersectClipRect(hdc, area.left, area.top, area.right, area.bottom);
        // The count is read again for every row because drawing one may call the parent. The loop
        // stops at the first row that begins below the area, so a partly visible one is drawn.
        for (int i = s->top;; ++i) {
            s = Get(hwnd);
            if (!s || i >= Count(*s))
                break;
            RECT row = RowRect(hwnd, *s, i);
            if (row.top >= area.bottom)
                break;
            DrawRow(hwnd, hdc, i, row, area, focused, answer);
        }
        s = Get(hwnd);
        if (!s)
            return;
        if (s->exStyle & LVS_EX_GRIDLINES)
            DrawGridLines(hwnd, hdc, *s, area);
        // The clip is lifted before the closing notice, so the parent can paint the whole window
        // then.
        SelectClipRgn(hdc, nullptr);
        if (answer & CDRF_NOTIFYPOSTPAINT)
            CustomDraw(hwnd, CDDS_POSTPAINT, hdc, area, -1, 0, 0, 0, nullptr);
    }
}

// Layout and metrics.

void Layout(HWND hwnd, ListState& s)
{
    if (!s.header)
        return;
    RECT client;
    GetClientRect(hwnd, &client);
    if (!HeaderShown(hwnd)) {
        // Hidden, not destroyed: the header goes on holding widths and captions.
        ShowWindow(s.header, SW_HIDE);
        return;
    }
    WINDOWPOS pos{};
    HDLAYOUT layout{&client, &pos};
    // The header fills `pos` with the place it wants. It is then moved left and widened by the
    // scroll: at `xScroll` 50, an x of 0 and width 300 become -50 and 350, and its right end still
    // meets the window's edge.
    SendMessageA(s.header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
    // The header scrolls sideways with the rows.
    SetWindowPos(s.header, nullptr, pos.x - s.xScroll, pos.y, pos.cx + s.xScroll, pos.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// Rows by the vertical bar, pixels by the horizontal one. Showing or
// hiding a bar changes the client area, so the pair is set twice.
void UpdateBars(HWND hwnd)
{
    ListState* s = Get(hwnd);
    if (!s || s->inBars || (WindowStyle(hwnd) & LVS_NOSCROLL))
        return;
    // Must be cleared again on the way out; while it is set, calls to UpdateBars do nothing.
    s->inBars = true;
    for (int pass = 0; pass < 2; ++pass) {
        s = Get(hwnd);
        if (!s)
            return;
        ClampTop(hwnd, *s);
        SCROLLINFO v{};
        v.cbSize = sizeof v;
        v.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        // The range is inclusive: 100 rows go from 0 to 99, and an empty list gets 0 to 0.
        v.nMax = Count(*s) > 0 ? Count(*s) - 1 : 0;
        v.nPage = static_cast<UINT>(PerPage(hwnd, *s));
        v.nPos = s->top;
        SetScrollInfo(hwnd, SB_VERT, &v, TRUE);
        // Setting the bar can send WM_SIZE to this window, so the state is fetched again.
        s = Get(hwnd);
        if (!s)
            return;
        // If the vertical bar has just appeared or gone, the area has another width and with it
        // another limit for `xScroll`.
        ClampTop(hwnd, *s);
        RECT area = RowsArea(hwnd, *s);
        SCROLLINFO h{};
        h.cbSize = sizeof h;
        h.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        h.nMax = TotalWidth(*s) > 0 ? TotalWidth(*s) - 1 : 0;
        h.nPage = static_cast<UINT>(area.right - area.left);
        h.nPos = s->xScroll;
        SetScrollInfo(hwnd, SB_HORZ, &h, TRUE);
    }
    s = Get(hwnd);
    if (!s)
        return;
    s->inBars = false;
    // The client area is settled now, so the positions get their final limits and the header its
    // final place.
    ClampTop(hwnd, *s);
    Layout(hwnd, *s);
}

void Measure(HWND hwnd, ListState& s)
{
    HDC hdc = GetDC(hwnd);
    if (hdc) {
        HGDIOBJ old = SelectObject(hdc, ControlFont(s.font));
        TEXTMETRICA tm{};
        if (GetTextMetricsA(hdc, &tm) && tm.tmHeight > 0)
            s.fontHeight = tm.tmHeight;
        SelectObject(hdc, old);
        ReleaseDC(hwnd, hdc);
    }
    // The highest of all needs wins: a font of 13 gives 16, and a small icon of 16 then raises it
    // to 17. It must run again after a change of font, image list or check box style, followed by
    // a new layout or bar update.
    s.itemHeight = s.fontHeight + 3;
    if (HasCheckBoxes(s) && s.itemHeight < kCheckWidth)
        s.itemHeight = kCheckWidth;
    for (int which : {LVSIL_SMALL, LVSIL_STATE}) {
        int cy = ImageSize(s.images[which]).cy;
        if (cy > 0 && s.itemHeight < cy + 1)
            s.itemHeight = cy + 1;
    }
}

// For measuring outside WM_PAINT, with the control's font in a device context of its own. Returns
// 0 if none can be had.
int TextWidthIn(HWND hwnd, const ListState& s, const std::string& text)
{
    HDC hdc = GetDC(hwnd);
    if (!hdc)
        return 0;
    HGDIOBJ old = SelectObject(hdc, ControlFont(s.font));
    int w = TextWidth(hdc, text);
    SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
    return w;
}

// Items and columns.

int SortedPlace(HWND hwnd, const ListState& s, const std::string& text)
{
    DWORD style = WindowStyle(hwnd);
    // With both sort styles set, ascending wins.
    bool descending = (style & LVS_SORTDESCENDING) && !(style & LVS_SORTASCENDING);
    int n = Count(s);
    int i = 0;
    // Stops at the first item that belongs after the new one, so equal texts keep the order in
    // which they came. Ascending, "b" between "a" and "c" gets index 1. Callback labels compare as
    // empty text.
    while (i < n) {
        const Cell& cell = s.items[static_cast<size_t>(i)].cells[0];
        int cmp = CompareNoCase(cell.text, text);
        if (descending ? cmp < 0 : cmp > 0)
            break;
        ++i;
    }
    return i;
}

bool ValidSubItem(const ListState& s, int sub)
{
    // Sub-item 0 is the label and exists even in a list without columns; any other needs a column
    // that shows it.
    return sub == 0 || (sub > 0 && ColumnOfSubItem(s, sub) >= 0);
}

void SetCellText(Item& item, int sub, LPCSTR text)
{
    if (item.cells.size() <= static_cast<size_t>(sub))
        item.cells.resize(static_cast<size_t>(sub) + 1);
    Cell& cell = item.cells[static_cast<size_t>(sub)];
    // The marker value turns the cell into a callback; any other pointer turns that off again.
    // Null stores an empty text.
    cell.callback = text == LPSTR_TEXTCALLBACKA;
    cell.text = (text && !cell.callback) ? text : "";
}

LRESULT InsertItem(HWND hwnd, const LVITEMA* from)
{
    ListState* s = Get(hwnd);
    // An insert is for the label only, so a sub-item number other than 0 is refused, as is a
    // negative index. An index past the end appends.
    if (!s || !from || from->iSubItem != 0 || from->iItem < 0)
        return -1;
    Item item;
    item.cells.resize(1);
    if (from->mask & LVIF_TEXT)
        SetCellText(item, 0, from->pszText);
    if (from->mask & LVIF_IMAGE)
        item.image = from->iImage;
    if (from->mask & LVIF_PARAM)
        item.param = from->lParam;
    if (from->mask & LVIF_STATE)
        item.state = from->state & from->stateMask;
    if (from->mask & LVIF_INDENT)
        item.indent = from->iIndent;
    // With check boxes an item begins unchecked unless the caller gave a state image. Without this
    // it would show no box at all, since 0 draws nothing.
    if (HasCheckBoxes(*s) && !(item.state & LVIS_STATEIMAGEMASK))
        item.state |= INDEXTOSTATEIMAGEMASK(1);
    int index = from->iItem > Count(*s) ? Count(*s) : from->iItem;
    // The sort styles override the caller's index. A callback label is left where the caller put
    // it, as its text is not known here.
    if ((WindowStyle(hwnd) & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) && !item.cells[0].callback)
        index = SortedPlace(hwnd, *s, item.cells[0].text);
    // A new focused item takes the focus from the rest, and in single selection a selected one
    // takes the selection. The bits are cleared directly, so no change notices go out for the
    // others.
    if (item.state & LVIS_FOCUSED)
        for (Item& other : s->items)
            other.state &= ~static_cast<UINT>(LVIS_FOCUSED);
    if ((item.state & LVIS_SELECTED) && (WindowStyle(hwnd) & LVS_SINGLESEL))
        for (Item& other : s->items)
            other.state &= ~static_cast<UINT>(LVIS_SELECTED);
    // Saved because the item is moved away in the next line.
    LPARAM param = item.param;
    s->items.insert(s->items.begin() + index, std::move(item));
    // The anchor stays on its item: with a mark of 3, an insert at 3 makes it 4.
    if (s->mark >= index)
        ++s->mark;
    Changed(hwnd);
    NotifyItem(hwnd, LVN_INSERTITEM, index, 0, 0, 0, 0, param);
    return index;
}

void Removed(HWND hwnd, ListState& s, int index)
{
    // Runs after the item is gone. An anchor on it is dropped, and one behind it moves down by
    // one.
    if (s.mark == index)
        s.mark = -1;
    else if (s.mark > index)
        --s.mark;
    ClampTop(hwnd, s);
    Changed(hwnd);
}

LRESULT DeleteItem(HWND hwnd, int index)
{
    ListState* s = Get(hwnd);
    if (!s || !ValidItem(*s, index))
        return FALSE;
    // Sent before the erase, while the parent can still read the item and release what its data
    // points to.
    NotifyItem(hwnd, LVN_DELETEITEM, index, 0, 0, 0, 0, s->items[static_cast<size_t>(index)].param);
    s = Get(hwnd);
    if (!s || !ValidItem(*s, index))
        return FALSE;
    // The index is used again after the notice, so the check above must hold for the list as the
    // parent left it.
    s->items.erase(s->items.begin() + index);
    Removed(hwnd, *s, index);
    return TRUE;
}

LRESULT DeleteAllItems(HWND hwnd)
{
    ListState* s = Get(hwnd);
    if (!s)
        return FALSE;
    // A nonzero answer only spares the parent the notice for each item; the items go either way.
    if (Count(*s) > 0 && !NotifyItem(hwnd, LVN_DELETEALLITEMS, -1, 0, 0, 0, 0, 0)) {
        // Nothing is erased during the loop, so each notice carries an index that is still valid.
        for (int i = 0;; ++i) {
            s = Get(hwnd);
            if (!s || i >= Count(*s))
                break;
            NotifyItem(hwnd, LVN_DELETEITEM, i, 0, 0, 0, 0, s->items[static_cast<size_t>(i)].param);
        }
    }
    s = Get(hwnd);
    if (!s)
        return FALSE;
    s->items.clear();
    s->mark = -1;
    s->top = 0;
    Changed(hwnd);
    return TRUE;
}

LRESULT GetItem(HWND hwnd, LVITEMA* to)
{
    ListState* s = Get(hwnd);
    if (!s || !to || !ValidItem(*s, to->iItem) || to->iSubItem < 0)
        return FALSE;
    // The text comes first because it may call the parent; everything else is read from the item
    // as it is afterwards.
    if (to->mask & LVIF_TEXT)
        CopyOut(CellText(hwnd, to->iItem, to->iSubItem), to->pszText, to->cchTextMax);
    s = Get(hwnd);
    if (!s || !ValidItem(*s, to->iItem))
        return FALSE;
    const Item& item = s->items[static_cast<size_t>(to->iItem)];
    // The stored number is returned, which may be I_IMAGECALLBACK; the parent is not asked here.
    if (to->mask & LVIF_IMAGE) {
        if (to->iSubItem == 0)
            to->iImage = item.image;
        else
            to->iImage = static_cast<size_t>(to->iSubItem) < item.cells.size()
                             ? item.cells[static_cast<size_t>(to->iSubItem)].image
                             : I_IMAGENONE;
    }
    if (to->mask & LVIF_PARAM)
        to->lParam = item.param;
    if (to->mask & LVIF_STATE)
        to->state = item.state & to->stateMask;
    if (to->mask & LVIF_INDENT)
        to->iIndent = item.indent;
    return TRUE;
}

// Text, image and data changes of an item (its label with LVN_ITEMCHANGING
// and LVN_ITEMCHANGED), then its states.
LRESULT SetItem(HWND hwnd, const LVITEMA* from)
{
    ListState* s = Get(hwnd);
    if (!s || !from || !ValidItem(*s, from->iItem) || !ValidSubItem(*s, from->iSubItem))
        return FALSE;
    int i = from->iItem;
    int sub = from->iSubItem;
    // States are left out: they go through SetState at the end, with notices of their own.
    UINT changed = from->mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT);
    // Data and indent belong to the whole item, so a sub-item can change only its text and image.
    if (sub != 0)
        changed &= LVIF_TEXT | LVIF_IMAGE;
    if (changed) {
        UINT state = s->items[static_cast<size_t>(i)].state;
        // Only changes to the item itself can be refused; a sub-item changes without notices. Old
        // and new state are equal because this step changes no state.
        if (sub == 0 &&
            NotifyItem(hwnd, LVN_ITEMCHANGING, i, 0, state, state, changed, s->items[static_cast<size_t>(i)].param))
            return FALSE;
        s = Get(hwnd);
        if (!s || !ValidItem(*s, i))
            return FALSE;
        Item& item = s->items[static_cast<size_t>(i)];
        if (changed & LVIF_TEXT)
            SetCellText(item, sub, from->pszText);
        if (changed & LVIF_IMAGE) {
            if (sub == 0) {
                item.image = from->iImage;
            } else {
                // The row may never have had a cell this far to the right.
                if (item.cells.size() <= static_cast<size_t>(sub))
                    item.cells.resize(static_cast<size_t>(sub) + 1);
                item.cells[static_cast<size_t>(sub)].image = from->iImage;
            }
        }
        if (changed & LVIF_PARAM)
            item.param = from->lParam;
        if (changed & LVIF_INDENT)
            item.indent = from->iIndent;
        Redraw(hwnd);
        if (sub == 0)
            NotifyItem(hwnd, LVN_ITEMCHANGED, i, 0, item.state, item.state, changed, item.param);
    }
    if ((from->mask & LVIF_STATE) && sub == 0)
        return SetState(hwnd, i, from->state, from->stateMask) ? TRUE : FALSE;
    return TRUE;
}

int ToHeaderFormat(int fmt)
{
    // The list view and the header use the same bits for these flags, so they pass through
    // unchanged. HDF_STRING makes the header draw the caption.
    return (fmt & (LVCFMT_JUSTIFYMASK | LVCFMT_IMAGE | LVCFMT_BITMAP_ON_RIGHT)) | HDF_STRING;
}

LRESULT InsertColumn(HWND hwnd, int index, const LVCOLUMNA* from)
{
    ListState* s = Get(hwnd);
    if (!s || !from || index < 0 || !s->header)
        return -1;
    if (index > ColumnCount(*s))
        index = ColumnCount(*s);
    Column column;
    // Without a number of its own the column takes its position as sub-item. The limit is tested
    // before the header is touched, so a refused column leaves no trace.
    column.subItem = (from->mask & LVCF_SUBITEM) ? from->iSubItem : index;
    if (column.subItem < 0)
        column.subItem = index;
    if (column.subItem >= kMaxSubItems)
        return -1;
    if (from->mask & LVCF_FMT)
        column.fmt = from->fmt;
    if (from->mask & LVCF_IMAGE)
        column.image = from->iImage;
    HDITEMA hd{};
    hd.mask = HDI_FORMAT | HDI_WIDTH | HDI_TEXT;
    hd.fmt = ToHeaderFormat(column.fmt);
    hd.cxy = (from->mask & LVCF_WIDTH) ? from->cx : 0;
    hd.pszText = (from->mask & LVCF_TEXT) ? from->pszText : nullptr;
    if (from->mask & LVCF_IMAGE) {
        hd.mask |= HDI_IMAGE;
        hd.iImage = from->iImage;
    }
    // The header goes first: if it fails, `columns` has not changed and both still have the same
    // number of entries.
    if (SendMessageA(s->header, HDM_INSERTITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&hd)) < 0)
        return -1;
    s = Get(hwnd);
    if (!s)
        return -1;
    // A new sub-item pushes the later ones of every item along.
    bool taken = ColumnOfSubItem(*s, column.subItem) >= 0;
    // With sub-items 0, 1 and 2 in use, a new column for 1 turns the old 1 and 2 into 2 and 3, and
    // each row gets an empty cell at 1. The old columns thus keep their texts.
    if (taken) {
        for (Column& c : s->columns)
            if (c.subItem >= column.subItem)
                ++c.subItem;
        // Rows too short to reach this sub-item have nothing to push along.
        for (Item& item : s->items)
            if (item.cells.size() > static_cast<size_t>(column.subItem))
                item.cells.insert(item.cells.begin() + column.subItem, Cell());
    }
    s->columns.insert(s->columns.begin() + index, column);
    Changed(hwnd);
    return index;
}

LRESULT DeleteColumn(HWND hwnd, int index)
{
    ListState* s = Get(hwnd);
    if (!s || index < 0 || index >= ColumnCount(*s))
        return FALSE;
    // As on insertion, the header must agree before the list's own column goes.
    if (!SendMessageA(s->header, HDM_DELETEITEM, static_cast<WPARAM>(index), 0))
        return FALSE;
    s = Get(hwnd);
    if (!s || index >= ColumnCount(*s))
        return FALSE;
    int sub = s->columns[static_cast<size_t>(index)].subItem;
    s->columns.erase(s->columns.begin() + index);
    // The reverse of the insertion: later sub-items move down by one, and so do the cells below.
    // Deleting the column of sub-item 0 makes the cell of sub-item 1 the new label.
    for (Column& c : s->columns)
        if (c.subItem > sub)
            --c.subItem;
    for (Item& item : s->items) {
        if (item.cells.size() > static_cast<size_t>(sub))
            item.cells.erase(item.cells.begin() + sub);
        // Restores the rule that `cells[0]` exists, on which sorting and the label code rely.
        if (item.cells.empty())
            item.cells.resize(1);
    }
    Changed(hwnd);
    return TRUE;
}

LRESULT GetColumn(HWND hwnd, int index, LVCOLUMNA* to)
{
    ListState* s = Get(hwnd);
    if (!s || !to || index < 0 || index >= ColumnCount(*s))
        return FALSE;
    const Column& column = s->columns[static_cast<size_t>(index)];
    if (to->mask & LVCF_FMT)
        to->fmt = column.fmt;
    if (to->mask & LVCF_WIDTH)
        to->cx = ColumnWidth(*s, index);
    if (to->mask & LVCF_TEXT)
        CopyOut(ColumnText(*s, index), to->pszText, to->cchTextMax);
    if (to->mask & LVCF_SUBITEM)
        to->iSubItem = column.subItem;
    if (to->mask & LVCF_IMAGE)
        to->iImage = column.image;
    // Columns are shown in the order they are stored, so order and index are the same.
    if (to->mask & LVCF_ORDER)
        to->iOrder = index;
    return TRUE;
}

LRESULT SetColumn(HWND hwnd, int index, const LVCOLUMNA* from)
{
    ListState* s = Get(hwnd);
    if (!s || !from || index < 0 || index >= ColumnCount(*s))
        return FALSE;
    Column& column = s->columns[static_cast<size_t>(index)];
    // The mask gathers only what the caller changes, so the header keeps the rest. A change of
    // sub-item alone sends it nothing.
    HDITEMA hd{};
    if (from->mask & LVCF_FMT) {
        column.fmt = from->fmt;
        hd.mask |= HDI_FORMAT;
        hd.fmt = ToHeaderFormat(from->fmt);
    }
    // A number out of range is ignored while the other fields still apply. No cells move here; the
    // column simply shows other ones.
    if ((from->mask & LVCF_SUBITEM) && from->iSubItem >= 0 && from->iSubItem < kMaxSubItems)
        column.subItem = from->iSubItem;
    if (from->mask & LVCF_IMAGE) {
        column.image = from->iImage;
        hd.mask |= HDI_IMAGE;
        hd.iImage = from->iImage;
    }
    if (from->mask & LVCF_WIDTH) {
        hd.mask |= HDI_WIDTH;
        hd.cxy = from->cx;
    }
    if (from->mask & LVCF_TEXT) {
        hd.mask |= HDI_TEXT;
        hd.pszText = from->pszText;
    }
    if (hd.mask)
        SendMessageA(s->header, HDM_SETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&hd));
    Changed(hwnd);
    return TRUE;
}

// The width that shows a column's texts whole (and its caption too with
// the header's share; the last column then fills the client area).
int AutoWidth(HWND hwnd, int index, bool useHeader)
{
    ListState* s = Get(hwnd);
    if (!s || index < 0 || index >= ColumnCount(*s))
        return 0;
    int sub = s->columns[static_cast<size_t>(index)].subItem;
    int widest = 0;
    // Measures every row, and a callback cell asks the parent each time, so the cost grows with
    // the list.
    for (int i = 0;; ++i) {
        s = Get(hwnd);
        if (!s || i >= Count(*s))
            break;
        int w = TextWidthIn(hwnd, *s, CellText(hwnd, i, sub));
        if (w > widest)
            widest = w;
    }
    s = Get(hwnd);
    if (!s)
        return 0;
    // The margins match DrawRow's: a widest text of 80 needs 92 in a later column, and 84 in the
    // first if it has neither check box nor icon.
    int width = widest + (index == 0 ? LabelIndent(*s) + 2 * kLabelMargin : 2 * kCellMargin);
    if (useHeader) {
        int caption = TextWidthIn(hwnd, *s, ColumnText(*s, index)) + 2 * kCellMargin;
        if (caption > width)
            width = caption;
        if (index == ColumnCount(*s) - 1) {
            RECT area = RowsArea(hwnd, *s);
            // What is left of the window to the right of the column's start: 300 wide with the
            // column at 200 gives 100. It only ever widens the column.
            int rest = area.right + s->xScroll - ColumnLeft(*s, index);
            if (rest > width)
                width = rest;
        }
    }
    return width;
}

LRESULT SetColumnWidth(HWND hwnd, int index, int width)
{
    ListState* s = Get(hwnd);
    if (!s || index < 0 || index >= ColumnCount(*s))
        return FALSE;
    // The two special widths are negative, so they must be resolved before negative values become
    // 0 below.
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
        width = AutoWidth(hwnd, index, width == LVSCW_AUTOSIZE_USEHEADER);
    if (width < 0)
        width = 0;
    s = Get(hwnd);
    if (!s)
        return FALSE;
    HDITEMA hd{};
    hd.mask = HDI_WIDTH;
    hd.cxy = width;
    SendMessageA(s->header, HDM_SETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&hd));
    Changed(hwnd);
    return TRUE;
}

LRESULT GetNextItem(const ListState& s, int start, UINT flags)
{
    // All the flags asked for must be set on the item. With none asked, every item matches and
    // this simply steps through the list.
    UINT want = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
    auto matches = [&](int i) { return (s.items[static_cast<size_t>(i)].state & want) == want; };
    int n = Count(s);
    if (flags & (LVNI_ABOVE | LVNI_TOLEFT)) {
        // The start item itself is left out. With -1 the upward search begins at the last item and
        // the downward one at the first. The test against `n` covers a start beyond the end.
        for (int i = (start < 0 ? n : start) - 1; i >= 0; --i)
            if (i < n && matches(i))
                return i;
        return -1;
    }
    for (int i = start < 0 ? 0 : start + 1; i < n; ++i)
        if (matches(i))
            return i;
    return -1;
}

LRESULT FindItem(HWND hwnd, int start, const LVFINDINFOA* find)
{
    ListState* s = Get(hwnd);
    if (!s || !find)
        return -1;
    int n = Count(*s);
    // The start item is skipped at first. With 5 items and a start of 3, wrapping visits 4, 0, 1,
    // 2, 3 and so comes to it last; without wrapping only 4 is visited.
    int from = start < 0 ? 0 : start + 1;
    int steps = (find->flags & LVFI_WRAP) ? n : n - from;
    for (int k = 0; k < steps; ++k) {
        int i = (from + k) % (n > 0 ? n : 1);
        s = Get(hwnd);
        if (!s || i >= Count(*s))
            break;
        // A search by data looks at nothing else; text flags given along with it have no effect.
        if (find->flags & LVFI_PARAM) {
            if (s->items[static_cast<size_t>(i)].param == find->lParam)
                return i;
            continue;
        }
        if ((find->flags & (LVFI_STRING | LVFI_PARTIAL)) && find->psz) {
            // May ask the parent for a callback label, which is why the list is fetched anew on
            // each round.
            std::string text = CellText(hwnd, i, 0);
            bool hit = (find->flags & LVFI_PARTIAL) ? PrefixNoCase(text, find->psz)
                                                    : CompareNoCase(text, find->psz) == 0;
            if (hit)
                return i;
        }
    }
    return -1;
}

// A stable merge sort of the order; the comparison may be inconsistent
// without harm.
template <class Less>
void MergeSort(std::vector<int>& order, Less less)
{
    std::vector<int> scratch(order.size());
    // Merges runs of 1, 2, 4 and so on, without recursion. The ends are cut to the size: with 5
    // entries and a width of 2, the run at 4 has no partner and is copied as it is.
    for (size_t width = 1; width < order.size(); width *= 2) {
        for (size_t lo = 0; lo < order.size(); lo += 2 * width) {
            size_t mid = lo + width < order.size() ? lo + width : order.size();
            size_t hi = lo + 2 * width < order.size() ? lo + 2 * width : order.size();
            size_t a = lo, b = mid, k = lo;
            // The right run is taken only when strictly less, so equal items keep their order. The
            // bounds do not depend on the answers, so each index is copied exactly once even if
            // the comparison contradicts itself.
            while (a < mid && b < hi)
                scratch[k++] = less(order[b], order[a]) ? order[b++] : order[a++];
            while (a < mid)
                scratch[k++] = order[a++];
            while (b < hi)
                scratch[k++] = order[b++];
        }
        // After each pass `order` holds the longer runs and `scratch` is free to be overwritten.
        order.swap(scratch);
    }
}

LRESULT SortItems(HWND hwnd, LPARAM sortParam, PFNLVCOMPARE compare, bool byIndex)
{
    ListState* s = Get(hwnd);
    if (!s || !compare)
        return FALSE;
    int n = Count(*s);
    // The comparison is the caller's code and may send messages to the list. The keys are
    // therefore copied out first and the items stay in place until the order is complete, which
    // also lets a comparison by index read them.
    std::vector<LPARAM> keys;
    std::vector<int> order;
    for (int i = 0; i < n; ++i) {
        keys.push_back(byIndex ? static_cast<LPARAM>(i) : s->items[static_cast<size_t>(i)].param);
        order.push_back(i);
    }
    MergeSort(order, [&](int a, int b) {
        return compare(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)], sortParam) < 0;
    });
    s = Get(hwnd);
    // If the caller added or removed items meanwhile, the order no longer fits and the list stays
    // unsorted.
    if (!s || Count(*s) != n)
        return FALSE;
    std::vector<Item> sorted;
    sorted.reserve(static_cast<size_t>(n));
    int mark = -1;
    for (int k = 0; k < n; ++k) {
        int from = order[static_cast<size_t>(k)];
        // The anchor follows its item to the new place. Focus and selection need no such care, as
        // they are part of the items.
        if (from == s->mark)
            mark = k;
        sorted.push_back(std::move(s->items[static_cast<size_t>(from)]));
    }
    s->items.swap(sorted);
    s->mark = mark;
    Redraw(hwnd);
    return TRUE;
}

LRESULT ItemRect(HWND hwnd, int i, RECT* rc, int sub, bool subItem)
{
    ListState* s = Get(hwnd);
    if (!s || !rc || !ValidItem(*s, i))
        return FALSE;
    // On entry `left` holds the LVIR_ code of the part wanted, so it must be read before the
    // rectangle is written.
    int code = rc->left;
    RECT row = RowRect(hwnd, *s, i);
    int column = 0;
    if (subItem) {
        column = ColumnOfSubItem(*s, sub);
        if (column < 0)
            return FALSE;
    }
    // The bounds of sub-item 0 are those of the whole row, not of the first column.
    if (subItem && sub == 0 && code == LVIR_BOUNDS) {
        *rc = row;
        return TRUE;
    }
    int left = ColumnCount(*s) ? ColumnLeft(*s, column) - s->xScroll : row.left;
    int right = ColumnCount(*s) ? left + ColumnWidth(*s, column) : row.right;
    RECT cell{left, row.top, right, row.bottom};
    int indent = column == 0 ? LabelIndent(*s) : 0;
    // In the first column the icon lies between the state image and the label. Elsewhere the icon
    // rectangle starts at the cell's left edge and has no width.
    int iconLeft = column == 0 ? cell.left + StateWidth(*s) : cell.left;
    switch (code) {
    case LVIR_BOUNDS:
        *rc = subItem ? cell : row;
        break;
    case LVIR_ICON:
        *rc = RECT{iconLeft, cell.top, column == 0 ? cell.left + indent : iconLeft, cell.bottom};
        break;
    case LVIR_LABEL:
        *rc = RECT{cell.left + indent, cell.top, cell.right, cell.bottom};
        break;
    case LVIR_SELECTBOUNDS:
        *rc = (s->exStyle & LVS_EX_FULLROWSELECT) && !subItem ? row : RECT{cell.left + indent, cell.top, cell.right, cell.bottom};
        break;
    default:
        return FALSE;
    }
    return TRUE;
}

// Input.

POINT PointOf(LPARAM lParam)
{
    // Signed, because a coordinate can be negative, for instance on a screen to the left of the
    // main one.
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

void MouseDown(HWND hwnd, LPARAM lParam, WPARAM keys, bool right, bool doubleClick)
{
    // The focus notices go to the parent, so the state is fetched only after this.
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
    ListState* s = Get(hwnd);
    if (!s)
        return;
    POINT pt = PointOf(lParam);
    int item = -1, sub = -1;
    UINT hit = HitTest(hwnd, *s, pt, &item, &sub, false);
    bool multi = !(WindowStyle(hwnd) & LVS_SINGLESEL);
    bool ctrl = (keys & MK_CONTROL) != 0;
    bool shift = (keys & MK_SHIFT) != 0;
    // A left click on the check box only toggles it; selection, focus and anchor stay as they are.
    if (item >= 0 && !right && (hit & LVHT_ONITEMSTATEICON) && HasCheckBoxes(*s)) {
        ToggleCheck(hwnd, item);
    } else if (item >= 0) {
        if (right) {
            // A right click on a selected item keeps the whole selection, so that a menu can act
            // on all of it; on another item it selects that one alone.
            if (!(s->items[static_cast<size_t>(item)].state & LVIS_SELECTED))
                SelectOnly(hwnd, item, true);
            else
                SetState(hwnd, item, LVIS_FOCUSED, LVIS_FOCUSED);
        } else if (multi && ctrl) {
            UINT selected = s->items[static_cast<size_t>(item)].state & LVIS_SELECTED;
            // Ctrl turns this item's selection over, leaves the others alone and makes it the new
            // anchor.
            SetState(hwnd, item, (selected ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            if ((s = Get(hwnd)) != nullptr)
                s->mark = item;
        } else if (multi && shift && s->mark >= 0) {
            // The anchor does not move, so a further Shift click spans a new range from the same
            // place.
            SelectRange(hwnd, s->mark, item);
            SetState(hwnd, item, LVIS_FOCUSED, LVIS_FOCUSED);
        } else {
            SelectOnly(hwnd, item, true);
            if ((s = Get(hwnd)) != nullptr)
                s->mark = item;
        }
    } else if (!ctrl) {
        // A click beside the items clears the selection, unless Ctrl is held.
        UnselectAll(hwnd);
    }
    if (!IsWindow(hwnd))
        return;
    // The click is reported last, so the parent finds the selection already changed.
    UINT code = right ? (doubleClick ? NM_RDBLCLK : NM_RCLICK) : (doubleClick ? NM_DBLCLK : NM_CLICK);
    NotifyActivate(hwnd, code, item, item >= 0 ? sub : 0, pt);
    if (doubleClick && !right && item >= 0 && IsWindow(hwnd))
        NotifyActivate(hwnd, LVN_ITEMACTIVATE, item, sub, pt);
}

void KeyDown(HWND hwnd, UINT vk)
{
    NMLVKEYDOWN nm{};
    nm.wVKey = static_cast<WORD>(vk);
    // Sent for every key, even in an empty list, and before the key takes effect.
    NotifyParent(hwnd, LVN_KEYDOWN, &nm.hdr);
    ListState* s = Get(hwnd);
    if (!s || Count(*s) == 0)
        return;
    int n = Count(*s);
    int cur = Focused(*s);
    int page = PageStep(hwnd, *s);
    int target;
    switch (vk) {
    case VK_UP: target = cur < 0 ? 0 : cur - 1; break;
    case VK_DOWN: target = cur < 0 ? 0 : cur + 1; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = n - 1; break;
    case VK_PRIOR:
        if (cur < 0)
            target = 0;
        else
            target = cur > s->top ? s->top : cur - page + 1;
        break;
    case VK_NEXT:
        if (cur < 0)
            target = 0;
        else {
            // Page Down mirrors this: from 25 to the bottom row 29, then to 38. The target is
            // limited to the list after the switch.
            int bottom = s->top + page - 1;
            target = cur < bottom ? bottom : cur + page - 1;
        }
        break;
    case VK_LEFT:
    case VK_RIGHT:
        // The left and right keys scroll sideways and do not change focus or selection.
        HScroll(hwnd, *s, vk == VK_LEFT ? SB_LINELEFT : SB_LINERIGHT, 0);
        return;
    case VK_SPACE:
        if (cur < 0)
            return;
        // With check boxes Space toggles the focused one. Otherwise it selects the item, and with
        // Ctrl in multiple selection turns its selection over.
        if (HasCheckBoxes(*s))
            ToggleCheck(hwnd, cur);
        else if (!(WindowStyle(hwnd) & LVS_SINGLESEL) && GetKeyState(VK_CONTROL) < 0)
            SetState(hwnd, cur, (s->items[static_cast<size_t>(cur)].state & LVIS_SELECTED) ? 0 : LVIS_SELECTED,
                     LVIS_SELECTED);
        else
            SetState(hwnd, cur, LVIS_SELECTED, LVIS_SELECTED);
        return;
    case VK_RETURN: {
        NMHDR hdr{};
        NotifyParent(hwnd, NM_RETURN, &hdr);
        return;
    }
    default: return;
    }
    if (target < 0)
        target = 0;
    if (target >= n)
        target = n - 1;
    bool multi = !(WindowStyle(hwnd) & LVS_SINGLESEL);
    if (multi && GetKeyState(VK_CONTROL) < 0) {
        // With Ctrl only the focus moves; Space can then pick single items.
        SetState(hwnd, target, LVIS_FOCUSED, LVIS_FOCUSED);
    } else if (multi && GetKeyState(VK_SHIFT) < 0) {
        // Without an anchor the range starts at the item that had the focus. The anchor then stays
        // for the following Shift moves.
        if (s->mark < 0)
            s->mark = cur < 0 ? target : cur;
        SelectRange(hwnd, s->mark, target);
        SetState(hwnd, target, LVIS_FOCUSED, LVIS_FOCUSED);
    } else {
        SelectOnly(hwnd, target, true);
        if ((s = Get(hwnd)) != nullptr)
            s->mark = target;
    }
    // Comes last and checks the target again, as the notices may have shortened the list.
    if ((s = Get(hwnd)) != nullptr)
        EnsureVisible(hwnd, *s, target);
}

// Works out the new offset only; ScrollTo limits it, so the far right may simply be the total
// width. `pos` counts for the thumb codes alone.
void HScroll(HWND hwnd, ListState& s, UINT code, int pos)
{
    RECT area = RowsArea(hwnd, s);
    int page = area.right - area.left;
    int x = s.xScroll;
    switch (code) {
    case SB_LINELEFT: x -= kLineWidth; break;
    case SB_LINERIGHT: x += kLineWidth; break;
    case SB_PAGELEFT: x -= page; break;
    case SB_PAGERIGHT: x += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: x = pos; break;
    case SB_LEFT: x = 0; break;
    case SB_RIGHT: x = TotalWidth(s); break;
    default: return;
    }
    ScrollTo(hwnd, s, s.top, x);
}

void VScroll(HWND hwnd, ListState& s, UINT code, int pos)
{
    // At least one row, so the page codes move even in a very low window.
    int page = PageStep(hwnd, s);
    switch (code) {
    case SB_LINEUP: ScrollTo(hwnd, s, s.top - 1); break;
    case SB_LINEDOWN: ScrollTo(hwnd, s, s.top + 1); break;
    case SB_PAGEUP: ScrollTo(hwnd, s, s.top - page); break;
    case SB_PAGEDOWN: ScrollTo(hwnd, s, s.top + page); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: ScrollTo(hwnd, s, pos); break;
    case SB_TOP: ScrollTo(hwnd, s, 0); break;
    case SB_BOTTOM: ScrollTo(hwnd, s, Count(s)); break;
    default: break;
    }
}

LRESULT HeaderNotice(HWND hwnd, NMHDR* hdr)
{
    // The parent sees the header's notices too, and may refuse changes.
    HWND parent = GetParent(hwnd);
    // This answer is handed back to the header at the end, which is how a refusal by the parent
    // takes effect there.
    LRESULT answer = parent ? SendMessageA(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr)) : 0;
    // Only the codes below carry this larger structure, so its fields must not be read for other
    // notices.
    NMHEADERA* nm = reinterpret_cast<NMHEADERA*>(hdr);
    switch (hdr->code) {
    case HDN_ITEMCLICKA:
        // A column click names no item: the item is -1 and the column's index goes in the sub-item
        // field.
        NotifyItem(hwnd, LVN_COLUMNCLICK, -1, nm->iItem, 0, 0, 0, 0);
        break;
    case HDN_DIVIDERDBLCLICKA:
        SetColumnWidth(hwnd, nm->iItem, LVSCW_AUTOSIZE);
        break;
    case HDN_ITEMCHANGEDA:
        // The header may have a new column width, which changes the range of the horizontal bar
        // and where the cells are drawn.
        Changed(hwnd);
        break;
    default: break;
    }
    return answer;
}

void Create(HWND hwnd, ListState& s)
{
    s.bk = GetSysColor(COLOR_WINDOW);
    s.text = GetSysColor(COLOR_WINDOWTEXT);
    s.textBk = GetSysColor(COLOR_WINDOW);
    DWORD headerStyle = WS_CHILD | HDS_HORZ;
    // Without button style the header's items cannot be clicked, so LVN_COLUMNCLICK does not come.
    if (!(WindowStyle(hwnd) & LVS_NOSORTHEADER))
        headerStyle |= HDS_BUTTONS;
    // Created without a size and not visible; Layout places and shows it.
    s.header = CreateWindowExA(0, WC_HEADERA, "", headerStyle, 0, 0, 0, 0, hwnd, nullptr, nullptr, nullptr);
    // The order matters: the bars need the row height from Measure and the header height that
    // Layout brings about.
    Measure(hwnd, s);
    Layout(hwnd, s);
    UpdateBars(hwnd);
}

} // namespace

LRESULT ListViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        if (!CreateState<ListState>(hwnd))
            return FALSE;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    ListState* s = Get(hwnd);
    // Messages before WM_NCCREATE or after WM_NCDESTROY find no state.
    if (!s)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    // An item or a column, depending on the message. The cast keeps -1, which several messages use
    // for "all" or "from the start".
    int index = static_cast<int>(static_cast<INT_PTR>(wParam));

    switch (msg) {
    case WM_CREATE:
        Create(hwnd, *s);
        return 0;
    case WM_DESTROY:
        // The parent hears of every item going, as on LVM_DELETEALLITEMS.
        DeleteAllItems(hwnd);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        DestroyState<ListState>(hwnd);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        // The header gets the font first, so that Layout asks for a height that fits it.
        if (s->header)
            SendMessageA(s->header, WM_SETFONT, wParam, lParam);
        if ((s = Get(hwnd)) != nullptr) {
            Measure(hwnd, *s);
            Layout(hwnd, *s);
            ClampTop(hwnd, *s);
        }
        UpdateBars(hwnd);
        if (LOWORD(lParam))
            Redraw(hwnd);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SIZE:
    case WM_STYLECHANGED:
        // A style change can show or hide the header as a new size can move it, so both take the
        // same path and then go on to the default handling.
        Layout(hwnd, *s);
        ClampTop(hwnd, *s);
        Changed(hwnd);
        break;
    case WM_ENABLE:
        Redraw(hwnd);
        if (s->header)
            EnableWindow(s->header, static_cast<BOOL>(wParam));
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased; Paint fills the rows' area and the header draws
        // itself.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        if (hdc)
            Paint(hwnd, hdc);
        EndPaint(hwnd, &ps);
        DrawControlBorder(hwnd);
        return 0;
    }
    case WM_NCPAINT:
        DefWindowProcA(hwnd, msg, wParam, lParam); // the scroll bars
        DrawControlBorder(hwnd);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        Redraw(hwnd);
        NMHDR hdr{};
        NotifyParent(hwnd, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS, &hdr);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        MouseDown(hwnd, lParam, wParam, msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK,
                  msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK);
        return 0;
    case WM_MOUSEWHEEL: {
        // Forward is positive and scrolls up: one notch takes 3 from `top`. Less than a notch
        // divides to 0.
        int notches = static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA;
        ScrollTo(hwnd, *s, s->top - notches * kWheelLines);
        return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
        // The thumb's place comes whole from the bar while it is dragged.
        int pos = static_cast<int>(HIWORD(wParam));
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_TRACKPOS;
        UINT code = LOWORD(wParam);
        // The message holds only 16 bits of the position, so a thumb at row 70000 has to be read
        // from the bar. The 16-bit value remains as the fallback.
        if ((code == SB_THUMBTRACK || code == SB_THUMBPOSITION) &&
            GetScrollInfo(hwnd, msg == WM_VSCROLL ? SB_VERT : SB_HORZ, &info))
            pos = info.nTrackPos;
        if (msg == WM_VSCROLL)
            VScroll(hwnd, *s, LOWORD(wParam), pos);
        else
            HScroll(hwnd, *s, LOWORD(wParam), pos);
        return 0;
    }
    case WM_KEYDOWN:
        KeyDown(hwnd, static_cast<UINT>(wParam));
        return 0;
    case WM_NOTIFY: {
        NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
        // Notices from other child windows are not the header's and take the default path.
        if (hdr && hdr->hwndFrom == s->header)
            return HeaderNotice(hwnd, hdr);
        break;
    }

    case LVM_GETBKCOLOR: return static_cast<LRESULT>(s->bk);
    case LVM_SETBKCOLOR: s->bk = static_cast<COLORREF>(lParam); Redraw(hwnd); return TRUE;
    case LVM_GETTEXTCOLOR: return static_cast<LRESULT>(s->text);
    case LVM_SETTEXTCOLOR: s->text = static_cast<COLORREF>(lParam); Redraw(hwnd); return TRUE;
    case LVM_GETTEXTBKCOLOR: return static_cast<LRESULT>(s->textBk);
    case LVM_SETTEXTBKCOLOR: s->textBk = static_cast<COLORREF>(lParam); Redraw(hwnd); return TRUE;
    case LVM_GETIMAGELIST:
        return wParam < 3 ? reinterpret_cast<LRESULT>(s->images[wParam]) : 0;
    case LVM_SETIMAGELIST: {
        if (wParam >= 3)
            return 0;
        // The former list goes back to the caller. This code destroys neither list, so both remain
        // the caller's to release.
        HIMAGELIST old = s->images[wParam];
        s->images[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
        Measure(hwnd, *s);
        Changed(hwnd);
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETITEMCOUNT: return Count(*s);
    case LVM_SETITEMCOUNT: return TRUE; // items are kept as they come
    case LVM_GETITEMA: return GetItem(hwnd, reinterpret_cast<LVITEMA*>(lParam));
    case LVM_SETITEMA: return SetItem(hwnd, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_INSERTITEMA: return InsertItem(hwnd, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_DELETEITEM: return DeleteItem(hwnd, index);
    case LVM_DELETEALLITEMS: return DeleteAllItems(hwnd);
    case LVM_GETCALLBACKMASK: return s->callbackMask;
    case LVM_SETCALLBACKMASK: s->callbackMask = static_cast<UINT>(wParam); return TRUE;
    case LVM_GETNEXTITEM: return GetNextItem(*s, index, LOWORD(lParam));
    case LVM_FINDITEMA: return FindItem(hwnd, index, reinterpret_cast<const LVFINDINFOA*>(lParam));
    case LVM_GETITEMRECT: return ItemRect(hwnd, index, reinterpret_cast<RECT*>(lParam), 0, false);
    case LVM_GETSUBITEMRECT: {
        RECT* rc = reinterpret_cast<RECT*>(lParam);
        // On entry `top` holds the sub-item number, as `left` holds the part; both are read before
        // ItemRect writes the result.
        return rc ? ItemRect(hwnd, index, rc, rc->top, true) : FALSE;
    }
    case LVM_GETSTRINGWIDTHA: {
        const char* text = reinterpret_cast<const char*>(lParam);
        return text ? TextWidthIn(hwnd, *s, text) : 0;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
        LVHITTESTINFO* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        int item = -1, sub = -1;
        // The sub-item message reports hits in every column, the plain one only in the first
        // unless the full row counts.
        info->flags = HitTest(hwnd, *s, info->pt, &item, &sub, msg == LVM_SUBITEMHITTEST);
        info->iItem = item;
        if (msg == LVM_SUBITEMHITTEST)
            info->iSubItem = item >= 0 ? sub : 0;
        return item;
    }
    case LVM_ENSUREVISIBLE:
        if (index < 0 || index >= Count(*s))
            return FALSE;
        EnsureVisible(hwnd, *s, index);
        return TRUE;
    case LVM_SCROLL: {
        int dy = static_cast<int>(lParam);
        // Pixels become rows, rounded away from zero, so a small scroll still moves: with rows of
        // 16, a dy of 1 gives 1, 17 gives 2 and -1 gives -1.
        int rows = s->itemHeight > 0 ? (dy + (dy >= 0 ? s->itemHeight - 1 : -(s->itemHeight - 1))) / s->itemHeight : 0;
        ScrollTo(hwnd, *s, s->top + rows, s->xScroll + index);
        return TRUE;
    }
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
    case LVM_ARRANGE:
        Redraw(hwnd);
        return TRUE;
    case LVM_EDITLABELA:
    case LVM_GETEDITCONTROL:
        return 0;
    case LVM_GETCOLUMNA: return GetColumn(hwnd, index, reinterpret_cast<LVCOLUMNA*>(lParam));
    case LVM_SETCOLUMNA: return SetColumn(hwnd, index, reinterpret_cast<const LVCOLUMNA*>(lParam));
    case LVM_INSERTCOLUMNA: return InsertColumn(hwnd, index, reinterpret_cast<const LVCOLUMNA*>(lParam));
    case LVM_DELETECOLUMN: return DeleteColumn(hwnd, index);
    case LVM_GETCOLUMNWIDTH:
        return (index >= 0 && index < ColumnCount(*s)) ? ColumnWidth(*s, index) : 0;
    // Read as a signed 16-bit value, so the two negative autosize widths survive.
    case LVM_SETCOLUMNWIDTH: return SetColumnWidth(hwnd, index, static_cast<short>(LOWORD(lParam)));
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(s->header);
    case LVM_GETVIEWRECT: {
        RECT* rc = reinterpret_cast<RECT*>(lParam);
        if (!rc)
            return FALSE;
        RECT area = RowsArea(hwnd, *s);
        // Where item 0 would be: scrolled down, it lies above the rows' area.
        int y = area.top - s->top * s->itemHeight;
        *rc = RECT{0, y, TotalWidth(*s), y + Count(*s) * s->itemHeight};
        return TRUE;
    }
    case LVM_GETTOPINDEX: return s->top;
    case LVM_GETCOUNTPERPAGE: return PerPage(hwnd, *s);
    case LVM_GETORIGIN: return FALSE;
    case LVM_SETITEMSTATE: {
        const LVITEMA* item = reinterpret_cast<const LVITEMA*>(lParam);
        if (!item)
            return FALSE;
        return SetStates(hwnd, index, item->state, item->stateMask) ? TRUE : FALSE;
    }
    case LVM_GETITEMSTATE:
        return (index >= 0 && index < Count(*s)) ? (s->items[static_cast<size_t>(index)].state & lParam) : 0;
    case LVM_GETITEMTEXTA: {
        LVITEMA* item = reinterpret_cast<LVITEMA*>(lParam);
        if (!item || !item->pszText || item->cchTextMax <= 0 || index < 0 || index >= Count(*s))
            return 0;
        CopyOut(CellText(hwnd, index, item->iSubItem), item->pszText, item->cchTextMax);
        // The length of what was copied, which is shorter than the cell's text if the buffer was
        // too small.
        return static_cast<LRESULT>(std::strlen(item->pszText));
    }
    case LVM_SETITEMTEXTA: {
        const LVITEMA* from = reinterpret_cast<const LVITEMA*>(lParam);
        if (!from)
            return FALSE;
        // A fresh structure, because this message takes the item from wParam and changes the text
        // alone; the caller's mask and item number are not used.
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = index;
        item.iSubItem = from->iSubItem;
        item.pszText = from->pszText;
        return SetItem(hwnd, &item);
    }
    case LVM_SORTITEMS:
        return SortItems(hwnd, static_cast<LPARAM>(wParam), reinterpret_cast<PFNLVCOMPARE>(lParam), false);
    case LVM_SORTITEMSEX:
        return SortItems(hwnd, static_cast<LPARAM>(wParam), reinterpret_cast<PFNLVCOMPARE>(lParam), true);
    case LVM_GETSELECTEDCOUNT: {
        int n = 0;
        // Counted on demand; no running total is kept that the state changes would have to update.
        for (const Item& item : s->items)
            if (item.state & LVIS_SELECTED)
                ++n;
        return n;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        DWORD old = s->exStyle;
        // A mask of 0 means all the styles are replaced.
        DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
        s->exStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
        // When check boxes are switched on, items without a state image become unchecked, as new
        // ones do in InsertItem. Switching them off leaves the states, so the checks are there
        // again later.
        if ((s->exStyle & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES))
            for (Item& item : s->items)
                if (!(item.state & LVIS_STATEIMAGEMASK))
                    item.state |= INDEXTOSTATEIMAGEMASK(1);
        Measure(hwnd, *s);
        ClampTop(hwnd, *s);
        Changed(hwnd);
        return static_cast<LRESULT>(old);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return static_cast<LRESULT>(s->exStyle);
    case LVM_GETCOLUMNORDERARRAY: {
        int* order = reinterpret_cast<int*>(lParam);
        if (!order || index < 0)
            return FALSE;
        // The columns are not rearranged, so the order is 0, 1, 2 and so on, up to the room the
        // caller gave.
        for (int i = 0; i < index && i < ColumnCount(*s); ++i)
            order[i] = i;
        return TRUE;
    }
    case LVM_SETCOLUMNORDERARRAY: return TRUE;
    case LVM_GETSELECTIONMARK: return s->mark;
    case LVM_SETSELECTIONMARK: {
        int old = s->mark;
        int mark = static_cast<int>(lParam);
        // An index outside the list clears the anchor. The previous one is returned.
        s->mark = (mark >= 0 && mark < Count(*s)) ? mark : -1;
        return old;
    }
    default: break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

namespace {

void RegisterClasses()
{
    struct Entry {
        const char* name;
        WNDPROC proc;
    };
    // The header class is registered along with the list view because Create makes a header window
    // inside each list.
    const Entry entries[] = {{WC_LISTVIEWA, &ListViewProc}, {WC_HEADERA, &HeaderProc}};
    for (const Entry& e : entries)
        RegisterControlClass(e.name, e.proc, CS_DBLCLKS);
}

// The constructor of `gListView` registers both classes during static initialisation, as
// `gListBox` does for the list box.
struct ListViewRegistration {
    ListViewRegistration() { RegisterClasses(); }
} gListView;

} // namespace

} // namespace platctl

void PlatRegisterListViewClasses()
{
    // The unnamed namespace inside `platctl` is visible through the qualified name within this
    // file, which gives callers elsewhere an explicit way to register the classes.
    platctl::RegisterClasses();
}
