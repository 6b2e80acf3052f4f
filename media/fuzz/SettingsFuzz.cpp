// Loads arbitrary ini text into a recording settings document through the
// settings storage. What was loaded must hold only values the setters
// accept, and must save to a binary stream that reads back and saves to the
// same bytes.

#include "zkmedia/AudioCaptureSetting2.h"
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

void CheckValid(CAudioCaptureSetting2& settings)
{
    CVideoType& type = settings.GetVideoType();
    Check(settings.GetAudioSource().GetVolume() <= CAudioSource::kMaxVolume);
    Check(type.GetVideoCodec().GetQuality() <= CVideoCodec::kMaxQuality);
    Check(type.GetVideoOutput().GetWidth() >= CVideoOutput::kMinSide);
    Check(type.GetVideoOutput().GetHeight() >= CVideoOutput::kMinSide);
    Check(type.GetVideoOutput().GetFrameRate() >= CVideoOutput::kMinFrameRate);
    Check(static_cast<size_t>(settings.GetOutputFile().GetFilePath().GetLength()) <= CPersistFile::kMaxPath);
    Check(settings.GetOutputFile().GetFilePath().Find('\\') < 0);
}

void CheckResave(CAudioCaptureSetting2& settings)
{
    CPersistStorage first;
    settings.Save(first);
    Check(!first.IsDamaged());
    ULONG size = 0;
    UCHAR* bytes = first.GetData(size);

    CPersistStorage reread;
    reread.SetData(bytes, size);
    CAudioCaptureSetting2 again;
    again.Load(reread);
    Check(!reread.IsDamaged());
    Check(reread.GetLoadRemaining() == 0);

    CPersistStorage second;
    again.Save(second);
    ULONG size2 = 0;
    UCHAR* bytes2 = second.GetData(size2);
    Check(size2 == size && std::memcmp(bytes, bytes2, size) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteIni(data, size);
    CAudioCaptureSetting2 settings;
    {
        CRegistryPersistStorage storage("Settings", IniPath().c_str());
        settings.Load(storage);
        // Destroying the storage writes "Has Data" back; this input is done.
        storage.Finish();
    }
    CheckValid(settings);
    CheckResave(settings);
    return 0;
}
