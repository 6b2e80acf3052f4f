// The file-type row bound to a recording document's output type: the
// list both ways, the codec checks behind a choice, which codec panels
// apply, and the summary.
#include "zkpanels/CodecPanelLink.h"
#include "zkpanels/OutputFormatSelector.h"
#include "zkpanels/VideoTypeController.h"
#include "zkpanels/ZelkoraBoosterPack.h"

#include "zkbase/StringBuffer.h"
#include "zkmedia/AudioCaptureSetting2.h"
#include "zkmedia/VideoType.h"
#include "zkwinui/ExpandPanel.h"

#include "../res/PanelIds.h"

#include "PanelsTestSupport.h"

#include <memory>
#include <set>

namespace {

// What a test machine can write.
class FakeCapabilities : public IOutputCapabilities {
public:
    // A container counts as writable when it is in the set. Both sets start empty, so a test has
    // to add each type it wants accepted.
    bool HasAudioCompressor(ESplitterType type) override { return audio.count(type) != 0; }
    bool HasVideoCompressor(ESplitterType type) override { return video.count(type) != 0; }
    bool HasWindowsMediaWriter() override { return windowsMedia; }
    std::set<LONG> audio;
    std::set<LONG> video;
    // Asked separately from the two sets, so a Windows Media choice can be allowed or refused
    // without touching them.
    bool windowsMedia = true;
};

// A codec panel stand-in: a real panel window that records the container
// it was told.
class LinkedPanel : public CPanel, public ICodecPanelLink {
public:
    // The save-file template is used only to get a real window; what is on it does not matter to
    // these tests.
    explicit LinkedPanel(const char* summary) : CPanel(IDD_SAVE_FILE, nullptr), mSummary(summary) {}
    CPanel& GetLinkedPanel() override { return *this; }
    void SetSplitterType(ESplitterType type) override { mType = type; }
    // The flag comes from the panel, so a test can make it incomplete and see whether the
    // controller passes that on.
    CString GetDetailedText(bool& ok) override
    {
        ok = mComplete;
        return mSummary;
    }
    // Stays at -1 until a controller passes a container on.
    ESplitterType mType = -1;
    bool mComplete = true;
    CString mSummary;
};

// Controllers are created inside each test, while the combo box, the panels and the document
// belong to the fixture and outlive them. Refusals are checked through the message boxes and
// opened pages that the base fixture records. A test whose document is still alive at the end
// unbinds its controller before returning.
class VideoTypeControllerTest : public PanelsFixture {
protected:
    void SetUp() override
    {
        PanelsFixture::SetUp();
        // What is installed on the real machine must not decide the results, so the fake answers
        // instead. The pointer is shared state and refers to a member of this fixture, so TearDown
        // has to clear it before the fixture is destroyed.
        UZelkoraBoosterPack::SetCapabilities(&mCapabilities);
        // WAV and AVI can be written and everything else starts out missing. The refusal tests
        // rely on MP3, AIFF and OGG not being here.
        mCapabilities.audio = {kSplitterWav, kSplitterAvi};
        ASSERT_TRUE(mCombo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(5, 5, 250, 200),
                                  mTop, 100));
        for (LinkedPanel* panel : {&mVideoPanel, &mAudioPanel, &mWmPanel})
            ASSERT_TRUE(panel->CreateInWindow(mTop));
    }
    void TearDown() override
    {
        UZelkoraBoosterPack::SetCapabilities(nullptr);
        PanelsFixture::TearDown();
    }
    std::string Selected()
    {
        const int index = mCombo.GetCurSel();
        if (index < 0)
            return "";
        CString text;
        mCombo.GetLBText(index, text);
        return std::string(text);
    }
    // A user's pick in the list.
    void Pick(CVideoTypeController& controller, const char* label)
    {
        // The selection is set silently, so the controller has to be called afterwards. A label
        // that is not in the list gives -1, which clears the selection, and the controller is
        // called all the same.
        mCombo.SetCurSel(mCombo.FindStringExact(-1, label));
        controller.EnterSplitterType();
    }
    static bool Shown(CWnd& window) { return (window.GetStyle() & WS_VISIBLE) != 0; }
    CVideoType& Type() { return mSetting.GetVideoType(); }

    FakeCapabilities mCapabilities;
    CAudioCaptureSetting2 mSetting;
    CComboBox mCombo;
    // Each panel has its own text, so a summary shows which panel was asked.
    LinkedPanel mVideoPanel{"Video codec"};
    LinkedPanel mAudioPanel{"44100 Hz Stereo"};
    LinkedPanel mWmPanel{"Voice quality"};
};

// The list holds every type whether or not it can be written: only WAV and AVI are available here,
// yet seven entries are expected. Availability is checked when a type is picked.
TEST_F(VideoTypeControllerTest, TheAudioListOffersEveryTypeInItsOrderAndShowsTheDocumentsType)
{
    Type().SetSplitterType(kSplitterWav);
    CVideoTypeController controller(true);
    controller.SetControls(&mCombo);
    controller.SetVideoType(&Type());
    const char* expected[] = {"AAC - MPEG-4 AAC Audio", "AIFF - Audio Interchanged File Format", "AVI (Audio Only)",
                              "MP3 - MPEG Layer-3", "OGG - OGG Vorbis", "WAV - Waveform",
                              "WMA - Windows Media Audio"};
    ASSERT_EQ(mCombo.GetCount(), 7);
    for (int i = 0; i < 7; ++i) {
        CString text;
        mCombo.GetLBText(i, text);
        EXPECT_STREQ(text, expected[i]);
    }
    EXPECT_EQ(Selected(), "WAV - Waveform");
    Type().SetSplitterType(kSplitterAvi);
    EXPECT_EQ(Selected(), "AVI (Audio Only)");
    Type().SetSplitterType(kSplitterDivX); // not an audio file type
    // The audio list has no DivX entry, so it keeps its last selection. The model does hold DivX,
    // as the video list below shows.
    EXPECT_EQ(Selected(), "AVI (Audio Only)");

    // The constructor's flag picks the list: true for audio types, false for video types. Both
    // controllers are bound to the same output type at once, each with its own combo box.
    CVideoTypeController video(false);
    CComboBox other;
    ASSERT_TRUE(other.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(5, 5, 250, 200), mTop, 101));
    video.SetControls(&other);
    video.SetVideoType(&Type());
    EXPECT_EQ(other.GetCount(), 15);
    EXPECT_EQ(other.GetCurSel(), other.FindStringExact(-1, UOutputFormatSelector::kVideoDivxText));
    // Locals are destroyed in reverse order, so the second combo box goes before the controller
    // using it. Unbinding first means no late change can reach a control that is gone.
    controller.SetVideoType(nullptr);
    video.SetVideoType(nullptr);
}

// A pick is checked before it is stored. If it is refused, the model keeps its type, the list
// returns to it and one message is shown.
TEST_F(VideoTypeControllerTest, AnInstalledTypeIsStoredAndAMissingOneIsRefusedWithItsMessage)
{
    Type().SetSplitterType(kSplitterWav);
    CVideoTypeController controller(true);
    controller.SetControls(&mCombo);
    controller.SetVideoType(&Type());

    Pick(controller, "AVI (Audio Only)");
    EXPECT_EQ(Type().GetSplitterType(), kSplitterAvi);
    EXPECT_TRUE(sBoxes.empty());

    Pick(controller, "MP3 - MPEG Layer-3");
    EXPECT_EQ(Type().GetSplitterType(), kSplitterAvi);
    EXPECT_EQ(Selected(), "AVI (Audio Only)") << "a refused choice springs back";
    ASSERT_EQ(sBoxes.size(), 1u);
    // Finding the text at position 0 with rfind is a starts-with test, so the rest of the message
    // may change freely.
    EXPECT_EQ(sBoxes[0].text.rfind("No MP3 codec can be found on your system.", 0), 0u);
    // The low four bits of a message box type hold its buttons. The mask leaves out the icon and
    // other flags.
    EXPECT_EQ(sBoxes[0].type & 0xF, static_cast<UINT>(MB_OK));

    // A type the engine cannot write at all is refused, and said so.
    Pick(controller, "AIFF - Audio Interchanged File Format");
    EXPECT_EQ(Type().GetSplitterType(), kSplitterAvi);
    ASSERT_EQ(sBoxes.size(), 2u);
    EXPECT_EQ(sBoxes[1].text, "This file type cannot be written on this system.");

    // Windows Media needs no compressor, only its writer.
    Pick(controller, "WMA - Windows Media Audio");
    EXPECT_EQ(Type().GetSplitterType(), kSplitterWindowsMedia);
    mCapabilities.windowsMedia = false;
    // Back to WAV first. With Windows Media still stored, a refusal would look the same as an
    // acceptance.
    Type().SetSplitterType(kSplitterWav);
    Pick(controller, "WMA - Windows Media Audio");
    EXPECT_EQ(Type().GetSplitterType(), kSplitterWav);
    controller.SetVideoType(nullptr);
}

// For OGG the refusal is a yes-or-no question. Answering yes opens a page but does not store the
// type, since the encoder is still missing at that moment.
TEST_F(VideoTypeControllerTest, TheOggQuestionOpensTheDownloadPageOnlyOnYes)
{
    Type().SetSplitterType(kSplitterWav);
    CVideoTypeController controller(true);
    controller.SetControls(&mCombo);
    controller.SetVideoType(&Type());
    sBoxAnswer = IDNO;
    Pick(controller, "OGG - OGG Vorbis");
    ASSERT_EQ(sBoxes.size(), 1u);
    EXPECT_NE(sBoxes[0].text.find("\nWould you like to download Ogg Vorbis?"), std::string::npos);
    EXPECT_EQ(sBoxes[0].type & 0xF, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(Opened(0), "");
    sBoxAnswer = IDYES;
    Pick(controller, "OGG - OGG Vorbis");
    EXPECT_NE(Opened(1), "");
    EXPECT_EQ(Type().GetSplitterType(), kSplitterWav);

    // Once the encoder is there the type is taken.
    mCapabilities.audio.insert(kSplitterOgg);
    Pick(controller, "OGG - OGG Vorbis");
    EXPECT_EQ(Type().GetSplitterType(), kSplitterOgg);
    controller.SetVideoType(nullptr);
}

// In this mode panels are shown or hidden: the audio codec panel for ordinary containers, the
// other one for Windows Media.
TEST_F(VideoTypeControllerTest, TheContainerDecidesWhichCodecPanelsApply)
{
    Type().SetSplitterType(kSplitterMpeg1);
    CVideoTypeController controller(true);
    controller.SetWindows(&mAudioPanel, &mWmPanel);
    controller.SetControls(&mCombo);
    controller.SetVideoType(&Type());
    EXPECT_TRUE(Shown(mAudioPanel));
    EXPECT_FALSE(Shown(mWmPanel));
    EXPECT_EQ(mAudioPanel.mType, kSplitterMpeg1) << "the codec lists follow the container";

    Type().SetSplitterType(kSplitterWindowsMedia);
    EXPECT_FALSE(Shown(mAudioPanel));
    EXPECT_TRUE(Shown(mWmPanel));
    // The hidden panel is told the container too, so its list is up to date when it is shown
    // again.
    EXPECT_EQ(mAudioPanel.mType, kSplitterWindowsMedia);

    // Without a document every panel goes.
    controller.SetVideoType(nullptr);
    EXPECT_FALSE(Shown(mAudioPanel));
    EXPECT_FALSE(Shown(mWmPanel));
    bool complete = true;
    EXPECT_STREQ(controller.GetText(complete), "");

    // Auto-panel off and no sections: nothing is shown or hidden.
    mWmPanel.ShowWindow(SW_SHOW);
    controller.SetAutoPanel(false);
    controller.SetVideoType(&Type());
    Type().SetSplitterType(kSplitterWav);
    EXPECT_TRUE(Shown(mWmPanel));
    controller.SetVideoType(nullptr);
}

// Inside expandable sections the panels are enabled or disabled instead of shown or hidden. Each
// section is passed together with its panel.
TEST_F(VideoTypeControllerTest, InSectionsThePanelsAreEnabledOrDisabled)
{
    CExpandPanel videoSection(nullptr), audioSection(nullptr), wmSection(nullptr);
    Type().SetSplitterType(kSplitterAvi);
    CVideoTypeController controller(false);
    controller.SetControls(&mCombo);
    controller.SetExpandPanels(&videoSection, &mVideoPanel, &audioSection, &mAudioPanel, &wmSection, &mWmPanel);
    controller.SetVideoType(&Type());
    EXPECT_TRUE(mVideoPanel.IsEnabled());
    EXPECT_TRUE(mAudioPanel.IsEnabled());
    EXPECT_FALSE(mWmPanel.IsEnabled());
    EXPECT_EQ(mVideoPanel.mType, kSplitterAvi);
    bool complete = true;
    EXPECT_STREQ(controller.GetText(complete), "AVI") << "a panel in a section shows its own summary";

    Type().SetSplitterType(kSplitterWindowsMedia);
    EXPECT_FALSE(mVideoPanel.IsEnabled());
    EXPECT_FALSE(mAudioPanel.IsEnabled());
    EXPECT_TRUE(mWmPanel.IsEnabled());
    controller.SetVideoType(nullptr);
}

// No combo box is set, so the text has to come from the model and not from the selected entry.
TEST_F(VideoTypeControllerTest, TheSummaryNamesTheTypeAndThePanelWithoutASection)
{
    CVideoTypeController controller(true);
    controller.SetWindows(&mAudioPanel, &mWmPanel);
    controller.SetVideoType(&Type());
    struct Row {
        ESplitterType type;
        const char* text;
    };
    // MPEG-1 is the container behind the MP3 file type, hence that name. Windows Media takes its
    // text from the other panel, and MP4, which the audio list lacks, gives an empty summary.
    const Row rows[] = {{kSplitterWav, "WAV 44100 Hz Stereo"}, {kSplitterMpeg1, "MP3 44100 Hz Stereo"},
                        {kSplitterWindowsMedia, "WMA Voice quality"}, {kSplitterAiff, "AIFF 44100 Hz Stereo"},
                        {kSplitterMp4, ""}};
    for (const Row& row : rows) {
        Type().SetSplitterType(row.type);
        bool complete = true;
        EXPECT_STREQ(controller.GetText(complete), row.text) << row.type;
    }
    Type().SetSplitterType(kSplitterWav);
    mAudioPanel.mComplete = false;
    // Starts as true, so a false afterwards can only have come through the controller.
    bool complete = true;
    controller.GetText(complete);
    EXPECT_FALSE(complete) << "the panel's flag is passed on";
    controller.SetVideoType(nullptr);
}

// The setting is on the heap so that it can be destroyed while the controller is still bound.
// Refreshing and picking must then do nothing, and no panel may be shown.
TEST_F(VideoTypeControllerTest, TheControllerForgetsAnOutputTypeThatGoesAway)
{
    auto setting = std::make_unique<CAudioCaptureSetting2>();
    CVideoTypeController controller(true);
    controller.SetControls(&mCombo);
    controller.SetWindows(&mAudioPanel, &mWmPanel);
    controller.SetVideoType(&setting->GetVideoType());
    setting.reset();
    EXPECT_EQ(controller.GetVideoType(), nullptr);
    controller.Refresh();
    Pick(controller, "WAV - Waveform");
    EXPECT_FALSE(Shown(mAudioPanel));
}

} // namespace
