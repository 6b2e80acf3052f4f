/*
 * Opens dialogs from a template built in memory and checks how values travel between member
 * variables and controls. The fixture registers the window classes the template names, fills the
 * template and installs hooks that forward each opened dialog and message box to a global
 * callback. A modal test sets the callbacks first, since DoModal returns only when the dialog
 * ends; its callback edits the controls and posts a key, and the members are checked afterwards.
 * The modeless tests create the dialog, call UpdateData themselves and destroy the window at the
 * end.
 */
#include "plat/afx/Dialog.h"
#include "ClassicDialogTemplate.h"
#include "CommaLocale.h"
#include "plat/user/controls.h"
#include "plat/user/keyboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int IDC_NAME = 100;
constexpr int IDC_COUNT = 101;
constexpr int IDC_LOUD = 102;
constexpr int IDC_RADIO_A = 103;
constexpr int IDC_RADIO_B = 104;
constexpr int IDC_RADIO_C = 105;
constexpr int IDC_GAIN = 106;
constexpr int IDC_COMBO = 107;

const char kEditClass[] = "ZkDdxTestEdit";
const char kComboClass[] = "ZkDdxTestCombo";

// A combo box stand-in answering the selection messages.
LRESULT ComboProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The selection is kept in the window's extra bytes. They start as zero, so a new window
    // reports index 0 until CB_SETCURSEL stores another value.
    if (msg == CB_GETCURSEL)
        return ::GetWindowLongPtrA(hWnd, 0);
    if (msg == CB_SETCURSEL) {
        ::SetWindowLongPtrA(hWnd, 0, static_cast<LONG_PTR>(wParam));
        return static_cast<LRESULT>(wParam);
    }
    return ::DefWindowProcA(hWnd, msg, wParam, lParam);
}

void RegisterTestClasses()
{
    // Window classes last for the whole process and a second registration under the same name
    // fails, so only the first test's call registers them.
    static bool done = false;
    if (done)
        return;
    done = true;
    WNDCLASSA wc{};
    wc.style = CS_GLOBALCLASS;
    // The default procedure already stores and returns the window text, which is what the text
    // exchange needs from an edit field.
    wc.lpfnWndProc = &::DefWindowProcA;
    wc.lpszClassName = kEditClass;
    ::RegisterClassA(&wc);
    wc.lpfnWndProc = &ComboProc;
    // ComboProc keeps a LONG_PTR at offset 0; without this room its reads and writes would fail.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.lpszClassName = kComboClass;
    ::RegisterClassA(&wc);
}

// Has one member for each kind of exchange. The starting values are what the controls must show
// when the dialog opens.
class CTestDialog : public CDialog {
public:
    CString m_name = "first";
    int m_count = 7;
    int m_loud = BST_CHECKED;
    // Index within the radio group, counted from 0, so 1 stands for IDC_RADIO_B.
    int m_radio = 1;
    double m_gain = 0.5;
    int m_combo = 2;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        // The order matters when saving: the exchange stops at the first bad field. A bad gain
        // leaves m_combo as it was, while the name and count before it have already been stored.
        DDX_Text(pDX, IDC_NAME, m_name);
        DDX_Text(pDX, IDC_COUNT, m_count);
        DDX_Check(pDX, IDC_LOUD, m_loud);
        DDX_Radio(pDX, IDC_RADIO_A, m_radio);
        DDX_Text(pDX, IDC_GAIN, m_gain);
        DDX_CBIndex(pDX, IDC_COMBO, m_combo);
    }
};

std::function<void(HWND)> g_onDialog;
std::function<int(const char*)> g_onMessageBox;

void DialogHook(HWND hWnd)
{
    if (g_onDialog)
        g_onDialog(hWnd);
}

// Returns the callback's result as the answer to the box, or IDOK when no callback is set.
int MessageBoxHook(HWND, LPCSTR text, LPCSTR, UINT)
{
    return g_onMessageBox ? g_onMessageBox(text) : IDOK;
}

std::string ItemText(HWND dlg, int id)
{
    char buf[128] = {};
    ::GetWindowTextA(::GetDlgItem(dlg, id), buf, sizeof buf);
    return buf;
}

// Posts the key so that the dialog's message loop handles it after the callback has returned. It
// goes to the control with the focus, or to the dialog itself when there is none.
void PressKey(HWND dlg, UINT vk)
{
    HWND focus = ::GetFocus();
    ::PostMessageA(focus ? focus : dlg, WM_KEYDOWN, vk, 0);
}

class CDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before any dialog is opened, since a template naming an unregistered class
        // cannot create its controls.
        RegisterTestClasses();
        // The number that dialog templates use for the predefined button class in place of a class
        // name.
        constexpr WORD kButton = 0x80;
        // WS_GROUP on the first radio button opens the group and WS_GROUP on the gain field closes
        // it, so the radio index covers just the three buttons, 0 to 2.
        m_tmpl.Item(kEditClass, "", IDC_NAME, WS_TABSTOP, 5, 5, 80, 10)
            .Item(kEditClass, "", IDC_COUNT, WS_TABSTOP, 5, 20, 80, 10)
            .Item(kButton, "", IDC_LOUD, BS_AUTOCHECKBOX | WS_TABSTOP, 5, 35, 80, 10)
            .Item(kButton, "", IDC_RADIO_A, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 5, 50, 80, 10)
            .Item(kButton, "", IDC_RADIO_B, BS_AUTORADIOBUTTON, 5, 60, 80, 10)
            .Item(kButton, "", IDC_RADIO_C, BS_AUTORADIOBUTTON, 5, 70, 80, 10)
            .Item(kEditClass, "", IDC_GAIN, WS_GROUP | WS_TABSTOP, 5, 85, 80, 10)
            .Item(kComboClass, "", IDC_COMBO, WS_TABSTOP, 5, 100, 80, 10);
        m_oldDialogHook = PlatSetDialogHook(&DialogHook);
        m_oldBoxHook = PlatSetMessageBoxHook(&MessageBoxHook);
    }
    void TearDown() override
    {
        // Takes the hooks out before the callbacks are cleared, putting back whatever SetUp found
        // installed.
        PlatSetDialogHook(m_oldDialogHook);
        PlatSetMessageBoxHook(m_oldBoxHook);
        g_onDialog = nullptr;
        g_onMessageBox = nullptr;
    }
    ClassicDialogTemplate m_tmpl{WS_POPUP | WS_CAPTION, 0, 0, 200, 120, "Test"};
    PLATDIALOGHOOK m_oldDialogHook = nullptr;
    PLATMESSAGEBOXHOOK m_oldBoxHook = nullptr;
};

TEST_F(CDialogTest, FieldsGoToControlsAndBackOnEnter)
{
    CTestDialog dlg;
    ASSERT_TRUE(dlg.InitModalIndirect(m_tmpl.get()));
    // First checks that the members reached the controls, then changes every field and presses
    // Enter. The blanks around " -12 " are accepted, and checking the third radio button comes
    // back as index 2.
    g_onDialog = [](HWND hWnd) {
        EXPECT_EQ(ItemText(hWnd, IDC_NAME), "first");
        EXPECT_EQ(ItemText(hWnd, IDC_COUNT), "7");
        EXPECT_EQ(ItemText(hWnd, IDC_GAIN), "0.5");
        EXPECT_EQ(::IsDlgButtonChecked(hWnd, IDC_LOUD), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(::IsDlgButtonChecked(hWnd, IDC_RADIO_A), static_cast<UINT>(BST_UNCHECKED));
        EXPECT_EQ(::IsDlgButtonChecked(hWnd, IDC_RADIO_B), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(::SendDlgItemMessageA(hWnd, IDC_COMBO, CB_GETCURSEL, 0, 0), 2);

        ::SetDlgItemTextA(hWnd, IDC_NAME, "second");
        ::SetDlgItemTextA(hWnd, IDC_COUNT, " -12 ");
        ::SetDlgItemTextA(hWnd, IDC_GAIN, "1.25");
        ::CheckDlgButton(hWnd, IDC_LOUD, BST_UNCHECKED);
        ::CheckRadioButton(hWnd, IDC_RADIO_A, IDC_RADIO_C, IDC_RADIO_C);
        ::SendDlgItemMessageA(hWnd, IDC_COMBO, CB_SETCURSEL, 0, 0);
        PressKey(hWnd, VK_RETURN);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(std::string(dlg.m_name), "second");
    EXPECT_EQ(dlg.m_count, -12);
    EXPECT_DOUBLE_EQ(dlg.m_gain, 1.25);
    EXPECT_EQ(dlg.m_loud, BST_UNCHECKED);
    EXPECT_EQ(dlg.m_radio, 2);
    EXPECT_EQ(dlg.m_combo, 0);
    // The object outlives its window, and the handle is cleared once the modal run is over.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(CDialogTest, EscapeCancelsWithoutSaving)
{
    CTestDialog dlg;
    ASSERT_TRUE(dlg.InitModalIndirect(m_tmpl.get()));
    g_onDialog = [](HWND hWnd) {
        ::SetDlgItemTextA(hWnd, IDC_COUNT, "99");
        PressKey(hWnd, VK_ESCAPE);
    };
    // Cancelling runs no exchange back to the members, so the "99" in the control is dropped and
    // the count stays 7.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_count, 7);
}

TEST_F(CDialogTest, BadNumberShowsMessageAndKeepsDialogOpen)
{
    struct Case {
        const char* text;
        const char* prompt;
    };
    // Each text fails as an int in its own way: letters after the digits, nothing at all, and a
    // value above 2147483647.
    const Case cases[] = {{"12abc", "Please enter an integer."},
                          {"", "Please enter an integer."},
                          {"99999999999", "Please enter an integer."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CTestDialog dlg;
        ASSERT_TRUE(dlg.InitModalIndirect(m_tmpl.get()));
        // Static, so the callbacks can use them without capturing. They survive from one case to
        // the next, which is why the list is cleared for each.
        static HWND s_dlg;
        static std::vector<std::string> s_boxes;
        s_boxes.clear();
        const char* text = c.text;
        g_onDialog = [text](HWND hWnd) {
            s_dlg = hWnd;
            ::SetDlgItemTextA(hWnd, IDC_COUNT, text);
            ::SetDlgItemTextA(hWnd, IDC_NAME, "kept");
            PressKey(hWnd, VK_RETURN);
        };
        // Runs inside the failed save. It corrects the count and posts Enter again, so the second
        // save succeeds and DoModal returns IDOK.
        g_onMessageBox = [](const char* msg) {
            s_boxes.push_back(msg);
            // Still open: fix the field and press Enter again.
            EXPECT_TRUE(::IsWindow(s_dlg));
            ::SetDlgItemTextA(s_dlg, IDC_COUNT, "3");
            PressKey(s_dlg, VK_RETURN);
            return IDOK;
        };
        EXPECT_EQ(dlg.DoModal(), IDOK);
        // Exactly one box means the first save failed once and the retry passed.
        ASSERT_EQ(s_boxes.size(), 1u);
        EXPECT_EQ(s_boxes[0], c.prompt);
        EXPECT_EQ(dlg.m_count, 3);
        EXPECT_EQ(std::string(dlg.m_name), "kept");
    }
}

TEST_F(CDialogTest, MissingTemplateFailsDoModal)
{
    // No template exists under this number, so DoModal returns -1 instead of a button id.
    CDialog dlg(4242u);
    EXPECT_EQ(dlg.DoModal(), -1);
}

TEST_F(CDialogTest, ModelessDialogExchangesAndRoutesKeys)
{
    CTestDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(m_tmpl.get()));
    ASSERT_NE(dlg.m_hWnd, nullptr);
    EXPECT_EQ(ItemText(dlg.m_hWnd, IDC_NAME), "first");
    ::SetDlgItemTextA(dlg.m_hWnd, IDC_COUNT, "41");
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_count, 41);

    CWnd edit;
    // Although this exchange is in the saving direction, DDX_Control still attaches edit, which
    // has no window yet.
    CDataExchange dx(&dlg, TRUE);
    DDX_Control(&dx, IDC_NAME, edit);
    EXPECT_EQ(edit.m_hWnd, ::GetDlgItem(dlg.m_hWnd, IDC_NAME));
    EXPECT_EQ(CWnd::FromHandlePermanent(edit.m_hWnd), &edit);
    // Lets go of the control while it still exists, as the dialog and not edit owns that window.
    edit.UnsubclassWindow();

    MSG msg{};
    // The message has to be for the dialog or one of its controls to be taken. The second message
    // has the same key but no window, so it is passed over.
    msg.hwnd = ::GetDlgItem(dlg.m_hWnd, IDC_NAME);
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_ESCAPE;
    EXPECT_TRUE(dlg.PreTranslateMessage(&msg));
    MSG other{};
    other.message = WM_KEYDOWN;
    other.wParam = VK_ESCAPE;
    EXPECT_FALSE(dlg.PreTranslateMessage(&other));
    dlg.DestroyWindow();
}

TEST_F(CDialogTest, NumbersUseTheCLocaleAndUnsignedRefusesMinus)
{
    // Stays in force for the whole test. Numbers are still written and read with a point: 0.5
    // shows as "0.5", "2.75" is stored and "2,75" is refused.
    CommaLocale comma;
    CTestDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(m_tmpl.get()));
    EXPECT_EQ(ItemText(dlg.m_hWnd, IDC_GAIN), "0.5");
    ::SetDlgItemTextA(dlg.m_hWnd, IDC_GAIN, "2.75");
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_DOUBLE_EQ(dlg.m_gain, 2.75);

    std::vector<std::string> boxes;
    static std::vector<std::string>* s_boxes;
    // The callback reaches the local list through this pointer and stays set until TearDown, so no
    // box may open between the end of this body and that point.
    s_boxes = &boxes;
    g_onMessageBox = [](const char* msg) {
        s_boxes->push_back(msg);
        return IDOK;
    };
    ::SetDlgItemTextA(dlg.m_hWnd, IDC_GAIN, "2,75");
    ::SendDlgItemMessageA(dlg.m_hWnd, IDC_COMBO, CB_SETCURSEL, 0, 0);
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    EXPECT_DOUBLE_EQ(dlg.m_gain, 2.75);
    EXPECT_EQ(dlg.m_combo, 2); // fields after the bad one are left alone

    UINT value = 5;
    ::SetDlgItemTextA(dlg.m_hWnd, IDC_COUNT, "-1");
    // Built by hand to try the unsigned overload, as m_count is an int. Outside UpdateData a
    // failure comes back as m_bFailed, with value left at 5 and the focus moved to the bad field.
    CDataExchange dx(&dlg, TRUE);
    DDX_Text(&dx, IDC_COUNT, value);
    EXPECT_TRUE(dx.m_bFailed);
    EXPECT_EQ(value, 5u);
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(dlg.m_hWnd, IDC_COUNT));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Please enter a number.");
    EXPECT_EQ(boxes[1], "Please enter a positive integer.");
    dlg.DestroyWindow();
}

} // namespace
