/*
 * Checks how the application object routes the edit commands to the focused control, and how it
 * starts and ends. Each test asks for a command's state through a CCmdUI that records the answer,
 * or sends the command itself, then reads the result back from a real window. The focus decides
 * the target, so a test must focus its control before it asks. The combo box is a small window
 * procedure whose selection the test sets directly. The application's registry root is a temporary
 * folder for the whole life of the object.
 */
#include "zkwinui/ZelkoraApp.h"

#include <gtest/gtest.h>

#include "WinuiTestSupport.h"
#include "zkwinui/DirectoryUtils.h"

namespace {

// Records what an update handler decided.
class RecordingCmdUI : public CCmdUI
{
public:
    explicit RecordingCmdUI(UINT id) { m_nID = id; }
    void Enable(BOOL bOn) override
    {
        enabled = bOn != FALSE;
        asked = true;
    }
    bool enabled = false;
    bool asked = false;
};

class TestApp : public CZelkoraApp
{
public:
    TestApp()
    {
        mApplicationId.SetId(49853);
        mSplashBitmapId = 10059;
    }
};

// A combo box stand-in: CB_GETEDITSEL answers what the test set.
LRESULT CALLBACK ComboProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The selection lives in the window's own extra bytes, low word start and high word end, so a
    // test can set it or read it back without a message.
    if (msg == CB_GETEDITSEL)
        return static_cast<LRESULT>(GetWindowLongPtrA(hWnd, 0));
    if (msg == CB_SETEDITSEL) {
        SetWindowLongPtrA(hWnd, 0, lParam);
        return TRUE;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

class ZelkoraAppTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &ComboProc;
        // Reserves the extra bytes ComboProc uses at offset 0; without them its reads and writes
        // would fail.
        wc.cbWndExtra = sizeof(LONG_PTR);
        wc.lpszClassName = "ZkAppTestCombo";
        // Runs before each test, so from the second one on the class already exists and the call
        // fails without effect. The result is therefore not checked.
        RegisterClassA(&wc);
        ASSERT_TRUE(mParent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                                     nullptr, nullptr));
    }
    void TearDown() override
    {
        mParent.DestroyWindow();
        // The idle processing that frees temporary window objects.
        AfxUnlockTempMaps();
    }

    bool Enabled(UINT id)
    {
        RecordingCmdUI ui(id);
        // FALSE keeps DoUpdate from disabling a command that has no handler. Enable is then called
        // only by a handler, and asked tells "disabled" from "not handled".
        ui.DoUpdate(&mApp, FALSE);
        EXPECT_TRUE(ui.asked) << id;
        return ui.enabled;
    }
    void Run(UINT id) { mApp.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }

    // Has to stay ahead of mApp: members are built in order and destroyed in reverse, so the
    // registry root is set before the application exists and outlives it.
    TempRegistry mRegistry;
    TestApp mApp;
    CWnd mParent;
};

TEST_F(ZelkoraAppTest, EditCommandsFollowTheFocusedEdit)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &mParent, 1));
    edit.SetWindowText("hello world");
    edit.SetFocus();
    // An empty selection leaves nothing to cut, copy or clear, while Paste and Select All do not
    // depend on one.
    edit.SetSel(0, 0);

    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));
    EXPECT_FALSE(Enabled(ID_EDIT_CUT));
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));
    EXPECT_FALSE(Enabled(ID_EDIT_CLEAR));
    EXPECT_TRUE(Enabled(ID_EDIT_PASTE));
    EXPECT_TRUE(Enabled(ID_EDIT_SELECT_ALL));

    edit.SetSel(0, 5);
    EXPECT_TRUE(Enabled(ID_EDIT_CUT));
    EXPECT_TRUE(Enabled(ID_EDIT_COPY));
    EXPECT_TRUE(Enabled(ID_EDIT_CLEAR));

    Run(ID_EDIT_CUT);
    CString text;
    edit.GetWindowText(text);
    EXPECT_STREQ(" world", text);
    // Cut left the caret at 0 and "hello" on the clipboard, so pasting restores the full text.
    Run(ID_EDIT_PASTE);
    edit.GetWindowText(text);
    EXPECT_STREQ("hello world", text);

    Run(ID_EDIT_SELECT_ALL);
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(0, start);
    EXPECT_EQ(11, end);
    Run(ID_EDIT_CLEAR);
    edit.GetWindowText(text);
    EXPECT_STREQ("", text);
}

TEST_F(ZelkoraAppTest, AComboBoxCountsOnlyWithAnEditField)
{
    HWND hCombo = CreateWindowExA(0, "ZkAppTestCombo", "", WS_CHILD | WS_VISIBLE, 0, 30, 100, 20, mParent.m_hWnd,
                                  reinterpret_cast<HMENU>(2), nullptr, nullptr);
    ASSERT_NE(nullptr, hCombo);
    CComboBox combo;
    // Subclassing ties the window to a CComboBox object. A focused window without such an object
    // is no target, as the next test shows.
    ASSERT_TRUE(combo.SubclassWindow(hCombo));
    combo.SetFocus();

    // A drop-down list has no edit field.
    SetWindowLongPtrA(hCombo, 0, CB_ERR);
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE));
    EXPECT_FALSE(Enabled(ID_EDIT_SELECT_ALL));
    EXPECT_FALSE(Enabled(ID_EDIT_CUT));

    // Start and end are both 2: there is an edit field, but nothing is selected. With 1 and 4
    // below there is something to copy.
    SetWindowLongPtrA(hCombo, 0, MAKELONG(2, 2));
    EXPECT_TRUE(Enabled(ID_EDIT_PASTE));
    EXPECT_TRUE(Enabled(ID_EDIT_SELECT_ALL));
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));
    SetWindowLongPtrA(hCombo, 0, MAKELONG(1, 4));
    EXPECT_TRUE(Enabled(ID_EDIT_COPY));
    EXPECT_FALSE(Enabled(ID_EDIT_CLEAR)) << "Clear is for edit controls only";

    // Clear and Select All select the whole field.
    Run(ID_EDIT_CLEAR);
    EXPECT_EQ(MAKELPARAM(0, -1), static_cast<LPARAM>(GetWindowLongPtrA(hCombo, 0)));
    // Wipes what Clear left behind, so the next check can pass only if Select All sets the
    // selection itself.
    SetWindowLongPtrA(hCombo, 0, 0);
    Run(ID_EDIT_SELECT_ALL);
    EXPECT_EQ(MAKELPARAM(0, -1), static_cast<LPARAM>(GetWindowLongPtrA(hCombo, 0)));
    // The window is released from combo first, so it can be destroyed by its handle without the
    // object still attached.
    combo.UnsubclassWindow();
    DestroyWindow(hCombo);
}

TEST_F(ZelkoraAppTest, AWindowNoControlObjectWrapsIsNoTarget)
{
    // An edit window without a CEdit object, as inside a combo box.
    HWND hEdit = CreateWindowExA(0, WC_EDITA, "text", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, mParent.m_hWnd,
                                 reinterpret_cast<HMENU>(3), nullptr, nullptr);
    ASSERT_NE(nullptr, hEdit);
    SetFocus(hEdit);
    // All the text is selected, so a Cut or Clear that did reach this window would empty it and
    // fail the last check.
    SendMessageA(hEdit, EM_SETSEL, 0, -1);
    for (UINT id : {ID_EDIT_UNDO, ID_EDIT_REDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_CLEAR,
                    ID_EDIT_SELECT_ALL})
        EXPECT_FALSE(Enabled(id)) << id;
    Run(ID_EDIT_CUT);
    Run(ID_EDIT_CLEAR);
    char text[16] = {};
    GetWindowTextA(hEdit, text, sizeof text);
    EXPECT_STREQ("text", text);
    DestroyWindow(hEdit);
}

TEST_F(ZelkoraAppTest, HelpIsTheQuotedFileOfTheProgramDirectory)
{
    const CString target = CZelkoraApp::GetHelpFileTarget();
    // The file name is appended without a separator, so the directory has to end in one.
    EXPECT_EQ("\"" + UDirectoryUtils::GetAppDirectory() + "help.chm\"", target);
}

TEST_F(ZelkoraAppTest, StartsWithItsSplashAndLogAndEndsThem)
{
    // The logger does not exist before InitInstance, and ExitInstance must clear both the
    // application's pointer and the static one.
    EXPECT_EQ(nullptr, mApp.GetDebugLogger());
    EXPECT_TRUE(mApp.InitInstance());
    EXPECT_STREQ("Zelkora", mApp.m_pszRegistryKey);
    ASSERT_NE(nullptr, mApp.GetDebugLogger());
    EXPECT_EQ(mApp.GetDebugLogger(), CDebugLogger::sLogger);
    HWND splash = FindWindowA(nullptr, "Splash");
    ASSERT_NE(nullptr, splash);
    EXPECT_TRUE(IsWindowVisible(splash));
    EXPECT_TRUE(GetWindowLongA(splash, GWL_EXSTYLE) & WS_EX_TOPMOST);

    mApp.ExitInstance();
    EXPECT_EQ(nullptr, mApp.GetDebugLogger());
    EXPECT_EQ(nullptr, CDebugLogger::sLogger);
    // The test closes the splash itself and then pumps, so no message of that window is left for a
    // later test.
    DestroyWindow(splash);
    PlatPumpMessages();
}

} // namespace
