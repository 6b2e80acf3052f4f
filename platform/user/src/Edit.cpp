// The "Edit" class, single-line: typing, editing keys, selection by keys
// and mouse, limits, read-only and number-only, the clipboard and notices
// to the parent.
#include "ControlsInternal.h"
#include "plat/user/clipboard.h"
#include "plat/user/edit.h"

#include <cstring>
#include <string>

namespace platctl {
namespace {

// Implements a one-line edit control as a window procedure over a per-window EditState. EditProc
// turns messages into calls on that state: keys and mouse go through OnKey, OnChar and PositionAt,
// and end in SetSelection or Replace. User edits meet in Replace, which applies the limit and
// calls Changed to update the window text, repaint and notify the parent; WM_SETTEXT takes its own
// path. Text is held as UTF-8, and positions are byte offsets that must stay on character starts,
// which Next, Prev and Snap see to.
constexpr size_t kDefaultLimit = 30000;
constexpr int kMargin = 2;

// One per window, made at WM_NCCREATE and destroyed at WM_NCDESTROY. When anchor equals caret
// nothing is selected; the anchor may lie on either side of the caret.
struct EditState {
    std::string text;
    size_t anchor = 0; // the fixed end of the selection
    size_t caret = 0;  // the moving end, where the caret is
    // Counted in bytes and applied by Replace; WM_SETTEXT and the initial text are not cut to it.
    size_t limit = kDefaultLimit;
    size_t scroll = 0; // first byte shown
    HFONT font = nullptr;
    // Set by Changed, cleared by WM_SETTEXT, and set either way by EM_SETMODIFY.
    bool modified = false;
    // True from a left button press until its release, while the mouse drags the caret.
    bool tracking = false;
    std::string pending; // bytes of a character still arriving
    // Continuation bytes still to come before pending is a whole character.
    size_t pendingNeed = 0;
};

// UTF-8 continuation bytes have the form 10xxxxxx. In C3 A9 the second byte masks to 0x80 and the
// first to 0xC0, so only the second counts.
bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Steps over one whole character: in the bytes 61 C3 A9, position 1 leads to 3. At the end it
// stays there.
size_t Next(const std::string& t, size_t pos)
{
    if (pos >= t.size())
        return t.size();
    ++pos;
    while (pos < t.size() && IsContinuation(static_cast<unsigned char>(t[pos])))
        ++pos;
    return pos;
}

size_t Prev(const std::string& t, size_t pos)
{
    if (pos == 0)
        return 0;
    --pos;
    while (pos > 0 && IsContinuation(static_cast<unsigned char>(t[pos])))
        --pos;
    return pos;
}

// Clamps a position to the text and moves it back onto a character start.
size_t Snap(const std::string& t, LONG_PTR pos)
{
    // A negative position means the end, just like one past it; EM_SETSEL relies on this for an
    // end of -1.
    if (pos < 0 || static_cast<size_t>(pos) > t.size())
        return t.size();
    size_t p = static_cast<size_t>(pos);
    // In the bytes 61 C3 A9, position 2 falls inside a character and moves back to 1.
    while (p > 0 && p < t.size() && IsContinuation(static_cast<unsigned char>(t[p])))
        --p;
    return p;
}

// The message is sent, not posted, so the parent may call back into the control before this
// returns. State should be settled before a notice goes out.
void Notify(HWND hwnd, WORD code)
{
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

DWORD Style(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
}

// Selecting backwards leaves the anchor after the caret: anchor 5 and caret 2 give the range 2 to
// 5.
size_t SelStart(const EditState& s)
{
    return s.anchor < s.caret ? s.anchor : s.caret;
}

size_t SelEnd(const EditState& s)
{
    return s.anchor < s.caret ? s.caret : s.anchor;
}

// The text as shown (dots in place of a password's characters).
std::string Shown(HWND hwnd, const EditState& s, size_t from, size_t to)
{
    if (!(Style(hwnd) & ES_PASSWORD))
        return s.text.substr(from, to - from);
    std::string out;
    // One star for each character, not each byte, so a two-byte character shows as a single star.
    for (size_t p = from; p < to; p = Next(s.text, p))
        out += '*';
    return out;
}

// Measures the text as shown, so password positions line up with the stars. The control's font
// must already be selected into hdc.
int Width(HWND hwnd, HDC hdc, const EditState& s, size_t from, size_t to)
{
    std::string shown = Shown(hwnd, s, from, to);
    SIZE size{};
    GetTextExtentPoint32A(hdc, shown.c_str(), static_cast<int>(shown.size()), &size);
    return size.cx;
}

// Scrolls so that the caret stays inside the client area.
void KeepCaretVisible(HWND hwnd, EditState& s)
{
    if (s.caret < s.scroll) {
        s.scroll = s.caret;
        return;
    }
    HDC hdc = GetDC(hwnd);
    if (!hdc)
        return;
    HGDIOBJ old = SelectObject(hdc, ControlFont(s.font));
    RECT rc;
    GetClientRect(hwnd, &rc);
    int room = rc.right - rc.left - 2 * kMargin;
    // Drops whole characters from the left until the stretch up to the caret fits. With 8-pixel
    // characters, room 40 and the caret after 7 of them, 56 shrinks to 40 and two are scrolled
    // off.
    while (s.scroll < s.caret && Width(hwnd, hdc, s, s.scroll, s.caret) > room)
        s.scroll = Next(s.text, s.scroll);
    SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
}

void Changed(HWND hwnd, EditState& s)
{
    s.modified = true;
    // Goes straight to the default procedure to update the window's own text. Sending WM_SETTEXT
    // to the control would run EditProc's handler, which resets the caret and the modified flag.
    DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.text.c_str()));
    if (Style(hwnd) & ES_AUTOHSCROLL)
        KeepCaretVisible(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    // The notices come last, so a parent that reads the control from its handler finds the new
    // text and caret.
    Notify(hwnd, EN_UPDATE);
    Notify(hwnd, EN_CHANGE);
}

// Stores both ends as given, so callers pass positions that already lie on character starts.
void SetSelection(HWND hwnd, EditState& s, size_t anchor, size_t caret)
{
    s.anchor = anchor;
    s.caret = caret;
    if (Style(hwnd) & ES_AUTOHSCROLL)
        KeepCaretVisible(hwnd, s);
    else if (s.caret < s.scroll)
        s.scroll = 0;
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Puts text in place of the selection, cut short at the limit (EN_MAXTEXT
// when something did not fit). Answers whether the text changed.
bool Replace(HWND hwnd, EditState& s, const std::string& insert)
{
    size_t start = SelStart(s);
    size_t end = SelEnd(s);
    // Bytes that remain once the selection is gone. With 8 bytes of text, 2 of them selected and a
    // limit of 10, 6 are kept and 4 more fit.
    size_t kept = s.text.size() - (end - start);
    std::string put = insert;
    if (kept + put.size() > s.limit) {
        // Text set by WM_SETTEXT can be longer than the limit; the test keeps the unsigned
        // subtraction from wrapping.
        size_t room = s.limit > kept ? s.limit - kept : 0;
        size_t cut = room;
        // Backs off so that a character is not split: a two-byte character with room for one byte
        // is dropped whole.
        while (cut > 0 && cut < put.size() && IsContinuation(static_cast<unsigned char>(put[cut])))
            --cut;
        put.resize(cut);
        Notify(hwnd, EN_MAXTEXT);
        // With a selection the replacement goes on even if nothing fits, and the selected text is
        // removed.
        if (put.empty() && start == end)
            return false;
    }
    if (put.empty() && start == end)
        return false;
    s.text.replace(start, end - start, put);
    // Leaves no selection, with the caret just after the inserted text.
    s.anchor = s.caret = start + put.size();
    Changed(hwnd, s);
    return true;
}

// True for an empty string. Bytes of multi-byte characters fail the test, so ES_NUMBER refuses
// them as well.
bool AllDigits(const std::string& t)
{
    for (char c : t)
        if (c < '0' || c > '9')
            return false;
    return true;
}

void Copy(HWND hwnd, const EditState& s)
{
    size_t start = SelStart(s);
    size_t end = SelEnd(s);
    // A password is never put on the clipboard.
    if (start == end || (Style(hwnd) & ES_PASSWORD))
        return;
    if (!OpenClipboard(hwnd))
        return;
    EmptyClipboard();
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, end - start + 1);
    if (mem) {
        char* p = static_cast<char*>(GlobalLock(mem));
        if (p) {
            std::memcpy(p, s.text.data() + start, end - start);
            p[end - start] = '\0';
            GlobalUnlock(mem);
            // Once SetClipboardData succeeds the system owns the memory, so it is freed here only
            // on failure.
            if (!SetClipboardData(CF_TEXT, mem))
                GlobalFree(mem);
        } else {
            GlobalFree(mem);
        }
    }
    CloseClipboard();
}

void Paste(HWND hwnd, EditState& s)
{
    if (!OpenClipboard(hwnd))
        return;
    std::string got;
    HANDLE data = GetClipboardData(CF_TEXT);
    if (data) {
        const char* p = static_cast<const char*>(GlobalLock(data));
        if (p) {
            // Copied out before the unlock, because the memory belongs to the clipboard and may go
            // once it is closed.
            got = p;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    // One line only: the text stops at its first line break.
    size_t br = got.find_first_of("\r\n");
    if (br != std::string::npos)
        got.resize(br);
    if (got.empty())
        return;
    // The paste is refused as a whole, not filtered: "12a" inserts nothing.
    if ((Style(hwnd) & ES_NUMBER) && !AllDigits(got)) {
        MessageBeep(0);
        return;
    }
    Replace(hwnd, s, got);
}

bool ReadOnly(HWND hwnd)
{
    return (Style(hwnd) & ES_READONLY) != 0;
}

void OnKey(HWND hwnd, EditState& s, UINT vk)
{
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    size_t to = s.caret;
    switch (vk) {
    case VK_LEFT:
        // Without Shift an arrow key first collapses the selection to its edge: with 2 to 5
        // selected, Left goes to 2 and Right to 5.
        if (!shift && s.anchor != s.caret)
            to = SelStart(s);
        else
            to = Prev(s.text, s.caret);
        break;
    case VK_RIGHT:
        if (!shift && s.anchor != s.caret)
            to = SelEnd(s);
        else
            to = Next(s.text, s.caret);
        break;
    case VK_HOME: to = 0; break;
    case VK_END: to = s.text.size(); break;
    case VK_DELETE:
        if (ReadOnly(hwnd))
            return;
        if (shift) {
            Copy(hwnd, s);
            Replace(hwnd, s, std::string());
            return;
        }
        // With nothing selected, the next character is selected so that Replace removes it. At the
        // end of the text the range stays empty and nothing changes.
        if (s.anchor == s.caret)
            s.caret = Next(s.text, s.caret);
        Replace(hwnd, s, std::string());
        return;
    case VK_INSERT:
        if (ctrl)
            Copy(hwnd, s);
        else if (shift && !ReadOnly(hwnd))
            Paste(hwnd, s);
        return;
    default:
        if (ctrl) {
            // Letter keys arrive with their uppercase code, whatever the state of Shift.
            switch (vk) {
            case 'A': SetSelection(hwnd, s, 0, s.text.size()); break;
            case 'C': Copy(hwnd, s); break;
            case 'X':
                if (!ReadOnly(hwnd)) {
                    Copy(hwnd, s);
                    Replace(hwnd, s, std::string());
                }
                break;
            case 'V':
                if (!ReadOnly(hwnd))
                    Paste(hwnd, s);
                break;
            default: break;
            }
        }
        return;
    }
    // Shift keeps the anchor and so extends the selection; otherwise both ends move together.
    SetSelection(hwnd, s, shift ? s.anchor : to, to);
}

void OnChar(HWND hwnd, EditState& s, unsigned char c)
{
    // Ctrl with a letter also produces a control character, such as 0x16 for Ctrl+V. OnKey has
    // already acted on the key, so the character is dropped.
    if (GetKeyState(VK_CONTROL) < 0 && c < 0x20)
        return;
    if (c == VK_BACK) {
        if (ReadOnly(hwnd))
            return;
        // Backspace stretches the selection back over the previous character and lets Replace
        // remove it.
        if (s.anchor == s.caret)
            s.anchor = Prev(s.text, s.caret);
        Replace(hwnd, s, std::string());
        return;
    }
    if (c < 0x20 || c == 0x7F)
        return;
    if (c >= 0x80) {
        // A lead byte starts a new character and discards an unfinished one.
        if (!IsContinuation(c)) {
            s.pending.assign(1, static_cast<char>(c));
            // For the bytes E2 82 AC, E2 sets the need to 2, 82 lowers it to 1, and AC to 0, when
            // all three are inserted together.
            s.pendingNeed = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
            return;
        }
        // A continuation byte with no lead byte before it is ignored.
        if (s.pending.empty())
            return;
        s.pending += static_cast<char>(c);
        if (--s.pendingNeed > 0)
            return;
    } else {
        s.pending.assign(1, static_cast<char>(c));
    }
    std::string ch;
    // Pending is emptied before the checks below, so a refused character leaves no bytes behind
    // for the next one.
    ch.swap(s.pending);
    s.pendingNeed = 0;
    if (ReadOnly(hwnd))
        return;
    DWORD style = Style(hwnd);
    if ((style & ES_NUMBER) && !AllDigits(ch)) {
        MessageBeep(0);
        return;
    }
    // Only single-byte letters change case; longer characters go in as typed.
    if ((style & ES_UPPERCASE) && ch.size() == 1 && ch[0] >= 'a' && ch[0] <= 'z')
        ch[0] = static_cast<char>(ch[0] - 'a' + 'A');
    if ((style & ES_LOWERCASE) && ch.size() == 1 && ch[0] >= 'A' && ch[0] <= 'Z')
        ch[0] = static_cast<char>(ch[0] - 'A' + 'a');
    Replace(hwnd, s, ch);
}

// The text position nearest to a client x.
size_t PositionAt(HWND hwnd, EditState& s, int x)
{
    HDC hdc = GetDC(hwnd);
    if (!hdc)
        return s.caret;
    HGDIOBJ old = SelectObject(hdc, ControlFont(s.font));
    size_t best = s.scroll;
    int left = kMargin;
    for (size_t p = s.scroll; p < s.text.size();) {
        size_t n = Next(s.text, p);
        int right = kMargin + Width(hwnd, hdc, s, s.scroll, n);
        // The nearer edge wins: for a first character from 2 to 10 the middle is 6, so x 5 lands
        // before it and x 7 after it. Beyond the last character the answer is the end of the text.
        if (x < (left + right) / 2)
            break;
        best = n;
        left = right;
        p = n;
    }
    SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
    return best;
}

void Paint(HWND hwnd, HDC hdc, EditState& s)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    HGDIOBJ oldFont = SelectObject(hdc, ControlFont(s.font));
    // A disabled or read-only control asks its parent for static colours instead of edit colours.
    bool plain = IsWindowEnabled(hwnd) && !ReadOnly(hwnd);
    HBRUSH brush = nullptr;
    HWND parent = GetParent(hwnd);
    UINT ctl = plain ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC;
    if (parent)
        brush = reinterpret_cast<HBRUSH>(
            SendMessageA(parent, ctl, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
    // The parent may set the colours on hdc and return a brush; the system colours are used only
    // when it returns none.
    if (!brush) {
        int back = plain ? COLOR_WINDOW : COLOR_BTNFACE;
        SetTextColor(hdc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        SetBkColor(hdc, GetSysColor(back));
        brush = GetSysColorBrush(back);
    }
    FillRect(hdc, &rc, brush);
    // The selection is clipped to what is scrolled into view: with scroll 3 and 1 to 5 selected, 3
    // to 5 is drawn.
    size_t start = SelStart(s) < s.scroll ? s.scroll : SelStart(s);
    size_t end = SelEnd(s) < s.scroll ? s.scroll : SelEnd(s);
    // ES_NOHIDESEL keeps the selection highlighted without the focus.
    bool focused = GetFocus() == hwnd || (Style(hwnd) & ES_NOHIDESEL);
    int x = kMargin;
    int y = kMargin;
    struct Run {
        size_t from, to;
        // The shown text before, in and after the selection. With no selection the middle run is
        // empty and is skipped.
        bool selected;
    } runs[3] = {{s.scroll, start, false}, {start, end, focused}, {end, s.text.size(), false}};
    SetBkMode(hdc, OPAQUE);
    // Read after the parent has had its say, so unselected runs can return to these colours after
    // the highlight.
    COLORREF text = GetTextColor(hdc);
    COLORREF back = GetBkColor(hdc);
    for (const Run& r : runs) {
        if (r.from >= r.to)
            continue;
        std::string shown = Shown(hwnd, s, r.from, r.to);
        if (r.selected) {
            SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
        } else {
            SetTextColor(hdc, text);
            SetBkColor(hdc, back);
        }
        TextOutA(hdc, x, y, shown.c_str(), static_cast<int>(shown.size()));
        x += Width(hwnd, hdc, s, r.from, r.to);
    }
    // The caret is a one-pixel bar drawn last, over the text, and left out when it is scrolled off
    // to the left.
    if (GetFocus() == hwnd && s.caret >= s.scroll) {
        int cx = kMargin + Width(hwnd, hdc, s, s.scroll, s.caret);
        TEXTMETRICA tm{};
        GetTextMetricsA(hdc, &tm);
        RECT caret{cx, y, cx + 1, y + tm.tmHeight};
        FillRect(hdc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
    SelectObject(hdc, oldFont);
}

} // namespace

static LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        // Returning FALSE here makes the window's creation fail, so no control exists without its
        // state.
        if (!CreateState<EditState>(hwnd))
            return FALSE;
        const CREATESTRUCTA* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        EditState* s = State<EditState>(hwnd);
        if (cs && cs->lpszName)
            s->text = cs->lpszName;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    EditState* s = State<EditState>(hwnd);
    // Messages can arrive before WM_NCCREATE, when there is no state to work on.
    if (!s)
        return DefWindowProcA(hwnd, msg, wParam, lParam);

    switch (msg) {
    case WM_NCDESTROY:
        // s must not be used after this call.
        DestroyState<EditState>(hwnd);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    // Asks a dialog to pass arrow keys and characters on instead of using them for navigation.
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETTEXT: {
        const char* t = reinterpret_cast<const char*>(lParam);
        s->text = t ? t : "";
        s->anchor = s->caret = 0;
        s->scroll = 0;
        s->modified = false;
        DefWindowProcA(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        Notify(hwnd, EN_UPDATE);
        Notify(hwnd, EN_CHANGE);
        return TRUE;
    }
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam)
            return 0;
        // wParam counts the closing null: a buffer of 5 takes at most 4 bytes of text.
        size_t n = s->text.size() < wParam - 1 ? s->text.size() : wParam - 1;
        // Backs off again if the cut falls inside a character, so the caller may get fewer bytes
        // than fit.
        n = Snap(s->text, static_cast<LONG_PTR>(n));
        std::memcpy(reinterpret_cast<char*>(lParam), s->text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(s->text.size());
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_CHAR: OnChar(hwnd, *s, static_cast<unsigned char>(wParam)); return 0;
    case WM_KEYDOWN: OnKey(hwnd, *s, static_cast<UINT>(wParam)); return 0;
    case WM_SETFOCUS:
        InvalidateRect(hwnd, nullptr, TRUE);
        Notify(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, TRUE);
        Notify(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        // The cast to short keeps the sign, since a captured mouse can be left of the window and
        // give a negative x.
        size_t at = PositionAt(hwnd, *s, static_cast<short>(LOWORD(lParam)));
        SetSelection(hwnd, *s, (wParam & MK_SHIFT) ? s->anchor : at, at);
        s->tracking = true;
        // Capture keeps the moves and the button release coming here when the mouse leaves the
        // control.
        SetCapture(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s->tracking && (wParam & MK_LBUTTON))
            SetSelection(hwnd, *s, s->anchor, PositionAt(hwnd, *s, static_cast<short>(LOWORD(lParam))));
        return 0;
    case WM_LBUTTONUP:
        if (s->tracking) {
            s->tracking = false;
            ReleaseCapture();
        }
        return 0;
    case EM_GETSEL: {
        DWORD start = static_cast<DWORD>(SelStart(*s));
        DWORD end = static_cast<DWORD>(SelEnd(*s));
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = start;
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = end;
        // The return value has 16 bits for each end, so larger offsets are held at 65535; the
        // pointers receive the full values.
        return static_cast<LRESULT>(MAKELONG(start > 0xFFFF ? 0xFFFF : start, end > 0xFFFF ? 0xFFFF : end));
    }
    case EM_SETSEL: {
        // Going through int keeps -1 negative even when it arrives as 0xFFFFFFFF in a 64-bit
        // parameter.
        LONG_PTR from = static_cast<LONG_PTR>(static_cast<int>(wParam));
        LONG_PTR to = static_cast<LONG_PTR>(static_cast<int>(lParam));
        // A negative start removes the selection and leaves the caret where it is.
        if (from < 0) {
            SetSelection(hwnd, *s, s->caret, s->caret);
            return 0;
        }
        // A start of 0 and an end of -1 select everything, as Snap turns -1 into the end.
        SetSelection(hwnd, *s, Snap(s->text, from), Snap(s->text, to));
        return 0;
    }
    case EM_REPLACESEL: {
        const char* t = reinterpret_cast<const char*>(lParam);
        // Works on a read-only control too, since that check is made for keys and clipboard
        // commands and not in Replace.
        Replace(hwnd, *s, t ? std::string(t) : std::string());
        return 0;
    }
    case EM_LIMITTEXT:
        // Zero asks for the largest limit, not for an empty control.
        s->limit = wParam ? static_cast<size_t>(wParam) : 0x7FFFFFFE;
        return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(s->limit);
    case EM_GETMODIFY: return s->modified ? TRUE : FALSE;
    case EM_SETMODIFY: s->modified = wParam != 0; return 0;
    case EM_SCROLLCARET: KeepCaretVisible(hwnd, *s); InvalidateRect(hwnd, nullptr, TRUE); return TRUE;
    case EM_SETREADONLY: {
        DWORD style = Style(hwnd);
        style = wParam ? (style | ES_READONLY) : (style & ~static_cast<DWORD>(ES_READONLY));
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(style));
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case WM_COPY: Copy(hwnd, *s); return 0;
    case WM_CUT:
        if (!ReadOnly(hwnd)) {
            Copy(hwnd, *s);
            Replace(hwnd, *s, std::string());
        }
        return 0;
    case WM_CLEAR:
        if (!ReadOnly(hwnd))
            Replace(hwnd, *s, std::string());
        return 0;
    case WM_PASTE:
        if (!ReadOnly(hwnd))
            Paste(hwnd, *s);
        return 0;
    // Paint fills the whole client area itself, so a separate erase would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        if (hdc)
            Paint(hwnd, hdc, *s);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default: break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

static void RegisterEditClass()
{
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    // Makes repeated calls harmless: both gEdit and PlatRegisterEditClass come through here.
    if (GetClassInfoExA(nullptr, WC_EDITA, &existing))
        return;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS;
    wc.lpfnWndProc = &EditProc;
    // Room for one pointer in each window.
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
    wc.lpszClassName = WC_EDITA;
    RegisterClassExA(&wc);
}

namespace {

// The class is there as soon as the library is loaded, like the other
// standard controls.
struct EditRegistration {
    EditRegistration() { RegisterEditClass(); }
} gEdit;

} // namespace

} // namespace platctl

void PlatRegisterEditClass()
{
    platctl::RegisterEditClass();
}
