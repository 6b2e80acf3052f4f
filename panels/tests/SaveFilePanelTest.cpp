// The "Record to:" panel bound to a recording settings document, headless:
// the path and the existing-file rule both ways, the prompts, the shell
// buttons and the pictures of both templates.
#include "zkpanels/PanelTemplates.h"
#include "zkpanels/SaveFilePanel.h"

#include "zkmedia/AudioCaptureSetting2.h"
#include "zkmedia/MediaFileNameMonitor.h"
#include "zkmedia/SaveFile.h"
#include "zkmedia/VideoType.h"

#include "../res/PanelIds.h"

#include "PanelsTestSupport.h"

#include <cstring>
#include <memory>

namespace {

// Checks the save panel as a two-way view of a CSaveFile: typed paths and clicked radio buttons
// must reach the document, and document changes must show in the controls. Make builds the panel
// in the fixture's frame and binds it to mSetting, Type and Click act as the user, and the checks
// read the document or the controls. The file prompt is answered by FileDialogHook, which returns
// gChosenFile and leaves the offered filter in gOfferedFilter. The panel is destroyed before its
// frame and before the setting it is bound to.
std::string gChosenFile;
std::string gOfferedFilter;

BOOL FileDialogHook(LPOPENFILENAMEA ofn, BOOL)
{
    gOfferedFilter.clear();
    // The filter is a run of strings ended by an empty one. A filter of "Wave", "*.wav" and the
    // empty end is stored as "Wave|*.wav|", which a test can search as one text.
    for (const char* p = ofn->lpstrFilter; p && *p; p += std::strlen(p) + 1)
        gOfferedFilter += std::string(p) + "|";
    // With no file chosen the hook answers FALSE, which is how a cancelled prompt looks to the
    // caller.
    if (gChosenFile.empty())
        return FALSE;
    std::strncpy(ofn->lpstrFile, gChosenFile.c_str(), ofn->nMaxFile - 1);
    return TRUE;
}

class SaveFilePanelTest : public PanelsFixture {
protected:
    void SetUp() override
    {
        PanelsFixture::SetUp();
        gChosenFile.clear();
        mOldFileHook = PlatSetFileDialogHook(&FileDialogHook);
    }
    void TearDown() override
    {
        // The panel's window is a child of the frame that the base class destroys, so the panel
        // has to go first.
        mPanel.reset();
        PlatSetFileDialogHook(mOldFileHook);
        PanelsFixture::TearDown();
    }
    // Replaces the current panel, so a reference from an earlier call is dead after the next one.
    // The window is created before the media information and the file are bound.
    CSaveFilePanel& Make(unsigned long applicationId = 49853)
    {
        mPanel = std::make_unique<CSaveFilePanel>(applicationId, nullptr);
        EXPECT_TRUE(mPanel->CreateInWindow(mTop));
        mPanel->ShowWindow(SW_SHOW);
        mPanel->SetMediaType(2);
        mPanel->SetMediaInfo(&mSetting.GetVideoType());
        mPanel->SetFile(&mSetting.GetOutputFile());
        return *mPanel;
    }
    // The id must exist in the template in use, because the result is dereferenced unchecked.
    CWnd& Item(int id) { return *mPanel->GetDlgItem(id); }
    bool Checked(int id) { return ::IsDlgButtonChecked(mPanel->GetSafeHwnd(), id) == BST_CHECKED; }
    CSaveFile& File() { return mSetting.GetOutputFile(); }

    // Types into the path field and leaves it, as a user does.
    void Type(const char* text)
    {
        CWnd& field = Item(IDC_SAVE_PATH);
        field.SetFocus();
        field.SetWindowText(text);
        // Moving the focus to another control takes it away from the path field, and leaving the
        // field is what commits the text.
        Item(IDC_SAVE_BROWSE).SetFocus();
        PlatPumpMessages();
    }

    CAudioCaptureSetting2 mSetting;
    std::unique_ptr<CSaveFilePanel> mPanel;
    PLATFILEDIALOGHOOK mOldFileHook = nullptr;
};

TEST(PanelTemplatesTest, EachPanelTakesTheTemplateOfItsApplicationId)
{
    struct Row {
        unsigned (*select)(unsigned long);
        unsigned long id;
        unsigned templateId;
    };
    // Rows with ids such as 7 or 0 show the fallback: AudioOutput gives 11035 for 49853 and for
    // 102, 11093 for 31599, and 11030 for 7.
    const Row rows[] = {
        {&UPanelTemplates::AudioSource, 49853, 11032}, {&UPanelTemplates::AudioSource, 7, 11032},
        {&UPanelTemplates::AudioOutput, 49853, 11035}, {&UPanelTemplates::AudioOutput, 102, 11035},
        {&UPanelTemplates::AudioOutput, 31599, 11093}, {&UPanelTemplates::AudioOutput, 7, 11030},
        {&UPanelTemplates::AudioCodec, 49853, 11024},  {&UPanelTemplates::AudioCodec, 42967, 11082},
        {&UPanelTemplates::AudioCodec, 7, 11013},      {&UPanelTemplates::VideoCodec, 42967, 11081},
        {&UPanelTemplates::VideoCodec, 71371, 11040},  {&UPanelTemplates::VideoCodec, 0, 11023},
        {&UPanelTemplates::VideoOutput, 0, 11036},     {&UPanelTemplates::DirectoryPath, 0, 11078},
        {&UPanelTemplates::DirectoryPath, 1, 11025},   {&UPanelTemplates::FilePath, 84302, 11015},
        {&UPanelTemplates::FilePath, 0, 11034},        {&UPanelTemplates::SaveFile, 0, 11088},
        {&UPanelTemplates::SaveFile, 49853, 11088},    {&UPanelTemplates::SaveFile, 18121, 11087},
        {&UPanelTemplates::SaveDir, 52937, 11092},     {&UPanelTemplates::SaveDir, 0, 11090},
        {&UPanelTemplates::SaveDir, 49853, 11089},     {&UPanelTemplates::WindowsMedia, 52937, 11085},
        {&UPanelTemplates::WindowsMedia, 70729, 11080}, {&UPanelTemplates::WindowsMedia, 49853, 11026},
        {&UPanelTemplates::VideoType, 49853, 11079},   {&UPanelTemplates::VideoType, 3, 11079},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.select(row.id), row.templateId) << row.id;
}

TEST_F(SaveFilePanelTest, ThePathAndTheRuleGoBothWays)
{
    // The folder's path already ends with a slash, so the file name is simply appended.
    File().SetFilePath((mFolder.Path() + "take.wav").c_str());
    File().SetFileReplace(kFileReplaceOverwrite);
    CSaveFilePanel& panel = Make();
    EXPECT_EQ(panel.GetId(), 11088u);
    EXPECT_EQ(Text(Item(IDC_SAVE_PATH)), mFolder.Path() + "take.wav");
    EXPECT_TRUE(Checked(IDC_SAVE_OVERWRITE));
    EXPECT_FALSE(Checked(IDC_SAVE_ASK));
    // The test never writes take.wav, so the button depends on there being a path and not on the
    // file existing.
    EXPECT_TRUE(Enabled(Item(IDC_SAVE_PLAY)));

    // Panel -> document: typed and left, then the radios.
    Type((mFolder.Path() + "second take.wav").c_str());
    EXPECT_STREQ(File().GetFilePath(), (mFolder.Path() + "second take.wav").c_str());
    Click(Item(IDC_SAVE_RENAME));
    EXPECT_EQ(File().GetFileReplace(), kFileReplaceFreeName);
    Click(Item(IDC_SAVE_ASK));
    EXPECT_EQ(File().GetFileReplace(), kFileReplaceAsk);

    // Document -> panel.
    File().SetFilePath("/music/evening.wav");
    // Nothing refreshes the panel between the two lines; the change to the document has to arrive
    // by itself.
    EXPECT_EQ(Text(Item(IDC_SAVE_PATH)), "/music/evening.wav");
    File().SetFileReplace(kFileReplaceOverwrite);
    EXPECT_TRUE(Checked(IDC_SAVE_OVERWRITE));
    EXPECT_FALSE(Checked(IDC_SAVE_ASK));
    bool complete = true;
    // The detailed text is the file name without its folder.
    EXPECT_EQ(std::string(panel.GetDetailedText(complete)), "evening.wav");
    EXPECT_TRUE(complete);
}

TEST_F(SaveFilePanelTest, ARefusedPathSpringsBackAndAnEmptyOneIsUnfinished)
{
    File().SetFilePath("/music/a.wav");
    Make();
    // 7 bytes for "/music/", 300 for the name and 4 for ".wav" make 311, well over the limit of
    // 259.
    Type(("/music/" + std::string(300, 'x') + ".wav").c_str());
    EXPECT_STREQ(File().GetFilePath(), "/music/a.wav") << "a path over 259 bytes is refused";
    // The refusal must also undo the typing, or the field would show a path that the document does
    // not hold.
    EXPECT_EQ(Text(Item(IDC_SAVE_PATH)), "/music/a.wav");

    Type("");
    EXPECT_STREQ(File().GetFilePath(), "");
    EXPECT_FALSE(Enabled(Item(IDC_SAVE_PLAY)));
    EXPECT_FALSE(Enabled(Item(IDC_SAVE_EXPLORE)));
    bool complete = true;
    EXPECT_EQ(std::string(mPanel->GetDetailedText(complete)), "");
    EXPECT_FALSE(complete);
}

// Forbidding the question changes the document and not only the radio buttons, because a stored
// ask rule could no longer be carried out.
TEST_F(SaveFilePanelTest, WithoutTheAskChoiceAnAskRuleBecomesAFreeName)
{
    File().SetFileReplace(kFileReplaceAsk);
    Make();
    EXPECT_TRUE(Checked(IDC_SAVE_ASK));
    mPanel->AllowPromptOverwrite(false);
    EXPECT_EQ(File().GetFileReplace(), kFileReplaceFreeName);
    EXPECT_TRUE(Checked(IDC_SAVE_RENAME));
    EXPECT_FALSE(Enabled(Item(IDC_SAVE_ASK)));

    // An overwrite rule is kept; only the radio goes grey.
    mPanel->AllowPromptOverwrite(true);
    File().SetFileReplace(kFileReplaceOverwrite);
    mPanel->AllowPromptOverwrite(false);
    EXPECT_EQ(File().GetFileReplace(), kFileReplaceOverwrite);
    EXPECT_FALSE(Enabled(Item(IDC_SAVE_ASK)));
    // Calls the controller directly, past the grey button, to show that the ban is kept there too.
    mPanel->GetController().EnterFileReplaceAsk();
    EXPECT_EQ(File().GetFileReplace(), kFileReplaceOverwrite);
    mPanel->AllowPromptOverwrite(true);
    EXPECT_TRUE(Enabled(Item(IDC_SAVE_ASK)));
}

TEST_F(SaveFilePanelTest, BrowseOffersTheFilterOfTheFormatAndTakesTheChosenFile)
{
    mSetting.GetVideoType().SetSplitterType(kSplitterMpeg1);
    Make();
    // Must be set before the click, since the prompt is answered while the click is being handled.
    gChosenFile = mFolder.Path() + "chosen.mp3";
    Click(Item(IDC_SAVE_BROWSE));
    EXPECT_NE(gOfferedFilter.find("*.mp3"), std::string::npos) << gOfferedFilter;
    EXPECT_STREQ(File().GetFilePath(), gChosenFile.c_str());

    // A cancelled prompt changes nothing.
    gChosenFile.clear();
    Click(Item(IDC_SAVE_BROWSE));
    EXPECT_STREQ(File().GetFilePath(), (mFolder.Path() + "chosen.mp3").c_str());
}

// The monitor and the panel do not know each other: the format change makes the monitor rename the
// file in the document, and the panel picks the new name up from there.
TEST_F(SaveFilePanelTest, ANewFormatRenamesTheFileThroughTheMonitorAndThePanelFollows)
{
    File().SetFilePath("/music/take.wav");
    Make();
    CAudioFileNameMonitor monitor;
    monitor.SetMediaInfo(&mSetting.GetVideoType());
    monitor.SetFile(&File());
    mSetting.GetVideoType().SetSplitterType(kSplitterOgg);
    // Only the extension changes; the folder and the base name stay.
    EXPECT_STREQ(File().GetFilePath(), "/music/take.ogg");
    EXPECT_EQ(Text(Item(IDC_SAVE_PATH)), "/music/take.ogg");
    monitor.SetFile(nullptr);
    monitor.SetMediaInfo(nullptr);
}

TEST_F(SaveFilePanelTest, PlayAndExploreOpenOnlyWhatExistsAndChangeNothing)
{
    const std::string take = mFolder.Path() + "take.wav";
    // The content does not matter; the file only has to exist.
    WriteWholeFile(take, "RIFF");
    File().SetFilePath(take.c_str());
    Make();
    Click(Item(IDC_SAVE_PLAY));
    EXPECT_EQ(Opened(1), take + "\n");
    Click(Item(IDC_SAVE_EXPLORE));
    const std::string both = Opened(2);
    // Drops the trailing slash, because the folder reaches the opener without one.
    const std::string folder = mFolder.Path().substr(0, mFolder.Path().size() - 1);
    // Opened returns the whole record, so the first line is skipped: the length of take plus 1 for
    // its newline.
    EXPECT_EQ(both.substr(take.size() + 1), folder + "\n") << both;
    EXPECT_STREQ(File().GetFilePath(), take.c_str());

    // The folder "missing" does not exist either, so both buttons have nothing to open.
    File().SetFilePath((mFolder.Path() + "missing/gone.wav").c_str());
    Click(Item(IDC_SAVE_PLAY));
    Click(Item(IDC_SAVE_EXPLORE));
    EXPECT_EQ(Opened(0), both) << "a missing file or folder is not handed to the shell";
}

// Both panels share a frame and use the same control ids, so each must look up the path field in
// its own window. Text set without leaving the field stays uncommitted in the first panel.
TEST_F(SaveFilePanelTest, AnotherFieldsCommitDoesNotReachThisPanel)
{
    File().SetFilePath("/music/a.wav");
    Make();
    CSaveFilePanel other(49853, nullptr);
    ASSERT_TRUE(other.CreateInWindow(mTop));
    CSaveFile otherFile;
    other.SetFile(&otherFile);
    other.GetDlgItem(IDC_SAVE_PATH)->SetWindowText("/music/b.wav");
    Item(IDC_SAVE_PATH).SetWindowText("/music/typed.wav");
    other.EnterFilePath();
    EXPECT_STREQ(otherFile.GetFilePath(), "/music/b.wav");
    EXPECT_STREQ(File().GetFilePath(), "/music/a.wav");
    // otherFile is declared after the panel and so is destroyed first; the panel lets go of it
    // here.
    other.SetFile(nullptr);
}

TEST_F(SaveFilePanelTest, TheControllerForgetsADocumentThatGoesAway)
{
    auto setting = std::make_unique<CAudioCaptureSetting2>();
    // Make would bind the panel to mSetting, which outlives the test body, so the panel is built
    // by hand around a setting that can be destroyed.
    mPanel = std::make_unique<CSaveFilePanel>(49853, nullptr);
    ASSERT_TRUE(mPanel->CreateInWindow(mTop));
    mPanel->SetFile(&setting->GetOutputFile());
    mPanel->SetMediaInfo(&setting->GetVideoType());
    setting.reset();
    EXPECT_EQ(mPanel->GetController().GetFile(), nullptr);
    // Refreshing, typing and asking for the text must all work with no document bound.
    mPanel->Refresh();
    Type("/music/after.wav"); // nothing to write to, nothing breaks
    bool complete = true;
    EXPECT_EQ(std::string(mPanel->GetDetailedText(complete)), "");
}

TEST_F(SaveFilePanelTest, PicturesOfBothLayouts)
{
    File().SetFilePath("/home/someone/Music/Recordings/an evening concert in the old town hall.wav");
    File().SetFileReplace(kFileReplaceFreeName);
    CSaveFilePanel& panel = Make(49853);
    SavePng(panel, "SaveFilePanel.png");
    // Removes the first panel so that the frame holds only the wide one for its picture. The
    // reference named panel is dead from here on.
    mPanel.reset();
    CSaveFilePanel& wide = Make(18121);
    EXPECT_EQ(wide.GetId(), 11087u);
    SavePng(wide, "SaveFilePanelWide.png");
}

} // namespace
