/*
 * Checks what CPopupMenu shows and where the chosen command goes, without anyone at the mouse. A
 * hook takes the place of the menu's tracking: AnswerExit copies the menu into gShown and answers
 * as if command 2 had been picked. The fixture clears that record and sets the hook before each
 * test, then puts the old hook back. The answer reaches the owner window as a command message,
 * where CCommandWnd keeps its id.
 */
#include "zkwinui/PopupMenu.h"

#include <gtest/gtest.h>

#include "plat/user.h"

#include <string>
#include <vector>

namespace {

struct Shown {
    HMENU menu = nullptr;
    std::vector<std::string> items; // texts top to bottom
    std::vector<UINT> ids;
    UINT flags = 0;
    int x = 0;
    int y = 0;
    HWND owner = nullptr;
    int calls = 0;
};
Shown gShown;

// Texts and ids are copied at once, so the checks do not depend on the menu staying alive. A text
// is cut at 31 characters. The answer is 2 even for a menu without such an item.
int AnswerExit(HMENU menu, UINT flags, int x, int y, HWND owner)
{
    gShown.menu = menu;
    gShown.items.clear();
    gShown.ids.clear();
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[32] = "";
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        gShown.items.push_back(text);
        gShown.ids.push_back(GetMenuItemID(menu, i));
    }
    gShown.flags = flags;
    gShown.x = x;
    gShown.y = y;
    gShown.owner = owner;
    ++gShown.calls;
    return 2;
}

class CCommandWnd : public CWnd
{
public:
    UINT mLast = 0;
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        // The low word of wParam is the command id. TRUE ends the handling here.
        mLast = LOWORD(wParam);
        return TRUE;
    }
};

class PopupMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gShown = Shown();
        mOld = PlatSetPopupMenuHook(AnswerExit);
        ASSERT_TRUE(mOwner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
    }
    void TearDown() override
    {
        mOwner.DestroyWindow();
        PlatSetPopupMenuHook(mOld);
    }

    PLATPOPUPMENUHOOK mOld = nullptr;
    CCommandWnd mOwner;
};

TEST_F(PopupMenuTest, LaterItemsShowAbove)
{
    CPopupMenu popup;
    popup.AddItem("Open", 1);
    popup.AddItem("Exit", 2);
    popup.Create(); // made once: the items stay
    popup.PopupRight(&mOwner);
    ASSERT_EQ(gShown.calls, 1);
    // Open was added first and Exit was put above it.
    EXPECT_EQ(gShown.items, (std::vector<std::string>{"Exit", "Open"}));
    EXPECT_EQ(gShown.ids, (std::vector<UINT>{2, 1}));
}

TEST_F(PopupMenuTest, PopupRightOpensLeftOfTheMouseAndCommandsGoToTheOwner)
{
    CPopupMenu popup;
    popup.PopupRight(&mOwner); // nothing made yet: nothing shown
    EXPECT_EQ(gShown.calls, 0);

    popup.AddItem("Open", 1);
    popup.AddItem("Exit", 2);
    SetCursorPos(300, 200);
    popup.PopupRight(&mOwner);
    ASSERT_EQ(gShown.calls, 1);
    EXPECT_TRUE(IsMenu(gShown.menu));
    // With right alignment the x given is the menu's right edge, so the menu opens to the left of
    // the mouse at 300.
    EXPECT_EQ(gShown.flags, static_cast<UINT>(TPM_RIGHTALIGN));
    EXPECT_EQ(gShown.x, 300);
    EXPECT_EQ(gShown.y, 200);
    EXPECT_EQ(gShown.owner, mOwner.m_hWnd);
    // The chosen command is posted, not sent, so it only reaches the owner once messages are
    // pumped.
    PlatPumpMessages();
    EXPECT_EQ(mOwner.mLast, 2u);
}

TEST_F(PopupMenuTest, DestructorDestroysTheMenu)
{
    HMENU made = nullptr;
    {
        CPopupMenu popup;
        popup.AddItem("Open", 1);
        popup.PopupRight(&mOwner);
        // Kept outside the scope, as the popup that owns the menu is gone when the handle is
        // checked.
        made = gShown.menu;
        ASSERT_TRUE(IsMenu(made));
    }
    EXPECT_FALSE(IsMenu(made));
}

} // namespace
