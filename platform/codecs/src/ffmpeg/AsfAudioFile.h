// An ASF file with one Windows Media Audio stream, written through FFmpeg
// (the wmav2 encoder and the asf muxer, which writes an index).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platcodecs {

class AsfAudioFile {
public:
    virtual ~AsfAudioFile() = default;
    // Interleaved 16-bit frames of the rate and channels the file was made for.
    virtual bool Write(const int16_t* pcm, size_t frames) = 0;
    // Encodes what is held and closes the file; false when that failed.
    virtual bool Finish() = 0;
    // Frames written so far.
    virtual long long Frames() const = 0;
};

// Null when the file cannot be made (the reason in error).
std::unique_ptr<AsfAudioFile> CreateAsfAudioFile(const std::string& path, unsigned rate, unsigned channels,
                                                 unsigned bitrate, std::string& error);

} // namespace platcodecs
