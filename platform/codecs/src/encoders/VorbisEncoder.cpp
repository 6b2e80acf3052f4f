// "Vorbis Encoder": libvorbis in its quality mode or at a managed bit rate.
#include "encoders/AudioEncoder.h"

#include "plat/codecs/guids.h"

#include <vorbis/vorbisenc.h>

#include <cstring>
#include <new>

namespace platcodecs {
namespace {

// Quality modes (tenths) first, then bit rates (kb/s).
const LONG kQualities[] = {40, 60, 20};
const DWORD kBitrates[] = {64, 96, 128, 160, 192, 256, 320};
// Both counts must match the tables above: OutputType walks the two as one list, where i = 3 is
// kBitrates[0].
constexpr int kQualityCount = 3;
constexpr int kBitrateCount = 7;

// A zero nAvgBitsPerSec selects the quality mode, anything else the managed one. The quality is
// divided by 100, so 40 reaches libvorbis as 0.4.
bool Setup(vorbis_info* vi, const VORBISFORMAT& f)
{
    if (f.nAvgBitsPerSec == 0)
        return vorbis_encode_setup_vbr(vi, f.nChannels, static_cast<long>(f.nSamplesPerSec),
                                       static_cast<float>(f.lQuality) / 100.0f) == 0;
    // The -1 on either side leaves the maximum and minimum rates open; only the nominal rate is
    // given.
    return vorbis_encode_setup_managed(vi, f.nChannels, static_cast<long>(f.nSamplesPerSec), -1,
                                       static_cast<long>(f.nAvgBitsPerSec), -1) == 0;
}

// Tries the same two setup calls as Start on a throwaway vorbis_info, which is cleared whether
// they succeed or not.
bool Valid(const VORBISFORMAT& f)
{
    vorbis_info vi;
    vorbis_info_init(&vi);
    bool ok = Setup(&vi, f) && vorbis_encode_setup_init(&vi) == 0;
    vorbis_info_clear(&vi);
    return ok;
}

class VorbisEncoder final : public AudioEncoder {
public:
    // Stop looks at mOpen first, so it does nothing for an encoder that never started or was
    // already stopped.
    ~VorbisEncoder() override { Stop(); }

    bool AcceptsInput(const WAVEFORMATEX& in) const override
    {
        // Encode reads each sample as two bytes, hence 16 bits and nothing else.
        return in.wBitsPerSample == 16 && in.nChannels >= 1 && in.nChannels <= 2 && in.nSamplesPerSec >= 8000 &&
               in.nSamplesPerSec <= 192000;
    }
    bool OutputType(const WAVEFORMATEX& in, int position, CMediaType* mt) const override
    {
        if (position < 0)
            return false;
        // Only the modes libvorbis takes for this input are listed.
        int index = 0;
        for (int i = 0; i < kQualityCount + kBitrateCount; ++i) {
            VORBISFORMAT f{};
            f.nChannels = in.nChannels;
            f.nSamplesPerSec = in.nSamplesPerSec;
            f.wBitsPerSample = in.wBitsPerSample;
            // For a quality entry nAvgBitsPerSec stays at the zero from the initialiser, which is
            // what makes Setup take the quality path.
            if (i < kQualityCount)
                f.lQuality = kQualities[i];
            else
                f.nAvgBitsPerSec = kBitrates[i - kQualityCount] * 1000;
            if (!Valid(f))
                continue;
            // The position counts accepted modes only. If libvorbis refused the first quality,
            // position 0 would give the second entry of the table.
            if (index++ != position)
                continue;
            mt->ResetFormatBuffer();
            mt->InitMediaType();
            mt->SetType(&MEDIATYPE_Audio);
            mt->SetSubtype(&MEDIASUBTYPE_Vorbis);
            mt->SetFormatType(&FORMAT_VorbisFormat);
            mt->SetFormat(reinterpret_cast<const BYTE*>(&f), sizeof f);
            mt->SetVariableSize();
            return true;
        }
        return false;
    }
    bool Packetised() const override { return true; }
    LONG BufferSize(const WAVEFORMATEX&) const override { return 256 * 1024; }

    bool Start(const WAVEFORMATEX& in, const CMediaType& out) override
    {
        // A second Start first releases the libvorbis state of the run before it, which the init
        // calls below would otherwise overwrite and leak.
        Stop();
        if (!out.Format() || out.FormatLength() < sizeof(VORBISFORMAT))
            return false;
        VORBISFORMAT f;
        std::memcpy(&f, out.Format(), sizeof f);
        mChannels = in.nChannels;
        vorbis_info_init(&mInfo);
        if (!Setup(&mInfo, f) || vorbis_encode_setup_init(&mInfo) != 0) {
            // mOpen is still false here, so Stop would skip this vorbis_info; it has to be cleared
            // by hand.
            vorbis_info_clear(&mInfo);
            return false;
        }
        // The order matters: the analysis state is built on mInfo and the block on the analysis
        // state. Once mOpen is set, Stop takes over their release.
        vorbis_comment_init(&mComment);
        vorbis_analysis_init(&mDsp, &mInfo);
        vorbis_block_init(&mDsp, &mBlock);
        mOpen = true;
        mHeadersSent = false;
        return true;
    }
    bool Encode(const BYTE* pcm, size_t bytes, std::vector<EncodedPacket>& out) override
    {
        if (!mOpen)
            return false;
        SendHeaders(out);
        const size_t frames = bytes / (2u * mChannels);
        // Zero must not reach vorbis_analysis_wrote from here, since libvorbis takes a count of
        // zero as the end of the stream.
        if (frames == 0)
            return true;
        float** buffer = vorbis_analysis_buffer(&mDsp, static_cast<int>(frames));
        for (size_t f = 0; f < frames; ++f) {
            for (WORD c = 0; c < mChannels; ++c) {
                int16_t v;
                // Splits interleaved samples into one float array per channel. In stereo, channel
                // 1 of frame 3 starts at byte (3 * 2 + 1) * 2 = 14. The copy avoids reading
                // through a possibly misaligned pointer, and the division maps -32768 to -1.0.
                std::memcpy(&v, pcm + (f * mChannels + c) * 2, 2);
                buffer[c][f] = static_cast<float>(v) / 32768.0f;
            }
        }
        if (vorbis_analysis_wrote(&mDsp, static_cast<int>(frames)) != 0)
            return false;
        return Drain(out);
    }
    bool Finish(std::vector<EncodedPacket>& out) override
    {
        if (!mOpen)
            return false;
        // A stream that never got any input still gets its three headers.
        SendHeaders(out);
        // Writing zero frames marks the end of the stream, which lets libvorbis give out the
        // blocks it was still holding for lookahead.
        if (vorbis_analysis_wrote(&mDsp, 0) != 0)
            return false;
        return Drain(out);
    }
    void Stop() override
    {
        if (!mOpen)
            return;
        // Released in the reverse order of Start, because the block refers to the analysis state
        // and that state to mInfo.
        vorbis_block_clear(&mBlock);
        vorbis_dsp_clear(&mDsp);
        vorbis_comment_clear(&mComment);
        vorbis_info_clear(&mInfo);
        mOpen = false;
    }

private:
    // Copies the bytes, because the memory behind an ogg_packet belongs to libvorbis and is reused
    // by later calls.
    static void Add(const ogg_packet& op, LONGLONG endSample, std::vector<EncodedPacket>& out)
    {
        EncodedPacket packet;
        packet.data.assign(op.packet, op.packet + op.bytes);
        packet.endSample = endSample;
        out.push_back(std::move(packet));
    }
    // Encode and Finish both call this before they add audio, and mHeadersSent limits it to once
    // per Start. A decoder needs the headers in this order: identification, comment, codebooks.
    // They hold no audio, so they carry -1 as their end sample.
    void SendHeaders(std::vector<EncodedPacket>& out)
    {
        if (mHeadersSent)
            return;
        ogg_packet id, comment, code;
        vorbis_analysis_headerout(&mDsp, &mComment, &id, &comment, &code);
        Add(id, -1, out);
        Add(comment, -1, out);
        Add(code, -1, out);
        mHeadersSent = true;
    }
    // Takes each block that is ready, analyses it and passes it through the bit rate manager,
    // which may hold packets back or release several. Too little input for a block is no error:
    // the loop just ends. The granule position of a Vorbis packet is the sample count at its end.
    bool Drain(std::vector<EncodedPacket>& out)
    {
        while (vorbis_analysis_blockout(&mDsp, &mBlock) == 1) {
            if (vorbis_analysis(&mBlock, nullptr) != 0 || vorbis_bitrate_addblock(&mBlock) != 0)
                return false;
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&mDsp, &op) == 1)
                Add(op, op.granulepos, out);
        }
        return true;
    }

    bool mOpen = false;
    bool mHeadersSent = false;
    WORD mChannels = 0;
    vorbis_info mInfo{};
    vorbis_comment mComment{};
    vorbis_dsp_state mDsp{};
    vorbis_block mBlock{};
};

} // namespace

std::unique_ptr<AudioEncoder> CreateVorbisEncoder()
{
    return std::unique_ptr<AudioEncoder>(new (std::nothrow) VorbisEncoder);
}

} // namespace platcodecs
