// The "ComboBox" class: a selection field over a list of strings with item
// data. A drop-down list shows the chosen item itself; a drop-down combo
// and a simple combo carry a child "Edit" for the text. The list opens in
// a popup window of class "ComboLBox" (a child below the field for
// CBS_SIMPLE) that draws the combo's own items.
#include "ControlsInternal.h"
#include "plat/user/combobox.h"
#include "plat/user/edit.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace platctl {
namespace {

// Implements a combo box out of up to three windows: the combo with its field and button, an
// optional child edit, and a list window that stores no items and draws those of the combo.
// ComboBoxProc owns a ComboState per combo; ListProc and ComboEditProc find it through their link
// to the combo and work on the same state. Open and Close control the drop-down list, KeySelect
// and SetCur move the selection, and changes are reported to the parent with CBN_ notifications. A
// notification may destroy the combo, so code that goes on afterwards first checks IsWindow.
constexpr const char* kListClass = "ComboLBox";
constexpr int kEdge = 2;      // the sunken edge around the field
constexpr int kNoChoice = -2; // Close() without a mouse choice

// With strings kept, text is the item and data an extra value set by CB_SETITEMDATA. Without
// strings, the value passed on insertion is stored in data and text stays empty.
struct Item {
    std::string text;
    ULONG_PTR data = 0;
};

// Created at WM_NCCREATE and destroyed at WM_NCDESTROY. cur and hot are indexes into items, or
// CB_ERR for none, so Insert and Remove shift both when the list changes.
struct ComboState {
    HFONT font = nullptr;
    std::vector<Item> items;
    // The committed selection, which CB_GETCURSEL reports. While the list is open, hovering moves
    // hot and leaves this alone.
    int cur = CB_ERR;
    HWND edit = nullptr;
    HWND list = nullptr;
    bool dropped = false;
    bool focused = false;
    bool tracking = false;     // the button went down on the field
    bool listPressed = false;  // the button went down on a list item
    int hot = CB_ERR;          // the highlighted item of the open list
    // Changes to the scroll position end in ClampTop, which keeps it between 0 and Count minus
    // Rows.
    int top = 0;               // the first item the list shows
    int itemHeight = 16;       // list items
    int fieldHeight = 16;      // the item of the selection field
    int listHeight = 100;      // the open list, as the creation asked
    // The least width asked for the open list. DroppedWidth uses the combo's own width when that
    // is larger.
    int droppedWidth = 0;
    // A count rather than a flag, so nested changes work. While it is not zero, WM_COMMAND from
    // the edit is ignored and the parent hears no CBN_EDITCHANGE for text the program set.
    int internal = 0;          // the field's text is being set by the combo
};

// The procedure the child edits had before ComboEditProc was put in front. One value serves all
// combos because their fields are of the same window class.
std::atomic<WNDPROC> gEditProc{nullptr};

DWORD Kind(DWORD style)
{
    // The combo's kind sits in the two lowest style bits: 1 simple, 2 drop-down, 3 drop-down list.
    return style & 3;
}

bool IsSimple(HWND hwnd)
{
    return Kind(WindowStyle(hwnd)) == CBS_SIMPLE;
}

constexpr DWORD kOwnerDrawStyles = CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE;

bool OwnerDraw(DWORD style)
{
    return (style & kOwnerDrawStyles) != 0;
}

bool HasStrings(DWORD style)
{
    return KeepsStrings(style, kOwnerDrawStyles, CBS_HASSTRINGS);
}

int Count(const ComboState& s)
{
    return static_cast<int>(s.items.size());
}

HWND ComboOfList(HWND list)
{
    // MakeParts stores the combo's handle in the list window's extra bytes after creating it.
    // Messages during creation therefore find no combo.
    return reinterpret_cast<HWND>(GetWindowLongPtrA(list, 0));
}

UINT CtlId(HWND combo)
{
    return static_cast<UINT>(GetDlgCtrlID(combo));
}

// The parent's order of an item not yet in the list (its data) against
// item `index`.
int CompareByParent(HWND combo, const ComboState& s, ULONG_PTR data, int index)
{
    HWND parent = GetParent(combo);
    if (!parent)
        return 0;
    COMPAREITEMSTRUCT cis{};
    cis.CtlType = ODT_COMBOBOX;
    cis.CtlID = CtlId(combo);
    cis.hwndItem = combo;
    // An index of -1 tells the parent that the first item is not in the list and is known by its
    // data alone.
    cis.itemID1 = static_cast<UINT>(-1);
    cis.itemData1 = data;
    cis.itemID2 = static_cast<UINT>(index);
    cis.itemData2 = s.items[static_cast<size_t>(index)].data;
    LRESULT r = SendMessageA(parent, WM_COMPAREITEM, cis.CtlID, reinterpret_cast<LPARAM>(&cis));
    // Reduces the answer to -1, 0 or 1, so callers can test its sign or compare it with 0.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Reads the item through its index, so it has to run before the item is erased.
void TellDeleted(HWND combo, const ComboState& s, int index)
{
    const Item& item = s.items[static_cast<size_t>(index)];
    HWND parent = GetParent(combo);
    // The parent is told about items of an owner-drawn combo, and otherwise just about those with
    // non-zero data.
    if (!parent || (!OwnerDraw(WindowStyle(combo)) && item.data == 0))
        return;
    DELETEITEMSTRUCT dis{};
    dis.CtlType = ODT_COMBOBOX;
    dis.CtlID = CtlId(combo);
    dis.itemID = static_cast<UINT>(index);
    dis.hwndItem = combo;
    dis.itemData = item.data;
    SendMessageA(parent, WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// Searches from the item after `start` round to it again; -1 starts at
// the first item.
int Find(HWND combo, const ComboState& s, WPARAM start, LPARAM key, bool exact)
{
    int n = Count(s);
    // Besides answering for an empty list, this keeps the modulo below from dividing by zero.
    if (n == 0)
        return CB_ERR;
    DWORD style = WindowStyle(combo);
    const char* text = reinterpret_cast<const char*>(key);
    if (HasStrings(style) && !text)
        return CB_ERR;
    int from = static_cast<int>(static_cast<INT_PTR>(start));
    // A start outside the list counts as -1, which makes the search begin at item 0.
    if (from < -1 || from >= n)
        from = -1;
    // Visits each item once and the start item last: with 5 items and start 3 the order is 4, 0,
    // 1, 2, 3.
    for (int k = 1; k <= n; ++k) {
        int i = (from + k) % n;
        const Item& item = s.items[static_cast<size_t>(i)];
        bool match;
        // Strings are compared as text, in full or by prefix. Without strings, a sorted combo asks
        // the parent whether the items are equal, and an unsorted one compares the data values.
        if (HasStrings(style))
            match = exact ? CompareNoCase(item.text, text) == 0 : PrefixNoCase(item.text, text);
        else if (style & CBS_SORT)
            match = CompareByParent(combo, s, static_cast<ULONG_PTR>(key), i) == 0;
        else
            match = item.data == static_cast<ULONG_PTR>(key);
        if (match)
            return i;
    }
    return CB_ERR;
}

// --- the list --------------------------------------------------------------

RECT ListClient(const ComboState& s)
{
    // Stays empty while there is no list window, so Rows then answers 1 and hit tests fail.
    RECT rc{0, 0, 0, 0};
    if (s.list)
        GetClientRect(s.list, &rc);
    return rc;
}

int Rows(const ComboState& s)
{
    RECT rc = ListClient(s);
    // Counts whole rows inside the one-pixel border: a client height of 100 with items of 16 gives
    // 98 / 16 = 6. At least one row is reported, so callers can divide and page by it.
    int n = (rc.bottom - rc.top - 2) / (s.itemHeight > 0 ? s.itemHeight : 1);
    return n > 0 ? n : 1;
}

bool HasScrollBar(const ComboState& s)
{
    return Count(s) > Rows(s);
}

int ScrollBarWidth()
{
    return GetSystemMetrics(SM_CXVSCROLL);
}

// Where the items lie in the list's client area.
RECT ItemArea(const ComboState& s)
{
    RECT rc = ListClient(s);
    InflateRect(&rc, -1, -1);
    // The scroll bar is painted inside the client area, so its width comes off the space for
    // items.
    if (HasScrollBar(s))
        rc.right -= ScrollBarWidth();
    return rc;
}

void ClampTop(ComboState& s)
{
    // Goes negative when the items do not fill the list: 3 items in 6 rows give -3. The test
    // against 0 therefore has to come second.
    int maxTop = Count(s) - Rows(s);
    if (s.top > maxTop)
        s.top = maxTop;
    if (s.top < 0)
        s.top = 0;
}

void EnsureVisible(ComboState& s, int index)
{
    if (index < 0)
        return;
    // Scrolls no further than needed. With 6 rows and top at 0, index 8 moves top to 8 - 6 + 1 =
    // 3, which makes it the last full row.
    int rows = Rows(s);
    if (index < s.top)
        s.top = index;
    else if (index >= s.top + rows)
        s.top = index - rows + 1;
    ClampTop(s);
}

void RedrawList(const ComboState& s)
{
    if (s.list)
        InvalidateRect(s.list, nullptr, TRUE);
}

int ItemAt(const ComboState& s, int x, int y)
{
    RECT area = ItemArea(s);
    if (x < area.left || x >= area.right || y < area.top || y >= area.bottom)
        return CB_ERR;
    // The space below the last item is part of the area but yields no item, hence the check
    // against Count.
    int index = s.top + (y - area.top) / (s.itemHeight > 0 ? s.itemHeight : 1);
    return index < Count(s) ? index : CB_ERR;
}

// The brush and colours the parent gives for a part of the combo; without
// an answer, the window colours (the face colours when disabled).
HBRUSH PartColors(HWND combo, HDC hdc, UINT ctlColorMsg, HWND part)
{
    HWND parent = GetParent(combo);
    HBRUSH brush = nullptr;
    if (parent)
        brush = reinterpret_cast<HBRUSH>(
            SendMessageA(parent, ctlColorMsg, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(part)));
    // A parent that answers with a brush is expected to have set the DC's colours too, so they are
    // set here only for the default.
    if (!brush) {
        bool enabled = IsWindowEnabled(combo) != FALSE;
        int back = enabled ? COLOR_WINDOW : COLOR_BTNFACE;
        SetTextColor(hdc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        SetBkColor(hdc, GetSysColor(back));
        brush = GetSysColorBrush(back);
    }
    return brush;
}

// One item, in the list (`field` false) or in the closed field.
void DrawOneItem(HWND combo, HDC hdc, const ComboState& s, int index, RECT rc, bool highlighted, bool field)
{
    DWORD style = WindowStyle(combo);
    bool enabled = IsWindowEnabled(combo) != FALSE;
    // The owner is also called for an empty field. The index is then -1 and the data 0.
    if (OwnerDraw(style)) {
        UINT state = (highlighted ? ODS_SELECTED : 0) | (highlighted && s.focused ? ODS_FOCUS : 0) |
                     (enabled ? 0 : ODS_DISABLED) | (field ? ODS_COMBOBOXEDIT : 0);
        DrawOwnerItem(combo, ODT_COMBOBOX, static_cast<UINT>(index), ODA_DRAWENTIRE, state, hdc, rc,
                      index >= 0 ? s.items[static_cast<size_t>(index)].data : 0);
        return;
    }
    // PartColors has left the text colour in the DC, so a colour chosen by the parent is used for
    // items that are not highlighted.
    COLORREF text = GetTextColor(hdc);
    // Done before the test for no item, so that a focused field without a selection still shows
    // the highlight.
    if (highlighted && enabled) {
        FillRect(hdc, &rc, GetSysColorBrush(COLOR_HIGHLIGHT));
        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    if (index < 0)
        return;
    int oldMode = SetBkMode(hdc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(hdc, text);
    RECT inner = rc;
    inner.left += 2;
    // DT_NOPREFIX shows an ampersand in an item as it is instead of underlining the next letter.
    DrawTextA(hdc, s.items[static_cast<size_t>(index)].text.c_str(), -1, &inner,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(hdc, oldColor);
    SetBkMode(hdc, oldMode);
}

void PaintScrollBar(HDC hdc, const ComboState& s)
{
    RECT rc = ListClient(s);
    InflateRect(&rc, -1, -1);
    rc.left = rc.right - ScrollBarWidth();
    // The arrow boxes are as high as the bar is wide. ScrollClick uses the same measure, so the
    // two have to change together.
    int arrow = rc.right - rc.left;
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_SCROLLBAR));
    RECT up{rc.left, rc.top, rc.right, rc.top + arrow};
    RECT down{rc.left, rc.bottom - arrow, rc.right, rc.bottom};
    // An arrow is drawn inactive when the list cannot scroll further its way.
    UINT off = s.top > 0 ? 0 : DFCS_INACTIVE;
    DrawFrameControl(hdc, &up, DFC_SCROLL, DFCS_SCROLLUP | off);
    off = s.top + Rows(s) < Count(s) ? 0 : DFCS_INACTIVE;
    DrawFrameControl(hdc, &down, DFC_SCROLL, DFCS_SCROLLDOWN | off);
    int track = down.top - up.bottom;
    int n = Count(s);
    if (track <= 0 || n <= 0)
        return;
    // The thumb's share of the track is the visible share of the items: a track of 100 with 6 of
    // 30 items showing gives 20. It is kept at 8 or more unless the track itself is shorter.
    int thumb = track * Rows(s) / n;
    if (thumb < 8)
        thumb = track < 8 ? track : 8;
    int maxTop = n - Rows(s);
    // The thumb travels over what remains of the track. In the same case maxTop is 24, so top = 12
    // puts it 80 * 12 / 24 = 40 below the up arrow.
    int at = up.bottom + (maxTop > 0 ? (track - thumb) * s.top / maxTop : 0);
    RECT box{rc.left, at, rc.right, at + thumb};
    DrawEdge(hdc, &box, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

void PaintList(HWND list, HDC hdc)
{
    HWND combo = ComboOfList(list);
    ComboState* s = combo ? State<ComboState>(combo) : nullptr;
    RECT client;
    GetClientRect(list, &client);
    if (!s) {
        FillRect(hdc, &client, GetSysColorBrush(COLOR_WINDOW));
        return;
    }
    HGDIOBJ oldFont = SelectObject(hdc, ControlFont(s->font));
    HBRUSH back = PartColors(combo, hdc, WM_CTLCOLORLISTBOX, list);
    FillRect(hdc, &client, back);
    FrameRect(hdc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
    RECT area = ItemArea(*s);
    // A simple combo marks its selection. An open drop-down list marks the item under the mouse or
    // the keys, which need not be the selection yet.
    int marked = IsSimple(combo) ? s->cur : s->hot;
    // A last row that fits only in part is drawn cut off at the area's bottom, though Rows does
    // not count it.
    for (int i = s->top, y = area.top; i < Count(*s) && y < area.bottom; ++i, y += s->itemHeight) {
        RECT rc{area.left, y, area.right, y + s->itemHeight};
        if (rc.bottom > area.bottom)
            rc.bottom = area.bottom;
        DrawOneItem(combo, hdc, *s, i, rc, i == marked, false);
    }
    if (HasScrollBar(*s))
        PaintScrollBar(hdc, *s);
    SelectObject(hdc, oldFont);
}

// --- the field -------------------------------------------------------------

int ComboHeight(const ComboState& s)
{
    // Adds the edge at top and bottom and one pixel of space on each side: a field of 16 gives 16
    // + 4 + 2 = 22.
    return s.fieldHeight + 2 * kEdge + 2;
}

int ButtonWidth()
{
    return GetSystemMetrics(SM_CXVSCROLL);
}

RECT ButtonRect(HWND combo, const ComboState& s)
{
    RECT rc;
    GetClientRect(combo, &rc);
    // The client area of a simple combo also holds the list, so the field's bottom comes from
    // ComboHeight there.
    int bottom = IsSimple(combo) ? ComboHeight(s) : rc.bottom;
    return RECT{rc.right - kEdge - ButtonWidth(), kEdge, rc.right - kEdge, bottom - kEdge};
}

// The area inside the edge left of the button (the whole width for a
// simple combo, which has no button).
RECT FieldRect(HWND combo, const ComboState& s)
{
    RECT rc;
    GetClientRect(combo, &rc);
    int bottom = IsSimple(combo) ? ComboHeight(s) : rc.bottom;
    int right = IsSimple(combo) ? rc.right - kEdge : rc.right - kEdge - ButtonWidth();
    return RECT{kEdge, kEdge, right, bottom - kEdge};
}

// Places the child windows from the current heights, so it has to run again after the size, the
// font or the field height changes.
void Layout(HWND combo, ComboState& s)
{
    RECT field = FieldRect(combo, s);
    if (s.edit)
        MoveWindow(s.edit, field.left + 1, field.top + 1, field.right - field.left - 2, field.bottom - field.top - 2,
                   TRUE);
    if (s.list && IsSimple(combo)) {
        RECT rc;
        GetClientRect(combo, &rc);
        int y = ComboHeight(s);
        // The list of a simple combo fills what lies below the field, and gets height 0 when there
        // is no room.
        MoveWindow(s.list, 0, y, rc.right, rc.bottom > y ? rc.bottom - y : 0, TRUE);
    }
}

void PaintField(HWND combo, HDC hdc, ComboState& s)
{
    RECT client;
    GetClientRect(combo, &client);
    HGDIOBJ oldFont = SelectObject(hdc, ControlFont(s.font));
    bool enabled = IsWindowEnabled(combo) != FALSE;
    RECT frame = client;
    if (IsSimple(combo))
        frame.bottom = ComboHeight(s);
    // The parent is asked with the message that an edit or, when disabled, a static control would
    // send.
    HBRUSH back = PartColors(combo, hdc, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC, combo);
    RECT field = FieldRect(combo, s);
    FillRect(hdc, &field, back);
    DrawEdge(hdc, &frame, EDGE_SUNKEN, BF_RECT);
    if (!IsSimple(combo)) {
        RECT button = ButtonRect(combo, s);
        UINT state = DFCS_SCROLLCOMBOBOX | (s.tracking ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE);
        DrawFrameControl(hdc, &button, DFC_SCROLL, state);
    }
    // With a child edit the text is that window's job. Otherwise the selected item is drawn here.
    if (!s.edit) {
        RECT item = field;
        InflateRect(&item, -1, -1);
        // While the list is open its own marked row shows the highlight, so the field goes
        // without.
        bool highlighted = s.focused && !s.dropped;
        DrawOneItem(combo, hdc, s, s.cur, item, highlighted, true);
        if (highlighted && !OwnerDraw(WindowStyle(combo)))
            DrawFocusRect(hdc, &item);
    }
    SelectObject(hdc, oldFont);
}

void RedrawField(HWND combo)
{
    InvalidateRect(combo, nullptr, TRUE);
}

void SetFieldText(ComboState& s, const char* text)
{
    if (!s.edit)
        return;
    // The edit reports EN_CHANGE to the combo while SetWindowTextA is still running, and the
    // raised count makes WM_COMMAND ignore it.
    ++s.internal;
    SetWindowTextA(s.edit, text);
    --s.internal;
}

void SelectAllText(const ComboState& s)
{
    if (s.edit)
        SendMessageA(s.edit, EM_SETSEL, 0, -1);
}

// Makes `index` (or none, -1) the selection and shows it in the field.
void SetCur(HWND combo, ComboState& s, int index)
{
    // Sends no notification by itself; callers that act for the user add CBN_SELCHANGE. The index
    // has to be valid or negative.
    s.cur = index;
    if (s.edit) {
        bool strings = HasStrings(WindowStyle(combo));
        // Clears the field when there is no selection, or when the items have no text to show.
        SetFieldText(s, index >= 0 && strings ? s.items[static_cast<size_t>(index)].text.c_str() : "");
        if (s.focused)
            SelectAllText(s);
    }
    if (index >= 0 && IsSimple(combo))
        EnsureVisible(s, index);
    RedrawField(combo);
    RedrawList(s);
}

void Measure(HWND combo, ComboState& s)
{
    HDC hdc = GetDC(combo);
    if (hdc) {
        HGDIOBJ old = SelectObject(hdc, ControlFont(s.font));
        TEXTMETRICA tm{};
        // The text height plus two pixels serves both heights. If the font cannot be measured, the
        // previous values stay.
        if (GetTextMetricsA(hdc, &tm) && tm.tmHeight > 0)
            s.itemHeight = s.fieldHeight = tm.tmHeight + 2;
        SelectObject(hdc, old);
        ReleaseDC(combo, hdc);
    }
    HWND parent = GetParent(combo);
    // Only an owner-drawn combo with a parent goes on, to ask for heights of its own.
    if (!OwnerDraw(WindowStyle(combo)) || !parent)
        return;
    // The field first (item -1), then the list's items.
    int* heights[2] = {&s.fieldHeight, &s.itemHeight};
    for (int k = 0; k < 2; ++k)
        MeasureOwnerItem(combo, parent, ODT_COMBOBOX, k == 0 ? static_cast<UINT>(-1) : 0, heights[k]);
}

// Gives the closed combo the height of its field.
void FitHeight(HWND combo, const ComboState& s)
{
    if (IsSimple(combo))
        return;
    RECT rc;
    GetWindowRect(combo, &rc);
    // This comes back as WM_WINDOWPOSCHANGING with exactly ComboHeight, so that handler leaves
    // listHeight unchanged.
    SetWindowPos(combo, nullptr, 0, 0, rc.right - rc.left, ComboHeight(s),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- opening and closing ---------------------------------------------------

int DroppedWidth(HWND combo, const ComboState& s)
{
    RECT rc;
    GetWindowRect(combo, &rc);
    int w = rc.right - rc.left;
    return s.droppedWidth > w ? s.droppedWidth : w;
}

void Open(HWND combo, ComboState& s)
{
    if (s.dropped || IsSimple(combo) || !s.list || !IsWindowEnabled(combo))
        return;
    // Sent before anything is measured, so that a parent may fill the list in its handler and the
    // popup is sized for the new items.
    NotifyCommand(combo, CBN_DROPDOWN);
    // The handler may have destroyed the combo or opened the list itself.
    if (!IsWindow(combo) || s.dropped)
        return;
    s.hot = s.cur;
    // The typed text may equal an item without having selected it, and the list then opens on that
    // item.
    if (s.edit && HasStrings(WindowStyle(combo))) {
        WindowText text(s.edit);
        int exact = Find(combo, s, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()), true);
        if (exact != CB_ERR)
            s.hot = exact;
    }
    // The rows that fit the requested height: 100 with items of 16 gives 98 / 16 = 6. Three items
    // shrink the popup to 3 * 16 + 2 = 50, and an empty list still shows one blank row.
    int fit = (s.listHeight - 2) / (s.itemHeight > 0 ? s.itemHeight : 1);
    if (fit < 1)
        fit = 1;
    int rows = Count(s) < fit ? Count(s) : fit;
    if (rows < 1)
        rows = 1;
    int height = rows * s.itemHeight + 2;
    RECT rc;
    GetWindowRect(combo, &rc);
    LONG screenW = 0, screenH = 0;
    PlatGetDisplaySize(&screenW, &screenH);
    int width = DroppedWidth(combo, s);
    int x = rc.left;
    int y = rc.bottom;
    // Opens upwards when the list would pass the bottom of the screen, provided there is room
    // above the combo.
    if (y + height > screenH && rc.top - height >= 0)
        y = rc.top - height;
    if (x + width > screenW && screenW - width >= 0)
        x = screenW - width;
    s.dropped = true;
    // The popup is shown without being activated, so the focus stays with the combo or its edit
    // and keys keep arriving there.
    SetWindowPos(s.list, HWND_TOPMOST, x, y, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    s.top = 0;
    // Needs the popup's final size, since Rows is taken from its client area.
    EnsureVisible(s, s.hot);
    RedrawList(s);
    // With the capture, a click elsewhere also reaches ListProc, which closes the list.
    SetCapture(s.list);
    RedrawField(combo);
}

// Closes the open list: accepted (`ok`, with the item the mouse chose or
// kNoChoice) or cancelled.
void Close(HWND combo, ComboState& s, bool ok, int choice)
{
    if (!s.dropped)
        return;
    // Cleared first, because ReleaseCapture below sends WM_CAPTURECHANGED to the list and hiding
    // it may do so as well. That handler finds dropped false and does not close a second time.
    s.dropped = false;
    s.tracking = false;
    s.listPressed = false;
    // Choosing the selected item again is accepted but is no change: the text is selected and
    // CBN_SELCHANGE is left out.
    bool changed = ok && choice >= 0 && choice != s.cur;
    if (changed)
        SetCur(combo, s, choice);
    else if (ok && choice >= 0)
        SelectAllText(s);
    // The parent hears CBN_SELENDOK or CBN_SELENDCANCEL while the list is still showing, then
    // CBN_CLOSEUP once it is hidden, and CBN_SELCHANGE last. The new selection is already in place
    // for all of them.
    NotifyCommand(combo, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (!IsWindow(combo))
        return;
    if (IsWindow(s.list)) {
        if (GetCapture() == s.list)
            ReleaseCapture();
        ShowWindow(s.list, SW_HIDE);
    }
    RedrawField(combo);
    NotifyCommand(combo, CBN_CLOSEUP);
    if (changed && IsWindow(combo))
        NotifyCommand(combo, CBN_SELCHANGE);
}

void Toggle(HWND combo, ComboState& s)
{
    // Closing with F4 or Alt and an arrow accepts, as Enter does.
    if (s.dropped)
        Close(combo, s, true, kNoChoice);
    else
        Open(combo, s);
}

// The selection moved by a key: in the open list every step is a change;
// in the closed field and a simple combo the change is also accepted.
void KeySelect(HWND combo, ComboState& s, int index)
{
    int n = Count(s);
    if (n == 0)
        return;
    // Indexes past either end are pulled back, so Key can pass cur + 1 or a page step without
    // checking.
    if (index < 0)
        index = 0;
    if (index >= n)
        index = n - 1;
    if (s.dropped) {
        s.hot = index;
        EnsureVisible(s, index);
        // At the same index there is nothing to report, but the marked row may have moved, so the
        // list is redrawn.
        if (index != s.cur) {
            SetCur(combo, s, index);
            NotifyCommand(combo, CBN_SELCHANGE);
        } else {
            RedrawList(s);
        }
        return;
    }
    if (index == s.cur)
        return;
    // Sent while the old selection is still in place; CBN_SELCHANGE follows once the new one is
    // set.
    NotifyCommand(combo, CBN_SELENDOK);
    if (!IsWindow(combo))
        return;
    SetCur(combo, s, index);
    NotifyCommand(combo, CBN_SELCHANGE);
}

// Keys for the combo, from itself or from its field. Answers whether the
// key was the combo's.
bool Key(HWND combo, ComboState& s, UINT vk, bool alt, bool fromEdit)
{
    // With Alt, the up and down arrows open or close the list, and other keys are left to the
    // caller.
    if (alt) {
        if (vk != VK_UP && vk != VK_DOWN)
            return false;
        Toggle(combo, s);
        return true;
    }
    // In an open list the keys continue from the marked row, which the mouse may have moved away
    // from the selection.
    int cur = s.dropped ? s.hot : s.cur;
    int page = s.dropped || IsSimple(combo) ? Rows(s) : 1;
    // Left and right step like up and down where there is no text to edit.
    if (!fromEdit && vk == VK_LEFT)
        vk = VK_UP;
    else if (!fromEdit && vk == VK_RIGHT)
        vk = VK_DOWN;
    switch (vk) {
    case VK_F4:
        // A simple combo shows its list permanently, so F4 is not its key.
        if (IsSimple(combo))
            return false;
        Toggle(combo, s);
        return true;
    case VK_UP: KeySelect(combo, s, cur < 0 ? 0 : cur - 1); return true;
    case VK_DOWN: KeySelect(combo, s, cur + 1); return true;
    // A page moves by one row less than the list shows: with 6 rows, Page Down goes from 10 to 15.
    // Without a current item the first one is taken.
    case VK_PRIOR: KeySelect(combo, s, cur < 0 ? 0 : cur - page + 1); return true;
    case VK_NEXT: KeySelect(combo, s, cur < 0 ? 0 : cur + page - 1); return true;
    case VK_HOME:
        // Home and End move the caret when the key comes from the edit.
        if (fromEdit)
            return false;
        KeySelect(combo, s, 0);
        return true;
    case VK_END:
        if (fromEdit)
            return false;
        KeySelect(combo, s, Count(s) - 1);
        return true;
    case VK_RETURN:
        // With the list closed, Enter is left to others, such as a dialog's default button.
        if (!s.dropped)
            return false;
        Close(combo, s, true, kNoChoice);
        return true;
    case VK_ESCAPE:
        if (!s.dropped)
            return false;
        Close(combo, s, false, kNoChoice);
        return true;
    default: return false;
    }
}

// A typed character in a drop-down list selects the next item that
// begins with it.
void CharSelect(HWND combo, ComboState& s, char c)
{
    // Leaves out control characters such as Enter, Esc and Tab.
    if (static_cast<unsigned char>(c) < 0x20 || !HasStrings(WindowStyle(combo)))
        return;
    char text[2] = {c, 0};
    // Searching from the current item lets a repeated key step through the matches. With Ann, Bob,
    // Al and the first selected, A goes to index 2 and then wraps round to 0.
    int from = s.dropped ? s.hot : s.cur;
    int found = Find(combo, s, static_cast<WPARAM>(static_cast<INT_PTR>(from)), reinterpret_cast<LPARAM>(text), false);
    if (found != CB_ERR)
        KeySelect(combo, s, found);
}

void GotFocus(HWND combo, ComboState& s)
{
    // The combo and its edit count as one for the focus, so a second call while focused sends no
    // further CBN_SETFOCUS.
    if (s.focused)
        return;
    s.focused = true;
    RedrawField(combo);
    NotifyCommand(combo, CBN_SETFOCUS);
}

void LostFocus(HWND combo, ComboState& s)
{
    if (!s.focused)
        return;
    // An open list is cancelled first, so its closing notifications reach the parent before
    // CBN_KILLFOCUS.
    if (s.dropped)
        Close(combo, s, false, kNoChoice);
    if (!IsWindow(combo))
        return;
    s.focused = false;
    RedrawField(combo);
    NotifyCommand(combo, CBN_KILLFOCUS);
}

// Dialog codes: an open list keeps Enter and Esc from the dialog manager.
LRESULT WithOpenList(const ComboState& s, LRESULT code, LPARAM lParam)
{
    // WM_GETDLGCODE carries the message being asked about in lParam, or null for a general
    // question, and then the plain code is the answer.
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (s.dropped && msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        code |= DLGC_WANTMESSAGE;
    return code;
}

// The field's text changed by the user: the selection goes, and an open
// list marks the first item that begins with the text.
void EditChanged(HWND combo, ComboState& s)
{
    // Typed text no longer stands for a list item, so CB_GETCURSEL answers CB_ERR until something
    // is chosen again.
    s.cur = CB_ERR;
    if (s.dropped && HasStrings(WindowStyle(combo))) {
        WindowText text(s.edit);
        s.hot = text.empty() ? CB_ERR
                             : Find(combo, s, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()), false);
        EnsureVisible(s, s.hot);
    }
    RedrawList(s);
}

// Sits in front of the child edit's own procedure. It gives the combo the first look at keys,
// follows the focus, and passes on whatever the combo does not take.
LRESULT ComboEditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WNDPROC base = gEditProc.load();
    HWND combo = GetParent(edit);
    ComboState* s = combo ? State<ComboState>(combo) : nullptr;
    if (!base)
        return DefWindowProcA(edit, msg, wParam, lParam);
    // An edit that the combo's state does not name as its field gets the plain edit behaviour.
    if (!s || s->edit != edit)
        return CallWindowProcA(base, edit, msg, wParam, lParam);
    switch (msg) {
    case WM_KEYDOWN:
        if (Key(combo, *s, static_cast<UINT>(wParam), false, true))
            return 0;
        break;
    case WM_SYSKEYDOWN:
        if (Key(combo, *s, static_cast<UINT>(wParam), true, true))
            return 0;
        break;
    case WM_CHAR:
        if (s->dropped && (wParam == VK_RETURN || wParam == VK_ESCAPE))
            return 0;
        break;
    case WM_GETDLGCODE:
        return WithOpenList(*s, CallWindowProcA(base, edit, msg, wParam, lParam), lParam);
    case WM_SETFOCUS: {
        // The edit handles the focus first, and the combo then redraws and tells its parent.
        LRESULT r = CallWindowProcA(base, edit, msg, wParam, lParam);
        GotFocus(combo, *s);
        return r;
    }
    case WM_KILLFOCUS: {
        LRESULT r = CallWindowProcA(base, edit, msg, wParam, lParam);
        // Focus going from the edit to its own combo is not a loss, since the combo hands it
        // straight back.
        if (reinterpret_cast<HWND>(wParam) != combo)
            LostFocus(combo, *s);
        return r;
    }
    case WM_MOUSEWHEEL:
        // The wheel scrolls the list, which the combo does even when the pointer is over the text.
        return SendMessageA(combo, msg, wParam, lParam);
    default: break;
    }
    return CallWindowProcA(base, edit, msg, wParam, lParam);
}

// Called from WM_CREATE, where a false answer makes the creation of the whole combo fail.
bool MakeParts(HWND combo, ComboState& s)
{
    DWORD style = WindowStyle(combo);
    if (Kind(style) != CBS_DROPDOWNLIST) {
        DWORD es = WS_CHILD | WS_VISIBLE | ES_LEFT;
        if (style & CBS_AUTOHSCROLL)
            es |= ES_AUTOHSCROLL;
        if (style & CBS_UPPERCASE)
            es |= ES_UPPERCASE;
        if (style & CBS_LOWERCASE)
            es |= ES_LOWERCASE;
        // A combo created disabled gets no WM_ENABLE of its own to pass on, so the edit starts
        // with the style.
        if (style & WS_DISABLED)
            es |= WS_DISABLED;
        s.edit = CreateWindowExA(0, WC_EDITA, "", es, 0, 0, 0, 0, combo,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(PLAT_COMBO_EDIT_ID)), nullptr, nullptr);
        if (!s.edit)
            return false;
        WNDPROC old = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(s.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboEditProc)));
        // Storing our own procedure as the base would make ComboEditProc call itself without end.
        if (old != &ComboEditProc)
            gEditProc.store(old);
        SendMessageA(s.edit, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), FALSE);
    }
    // The simple list is a visible child of the combo. The others use a hidden popup, which can
    // reach beyond the combo and its parent.
    if (Kind(style) == CBS_SIMPLE)
        s.list = CreateWindowExA(0, kListClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, combo, nullptr, nullptr,
                                 nullptr);
    else
        s.list = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kListClass, "", WS_POPUP, 0, 0, 0, 0, combo,
                                 nullptr, nullptr, nullptr);
    if (!s.list)
        return false;
    // From here on ListProc finds the combo's state.
    SetWindowLongPtrA(s.list, 0, reinterpret_cast<LONG_PTR>(combo));
    return true;
}

// --- the list's window -----------------------------------------------------

// A click on the list's scroll bar: the arrows step, the track pages.
void ScrollClick(ComboState& s, int y)
{
    RECT rc = ListClient(s);
    InflateRect(&rc, -1, -1);
    int arrow = ScrollBarWidth();
    // The arrows step one item. In the track, the half that was clicked decides the direction and
    // the page is the number of visible rows; the thumb's position plays no part.
    int rows = Rows(s);
    if (y < rc.top + arrow)
        s.top -= 1;
    else if (y >= rc.bottom - arrow)
        s.top += 1;
    else if (y < (rc.top + rc.bottom) / 2)
        s.top -= rows;
    else
        s.top += rows;
    ClampTop(s);
    RedrawList(s);
}

bool OnScrollBar(const ComboState& s, int x, int y)
{
    if (!HasScrollBar(s))
        return false;
    RECT area = ItemArea(s);
    RECT rc = ListClient(s);
    // The bar is the strip between the item area and the one-pixel border at the right.
    return x >= area.right && x < rc.right - 1 && y >= rc.top && y < rc.bottom;
}

LRESULT ListProc(HWND list, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND combo = ComboOfList(list);
    ComboState* s = combo && IsWindow(combo) ? State<ComboState>(combo) : nullptr;
    // Sign-extended, because a captured mouse gives negative positions left of or above the list.
    // For messages that are not about the mouse, x and y go unused.
    int x = static_cast<short>(LOWORD(lParam));
    int y = static_cast<short>(HIWORD(lParam));
    switch (msg) {
    // A click in the popup must not activate it and pull the focus from the combo.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(list, &ps);
        if (hdc)
            PaintList(list, hdc);
        EndPaint(list, &ps);
        return 0;
    }
    case WM_SIZE:
        if (s)
            ClampTop(*s);
        break;
    default: break;
    }
    if (!s)
        return DefWindowProcA(list, msg, wParam, lParam);

    // The list of a simple combo is not opened or closed and takes no capture, so a selection is
    // made when the button goes down.
    if (IsSimple(combo)) {
        switch (msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            HWND focusTo = s->edit ? s->edit : combo;
            if (GetFocus() != focusTo)
                SetFocus(focusTo);
            if (OnScrollBar(*s, x, y)) {
                ScrollClick(*s, y);
                return 0;
            }
            int hit = ItemAt(*s, x, y);
            if (hit == CB_ERR)
                return 0;
            if (hit != s->cur) {
                // The same order as in KeySelect: acceptance, then the change, then CBN_SELCHANGE,
                // with a check that the combo still exists.
                NotifyCommand(combo, CBN_SELENDOK);
                if (!IsWindow(combo))
                    return 0;
                SetCur(combo, *s, hit);
                NotifyCommand(combo, CBN_SELCHANGE);
            }
            if (msg == WM_LBUTTONDBLCLK && IsWindow(combo))
                NotifyCommand(combo, CBN_DBLCLK);
            return 0;
        }
        case WM_MOUSEWHEEL:
            // One wheel notch is 120 and moves three rows. Turning forward gives a positive value
            // and scrolls towards the top.
            s->top -= static_cast<short>(HIWORD(wParam)) / 120 * 3;
            ClampTop(*s);
            RedrawList(*s);
            return 0;
        default: break;
        }
        return DefWindowProcA(list, msg, wParam, lParam);
    }

    RECT client;
    GetClientRect(list, &client);
    // The open list holds the capture, so it also gets mouse messages from outside its client
    // area.
    bool inside = x >= client.left && x < client.right && y >= client.top && y < client.bottom;
    switch (msg) {
    case WM_MOUSEMOVE:
        if (s->dropped && inside) {
            int hit = ItemAt(*s, x, y);
            if (hit != CB_ERR && hit != s->hot) {
                // Hovering moves the mark alone. The selection changes when the button is
                // released.
                s->hot = hit;
                RedrawList(*s);
            }
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!s->dropped)
            return 0;
        // A click outside cancels, and that includes one on the combo's own button, which closes
        // the list again.
        if (!inside) {
            Close(combo, *s, false, kNoChoice);
            return 0;
        }
        if (OnScrollBar(*s, x, y)) {
            ScrollClick(*s, y);
            return 0;
        }
        // A press on an item arms the release below; a press in the empty space under the items
        // does not.
        s->listPressed = ItemAt(*s, x, y) != CB_ERR;
        return 0;
    case WM_LBUTTONUP: {
        if (!s->dropped)
            return 0;
        int hit = inside ? ItemAt(*s, x, y) : CB_ERR;
        // The press may have begun on an item or on the combo's button. The latter allows opening,
        // dragging and choosing in one movement, and a release away from the items just leaves the
        // list open.
        bool pressed = s->tracking || s->listPressed;
        s->listPressed = false;
        if (s->tracking) {
            s->tracking = false;
            RedrawField(combo);
        }
        if (pressed && hit != CB_ERR)
            Close(combo, *s, true, hit);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Capture taken by another window ends the open list.
        if (s->dropped && reinterpret_cast<HWND>(lParam) != list)
            Close(combo, *s, false, kNoChoice);
        return 0;
    default: break;
    }
    return DefWindowProcA(list, msg, wParam, lParam);
}

// --- the combo's window ----------------------------------------------------

LRESULT CopyOut(const std::string& text, WPARAM size, LPARAM buffer)
{
    return static_cast<LRESULT>(CopyUtf8(text, reinterpret_cast<char*>(buffer), static_cast<size_t>(size)));
}

// Answers the index the item ended up at, which in a sorted list depends on the comparison. The
// index argument is ignored when sorted is true.
LRESULT Insert(HWND combo, ComboState& s, int index, LPARAM lParam, bool sorted)
{
    DWORD style = WindowStyle(combo);
    Item item;
    if (HasStrings(style)) {
        const char* text = reinterpret_cast<const char*>(lParam);
        item.text = text ? text : "";
    } else {
        item.data = static_cast<ULONG_PTR>(lParam);
    }
    int n = Count(s);
    if (sorted) {
        index = 0;
        // Stops at the first item that sorts after the new one, so equal items keep their order of
        // insertion: a second B goes behind the first.
        if (HasStrings(style))
            while (index < n && CompareNoCase(s.items[static_cast<size_t>(index)].text, item.text) <= 0)
                ++index;
        else
            while (index < n && CompareByParent(combo, s, item.data, index) >= 0)
                ++index;
    } else if (index < 0) {
        index = n;
    } else if (index > n) {
        return CB_ERR;
    }
    s.items.insert(s.items.begin() + index, std::move(item));
    // Items from the insertion point on move up by one, and cur and hot follow their items. With
    // no selection, -1 stays below the index and is not touched.
    if (s.cur >= index)
        ++s.cur;
    if (s.hot >= index)
        ++s.hot;
    RedrawField(combo);
    RedrawList(s);
    return index;
}

void Remove(HWND combo, ComboState& s, int index)
{
    // The caller must have checked the index. The parent is told while the item still exists.
    TellDeleted(combo, s, index);
    s.items.erase(s.items.begin() + index);
    // Removing the selected item leaves no selection, and removing one before it moves the index
    // down by one.
    if (s.cur == index) {
        s.cur = CB_ERR;
        RedrawField(combo);
    } else if (s.cur > index) {
        --s.cur;
    }
    if (s.hot == index)
        s.hot = CB_ERR;
    else if (s.hot > index)
        --s.hot;
    // With fewer items the last page may start earlier.
    ClampTop(s);
    RedrawList(s);
}

void RemoveAll(HWND combo, ComboState& s)
{
    // The parent hears of the items from last to first, and they are cleared only afterwards, so
    // each reported index still refers to its item.
    for (int i = Count(s) - 1; i >= 0; --i)
        TellDeleted(combo, s, i);
    s.items.clear();
    s.cur = s.hot = CB_ERR;
    s.top = 0;
    SetFieldText(s, "");
    RedrawField(combo);
    RedrawList(s);
}

void OnFieldMouseDown(HWND combo, ComboState& s, int x, int y)
{
    if (s.dropped) {
        Close(combo, s, false, kNoChoice);
        return;
    }
    RECT button = ButtonRect(combo, s);
    bool onButton = x >= button.left && x < button.right && y >= button.top && y < button.bottom;
    // A click beside the button is not for opening when the text has an edit of its own.
    if (s.edit && !onButton)
        return;
    HWND focusTo = s.edit ? s.edit : combo;
    if (GetFocus() != focusTo)
        SetFocus(focusTo);
    // Moving the focus notifies the parent, which may have destroyed or disabled the combo.
    if (!IsWindow(combo) || !IsWindowEnabled(combo))
        return;
    // Set before Open, since the list takes the capture there and its WM_LBUTTONUP uses the flag
    // to tell that the press began on the button.
    s.tracking = true;
    Open(combo, s);
    if (!IsWindow(combo))
        return;
    // Open may decline or the parent may close the list at once, and then the button must not stay
    // pressed.
    if (!s.dropped)
        s.tracking = false;
    RedrawField(combo);
}

} // namespace

static LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        if (!CreateState<ComboState>(hwnd))
            return FALSE;
        // The scroll bar styles are for the list; the combo itself has none.
        const LONG style = GetWindowLongA(hwnd, GWL_STYLE);
        if (style & (WS_VSCROLL | WS_HSCROLL))
            SetWindowLongA(hwnd, GWL_STYLE, style & ~static_cast<LONG>(WS_VSCROLL | WS_HSCROLL));
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    ComboState* s = State<ComboState>(hwnd);
    if (!s)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    int n = Count(*s);
    // Meaningful for messages that carry an index in wParam. The cast through INT_PTR keeps -1 as
    // -1, and valid guards the accesses to items.
    int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    bool valid = index >= 0 && index < n;
    DWORD style = WindowStyle(hwnd);

    switch (msg) {
    case WM_CREATE: {
        const CREATESTRUCTA* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // The heights come first because ComboHeight and the steps below depend on them.
        Measure(hwnd, *s);
        if (!MakeParts(hwnd, *s))
            return -1;
        if (Kind(style) != CBS_SIMPLE) {
            // The creation height covers the field and the open list: 150 asked with a field
            // height of 22 leaves 128 for the list. One row with its border is the least.
            int asked = cs ? cs->cy - ComboHeight(*s) : 0;
            s->listHeight = asked > s->itemHeight + 2 ? asked : s->itemHeight + 2;
            FitHeight(hwnd, *s);
        }
        Layout(hwnd, *s);
        // A drop-down list has no edit, so SetFieldText ignores the window name there.
        if (cs && cs->lpszName && *cs->lpszName)
            SetFieldText(*s, cs->lpszName);
        return 0;
    }
    case WM_DESTROY:
        if (s->dropped) {
            // Cleared before the capture is released, so that WM_CAPTURECHANGED does not run Close
            // and notify the parent in the middle of destruction.
            s->dropped = false;
            if (IsWindow(s->list) && GetCapture() == s->list)
                ReleaseCapture();
        }
        for (int i = Count(*s) - 1; i >= 0; --i)
            TellDeleted(hwnd, *s, i);
        s->items.clear();
        // The popup is not a child window, so it is destroyed here, while a simple combo's list
        // goes together with the combo.
        if (s->list && IsWindow(s->list) && !IsSimple(hwnd))
            DestroyWindow(s->list);
        s->list = nullptr;
        return 0;
    case WM_NCDESTROY:
        DestroyState<ComboState>(hwnd);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_WINDOWPOSCHANGING: {
        // The closed combo keeps its field's height; a taller size asked for
        // becomes the height of the open list.
        WINDOWPOS* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (pos && !(pos->flags & SWP_NOSIZE) && Kind(style) != CBS_SIMPLE && pos->cy != ComboHeight(*s)) {
            // With a closed height of 22, a request for 200 leaves the window at 22 and makes the
            // list 178 high.
            if (pos->cy > ComboHeight(*s))
                s->listHeight = pos->cy - ComboHeight(*s);
            pos->cy = ComboHeight(*s);
        }
        break;
    }
    case WM_SIZE:
        Layout(hwnd, *s);
        break;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        // An owner-drawn combo keeps the heights its parent gave, whatever the font.
        if (!OwnerDraw(style)) {
            Measure(hwnd, *s);
            FitHeight(hwnd, *s);
        }
        if (s->edit)
            SendMessageA(s->edit, WM_SETFONT, wParam, lParam);
        Layout(hwnd, *s);
        if (LOWORD(lParam))
            RedrawField(hwnd);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT:
        if (s->edit) {
            // Text set by the program must not look like typing, so the edit's notifications are
            // ignored during the call.
            ++s->internal;
            LRESULT r = SendMessageA(s->edit, WM_SETTEXT, wParam, lParam);
            --s->internal;
            return r;
        } else {
            // A drop-down list shows only its items: the text selects one.
            const char* text = reinterpret_cast<const char*>(lParam);
            int found = text && HasStrings(style) ? Find(hwnd, *s, static_cast<WPARAM>(-1), lParam, true) : CB_ERR;
            if (found == CB_ERR)
                return CB_ERR;
            SetCur(hwnd, *s, found);
            return TRUE;
        }
    case WM_GETTEXT:
        if (s->edit)
            return SendMessageA(s->edit, msg, wParam, lParam);
        return CopyOut(s->cur >= 0 ? s->items[static_cast<size_t>(s->cur)].text : std::string(), wParam, lParam);
    case WM_GETTEXTLENGTH:
        if (s->edit)
            return SendMessageA(s->edit, msg, wParam, lParam);
        return s->cur >= 0 ? static_cast<LRESULT>(s->items[static_cast<size_t>(s->cur)].text.size()) : 0;
    case WM_GETDLGCODE: return WithOpenList(*s, DLGC_WANTARROWS | DLGC_WANTCHARS, lParam);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        if (hdc)
            PaintField(hwnd, hdc, *s);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ENABLE:
        // The list is closed as cancelled before the parts are disabled, and the parent may
        // destroy the combo on hearing of it.
        if (!wParam && s->dropped) {
            Close(hwnd, *s, false, kNoChoice);
            if (!IsWindow(hwnd))
                return 0;
        }
        if (s->edit)
            EnableWindow(s->edit, static_cast<BOOL>(wParam));
        RedrawField(hwnd);
        RedrawList(*s);
        return 0;
    case WM_SETFOCUS:
        if (s->edit) {
            // The combo hands the focus to its edit, whose own WM_SETFOCUS handling reports it to
            // the parent.
            SetFocus(s->edit);
            if (IsWindow(hwnd))
                SelectAllText(*s);
            return 0;
        }
        GotFocus(hwnd, *s);
        return 0;
    case WM_KILLFOCUS:
        // Passing the focus to the combo's own edit is not a loss of focus.
        if (!s->edit || reinterpret_cast<HWND>(wParam) != s->edit)
            LostFocus(hwnd, *s);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnFieldMouseDown(hwnd, *s, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONUP:
        // Reached when the release comes to the combo itself and not to a list that holds the
        // capture.
        if (s->tracking) {
            s->tracking = false;
            RedrawField(hwnd);
        }
        return 0;
    case WM_MOUSEWHEEL:
        // A closed drop-down combo ignores the wheel, so scrolling a dialog over it does not
        // change its value.
        if (s->dropped || IsSimple(hwnd)) {
            s->top -= static_cast<short>(HIWORD(wParam)) / 120 * 3;
            ClampTop(*s);
            RedrawList(*s);
        }
        return 0;
    case WM_KEYDOWN:
        Key(hwnd, *s, static_cast<UINT>(wParam), false, false);
        return 0;
    case WM_SYSKEYDOWN:
        // Alt combinations the combo does not use go to the default handling, which serves menus.
        if (Key(hwnd, *s, static_cast<UINT>(wParam), true, false))
            return 0;
        break;
    case WM_CHAR:
        if (!s->edit)
            CharSelect(hwnd, *s, static_cast<char>(wParam));
        return 0;
    case WM_COMMAND:
        // Reacts to the child edit alone, and only when the change did not come from the combo.
        if (s->edit && reinterpret_cast<HWND>(lParam) == s->edit && !s->internal) {
            if (HIWORD(wParam) == EN_CHANGE) {
                EditChanged(hwnd, *s);
                NotifyCommand(hwnd, CBN_EDITCHANGE);
            } else if (HIWORD(wParam) == EN_UPDATE) {
                NotifyCommand(hwnd, CBN_EDITUPDATE);
            }
        }
        return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX: {
        // The edit asks its parent, the combo, for colours; the question goes on to the combo's
        // parent, with the edit still named in lParam.
        HWND parent = GetParent(hwnd);
        return parent ? SendMessageA(parent, msg, wParam, lParam) : 0;
    }
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
        return s->edit ? SendMessageA(s->edit, msg, wParam, lParam) : 0;

    case CB_GETEDITSEL: {
        if (!s->edit)
            return CB_ERR;
        DWORD start = 0, end = 0;
        LRESULT r = SendMessageA(s->edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        // Either address may be null when the caller wants just one end of the selection.
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = start;
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = end;
        return r;
    }
    case CB_SETEDITSEL:
        if (!s->edit)
            return CB_ERR;
        // Both halves are sign-extended so that -1 survives: a start of 0 with an end of -1
        // selects the whole text.
        SendMessageA(s->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<INT_PTR>(static_cast<short>(LOWORD(lParam)))),
                     static_cast<LPARAM>(static_cast<short>(HIWORD(lParam))));
        return TRUE;
    case CB_LIMITTEXT:
        if (!s->edit)
            return CB_ERR;
        SendMessageA(s->edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_ADDSTRING: return Insert(hwnd, *s, -1, lParam, (style & CBS_SORT) != 0);
    // Takes the position as given even in a sorted combo; -1 appends.
    case CB_INSERTSTRING: return Insert(hwnd, *s, index, lParam, false);
    case CB_DELETESTRING:
        if (!valid)
            return CB_ERR;
        Remove(hwnd, *s, index);
        // The answer is the number of items left, not an index.
        return Count(*s);
    case CB_RESETCONTENT: RemoveAll(hwnd, *s); return CB_OKAY;
    case CB_GETCOUNT: return n;
    case CB_GETLBTEXTLEN:
        if (!valid)
            return CB_ERR;
        // Without strings CB_GETLBTEXT copies the data value, so its size is the length to
        // reserve.
        if (!HasStrings(style))
            return sizeof(ULONG_PTR);
        return static_cast<LRESULT>(s->items[static_cast<size_t>(index)].text.size());
    case CB_GETLBTEXT: {
        if (!valid || !lParam)
            return CB_ERR;
        const Item& item = s->items[static_cast<size_t>(index)];
        if (!HasStrings(style)) {
            std::memcpy(reinterpret_cast<void*>(lParam), &item.data, sizeof item.data);
            return sizeof item.data;
        }
        // The caller's buffer needs one byte more than CB_GETLBTEXTLEN reports, for the
        // terminating zero.
        std::memcpy(reinterpret_cast<char*>(lParam), item.text.c_str(), item.text.size() + 1);
        return static_cast<LRESULT>(item.text.size());
    }
    case CB_SETCURSEL:
        // An index outside the list clears the selection.
        SetCur(hwnd, *s, valid ? index : CB_ERR);
        return valid ? index : CB_ERR;
    case CB_GETCURSEL: return s->cur;
    case CB_SELECTSTRING: {
        int found = Find(hwnd, *s, wParam, lParam, false);
        // Selects without CBN_SELCHANGE, since the program made the choice.
        if (found != CB_ERR)
            SetCur(hwnd, *s, found);
        return found;
    }
    case CB_FINDSTRING: return Find(hwnd, *s, wParam, lParam, false);
    case CB_FINDSTRINGEXACT: return Find(hwnd, *s, wParam, lParam, true);
    case CB_GETITEMDATA: return valid ? static_cast<LRESULT>(s->items[static_cast<size_t>(index)].data) : CB_ERR;
    case CB_SETITEMDATA:
        if (!valid)
            return CB_ERR;
        s->items[static_cast<size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
        return CB_OKAY;
    case CB_SHOWDROPDOWN:
        if (wParam)
            Open(hwnd, *s);
        else
            Close(hwnd, *s, false, kNoChoice);
        return TRUE;
    case CB_GETDROPPEDSTATE: return s->dropped ? TRUE : FALSE;
    case CB_SETDROPPEDWIDTH:
        if (static_cast<INT_PTR>(wParam) < 0)
            return CB_ERR;
        // A value below the combo's width is stored but has no effect: asking 50 on a combo 120
        // wide answers 120.
        s->droppedWidth = static_cast<int>(wParam);
        return DroppedWidth(hwnd, *s);
    case CB_GETDROPPEDWIDTH: return DroppedWidth(hwnd, *s);
    case CB_SETITEMHEIGHT: {
        // Heights run from 1 to 255. Index -1 means the selection field, and an index from 0 up
        // sets the one height that the list items share.
        if (lParam <= 0 || lParam > 255 || (index != -1 && index < 0))
            return CB_ERR;
        if (index == -1) {
            s->fieldHeight = static_cast<int>(lParam);
            // The window takes its new height first, and Layout then fits the edit into it.
            FitHeight(hwnd, *s);
            Layout(hwnd, *s);
        } else {
            s->itemHeight = static_cast<int>(lParam);
            ClampTop(*s);
        }
        RedrawField(hwnd);
        RedrawList(*s);
        return CB_OKAY;
    }
    case CB_GETITEMHEIGHT: return index == -1 ? s->fieldHeight : s->itemHeight;
    case CB_GETDROPPEDCONTROLRECT: {
        RECT* out = reinterpret_cast<RECT*>(lParam);
        if (!out)
            return CB_ERR;
        GetWindowRect(hwnd, out);
        // Describes the combo with its list open below it at full height, for example 22 + 100,
        // even if a short list would open smaller. For a simple combo the window already contains
        // the list.
        out->right = out->left + DroppedWidth(hwnd, *s);
        if (!IsSimple(hwnd))
            out->bottom = out->top + ComboHeight(*s) + s->listHeight;
        return TRUE;
    }
    case CB_GETTOPINDEX: return s->top;
    case CB_SETTOPINDEX:
        if (!valid)
            return CB_ERR;
        s->top = index;
        // An index on the last page is pulled back, so the top item may end up before the one
        // asked for.
        ClampTop(*s);
        RedrawList(*s);
        return CB_OKAY;
    default: break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

static void RegisterComboBoxClasses()
{
    RegisterControlClass(WC_COMBOBOXA, &ComboBoxProc, CS_PARENTDC | CS_HREDRAW | CS_VREDRAW);
    // CS_DBLCLKS makes the system send WM_LBUTTONDBLCLK, from which a simple combo's list produces
    // CBN_DBLCLK.
    RegisterControlClass(kListClass, &ListProc, CS_DBLCLKS);
}

namespace {

struct ComboBoxRegistration {
    // Registers both classes during static initialisation, before main runs.
    ComboBoxRegistration() { RegisterComboBoxClasses(); }
} gComboBox;

} // namespace

} // namespace platctl

// Runs the same registration on request, and a reference to it also makes the linker bring this
// object in from a static library.
void PlatRegisterComboBoxClass()
{
    platctl::RegisterComboBoxClasses();
}
