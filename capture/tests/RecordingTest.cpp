// Recording end to end through the main dialog: the ALSA test device into
// each file type, with pauses; the schedule; the overwrite rules.
#include "RecorderTestSupport.h"

#include "zkpanels/OutputFormatSelector.h"
#include "zktimedata/Scheduler.h"
#include "zkwinui/ScheduleClock.h"

#include "../res/CaptureIds.h"

#include <fstream>

using namespace recordertest;

namespace {


class RecordingTest : public RecorderFixture {
protected:
    static std::string Status(CRecorderMainDialog& dialog)
    {
        return std::string(dialog.GetRecordingWindow().GetStatusText());
    }
    static std::string Time(CRecorderMainDialog& dialog)
    {
        return std::string(dialog.GetRecordingWindow().GetTimeText());
    }
    // sox's view of the file: its length in seconds and its RMS amplitude.
    // Decoded by ffmpeg for the types sox does not read.
    static void SoxStats(const std::string& path, double& seconds, double& rms, bool soxReads = true)
    {
        const std::string out = recordertest::RunCommand(
            soxReads ? "sox '" + path + "' -n stat 2>&1"
                     : "ffmpeg -v error -i '" + path + "' -f wav - 2>/dev/null | sox -t wav - -n stat 2>&1");
        seconds = -1;
        rms = -1;
        size_t at = out.find("Length (seconds):");
        if (at != std::string::npos)
            seconds = atof(out.c_str() + at + 17);
        at = out.find("RMS     amplitude:");
        if (at != std::string::npos)
            rms = atof(out.c_str() + at + 18);
    }
};

struct FormatCase {
    const char* label;
    const char* extension;
    bool soxReads;
};

} // namespace

// Record, Pause, Record, Stop in every file type; the time stands still
// while paused and the file holds the recording without the pause.
TEST_F(RecordingTest, EachFileTypeRecordsPausesAndResumes)
{
    const FormatCase cases[] = {
        {UOutputFormatSelector::kAudioMp3Text, "mp3", false},
        {UOutputFormatSelector::kAudioWavText, "wav", true},
        {UOutputFormatSelector::kAudioOggText, "ogg", true},
        {UOutputFormatSelector::kAudioWmaText, "wma", false},
        {UOutputFormatSelector::kAudioAviText, "avi", false},
    };
    std::vector<std::string> files;
    std::vector<double> recorded; // seconds between Record and Stop, the pause left out
    RunProgram([&](CRecorderMainDialog& dialog) {
        UsePacedDevice(dialog);
        for (const FormatCase& format : cases) {
            SCOPED_TRACE(format.label);
            PickFileType(dialog, format.label);
            const std::string path = mFolder.File(std::string("take.") + format.extension);
            dialog.GetSettings().GetOutputFile().SetFilePath(path.c_str());
            files.push_back(path);

            const auto started = std::chrono::steady_clock::now();
            ClickId(dialog, IDC_RECORD);
            ASSERT_TRUE(PumpUntil([&] { return dialog.GetAdministrator().IsPlaying(); }))
                << "codec " << dialog.GetAdministrator().GetAudioCodecDisplayName() << " source "
                << dialog.GetAdministrator().GetAudioSource() << " line " << dialog.GetAdministrator().GetAudioConnector()
                << " type " << dialog.GetAdministrator().GetSplitterType() << " rate "
                << dialog.GetAdministrator().GetSampleRate();
            EXPECT_EQ(Status(dialog), "Recording...");
            EXPECT_TRUE(dialog.GetRecordFlasher().GetTimer().IsActive());
            EXPECT_TRUE(::IsWindowVisible(dialog.GetVideoArea().GetSafeHwnd()));
            // The time moves twice a second.
            EXPECT_TRUE(PumpUntil([&] { return Time(dialog) == "00:00:01"; }, 3000)) << Time(dialog);
            PumpFor(300);
            EXPECT_TRUE(SaveWindowShot(dialog.GetSafeHwnd(), mFolder, (std::string("recording-") + format.extension).c_str()));

            const auto pausedAt = std::chrono::steady_clock::now();
            ClickId(dialog, IDC_PAUSE);
            EXPECT_TRUE(dialog.GetAdministrator().IsPaused());
            EXPECT_EQ(Status(dialog), "Paused");
            EXPECT_TRUE(dialog.GetPauseFlasher().GetTimer().IsActive());
            const std::string paused = Time(dialog);
            PumpFor(2000);
            EXPECT_EQ(Time(dialog), paused);

            const auto resumedAt = std::chrono::steady_clock::now();
            ClickId(dialog, IDC_RECORD);
            EXPECT_TRUE(dialog.GetAdministrator().IsPlaying());
            EXPECT_EQ(Status(dialog), "Recording...");
            // It goes on from where it stood.
            EXPECT_TRUE(PumpUntil([&] { return Time(dialog) == "00:00:02"; }, 3000)) << Time(dialog);

            ClickId(dialog, IDC_STOP);
            const auto stopped = std::chrono::steady_clock::now();
            recorded.push_back(std::chrono::duration<double>((pausedAt - started) + (stopped - resumedAt)).count());
            EXPECT_TRUE(dialog.GetAdministrator().IsStopped());
            EXPECT_EQ(dialog.GetAdministrator().GetGraph(), nullptr);
            EXPECT_EQ(Status(dialog), "Ready");
            EXPECT_EQ(Time(dialog), "00:00:00");
            EXPECT_FALSE(::IsWindowVisible(dialog.GetVideoArea().GetSafeHwnd()));
        }
        dialog.PostMessage(WM_CLOSE);
    });
    ASSERT_EQ(recorded.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        // The file holds what was recorded, without the two-second pause.
        const double duration = ProbeDuration(files[i]);
        EXPECT_GT(duration, recorded[i] - 0.8);
        EXPECT_LT(duration, recorded[i] + 0.5);
        double seconds = 0, rms = 0;
        SoxStats(files[i], seconds, rms, cases[i].soxReads);
        EXPECT_NEAR(seconds, duration, 0.2);
        EXPECT_GT(rms, 0.1); // the tone, not silence
    }
    for (const BoxCall& box : gBoxes)
        ADD_FAILURE() << box.text;
}

// The overwrite question is asked for each new recording: an "Apply to
// All" answer to the first never answers the next. A free name taken is
// shown in the settings.
TEST_F(RecordingTest, OverwriteRulesForEachRecording)
{
    const std::string path = mFolder.File("same.wav");
    WriteWholeFile(path, "old");
    int asked = 0;
    gOtherDialog = [&](HWND prompt) {
        // The repeat prompter: "Apply to All" ticked, then No.
        ++asked;
        for (HWND child = ::GetWindow(prompt, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            char text[64] = {};
            ::GetWindowTextA(child, text, sizeof text);
            if (std::string(text).find("Apply") != std::string::npos)
                ::SendMessageA(child, BM_SETCHECK, BST_CHECKED, 0);
        }
        ::EndDialog(prompt, IDNO);
    };
    gBoxAnswer = IDOK;
    RunProgram([&](CRecorderMainDialog& dialog) {
        UsePacedDevice(dialog);
        dialog.GetSettings().GetOutputFile().SetFilePath(path.c_str());
        dialog.GetSettings().GetOutputFile().SetFileReplace(kFileReplaceAsk);
        ClickId(dialog, IDC_RECORD);
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(dialog.GetAdministrator().IsStopped());
        ClickId(dialog, IDC_RECORD);
        EXPECT_EQ(asked, 2) << "asked again for the next recording";

        dialog.GetSettings().GetOutputFile().SetFileReplace(kFileReplaceFreeName);
        ClickId(dialog, IDC_RECORD);
        ASSERT_TRUE(PumpUntil([&] { return dialog.GetAdministrator().IsPlaying(); }));
        const std::string taken = mFolder.File("same 2.wav");
        EXPECT_EQ(std::string(dialog.GetSettings().GetOutputFile().GetFilePath()), taken);
        EXPECT_EQ(Text(*dialog.GetSaveFilePanel().GetDlgItem(11010)), taken);
        PumpFor(500);
        ClickId(dialog, IDC_STOP);
        dialog.PostMessage(WM_CLOSE);
    });
    EXPECT_EQ(ReadWholeFile(path), "old");
    EXPECT_GT(ProbeDuration(mFolder.File("same 2.wav")), 0.2);
    // Each declined recording ends in the recorder's own message.
    ASSERT_EQ(gBoxes.size(), 2u);
    EXPECT_EQ(gBoxes[0].text.rfind("Cannot start recording.", 0), 0u);
}

namespace {

CTime gClockNow;
CTime ClockNow()
{
    return gClockNow;
}

} // namespace

// The schedule dialog arms a start and a stop; the clock (its time faked)
// reaches the start, records, reaches the stop.
TEST_F(RecordingTest, TheScheduleStartsAndStopsARecording)
{
    const std::string path = mFolder.File("scheduled.wav");
    CTime start;
    gOtherDialog = [&](HWND schedule) {
        ::CheckDlgButton(schedule, 3000, BST_CHECKED);
        ::SendMessageA(schedule, WM_COMMAND, MAKEWPARAM(3000, BN_CLICKED), 0);
        ::CheckDlgButton(schedule, 3001, BST_CHECKED);
        ::SendMessageA(schedule, WM_COMMAND, MAKEWPARAM(3001, BN_CLICKED), 0);
        // The dialog offers the next full hour; the clock is 40 s before it.
        const CTime later = CTime::GetCurrentTime() + CTimeSpan(0, 1, 0, 0);
        start = CTime(later.GetYear(), later.GetMonth(), later.GetDay(), later.GetHour(), 0, 0);
        gClockNow = start - CTimeSpan(0, 0, 0, 40);
        ::SendMessageA(schedule, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    CScheduleClock::SetNowFunction(&ClockNow);
    RunProgram([&](CRecorderMainDialog& dialog) {
        UsePacedDevice(dialog);
        // Arming a start needs a file name.
        ClickId(dialog, IDC_SCHEDULE);
        EXPECT_FALSE(dialog.GetScheduleClock().StartTimerOn());
        ASSERT_EQ(gBoxes.size(), 1u);
        EXPECT_EQ(gBoxes[0].text, "Please enter a file name.");

        dialog.GetSettings().GetOutputFile().SetFilePath(path.c_str());
        dialog.GetSettings().GetOutputFile().SetFileReplace(kFileReplaceAsk);
        ClickId(dialog, IDC_SCHEDULE);
        ASSERT_TRUE(dialog.GetScheduleClock().StartTimerOn());
        ASSERT_TRUE(dialog.GetScheduleClock().StopTimerOn());
        EXPECT_TRUE(dialog.GetScheduleFlasher().GetTimer().IsActive());
        EXPECT_FALSE(Text(dialog.GetDlgItem(IDC_TIMER) ? *dialog.GetDlgItem(IDC_TIMER) : dialog).empty());
        // While a start is armed the ask rule turns into a free name.
        EXPECT_EQ(dialog.GetSettings().GetOutputFile().GetFileReplace(), kFileReplaceFreeName);
        EXPECT_TRUE(dialog.GetAdministrator().IsStopped());

        // The start time comes.
        gClockNow = start;
        dialog.GetScheduleClock().ProcessStartTimer();
        ASSERT_TRUE(PumpUntil([&] { return dialog.GetAdministrator().IsPlaying(); }));
        EXPECT_FALSE(dialog.GetScheduleClock().StartTimerOn());
        EXPECT_TRUE(dialog.GetScheduleClock().StopTimerOn());
        PumpFor(1000);

        // The stop time comes.
        gClockNow = start + CTimeSpan(0, 1, 0, 0);
        dialog.GetScheduleClock().ProcessStopTimer();
        EXPECT_TRUE(dialog.GetAdministrator().IsStopped());
        EXPECT_FALSE(dialog.GetScheduleClock().StopTimerOn());
        EXPECT_FALSE(dialog.GetScheduleFlasher().GetTimer().IsActive());
        dialog.PostMessage(WM_CLOSE);
    });
    CScheduleClock::SetNowFunction(nullptr);
    EXPECT_GT(ProbeDuration(path), 0.5);
    EXPECT_EQ(gBoxes.size(), 1u);
}

// Closing while recording stops the recording, completes the file and
// saves the settings.
TEST_F(RecordingTest, ClosingWhileRecordingCompletesTheFile)
{
    const std::string path = mFolder.File("closed.wav");
    RunProgram([&](CRecorderMainDialog& dialog) {
        UsePacedDevice(dialog);
        dialog.GetSettings().GetOutputFile().SetFilePath(path.c_str());
        ClickId(dialog, IDC_RECORD);
        ASSERT_TRUE(PumpUntil([&] { return dialog.GetAdministrator().IsPlaying(); }));
        PumpFor(800);
        Command(dialog, ID_APP_EXIT);
    });
    double seconds = 0, rms = 0;
    SoxStats(path, seconds, rms);
    EXPECT_GT(seconds, 0.5);
    EXPECT_NE(ReadWholeFile(mFolder.File("Tavolen.ini")).find(path), std::string::npos);
}

// The volume slider's changes reach the recording at once; automatic
// volume too.
TEST_F(RecordingTest, VolumeChangesReachTheRunningRecording)
{
    const std::string path = mFolder.File("volume.wav");
    RunProgram([&](CRecorderMainDialog& dialog) {
        UsePacedDevice(dialog);
        dialog.GetSettings().GetOutputFile().SetFilePath(path.c_str());
        ClickId(dialog, IDC_RECORD);
        ASSERT_TRUE(PumpUntil([&] { return dialog.GetAdministrator().IsPlaying(); }));
        CAudioSource& source = dialog.GetSettings().GetAudioSource();
        source.SetAutoVolume(false);
        source.SetVolume(30);
        EXPECT_FALSE(dialog.GetAdministrator().GetAutomaticVolume());
        EXPECT_EQ(dialog.GetAdministrator().GetVolume(), 30);
        source.SetAutoVolume(true);
        EXPECT_TRUE(dialog.GetAdministrator().GetAutomaticVolume());
        EXPECT_TRUE(dialog.GetAdministrator().IsPlaying());
        PumpFor(800);
        ClickId(dialog, IDC_STOP);
        dialog.PostMessage(WM_CLOSE);
    });
    EXPECT_GT(ProbeDuration(path), 0.3);
}

// A first run: the defaults the catalogue and its monitors pick record.
TEST_F(RecordingTest, AFirstRunRecordsWithTheDefaults)
{
    const std::string path = mFolder.File("first.wav");
    RunProgram([&](CRecorderMainDialog& dialog) {
        UsePacedDevice(dialog);
        dialog.GetSettings().GetOutputFile().SetFilePath(path.c_str());
        ClickId(dialog, IDC_RECORD);
        ASSERT_TRUE(PumpUntil([&] { return dialog.GetAdministrator().IsPlaying(); }))
            << "codec [" << dialog.GetAdministrator().GetAudioCodecDisplayName() << "]";
        PumpFor(1000);
        ClickId(dialog, IDC_STOP);
        dialog.PostMessage(WM_CLOSE);
    });
    EXPECT_GT(ProbeDuration(path), 0.5);
    for (const BoxCall& box : gBoxes)
        ADD_FAILURE() << box.text;
}
