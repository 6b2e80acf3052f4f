#include "plat/afx/Dialog.h"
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
    static bool done = false;
    if (done)
        return;
    done = true;
    WNDCLASSA wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = &::DefWindowProcA;
    wc.lpszClassName = kEditClass;
    ::RegisterClassA(&wc);
    wc.lpfnWndProc = &ComboProc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.lpszClassName = kComboClass;
    ::RegisterClassA(&wc);
}

// Builds a classic in-memory template.
class TemplateBuilder {
public:
    TemplateBuilder()
    {
        DLGTEMPLATE t{};
        t.style = WS_POPUP | WS_CAPTION;
        t.cx = 200;
        t.cy = 120;
        Append(&t, sizeof t);
        Word(0);         // menu
        Word(0);         // class
        String("Test");  // title
    }
    void Item(int id, const char* cls, DWORD style, short y)
    {
        Align();
        DLGITEMTEMPLATE it{};
        it.style = WS_CHILD | WS_VISIBLE | style;
        it.x = 5;
        it.y = y;
        it.cx = 80;
        it.cy = 10;
        it.id = static_cast<WORD>(id);
        Append(&it, sizeof it);
        if (std::strcmp(cls, WC_BUTTON) == 0) {
            Word(0xFFFF);
            Word(0x0080);
        } else {
            String(cls);
        }
        Word(0); // title
        Word(0); // creation data
        ++reinterpret_cast<DLGTEMPLATE*>(m_data.data())->cdit;
    }
    LPCDLGTEMPLATE Get() const { return reinterpret_cast<LPCDLGTEMPLATE>(m_data.data()); }

private:
    void Append(const void* p, size_t n)
    {
        const WORD* w = static_cast<const WORD*>(p);
        m_data.insert(m_data.end(), w, w + n / 2);
    }
    void Word(WORD w) { m_data.push_back(w); }
    void String(const char* s)
    {
        while (*s)
            m_data.push_back(static_cast<WORD>(*s++));
        m_data.push_back(0);
    }
    void Align()
    {
        if (m_data.size() % 2)
            m_data.push_back(0);
    }
    std::vector<WORD> m_data; // WORD storage keeps the template DWORD aligned at the start
};

class CTestDialog : public CDialog {
public:
    CString m_name = "first";
    int m_count = 7;
    int m_loud = BST_CHECKED;
    int m_radio = 1;
    double m_gain = 0.5;
    int m_combo = 2;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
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

void PressKey(HWND dlg, UINT vk)
{
    HWND focus = ::GetFocus();
    ::PostMessageA(focus ? focus : dlg, WM_KEYDOWN, vk, 0);
}

class CDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestClasses();
        m_tmpl.Item(IDC_NAME, kEditClass, WS_TABSTOP, 5);
        m_tmpl.Item(IDC_COUNT, kEditClass, WS_TABSTOP, 20);
        m_tmpl.Item(IDC_LOUD, WC_BUTTON, BS_AUTOCHECKBOX | WS_TABSTOP, 35);
        m_tmpl.Item(IDC_RADIO_A, WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 50);
        m_tmpl.Item(IDC_RADIO_B, WC_BUTTON, BS_AUTORADIOBUTTON, 60);
        m_tmpl.Item(IDC_RADIO_C, WC_BUTTON, BS_AUTORADIOBUTTON, 70);
        m_tmpl.Item(IDC_GAIN, kEditClass, WS_GROUP | WS_TABSTOP, 85);
        m_tmpl.Item(IDC_COMBO, kComboClass, WS_TABSTOP, 100);
        m_oldDialogHook = PlatSetDialogHook(&DialogHook);
        m_oldBoxHook = PlatSetMessageBoxHook(&MessageBoxHook);
    }
    void TearDown() override
    {
        PlatSetDialogHook(m_oldDialogHook);
        PlatSetMessageBoxHook(m_oldBoxHook);
        g_onDialog = nullptr;
        g_onMessageBox = nullptr;
    }
    TemplateBuilder m_tmpl;
    PLATDIALOGHOOK m_oldDialogHook = nullptr;
    PLATMESSAGEBOXHOOK m_oldBoxHook = nullptr;
};

TEST_F(CDialogTest, FieldsGoToControlsAndBackOnEnter)
{
    CTestDialog dlg;
    ASSERT_TRUE(dlg.InitModalIndirect(m_tmpl.Get()));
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
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(CDialogTest, EscapeCancelsWithoutSaving)
{
    CTestDialog dlg;
    ASSERT_TRUE(dlg.InitModalIndirect(m_tmpl.Get()));
    g_onDialog = [](HWND hWnd) {
        ::SetDlgItemTextA(hWnd, IDC_COUNT, "99");
        PressKey(hWnd, VK_ESCAPE);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_count, 7);
}

TEST_F(CDialogTest, BadNumberShowsMessageAndKeepsDialogOpen)
{
    struct Case {
        const char* text;
        const char* prompt;
    };
    const Case cases[] = {{"12abc", "Please enter an integer."},
                          {"", "Please enter an integer."},
                          {"99999999999", "Please enter an integer."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CTestDialog dlg;
        ASSERT_TRUE(dlg.InitModalIndirect(m_tmpl.Get()));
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
        g_onMessageBox = [](const char* msg) {
            s_boxes.push_back(msg);
            // Still open: fix the field and press Enter again.
            EXPECT_TRUE(::IsWindow(s_dlg));
            ::SetDlgItemTextA(s_dlg, IDC_COUNT, "3");
            PressKey(s_dlg, VK_RETURN);
            return IDOK;
        };
        EXPECT_EQ(dlg.DoModal(), IDOK);
        ASSERT_EQ(s_boxes.size(), 1u);
        EXPECT_EQ(s_boxes[0], c.prompt);
        EXPECT_EQ(dlg.m_count, 3);
        EXPECT_EQ(std::string(dlg.m_name), "kept");
    }
}

TEST_F(CDialogTest, MissingTemplateFailsDoModal)
{
    CDialog dlg(4242u);
    EXPECT_EQ(dlg.DoModal(), -1);
}

TEST_F(CDialogTest, ModelessDialogExchangesAndRoutesKeys)
{
    CTestDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(m_tmpl.Get()));
    ASSERT_NE(dlg.m_hWnd, nullptr);
    EXPECT_EQ(ItemText(dlg.m_hWnd, IDC_NAME), "first");
    ::SetDlgItemTextA(dlg.m_hWnd, IDC_COUNT, "41");
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_count, 41);

    CWnd edit;
    CDataExchange dx(&dlg, TRUE);
    DDX_Control(&dx, IDC_NAME, edit);
    EXPECT_EQ(edit.m_hWnd, ::GetDlgItem(dlg.m_hWnd, IDC_NAME));
    EXPECT_EQ(CWnd::FromHandlePermanent(edit.m_hWnd), &edit);
    edit.UnsubclassWindow();

    MSG msg{};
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
    CommaLocale comma;
    CTestDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(m_tmpl.Get()));
    EXPECT_EQ(ItemText(dlg.m_hWnd, IDC_GAIN), "0.5");
    ::SetDlgItemTextA(dlg.m_hWnd, IDC_GAIN, "2.75");
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_DOUBLE_EQ(dlg.m_gain, 2.75);

    std::vector<std::string> boxes;
    static std::vector<std::string>* s_boxes;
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
