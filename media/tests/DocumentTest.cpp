/*
 * Tests the document classes: what they store and load, which presets they start with, and who
 * owns the items in their lists. Documents() pairs a maker with a filler for each case, and the
 * round trip tests save a filled document, load it into a fresh one and compare the two saved
 * forms. Other tests pin the layout of stored records, refuse damaged or foreign list items, and
 * follow slide durations. SavedBytes gives the stored bytes, in which characters are mapped
 * through a lookup table, and PlainBytes gives the readable form used for offsets.
 */
#include "MediaTestSupport.h"

#include "zkbase/MetaClass.h"
#include "zkmedia/AudioCdBatch.h"
#include "zkmedia/BatchFileNameMonitor.h"
#include "zkmedia/ConvertAudio.h"
#include "zkmedia/MediaBatch.h"
#include "zkmedia/ScreenRecorderSetting.h"
#include "zkmedia/SliceVideo.h"
#include "zkmedia/SlideShow.h"
#include "zkmedia/VideoRecorder.h"
#include "zkwinui/PersistUtils.h"
#include "zkwinui/RegistryPersistStorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using zkmediatest::CRecorder;
using zkmediatest::LoadBytes;
using zkmediatest::PlainBytes;
using zkmediatest::SavedBytes;

namespace {

// Size of what a record puts in front of its fields. WriteBatchWithItems writes the same three
// parts by hand: serial, object id and version.
constexpr size_t kHeader = 12;

// Returns a reader that the caller owns until AddFile passes it to a batch. The 12.5 second
// duration is a recognisable value that the clone test looks for.
CAudioReader* Reader(const char* input, const char* output)
{
    CAudioReader* reader = new CAudioReader();
    reader->GetInputFile().SetFilePath(input);
    reader->GetOutputFile().SetFilePath(output);
    reader->GetVideoInput().SetDuration(12.5);
    return reader;
}

// The duration given here survives AddSlide but not AddSlideAt, which puts the show's own duration
// on the slide.
CSlideInfo* Slide(const char* path, double duration)
{
    CSlideInfo* slide = new CSlideInfo();
    slide->GetImageFile().SetFilePath(path);
    slide->SetDuration(duration);
    return slide;
}

// Each document, made, filled with values off its defaults and its lists.
struct SDocumentCase {
    // Also used as the suffix of the generated test name, so it must be unique and made of
    // characters that GoogleTest accepts there.
    const char* name;
    // Returns a new object that the caller must delete; the tests put it in a unique_ptr.
    std::function<CPersistObject*()> make;
    // Gets the base type and casts it down unchecked, so it must match the class that make
    // creates.
    std::function<void(CPersistObject&)> fill;
};

template <class T>
std::function<CPersistObject*()> Maker()
{
    return [] { return static_cast<CPersistObject*>(new T()); };
}

// Sets the part that every CAudioWriter document shares, so that the cases only add their own
// fields.
void FillWriter(CAudioWriter& writer)
{
    writer.GetVideoType().GetAudioCodec().SetBitrate(96000);
    writer.GetVideoType().GetVideoOutput().SetFrameRate(12.5);
    writer.GetOutputFile().SetFilePath("/out/result.avi");
    writer.GetOutputFile().SetFileReplace(kFileReplaceOverwrite);
}

// Takes the base class, so the slicer and the slide show cases fill their conversion part with it
// too.
void FillConversion(CConvertVideo& document)
{
    FillWriter(document);
    document.GetInputFile().SetFilePath("/in/clip.avi");
    document.GetVideoInput().SetDuration(60);
    document.GetVideoInput().GetVideoInfo().SetWidth(640);
    document.GetVideoInput().GetAudioInfo().SetSampleRate(32000);
}

// The list is built once, on first use. Most entries use Maker, while 'mtow' and 'hbzn' are
// created by their code through CMetaClassController. A new document class is covered by both
// round trip tests as soon as it has an entry here.
const std::vector<SDocumentCase>& Documents()
{
    static const std::vector<SDocumentCase> cases = {
        {"CConvertVideo", Maker<CConvertVideo>(),
         [](CPersistObject& o) { FillConversion(static_cast<CConvertVideo&>(o)); }},
        {"CConvertAudio", Maker<CConvertAudio>(),
         [](CPersistObject& o) {
             auto& d = static_cast<CConvertAudio&>(o);
             FillWriter(d);
             d.GetInputFile().SetFilePath("/in/song.ogg");
             d.GetVideoInput().SetDuration(200.25);
         }},
        {"mtow", [] { return CMetaClassController::CreateOne(ZkFourCC("mtow")); },
         [](CPersistObject& o) { static_cast<CConvertAudio&>(o).GetInputFile().SetFilePath("/in/a.wav"); }},
        {"CVideoRecorder", Maker<CVideoRecorder>(),
         [](CPersistObject& o) {
             auto& d = static_cast<CVideoRecorder&>(o);
             FillWriter(d);
             d.GetVideoSource().SetDevice("USB Camera");
             // The default is true, so false is the value that shows whether the flag is really
             // stored.
             d.GetVideoSource().SetCaptureAudio(false);
             d.GetAudioSource().SetDevice("hw:1");
             d.GetAudioSource().SetConnector("Line");
             d.GetAudioSource().SetAutoVolume(false);
             d.GetAudioSource().SetVolume(75);
         }},
        {"CVideoMotionCapture", Maker<CVideoMotionCapture>(),
         [](CPersistObject& o) {
             auto& d = static_cast<CVideoMotionCapture&>(o);
             d.GetVideoSource().SetDevice("Cam");
             // Off by default, so it has to be on for the round trip to prove anything.
             d.SetMotionOn(true);
         }},
        {"CScreenRecorderSetting", Maker<CScreenRecorderSetting>(),
         [](CPersistObject& o) {
             auto& d = static_cast<CScreenRecorderSetting&>(o);
             FillWriter(d);
             d.GetScreenInput().SetCapture(kScreenCaptureRegion);
             d.GetScreenInput().SetX(100);
             d.GetScreenInput().SetWidth(800);
             d.GetAudioSource().SetDevice("hw:0");
             d.GetHotKey(1).SetShift(true);
             d.GetHotKey(2).SetKeyCode(80);
             d.SetMinimizeWhenCapture(false);
         }},
        {"hbzn", [] { return CMetaClassController::CreateOne(ZkFourCC("hbzn")); }, [](CPersistObject&) {}},
        {"CMediaBatch", Maker<CMediaBatch>(),
         [](CPersistObject& o) {
             auto& d = static_cast<CMediaBatch&>(o);
             FillWriter(d);
             d.AddFile(Reader("/in/a.avi", "a.wav"));
             d.AddFile(Reader("/in/b.avi", "b.wav"));
         }},
        {"CAudioBatch", Maker<CAudioBatch>(),
         [](CPersistObject& o) { static_cast<CAudioBatch&>(o).AddFile(Reader("/in/c.mp3", "c.wav")); }},
        {"CVideoBatch", Maker<CVideoBatch>(),
         [](CPersistObject& o) {
             auto& d = static_cast<CVideoBatch&>(o);
             d.AddFile(Reader("/in/d.mpg", "d.avi"));
             d.AddFile(Reader("/in/e.mpg", "e.avi"));
             d.AddFile(Reader("/in/f.mpg", "f.avi"));
         }},
        {"CAudioCdBatch", Maker<CAudioCdBatch>(), [](CPersistObject& o) { FillWriter(static_cast<CAudioCdBatch&>(o)); }},
        {"CSliceVideo", Maker<CSliceVideo>(),
         [](CPersistObject& o) {
             auto& d = static_cast<CSliceVideo&>(o);
             FillConversion(d);
             // The three start times lie inside the 60 seconds that FillConversion has just set.
             d.AddSliceAtTime(0);
             d.AddSliceAtTime(20);
             d.AddSliceAtTime(40);
             d.SetLinkNext(d.GetSliceAt(0), false);
         }},
        {"CSlideShow", Maker<CSlideShow>(),
         [](CPersistObject& o) {
             auto& d = static_cast<CSlideShow&>(o);
             FillConversion(d);
             d.SetSlideDuration(4);
             d.AddSlide(Slide("/pics/1.png", 2));
             d.AddSlideAt(Slide("/pics/2.png", 9), -1);
             // Works only because FillConversion set an input file; without one the call is
             // refused and the flag would be stored as off.
             d.SetAutoDuration(true);
         }},
    };
    return cases;
}

class DocumentRoundTripTest : public ::testing::TestWithParam<SDocumentCase> {
protected:
    // Writes to the "Settings" section, the same name the loading side opens. Finish has to
    // succeed before the file can be read back.
    void SaveIni(CPersistObject& object, const std::string& path)
    {
        CRegistryPersistStorage storage("Settings", path.c_str());
        object.Save(storage);
        EXPECT_TRUE(storage.Finish());
    }

    TempFolder mFolder;
};

// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const SDocumentCase& c, std::ostream* os)
{
    *os << c.name;
}

TEST_P(DocumentRoundTripTest, TheBinaryStreamLoadsBackEqual)
{
    std::unique_ptr<CPersistObject> document(GetParam().make());
    ASSERT_NE(document, nullptr);
    GetParam().fill(*document);
    const std::vector<UCHAR> bytes = SavedBytes(*document);

    // The second object is not filled, so any value off its default must come from the stream.
    std::unique_ptr<CPersistObject> loaded(GetParam().make());
    CPersistStorage storage;
    storage.SetData(bytes.data(), static_cast<ULONG>(bytes.size()));
    EXPECT_TRUE(UPersistStorage::Load(*loaded, storage));
    // Nothing left over means that loading consumed as much as saving wrote; a field missing from
    // a load would show up here.
    EXPECT_EQ(storage.GetLoadRemaining(), 0u);
    // The stored serials and ids come back too, so it saves the same bytes.
    EXPECT_EQ(SavedBytes(*loaded), bytes);

    std::unique_ptr<CPersistObject> clone(document->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetObjectType(), document->GetObjectType());
    // Compares the sizes only, not the bytes.
    EXPECT_EQ(PlainBytes(*clone).size(), PlainBytes(*document).size());
}

TEST_P(DocumentRoundTripTest, TheSettingsFileLoadsBackEqual)
{
    std::unique_ptr<CPersistObject> document(GetParam().make());
    GetParam().fill(*document);
    const std::string first = mFolder.File("first.ini");
    const std::string second = mFolder.File("second.ini");
    SaveIni(*document, first);

    std::unique_ptr<CPersistObject> loaded(GetParam().make());
    {
        CRegistryPersistStorage storage("Settings", first.c_str());
        // Stops the test here if the file or its section came out empty, before a load could pass
        // on defaults.
        ASSERT_TRUE(storage.HasData());
        EXPECT_TRUE(UPersistStorage::Load(*loaded, storage));
    }
    // Goes to a second file so that the first one stays available for the comparison.
    SaveIni(*loaded, second);
    EXPECT_EQ(ReadWholeFile(second), ReadWholeFile(first));
}

// Runs both tests for each entry of Documents(), named after the case.
INSTANTIATE_TEST_SUITE_P(Documents, DocumentRoundTripTest, ::testing::ValuesIn(Documents()),
                         [](const ::testing::TestParamInfo<SDocumentCase>& info) { return std::string(info.param.name); });

TEST(DocumentPresetTest, EachDocumentStartsWithItsOutputPresets)
{
    CConvertVideo convertVideo;
    EXPECT_EQ(convertVideo.GetVideoType().GetSplitterType(), kSplitterAvi);
    EXPECT_EQ(convertVideo.GetVideoType().GetAudioCodec().GetAudioType(), kAudioTypePcm);
    CConvertAudio convertAudio;
    CAudioWriter writer;
    // CConvertAudio adds no presets, so its video type is compared in stored size with that of a
    // plain writer.
    EXPECT_EQ(SavedBytes(convertAudio.GetVideoType()).size(), SavedBytes(writer.GetVideoType()).size());
    EXPECT_EQ(convertAudio.GetVideoType().GetAudioCodec().GetAudioType(), kAudioTypeNotSet);

    // The same class as above but made by its code, which adds MP3 presets. The object type
    // checked on the clone shows that the code is kept and does not fall back to that of
    // CConvertAudio.
    std::unique_ptr<CPersistObject> mp3(CMetaClassController::CreateOne(ZkFourCC("mtow")));
    ASSERT_NE(mp3, nullptr);
    auto& toMp3 = static_cast<CConvertAudio&>(*mp3);
    CAudioCodec& codec = toMp3.GetVideoType().GetAudioCodec();
    EXPECT_EQ(toMp3.GetVideoType().GetSplitterType(), kSplitterMpeg1);
    EXPECT_EQ(codec.GetAudioType(), kAudioTypeMp3);
    EXPECT_EQ(codec.GetSampleRate(), 44100u);
    EXPECT_EQ(codec.GetChannelCount(), 2);
    EXPECT_EQ(codec.GetBitsPerSample(), 16);
    std::unique_ptr<CPersistObject> mp3Clone(mp3->Clone());
    EXPECT_EQ(mp3Clone->GetObjectType(), ZkFourCC("mtow"));

    CVideoRecorder recorder;
    EXPECT_EQ(recorder.GetVideoType().GetSplitterType(), kSplitterWindowsMedia);

    CScreenRecorderSetting screen;
    CVideoOutput& output = screen.GetVideoType().GetVideoOutput();
    EXPECT_EQ(screen.GetVideoType().GetSplitterType(), kSplitterAvi);
    EXPECT_EQ(screen.GetVideoType().GetAudioCodec().GetAudioType(), kAudioTypePcm);
    // Keeping the input's rate is off, so the 5.0 checked below is a rate of its own.
    EXPECT_FALSE(output.GetKeepFrameRate());
    EXPECT_TRUE(output.GetKeepSize());
    EXPECT_EQ(output.GetFrameRate(), 5.0);
    // The CWmCodec constructor alone would give 8.
    EXPECT_EQ(screen.GetVideoType().GetWmCodec().GetVersion(), 9);
    EXPECT_TRUE(screen.GetMinimizeWhenCapture());
    // Expected key codes in hot key order; each of the three is combined with Ctrl alone.
    const UCHAR keys[] = {13, 35, 32};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(screen.GetHotKey(i).GetCtl()) << i;
        EXPECT_FALSE(screen.GetHotKey(i).GetAlt()) << i;
        EXPECT_FALSE(screen.GetHotKey(i).GetShift()) << i;
        EXPECT_EQ(screen.GetHotKey(i).GetKeyCode(), keys[i]) << i;
    }

    CMediaBatch mediaBatch;
    // Compared with a plain writer because CMediaBatch sets no container of its own, unlike the
    // audio, CD and video batches below.
    EXPECT_EQ(mediaBatch.GetVideoType().GetSplitterType(), writer.GetVideoType().GetSplitterType());
    EXPECT_EQ(mediaBatch.GetVideoType().GetAudioCodec().GetAudioType(), kAudioTypeNotSet);
    CAudioBatch audioBatch;
    CAudioCdBatch cdBatch;
    // The list type is spelled out because the two pointers have different classes, from which no
    // common element type can be deduced.
    for (CAudioWriter* wav : std::initializer_list<CAudioWriter*>{&audioBatch, &cdBatch}) {
        EXPECT_EQ(wav->GetVideoType().GetSplitterType(), kSplitterWav);
        EXPECT_EQ(wav->GetVideoType().GetAudioCodec().GetAudioType(), kAudioTypePcm);
    }
    CVideoBatch videoBatch;
    EXPECT_EQ(videoBatch.GetVideoType().GetSplitterType(), kSplitterAvi);
    EXPECT_EQ(videoBatch.GetVideoType().GetVideoOutput().GetScaling(), kVideoScaleToFit);
    EXPECT_EQ(videoBatch.GetVideoType().GetAudioCodec().GetAudioType(), kAudioTypePcm);

    CSliceVideo slicer;
    EXPECT_TRUE(slicer.GetVideoType().GetVideoOutput().GetKeepFrameRate());
    EXPECT_TRUE(slicer.GetVideoType().GetVideoOutput().GetKeepSize());
    EXPECT_EQ(slicer.GetVideoType().GetVideoOutput().GetScaling(), kVideoScaleToFit);
    EXPECT_EQ(slicer.GetSliceCount(), 0);
}

TEST(DocumentStoredFormTest, RecordsEndAsTheirClassesSay)
{
    // The screen recorder ends with five records and the minimise flag.
    CScreenRecorderSetting screen;
    CAudioWriter writer;
    // One hot key stands for all three, as their records have the same size.
    const size_t records = PlainBytes(screen.GetScreenInput()).size() + PlainBytes(screen.GetAudioSource()).size() +
                           3 * PlainBytes(screen.GetHotKey(0)).size();
    const std::vector<UCHAR> plain = PlainBytes(screen);
    EXPECT_EQ(plain.size(), PlainBytes(writer).size() + records + 1);
    // The last byte is the minimise flag, which is on by default.
    EXPECT_EQ(plain.back(), 1);

    // The motion capture adds one bool to the recorder's fields.
    CVideoMotionCapture motion;
    motion.SetMotionOn(true);
    CVideoRecorder recorder;
    EXPECT_EQ(PlainBytes(motion).size(), PlainBytes(recorder).size() + 1);
    EXPECT_EQ(PlainBytes(motion).back(), 1);

    // The CD batch stores its writer part only.
    CAudioCdBatch cd;
    // The track is there to show that it adds nothing: the size below still equals that of a plain
    // writer.
    cd.AddTrack(new CAudioCdReader());
    EXPECT_EQ(PlainBytes(cd).size(), PlainBytes(writer).size());

    // A media batch: the list record holds its count and typed records.
    CMediaBatch batch;
    // Already includes the list record with its count, so adding a reader grows the form only by
    // the item itself.
    const size_t empty = PlainBytes(batch).size();
    batch.AddFile(Reader("/a.avi", "a.wav"));
    const std::vector<UCHAR> withOne = PlainBytes(batch);
    // An item costs 4 bytes of type code plus its own record.
    EXPECT_EQ(withOne.size(), empty + 4 + PlainBytes(*batch.GetFile(0)).size());
    // The new bytes start where the empty form ended, and the type code comes first. The
    // parentheses around the second vector keep its commas from splitting the macro's arguments.
    EXPECT_EQ(std::vector<UCHAR>(withOne.begin() + empty, withOne.begin() + empty + 4),
              (std::vector<UCHAR>{'a', 'u', 'r', 'd'}));
}

TEST(BatchTest, TheBatchOwnsItsReadersUntilTheyAreRemoved)
{
    auto batch = std::make_unique<CMediaBatch>();
    CAudioReader* kept = Reader("/in/a.avi", "a.wav");
    batch->AddFile(kept);
    batch->AddFile(Reader("/in/b.avi", "b.wav"));
    EXPECT_EQ(batch->GetFileIndex(kept), 0);
    // With two files the valid indexes are 0 and 1; one past the end and -1 both give null.
    EXPECT_EQ(batch->GetFile(2), nullptr);
    EXPECT_EQ(batch->GetFile(-1), nullptr);
    // Removal hands the reader back, so the reset below deletes only the second one and this test
    // deletes the first.
    batch->RemoveFile(kept);
    EXPECT_EQ(batch->GetFileIndex(kept), -1);
    batch.reset();
    // Still ours (a sanitizer build also sees it was not freed twice).
    EXPECT_EQ(kept->GetInputFile().GetFilePath(), "/in/a.avi");
    delete kept;
}

TEST(BatchTest, ACloneHoldsNewReadersWithTheSameValues)
{
    CVideoBatch batch;
    batch.AddFile(Reader("/in/a.avi", "a.avi"));
    std::unique_ptr<CPersistObject> object(batch.Clone());
    auto& clone = static_cast<CVideoBatch&>(*object);
    ASSERT_EQ(clone.GetFileCount(), 1);
    // The pointers must differ, since both batches delete the readers they hold.
    EXPECT_NE(clone.GetFile(0), batch.GetFile(0));
    EXPECT_EQ(clone.GetFile(0)->GetInputFile().GetFilePath(), "/in/a.avi");
    EXPECT_EQ(clone.GetFile(0)->GetVideoInput().GetDuration(), 12.5);
}

TEST(BatchTest, ALoadReplacesTheReadersAndLeavesTheCdTracks)
{
    CMediaBatch stored;
    stored.AddFile(Reader("/in/a.avi", "a.wav"));
    stored.AddFile(Reader("/in/b.avi", "b.wav"));
    CMediaBatch batch;
    for (int i = 0; i < 3; ++i)
        batch.AddFile(Reader("/old.avi", "old.wav"));
    // Listens to the file list itself, so it sees the old entries leave during the load.
    CRecorder recorder(batch.GetFiles());
    LoadBytes(batch, SavedBytes(stored));
    ASSERT_EQ(batch.GetFileCount(), 2);
    EXPECT_EQ(batch.GetFile(1)->GetInputFile().GetFilePath(), "/in/b.avi");
    std::vector<LONG> codes = recorder.Codes();
    // One removal for each of the three old readers; the two loaded ones arrive in their place.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CPersistList::kItemRemoved), 3);

    CAudioCdBatch cd;
    for (int i = 0; i < 5; ++i)
        cd.AddTrack(new CAudioCdReader());
    CAudioCdBatch storedCd;
    // The stored batch has no tracks and a container off its default, which tells the two effects
    // apart: the container is taken over and the five tracks stay.
    storedCd.GetVideoType().SetSplitterType(kSplitterMpeg1);
    LoadBytes(cd, SavedBytes(storedCd));
    EXPECT_EQ(cd.GetTrackCount(), 5);
    EXPECT_EQ(cd.GetVideoType().GetSplitterType(), kSplitterMpeg1);
}

// The record of a media batch whose file list holds `items` as stored.
void WriteBatchWithItems(CPersistStorage& storage, const std::vector<CPersistObject*>& items)
{
    // Supplies only the header values and the writer fields; its own list stays empty and is not
    // written.
    CMediaBatch batch;
    storage.Save(batch.GetSerial());
    storage.Save(batch.GetObjectId());
    storage.Save(CPersistObject::kVersion);
    // The qualified call writes the writer part alone. The batch's own SaveSelf would add its
    // list, and the crafted one has to take that place.
    batch.CAudioWriter::SaveSelf(storage);
    // A plain list accepts items of any class, which the list inside a batch does not.
    CPersistList list(true);
    for (CPersistObject* item : items)
        list.Add(item);
    list.Save(storage);
}

class ForeignItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The monitor names every item the list takes, the restored ones too.
        mBatch.GetVideoType().SetSplitterType(kSplitterOgg);
        mMonitor.SetBatch(&mBatch);
        // Both names change to .ogg as the files go in, because the monitor is already bound.
        mBatch.AddFile(Reader("/in/kept1.avi", "kept1.wav"));
        mBatch.AddFile(Reader("/in/kept2.avi", "kept2.wav"));
        // Taken last, so it holds the renamed entries that a refused load has to bring back.
        mBefore = SavedBytes(mBatch);
    }
    // The valid reader comes first, so a load has already accepted one item when it meets the
    // foreign one.
    std::vector<CPersistObject*> Foreign()
    {
        CPersistFile* file = new CPersistFile();
        file->SetFilePath("/crafted");
        return {Reader("/in/new.avi", "new.wav"), file};
    }

    // Declared before the monitor, so the monitor is destroyed first.
    CMediaBatch mBatch;
    CAudioBatchFileNameMonitor mMonitor;
    std::vector<UCHAR> mBefore;
    TempFolder mFolder;
};

TEST_F(ForeignItemTest, ABinaryStreamWithAnItemOfAnotherClassIsRefusedAndLosesNothing)
{
    CPersistStorage written;
    WriteBatchWithItems(written, Foreign());
    ULONG size = 0;
    UCHAR* data = written.GetData(size);
    CPersistStorage storage;
    storage.SetData(data, size);
    // This helper restores the object when a load fails. By then the stored container and one
    // reader may have replaced the old state, so the comparisons below cover both.
    EXPECT_FALSE(UPersistStorage::Load(mBatch, storage));
    EXPECT_TRUE(storage.IsDamaged());
    EXPECT_EQ(SavedBytes(mBatch), mBefore);
    ASSERT_EQ(mBatch.GetFileCount(), 2);
    EXPECT_EQ(mBatch.GetFile(0)->GetInputFile().GetFilePath(), "/in/kept1.avi");
    // The .ogg shows that the restored name follows the batch's own container and not the AVI from
    // the refused stream.
    EXPECT_EQ(mBatch.GetFile(0)->GetOutputFile().GetFilePath(), "kept1.ogg");

    // Loaded without the restore, the list keeps only what came before it.
    storage.SetData(data, size);
    // The member Load does not bring the old state back: both kept files are gone and the reader
    // ahead of the foreign item stays. The writer fields are read before the list, so the
    // container is already AVI when that reader is added.
    mBatch.Load(storage);
    EXPECT_TRUE(storage.IsDamaged());
    ASSERT_EQ(mBatch.GetFileCount(), 1);
    EXPECT_TRUE(mBatch.GetFile(0)->IsInstanceOf(CAudioReader::kType));
    // Named by the monitor after the stored container, AVI.
    EXPECT_EQ(mBatch.GetFile(0)->GetOutputFile().GetFilePath(), "new.avi");
}

TEST_F(ForeignItemTest, ASettingsFileWithAnItemOfAnotherClassIsRefusedAndLosesNothing)
{
    const std::string path = mFolder.File("batch.ini");
    {
        CRegistryPersistStorage storage("Settings", path.c_str());
        // The storage is passed by its base class, so the same function builds the settings file
        // and the binary stream.
        WriteBatchWithItems(storage, Foreign());
        EXPECT_TRUE(storage.Finish());
    }
    CRegistryPersistStorage storage("Settings", path.c_str());
    EXPECT_FALSE(UPersistStorage::Load(mBatch, storage));
    EXPECT_EQ(SavedBytes(mBatch), mBefore);
}

TEST_F(ForeignItemTest, AnItemOfAnUnregisteredCodeIsRefusedToo)
{
    CPersistStorage written;
    CAudioReader* item = Reader("/in/new.avi", "new.wav");
    // Measured before the item is handed over.
    const size_t itemSize = PlainBytes(*item).size();
    WriteBatchWithItems(written, {item});
    ULONG size = 0;
    UCHAR* data = written.GetData(size);
    // The stored 'aurd' in front of the item becomes 'zzzz'.
    std::vector<UCHAR> bytes(data, data + size);
    // The item is the last thing in the stream, with its code just in front. In a stream of 500
    // bytes with an item of 100, the code would be at 396 to 399.
    const size_t codeAt = bytes.size() - itemSize - 4;
    // Stored characters go through the save table, so the replacement must be mapped the same way
    // to be read back as 'z'.
    for (size_t i = 0; i < 4; ++i)
        bytes[codeAt + i] = CPersistStorage::sSaveLookup['z'];
    CPersistStorage storage;
    storage.SetData(bytes.data(), static_cast<ULONG>(bytes.size()));
    EXPECT_FALSE(UPersistStorage::Load(mBatch, storage));
    EXPECT_EQ(SavedBytes(mBatch), mBefore);
}

TEST(SlideShowTest, AutoDurationSurvivesASaveALoadAndACopy)
{
    CSlideShow show;
    // Refused, because there is no sound file yet to take a duration from.
    EXPECT_FALSE(show.SetAutoDuration(true));
    show.GetInputFile().SetFilePath("/music/song.mp3");
    // Attached after the refused attempt, so the single code belongs to the call that succeeds.
    CRecorder recorder(&show);
    EXPECT_TRUE(show.SetAutoDuration(true));
    EXPECT_EQ(recorder.Codes(), std::vector<LONG>{CSlideShow::kAutoDurationChanged});

    CSlideShow loaded;
    LoadBytes(loaded, SavedBytes(show));
    EXPECT_TRUE(loaded.GetAutoDuration());
    std::unique_ptr<CPersistObject> clone(show.Clone());
    EXPECT_TRUE(static_cast<CSlideShow&>(*clone).GetAutoDuration());
    CSlideShow assigned;
    assigned = show;
    EXPECT_TRUE(assigned.GetAutoDuration());
    // The flag is the last byte of the record, which the next test relies on when it cuts it off.
    EXPECT_EQ(PlainBytes(show).back(), 1);
}

TEST(SlideShowTest, ARecordWithoutTheFlagLeavesItAsItWas)
{
    CSlideShow show;
    show.AddSlide(Slide("/a.png", 2));
    show.GetInputFile().SetFilePath("/music/song.mp3");
    std::vector<UCHAR> bytes = SavedBytes(show);
    bytes.pop_back(); // the stored form without AutoDuration
    CSlideShow loaded;
    // The path comes first because the flag cannot be turned on without one.
    loaded.GetInputFile().SetFilePath("/x.mp3");
    loaded.SetAutoDuration(true);
    CPersistStorage storage;
    storage.SetData(bytes.data(), static_cast<ULONG>(bytes.size()));
    loaded.Load(storage);
    // Ending right before the flag counts as a complete record, not as damage.
    EXPECT_FALSE(storage.IsDamaged());
    // The saved show had the flag off, so true can only be the value set before the load.
    EXPECT_TRUE(loaded.GetAutoDuration());
    EXPECT_EQ(loaded.GetSlideCount(), 1);
}

TEST(SlideShowTest, TheSlideDurationSetsEverySlide)
{
    CSlideShow show;
    CSlideInfo* first = Slide("/a.png", 2);
    show.AddSlide(first);
    // AddSlide keeps the slide's own 2 seconds.
    EXPECT_EQ(first->GetDuration(), 2);
    CSlideInfo* second = Slide("/b.png", 9);
    show.AddSlideAt(second, 0);
    EXPECT_EQ(show.GetSlideIndex(second), 0);
    // AddSlideAt replaces the 9 with the show's duration, which starts at 3.
    EXPECT_EQ(second->GetDuration(), 3.0);
    // A null slide is ignored and the count stays at 2.
    show.AddSlideAt(nullptr, 0);
    EXPECT_EQ(show.GetSlideCount(), 2);

    CRecorder slideRecorder(first);
    // Too short a duration is refused and changes no slide, so the recorder ends up with one code,
    // from the 5 second call.
    EXPECT_FALSE(show.SetSlideDuration(0.02));
    EXPECT_TRUE(show.SetSlideDuration(5));
    EXPECT_EQ(first->GetDuration(), 5);
    EXPECT_EQ(second->GetDuration(), 5);
    EXPECT_EQ(slideRecorder.Codes(), std::vector<LONG>{CSlideInfo::kDurationChanged});

    show.RemoveSlide(first);
    // Only the second slide is left, at index 0, so index 1 gives null.
    EXPECT_EQ(show.GetSlide(1), nullptr);
    // Clean deletes the slides but keeps both settings.
    show.Clean();
    EXPECT_EQ(show.GetSlideCount(), 0);
    EXPECT_EQ(show.GetSlideDuration(), 5);
    EXPECT_EQ(first->GetDuration(), 5); // ours since RemoveSlide
    delete first;
}

TEST(SlideShowTest, ItStoresTheDurationAndATypedSlideList)
{
    CSlideShow show;
    show.AddSlide(Slide("/a.png", 2));
    show.AddSlide(Slide("/b.png", 2));
    CConvertVideo conversion;
    const std::vector<UCHAR> plain = PlainBytes(show);
    // Skips the conversion part, the 8 bytes of the slide duration and the header of the list
    // record, and so lands on the item count.
    size_t at = PlainBytes(conversion).size() + 8 + kHeader;
    // Four bytes of count with the highest byte first, here 2, followed by the type code of the
    // first slide.
    EXPECT_EQ(std::vector<UCHAR>(plain.begin() + at, plain.begin() + at + 8),
              (std::vector<UCHAR>{0, 0, 0, 2, 's', 'l', 'i', 'd'}));
}

TEST(ConvertVideoTest, CanRemuxOnlyAsksTheOutputWithTheInput)
{
    CConvertVideo document;
    // The output container is AVI from the start, so changing the input alone decides the answer.
    document.GetVideoInput().SetSplitterType(kSplitterAvi);
    EXPECT_TRUE(document.CanRemuxOnly());
    document.GetVideoInput().SetSplitterType(kSplitterMpeg1);
    EXPECT_FALSE(document.CanRemuxOnly());
}

} // namespace
