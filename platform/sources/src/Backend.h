// The small interface between the filters and the FFmpeg backend
// (src/ffmpeg). The filters speak media types and reference times; the
// backend alone knows libavformat and libavcodec. The backend is its own
// shared object, libplatsources_ff.so, loaded on first use (BackendLoader.cpp):
// a process that never opens a file through a splitter or decoder never
// loads FFmpeg.
#pragma once

#include <stdint.h>

#include <memory>
#include <vector>

#include "plat/streams.h"

namespace platsources {

// Where the demultiplexer reads: the upstream IAsyncReader.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to cb bytes at pos; the count read (0 at the end), -1 on error.
    virtual int Read(int64_t pos, uint8_t* buffer, int cb) = 0;
    virtual int64_t Size() = 0;
};

struct StreamDesc {
    bool video = false;
    CMediaType type;
    // The largest sample the stream needs, bounded.
    long bufferSize = 0;
};

struct Packet {
    int stream = -1;
    std::vector<uint8_t> data;
    bool hasTime = false;
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    bool key = false;
};

class Demuxer {
public:
    virtual ~Demuxer() = default;
    virtual int StreamCount() const = 0;
    virtual const StreamDesc& Stream(int i) const = 0;
    // 0 when unknown.
    virtual REFERENCE_TIME Duration() const = 0;
    // 1: a packet; 0: the end; -1: the file is damaged or cannot be read.
    virtual int ReadPacket(Packet* packet) = 0;
    // To the key frame at or before t on every stream.
    virtual bool Seek(REFERENCE_TIME t) = 0;
};

// Opens the container in src; null with *phr set when it is not one the
// backend reads or holds no stream it can describe.
std::unique_ptr<Demuxer> OpenDemuxer(ByteSource* src, HRESULT* phr);

// Decoding: compressed samples of a media type in, PCM or pictures out.
struct DecodedAudio {
    int rate = 0;
    int channels = 0;
};

struct DecodedVideo {
    int width = 0;
    int height = 0;
    REFERENCE_TIME frameTime = 0;
};

class Decoder {
public:
    virtual ~Decoder() = default;
    virtual bool IsVideo() const = 0;
    virtual DecodedAudio AudioFormat() const = 0;
    virtual DecodedVideo VideoFormat() const = 0;
    // Feeds one compressed sample (null data: drain); S_OK or an error.
    virtual HRESULT Send(const uint8_t* data, int cb, bool hasTime, REFERENCE_TIME start) = 0;
    // Audio: 16-bit interleaved PCM at the source's rate and channels into
    // out (appended). Video: a picture in the given subtype (RGB24/RGB32
    // bottom-up, YUY2, IYUV) into out, of exactly the picture's size.
    // 1: output made; 0: needs more input; -1: error.
    virtual int Receive(std::vector<uint8_t>* out, const GUID& subtype, bool* hasTime, REFERENCE_TIME* start) = 0;
    virtual void Flush() = 0;
    // Dual-mono MPEG audio: 0 both mixed, 1 left, 2 right.
    virtual void SetDualMode(int mode) = 0;
};

// A decoder for the media type, or null when the backend has none.
std::unique_ptr<Decoder> OpenDecoder(const AM_MEDIA_TYPE* type);

// Loads the backend on the first call; false (with *phr set to E_FAIL and
// the reason written to stderr once) when it cannot be loaded. The class
// factories of the splitters and decoders ask this first.
bool BackendReady(HRESULT* phr);

// The backend's own implementations, reached through its table.
std::unique_ptr<Demuxer> FfOpenDemuxer(ByteSource* src, HRESULT* phr);
std::unique_ptr<Decoder> FfOpenDecoder(const AM_MEDIA_TYPE* type);

} // namespace platsources

// The backend's one exported symbol, libplatsources_ff.so's table. The
// backend is built from the same sources as the library, so the table may
// carry C++ types; size guards against a stale backend beside a newer library.
extern "C" {
struct PlatSourcesBackendTable {
    unsigned size;
    platsources::Demuxer* (*openDemuxer)(platsources::ByteSource* src, HRESULT* phr);
    platsources::Decoder* (*openDecoder)(const AM_MEDIA_TYPE* type);
};
#define PLATSOURCES_BACKEND_ENTRY "PlatSourcesBackend"
__attribute__((visibility("default"))) const PlatSourcesBackendTable* PlatSourcesBackend(void);
}
