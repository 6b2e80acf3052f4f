// The folder browser: driven through the dialog hook, answered by its own
// hook, and its item lists.
#include "plat/shell.h"
#include "plat/user.h"

#include "TempFolder.h"
#include "ListTexts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// What the current test does once the dialog is up. The scripts capture test locals by reference,
// so TearDown clears it.
std::function<void(HWND)> gScript;

void DialogHook(HWND dialog)
{
    if (gScript)
        gScript(dialog);
}

// What the callback saw, and what it does on BFFM_INITIALIZED.
struct Calls {
    std::string preselect;
    // Starts as neither TRUE nor FALSE, so a test can tell when the message was not sent.
    BOOL preselectAnswer = -1;
    std::vector<std::string> changes;
    std::vector<std::string> validations;
    // Nonzero keeps the dialog open after a name that failed validation.
    int validateAnswer = 0;
};

// Receives the fixture's calls_ through info_.lParam and records each notification there.
int Callback(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data)
{
    Calls* calls = reinterpret_cast<Calls*>(data);
    // The selection is set from inside the callback, as a program would do it, and the dialog's
    // answer is kept for the test.
    if (msg == BFFM_INITIALIZED && !calls->preselect.empty())
        calls->preselectAnswer = static_cast<BOOL>(
            SendMessageA(hwnd, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(calls->preselect.c_str())));
    if (msg == BFFM_SELCHANGED) {
        char path[MAX_PATH];
        SHGetPathFromIDListA(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path);
        calls->changes.push_back(path);
    }
    if (msg == BFFM_VALIDATEFAILEDA) {
        calls->validations.push_back(reinterpret_cast<const char*>(lParam));
        return calls->validateAnswer;
    }
    return 0;
}

std::string ItemText(HWND dialog, int id)
{
    char text[1024] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// Sends the command a clicked button sends. SendMessageA returns after it is handled, so a script
// can look at the result at once.
void Press(HWND dialog, int id)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Takes ownership of the list and frees it, so the caller must not use it again.
std::string PathOf(PIDLIST_ABSOLUTE pidl)
{
    char path[MAX_PATH] = {};
    EXPECT_TRUE(SHGetPathFromIDListA(pidl, path));
    ILFree(pidl);
    return path;
}

class BrowseFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char cwd[4096] = {};
        GetCurrentDirectoryA(sizeof cwd, cwd);
        cwd_ = cwd;
        root_ = dir_.Path();
        // Drops the last character so that paths can be built as root_ + "/B".
        root_.pop_back();
        // The mixed case tests the sort order, and .hidden and file.txt should stay out of the
        // list. "a" comes before "a/inner" because create_directory does not make parents.
        for (const char* name : {"c", "B", "a", "a/inner", ".hidden"})
            std::filesystem::create_directory(dir_.File(name));
        std::ofstream(dir_.File("file.txt")) << "x";
        SetCurrentDirectoryA(root_.c_str());
        PlatSetDialogHook(DialogHook);
        info_.lpszTitle = "Choose the folder for the recordings";
        info_.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
        info_.lpfn = Callback;
        info_.lParam = reinterpret_cast<LPARAM>(&calls_);
        info_.pszDisplayName = name_;
    }
    void TearDown() override
    {
        PlatSetDialogHook(nullptr);
        PlatSetBrowseFolderHook(nullptr);
        gScript = nullptr;
        // The current directory belongs to the whole process, so it is put back for later tests,
        // and before dir_ is destroyed.
        SetCurrentDirectoryA(cwd_.c_str());
        PlatPumpMessages();
    }

    TempFolder dir_{"zkbrowse"};
    std::string root_;
    std::string cwd_;
    Calls calls_;
    char name_[MAX_PATH] = {};
    BROWSEINFOA info_{};
};

TEST_F(BrowseFolderTest, CallbackPreselectsAFolderThatOkAnswers)
{
    calls_.preselect = root_ + "/B";
    std::string lookIn, selected, title;
    std::vector<std::string> items;
    // The texts are copied out because the dialog is gone by the time SHBrowseForFolderA returns
    // and they are compared.
    gScript = [&](HWND d) {
        lookIn = ItemText(d, PLAT_BROWSE_FOLDER);
        items = ListBoxTexts(GetDlgItem(d, PLAT_BROWSE_LIST));
        selected = ListBoxSelection(GetDlgItem(d, PLAT_BROWSE_LIST));
        title = ItemText(d, PLAT_BROWSE_TITLE);
        UpdateWindow(d);
        EXPECT_TRUE(PlatSaveWindowPng(d, dir_.File("browse.png").c_str()));
        // Saves an extra picture only when the variable is set; the test does not depend on it.
        if (const char* out = std::getenv("ZK_SHOT_DIR"))
            PlatSaveWindowPng(d, (std::string(out) + "/browse-folder.png").c_str());
        // Answers through the keyboard, where the other tests press the button by its command.
        PlatPressKey(VK_RETURN);
    };
    PIDLIST_ABSOLUTE pidl = SHBrowseForFolderA(&info_);
    ASSERT_NE(pidl, nullptr);
    EXPECT_EQ(PathOf(pidl), root_ + "/B");
    EXPECT_STREQ(name_, "B");
    EXPECT_EQ(calls_.preselectAnswer, TRUE);
    EXPECT_EQ(lookIn, root_);
    // The parent comes first, then names sorted without regard to case: plain byte order would put
    // "B" before "a".
    EXPECT_EQ(items, (std::vector<std::string>{"..", "a", "B", "c"}));
    EXPECT_EQ(selected, "B");
    EXPECT_EQ(title, "Choose the folder for the recordings");
    ASSERT_FALSE(calls_.changes.empty());
    EXPECT_EQ(calls_.changes.back(), root_ + "/B");
}

TEST_F(BrowseFolderTest, ListEntriesChooseAndOpenFolders)
{
    std::vector<std::string> inA;
    // Both flags start at the opposite of the expected value, so a script that never ran fails the
    // test.
    BOOL refused = TRUE;
    BOOL byList = FALSE;
    std::string chosenByList;
    gScript = [&](HWND d) {
        PIDLIST_ABSOLUTE c = ILCreateFromPathA((root_ + "/c").c_str());
        // FALSE in wParam means lParam is an item list; TRUE, as below, means it is a path string.
        byList = static_cast<BOOL>(SendMessageA(d, BFFM_SETSELECTIONA, FALSE, reinterpret_cast<LPARAM>(c)));
        ILFree(c);
        chosenByList = ListBoxSelection(GetDlgItem(d, PLAT_BROWSE_LIST));
        refused = static_cast<BOOL>(SendMessageA(d, BFFM_SETSELECTIONA, TRUE,
                                                 reinterpret_cast<LPARAM>((root_ + "/file.txt").c_str())));
        HWND list = GetDlgItem(d, PLAT_BROWSE_LIST);
        // The second entry, "a", opened by a double click.
        int row = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
        // Aims at the middle of the second row: with rows 16 high, y is 24. The later click at row
        // / 2, 8, hits the first.
        PlatDoubleClickWindow(list, 5, row + row / 2, 0);
        PlatPumpMessages();
        inA = ListBoxTexts(GetDlgItem(d, PLAT_BROWSE_LIST));
        // ".." chosen, then OK: the parent of "a".
        PlatClickWindow(list, 5, row / 2, 0);
        PlatPumpMessages();
        Press(d, IDOK);
    };
    PIDLIST_ABSOLUTE pidl = SHBrowseForFolderA(&info_);
    ASSERT_NE(pidl, nullptr);
    EXPECT_FALSE(refused);
    EXPECT_TRUE(byList);
    EXPECT_EQ(chosenByList, "c");
    EXPECT_EQ(inA, (std::vector<std::string>{"..", "inner"}));
    EXPECT_EQ(PathOf(pidl), root_);
    EXPECT_EQ(calls_.changes.back(), root_);
}

TEST_F(BrowseFolderTest, NewFolderButtonShowsWithTheNewStyleUnlessForbidden)
{
    struct Case {
        UINT flags;
        bool shown;
    } cases[] = {
        {BIF_NEWDIALOGSTYLE, true},
        {BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON, false},
        {BIF_RETURNONLYFSDIRS, false},
    };
    for (const Case& c : cases) {
        info_.ulFlags = c.flags;
        // Starts wrong on purpose, so the check fails if the script does not run.
        bool shown = !c.shown;
        gScript = [&](HWND d) {
            shown = GetDlgItem(d, PLAT_BROWSE_NEWFOLDER) != nullptr;
            Press(d, IDCANCEL);
        };
        EXPECT_EQ(SHBrowseForFolderA(&info_), nullptr);
        EXPECT_EQ(shown, c.shown) << c.flags;
    }
}

TEST_F(BrowseFolderTest, NewFolderIsMadeInTheSelectionAndChosen)
{
    calls_.preselect = root_ + "/c";
    std::string second;
    gScript = [&](HWND d) {
        Press(d, PLAT_BROWSE_NEWFOLDER);
        EXPECT_EQ(ListBoxSelection(GetDlgItem(d, PLAT_BROWSE_LIST)), "New Folder");
        // Making a folder selects it, so "c" is chosen again; otherwise the second folder would be
        // made inside the first and need no number.
        SendMessageA(d, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>((root_ + "/c").c_str()));
        Press(d, PLAT_BROWSE_NEWFOLDER);
        second = ListBoxSelection(GetDlgItem(d, PLAT_BROWSE_LIST));
        Press(d, IDOK);
    };
    PIDLIST_ABSOLUTE pidl = SHBrowseForFolderA(&info_);
    ASSERT_NE(pidl, nullptr);
    EXPECT_EQ(second, "New Folder (2)");
    EXPECT_EQ(PathOf(pidl), root_ + "/c/New Folder (2)");
    EXPECT_TRUE(std::filesystem::is_directory(root_ + "/c/New Folder"));
}

TEST_F(BrowseFolderTest, EditBoxTakesATypedFolderAndValidatesOthers)
{
    info_.ulFlags = BIF_EDITBOX | BIF_VALIDATE;
    // An existing name is accepted without validation. For "missing" the callback is asked once:
    // answer 0 closes the dialog with no folder, while answer 1 keeps it open, and OK on the
    // emptied field then gives the preselected "/a".
    struct Case {
        const char* typed;
        int validateAnswer;
        const char* answer;  // null: no folder
        size_t validations;
    } cases[] = {
        {"inner", 0, "/a/inner", 0},
        {"missing", 0, nullptr, 1},
        {"missing", 1, "/a", 1},  // stays; then OK with the field emptied
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Reset in place, so counts start at zero and the pointer in info_.lParam stays good.
        calls_ = Calls{};
        calls_.preselect = root_ + "/a";
        calls_.validateAnswer = c.validateAnswer;
        std::string shown;
        gScript = [&](HWND d) {
            shown = ItemText(d, PLAT_BROWSE_EDIT);
            SetDlgItemTextA(d, PLAT_BROWSE_EDIT, c.typed);
            Press(d, IDOK);
            if (c.validateAnswer) {
                // A refused name stays in the field for the user to correct.
                EXPECT_EQ(ItemText(d, PLAT_BROWSE_EDIT), c.typed);
                SetDlgItemTextA(d, PLAT_BROWSE_EDIT, "");
                Press(d, IDOK);
            }
        };
        PIDLIST_ABSOLUTE pidl = SHBrowseForFolderA(&info_);
        EXPECT_EQ(shown, "a");
        EXPECT_EQ(calls_.validations.size(), c.validations);
        if (c.validations) {
            EXPECT_EQ(calls_.validations[0], c.typed);
        }
        if (c.answer) {
            ASSERT_NE(pidl, nullptr);
            EXPECT_EQ(PathOf(pidl), root_ + c.answer);
        } else {
            EXPECT_EQ(pidl, nullptr);
            // Releases the list if the expectation above failed; otherwise it is null, which
            // ILFree accepts.
            ILFree(pidl);
        }
    }
}

std::string gHookSelection;
// Stands in for the dialog. The buffer arrives holding the current selection, and overwriting it
// changes the folder returned.
BOOL AnswerOther(LPBROWSEINFOA info, LPCSTR selection, LPSTR chosen)
{
    gHookSelection = selection;
    EXPECT_STREQ(chosen, selection);
    EXPECT_EQ(info->ulFlags, static_cast<UINT>(BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE));
    std::strcpy(chosen, (std::string(selection) + "/inner").c_str());
    return TRUE;
}
BOOL Decline(LPBROWSEINFOA, LPCSTR, LPSTR)
{
    return FALSE;
}

// The preselection reaches the hook only through Callback's BFFM_SETSELECTIONA, so this also shows
// that the callback is initialised before the hook is asked.
TEST_F(BrowseFolderTest, HookAnswersWithoutShowingAndSeesThePreselection)
{
    gScript = [](HWND) { ADD_FAILURE() << "the browser was shown"; };
    calls_.preselect = root_ + "/a";
    PlatSetBrowseFolderHook(AnswerOther);
    PIDLIST_ABSOLUTE pidl = SHBrowseForFolderA(&info_);
    EXPECT_EQ(gHookSelection, root_ + "/a");
    ASSERT_NE(pidl, nullptr);
    EXPECT_EQ(PathOf(pidl), root_ + "/a/inner");
    EXPECT_STREQ(name_, "inner");
    PlatSetBrowseFolderHook(Decline);
    EXPECT_EQ(SHBrowseForFolderA(&info_), nullptr);
}

TEST_F(BrowseFolderTest, ItemListsHoldAbsolutePathsThatFitTheBuffer)
{
    // Filled beforehand to show that a failed call empties the buffer.
    char path[MAX_PATH] = "stale";
    EXPECT_FALSE(SHGetPathFromIDListA(nullptr, path));
    EXPECT_STREQ(path, "");
    EXPECT_EQ(ILCreateFromPathA("relative/path"), nullptr);
    EXPECT_EQ(ILCreateFromPathA(""), nullptr);
    // "." disappears, "takes/.." cancels out and the trailing slash goes.
    EXPECT_EQ(PathOf(ILCreateFromPathA("/music/./takes/../mixes/")), "/music/mixes");
    // The slash plus MAX_PATH letters is too long for the buffer, yet the list itself can be made;
    // only reading it back fails.
    PIDLIST_ABSOLUTE longList = ILCreateFromPathA(("/" + std::string(MAX_PATH, 'x')).c_str());
    ASSERT_NE(longList, nullptr);
    EXPECT_FALSE(SHGetPathFromIDListA(longList, path));
    EXPECT_STREQ(path, "");
    ILFree(longList);
    ILFree(nullptr);
}

} // namespace
