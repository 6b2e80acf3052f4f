// The system catalogue on the platform's devices and compressors: the
// tests' ALSA file device, the built-in compressors and the Windows Media
// runtime's profiles.
#include "RegistrationTool.h"
#include "EngineTestSupport.h"

#include <codecvt>
#include <locale>
#include <string>

#include "../../platform/dshow/tests/AlsaTestDevices.h"
#include "zkengine/DirectShowFilter.h"
#include "zkengine/DirectShowSystem.h"
#include "zkengine/WmProfile.h"
#include "zkwinui/Path.h"

using namespace enginetest;

namespace {

// Records catalogue messages from 4000000 to 4000010, both ends included, in the order they
// arrive, and reports them as handled. Other messages go to the base listener and leave no trace
// in the list, so a test can compare the whole vector.
class CMessages : public CListener {
public:
    bool ListenToMessage(LONG message, const void* p1, const void* p2) override
    {
        if (message >= 4000000 && message <= 4000010) {
            messages.push_back(message);
            return true;
        }
        return CListener::ListenToMessage(message, p1, p2);
    }
    std::vector<LONG> messages;
};

class DirectShowSystemTest : public EngineTest {
protected:
    // The switches are statics and would carry over into the next test. A catalogue's constructor
    // acts on them, so a leftover value would change which lists it fills. sPromptError is found
    // true once a catalogue exists, so it is cleared here too.
    void TearDown() override
    {
        CDirectShowSystem::sNeedsVideo = true;
        CDirectShowSystem::sNeedsAudio = true;
        CDirectShowSystem::sNeedsVideoCapture = false;
        CDirectShowFilter::sPromptError = false;
        EngineTest::TearDown();
    }
    // Must stay declared before mDevices, which is constructed from it; members are built in
    // declaration order and destroyed in reverse, so the folder also outlasts the devices.
    TempFolder mAlsaFolder{"zkengine-alsa"};
    AlsaTestDevices mDevices{mAlsaFolder};
};

} // namespace

TEST_F(DirectShowSystemTest, ListsTheSoundCardWithItsLine)
{
    CDirectShowSystem system;
    EXPECT_EQ(CDirectShowSystem::sSystem, &system);
    EXPECT_TRUE(CDirectShowFilter::sPromptError);
    CAudioCaptureDevice* tone = CDirectShowSystem::GetAudioDeviceByName("ZK Tone Capture");
    ASSERT_NE(tone, nullptr);
    // The device name ends in or contains the display name after a backslash, so the test looks
    // for that part instead of comparing the whole string.
    EXPECT_NE(std::string(tone->GetDeviceName()).find("\\ZK Tone Capture"), std::string::npos);
    EXPECT_EQ(CDirectShowSystem::GetAudioDeviceByName("zk tone capture"), nullptr); // exact here
    // An index equal to the count is one past the last device and gives null.
    EXPECT_EQ(system.GetAudioDevice(system.GetAudioDeviceCount()), nullptr);

    // The connectors are read while the device is selected, and Deselect ends that state again.
    tone->Select();
    ASSERT_EQ(tone->GetAudioConnectorCount(), 1);
    EXPECT_STREQ(tone->GetAudioConnector(0)->GetName(), "Capture");
    tone->Deselect();

    // The first device's line: "Microphone", else "Line-in", else its first.
    CString line = "unchanged";
    // The name of the device is returned and the name of its line is written to the argument. The
    // device offers just "Capture", so neither preferred name matches and the first line is taken.
    // The device must not be left selected by the search, which the last check confirms.
    CString first = system.FindFirstTavolen(line);
    EXPECT_STREQ(first, system.GetAudioDevice(0)->GetDisplayName());
    EXPECT_STREQ(line, "Capture");
    EXPECT_FALSE(system.GetAudioDevice(0)->IsSelected());
}

TEST_F(DirectShowSystemTest, ListsThePlatformCompressorsByName)
{
    // The probes place the test source and our multiplexers.
    for (const char* module : {"libzkaudiofmt.so", "libzksinks.so"})
        ASSERT_EQ(zktest::RegisterModule(module), 0u);
    // Built after the modules are registered, because the constructor runs the probes that fill
    // the lists.
    CDirectShowSystem system;
    ASSERT_GE(system.GetAudioCompressorCount(), 3);
    CAudioCompressor* pcm = system.GetAudioCompressor(0);
    EXPECT_STREQ(pcm->GetDisplayName(), "PCM"); // the uncompressed entry first
    EXPECT_TRUE(pcm->GetUncompressed());
    CAudioCompressor* mp3 = system.FindAudioCompressor("MPEG Layer-3");
    ASSERT_NE(mp3, nullptr);
    EXPECT_NE(mp3->GetId(), GUID_NULL);
    EXPECT_NE(system.FindAudioCompressor("Vorbis Encoder"), nullptr);
    // The number is turned into a codec name, which is returned if the catalogue holds a
    // compressor of that name. Otherwise the result is an empty string, not null.
    EXPECT_STREQ(system.FindAudioCodec(4), "MPEG Layer-3");
    EXPECT_STREQ(system.FindAudioCodec(1000), "Vorbis Encoder");
    EXPECT_STREQ(system.FindAudioCodec(12), ""); // no "Microsoft ADPCM" here
    EXPECT_STREQ(system.FindVideoCodec(5), "");  // no "DV Video Encoder"
    // Starts at 1 because the uncompressed entry at 0 stands outside the name order. With three
    // entries just the pair 1 and 2 is compared.
    for (int i = 1; i + 1 < system.GetAudioCompressorCount(); ++i)
        EXPECT_LE(strcmp(system.GetAudioCompressor(i)->GetDisplayName(),
                         system.GetAudioCompressor(i + 1)->GetDisplayName()),
                  0);

    // The image entries.
    CVideoCompressor* gif = system.FindVideoCompressor("GIF");
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->GetBlockSize(), 1);
    EXPECT_EQ(gif->GetMuxSupport(2003), kMuxSupported);
    EXPECT_EQ(gif->GetMuxSupport(1), kMuxNotSupported);
    // The cast picks the overload that searches by splitter type. Comparing pointers shows that
    // both searches reach the same entry, not merely one of the same name.
    EXPECT_EQ(system.FindVideoCompressor(ESplitterType(2101)), system.FindVideoCompressor("JPEG"));
    EXPECT_EQ(system.FindVideoCompressor(ESplitterType(2100)), system.FindVideoCompressor("BMP"));
    EXPECT_NE(system.GetVideoCompressorId("BMP"), GUID_NULL);
    EXPECT_EQ(system.GetVideoCompressorId("None"), GUID_NULL);
}

TEST_F(DirectShowSystemTest, SwitchesLeaveListsEmpty)
{
    // Both switches are set before the catalogue is built, since its constructor is what fills the
    // lists.
    CDirectShowSystem::sNeedsVideo = false;
    CDirectShowSystem::sNeedsAudio = false;
    CDirectShowSystem system;
    EXPECT_EQ(system.GetVideoCompressorCount(), 0);
    EXPECT_EQ(system.GetAudioCompressorCount(), 0);
    EXPECT_GT(system.GetAudioDeviceCount(), 0); // listed always
}

TEST_F(DirectShowSystemTest, SortedListsPutANewEntryBeforeEqualNames)
{
    // With both probes off the lists hold just what the test adds, so exact positions can be
    // checked.
    CDirectShowSystem::sNeedsVideo = false;
    CDirectShowSystem::sNeedsAudio = false;
    CDirectShowSystem system;
    // The list grows as B, then A B, then A b2 b: a new entry goes in front of one with an equal
    // name. The search by name therefore ends at index 2, on the entry made first.
    CVideoCompressor* b = system.CreateVideoCompressor("B", 0);
    CVideoCompressor* a = system.CreateVideoCompressor("A", 0);
    CVideoCompressor* b2 = system.CreateVideoCompressor("B", 0);
    EXPECT_EQ(system.GetVideoCompressor(0), a);
    EXPECT_EQ(system.GetVideoCompressor(1), b2);
    EXPECT_EQ(system.GetVideoCompressor(2), b);
    EXPECT_EQ(system.FindVideoCompressor("B"), b); // the last of equal names

    CAudioCompressor* mp3 = system.CreateAudioCompressor("MPEG Layer-3");
    CAudioCompressor* adpcm = system.CreateAudioCompressor("ADPCM");
    // By name alone "PCM" would sort after "ADPCM" and "MPEG Layer-3"; the uncompressed flag puts
    // it at 0. It is set before the entry is added, as the position is chosen then.
    auto* pcm = new CAudioCompressor;
    pcm->SetDisplayName("PCM");
    pcm->SetUncompressed(true);
    system.AddAudioCompressor(pcm);
    EXPECT_EQ(system.GetAudioCompressor(0), pcm);
    EXPECT_EQ(system.GetAudioCompressor(1), adpcm);
    EXPECT_EQ(system.GetAudioCompressor(2), mp3);

    // WAV takes "PCM" first when it supports WAV, wherever the others are.
    adpcm->SetMuxSupport(kMuxSupported, 5);
    EXPECT_EQ(system.FindAudioCompressor(ESplitterType(5)), adpcm);
    pcm->SetMuxSupport(kMuxSupported, 5);
    // Removing takes the entry out of the list without destroying it, so the same pointer can be
    // added again.
    system.RemoveAudioCompressor(pcm);
    system.AddAudioCompressor(pcm);
    EXPECT_EQ(system.FindAudioCompressor(ESplitterType(5)), pcm);
    EXPECT_EQ(system.FindAudioCompressor(ESplitterType(17)), nullptr);
    system.ClearAudioCompressors();
    EXPECT_EQ(system.GetAudioCompressorCount(), 0);
}

TEST_F(DirectShowSystemTest, SplitterNamesAndFriendlyNames)
{
    CDirectShowSystem system;
    EXPECT_EQ(system.GetSplitterTypeCount(), 12);
    // This lookup takes a type value, while GetSplitterName below takes a list index. Types 14 and
    // 3 share one name, and the way back from the name gives 3. An unknown name gives 0.
    EXPECT_STREQ(system.GetSplitterTypeName(14), "MPEG-2 Video");
    EXPECT_STREQ(system.GetSplitterTypeName(3), "MPEG-2 Video");
    EXPECT_EQ(system.GetSplitterType("MPEG-2 Video"), 3);
    EXPECT_EQ(system.GetSplitterType("Nothing"), 0);
    EXPECT_STREQ(system.GetSplitterName(0), "AVI");
    // Twelve entries have the indexes 0 to 11, so 12 is past the end and gives an empty string.
    EXPECT_STREQ(system.GetSplitterName(12), "");
    // PCM has a friendly name of its own; a name without one, such as "MPEG Layer-3", passes
    // through unchanged.
    EXPECT_STREQ(CDirectShowSystem::AudioCodecToFriendlyName("PCM"), "PCM/Uncompressed");
    EXPECT_STREQ(CDirectShowSystem::AudioCodecFromFriendlyName("PCM/Uncompressed"), "PCM");
    EXPECT_STREQ(CDirectShowSystem::AudioCodecFromFriendlyName("MPEG Layer-3"), "MPEG Layer-3");
}

TEST_F(DirectShowSystemTest, FirstCatalogueStaysPublished)
{
    // Made on the heap so that it can be destroyed while the second catalogue still lives. The
    // second neither replaces the first on construction nor takes its place when the first goes:
    // the pointer becomes null and stays so.
    auto* first = new CDirectShowSystem;
    {
        CDirectShowSystem second;
        EXPECT_EQ(CDirectShowSystem::sSystem, first);
        delete first;
        EXPECT_EQ(CDirectShowSystem::sSystem, nullptr);
    }
    EXPECT_EQ(CDirectShowSystem::sSystem, nullptr);
}

TEST_F(DirectShowSystemTest, DeviceChangeRebuildsTheVideoCaptures)
{
    // Declared before both catalogues, so the listener outlives them; it is also removed before
    // they are destroyed.
    CMessages messages;
    {
        CDirectShowSystem system;
        system.AddListener(&messages);
        EXPECT_TRUE(system.ListenToMessage(CDirectShowSystem::kDeviceChange, nullptr, nullptr));
        EXPECT_TRUE(messages.messages.empty()); // not asked for video captures
        system.RemoveListener(&messages);
    }
    CDirectShowSystem::sNeedsVideoCapture = true;
    CDirectShowSystem system;
    system.AddListener(&messages);
    system.AddVideoCaptureDevice("Camera", "@device:pnp:\\Camera");
    EXPECT_EQ(system.FindFirstVideoCapture(), system.GetVideoDevice(0)->GetDisplayName());
    // Drops what adding the camera may have sent, so that the list holds just the messages of the
    // device change.
    messages.messages.clear();
    // Counted instead of assumed, because the machine may have cameras of its own. Without any,
    // before is 1, the messages are one removal and one rebuilt, and the final count is 0: the
    // made-up camera is not found again by the rebuild.
    long before = system.GetVideoDeviceCount();
    EXPECT_TRUE(system.ListenToMessage(CDirectShowSystem::kDeviceChange, nullptr, nullptr));
    // Each old device removed, then the list rebuilt from the system.
    std::vector<LONG> expected(size_t(before), CDirectShowSystem::kVideoDeviceRemoved);
    expected.push_back(CDirectShowSystem::kVideoCapturesRebuilt);
    EXPECT_EQ(messages.messages, expected);
    EXPECT_EQ(system.GetVideoDeviceCount(), before - 1);
    system.RemoveListener(&messages);
}

namespace {

// Profiles are saved as UTF-16 text. The test edits them as UTF-8 and turns them back with Utf16;
// both converters throw on malformed input.
std::string Utf8(const std::u16string& text)
{
    std::wstring_convert<std::codecvt_utf8_utf16<char16_t>, char16_t> convert;
    return convert.to_bytes(text);
}

std::u16string Utf16(const std::string& text)
{
    std::wstring_convert<std::codecvt_utf8_utf16<char16_t>, char16_t> convert;
    return convert.from_bytes(text);
}

} // namespace

TEST_F(DirectShowSystemTest, WindowsMediaProfilesByVersionAndCloseMatch)
{
    CWindowsMediaSystem system;
    ASSERT_GT(system.GetProfileCount(), 0);
    for (unsigned short version : {4, 7, 8, 9})
        EXPECT_TRUE(system.HasProfile(version)) << version;
    EXPECT_FALSE(system.HasProfile(5));
    // The versions come in order 4, 7, 8, 9.
    for (int i = 0; i + 1 < system.GetProfileCount(); ++i)
        EXPECT_LE(system.GetProfile(i)->GetVersion(), system.GetProfile(i + 1)->GetVersion());

    // The arguments are version, bitrate, video and audio, so this asks for a profile with sound
    // and no picture.
    CWmProfile* any = system.FindCloseMatch(0, 128000, false, true);
    ASSERT_NE(any, nullptr); // version 0: any version
    CWmProfile* v9 = system.FindCloseMatch(9, 128000, false, true);
    ASSERT_NE(v9, nullptr);
    EXPECT_EQ(v9->GetVersion(), 9);
    EXPECT_FALSE(v9->HasVideo());
    // The name search is limited to the given version, and 0 lifts that limit.
    EXPECT_EQ(system.GetProfile(9, v9->GetName()), v9);
    EXPECT_EQ(system.GetProfile(0, v9->GetName()) != nullptr, true);
    // Only profiles of an unknown version count for the closest bitrate.
    EXPECT_EQ(system.FindClosestBitrate(128000, false, true), 0u);

    // A custom profile of an unknown version.
    IWMProfileManager* manager = nullptr;
    ASSERT_EQ(WMCreateProfileManager(&manager), S_OK);
    IWMProfileManager2* manager2 = nullptr;
    ASSERT_EQ(manager->QueryInterface(IID_IWMProfileManager2, reinterpret_cast<void**>(&manager2)), S_OK);
    // The first SaveProfile call has no buffer and reports the length needed; the second fills a
    // buffer of that size. The length includes the terminating null, which c_str() below keeps out
    // of the XML.
    DWORD length = 0;
    ASSERT_EQ(manager->SaveProfile(v9->GetProfile(), nullptr, &length), S_OK);
    std::u16string text(length, u'\0');
    ASSERT_EQ(manager->SaveProfile(v9->GetProfile(), text.data(), &length), S_OK);
    std::string xml = Utf8(text.c_str());
    // The searched text is 9 characters long, so the value starts at at + 9 and runs to the next
    // quote. With at 10 and the quote at 25, the 6 characters from 19 are replaced. "1234" matches
    // no known version, which makes the profile's version 0.
    size_t at = xml.find("version=\"");
    ASSERT_NE(at, std::string::npos);
    size_t end = xml.find('"', at + 9);
    xml.replace(at + 9, end - at - 9, "1234");
    // Searched afresh, since the replacement above may have shifted the text after it. Here the
    // searched text has 6 characters.
    at = xml.find("name=\"");
    end = xml.find('"', at + 6);
    xml.replace(at + 6, end - at - 6, "Custom Voice");
    std::u16string custom = Utf16(xml);
    TempFolder profiles("zkengine-prx");
    // Written as raw UTF-16 with its terminating null, two bytes a unit: 100 units give 202 bytes.
    // The explicit size is needed because the text contains zero bytes.
    profiles.Write("custom.prx", std::string(reinterpret_cast<const char*>(custom.c_str()), (custom.size() + 1) * 2));
    profiles.Write("broken.prx", "not a profile");
    CDirectoryPath folder;
    folder.SetFilePath(profiles.Path().c_str());
    // Lists the files by extension, so both must have been written by now.
    folder.Populate("prx");
    int before = system.GetProfileCount();
    system.PopulateCustomWmvProfileFromPath(manager, manager2, &folder);
    manager2->Release();
    manager->Release();
    ASSERT_EQ(system.GetProfileCount(), before + 1); // the broken one is left out
    CWmProfile* found = system.GetProfile(0, "Custom Voice");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetVersion(), 0);
    EXPECT_EQ(system.GetProfile(9, "Custom Voice"), nullptr);
    // The custom profile is the sole one of version 0, so its bitrate is the closest even to 1. In
    // the search below an exact bitrate does not help it, because version 4 is asked for.
    EXPECT_EQ(system.FindClosestBitrate(1, false, true), found->GetBitrate());
    EXPECT_NE(system.FindCloseMatch(4, found->GetBitrate(), false, true), found);
}

namespace {

// A new video stream of the given frame on the profile.
void AddVideoStream(IWMProfile* profile, WORD number, LONG width, LONG height, DWORD bitrate)
{
    // A failed ASSERT leaves just this helper, not the calling test, which would go on without the
    // stream.
    IWMStreamConfig* stream = nullptr;
    ASSERT_EQ(profile->CreateNewStream(WMMEDIATYPE_Video, &stream), S_OK);
    struct {
        WM_MEDIA_TYPE type;
        VIDEOINFOHEADER info;
    } block{};
    block.type.majortype = WMMEDIATYPE_Video;
    block.type.subtype = MEDIASUBTYPE_RGB24;
    block.type.formattype = WMFORMAT_VideoInfo;
    block.type.cbFormat = sizeof(VIDEOINFOHEADER);
    // The format pointer leads into the same local block, so it is valid while SetMediaType reads
    // it.
    block.type.pbFormat = reinterpret_cast<BYTE*>(&block.info);
    // Frame time is in units of 100 ns: 400000 is 40 ms, or 25 frames a second.
    block.info.AvgTimePerFrame = 400000;
    block.info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    block.info.bmiHeader.biWidth = width;
    block.info.bmiHeader.biHeight = height;
    block.info.bmiHeader.biPlanes = 1;
    block.info.bmiHeader.biBitCount = 24;
    IWMMediaProps* props = nullptr;
    ASSERT_EQ(stream->QueryInterface(IID_IWMMediaProps, reinterpret_cast<void**>(&props)), S_OK);
    EXPECT_EQ(props->SetMediaType(&block.type), S_OK);
    props->Release();
    // Number and bitrate are set before the stream is added, so the profile receives them with it.
    stream->SetStreamNumber(number);
    stream->SetBitrate(bitrate);
    EXPECT_EQ(profile->AddStream(stream), S_OK);
    stream->Release();
}

} // namespace

TEST_F(DirectShowSystemTest, ProfileCopiesChangeFrameAndStreams)
{
    CWindowsMediaSystem system;
    CWmProfile* voice = system.FindCloseMatch(9, 64000, false, true);
    ASSERT_NE(voice, nullptr);
    IWMProfileManager* manager = nullptr;
    ASSERT_EQ(WMCreateProfileManager(&manager), S_OK);
    IWMProfile* made = nullptr;
    ASSERT_EQ(manager->CreateEmptyProfile(WMT_VER_9_0, &made), S_OK);
    made->SetName(u"Made");
    IWMStreamConfig* audio = nullptr;
    ASSERT_EQ(voice->GetProfile()->GetStream(0, &audio), S_OK);
    // Stream numbers must differ within a profile: the borrowed audio stream takes 1, the video
    // streams 2 and 3. GetStream above counts by index from 0 instead.
    audio->SetStreamNumber(1);
    EXPECT_EQ(made->AddStream(audio), S_OK);
    audio->Release();
    AddVideoStream(made, 2, 320, 240, 100000);
    // A negative height marks a top-down picture; the profile reports it as 480.
    AddVideoStream(made, 3, 640, -480, 200000);
    CWmProfile source(manager, made, 9);
    manager->Release();
    EXPECT_EQ(source.GetWidth(), 640); // the largest of the streams
    EXPECT_EQ(source.GetHeight(), 480);
    EXPECT_DOUBLE_EQ(source.GetFrameRate(), 25.0);
    EXPECT_TRUE(source.HasAudio());
    EXPECT_STREQ(source.GetName(), "Made");

    // The last argument leaves out the audio streams. The copy still reports the source's facts,
    // so the test clones it once more to have the changed streams read.
    CWmProfile* copy = source.CloneWith(320, 240, 15.0, false);
    ASSERT_NE(copy, nullptr);
    // The copy's facts were read before it was changed.
    EXPECT_TRUE(copy->HasAudio());
    EXPECT_EQ(copy->GetBitrate(), source.GetBitrate());
    EXPECT_EQ(copy->GetWidth(), 640);
    CWmProfile* reread = copy->Clone();
    ASSERT_NE(reread, nullptr);
    EXPECT_FALSE(reread->HasAudio());
    EXPECT_TRUE(reread->HasVideo());
    EXPECT_EQ(reread->GetWidth(), 320);
    EXPECT_EQ(reread->GetHeight(), 240);
    EXPECT_NEAR(reread->GetFrameRate(), 15.0, 1e-3);
    // Just the two video streams remain: 100000 + 200000.
    EXPECT_EQ(reread->GetBitrate(), 300000u);
    delete reread;
    delete copy;

    CWmProfile* videoOnly = source.CloneVideoOnly();
    ASSERT_NE(videoOnly, nullptr);
    // Cloned again for the same reason as above: the facts must be read from the streams as they
    // now are.
    CWmProfile* unchanged = videoOnly->Clone();
    ASSERT_NE(unchanged, nullptr);
    EXPECT_FALSE(unchanged->HasAudio());
    EXPECT_EQ(unchanged->GetWidth(), 640);
    delete unchanged;
    delete videoOnly;

    VIDEOINFOHEADER header{};
    header.AvgTimePerFrame = 400000;
    header.bmiHeader.biWidth = 640;
    header.bmiHeader.biHeight = -480;
    // A zero width and height leave the frame alone. At 15 frames a second the frame time is
    // 10000000 / 15 = 666666.67, rounded to 666667.
    CWmProfile::ModifyInfo(&header, 0, 0, 15.0);
    EXPECT_EQ(header.AvgTimePerFrame, 666667);
    EXPECT_EQ(header.bmiHeader.biWidth, 640);
    // A zero rate leaves the frame time alone. The height keeps its sign, so -480 becomes -240 and
    // the picture stays top-down, and the target rectangle follows the new width.
    CWmProfile::ModifyInfo(&header, 320, 240, 0);
    EXPECT_EQ(header.bmiHeader.biHeight, -240);
    EXPECT_EQ(header.rcTarget.right, 320);
    // A version that is not among the known ones maps to 0, the number that searches take as any
    // version.
    EXPECT_EQ(CWmProfile::GetVersionNumber(WMT_VERSION(0x50000)), 0);
}

TEST_F(DirectShowSystemTest, PlainCatalogueHasNoProfiles)
{
    CDirectShowSystem system;
    // The profile calls exist on the plain catalogue as well and give empty answers: no entries,
    // null, bitrate 0 and false. A caller can use them without knowing which kind of catalogue it
    // has.
    EXPECT_EQ(system.GetProfileCount(), 0);
    EXPECT_EQ(system.FindCloseMatch(0, 1, true, true), nullptr);
    EXPECT_EQ(system.FindClosestBitrate(1, true, true), 0u);
    EXPECT_FALSE(system.HasProfile(9));
}
