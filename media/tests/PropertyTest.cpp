/*
 * Checks the setters of the media classes. The bulk is a table: a row builds an object, sets one
 * property and gives the stored value and the codes expected. One parameterized test makes the set
 * call of a row twice, and the second call must be refused in silence. The tests after it cover
 * what a row can't, such as values validated against an earlier state, rates that are not numbers,
 * and side effects that depend on other properties. Where CRecorder is used, it is attached or
 * cleared after the setup calls so that these don't count.
 */
#include "MediaTestSupport.h"

#include "zkmedia/AudioCaptureDetection.h"
#include "zkmedia/AudioCaptureSetting2.h"
#include "zkmedia/ConversionVideoFile.h"
#include "zkmedia/AudioCdTrack.h"
#include "zkmedia/HotKey.h"
#include "zkmedia/ScreenRecorderSetting.h"
#include "zkmedia/SliceDuration.h"
#include "zkmedia/SlideInfo.h"
#include "zkmedia/SlideShow.h"
#include "zkmedia/VideoInput.h"
#include "zkmedia/VideoRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

using zkmediatest::CRecorder;

namespace {

// One property: a set call, what the getter must give afterwards and the
// codes the object sends (the property's own, then any side effect's).
struct SPropertyCase {
    const char* name;
    // Makes a new object for the row; the caller takes ownership of the raw pointer.
    std::function<CPersistObject*()> make;
    // Passes on the setter's own answer, which has to be true only if the stored value changed.
    std::function<bool(CPersistObject&)> set;
    std::function<bool(CPersistObject&)> stored;
    // In the order sent. An empty list means that the call has to be refused, and the test derives
    // the expected return value from that.
    std::vector<LONG> codes;
};

// GoogleTest finds this through the namespace of the argument and prints the row's name in
// failures; without it, the raw bytes of the struct would be dumped.
void PrintTo(const SPropertyCase& c, std::ostream* os)
{
    *os << c.name;
}

// Builds one row. The casts down to Class are unchecked and hold because make in the same row
// creates that Class. The input is spelled out inside the set function, so it is evaluated anew at
// each call. The codes come last; a row without codes still has the comma after the expected
// value, which leaves the list empty.
#define ZK_PROPERTY(Class, Name, input, expected, ...)                                       \
    SPropertyCase                                                                            \
    {                                                                                        \
        #Class "::" #Name, [] { return static_cast<CPersistObject*>(new Class()); },          \
            [](CPersistObject& o) { return static_cast<Class&>(o).Set##Name(input); },        \
            [](CPersistObject& o) { return static_cast<Class&>(o).Get##Name() == (expected); }, \
        {                                                                                    \
            __VA_ARGS__                                                                      \
        }                                                                                    \
    }

// A literal of four characters plus its terminator has size 5, so a code of another length doesn't
// compile.
constexpr LONG C(const char (&code)[5])
{
    return ZkFourCC(code);
}

// The table is a local static, built at the first call, so it is ready when the test registration
// below asks for it, whatever the order in which globals are set up.
const std::vector<SPropertyCase>& Cases()
{
    // A row with codes needs an input that validates to something other than the value of a new
    // object, or the setter would refuse it. Rows show limits (output width 10 becomes 32, quality
    // 200 becomes 100), snapping (1.33335 becomes 4/3 in CImageInfo but stays in
    // CConversionVideoFile) and backslashes, which CPersistFile converts and CMediaFile leaves. A
    // second code comes from a side effect: setting 750 blocks also sends the duration code.
    static const std::vector<SPropertyCase> cases = {
        ZK_PROPERTY(CMediaInfo, SplitterType, 4, 4, C("mdig")),
        ZK_PROPERTY(CAudioInfo, AudioType, 2, 2, C("aing")),
        ZK_PROPERTY(CAudioInfo, SampleRate, 22050u, 22050u, C("ainl")),
        ZK_PROPERTY(CAudioInfo, ChannelCount, USHORT(1), 1, C("ainm")),
        ZK_PROPERTY(CAudioInfo, BitsPerSample, USHORT(8), 8, C("ainn")),
        ZK_PROPERTY(CAudioCodec, DisplayName, "MPEG Layer-3", "MPEG Layer-3", C("acod")),
        ZK_PROPERTY(CAudioCodec, DeviceName, "dev", "dev", C("acoe")),
        ZK_PROPERTY(CAudioCodec, Bitrate, 128000u, 128000u, C("acof")),
        ZK_PROPERTY(CAudioCodec, AsIs, true, true, C("acog")),
        ZK_PROPERTY(CAudioCodec, KeepInfo, true, true, C("acoh")),
        ZK_PROPERTY(CAudioCodec, SampleRate, 48000u, 48000u, C("ainl")),
        ZK_PROPERTY(CWmCodec, Version, USHORT(9), 9, C("wmcd")),
        ZK_PROPERTY(CWmCodec, Profile, "Voice", "Voice", C("wmce")),
        ZK_PROPERTY(CWmCodec, Bitrate, 32000u, 32000u, C("wmcf")),
        ZK_PROPERTY(CAudioType, SplitterType, 2, 2, C("mdig")),
        ZK_PROPERTY(CImageInfo, Width, USHORT(640), 640, C("iing")),
        ZK_PROPERTY(CImageInfo, AspectRatio, 1.33335, 4.0 / 3.0, C("iink")),
        ZK_PROPERTY(CImageInfo, AspectRatio, 1.77775, 16.0 / 9.0, C("iink")),
        ZK_PROPERTY(CImageInfo, AspectRatio, 1.5, 1.5, C("iink")),
        ZK_PROPERTY(CVideoInfo, VideoType, 4, 4, C("vinf")),
        ZK_PROPERTY(CVideoInfo, FrameRate, 25.0, 25.0, C("vini")),
        ZK_PROPERTY(CVideoInfo, FrameRate, -5.0, 0.0, ), // 0 is stored already
        ZK_PROPERTY(CVideoInfo, OriginalAspectRatio, 1.77776, 16.0 / 9.0, C("vinj"), C("iink")),
        ZK_PROPERTY(CVideoOutput, Width, USHORT(10), 32, C("iing")),
        ZK_PROPERTY(CVideoOutput, Height, USHORT(480), 480, C("iinh")),
        ZK_PROPERTY(CVideoOutput, FrameRate, 1.0, 2.5, C("vini")),
        ZK_PROPERTY(CVideoOutput, KeepSize, true, true, C("voux")),
        ZK_PROPERTY(CVideoOutput, KeepFrameRate, true, true, C("vouy")),
        ZK_PROPERTY(CVideoOutput, RegulateTimecode, false, false, C("vouz")),
        ZK_PROPERTY(CVideoOutput, Sizing, 1, 1, C("vouu")),
        ZK_PROPERTY(CVideoOutput, Scaling, kVideoScaleToFit, kVideoScaleToFit, C("vou{")),
        ZK_PROPERTY(CVideoCodec, DisplayName, "*", "*", C("vcoe")),
        ZK_PROPERTY(CVideoCodec, DeviceName, "dev", "dev", C("vcof")),
        ZK_PROPERTY(CVideoCodec, Quality, UCHAR(200), 100, C("vcog")),
        ZK_PROPERTY(CVideoCodec, AsIs, true, true, C("vcoh")),
        ZK_PROPERTY(CVideoType, SplitterType, 1000, 1000, C("mdig")),
        ZK_PROPERTY(CPersistFile, FilePath, "/music/a.wav", "/music/a.wav", C("pssg")),
        ZK_PROPERTY(CPersistFile, FilePath, "\\music\\a.wav", "/music/a.wav", C("pssg")),
        ZK_PROPERTY(CSaveFile, SameDirectory, true, true, C("svsh")),
        ZK_PROPERTY(CSaveFile, FileReplace, 2, 2, C("svsi")),
        ZK_PROPERTY(CMediaFile, FilePath, "c:\\in\\a.wav", "c:\\in\\a.wav", C("mdfm")),
        ZK_PROPERTY(CMediaFile, SplitterType, 5, 5, C("mdfn")),
        ZK_PROPERTY(CMediaFile, VideoType, 1, 1, C("mdfo")),
        ZK_PROPERTY(CMediaFile, AudioType, 4, 4, C("mdfp")),
        ZK_PROPERTY(CMediaFile, Duration, 12.5, 12.5, C("mdfq")),
        ZK_PROPERTY(CMediaFile, SampleRate, 8000u, 8000u, C("mdfr")),
        ZK_PROPERTY(CMediaFile, BitsPerSample, USHORT(24), 24, C("mdft")),
        ZK_PROPERTY(CMediaFile, ChannelCount, USHORT(6), 6, C("mdfs")),
        ZK_PROPERTY(CConversionMediaFile, TargetFile, "out.mp3", "out.mp3", C("cvmh")),
        ZK_PROPERTY(CConversionVideoFile, Width, USHORT(720), 720, C("cvvg")),
        ZK_PROPERTY(CConversionVideoFile, Height, USHORT(576), 576, C("cvvh")),
        ZK_PROPERTY(CConversionVideoFile, FrameRate, 25.0, 25.0, C("cvvi")),
        ZK_PROPERTY(CConversionVideoFile, FrameRate, -1.0, 0.0, ),
        ZK_PROPERTY(CConversionVideoFile, OriginalAspectRatio, 1.33335, 1.33335, C("cvvj")),
        ZK_PROPERTY(CConversionVideoFile, InputAspectRatio, 1.5, 1.5, C("cvvk")),
        ZK_PROPERTY(CConversionVideoFile, OutputAspectRatio, 2.0, 2.0, C("cvvl")),
        ZK_PROPERTY(CAudioSource, Device, "hw:0", "hw:0", C("asrd")),
        ZK_PROPERTY(CAudioSource, Connector, "Mic", "Mic", C("asre")),
        ZK_PROPERTY(CAudioSource, AutoVolume, false, false, C("asrf")),
        ZK_PROPERTY(CAudioSource, Volume, UCHAR(200), 100, C("asrg")),
        ZK_PROPERTY(CAudioSource, Volume, UCHAR(0), 0, C("asrg")),
        ZK_PROPERTY(CAudioCaptureDetection, TestStatus, 3, 3, C("acdu")),
        ZK_PROPERTY(CAudioCaptureDetection, AudioVolume, UCHAR(200), 200, C("acdv")),
        ZK_PROPERTY(CAudioCaptureDetection, Volume, UCHAR(70), 70, C("asrg")),
        ZK_PROPERTY(CAudioInput, Duration, 12.5, 12.5, C("aipv")),
        ZK_PROPERTY(CVideoInput, Duration, 12.5, 12.5, C("vipv")),
        ZK_PROPERTY(CAudioCdTrack, TrackNumber, UCHAR(3), 3, C("acdu")),
        ZK_PROPERTY(CAudioCdTrack, IsAudioTrack, true, true, C("acdv"), C("acdy")),
        ZK_PROPERTY(CAudioCdTrack, StartAddress, 150u, 150u, C("acdw")),
        ZK_PROPERTY(CAudioCdTrack, BlockCount, 750u, 750u, C("acdx"), C("aipv")),
        ZK_PROPERTY(CAudioCdTrack, Checked, true, false, ), // not an audio track
        ZK_PROPERTY(CDuration, Max, 8.0, 8.0, C("durb")),
        ZK_PROPERTY(CDuration, Max, -1.0, 0.0, ),
        ZK_PROPERTY(CDuration, End, 10.0, 10.0, C("durd")),
        ZK_PROPERTY(CDuration, Start, 5.0, 0.0, ), // above the end 0
        ZK_PROPERTY(CDuration, Start, -3.0, 0.0, ),
        ZK_PROPERTY(CSliceDuration, LinkNext, false, false, C("sldv")),
        ZK_PROPERTY(CHotKey, Ctl, false, false, C("hotl")),
        ZK_PROPERTY(CHotKey, Alt, false, false, C("hotm")),
        ZK_PROPERTY(CHotKey, Shift, true, true, C("hotn")),
        ZK_PROPERTY(CHotKey, KeyCode, UCHAR(13), 13, C("hoto")),
        ZK_PROPERTY(CScreenInput, Capture, kScreenCaptureRegion, kScreenCaptureRegion, C("sccq")),
        ZK_PROPERTY(CScreenInput, X, USHORT(10), 10, C("sccr")),
        ZK_PROPERTY(CScreenInput, Y, USHORT(20), 20, C("sccs")),
        ZK_PROPERTY(CScreenInput, Width, USHORT(640), 640, C("scct")),
        ZK_PROPERTY(CScreenInput, Height, USHORT(480), 480, C("sccu")),
        ZK_PROPERTY(CScreenInput, CaptureCursor, false, false, C("sccv")),
        ZK_PROPERTY(CScreenInput, CaptureAudio, true, true, C("sccw")),
        ZK_PROPERTY(CScreenInput, Window, reinterpret_cast<HWND>(0x1234), reinterpret_cast<HWND>(0x1234), C("sccx")),
        ZK_PROPERTY(CVideoSource, Device, "Cam", "Cam", C("vsrd")),
        ZK_PROPERTY(CVideoSource, CaptureAudio, false, false, C("vsre")),
        ZK_PROPERTY(CSlideInfo, Duration, 5.0, 5.0, C("slie")),
        ZK_PROPERTY(CSlideInfo, Duration, 3.0, 3.0, ), // the default
        ZK_PROPERTY(CVideoMotionCapture, MotionOn, true, true, C("vmcr")),
        ZK_PROPERTY(CScreenRecorderSetting, MinimizeWhenCapture, false, false, C("srcr")),
        ZK_PROPERTY(CScreenRecorderSetting, MinimizeWhenCapture, true, true, ), // the preset
        ZK_PROPERTY(CSlideShow, AutoDuration, true, false, ), // no input file
        ZK_PROPERTY(CSlideShow, SlideDuration, 5.0, 5.0, C("slsi")),
        ZK_PROPERTY(CSlideShow, SlideDuration, 0.02, 3.0, ),
        ZK_PROPERTY(CSlideShow, SlideDuration, 1.0 / 30.0, 3.0, ),
    };
    return cases;
}

class PropertyTest : public ::testing::TestWithParam<SPropertyCase> {};

TEST_P(PropertyTest, SetsValidatesNotifiesOnceAndRefusesTheSameValue)
{
    const SPropertyCase& c = GetParam();
    // Takes over the raw pointer. The recorder is declared after it and so goes first, while the
    // object still exists.
    std::unique_ptr<CPersistObject> object(c.make());
    CRecorder recorder(object.get());

    bool changed = c.set(*object);
    EXPECT_EQ(changed, !c.codes.empty());
    EXPECT_TRUE(c.stored(*object));
    EXPECT_EQ(recorder.Codes(), c.codes);
    // Codes of side effects must name the object itself as their sender too.
    for (const CRecorder::SHeard& heard : recorder.mHeard)
        EXPECT_EQ(heard.sender, object.get());

    recorder.Clear();
    // The raw input is passed again, not the stored value: width 10 has to be validated to 32
    // before the comparison, or the setter would report a change each time.
    EXPECT_FALSE(c.set(*object));
    EXPECT_TRUE(recorder.mHeard.empty());
    EXPECT_TRUE(c.stored(*object));
}

INSTANTIATE_TEST_SUITE_P(AllClasses, PropertyTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SPropertyCase>& info) {
                             // Some properties have several rows, so the index keeps the names
                             // unique.
                             std::string name = std::to_string(info.index) + "_" + info.param.name;
                             // Test names may hold only letters, digits and underscores: the first
                             // row becomes 0_CMediaInfo__SplitterType. The cast matters because
                             // isalnum is undefined for negative char values.
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(PropertyValidationTest, AValueThatValidatesToTheStoredOneChangesNothing)
{
    CAudioSource source;
    // 100 is the upper limit, so 150 is cut to the value already stored.
    source.SetVolume(100);
    CRecorder recorder(&source);
    EXPECT_FALSE(source.SetVolume(150));
    EXPECT_TRUE(recorder.mHeard.empty());

    CVideoOutput output;
    output.SetWidth(32);
    CRecorder outputRecorder(&output);
    EXPECT_FALSE(output.SetWidth(5));
    EXPECT_TRUE(outputRecorder.mHeard.empty());
}

TEST(PropertyValidationTest, TextIsComparedByteWiseAndCaseSensitively)
{
    CAudioSource source;
    source.SetDevice("Line");
    EXPECT_TRUE(source.SetDevice("line"));
    EXPECT_EQ(source.GetDevice(), "line");
    // Null is taken as empty text, and it counts as a change because line was stored.
    EXPECT_TRUE(source.SetDevice(nullptr));
    EXPECT_EQ(source.GetDevice(), "");
}

TEST(PropertyValidationTest, FrameRatesThatAreNotNumbersBecomeTheLowestRate)
{
    CVideoInfo info;
    // Ordered comparisons with NaN are false, so a plain test for a rate below the minimum would
    // let it through. Each class falls back to its own minimum, 0 here and 2.5 for the output.
    info.SetFrameRate(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(info.GetFrameRate(), 0.0);
    CVideoOutput output;
    output.SetFrameRate(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(output.GetFrameRate(), 2.5);
}

// Listeners see the new value before the side effect, whose own setter
// notifies after it.
class CValueProbe : public CListener {
public:
    explicit CValueProbe(CVideoOutput& output) : mOutput(output) { output.AddListener(this); }
    bool Respond(LONG what, CBroadcaster*, LPARAM, LPARAM) override
    {
        // Runs inside SetSizing, between the store of the sizing and the side effect. Other codes
        // are passed over: the keep-size notification that follows would otherwise overwrite the
        // flag with false.
        if (what == CVideoOutput::kSizingChanged) {
            mSizingSeen = mOutput.GetSizing();
            mKeepSizeWhenSizingSeen = mOutput.GetKeepSize();
        }
        return true;
    }
    CVideoOutput& mOutput;
    // Both fields start at values the test doesn't expect, so a notification that never comes is
    // noticed.
    LONG mSizingSeen = -1;
    bool mKeepSizeWhenSizingSeen = false;
};

TEST(PropertySideEffectTest, SizingTurnsKeepSizeOffAfterItsOwnNotification)
{
    CVideoOutput output;
    // Without this the flag would be off already, and the side effect would have nothing to change
    // or send.
    output.SetKeepSize(true);
    CValueProbe probe(output);
    CRecorder recorder(&output);
    EXPECT_TRUE(output.SetSizing(kSizeDv));
    EXPECT_EQ(recorder.Codes(), (std::vector<LONG>{C("vouu"), C("voux")}));
    EXPECT_EQ(probe.mSizingSeen, kSizeDv);
    EXPECT_TRUE(probe.mKeepSizeWhenSizingSeen);
    EXPECT_FALSE(output.GetKeepSize());

    // The flag is off after the first part and is turned on again, to show that kSizeFree leaves
    // it.
    output.SetKeepSize(true);
    recorder.Clear();
    output.SetSizing(kSizeFree);
    EXPECT_EQ(recorder.Codes(), std::vector<LONG>{C("vouu")});
    EXPECT_TRUE(output.GetKeepSize());
}

TEST(PropertySideEffectTest, AspectRatioFollowsTheSizeOnlyWhileItIsZero)
{
    CImageInfo info;
    CRecorder recorder(&info);
    info.SetWidth(640);
    // The height is still 0, so no ratio can be formed yet and it stays 0.
    EXPECT_EQ(info.GetAspectRatio(), 0.0);
    info.SetHeight(480);
    EXPECT_EQ(recorder.Codes(), (std::vector<LONG>{C("iing"), C("iinh"), C("iink")}));
    EXPECT_EQ(info.GetAspectRatio(), 4.0 / 3.0);

    // 1920 by 1080 would give 16/9, but the ratio is no longer 0, so both changes leave it at 4/3.
    recorder.Clear();
    info.SetWidth(1920);
    info.SetHeight(1080);
    EXPECT_EQ(recorder.Codes(), (std::vector<LONG>{C("iing"), C("iinh")}));
    EXPECT_EQ(info.GetAspectRatio(), 4.0 / 3.0);
}

TEST(PropertySideEffectTest, AChangeOfContainerDropsTheVideoCodecSettings)
{
    CVideoType type;
    CHandle settings;
    const UCHAR bytes[] = {1, 2, 3};
    settings.Append(bytes, 3);
    type.SetVideoCodecSettings(settings);
    ASSERT_EQ(type.GetVideoCodecSettings().GetSize(), 3u);

    // AVI is what a new video type holds, so the call is refused and must not reach the step that
    // drops the settings.
    EXPECT_FALSE(type.SetSplitterType(kSplitterAvi));
    EXPECT_EQ(type.GetVideoCodecSettings().GetSize(), 3u);
    EXPECT_TRUE(type.SetSplitterType(kSplitterOgg));
    EXPECT_EQ(type.GetVideoCodecSettings().GetSize(), 0u);
    // Addresses are compared: both getters must lead to one object, not to equal copies.
    EXPECT_EQ(&type.GetVideoCodecSettings(), &type.GetVideoCodec().GetSettings());
}

TEST(PropertySideEffectTest, SameDirectoryReassertsTheFileReplaceQuietly)
{
    CSaveFile file;
    file.SetFileReplace(kFileReplaceFreeName);
    CRecorder recorder(&file);
    // The mode must come through unchanged. Setting it again to the value it holds is no change,
    // so no second code follows.
    EXPECT_TRUE(file.SetSameDirectory(true));
    EXPECT_EQ(recorder.Codes(), std::vector<LONG>{C("svsh")});
    EXPECT_EQ(file.GetFileReplace(), kFileReplaceFreeName);
}

} // namespace
