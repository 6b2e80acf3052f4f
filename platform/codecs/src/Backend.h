// The FFmpeg backend of the library: the Windows Media Audio encoder and
// the ASF file writer (src/ffmpeg). It is its own shared object,
// libplatcodecs_ff.so, loaded beside the library on first use
// (BackendLoader.cpp), so that a process recording WAV, MP3 or Ogg never
// loads FFmpeg.
#pragma once

#include <memory>
#include <string>

#include "encoders/AudioEncoder.h"
#include "ffmpeg/AsfAudioFile.h"

namespace platcodecs {

// Loads the backend on the first call; false (with *phr set to E_FAIL and
// the reason written to stderr once) when it cannot be loaded. The class
// factories of the classes built on it ask this first.
bool BackendReady(HRESULT* phr);

// The backend's own implementations, reached through its table.
std::unique_ptr<AudioEncoder> FfCreateWmaEncoder();
std::unique_ptr<AsfAudioFile> FfCreateAsfAudioFile(const std::string& path, unsigned rate, unsigned channels,
                                                   unsigned bitrate, std::string& error);

} // namespace platcodecs

// The backend's one exported symbol, libplatcodecs_ff.so's table. The
// backend is built from the same sources as the library, so the table may
// carry C++ types; size guards against a stale backend beside a newer library.
extern "C" {
struct PlatCodecsBackendTable {
    unsigned size;
    platcodecs::AudioEncoder* (*createWmaEncoder)();
    platcodecs::AsfAudioFile* (*createAsfAudioFile)(const std::string& path, unsigned rate, unsigned channels,
                                                    unsigned bitrate, std::string& error);
};
#define PLATCODECS_BACKEND_ENTRY "PlatCodecsBackend"
__attribute__((visibility("default"))) const PlatCodecsBackendTable* PlatCodecsBackend(void);
}
