// WC_TABCONTROL: a row of tabs with text and an optional image over a
// raised page; the selected tab stands out and joins the page.
#include "CommonControlsInternal.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace platctl {
namespace {

constexpr int kLeft = 2;      // the first tab's left edge
constexpr int kTop = 2;       // room above the tabs for the selected one
constexpr int kPadX = 6;      // text to the tab's sides
constexpr int kPadY = 3;      // text to the tab's top and bottom
constexpr int kImageGap = 3;  // image to text
constexpr int kRaise = 2;     // how far the selected tab grows
constexpr int kPageInset = 4; // the page's edge and margin, for TCM_ADJUSTRECT

// An image of -1 means none. The text is the control's own copy, so the caller's buffer may go
// away after the message.
struct TabItem {
    std::string text;
    int image = -1;
    LPARAM param = 0;
    DWORD state = 0;
};

// `cur` and `focus` are either -1 or a valid index into `items`; each message that adds or removes
// tabs has to adjust both. A fixed width or height of 0 means that it is worked out from the
// content. The image list and font are borrowed and not freed here.
struct TabState {
    std::vector<TabItem> items;
    int cur = -1;
    int focus = -1;
    HIMAGELIST images = nullptr;
    HFONT font = nullptr;
    int fixedWidth = 0;  // TCM_SETITEMSIZE
    int fixedHeight = 0;
    bool focused = false;
};

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }
// Signed, so that indexes of -1 compare correctly against it.
int Count(const TabState& s) { return static_cast<int>(s.items.size()); }

// Measures with the control's font on a memory DC.
class Measure {
public:
    // A null argument gives a memory DC that matches the screen, so measuring needs no paint in
    // progress. If it can't be made, the methods fall back to fixed answers.
    explicit Measure(const TabState& s)
    {
        dc_ = CreateCompatibleDC(nullptr);
        if (dc_)
            old_ = SelectObject(dc_, ControlFont(s.font));
    }
    ~Measure()
    {
        if (!dc_)
            return;
        // The control's font must be out of the DC before the DC is deleted.
        SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    // A copy would delete the same DC twice.
    Measure(const Measure&) = delete;
    Measure& operator=(const Measure&) = delete;
    int TextWidth(const std::string& text) const
    {
        SIZE size{0, 0};
        if (dc_ && !text.empty())
            GetTextExtentPoint32A(dc_, text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }
    int TextHeight() const
    {
        TEXTMETRICA tm{};
        if (dc_ && GetTextMetricsA(dc_, &tm))
            return tm.tmHeight;
        // A plausible height for when no metrics can be had, so the tabs don't collapse.
        return 13;
    }

private:
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// The index is checked against the list at each use, because the list can be replaced or be
// shorter than a tab's stored index.
bool HasImage(const TabState& s, const TabItem& item)
{
    return s.images && item.image >= 0 && item.image < ImageList_GetImageCount(s.images);
}

// One height serves all tabs, so the image list's icon size counts even for tabs without an image.
// Text 13 high with 16 pixel icons gives 16 + 2 * 3 = 22. A height from TCM_SETITEMSIZE overrides
// this, with or without TCS_FIXEDWIDTH.
int ItemHeight(const TabState& s, const Measure& m)
{
    if (s.fixedHeight > 0)
        return s.fixedHeight;
    int h = m.TextHeight();
    int cx = 0;
    int cy = 0;
    if (s.images && ImageList_GetIconSize(s.images, &cx, &cy))
        h = std::max(h, cy);
    return h + 2 * kPadY;
}

// The tabs' rectangles as they stand unselected.
std::vector<RECT> Layout(HWND hwnd, const TabState& s)
{
    Measure m(s);
    int height = ItemHeight(s, m);
    // The style alone is not enough: until a width has been set, the tabs keep sizing to their
    // content.
    bool fixed = (Style(hwnd) & TCS_FIXEDWIDTH) && s.fixedWidth > 0;
    std::vector<RECT> rects;
    int x = kLeft;
    for (const TabItem& item : s.items) {
        int w;
        if (fixed) {
            w = s.fixedWidth;
        } else {
            // Text 40 wide gives 52, and with a 16 pixel image 40 + 12 + 16 + 3 = 71. The gap is
            // left out when there is no text to separate.
            w = m.TextWidth(item.text) + 2 * kPadX;
            int cx = 0;
            int cy = 0;
            if (HasImage(s, item) && ImageList_GetIconSize(s.images, &cx, &cy))
                w += cx + (item.text.empty() ? 0 : kImageGap);
        }
        // Tabs touch, each starting where the last one ends, and stay in one row however wide the
        // control is.
        rects.push_back(RECT{x, kTop, x + w, kTop + height});
        x += w;
    }
    return rects;
}

// The page begins here: with tabs 22 high, at 2 + 22 = 24.
int TabsBottom(const TabState& s)
{
    Measure m(s);
    return kTop + ItemHeight(s, m);
}

// Grows a tab into its selected shape: {2, 2, 62, 24} becomes {0, 0, 64, 25}. The margins kLeft
// and kTop equal kRaise, so the first tab just reaches the window's corner.
RECT Raised(RECT r)
{
    return RECT{r.left - kRaise, r.top - kRaise, r.right + kRaise, r.bottom + 1};
}

// Works on the same rectangles as the painting. The selected tab is tried first, as its raised
// shape overlaps its neighbours: with tab 0 selected and ending at 62, a point at x = 63 still
// belongs to it and not to tab 1.
int HitTest(HWND hwnd, const TabState& s, POINT pt)
{
    std::vector<RECT> rects = Layout(hwnd, s);
    if (s.cur >= 0 && s.cur < Count(s)) {
        RECT r = Raised(rects[static_cast<size_t>(s.cur)]);
        if (PtInRect(&r, pt))
            return s.cur;
    }
    for (size_t i = 0; i < rects.size(); ++i)
        if (PtInRect(&rects[i], pt))
            return static_cast<int>(i);
    return -1;
}

void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

// Selects `index` as the user does: asks the parent first, tells it after.
void Choose(HWND hwnd, TabState& s, int index)
{
    // Callers rely on this check: a click that hit no tab passes -1, and an arrow key at either
    // end passes an index just out of range.
    if (index < 0 || index >= Count(s) || index == s.cur)
        return;
    HWND parent = GetParent(hwnd);
    NMHDR hdr{};
    // A nonzero answer from the parent refuses the change.
    if (SendNotify(hwnd, parent, TCN_SELCHANGING, &hdr))
        return;
    // The parent's handler may have destroyed the control or deleted tabs. The window is tested
    // first because `s` must not be read once the control is gone.
    if (!IsWindow(hwnd) || index >= Count(s))
        return;
    // Stored before TCN_SELCHANGE goes out, so a handler asking for the selection gets the new
    // tab.
    s.cur = index;
    s.focus = index;
    Redraw(hwnd);
    SendNotify(hwnd, parent, TCN_SELCHANGE, &hdr);
}

// Touches just the fields named in the mask, so the same code serves a new tab, where the rest
// keep their defaults, and a change to an existing one.
void SetFields(TabItem& item, const TCITEMA* tci)
{
    // LPSTR_TEXTCALLBACKA is a marker and not an address, so it must not be read as a string; it
    // is stored as empty text, as null is.
    if (tci->mask & TCIF_TEXT)
        item.text = tci->pszText && tci->pszText != LPSTR_TEXTCALLBACKA ? tci->pszText : "";
    if (tci->mask & TCIF_IMAGE)
        item.image = tci->iImage;
    if (tci->mask & TCIF_PARAM)
        item.param = tci->lParam;
    // Bits outside the state mask survive: state 5 with mask 4 and new state 0 becomes 1.
    if (tci->mask & TCIF_STATE)
        item.state = (item.state & ~tci->dwStateMask) | (tci->dwState & tci->dwStateMask);
}

// The reverse of SetFields. For text the caller supplies the buffer and its size, so no pointer
// into the control's own storage gets out.
void GetFields(const TabItem& item, TCITEMA* tci)
{
    if (tci->mask & TCIF_TEXT)
        CopyUtf8(item.text, tci->pszText, tci->cchTextMax);
    if (tci->mask & TCIF_IMAGE)
        tci->iImage = item.image;
    if (tci->mask & TCIF_PARAM)
        tci->lParam = item.param;
    if (tci->mask & TCIF_STATE)
        tci->dwState = item.state & tci->dwStateMask;
}

// ------------------------------------------------------------------ paint

void Line(HDC hdc, int colour, int x0, int y0, int x1, int y1)
{
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(colour));
    HGDIOBJ old = SelectObject(hdc, pen);
    // A line whose two ends are equal draws nothing by itself; the pixel set afterwards makes it a
    // single dot, which PaintTab uses for the cut corner.
    POINT pts[2] = {{x0, y0}, {x1, y1}};
    Polyline(hdc, pts, 2);
    SetPixel(hdc, x1, y1, GetSysColor(colour)); // lines leave out their end
    // A pen can't be deleted while it is selected.
    SelectObject(hdc, old);
    DeleteObject(pen);
}

// A tab's frame: light on the left and top with a cut corner, dark on
// the right; no bottom, it stands on the page.
void PaintTab(HWND hwnd, HDC hdc, const TabState& s, int index, RECT r, bool selected)
{
    // Leaves the left column, the top row and the two right columns to the lines below: a tab {0,
    // 0, 60, 22} is filled from 1 to 58.
    RECT fill{r.left + 1, r.top + 1, r.right - 2, r.bottom};
    FillRect(hdc, &fill, GetSysColorBrush(COLOR_BTNFACE));
    // A RECT's bottom lies just outside it, while the line ends given here are drawn, so this is
    // the last row inside.
    int bottom = r.bottom - 1;
    Line(hdc, COLOR_BTNHIGHLIGHT, r.left, bottom, r.left, r.top + 2);
    Line(hdc, COLOR_BTNHIGHLIGHT, r.left + 1, r.top + 1, r.left + 1, r.top + 1);
    Line(hdc, COLOR_BTNHIGHLIGHT, r.left + 2, r.top, r.right - 3, r.top);
    // A diagonal step of two pixels that cuts the right corner.
    Line(hdc, COLOR_3DDKSHADOW, r.right - 2, r.top + 1, r.right - 1, r.top + 2);
    Line(hdc, COLOR_3DDKSHADOW, r.right - 1, r.top + 2, r.right - 1, bottom);
    Line(hdc, COLOR_BTNSHADOW, r.right - 2, r.top + 2, r.right - 2, bottom);

    const TabItem& item = s.items[static_cast<size_t>(index)];
    RECT content{r.left + kPadX, r.top + kPadY, r.right - kPadX, r.bottom - kPadY};
    if (selected)
        content.top -= 1; // the raised tab's text stands a little higher
    int cx = 0;
    int cy = 0;
    bool image = HasImage(s, item) && ImageList_GetIconSize(s.images, &cx, &cy);
    if (image) {
        // Centred on the tab's full height, not on the padded content: top 2, bottom 24 and a 16
        // pixel image give y = 5, one less when selected.
        int y = (r.top + r.bottom - cy) / 2 - (selected ? 1 : 0);
        ImageList_Draw(s.images, item.image, hdc, content.left, y, ILD_TRANSPARENT);
        content.left += cx + kImageGap;
    }
    if (!item.text.empty()) {
        HGDIOBJ oldFont = SelectObject(hdc, ControlFont(s.font));
        int oldMode = SetBkMode(hdc, TRANSPARENT);
        // Beside an image the text starts right after it; alone it is centred in the tab.
        UINT format = DT_SINGLELINE | DT_VCENTER | (image ? DT_LEFT : DT_CENTER);
        if (IsWindowEnabled(hwnd)) {
            COLORREF oldColor = SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
            DrawTextA(hdc, item.text.c_str(), -1, &content, format);
            SetTextColor(hdc, oldColor);
        } else {
            DrawDisabledText(hdc, item.text.c_str(), content, format);
        }
        SetBkMode(hdc, oldMode);
        SelectObject(hdc, oldFont);
    }
    if (selected && s.focused) {
        RECT f{r.left + 3, r.top + 3, r.right - 3, r.bottom - 2};
        DrawFocusRect(hdc, &f);
    }
}

// The order of drawing makes the effect: background, page, the other tabs, then the selected one
// over them all.
void Paint(HWND hwnd, HDC hdc, const TabState& s)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    RECT page{0, TabsBottom(s), rc.right, rc.bottom};
    DrawEdge(hdc, &page, EDGE_RAISED, BF_RECT | BF_SOFT);
    std::vector<RECT> rects = Layout(hwnd, s);
    for (size_t i = 0; i < rects.size(); ++i)
        if (static_cast<int>(i) != s.cur)
            PaintTab(hwnd, hdc, s, static_cast<int>(i), rects[i], false);
    // The selected tab last, over its neighbours and over the page's edge.
    if (s.cur >= 0 && s.cur < Count(s)) {
        RECT r = Raised(rects[static_cast<size_t>(s.cur)]);
        // The raised rectangle already covers one row of the page; one more hides both rows of its
        // two pixel edge, so tab and page look joined.
        r.bottom += 1;
        PaintTab(hwnd, hdc, s, s.cur, r, true);
    }
}

// Converts between the whole control and the area inside the page. With tabs ending at 24 the top
// moves by 28: {0, 0, 200, 100} becomes {4, 28, 196, 96}, and `larger` turns that back again.
void AdjustRect(const TabState& s, BOOL larger, RECT* r)
{
    int top = TabsBottom(s) + kPageInset;
    if (larger) {
        r->left -= kPageInset;
        r->right += kPageInset;
        r->bottom += kPageInset;
        r->top -= top;
    } else {
        r->left += kPageInset;
        r->right -= kPageInset;
        r->bottom -= kPageInset;
        r->top += top;
    }
}

LRESULT Handle(HWND hwnd, TabState& s, UINT msg, WPARAM wParam, LPARAM lParam, bool* handled)
{
    *handled = true;
    switch (msg) {
    case TCM_GETITEMCOUNT:
        return Count(s);
    case TCM_INSERTITEMA: {
        const TCITEMA* tci = reinterpret_cast<const TCITEMA*>(lParam);
        int index = static_cast<int>(wParam);
        if (!tci || index < 0)
            return -1;
        // An index past the end appends.
        index = std::min(index, Count(s));
        TabItem item;
        SetFields(item, tci);
        s.items.insert(s.items.begin() + index, item);
        if (s.cur < 0)
            s.cur = 0; // the first tab is selected as it comes
        else if (index <= s.cur)
            ++s.cur;
        // Keeps the focus on the same tab when the new one goes in at or before it: focus 1 with
        // an insert at 1 becomes 2. The selection is moved likewise above.
        if (s.focus >= index)
            ++s.focus;
        if (s.focus < 0)
            s.focus = s.cur;
        Redraw(hwnd);
        return index;
    }
    case TCM_DELETEITEM: {
        int index = static_cast<int>(wParam);
        if (index < 0 || index >= Count(s))
            return FALSE;
        s.items.erase(s.items.begin() + index);
        // Deleting the selected tab leaves none selected and sends no notice; deleting an earlier
        // one shifts the index so the same tab stays selected.
        if (s.cur == index)
            s.cur = -1;
        else if (s.cur > index)
            --s.cur;
        // Uses `cur` as just corrected, so this has to follow the step above.
        if (s.focus == index)
            s.focus = s.cur;
        else if (s.focus > index)
            --s.focus;
        Redraw(hwnd);
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        s.items.clear();
        s.cur = -1;
        s.focus = -1;
        Redraw(hwnd);
        return TRUE;
    case TCM_GETITEMA:
    case TCM_SETITEMA: {
        auto* tci = reinterpret_cast<TCITEMA*>(lParam);
        int index = static_cast<int>(wParam);
        if (!tci || index < 0 || index >= Count(s))
            return FALSE;
        if (msg == TCM_GETITEMA) {
            GetFields(s.items[static_cast<size_t>(index)], tci);
        } else {
            SetFields(s.items[static_cast<size_t>(index)], tci);
            Redraw(hwnd);
        }
        return TRUE;
    }
    case TCM_GETCURSEL:
        return s.cur;
    case TCM_SETCURSEL: {
        int index = static_cast<int>(wParam);
        if (index < 0 || index >= Count(s))
            return -1;
        // Selection by message skips the parent's veto and both notices; TCM_SETCURFOCUS goes
        // through Choose and sends them.
        int old = s.cur;
        s.cur = index;
        s.focus = index;
        Redraw(hwnd);
        return old;
    }
    case TCM_GETCURFOCUS:
        return s.focus;
    case TCM_SETCURFOCUS:
        Choose(hwnd, s, static_cast<int>(wParam));
        return 0;
    // Answers the unselected shape even for the selected tab, without the raised margin.
    case TCM_GETITEMRECT: {
        int index = static_cast<int>(wParam);
        RECT* r = reinterpret_cast<RECT*>(lParam);
        if (!r || index < 0 || index >= Count(s))
            return FALSE;
        *r = Layout(hwnd, s)[static_cast<size_t>(index)];
        return TRUE;
    }
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        int index = HitTest(hwnd, s, info->pt);
        info->flags = index < 0 ? TCHT_NOWHERE : TCHT_ONITEM;
        return index;
    }
    case TCM_ADJUSTRECT:
        if (lParam)
            AdjustRect(s, static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam));
        return 0;
    case TCM_SETIMAGELIST: {
        // The earlier list is returned to the caller and not destroyed.
        HIMAGELIST old = s.images;
        s.images = reinterpret_cast<HIMAGELIST>(lParam);
        Redraw(hwnd);
        return reinterpret_cast<LRESULT>(old);
    }
    case TCM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(s.images);
    case TCM_SETITEMSIZE: {
        Measure m(s);
        // The old size is measured before the new one is stored, since both the layout and the
        // height depend on the fixed values.
        std::vector<RECT> rects = Layout(hwnd, s);
        int oldWidth = rects.empty() ? s.fixedWidth : static_cast<int>(rects[0].right - rects[0].left);
        LRESULT old = MAKELONG(static_cast<WORD>(oldWidth), static_cast<WORD>(ItemHeight(s, m)));
        // A zero in either half returns that dimension to its measured value.
        s.fixedWidth = LOWORD(lParam);
        s.fixedHeight = HIWORD(lParam);
        Redraw(hwnd);
        return old;
    }
    case TCM_GETROWCOUNT:
        return 1;
    case WM_LBUTTONDOWN: {
        // TCS_FOCUSNEVER lets a click change tabs without taking the keyboard focus.
        if (!(Style(hwnd) & TCS_FOCUSNEVER) && GetFocus() != hwnd)
            SetFocus(hwnd);
        int index = HitTest(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        Choose(hwnd, s, index);
        return 0;
    }
    case WM_KEYDOWN: {
        NMTCKEYDOWN kd{};
        kd.wVKey = static_cast<WORD>(wParam);
        kd.flags = static_cast<UINT>(HIWORD(lParam));
        // The parent sees the key before the control acts on it and may destroy the control, so
        // `s` is used again only after the check.
        SendNotify(hwnd, GetParent(hwnd), TCN_KEYDOWN, &kd.hdr);
        if (!IsWindow(hwnd))
            return 0;
        // From no selection, -1, the right arrow goes to tab 0 and the left one does nothing.
        if (wParam == VK_LEFT)
            Choose(hwnd, s, s.cur - 1);
        else if (wParam == VK_RIGHT)
            Choose(hwnd, s, s.cur + 1);
        else
            *handled = false;
        return 0;
    }
    case WM_GETDLGCODE:
        // Without this a dialog would use the arrow keys to move between its controls.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s.focused = msg == WM_SETFOCUS;
        Redraw(hwnd);
        return 0;
    case WM_ENABLE:
        Redraw(hwnd);
        return 0;
    case WM_SETFONT:
        s.font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            Redraw(hwnd);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s.font);
    default:
        *handled = false;
        return 0;
    }
}

struct TabRegistration {
    // The object's constructor registers the class during static initialisation, before main runs.
    // The redraw styles repaint everything on a resize, as the page's edge moves with the client
    // area.
    TabRegistration() { RegisterControlClass(WC_TABCONTROLA, &CommonControlProc<TabState, Handle, Paint>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW); }
} gTabClass;

} // namespace
} // namespace platctl
