/*
 * Checks how media objects are written to a byte stream and read back. Round trips save an object,
 * load the bytes into a fresh one and compare a second save. Old and damaged records are put
 * together by hand with Header and a run of Save calls, whose types and order must match the
 * layout of that version; LoadStorage then demands that the record is used up exactly. CRecorder
 * shows which notifications a load sends.
 */
#include "MediaTestSupport.h"

#include "zkmedia/AudioCaptureDetection.h"
#include "zkmedia/AudioCaptureSetting2.h"
#include "zkmedia/ConversionVideoFile.h"

#include <gtest/gtest.h>

#include <memory>

using zkmediatest::CRecorder;
using zkmediatest::LoadBytes;
using zkmediatest::SavedBytes;

namespace {

// A recording document with a value off its default in every field.
void FillSettings(CAudioCaptureSetting2& settings)
{
    CVideoType& type = settings.GetVideoType();
    // The container comes first: a change of it drops the video codec settings, which are filled
    // further down.
    type.SetSplitterType(kSplitterMpeg1);
    CAudioCodec& codec = type.GetAudioCodec();
    codec.SetAudioType(kAudioTypeMp3);
    codec.SetSampleRate(48000);
    codec.SetChannelCount(1);
    codec.SetBitsPerSample(24);
    codec.SetDisplayName("MPEG Layer-3");
    codec.SetDeviceName("lame");
    codec.SetBitrate(128000);
    codec.SetAsIs(true);
    codec.SetKeepInfo(true);
    type.GetWmCodec().SetVersion(9);
    type.GetWmCodec().SetProfile("Voice quality");
    type.GetWmCodec().SetBitrate(32000);
    CVideoOutput& output = type.GetVideoOutput();
    output.SetWidth(720);
    output.SetHeight(576);
    output.SetAspectRatio(1.5);
    output.SetVideoType(kVideoTypeDivX);
    output.SetFrameRate(25);
    output.SetKeepSize(true);
    output.SetKeepFrameRate(true);
    output.SetRegulateTimecode(false);
    output.SetSizing(kSizeFree);
    output.SetScaling(kVideoPanAndScan);
    type.GetVideoCodec().SetDisplayName("*");
    type.GetVideoCodec().SetDeviceName("xvid");
    type.GetVideoCodec().SetQuality(70);
    type.GetVideoCodec().SetAsIs(true);
    CHandle bytes;
    // The zero inside shows whether the bytes are stored by length; text handling would stop after
    // two of the four.
    const UCHAR raw[] = {0x0A, 0xFF, 0x00, 0x7E};
    bytes.Append(raw, sizeof raw);
    type.SetVideoCodecSettings(bytes);
    settings.GetOutputFile().SetFilePath("/rec/take.mp3");
    settings.GetOutputFile().SetSameDirectory(true);
    settings.GetOutputFile().SetFileReplace(kFileReplaceFreeName);
    settings.GetAudioSource().SetDevice("hw:CARD=USB");
    settings.GetAudioSource().SetConnector("Mic");
    settings.GetAudioSource().SetAutoVolume(false);
    settings.GetAudioSource().SetVolume(80);
}

TEST(MediaPersistenceTest, ARecordingDocumentLoadsBackEqual)
{
    CAudioCaptureSetting2 settings;
    FillSettings(settings);
    std::vector<UCHAR> bytes = SavedBytes(settings);

    CAudioCaptureSetting2 loaded;
    LoadBytes(loaded, bytes);
    // Loading takes the stored serials and ids too, so the loaded object
    // saves to the same bytes.
    EXPECT_EQ(SavedBytes(loaded), bytes);
    // Equal bytes would also come from a field that Save and Load both leave out, so some getters
    // are checked as well.
    EXPECT_EQ(loaded.GetVideoType().GetAudioCodec().GetDisplayName(), "MPEG Layer-3");
    EXPECT_EQ(loaded.GetVideoType().GetVideoCodecSettings().GetSize(), 4u);
    EXPECT_EQ(loaded.GetVideoType().GetVideoOutput().GetAspectRatio(), 1.5);
    EXPECT_EQ(loaded.GetOutputFile().GetFileReplace(), kFileReplaceFreeName);
    EXPECT_EQ(loaded.GetAudioSource().GetConnector(), "Mic");
    EXPECT_EQ(loaded.GetAudioSource().GetVolume(), 80);
}

TEST(MediaPersistenceTest, TheFlatFileClassesLoadBackEqual)
{
    CConversionVideoFile file;
    // The target name is made from the file name of this path and the extension set next: clip.avi
    // and mpg give clip.mpg.
    file.SetFilePath("/in/clip.avi");
    file.SetExtension("mpg");
    file.SetSplitterType(kSplitterAvi);
    file.SetVideoType(kVideoTypeDivX);
    file.SetAudioType(kAudioTypeMp3);
    file.SetDuration(61.25);
    file.SetSampleRate(44100);
    file.SetChannelCount(2);
    file.SetBitsPerSample(16);
    file.SetWidth(640);
    file.SetHeight(480);
    file.SetFrameRate(23.976);
    file.SetOriginalAspectRatio(1.3333);
    file.SetInputAspectRatio(1.5);
    file.SetOutputAspectRatio(16.0 / 9.0);
    std::vector<UCHAR> bytes = SavedBytes(file);
    CConversionVideoFile loaded;
    LoadBytes(loaded, bytes);
    EXPECT_EQ(SavedBytes(loaded), bytes);
    EXPECT_EQ(loaded.GetTargetFile(), "clip.mpg");
    EXPECT_EQ(loaded.GetChannelCount(), 2);
    EXPECT_EQ(loaded.GetBitsPerSample(), 16);

    CAudioCaptureDetection detection;
    detection.SetDevice("hw:2");
    detection.SetTestStatus(4);
    // This volume is stored unclamped, so 180 has to survive; the separate Volume property of a
    // source stops at 100.
    detection.SetAudioVolume(180);
    detection.SetAutoVolume(false);
    bytes = SavedBytes(detection);
    CAudioCaptureDetection loadedDetection;
    LoadBytes(loadedDetection, bytes);
    EXPECT_EQ(SavedBytes(loadedDetection), bytes);
    EXPECT_EQ(loadedDetection.GetAudioVolume(), 180);
}

TEST(MediaPersistenceTest, TheMediaFileStoresChannelsBeforeBits)
{
    CMediaFile file;
    // The two values differ in every byte, so swapped fields or a read that starts one byte off
    // can't pass.
    file.SetChannelCount(0x0102);
    file.SetBitsPerSample(0x0304);
    std::vector<UCHAR> bytes = SavedBytes(file);
    CPersistStorage storage;
    storage.SetData(bytes.data(), static_cast<ULONG>(bytes.size()));
    // The record is read by hand up to the fields of interest. Each read must have the width of
    // the stored field, or all later ones shift.
    ULONG header[3];
    for (ULONG& value : header)
        storage.Load(value);
    char path[8];
    storage.Load(path);
    LONG types[3];
    for (LONG& value : types)
        storage.Load(value);
    double duration;
    ULONG rate;
    USHORT first;
    USHORT second;
    storage.Load(duration);
    storage.Load(rate);
    storage.Load(first);
    storage.Load(second);
    EXPECT_EQ(first, 0x0102);
    EXPECT_EQ(second, 0x0304);
    EXPECT_FALSE(storage.IsDamaged());
}

TEST(MediaPersistenceTest, LoadSendsOneLoadedNotificationPerRecord)
{
    CAudioCaptureSetting2 source;
    FillSettings(source);
    std::vector<UCHAR> bytes = SavedBytes(source);

    CAudioCaptureSetting2 settings;
    CVideoType& type = settings.GetVideoType();
    std::vector<CBroadcaster*> records = {&settings,
                                          &type,
                                          &type.GetAudioCodec(),
                                          &type.GetWmCodec(),
                                          &type.GetVideoOutput(),
                                          &type.GetVideoCodec(),
                                          &settings.GetOutputFile(),
                                          &settings.GetAudioSource()};
    // The recorders are registered by address, so they live on the heap, where growth of the
    // vector can't move them.
    std::vector<std::unique_ptr<CRecorder>> recorders;
    for (CBroadcaster* record : records)
        recorders.push_back(std::make_unique<CRecorder>(record));
    LoadBytes(settings, bytes);
    // Code 1 alone means that no property code came with it. The 1.5 aspect ratio from
    // FillSettings loads quietly because it is kept as it is; a ratio that snaps to another value
    // adds its own code ahead of the 1.
    for (size_t i = 0; i < recorders.size(); ++i)
        EXPECT_EQ(recorders[i]->Codes(), std::vector<LONG>{1}) << "record " << i;
}

// Writes an object record header with the given version.
void Header(CPersistStorage& storage, ULONG version)
{
    // 7 and 8 fill the two slots ahead of the version; no test here looks at them after a load.
    storage.Save(ULONG(7));
    storage.Save(ULONG(8));
    storage.Save(version);
}

// Hands the written bytes to a second storage, so that reading starts at the beginning and ends at
// their size. The record must be used up without damage: a loader that reads a field the version
// lacks, or skips one it has, fails here even if the getters happen to look right.
template <class T>
void LoadStorage(T& object, CPersistStorage& written)
{
    ULONG size = 0;
    UCHAR* data = written.GetData(size);
    CPersistStorage storage;
    storage.SetData(data, size);
    object.Load(storage);
    EXPECT_FALSE(storage.IsDamaged());
    EXPECT_EQ(storage.GetLoadRemaining(), 0u);
}

TEST(MediaOldRecordTest, AnOldAudioCodecHoldsItsAudioTypeInPlaceOfTheNames)
{
    CPersistStorage written;
    Header(written, 1001);
    written.Save(LONG(4));
    written.Save(ULONG(22050));
    written.Save(USHORT(1));
    written.Save(USHORT(8));
    written.Save(LONG(9)); // the old audio type
    written.Save(ULONG(64000));
    written.Save(true);
    written.Save(false);

    CAudioCodec codec;
    // Set beforehand, because the record has no names and this class keeps the names it had.
    codec.SetDisplayName("kept");
    codec.SetDeviceName("also kept");
    LoadStorage(codec, written);
    EXPECT_EQ(codec.GetTempAudioType(), 9);
    EXPECT_EQ(codec.GetDisplayName(), "kept");
    EXPECT_EQ(codec.GetDeviceName(), "also kept");
    EXPECT_EQ(codec.GetSampleRate(), 22050u);
    EXPECT_EQ(codec.GetBitrate(), 64000u);
    EXPECT_TRUE(codec.GetAsIs());
    // The object ends with 2300, not with the 1001 of the record it was loaded from.
    EXPECT_EQ(codec.GetVersion(), 2300u);
}

TEST(MediaOldRecordTest, AnOldVideoOutputHasNoSizing)
{
    CPersistStorage written;
    Header(written, 2200);
    written.Save(USHORT(352));
    written.Save(USHORT(288));
    written.Save(4.0 / 3.0);
    written.Save(LONG(0));
    written.Save(25.0);
    written.Save(4.0 / 3.0);
    written.Save(true);
    written.Save(false);
    written.Save(true);
    // This is the last value of a 2200 record. A loader that expected a sizing before it would
    // take this LONG for the sizing and find nothing left for the scaling.
    written.Save(LONG(kVideoScaleToFit));

    CVideoOutput output;
    output.SetSizing(kSizeDv);
    LoadStorage(output, written);
    EXPECT_EQ(output.GetSizing(), kSizeDv);
    EXPECT_EQ(output.GetScaling(), kVideoScaleToFit);
    // Keep-size is loaded as true although the sizing is kSizeDv, whose setter would have turned
    // it off.
    EXPECT_TRUE(output.GetKeepSize());
    EXPECT_EQ(output.GetWidth(), 352);
}

TEST(MediaOldRecordTest, AnOldSourceComesBackWithAutomaticVolume)
{
    CPersistStorage written;
    Header(written, 1001);
    written.Save("hw:0");
    written.Save("Line");

    CAudioSource source;
    // Unlike the names of an old codec, fields this record lacks don't stay: manual volume at 20
    // becomes automatic at 50.
    source.SetAutoVolume(false);
    source.SetVolume(20);
    LoadStorage(source, written);
    EXPECT_EQ(source.GetDevice(), "hw:0");
    EXPECT_EQ(source.GetConnector(), "Line");
    EXPECT_TRUE(source.GetAutoVolume());
    EXPECT_EQ(source.GetVolume(), 50);
}

TEST(MediaOldRecordTest, OldCodecRecordsLackTheNewerFields)
{
    CPersistStorage wm;
    Header(wm, 2200);
    wm.Save(USHORT(7));
    wm.Save("Old profile");
    CWmCodec wmCodec;
    wmCodec.SetBitrate(5000);
    LoadStorage(wmCodec, wm);
    EXPECT_EQ(wmCodec.GetVersion(), 7);
    EXPECT_EQ(wmCodec.GetProfile(), "Old profile");
    EXPECT_EQ(wmCodec.GetBitrate(), 5000u);

    CPersistStorage video;
    Header(video, 2100);
    video.Save("Cinepak");
    video.Save("");
    video.Save(UCHAR(60));
    video.Save(false);
    CVideoCodec videoCodec;
    CHandle settings;
    const UCHAR byte = 1;
    settings.Append(&byte, 1);
    // The 2100 record holds no settings, and the load clears the byte put in here instead of
    // keeping it.
    videoCodec.SetSettings(settings);
    LoadStorage(videoCodec, video);
    EXPECT_EQ(videoCodec.GetDisplayName(), "Cinepak");
    EXPECT_EQ(videoCodec.GetQuality(), 60);
    EXPECT_EQ(videoCodec.GetSettings().GetSize(), 0u);

    CPersistStorage oldest;
    Header(oldest, 1001);
    // One number stands where later records hold the two names; it goes to the temporary video
    // type.
    oldest.Save(LONG(14));
    oldest.Save(UCHAR(50));
    oldest.Save(true);
    CVideoCodec oldestCodec;
    LoadStorage(oldestCodec, oldest);
    EXPECT_EQ(oldestCodec.GetTempVideoType(), 14);
    EXPECT_TRUE(oldestCodec.GetAsIs());
}

TEST(MediaOldRecordTest, AnOldWriterHoldsAPlainFileForItsOutput)
{
    CVideoType type;
    CPersistStorage written;
    Header(written, 2200);
    // The nested video type writes a header of its own, so it has to be read by its own version
    // and not by the 2200 of the writer around it.
    type.Save(written);
    Header(written, 2200);
    written.Save("/rec/old.wav");

    CAudioWriter writer;
    // Both are set off the values expected below: the plain file record has only a path, so the
    // loader resets the rest.
    writer.GetOutputFile().SetFileReplace(kFileReplaceOverwrite);
    writer.GetOutputFile().SetSameDirectory(true);
    CRecorder fileRecorder(&writer.GetOutputFile());
    LoadStorage(writer, written);
    EXPECT_EQ(writer.GetOutputFile().GetFilePath(), "/rec/old.wav");
    EXPECT_EQ(writer.GetOutputFile().GetFileReplace(), kFileReplaceAsk);
    EXPECT_FALSE(writer.GetOutputFile().GetSameDirectory());
    // The output file takes the path quietly, without even the loaded code.
    EXPECT_TRUE(fileRecorder.mHeard.empty());
}

TEST(MediaDamagedRecordTest, OutOfRangeValuesAreValidatedAsTheSettersWould)
{
    CPersistStorage written;
    Header(written, 2300);
    written.Save("hw:0");
    written.Save("Mic");
    written.Save(false);
    written.Save(UCHAR(250));
    CAudioSource source;
    LoadStorage(source, written);
    EXPECT_EQ(source.GetVolume(), 100);

    CPersistStorage codecRecord;
    Header(codecRecord, 2300);
    codecRecord.Save("");
    codecRecord.Save("");
    codecRecord.Save(UCHAR(255));
    codecRecord.Save(false);
    CPersistHandle().Save(codecRecord);
    CVideoCodec codec;
    LoadStorage(codec, codecRecord);
    EXPECT_EQ(codec.GetQuality(), 100);

    CVideoOutput small;
    small.SetWidth(100);
    std::vector<UCHAR> bytes = SavedBytes(small);
    CPersistStorage outputRecord;
    Header(outputRecord, 2300);
    // These lie below what the setters take: width 0 and height 2 are raised to 32, and the frame
    // rate of -3 further down to 2.5.
    outputRecord.Save(USHORT(0));
    outputRecord.Save(USHORT(2));
    outputRecord.Save(0.0);
    outputRecord.Save(LONG(0));
    outputRecord.Save(-3.0);
    outputRecord.Save(0.0);
    outputRecord.Save(false);
    outputRecord.Save(false);
    outputRecord.Save(false);
    outputRecord.Save(LONG(0));
    outputRecord.Save(LONG(0));
    CVideoOutput output;
    LoadStorage(output, outputRecord);
    EXPECT_EQ(output.GetWidth(), 32);
    EXPECT_EQ(output.GetHeight(), 32);
    EXPECT_EQ(output.GetFrameRate(), 2.5);
}

TEST(MediaDamagedRecordTest, AnOverlongPathIsRefusedAndTheOldPathStays)
{
    CPersistStorage written;
    Header(written, 2300);
    // These 401 characters are over the limit. The text must still be read in full, or LoadStorage
    // would find bytes left; only the assignment is refused.
    written.Save(("/" + std::string(400, 'x')).c_str());
    CPersistFile file;
    file.SetFilePath("/kept.wav");
    LoadStorage(file, written);
    EXPECT_EQ(file.GetFilePath(), "/kept.wav");
}

TEST(MediaDamagedRecordTest, ACutStreamLoadsWithoutReadingPastItsEnd)
{
    CAudioCaptureSetting2 settings;
    FillSettings(settings);
    std::vector<UCHAR> bytes = SavedBytes(settings);
    // The step of 7 shares no factor with 2, 4 or 8, so cuts also fall inside fields of those
    // widths and not just between them. The first cut leaves an empty stream.
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        std::vector<UCHAR> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        CAudioCaptureSetting2 loaded;
        LoadBytes(loaded, part);
        // What was lost depends on the cut, so only limits that hold for every state are checked.
        EXPECT_LE(loaded.GetAudioSource().GetVolume(), 100);
        EXPECT_LE(static_cast<size_t>(loaded.GetOutputFile().GetFilePath().GetLength()), CPersistFile::kMaxPath);
    }
}

TEST(MediaLoadTest, ALoadedAspectRatioIsSnappedThroughItsSetter)
{
    CPersistStorage written;
    Header(written, 2300);
    written.Save(USHORT(640));
    written.Save(USHORT(480));
    written.Save(1.333333);
    CImageInfo info;
    CRecorder recorder(&info);
    LoadStorage(info, written);
    EXPECT_EQ(info.GetAspectRatio(), 4.0 / 3.0);
    // The stored 1.333333 is replaced by exactly 4/3, and that change is announced before the
    // loaded code.
    EXPECT_EQ(recorder.Codes(), (std::vector<LONG>{ZkFourCC("iink"), 1}));
}

} // namespace
