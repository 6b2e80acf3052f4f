// Loads arbitrary ini text through the settings storage into one of the
// documents a user opens from a file: the recording settings, a
// conversion, a batch, the slicer or a slide show. A first line ";" and
// the document's type code (a comment, outside every section) picks the
// document; any other input picks one by its bytes. What was loaded must
// hold only values the setters accept and items of the lists' classes, and
// must save to a binary stream that reads back and saves to the same bytes.

#include "zkmedia/AudioCaptureSetting2.h"
#include "zkmedia/AudioCdBatch.h"
#include "zkmedia/ConvertAudio.h"
#include "zkmedia/MediaBatch.h"
#include "zkmedia/SliceVideo.h"
#include "zkmedia/SlideShow.h"
#include "zkwinui/RegistryPersistStorage.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The folder of this process, removed when it exits.
std::string& Folder()
{
    static std::string folder;
    return folder;
}

void RemoveFolder()
{
    std::error_code error;
    std::filesystem::remove_all(Folder(), error);
}

// The ini file every input is written to, in the folder of this process.
const std::string& IniPath()
{
    static const std::string path = [] {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "zkmedia-fuzz-XXXXXX").string();
        Check(!error && mkdtemp(pattern.data()) != nullptr);
        Folder() = pattern;
        std::atexit(RemoveFolder);
        return pattern + "/Tavolen.ini";
    }();
    return path;
}

void WriteIni(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(IniPath().c_str(), "wb");
    Check(file != nullptr);
    if (size > 0)
        Check(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);
}

void CheckWriter(CAudioWriter& settings)
{
    CVideoType& type = settings.GetVideoType();
    Check(type.GetVideoCodec().GetQuality() <= CVideoCodec::kMaxQuality);
    Check(type.GetVideoOutput().GetWidth() >= CVideoOutput::kMinSide);
    Check(type.GetVideoOutput().GetHeight() >= CVideoOutput::kMinSide);
    Check(type.GetVideoOutput().GetFrameRate() >= CVideoOutput::kMinFrameRate);
    Check(static_cast<size_t>(settings.GetOutputFile().GetFilePath().GetLength()) <= CPersistFile::kMaxPath);
    Check(settings.GetOutputFile().GetFilePath().Find('\\') < 0);
}

void CheckValid(CAudioCaptureSetting2& settings)
{
    CheckWriter(settings);
    Check(settings.GetAudioSource().GetVolume() <= CAudioSource::kMaxVolume);
}

void CheckValid(CConvertVideo& settings)
{
    CheckWriter(settings);
}

void CheckValid(CConvertAudio& settings)
{
    CheckWriter(settings);
}

void CheckValid(CMediaBatch& batch)
{
    CheckWriter(batch);
    CPersistList* files = batch.GetFiles();
    for (int i = 0; i < files->GetItemCount(); ++i)
        Check(files->GetAt(i)->IsInstanceOf(CAudioReader::kType));
}

void CheckValid(CAudioCdBatch& batch)
{
    CheckWriter(batch);
    Check(batch.GetTrackCount() == 0);
}

void CheckValid(CSliceVideo& video)
{
    CheckWriter(video);
    CPersistList* slices = video.GetSlices();
    for (int i = 0; i < slices->GetItemCount(); ++i) {
        Check(slices->GetAt(i)->IsInstanceOf(CSliceDuration::kType));
        CSliceDuration* slice = video.GetSliceAt(i);
        Check(slice->GetStart() >= 0 && slice->GetStart() <= slice->GetEnd());
        Check(slice->GetMax() >= 0 && (slice->GetMax() == 0 || slice->GetEnd() <= slice->GetMax()));
    }
}

void CheckValid(CSlideShow& show)
{
    CheckWriter(show);
    Check(show.GetSlideDuration() > CSlideShow::kMinSlideDuration);
    Check(!show.GetAutoDuration() || !show.GetInputFile().GetFilePath().IsEmpty());
    for (int i = 0; i < show.GetSlideCount(); ++i)
        Check(show.GetSlides().GetAt(i)->IsInstanceOf(CSlideInfo::kType));
}

template <class T>
void CheckResave(T& settings)
{
    CPersistStorage first;
    settings.Save(first);
    Check(!first.IsDamaged());
    ULONG size = 0;
    UCHAR* bytes = first.GetData(size);

    CPersistStorage reread;
    reread.SetData(bytes, size);
    T again;
    again.Load(reread);
    Check(!reread.IsDamaged());
    Check(reread.GetLoadRemaining() == 0);

    CPersistStorage second;
    again.Save(second);
    ULONG size2 = 0;
    UCHAR* bytes2 = second.GetData(size2);
    Check(size2 == size && std::memcmp(bytes, bytes2, size) == 0);
}

template <class T>
void Run()
{
    T settings;
    {
        CRegistryPersistStorage storage("Settings", IniPath().c_str());
        settings.Load(storage);
        // Destroying the storage writes "Has Data" back; this input is done.
        storage.Finish();
    }
    CheckValid(settings);
    CheckResave(settings);
}

struct SDocument {
    const char* code;
    void (*run)();
};

constexpr SDocument kDocuments[] = {
    {"aucp", &Run<CAudioCaptureSetting2>}, {"cvtv", &Run<CConvertVideo>}, {"cvta", &Run<CConvertAudio>},
    {"mebc", &Run<CMediaBatch>},           {"aubc", &Run<CAudioBatch>},   {"vibc", &Run<CVideoBatch>},
    {"acdb", &Run<CAudioCdBatch>},         {"sliv", &Run<CSliceVideo>},   {"slsh", &Run<CSlideShow>},
};
constexpr size_t kDocumentCount = sizeof(kDocuments) / sizeof(kDocuments[0]);

const SDocument& Pick(const uint8_t* data, size_t size)
{
    if (size >= 5 && data[0] == ';') {
        for (const SDocument& document : kDocuments) {
            if (std::memcmp(data + 1, document.code, 4) == 0)
                return document;
        }
    }
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return kDocuments[hash % kDocumentCount];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteIni(data, size);
    Pick(data, size).run();
    return 0;
}
