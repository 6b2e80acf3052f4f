/*
 * Drives tracks, inputs, readers, durations, hot keys, capture settings and slides through their
 * setters and through storage. A setter is judged by its returned bool, the value it leaves and
 * the codes a CRecorder hears; a recorder hears what is sent after it is attached, so its place in
 * a test decides which codes count. Storage tests save an object, undo the byte substitution and
 * look at fixed offsets behind the record header. Tests of altered records patch those plain
 * bytes, apply the substitution again and load the result.
 */
#include "MediaTestSupport.h"

#include "zkmedia/AudioCdReader.h"
#include "zkmedia/AudioReader.h"
#include "zkmedia/Duration.h"
#include "zkmedia/HotKey.h"
#include "zkmedia/ScreenInput.h"
#include "zkmedia/SliceDuration.h"
#include "zkmedia/SlideInfo.h"
#include "zkmedia/VideoInput.h"
#include "zkmedia/VideoSource.h"
#include "zkmedia/VideoType.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>

using zkmediatest::CRecorder;
using zkmediatest::LoadBytes;
using zkmediatest::PlainBytes;
using zkmediatest::SavedBytes;
using zkmediatest::Substituted;

namespace {

// An object record's header: serial, object id and version.
constexpr size_t kHeader = 12;

// Copies the bytes instead of casting the pointer, because a field's offset need not suit the
// alignment of a double. The value is read in the machine's own byte order, and the caller must
// leave eight bytes from `at` onward.
double ReadDouble(const std::vector<UCHAR>& plain, size_t at)
{
    double value = 0;
    std::memcpy(&value, plain.data() + at, sizeof value);
    return value;
}

// The format has to be right from construction: a saved track leaves its audio info out, so a load
// cannot supply it.
TEST(AudioCdTrackTest, ANewTrackIsSilentCdAudio)
{
    CAudioCdTrack track;
    CAudioInfo& info = track.GetAudioInfo();
    EXPECT_EQ(info.GetAudioType(), kAudioTypePcm);
    EXPECT_EQ(info.GetBitsPerSample(), 16);
    EXPECT_EQ(info.GetChannelCount(), 2);
    EXPECT_EQ(info.GetSampleRate(), 44100u);
    EXPECT_EQ(track.GetDuration(), 0);
    EXPECT_EQ(track.GetTrackNumber(), 0);
    EXPECT_FALSE(track.GetIsAudioTrack());
    EXPECT_FALSE(track.GetChecked());
}

TEST(AudioCdTrackTest, TheBlockCountSetsTheDurationByTheFactorOneSeventyFifth)
{
    CAudioCdTrack track;
    CRecorder recorder(&track);
    // 750 blocks at 75 to the second make 10 seconds. One call sends two codes, the track's own
    // first and then the inherited one for the duration.
    track.SetBlockCount(750);
    EXPECT_EQ(track.GetDuration(), 10.0);
    EXPECT_EQ(recorder.Codes(), (std::vector<LONG>{CAudioCdTrack::kBlockCountChanged, CAudioInput::kDurationChanged}));
    track.SetBlockCount(4500);
    // The product with the factor, not 4500 / 75.
    EXPECT_EQ(track.GetDuration(), 60.00000000000001);
    // 1/75 has no exact binary form, and at 4500 blocks its rounding error reaches the product,
    // which lands just above 60. Replacing the factor by a division would give exactly 60 and fail
    // here, although 750 blocks would still pass.
    EXPECT_NE(track.GetDuration(), 60.0);
}

TEST(AudioCdTrackTest, OnlyAnAudioTrackCanBeChecked)
{
    CAudioCdTrack track;
    EXPECT_FALSE(track.SetChecked(true));
    EXPECT_FALSE(track.GetChecked());
    // Becoming an audio track also checks the track, with no call to SetChecked.
    EXPECT_TRUE(track.SetIsAudioTrack(true));
    EXPECT_TRUE(track.GetChecked());
    EXPECT_TRUE(track.SetChecked(false));
    EXPECT_TRUE(track.SetChecked(true));
    // Attached this late, the recorder leaves out the codes of the steps above and hears just the
    // loss of the audio flag, which takes the check with it. The flag's code comes before the
    // check's.
    CRecorder recorder(&track);
    track.SetIsAudioTrack(false);
    EXPECT_FALSE(track.GetChecked());
    EXPECT_EQ(recorder.Codes(), (std::vector<LONG>{CAudioCdTrack::kIsAudioTrackChanged, CAudioCdTrack::kCheckedChanged}));
}

TEST(AudioCdTrackTest, ItStoresOnlyItsFiveFieldsAndALoadSetsTheDurationFromThem)
{
    CAudioCdTrack track;
    track.SetTrackNumber(4);
    track.SetIsAudioTrack(true);
    track.SetStartAddress(0x01020304);
    track.SetBlockCount(1500);
    const std::vector<UCHAR> plain = PlainBytes(track);
    // Eleven bytes follow the header: one for the track number, one for the audio flag, four for
    // the start address, four for the block count and one for the check.
    ASSERT_EQ(plain.size(), kHeader + 11);
    const std::vector<UCHAR> fields(plain.begin() + kHeader, plain.end());
    // The integers are stored with the high byte first, so 1500 blocks, 0x05DC, become 0, 0, 5,
    // DC. The last 1 is the check that SetIsAudioTrack set on its own.
    EXPECT_EQ(fields, (std::vector<UCHAR>{4, 1, 1, 2, 3, 4, 0, 0, 0x05, 0xDC, 1}));

    // A track of 30 seconds takes the loaded track's 20 seconds, quietly.
    CAudioCdTrack loaded;
    loaded.SetBlockCount(2250);
    // A rate other than the 44100 of a new track shows whether the load touches the audio info.
    loaded.GetAudioInfo().SetSampleRate(48000);
    CRecorder recorder(&loaded);
    LoadBytes(loaded, SavedBytes(track));
    EXPECT_EQ(loaded.GetDuration(), 20.0);
    EXPECT_EQ(loaded.GetBlockCount(), 1500u);
    EXPECT_TRUE(loaded.GetChecked());
    EXPECT_EQ(loaded.GetAudioInfo().GetSampleRate(), 48000u); // not stored
    // The duration went from 30 to 20 seconds without a code of its own, so a listener has to read
    // all values again when it hears kLoaded.
    EXPECT_EQ(recorder.Codes(), std::vector<LONG>{CPersistObject::kLoaded});
}

TEST(AudioCdTrackTest, ALoadedCheckOfATrackThatIsNotAudioIsDropped)
{
    std::vector<UCHAR> plain = PlainBytes(*std::make_unique<CAudioCdTrack>());
    // The check is the last byte of the record, behind an audio flag that is still 0.
    plain.back() = 1; // checked, while the track is not audio
    CAudioCdTrack track;
    LoadBytes(track, Substituted(plain));
    EXPECT_FALSE(track.GetChecked());
}

TEST(VideoInputTest, TheDurationCodeFollowsTheTypeTheCallerHolds)
{
    CVideoInput input;
    CRecorder recorder(&input);
    EXPECT_TRUE(input.SetDuration(12.5));
    // Setting the value already held answers false and sends nothing, which is why the list below
    // has two codes for three calls.
    EXPECT_FALSE(input.SetDuration(12.5));
    // The same object seen through its base: the static type picks which SetDuration runs, and
    // with it the code sent, while both write the one duration that is read back at the end.
    CAudioInput& asAudio = input;
    EXPECT_TRUE(asAudio.SetDuration(20));
    EXPECT_EQ(recorder.Codes(), (std::vector<LONG>{CVideoInput::kDurationChanged, CAudioInput::kDurationChanged}));
    EXPECT_EQ(input.GetDuration(), 20);
}

TEST(VideoInputTest, TheDurationIsStoredTwiceAndTheSecondCopyIsKept)
{
    CVideoInput input;
    input.SetDuration(12.5);
    std::vector<UCHAR> plain = PlainBytes(input);
    // Header, container (4), duration (8), audio info record (12 + 12).
    const size_t first = kHeader + 4;
    // With a 12-byte header the first copy starts at 16 and the second at 16 + 8 + 12 + 12 = 48.
    const size_t second = first + 8 + kHeader + 12;
    EXPECT_EQ(ReadDouble(plain, first), 12.5);
    EXPECT_EQ(ReadDouble(plain, second), 12.5);

    // Just the second copy is changed, so the loaded value tells which of the two wins. 7.25 is
    // exact in binary and can be compared directly.
    const double changed = 7.25;
    std::memcpy(plain.data() + second, &changed, sizeof changed);
    CVideoInput loaded;
    LoadBytes(loaded, Substituted(plain));
    EXPECT_EQ(loaded.GetDuration(), 7.25);
}

TEST(VideoInputTest, RemuxingNeedsAnAviInputForAnAviOutput)
{
    CVideoType type;
    CVideoInput input;
    EXPECT_FALSE(type.CanRemuxOnly(nullptr));
    EXPECT_TRUE(type.CanRemuxOnly(&input));
    // Each side is changed alone: first the input while the output stays AVI, then the output
    // after the input has been put back to AVI.
    input.SetSplitterType(kSplitterMpeg1);
    EXPECT_FALSE(type.CanRemuxOnly(&input));
    input.SetSplitterType(kSplitterAvi);
    type.SetSplitterType(kSplitterWindowsMedia);
    EXPECT_FALSE(type.CanRemuxOnly(&input));
}

TEST(ReaderTest, ReadersLoadBackTheirMembers)
{
    CAudioReader reader;
    reader.GetInputFile().SetFilePath("/in/a.avi");
    reader.GetOutputFile().SetFilePath("a.wav");
    reader.GetVideoInput().SetDuration(3.5);
    reader.GetVideoInput().GetVideoInfo().SetFrameRate(25);
    CAudioReader loaded;
    LoadBytes(loaded, SavedBytes(reader));
    // Saving the loaded reader again must give the same bytes, which covers stored members not
    // read by name. A member left out of the record would go unnoticed that way, so the nested
    // frame rate is also read directly.
    EXPECT_EQ(SavedBytes(loaded), SavedBytes(reader));
    EXPECT_EQ(loaded.GetVideoInput().GetVideoInfo().GetFrameRate(), 25);

    // Clean leaves both paths; only a load replaces them.
    loaded.Clean();
    EXPECT_EQ(loaded.GetInputFile().GetFilePath(), "/in/a.avi");
    EXPECT_EQ(loaded.GetOutputFile().GetFilePath(), "a.wav");

    CAudioCdReader cd;
    cd.GetAudioCdTrack().SetTrackNumber(2);
    cd.GetAudioCdTrack().SetBlockCount(75);
    cd.GetOutputFile().SetFilePath("Track03.wav");
    CAudioCdReader cdLoaded;
    LoadBytes(cdLoaded, SavedBytes(cd));
    EXPECT_EQ(cdLoaded.GetAudioCdTrack().GetTrackNumber(), 2);
    EXPECT_EQ(cdLoaded.GetAudioCdTrack().GetDuration(), 1.0);
    EXPECT_EQ(cdLoaded.GetOutputFile().GetFilePath(), "Track03.wav");
}

// Sets a duration up and answers the codes it sent, in order.
struct SSpanCase {
    const char* name;
    double max, start, end; // set up in the order max, end, start
    // Runs the one setter under test and passes on its answer, which `result` is compared with.
    std::function<bool(CDuration&)> act;
    bool result;
    double wantStart, wantEnd;
    // Codes sent by `act` alone, in order; an empty list means that the call was silent.
    std::vector<LONG> codes;
};

TEST(DurationTest, TheSpanRulesKeepStartAndEndInOrderAndInsideTheMaximum)
{
    const LONG b = CDuration::kMaxChanged, c = CDuration::kStartChanged, d = CDuration::kEndChanged;
    // A maximum of 0 means no limit, so an end of 10 is accepted under it. A start above the end
    // is refused, but a start that is negative, above the maximum or not a number becomes 0. An
    // end above the maximum is cut to it, while one below the start or not a number is refused.
    // Lowering the maximum to 4 under a span of 5 to 10 cuts the end to 4, which leaves the start
    // above it, so the start becomes 0; the start is announced before the end.
    const std::vector<SSpanCase> cases = {
        {"start above end 0", 0, 0, 0, [](CDuration& s) { return s.SetStart(5); }, false, 0, 0, {}},
        {"start inside", 0, 0, 10, [](CDuration& s) { return s.SetStart(5); }, true, 5, 10, {c}},
        {"end below start", 0, 5, 10, [](CDuration& s) { return s.SetEnd(3); }, false, 5, 10, {}},
        {"length", 0, 5, 10, [](CDuration& s) { return s.SetDuration(2); }, true, 5, 7, {d}},
        {"max cuts the end", 0, 5, 10, [](CDuration& s) { return s.SetMax(8); }, true, 5, 8, {b, d}},
        {"max below start", 0, 5, 10, [](CDuration& s) { return s.SetMax(4); }, true, 0, 4, {b, c, d}},
        {"max 0", 0, 5, 10, [](CDuration& s) { return s.SetMax(0); }, false, 5, 10, {}},
        {"max negative", 0, 5, 10, [](CDuration& s) { return s.SetMax(-1); }, false, 5, 10, {}},
        {"end above max", 20, 0, 10, [](CDuration& s) { return s.SetEnd(25); }, true, 0, 20, {d}},
        {"negative start", 20, 2, 10, [](CDuration& s) { return s.SetStart(-3); }, true, 0, 10, {c}},
        {"start above max", 20, 2, 10, [](CDuration& s) { return s.SetStart(21); }, true, 0, 10, {c}},
        {"start not a number", 20, 2, 10,
         [](CDuration& s) { return s.SetStart(std::numeric_limits<double>::quiet_NaN()); }, true, 0, 10, {c}},
        {"end not a number", 20, 2, 10,
         [](CDuration& s) { return s.SetEnd(std::numeric_limits<double>::quiet_NaN()); }, false, 2, 10, {}},
    };
    for (const SSpanCase& k : cases) {
        CDuration span;
        span.SetMax(k.max);
        // The end goes in before the start, because a new span ends at 0 and would refuse a start
        // of 5.
        span.SetEnd(k.end);
        span.SetStart(k.start);
        CRecorder recorder(&span);
        EXPECT_EQ(k.act(span), k.result) << k.name;
        EXPECT_EQ(span.GetStart(), k.wantStart) << k.name;
        EXPECT_EQ(span.GetEnd(), k.wantEnd) << k.name;
        EXPECT_EQ(recorder.Codes(), k.codes) << k.name;
    }
}

TEST(DurationTest, ALoadRunsTheStoredSpanThroughTheRules)
{
    CSliceDuration slice;
    slice.SetMax(60);
    slice.SetEnd(30);
    slice.SetStart(10);
    slice.SetLinkNext(false);
    std::vector<UCHAR> plain = PlainBytes(slice);
    // Maximum, start and end take eight bytes each, and the link flag takes the last one.
    ASSERT_EQ(plain.size(), kHeader + 3 * 8 + 1);
    EXPECT_EQ(plain.back(), 0);

    // Into a span whose end is below the stored start: the stored span comes
    // back whole.
    CSliceDuration loaded;
    LoadBytes(loaded, SavedBytes(slice));
    EXPECT_EQ(loaded.GetMax(), 60);
    EXPECT_EQ(loaded.GetStart(), 10);
    EXPECT_EQ(loaded.GetEnd(), 30);
    EXPECT_FALSE(loaded.GetLinkNext());

    // A damaged record: an end above the maximum and a start above the end.
    const double max = 20, start = 25, end = 50;
    // The doubles lie in the order maximum, start, end. Loading 20, 25 and 50 cuts the end to 20,
    // and the start of 25, above the maximum, becomes 0.
    std::memcpy(plain.data() + kHeader, &max, 8);
    std::memcpy(plain.data() + kHeader + 8, &start, 8);
    std::memcpy(plain.data() + kHeader + 16, &end, 8);
    LoadBytes(loaded, Substituted(plain));
    EXPECT_EQ(loaded.GetEnd(), 20);
    EXPECT_EQ(loaded.GetStart(), 0);
}

TEST(HotKeyTest, ANewKeyIsCtrlAltEscapeStoredAsFourBytes)
{
    CHotKey key;
    EXPECT_TRUE(key.GetCtl());
    EXPECT_TRUE(key.GetAlt());
    EXPECT_FALSE(key.GetShift());
    EXPECT_EQ(key.GetKeyCode(), 27);
    const std::vector<UCHAR> plain = PlainBytes(key);
    // The two ones are the control and Alt flags, the 0 is the shift flag, and 0x1B is the key
    // code 27.
    EXPECT_EQ(std::vector<UCHAR>(plain.begin() + kHeader, plain.end()), (std::vector<UCHAR>{1, 1, 0, 0x1B}));
}

TEST(ScreenInputTest, TheWindowIsCopiedButNeverStored)
{
    CScreenInput input;
    EXPECT_EQ(input.GetCapture(), kScreenCaptureScreen);
    EXPECT_EQ(input.GetWidth(), 320);
    EXPECT_EQ(input.GetHeight(), 240);
    EXPECT_TRUE(input.GetCaptureCursor());
    EXPECT_FALSE(input.GetCaptureAudio());
    // Four bytes for the capture mode, two each for x, y, width and height, and one for each of
    // the two flags. That leaves no room for the window handle.
    EXPECT_EQ(PlainBytes(input).size(), kHeader + 4 + 4 * 2 + 2);

    input.SetCapture(kScreenCaptureWindow);
    input.SetX(5);
    input.SetWindow(reinterpret_cast<HWND>(0x100));
    CScreenInput loaded;
    // The receiver starts with a different handle, so that keeping it can be told apart from
    // loading or clearing it. Both handles are plain numbers to compare; no window stands behind
    // them.
    loaded.SetWindow(reinterpret_cast<HWND>(0x200));
    LoadBytes(loaded, SavedBytes(input));
    EXPECT_EQ(loaded.GetCapture(), kScreenCaptureWindow);
    EXPECT_EQ(loaded.GetX(), 5);
    EXPECT_EQ(loaded.GetWindow(), reinterpret_cast<HWND>(0x200));
    CScreenInput copy;
    copy = input;
    EXPECT_EQ(copy.GetWindow(), reinterpret_cast<HWND>(0x100));
}

TEST(VideoSourceTest, DeviceNamesCompareCaseSensitivelyAndLoadBack)
{
    CVideoSource source;
    EXPECT_TRUE(source.GetCaptureAudio());
    source.SetDevice("cam");
    EXPECT_TRUE(source.SetDevice("Cam"));
    EXPECT_FALSE(source.SetDevice("Cam"));
    source.SetCaptureAudio(false);
    CVideoSource loaded;
    LoadBytes(loaded, SavedBytes(source));
    EXPECT_EQ(loaded.GetDevice(), "Cam");
    EXPECT_FALSE(loaded.GetCaptureAudio());
}

TEST(SlideInfoTest, ASlideStoresItsPictureRecordAndDuration)
{
    CSlideInfo slide;
    // A new slide already lasts 3 seconds, so this is no change.
    EXPECT_FALSE(slide.SetDuration(3.0));
    slide.GetImageFile().SetFilePath("/pics/a.png");
    slide.SetWidth(800);
    slide.SetHeight(600);
    slide.SetDuration(4.5);
    // The duration is found from the end of the record, since the length of the file record before
    // it depends on the path.
    const std::vector<UCHAR> plain = PlainBytes(slide);
    // The image info part (2 + 2 + 8), the file record, then one double.
    EXPECT_EQ(ReadDouble(plain, plain.size() - 8), 4.5);
    CSlideInfo loaded;
    LoadBytes(loaded, SavedBytes(slide));
    EXPECT_EQ(loaded.GetImageFile().GetFilePath(), "/pics/a.png");
    EXPECT_EQ(loaded.GetAspectRatio(), 4.0 / 3.0);
    EXPECT_EQ(loaded.GetDuration(), 4.5);
}

} // namespace
