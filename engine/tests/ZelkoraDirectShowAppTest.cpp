// The DirectShow application: COM, the catalogue and the version check.
#include "EngineTestSupport.h"

#include "../../platform/dshow/tests/AlsaTestDevices.h"
#include "plat/user.h"
#include "zkengine/DirectShowFilter.h"
#include "zkengine/DirectShowSystem.h"
#include "zkengine/WmProfile.h"
#include "zkengine/ZelkoraDirectShowApp.h"

using namespace enginetest;

namespace {

class ZelkoraDirectShowAppTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Points the settings at a temporary file before an application is built, so the test
        // neither reads nor changes the user's own.
        UDirectShowSettings::SetSettingsFile(mFolder.File("settings.ini").c_str());
    }
    void TearDown() override
    {
        // The temporary folder is a member and goes after TearDown, so the path is dropped while
        // it is still valid.
        UDirectShowSettings::SetSettingsFile(nullptr);
        CDirectShowFilter::sPromptError = false;
        EngineTest::TearDown();
    }
    // Closes the splash window the base application opens.
    static void CloseSplash()
    {
        if (HWND splash = FindWindowA(nullptr, "Splash"))
            DestroyWindow(splash);
        // Handles the messages the closing leaves behind, so they do not reach the next test.
        PlatPumpMessages();
    }
    TempFolder mFolder{"zkengine-app"};
    TempFolder mAlsaFolder{"zkengine-alsa"};
    // Built from mAlsaFolder, so it must stay declared after it: members are made in order and
    // destroyed in reverse.
    AlsaTestDevices mDevices{mAlsaFolder};
};

} // namespace

TEST_F(ZelkoraDirectShowAppTest, BuildsTheWindowsMediaCatalogueAndPassesTheCheck)
{
    {
        // The scope matters: the settings file is read below, after the application's destructor
        // has run.
        CZelkoraDirectShowApp app;
        EXPECT_TRUE(app.InitInstance());
        ASSERT_NE(app.GetSystem(), nullptr);
        EXPECT_EQ(CDirectShowSystem::sSystem, app.GetSystem());
        EXPECT_NE(dynamic_cast<CWindowsMediaSystem*>(app.GetSystem()), nullptr);
        EXPECT_GT(app.GetSystem()->GetProfileCount(), 0);
        app.ExitInstance();
        // ExitInstance has to clear both the application's pointer and the static one, or later
        // code would reach a deleted catalogue.
        EXPECT_EQ(app.GetSystem(), nullptr);
        EXPECT_EQ(CDirectShowSystem::sSystem, nullptr);
        CloseSplash();
    }
    // The switches were written back when the application went.
    char text[16] = {};
    // The default is empty, so a missing file or key fails the comparison.
    GetPrivateProfileString("Mpeg Audio", "Decode", "", text, sizeof(text), mFolder.File("settings.ini").c_str());
    EXPECT_STREQ(text, "3");
}

TEST_F(ZelkoraDirectShowAppTest, WithoutWindowsMediaAPlainCatalogue)
{
    CZelkoraDirectShowApp app;
    // Must come before InitInstance, which makes the catalogue.
    app.SetUseWindowsMedia(false);
    EXPECT_TRUE(app.InitInstance());
    ASSERT_NE(app.GetSystem(), nullptr);
    EXPECT_EQ(dynamic_cast<CWindowsMediaSystem*>(app.GetSystem()), nullptr);
    EXPECT_EQ(app.GetSystem()->GetProfileCount(), 0);
    app.ExitInstance();
    EXPECT_EQ(CDirectShowSystem::sSystem, nullptr);
    CloseSplash();
}
