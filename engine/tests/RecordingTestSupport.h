// Recordings through the recording administrator from the tests' ALSA
// devices, and the outside tools that read them back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ModuleTestSupport.h"

#include "../../filters/tests/Sox.h"
#include "../../platform/dshow/tests/AlsaTestDevices.h"
#include "../../winui/res/DialogsIds.h"
#include "plat/user.h"
#include "zkengine/AudioOutputFilters.h"
#include "zkengine/AudioRecordingAdministrator.h"
#include "zkengine/DirectShowFilter.h"
#include "zkengine/DirectShowSystem.h"
#include "zkengine/WmProfile.h"

namespace enginetest {

// The samples of a WAV file after its "data" header.
inline std::string WavSamples(const std::string& path)
{
    std::string wav = ReadAll(path);
    size_t data = wav.find("data");
    return data == std::string::npos ? std::string() : wav.substr(data + 8);
}

inline std::string WindowText(HWND window)
{
    char text[1024] = {};
    ::GetWindowTextA(window, text, sizeof text);
    return text;
}

// What ffprobe says of a file's first audio stream.
struct SProbe {
    std::string codec;
    long rate = 0;
    int channels = 0;
    double duration = -1;
};

inline SProbe Probe(const std::string& path)
{
    SProbe probe;
    std::string out = RunCommand("ffprobe -v error -select_streams a:0 -show_entries "
                                 "stream=codec_name,sample_rate,channels:format=duration -of default=nw=1 '" +
                                 path + "' 2>/dev/null");
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos)
            end = out.size();
        std::string line = out.substr(at, end - at);
        at = end + 1;
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "codec_name")
            probe.codec = value;
        else if (key == "sample_rate")
            probe.rate = std::atol(value.c_str());
        else if (key == "channels")
            probe.channels = std::atoi(value.c_str());
        else if (key == "duration" && value != "N/A")
            probe.duration = std::atof(value.c_str());
    }
    return probe;
}

// The dominant frequency sox finds in the file, decoded by ffmpeg; -1 when
// it cannot be read.
inline double ToneFrequency(const std::string& path, const std::string& scratch)
{
    if (RunCommand("ffmpeg -v error -y -i '" + path + "' '" + scratch + "' 2>&1").rfind("failed", 0) == 0)
        return -1;
    std::string out = RunCommand("sox '" + scratch + "' -n remix 1 stat 2>&1");
    size_t at = out.find("Rough   frequency:");
    if (at == std::string::npos)
        return -1;
    return std::atof(out.c_str() + at + 18);
}

// The seconds of audio ffmpeg decodes from the file (into `scratch`).
inline double DecodedSeconds(const std::string& path, const std::string& scratch)
{
    if (RunCommand("ffmpeg -v error -y -i '" + path + "' -f wav -acodec pcm_s16le '" + scratch + "' 2>&1")
            .rfind("failed", 0) == 0)
        return -1;
    std::string out = RunCommand("soxi -D '" + scratch + "' 2>/dev/null");
    return out.empty() || out.rfind("failed", 0) == 0 ? -1 : std::atof(out.c_str());
}

// The recording fixture: the registered modules, the ALSA test devices,
// the catalogue, and hooks that answer every message box and dialog.
class RecordingTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(RegisterModules());
        mFrame = new CFrameWnd;
        ASSERT_TRUE(mFrame->Create(nullptr, "Main", WS_POPUP, CRect(0, 0, 20, 20)));
        mApp.m_pMainWnd = mFrame;
        CDirectShowSystem::sNeedsVideo = false;
        mSystem = new CWindowsMediaSystem;
        CDirectShowFilter::sPromptError = false;
        sBoxes.clear();
        sDialogs.clear();
        sAnswer = IDNO;
        sApplyToAll = false;
        mOldBoxHook = PlatSetMessageBoxHook(&BoxHook);
        mOldDialogHook = PlatSetDialogHook(&DialogHook);
    }
    void TearDown() override
    {
        mAdmin.Release();
        delete mSystem;
        CDirectShowSystem::sNeedsVideo = true;
        CDirectShowFilter::sPromptError = false;
        PlatSetMessageBoxHook(mOldBoxHook);
        PlatSetDialogHook(mOldDialogHook);
        mApp.m_pMainWnd = nullptr;
        mFrame->DestroyWindow();
        PlatPumpMessages();
        AfxLockTempMaps();
        AfxUnlockTempMaps();
        CoFreeUnusedLibraries();
        EngineTest::TearDown();
    }

    // The administrator set for 44.1 kHz stereo 16-bit from the tone device.
    void Configure(ESplitterType type, const char* codec, const std::string& path)
    {
        mAdmin.SetAudioSource("ZK Tone Capture");
        mAdmin.SetSplitterType(type);
        mAdmin.SetAudioCodecDisplayName(codec);
        mAdmin.SetSampleRate(44100);
        mAdmin.SetChannelCount(2);
        mAdmin.SetBitsPerSample(16);
        mAdmin.SetFilePath(path.c_str());
    }
    double PassTime()
    {
        double seconds = 0;
        if (mAdmin.GetOutputFilters() == nullptr || !mAdmin.GetOutputFilters()->GetPassTime(seconds))
            return 0;
        return seconds;
    }
    // Records until the chain has written `seconds`, then stops; answers
    // what was written by the stop, -1 when the recording did not start.
    double Record(double seconds)
    {
        if (!mAdmin.Create() || !mAdmin.Play())
            return -1;
        PumpUntil([&] { return PassTime() >= seconds; }, DWORD(seconds * 1000) + 8000);
        mAdmin.Stop();
        double written = PassTime();
        mAdmin.Release();
        return written;
    }

    static int BoxHook(HWND, LPCSTR text, LPCSTR, UINT)
    {
        sBoxes.push_back(text ? text : "");
        return IDOK;
    }
    // The overwrite question is answered with sAnswer (and the "Apply to
    // All" tick when asked for); any other dialog is cancelled.
    static void DialogHook(HWND dialog)
    {
        if (HWND prompt = ::GetDlgItem(dialog, IDC_PROMPT_TEXT)) {
            sDialogs.push_back(WindowText(prompt));
            if (sApplyToAll)
                ::CheckDlgButton(dialog, IDC_APPLY_TO_ALL, BST_CHECKED);
            ::PostMessageA(dialog, WM_COMMAND, WPARAM(sAnswer), 0);
            return;
        }
        if (HWND message = ::GetDlgItem(dialog, IDC_ERROR_MESSAGE))
            sDialogs.push_back(WindowText(message));
        else
            sDialogs.push_back(WindowText(dialog));
        ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    }

    static inline std::vector<std::string> sBoxes;
    static inline std::vector<std::string> sDialogs;
    static inline int sAnswer = IDNO;
    static inline bool sApplyToAll = false;

    TempFolder mAlsaFolder{"zkengine-alsa"};
    // The vanishing device's frames before it is gone.
    static constexpr long kDeliveredFrames = 66150;
    AlsaTestDevices mDevices{mAlsaFolder, 4.0, kDeliveredFrames};
    TempFolder mOut{"zkengine-rec"};
    CWinApp mApp;
    CFrameWnd* mFrame = nullptr;
    CDirectShowSystem* mSystem = nullptr;
    CAudioRecordingAdministrator mAdmin;
    PLATMESSAGEBOXHOOK mOldBoxHook = nullptr;
    PLATDIALOGHOOK mOldDialogHook = nullptr;
};

} // namespace enginetest
