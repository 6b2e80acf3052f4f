// Shared pieces of the panels' tests: a top-level frame for the panels,
// a temporary registry, a stand-in opener on PATH and a message-box hook
// that records what was asked.
#pragma once

#include "plat/afx.h"
#include "zkwinui/Panel.h"

#include "TempFolder.h"
#include "WholeFile.h"
#include "WindowShot.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// Gives panel tests a private environment and records what leaves the program. SetUp points the
// registry and PATH into a temporary folder, installs the message box hook and creates the frame;
// TearDown undoes this, with the frame going first. Message boxes end up in sBoxes as BoxCall
// entries and are answered with sBoxAnswer, while files passed to the opener end up in a text file
// that Opened reads. Derived fixtures call this SetUp before their own and this TearDown after it.
struct BoxCall {
    std::string text;
    UINT type;
};

class PanelsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("ZK_REGISTRY_ROOT", mFolder.File("registry").c_str(), 1);
        const std::string opener = mFolder.File("xdg-open");
        // printf repeats its format for each argument, so every argument gets its own line. The
        // script appends, so the record grows over the whole test.
        WriteWholeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + mFolder.File("opened") + "\"\n");
        chmod(opener.c_str(), 0755);
        const char* path = getenv("PATH");
        mOldPath = path ? path : "";
        // The folder goes in front, so the script is found before an installed opener of the same
        // name.
        setenv("PATH", (mFolder.Path() + ":" + mOldPath).c_str(), 1);
        // The list and the answer are static and would otherwise carry over from the test before.
        sBoxes.clear();
        sBoxAnswer = IDOK;
        mOldBoxHook = PlatSetMessageBoxHook(&BoxHook);
        mTop = new CFrameWnd;
        ASSERT_TRUE(mTop->Create(nullptr, "Top", WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 400)));
    }
    void TearDown() override
    {
        // If creating the frame failed there is no window to destroy, but the steps below must
        // still run.
        if (mTop && mTop->GetSafeHwnd())
            mTop->DestroyWindow();
        PlatPumpMessages();
        AfxLockTempMaps();
        AfxUnlockTempMaps();
        PlatSetMessageBoxHook(mOldBoxHook);
        setenv("PATH", mOldPath.c_str(), 1);
        unsetenv("ZK_REGISTRY_ROOT");
    }

    // The opener's arguments so far, one a line; waits up to 5 s for
    // `expectLines` lines (0: gives processes a moment, then reads).
    std::string Opened(int expectLines) const
    {
        const std::string record = mFolder.File("opened");
        if (expectLines == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // 500 rounds of 10 ms give the 5 seconds.
        for (int i = 0; i < 500; ++i) {
            std::string text = std::filesystem::exists(record) ? ReadWholeFile(record) : std::string();
            int lines = 0;
            for (char c : text)
                lines += c == '\n';
            // Only finished lines count, since a line is counted by its newline. With 0 expected
            // lines the first round is skipped, so the record is read twice after the initial
            // wait.
            if (lines >= expectLines && (expectLines > 0 || i > 0))
                return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::filesystem::exists(record) ? ReadWholeFile(record) : std::string();
    }

    static std::string Text(CWnd& window)
    {
        CString text;
        window.GetWindowText(text);
        return std::string(text);
    }
    static bool Enabled(CWnd& window) { return window.IsWindowEnabled() != FALSE; }
    static void Click(CWnd& window)
    {
        CRect rc;
        window.GetClientRect(&rc);
        PlatClickWindow(window.GetSafeHwnd(), rc.right / 2, rc.bottom / 2, PLAT_BUTTON_LEFT);
        PlatPumpMessages();
    }
    // Shows the panel alone in the frame at its designed size and saves
    // the frame's picture.
    void SavePng(CPanel& panel, const char* name)
    {
        const CRect native = panel.GetNativeRect();
        mTop->SetWindowPos(nullptr, 0, 0, native.Width(), native.Height(), SWP_NOZORDER | SWP_NOMOVE);
        panel.MoveWindow(&native, TRUE);
        panel.ShowWindow(SW_SHOW);
        mTop->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PlatPumpMessages();
        EXPECT_TRUE(SaveWindowShot(mTop->GetSafeHwnd(), mFolder, name));
    }

    static int BoxHook(HWND, LPCSTR text, LPCSTR, UINT type)
    {
        // A null text is stored as an empty one, because std::string cannot be built from a null
        // pointer.
        sBoxes.push_back({text ? text : "", type});
        return sBoxAnswer;
    }

    TempFolder mFolder{"zkpanels"};
    std::string mOldPath;
    PLATMESSAGEBOXHOOK mOldBoxHook = nullptr;
    CFrameWnd* mTop = nullptr;
    // Static because BoxHook is a plain callback and has no fixture object to write to.
    static inline std::vector<BoxCall> sBoxes;
    static inline int sBoxAnswer = IDOK;
};
