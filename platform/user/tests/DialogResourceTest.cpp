// Dialogs made from a template compiled into the resource test module.
#include "plat/user.h"
#include "plat/user/dialog.h"

#include "../../rc/tests/module/TestModuleIds.h"

#include <gtest/gtest.h>

namespace {

LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_GETDLGCODE)
        return GetDlgCtrlID(hwnd) == IDOK ? DLGC_BUTTON | DLGC_DEFPUSHBUTTON : 0;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

INT_PTR EndOnCommand(HWND hwnd, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        EndDialog(hwnd, LOWORD(wParam));
        return TRUE;
    }
    return msg == WM_INITDIALOG;
}

void PressEnter(HWND)
{
    PlatPressKey(VK_RETURN);
}

class DialogResourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_module = LoadLibraryA("platrctestmod.dll");
        ASSERT_NE(nullptr, m_module) << GetLastError();
        // The predefined classes the template names; a class that is
        // already there (the standard controls) is used as it is.
        for (const char* name : {"Static", "Edit", "Button"}) {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = PlainProc;
            wc.lpszClassName = name;
            RegisterClassExA(&wc);
        }
    }
    void TearDown() override
    {
        PlatSetDialogHook(nullptr);
        if (m_module)
            FreeLibrary(m_module);
    }
    HMODULE m_module = nullptr;
};

TEST_F(DialogResourceTest, ModelessDialogFromItsResourceId)
{
    HWND dlg = CreateDialogParamA(m_module, MAKEINTRESOURCEA(IDD_ABOUT), nullptr, EndOnCommand, 0);
    ASSERT_TRUE(dlg) << GetLastError();
    char text[64];
    GetWindowTextA(dlg, text, sizeof text);
    EXPECT_STREQ(text, "About \"Test\"");
    EXPECT_TRUE(GetWindowLongA(dlg, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(GetWindowLongA(dlg, GWL_STYLE) & WS_CAPTION);
    GetDlgItemTextA(dlg, IDCANCEL, text, sizeof text);
    EXPECT_STREQ(text, "Cancel");
    EXPECT_FALSE(GetWindowLongA(GetDlgItem(dlg, IDCANCEL), GWL_STYLE) & WS_TABSTOP);

    // Each control stands where its dialog units say: its origin and its
    // size are each converted.
    struct Case {
        int id;
        RECT units;  // x, y, cx, cy
    } cases[] = {
        {IDC_NAME, {50, 7, 129, 14}},
        {IDC_ENABLE, {7, 30, 80, 10}},
        {IDOK, {75, 74, 50, 14}},
    };
    for (const Case& c : cases) {
        RECT expected = c.units;
        ASSERT_TRUE(MapDialogRect(dlg, &expected));
        RECT r;
        GetWindowRect(GetDlgItem(dlg, c.id), &r);
        MapWindowPoints(nullptr, dlg, reinterpret_cast<LPPOINT>(&r), 2);
        EXPECT_EQ(r.left, expected.left) << c.id;
        EXPECT_EQ(r.top, expected.top) << c.id;
        EXPECT_EQ(r.right - r.left, expected.right) << c.id;
        EXPECT_EQ(r.bottom - r.top, expected.bottom) << c.id;
    }
    RECT client, size{0, 0, 186, 95};
    GetClientRect(dlg, &client);
    MapDialogRect(dlg, &size);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);
    EXPECT_TRUE(DestroyWindow(dlg));
}

TEST_F(DialogResourceTest, ModalDialogFromItsResourceIdAndMissingOnes)
{
    PlatSetDialogHook(PressEnter);
    EXPECT_EQ(DialogBoxParamA(m_module, MAKEINTRESOURCEA(IDD_ABOUT), nullptr, EndOnCommand, 0), IDOK);
    EXPECT_EQ(DialogBoxParamA(m_module, MAKEINTRESOURCEA(IDD_ABOUT + 1), nullptr, EndOnCommand, 0), -1);
    EXPECT_EQ(CreateDialogParamA(m_module, MAKEINTRESOURCEA(IDB_LOGO), nullptr, EndOnCommand, 0), nullptr);
}

}  // namespace
