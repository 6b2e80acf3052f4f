// "MPEG Layer-3": constant bit rates through LAME.
#include "encoders/AudioEncoder.h"

#include <lame/lame.h>

#include <cstring>
#include <new>

namespace platcodecs {
namespace {

// Bit rates (kb/s) of each MPEG version.
const int kMpeg1[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
const int kMpeg2[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
const int kMpeg25[] = {8, 16, 24, 32, 40, 48, 56, 64};

// One input rate with its bit rate table. count must match the table's length, since OutputType
// indexes by it.
struct RateRow {
    DWORD rate;
    const int* bitrates;
    int count;
    WORD frameSamples;
};

const RateRow kRates[] = {
    {48000, kMpeg1, 14, 1152}, {44100, kMpeg1, 14, 1152}, {32000, kMpeg1, 14, 1152},
    {24000, kMpeg2, 14, 576},  {22050, kMpeg2, 14, 576},  {16000, kMpeg2, 14, 576},
    {12000, kMpeg25, 8, 576},  {11025, kMpeg25, 8, 576},  {8000, kMpeg25, 8, 576},
};

const RateRow* FindRate(DWORD rate)
{
    for (const RateRow& row : kRates) {
        if (row.rate == rate)
            return &row;
    }
    return nullptr;
}

// Start opens a LAME handle for one stream, Encode and Finish pass what LAME returns to Emit, and
// Stop closes the handle. The output types are worked out from the tables and need no handle.
class LameEncoder final : public AudioEncoder {
public:
    ~LameEncoder() override { Stop(); }

    bool AcceptsInput(const WAVEFORMATEX& in) const override
    {
        return FindRate(in.nSamplesPerSec) && in.wBitsPerSample == 16 && (in.nChannels == 1 || in.nChannels == 2);
    }
    bool OutputType(const WAVEFORMATEX& in, int position, CMediaType* mt) const override
    {
        const RateRow* row = FindRate(in.nSamplesPerSec);
        // At 44100 Hz position 0 gives 320 kb/s, position 13 gives 32, and 14 returns false, which
        // ends the loop in AcceptsOutput.
        if (!row || position < 0 || position >= row->count)
            return false;
        // Highest bit rate first.
        const DWORD kbps = static_cast<DWORD>(row->bitrates[row->count - 1 - position]);
        MPEGLAYER3WAVEFORMAT mp3{};
        mp3.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
        mp3.wfx.nChannels = in.nChannels;
        mp3.wfx.nSamplesPerSec = in.nSamplesPerSec;
        mp3.wfx.nAvgBytesPerSec = kbps * 1000 / 8;
        mp3.wfx.nBlockAlign = 1;
        mp3.wfx.wBitsPerSample = 0;
        mp3.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
        mp3.wID = MPEGLAYER3_ID_MPEG;
        mp3.fdwFlags = MPEGLAYER3_FLAG_PADDING_ISO;
        // The size of a frame without padding, rounded down: 1152 samples at 128 kb/s and 44100 Hz
        // give 144 * 128000 / 44100 = 417 bytes.
        mp3.nBlockSize = static_cast<WORD>(row->frameSamples / 8 * kbps * 1000 / in.nSamplesPerSec);
        mp3.nFramesPerBlock = 1;
        mp3.nCodecDelay = 1105;
        SetWaveType(mt, &mp3.wfx, sizeof mp3);
        return true;
    }
    LONG BufferSize(const WAVEFORMATEX& in) const override
    {
        // A tenth of a second at the highest bit rate, at least a frame.
        (void)in;
        return 16384;
    }

    bool Start(const WAVEFORMATEX& in, const CMediaType& out) override
    {
        // Closes the handle of an earlier stream, which would leak otherwise.
        Stop();
        if (!out.Format() || out.FormatLength() < sizeof(WAVEFORMATEX))
            return false;
        const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(out.Format());
        mLame = lame_init();
        if (!mLame)
            return false;
        mChannels = in.nChannels;
        // Taken from the chosen output type: 16000 bytes a second give 128000, passed to LAME
        // below as 128 kb/s.
        mBitrate = wfx->nAvgBytesPerSec * 8;
        mRate = in.nSamplesPerSec;
        mBytes = 0;
        lame_set_in_samplerate(mLame, static_cast<int>(in.nSamplesPerSec));
        // The same rate on both sides keeps LAME from resampling, so the stream matches the rate
        // in the media type.
        lame_set_out_samplerate(mLame, static_cast<int>(in.nSamplesPerSec));
        lame_set_num_channels(mLame, in.nChannels);
        lame_set_mode(mLame, in.nChannels == 1 ? MONO : JOINT_STEREO);
        lame_set_VBR(mLame, vbr_off);
        lame_set_brate(mLame, static_cast<int>(mBitrate / 1000));
        // The tag would be an extra frame at the start, counted in mBytes although it holds no
        // input, and would shift the times.
        lame_set_bWriteVbrTag(mLame, 0);
        if (lame_init_params(mLame) < 0) {
            Stop();
            return false;
        }
        return true;
    }
    bool Encode(const BYTE* pcm, size_t bytes, std::vector<EncodedPacket>& out) override
    {
        if (!mLame)
            return false;
        // Two bytes for each channel: 4608 bytes of stereo are 1152 frames. Less than one frame is
        // accepted and gives no output.
        const size_t frames = bytes / (2u * mChannels);
        if (frames == 0)
            return true;
        mWork.resize(frames * mChannels);
        std::memcpy(mWork.data(), pcm, frames * 2u * mChannels);
        // LAME's worst case for one call, 1.25 bytes a frame plus 7200; 1152 frames need 8640.
        mOut.resize(frames * 5 / 4 + 7200);
        // The interleaved call expects two channels, so mono goes through the other one, with no
        // right channel.
        int n = mChannels == 2
                    ? lame_encode_buffer_interleaved(mLame, mWork.data(), static_cast<int>(frames), mOut.data(),
                                                     static_cast<int>(mOut.size()))
                    : lame_encode_buffer(mLame, mWork.data(), nullptr, static_cast<int>(frames), mOut.data(),
                                         static_cast<int>(mOut.size()));
        return Emit(n, out);
    }
    bool Finish(std::vector<EncodedPacket>& out) override
    {
        if (!mLame)
            return false;
        // LAME asks for at least 7200 bytes when flushing.
        mOut.resize(7200 * 2);
        return Emit(lame_encode_flush(mLame, mOut.data(), static_cast<int>(mOut.size())), out);
    }
    void Stop() override
    {
        if (mLame)
            lame_close(mLame);
        // Cleared so that Stop can be called again, as the destructor does, and so that Encode and
        // Finish fail until the next Start.
        mLame = nullptr;
    }

private:
    bool Emit(int n, std::vector<EncodedPacket>& out)
    {
        if (n < 0)
            return false;
        // LAME may hold input back until it has a full frame, so no bytes is a success without a
        // packet.
        if (n == 0)
            return true;
        EncodedPacket packet;
        packet.data.assign(mOut.begin(), mOut.begin() + n);
        // The time comes from the running total, so rounding does not add up over packets. At
        // 128000 bits a second and 44100 Hz, 16000 bytes end at sample 44100.
        mBytes += static_cast<LONGLONG>(n);
        // Constant bit rate: the time follows from the bytes written.
        packet.endSample = mBytes * 8 * static_cast<LONGLONG>(mRate) / static_cast<LONGLONG>(mBitrate);
        out.push_back(std::move(packet));
        return true;
    }

    lame_global_flags* mLame = nullptr;
    WORD mChannels = 0;
    DWORD mBitrate = 0;
    DWORD mRate = 0;
    LONGLONG mBytes = 0;
    // Both buffers are reused from call to call, which is why Emit copies the bytes into the
    // packet.
    std::vector<short> mWork;
    std::vector<unsigned char> mOut;
};

} // namespace

std::unique_ptr<AudioEncoder> CreateLameEncoder() { return std::unique_ptr<AudioEncoder>(new (std::nothrow) LameEncoder); }

} // namespace platcodecs
