// The main dialog of the recording program, started as the program starts.
#include "RecorderTestSupport.h"

#include "zkengine/DirectShowSystem.h"

#include "../res/CaptureIds.h"

using namespace recordertest;

namespace {

// The tests rely on mFolder holding the program's Tavolen.ini and on gBoxes collecting the message
// boxes that were shown.
class RecorderMainDialogTest : public RecorderFixture {};

} // namespace

TEST_F(RecorderMainDialogTest, OpensWithThePanelsAndEndsWhenClosed)
{
    // The run answers false even when all went well, so this flag is what proves that the dialog
    // came up and the checks inside were made.
    bool ran = false;
    EXPECT_FALSE(RunProgram([&](CRecorderMainDialog& dialog) {
        ran = true;
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and leaves the version after it free.
        EXPECT_EQ(Text(dialog).rfind("Zelkora Tavolen", 0), 0u) << Text(dialog);
        EXPECT_EQ(Text(dialog.GetRecordingWindow()), "Recording");
        EXPECT_EQ(std::string(dialog.GetRecordingWindow().GetStatusText()), "Ready");
        EXPECT_EQ(std::string(dialog.GetRecordingWindow().GetTimeText()), "00:00:00");
        // The catalogue picked a capture device.
        EXPECT_FALSE(dialog.GetSettings().GetAudioSource().GetDevice().IsEmpty());
        EXPECT_NE(dialog.GetRecordFlasher().GetNormalIcon(), nullptr);
        EXPECT_NE(dialog.GetRecordFlasher().GetFlashIcon(), nullptr);
        EXPECT_NE(dialog.GetPauseFlasher().GetNormalIcon(), nullptr);
        // Messages are pumped for a while so the window can paint itself before its picture is
        // taken.
        PumpFor(200);
        EXPECT_TRUE(SaveWindowShot(dialog.GetSafeHwnd(), mFolder, "main-window"));
        // Posted, not sent, so the callback is finished with the dialog before the close is
        // handled.
        dialog.PostMessage(WM_CLOSE);
    }));
    EXPECT_TRUE(ran);
    // The settings were saved at close.
    EXPECT_TRUE(std::filesystem::exists(mFolder.File("Tavolen.ini")));
}

TEST_F(RecorderMainDialogTest, SettingsSurviveARestart)
{
    // Nothing is recorded in this test, so the path only has to survive as text.
    const std::string out = mFolder.File("takes/first.wav");
    RunProgram([&](CRecorderMainDialog& dialog) {
        dialog.GetSettings().GetOutputFile().SetFilePath(out.c_str());
        dialog.GetSettings().GetOutputFile().SetFileReplace(kFileReplaceOverwrite);
        dialog.GetSettings().GetAudioSource().SetAutoVolume(false);
        dialog.GetSettings().GetAudioSource().SetVolume(37);
        dialog.PostMessage(WM_CLOSE);
    });
    RunProgram([&](CRecorderMainDialog& dialog) {
        // The second run builds a new dialog with settings of its own, so these values must have
        // come from the file.
        EXPECT_EQ(std::string(dialog.GetSettings().GetOutputFile().GetFilePath()), out);
        EXPECT_EQ(dialog.GetSettings().GetOutputFile().GetFileReplace(), kFileReplaceOverwrite);
        EXPECT_FALSE(dialog.GetSettings().GetAudioSource().GetAutoVolume());
        EXPECT_EQ(dialog.GetSettings().GetAudioSource().GetVolume(), 37);
        // The panel shows the file.
        EXPECT_EQ(Text(*dialog.GetSaveFilePanel().GetDlgItem(11010)), out);
        dialog.PostMessage(WM_CLOSE);
    });
    // Neither run may show a box: the close saved without a warning and the restart read the file
    // without one.
    EXPECT_TRUE(gBoxes.empty());
}

// A settings file that cannot be read: the defaults, and a message that
// names the file; closing writes good settings over it.
TEST_F(RecorderMainDialogTest, ADamagedSettingsFileStartsWithTheDefaults)
{
    // One case is binary rubbish, the other has the right section name but no usable settings. The
    // first literal is split after \x7f because E and F would be read as more hex digits; its
    // length of 21 is 20 characters plus the closing zero.
    const std::vector<std::string> damaged = {
        std::string("\x7f" "ELF\x01\x02 not settings\n", 21),
        "[Settings]\n0=0\n1=12\n",
    };
    for (const std::string& bytes : damaged) {
        // Boxes from the round before would spoil the count of exactly one below.
        gBoxes.clear();
        WriteWholeFile(mFolder.File("Tavolen.ini"), bytes);
        RunProgram([&](CRecorderMainDialog& dialog) {
            EXPECT_TRUE(dialog.GetSettings().GetOutputFile().GetFilePath().IsEmpty());
            EXPECT_EQ(dialog.GetSettings().GetVideoType().GetSplitterType(), 5);
            dialog.PostMessage(WM_CLOSE);
        });
        // Ends the test here if no box came, before gBoxes[0] is read from an empty list.
        ASSERT_EQ(gBoxes.size(), 1u);
        EXPECT_NE(gBoxes[0].text.find(mFolder.File("Tavolen.ini")), std::string::npos) << gBoxes[0].text;
        EXPECT_NE(gBoxes[0].text.find("default settings"), std::string::npos) << gBoxes[0].text;
        // The next start reads what the close wrote, silently.
        gBoxes.clear();
        RunProgram([&](CRecorderMainDialog& dialog) { dialog.PostMessage(WM_CLOSE); });
        EXPECT_TRUE(gBoxes.empty());
    }
}

// Enter and Esc reach the dialog as IDOK and IDCANCEL and leave it open.
TEST_F(RecorderMainDialogTest, EnterAndEscDoNotCloseIt)
{
    // Starts as false, so the test also fails if the callback never runs.
    bool stillOpen = false;
    RunProgram([&](CRecorderMainDialog& dialog) {
        // Two routes are tried: the commands straight to the dialog, then real key presses, which
        // the platform has to turn into those commands itself.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        PlatInputKey(VK_ESCAPE, TRUE);
        PlatInputKey(VK_ESCAPE, FALSE);
        PlatInputKey(VK_RETURN, TRUE);
        PlatInputKey(VK_RETURN, FALSE);
        // Gives the key presses time to be handled before the window is looked at.
        PumpFor(100);
        // Visibility is tested too, because a dialog that has ended can be hidden before it is
        // destroyed.
        stillOpen = ::IsWindow(dialog.GetSafeHwnd()) && ::IsWindowVisible(dialog.GetSafeHwnd());
        // File > Exit closes it.
        Command(dialog, ID_APP_EXIT);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(std::filesystem::exists(mFolder.File("Tavolen.ini")));
}

// Record without a file name opens "Record to:" and asks for one.
TEST_F(RecorderMainDialogTest, RecordWithoutAFileNameAsksForOne)
{
    RunProgram([&](CRecorderMainDialog& dialog) {
        EXPECT_FALSE(dialog.GetSaveSection().IsExpanded());
        ClickId(dialog, IDC_RECORD);
        EXPECT_TRUE(dialog.GetSaveSection().IsExpanded());
        EXPECT_TRUE(dialog.GetAdministrator().IsStopped());
        // A null graph shows that CheckOutputFile refused before StartRecording could create
        // anything.
        EXPECT_EQ(dialog.GetAdministrator().GetGraph(), nullptr);
        dialog.PostMessage(WM_CLOSE);
    });
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0].text, "Please enter a file name.");
}

namespace {

std::string gPickedFile;

BOOL PickFile(LPOPENFILENAMEA ofn, BOOL)
{
    // The buffer must be larger than the path so that the closing zero fits: a path of 10
    // characters needs at least 11. FALSE is the answer of a cancelled dialog.
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile <= gPickedFile.size())
        return FALSE;
    memcpy(ofn->lpstrFile, gPickedFile.c_str(), gPickedFile.size() + 1);
    return TRUE;
}

} // namespace

// Save Settings writes an ".acp" file, Open Settings reads it back and the
// panels and their captions follow; a damaged one is named and changes
// nothing.
TEST_F(RecorderMainDialogTest, SaveAndOpenSettingsRoundTrip)
{
    // The earlier hook is kept and put back after the run, so later tests do not get their file
    // names from PickFile.
    PLATFILEDIALOGHOOK old = PlatSetFileDialogHook(&PickFile);
    const std::string saved = mFolder.File("mine.acp");
    const std::string first = mFolder.File("first.wav");
    const std::string second = mFolder.File("second.wav");
    RunProgram([&](CRecorderMainDialog& dialog) {
        dialog.GetSettings().GetOutputFile().SetFilePath(first.c_str());
        dialog.GetSettings().GetAudioSource().SetVolume(21);
        // The hook reads this when the prompt opens, so it is set before each command that asks
        // for another file.
        gPickedFile = saved;
        Command(dialog, ID_SETTINGS_SAVE);
        EXPECT_TRUE(std::filesystem::exists(saved));

        // Both values are changed after the save; otherwise a load that did nothing would pass the
        // checks below.
        dialog.GetSettings().GetOutputFile().SetFilePath(second.c_str());
        dialog.GetSettings().GetAudioSource().SetVolume(88);
        // No load has happened yet: this caption followed the setter alone, by way of
        // kFilePathChanged and Respond.
        EXPECT_NE(Text(dialog.GetSaveSection().GetCaption()).find("second.wav"), std::string::npos) << Text(dialog.GetSaveSection().GetCaption());
        Command(dialog, ID_SETTINGS_OPEN);
        EXPECT_EQ(std::string(dialog.GetSettings().GetOutputFile().GetFilePath()), first);
        EXPECT_EQ(dialog.GetSettings().GetAudioSource().GetVolume(), 21);
        EXPECT_EQ(Text(*dialog.GetSaveFilePanel().GetDlgItem(11010)), first);
        EXPECT_NE(Text(dialog.GetSaveSection().GetCaption()).find("first.wav"), std::string::npos) << Text(dialog.GetSaveSection().GetCaption());

        const std::string broken = mFolder.File("broken.acp");
        WriteWholeFile(broken, "garbage\n");
        gPickedFile = broken;
        Command(dialog, ID_SETTINGS_OPEN);
        EXPECT_EQ(std::string(dialog.GetSettings().GetOutputFile().GetFilePath()), first);
        dialog.PostMessage(WM_CLOSE);
    });
    PlatSetFileDialogHook(old);
    // The single box belongs to the broken file, so saving and opening the good one were silent.
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_NE(gBoxes[0].text.find(mFolder.File("broken.acp")), std::string::npos) << gBoxes[0].text;
}

// The close box (the system menu's Close) closes as File > Exit does.
TEST_F(RecorderMainDialogTest, TheCloseBoxSavesAndCloses)
{
    RunProgram([&](CRecorderMainDialog& dialog) {
        // No WM_CLOSE is posted in this test, so the run can end only if the close box really
        // closes the dialog.
        dialog.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        PumpFor(100);
        EXPECT_TRUE(std::filesystem::exists(mFolder.File("Tavolen.ini")));
        std::filesystem::remove(mFolder.File("Tavolen.ini"));
    });
}

// The system menu's About item, the drag icon and the Record menu.
TEST_F(RecorderMainDialogTest, SystemMenuAboutDragIconAndRecordMenu)
{
    std::string aboutTitle;
    // The About box is modal and would keep the WM_SYSCOMMAND call below from returning. This
    // handler notes its title and ends it.
    gOtherDialog = [&](HWND dialog) {
        char title[128] = {};
        ::GetWindowTextA(dialog, title, sizeof title);
        aboutTitle = title;
        ::EndDialog(dialog, IDOK);
    };
    RunProgram([&](CRecorderMainDialog& dialog) {
        CMenu* menu = dialog.GetSystemMenu(FALSE);
        ASSERT_NE(menu, nullptr);
        CString text;
        EXPECT_GT(menu->GetMenuString(IDM_ABOUTBOX, text, MF_BYCOMMAND), 0);
        // The ampersand marks the shortcut letter and is part of the text that the menu returns.
        EXPECT_EQ(std::string(text), "&About Zelkora Tavolen...");
        dialog.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        EXPECT_NE(aboutTitle.find("Zelkora Tavolen"), std::string::npos) << aboutTitle;
        EXPECT_NE(dialog.SendMessage(WM_QUERYDRAGICON), 0);
        // OnInitDialog sets as the large icon the same handle that OnQueryDragIcon returns.
        EXPECT_EQ(dialog.SendMessage(WM_GETICON, ICON_BIG), dialog.SendMessage(WM_QUERYDRAGICON));
        // Record > Start without a file name asks for one, as the button does.
        Command(dialog, ID_RECORD_START);
        dialog.PostMessage(WM_CLOSE);
    });
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0].text, "Please enter a file name.");
}
