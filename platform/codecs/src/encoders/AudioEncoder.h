// The encoder behind an audio compressor filter.
#pragma once

#include "plat/streams.h"

#include <memory>
#include <vector>

namespace platcodecs {

struct EncodedPacket {
    std::vector<BYTE> data;
    // Input samples (frames) encoded up to the end of this packet; -1 for a
    // header packet, which carries no time.
    LONGLONG endSample = -1;
};

class AudioEncoder {
public:
    virtual ~AudioEncoder() = default;
    // Whether the encoder takes this PCM input.
    virtual bool AcceptsInput(const WAVEFORMATEX& in) const = 0;
    // The output type at position for this input; false past the last.
    virtual bool OutputType(const WAVEFORMATEX& in, int position, CMediaType* mt) const = 0;
    // Whether out is one of the output types for in.
    virtual bool AcceptsOutput(const WAVEFORMATEX& in, const CMediaType& out) const;
    // Whole packets (one a sample) rather than a byte stream.
    virtual bool Packetised() const { return false; }
    // The largest output sample.
    virtual LONG BufferSize(const WAVEFORMATEX& in) const = 0;

    virtual bool Start(const WAVEFORMATEX& in, const CMediaType& out) = 0;
    virtual bool Encode(const BYTE* pcm, size_t bytes, std::vector<EncodedPacket>& out) = 0;
    // The end of the stream: what the encoder still holds.
    virtual bool Finish(std::vector<EncodedPacket>& out) = 0;
    virtual void Stop() = 0;
};

std::unique_ptr<AudioEncoder> CreatePcmEncoder();
std::unique_ptr<AudioEncoder> CreateLameEncoder();
std::unique_ptr<AudioEncoder> CreateVorbisEncoder();
std::unique_ptr<AudioEncoder> CreateWmaEncoder();

// A wave format type (MEDIATYPE_Audio, FORMAT_WaveFormatEx) of the subtype
// that the format tag names.
void SetWaveType(CMediaType* mt, const WAVEFORMATEX* wfx, ULONG size);

} // namespace platcodecs
