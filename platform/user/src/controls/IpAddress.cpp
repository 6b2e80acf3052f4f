// The "SysIPAddress32" class: four number fields with their own caret,
// typing that moves between fields, ranges held when a field is left, and
// the notices to the parent.
#include "ControlsInternal.h"
#include "ListViewInternal.h"
#include "plat/user/edit.h"
#include "plat/user/ipaddress.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace platctl {
namespace {

// Runs an IPv4 address box as a single window that draws its own four fields, dots and caret. The
// window procedure creates an IpState at WM_NCCREATE, passes typing to Char and Key, and frees the
// state at WM_NCDESTROY. Moves between fields go through Enter, which calls LeaveField to clamp
// the old value and let the parent replace it. Since the parent may do anything while it is being
// notified, even destroy the window, the state has to be fetched again before it is used after
// such a call.
constexpr int kFields = 4;
constexpr size_t kDigits = 3;
constexpr int kEdge = 2; // the sunken edge drawn inside a control without a border

struct IpState {
    // Decimal digits as typed; an empty string is a blank field, which is distinct from "0".
    std::string fields[kFields];
    // The limits are applied when a field is left and not while typing, so a field can hold a
    // value outside them for a time.
    int low[kFields] = {0, 0, 0, 0};
    int high[kFields] = {255, 255, 255, 255};
    int cur = 0;
    // Position within the current field, from 0 to its length.
    size_t caret = 0;
    bool selected = false; // the whole of the current field is selected
    HFONT font = nullptr;
};

IpState* Get(HWND hwnd)
{
    return State<IpState>(hwnd);
}

// Expects digits only. An empty field also gives 0, so callers that care about blanks test for
// them first.
int Value(const std::string& field)
{
    int v = 0;
    for (char c : field)
        v = v * 10 + (c - '0');
    return v;
}

// The client area the fields share, less the sunken edge where the control draws one itself. Paint
// and FieldAt both use it, which keeps clicks in line with what is drawn.
RECT Inner(HWND hwnd)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    if (!HasControlBorder(hwnd))
        InflateRect(&rc, -kEdge, -kEdge);
    return rc;
}

// Measures with the font selected in hdc, so the control's font must be selected first. The 2
// extra pixels leave room around the dot, which Paint draws 1 pixel into the gap.
int DotWidth(HDC hdc)
{
    SIZE size{};
    GetTextExtentPoint32A(hdc, ".", 1, &size);
    return size.cx + 2;
}

// Four equal fields with three dots between them. With 200 pixels and a dot of 5, each field is
// (200 - 15) / 4 = 46 wide and field 2 starts at 2 * 51 = 102; the pixel left over stays unused at
// the right.
RECT FieldRect(const RECT& inner, int dot, int i)
{
    int width = (inner.right - inner.left - (kFields - 1) * dot) / kFields;
    int left = inner.left + i * (width + dot);
    return RECT{left, inner.top, left + width, inner.bottom};
}

void Redraw(HWND hwnd)
{
    InvalidateRect(hwnd, nullptr, TRUE);
}

void Changed(HWND hwnd)
{
    Redraw(hwnd);
    NotifyCommand(hwnd, EN_CHANGE);
}

// The caret leaves field i: its value is brought into range and the parent
// hears of it (and may change it).
void LeaveField(HWND hwnd, int i)
{
    IpState* s = Get(hwnd);
    if (!s)
        return;
    std::string& field = s->fields[i];
    // -1 is what the parent gets as the value of a blank field.
    int value = -1;
    if (!field.empty()) {
        value = Value(field);
        if (value > s->high[i])
            value = s->high[i];
        if (value < s->low[i])
            value = s->low[i];
        // Comparing text and not numbers also tidies leading zeros: "007" becomes "7". With a
        // range of 10 to 200, "250" becomes "200" and "5" becomes "10".
        std::string text = std::to_string(value);
        if (text != field) {
            field = text;
            Changed(hwnd);
        }
    }
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    NMIPADDRESS nm{};
    nm.iField = i;
    nm.iValue = value;
    SendNotify(hwnd, parent, IPN_FIELDCHANGED, &nm.hdr);
    s = Get(hwnd);
    // An unchanged iValue means the parent accepts the value, and nothing more is done.
    if (!s || nm.iValue == value)
        return;
    // A negative reply blanks the field; other replies are held to the same range as typed values.
    if (nm.iValue < 0) {
        s->fields[i].clear();
    } else {
        int v = nm.iValue;
        if (v > s->high[i])
            v = s->high[i];
        if (v < s->low[i])
            v = s->low[i];
        s->fields[i] = std::to_string(v);
    }
    // The new text may be shorter than the old one, and a caret past its end would be an invalid
    // position for the next insert or erase.
    if (s->cur == i && s->caret > s->fields[i].size())
        s->caret = s->fields[i].size();
    Changed(hwnd);
}

// Moves the caret into another field, leaving the current one.
void Enter(HWND hwnd, int i, bool selectAll, bool atEnd)
{
    IpState* s = Get(hwnd);
    if (!s || i < 0 || i >= kFields)
        return;
    // Staying in the same field only moves the caret or selection; the parent is told of a leave
    // only when the field changes.
    if (i != s->cur) {
        LeaveField(hwnd, s->cur);
        s = Get(hwnd);
        if (!s)
            return;
    }
    s->cur = i;
    // A blank field is not marked as selected, as there is nothing to highlight or replace.
    s->selected = selectAll && !s->fields[i].empty();
    s->caret = atEnd || selectAll ? s->fields[i].size() : 0;
    Redraw(hwnd);
}

// Handles one typed character: digits edit the field, a dot or space moves on, backspace deletes,
// and the rest beeps.
void Char(HWND hwnd, IpState& s, char c)
{
    std::string& field = s.fields[s.cur];
    if (c >= '0' && c <= '9') {
        // Typing over a selected field replaces it, so a full field can be retyped without
        // deleting first.
        if (s.selected) {
            field.clear();
            s.caret = 0;
            s.selected = false;
        }
        if (field.size() >= kDigits) {
            MessageBeep(0);
            return;
        }
        field.insert(s.caret, 1, c);
        ++s.caret;
        Changed(hwnd);
        IpState* now = Get(hwnd); // the parent may have done anything
        // A third digit at the end of a field moves on by itself: "19" plus "2" gives "192" and
        // selects the next field. A digit inserted in the middle leaves the caret where it is, and
        // the last field has nowhere to go.
        if (now && now->fields[now->cur].size() == kDigits && now->caret == kDigits && now->cur < kFields - 1)
            Enter(hwnd, now->cur + 1, true, false);
        return;
    }
    if (c == '.' || c == ' ') {
        // A blank field holds the caret, so repeated dots don't skip over fields.
        if (!field.empty() && s.cur < kFields - 1)
            Enter(hwnd, s.cur + 1, true, false);
        return;
    }
    if (c == VK_BACK) {
        if (s.selected && !field.empty()) {
            field.clear();
            s.caret = 0;
            s.selected = false;
            Changed(hwnd);
        } else if (s.caret > 0) {
            s.selected = false;
            field.erase(s.caret - 1, 1);
            --s.caret;
            Changed(hwnd);
        } else if (s.cur > 0) {
            // Backspace at the start of a field carries on in the one before it and takes its last
            // digit: with "192" there, "19" is left. Enter may have notified the parent, hence the
            // new lookup.
            Enter(hwnd, s.cur - 1, false, true);
            IpState* now = Get(hwnd);
            if (now && !now->fields[now->cur].empty()) {
                now->fields[now->cur].pop_back();
                now->caret = now->fields[now->cur].size();
                Changed(hwnd);
            }
        }
        return;
    }
    MessageBeep(0);
}

// Left and right first collapse a selection to its start or end, then step through the digits, and
// cross into the neighbouring field at the edge. Home and End go to the first and last field of
// the whole address.
void Key(HWND hwnd, IpState& s, UINT vk)
{
    std::string& field = s.fields[s.cur];
    switch (vk) {
    case VK_LEFT:
        if (s.selected) {
            s.selected = false;
            s.caret = 0;
            Redraw(hwnd);
        } else if (s.caret > 0) {
            --s.caret;
            Redraw(hwnd);
        } else if (s.cur > 0) {
            Enter(hwnd, s.cur - 1, false, true);
        }
        break;
    case VK_RIGHT:
        if (s.selected) {
            s.selected = false;
            s.caret = field.size();
            Redraw(hwnd);
        } else if (s.caret < field.size()) {
            ++s.caret;
            Redraw(hwnd);
        } else if (s.cur < kFields - 1) {
            Enter(hwnd, s.cur + 1, false, false);
        }
        break;
    case VK_HOME: Enter(hwnd, 0, false, false); break;
    case VK_END: Enter(hwnd, kFields - 1, false, true); break;
    case VK_DELETE:
        if (s.selected) {
            field.clear();
            s.caret = 0;
            s.selected = false;
            Changed(hwnd);
        } else if (s.caret < field.size()) {
            field.erase(s.caret, 1);
            Changed(hwnd);
        }
        break;
    default: break;
    }
}

// Finds the field under x by testing from the right and taking the first whose left edge, less
// half a dot, is not beyond x. With field 2 starting at 102 and a dot of 5, it takes clicks from x
// = 100. Points left of field 1 fall to field 0.
int FieldAt(HWND hwnd, const IpState& s, int x)
{
    HDC hdc = GetDC(hwnd);
    // Used as the dot width if no DC can be had.
    int dot = 4;
    if (hdc) {
        HGDIOBJ old = SelectObject(hdc, ControlFont(s.font));
        dot = DotWidth(hdc);
        SelectObject(hdc, old);
        ReleaseDC(hwnd, hdc);
    }
    RECT inner = Inner(hwnd);
    for (int i = kFields - 1; i > 0; --i)
        if (x >= FieldRect(inner, dot, i).left - dot / 2)
            return i;
    return 0;
}

void Paint(HWND hwnd, HDC hdc, const IpState& s)
{
    RECT client;
    GetClientRect(hwnd, &client);
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    HBRUSH brush = nullptr;
    HWND parent = GetParent(hwnd);
    UINT ctl = enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC;
    HGDIOBJ oldFont = SelectObject(hdc, ControlFont(s.font));
    // The parent may supply the background brush and set the text colour in hdc, as it can for an
    // edit control or, when disabled, a static one. The system colours are set only if it returns
    // no brush.
    if (parent)
        brush = reinterpret_cast<HBRUSH>(
            SendMessageA(parent, ctl, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
    if (!brush) {
        SetTextColor(hdc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        brush = GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    }
    FillRect(hdc, &client, brush);
    if (!HasControlBorder(hwnd)) {
        RECT edge = client;
        DrawEdge(hdc, &edge, EDGE_SUNKEN, BF_RECT);
    }
    // Read after the parent has had its say, and kept so that it can be put back after the
    // highlighted field.
    COLORREF text = GetTextColor(hdc);
    RECT inner = Inner(hwnd);
    int dot = DotWidth(hdc);
    bool focused = GetFocus() == hwnd;
    SetBkMode(hdc, TRANSPARENT);
    TEXTMETRICA tm{};
    GetTextMetricsA(hdc, &tm);
    int y = inner.top + (inner.bottom - inner.top - tm.tmHeight) / 2;
    for (int i = 0; i < kFields; ++i) {
        RECT rc = FieldRect(inner, dot, i);
        const std::string& field = s.fields[i];
        SIZE size{};
        GetTextExtentPoint32A(hdc, field.c_str(), static_cast<int>(field.size()), &size);
        int x = rc.left + (rc.right - rc.left - size.cx) / 2;
        bool highlight = focused && i == s.cur && s.selected && !field.empty();
        if (highlight) {
            RECT sel{x, y, x + size.cx, y + tm.tmHeight};
            FillRect(hdc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(hdc, text);
        }
        TextOutA(hdc, x, y, field.c_str(), static_cast<int>(field.size()));
        SetTextColor(hdc, text);
        // The caret is a one-pixel bar painted here and not a system caret, so code that moves it
        // must also redraw the window.
        if (focused && i == s.cur && !highlight) {
            SIZE before{};
            GetTextExtentPoint32A(hdc, field.c_str(), static_cast<int>(s.caret), &before);
            RECT caret{x + before.cx, y, x + before.cx + 1, y + tm.tmHeight};
            FillRect(hdc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
        if (i < kFields - 1)
            TextOutA(hdc, rc.right + 1, y, ".", 1);
    }
    SelectObject(hdc, oldFont);
}

bool Blank(const IpState& s)
{
    for (const std::string& f : s.fields)
        if (!f.empty())
            return false;
    return true;
}

DWORD Address(const IpState& s, int* filled)
{
    DWORD value = 0;
    int n = 0;
    for (int i = 0; i < kFields; ++i) {
        int v = s.fields[i].empty() ? 0 : Value(s.fields[i]);
        if (!s.fields[i].empty())
            ++n;
        value = (value << 8) | static_cast<DWORD>(v & 0xFF);
    }
    if (filled)
        *filled = n;
    return value;
}

// "a.b.c.d"; a missing or bad part leaves its field blank.
void SetText(IpState& s, const char* text)
{
    for (std::string& f : s.fields)
        f.clear();
    if (!text)
        return;
    std::string all(text);
    size_t from = 0;
    // A trailing dot makes `from` equal to the length, which substr still accepts and which gives
    // an empty part.
    for (int i = 0; i < kFields && from <= all.size(); ++i) {
        size_t dot = all.find('.', from);
        std::string part = all.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
        bool digits = !part.empty() && part.size() <= kDigits;
        for (char c : part)
            digits = digits && c >= '0' && c <= '9';
        if (digits && Value(part) <= 255)
            s.fields[i] = std::to_string(Value(part));
        if (dot == std::string::npos)
            break;
        from = dot + 1;
    }
}

} // namespace

static LRESULT IpAddressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        if (!CreateState<IpState>(hwnd))
            return FALSE;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    // Messages that arrive without a state, such as those before WM_NCCREATE, get the default
    // handling.
    IpState* s = Get(hwnd);
    if (!s)
        return DefWindowProcA(hwnd, msg, wParam, lParam);

    switch (msg) {
    case WM_NCDESTROY:
        DestroyState<IpState>(hwnd);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    // Makes a dialog pass arrow keys and characters to the control and not use them for its own
    // navigation.
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            Redraw(hwnd);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_ENABLE: Redraw(hwnd); return 0;
    // Paint fills the whole client area, so erasing first would only cause flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        if (hdc)
            Paint(hwnd, hdc, *s);
        EndPaint(hwnd, &ps);
        DrawControlBorder(hwnd);
        return 0;
    }
    case WM_NCPAINT:
        DrawControlBorder(hwnd);
        return 0;
    case WM_SETFOCUS:
        s->selected = !s->fields[s->cur].empty();
        s->caret = s->fields[s->cur].size();
        Redraw(hwnd);
        NotifyCommand(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->selected = false;
        // Losing the focus counts as leaving the field, so its range is applied and the parent
        // hears of it even if the caret did not move to another field.
        LeaveField(hwnd, s->cur);
        Redraw(hwnd);
        NotifyCommand(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        int field = FieldAt(hwnd, *s, static_cast<short>(LOWORD(lParam)));
        if (GetFocus() != hwnd) {
            // Set before SetFocus, because the WM_SETFOCUS handler works on the current field. The
            // focus change runs other handlers, so the state is looked up again before going on.
            s->cur = field;
            SetFocus(hwnd);
            if ((s = Get(hwnd)) == nullptr)
                return 0;
        }
        Enter(hwnd, field, false, true);
        return 0;
    }
    case WM_CHAR:
        Char(hwnd, *s, static_cast<char>(wParam));
        return 0;
    case WM_KEYDOWN:
        Key(hwnd, *s, static_cast<UINT>(wParam));
        return 0;
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam)
            return 0;
        DWORD a = Address(*s, nullptr);
        char text[16];
        int n = std::snprintf(text, sizeof text, "%u.%u.%u.%u", FIRST_IPADDRESS(a), SECOND_IPADDRESS(a),
                              THIRD_IPADDRESS(a), FOURTH_IPADDRESS(a));
        // wParam counts the terminator too: a buffer of 8 gets the 7 characters "192.168" and a
        // null. A size of 0 was turned away above, so the subtraction can't wrap.
        size_t len = static_cast<size_t>(n) < wParam - 1 ? static_cast<size_t>(n) : wParam - 1;
        std::memcpy(reinterpret_cast<char*>(lParam), text, len);
        reinterpret_cast<char*>(lParam)[len] = '\0';
        return static_cast<LRESULT>(len);
    }
    case WM_GETTEXTLENGTH: {
        DWORD a = Address(*s, nullptr);
        char text[16];
        return std::snprintf(text, sizeof text, "%u.%u.%u.%u", FIRST_IPADDRESS(a), SECOND_IPADDRESS(a),
                             THIRD_IPADDRESS(a), FOURTH_IPADDRESS(a));
    }
    case WM_SETTEXT:
        SetText(*s, reinterpret_cast<const char*>(lParam));
        s->caret = s->fields[s->cur].size();
        s->selected = false;
        Redraw(hwnd);
        return TRUE;

    case IPM_CLEARADDRESS:
        for (std::string& f : s->fields)
            f.clear();
        s->caret = 0;
        s->selected = false;
        Redraw(hwnd);
        return 0;
    // Fills the fields from the highest byte down: field 0 is shifted by 24 bits, field 3 by 0.
    // The ranges are not applied and the parent is not notified.
    case IPM_SETADDRESS: {
        DWORD a = static_cast<DWORD>(lParam);
        for (int i = 0; i < kFields; ++i)
            s->fields[i] = std::to_string((a >> (8 * (kFields - 1 - i))) & 0xFF);
        s->caret = s->fields[s->cur].size();
        s->selected = GetFocus() == hwnd;
        Redraw(hwnd);
        return TRUE;
    }
    case IPM_GETADDRESS: {
        int filled = 0;
        DWORD a = Address(*s, &filled);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = a;
        // The result is the number of fields filled in, so 0 means a blank control and not the
        // address 0.0.0.0.
        return filled;
    }
    case IPM_SETRANGE: {
        // The low byte is the minimum and the next byte the maximum: 0xC80A allows 10 to 200. A
        // value already in the field is checked only when the field is next left.
        int low = LOBYTE(LOWORD(lParam));
        int high = HIBYTE(LOWORD(lParam));
        if (wParam >= static_cast<WPARAM>(kFields) || low > high)
            return FALSE;
        s->low[wParam] = low;
        s->high[wParam] = high;
        return TRUE;
    }
    case IPM_SETFOCUS: {
        // Field numbers from 4 up ask for the first blank field, or field 0 if none is blank.
        // Capping at 16 before the cast keeps a large wParam from turning into a valid or negative
        // index.
        int field = static_cast<int>(wParam < 16 ? wParam : 16);
        if (field >= kFields) {
            field = 0;
            for (int i = 0; i < kFields; ++i)
                if (s->fields[i].empty()) {
                    field = i;
                    break;
                }
        }
        if (GetFocus() != hwnd) {
            // WM_SETFOCUS selects the whole current field, so setting cur first is enough here.
            s->cur = field;
            SetFocus(hwnd);
            return 0;
        }
        Enter(hwnd, field, true, false);
        return 0;
    }
    case IPM_ISBLANK: return Blank(*s) ? TRUE : FALSE;
    default: break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

static void RegisterIpAddressClass()
{
    // CS_DBLCLKS makes a quick second click arrive as WM_LBUTTONDBLCLK, which the window procedure
    // treats like a single press.
    RegisterControlClass(WC_IPADDRESSA, &IpAddressProc, CS_DBLCLKS, IDC_IBEAM);
}

namespace {

// The object below registers the class from its constructor, during static initialisation, with no
// call needed from elsewhere.
struct IpAddressRegistration {
    IpAddressRegistration() { RegisterIpAddressClass(); }
} gIpAddress;

} // namespace

} // namespace platctl

// Reaches the same registration from outside the namespace.
void PlatRegisterIpAddressClass()
{
    platctl::RegisterIpAddressClass();
}
