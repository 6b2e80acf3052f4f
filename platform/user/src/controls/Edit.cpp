// The "Edit" class: typing, editing keys, selection by keys and mouse,
// limits, read-only and number-only, one level of undo, the clipboard and
// notices to the parent. The lines of a multi-line control are laid out,
// moved through and drawn in EditMultiLine.cpp.
#include "EditInternal.h"
#include "plat/user/clipboard.h"
#include "plat/user/scrollbar.h"

#include <cstring>
#include <string>
#include <utility>

namespace platctl::edit {

// Text is UTF-8 and positions are byte offsets, so trailing bytes must be told from character
// starts. They have the top bits 10: in "é" (C3 A9), A9 & C0 gives 80, while C3 & C0 gives C0.
bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Steps over one byte, then over its trailing bytes, and stops at the end of the text. In "aéb"
// position 1 goes to 3. Loops that walk the text rely on it moving forward until the size is
// reached.
size_t Next(const std::string& t, size_t pos)
{
    if (pos >= t.size())
        return t.size();
    ++pos;
    while (pos < t.size() && IsContinuation(static_cast<unsigned char>(t[pos])))
        ++pos;
    return pos;
}

// The reverse of Next: in "aéb" position 3 backs over the trailing byte at 2 to 1. There is no
// upper clamp, so pos must not exceed the text size.
size_t Prev(const std::string& t, size_t pos)
{
    if (pos == 0)
        return 0;
    --pos;
    while (pos > 0 && IsContinuation(static_cast<unsigned char>(t[pos])))
        --pos;
    return pos;
}

bool IsMultiLine(HWND hwnd)
{
    return (WindowStyle(hwnd) & ES_MULTILINE) != 0;
}

// In a multi-line control a "\r\n" pair counts as one step, so the caret can't stop inside it: in
// "a\r\nb" position 1 goes to 3. A lone '\r' is an ordinary character.
size_t NextPos(HWND hwnd, const std::string& t, size_t pos)
{
    if (IsMultiLine(hwnd) && pos + 1 < t.size() && t[pos] == '\r' && t[pos + 1] == '\n')
        return pos + 2;
    return Next(t, pos);
}

size_t PrevPos(HWND hwnd, const std::string& t, size_t pos)
{
    if (IsMultiLine(hwnd) && pos >= 2 && pos <= t.size() && t[pos - 2] == '\r' && t[pos - 1] == '\n')
        return pos - 2;
    return Prev(t, pos);
}

namespace {

// Clamps a position to the text and moves it back onto a character start
// (in a multi-line control, never between '\r' and '\n').
size_t Snap(HWND hwnd, const std::string& t, LONG_PTR pos)
{
    // A negative position means the end of the text, which is how EM_SETSEL with 0 and -1 selects
    // everything.
    if (pos < 0 || static_cast<size_t>(pos) > t.size())
        return t.size();
    size_t p = static_cast<size_t>(pos);
    while (p > 0 && p < t.size() && IsContinuation(static_cast<unsigned char>(t[p])))
        --p;
    if (IsMultiLine(hwnd) && p > 0 && p < t.size() && t[p - 1] == '\r' && t[p] == '\n')
        --p;
    return p;
}

} // namespace

// The anchor is the end that stays put and the caret the end that moves, so either may come first.
// With nothing selected both functions give the same position.
size_t SelStart(const EditState& s)
{
    return s.anchor < s.caret ? s.anchor : s.caret;
}

size_t SelEnd(const EditState& s)
{
    return s.anchor < s.caret ? s.caret : s.anchor;
}

namespace {

// The text as shown (dots in place of a password's characters).
std::string Shown(HWND hwnd, const EditState& s, size_t from, size_t to)
{
    if (!(WindowStyle(hwnd) & ES_PASSWORD))
        return s.text.substr(from, to - from);
    // One asterisk for each character, not for each byte, so "é" shows as one. Measuring and
    // painting both go through here and therefore agree.
    std::string out;
    for (size_t p = from; p < to; p = Next(s.text, p))
        out += '*';
    return out;
}

// Measures the text as shown, so a password is measured by its asterisks. The control's font must
// already be selected into hdc.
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
    // Drops characters from the left until the stretch up to the caret fits. With 100 pixels of
    // room, 8 pixels a character and the caret 15 characters in, scroll moves to 3, as 12
    // characters take 96. The loop ends at the caret at the latest, even when there is no room at
    // all.
    while (s.scroll < s.caret && Width(hwnd, hdc, s, s.scroll, s.caret) > room)
        s.scroll = Next(s.text, s.scroll);
    SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
}

// The common last step of Replace and Undo, called once text, anchor and caret have their new
// values.
void Changed(HWND hwnd, EditState& s)
{
    s.modified = true;
    // Hands the new text to the default procedure directly. Sending WM_SETTEXT to the window
    // instead would run EditProc's own case, which resets the caret and drops the undo text.
    DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.text.c_str()));
    if (IsMultiLine(hwnd)) {
        // The stored lines still describe the old text at this point, so they are laid out before
        // the caret and scroll bar steps.
        LayOut(hwnd, s);
        KeepCaretVisibleMulti(hwnd, s);
        UpdateScrollBars(hwnd, s);
    } else if (WindowStyle(hwnd) & ES_AUTOHSCROLL) {
        KeepCaretVisible(hwnd, s);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    // The parent is told last, so a handler that reads the control back finds the finished state.
    NotifyCommand(hwnd, EN_UPDATE);
    NotifyCommand(hwnd, EN_CHANGE);
}

} // namespace

// Moves anchor and caret without checking them: callers must pass character starts within the
// text. It also ends the current run of typing, so the next typed character begins a new undo
// step.
void SetSelection(HWND hwnd, EditState& s, size_t anchor, size_t caret)
{
    s.anchor = anchor;
    s.caret = caret;
    s.goalX = -1;
    s.typing = false;
    if (IsMultiLine(hwnd)) {
        KeepCaretVisibleMulti(hwnd, s);
        UpdateScrollBars(hwnd, s);
    } else if (WindowStyle(hwnd) & ES_AUTOHSCROLL) {
        KeepCaretVisible(hwnd, s);
    } else if (s.caret < s.scroll) {
        s.scroll = 0;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
}

namespace {

// Whether a multi-line control that cannot scroll down refuses a change
// that would give it more lines than it shows.
bool TooManyLines(HWND hwnd, const EditState& s, const std::string& next)
{
    DWORD style = WindowStyle(hwnd);
    if (!(style & ES_MULTILINE) || (style & (ES_AUTOVSCROLL | WS_VSCROLL)))
        return false;
    size_t now = s.lines.size();
    // Lays out a trial copy of the text; the state itself stays untouched if the change is
    // refused.
    size_t after = LinesOf(hwnd, s, next).size();
    // Both tests matter. With 3 visible lines, going from 3 to 4 is refused, but a control already
    // holding 5 can still be edited as long as the count doesn't grow.
    return after > now && after > static_cast<size_t>(VisibleLines(hwnd, s));
}

// Puts text in place of the selection, cut short at the limit (EN_MAXTEXT
// when something did not fit). Answers whether the text changed.
bool Replace(HWND hwnd, EditState& s, const std::string& insert, Change how)
{
    size_t start = SelStart(s);
    size_t end = SelEnd(s);
    // The bytes that remain once the selection is gone. With 10 bytes of text, 4 of them selected,
    // and a limit of 8, kept is 6 and there is room for 2 more.
    size_t kept = s.text.size() - (end - start);
    std::string put = insert;
    if (kept + put.size() > s.limit) {
        // The text can already be over the limit, since WM_SETTEXT doesn't check it and
        // EM_LIMITTEXT doesn't shorten it. The comparison keeps the unsigned subtraction from
        // wrapping round.
        size_t room = s.limit > kept ? s.limit - kept : 0;
        size_t cut = room;
        // Moves the cut back to a character start: with room for 1 byte, "é" is left out whole
        // rather than halved. The next test does the same for a "\r\n" pair.
        while (cut > 0 && cut < put.size() && IsContinuation(static_cast<unsigned char>(put[cut])))
            --cut;
        if (cut > 0 && cut < put.size() && put[cut - 1] == '\r' && put[cut] == '\n')
            --cut;
        put.resize(cut);
        NotifyCommand(hwnd, EN_MAXTEXT);
        // If something is selected, the change goes on even when none of the new text fits, and
        // the selection is deleted.
        if (put.empty() && start == end)
            return false;
    }
    if (put.empty() && start == end)
        return false;
    // Only changes by the user are held to the visible lines; kProgram and kNoUndo pass. The check
    // comes before anything in the state is altered, so a refusal leaves text and undo as they
    // were.
    if (how == Change::kTyped || how == Change::kUser) {
        std::string next = s.text;
        next.replace(start, end - start, put);
        if (TooManyLines(hwnd, s, next)) {
            NotifyCommand(hwnd, EN_MAXTEXT);
            return false;
        }
    }
    if (how == Change::kNoUndo) {
        s.canUndo = false;
        s.undoText.clear();
    } else if (!(how == Change::kTyped && s.typing && start == end && start == s.typingEnd)) {
        // Takes the snapshot for undo, except while a run of typing goes on: nothing selected and
        // the insertion point exactly where the last typed text ended. Typing "abc" in one go is
        // thus undone as a whole.
        s.undoText = s.text;
        s.undoAnchor = s.anchor;
        s.undoCaret = s.caret;
        s.canUndo = true;
    }
    s.text.replace(start, end - start, put);
    // The selection collapses to just after the new text; typingEnd remembers this place for the
    // test above.
    s.anchor = s.caret = start + put.size();
    s.typing = how == Change::kTyped;
    s.typingEnd = s.caret;
    s.goalX = -1;
    Changed(hwnd, s);
    return true;
}

// Puts back the text as it was before the last change; a second undo
// redoes it.
bool Undo(HWND hwnd, EditState& s)
{
    if (!s.canUndo)
        return false;
    // Swapping instead of copying keeps the current text as the next undo text, which is what
    // makes the second undo a redo.
    std::swap(s.text, s.undoText);
    std::swap(s.anchor, s.undoAnchor);
    std::swap(s.caret, s.undoCaret);
    if (s.anchor > s.text.size())
        s.anchor = s.text.size();
    if (s.caret > s.text.size())
        s.caret = s.text.size();
    // Ends the run, so that the next typed character takes its own snapshot.
    s.typing = false;
    s.goalX = -1;
    Changed(hwnd, s);
    return true;
}

// Accepts ASCII digits only; each byte of a multi-byte character fails the range test. Empty text
// counts as all digits, so callers deal with that case themselves.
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
    // Returns before the clipboard is opened, so with no selection or in a password control its
    // present contents survive.
    if (start == end || (WindowStyle(hwnd) & ES_PASSWORD))
        return;
    if (!OpenClipboard(hwnd))
        return;
    EmptyClipboard();
    // CF_TEXT ends at a zero byte, hence the extra one.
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
            // Copies the text while the block is locked. The handle belongs to the clipboard and
            // is unlocked but not freed.
            got = p;
            GlobalUnlock(data);
        }
    }
    // Closed before Replace runs, so the clipboard isn't held open while the parent handles the
    // notices.
    CloseClipboard();
    // A single-line control takes the first line only.
    if (!IsMultiLine(hwnd)) {
        size_t br = got.find_first_of("\r\n");
        if (br != std::string::npos)
            got.resize(br);
    }
    // Also reached when a single-line control is given text that starts with a line break; the
    // selection then stays as it is.
    if (got.empty())
        return;
    // One wrong character refuses the whole paste: "12a" inserts nothing, not "12".
    if ((WindowStyle(hwnd) & ES_NUMBER) && !AllDigits(got)) {
        MessageBeep(0);
        return;
    }
    Replace(hwnd, s, got, Change::kUser);
}

bool ReadOnly(HWND hwnd)
{
    return (WindowStyle(hwnd) & ES_READONLY) != 0;
}

// A multi-line control offers the key to OnKeyMulti first. Of the keys left, those that move the
// caret set "to" and share the SetSelection call at the end, while the others act and return.
void OnKey(HWND hwnd, EditState& s, UINT vk)
{
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    if (IsMultiLine(hwnd) && OnKeyMulti(hwnd, s, vk, shift, ctrl))
        return;
    size_t to = s.caret;
    switch (vk) {
    case VK_LEFT:
        // Without Shift, an arrow key first collapses a selection to its near end. With 2 to 5
        // selected and the caret at 5, Left goes to 2 and Shift+Left to 4.
        if (!shift && s.anchor != s.caret)
            to = SelStart(s);
        else
            to = PrevPos(hwnd, s.text, s.caret);
        break;
    case VK_RIGHT:
        if (!shift && s.anchor != s.caret)
            to = SelEnd(s);
        else
            to = NextPos(hwnd, s.text, s.caret);
        break;
    case VK_HOME: to = 0; break;
    case VK_END: to = s.text.size(); break;
    case VK_DELETE:
        if (ReadOnly(hwnd))
            return;
        if (shift) {
            Copy(hwnd, s);
            Replace(hwnd, s, std::string(), Change::kUser);
            return;
        }
        // Selects the next character so that Replace can delete it. At the end of the text the
        // selection stays empty and Replace does nothing.
        if (s.anchor == s.caret)
            s.caret = NextPos(hwnd, s.text, s.caret);
        Replace(hwnd, s, std::string(), Change::kUser);
        return;
    case VK_INSERT:
        if (ctrl)
            Copy(hwnd, s);
        else if (shift && !ReadOnly(hwnd))
            Paste(hwnd, s);
        return;
    default:
        if (ctrl) {
            switch (vk) {
            case 'A': SetSelection(hwnd, s, 0, s.text.size()); break;
            case 'C': Copy(hwnd, s); break;
            case 'X':
                if (!ReadOnly(hwnd)) {
                    Copy(hwnd, s);
                    Replace(hwnd, s, std::string(), Change::kUser);
                }
                break;
            case 'V':
                if (!ReadOnly(hwnd))
                    Paste(hwnd, s);
                break;
            case 'Z':
                if (!ReadOnly(hwnd))
                    Undo(hwnd, s);
                break;
            default: break;
            }
        }
        // Must not fall through to SetSelection: ordinary letters also arrive here as key presses,
        // and that call would end the run of typing before each character.
        return;
    }
    SetSelection(hwnd, s, shift ? s.anchor : to, to);
}

// Takes one byte at a time. The bytes of a multi-byte character gather in pending and go to
// Replace together once the last has come.
void OnChar(HWND hwnd, EditState& s, unsigned char c)
{
    bool multi = IsMultiLine(hwnd);
    // A multi-line control takes Enter (also as Ctrl+Enter's line feed) and
    // Tab as text.
    bool lineChar = multi && (c == '\r' || c == '\n' || c == '\t');
    // Ctrl with a letter also produces a control character, such as 0x03 for Ctrl+C. OnKey has
    // already dealt with the key, so it is dropped here.
    if (GetKeyState(VK_CONTROL) < 0 && c < 0x20 && !lineChar)
        return;
    if (c == VK_BACK) {
        if (ReadOnly(hwnd))
            return;
        // Selects the character before the caret for Replace to delete; PrevPos makes this a whole
        // "\r\n" in a multi-line control. At position 0 nothing is selected and nothing happens.
        if (s.anchor == s.caret)
            s.anchor = PrevPos(hwnd, s.text, s.caret);
        Replace(hwnd, s, std::string(), Change::kUser);
        return;
    }
    if (lineChar) {
        // A character still waiting for bytes is given up, or its remains would mix with later
        // input.
        s.pending.clear();
        s.pendingNeed = 0;
        if (ReadOnly(hwnd))
            return;
        // Either line character is stored as "\r\n", the pair that NextPos and PrevPos treat as
        // one step.
        Replace(hwnd, s, c == '\t' ? std::string("\t") : std::string("\r\n"), Change::kTyped);
        return;
    }
    if (c < 0x20 || c == 0x7F)
        return;
    if (c >= 0x80) {
        // A lead byte starts afresh and discards any unfinished character. pendingNeed is the
        // number of bytes still to come: "€" (E2 82 AC) sets 2, 82 lowers it to 1, and AC
        // completes it.
        if (!IsContinuation(c)) {
            s.pending.assign(1, static_cast<char>(c));
            s.pendingNeed = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
            return;
        }
        // A trailing byte without a lead byte is ignored.
        if (s.pending.empty())
            return;
        s.pending += static_cast<char>(c);
        if (--s.pendingNeed > 0)
            return;
    } else {
        s.pending.assign(1, static_cast<char>(c));
    }
    std::string ch;
    // Empties pending before the checks below, so a refused character leaves nothing behind for
    // the next one.
    ch.swap(s.pending);
    s.pendingNeed = 0;
    if (ReadOnly(hwnd))
        return;
    DWORD style = WindowStyle(hwnd);
    if ((style & ES_NUMBER) && !AllDigits(ch)) {
        MessageBeep(0);
        return;
    }
    // Only ASCII letters change case; a multi-byte character goes in as typed.
    if ((style & ES_UPPERCASE) && ch.size() == 1 && ch[0] >= 'a' && ch[0] <= 'z')
        ch[0] = static_cast<char>(ch[0] - 'a' + 'A');
    if ((style & ES_LOWERCASE) && ch.size() == 1 && ch[0] >= 'A' && ch[0] <= 'Z')
        ch[0] = static_cast<char>(ch[0] - 'A' + 'a');
    Replace(hwnd, s, ch, Change::kTyped);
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
        // Measures from scroll each time instead of adding up single widths, so the edge matches
        // text drawn as one piece.
        int right = kMargin + Width(hwnd, hdc, s, s.scroll, n);
        // The middle of a character decides the side: for one from x 20 to 30, 24 gives the
        // position before it and 25 the one after.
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

size_t PositionAtMouse(HWND hwnd, EditState& s, LPARAM lParam)
{
    // The casts through short keep the sign. While the mouse is captured it can be left of or
    // above the client area: 0xFFFB must be read as -5, not 65531.
    int x = static_cast<short>(LOWORD(lParam));
    int y = static_cast<short>(HIWORD(lParam));
    return IsMultiLine(hwnd) ? PositionAtPoint(hwnd, s, x, y) : PositionAt(hwnd, s, x);
}

// The background and colours, from the parent or the system.
void PrepareColours(HWND hwnd, HDC hdc)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    bool plain = IsWindowEnabled(hwnd) && !ReadOnly(hwnd);
    HBRUSH brush = nullptr;
    HWND parent = GetParent(hwnd);
    UINT ctl = plain ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC;
    // The parent may set the text and background colours in hdc while answering, and Paint reads
    // them back afterwards. Without a brush from the parent, the system colours are set here
    // instead.
    if (parent)
        brush = reinterpret_cast<HBRUSH>(
            SendMessageA(parent, ctl, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
    if (!brush) {
        int back = plain ? COLOR_WINDOW : COLOR_BTNFACE;
        SetTextColor(hdc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        SetBkColor(hdc, GetSysColor(back));
        brush = GetSysColorBrush(back);
    }
    FillRect(hdc, &rc, brush);
}

void Paint(HWND hwnd, HDC hdc, EditState& s)
{
    // Selected first because the measuring and drawing below depend on it; the old font goes back
    // on both ways out.
    HGDIOBJ oldFont = SelectObject(hdc, ControlFont(s.font));
    PrepareColours(hwnd, hdc);
    if (IsMultiLine(hwnd)) {
        PaintMulti(hwnd, hdc, s);
        SelectObject(hdc, oldFont);
        return;
    }
    // Parts scrolled off to the left are cut away. With scroll at 4 and 2 to 6 selected, the runs
    // are 4-4, 4-6 and 6 to the end, and the empty one is skipped.
    size_t start = SelStart(s) < s.scroll ? s.scroll : SelStart(s);
    size_t end = SelEnd(s) < s.scroll ? s.scroll : SelEnd(s);
    // Despite the name, this is also true without focus under ES_NOHIDESEL; it decides whether the
    // selection is highlighted.
    bool focused = GetFocus() == hwnd || (WindowStyle(hwnd) & ES_NOHIDESEL);
    int x = kMargin;
    int y = kMargin;
    struct Run {
        size_t from, to;
        bool selected;
    } runs[3] = {{s.scroll, start, false}, {start, end, focused}, {end, s.text.size(), false}};
    // TextOutA must fill the background behind the characters, or the highlight colour wouldn't
    // show.
    SetBkMode(hdc, OPAQUE);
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
    // The caret is a one-pixel bar drawn as part of painting, so whatever moves it or changes the
    // focus has to invalidate the window.
    if (GetFocus() == hwnd && s.caret >= s.scroll) {
        int cx = kMargin + Width(hwnd, hdc, s, s.scroll, s.caret);
        TEXTMETRICA tm{};
        GetTextMetricsA(hdc, &tm);
        RECT caret{cx, y, cx + 1, y + tm.tmHeight};
        FillRect(hdc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
    SelectObject(hdc, oldFont);
}

// The state lives from WM_NCCREATE to WM_NCDESTROY; messages outside that span go to the default
// procedure. In a multi-line control MultiLineMessage sees each message first, and the switch gets
// only what it leaves.
LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        // Answering FALSE to WM_NCCREATE makes the window's creation fail, so no control exists
        // without its state.
        if (!CreateState<EditState>(hwnd))
            return FALSE;
        const CREATESTRUCTA* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        EditState* s = State<EditState>(hwnd);
        if (cs && cs->lpszName)
            s->text = cs->lpszName;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    EditState* s = State<EditState>(hwnd);
    if (!s)
        return DefWindowProcA(hwnd, msg, wParam, lParam);

    bool multi = IsMultiLine(hwnd);
    if (multi) {
        LRESULT result = 0;
        if (MultiLineMessage(hwnd, *s, msg, wParam, lParam, &result))
            return result;
    }
    switch (msg) {
    case WM_NCDESTROY:
        // The pointer s must not be used after this line.
        DestroyState<EditState>(hwnd);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_CREATE:
        if (multi) {
            LayOut(hwnd, *s);
            UpdateScrollBars(hwnd, *s);
        }
        return 0;
    case WM_GETDLGCODE:
        if (multi)
            return DlgCodeMulti(hwnd, reinterpret_cast<const MSG*>(lParam));
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETTEXT: {
        const char* t = reinterpret_cast<const char*>(lParam);
        // Null text empties the control. The text is stored whole, whatever the limit, and the
        // caret, scrolling and undo start over because they referred to the old text.
        s->text = t ? t : "";
        s->anchor = s->caret = 0;
        s->scroll = 0;
        s->firstLine = 0;
        s->xOffset = 0;
        s->modified = false;
        s->canUndo = false;
        s->undoText.clear();
        s->typing = false;
        DefWindowProcA(hwnd, msg, wParam, lParam);
        if (multi) {
            LayOut(hwnd, *s);
            UpdateScrollBars(hwnd, *s);
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        NotifyCommand(hwnd, EN_UPDATE);
        NotifyCommand(hwnd, EN_CHANGE);
        return TRUE;
    }
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam)
            return 0;
        // wParam counts the terminator, so one byte is set aside for it. With "aé" and a buffer of
        // 3, n starts at 2, falls inside "é" and moves back to 1.
        size_t n = s->text.size() < wParam - 1 ? s->text.size() : wParam - 1;
        while (n > 0 && n < s->text.size() && IsContinuation(static_cast<unsigned char>(s->text[n])))
            --n;
        std::memcpy(reinterpret_cast<char*>(lParam), s->text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(s->text.size());
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (multi) {
            // Line breaks and scrolling depend on character widths, so a new font means a new
            // layout.
            LayOut(hwnd, *s);
            KeepCaretVisibleMulti(hwnd, *s);
            UpdateScrollBars(hwnd, *s);
        }
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_CHAR: OnChar(hwnd, *s, static_cast<unsigned char>(wParam)); return 0;
    case WM_KEYDOWN: OnKey(hwnd, *s, static_cast<UINT>(wParam)); return 0;
    case WM_SYSCHAR:
        // Alt+Backspace undoes.
        if (wParam == VK_BACK && !ReadOnly(hwnd)) {
            Undo(hwnd, *s);
            return 0;
        }
        break;
    case WM_SETFOCUS:
        // Both the caret and the highlight depend on the focus, so gaining or losing it needs a
        // repaint.
        InvalidateRect(hwnd, nullptr, TRUE);
        NotifyCommand(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, TRUE);
        NotifyCommand(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        size_t at = PositionAtMouse(hwnd, *s, lParam);
        // With Shift held the old anchor stays and the click extends the selection; otherwise both
        // ends go to the click.
        SetSelection(hwnd, *s, (wParam & MK_SHIFT) ? s->anchor : at, at);
        s->tracking = true;
        // Capture keeps mouse moves and the button's release coming when the pointer leaves the
        // control during a drag.
        SetCapture(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s->tracking && (wParam & MK_LBUTTON))
            SetSelection(hwnd, *s, s->anchor, PositionAtMouse(hwnd, *s, lParam));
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
        // The packed result has 16 bits for each end, so larger positions are held at 0xFFFF:
        // 70000 comes back as 65535. The pointers receive the full values.
        return static_cast<LRESULT>(MAKELONG(start > 0xFFFF ? 0xFFFF : start, end > 0xFFFF ? 0xFFFF : end));
    }
    case EM_SETSEL: {
        // Going through int restores the sign, so that a -1 passed as 0xFFFFFFFF is still negative
        // in a 64-bit parameter.
        LONG_PTR from = static_cast<LONG_PTR>(static_cast<int>(wParam));
        LONG_PTR to = static_cast<LONG_PTR>(static_cast<int>(lParam));
        // A negative start drops the selection and leaves the caret where it is.
        if (from < 0) {
            SetSelection(hwnd, *s, s->caret, s->caret);
            return 0;
        }
        SetSelection(hwnd, *s, Snap(hwnd, s->text, from), Snap(hwnd, s->text, to));
        return 0;
    }
    case EM_REPLACESEL: {
        const char* t = reinterpret_cast<const char*>(lParam);
        // Read-only isn't checked, as that style holds back the user and not the program. Null
        // text deletes the selection, and wParam decides whether the change can be undone.
        Replace(hwnd, *s, t ? std::string(t) : std::string(), wParam ? Change::kProgram : Change::kNoUndo);
        return 0;
    }
    case EM_LIMITTEXT:
        // Zero stands for the largest limit. Text already in the control isn't shortened.
        s->limit = wParam ? static_cast<size_t>(wParam) : 0x7FFFFFFE;
        return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(s->limit);
    case EM_GETMODIFY: return s->modified ? TRUE : FALSE;
    case EM_SETMODIFY: s->modified = wParam != 0; return 0;
    case EM_SCROLLCARET: KeepCaretVisible(hwnd, *s); InvalidateRect(hwnd, nullptr, TRUE); return TRUE;
    case EM_CANUNDO: return s->canUndo ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO: return Undo(hwnd, *s) ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
        s->canUndo = false;
        s->undoText.clear();
        s->typing = false;
        return 0;
    case EM_GETLINECOUNT: return 1;
    case EM_LINEINDEX: return static_cast<int>(wParam) == -1 || wParam == 0 ? 0 : -1;
    case EM_LINELENGTH:
        // For -1 the answer is the number of bytes outside the selection: 10 bytes with 4 selected
        // give 6.
        if (static_cast<int>(wParam) == -1)
            return static_cast<LRESULT>(s->text.size() - (SelEnd(*s) - SelStart(*s)));
        return static_cast<LRESULT>(s->text.size());
    case EM_LINEFROMCHAR: return 0;
    case EM_GETFIRSTVISIBLELINE: return static_cast<LRESULT>(s->scroll);
    case EM_GETLINE: {
        // The buffer's first word gives its size; the copy has no terminator.
        char* out = reinterpret_cast<char*>(lParam);
        if (!out)
            return 0;
        WORD size = 0;
        // The size has to be read before the copy overwrites it; memcpy makes no demand on the
        // buffer's alignment.
        std::memcpy(&size, out, sizeof size);
        size_t n = s->text.size() < size ? s->text.size() : size;
        while (n > 0 && n < s->text.size() && IsContinuation(static_cast<unsigned char>(s->text[n])))
            --n;
        std::memcpy(out, s->text.data(), n);
        return static_cast<LRESULT>(n);
    }
    case EM_LINESCROLL:
    case EM_SCROLL: return FALSE;
    case EM_SETREADONLY: {
        DWORD style = WindowStyle(hwnd);
        style = wParam ? (style | ES_READONLY) : (style & ~static_cast<DWORD>(ES_READONLY));
        // ReadOnly looks at the window style each time, so changing the bit is enough and the
        // state holds no copy to keep in step.
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(style));
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case WM_COPY: Copy(hwnd, *s); return 0;
    case WM_CUT:
        if (!ReadOnly(hwnd)) {
            Copy(hwnd, *s);
            Replace(hwnd, *s, std::string(), Change::kUser);
        }
        return 0;
    case WM_CLEAR:
        if (!ReadOnly(hwnd))
            Replace(hwnd, *s, std::string(), Change::kUser);
        return 0;
    case WM_PASTE:
        if (!ReadOnly(hwnd))
            Paste(hwnd, *s);
        return 0;
    // Nothing to erase here: PrepareColours fills the whole client area on each paint, and erasing
    // first would only add flicker.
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

void RegisterEditClass()
{
    RegisterControlClass(WC_EDITA, &EditProc, CS_DBLCLKS | CS_PARENTDC, IDC_IBEAM);
}

// The class is there as soon as the library is loaded, like the other
// standard controls.
struct EditRegistration {
    // Runs while the library's static objects are being constructed, before a program can create a
    // control from it.
    EditRegistration() { RegisterEditClass(); }
} gEdit;

} // namespace

} // namespace platctl::edit

// RegisterEditClass is local to this file, so this is the way in from outside. gEdit has normally
// registered the class by then, and this call goes through the same registration again.
void PlatRegisterEditClass()
{
    platctl::edit::RegisterEditClass();
}
