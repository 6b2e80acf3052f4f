// The backend's table: what libplatcodecs.so calls once it has loaded
// libplatcodecs_ff.so.
#include "Backend.h"

namespace {

// The table hands out raw pointers, so release passes ownership to the caller; a failed creation
// arrives as null.
platcodecs::AudioEncoder* CreateWmaEncoderEntry() { return platcodecs::FfCreateWmaEncoder().release(); }

platcodecs::AsfAudioFile* CreateAsfAudioFileEntry(const std::string& path, unsigned rate, unsigned channels,
                                                  unsigned bitrate, std::string& error)
{
    return platcodecs::FfCreateAsfAudioFile(path, rate, channels, bitrate, error).release();
}

const PlatCodecsBackendTable kTable = {sizeof(PlatCodecsBackendTable), CreateWmaEncoderEntry,
                                       CreateAsfAudioFileEntry};

} // namespace

// The table has static storage, so the pointer stays valid for as long as the library is loaded
// and must not be freed.
const PlatCodecsBackendTable* PlatCodecsBackend(void) { return &kTable; }
