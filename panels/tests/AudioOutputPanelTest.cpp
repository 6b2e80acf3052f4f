// The output format panel bound to a recording document's output type, on
// the real catalogue: the file type, codec and Windows Media rows both ways.
#include "RegistrationTool.h"
#include "../../engine/tests/EngineTestSupport.h"

#include "zkpanels/AudioCodecController.h"
#include "zkpanels/AudioOutputPanel.h"
#include "zkpanels/OutputFormatSelector.h"
#include "zkpanels/ZelkoraBoosterPack.h"

#include "../res/PanelIds.h"

#include "TempFolder.h"
#include "WindowShot.h"

#include "zkbase/StringBuffer.h"
#include "zkengine/DirectShowFilter.h"
#include "zkengine/DirectShowSystem.h"
#include "zkengine/DxCompressor.h"
#include "zkengine/WmProfile.h"
#include "zkbase/ApplicationId.h"
#include "zkmedia/AudioCaptureSetting2.h"
#include "zkmedia/AudioCodec.h"
#include "zkmedia/VideoOutput.h"
#include "zkmedia/VideoType.h"
#include "zkmedia/WmCodec.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the output format panels as a user would and checks that controls and document agree. Each
// test builds a panel or controller, binds it to part of a video type or to a codec, and then
// works both ways: picks go in as WM_COMMAND messages and the model is read back, or the model is
// changed and the lists are read. SetUp must register the modules and create the system object
// first, because the tests look up compressors and profiles there. Message boxes are answered by a
// hook and recorded, so a refused choice cannot block a run.
class AudioOutputPanelTest : public enginetest::EngineTest {
protected:
    // An ASSERT that fails here ends the set-up early and skips the test body, but TearDown still
    // runs. That is why TearDown checks mTop before using it.
    void SetUp() override
    {
        EngineTest::SetUp();
        // This flag is static and outlives the fixture. It is lowered before the system object is
        // created, and TearDown puts it back to true for whatever runs next in the process.
        CDirectShowSystem::sNeedsVideo = false;
        // The catalogue probes the platform's compressors.
        for (const char* module : {"libzkaudiofmt.so", "libzksinks.so"})
            ASSERT_EQ(zktest::RegisterModule(module), 0u);
        // Created after both registrations have succeeded, so a module that fails to register
        // stops the set-up here and not later as a puzzling empty list.
        mSystem = std::make_unique<CWindowsMediaSystem>();
        // What the codec probe found: PCM into WAV and AVI, MP3 into MP3 and AVI.
        CAudioCompressor* pcm = mSystem->FindAudioCompressor("PCM");
        CAudioCompressor* mp3 = mSystem->FindAudioCompressor("MPEG Layer-3");
        // Both pointers are dereferenced in the checks that follow, so a missing compressor has to
        // end the set-up.
        ASSERT_NE(pcm, nullptr);
        ASSERT_NE(mp3, nullptr);
        ASSERT_EQ(pcm->GetMuxSupport(kSplitterWav), kMuxSupported);
        ASSERT_EQ(pcm->GetMuxSupport(kSplitterAvi), kMuxSupported);
        ASSERT_EQ(mp3->GetMuxSupport(kSplitterMpeg1), kMuxSupported);
        ASSERT_EQ(mp3->GetMuxSupport(kSplitterAvi), kMuxSupported);
        // The bitrate of PCM follows from the other numbers: 44100 samples * 2 channels * 16 bits
        // = 1411200 bits per second. MP3 has no fixed sample size, so the next line passes 0 bits
        // and names the bitrate outright.
        ASSERT_TRUE(pcm->HasSetting(kSplitterWav, 44100, 2, 16, 1411200));
        ASSERT_TRUE(mp3->HasSetting(kSplitterMpeg1, 44100, 2, 0, 192000));
        mOldBoxHook = PlatSetMessageBoxHook(&BoxHook);
        // An MFC frame window deletes its own object once its window is destroyed. The fixture
        // therefore keeps a plain pointer, and TearDown calls DestroyWindow without a delete.
        mTop = new CFrameWnd;
        ASSERT_TRUE(mTop->Create(nullptr, "Top", WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 400)));
    }
    // Undoes SetUp step by step. The windows go while the system object still exists, then the
    // static flags and the message box hook get their values back, and the base fixture comes
    // last.
    void TearDown() override
    {
        if (mTop && mTop->GetSafeHwnd())
            mTop->DestroyWindow();
        mSystem.reset();
        PlatSetMessageBoxHook(mOldBoxHook);
        CDirectShowSystem::sNeedsVideo = true;
        CDirectShowFilter::sPromptError = false;
        PlatPumpMessages();
        // Taking the lock and releasing it again brings the count back to zero, at which point MFC
        // deletes the temporary window objects that calls such as GetDlgItem may have left behind.
        AfxLockTempMaps();
        AfxUnlockTempMaps();
        EngineTest::TearDown();
    }
    CVideoType& Type() { return mSetting.GetVideoType(); }
    // Gives the text of the selected entry, or an empty string when nothing is selected. Tests
    // that must tell "no selection" apart check GetCurSel for -1 instead.
    static std::string Selected(CComboBox& combo)
    {
        const int index = combo.GetCurSel();
        if (index < 0)
            return "";
        CString text;
        combo.GetLBText(index, text);
        return std::string(text);
    }
    // Returns a copy of the list's texts. Callers can loop over it while their picks change or
    // refill the combo box itself.
    static std::vector<std::string> Entries(CComboBox& combo)
    {
        std::vector<std::string> out;
        for (int i = 0; i < combo.GetCount(); ++i) {
            CString text;
            combo.GetLBText(i, text);
            out.emplace_back(text);
        }
        return out;
    }
    // A user's pick: select the entry and send the change as the list does.
    static void Pick(CWnd& parent, int id, const std::string& text)
    {
        // The ASSERTs in this helper return only from the helper. A failed pick marks the test as
        // failed, but the calling test carries on with its next line.
        auto* combo = static_cast<CComboBox*>(parent.GetDlgItem(id));
        ASSERT_NE(combo, nullptr);
        // Starting at -1 searches the list from its first entry. The whole text has to match, so
        // "2" would not find "29.97 fps - NTSC".
        const int index = combo->FindStringExact(-1, text.c_str());
        ASSERT_GE(index, 0) << text;
        combo->SetCurSel(index);
        // SetCurSel changes the selection without notifying the parent, so the notification is
        // sent by hand. The control id sits in the low word and CBN_SELCHANGE in the high word, as
        // a real combo box would send it.
        parent.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
        // Handles messages that were posted in answer to the pick, so the caller sees the settled
        // state.
        PlatPumpMessages();
    }
    static CComboBox& Combo(CWnd& parent, int id) { return *static_cast<CComboBox*>(parent.GetDlgItem(id)); }
    // Reads the window's own style bit and not IsWindowVisible, which would also need every parent
    // to be visible. A row therefore counts as shown even while the panel around it has not been
    // shown yet.
    static bool Shown(CWnd& window) { return (window.GetStyle() & WS_VISIBLE) != 0; }
    static bool Visible(CWnd& parent, int id) { return Shown(*parent.GetDlgItem(id)); }

    // Stands in for the message box: it keeps the text, with null stored as an empty string, and
    // answers OK at once. It is static because the hook is a plain function pointer with no object
    // to go with it.
    static int BoxHook(HWND, LPCSTR text, LPCSTR, UINT)
    {
        sBoxes.emplace_back(text ? text : "");
        return IDOK;
    }

    // Shared by the whole class and not emptied by SetUp, so a test that counts boxes has to clear
    // it first.
    static inline std::vector<std::string> sBoxes;
    // The hook that was in place before SetUp, handed back in TearDown.
    PLATMESSAGEBOXHOOK mOldBoxHook = nullptr;
    std::unique_ptr<CWindowsMediaSystem> mSystem;
    // The document under test. Type() returns a reference into it, so changes made through a panel
    // and changes made by a test meet in the same object.
    CAudioCaptureSetting2 mSetting;
    CFrameWnd* mTop = nullptr;
    TempFolder mShots{"zkpanels-output"};
};

TEST_F(AudioOutputPanelTest, CodecRowsFollowTheDocumentBothWays)
{
    Type().SetSplitterType(kSplitterWav);
    CAudioCodecPanel panel(102, nullptr);
    panel.SetAudioCodec(&Type().GetAudioCodec());
    ASSERT_TRUE(panel.CreateInWindow(mTop));
    // The codec panel gets the file type separately from the codec. Standing alone here, it has to
    // be told the same type that the document was given above.
    panel.SetSplitterType(kSplitterWav);
    PlatPumpMessages();

    CComboBox& codecs = Combo(panel, IDC_CODEC_COMPRESSOR);
    ASSERT_GT(codecs.GetCount(), 0);
    const std::vector<std::string> names = Entries(codecs);
    // The remux entry needs SetAllowRemux(true), which this test does not call. The search ending
    // at end() means the entry is absent.
    EXPECT_EQ(std::find(names.begin(), names.end(), CAudioCodecController::kAudioRemuxText), names.end());
    // The list shows friendly names while the model stores the compressor's display name, so the
    // model's value is translated before the two are compared.
    EXPECT_EQ(Selected(codecs),
              std::string(CDirectShowSystem::AudioCodecToFriendlyName(Type().GetAudioCodec().GetDisplayName())));

    // Every offered rate is one the compressor writes; picking one lands in
    // the document and the document's change shows in the list.
    CComboBox& rates = Combo(panel, IDC_CODEC_RATE);
    ASSERT_GT(rates.GetCount(), 0);
    // For each rate the text goes into the document as a number and is turned back into text.
    // Getting the same text again shows that the pick and the label table agree.
    for (const std::string& rate : Entries(rates)) {
        Pick(panel, IDC_CODEC_RATE, rate);
        EXPECT_EQ(std::string(CAudioCodecController::GetSampleRateText(Type().GetAudioCodec().GetSampleRate())),
                  rate);
        ASSERT_NE(panel.GetController().GetCompressor(), nullptr);
        EXPECT_TRUE(panel.GetController().GetCompressor()->HasSetting(kSplitterWav,
                                                                      Type().GetAudioCodec().GetSampleRate()));
    }
    CAudioCompressor* compressor = panel.GetController().GetCompressor();
    ASSERT_NE(compressor, nullptr);
    // The probe found 8 kHz for PCM: it is offered.
    const std::vector<std::string> offered = Entries(rates);
    EXPECT_NE(std::find(offered.begin(), offered.end(), CAudioCodecController::k8khzText), offered.end());
    // SetUp only made sure of 44100 Hz, so this step runs only if the compressor also writes 22050
    // Hz.
    if (compressor->HasSetting(kSplitterWav, 22050)) {
        // A false result is accepted when the rate is 22050 already, for example because the last
        // pick of the loop left it there.
        ASSERT_TRUE(Type().GetAudioCodec().SetSampleRate(22050) || Type().GetAudioCodec().GetSampleRate() == 22050);
        EXPECT_EQ(Selected(rates), CAudioCodecController::k22khzText);
    }
    // Mono and back.
    auto* mono = static_cast<CButton*>(panel.GetDlgItem(IDC_CODEC_MONO));
    // A disabled button means that mono cannot be chosen in the current format, and the click is
    // left out.
    if (mono->IsWindowEnabled()) {
        panel.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CODEC_MONO, BN_CLICKED), 0);
        EXPECT_EQ(Type().GetAudioCodec().GetChannelCount(), 1);
        EXPECT_EQ(mono->GetCheck(), BST_CHECKED);
    }
    // The way back to stereo goes through the model, so the button has to follow a change it did
    // not start. This also holds when the mono step was skipped.
    Type().GetAudioCodec().SetChannelCount(2);
    EXPECT_EQ(static_cast<CButton*>(panel.GetDlgItem(IDC_CODEC_STEREO))->GetCheck(), BST_CHECKED);
    // A rate outside the offered ones shows no selection and a summary
    // without a rate part.
    Type().GetAudioCodec().SetSampleRate(12000);
    bool ok = true;
    // With a start position of 0, rfind can match only at the very beginning. The summary must
    // therefore open with the blank that normally follows the rate.
    EXPECT_EQ(std::string(panel.GetController().GetText(ok)).rfind(" ", 0), 0u);
    panel.DestroyWindow();
}

// The picks narrow the choice in steps: first the compressor, then 44.1 kHz, with stereo
// confirmed. The expected list of bitrates holds for exactly that combination, so the order
// matters.
TEST_F(AudioOutputPanelTest, BitratesOfTheCompressorBothWays)
{
    Type().SetSplitterType(kSplitterMpeg1);
    CAudioCodecPanel panel(102, nullptr);
    panel.SetAudioCodec(&Type().GetAudioCodec());
    ASSERT_TRUE(panel.CreateInWindow(mTop));
    panel.SetSplitterType(kSplitterMpeg1);
    CAudioCodec& codec = Type().GetAudioCodec();
    // The entry is found by its friendly name, but the document must end up with the display name,
    // "MPEG Layer-3".
    Pick(panel, IDC_CODEC_COMPRESSOR, std::string(CDirectShowSystem::AudioCodecToFriendlyName("MPEG Layer-3")));
    EXPECT_EQ(std::string(codec.GetDisplayName()), "MPEG Layer-3");
    Pick(panel, IDC_CODEC_RATE, CAudioCodecController::k44khzText);
    ASSERT_EQ(codec.GetSampleRate(), 44100u);
    ASSERT_EQ(codec.GetChannelCount(), 2);
    CComboBox& bitrates = Combo(panel, IDC_CODEC_BITRATE);
    const std::vector<std::string> listed = Entries(bitrates);
    // The MPEG-1 layer III rates the probe found at 44.1 kHz stereo.
    ASSERT_EQ(listed, (std::vector<std::string>{"32.0 kb/sec", "40.0 kb/sec", "48.0 kb/sec", "56.0 kb/sec",
                                                "64.0 kb/sec", "80.0 kb/sec", "96.0 kb/sec", "112.0 kb/sec",
                                                "128.0 kb/sec", "160.0 kb/sec", "192.0 kb/sec", "224.0 kb/sec",
                                                "256.0 kb/sec", "320.0 kb/sec"}));
    // The label counts in thousands, not in units of 1024: "192.0 kb/sec" becomes 192000 in the
    // model, and below 128000 comes back as "128.0 kb/sec".
    Pick(panel, IDC_CODEC_BITRATE, "192.0 kb/sec");
    EXPECT_EQ(codec.GetBitrate(), 192000u);
    codec.SetBitrate(128000);
    EXPECT_EQ(Selected(bitrates), "128.0 kb/sec");
    // MP3 has no bits-per-sample choice: the row hides.
    EXPECT_FALSE(Visible(panel, IDC_CODEC_BITS));
    EXPECT_FALSE(Visible(panel, IDC_CODEC_BITS_LABEL));
    EXPECT_TRUE(Visible(panel, IDC_CODEC_BITRATE));
    // A bitrate the list lacks shows as no selection, and the model keeps it.
    codec.SetBitrate(144000);
    // 144000 lies between the listed 128.0 and 160.0 entries. The selection is checked only if the
    // codec accepted the value as it is.
    if (codec.GetBitrate() == 144000u) {
        EXPECT_EQ(bitrates.GetCurSel(), -1);
    }
    panel.DestroyWindow();
}

TEST_F(AudioOutputPanelTest, RemuxIsOfferedForAviOnlyAndHidesTheRows)
{
    Type().SetSplitterType(kSplitterAvi);
    CAudioCodecPanel panel(102, nullptr);
    // Allowed before the codec is bound and the window is created, so the list already holds the
    // remux entry when it is first read.
    panel.SetAllowRemux(true);
    panel.SetAudioCodec(&Type().GetAudioCodec());
    ASSERT_TRUE(panel.CreateInWindow(mTop));
    panel.SetSplitterType(kSplitterAvi);
    CComboBox& codecs = Combo(panel, IDC_CODEC_COMPRESSOR);
    ASSERT_GT(codecs.GetCount(), 0);
    CString first;
    codecs.GetLBText(0, first);
    // The remux entry comes first, ahead of the compressors. The count check above makes reading
    // entry 0 valid.
    EXPECT_EQ(std::string(first), CAudioCodecController::kAudioRemuxText);
    Pick(panel, IDC_CODEC_COMPRESSOR, CAudioCodecController::kAudioRemuxText);
    // Remux is stored in the document as the display name "*" in place of a compressor's name, and
    // the controller reports it through IsRemux.
    EXPECT_EQ(std::string(Type().GetAudioCodec().GetDisplayName()), "*");
    EXPECT_TRUE(panel.GetController().IsRemux());
    // With remux there is no encoding to set up, so the rate, channel, bits and bitrate controls
    // all have to disappear.
    for (int id : {IDC_CODEC_RATE, IDC_CODEC_RATE_LABEL, IDC_CODEC_STEREO, IDC_CODEC_MONO, IDC_CODEC_BITS,
                   IDC_CODEC_BITRATE})
        EXPECT_FALSE(Visible(panel, id)) << id;

    // Only the panel is switched to WAV; the document's own file type stays AVI. The entry must
    // vanish although remux is still allowed, so the list depends on the type given to the panel.
    panel.SetSplitterType(kSplitterWav);
    const std::vector<std::string> names = Entries(codecs);
    EXPECT_EQ(std::find(names.begin(), names.end(), CAudioCodecController::kAudioRemuxText), names.end());
    panel.DestroyWindow();
}

TEST_F(AudioOutputPanelTest, WindowsMediaRowsListOnlyAudioProfilesOfTheVersion)
{
    // The true makes this an audio panel. Passing false, as other tests here do, gives the one for
    // profiles with video.
    CWindowsMediaPanel panel(102, true, nullptr);
    CWmCodec& codec = Type().GetWmCodec();
    panel.SetWmCodec(&codec);
    ASSERT_TRUE(panel.CreateInWindow(mTop));
    CComboBox& versions = Combo(panel, IDC_WM_VERSION);
    CComboBox& profiles = Combo(panel, IDC_WM_PROFILE);
    for (int v = 1; v <= 9; ++v) {
        const bool listed = versions.FindStringExact(-1, std::to_string(v).c_str()) >= 0;
        // Compares both outcomes for versions 1 to 9: a version with profiles must be listed, and
        // one without must be missing.
        EXPECT_EQ(listed, mSystem->HasProfile(static_cast<unsigned short>(v))) << v;
    }
    for (const std::string& name : Entries(profiles)) {
        // Names are looked up together with the codec's current version. A name left over from
        // another version would come back as null and fail here.
        CWmProfile* profile = mSystem->GetProfile(codec.GetVersion(), name.c_str());
        ASSERT_NE(profile, nullptr) << name;
        EXPECT_TRUE(profile->HasAudio());
        EXPECT_FALSE(profile->HasVideo()) << name;
    }
    // Only the version and profile rows show for this program.
    for (int id : {IDC_WM_FRAME_RATE, IDC_WM_SCALING, IDC_WM_ASPECT, IDC_WM_SCALING_LABEL, IDC_WM_ASPECT_LABEL})
        EXPECT_FALSE(Visible(panel, id)) << id;
    EXPECT_TRUE(Visible(panel, IDC_WM_VERSION));
    EXPECT_TRUE(Visible(panel, IDC_WM_PROFILE));

    ASSERT_GE(profiles.GetCount(), 2);
    if (profiles.GetCount() >= 2) {
        // Both ways, then the step buttons at the ends.
        const std::vector<std::string> names = Entries(profiles);
        // The second entry is used because the first may be selected already, in which case the
        // pick would prove nothing.
        Pick(panel, IDC_WM_PROFILE, names[1]);
        EXPECT_EQ(std::string(codec.GetProfile()), names[1]);
        codec.SetProfile(names[0].c_str());
        EXPECT_EQ(Selected(profiles), names[0]);
        // Stepping back from the first profile stays there, and further down stepping on from the
        // last one stays as well. The buttons do not wrap around.
        panel.GetController().PreviousProfile();
        EXPECT_EQ(std::string(codec.GetProfile()), names[0]);
        panel.GetController().NextProfile();
        EXPECT_EQ(std::string(codec.GetProfile()), names[1]);
        codec.SetProfile(names.back().c_str());
        panel.GetController().NextProfile();
        EXPECT_EQ(std::string(codec.GetProfile()), names.back());
        // The model keeps a name the list does not know, and the controller's text repeats it, but
        // no entry is selected.
        codec.SetProfile("no such profile");
        EXPECT_EQ(profiles.GetCurSel(), -1);
        bool ok = true;
        EXPECT_EQ(std::string(panel.GetController().GetText(ok)), "no such profile");
        // With nothing selected, a step forward lands on the first profile, like going from index
        // -1 to 0.
        panel.GetController().NextProfile();
        EXPECT_EQ(std::string(codec.GetProfile()), names[0]);
    }
    panel.DestroyWindow();
}

TEST_F(AudioOutputPanelTest, TheOutputPanelKeepsTheProfileToItsVersion)
{
    CWmCodec& codec = Type().GetWmCodec();
    // Version and bad name are set before the panel is bound, so the correction below happens on
    // binding. No window is created in this test; the panel object alone does the work.
    codec.SetVersion(9);
    codec.SetProfile("no such profile");
    CAudioOutputPanel panel(102, nullptr);
    panel.SetVideoType(&Type());
    // An unknown profile becomes the version's audio profile near 128 kb/s.
    CWmProfile* expected = mSystem->FindCloseMatch(9, 0x20000, false, true);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(std::string(codec.GetProfile()), std::string(expected->GetName()));
    // The codec's bitrate has to move along with the replaced profile name.
    EXPECT_EQ(codec.GetBitrate(), expected->GetBitrate());
    // Another version: its closest profile, by the old one's bitrate.
    codec.SetVersion(8);
    CWmProfile* profile = mSystem->GetProfile(8, codec.GetProfile());
    ASSERT_NE(profile, nullptr);
    // The old profile's bitrate is the target, so a document keeps roughly its quality when the
    // version changes. Comparing pointers shows that both lookups reach the same profile object.
    EXPECT_EQ(profile, mSystem->FindCloseMatch(8, expected->GetBitrate(), false, true));
    // Once unbound, the panel must no longer correct the model: an unknown name like the one
    // replaced above now stays.
    panel.SetVideoType(nullptr);
    codec.SetProfile("left alone");
    EXPECT_EQ(std::string(codec.GetProfile()), "left alone");
}

TEST_F(AudioOutputPanelTest, PictureRowsOfTheWindowsMediaPanelByProduct)
{
    CVideoOutput& output = Type().GetVideoOutput();
    {
        // Declared ahead of the panel, so the product id is in force while the panel is built and
        // until after it is gone, since locals are destroyed in reverse order.
        StApplicationId product(55381);
        CWindowsMediaPanel panel(55381, false, nullptr);
        panel.SetVideoOutput(&output);
        ASSERT_TRUE(panel.CreateInWindow(mTop));
        for (int id : {IDC_WM_SCALING, IDC_WM_ASPECT, IDC_WM_SCALING_LABEL, IDC_WM_ASPECT_LABEL})
            EXPECT_TRUE(Visible(panel, id)) << id;
        EXPECT_FALSE(Visible(panel, IDC_WM_FRAME_RATE));
        EXPECT_EQ(Selected(Combo(panel, IDC_WM_ASPECT)), "4 x 3 - TV");
        Pick(panel, IDC_WM_ASPECT, "16 x 9 - Wide");
        // Compared exactly, which works because both sides come from the same division, 16.0 /
        // 9.0, or about 1.778.
        EXPECT_EQ(output.GetAspectRatio(), 16.0 / 9.0);
        Pick(panel, IDC_WM_SCALING, CVideoOutputController::kScaleToFitText);
        EXPECT_EQ(output.GetScaling(), kVideoScaleToFit);
        EXPECT_EQ(Combo(panel, IDC_WM_FRAME_RATE).GetCount(), 0); // not bound
        const CRect native = panel.GetNativeRect();
        // The top window takes the layout's native size so that the picture fits the panel.
        // SWP_NOMOVE makes the two zeros for the position irrelevant.
        mTop->SetWindowPos(nullptr, 0, 0, native.Width(), native.Height(), SWP_NOZORDER | SWP_NOMOVE);
        panel.MoveWindow(&native, TRUE);
        panel.ShowWindow(SW_SHOW);
        mTop->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PlatPumpMessages();
        EXPECT_TRUE(SaveWindowShot(mTop->GetSafeHwnd(), mShots, "windows_media_aspect.png"));
        // The output belongs to the fixture and outlives this panel, so the panel lets go of it
        // before its window is destroyed. The next block binds the same output again.
        panel.SetVideoOutput(nullptr);
        panel.DestroyWindow();
    }
    {
        StApplicationId product(71371);
        CWindowsMediaPanel panel(71371, false, nullptr);
        panel.SetVideoOutput(&output);
        ASSERT_TRUE(panel.CreateInWindow(mTop));
        // The opposite of the first product: the frame rate row shows, while scaling and aspect
        // are hidden.
        EXPECT_TRUE(Visible(panel, IDC_WM_FRAME_RATE));
        for (int id : {IDC_WM_SCALING, IDC_WM_ASPECT, IDC_WM_SCALING_LABEL, IDC_WM_ASPECT_LABEL})
            EXPECT_FALSE(Visible(panel, id)) << id;
        Pick(panel, IDC_WM_FRAME_RATE, "25 fps - PAL");
        EXPECT_EQ(output.GetFrameRate(), 25.0);
        // The change comes from the model this time, and the list must find the entry that stands
        // for 29.97.
        output.SetFrameRate(29.97);
        EXPECT_EQ(Selected(Combo(panel, IDC_WM_FRAME_RATE)), "29.97 fps - NTSC");
        panel.SetVideoOutput(nullptr);
        panel.DestroyWindow();
    }
}

// The layouts of the other products: every bound control is on them, the
// inner panels fill the codec area, and their pictures.
TEST_F(AudioOutputPanelTest, OtherProductsLayouts)
{
    // Sizes the top window to the panel's layout, shows the panel in it and saves a picture. It
    // uses EXPECT, so one failed picture does not keep the remaining layouts from being checked.
    const auto save = [&](CPanel& panel, const char* name) {
        const CRect native = panel.GetNativeRect();
        mTop->SetWindowPos(nullptr, 0, 0, native.Width(), native.Height(), SWP_NOZORDER | SWP_NOMOVE);
        panel.MoveWindow(&native, TRUE);
        panel.ShowWindow(SW_SHOW);
        // RDW_UPDATENOW paints the window and its children before the call returns, so the picture
        // does not catch an old state.
        mTop->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PlatPumpMessages();
        EXPECT_TRUE(SaveWindowShot(mTop->GetSafeHwnd(), mShots, name));
    };
    {
        // The program id passed in selects the layouts of the outer panel and of both inner ones.
        // The ids can be read before a window has been created.
        CAudioOutputPanel panel(18121, nullptr);
        EXPECT_EQ(panel.GetId(), 11093u);
        EXPECT_EQ(panel.GetCodecPanel().GetId(), 11082u);
        EXPECT_EQ(panel.GetWindowsMediaPanel().GetId(), 11085u);
        panel.SetVideoType(&Type());
        ASSERT_TRUE(panel.CreateInWindow(mTop));
        PlatPumpMessages();
        CRect area, codec;
        // Both rectangles are in screen coordinates, so they can be compared directly although the
        // two windows are of different kinds.
        panel.GetDlgItem(IDC_OUTPUT_CODEC_AREA)->GetWindowRect(&area);
        panel.GetCodecPanel().GetWindowRect(&codec);
        EXPECT_EQ(area, codec);
        Pick(panel, IDC_OUTPUT_TYPE, UOutputFormatSelector::kAudioWavText);
        EXPECT_TRUE(Shown(panel.GetCodecPanel()));
        // The rate list sits on the inner panel, so that panel is the parent of this pick. WAV has
        // to be chosen first to bring the codec rows up.
        Pick(panel.GetCodecPanel(), IDC_CODEC_RATE, CAudioCodecController::k22khzText);
        EXPECT_EQ(Type().GetAudioCodec().GetSampleRate(), 22050u);
        save(panel, "audio_output_wide.png");
        Pick(panel, IDC_OUTPUT_TYPE, UOutputFormatSelector::kAudioWmaText);
        EXPECT_TRUE(Shown(panel.GetWindowsMediaPanel()));
        EXPECT_TRUE(Visible(panel.GetWindowsMediaPanel(), IDC_WM_PROFILE));
        save(panel, "audio_output_wide_wma.png");
        panel.SetVideoType(nullptr);
        panel.DestroyWindow();
    }
    // Both programs use the same layout, 11080, and differ only in the frame rate row: 71371 shows
    // it with its label, 70729 hides both.
    for (ULONG id : {71371UL, 70729UL}) {
        StApplicationId product(id);
        CWindowsMediaPanel panel(id, false, nullptr);
        EXPECT_EQ(panel.GetId(), 11080u);
        panel.SetWmCodec(&Type().GetWmCodec());
        panel.SetVideoOutput(&Type().GetVideoOutput());
        ASSERT_TRUE(panel.CreateInWindow(mTop));
        EXPECT_EQ(Visible(panel, IDC_WM_FRAME_RATE), id == 71371) << id;
        EXPECT_EQ(Visible(panel, IDC_WM_FRAME_RATE_LABEL), id == 71371) << id;
        save(panel, id == 71371 ? "windows_media_frame_rate.png" : "windows_media_video.png");
        panel.SetVideoOutput(nullptr);
        panel.DestroyWindow();
    }
}

// Picks `sPickLine` in the profile selector (-1: keeps its preselection)
// and confirms it.
int sPickLine = -1;
// Filled by the dialog hook, so that a test can tell which dialog was opened.
std::string sSelectorTitle;
// Called with the selector's window while PromptProfile is still waiting for an answer. As a plain
// function it gets its orders from the file's variables and leaves its findings there.
void ConfirmSelector(HWND dialog)
{
    char title[128] = {};
    GetWindowTextA(dialog, title, sizeof title);
    sSelectorTitle = title;
    HWND list = GetDlgItem(dialog, 10038); // the selector's list
    // LB_SETCURSEL sends the dialog no selection message, so the choice reaches it only when it
    // reads the list itself.
    if (sPickLine >= 0)
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(sPickLine), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// Counts the model's profile changes.
class ProfileChanges : public CListener {
public:
    // Receives every message the codec broadcasts and counts only profile changes. The comparison
    // adds 1 or 0.
    bool Respond(LONG what, CBroadcaster*, LPARAM, LPARAM) override
    {
        changes += what == CWmCodec::kProfileChanged;
        return true;
    }
    int changes = 0;
};

TEST_F(AudioOutputPanelTest, TheSelectorSetsAnotherProfileAndKeepsTheSameOne)
{
    CWindowsMediaPanel panel(102, true, nullptr);
    CWmCodec& codec = Type().GetWmCodec();
    panel.SetWmCodec(&codec);
    ASSERT_TRUE(panel.CreateInWindow(mTop));
    const std::vector<std::string> names = Entries(Combo(panel, IDC_WM_PROFILE));
    ASSERT_GE(names.size(), 2u);
    // Set before the listener is attached, so this change is not counted.
    codec.SetProfile(names[0].c_str());
    ProfileChanges changes;
    codec.AddListener(&changes);
    PLATDIALOGHOOK old = PlatSetDialogHook(&ConfirmSelector);
    sPickLine = -1;
    panel.GetController().PromptProfile();
    EXPECT_EQ(sSelectorTitle, "Select Windows Media Profile");
    // Confirming the profile that is already set must not be announced as a change; a message here
    // would suggest an edit that never happened.
    EXPECT_EQ(changes.changes, 0);
    EXPECT_EQ(std::string(codec.GetProfile()), names[0]);
    sPickLine = 1;
    panel.GetController().PromptProfile();
    EXPECT_EQ(std::string(codec.GetProfile()), names[1]);
    EXPECT_EQ(Selected(Combo(panel, IDC_WM_PROFILE)), names[1]);
    PlatSetDialogHook(old);
    // The codec lives in the fixture and outlasts this local listener, so it has to be detached
    // before the test returns.
    codec.RemoveListener(&changes);
    panel.DestroyWindow();
}

TEST_F(AudioOutputPanelTest, AVideoControllerListsOnlyProfilesWithVideo)
{
    CComboBox versions;
    CComboBox profiles;
    // The controller works on bare combo boxes without a panel around them. They are never shown,
    // which does not matter for their contents.
    ASSERT_TRUE(versions.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 100, 100), mTop, 100));
    ASSERT_TRUE(profiles.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 100, 100), mTop, 101));
    CWindowsMediaController controller(false);
    controller.SetControls(&versions, &profiles);
    CWmCodec codec;
    controller.SetWmCodec(&codec);
    // Built with false, the controller must leave out audio-only profiles, so each listed one
    // needs both sound and picture.
    for (const std::string& name : Entries(profiles)) {
        CWmProfile* profile = mSystem->GetProfile(codec.GetVersion(), name.c_str());
        ASSERT_NE(profile, nullptr) << name;
        EXPECT_TRUE(profile->HasAudio() && profile->HasVideo()) << name;
    }
    // The model going away leaves the controller without it.
    {
        // Binding this codec replaces the first one. When the block ends it is destroyed while
        // still bound, and the controller has to drop its pointer by then.
        CWmCodec gone;
        controller.SetWmCodec(&gone);
    }
    EXPECT_EQ(controller.GetWmCodec(), nullptr);
    bool ok = true;
    // Without a codec the text is empty, so callers can still ask for it.
    EXPECT_STREQ(controller.GetText(ok), "");
}

TEST_F(AudioOutputPanelTest, FileTypeSwapsTheInnerPanelsInOnePlace)
{
    CAudioOutputPanel panel(102, nullptr);
    panel.SetVideoType(&Type());
    ASSERT_TRUE(panel.CreateInWindow(mTop));
    PlatPumpMessages();
    CComboBox& types = Combo(panel, IDC_OUTPUT_TYPE);
    ASSERT_GT(types.GetCount(), 0);
    EXPECT_EQ(Selected(types), std::string(CVideoTypeController::GetLabel(true, Type().GetSplitterType())));

    CRect codecPlace, wmPlace;
    panel.GetCodecPanel().GetWindowRect(&codecPlace);
    panel.GetWindowsMediaPanel().GetWindowRect(&wmPlace);
    // Only the top left corners are compared; the two inner layouts may differ in size.
    EXPECT_EQ(codecPlace.TopLeft(), wmPlace.TopLeft());
    // The area control only marks where the inner panels go and must not be seen itself.
    EXPECT_FALSE(Visible(panel, IDC_OUTPUT_CODEC_AREA));

    const std::vector<std::string> labels = Entries(types);
    // Searches the copy of the labels taken above, so the answer does not change while the picks
    // below alter the panel.
    const auto has = [&](const char* label) {
        return std::find(labels.begin(), labels.end(), label) != labels.end();
    };
    ASSERT_TRUE(has(UOutputFormatSelector::kAudioWmaText));
    {
        Pick(panel, IDC_OUTPUT_TYPE, UOutputFormatSelector::kAudioWmaText);
        EXPECT_EQ(Type().GetSplitterType(), kSplitterWindowsMedia);
        EXPECT_TRUE(Shown(panel.GetWindowsMediaPanel()));
        EXPECT_FALSE(Shown(panel.GetCodecPanel()));
    }
    ASSERT_TRUE(has(UOutputFormatSelector::kAudioWavText));
    {
        Pick(panel, IDC_OUTPUT_TYPE, UOutputFormatSelector::kAudioWavText);
        EXPECT_EQ(Type().GetSplitterType(), kSplitterWav);
        EXPECT_TRUE(Shown(panel.GetCodecPanel()));
        EXPECT_FALSE(Shown(panel.GetWindowsMediaPanel()));
        // The outer panel has to pass the new type on to the codec controller, or the codec list
        // would still be the one for the previous type.
        EXPECT_EQ(panel.GetCodecPanel().GetController().GetSplitterType(), kSplitterWav);
        bool ok = true;
        const std::string summary(panel.GetDetailedText(ok));
        // The summary starts with the file type, and the inner panel's own text must appear
        // somewhere after it.
        EXPECT_EQ(summary.rfind("WAV", 0), 0u) << summary;
        bool codecOk = true;
        EXPECT_NE(summary.find(std::string(panel.GetCodecPanel().GetDetailedText(codecOk))), std::string::npos)
            << summary;
    }
    ASSERT_TRUE(has(UOutputFormatSelector::kAudioAiffText));
    {
        // No encoder for AIFF here: the choice is refused with a message.
        const ESplitterType before = Type().GetSplitterType();
        // Boxes from earlier steps or tests would spoil the count of one expected below.
        sBoxes.clear();
        Pick(panel, IDC_OUTPUT_TYPE, UOutputFormatSelector::kAudioAiffText);
        // A refused choice leaves three traces: the document keeps its type, one message appears,
        // and the list goes back to the old entry even though the pick had already moved it.
        EXPECT_EQ(Type().GetSplitterType(), before);
        EXPECT_EQ(sBoxes.size(), 1u);
        EXPECT_EQ(Selected(types), std::string(CVideoTypeController::GetLabel(true, before)));
    }
    const CRect native = panel.GetNativeRect();
    mTop->SetWindowPos(nullptr, 0, 0, native.Width(), native.Height(), SWP_NOZORDER | SWP_NOMOVE);
    panel.MoveWindow(&native, TRUE);
    panel.ShowWindow(SW_SHOW);
    mTop->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PlatPumpMessages();
    EXPECT_TRUE(SaveWindowShot(mTop->GetSafeHwnd(), mShots, "audio_output.png"));
    if (has(UOutputFormatSelector::kAudioWmaText)) {
        Pick(panel, IDC_OUTPUT_TYPE, UOutputFormatSelector::kAudioWmaText);
        mTop->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PlatPumpMessages();
        EXPECT_TRUE(SaveWindowShot(mTop->GetSafeHwnd(), mShots, "audio_output_wma.png"));
    }
    // The panel is released from the document before its window goes, so later changes to the
    // document no longer reach it.
    panel.SetVideoType(nullptr);
    panel.DestroyWindow();
}

} // namespace
