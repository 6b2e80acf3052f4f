/*
 * Checks which CMenu objects own the menu handle they hold and which merely refer to it, then
 * loading from a resource module and popup tracking. The ownership tests let an object go and ask
 * IsMenu whether the handle survived. The resource handle and the popup hook are shared by the
 * whole process, so the tests that set them put them back before ending.
 */
#include "plat/afx.h"
#include "plat/user.h"

#include "../../rc/tests/module/TestModuleIds.h"

#include <gtest/gtest.h>

namespace {

TEST(MenuClassTest, AnObjectOwnsTheMenuAttachedToIt)
{
    HMENU made = nullptr;
    HMENU sub = ::CreatePopupMenu();
    {
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        made = menu.m_hMenu;
        EXPECT_FALSE(menu.CreatePopupMenu()); // one menu per object
        // With MF_POPUP the ID argument carries the submenu handle. The parent menu owns it from
        // here on, so the test does not destroy sub itself.
        EXPECT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Sub"));
        EXPECT_EQ(menu.GetMenuItemCount(), 1u);
    }
    EXPECT_FALSE(IsMenu(made)); // the destructor destroyed it, and its submenu
    EXPECT_FALSE(IsMenu(sub));

    HMENU kept = ::CreateMenu();
    {
        CMenu menu;
        ASSERT_TRUE(menu.Attach(kept));
        EXPECT_EQ(CMenu::FromHandle(kept), &menu); // the attached object, not a temporary
        // Detach gives the handle back and leaves the destructor nothing to destroy, so the test
        // destroys the menu itself after the scope.
        EXPECT_EQ(menu.Detach(), kept);
        EXPECT_EQ(menu.m_hMenu, nullptr);
        EXPECT_FALSE(menu.Attach(nullptr));
    }
    EXPECT_TRUE(IsMenu(kept));
    ::DestroyMenu(kept);
}

TEST(MenuClassTest, TemporariesDoNotOwnTheirMenus)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    HMENU sub = ::CreatePopupMenu();
    ::AppendMenuA(sub, MF_STRING, 5, "Inner");
    ASSERT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&Sub"));

    CMenu* temp = menu.GetSubMenu(0);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hMenu, sub);
    EXPECT_EQ(CMenu::FromHandle(sub), temp); // the same temporary while it lives
    EXPECT_EQ(menu.GetSubMenu(1), nullptr);
    CString text;
    EXPECT_EQ(temp->GetMenuString(5, text, MF_BYCOMMAND), 5);
    EXPECT_STREQ(text, "Inner");

    // temp is dangling after this call and must not be used again.
    CMenu::DeleteTempMap();
    EXPECT_TRUE(IsMenu(sub)); // freeing the temporary left the menu alone
    // For a popup item the low byte holds the flags and the next byte the number of items in the
    // submenu, here one.
    EXPECT_EQ(menu.GetMenuState(0, MF_BYPOSITION), (1u << 8) | MF_POPUP);
    EXPECT_EQ(CMenu::FromHandle(nullptr), nullptr);
}

TEST(MenuClassTest, LoadsFromTheResourceModule)
{
    HMODULE module = LoadLibraryA("platrctestmod.dll");
    ASSERT_NE(module, nullptr);
    AfxSetResourceHandle(module);
    {
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(IDR_MAIN));
        EXPECT_EQ(menu.GetMenuItemCount(), 2u);
        CString text;
        menu.GetMenuString(IDM_FILE_OPEN, text, MF_BYCOMMAND);
        EXPECT_STREQ(text, "&Open...\tCtrl+O");
        // Both calls return the previous state, which shows that the resource has the item checked
        // and grayed. Together they clear it to MF_ENABLED.
        EXPECT_EQ(menu.CheckMenuItem(IDM_VIEW_BIG, MF_BYCOMMAND | MF_UNCHECKED), static_cast<UINT>(MF_CHECKED));
        EXPECT_EQ(menu.EnableMenuItem(IDM_VIEW_BIG, MF_BYCOMMAND | MF_ENABLED), static_cast<UINT>(MF_GRAYED));
        EXPECT_EQ(menu.GetMenuState(IDM_VIEW_BIG, MF_BYCOMMAND), static_cast<UINT>(MF_ENABLED));

        CMenu missing;
        EXPECT_FALSE(missing.LoadMenu(12345));
        EXPECT_EQ(missing.m_hMenu, nullptr);
    }
    // The inner scope has already destroyed the menus. The handle is reset before the module is
    // freed, so later resource lookups do not use an unloaded module.
    AfxSetResourceHandle(nullptr);
    FreeLibrary(module);
}

HMENU gShown = nullptr;
// Popup hook that answers at once instead of waiting for a user: it records the menu and picks
// command 20.
int AnswerSecond(HMENU menu, UINT, int, int, HWND)
{
    gShown = menu;
    return 20;
}

class CCommandWnd : public CWnd {
public:
    UINT last = 0;
    void OnSecond() { last = 20; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCommandWnd, CWnd)
    ON_COMMAND(20, OnSecond)
END_MESSAGE_MAP()

TEST(MenuClassTest, TrackPopupMenuSendsTheCommandToTheWindow)
{
    CCommandWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 10, "First");
    menu.AppendMenu(MF_STRING, 20, "Second");
    PLATPOPUPMENUHOOK old = PlatSetPopupMenuHook(AnswerSecond);

    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &wnd), 20);
    EXPECT_EQ(gShown, menu.m_hMenu);
    PlatPumpMessages();
    EXPECT_EQ(wnd.last, 0u); // TPM_RETURNCMD: nothing posted

    // Without TPM_RETURNCMD the result means success, and the command is posted as WM_COMMAND, so
    // it arrives only when the messages are pumped.
    EXPECT_TRUE(menu.TrackPopupMenu(TPM_LEFTALIGN, 10, 10, &wnd));
    PlatPumpMessages();
    EXPECT_EQ(wnd.last, 20u); // through the message map

    PlatSetPopupMenuHook(old);
    wnd.DestroyWindow();
}

} // namespace
