// The open and save dialogs: the record's checks, the test hook, and the
// real dialog driven through the dialog hook.
#include "plat/user.h"

#include "TempFolder.h"
#include "ListTexts.h"
#include "WindowShot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// The hooks are plain functions, so whatever a test wants done inside the dialog reaches them
// through these globals. A script has to see to it that the dialog closes, or the call under test
// would keep waiting.
std::function<void(HWND)> gScript;
std::vector<std::string> gBoxTexts;
std::function<int(const std::string&)> gBoxAnswer;

void DialogHook(HWND dialog)
{
    if (gScript)
        gScript(dialog);
}

// Stands in for the message box: it records the text and answers at once. Without gBoxAnswer the
// answer is IDOK.
int BoxHook(HWND, LPCSTR text, LPCSTR, UINT)
{
    gBoxTexts.push_back(text);
    return gBoxAnswer ? gBoxAnswer(text) : IDOK;
}

std::string ItemText(HWND dialog, int id)
{
    char text[1024] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// Puts a name in the name field and presses OK, at once.
void Choose(HWND dialog, const char* name)
{
    SetDlgItemTextA(dialog, edt1, name);
    // Sent, not posted, so OK has been dealt with when Choose returns. The caller can then test
    // whether the dialog is still there; a folder, a pattern or a refused name leaves it open.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// Posted, so the dialog closes only after the script has returned.
void Cancel(HWND dialog)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

// Pairs of label and pattern, each ended by a NUL. The last written NUL and the literal's own form
// the empty entry that ends the list. nFilterIndex counts these pairs from 1: audio, text, all
// files.
const char kFilter[] = "Audio\0*.mp3;*.wav\0Text (*.txt)\0*.txt\0All Files\0*.*\0";

// Opens the real dialogs on a temporary folder with known files and checks the answers left in
// ofn_ and file_. A test sets gScript, then calls GetOpenFileNameA or GetSaveFileNameA. DialogHook
// runs the script with the dialog's handle while that call is in progress, so the results can be
// checked once it returns.
class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A dialog without OFN_NOCHANGEDIR changes the process's current directory, so the old one
        // is kept for TearDown.
        char cwd[4096] = {};
        GetCurrentDirectoryA(sizeof cwd, cwd);
        cwd_ = cwd;
        folder_ = dir_.Path();
        folder_.pop_back();  // without its trailing '/'
        // The names mix upper and lower case, files and folders, and one starting with a dot, so
        // that the sorting, the filter and the hiding of files can all be told apart.
        for (const char* name : {"b.WAV", "a.mp3", "notes.txt", ".hidden.wav", "Sub/inner.wav", "other/x.txt"}) {
            std::string path = dir_.File(name);
            // Creates the folder part of each name. For names directly in the temporary folder it
            // exists already, so the result is ignored.
            CreateDirectoryA(path.substr(0, path.find_last_of('/')).c_str(), nullptr);
            std::ofstream(path) << "x";
        }
        PlatSetDialogHook(DialogHook);
        PlatSetMessageBoxHook(BoxHook);
        PlatSetFileDialogHook(nullptr);
        file_.assign(1024, '\0');
        ofn_ = OPENFILENAMEA{};
        ofn_.lStructSize = sizeof ofn_;
        ofn_.lpstrFilter = kFilter;
        ofn_.nFilterIndex = 1;
        // The record points into file_'s own storage. Tests must therefore refill file_ at its
        // present size; growing it could move the buffer and leave this pointer stale.
        ofn_.lpstrFile = file_.data();
        ofn_.nMaxFile = static_cast<DWORD>(file_.size());
        ofn_.lpstrInitialDir = folder_.c_str();
        ofn_.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    }
    void TearDown() override
    {
        PlatSetDialogHook(nullptr);
        PlatSetMessageBoxHook(nullptr);
        PlatSetFileDialogHook(nullptr);
        // Scripts hold references to locals of the test that set them, so they must not outlive
        // it.
        gScript = nullptr;
        gBoxAnswer = nullptr;
        gBoxTexts.clear();
        // Done before dir_ is destroyed, so the process no longer stands in the temporary folder
        // by then.
        SetCurrentDirectoryA(cwd_.c_str());
        PlatPumpMessages();
    }
    // Stops at the first NUL. For an answer with several files that is only the folder, so that
    // test compares file_ itself.
    std::string Answer() const { return std::string(file_.c_str()); }

    TempFolder dir_{"zkfiledlg"};
    std::string folder_;
    std::string cwd_;
    std::string file_;
    OPENFILENAMEA ofn_{};
};

TEST_F(FileDialogTest, ListsSubfoldersFirstThenTheFilesOfTheFilterSortedWithoutCase)
{
    std::vector<std::string> shown, afterFilter, afterTypedPattern;
    std::string lookIn;
    gScript = [&](HWND d) {
        lookIn = ItemText(d, edt2);
        shown = ListBoxTexts(GetDlgItem(d, lst1));
        EXPECT_EQ(ComboBoxTexts(GetDlgItem(d, cmb1)), (std::vector<std::string>{"Audio", "Text (*.txt)", "All Files"}));
        // The combo box counts from 0 while nFilterIndex counts from 1, so filter 1 is item 0.
        EXPECT_EQ(SendDlgItemMessageA(d, cmb1, CB_GETCURSEL, 0, 0), 0);
        // The user picks the second filter with the keyboard.
        SetFocus(GetDlgItem(d, cmb1));
        PlatPressKey(VK_DOWN);
        PlatPumpMessages();
        afterFilter = ListBoxTexts(GetDlgItem(d, lst1));
        // A name with wildcards does not close the dialog but becomes the filter. Its capitals
        // must still find notes.txt.
        Choose(d, "*.T?T");
        afterTypedPattern = ListBoxTexts(GetDlgItem(d, lst1));
        UpdateWindow(d);
        EXPECT_TRUE(SaveWindowShot(d, dir_, "open-dialog.png", "ZK_SHOT_DIR"));
        Cancel(d);
    };
    EXPECT_FALSE(GetOpenFileNameA(&ofn_));
    // Cancelling also returns FALSE, and an error code of 0 tells it apart from a failure.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(lookIn, folder_);
    // "other/" comes before "Sub/" because case is ignored. The file starting with a dot is
    // missing although its extension matches.
    EXPECT_EQ(shown, (std::vector<std::string>{"other/", "Sub/", "a.mp3", "b.WAV"}));
    EXPECT_EQ(afterFilter, (std::vector<std::string>{"other/", "Sub/", "notes.txt"}));
    EXPECT_EQ(afterTypedPattern, afterFilter);
}

TEST_F(FileDialogTest, TypingANameAndEnterAnswersItsPath)
{
    ofn_.Flags = OFN_HIDEREADONLY;  // the folder becomes the current directory
    char title[64] = {};
    ofn_.lpstrFileTitle = title;
    ofn_.nMaxFileTitle = sizeof title;
    gScript = [&](HWND) {
        // No field is focused first and nothing is pumped here: the keys wait for the dialog's own
        // loop and must land in the name field.
        PlatTypeText("song.ogg");
        PlatPressKey(VK_RETURN);
    };
    ASSERT_TRUE(GetSaveFileNameA(&ofn_));
    std::string expected = folder_ + "/song.ogg";
    EXPECT_EQ(Answer(), expected);
    // Offsets into the answer: the name starts one past the slash after the folder, and the
    // extension "ogg" is the last three characters.
    EXPECT_EQ(ofn_.nFileOffset, folder_.size() + 1);
    EXPECT_EQ(ofn_.nFileExtension, expected.size() - 3);
    EXPECT_STREQ(title, "song.ogg");
    EXPECT_EQ(ofn_.nFilterIndex, 1u);
    char cwd[4096] = {};
    GetCurrentDirectoryA(sizeof cwd, cwd);
    EXPECT_EQ(std::string(cwd), folder_);
}

TEST_F(FileDialogTest, TheNameFieldHasTheFocusAndTheDialogTheTitle)
{
    ofn_.lpstrTitle = "Save File";
    std::string caption;
    bool focusInName = false;
    gScript = [&](HWND d) {
        focusInName = GetFocus() == GetDlgItem(d, edt1);
        char text[64] = {};
        GetWindowTextA(d, text, sizeof text);
        caption = text;
        Cancel(d);
    };
    EXPECT_FALSE(GetSaveFileNameA(&ofn_));
    EXPECT_TRUE(focusInName);
    EXPECT_EQ(caption, "Save File");
}

TEST_F(FileDialogTest, DefaultExtensionComesFromTheChosenFilterThenFromTheRecord)
{
    struct Case {
        DWORD filterIndex;
        const char* defExt;
        const char* typed;
        const char* expected;
    } cases[] = {
        {1, "txt", "song", "song.mp3"},             // the filter's first pattern
        {3, "*.mpg;*.mpeg", "song", "song.mpg"},    // "*.*" names none: the record's
        {3, nullptr, "song", "song"},               // no default extension at all
        {1, "txt", "song.ogg", "song.ogg"},         // an extension was typed
        {0, "wav", "song", "song.mp3"},             // index 0 starts on the first filter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + std::string(" ") + (c.defExt ? c.defExt : "null"));
        // Without this the previous answer would be the next dialog's starting name.
        file_.assign(file_.size(), '\0');
        ofn_.nFilterIndex = c.filterIndex;
        ofn_.lpstrDefExt = c.defExt;
        gScript = [&](HWND d) { Choose(d, c.typed); };
        ASSERT_TRUE(GetSaveFileNameA(&ofn_));
        EXPECT_EQ(Answer(), folder_ + "/" + c.expected);
        // An index of 0 comes back as 1, the filter actually used.
        EXPECT_EQ(ofn_.nFilterIndex, c.filterIndex ? c.filterIndex : 1u);
    }
}

TEST_F(FileDialogTest, OpeningTakesAnExistingNameAsTyped)
{
    std::ofstream(dir_.File("plain")) << "x";
    ofn_.lpstrDefExt = "wav";
    gScript = [&](HWND d) { Choose(d, "plain"); };
    ASSERT_TRUE(GetOpenFileNameA(&ofn_));
    // "plain" exists as typed, so no ".wav" is added. Below, "a" does not exist and gets the
    // record's "mp3", since the third filter names no extension.
    EXPECT_EQ(Answer(), folder_ + "/plain");
    gScript = [&](HWND d) { Choose(d, "a"); };
    ofn_.lpstrDefExt = "mp3";
    ofn_.nFilterIndex = 3;
    ASSERT_TRUE(GetOpenFileNameA(&ofn_));
    EXPECT_EQ(Answer(), folder_ + "/a.mp3");
}

TEST_F(FileDialogTest, OverwritePromptAsksAndNoKeepsTheDialog)
{
    struct Case {
        int answer;
        BOOL result;
    } cases[] = {{IDYES, TRUE}, {IDNO, FALSE}};
    for (const Case& c : cases) {
        gBoxTexts.clear();
        HWND dialog = nullptr;
        gScript = [&](HWND d) {
            dialog = d;
            Choose(d, "notes.txt");
            // The box is answered while Choose is still running. After Yes the window is already
            // gone, and only after No does the script have to cancel.
            if (IsWindow(d))
                Cancel(d);  // No left the dialog open
        };
        gBoxAnswer = [&](const std::string&) { return c.answer; };
        ofn_.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT;
        EXPECT_EQ(GetSaveFileNameA(&ofn_), c.result);
        // Exactly one question may be asked, whichever answer it gets.
        ASSERT_EQ(gBoxTexts.size(), 1u);
        EXPECT_EQ(gBoxTexts[0], folder_ + "/notes.txt already exists.\nDo you want to replace it?");
        if (c.result) {
            EXPECT_EQ(Answer(), folder_ + "/notes.txt");
        }
    }
    // Without the flag nobody is asked.
    gBoxTexts.clear();
    ofn_.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    gScript = [&](HWND d) { Choose(d, "notes.txt"); };
    EXPECT_TRUE(GetSaveFileNameA(&ofn_));
    EXPECT_TRUE(gBoxTexts.empty());
}

TEST_F(FileDialogTest, MustExistFlagsRefuseMissingFilesAndFolders)
{
    struct Case {
        DWORD flags;
        const char* typed;
        const char* message;  // the box's second line, or null for none
    } cases[] = {
        {OFN_FILEMUSTEXIST, "missing.mp3", "File not found."},
        {OFN_FILEMUSTEXIST, "nowhere/a.mp3", "Path does not exist."},
        {OFN_PATHMUSTEXIST, "nowhere/a.mp3", "Path does not exist."},
        {OFN_PATHMUSTEXIST, "missing.mp3", nullptr},
        {0, "nowhere/a.mp3", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        gBoxTexts.clear();
        ofn_.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | c.flags;
        gScript = [&](HWND d) {
            Choose(d, c.typed);
            if (IsWindow(d))
                Cancel(d);
        };
        BOOL result = GetOpenFileNameA(&ofn_);
        if (c.message) {
            EXPECT_FALSE(result);
            ASSERT_EQ(gBoxTexts.size(), 1u);
            // The line breaks on both sides check that the message stands on a line of its own.
            EXPECT_NE(gBoxTexts[0].find(std::string("\n") + c.message + "\n"), std::string::npos) << gBoxTexts[0];
        } else {
            EXPECT_TRUE(result);
            EXPECT_TRUE(gBoxTexts.empty());
            EXPECT_EQ(Answer(), folder_ + "/" + c.typed);
        }
    }
}

TEST_F(FileDialogTest, SeveralQuotedNamesAnswerTheFolderAndEachName)
{
    ofn_.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST;
    gScript = [&](HWND d) { Choose(d, "\"a.mp3\" \"b.WAV\" \"notes.txt\""); };
    ASSERT_TRUE(GetOpenFileNameA(&ofn_));
    // Built piece by piece so that the NULs stay in the string: the folder, each name, then an
    // empty entry as the end.
    std::string expected = folder_ + '\0' + "a.mp3" + '\0' + "b.WAV" + '\0' + "notes.txt" + '\0' + '\0';
    EXPECT_EQ(file_.substr(0, expected.size()), expected);
    // The NUL after the folder takes the place of the slash, so the first name's offset is the
    // same as in a full path. With several names no single extension exists, hence the 0.
    EXPECT_EQ(ofn_.nFileOffset, folder_.size() + 1);
    EXPECT_EQ(ofn_.nFileExtension, 0u);

    // One name alone is its full path, ended by two NULs.
    gScript = [&](HWND d) { Choose(d, "\"a.mp3\""); };
    ASSERT_TRUE(GetOpenFileNameA(&ofn_));
    expected = folder_ + "/a.mp3" + '\0' + '\0';
    EXPECT_EQ(file_.substr(0, expected.size()), expected);
    EXPECT_EQ(ofn_.nFileOffset, folder_.size() + 1);
}

TEST_F(FileDialogTest, AnAnswerLongerThanTheBufferFailsWithTheSizeNeeded)
{
    std::string small(12, '\0');
    ofn_.lpstrFile = small.data();
    ofn_.nMaxFile = static_cast<DWORD>(small.size());
    gScript = [&](HWND d) { Choose(d, "notes.txt"); };
    EXPECT_FALSE(GetSaveFileNameA(&ofn_));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    WORD needed = 0;
    // On this failure the buffer's first two bytes hold the size required: the folder,
    // "/notes.txt" and the terminator, or the folder's length plus 11.
    std::memcpy(&needed, small.data(), sizeof needed);
    EXPECT_EQ(needed, folder_.size() + std::string("/notes.txt").size() + 1);
}

TEST_F(FileDialogTest, FoldersOpenByNameByDoubleClickAndUp)
{
    std::string inSub, listedInSub, afterUp, afterDoubleClick;
    gScript = [&](HWND d) {
        // Naming a folder opens it instead of answering, and the name field is emptied for the
        // next entry.
        Choose(d, "Sub");
        inSub = ItemText(d, edt2);
        listedInSub = ListBoxTexts(GetDlgItem(d, lst1)).empty() ? "" : ListBoxTexts(GetDlgItem(d, lst1))[0];
        EXPECT_EQ(ItemText(d, edt1), "");
        // This button leads to the parent folder, from "Sub" back to the starting one.
        SendDlgItemMessageA(d, psh1, BM_CLICK, 0, 0);
        afterUp = ItemText(d, edt2);
        // "other/" is the first entry.
        HWND list = GetDlgItem(d, lst1);
        PlatDoubleClickWindow(list, 5, 5, 0);
        // The double-click is simulated input and has to be pumped before the folder can be read.
        PlatPumpMessages();
        afterDoubleClick = ItemText(d, edt2);
        Choose(d, "x.txt");
    };
    ofn_.nFilterIndex = 3;
    ASSERT_TRUE(GetOpenFileNameA(&ofn_));
    EXPECT_EQ(inSub, folder_ + "/Sub");
    EXPECT_EQ(listedInSub, "inner.wav");
    EXPECT_EQ(afterUp, folder_);
    EXPECT_EQ(afterDoubleClick, folder_ + "/other");
    EXPECT_EQ(Answer(), folder_ + "/other/x.txt");
}

TEST_F(FileDialogTest, FirstFolderComesFromTheFileThenTheInitialFolder)
{
    struct Case {
        std::string file;
        const char* initialDir;
        std::string folder;
        std::string name;
    } cases[] = {
        {folder_ + "/Sub/take.wav", folder_.c_str(), folder_ + "/Sub", "take.wav"},
        {"take.wav", folder_.c_str(), folder_, "take.wav"},
        {folder_ + "/gone/take.wav", folder_.c_str(), folder_, "take.wav"},
        {folder_ + "/other", nullptr, folder_ + "/other", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        file_.assign(file_.size(), '\0');
        // Replaces as many bytes as it writes, so file_ keeps its length and the NULs after the
        // name.
        file_.replace(0, c.file.size(), c.file);
        ofn_.lpstrInitialDir = c.initialDir;
        std::string folder, name;
        gScript = [&](HWND d) {
            folder = ItemText(d, edt2);
            name = ItemText(d, edt1);
            Cancel(d);
        };
        EXPECT_FALSE(GetOpenFileNameA(&ofn_));
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(name, c.name);
    }
}

TEST_F(FileDialogTest, ReadOnlyBoxShowsUnlessHiddenAndAnswersInTheFlags)
{
    ofn_.Flags = OFN_NOCHANGEDIR;
    gScript = [&](HWND d) {
        ASSERT_NE(GetDlgItem(d, chx1), nullptr);
        CheckDlgButton(d, chx1, BST_CHECKED);
        Choose(d, "a.mp3");
    };
    ASSERT_TRUE(GetOpenFileNameA(&ofn_));
    // The state of the box comes back in the record's own Flags, which is why they are set afresh
    // for the second call.
    EXPECT_TRUE(ofn_.Flags & OFN_READONLY);
    ofn_.Flags = OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    // Starts as true, so the check at the end fails if the script never ran.
    bool box = true;
    gScript = [&](HWND d) {
        box = GetDlgItem(d, chx1) != nullptr;
        Cancel(d);
    };
    GetOpenFileNameA(&ofn_);
    EXPECT_FALSE(box);
}

BOOL AnswerTwoFiles(LPOPENFILENAMEA ofn, BOOL save)
{
    EXPECT_FALSE(save);
    // The written NUL and the literal's own end the list, and sizeof copies both.
    const char answer[] = "/music\0one.mp3\0two.wav\0";
    std::memcpy(ofn->lpstrFile, answer, sizeof answer);
    ofn->nFilterIndex = 2;
    return TRUE;
}

BOOL AnswerOneFile(LPOPENFILENAMEA ofn, BOOL save)
{
    EXPECT_TRUE(save);
    std::strcpy(ofn->lpstrFile, "/music/take.one.wav");
    return TRUE;
}

int gHookCalls = 0;
BOOL CountCalls(LPOPENFILENAMEA, BOOL)
{
    ++gHookCalls;
    // FALSE stands for a cancelled dialog.
    return FALSE;
}

TEST_F(FileDialogTest, HookAnswersInPlaceOfTheDialogWithOffsetsSet)
{
    gScript = [](HWND) { ADD_FAILURE() << "no dialog is shown"; };
    ofn_.Flags |= OFN_ALLOWMULTISELECT;
    PlatSetFileDialogHook(AnswerTwoFiles);
    ASSERT_TRUE(GetOpenFileNameA(&ofn_));
    // "/music" and its NUL take 7 bytes, so the first name starts at 7. The hook set no offsets:
    // they are worked out from the buffer afterwards.
    EXPECT_EQ(ofn_.nFileOffset, 7u);
    EXPECT_EQ(ofn_.nFileExtension, 0u);
    EXPECT_EQ(ofn_.nFilterIndex, 2u);

    ofn_.Flags &= ~static_cast<DWORD>(OFN_ALLOWMULTISELECT);
    PlatSetFileDialogHook(AnswerOneFile);
    ASSERT_TRUE(GetSaveFileNameA(&ofn_));
    EXPECT_EQ(ofn_.nFileOffset, 7u);
    // The extension follows the last dot: in "/music/take.one.wav" the name starts at 7, that dot
    // is at 15 and "wav" at 16.
    EXPECT_EQ(ofn_.nFileExtension, 16u);
}

TEST_F(FileDialogTest, BadRecordsFailBeforeTheDialog)
{
    PlatSetFileDialogHook(CountCalls);
    gHookCalls = 0;
    struct Case {
        const char* what;
        std::function<void(OPENFILENAMEA&)> spoil;
        DWORD error;
    } cases[] = {
        {"size", [](OPENFILENAMEA& o) { o.lStructSize = 12; }, CDERR_STRUCTSIZE},
        {"no buffer", [](OPENFILENAMEA& o) { o.lpstrFile = nullptr; }, CDERR_INITIALIZATION},
        {"control character", [](OPENFILENAMEA& o) { std::strcpy(o.lpstrFile, "bad\x01name"); }, FNERR_INVALIDFILENAME},
        {"name too long", [](OPENFILENAMEA& o) { std::memset(o.lpstrFile, 'n', 300); }, FNERR_INVALIDFILENAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case spoils a copy, so ofn_ stays whole. The copy still points to file_, so the
        // buffer itself has to be emptied between cases.
        OPENFILENAMEA o = ofn_;
        file_.assign(file_.size(), '\0');
        c.spoil(o);
        EXPECT_FALSE(GetSaveFileNameA(&o));
        EXPECT_EQ(CommDlgExtendedError(), c.error);
    }
    // All the bad records were turned down before the hook was asked.
    EXPECT_EQ(gHookCalls, 0);
    OPENFILENAMEA old = ofn_;
    // The shorter, older record size is also valid. The call gets as far as the hook, whose FALSE
    // counts as a cancel and leaves no error.
    old.lStructSize = OPENFILENAME_SIZE_VERSION_400;
    file_.assign(file_.size(), '\0');
    EXPECT_FALSE(GetOpenFileNameA(&old));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(gHookCalls, 1);
}

} // namespace
