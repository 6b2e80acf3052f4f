/*
 * Exercises the notification icon of CTaskBarDialog: adding, changing and removing it, its tip,
 * hiding the dialog to the tray, and the popup menu. The fixture creates a CTrayDialog for each
 * test and resets the platform's icon list before and after. A change of the current icon in
 * mIconSource brings the tray icon up or updates it, Icons reads back the list, and
 * PlatClickNotifyIcon plays the mouse. MenuHook takes the place of a popup menu on screen and
 * answers with the exit command.
 */
#include "zkwinui/TaskBarDialog.h"

#include "DialogTestSupport.h"

#include "../res/DialogsIds.h"

#include "plat/shell.h"

#include <string>
#include <vector>

namespace {

// A dialog of the program's kind; the toolkit's own prompt template serves
// as its template.
class CTrayDialog : public CTaskBarDialog {
public:
    CTrayDialog() : CTaskBarDialog(IDD_PROMPTER, nullptr)
    {
        mTipText = "Zelkora Tavolen - Recording";
        // Two icons are added so that SetCurrent(0) and SetCurrent(1) are real changes; the tests
        // drive the tray icon through them.
        mIconSource.AddIcon(1);
        mIconSource.AddIcon(2);
    }
    void SetTip(const char* tip) { mTipText = tip; }
    CIconRotator& Source() { return mIconSource; }
    CPopupMenu& Menu() { return mMenu; }
    // Reached through the message map when kExitCommand arrives, so exits counts delivered
    // commands.
    void OnExit() { ++exits; }
    int exits = 0;

protected:
    DECLARE_MESSAGE_MAP()
};

constexpr UINT kOpenCommand = 32001;
constexpr UINT kExitCommand = 32002;

BEGIN_MESSAGE_MAP(CTrayDialog, CTaskBarDialog)
ON_COMMAND(kExitCommand, OnExit)
END_MESSAGE_MAP()

struct SShownMenu {
    int calls = 0;
    UINT flags = 0;
    HWND owner = nullptr;
    std::vector<std::string> items;
};
// Global because the hook is a plain function, with no parameter through which a test could pass
// its own record.
SShownMenu gShownMenu;

int MenuHook(HMENU menu, UINT flags, int, int, HWND owner)
{
    ++gShownMenu.calls;
    gShownMenu.flags = flags;
    gShownMenu.owner = owner;
    // The items describe the latest menu, while calls keeps counting across menus.
    gShownMenu.items.clear();
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        char text[64] = {};
        ::GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        gShownMenu.items.push_back(text);
    }
    // The result counts as the user's choice, so the dialog goes on to carry out kExitCommand.
    return static_cast<int>(kExitCommand);
}

std::vector<PlatNotifyIcon> Icons()
{
    std::vector<PlatNotifyIcon> icons(8);
    // The vector starts with room for 8 icons and shrinks to the number reported, so size() is the
    // real count.
    icons.resize(static_cast<size_t>(PlatGetNotifyIcons(icons.data(), static_cast<int>(icons.size()))));
    return icons;
}

class TaskBarDialogTest : public DialogHookFixture {
protected:
    void SetUp() override
    {
        DialogHookFixture::SetUp();
        PlatResetNotifyIcons();
        ASSERT_TRUE(mDialog.Create(IDD_PROMPTER));
    }
    void TearDown() override
    {
        mDialog.DestroyWindow();
        PlatResetNotifyIcons();
        DialogHookFixture::TearDown();
    }
    CTrayDialog mDialog;
};

TEST_F(TaskBarDialogTest, FirstIconChangeAddsTheIconLaterOnesModifyItAndCloseRemovesIt)
{
    EXPECT_TRUE(Icons().empty());
    // No call to SetTrayIcon is needed: the change of the current icon is enough to add it.
    mDialog.Source().SetCurrent(0);
    std::vector<PlatNotifyIcon> icons = Icons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].hWnd, mDialog.m_hWnd);
    // The icon is identified by the window together with this id, and the later tests pass the
    // same 100 when they click it.
    EXPECT_EQ(icons[0].uID, 100u);
    EXPECT_EQ(icons[0].uCallbackMessage, static_cast<UINT>(WM_USER + 2));
    EXPECT_EQ(icons[0].uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_STREQ(icons[0].szTip, "Zelkora Tavolen - Recording");

    mDialog.SetTip("Zelkora Tavolen - Paused");
    mDialog.Source().SetCurrent(1); // a second add would fail: this modifies
    icons = Icons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_STREQ(icons[0].szTip, "Zelkora Tavolen - Paused");

    ::SendMessageA(mDialog.m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(Icons().empty());
    // Shown again after closing: added anew.
    mDialog.SetTrayIcon();
    EXPECT_EQ(Icons().size(), 1u);
    mDialog.ResetTrayIcon();
    EXPECT_TRUE(Icons().empty());
}

TEST_F(TaskBarDialogTest, TipIsCutTo127BytesBetweenCharacters)
{
    // The tip is 126 + 2 + 2 = 130 bytes long. A plain cut at 127 would keep the first byte of a
    // two-byte character, so the whole character goes and 126 bytes remain.
    std::string tip(126, 'a');
    tip += "\xC3\xA9\xC3\xA9"; // two two-byte characters straddle the cut
    mDialog.SetTip(tip.c_str());
    mDialog.SetTrayIcon();
    std::vector<PlatNotifyIcon> icons = Icons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(std::string(icons[0].szTip), std::string(126, 'a'));
}

TEST_F(TaskBarDialogTest, MinimiseToTrayHidesAndDoubleClickBringsItBack)
{
    mDialog.ShowWindow(SW_SHOW);
    // Puts the icon in the tray first, so that there is something to click once the dialog is
    // hidden.
    mDialog.Source().SetCurrent(0);

    mDialog.ShowWindow(SW_MINIMIZE); // not set: stays on the task bar
    EXPECT_TRUE(::IsWindowVisible(mDialog.m_hWnd));
    mDialog.ShowWindow(SW_RESTORE);

    mDialog.SetMinimizeToSystemTray(true);
    mDialog.ShowWindow(SW_MINIMIZE);
    EXPECT_FALSE(::IsWindowVisible(mDialog.m_hWnd));
    EXPECT_EQ(Icons().size(), 1u);

    EXPECT_TRUE(PlatClickNotifyIcon(mDialog.m_hWnd, 100, WM_LBUTTONDOWN));
    EXPECT_FALSE(::IsWindowVisible(mDialog.m_hWnd)); // a single click does nothing
    EXPECT_TRUE(PlatClickNotifyIcon(mDialog.m_hWnd, 100, WM_LBUTTONDBLCLK));
    EXPECT_TRUE(::IsWindowVisible(mDialog.m_hWnd));
    // The double click must also undo the minimising; showing the window again would not be
    // enough.
    EXPECT_FALSE(::IsIconic(mDialog.m_hWnd));
    EXPECT_EQ(::GetForegroundWindow(), mDialog.m_hWnd);
}

TEST_F(TaskBarDialogTest, RightClickOnTheIconPopsTheMenuUpAtTheMouse)
{
    mDialog.Menu().AddItem("Open", kOpenCommand);
    mDialog.Menu().AddItem("Exit", kExitCommand);
    mDialog.Source().SetCurrent(0);
    // Clears what an earlier menu may have left in the global record.
    gShownMenu = SShownMenu();
    PLATPOPUPMENUHOOK old = PlatSetPopupMenuHook(&MenuHook);
    EXPECT_TRUE(PlatClickNotifyIcon(mDialog.m_hWnd, 100, WM_RBUTTONDOWN));
    EXPECT_EQ(gShownMenu.calls, 0); // the release pops it up
    EXPECT_TRUE(PlatClickNotifyIcon(mDialog.m_hWnd, 100, WM_RBUTTONUP));
    // Handles messages still waiting, so a command posted after the menu closed reaches OnExit
    // before exits is checked.
    PlatPumpMessages();
    PlatSetPopupMenuHook(old);
    EXPECT_EQ(gShownMenu.calls, 1);
    EXPECT_EQ(gShownMenu.flags & TPM_RIGHTALIGN, static_cast<UINT>(TPM_RIGHTALIGN));
    EXPECT_EQ(gShownMenu.owner, mDialog.m_hWnd);
    // The menu lists the items in the reverse of the order in which they were added: "Open" went
    // in first and comes last.
    EXPECT_EQ(gShownMenu.items, (std::vector<std::string>{"Exit", "Open"}));
    EXPECT_EQ(mDialog.exits, 1);
}

} // namespace
