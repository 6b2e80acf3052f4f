// The recording program started in the test's process as the program
// starts it: a temporary registry with the filter modules registered, the
// engine's settings.ini and Tavolen.ini in a temporary folder, the
// headless display and the ALSA test devices. The test's script runs
// inside the main dialog's modal loop (the modal dialog hook) and ends by
// closing the dialog as a user does.
#pragma once

#include "plat/afx.h"
#include "plat/user.h"

#include "../../platform/dshow/tests/AlsaTestDevices.h"
#include "RegistrationTool.h"
#include "TempFolder.h"
#include "WholeFile.h"
#include "WindowShot.h"

#include "zkcapture/RecorderApp.h"
#include "zkcapture/RecorderMainDialog.h"
#include "zkengine/DirectShowSettings.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace recordertest {

struct BoxCall {
    std::string text;
    UINT type;
};

inline std::vector<BoxCall> gBoxes;
inline int gBoxAnswer = IDOK;
// The script run on the main dialog; other modal dialogs go to gOtherDialog.
inline std::function<void(CRecorderMainDialog&)> gScript;
inline std::function<void(HWND)> gOtherDialog;

inline int BoxHook(HWND, LPCSTR text, LPCSTR, UINT type)
{
    gBoxes.push_back({text ? text : "", type});
    if (getenv("ZK_TEST_VERBOSE"))
        fprintf(stderr, "message box: %s\n", text ? text : "");
    return gBoxAnswer;
}

inline void DialogHook(HWND dialog)
{
    auto* main = dynamic_cast<CRecorderMainDialog*>(CWnd::FromHandlePermanent(dialog));
    if (main) {
        const HWND hwnd = main->GetSafeHwnd();
        if (gScript)
            gScript(*main);
        // Also after a failed assertion: the program always ends.
        if (::IsWindow(hwnd))
            ::PostMessageA(hwnd, WM_CLOSE, 0, 0);
        return;
    }
    if (gOtherDialog)
        gOtherDialog(dialog);
    else
        ::EndDialog(dialog, IDCANCEL);
}

// Every message waiting, timers too (PlatPumpMessages leaves them).
inline void PumpAll()
{
    MSG msg;
    for (int i = 0; i < 100000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

// Runs the message loop for ms milliseconds.
inline void PumpFor(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        PumpAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

inline bool PumpUntil(const std::function<bool()>& done, int ms = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        PumpAll();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Clicks the middle of a control.
inline void Click(CWnd& window)
{
    CRect rc;
    window.GetClientRect(&rc);
    PlatClickWindow(window.GetSafeHwnd(), rc.right / 2, rc.bottom / 2, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
}

inline void ClickId(CWnd& dialog, int id)
{
    CWnd* control = dialog.GetDlgItem(id);
    ASSERT_NE(control, nullptr) << id;
    Click(*control);
}

inline std::string Text(CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return std::string(text);
}

// A command of the menu, as the menu sends it.
inline void Command(CWnd& dialog, UINT id)
{
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    PlatPumpMessages();
}

// Runs a command line; its output.
inline std::string RunCommand(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

inline double ProbeDuration(const std::string& path)
{
    const std::string out =
        RunCommand("ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 '" + path + "' 2>/dev/null");
    return out.empty() ? -1.0 : atof(out.c_str());
}

class RecorderFixture : public ::testing::Test {
protected:
    static constexpr const char* kPacedDevice = "ZK Paced Tone";
    // A user's pick of the file type.
    static void PickFileType(CRecorderMainDialog& dialog, const char* label)
    {
        CWnd& panel = dialog.GetOutputPanel();
        auto* combo = static_cast<CComboBox*>(panel.GetDlgItem(11092));
        ASSERT_NE(combo, nullptr);
        const int index = combo->FindStringExact(-1, label);
        ASSERT_GE(index, 0) << label;
        combo->SetCurSel(index);
        panel.SendMessage(WM_COMMAND, MAKEWPARAM(11092, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
        PlatPumpMessages();
    }
    // Records from the paced tone.
    static void UsePacedDevice(CRecorderMainDialog& dialog)
    {
        dialog.GetSettings().GetAudioSource().SetDevice(kPacedDevice);
    }
    void SetUp() override
    {
        setenv("ZK_REGISTRY_ROOT", mFolder.File("registry").c_str(), 1);
        setenv("ZK_HEADLESS", "1", 1);
        UDirectShowSettings::SetSettingsFile(mFolder.File("settings.ini").c_str());
        CRecorderMainDialog::SetSettingsFile(mFolder.File("Tavolen.ini").c_str());
        for (const char* module : {"libzktiming.so", "libzkaudiofmt.so", "libzksinks.so", "libzkvideofx.so"})
            ASSERT_EQ(zktest::RegisterModule(module), 0u) << module;
        gBoxes.clear();
        gBoxAnswer = IDOK;
        gScript = nullptr;
        gOtherDialog = nullptr;
        mOldBoxHook = PlatSetMessageBoxHook(&BoxHook);
        mOldDialogHook = PlatSetDialogHook(&DialogHook);
        // A tone that comes in real time, as from a sound card.
        std::ofstream(mAlsaFolder.File("asound.conf"), std::ios::app)
            << "pcm.zkpaced {\n type zkvanish\n frames 100000000\n pace 1\n"
            << " hint { show on description \"" << kPacedDevice << "\" }\n}\n";
    }
    void TearDown() override
    {
        PlatSetDialogHook(mOldDialogHook);
        PlatSetMessageBoxHook(mOldBoxHook);
        gScript = nullptr;
        gOtherDialog = nullptr;
        CRecorderMainDialog::SetSettingsFile(nullptr);
        UDirectShowSettings::SetSettingsFile(nullptr);
        unsetenv("ZK_REGISTRY_ROOT");
    }

    // Starts the program with the script; answers what InitInstance did.
    BOOL RunProgram(std::function<void(CRecorderMainDialog&)> script)
    {
        gScript = std::move(script);
        BOOL result = TRUE;
        {
            CRecorderApp app;
            result = app.InitInstance();
            app.ExitInstance();
        }
        if (HWND splash = FindWindowA(nullptr, "Splash"))
            DestroyWindow(splash);
        PlatPumpMessages();
        AfxLockTempMaps();
        AfxUnlockTempMaps();
        gScript = nullptr;
        return result;
    }

    bool Asked(const std::string& part) const
    {
        for (const BoxCall& box : gBoxes)
            if (box.text.find(part) != std::string::npos)
                return true;
        return false;
    }

    TempFolder mFolder{"zkcapture"};
    TempFolder mAlsaFolder{"zkcapture-alsa"};
    AlsaTestDevices mDevices{mAlsaFolder, 2.0};
    PLATMESSAGEBOXHOOK mOldBoxHook = nullptr;
    PLATDIALOGHOOK mOldDialogHook = nullptr;
};

} // namespace recordertest
