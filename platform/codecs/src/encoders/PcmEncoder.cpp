// "PCM": the input passed on as it is.
#include "encoders/AudioEncoder.h"

#include <new>

namespace platcodecs {
namespace {

class PcmEncoder final : public AudioEncoder {
public:
    // A zero block align is refused because BufferSize and Encode both divide by this value.
    bool AcceptsInput(const WAVEFORMATEX& in) const override { return in.nBlockAlign != 0; }
    bool OutputType(const WAVEFORMATEX& in, int position, CMediaType* mt) const override
    {
        if (position != 0)
            return false;
        WAVEFORMATEX out = in;
        // Just the bare WAVEFORMATEX is handed on, so the count of extra bytes has to be zero.
        out.cbSize = 0;
        SetWaveType(mt, &out, sizeof out);
        return true;
    }
    LONG BufferSize(const WAVEFORMATEX& in) const override
    {
        // A tenth of a second, whole blocks.
        LONG bytes = static_cast<LONG>(in.nAvgBytesPerSec / 10);
        // For 11025 Hz 16-bit mono, 22050 / 10 gives 2205 bytes, cut to 2204 so that no block is
        // split.
        bytes -= bytes % in.nBlockAlign;
        // One block is the floor, so a very low byte rate does not end in a buffer of zero bytes.
        return bytes < in.nBlockAlign ? in.nBlockAlign : bytes;
    }
    bool Start(const WAVEFORMATEX& in, const CMediaType&) override
    {
        mAlign = in.nBlockAlign;
        mFrames = 0;
        return true;
    }
    bool Encode(const BYTE* pcm, size_t bytes, std::vector<EncodedPacket>& out) override
    {
        EncodedPacket packet;
        packet.data.assign(pcm, pcm + bytes);
        // The count runs on from Start, so endSample is the position just after this packet's last
        // whole block.
        mFrames += static_cast<LONGLONG>(bytes / mAlign);
        packet.endSample = mFrames;
        out.push_back(std::move(packet));
        return true;
    }
    bool Finish(std::vector<EncodedPacket>&) override { return true; }
    void Stop() override {}

private:
    WORD mAlign = 1;
    LONGLONG mFrames = 0;
};

} // namespace

std::unique_ptr<AudioEncoder> CreatePcmEncoder() { return std::unique_ptr<AudioEncoder>(new (std::nothrow) PcmEncoder); }

} // namespace platcodecs
