// The export file type prompt, answered through the dialog hook.
#include "zkpanels/OutputFormatSelector.h"
#include "zkpanels/ZelkoraBoosterPack.h"

#include "zkmedia/AudioCaptureSetting2.h"
#include "zkmedia/VideoType.h"

#include "../../winui/res/DialogsIds.h"

#include "PanelsTestSupport.h"

#include <functional>

namespace {

// Answers the modal export type prompt without a user. The fixture installs DialogHook, which
// passes the prompt's window to whatever function the test has stored in gOnDialog; that function
// inspects the list and presses keys, and PromptSelection then returns the type or 0. Message
// boxes are recorded by the base fixture. gOnDialog must be set before PromptSelection is called,
// and TearDown clears it.
std::function<void(HWND)> gOnDialog;

void DialogHook(HWND dialog)
{
    // Calling an empty std::function throws, so a dialog for which no test has set an answer is
    // left alone.
    if (gOnDialog)
        gOnDialog(dialog);
}

// Reports a video encoder for everything but DivX and an audio encoder for nothing, which lets a
// test reach both the accepted and the refused choices.
class AllVideo : public IOutputCapabilities {
public:
    bool HasAudioCompressor(ESplitterType) override { return false; }
    bool HasVideoCompressor(ESplitterType type) override { return type != kSplitterDivX; }
    bool HasWindowsMediaWriter() override { return true; }
};

class OutputFormatSelectorTest : public PanelsFixture {
protected:
    void SetUp() override
    {
        PanelsFixture::SetUp();
        mOldHook = PlatSetDialogHook(&DialogHook);
        UZelkoraBoosterPack::SetCapabilities(&mCapabilities);
    }
    void TearDown() override
    {
        // The pointer refers to a member of this fixture, so it must be withdrawn before the
        // fixture is destroyed.
        UZelkoraBoosterPack::SetCapabilities(nullptr);
        PlatSetDialogHook(mOldHook);
        gOnDialog = nullptr;
        PanelsFixture::TearDown();
    }
    static std::string Line(HWND list, int index)
    {
        // LB_GETTEXT takes no buffer size, so the labels must fit in 128 bytes with their
        // terminator.
        char text[128] = {};
        ::SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
        return text;
    }
    // Picks the line and confirms.
    static void Choose(const char* label)
    {
        // Only the pointer is captured, so the label must live until the prompt has run; the
        // callers pass string literals. The start index -1 makes the search begin at the top.
        gOnDialog = [label](HWND dialog) {
            HWND list = ::GetDlgItem(dialog, IDC_SELECTOR_LIST);
            const int index = static_cast<int>(
                ::SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(label)));
            ::SendMessageA(list, LB_SETCURSEL, index, 0);
            PlatPressKey(VK_RETURN);
        };
    }

    AllVideo mCapabilities;
    CAudioCaptureSetting2 mSetting;
    PLATDIALOGHOOK mOldHook = nullptr;
};

TEST_F(OutputFormatSelectorTest, OpensWithTheWritersTypeSelectedAndAnswersTheChoice)
{
    mSetting.GetVideoType().SetSplitterType(kSplitterWindowsMedia);
    gOnDialog = [this](HWND dialog) {
        char title[64] = {};
        ::GetWindowTextA(dialog, title, sizeof title);
        EXPECT_STREQ(title, "Select Export File Type");
        HWND list = ::GetDlgItem(dialog, IDC_SELECTOR_LIST);
        ASSERT_EQ(::SendMessageA(list, LB_GETCOUNT, 0, 0), 15);
        EXPECT_EQ(Line(list, 0), "AVI - Audio Video Interleave");
        EXPECT_EQ(Line(list, 14), "SWF - Flash");
        EXPECT_EQ(Line(list, static_cast<int>(::SendMessageA(list, LB_GETCURSEL, 0, 0))),
                  "WMV - Windows Media Video");
        PlatPumpMessages();
        EXPECT_TRUE(SaveWindowShot(dialog, mFolder, "ExportFileType.png"));
        // One step down from WMV lands on MP4, so the expected result also fixes the order of
        // these two lines.
        PlatPressKey(VK_DOWN);
        PlatPressKey(VK_RETURN);
    };
    EXPECT_EQ(UOutputFormatSelector::PromptSelection(mSetting), kSplitterMp4);
    EXPECT_TRUE(sBoxes.empty());
}

TEST_F(OutputFormatSelectorTest, MissingEncodersAndCancelGiveNoType)
{
    Choose("DivX ;)");
    EXPECT_EQ(UOutputFormatSelector::PromptSelection(mSetting), 0);
    ASSERT_EQ(sBoxes.size(), 1u);
    // rfind with position 0 can match only at the start, so a result of 0 means that the text
    // begins with this sentence.
    EXPECT_EQ(sBoxes[0].text.rfind("The DivX codec was not installed on your system.", 0), 0u);

    Choose("MPEG-2");
    EXPECT_EQ(UOutputFormatSelector::PromptSelection(mSetting), 0);
    ASSERT_EQ(sBoxes.size(), 2u) << "no encoder writes MPEG-2 here, and the user is told";

    gOnDialog = [](HWND) { PlatPressKey(VK_ESCAPE); };
    EXPECT_EQ(UOutputFormatSelector::PromptSelection(mSetting), 0);
    EXPECT_EQ(sBoxes.size(), 2u) << "cancelling says nothing";

    Choose("MKV - Matroska");
    EXPECT_EQ(UOutputFormatSelector::PromptSelection(mSetting), kSplitterMatroska);
}

} // namespace
