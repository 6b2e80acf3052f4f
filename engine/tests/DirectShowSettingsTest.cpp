/*
 * Checks that a settings object loads two static values from an ini file when it is built and
 * stores them when it is destroyed, and that media handlers pass their data to one another. The
 * fixture points the settings class at a file in a temporary folder; a test opens a scope around a
 * settings object and reads the file once the scope has closed. The two values are statics that
 * outlive the object, so the fixture sets them back after a test. The handler tests at the end use
 * neither the file nor the fixture.
 */
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "plat/kernel.h"
#include "zkengine/AudioFileHandler.h"
#include "zkengine/DirectShowSettings.h"

namespace {

class DirectShowSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFile = mFolder.File("settings.ini");
        // The path is held in a member, so this pointer stays valid until TearDown withdraws it.
        UDirectShowSettings::SetSettingsFile(mFile.c_str());
    }
    void TearDown() override
    {
        UDirectShowSettings::SetSettingsFile(nullptr);
        UDirectShowSettings::sMpegAudioChannel = 3;
        UDirectShowSettings::sUseSoundCardBuffer = false;
    }
    std::string Value(const char* section, const char* key)
    {
        char text[64] = {};
        GetPrivateProfileString(section, key, "<none>", text, sizeof(text), mFile.c_str());
        return text;
    }

    TempFolder mFolder{"zkengine-settings"};
    std::string mFile;
};

} // namespace

TEST_F(DirectShowSettingsTest, MissingFileGivesDefaultsWrittenBack)
{
    // Neither value is a default, so the checks pass only if the constructor overwrites both.
    UDirectShowSettings::sMpegAudioChannel = 1;
    UDirectShowSettings::sUseSoundCardBuffer = true;
    {
        UDirectShowSettings settings;
        EXPECT_EQ(UDirectShowSettings::sMpegAudioChannel, 3);
        EXPECT_FALSE(UDirectShowSettings::sUseSoundCardBuffer);
    }
    EXPECT_EQ(Value("Mpeg Audio", "Decode"), "3");
    EXPECT_EQ(Value("Sound Card", "Hardware Buffer"), "0");
}

TEST_F(DirectShowSettingsTest, StoredValuesReadAndWrittenBack)
{
    // The first two fields are the file's text, the next two the statics after loading, the last
    // two the text after saving. Buffer "5" loads as true and is saved as "1"; decode "-1" keeps
    // its sign.
    struct Case {
        const char* decode;
        const char* buffer;
        long channel;
        bool useBuffer;
        const char* decodeOut;
        const char* bufferOut;
    } cases[] = {
        {"0", "5", 0, true, "0", "1"},
        {"2", "0", 2, false, "2", "0"},
        {"-1", "1", -1, true, "-1", "1"},
    };
    for (const Case& c : cases) {
        WritePrivateProfileString("Mpeg Audio", "Decode", c.decode, mFile.c_str());
        WritePrivateProfileString("Sound Card", "Hardware Buffer", c.buffer, mFile.c_str());
        {
            UDirectShowSettings settings;
            EXPECT_EQ(UDirectShowSettings::sMpegAudioChannel, c.channel) << c.decode;
            EXPECT_EQ(UDirectShowSettings::sUseSoundCardBuffer, c.useBuffer) << c.buffer;
        }
        EXPECT_EQ(Value("Mpeg Audio", "Decode"), c.decodeOut);
        EXPECT_EQ(Value("Sound Card", "Hardware Buffer"), c.bufferOut);
    }
}

TEST_F(DirectShowSettingsTest, ChangesInBetweenAreSaved)
{
    {
        // Built before the changes, because loading would overwrite values set earlier.
        UDirectShowSettings settings;
        UDirectShowSettings::sMpegAudioChannel = 2;
        UDirectShowSettings::sUseSoundCardBuffer = true;
    }
    EXPECT_EQ(Value("Mpeg Audio", "Decode"), "2");
    EXPECT_EQ(Value("Sound Card", "Hardware Buffer"), "1");
}

TEST(MediaHandlers, SlideShowCopyMovesTheSlides)
{
    CSlideShowHandler from;
    from.SetSlideWidth(640);
    from.SetSlideHeight(480);
    from.AddSlide("/pictures/a.png", 1.5, 2.0);
    from.AddSlide("/pictures/b.png", 4.0 / 3.0, 3.0);
    CSlideShowHandler to;
    // This slide keeps index 0 and the moved ones follow: 1 + 2 = 3, with a.png at 1 and b.png at
    // 2.
    to.AddSlide("/pictures/old.png", 1, 1);
    from.CopySlideShowInfoTo(&to);
    EXPECT_EQ(from.GetSlideCount(), 0);
    ASSERT_EQ(to.GetSlideCount(), 3);
    EXPECT_STREQ(to.GetSlide(1)->imagePath, "/pictures/a.png");
    EXPECT_DOUBLE_EQ(to.GetSlide(2)->duration, 3.0);
    EXPECT_EQ(to.GetSlideWidth(), 640);
    EXPECT_EQ(to.GetSlideHeight(), 480);

    // To nobody: the source still ends empty.
    to.CopySlideShowInfoTo(nullptr);
    EXPECT_EQ(to.GetSlideCount(), 0);
}

TEST(MediaHandlers, AudioFileInfoIsCopied)
{
    CAudioFileHandler from;
    CAudioFileHandler to;
    // The starting values 1 and 0 differ from the 4 and 2 set below, so a copy that did nothing
    // would show.
    EXPECT_EQ(to.GetAudioFileAudioType(), 1);
    EXPECT_EQ(to.GetAudioFileSplitterType(), 0);
    from.SetAudioFile("/music/song.mp3");
    from.SetAudioFileSplitterType(2);
    from.SetAudioFileAudioType(4);
    from.CopyAudioInfoTo(&to);
    from.CopyAudioInfoTo(nullptr);
    EXPECT_STREQ(to.GetAudioFile(), "/music/song.mp3");
    EXPECT_EQ(to.GetAudioFileSplitterType(), 2);
    EXPECT_EQ(to.GetAudioFileAudioType(), 4);

    CEncodingPass pass;
    pass.AddPass(nullptr);
    pass.Reset();
    EXPECT_EQ(pass.GetChildAction(), nullptr);
}
