/*
 * Exercises the platform's menu API at three levels: building and editing menu trees through
 * handles, loading them from resources or in-memory templates, and running popup menus with
 * simulated input. The build and template tests call the API and read the result back at once. The
 * popup tests block inside TrackPopupMenu, so their input has to come from within: the owner
 * window's procedure runs one scripted step per idle notice, except where a hook answers at once
 * or a timer presses the keys. The fixture holds the script, the message log and the last reported
 * menu window, and a static pointer leads the window procedure to it. A test that tracks twice
 * must reset the step counter before it supplies a new script, and clear the log when it checks
 * messages afresh.
 */
#include "plat/gdi.h"
#include "plat/user.h"

#include "TempFolder.h"
#include "WindowShot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Values start above the sample's six positions, so a position passed where a command is expected,
// or the reverse, does not match by accident.
enum : UINT {
    ID_OPEN = 101,
    ID_SAVE = 102,
    ID_PRINT = 103,
    ID_EXIT = 104,
    ID_ONE = 201,
    ID_TWO = 202,
};

// Starts from an empty buffer, so a lookup that copies nothing gives an empty string rather than
// garbage. Text beyond 127 bytes would be cut, which the short test labels do not reach.
std::string MenuString(HMENU menu, UINT item, UINT flags)
{
    char text[128] = "";
    GetMenuStringA(menu, item, text, sizeof text, flags);
    return text;
}

// File-like popup: Open, Save (checked), separator, Print (grayed),
// Recent > {One, Two}, Exit.
struct SampleMenu {
    // Position numbers used throughout the tests follow the append order: Open 0, Save 1,
    // separator 2, Print 3, Recent 4, Exit 5.
    HMENU menu = CreatePopupMenu();
    HMENU recent = CreatePopupMenu();
    SampleMenu()
    {
        AppendMenuA(recent, MF_STRING, ID_ONE, "&One");
        AppendMenuA(recent, MF_STRING, ID_TWO, "&Two");
        AppendMenuA(menu, MF_STRING, ID_OPEN, "&Open...\tCtrl+O");
        AppendMenuA(menu, MF_STRING | MF_CHECKED, ID_SAVE, "&Save");
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(menu, MF_STRING | MF_GRAYED, ID_PRINT, "&Print");
        // From here the submenu belongs to the parent menu; its handle travels in the ID argument,
        // which is why the item has no command of its own.
        AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "&Recent");
        AppendMenuA(menu, MF_STRING, ID_EXIT, "E&xit");
    }
    // Destroying the parent takes the attached submenu with it, so `recent` must not be destroyed
    // here as well. A test that detaches it has to attach it again or destroy it.
    ~SampleMenu() { DestroyMenu(menu); }
};

TEST(MenuBuildTest, ItemsByPositionAndByCommandReachSubmenus)
{
    SampleMenu m;
    ASSERT_TRUE(IsMenu(m.menu));
    EXPECT_EQ(GetMenuItemCount(m.menu), 6);
    EXPECT_EQ(GetMenuItemID(m.menu, 0), ID_OPEN);
    EXPECT_EQ(GetMenuItemID(m.menu, 4), static_cast<UINT>(-1)); // a popup item
    // Position 9 is past the end and gives the same -1 as a popup item, so the return value alone
    // cannot tell the two apart.
    EXPECT_EQ(GetMenuItemID(m.menu, 9), static_cast<UINT>(-1));
    EXPECT_EQ(GetSubMenu(m.menu, 4), m.recent);
    EXPECT_EQ(GetSubMenu(m.menu, 0), nullptr);

    EXPECT_EQ(MenuString(m.menu, ID_OPEN, MF_BYCOMMAND), "&Open...\tCtrl+O");
    EXPECT_EQ(MenuString(m.menu, ID_TWO, MF_BYCOMMAND), "&Two"); // found in the submenu
    EXPECT_EQ(MenuString(m.menu, 4, MF_BYPOSITION), "&Recent");

    // States: table of item, flags, expected state.
    struct Case {
        UINT item;
        UINT flags;
        UINT state;
    };
    // Items are named by command or by position. The separator needs its position because it was
    // added with ID 0, and the last row uses 6, one past the final index. For a popup the state
    // carries the item count in the high byte: two entries give 0x0200 combined with MF_POPUP.
    const Case cases[] = {
        {ID_OPEN, MF_BYCOMMAND, MF_STRING},
        {ID_SAVE, MF_BYCOMMAND, MF_CHECKED},
        {2, MF_BYPOSITION, MF_SEPARATOR},
        {ID_PRINT, MF_BYCOMMAND, MF_GRAYED},
        {4, MF_BYPOSITION, (2u << 8) | MF_POPUP}, // two items in the high byte
        {ID_ONE, MF_BYCOMMAND, MF_STRING},
        {999, MF_BYCOMMAND, static_cast<UINT>(-1)},
        {6, MF_BYPOSITION, static_cast<UINT>(-1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(GetMenuState(m.menu, c.item, c.flags), c.state);
    }

    // Changing states answers the previous ones, also deep in a submenu.
    EXPECT_EQ(CheckMenuItem(m.menu, ID_TWO, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(CheckMenuItem(m.menu, ID_TWO, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    // Position 1 is Save, checked since construction, so the previous state reported is
    // MF_CHECKED. The next line confirms by command that the mark is gone.
    EXPECT_EQ(CheckMenuItem(m.menu, 1, MF_BYPOSITION | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(GetMenuState(m.menu, ID_SAVE, MF_BYCOMMAND), static_cast<UINT>(MF_UNCHECKED));
    EXPECT_EQ(EnableMenuItem(m.menu, ID_PRINT, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(m.menu, ID_ONE, MF_BYCOMMAND | MF_DISABLED), MF_ENABLED);
    // Reads the item through the submenu's own handle, which shows that the change made by command
    // from the parent landed on the real item.
    EXPECT_EQ(GetMenuState(m.recent, 0, MF_BYPOSITION), static_cast<UINT>(MF_DISABLED));
    // An unknown item answers -1, distinct from MF_ENABLED, which is 0 and a legitimate previous
    // state.
    EXPECT_EQ(EnableMenuItem(m.menu, 999, MF_BYCOMMAND), -1);
    EXPECT_EQ(CheckMenuItem(m.menu, 999, MF_BYCOMMAND), static_cast<DWORD>(-1));
}

TEST(MenuBuildTest, InsertModifyRemoveAndDelete)
{
    SampleMenu m;
    // Before position 0, before an item found by command, past the end.
    ASSERT_TRUE(InsertMenuA(m.menu, 0, MF_BYPOSITION | MF_STRING, 1, "First"));
    // ID_TWO lives in the submenu, so the new item goes there, at position 1 between One and Two,
    // and the parent's count does not change.
    ASSERT_TRUE(InsertMenuA(m.menu, ID_TWO, MF_BYCOMMAND | MF_STRING, 2, "Before two"));
    ASSERT_TRUE(InsertMenuA(m.menu, 100, MF_BYPOSITION | MF_STRING, 3, "Last"));
    EXPECT_EQ(MenuString(m.menu, 0, MF_BYPOSITION), "First");
    EXPECT_EQ(MenuString(m.recent, 1, MF_BYPOSITION), "Before two");
    // Position 100 is clamped to the end. The parent now has 6 + 2 = 8 items, so the last index is
    // 7.
    EXPECT_EQ(GetMenuItemID(m.menu, GetMenuItemCount(m.menu) - 1), 3u);

    // Replaces the ID along with the text and state: 101 becomes 150, and the old ID must no
    // longer be found.
    ASSERT_TRUE(ModifyMenuA(m.menu, ID_OPEN, MF_BYCOMMAND | MF_STRING | MF_GRAYED, 150, "Changed"));
    EXPECT_EQ(GetMenuState(m.menu, 150, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(MenuString(m.menu, 150, MF_BYCOMMAND), "Changed");
    EXPECT_EQ(GetMenuState(m.menu, ID_OPEN, MF_BYCOMMAND), static_cast<UINT>(-1));

    // RemoveMenu keeps the submenu; DeleteMenu destroys it; ModifyMenu of a
    // popup item into a command destroys its submenu too.
    HMENU recent = m.recent;
    int at = 5; // "&Recent" after the inserted "First"
    ASSERT_EQ(GetSubMenu(m.menu, at), recent);
    // Between this call and the insert below, no menu owns `recent`; putting it back gives it an
    // owner again, so DeleteMenu can then show the opposite outcome.
    ASSERT_TRUE(RemoveMenu(m.menu, at, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(recent));
    ASSERT_TRUE(InsertMenuA(m.menu, at, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "Again"));
    // From here m.recent is a stale handle. The sample's destructor still works because it
    // destroys the parent alone.
    ASSERT_TRUE(DeleteMenu(m.menu, at, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(recent));

    HMENU other = CreatePopupMenu();
    AppendMenuA(other, MF_STRING, 9, "Nine");
    ASSERT_TRUE(AppendMenuA(m.menu, MF_POPUP, reinterpret_cast<UINT_PTR>(other), "Other"));
    int last = GetMenuItemCount(m.menu) - 1;
    // Turning the popup item into a plain command drops the last link to `other`, so the submenu
    // is destroyed instead of being left without an owner.
    ASSERT_TRUE(ModifyMenuA(m.menu, last, MF_BYPOSITION | MF_STRING, 77, "Plain"));
    EXPECT_FALSE(IsMenu(other));

    EXPECT_FALSE(RemoveMenu(m.menu, 999, MF_BYCOMMAND));
    EXPECT_FALSE(DeleteMenu(m.menu, 99, MF_BYPOSITION));
}

TEST(MenuBuildTest, DestroyIsRecursiveAndStaleHandlesAreRefused)
{
    // Builds a chain three deep, top > mid > leaf, and destroys just the top to see the whole
    // chain go.
    HMENU top = CreateMenu();
    HMENU mid = CreatePopupMenu();
    HMENU leaf = CreatePopupMenu();
    AppendMenuA(leaf, MF_STRING, 1, "Leaf");
    AppendMenuA(mid, MF_POPUP, reinterpret_cast<UINT_PTR>(leaf), "Mid");
    AppendMenuA(top, MF_POPUP, reinterpret_cast<UINT_PTR>(mid), "Top");

    // A menu may not go inside itself or its own submenus.
    EXPECT_FALSE(AppendMenuA(leaf, MF_POPUP, reinterpret_cast<UINT_PTR>(top), "Loop"));
    // Accepting a cycle would make recursive destruction and lookups by command run without end,
    // so both the indirect loop and the direct one must fail.
    EXPECT_FALSE(AppendMenuA(mid, MF_POPUP, reinterpret_cast<UINT_PTR>(mid), "Self"));
    EXPECT_FALSE(AppendMenuA(top, MF_POPUP, 0x12345, "Not a menu"));

    ASSERT_TRUE(DestroyMenu(top));
    EXPECT_FALSE(IsMenu(top));
    EXPECT_FALSE(IsMenu(mid));
    EXPECT_FALSE(IsMenu(leaf));

    // Clears the thread's error first, so the code read afterwards must come from the second
    // DestroyMenu.
    SetLastError(0);
    EXPECT_FALSE(DestroyMenu(top));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
    // A stale handle counts as -1 items, which differs from the 0 of a live but empty menu.
    EXPECT_EQ(GetMenuItemCount(leaf), -1);
    EXPECT_FALSE(AppendMenuA(leaf, MF_STRING, 1, "x"));
    EXPECT_FALSE(IsMenu(nullptr));
    EXPECT_FALSE(IsMenu(reinterpret_cast<HMENU>(static_cast<uintptr_t>(5))));
}

TEST(MenuBuildTest, MenuStringCopiesWithinTheBuffer)
{
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 1, "Caf\xC3\xA9 au lait");
    // With no buffer the call returns the length in bytes: 3 for "Caf", 2 for the accented letter
    // in UTF-8 and 8 for " au lait" make 13.
    EXPECT_EQ(GetMenuStringA(menu, 1, nullptr, 0, MF_BYCOMMAND), 13);
    // Five bytes leave room for four of text plus the terminator. The fourth would be the first
    // byte of the two-byte letter, so the copy stops at three.
    char small[5];
    EXPECT_EQ(GetMenuStringA(menu, 1, small, sizeof small, MF_BYCOMMAND), 3); // never half of é
    EXPECT_STREQ(small, "Caf");
    // Filled beforehand, so the test can tell that a failed lookup empties the buffer rather than
    // leaving it untouched.
    char none[4] = "xyz";
    EXPECT_EQ(GetMenuStringA(menu, 2, none, sizeof none, MF_BYCOMMAND), 0);
    EXPECT_STREQ(none, "");
    DestroyMenu(menu);
}

TEST(MenuBuildTest, ItemInfoAndRadioItems)
{
    HMENU menu = CreatePopupMenu();
    // One structure is reused for three inserts. Fields not reassigned keep their values, so items
    // 11 and 12 also carry the item data 0xABCD.
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | MIIM_DATA | MIIM_FTYPE;
    info.fType = MFT_STRING;
    info.fState = MFS_CHECKED;
    info.wID = 10;
    info.dwItemData = 0xABCD;
    info.dwTypeData = const_cast<char*>("Low");
    ASSERT_TRUE(InsertMenuItemA(menu, 0, TRUE, &info));
    info.wID = 11;
    info.fState = 0;
    info.dwTypeData = const_cast<char*>("Medium");
    ASSERT_TRUE(InsertMenuItemA(menu, 1, TRUE, &info));
    info.wID = 12;
    info.dwTypeData = const_cast<char*>("High");
    ASSERT_TRUE(InsertMenuItemA(menu, 2, TRUE, &info));

    // Zero initialisation leaves dwTypeData null, which turns the string request into a length
    // query answered in cch.
    MENUITEMINFOA got{};
    got.cbSize = sizeof got;
    got.fMask = MIIM_ID | MIIM_STRING | MIIM_DATA | MIIM_STATE;
    ASSERT_TRUE(GetMenuItemInfoA(menu, 0, TRUE, &got));
    EXPECT_EQ(got.wID, 10u);
    EXPECT_EQ(got.dwItemData, 0xABCDu);
    EXPECT_EQ(got.fState, static_cast<UINT>(MFS_CHECKED));
    EXPECT_EQ(got.cch, 3u); // no buffer: the length
    char text[4];
    got.dwTypeData = text;
    // On input cch is the buffer size including the terminator, on output the characters copied:
    // "Medium" into 4 bytes gives "Med" and 3. It must be set again before each query because the
    // call overwrites it.
    got.cch = sizeof text;
    ASSERT_TRUE(GetMenuItemInfoA(menu, 11, FALSE, &got));
    EXPECT_STREQ(text, "Med");
    EXPECT_EQ(got.cch, 3u);

    MENUITEMINFOA change{};
    change.cbSize = sizeof change;
    // The mask names the string alone, so the ID, state and item data of item 12 are not part of
    // the change.
    change.fMask = MIIM_STRING;
    change.dwTypeData = const_cast<char*>("Highest");
    ASSERT_TRUE(SetMenuItemInfoA(menu, 12, FALSE, &change));
    EXPECT_EQ(MenuString(menu, 2, MF_BYPOSITION), "Highest");
    MENUITEMINFOA bad = change;
    // The size field identifies the structure's layout; a value that matches no known layout must
    // be refused before other fields are read.
    bad.cbSize = 12;
    EXPECT_FALSE(SetMenuItemInfoA(menu, 12, FALSE, &bad));

    // Radio: the chosen one checked with the radio mark, the rest unchecked.
    ASSERT_TRUE(CheckMenuRadioItem(menu, 10, 12, 12, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuState(menu, 10, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(GetMenuState(menu, 12, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED | MFT_RADIOCHECK));
    // The same group addressed by position: index 1 is command 11, so the mark moves there and
    // command 12 loses it.
    EXPECT_TRUE(CheckMenuRadioItem(menu, 0, 2, 1, MF_BYPOSITION));
    EXPECT_EQ(GetMenuState(menu, 12, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_NE(GetMenuState(menu, 11, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_FALSE(CheckMenuRadioItem(menu, 0, 1, 2, MF_BYPOSITION)); // outside the range
    DestroyMenu(menu);
}

// Keeps the resource module loaded for the duration of a test, since the menu template is read
// from it.
class MenuResourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        module_ = LoadLibraryA("platrctestmod.dll");
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override
    {
        // Google Test calls TearDown even after a fatal failure in SetUp, so the handle may still
        // be null here.
        if (module_)
            FreeLibrary(module_);
    }
    const BYTE* Template(DWORD* size)
    {
        HRSRC res = FindResourceA(module_, MAKEINTRESOURCEA(200), RT_MENU);
        if (!res)
            return nullptr;
        *size = SizeofResource(module_, res);
        return static_cast<const BYTE*>(LockResource(LoadResource(module_, res)));
    }
    HMODULE module_ = nullptr;
};

TEST_F(MenuResourceTest, LoadsTheTemplateWithPopupsSeparatorsAndStates)
{
    HMENU menu = LoadMenuA(module_, MAKEINTRESOURCEA(200));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_EQ(MenuString(menu, 0, MF_BYPOSITION), "&File");
    HMENU file = GetSubMenu(menu, 0);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(MenuString(file, 40001, MF_BYCOMMAND), "&Open...\tCtrl+O");
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(GetMenuItemID(file, 2), 40002u);
    // The lookup starts at the top-level menu and has to descend into its popups to find the
    // command.
    EXPECT_EQ(GetMenuState(menu, 40003, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED | MF_GRAYED));
    DestroyMenu(menu);
    EXPECT_FALSE(IsMenu(file));

    EXPECT_EQ(LoadMenuA(module_, MAKEINTRESOURCEA(999)), nullptr);
}

TEST(MenuTemplateTest, ExtendedAndTooDeepTemplatesAreRefused)
{
    // Popups nested `depth` levels, the innermost holding one command.
    auto nested = [](int depth) {
        // The template opens with two header words: version 0 and no extra header bytes before the
        // first item.
        std::vector<WORD> t = {0, 0};
        for (int i = 0; i < depth; ++i) {
            // A popup entry is flags, text and a zero terminator, with no ID word; its children
            // follow directly. MF_END marks it as the last entry of its level, so nothing has to
            // be written after the innermost command to close the levels.
            t.push_back(MF_POPUP | MF_END);
            t.push_back('P');
            t.push_back(0);
        }
        // A command entry does have an ID word after its flags, here 7. nested(1) is therefore
        // nine words: two for the header, three for the popup and four for the command.
        t.push_back(MF_END);
        t.push_back(7);
        t.push_back('A');
        t.push_back(0);
        return t;
    };
    std::vector<WORD> ok = nested(5);
    HMENU menu = LoadMenuIndirectA(ok.data());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuString(menu, 7, MF_BYCOMMAND), "A");
    DestroyMenu(menu);

    // The parser must give up on excessive nesting instead of recursing on with the data. These
    // cases place the limit somewhere from 5 to below 200 levels, without fixing it.
    std::vector<WORD> deep = nested(200);
    EXPECT_EQ(LoadMenuIndirectA(deep.data()), nullptr);

    std::vector<WORD> extended = nested(1);
    // The first word is the version; 1 announces the extended layout, whose entries are arranged
    // differently and must not be parsed as standard ones.
    extended[0] = 1;
    EXPECT_EQ(LoadMenuIndirectA(extended.data()), nullptr);
    EXPECT_EQ(LoadMenuIndirectA(nullptr), nullptr);
}

// A visible owner window that logs what the menu tells it and runs one
// step of a script each time the menu's loop goes idle.
class PopupTest : public ::testing::Test {
protected:
    // A window procedure is a plain function with no object attached, so it finds the running
    // fixture here. Set before the window is created and cleared after it is destroyed, which lets
    // messages from both moments reach a live object.
    static PopupTest* sCurrent;

    static LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        PopupTest* t = sCurrent;
        if (t) {
            // Logged before a script step or init handler runs, so messages sent from inside those
            // land after the one that caused them.
            t->log_.push_back(MSG{hwnd, msg, wParam, lParam, 0, {0, 0}});
            if (msg == WM_ENTERIDLE && wParam == MSGF_MENU) {
                // For a menu, WM_ENTERIDLE brings the menu window's handle in lParam. It is stored
                // before the step runs, so the step can already use it.
                t->menuWindow_ = reinterpret_cast<HWND>(lParam);
                // The counter advances before the step is called, so an idle notice arriving
                // during a step moves on to the next one instead of repeating it. After the script
                // ends it keeps counting: with one step, the menu is closed once the counter has
                // passed 51, which turns a hang into a failed expectation.
                if (t->step_ < t->script_.size())
                    t->script_[t->step_++]();
                else if (t->step_++ > t->script_.size() + 50)
                    EndMenu(); // a script that left the menu open
            }
            // Called while the message is being handled, so changes the handler makes to the menu
            // are in place before it is shown.
            if (msg == WM_INITMENUPOPUP && t->onInit_)
                t->onInit_(reinterpret_cast<HMENU>(wParam));
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }

    void SetUp() override
    {
        sCurrent = this;
        WNDCLASSA wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = "PopupTestOwner";
        // The result is not checked because the class outlives the window, and the SetUp of a
        // later test registers the same name again.
        RegisterClassA(&wc);
        owner_ = CreateWindowExA(0, "PopupTestOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner_, nullptr);
        SetFocus(owner_);
        // Flushes the messages caused by creating and focusing the window, so that the log a test
        // sees starts with its own actions.
        PlatPumpMessages();
        log_.clear();
    }
    void TearDown() override
    {
        // The hook is global to the platform layer; left in place, it would answer menus in later
        // tests without showing them.
        PlatSetPopupMenuHook(nullptr);
        DestroyWindow(owner_);
        sCurrent = nullptr;
    }

    std::vector<MSG> Messages(UINT msg) const
    {
        std::vector<MSG> out;
        for (const MSG& m : log_)
            if (m.message == msg)
                out.push_back(m);
        return out;
    }

    // The commands that reached the owner as WM_COMMAND.
    std::vector<UINT> Commands()
    {
        // A chosen command is posted, not sent, so it sits in the queue until pumped. Read the log
        // through Messages first if the test must show that nothing has arrived yet.
        PlatPumpMessages();
        std::vector<UINT> ids;
        for (const MSG& m : Messages(WM_COMMAND))
            ids.push_back(LOWORD(m.wParam));
        return ids;
    }

    // Clicks the centre of an item of an open menu.
    void ClickItem(HMENU menu, UINT pos, int button = PLAT_BUTTON_LEFT)
    {
        RECT r;
        // Needs the menu to be open, since a closed one has no item rectangles. A failed assertion
        // leaves just this helper; the calling step carries on and the failure is recorded.
        ASSERT_TRUE(GetMenuItemRect(nullptr, menu, pos, &r));
        POINT pt{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        // Item rectangles are in screen coordinates while the click is given relative to the
        // owner. The result may lie outside the owner's client area, as the menu can extend beyond
        // it.
        ScreenToClient(owner_, &pt);
        PlatClickWindow(owner_, pt.x, pt.y, button);
    }
    void HoverItem(HMENU menu, UINT pos)
    {
        RECT r;
        ASSERT_TRUE(GetMenuItemRect(nullptr, menu, pos, &r));
        POINT pt{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ScreenToClient(owner_, &pt);
        PlatMoveMouseTo(owner_, pt.x, pt.y);
    }

    int Track(HMENU menu, UINT flags, int x = 150, int y = 150)
    {
        // Blocks until the menu closes, with the script running inside the call. The result is a
        // success flag, or the chosen command when TPM_RETURNCMD is given, where 0 means
        // cancelled.
        return TrackPopupMenu(menu, flags, x, y, 0, owner_, nullptr);
    }

    HWND owner_ = nullptr;
    HWND menuWindow_ = nullptr;
    std::vector<MSG> log_;
    std::vector<std::function<void()>> script_;
    // Index of the next script step. It does not reset by itself, so set it to 0 before tracking
    // again with a new script.
    size_t step_ = 0;
    std::function<void(HMENU)> onInit_;
};
PopupTest* PopupTest::sCurrent = nullptr;

struct HookCall {
    HMENU menu;
    UINT flags;
    int x, y;
    HWND owner;
    bool sawInit;
};
HookCall gHookCall;
int gHookAnswer = 0;
// Global because the hook is a plain function without access to the fixture; AnswerHook copies it
// to record whether the init message came first.
bool gInitSeen = false;

int AnswerHook(HMENU menu, UINT flags, int x, int y, HWND owner)
{
    gHookCall = HookCall{menu, flags, x, y, owner, gInitSeen};
    return gHookAnswer;
}

TEST_F(PopupTest, HookAnswersWithoutShowing)
{
    SampleMenu m;
    gInitSeen = false;
    onInit_ = [](HMENU) { gInitSeen = true; };
    PlatSetPopupMenuHook(AnswerHook);

    gHookAnswer = ID_EXIT;
    EXPECT_TRUE(Track(m.menu, TPM_RIGHTALIGN, 320, 240));
    EXPECT_EQ(gHookCall.menu, m.menu);
    EXPECT_EQ(gHookCall.flags, static_cast<UINT>(TPM_RIGHTALIGN));
    EXPECT_EQ(gHookCall.x, 320);
    EXPECT_EQ(gHookCall.y, 240);
    EXPECT_EQ(gHookCall.owner, owner_);
    EXPECT_TRUE(gHookCall.sawInit); // WM_INITMENUPOPUP comes before the menu shows
    ASSERT_EQ(Messages(WM_INITMENUPOPUP).size(), 1u);
    EXPECT_EQ(Messages(WM_INITMENUPOPUP)[0].wParam, reinterpret_cast<WPARAM>(m.menu));
    // The command is posted: it arrives after TrackPopupMenu returns.
    EXPECT_TRUE(Messages(WM_COMMAND).empty());
    EXPECT_EQ(Commands(), std::vector<UINT>{ID_EXIT});

    // Drops the WM_COMMAND of the first run, which would otherwise make the following check for no
    // commands fail.
    log_.clear();
    EXPECT_EQ(Track(m.menu, TPM_RETURNCMD), static_cast<int>(ID_EXIT));
    EXPECT_TRUE(Commands().empty());

    gHookAnswer = 0;
    EXPECT_EQ(Track(m.menu, TPM_RETURNCMD), 0);
    EXPECT_TRUE(Track(m.menu, 0)); // cancelled, still a success
    EXPECT_TRUE(Commands().empty());

    // TPM_NONOTIFY: nothing at all reaches the owner.
    log_.clear();
    gHookAnswer = ID_OPEN;
    EXPECT_EQ(Track(m.menu, TPM_RETURNCMD | TPM_NONOTIFY), static_cast<int>(ID_OPEN));
    PlatPumpMessages();
    EXPECT_TRUE(Messages(WM_INITMENUPOPUP).empty());
    EXPECT_TRUE(Messages(WM_ENTERMENULOOP).empty());
}

TEST_F(PopupTest, BadArgumentsFail)
{
    SampleMenu m;
    // First a valid menu without an owner window, then a valid owner with a handle that is no
    // menu. Both must return at once, as no script is set to close a menu.
    EXPECT_FALSE(TrackPopupMenu(m.menu, 0, 0, 0, 0, nullptr, nullptr));
    EXPECT_FALSE(TrackPopupMenu(reinterpret_cast<HMENU>(static_cast<uintptr_t>(0x77)), 0, 0, 0, 0, owner_, nullptr));
}

TEST_F(PopupTest, KeysMoveChooseAndCancel)
{
    SampleMenu m;
    struct Case {
        const char* name;
        std::vector<UINT> keys;
        int expected;
    };
    // Moving with the arrows wraps and skips the separator but does stop on grayed items. Five
    // times down passes Open, Save, Print, Recent and Exit. Opening a submenu by key selects its
    // first entry, so one more down reaches Two. After Escape in the submenu the highlight is back
    // on Recent; up twice passes Print and lands on Save.
    const Case cases[] = {
        {"down twice skips nothing", {VK_DOWN, VK_DOWN, VK_RETURN}, ID_SAVE},
        {"up from nothing is the last", {VK_UP, VK_RETURN}, ID_EXIT},
        {"the separator is skipped", {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, ID_EXIT},
        {"a grayed item is not chosen", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN, VK_ESCAPE}, 0},
        {"right opens the submenu", {VK_UP, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN}, ID_TWO},
        {"left closes it again", {VK_UP, VK_UP, VK_RIGHT, VK_LEFT, VK_DOWN, VK_RETURN}, ID_EXIT},
        {"escape in the submenu goes back", {VK_UP, VK_UP, VK_RETURN, VK_ESCAPE, VK_UP, VK_UP, VK_RETURN}, ID_SAVE},
        {"escape cancels", {VK_ESCAPE}, 0},
        {"mnemonic chooses", {'X'}, ID_EXIT},
        {"mnemonic opens a submenu", {'R', 'O'}, ID_ONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script_.clear();
        step_ = 0;
        // One key per idle notice, so the menu has handled a key before the next is pressed. The
        // key is captured by value because the loop variable is gone by the time the step runs.
        for (UINT key : c.keys)
            script_.push_back([key] { PlatPressKey(key); });
        EXPECT_EQ(Track(m.menu, TPM_RETURNCMD), c.expected);
        EXPECT_EQ(FindWindowA("#32768", nullptr), nullptr); // every menu window is gone
    }
    EXPECT_TRUE(Commands().empty()); // TPM_RETURNCMD posts nothing
}

TEST_F(PopupTest, ClicksChooseAndAClickOutsideCancels)
{
    SampleMenu m;
    // A left click on an item posts its command.
    script_ = {[&] { ClickItem(m.menu, 0); }};
    EXPECT_TRUE(Track(m.menu, 0));
    EXPECT_EQ(Commands(), std::vector<UINT>{ID_OPEN});

    // A click on a grayed item or a separator keeps the menu open.
    log_.clear();
    step_ = 0;
    // The clicks on Print and the separator must leave the loop running; had either closed the
    // menu, the third step would not run and the result would not be Exit.
    script_ = {[&] { ClickItem(m.menu, 3); }, [&] { ClickItem(m.menu, 2); }, [&] { ClickItem(m.menu, 5); }};
    EXPECT_EQ(Track(m.menu, TPM_RETURNCMD), static_cast<int>(ID_EXIT));

    // Hovering a submenu item opens it; a click there chooses.
    step_ = 0;
    // The hover and the click are separate steps because the submenu has to be open before its
    // item has a rectangle to click.
    script_ = {[&] { HoverItem(m.menu, 4); }, [&] { ClickItem(m.recent, 1); }};
    EXPECT_EQ(Track(m.menu, TPM_RETURNCMD), static_cast<int>(ID_TWO));

    // A press outside every menu window cancels.
    step_ = 0;
    script_ = {[&] { PlatClickWindow(owner_, 5, 5, PLAT_BUTTON_LEFT); }};
    // The owner spans 100 to 400 by 100 to 300, so a menu opened at its bottom right corner stays
    // clear of the press near its top left.
    EXPECT_EQ(Track(m.menu, TPM_RETURNCMD, 400, 300), 0);

    // The right button chooses only with TPM_RIGHTBUTTON.
    step_ = 0;
    // The ignored right click leaves the menu open, so Escape is needed to end the loop; a result
    // of 0 shows that Save was not chosen.
    script_ = {[&] { ClickItem(m.menu, 1, PLAT_BUTTON_RIGHT); }, [&] { PlatPressKey(VK_ESCAPE); }};
    EXPECT_EQ(Track(m.menu, TPM_RETURNCMD), 0);
    step_ = 0;
    script_ = {[&] { ClickItem(m.menu, 1, PLAT_BUTTON_RIGHT); }};
    EXPECT_EQ(Track(m.menu, TPM_RETURNCMD | TPM_RIGHTBUTTON), static_cast<int>(ID_SAVE));
}

TEST_F(PopupTest, OwnerHearsInitAndSelection)
{
    SampleMenu m;
    // Down selects Open, the hover selects Recent and opens its submenu, the first Escape closes
    // the submenu and the second the menu. That gives two init messages and three selection
    // messages, the last reporting the close.
    script_ = {[&] { PlatPressKey(VK_DOWN); }, [&] { HoverItem(m.menu, 4); }, [&] { PlatPressKey(VK_ESCAPE); },
               [&] { PlatPressKey(VK_ESCAPE); }};
    EXPECT_TRUE(Track(m.menu, 0));
    PlatPumpMessages();

    ASSERT_EQ(Messages(WM_ENTERMENULOOP).size(), 1u);
    ASSERT_EQ(Messages(WM_EXITMENULOOP).size(), 1u);
    auto inits = Messages(WM_INITMENUPOPUP);
    ASSERT_EQ(inits.size(), 2u);
    EXPECT_EQ(inits[0].wParam, reinterpret_cast<WPARAM>(m.menu));
    EXPECT_EQ(inits[1].wParam, reinterpret_cast<WPARAM>(m.recent));
    EXPECT_EQ(LOWORD(inits[1].lParam), 4); // the submenu's position

    auto selects = Messages(WM_MENUSELECT);
    ASSERT_EQ(selects.size(), 3u);
    EXPECT_EQ(LOWORD(selects[0].wParam), ID_OPEN);
    EXPECT_EQ(selects[0].lParam, reinterpret_cast<LPARAM>(m.menu));
    EXPECT_EQ(LOWORD(selects[1].wParam), 4); // a popup item: its position
    EXPECT_NE(HIWORD(selects[1].wParam) & MF_POPUP, 0);
    EXPECT_NE(HIWORD(selects[1].wParam) & MF_MOUSESELECT, 0);
    EXPECT_EQ(HIWORD(selects[2].wParam), 0xFFFF); // closing
    EXPECT_EQ(selects[2].lParam, 0);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(PopupTest, InitHandlerChangesShowBeforeTheMenuOpens)
{
    SampleMenu m;
    onInit_ = [&](HMENU menu) {
        // The init message also comes for submenus, hence the comparison. Print starts out grayed,
        // so the click below would be ignored if this change came too late.
        if (menu == m.menu)
            EnableMenuItem(menu, ID_PRINT, MF_BYCOMMAND | MF_ENABLED);
    };
    script_ = {[&] { ClickItem(m.menu, 3); }};
    EXPECT_EQ(Track(m.menu, TPM_RETURNCMD), static_cast<int>(ID_PRINT));
}

TEST_F(PopupTest, AlignmentAndStayingOnScreen)
{
    SampleMenu m;
    RECT shown{};
    // Measures the window while it is still open, then cancels. The handle is no longer usable
    // once Track has returned.
    auto grab = [&] {
        GetWindowRect(menuWindow_, &shown);
        PlatPressKey(VK_ESCAPE);
    };
    struct Case {
        UINT flags;
        int x, y;
        // A plain function pointer is enough, since the checks capture nothing and get the anchor
        // point as arguments.
        bool (*check)(const RECT&, int, int);
    };
    // Centred cases allow one pixel because halving an odd width or height rounds. At 1020,760 on
    // a 1024 by 768 screen the menu does not fit to the right or below, so that point becomes its
    // bottom right corner.
    const Case cases[] = {
        {TPM_LEFTALIGN | TPM_TOPALIGN, 200, 150, [](const RECT& r, int x, int y) { return r.left == x && r.top == y; }},
        {TPM_RIGHTALIGN, 500, 150, [](const RECT& r, int x, int y) { return r.right == x && r.top == y; }},
        {TPM_CENTERALIGN | TPM_BOTTOMALIGN, 500, 500,
         [](const RECT& r, int x, int y) { return std::abs((r.left + r.right) / 2 - x) <= 1 && r.bottom == y; }},
        {TPM_VCENTERALIGN, 300, 300,
         [](const RECT& r, int, int y) { return std::abs((r.top + r.bottom) / 2 - y) <= 1; }},
        // Near the bottom right corner a left/top aligned menu opens up and left.
        {0, 1020, 760, [](const RECT& r, int x, int y) { return r.right == x && r.bottom == y; }},
        // Right aligned at the left edge: kept on the screen.
        {TPM_RIGHTALIGN, 5, 10, [](const RECT& r, int, int) { return r.left == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // Flags alone do not identify a row, as TPM_RIGHTALIGN occurs twice; x tells 500 from 5.
        SCOPED_TRACE(c.x);
        step_ = 0;
        script_ = {grab};
        Track(m.menu, c.flags, c.x, c.y);
        EXPECT_TRUE(c.check(shown, c.x, c.y)) << shown.left << "," << shown.top << " " << shown.right << ","
                                                << shown.bottom;
        EXPECT_LE(shown.right, 1024);
        EXPECT_LE(shown.bottom, 768);
        EXPECT_GE(shown.left, 0);
        EXPECT_GE(shown.top, 0);
    }
}

TEST_F(PopupTest, TimerCanDriveTheMenuWithoutNotifications)
{
    SampleMenu m;
    // The timer callback captures nothing, so the counter must be static. It is zeroed separately
    // below because a static keeps its value if the test is repeated in one process.
    static int ticks;
    ticks = 0;
    // TPM_NONOTIFY keeps the menu's messages from the owner, so the script is not available to
    // press keys. The timer works because the menu's own loop dispatches it while Track blocks.
    SetTimer(owner_, 7, 10, [](HWND hwnd, UINT, UINT_PTR id, DWORD) {
        if (++ticks == 1)
            PlatPressKey(VK_DOWN);
        else if (ticks == 2)
            PlatPressKey(VK_RETURN);
        else
            KillTimer(hwnd, id);
    });
    EXPECT_EQ(Track(m.menu, TPM_RETURNCMD | TPM_NONOTIFY), static_cast<int>(ID_OPEN));
    // The second tick already closes the menu, so the third, which would stop the timer, may not
    // have come yet.
    KillTimer(owner_, 7);
}

TEST_F(PopupTest, OpenMenuPicture)
{
    SampleMenu m;
    TempFolder dir("zkmenu");
    // Filled in by the step while the menu is open and checked after Track returns, when the
    // window no longer exists.
    bool saved = false;
    COLORREF highlightPixel = 0;
    script_ = {[&] { HoverItem(m.menu, 4); },
               [&] {
                   HWND top = menuWindow_;
                   RECT all;
                   GetWindowRect(top, &all);
                   // Walks the top-level windows of the menu class and paints what is still
                   // pending, so neither picture shows a half-drawn menu.
                   for (HWND w = FindWindowA("#32768", nullptr); w; w = FindWindowExA(nullptr, w, "#32768", nullptr))
                       UpdateWindow(w);
                   // ZK_KEEP_MENU_PNG: a folder to look at the pictures in.
                   saved = SaveWindowShot(top, dir, "menu.png", "ZK_KEEP_MENU_PNG");
                   RECT sub;
                   GetMenuItemRect(nullptr, m.recent, 0, &sub);
                   // The submenu's window handle is not reported separately here, so it is looked
                   // up from a point two pixels inside its first item.
                   KeepWindowShot(WindowFromPoint(POINT{sub.left + 2, sub.top + 2}), "submenu.png", "ZK_KEEP_MENU_PNG");
                   // The highlighted submenu item is drawn in the highlight colour.
                   RECT item;
                   GetMenuItemRect(nullptr, m.menu, 4, &item);
                   HDC dc = GetDC(top);
                   // Subtracting the window's origin turns the item's screen position into one
                   // within the menu window. Two pixels in from the corner, the sample hits the
                   // item's background rather than its text.
                   highlightPixel = GetPixel(dc, item.left - all.left + 2, item.top - all.top + 2);
                   ReleaseDC(top, dc);
                   // The first Escape closes the submenu and the second the menu itself, which
                   // ends the loop. Track still reports success, as a cancelled menu is not an
                   // error.
                   PlatPressKey(VK_ESCAPE);
                   PlatPressKey(VK_ESCAPE);
               }};
    EXPECT_TRUE(Track(m.menu, 0));
    EXPECT_TRUE(saved);
    EXPECT_EQ(highlightPixel, GetSysColor(COLOR_HIGHLIGHT));
}

} // namespace
