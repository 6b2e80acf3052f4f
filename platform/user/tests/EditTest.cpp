// The edit control driven headless: typed text, editing keys, selection,
// limits, read-only and number-only, notices and the clipboard.
#include "plat/gdi.h"
#include "plat/user.h"
#include "plat/user/clipboard.h"
#include "plat/user/edit.h"

#include "TempFolder.h"
#include "UserTestSupport.h"
#include "WindowShot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Runs the single-line edit with simulated input and direct messages, and checks its text, its
// selection in byte offsets and the notices sent to parent_. Edit gives each new control the
// focus, and both Type and Key act on the focused window, so the last edit created receives the
// input unless a test moves the focus.
class EditTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        PlatRegisterEditClass();
        parent_ = CreateWindowExA(0, kTestClass, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_NE(parent_, nullptr);
    }
    void TearDown() override
    {
        PlatSetKeyState(VK_SHIFT, FALSE);
        PlatSetKeyState(VK_CONTROL, FALSE);
        // A test may already have destroyed the parent, so it is checked first. Destroying it
        // takes the child edits along.
        if (IsWindow(parent_))
            DestroyWindow(parent_);
        UserTest::TearDown();
    }

    // Creates the control with ID 42, which Notices looks for. The recorder is cleared last, so a
    // test does not count notices from creation or focus. A style passed in replaces
    // ES_AUTOHSCROLL rather than adding to it.
    HWND Edit(const char* text, DWORD style = ES_AUTOHSCROLL, int width = 200)
    {
        HWND e = CreateWindowExA(0, WC_EDITA, text, WS_CHILD | WS_VISIBLE | WS_BORDER | style, 10, 10, width, 24,
                                 parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(42)), nullptr, nullptr);
        EXPECT_NE(e, nullptr);
        SetFocus(e);
        PlatPumpMessages();
        Recorder::Get().Clear();
        return e;
    }

    static std::string Text(HWND e)
    {
        // Holds 255 bytes and the terminator, and longer text would come back cut.
        char buf[256] = {};
        GetWindowTextA(e, buf, sizeof buf);
        return buf;
    }
    static std::pair<DWORD, DWORD> Sel(HWND e)
    {
        DWORD a = 0, b = 0;
        SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        return {a, b};
    }
    void Type(const char* text)
    {
        PlatTypeText(text);
        PlatPumpMessages();
    }
    // Takes no handle: the message goes directly to the focused window, with the modifiers held
    // just for that call.
    void Key(UINT vk, bool shift = false, bool ctrl = false)
    {
        PlatSetKeyState(VK_SHIFT, shift);
        PlatSetKeyState(VK_CONTROL, ctrl);
        SendMessageA(GetFocus(), WM_KEYDOWN, vk, 1);
        PlatSetKeyState(VK_SHIFT, FALSE);
        PlatSetKeyState(VK_CONTROL, FALSE);
    }
    int Notices(WORD code)
    {
        int n = 0;
        for (const Received& r : Recorder::Get().Only({WM_COMMAND}, parent_))
            if (HIWORD(r.wParam) == code && LOWORD(r.wParam) == 42)
                ++n;
        return n;
    }

    HWND parent_ = nullptr;
};

TEST_F(EditTest, TypingAndEditingKeysMoveByWholeCharacters)
{
    HWND e = Edit("");
    Type("ab\xC3\xA9" "c"); // "abéc"
    EXPECT_EQ(Text(e), "ab\xC3\xA9" "c");
    // "é" takes two bytes, so four characters put the caret at 5. Two steps left then pass "c" and
    // the whole of "é" to reach 2.
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{5}, DWORD{5}));
    Key(VK_LEFT);
    Key(VK_LEFT); // before the é, never inside it
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{2}, DWORD{2}));
    Key(VK_DELETE);
    EXPECT_EQ(Text(e), "abc");
    Key(VK_HOME);
    Type("x");
    EXPECT_EQ(Text(e), "xabc");
    Key(VK_END);
    Type("\b\b");
    EXPECT_EQ(Text(e), "xa");
    Key(VK_HOME);
    Key(VK_RIGHT, true); // Shift+Right selects
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{0}, DWORD{1}));
    Type("Z");
    EXPECT_EQ(Text(e), "Za");
    // One notice for each change: four characters typed, one Delete, the "x", two Backspaces and
    // the "Z". "é" counts once although it is two bytes.
    EXPECT_EQ(Notices(EN_CHANGE), 9);
}

TEST_F(EditTest, SetSelAndReplaceSel)
{
    HWND e = Edit("hello world");
    // An end of -1 means the end of the text, here 11.
    SendMessageA(e, EM_SETSEL, 6, -1);
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{6}, DWORD{11}));
    SendMessageA(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("there"));
    EXPECT_EQ(Text(e), "hello there");
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{11}, DWORD{11}));
    // Backwards ranges are reported low to high; a position inside a
    // character snaps to its start.
    SendMessageA(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("\xC3\xA9t\xC3\xA9"));
    // The characters start at 0, 2 and 3. Position 4 lies inside the second "é" and moves to 3,
    // and position 1 lies inside the first and moves to 0.
    SendMessageA(e, EM_SETSEL, 4, 1);
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{0}, DWORD{3}));
    SendMessageA(e, EM_SETSEL, 0, -1);
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{0}, DWORD{5}));
}

TEST_F(EditTest, LimitCutsTextAndSendsMaxText)
{
    HWND e = Edit("");
    // The limit counts bytes, not characters. Of six letters typed, the last two are refused, each
    // with its own EN_MAXTEXT.
    SendMessageA(e, EM_LIMITTEXT, 4, 0);
    Type("abcdef");
    EXPECT_EQ(Text(e), "abcd");
    EXPECT_EQ(Notices(EN_MAXTEXT), 2);
    SendMessageA(e, EM_SETSEL, 0, 0);
    SendMessageA(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("\xC3\xA9"));
    EXPECT_EQ(Text(e), "abcd"); // no half character goes in
    // One free byte is still too few for "é". Only a limit of 6 leaves the two it needs.
    SendMessageA(e, EM_LIMITTEXT, 5, 0);
    SendMessageA(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("\xC3\xA9"));
    EXPECT_EQ(Text(e), "abcd");
    SendMessageA(e, EM_LIMITTEXT, 6, 0);
    SendMessageA(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("\xC3\xA9"));
    EXPECT_EQ(Text(e), "\xC3\xA9" "abcd");
}

TEST_F(EditTest, ReadOnlyAndNumberOnlyRefuseInput)
{
    HWND ro = Edit("fixed", ES_READONLY);
    Type("x\b");
    Key(VK_DELETE);
    EXPECT_EQ(Text(ro), "fixed");
    EXPECT_EQ(Notices(EN_CHANGE), 0);
    // The same control becomes editable again, which shows that the refusals came from the
    // read-only state alone.
    SendMessageA(ro, EM_SETREADONLY, FALSE, 0);
    Key(VK_END);
    Type("!");
    EXPECT_EQ(Text(ro), "fixed!");

    HWND num = Edit("", ES_NUMBER);
    // The letter and the dash are dropped one by one, and the digits around them still go in.
    Type("1a2-3");
    EXPECT_EQ(Text(num), "123");
}

TEST_F(EditTest, FocusNoticesAndDialogCode)
{
    HWND e = Edit("");
    HWND other = Edit("");
    EXPECT_EQ(GetFocus(), other);
    SetFocus(e);
    PlatPumpMessages();
    // Both edits share ID 42, so the two counts together cover one change of focus: `other` loses
    // it and `e` gains it. Creating `other` had already cleared the recorder.
    EXPECT_EQ(Notices(EN_KILLFOCUS), 1);
    EXPECT_EQ(Notices(EN_SETFOCUS), 1);
    LRESULT code = SendMessageA(e, WM_GETDLGCODE, 0, 0);
    EXPECT_TRUE(code & DLGC_WANTCHARS);
    EXPECT_TRUE(code & DLGC_HASSETSEL);
}

TEST_F(EditTest, ClipboardRoundTrip)
{
    HWND e = Edit("copy \xC3\xA9 me");
    // Bytes 5 to 7 are exactly the "é". End then drops the selection, so the paste adds to the
    // text instead of replacing what was copied.
    SendMessageA(e, EM_SETSEL, 5, 7);
    Key('C', false, true);
    Key(VK_END);
    Key('V', false, true);
    EXPECT_EQ(Text(e), "copy \xC3\xA9 me\xC3\xA9");
    SendMessageA(e, EM_SETSEL, 0, 5);
    SendMessageA(e, WM_CUT, 0, 0);
    EXPECT_EQ(Text(e), "\xC3\xA9 me\xC3\xA9");
    // A start of -1 removes the selection, so the paste that follows replaces nothing.
    SendMessageA(e, EM_SETSEL, -1, 0);
    Key(VK_END);
    SendMessageA(e, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(e), "\xC3\xA9 me\xC3\xA9" "copy ");
}

TEST_F(EditTest, MouseClickPlacesCaretAtNearestCharacter)
{
    HWND e = Edit("abcdefgh");
    PlatClickWindow(e, 1, 5, 0);
    PlatPumpMessages();
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{0}, DWORD{0}));
    // Far to the right of the short text, the nearest position is its end, 8.
    PlatClickWindow(e, 190, 5, 0);
    PlatPumpMessages();
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{8}, DWORD{8}));
}

TEST_F(EditTest, AutoScrollKeepsLongTextEditable)
{
    // At 40 pixels the text is much wider than the control. ES_AUTOHSCROLL is what lets typing go
    // on past the edge.
    HWND e = Edit("", ES_AUTOHSCROLL, 40);
    Type("a long line of text that does not fit");
    EXPECT_EQ(Text(e), "a long line of text that does not fit");
    // Typing at the front must still work after the view has scrolled to the far end.
    Key(VK_HOME);
    Type(">");
    EXPECT_EQ(Text(e).substr(0, 2), ">a");
}

TEST_F(EditTest, PaintsTextAndSelection)
{
    HWND e = Edit("Selected text");
    // Selects just the first word, so the picture shows both highlighted and plain text.
    SendMessageA(e, EM_SETSEL, 0, 8);
    UpdateWindow(parent_);
    PlatPumpMessages();
    TempFolder dir("zkedit");
    EXPECT_TRUE(SaveWindowShot(e, dir, "edit.png"));
}

} // namespace
