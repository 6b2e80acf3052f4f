// A top panel opening and saving its object through the file commands,
// with the file dialog and the message box answered by test hooks.
#include "zkwinui/TopPanel.h"

#include "PanelTestSupport.h"
#include "SettingsFixture.h"
#include "TempFolder.h"
#include "WindowTestSupport.h"
#include "WinuiTestSupport.h"

#include "plat/afx/CommandIds.h"
#include "plat/user.h"
#include "zkbase/ApplicationId.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Drives a top panel's New, Open, Save and Save As, then checks the file, the kept path, the
// object and the broadcasts. Two hooks stand in for the file dialog and the message box: they log
// each call in gPrompts and gMessages, and the dialog hook replies with gAnswer. These are globals
// because the hooks are plain functions, so a test sets gAnswer before the command and TearDown
// empties all three for the next test.
struct FilePrompt {
    BOOL save;
    // Descriptions and patterns alternate, so entry 0 is the first description and entry 1 its
    // pattern.
    std::vector<std::string> filter;
};

std::vector<FilePrompt> gPrompts;
std::string gAnswer; // empty cancels
std::vector<std::string> gMessages;

BOOL AnswerFileDialog(LPOPENFILENAMEA ofn, BOOL save)
{
    FilePrompt prompt{save, {}};
    // The filter is a run of terminated strings closed by an empty one. Stepping by strlen + 1
    // lands on the next string, and at the closing terminator *f is 0 and the loop ends.
    for (const char* f = ofn->lpstrFilter; f && *f; f += strlen(f) + 1)
        prompt.filter.push_back(f);
    // Logged before the answer is looked at, so cancelled prompts count too.
    gPrompts.push_back(prompt);
    // The path needs two terminators after it, hence + 2: a buffer of 260 takes at most 258
    // characters. A longer answer is refused just like a cancel.
    if (gAnswer.empty() || gAnswer.size() + 2 > ofn->nMaxFile)
        return FALSE;
    memcpy(ofn->lpstrFile, gAnswer.c_str(), gAnswer.size() + 1);
    // memcpy already brought the first terminator at index size(); this adds the second one right
    // behind it.
    ofn->lpstrFile[gAnswer.size() + 1] = '\0';
    return TRUE;
}

int AnswerMessageBox(HWND, LPCSTR text, LPCSTR, UINT)
{
    // A null text is stored as an empty string, since std::string cannot be built from a null
    // pointer.
    gMessages.push_back(text ? text : "");
    return IDOK;
}

class SettingsPanel : public CTopPanel {
public:
    SettingsPanel() : CTopPanel(kEmptyPanelTemplate, nullptr) {}
    // Gives the panel the object that its file commands load, save and clean; mSettings lives as
    // long as the panel does.
    CPersistObject* GetObjectA() override { return &mSettings; }
    void Refresh() override { ++mRefreshes; }

    TestSettings mSettings;
    int mRefreshes = 0;
};

class TopPanelTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        PlatSetFileDialogHook(AnswerFileDialog);
        PlatSetMessageBoxHook(AnswerMessageBox);
        ASSERT_TRUE(mPanel.CreateInWindow(mTop));
        mPanel.AddListener(&mLog);
    }
    void TearDown() override
    {
        PlatSetFileDialogHook(nullptr);
        PlatSetMessageBoxHook(nullptr);
        gPrompts.clear();
        gAnswer.clear();
        gMessages.clear();
        WindowFixture::TearDown();
    }

    // Declared first, so it is constructed before the members below and destroyed after them.
    TempRegistry mRegistry;
    StApplicationId mProduct{49853};
    TempFolder mFolder;
    SettingsPanel mPanel;
    BroadcastLog mLog;
};

TEST_F(TopPanelTest, SaveAsWritesTheChosenFileAndOpenReadsItBack)
{
    mPanel.mSettings.Fill();
    const std::string path = mFolder.File("settings.tst");
    gAnswer = path;
    // SendMessage returns only after the command has been handled, so the results can be checked
    // at once.
    mPanel.SendMessage(WM_COMMAND, ID_FILE_SAVE_AS, 0);
    ASSERT_EQ(gPrompts.size(), 1u);
    EXPECT_TRUE(gPrompts[0].save);
    ASSERT_GE(gPrompts[0].filter.size(), 2u);
    EXPECT_EQ(gPrompts[0].filter[0], "Test (*.tst)");
    EXPECT_EQ(gPrompts[0].filter[1], "*.tst");
    EXPECT_EQ(std::string(mPanel.GetFilePath()), path);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(mLog.Count(kTopPanelDataChanged), 1);

    SettingsPanel other;
    ASSERT_TRUE(other.CreateInWindow(mTop));
    BroadcastLog otherLog;
    other.AddListener(&otherLog);
    // gAnswer still holds the saved path, so the open prompt gets the same file.
    other.SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
    ASSERT_EQ(gPrompts.size(), 2u);
    EXPECT_FALSE(gPrompts[1].save);
    ExpectFilled(other.mSettings);
    EXPECT_EQ(std::string(other.GetFilePath()), path);
    EXPECT_EQ(other.mRefreshes, 1);
    EXPECT_EQ(otherLog.Count(kTopPanelDataChanged), 1);
    EXPECT_TRUE(gMessages.empty());
}

TEST_F(TopPanelTest, SavePromptsOnlyWithoutAPathAndThenBroadcastsNothing)
{
    const std::string path = mFolder.File("first.tst");
    gAnswer = path;
    mPanel.OnFileSave();
    EXPECT_EQ(gPrompts.size(), 1u) << "an empty path saves as";
    EXPECT_EQ(mLog.Count(kTopPanelDataChanged), 1);

    // With the file gone, the Load below can succeed only if the second save writes it again. Fill
    // comes after the first save, so the new content must be the filled one.
    std::filesystem::remove(path);
    mPanel.mSettings.Fill();
    mPanel.OnFileSave();
    EXPECT_EQ(gPrompts.size(), 1u) << "no prompt with a path";
    // Still the one broadcast from the first save, which went through Save As.
    EXPECT_EQ(mLog.Count(kTopPanelDataChanged), 1);
    TestSettings loaded;
    ASSERT_TRUE(UPersistUtils::Load(path.c_str(), loaded));
    ExpectFilled(loaded);
}

TEST_F(TopPanelTest, ACancelledPromptChangesNothing)
{
    // GetFilePath returns a reference, so this sets the panel's own path. As it stays empty,
    // OnFileSave prompts as well and makes the third prompt.
    mPanel.GetFilePath() = "";
    mPanel.OnFileSaveAs();
    mPanel.OnFileOpen();
    mPanel.OnFileSave();
    EXPECT_EQ(gPrompts.size(), 3u);
    EXPECT_TRUE(mPanel.GetFilePath().IsEmpty());
    EXPECT_EQ(mPanel.mRefreshes, 0);
    EXPECT_TRUE(mLog.mHeard.empty());
}

TEST_F(TopPanelTest, NewCleansTheObjectAndForgetsThePath)
{
    mPanel.mSettings.Fill();
    // The path is set directly and no file is loaded, so old.tst need not exist.
    mPanel.GetFilePath() = mFolder.File("old.tst").c_str();
    mPanel.SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
    EXPECT_STREQ(mPanel.mSettings.name, "");
    EXPECT_EQ(mPanel.mSettings.number, 0u);
    EXPECT_TRUE(mPanel.GetFilePath().IsEmpty());
    EXPECT_EQ(mLog.Count(kTopPanelDataChanged), 1);
}

TEST_F(TopPanelTest, AFailedSaveOrLoadIsToldWithTheFileName)
{
    // The folder "missing" is never created, so the file cannot be created inside it.
    const std::string unwritable = mFolder.File("missing/settings.tst");
    gAnswer = unwritable;
    mPanel.OnFileSaveAs();
    ASSERT_EQ(gMessages.size(), 1u);
    EXPECT_NE(gMessages[0].find("Cannot save"), std::string::npos) << gMessages[0];
    EXPECT_NE(gMessages[0].find(unwritable), std::string::npos) << gMessages[0];

    const std::string absent = mFolder.File("absent.tst");
    mPanel.mSettings.Fill();
    // LoadData takes the path itself and needs no prompt. The object was filled just before, so a
    // failed load that cleared or half read it would show in the values below.
    mPanel.LoadData(absent.c_str());
    ASSERT_EQ(gMessages.size(), 2u);
    EXPECT_NE(gMessages[1].find("Cannot read"), std::string::npos) << gMessages[1];
    EXPECT_NE(gMessages[1].find(absent), std::string::npos) << gMessages[1];
    EXPECT_STREQ(mPanel.mSettings.name, "Line In") << "the object is left as it was";
    EXPECT_EQ(mPanel.mSettings.number, 4000000000u);
}

TEST_F(TopPanelTest, WithoutAnObjectTheCommandsOnlyKeepThePathAndBroadcast)
{
    // The base class is used directly, without the GetObjectA override that SettingsPanel has.
    CTopPanel plain(kEmptyPanelTemplate, nullptr);
    ASSERT_TRUE(plain.CreateInWindow(mTop));
    BroadcastLog log;
    plain.AddListener(&log);
    const std::string path = mFolder.File("nothing.tst");
    plain.LoadData(path.c_str());
    EXPECT_EQ(std::string(plain.GetFilePath()), path);
    gAnswer = path;
    plain.OnFileSaveAs();
    EXPECT_FALSE(std::filesystem::exists(path));
    // One broadcast came from LoadData and one from OnFileSaveAs, though neither had anything to
    // read or write.
    EXPECT_EQ(log.Count(kTopPanelDataChanged), 2);
    EXPECT_TRUE(gMessages.empty());
}

} // namespace
