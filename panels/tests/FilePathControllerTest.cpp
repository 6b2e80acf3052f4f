// The plain path controllers: the filters each one offers, folders, and
// the path both ways.
#include "zkpanels/FilePathController.h"

#include "zkmedia/MediaInfo.h"
#include "zkmedia/PersistFile.h"
#include "zkwinui/EntryField.h"
#include "zkwinui/FilePrompter.h"

#include "PanelsTestSupport.h"

#include <cstring>

namespace {

// Checks which file types the path controllers offer and how a path travels between the entry
// field, the file object and the file dialog. No real dialog opens: a hook records the filter and
// the kind of dialog, then either cancels or supplies the path in gAnswer. The fixture clears
// gAnswer before each test, so prompts count as cancelled until a test sets a path.
std::string gFilter;
std::string gAnswer;
bool gSave = false;

BOOL FileHook(LPOPENFILENAMEA ofn, BOOL save)
{
    gSave = save != FALSE;
    gFilter.clear();
    // The filter is a run of zero-terminated strings closed by an empty one. Each is copied with a
    // bar behind it, so a label and its pattern become "label|*.ifo|".
    for (const char* p = ofn->lpstrFilter; p && *p; p += std::strlen(p) + 1)
        gFilter += std::string(p) + "|";
    // No answer means the user cancels. The filter has been recorded by then, so a test can read
    // it without choosing a file.
    if (gAnswer.empty())
        return FALSE;
    std::strncpy(ofn->lpstrFile, gAnswer.c_str(), ofn->nMaxFile - 1);
    return TRUE;
}

class FilePathControllerTest : public PanelsFixture {
protected:
    void SetUp() override
    {
        PanelsFixture::SetUp();
        mOld = PlatSetFileDialogHook(&FileHook);
        gAnswer.clear();
        ASSERT_TRUE(mField.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(5, 5, 300, 25), mTop, 200));
        ASSERT_TRUE(mBrowse.Create("Browse...", WS_CHILD | WS_VISIBLE, CRect(5, 30, 80, 50), mTop, 201));
        ASSERT_TRUE(mPlay.Create("Play", WS_CHILD | WS_VISIBLE, CRect(85, 30, 150, 50), mTop, 202));
    }
    void TearDown() override
    {
        PlatSetFileDialogHook(mOld);
        PanelsFixture::TearDown();
    }
    // The filter text the controller's prompt offers, opening it once.
    std::string Offered(CFilePathController& controller)
    {
        // The third control is optional, and these tests pass null for it.
        controller.SetControls(&mField, &mBrowse, nullptr, &mPlay);
        controller.SetFile(&mFile);
        // The hook runs inside this call, so gFilter is filled when it returns.
        controller.PromptFilePath();
        return gFilter;
    }

    CEntryField mField;
    CButton mBrowse;
    CButton mPlay;
    CPersistFile mFile;
    CMediaInfo mInfo;
    PLATFILEDIALOGHOOK mOld = nullptr;
};

TEST_F(FilePathControllerTest, EachControllerOffersItsOwnFileTypes)
{
    CDvdFilePathController dvd;
    dvd.SetMediaType(2);
    // The label with its bar is 26 characters long, so the pattern must follow it directly. If
    // both were missing the check would still fail, because npos + 26 wraps around to 25.
    EXPECT_EQ(Offered(dvd).find("*.ifo|"), Offered(dvd).find("DVD Navigation File - IFO|") + 26);
    EXPECT_EQ(Offered(dvd).find("*.mp3"), std::string::npos);

    CTonveraFilePathController openTonvera(true);
    const std::string both = Offered(openTonvera);
    // MP3 has to come before WAV in the list, so the order counts as well as the presence.
    EXPECT_LT(both.find("*.mp3"), both.find("*.wav"));

    CTonveraFilePathController saveTonvera(false);
    saveTonvera.SetMediaInfo(&mInfo);
    // The type is changed after the media info was bound, and the next prompt must already follow
    // it: WAV offers only its own pattern of the two.
    mInfo.SetSplitterType(kSplitterWav);
    EXPECT_NE(Offered(saveTonvera).find("*.wav"), std::string::npos);
    EXPECT_EQ(Offered(saveTonvera).find("*.mp3"), std::string::npos);
    // This controller has no entry for Windows Media, so neither pattern may appear, not even the
    // one offered a moment ago.
    mInfo.SetSplitterType(kSplitterWindowsMedia);
    const std::string none = Offered(saveTonvera);
    EXPECT_EQ(none.find("*.wav"), std::string::npos);
    EXPECT_EQ(none.find("*.mp3"), std::string::npos);
    EXPECT_TRUE(gSave);
    saveTonvera.SetMediaInfo(nullptr);
}

TEST_F(FilePathControllerTest, ThePathGoesBothWaysAndTheChosenFileIsTaken)
{
    CFilePathController controller(true);
    controller.SetControls(&mField, &mBrowse, nullptr, &mPlay);
    controller.SetFile(&mFile);
    // Without a path there is nothing to play, so the button starts disabled and is enabled once
    // the file has one.
    EXPECT_FALSE(Enabled(mPlay));
    mFile.SetFilePath("/music/in.wav");
    EXPECT_EQ(Text(mField), "/music/in.wav");
    EXPECT_TRUE(Enabled(mPlay));

    mField.SetWindowText("/music/typed.wav");
    // Setting the text alone does not reach the file. The field has to announce that the entry is
    // finished, which the test does in its place.
    mField.Broadcast(CEntryField::kEntryCommitted, &mField, nullptr);
    EXPECT_STREQ(mFile.GetFilePath(), "/music/typed.wav");

    gAnswer = "/music/picked.mp3";
    controller.PromptFilePath();
    EXPECT_FALSE(gSave);
    EXPECT_STREQ(mFile.GetFilePath(), "/music/picked.mp3");
    bool complete = true;
    // The text is only the file name, without its folder.
    EXPECT_STREQ(controller.GetText(complete), "picked.mp3");

    controller.Disable();
    EXPECT_FALSE(Enabled(mField));
    EXPECT_FALSE(Enabled(mBrowse));
    controller.Enable();
    EXPECT_TRUE(Enabled(mField));
    controller.SetFile(nullptr);
}

} // namespace
