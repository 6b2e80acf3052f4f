// The engine settings dialogs answered through the dialog hook.
#include "zkpanels/EngineSettingsDialogs.h"

#include "zkengine/DirectShowSettings.h"

#include "../res/PanelIds.h"

#include "PanelsTestSupport.h"

#include <functional>

namespace {

// Opens each settings dialog and answers it from inside, through the platform's dialog hook. A
// test stores a function in gOnDialog and then calls Do; the hook runs that function on the open
// dialog, which checks the radios, clicks and presses a button, and the test looks at the stored
// setting afterwards. The settings are static, so the fixture saves them in SetUp and puts them
// back in TearDown.
std::function<void(HWND)> gOnDialog;

// The platform takes only a plain function, so this one passes the call on. That allows each test
// to use a lambda with captures, and an empty gOnDialog does nothing.
void DialogHook(HWND dialog)
{
    if (gOnDialog)
        gOnDialog(dialog);
}

class EngineSettingsDialogsTest : public PanelsFixture {
protected:
    void SetUp() override
    {
        PanelsFixture::SetUp();
        mOldHook = PlatSetDialogHook(&DialogHook);
        mChannel = UDirectShowSettings::sMpegAudioChannel;
        mBuffer = UDirectShowSettings::sUseSoundCardBuffer;
    }
    void TearDown() override
    {
        UDirectShowSettings::sMpegAudioChannel = mChannel;
        UDirectShowSettings::sUseSoundCardBuffer = mBuffer;
        PlatSetDialogHook(mOldHook);
        // The stored lambda may have captured this fixture, which is about to be destroyed, so it
        // must not stay callable.
        gOnDialog = nullptr;
        PanelsFixture::TearDown();
    }
    // The radio of the inner panel, found below the frame.
    static HWND Radio(HWND dialog, int id)
    {
        // The pair carries the wanted id into the callback and the found window out of it.
        // EnumChildWindows also visits children of children, which GetDlgItem would not, and the
        // result stays null if no id matches.
        std::pair<int, HWND> pair(id, nullptr);
        ::EnumChildWindows(
            dialog,
            [](HWND child, LPARAM data) -> BOOL {
                auto* p = reinterpret_cast<std::pair<int, HWND>*>(data);
                if (::GetDlgCtrlID(child) == p->first) {
                    p->second = child;
                    // Returning FALSE ends the search at the first match.
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&pair));
        return pair.second;
    }
    static bool Checked(HWND dialog, int id)
    {
        return ::SendMessageA(Radio(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    static void ClickRadio(HWND dialog, int id)
    {
        HWND radio = Radio(dialog, id);
        RECT rc{};
        ::GetClientRect(radio, &rc);
        // The click goes in as mouse input, 5 pixels from the left edge and at half the height,
        // for example y = 10 in a radio 20 high. The radio's own click handling runs that way.
        PlatClickWindow(radio, 5, rc.bottom / 2, PLAT_BUTTON_LEFT);
        PlatPumpMessages();
    }
    static void Press(HWND dialog, int id)
    {
        // OK and Cancel are direct children of the dialog, so GetDlgItem is enough here.
        HWND button = ::GetDlgItem(dialog, id);
        RECT rc{};
        ::GetClientRect(button, &rc);
        PlatClickWindow(button, rc.right / 2, rc.bottom / 2, PLAT_BUTTON_LEFT);
    }

    long mChannel = 3;
    bool mBuffer = false;
    PLATDIALOGHOOK mOldHook = nullptr;
};

TEST_F(EngineSettingsDialogsTest, TheSoundCardChoiceIsStoredOnlyOnOk)
{
    UDirectShowSettings::sUseSoundCardBuffer = false;
    gOnDialog = [this](HWND dialog) {
        EXPECT_TRUE(Checked(dialog, IDC_BUFFER_SOFTWARE));
        EXPECT_FALSE(Checked(dialog, IDC_BUFFER_HARDWARE));
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog, IDC_SETTINGS_PLACEHOLDER)));
        PlatPumpMessages();
        EXPECT_TRUE(SaveWindowShot(dialog, mFolder, "SoundcardSettings.png"));
        ClickRadio(dialog, IDC_BUFFER_HARDWARE);
        // The selection has visibly moved before Cancel is pressed, so the check after Do shows
        // that the change was dropped and not that the click failed.
        EXPECT_FALSE(Checked(dialog, IDC_BUFFER_SOFTWARE)) << "the panel clears the other choice";
        Press(dialog, IDCANCEL);
    };
    CSoundcardSettingsDialog::Do();
    EXPECT_FALSE(UDirectShowSettings::sUseSoundCardBuffer);

    gOnDialog = [](HWND dialog) {
        ClickRadio(dialog, IDC_BUFFER_HARDWARE);
        Press(dialog, IDOK);
    };
    CSoundcardSettingsDialog::Do();
    EXPECT_TRUE(UDirectShowSettings::sUseSoundCardBuffer);
}

TEST_F(EngineSettingsDialogsTest, TheChannelOpensCheckedAndAValueOutsideTheChoicesIsKept)
{
    UDirectShowSettings::sMpegAudioChannel = 2;
    gOnDialog = [this](HWND dialog) {
        // A stored 2 opens as the right channel, and choosing left stores 1.
        EXPECT_TRUE(Checked(dialog, IDC_CHANNEL_RIGHT));
        PlatPumpMessages();
        EXPECT_TRUE(SaveWindowShot(dialog, mFolder, "MpegAudioChannel.png"));
        ClickRadio(dialog, IDC_CHANNEL_LEFT);
        EXPECT_FALSE(Checked(dialog, IDC_CHANNEL_RIGHT));
        Press(dialog, IDOK);
    };
    CDirectShowSettingsDialog::Do();
    EXPECT_EQ(UDirectShowSettings::sMpegAudioChannel, 1);

    // 7 matches none of the three radios, so none may be checked. OK must then leave the value
    // alone instead of replacing it with a default.
    UDirectShowSettings::sMpegAudioChannel = 7;
    gOnDialog = [](HWND dialog) {
        EXPECT_FALSE(Checked(dialog, IDC_CHANNEL_LEFT));
        EXPECT_FALSE(Checked(dialog, IDC_CHANNEL_RIGHT));
        EXPECT_FALSE(Checked(dialog, IDC_CHANNEL_BOTH));
        Press(dialog, IDOK);
    };
    CDirectShowSettingsDialog::Do();
    EXPECT_EQ(UDirectShowSettings::sMpegAudioChannel, 7);
}

} // namespace
