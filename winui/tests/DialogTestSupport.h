// Drives the toolkit's modal dialogs headless: a fixture installs the
// dialog hook, and each test says what to do with the dialog once shown.
#pragma once

#include "plat/afx.h"

#include "TempFolder.h"
#include "WindowShot.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

class DialogHookFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        sOnDialog = nullptr;
        sShown = 0;
        mOldHook = PlatSetDialogHook(&Hook);
    }
    void TearDown() override
    {
        PlatSetDialogHook(mOldHook);
        sOnDialog = nullptr;
        PlatPumpMessages();
        // No idle loop runs here: free the temporary window objects.
        AfxLockTempMaps();
        AfxUnlockTempMaps();
    }

    // What to do with the next dialogs shown.
    void OnDialog(std::function<void(HWND)> action) { sOnDialog = std::move(action); }
    static int ShownCount() { return sShown; }

    static std::string Text(HWND window)
    {
        char text[512] = {};
        ::GetWindowTextA(window, text, sizeof text);
        return text;
    }
    static std::string ItemText(HWND dialog, int id) { return Text(::GetDlgItem(dialog, id)); }
    static bool ItemVisible(HWND dialog, int id) { return ::IsWindowVisible(::GetDlgItem(dialog, id)) != FALSE; }
    // A real click in the middle of a control.
    static void Click(HWND dialog, int id)
    {
        HWND item = ::GetDlgItem(dialog, id);
        RECT rc{};
        ::GetClientRect(item, &rc);
        PlatClickWindow(item, rc.right / 2, rc.bottom / 2, PLAT_BUTTON_LEFT);
    }
    static void PressKey(UINT key) { PlatPressKey(key); }
    static void CloseBox(HWND dialog) { ::PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }
    // Paints the dialog and saves it as a PNG in a folder of its own, kept
    // in the folder ZK_KEEP_PNG names, to look at.
    static void SavePng(HWND dialog, const char* name)
    {
        PlatPumpMessages();
        TempFolder folder("zkdialog");
        EXPECT_TRUE(SaveWindowShot(dialog, folder, name));
    }

private:
    static void Hook(HWND dialog)
    {
        ++sShown;
        if (sOnDialog)
            sOnDialog(dialog);
    }

    static inline std::function<void(HWND)> sOnDialog;
    static inline int sShown = 0;
    PLATDIALOGHOOK mOldHook = nullptr;
};
