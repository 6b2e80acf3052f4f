// The source and codec monitors on the real catalogue: the tests' ALSA
// file device and the platform's compressors.
#include "RegistrationTool.h"
#include "../../engine/tests/EngineTestSupport.h"
#include "../../platform/dshow/tests/AlsaTestDevices.h"

#include "zkpanels/AudioCodecMonitor.h"
#include "zkpanels/AudioSourceController.h"
#include "zkpanels/AudioSourceMonitor.h"
#include "zkpanels/AudioSourcePanel.h"

#include "../res/PanelIds.h"

#include "WindowShot.h"

#include "zkengine/CaptureDevice.h"
#include "zkengine/DirectShowFilter.h"
#include "zkengine/DirectShowSystem.h"
#include "zkengine/DxCompressor.h"
#include "zkmedia/AudioCaptureSetting2.h"
#include "zkmedia/AudioCodec.h"
#include "zkmedia/AudioSource.h"
#include "zkmedia/VideoType.h"

#include <array>
#include <memory>

namespace {

// Exercises the audio source and codec monitors, the source controller and the source panel
// against a live CDirectShowSystem catalogue. The fixture registers the modules, builds the
// catalogue and checks the compressors that the expectations depend on. A test then binds a
// monitor, controller or panel to a document object, changes one side and checks what reaches the
// other. Most tests use the document in mSetting, while the lifetime tests make an object of their
// own and destroy it while it is still bound. The catalogue comes last in SetUp and goes first in
// TearDown, and some tests drop it early.
class MonitorTest : public enginetest::EngineTest {
protected:
    // The order matters: base class, flag, modules, catalogue, then the compressor checks. A
    // failed ASSERT here skips the test body, but TearDown still runs, possibly with mSystem still
    // empty.
    void SetUp() override
    {
        EngineTest::SetUp();
        // The flag is static and outlives the test, so it is set before the catalogue is built and
        // TearDown sets it to true again.
        CDirectShowSystem::sNeedsVideo = false;
        // The catalogue probes the platform's compressors.
        for (const char* module : {"libzkaudiofmt.so", "libzksinks.so"})
            ASSERT_EQ(zktest::RegisterModule(module), 0u);
        // Built here and not as a member initialiser, because the modules above must be registered
        // before the catalogue looks for compressors.
        mSystem = std::make_unique<CDirectShowSystem>();
        // What the codec probe found: PCM into WAV and AVI, MP3 into MP3 and WAV.
        mPcm = mSystem->FindAudioCompressor("PCM");
        mMp3 = mSystem->FindAudioCompressor("MPEG Layer-3");
        // Both pointers are dereferenced in the checks that follow, so a missing compressor has to
        // stop the setup here.
        ASSERT_NE(mPcm, nullptr);
        ASSERT_NE(mMp3, nullptr);
        ASSERT_EQ(mPcm->GetMuxSupport(kSplitterWav), kMuxSupported);
        ASSERT_EQ(mPcm->GetMuxSupport(kSplitterAvi), kMuxSupported);
        ASSERT_EQ(mPcm->GetMuxSupport(kSplitterMpeg1), kMuxNotSupported);
        ASSERT_EQ(mMp3->GetMuxSupport(kSplitterMpeg1), kMuxSupported);
        ASSERT_EQ(mMp3->GetMuxSupport(kSplitterWav), kMuxSupported);
        // For PCM the bitrate follows from the other values: 22050 Hz x 1 channel x 8 bits =
        // 176400 bits per second.
        ASSERT_TRUE(mPcm->HasSetting(kSplitterWav, 22050, 1, 8, 176400));
        // An MP3 setting carries 0 bits per sample, and its bitrate is a value of its own: 48000 x
        // 2 x 0 would not give 128000.
        ASSERT_TRUE(mMp3->HasSetting(kSplitterMpeg1, 48000, 2, 0, 128000));
    }
    void TearDown() override
    {
        // Resetting an empty pointer does nothing, so tests that have already dropped the
        // catalogue can end here as well.
        mSystem.reset();
        CDirectShowSystem::sNeedsVideo = true;
        CDirectShowFilter::sPromptError = false;
        // No idle loop runs here: free the temporary window and DC objects.
        PlatPumpMessages();
        // The two calls work as a pair: the unlock that brings the count back to zero is what
        // frees the temporary objects.
        AfxLockTempMaps();
        AfxUnlockTempMaps();
        EngineTest::TearDown();
    }
    // Gives a reference into mSetting, so a test sees at once what a bound monitor has written.
    CAudioCodec& Codec() { return mSetting.GetVideoType().GetAudioCodec(); }
    // Whether the codec's whole combination is one the compressor has.
    bool Writable(ESplitterType type)
    {
        // The codec stores only a display name, so the compressor is looked up again on each call.
        // A null result is tested before use and gives false.
        CAudioCompressor* compressor = mSystem->FindAudioCompressor(static_cast<const char*>(Codec().GetDisplayName()));
        // The four values are asked for as one combination. Each could be found in some setting of
        // the compressor while no single setting has them all.
        return compressor && compressor->GetMuxSupport(type) == kMuxSupported &&
               compressor->HasSetting(type, Codec().GetSampleRate(), Codec().GetChannelCount(),
                                      Codec().GetBitsPerSample(), Codec().GetBitrate());
    }

    // Declared before mDevices, which is constructed from it. Members are destroyed in reverse
    // order, so the devices go before their folder.
    TempFolder mAlsaFolder{"zkpanels-alsa"};
    AlsaTestDevices mDevices{mAlsaFolder};
    std::unique_ptr<CDirectShowSystem> mSystem;
    // Points into the catalogue and is never deleted here. Like mMp3 it must not be used after
    // mSystem is reset.
    CAudioCompressor* mPcm = nullptr;
    CAudioCompressor* mMp3 = nullptr;
    CAudioCaptureSetting2 mSetting;
};

// No call follows SetAudioSource before the checks, so binding alone has to fill in the device and
// bring the connector into line with it.
TEST_F(MonitorTest, ASourceWithoutADeviceTakesTheFirstOneAndItsLine)
{
    // Device 0 is dereferenced below, so an empty device list must end the test here.
    ASSERT_GT(mSystem->GetAudioDeviceCount(), 0);
    CAudioSource& source = mSetting.GetAudioSource();
    source.SetDevice("");
    // This connector belongs to no listed device. It shows that taking a new device also replaces
    // the line stored for the old one.
    source.SetConnector("Old line");
    CAudioSourceMonitor monitor;
    monitor.SetAudioSource(&source);
    EXPECT_STREQ(source.GetDevice(), mSystem->GetAudioDevice(0)->GetDisplayName());
    // Its only line is "Capture", which names no microphone.
    EXPECT_STREQ(source.GetConnector(), "");
    // The choice is written to the document only; the catalogue's own device entry is not marked
    // as selected.
    EXPECT_FALSE(mSystem->GetAudioDevice(0)->IsSelected());

    // A named device is kept, even one the catalogue does not list, and an
    // unknown device leaves the line alone.
    CAudioSource other;
    other.SetDevice("Gone Card");
    other.SetConnector("Line In");
    CAudioSourceMonitor second;
    second.SetAudioSource(&other);
    EXPECT_STREQ(other.GetDevice(), "Gone Card");
    EXPECT_STREQ(other.GetConnector(), "Line In");
    second.SetAudioSource(nullptr);
}

// The source is destroyed while still bound, so the monitor has to drop its pointer without being
// told by the test.
TEST_F(MonitorTest, TheMonitorForgetsASourceThatGoesAway)
{
    auto source = std::make_unique<CAudioSource>();
    CAudioSourceMonitor monitor;
    monitor.SetAudioSource(source.get());
    source.reset();
    EXPECT_EQ(monitor.GetAudioSource(), nullptr);
    // Both calls now run with no source bound and must simply return. A monitor that kept the old
    // pointer would reach into freed memory here.
    monitor.SideEffectDeviceChanged();
    monitor.FirstDevice();
}

// The container is set before the codec is bound, so the first adjustment happens in
// SetAudioCodec. Later SetSplitterType calls adjust the codec that is already bound, at once.
TEST_F(MonitorTest, ANewContainerBringsTheCodecToAWritableCompressor)
{
    CAudioCodecMonitor monitor;
    monitor.SetSplitterType(kSplitterWav);
    monitor.SetAudioCodec(&Codec());
    EXPECT_STREQ(Codec().GetDisplayName(), mSystem->FindAudioCodec(Codec().GetTempAudioType()));
    // A matching name is not enough: the rate, channels, bits and bitrate must also form a
    // combination that the compressor has for this container.
    EXPECT_TRUE(Writable(kSplitterWav)) << Codec().GetDisplayName();

    monitor.SetSplitterType(kSplitterMpeg1);
    // The next line dereferences this result, so a container without a compressor has to stop the
    // test.
    ASSERT_NE(mSystem->FindAudioCompressor(kSplitterMpeg1), nullptr);
    EXPECT_STREQ(Codec().GetDisplayName(), mSystem->FindAudioCompressor(kSplitterMpeg1)->GetDisplayName());
    EXPECT_TRUE(Writable(kSplitterMpeg1)) << Codec().GetSampleRate() << " " << Codec().GetChannelCount() << " "
                                          << Codec().GetBitsPerSample() << " " << Codec().GetBitrate();

    // Back to WAV: the compressor of the stored audio type again.
    monitor.SetSplitterType(kSplitterWav);
    EXPECT_STREQ(Codec().GetDisplayName(), mSystem->FindAudioCodec(Codec().GetTempAudioType()));
    EXPECT_TRUE(Writable(kSplitterWav));
    monitor.SetAudioCodec(nullptr);
}

TEST_F(MonitorTest, ACompressorWithoutTheRateTakesItsHighestAndTheRestFollows)
{
    // A compressor of our own shape, for AVI: 12000 Hz only in mono 8-bit
    // (the platform's compressors give every combination they have).
    CAudioCompressor* mono = mSystem->CreateAudioCompressor("ZK Mono Codec");
    mono->SetMuxSupport(kMuxSupported, kSplitterAvi);
    // Each row is rate, channels, bits and bitrate: 44100 x 2 x 16 = 1411200 and 12000 x 1 x 8 =
    // 96000. Asking for 12000 Hz therefore leaves exactly one possible setting.
    for (auto f : {std::array<unsigned long, 4>{44100, 2, 16, 1411200}, std::array<unsigned long, 4>{12000, 1, 8, 96000}}) {
        // The setting is handed over to AddSetting and not deleted afterwards by the test.
        auto* setting = new CAudioCompressorSetting;
        setting->SetSampleRate(f[0]);
        setting->SetChannelCount(static_cast<unsigned short>(f[1]));
        setting->SetBitsPerSample(static_cast<unsigned short>(f[2]));
        setting->SetBitrate(f[3]);
        mono->AddSetting(setting);
    }
    CAudioCodecMonitor monitor;
    // Starting from another container makes the later switch to AVI a real change, made with the
    // chosen name already in place.
    monitor.SetSplitterType(kSplitterMpeg1);
    monitor.SetAudioCodec(&Codec());
    Codec().SetDisplayName("ZK Mono Codec"); // cannot be written into MP3, but chosen by name
    monitor.SetSplitterType(kSplitterAvi);
    ASSERT_STREQ(Codec().GetDisplayName(), "ZK Mono Codec");
    // Only the rate is written, to the document itself. The bound monitor has to notice and move
    // the other three values to the single 12000 Hz row: 1 channel, 8 bits, 96000.
    Codec().SetSampleRate(12000);
    EXPECT_EQ(Codec().GetChannelCount(), 1) << "12000 Hz is there only in mono";
    EXPECT_EQ(Codec().GetBitsPerSample(), 8);
    EXPECT_EQ(Codec().GetBitrate(), 96000u);
    EXPECT_EQ(Codec().GetSampleRate(), 12000u) << "a rate set directly is kept";

    // The MP3 encoder has no 12 kHz.
    Codec().SetDisplayName("MPEG Layer-3");
    // 12000 Hz cannot stay, so the rate rises to 48000. One channel and 96000 bits per second keep
    // their values, while bits per sample go from 8 to 0 to suit MP3.
    EXPECT_EQ(Codec().GetSampleRate(), 48000u) << "the compressor's highest rate";
    EXPECT_EQ(Codec().GetChannelCount(), 1);
    EXPECT_EQ(Codec().GetBitsPerSample(), 0);
    EXPECT_EQ(Codec().GetBitrate(), 96000u);
    EXPECT_TRUE(Writable(kSplitterAvi));
    monitor.SetAudioCodec(nullptr);
}

// The marker is in the codec before it is bound, so binding is the first moment at which the
// monitor could replace it.
TEST_F(MonitorTest, TheRemuxMarkerIsLeftAloneOnlyWhenRemuxIsAllowed)
{
    CAudioCodecMonitor monitor;
    monitor.SetSplitterType(kSplitterWav);
    monitor.SetAllowRemux(true);
    Codec().SetDisplayName("*");
    monitor.SetAudioCodec(&Codec());
    EXPECT_TRUE(monitor.Remux());
    EXPECT_STREQ(Codec().GetDisplayName(), "*");
    monitor.SetAllowRemux(false);
    monitor.SetSplitterType(kSplitterMpeg1);
    // Checked after both the permission and the container have changed, so the test does not tell
    // which of the two calls replaces the marker.
    EXPECT_STRNE(Codec().GetDisplayName(), "*");
    monitor.SetAudioCodec(nullptr);
}

TEST_F(MonitorTest, WithoutACatalogueTheCodecIsLeftAlone)
{
    // The catalogue goes before the monitor exists, so neither the container nor the codec can be
    // matched with a compressor.
    mSystem.reset();
    Codec().SetDisplayName("Some Codec");
    const ULONG rate = Codec().GetSampleRate();
    CAudioCodecMonitor monitor;
    monitor.SetSplitterType(kSplitterMpeg1);
    monitor.SetAudioCodec(&Codec());
    EXPECT_STREQ(Codec().GetDisplayName(), "Some Codec");
    EXPECT_EQ(Codec().GetSampleRate(), rate);
    EXPECT_EQ(monitor.GetCompressor(), nullptr);
    // Binding this codec releases the one in mSetting. Its destruction must then clear the
    // monitor's pointer, as with a source.
    auto codec = std::make_unique<CAudioCodec>();
    monitor.SetAudioCodec(codec.get());
    codec.reset();
    EXPECT_EQ(monitor.GetAudioCodec(), nullptr);
}

// The "Record from" row on the catalogue's real device list.
TEST_F(MonitorTest, TheSourceRowListsTheCatalogueAndFollowsTheDocument)
{
    // A CFrameWnd deletes itself when its window is destroyed, so this is released through
    // DestroyWindow and never with delete.
    CFrameWnd* top = new CFrameWnd;
    ASSERT_TRUE(top->Create(nullptr, "Top", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300)));
    CComboBox device, connector;
    CStatic connectorLabel, volumeLabel;
    CButton autoButton, manualButton;
    CSliderCtrl slider;
    ASSERT_TRUE(device.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(5, 5, 200, 150), top, 1));
    ASSERT_TRUE(connector.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(5, 30, 200, 150), top, 2));
    ASSERT_TRUE(connectorLabel.Create("Port", WS_CHILD | WS_VISIBLE, CRect(210, 30, 260, 45), top, 3));
    ASSERT_TRUE(volumeLabel.Create("Volume", WS_CHILD | WS_VISIBLE, CRect(210, 55, 260, 70), top, 4));
    ASSERT_TRUE(autoButton.Create("Auto", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(5, 55, 80, 70), top, 5));
    ASSERT_TRUE(
        manualButton.Create("Manual", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(85, 55, 160, 70), top, 6));
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE, CRect(5, 80, 200, 100), top, 7));
    {
        // The inner scope ends the controller before the frame and its child windows are
        // destroyed.
        CAudioSourceController controller;
        // The controls are handed over before a source is bound, so that binding has something to
        // fill.
        controller.SetControls(&device, &connectorLabel, &connector, &volumeLabel, &autoButton, &manualButton,
                               &slider);
        CAudioSource& source = mSetting.GetAudioSource();
        source.SetDevice("ZK Tone Capture");
        source.SetAutoVolume(false);
        source.SetVolume(40);
        controller.SetAudioSource(&source);
        EXPECT_EQ(device.GetCount(), mSystem->GetAudioDeviceCount());
        ASSERT_GE(device.GetCurSel(), 0);
        CString shown;
        device.GetLBText(device.GetCurSel(), shown);
        EXPECT_STREQ(shown, "ZK Tone Capture");
        ASSERT_EQ(connector.GetCount(), 1);
        EXPECT_EQ(connector.GetCurSel(), -1) << "no line chosen yet";
        EXPECT_TRUE(slider.IsWindowVisible());
        EXPECT_EQ(slider.GetPos(), 40);

        // Panel -> document.
        connector.SetCurSel(0);
        // SetCurSel sends no selection notice to the parent, so the test makes the call that a
        // user's choice would lead to. The same goes for SetPos and EnterVolume below.
        controller.EnterConnector();
        EXPECT_STREQ(source.GetConnector(), "Capture");
        slider.SetPos(75);
        controller.EnterVolume();
        EXPECT_EQ(source.GetVolume(), 75);
        controller.EnterAutoVolume(true);
        EXPECT_TRUE(source.GetAutoVolume());
        EXPECT_FALSE(slider.IsWindowVisible());
        EXPECT_EQ(autoButton.GetCheck(), BST_CHECKED);
        bool complete = true;
        // The text is the device and the connector joined by a dash.
        EXPECT_STREQ(controller.GetText(complete), "ZK Tone Capture-Capture");

        // An unknown device: no selection, the line and volume rows hidden.
        source.SetDevice("Gone Card");
        // No controller call comes between the document change and this check, so the row must
        // follow the source by itself.
        EXPECT_EQ(device.GetCurSel(), -1);
        EXPECT_FALSE(connector.IsWindowVisible());
        EXPECT_FALSE(autoButton.IsWindowVisible());
        EXPECT_FALSE(connectorLabel.IsWindowVisible());
        // The connector row is hidden, but the stored connector is kept and still appears in the
        // text.
        EXPECT_STREQ(controller.GetText(complete), "Gone Card-Capture");
        EXPECT_TRUE(complete);

        // The catalogue going first is forgotten too.
        controller.SetAudioSource(nullptr);
        EXPECT_FALSE(device.IsWindowEnabled());
        // The controller is still alive here and is destroyed only at the end of the scope, so it
        // has to get through that without a catalogue.
        mSystem.reset();
    }
    top->DestroyWindow();
    PlatPumpMessages();
}

// The "Record from:" panel: the volume is stored when the slider is let go.
TEST_F(MonitorTest, TheSourcePanelStoresTheVolumeOnReleaseAndShowsItsRows)
{
    CFrameWnd* top = new CFrameWnd;
    ASSERT_TRUE(top->Create(nullptr, "Top", WS_POPUP | WS_VISIBLE, CRect(0, 0, 500, 100)));
    {
        CAudioSource& source = mSetting.GetAudioSource();
        source.SetDevice("ZK Tone Capture");
        source.SetConnector("Capture");
        source.SetAutoVolume(false);
        source.SetVolume(20);
        // Application id 49853 selects template 11032. The panel lives in the inner scope, so it
        // is gone before its parent frame is destroyed.
        CAudioSourcePanel panel(49853, nullptr);
        EXPECT_EQ(panel.GetId(), 11032u);
        panel.SetAudioSource(&source);
        ASSERT_TRUE(panel.CreateInWindow(top));
        const CRect native = panel.GetNativeRect();
        // The frame takes the panel's designed size, so the whole panel is visible for the mouse
        // input and the picture.
        top->SetWindowPos(nullptr, 0, 0, native.Width(), native.Height(), SWP_NOZORDER | SWP_NOMOVE);
        panel.MoveWindow(&native, TRUE);
        panel.ShowWindow(SW_SHOW);
        CWnd* slider = panel.GetDlgItem(IDC_SOURCE_VOLUME);
        ASSERT_NE(slider, nullptr);
        EXPECT_TRUE(slider->IsWindowVisible());
        // GetDlgItem gives a plain CWnd without slider methods, so the position is read with the
        // message.
        EXPECT_EQ(::SendMessageA(slider->GetSafeHwnd(), TBM_GETPOS, 0, 0), 20);

        // A drag moves the thumb; only the release reaches the document.
        CRect rc;
        slider->GetClientRect(&rc);
        // Four pixels from the right end and half way down, which is well beyond position 20.
        // Mouse input takes screen coordinates, hence the conversion.
        POINT at{rc.right - 4, rc.bottom / 2};
        ::ClientToScreen(slider->GetSafeHwnd(), &at);
        PlatInputMouse(PLAT_MOUSE_DOWN, PLAT_BUTTON_LEFT, at.x, at.y, 0);
        PlatPumpMessages();
        EXPECT_EQ(source.GetVolume(), 20);
        PlatInputMouse(PLAT_MOUSE_UP, PLAT_BUTTON_LEFT, at.x, at.y, 0);
        PlatPumpMessages();
        // The exact position depends on the slider's width, so the test asks only for more than 20
        // and for agreement with the thumb.
        EXPECT_GT(source.GetVolume(), 20);
        EXPECT_EQ(source.GetVolume(), ::SendMessageA(slider->GetSafeHwnd(), TBM_GETPOS, 0, 0));

        top->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PlatPumpMessages();
        TempFolder folder("zkpanels-shot");
        EXPECT_TRUE(SaveWindowShot(top->GetSafeHwnd(), folder, "AudioSourcePanel.png"));

        CWnd* autoButton = panel.GetDlgItem(IDC_SOURCE_AUTO);
        CRect brc;
        autoButton->GetClientRect(&brc);
        PlatClickWindow(autoButton->GetSafeHwnd(), 5, brc.bottom / 2, PLAT_BUTTON_LEFT);
        PlatPumpMessages();
        EXPECT_TRUE(source.GetAutoVolume());
        EXPECT_FALSE(slider->IsWindowVisible());
        bool complete = true;
        EXPECT_EQ(std::string(panel.GetDetailedText(complete)), "ZK Tone Capture-Capture");
    }
    top->DestroyWindow();
    PlatPumpMessages();
}

} // namespace
