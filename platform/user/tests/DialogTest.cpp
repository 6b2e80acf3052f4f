// The dialog manager: templates, layout in dialog units, the keyboard
// interface, modal loops and message boxes.
#include "plat/user.h"
#include "plat/user/dialog.h"

#include "plat/gdi/dc.h"
#include "plat/gdi/objects.h"
#include "plat/gdi/text.h"
#include "plat/kernel/codepage.h"

#include "DialogTemplate.h"


#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// A control class whose dialog code comes from its style's low bits.
constexpr const char* kCtl = "ZkDlgTestCtl";
constexpr DWORD kPush = 0, kDefPush = 1, kEdit = 2, kRadio = 4, kWantAll = 5;

LRESULT CtlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_GETDLGCODE:
        switch (GetWindowLongA(hwnd, GWL_STYLE) & 0xF) {
        case kPush: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case kDefPush: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case kEdit: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        case kRadio: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case kWantAll: return DLGC_WANTALLKEYS;
        default: return 0;
        }
    case BM_SETSTYLE:
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>((GetWindowLongA(hwnd, GWL_STYLE) & ~0xFL) | (wParam & 0xF)));
        return 0;
    case BM_SETCHECK:
        SetWindowLongPtrA(hwnd, 0, static_cast<LONG_PTR>(wParam));
        return 0;
    case BM_GETCHECK:
        return GetWindowLongPtrA(hwnd, 0);
    case BM_CLICK:
        SetWindowLongPtrA(hwnd, 8, GetWindowLongPtrA(hwnd, 8) + 1);
        return 0;
    case EM_SETSEL:
        SetWindowLongPtrA(hwnd, 8, GetWindowLongPtrA(hwnd, 8) + 1);
        return 0;
    case WM_SETFONT:
        SetWindowLongPtrA(hwnd, 16, static_cast<LONG_PTR>(wParam));
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}


// A dialog procedure that forwards to the current test's function.
std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> gProc;
INT_PTR TestDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return gProc ? gProc(hwnd, msg, wParam, lParam) : FALSE;
}

// Ends the dialog with the id of each command.
INT_PTR EndOnCommand(HWND hwnd, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_COMMAND) {
        EndDialog(hwnd, LOWORD(wParam));
        return TRUE;
    }
    return msg == WM_INITDIALOG;
}

std::function<void(HWND)> gHook;
void TestHook(HWND dialog)
{
    if (gHook)
        gHook(dialog);
}

void Measure(int points, int* bx, int* by)
{
    HFONT font = CreateFontA(-(points * 96 + 36) / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                             "MS Sans Serif");
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &size);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    *bx = static_cast<int>((size.cx / 26 + 1) / 2);
    *by = static_cast<int>(tm.tmHeight);
}

RECT ClientRectIn(HWND parent, HWND child)
{
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&r), 2);
    return r;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = CtlProc;
        wc.cbWndExtra = 24;
        wc.lpszClassName = kCtl;
        RegisterClassExA(&wc);
        WNDCLASSEXA owner{};
        owner.cbSize = sizeof owner;
        owner.lpfnWndProc = DefWindowProcA;
        owner.lpszClassName = "ZkDlgTestOwner";
        RegisterClassExA(&owner);
        owner_ = CreateWindowExA(0, "ZkDlgTestOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(owner_);
        PlatSetDialogHook(TestHook);
    }
    void TearDown() override
    {
        PlatSetDialogHook(nullptr);
        PlatSetMessageBoxHook(nullptr);
        gHook = nullptr;
        gProc = nullptr;
        DestroyWindow(owner_);
        PlatPumpMessages();
    }
    // Four controls: a default button, an edit, a plain label, a push button.
    static DialogTemplate Standard(DWORD style = WS_POPUP | WS_CAPTION)
    {
        DialogTemplate t(style, 10, 10, 200, 100, "Settings");
        t.Item(kCtl, "Name", 10, WS_TABSTOP | kEdit, 10, 20, 40, 14)
            .Item(kCtl, "label", 11, 3, 60, 20, 30, 8)
            .Item(kCtl, "OK", IDOK, WS_TABSTOP | WS_GROUP | kDefPush, 100, 80, 50, 14)
            .Item(kCtl, "Cancel", IDCANCEL, WS_TABSTOP | kPush, 150, 80, 50, 14);
        return t;
    }
    HWND owner_ = nullptr;
};

TEST_F(DialogTest, ControlsArePlacedInDialogUnitsOfTheDialogsFont)
{
    struct Case {
        WORD points;
    } cases[] = {{8}, {16}};
    int prevX = 0;
    for (const Case& c : cases) {
        DialogTemplate t(WS_POPUP, 0, 0, 200, 100, "Units", c.points);
        t.Item(kCtl, "x", 5, 0, 10, 20, 40, 14);
        HWND dlg = CreateDialogIndirectParamA(nullptr, t.get(), owner_, nullptr, 0);
        ASSERT_TRUE(dlg);
        int bx, by;
        Measure(c.points, &bx, &by);
        EXPECT_NE(bx, prevX);
        prevX = bx;
        RECT r = ClientRectIn(dlg, GetDlgItem(dlg, 5));
        auto mx = [&](int v) { return (v * bx + 2) / 4; };
        auto my = [&](int v) { return (v * by + 4) / 8; };
        EXPECT_EQ(r.left, mx(10));
        EXPECT_EQ(r.top, my(20));
        EXPECT_EQ(r.right - r.left, mx(40));
        EXPECT_EQ(r.bottom - r.top, my(14));
        RECT client;
        GetClientRect(dlg, &client);
        EXPECT_EQ(client.right, mx(200));
        EXPECT_EQ(client.bottom, my(100));
        RECT map{10, 20, 50, 34};
        ASSERT_TRUE(MapDialogRect(dlg, &map));
        EXPECT_EQ(map.left, r.left);
        EXPECT_EQ(map.bottom, my(34));
        // The dialog's font went to the controls and answers WM_GETFONT.
        HFONT font = reinterpret_cast<HFONT>(SendMessageA(dlg, WM_GETFONT, 0, 0));
        EXPECT_TRUE(font);
        EXPECT_EQ(GetWindowLongPtrA(GetDlgItem(dlg, 5), 16), reinterpret_cast<LONG_PTR>(font));
        EXPECT_FALSE(IsWindowVisible(dlg));  // no WS_VISIBLE in the template
        DestroyWindow(dlg);
        EXPECT_FALSE(MapDialogRect(dlg, &map));
    }
}

TEST_F(DialogTest, WithoutAFontTheSystemFontGivesTheUnits)
{
    DialogTemplate t(WS_POPUP, 0, 0, 100, 50, "No font", 0);
    HWND dlg = CreateDialogIndirectParamA(nullptr, t.get(), owner_, nullptr, 0);
    ASSERT_TRUE(dlg);
    LONG base = GetDialogBaseUnits();
    EXPECT_GT(LOWORD(base), 0);
    EXPECT_GT(HIWORD(base), LOWORD(base));
    RECT r{4, 8, 8, 16};
    ASSERT_TRUE(MapDialogRect(dlg, &r));
    EXPECT_EQ(r.left, LOWORD(base));
    EXPECT_EQ(r.top, HIWORD(base));
    EXPECT_EQ(r.right, 2 * LOWORD(base));
    EXPECT_EQ(SendMessageA(dlg, WM_GETFONT, 0, 0), 0);
    DestroyWindow(dlg);
}

TEST_F(DialogTest, PopupStandsInTheOwnersClientAreaOrCentred)
{
    DialogTemplate placed(WS_POPUP, 20, 16, 100, 50, "Placed");
    HWND dlg = CreateDialogIndirectParamA(nullptr, placed.get(), owner_, nullptr, 0);
    ASSERT_TRUE(dlg);
    RECT units{20, 16, 0, 0};
    MapDialogRect(dlg, &units);
    POINT origin{units.left, units.top};
    ClientToScreen(owner_, &origin);
    RECT r;
    GetWindowRect(dlg, &r);
    EXPECT_EQ(r.left, origin.x);
    EXPECT_EQ(r.top, origin.y);
    EXPECT_EQ(GetWindow(dlg, GW_OWNER), owner_);
    DestroyWindow(dlg);

    DialogTemplate centred(WS_POPUP | WS_CAPTION | DS_CENTER, 20, 16, 100, 50, "Centred");
    dlg = CreateDialogIndirectParamA(nullptr, centred.get(), owner_, nullptr, 0);
    ASSERT_TRUE(dlg);
    RECT o;
    GetWindowRect(owner_, &o);
    GetWindowRect(dlg, &r);
    EXPECT_LE(std::abs((r.left + r.right) - (o.left + o.right)), 1);
    EXPECT_LE(std::abs((r.top + r.bottom) - (o.top + o.bottom)), 1);
    DestroyWindow(dlg);
}

TEST_F(DialogTest, InitDialogSeesControlsAndFocusesTheFirstTabStop)
{
    HWND seenFirst = nullptr, seenEdit = nullptr;
    LPARAM seenParam = 0;
    char text[32] = {};
    gProc = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        if (msg != WM_INITDIALOG)
            return FALSE;
        seenFirst = reinterpret_cast<HWND>(wParam);
        seenParam = lParam;
        seenEdit = GetDlgItem(hwnd, 10);
        GetDlgItemTextA(hwnd, 10, text, sizeof text);
        return TRUE;
    };
    DialogTemplate t = Standard(WS_POPUP | WS_CAPTION | WS_VISIBLE);
    HWND dlg = CreateDialogIndirectParamA(nullptr, t.get(), owner_, TestDlgProc, 1234);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(seenParam, 1234);
    EXPECT_TRUE(seenEdit);
    EXPECT_EQ(seenFirst, seenEdit);
    EXPECT_STREQ(text, "Name");
    EXPECT_EQ(GetFocus(), seenEdit);
    EXPECT_TRUE(IsWindowVisible(dlg));
    char cls[16];
    GetClassNameA(dlg, cls, sizeof cls);
    EXPECT_STREQ(cls, "#32770");
    EXPECT_EQ(GetDlgCtrlID(GetDlgItem(dlg, IDCANCEL)), IDCANCEL);
    // The template's DEFPUSHBUTTON is the default.
    EXPECT_EQ(SendMessageA(dlg, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
    DestroyWindow(dlg);
}

TEST_F(DialogTest, InitDialogAnsweringFalseKeepsItsOwnFocus)
{
    gProc = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) -> INT_PTR {
        if (msg != WM_INITDIALOG)
            return FALSE;
        SetFocus(GetDlgItem(hwnd, IDCANCEL));
        return FALSE;
    };
    DialogTemplate t = Standard(WS_POPUP | WS_VISIBLE);
    HWND dlg = CreateDialogIndirectParamA(nullptr, t.get(), owner_, TestDlgProc, 0);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDCANCEL));
    DestroyWindow(dlg);
}

TEST_F(DialogTest, AControlOfAnUnknownClassFailsTheDialogUnlessNoFailCreate)
{
    DialogTemplate bad(WS_POPUP, 0, 0, 100, 50, "Bad");
    bad.Item("NoSuchClass", "", 3, 0, 0, 0, 10, 10).Item(kCtl, "ok", 4, 0, 0, 20, 10, 10);
    EXPECT_EQ(CreateDialogIndirectParamA(nullptr, bad.get(), owner_, nullptr, 0), nullptr);
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, bad.get(), owner_, nullptr, 0), -1);
    EXPECT_TRUE(IsWindowEnabled(owner_));

    DialogTemplate lenient(WS_POPUP | DS_NOFAILCREATE, 0, 0, 100, 50, "Lenient");
    lenient.Item("NoSuchClass", "", 3, 0, 0, 0, 10, 10).Item(kCtl, "ok", 4, 0, 0, 20, 10, 10);
    HWND dlg = CreateDialogIndirectParamA(nullptr, lenient.get(), owner_, nullptr, 0);
    ASSERT_TRUE(dlg);
    EXPECT_FALSE(GetDlgItem(dlg, 3));
    EXPECT_TRUE(GetDlgItem(dlg, 4));
    DestroyWindow(dlg);

    EXPECT_EQ(CreateDialogIndirectParamA(nullptr, nullptr, owner_, nullptr, 0), nullptr);
}

TEST_F(DialogTest, TabOrderSkipsControlsWithoutTabStopHiddenOrDisabled)
{
    DialogTemplate t(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, "Tabs");
    t.Item(kCtl, "a", 1, WS_TABSTOP, 0, 0, 10, 10)
        .Item(kCtl, "no stop", 2, 0, 0, 0, 10, 10)
        .Item(kCtl, "b", 3, WS_TABSTOP, 0, 0, 10, 10)
        .Item(kCtl, "disabled", 4, WS_TABSTOP | WS_DISABLED, 0, 0, 10, 10)
        .Item(kCtl, "c", 5, WS_TABSTOP, 0, 0, 10, 10);
    HWND dlg = CreateDialogIndirectParamA(nullptr, t.get(), owner_, nullptr, 0);
    ASSERT_TRUE(dlg);
    auto item = [&](int id) { return GetDlgItem(dlg, id); };
    ShowWindow(item(5), SW_HIDE);
    ShowWindow(item(5), SW_SHOW);
    EXPECT_EQ(GetNextDlgTabItem(dlg, nullptr, FALSE), item(1));
    EXPECT_EQ(GetNextDlgTabItem(dlg, nullptr, TRUE), item(5));
    EXPECT_EQ(GetNextDlgTabItem(dlg, item(1), FALSE), item(3));
    EXPECT_EQ(GetNextDlgTabItem(dlg, item(3), FALSE), item(5));
    EXPECT_EQ(GetNextDlgTabItem(dlg, item(5), FALSE), item(1));  // wraps
    EXPECT_EQ(GetNextDlgTabItem(dlg, item(1), TRUE), item(5));
    EXPECT_EQ(GetNextDlgTabItem(dlg, item(2), FALSE), item(3));  // from a control without a stop
    ShowWindow(item(3), SW_HIDE);
    EXPECT_EQ(GetNextDlgTabItem(dlg, item(1), FALSE), item(5));

    // Tab and Shift+Tab through IsDialogMessage move the focus.
    ShowWindow(item(3), SW_SHOW);
    SetFocus(item(1));
    MSG tab{item(1), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(IsDialogMessageA(dlg, &tab));
    EXPECT_EQ(GetFocus(), item(3));
    PlatSetKeyState(VK_SHIFT, TRUE);
    tab.hwnd = item(3);
    EXPECT_TRUE(IsDialogMessageA(dlg, &tab));
    PlatSetKeyState(VK_SHIFT, FALSE);
    EXPECT_EQ(GetFocus(), item(1));

    // Shift+Tab typed ahead: the Shift held when the Tab was queued counts,
    // though it is up again by the time the Tab is handled.
    SetFocus(item(3));
    PlatInputKey(VK_SHIFT, TRUE);
    PlatInputKey(VK_TAB, TRUE);
    PlatInputKey(VK_TAB, FALSE);
    PlatInputKey(VK_SHIFT, FALSE);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (!IsDialogMessageA(dlg, &m)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    EXPECT_EQ(GetFocus(), item(1));

    // Messages of other windows are not the dialog's.
    MSG other{owner_, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_FALSE(IsDialogMessageA(dlg, &other));
    DestroyWindow(dlg);
}

TEST_F(DialogTest, NextDlgCtlMovesTheFocusAndSelectsEditText)
{
    DialogTemplate t = Standard(WS_POPUP | WS_VISIBLE);
    HWND dlg = CreateDialogIndirectParamA(nullptr, t.get(), owner_, nullptr, 0);
    ASSERT_TRUE(dlg);
    HWND edit = GetDlgItem(dlg, 10), ok = GetDlgItem(dlg, IDOK), cancel = GetDlgItem(dlg, IDCANCEL);
    SetFocus(ok);
    SendMessageA(dlg, WM_NEXTDLGCTL, 0, FALSE);  // the next tab stop
    EXPECT_EQ(GetFocus(), cancel);
    SendMessageA(dlg, WM_NEXTDLGCTL, 1, FALSE);  // the previous one
    EXPECT_EQ(GetFocus(), ok);
    LONG_PTR selections = GetWindowLongPtrA(edit, 8);
    SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);  // this control
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(GetWindowLongPtrA(edit, 8), selections + 1);
    SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(owner_), TRUE);  // not the dialog's
    EXPECT_EQ(GetFocus(), edit);
    // Focus given to the dialog goes on to a control.
    SetFocus(dlg);
    EXPECT_EQ(GetFocus(), edit);
    DestroyWindow(dlg);
}

TEST_F(DialogTest, ArrowsMoveWithinTheGroupAndClickRadioButtons)
{
    DialogTemplate t(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, "Groups");
    t.Item(kCtl, "r1", 1, WS_TABSTOP | WS_GROUP | kRadio, 0, 0, 10, 10)
        .Item(kCtl, "r2", 2, kRadio, 0, 0, 10, 10)
        .Item(kCtl, "r3", 3, kRadio, 0, 0, 10, 10)
        .Item(kCtl, "next group", 4, WS_TABSTOP | WS_GROUP | kPush, 0, 0, 10, 10)
        .Item(kCtl, "edit", 5, WS_TABSTOP | WS_GROUP | kEdit, 0, 0, 10, 10);
    HWND dlg = CreateDialogIndirectParamA(nullptr, t.get(), owner_, nullptr, 0);
    ASSERT_TRUE(dlg);
    auto item = [&](int id) { return GetDlgItem(dlg, id); };
    EXPECT_EQ(GetNextDlgGroupItem(dlg, item(1), FALSE), item(2));
    EXPECT_EQ(GetNextDlgGroupItem(dlg, item(3), FALSE), item(1));  // wraps inside the group
    EXPECT_EQ(GetNextDlgGroupItem(dlg, item(1), TRUE), item(3));
    EXPECT_EQ(GetNextDlgGroupItem(dlg, item(4), FALSE), item(4));  // a group of one
    EnableWindow(item(2), FALSE);
    EXPECT_EQ(GetNextDlgGroupItem(dlg, item(1), FALSE), item(3));
    EnableWindow(item(2), TRUE);

    SetFocus(item(1));
    MSG down{item(1), WM_KEYDOWN, VK_DOWN, 0, 0, {}};
    EXPECT_TRUE(IsDialogMessageA(dlg, &down));
    EXPECT_EQ(GetFocus(), item(2));
    EXPECT_EQ(GetWindowLongPtrA(item(2), 8), 1);  // clicked
    MSG up{item(2), WM_KEYDOWN, VK_UP, 0, 0, {}};
    EXPECT_TRUE(IsDialogMessageA(dlg, &up));
    EXPECT_EQ(GetFocus(), item(1));

    // A control that wants arrows keeps them.
    SetFocus(item(5));
    MSG editDown{item(5), WM_KEYDOWN, VK_DOWN, 0, 0, {}};
    EXPECT_TRUE(IsDialogMessageA(dlg, &editDown));
    EXPECT_EQ(GetFocus(), item(5));
    DestroyWindow(dlg);
}

TEST_F(DialogTest, ButtonChecksTextsAndNumbers)
{
    DialogTemplate t = Standard(WS_POPUP);
    HWND dlg = CreateDialogIndirectParamA(nullptr, t.get(), owner_, nullptr, 0);
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(CheckDlgButton(dlg, IDOK, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDOK), static_cast<UINT>(BST_CHECKED));
    EXPECT_FALSE(CheckDlgButton(dlg, 99, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dlg, 99), 0u);
    CheckRadioButton(dlg, IDOK, IDCANCEL, IDCANCEL);
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDOK), 0u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDCANCEL), 1u);
    EXPECT_EQ(SendDlgItemMessageA(dlg, IDCANCEL, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendDlgItemMessageA(dlg, 99, BM_GETCHECK, 0, 0), 0);

    struct Case {
        const char* text;
        BOOL isSigned;
        BOOL ok;
        UINT value;
    } cases[] = {
        {"42", FALSE, TRUE, 42},
        {"  17  ", FALSE, TRUE, 17},
        {"-5", TRUE, TRUE, static_cast<UINT>(-5)},
        {"-5", FALSE, FALSE, 0},
        {"4294967295", FALSE, TRUE, 4294967295u},
        {"4294967296", FALSE, FALSE, 0},
        {"2147483648", TRUE, FALSE, 0},
        {"-2147483648", TRUE, TRUE, 0x80000000u},
        {"12abc", FALSE, FALSE, 0},
        {"", FALSE, FALSE, 0},
        {"+", TRUE, FALSE, 0},
    };
    for (const Case& c : cases) {
        SetDlgItemTextA(dlg, 10, c.text);
        BOOL ok = 7;
        EXPECT_EQ(GetDlgItemInt(dlg, 10, &ok, c.isSigned), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    SetDlgItemInt(dlg, 10, static_cast<UINT>(-12), TRUE);
    char buf[16];
    GetDlgItemTextA(dlg, 10, buf, sizeof buf);
    EXPECT_STREQ(buf, "-12");
    SetDlgItemInt(dlg, 10, static_cast<UINT>(-12), FALSE);
    GetDlgItemTextA(dlg, 10, buf, sizeof buf);
    EXPECT_STREQ(buf, "4294967284");
    DestroyWindow(dlg);
}

TEST_F(DialogTest, SetDefIdMovesTheDefaultButtonStyle)
{
    DialogTemplate t = Standard(WS_POPUP);
    HWND dlg = CreateDialogIndirectParamA(nullptr, t.get(), owner_, nullptr, 0);
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(SendMessageA(dlg, DM_SETDEFID, IDCANCEL, 0));
    EXPECT_EQ(SendMessageA(dlg, DM_GETDEFID, 0, 0), MAKELRESULT(IDCANCEL, DC_HASDEFID));
    EXPECT_EQ(GetWindowLongA(GetDlgItem(dlg, IDOK), GWL_STYLE) & 0xF, static_cast<LONG>(kPush));
    EXPECT_EQ(GetWindowLongA(GetDlgItem(dlg, IDCANCEL), GWL_STYLE) & 0xF, static_cast<LONG>(kDefPush));
    DestroyWindow(dlg);
}

TEST_F(DialogTest, EnterAndEscapeEndAModalDialogDrivenByPostedKeys)
{
    struct Case {
        const char* name;
        bool withDefault;  // the template has a DEFPUSHBUTTON of id 7
        int focusId;       // 0: the first tab stop
        UINT key;
        INT_PTR expected;
    } cases[] = {
        {"enter presses the default button", true, 0, VK_RETURN, 7},
        {"enter without a default is IDOK", false, 0, VK_RETURN, IDOK},
        {"enter on a focused push button presses it", true, 8, VK_RETURN, 8},
        {"escape is IDCANCEL", true, 0, VK_ESCAPE, IDCANCEL},
    };
    for (const Case& c : cases) {
        DialogTemplate t(WS_POPUP | WS_CAPTION, 0, 0, 200, 100, "Modal");
        t.Item(kCtl, "edit", 10, WS_TABSTOP | kEdit, 0, 0, 50, 14)
            .Item(kCtl, "def", 7, WS_TABSTOP | (c.withDefault ? kDefPush : kPush), 0, 20, 50, 14)
            .Item(kCtl, "other", 8, WS_TABSTOP | kPush, 0, 40, 50, 14);
        bool ownerDisabled = false;
        gProc = EndOnCommand;
        gHook = [&](HWND dialog) {
            ownerDisabled = !IsWindowEnabled(owner_);
            if (c.focusId)
                SetFocus(GetDlgItem(dialog, c.focusId));
            PlatPressKey(c.key);
        };
        EXPECT_EQ(DialogBoxIndirectParamA(nullptr, t.get(), owner_, TestDlgProc, 0), c.expected) << c.name;
        EXPECT_TRUE(ownerDisabled) << c.name;
        EXPECT_TRUE(IsWindowEnabled(owner_)) << c.name;
        EXPECT_FALSE(FindWindowA("#32770", "Modal")) << c.name;  // destroyed
    }
}

TEST_F(DialogTest, EndDialogResultAndDialogsThatEndEarly)
{
    DialogTemplate t = Standard();
    // Ended inside WM_INITDIALOG: no loop runs and the dialog never shows.
    bool hookCalled = false;
    gHook = [&](HWND) { hookCalled = true; };
    gProc = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) -> INT_PTR {
        if (msg == WM_INITDIALOG)
            EndDialog(hwnd, 42);
        return FALSE;
    };
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, t.get(), owner_, TestDlgProc, 0), 42);
    EXPECT_FALSE(hookCalled);

    // Ended by the hook.
    gProc = nullptr;
    gHook = [&](HWND dialog) { EndDialog(dialog, -7); };
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, t.get(), owner_, TestDlgProc, 0), -7);

    // Closed (WM_CLOSE is IDCANCEL) from a posted message.
    gProc = EndOnCommand;
    gHook = [&](HWND dialog) { PostMessageA(dialog, WM_CLOSE, 0, 0); };
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, t.get(), owner_, TestDlgProc, 0), IDCANCEL);

    // Destroyed without EndDialog.
    gHook = [&](HWND dialog) { DestroyWindow(dialog); };
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, t.get(), owner_, TestDlgProc, 0), -1);
    EXPECT_TRUE(IsWindowEnabled(owner_));

    // WM_QUIT ends the loop and stays for the loop outside.
    gHook = [&](HWND) { PostQuitMessage(3); };
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, t.get(), owner_, TestDlgProc, 0), -1);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);

    EXPECT_FALSE(EndDialog(owner_, 1));
}

TEST_F(DialogTest, AnEmptyDialogBoxTakesControlsMadeInDialogUnits)
{
    LPARAM initParam = 0;
    gProc = [&](HWND hwnd, UINT msg, WPARAM, LPARAM lParam) -> INT_PTR {
        if (msg == WM_INITDIALOG) {
            initParam = lParam;
            EXPECT_TRUE(PlatCreateDialogControl(hwnd, kCtl, "made", kPush, 21, 10, 20, 40, 14));
            EXPECT_FALSE(PlatCreateDialogControl(hwnd, "ZkNoSuchClass", "", 0, 22, 0, 0, 10, 10));
        }
        return msg == WM_INITDIALOG;
    };
    gHook = [&](HWND dialog) {
        int bx, by;
        Measure(8, &bx, &by);
        auto mx = [&](int v) { return (v * bx + 2) / 4; };
        auto my = [&](int v) { return (v * by + 4) / 8; };
        RECT client;
        GetClientRect(dialog, &client);
        EXPECT_EQ(client.right, mx(200));
        EXPECT_EQ(client.bottom, my(100));
        EXPECT_TRUE(GetWindowLongA(dialog, GWL_STYLE) & WS_CAPTION);
        HWND c = GetDlgItem(dialog, 21);
        ASSERT_TRUE(c);
        RECT r = ClientRectIn(dialog, c);
        // The rectangle's corners are mapped, as MapDialogRect maps them.
        EXPECT_EQ(r.left, mx(10));
        EXPECT_EQ(r.top, my(20));
        EXPECT_EQ(r.right, mx(50));
        EXPECT_EQ(r.bottom, my(34));
        EXPECT_TRUE(IsWindowVisible(c));
        EXPECT_TRUE(GetWindowLongA(c, GWL_STYLE) & WS_CHILD);
        EXPECT_EQ(GetWindowLongPtrA(c, 16), static_cast<LONG_PTR>(SendMessageA(dialog, WM_GETFONT, 0, 0)));
        EXPECT_FALSE(GetDlgItem(dialog, 22));
        EndDialog(dialog, 9);
    };
    EXPECT_EQ(PlatEmptyDialogBox(owner_, 200, 100, TestDlgProc, 1234), 9);
    EXPECT_EQ(initParam, 1234);
}

TEST_F(DialogTest, AChildOwnerGivesTheModalDialogToItsTopLevelWindow)
{
    HWND child = CreateWindowExA(0, "ZkDlgTestOwner", "child", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, owner_, nullptr,
                                 nullptr, nullptr);
    ASSERT_TRUE(child);
    DialogTemplate t = Standard();
    HWND owner = nullptr;
    bool disabled = false;
    gHook = [&](HWND dialog) {
        owner = GetWindow(dialog, GW_OWNER);
        disabled = !IsWindowEnabled(owner_);
        EndDialog(dialog, 5);
    };
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, t.get(), child, TestDlgProc, 0), 5);
    EXPECT_EQ(owner, owner_);
    EXPECT_TRUE(disabled);
    EXPECT_TRUE(IsWindowEnabled(owner_));

    // An owner disabled before stays disabled.
    EnableWindow(owner_, FALSE);
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, t.get(), owner_, TestDlgProc, 0), 5);
    EXPECT_FALSE(IsWindowEnabled(owner_));
    EnableWindow(owner_, TRUE);
}

TEST_F(DialogTest, ModalLoopsNest)
{
    DialogTemplate outerT(WS_POPUP | WS_CAPTION, 0, 0, 200, 100, "Outer");
    DialogTemplate innerT(WS_POPUP | WS_CAPTION, 0, 0, 100, 50, "Inner");
    HWND outerDlg = nullptr;
    bool outerDisabledDuringInner = false;
    const UINT kOpen = WM_APP + 1;
    gHook = [&](HWND dialog) {
        if (!outerDlg) {
            outerDlg = dialog;
            PostMessageA(dialog, kOpen, 0, 0);
        } else {
            outerDisabledDuringInner = !IsWindowEnabled(outerDlg);
            PlatPressKey(VK_RETURN);
        }
    };
    gProc = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
        if (msg == kOpen) {
            INT_PTR inner = DialogBoxIndirectParamA(nullptr, innerT.get(), hwnd, TestDlgProc, 0);
            // Back in the outer loop, which still runs.
            EXPECT_TRUE(IsWindowEnabled(hwnd));
            EXPECT_TRUE(IsWindow(hwnd));
            EndDialog(hwnd, 100 + inner);
            return TRUE;
        }
        if (msg == WM_COMMAND) {
            EndDialog(hwnd, LOWORD(wParam));
            return TRUE;
        }
        return msg == WM_INITDIALOG;
    };
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, outerT.get(), owner_, TestDlgProc, 0), 100 + IDOK);
    EXPECT_TRUE(outerDisabledDuringInner);
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

struct BoxCall {
    HWND owner;
    std::string text, caption;
    UINT type;
};
BoxCall gBoxCall;
int gBoxAnswer = 0;
int BoxHook(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    gBoxCall = BoxCall{owner, text, caption, type};
    return gBoxAnswer;
}

TEST_F(DialogTest, MessageBoxHookSeesTheCallAndAnswersIt)
{
    PlatSetMessageBoxHook(BoxHook);
    gBoxAnswer = IDNO;
    EXPECT_EQ(MessageBoxA(owner_, "Delete the file?", "Recorder", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(gBoxCall.owner, owner_);
    EXPECT_EQ(gBoxCall.text, "Delete the file?");
    EXPECT_EQ(gBoxCall.caption, "Recorder");
    EXPECT_EQ(gBoxCall.type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    MessageBoxA(nullptr, "x", nullptr, MB_OK);
    EXPECT_EQ(gBoxCall.caption, "Error");
    EXPECT_EQ(PlatSetMessageBoxHook(nullptr), &BoxHook);
}

TEST_F(DialogTest, MessageBoxButtonsAnswerWithTheirIds)
{
    struct Case {
        UINT type;
        std::vector<UINT> keys;
        int expected;
    } cases[] = {
        {MB_OK, {VK_RETURN}, IDOK},
        {MB_OK | MB_ICONINFORMATION, {VK_ESCAPE}, IDOK},
        {MB_OKCANCEL, {VK_RETURN}, IDOK},
        {MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON2, {VK_RETURN}, IDCANCEL},
        {MB_YESNO, {VK_RETURN}, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
        {MB_YESNO, {VK_ESCAPE, VK_RETURN}, IDYES},  // no Cancel: Esc does nothing
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {VK_RETURN}, IDCANCEL},
        {MB_YESNOCANCEL, {VK_ESCAPE}, IDCANCEL},
        {MB_RETRYCANCEL, {VK_RETURN}, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, {VK_RETURN}, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {VK_ESCAPE, VK_RETURN}, IDIGNORE},
        {MB_OK | MB_DEFBUTTON3, {VK_RETURN}, IDOK},  // a default past the last button is the first
    };
    for (const Case& c : cases) {
        std::string caption;
        gHook = [&](HWND dialog) {
            char buf[64];
            GetWindowTextA(dialog, buf, sizeof buf);
            caption = buf;
            for (UINT k : c.keys)
                PlatPressKey(k);
        };
        EXPECT_EQ(MessageBoxA(owner_, "Text of the box", "Box", c.type), c.expected) << std::hex << c.type;
        EXPECT_EQ(caption, "Box");
        EXPECT_TRUE(IsWindowEnabled(owner_));
    }
}

}  // namespace
