/*
 * Checks the library's persistent objects from registration to file naming. Four-character codes
 * carry the first half: the registry finds a metaclass by code, creates an object from it, and the
 * object answers to its own code and those of its ancestors. The second half covers the values a
 * new object starts with, what copying, assigning and cleaning keep or reset, and the rules for
 * disc sizes, target names and paths. Where notifications matter, a CRecorder is attached after
 * the setup, so that it hears the step under test.
 */
#include "MediaTestSupport.h"

#include "zkbase/MetaClass.h"
#include "zkmedia/AudioCaptureDetection.h"
#include "zkmedia/AudioCaptureSetting2.h"
#include "zkmedia/ConversionVideoFile.h"
#include "zkmedia/AudioCdBatch.h"
#include "zkmedia/ConvertAudio.h"
#include "zkmedia/HotKey.h"
#include "zkmedia/ImageReader.h"
#include "zkmedia/MediaBatch.h"
#include "zkmedia/ScreenRecorderSetting.h"
#include "zkmedia/SliceVideo.h"
#include "zkmedia/SlideShow.h"
#include "zkmedia/VideoRecorder.h"

#include <gtest/gtest.h>

#include <memory>

using zkmediatest::CRecorder;

namespace {

// The designed order of registration of the classes this library holds.
// 'acdt' stands once: its second registration, the CD track's, is checked
// on its own.
const char* const kRegistrationOrder[] = {
    "cvmf", "cvvf", "mdfl", "acdt", "acdd", "acoc", "ainf", "aipt", "aurd", "asrc", "atyp",
    "auwr", "dura", "hotk", "iinf", "imrd", "mdif", "pssf", "svsf", "sccp", "sldu", "slid",
    "slsh", "vcod", "vinf", "vipt", "vout", "vcap", "vsrc", "vtyp", "wmcd", "aubc", "aucp",
    "acdb", "cvta", "mtow", "cvtv", "mebc", "hbzn", "srcp", "sliv", "vibc", "vmcp"};

// Packs the first character into the highest byte, so "acdt" becomes 0x61636474, the same number
// ZkFourCC gives. Each character passes through UCHAR first, since a plain char may be signed and
// would then spread its sign over the higher bytes. The text must hold at least four characters.
LONG Code(const char* text)
{
    return static_cast<LONG>((ULONG(UCHAR(text[0])) << 24) | (ULONG(UCHAR(text[1])) << 16) |
                             (ULONG(UCHAR(text[2])) << 8) | ULONG(UCHAR(text[3])));
}

// Answers the place of the metaclass that a lookup by code finds. For a code registered twice that
// is one of the two, so the other has to be looked up by the address of its metaclass.
int RegistrationIndex(LONG code)
{
    CMetaClass* meta = CMetaClassController::GetMetaClass(code);
    return CMetaClassController::mClassList.GetIndex(meta);
}

TEST(MediaRegistrationTest, EveryClassRegistersInTheDesignedOrderAndIsMadeByItsCode)
{
    // One below the first valid index, so a class registered at place 0 passes the comparison.
    int previous = -1;
    for (const char* text : kRegistrationOrder) {
        LONG code = Code(text);
        int index = RegistrationIndex(code);
        // Stops the test at a class that is not registered; its negative index would otherwise
        // become `previous` and spoil the comparison for the next code.
        ASSERT_GE(index, 0) << text;
        // The indexes must rise but need not be adjacent. The CD track's own registration, for
        // one, sits in a gap between "acdd" and "acoc".
        EXPECT_GT(index, previous) << text;
        previous = index;

        // CreateOne hands over a raw pointer, and the caller has to delete the object.
        std::unique_ptr<CPersistObject> object(CMetaClassController::CreateOne(code));
        ASSERT_NE(object, nullptr) << text;
        EXPECT_EQ(object->GetObjectType(), code) << text;
        EXPECT_TRUE(object->IsInstanceOf(code)) << text;
    }
}

TEST(MediaRegistrationTest, TheCaptureDetectionCodeMakesACaptureDetection)
{
    // Two classes carry this code, and creating by it gives the capture detection. A CD track
    // therefore cannot be made from its code through the registry.
    std::unique_ptr<CPersistObject> object(CMetaClassController::CreateOne(ZkFourCC("acdt")));
    ASSERT_NE(object, nullptr);
    // The audio source is an ancestor of the capture detection and not of the CD track, so this
    // code separates the two where "acdt" cannot.
    EXPECT_TRUE(object->IsInstanceOf(ZkFourCC("asrc")));
    EXPECT_NE(dynamic_cast<CAudioCaptureDetection*>(object.get()), nullptr);

    // The CD track registers the same code second, between the CD reader
    // and the audio codec.
    const int track = CMetaClassController::mClassList.GetIndex(&CAudioCdTrack::sMetaClass);
    EXPECT_GT(track, RegistrationIndex(Code("acdd")));
    EXPECT_LT(track, RegistrationIndex(Code("acoc")));
    EXPECT_EQ(CAudioCdTrack::sMetaClass.GetType(), Code("acdt"));
    CAudioCdTrack cdTrack;
    EXPECT_TRUE(cdTrack.IsInstanceOf(Code("acdt")));
    // Both objects answer to the shared code, so a true answer to "acdt" does not make a cast to
    // either class valid; code that needs the concrete type has to use dynamic_cast.
    EXPECT_TRUE(object->IsInstanceOf(Code("acdt")));
}

struct SAncestry {
    const char* name;
    // Makes a new object that the caller owns. Being a function, it lets a row use either a
    // constructor or the registry, and nothing is built before its row is run.
    std::function<CPersistObject*()> make;
    std::vector<const char*> is;
    // Codes the object must refuse, often those of a sibling, a derived class or a class with a
    // similar role.
    std::vector<const char*> isNot;
};

TEST(MediaRegistrationTest, IsInstanceOfAnswersTheClassAndItsAncestors)
{
    // The accepted codes start with the class's own and climb to its ancestors. The refused ones
    // guard against answers that are too generous: a slide show is a video converter but not a
    // slide, and a plain duration is not a slice duration. The last two rows are made by code,
    // without naming a class.
    const std::vector<SAncestry> cases = {
        {"CVideoType", [] { return new CVideoType(); }, {"vtyp", "atyp", "mdif"}, {"acoc", "vout", "list"}},
        {"CAudioType", [] { return new CAudioType(); }, {"atyp", "mdif"}, {"vtyp"}},
        {"CAudioCodec", [] { return new CAudioCodec(); }, {"acoc", "ainf"}, {"mdif", "atyp"}},
        {"CVideoOutput", [] { return new CVideoOutput(); }, {"vout", "vinf", "iinf"}, {"vcod"}},
        {"CVideoInfo", [] { return new CVideoInfo(); }, {"vinf", "iinf"}, {"vout"}},
        {"CSaveFile", [] { return new CSaveFile(); }, {"svsf", "pssf"}, {"mdfl"}},
        {"CConversionVideoFile", [] { return new CConversionVideoFile(); }, {"cvvf", "cvmf", "mdfl"}, {"pssf"}},
        {"CConversionMediaFile", [] { return new CConversionMediaFile(); }, {"cvmf", "mdfl"}, {"cvvf"}},
        {"CAudioCaptureDetection", [] { return new CAudioCaptureDetection(); }, {"acdt", "asrc"}, {"auwr"}},
        {"CAudioCaptureSetting2", [] { return new CAudioCaptureSetting2(); }, {"aucp", "auwr"}, {"asrc", "vtyp"}},
        {"CWmCodec", [] { return new CWmCodec(); }, {"wmcd"}, {"acoc"}},
        {"CAudioInput", [] { return new CAudioInput(); }, {"aipt", "mdif"}, {"vipt", "ainf"}},
        {"CVideoInput", [] { return new CVideoInput(); }, {"vipt", "aipt", "mdif"}, {"vinf"}},
        {"CAudioCdTrack", [] { return new CAudioCdTrack(); }, {"acdt", "aipt", "mdif"}, {"asrc", "vipt"}},
        {"CAudioCdReader", [] { return new CAudioCdReader(); }, {"acdd"}, {"acdt", "aurd"}},
        {"CAudioReader", [] { return new CAudioReader(); }, {"aurd"}, {"acdd", "pssf"}},
        {"CImageReader", [] { return new CImageReader(); }, {"imrd"}, {"iinf"}},
        {"CSliceDuration", [] { return new CSliceDuration(); }, {"sldu", "dura"}, {"hotk"}},
        {"CDuration", [] { return new CDuration(); }, {"dura"}, {"sldu"}},
        {"CHotKey", [] { return new CHotKey(); }, {"hotk"}, {"dura"}},
        {"CScreenInput", [] { return new CScreenInput(); }, {"sccp"}, {"vsrc"}},
        {"CVideoSource", [] { return new CVideoSource(); }, {"vsrc"}, {"asrc"}},
        {"CSlideInfo", [] { return new CSlideInfo(); }, {"slid", "iinf"}, {"vinf", "pssf"}},
        {"CConvertVideo", [] { return new CConvertVideo(); }, {"cvtv", "auwr"}, {"cvta", "sliv"}},
        {"CConvertAudio", [] { return new CConvertAudio(); }, {"cvta", "auwr"}, {"cvtv", "mtow"}},
        {"CVideoRecorder", [] { return new CVideoRecorder(); }, {"vcap", "auwr"}, {"vmcp"}},
        {"CVideoMotionCapture", [] { return new CVideoMotionCapture(); }, {"vmcp", "vcap", "auwr"}, {"srcp"}},
        {"CScreenRecorderSetting", [] { return new CScreenRecorderSetting(); }, {"srcp", "auwr"}, {"sccp"}},
        {"CMediaBatch", [] { return new CMediaBatch(); }, {"mebc", "auwr"}, {"aubc", "list"}},
        {"CAudioBatch", [] { return new CAudioBatch(); }, {"aubc", "mebc", "auwr"}, {"vibc"}},
        {"CVideoBatch", [] { return new CVideoBatch(); }, {"vibc", "mebc", "auwr"}, {"aubc"}},
        {"CAudioCdBatch", [] { return new CAudioCdBatch(); }, {"acdb", "auwr"}, {"mebc"}},
        {"CSliceVideo", [] { return new CSliceVideo(); }, {"sliv", "cvtv", "auwr"}, {"slsh", "cvta"}},
        {"CSlideShow", [] { return new CSlideShow(); }, {"slsh", "cvtv", "auwr"}, {"sliv", "slid"}},
        {"mtow", [] { return CMetaClassController::CreateOne(ZkFourCC("mtow")); }, {"mtow", "cvta", "auwr"}, {"cvtv"}},
        {"hbzn", [] { return CMetaClassController::CreateOne(ZkFourCC("hbzn")); }, {"hbzn"}, {"auwr", "mdif"}},
    };
    for (const SAncestry& c : cases) {
        std::unique_ptr<CPersistObject> object(c.make());
        for (const char* code : c.is)
            EXPECT_TRUE(object->IsInstanceOf(Code(code))) << c.name << " " << code;
        for (const char* code : c.isNot)
            EXPECT_FALSE(object->IsInstanceOf(Code(code))) << c.name << " " << code;
    }
}

// The audio type and the temporary audio type are separate settings: the first starts at 0, the
// second at PCM. The bitrate of 1048576 is 1024 times 1024.
TEST(MediaDefaultsTest, ANewVideoTypeIsAnAviWithTheDefaultCodecsAndOutput)
{
    CVideoType type;
    EXPECT_EQ(type.GetSplitterType(), kSplitterAvi);
    CAudioCodec& codec = type.GetAudioCodec();
    EXPECT_EQ(codec.GetAudioType(), 0);
    EXPECT_EQ(codec.GetSampleRate(), 44100u);
    EXPECT_EQ(codec.GetChannelCount(), 2);
    EXPECT_EQ(codec.GetBitsPerSample(), 16);
    EXPECT_EQ(codec.GetBitrate(), 1048576u);
    EXPECT_EQ(codec.GetTempAudioType(), kAudioTypePcm);
    EXPECT_EQ(type.GetWmCodec().GetVersion(), 8);
    CVideoOutput& output = type.GetVideoOutput();
    EXPECT_EQ(output.GetWidth(), 320);
    EXPECT_EQ(output.GetHeight(), 240);
    EXPECT_EQ(output.GetFrameRate(), 29.97);
    EXPECT_EQ(output.GetAspectRatio(), 4.0 / 3.0);
    // Both ratios are compared with the same quotient that the test computes, so the exact
    // comparison of doubles holds; it also agrees with the 320 by 240 size.
    EXPECT_EQ(output.GetOriginalAspectRatio(), 4.0 / 3.0);
    EXPECT_EQ(output.GetScaling(), kVideoLetterBox);
    EXPECT_TRUE(output.GetRegulateTimecode());
    EXPECT_EQ(type.GetVideoCodec().GetQuality(), 95);
    EXPECT_EQ(type.GetVideoCodec().GetTempVideoType(), kVideoTypeMotionJpeg);
    // A plain audio type starts as WAV, while the video type derived from it starts as AVI.
    EXPECT_EQ(CAudioType().GetSplitterType(), kSplitterWav);
}

TEST(MediaDefaultsTest, ANewRecordingDocumentWritesPcmIntoWav)
{
    CAudioCaptureSetting2 settings;
    // The document changes the AVI that a new video type starts with, and sets PCM where the codec
    // would start at 0.
    EXPECT_EQ(settings.GetVideoType().GetSplitterType(), kSplitterWav);
    // Both getters lead to one object, the audio type being the base part of the video type. A
    // change made through either is seen through the other. The cast gives both sides the base
    // pointer type for the comparison.
    EXPECT_EQ(&settings.GetAudioType(), static_cast<CAudioType*>(&settings.GetVideoType()));
    EXPECT_EQ(settings.GetAudioType().GetAudioCodec().GetAudioType(), kAudioTypePcm);
    EXPECT_EQ(settings.GetOutputFile().GetFileReplace(), kFileReplaceAsk);
    EXPECT_FALSE(settings.GetOutputFile().GetSameDirectory());
    EXPECT_TRUE(settings.GetAudioSource().GetAutoVolume());
    EXPECT_EQ(settings.GetAudioSource().GetVolume(), 50);
}

TEST(MediaCopyTest, CloneCopiesEveryValueIntoANewObject)
{
    // The values are set at different depths, from a direct member down to the codec inside the
    // video type, so a copy that stops at the outer level would be caught.
    CAudioCaptureSetting2 settings;
    settings.GetVideoType().GetAudioCodec().SetDisplayName("MPEG Layer-3");
    settings.GetVideoType().GetVideoOutput().SetWidth(720);
    settings.GetOutputFile().SetFilePath("/rec/take.wav");
    settings.GetAudioSource().SetVolume(80);
    std::unique_ptr<CPersistObject> clone(settings.Clone());
    auto* copy = dynamic_cast<CAudioCaptureSetting2*>(clone.get());
    ASSERT_NE(copy, nullptr);
    // The copy is an object of its own: it takes the values but gets a new id.
    EXPECT_NE(copy->GetObjectId(), settings.GetObjectId());
    EXPECT_EQ(copy->GetVideoType().GetAudioCodec().GetDisplayName(), "MPEG Layer-3");
    EXPECT_EQ(copy->GetVideoType().GetVideoOutput().GetWidth(), 720);
    EXPECT_EQ(copy->GetOutputFile().GetFilePath(), "/rec/take.wav");
    EXPECT_EQ(copy->GetAudioSource().GetVolume(), 80);

    // The copy constructor is held to the same terms as Clone, with equal values under a different
    // id.
    CAudioCaptureSetting2 constructed(settings);
    EXPECT_NE(constructed.GetObjectId(), settings.GetObjectId());
    EXPECT_EQ(constructed.GetAudioSource().GetVolume(), 80);
    EXPECT_EQ(constructed.GetListenerCount(), 0);
}

TEST(MediaCopyTest, AssignmentSendsNothingAndKeepsBothSidesListeners)
{
    CAudioCaptureSetting2 target;
    CAudioCaptureSetting2 source;
    source.GetAudioSource().SetDevice("hw:1");
    source.GetVideoType().SetSplitterType(kSplitterOgg);
    CRecorder targetRecorder(&target);
    CRecorder sourceRecorder(&source);
    // A third recorder listens to a nested member of the target, because the assignment changes
    // that member's device and could announce it there even if the document itself stayed silent.
    CRecorder memberRecorder(&target.GetAudioSource());
    ULONG id = target.GetObjectId();

    // Assignment replaces the values and leaves the target's id and listeners alone. As no code is
    // sent at either level, whoever shows the target has to refresh it after assigning.
    target = source;
    EXPECT_TRUE(targetRecorder.mHeard.empty());
    EXPECT_TRUE(memberRecorder.mHeard.empty());
    EXPECT_EQ(target.GetObjectId(), id);
    EXPECT_EQ(target.GetAudioSource().GetDevice(), "hw:1");
    EXPECT_EQ(target.GetVideoType().GetSplitterType(), kSplitterOgg);
    EXPECT_TRUE(target.HasListener(&targetRecorder));
    EXPECT_TRUE(source.HasListener(&sourceRecorder));
}

TEST(MediaCopyTest, AssigningAPlainFileToAnOutputFileResetsItsRules)
{
    CSaveFile output;
    // Both rules are moved away from the values a new output file has in the recording document,
    // so that the reset can be seen.
    output.SetFileReplace(kFileReplaceFreeName);
    output.SetSameDirectory(true);
    CPersistFile file;
    file.SetFilePath("/music/a.wav");
    CRecorder recorder(&output);
    // A plain file has a path but no rules for replacing or for the directory, so the output file
    // takes the path and falls back to asking and to no shared directory. A caller that wants its
    // earlier rules has to set them again afterwards.
    output = file;
    EXPECT_EQ(output.GetFilePath(), "/music/a.wav");
    EXPECT_EQ(output.GetFileReplace(), kFileReplaceAsk);
    EXPECT_FALSE(output.GetSameDirectory());
    EXPECT_TRUE(recorder.mHeard.empty());
}

TEST(MediaCopyTest, CleanResetsOnlyWhatEachClassResets)
{
    CAudioSource source;
    source.SetDevice("hw:0");
    source.SetAutoVolume(false);
    source.SetVolume(20);
    // Clean restores the volume settings to automatic and 50 but keeps the device, so the choice
    // of hardware survives.
    source.Clean();
    EXPECT_EQ(source.GetDevice(), "hw:0");
    EXPECT_TRUE(source.GetAutoVolume());
    EXPECT_EQ(source.GetVolume(), 50);

    CAudioCaptureDetection detection;
    detection.SetAutoVolume(false);
    detection.SetVolume(20);
    detection.SetTestStatus(3);
    detection.SetAudioVolume(7);
    // The capture detection derives from the audio source, yet its Clean leaves the inherited
    // volume settings as they were. Here just the test status and the measured volume go back to
    // 0.
    detection.Clean();
    EXPECT_FALSE(detection.GetAutoVolume());
    EXPECT_EQ(detection.GetVolume(), 20);
    EXPECT_EQ(detection.GetTestStatus(), 0);
    EXPECT_EQ(detection.GetAudioVolume(), 0);

    CAudioWriter writer;
    CHandle settings;
    const UCHAR byte = 9;
    // One byte is enough to make the settings non-empty, so that the size of 0 after Clean means
    // something.
    settings.Append(&byte, 1);
    writer.GetVideoType().SetVideoCodecSettings(settings);
    writer.GetVideoType().SetSplitterType(kSplitterMpeg1);
    // Cleaning the writer empties the codec settings inside its video type but keeps the container
    // chosen there.
    writer.Clean();
    EXPECT_EQ(writer.GetVideoType().GetVideoCodecSettings().GetSize(), 0u);
    EXPECT_EQ(writer.GetVideoType().GetSplitterType(), kSplitterMpeg1);
}

struct SShortCut {
    EDiscType disc;
    ETvType tv;
    int kind;
    USHORT width;
    USHORT height;
    double frameRate;
};

TEST(VideoOutputTest, ShortCutPresetsTheDiscSizes)
{
    // The kind matters for a DVD, where 0 to 3 pick the size; an SVCD of kind 7 still gets 480 by
    // 480. The television standard sets the height and the rate: a DVD of kind 0 is 240 lines at
    // 29.97 for NTSC and 288 at 25 for PAL. A standard of 5 on a VCD gives the PAL values. A DVD
    // of kind 4 and a disc of 9 have no preset size and end at 320 by 240, while the rate still
    // follows the standard.
    const SShortCut cases[] = {
        {kDiscDvd, kTvNtsc, 0, 352, 240, 29.97}, {kDiscDvd, kTvPal, 0, 352, 288, 25},
        {kDiscDvd, kTvNtsc, 1, 352, 480, 29.97}, {kDiscDvd, kTvPal, 2, 704, 576, 25},
        {kDiscDvd, kTvPal, 3, 720, 576, 25},     {kDiscSvcd, kTvNtsc, 7, 480, 480, 29.97},
        {kDiscSvcd, kTvPal, 0, 480, 576, 25},    {kDiscVcd, kTvNtsc, 0, 352, 240, 29.97},
        {kDiscVcd, 5, 0, 352, 288, 25},          {kDiscFullD1, kTvPal, 0, 720, 576, 25},
        {kDiscDvd, kTvPal, 4, 320, 240, 25},     {9, kTvNtsc, 0, 320, 240, 29.97},
    };
    for (const SShortCut& c : cases) {
        CVideoOutput output;
        // All four settings start at values the preset must overturn, and 10 is no expected rate,
        // so a setting that ShortCut left alone would fail.
        output.SetKeepSize(true);
        output.SetKeepFrameRate(true);
        output.SetRegulateTimecode(false);
        output.SetFrameRate(10);
        output.ShortCut(c.disc, c.tv, c.kind);
        SCOPED_TRACE(::testing::Message() << "disc " << c.disc << " tv " << c.tv << " kind " << c.kind);
        EXPECT_EQ(output.GetWidth(), c.width);
        EXPECT_EQ(output.GetHeight(), c.height);
        EXPECT_EQ(output.GetFrameRate(), c.frameRate);
        EXPECT_FALSE(output.GetKeepSize());
        EXPECT_FALSE(output.GetKeepFrameRate());
        EXPECT_TRUE(output.GetRegulateTimecode());
    }
}

TEST(ConversionMediaFileTest, TheTargetFollowsTheSourceOnlyWhileItHasNoName)
{
    CConversionMediaFile file;
    file.SetExtension("mp3");
    // An extension without a source makes no target name; the name stays empty until a path
    // arrives.
    EXPECT_EQ(file.GetTargetFile(), "");
    CRecorder recorder(&file);
    file.SetFilePath("/in/my.song.wav");
    // The name is cut at its first dot, so "my.song.wav" gives "my" and then takes the new
    // extension. The path's code is sent before the target's.
    EXPECT_EQ(file.GetTargetFile(), "my.mp3");
    EXPECT_EQ(recorder.Codes(), (std::vector<LONG>{ZkFourCC("mdfm"), ZkFourCC("cvmh")}));

    recorder.Clear();
    // A change of extension rewrites a target that already has a name, keeping "my" and sending
    // the extension's code first.
    file.SetExtension("ogg");
    EXPECT_EQ(file.GetTargetFile(), "my.ogg");
    EXPECT_EQ(recorder.Codes(), (std::vector<LONG>{ZkFourCC("cvmg"), ZkFourCC("cvmh")}));

    recorder.Clear();
    // The target is no longer empty, so a new source leaves it alone and sends just the path's
    // code.
    file.SetFilePath("/in/other.wav");
    EXPECT_EQ(file.GetTargetFile(), "my.ogg");
    EXPECT_EQ(recorder.Codes(), std::vector<LONG>{ZkFourCC("mdfm")});

    // After these two calls the folder is gone, everything from the first dot is cut, and the
    // empty extension adds no dot, which leaves "named".
    file.SetTargetFile("/elsewhere/dir/named.x.y");
    file.SetExtension("");
    EXPECT_EQ(file.GetTargetFile(), "named");
}

TEST(PersistFileTest, PathOperationsWorkOnTheStoredPath)
{
    CPersistFile file;
    file.SetFilePath("/music/take.one.wav");
    EXPECT_EQ(file.GetFileNameOnly(), "take.one.wav");
    // Here the name is cut at the last dot, unlike the target name of a conversion file, which is
    // cut at the first.
    EXPECT_EQ(file.GetFileNameWithoutExtension(), "take.one");
    EXPECT_EQ(file.GetPathOnly(), "/music");

    CRecorder recorder(&file);
    file.ReplaceExtension("mp3");
    EXPECT_EQ(file.GetFilePath(), "/music/take.one.mp3");
    // The leading dot is accepted and not doubled. The path comes out unchanged, so the second
    // call sends nothing and the list below holds a single code.
    file.ReplaceExtension(".mp3");
    EXPECT_EQ(recorder.Codes(), std::vector<LONG>{ZkFourCC("pssg")});
}

TEST(PersistFileTest, APathLongerThanTheLimitIsRefused)
{
    CPersistFile file;
    file.SetFilePath("/keep.wav");
    // The slash and kMaxPath - 1 letters make exactly kMaxPath characters, the longest path
    // accepted. One more letter makes the call answer false, and the earlier path stays whole
    // instead of being replaced by a shortened one.
    std::string longest = "/" + std::string(CPersistFile::kMaxPath - 1, 'a');
    EXPECT_FALSE(file.SetFilePath((longest + "b").c_str()));
    EXPECT_EQ(file.GetFilePath(), "/keep.wav");
    EXPECT_TRUE(file.SetFilePath(longest.c_str()));
    EXPECT_EQ(static_cast<size_t>(file.GetFilePath().GetLength()), CPersistFile::kMaxPath);
}

} // namespace
