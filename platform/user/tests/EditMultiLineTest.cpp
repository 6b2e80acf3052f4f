// The multi-line edit control headless: lines and wrapping, the caret and
// the selection across lines, the line messages, Enter in a dialog, undo,
// and scrolling with the vertical scroll bar.
#include "plat/gdi.h"
#include "plat/user.h"
#include "plat/user/edit.h"
#include "plat/user/scrollbar.h"

#include "ClassicDialogTemplate.h"
#include "TempFolder.h"
#include "UserTestSupport.h"
#include "WindowShot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Both parent_ and the dialog template give the edit this ID. Notices drops any WM_COMMAND with
// another ID, so an edit created without it is never counted.
constexpr int kId = 42;

// Drives a multi-line edit through window messages and simulated input. SetUp measures one
// character of a fixed-pitch font, Edit turns columns and rows into pixels from that, and the
// tests can then predict wrapping, clicks and scroll positions exactly. Positions passed to and
// read from the control are byte offsets, so "é" counts as two and "\r\n" as two.
class EditMultiLineTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        // The edit and scroll bar classes have to be registered before a test creates a window of
        // either class.
        PlatRegisterEditClass();
        PlatRegisterScrollBarClass();
        parent_ = Top(50, 50, 420, 320);
        // A fixed-pitch font: every character is as wide as the next.
        mono_ = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Courier New");
        // The memory DC serves only to measure the font. The old font goes back in before
        // DeleteDC, so that mono_ is no longer selected anywhere when the DC goes.
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, mono_);
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        SIZE size{};
        GetTextExtentPoint32A(dc, "m", 1, &size);
        SelectObject(dc, old);
        DeleteDC(dc);
        lineHeight_ = tm.tmHeight;
        // One "m" stands for every column, which holds only while mono_ is fixed-pitch. With a
        // proportional font the wrap widths and click positions below would be wrong.
        charWidth_ = size.cx;
    }
    void TearDown() override
    {
        // Modifier state lives outside the window, so it is cleared here to keep a held Shift or
        // Ctrl from leaking into the next test.
        PlatSetKeyState(VK_SHIFT, FALSE);
        PlatSetKeyState(VK_CONTROL, FALSE);
        UserTest::TearDown();
        // WM_SETFONT does not hand over ownership, so the fixture deletes the font itself, after
        // the base class has finished.
        DeleteObject(mono_);
    }

    // A multi-line edit `rows` lines high (plus the top pixel) and
    // `cols` characters wide (plus the margins).
    HWND Edit(const char* text, DWORD style, int cols = 20, int rows = 5)
    {
        // Two pixels of margin on each side and one above the text. With characters of 8 by 15
        // pixels, say, the default 20 by 5 gives 164 by 76.
        RECT r{0, 0, 2 * 2 + cols * charWidth_, 1 + rows * lineHeight_};
        // Room for the bar is added outside the text, so `cols` columns remain for the text with
        // or without it.
        if (style & WS_VSCROLL)
            r.right += 17;
        HWND e = CreateWindowExA(0, WC_EDITA, "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | style, 10, 10, r.right,
                                 r.bottom, parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kId)), nullptr,
                                 nullptr);
        EXPECT_NE(e, nullptr);
        // The font goes in before the text, so the rows are laid out with the measured width.
        SendMessageA(e, WM_SETFONT, reinterpret_cast<WPARAM>(mono_), TRUE);
        SetWindowTextA(e, text);
        // Type sends its input to whichever window has the focus, so the new edit must hold it.
        SetFocus(e);
        PlatPumpMessages();
        // Clearing after the pump drops the notices caused by creation, text and focus. Notices
        // then counts only what the test itself sets off.
        Recorder::Get().Clear();
        return e;
    }

    static std::string Text(HWND e)
    {
        // GetWindowTextA writes a terminator that the length leaves out, hence one byte more, cut
        // off again at the end. For "a\r\nb" the length is 4 and the buffer 5.
        std::string buf(static_cast<size_t>(GetWindowTextLengthA(e)) + 1, '\0');
        GetWindowTextA(e, buf.data(), static_cast<int>(buf.size()));
        buf.resize(buf.size() - 1);
        return buf;
    }
    // EM_GETLINE reads the buffer's capacity from its first word and writes no terminator, so the
    // returned count alone sets the string's length. Lines beyond 255 bytes would come back cut.
    static std::string Line(HWND e, int line)
    {
        char buf[256] = {};
        WORD size = sizeof buf - 1;
        std::memcpy(buf, &size, sizeof size);
        LRESULT n = SendMessageA(e, EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buf));
        return std::string(buf, static_cast<size_t>(n));
    }
    static std::vector<std::string> Lines(HWND e)
    {
        std::vector<std::string> out;
        LRESULT n = SendMessageA(e, EM_GETLINECOUNT, 0, 0);
        for (int i = 0; i < n; ++i)
            out.push_back(Line(e, i));
        return out;
    }
    // The pointers receive full 32-bit positions, whereas the message's return value packs both
    // into 16 bits each. The lower end comes first, whichever way the selection was made.
    static std::pair<DWORD, DWORD> Sel(HWND e)
    {
        DWORD a = 0, b = 0;
        SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        return {a, b};
    }
    // The upper end of the selection is the caret only when nothing is selected or the selection
    // was extended forwards.
    static LRESULT Caret(HWND e) { return static_cast<LRESULT>(Sel(e).second); }
    // The key-down goes straight to the control, so no TranslateMessage turns it into a WM_CHAR.
    // That is why the tests send Enter and Backspace as WM_CHAR themselves. The modifiers are held
    // just for this one call.
    static void Key(HWND e, UINT vk, bool shift = false, bool ctrl = false)
    {
        PlatSetKeyState(VK_SHIFT, shift);
        PlatSetKeyState(VK_CONTROL, ctrl);
        SendMessageA(e, WM_KEYDOWN, vk, 1);
        PlatSetKeyState(VK_SHIFT, FALSE);
        PlatSetKeyState(VK_CONTROL, FALSE);
    }
    static void Type(const char* text)
    {
        PlatTypeText(text);
        PlatPumpMessages();
    }
    static LRESULT First(HWND e) { return SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0); }
    // Counts the notices parent_ has received since the recorder was last cleared. WM_COMMAND
    // carries the notice code in the high word and the control ID in the low word.
    int Notices(WORD code)
    {
        int n = 0;
        for (const Received& r : Recorder::Get().Only({WM_COMMAND}, parent_))
            if (HIWORD(r.wParam) == code && LOWORD(r.wParam) == kId)
                ++n;
        return n;
    }
    static std::string Numbered(int count)
    {
        std::string t;
        for (int i = 0; i < count; ++i)
            t += (i ? "\r\n" : "") + std::string("line ") + std::to_string(i);
        return t;
    }

    HWND parent_ = nullptr;
    HFONT mono_ = nullptr;
    int lineHeight_ = 0;
    int charWidth_ = 0;
};

TEST_F(EditMultiLineTest, LinesSplitAtCrLfAndLf)
{
    struct Case {
        const char* text;
        std::vector<std::string> lines;
        // Byte offsets where each line begins. In "x\r\ny\nz" the two-byte break puts "y" at 3,
        // and the one-byte break puts "z" at 5.
        std::vector<LRESULT> starts;
    } cases[] = {
        {"", {""}, {0}},
        {"a\r\nbc", {"a", "bc"}, {0, 3}},
        {"a\nbc", {"a", "bc"}, {0, 2}},
        {"a\r\n", {"a", ""}, {0, 3}},
        {"\r\n\r\n", {"", "", ""}, {0, 2, 4}},
        {"x\r\ny\nz", {"x", "y", "z"}, {0, 3, 5}},
    };
    HWND e = Edit("", ES_AUTOHSCROLL);
    for (const Case& c : cases) {
        SetWindowTextA(e, c.text);
        EXPECT_EQ(Lines(e), c.lines) << "text \"" << c.text << "\"";
        for (size_t i = 0; i < c.starts.size(); ++i) {
            EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, i, 0), c.starts[i]) << c.text << " line " << i;
            // EM_LINELENGTH takes a character position, not a line number, so the line's start is
            // passed. The length leaves out the break.
            EXPECT_EQ(SendMessageA(e, EM_LINELENGTH, static_cast<WPARAM>(c.starts[i]), 0),
                      static_cast<LRESULT>(c.lines[i].size()));
        }
        // The first line number past the end has no start, so the answer is -1.
        EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, c.lines.size(), 0), -1);
    }
}

TEST_F(EditMultiLineTest, LineMessagesMapCharactersAndCopyLines)
{
    HWND e = Edit("ab\r\ncd\xC3\xA9\r\nlast", ES_AUTOHSCROLL); // "cdé" on the middle line
    struct Case {
        int index;
        LRESULT line;
    } cases[] = {{0, 0}, {2, 0}, {3, 0}, {4, 1}, {8, 1}, {9, 1}, {10, 2}, {14, 2}, {500, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, static_cast<WPARAM>(c.index), 0), c.line) << "char " << c.index;

    // -1: the caret's line, or where the selection starts.
    SendMessageA(e, EM_SETSEL, 5, 11);
    EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 1);
    EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, static_cast<WPARAM>(-1), 0), 10); // the caret is on the last line
    // -1: what is left unselected on the lines the selection touches.
    EXPECT_EQ(SendMessageA(e, EM_LINELENGTH, static_cast<WPARAM>(-1), 0), 1 + 3);

    // EM_GETLINE copies no more than the buffer's first word allows, no
    // terminator, and never half a character.
    char buf[8];
    // The filler shows which bytes the control leaves untouched.
    std::memset(buf, 'x', sizeof buf);
    // Three bytes would hold "cd" and half of "é", so only two are copied. They overwrite the size
    // word itself, and the bytes after them are still 'x'.
    WORD size = 3;
    std::memcpy(buf, &size, sizeof size);
    EXPECT_EQ(SendMessageA(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(buf)), 2);
    EXPECT_EQ(std::string(buf, 4), "cdxx");
    EXPECT_EQ(Line(e, 1), "cd\xC3\xA9");
    EXPECT_EQ(SendMessageA(e, EM_GETLINE, 3, reinterpret_cast<LPARAM>(buf)), 0);

    // A position between '\r' and '\n' is moved before the break.
    SendMessageA(e, EM_SETSEL, 3, 3);
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{2}, DWORD{2}));
}

TEST_F(EditMultiLineTest, WordsWrapAtTheWidthUnlessScrollingSideways)
{
    const char* text = "one two three four five six seven";
    // With neither ES_AUTOHSCROLL nor WS_HSCROLL the text wraps, here at 12 columns.
    HWND e = Edit(text, 0, 12);
    std::vector<std::string> lines = Lines(e);
    ASSERT_GT(lines.size(), 1u);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Joining the rows must give back the text unchanged, since wrapping neither adds a break
        // nor drops a space.
        joined += lines[i];
        std::string shown = lines[i];
        // Spaces at the end of a row may hang past the edge, so they are left out before the width
        // is checked.
        while (!shown.empty() && shown.back() == ' ')
            shown.pop_back();
        EXPECT_LE(static_cast<int>(shown.size()), 12) << "line " << i << " \"" << lines[i] << "\"";
        if (i + 1 < lines.size()) {
            EXPECT_EQ(lines[i].back(), ' ') << "a row breaks after a space: \"" << lines[i] << "\"";
        }
    }
    EXPECT_EQ(joined, text);
    // "one two " takes 8 columns and "three" would bring it to 13. The next row, "three four ",
    // takes 11, and "five" would bring it to 15.
    EXPECT_EQ(lines[0], "one two ");
    EXPECT_EQ(lines[1], "three four ");

    // A word longer than a row breaks inside.
    SetWindowTextA(e, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(Lines(e), (std::vector<std::string>{"abcdefghijkl", "mnopqrstuvwx", "yz"}));

    // Wider: the rows are laid out again.
    SetWindowTextA(e, text);
    // Forty columns hold all 33 characters, so a single row is left once the size changes.
    SetWindowPos(e, nullptr, 0, 0, 4 + 40 * charWidth_, 1 + 5 * lineHeight_, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 1);

    HWND scrolling = Edit(text, ES_AUTOHSCROLL, 12);
    EXPECT_EQ(SendMessageA(scrolling, EM_GETLINECOUNT, 0, 0), 1);
    // A horizontal scroll bar turns wrapping off by itself, without ES_AUTOHSCROLL.
    HWND barred = Edit(text, WS_HSCROLL, 12);
    EXPECT_EQ(SendMessageA(barred, EM_GETLINECOUNT, 0, 0), 1);
}

TEST_F(EditMultiLineTest, CaretMovesByLinesAndKeepsItsColumn)
{
    // The literal is split after the escape because "f" is a hexadecimal digit and would otherwise
    // be read as part of \xA9.
    HWND e = Edit("abcdefgh\r\nab\r\nabcd\xC3\xA9" "fgh", ES_AUTOHSCROLL | ES_AUTOVSCROLL);
    // Line starts: 0, 10, 14.
    SendMessageA(e, EM_SETSEL, 6, 6);
    Key(e, VK_DOWN);
    EXPECT_EQ(Caret(e), 12); // the end of the short line
    Key(e, VK_DOWN);
    // The control remembers column 6 while the caret sits on the shorter line. Column 6 of the
    // last line follows "abcdéf", which is 7 bytes, so the caret lands on 21.
    EXPECT_EQ(Caret(e), 14 + 7); // back at column 6, past the two-byte "é"
    Key(e, VK_UP);
    Key(e, VK_UP);
    EXPECT_EQ(Caret(e), 6);
    Key(e, VK_UP); // the first line: stays there, at its column
    EXPECT_EQ(Caret(e), 6);

    Key(e, VK_END);
    EXPECT_EQ(Caret(e), 8);
    Key(e, VK_RIGHT); // over the line break at once
    EXPECT_EQ(Caret(e), 10);
    Key(e, VK_LEFT);
    EXPECT_EQ(Caret(e), 8);
    Key(e, VK_END, false, true);
    EXPECT_EQ(Caret(e), 23);
    Key(e, VK_HOME);
    EXPECT_EQ(Caret(e), 14);
    Key(e, VK_HOME, false, true);
    EXPECT_EQ(Caret(e), 0);

    // Shift extends across lines.
    SendMessageA(e, EM_SETSEL, 2, 2);
    Key(e, VK_DOWN, true);
    Key(e, VK_DOWN, true);
    // Two steps down at column 2 lead from 2 through 12 to 16, while the anchor stays at 2.
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{2}, DWORD{16}));

    // Delete at a line's end and Backspace at a line's start take the
    // whole break.
    SendMessageA(e, EM_SETSEL, 8, 8);
    Key(e, VK_DELETE);
    // Both bytes of the break at 8 went, so the remaining second line now starts at 12, where
    // Backspace removes the other break.
    EXPECT_EQ(Text(e), "abcdefghab\r\nabcd\xC3\xA9" "fgh");
    SendMessageA(e, EM_SETSEL, 12, 12);
    SendMessageA(e, WM_CHAR, VK_BACK, 0);
    EXPECT_EQ(Text(e), "abcdefghababcd\xC3\xA9" "fgh");
}

TEST_F(EditMultiLineTest, PagesMoveTheCaretAndTheView)
{
    HWND e = Edit(Numbered(30).c_str(), ES_AUTOHSCROLL | ES_AUTOVSCROLL, 20, 5);
    EXPECT_EQ(First(e), 0);
    Key(e, VK_NEXT);
    // A page is the five rows in view. The caret's line and the top row move together by that
    // amount, from 0 to 5.
    EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 5);
    EXPECT_EQ(First(e), 5);
    Key(e, VK_END, false, true);
    EXPECT_EQ(First(e), 25); // the last line at the bottom
    Key(e, VK_PRIOR);
    EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 24);
    EXPECT_EQ(First(e), 20);
    Key(e, VK_HOME, false, true);
    EXPECT_EQ(First(e), 0);
}

TEST_F(EditMultiLineTest, MouseSelectsAcrossLines)
{
    HWND e = Edit("first line\r\nsecond line\r\nthird line", ES_AUTOHSCROLL);
    // Gives the screen point just right of a column's left edge, halfway down the row. The extra
    // pixel keeps the point nearest to the intended column, and the conversion is needed because
    // PlatInputMouse, unlike PlatClickWindow, is given screen coordinates.
    auto at = [&](int col, int row) {
        POINT pt{2 + col * charWidth_ + 1, 1 + row * lineHeight_ + lineHeight_ / 2};
        ClientToScreen(e, &pt);
        return pt;
    };
    PlatClickWindow(e, 2 + 3 * charWidth_ + 1, 1 + 2 * lineHeight_ + 2, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    // The lines start at 0, 12 and 25, so column 3 of the third line is 28.
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{28}, DWORD{28})); // "thi|rd"

    POINT from = at(6, 0), mid = at(2, 1), to = at(5, 2);
    PlatInputMouse(PLAT_MOUSE_DOWN, PLAT_BUTTON_LEFT, from.x, from.y, 0);
    PlatInputMouse(PLAT_MOUSE_MOVE, 0, mid.x, mid.y, 0);
    PlatInputMouse(PLAT_MOUSE_MOVE, 0, to.x, to.y, 0);
    PlatInputMouse(PLAT_MOUSE_UP, PLAT_BUTTON_LEFT, to.x, to.y, 0);
    PlatPumpMessages();
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{6}, DWORD{25 + 5}));
    // The button's release must also end the mouse capture, or the edit would go on receiving the
    // mouse.
    EXPECT_EQ(GetCapture(), nullptr);

    // Past the end of a line: its end.
    PlatClickWindow(e, 2 + 18 * charWidth_, 1 + lineHeight_ / 2, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    // The click is at column 18, but "first line" has only 10 characters.
    EXPECT_EQ(Caret(e), 10);
}

// A dialog template: a multi-line edit and a default OK button.
ClassicDialogTemplate NotesTemplate(DWORD editStyle)
{
    // The edit carries kId so that GetDlgItem finds it. The caller's style is added to
    // ES_MULTILINE and decides how Enter is treated. Positions and sizes are in dialog units, not
    // pixels.
    ClassicDialogTemplate t(WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME, 10, 10, 160, 100, "Notes", 8);
    t.Item(0x81, "", kId, WS_TABSTOP | WS_BORDER | ES_MULTILINE | editStyle, 5, 5, 150, 60)
        .Item(0x80, "OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 55, 75, 50, 14);
    return t;
}

// Global because CountOk is a plain callback without a pointer to the test. A test that checks it
// must set it to 0 first.
int gOkPresses = 0;
INT_PTR CountOk(HWND, UINT msg, WPARAM wParam, LPARAM)
{
    // The press is counted but the dialog stays open, so the test can go on typing after Enter.
    // TRUE is answered for WM_INITDIALOG alone, which leaves the other messages to the default
    // handling.
    if (msg == WM_COMMAND && LOWORD(wParam) == IDOK)
        ++gOkPresses;
    return msg == WM_INITDIALOG;
}

// What a modeless dialog's loop does.
void PumpDialog(HWND dlg)
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        // IsDialogMessageA turns Enter into a press of the default button where the focused
        // control does not want the key. A message it has handled must not be dispatched again.
        // The loop ends as soon as the queue is empty.
        if (!IsDialogMessageA(dlg, &m)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
}

TEST_F(EditMultiLineTest, EnterInADialogGoesToTheDefaultButtonUnlessWantReturn)
{
    struct Case {
        DWORD style;
        bool ctrl;
        const char* text;
        int presses;
    } cases[] = {
        {0, false, "ab", 1},
        {ES_WANTRETURN, false, "a\r\nb", 0},
        {0, true, "a\r\nb", 0}, // Ctrl+Enter always types a line break
    };
    for (const Case& c : cases) {
        ClassicDialogTemplate t = NotesTemplate(c.style);
        HWND dlg = CreateDialogIndirectParamA(nullptr, t.get(), parent_, CountOk, 0);
        ASSERT_NE(dlg, nullptr);
        HWND e = GetDlgItem(dlg, kId);
        SetFocus(e);
        PumpDialog(dlg);
        // Reset after the first pump, so that only presses caused by the keys below count.
        gOkPresses = 0;
        PlatTypeText("a");
        PumpDialog(dlg);
        // Ctrl goes down before Enter and is released only after the pump, so it is still held
        // while Enter is handled.
        if (c.ctrl)
            PlatInputKey(VK_CONTROL, TRUE);
        PlatPressKey(VK_RETURN);
        PumpDialog(dlg);
        if (c.ctrl)
            PlatInputKey(VK_CONTROL, FALSE);
        PumpDialog(dlg);
        PlatTypeText("b");
        PumpDialog(dlg);
        EXPECT_EQ(Text(e), c.text) << "style " << c.style << " ctrl " << c.ctrl;
        EXPECT_EQ(gOkPresses, c.presses) << "style " << c.style << " ctrl " << c.ctrl;
        DestroyWindow(dlg);
    }

    // Outside a dialog Enter types a line break; a multi-line edit asks
    // for every key but Enter, Tab and Escape.
    HWND e = Edit("", ES_AUTOVSCROLL);
    SendMessageA(e, WM_CHAR, '\r', 0);
    EXPECT_EQ(Text(e), "\r\n");
    LRESULT code = SendMessageA(e, WM_GETDLGCODE, 0, 0);
    EXPECT_TRUE(code & DLGC_WANTALLKEYS);
    EXPECT_TRUE(code & DLGC_HASSETSEL);
    // With a message in lParam, WM_GETDLGCODE asks about that one key. The edit must not claim
    // Tab, or the dialog could not use it to move the focus.
    MSG tab{e, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_FALSE(SendMessageA(e, WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&tab)) & DLGC_WANTALLKEYS);
}

TEST_F(EditMultiLineTest, UndoTakesBackTheLastChangeAndRedoesIt)
{
    HWND e = Edit("keep", ES_AUTOVSCROLL);
    EXPECT_FALSE(SendMessageA(e, EM_CANUNDO, 0, 0)); // setting the text leaves nothing to undo
    SendMessageA(e, EM_SETSEL, 4, 4);
    Type(" abc");
    EXPECT_TRUE(SendMessageA(e, EM_CANUNDO, 0, 0));
    EXPECT_TRUE(SendMessageA(e, EM_UNDO, 0, 0)); // typing in a row is one change
    EXPECT_EQ(Text(e), "keep");
    EXPECT_TRUE(SendMessageA(e, EM_UNDO, 0, 0)); // and again: redone
    EXPECT_EQ(Text(e), "keep abc");

    // Replacing a selection, then Ctrl+Z.
    SendMessageA(e, EM_SETSEL, 0, 4);
    Type("x");
    EXPECT_EQ(Text(e), "x abc");
    Key(e, 'Z', false, true);
    EXPECT_EQ(Text(e), "keep abc");
    // Undo brings back the selection as well as the text it had replaced.
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{0}, DWORD{4}));

    // Moving the caret ends a run of typing.
    SendMessageA(e, EM_SETSEL, 0, 0);
    Type("1");
    Key(e, VK_END);
    Type("2");
    SendMessageA(e, WM_UNDO, 0, 0);
    // Undo removes only the "2", since End started a new run. The "1" typed earlier stays.
    EXPECT_EQ(Text(e), "1keep abc");

    // A replacement that cannot be undone empties the undo.
    SendMessageA(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("!"));
    EXPECT_FALSE(SendMessageA(e, EM_CANUNDO, 0, 0));
    EXPECT_FALSE(SendMessageA(e, EM_UNDO, 0, 0));
    // With TRUE in wParam the replacement is recorded for undo, and EM_EMPTYUNDOBUFFER then
    // discards that record.
    SendMessageA(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("?"));
    EXPECT_TRUE(SendMessageA(e, EM_CANUNDO, 0, 0));
    SendMessageA(e, EM_EMPTYUNDOBUFFER, 0, 0);
    EXPECT_FALSE(SendMessageA(e, EM_CANUNDO, 0, 0));
}

TEST_F(EditMultiLineTest, ReadOnlyRefusesTypingButMoves)
{
    HWND e = Edit("ab\r\ncd", ES_AUTOVSCROLL | ES_READONLY);
    // Typed input, a line break and the Delete key reach the control by different messages, and
    // each has to be refused.
    Type("x");
    SendMessageA(e, WM_CHAR, '\r', 0);
    Key(e, VK_DELETE);
    EXPECT_EQ(Text(e), "ab\r\ncd");
    Key(e, VK_DOWN);
    EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 1);
}

TEST_F(EditMultiLineTest, WithoutAutoScrollTypingStopsAtTheLastLineShown)
{
    HWND e = Edit("1\r\n2", ES_AUTOHSCROLL, 20, 3);
    SendMessageA(e, EM_SETSEL, 4, 4);
    SendMessageA(e, WM_CHAR, '\r', 0);
    EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 3);
    // The first Enter made the third line, which just fits. Clearing here ties the single
    // EN_MAXTEXT to the second, refused one.
    Recorder::Get().Clear();
    SendMessageA(e, WM_CHAR, '\r', 0); // a fourth line would not show
    EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 3);
    EXPECT_EQ(Notices(EN_MAXTEXT), 1);
    // The refused Enter left the caret on the third line, which still accepts characters.
    Type("3");
    EXPECT_EQ(Text(e), "1\r\n2\r\n3");

    // With automatic scrolling the text goes on.
    HWND more = Edit("1\r\n2\r\n3", ES_AUTOHSCROLL | ES_AUTOVSCROLL, 20, 3);
    SendMessageA(more, EM_SETSEL, 7, 7);
    SendMessageA(more, WM_CHAR, '\r', 0);
    EXPECT_EQ(SendMessageA(more, EM_GETLINECOUNT, 0, 0), 4);
    // Four lines in three rows: the view moves down by one to show the new line.
    EXPECT_EQ(First(more), 1);
}

TEST_F(EditMultiLineTest, VerticalScrollBarFollowsTheViewAndScrollsIt)
{
    HWND e = Edit(Numbered(30).c_str(), WS_VSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL, 20, 5);
    auto bar = [&] {
        SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
        EXPECT_TRUE(GetScrollInfo(e, SB_VERT, &si));
        return si;
    };
    SCROLLINFO si = bar();
    EXPECT_EQ(si.nMin, 0);
    // The range counts lines from 0, so 30 lines end at 29. With a page of 5 the highest position
    // is 29 - 5 + 1 = 25.
    EXPECT_EQ(si.nMax, 29);
    EXPECT_EQ(si.nPage, 5u);
    EXPECT_EQ(si.nPos, 0);

    Key(e, VK_END, false, true);
    EXPECT_EQ(bar().nPos, 25);

    Recorder::Get().Clear();
    SendMessageA(e, WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(First(e), 24);
    EXPECT_EQ(bar().nPos, 24);
    EXPECT_EQ(Notices(EN_VSCROLL), 1);
    // SB_THUMBPOSITION carries its target line in the high word of wParam.
    SendMessageA(e, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 7), 0);
    EXPECT_EQ(First(e), 7);
    // From 7 the pages lead to 12, 17 and 22. A fourth would reach 27 and is held at 25.
    SendMessageA(e, WM_VSCROLL, SB_PAGEDOWN, 0);
    SendMessageA(e, WM_VSCROLL, SB_PAGEDOWN, 0);
    SendMessageA(e, WM_VSCROLL, SB_PAGEDOWN, 0);
    SendMessageA(e, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(First(e), 25); // no further than the last page
    SendMessageA(e, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(First(e), 0);

    // The bar's own arrow.
    RECT rc;
    // The client area ends where the bar begins, so 8 pixels past its right edge is the middle of
    // the 17-pixel bar, and 4 above the bottom is on the lower arrow.
    GetClientRect(e, &rc);
    PlatClickWindow(e, rc.right + 8, rc.bottom - 4, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    EXPECT_EQ(First(e), 1);
    EXPECT_EQ(bar().nPos, 1);

    // The messages that scroll.
    EXPECT_TRUE(SendMessageA(e, EM_LINESCROLL, 0, 3));
    EXPECT_EQ(First(e), 4);
    // The low word of the answer is the number of lines moved, the high word TRUE. Going back, the
    // count is negative and has to be read as a signed 16-bit value.
    EXPECT_EQ(SendMessageA(e, EM_SCROLL, SB_PAGEDOWN, 0), MAKELONG(5, TRUE));
    EXPECT_EQ(First(e), 9);
    EXPECT_EQ(static_cast<short>(LOWORD(SendMessageA(e, EM_SCROLL, SB_LINEUP, 0))), -1);
    EXPECT_FALSE(SendMessageA(e, EM_SCROLL, SB_THUMBTRACK, 0));
    SendMessageA(e, EM_SETSEL, 0, 0);
    // This moves the view but leaves the caret at 0, so EM_SCROLLCARET has to bring the view back
    // to the top.
    SendMessageA(e, EM_LINESCROLL, 0, 20);
    SendMessageA(e, EM_SCROLLCARET, 0, 0);
    EXPECT_EQ(First(e), 0);
    EXPECT_EQ(bar().nPos, 0);

    // Text that fits leaves the bar there but disabled.
    SetWindowTextA(e, "short");
    EXPECT_TRUE(GetWindowLongA(e, GWL_STYLE) & WS_VSCROLL);
    si = bar();
    EXPECT_EQ(si.nMax, 0);
    EXPECT_EQ(First(e), 0);
}

TEST_F(EditMultiLineTest, SidewaysScrollingFollowsTheCaretAndTheBar)
{
    HWND e = Edit("short\r\na line far longer than the control is wide", WS_HSCROLL | ES_AUTOVSCROLL, 10, 4);
    EXPECT_EQ(GetScrollPos(e, SB_HORZ), 0);
    SendMessageA(e, EM_SETSEL, 7, 7);
    Key(e, VK_END);
    int scrolled = GetScrollPos(e, SB_HORZ);
    // Horizontal positions are in pixels. The long line has 42 characters and the view about 10,
    // so showing its end takes more than 30 columns.
    EXPECT_GT(scrolled, 30 * charWidth_); // the end of the long line is in view
    Key(e, VK_UP); // the short line's end lies left of the view
    EXPECT_EQ(Caret(e), 5);
    EXPECT_EQ(GetScrollPos(e, SB_HORZ), 0);
    SendMessageA(e, WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(GetScrollPos(e, SB_HORZ), charWidth_);
    SendMessageA(e, WM_HSCROLL, SB_RIGHT, 0);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(e, SB_HORZ, &si));
    // The highest position a bar can reach is nMax - nPage + 1, because the thumb covers a whole
    // page.
    EXPECT_EQ(si.nPos, si.nMax - static_cast<int>(si.nPage) + 1); // as far as the bar goes
    EXPECT_GE(si.nPos, scrolled);
    // The wParam is a signed count of characters. Going far past the left edge stops at 0.
    EXPECT_TRUE(SendMessageA(e, EM_LINESCROLL, static_cast<WPARAM>(-1000), 0));
    EXPECT_EQ(GetScrollPos(e, SB_HORZ), 0);

    // The wheel scrolls three lines a notch.
    HWND tall = Edit(Numbered(20).c_str(), ES_AUTOVSCROLL | ES_AUTOHSCROLL, 10, 4);
    SendMessageA(tall, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(First(tall), 3);
    EXPECT_EQ(Notices(EN_VSCROLL), 1);
    // Two notches up would be six lines, but the view is only three from the top and stops there.
    SendMessageA(tall, WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 0);
    EXPECT_EQ(First(tall), 0);
}

TEST_F(EditMultiLineTest, SingleLineAnswersTheLineMessagesAsOneLine)
{
    // Created directly, because the fixture's Edit always adds ES_MULTILINE.
    HWND e = CreateWindowExA(0, WC_EDITA, "one\r\ntwo", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 200, 24,
                             parent_, nullptr, nullptr, nullptr);
    EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, 1, 0), -1);
    EXPECT_EQ(SendMessageA(e, EM_LINELENGTH, 0, 0), 8);
    EXPECT_EQ(Line(e, 0), "one\r\ntwo");
    EXPECT_FALSE(SendMessageA(e, EM_LINESCROLL, 0, 1));
    SendMessageA(e, EM_SETSEL, 3, 3);
    Key(e, VK_RIGHT); // a single-line edit steps through "\r\n" byte by byte
    EXPECT_EQ(Caret(e), 4);
    DestroyWindow(e);
}

TEST_F(EditMultiLineTest, DialogWithEditAndScrollBarPaints)
{
    ClassicDialogTemplate t = NotesTemplate(WS_VSCROLL | ES_AUTOVSCROLL | ES_WANTRETURN);
    HWND dlg = CreateDialogIndirectParamA(nullptr, t.get(), parent_, CountOk, 0);
    ASSERT_NE(dlg, nullptr);
    HWND e = GetDlgItem(dlg, kId);
    SetWindowTextA(e, "A multi-line edit wraps its words at the width of the control.\r\n"
                      "Second paragraph.\r\nThird\r\nFourth\r\nFifth\r\nSixth\r\nSeventh\r\nEighth");
    SetFocus(e);
    // The second paragraph starts at 64, so the selection runs from inside it over two line breaks
    // to the start of "Fourth". The picture therefore shows a highlight across several rows.
    SendMessageA(e, EM_SETSEL, 70, 90);
    SendMessageA(e, EM_LINESCROLL, 0, 1);
    RECT ok;
    GetWindowRect(GetDlgItem(dlg, IDOK), &ok);
    // The rectangle is passed as its two corner points and converted from screen to dialog
    // coordinates, so that the bar can be placed below OK.
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&ok), 2);
    HWND bar = CreateWindowExA(0, WC_SCROLLBARA, "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 10, ok.bottom + 10, 220, 17,
                               dlg, nullptr, nullptr, nullptr);
    ASSERT_NE(bar, nullptr);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 20, 40, 0};
    SetScrollInfo(bar, SB_CTL, &si, TRUE);
    RECT rc;
    GetWindowRect(dlg, &rc);
    // The dialog grows by 40 pixels to make room for the bar, which ends 27 pixels below the
    // button.
    SetWindowPos(dlg, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top + 40, SWP_NOMOVE | SWP_NOZORDER);
    // RDW_UPDATENOW paints the dialog and its children before the picture is taken.
    RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpDialog(dlg);
    TempFolder dir("zkmledit");
    EXPECT_TRUE(SaveWindowShot(dlg, dir, "dialog.png"));
    EXPECT_EQ(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    DestroyWindow(dlg);
}

} // namespace
