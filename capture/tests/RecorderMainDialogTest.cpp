// The main dialog of the recording program, started as the program starts.
#include "RecorderTestSupport.h"

#include "zkengine/DirectShowSystem.h"

#include "../res/CaptureIds.h"

using namespace recordertest;

namespace {

class RecorderMainDialogTest : public RecorderFixture {};

} // namespace

TEST_F(RecorderMainDialogTest, OpensWithThePanelsAndEndsWhenClosed)
{
    bool ran = false;
    EXPECT_FALSE(RunProgram([&](CRecorderMainDialog& dialog) {
        ran = true;
        EXPECT_EQ(Text(dialog).rfind("Zelkora Tavolen", 0), 0u) << Text(dialog);
        EXPECT_EQ(Text(dialog.GetRecordingWindow()), "Recording");
        EXPECT_EQ(std::string(dialog.GetRecordingWindow().GetStatusText()), "Ready");
        EXPECT_EQ(std::string(dialog.GetRecordingWindow().GetTimeText()), "00:00:00");
        // The catalogue picked a capture device.
        EXPECT_FALSE(dialog.GetSettings().GetAudioSource().GetDevice().IsEmpty());
        EXPECT_NE(dialog.GetRecordFlasher().GetNormalIcon(), nullptr);
        EXPECT_NE(dialog.GetRecordFlasher().GetFlashIcon(), nullptr);
        EXPECT_NE(dialog.GetPauseFlasher().GetNormalIcon(), nullptr);
        PumpFor(200);
        EXPECT_TRUE(SaveWindowShot(dialog.GetSafeHwnd(), mFolder, "main-window"));
        dialog.PostMessage(WM_CLOSE);
    }));
    EXPECT_TRUE(ran);
    // The settings were saved at close.
    EXPECT_TRUE(std::filesystem::exists(mFolder.File("Tavolen.ini")));
}
